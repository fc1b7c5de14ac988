#pragma once
// Makes the purchase and stock windows known to the window registry.

namespace tramel::stock {

void registerForms();

} // namespace tramel::stock
