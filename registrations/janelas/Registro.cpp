/*
 * Runs the cadastros registration, then the pessoas one.
 */
#include "registrations/janelas/Registro.h"

namespace tramel::registrations {

void registerForms()
{
    registerCadastros();
    registerPessoas();
}

} // namespace tramel::registrations
