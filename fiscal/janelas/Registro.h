#pragma once

namespace tramel::fiscal {

// Registers the fiscal windows with the window registry.
void registerForms();

} // namespace tramel::fiscal
