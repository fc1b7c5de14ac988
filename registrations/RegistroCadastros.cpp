#include "registrations/Registro.h"

namespace tramel::registrations {

void registerCadastros()
{
}

} // namespace tramel::registrations
