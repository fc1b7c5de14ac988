/*
 * Registers no windows: the body of registerPessoas here is empty.
 */
#include "registrations/Registro.h"

namespace tramel::registrations {

void registerPessoas()
{
}

} // namespace tramel::registrations
