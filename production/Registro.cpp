#include "production/Registro.h"

namespace tramel::production {

void registerForms()
{
}

} // namespace tramel::production
