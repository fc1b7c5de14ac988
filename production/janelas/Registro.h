#pragma once
// Makes the production windows known to the window registry.

namespace tramel::production {

void registerForms();

} // namespace tramel::production
