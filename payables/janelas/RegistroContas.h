#pragma once
// Registers the payables list, title maintenance and report windows under
// their class names (the menu opens them through the window registry).

namespace tramel::payables {
void registerContasForms();
}
