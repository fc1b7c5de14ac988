/*
 * Adds the client, supplier, carrier and sales-representative windows to FormRegistry by name.
 * Each lambda creates its window under the parent the registry passes in.
 */
#include "registrations/janelas/Registro.h"

#include "platform/ui/FormRegistry.h"
#include "registrations/janelas/uCadCliente.h"
#include "registrations/janelas/uCadFor.h"
#include "registrations/janelas/uCadTransportadora.h"
#include "registrations/janelas/uCadVendendor.h"

namespace tramel::registrations {

void registerPessoas()
{
    using tramel::ui::FormRegistry;
    FormRegistry::add(QStringLiteral("TfrmCadCliente"), [](QWidget *p) { return new TfrmCadCliente(p); });
    // The key "TfrmCadfor" follows the class's own spelling, so callers must ask for it in exactly
    // that form.
    FormRegistry::add(QStringLiteral("TfrmCadfor"), [](QWidget *p) { return new TfrmCadfor(p); });
    FormRegistry::add(QStringLiteral("TfrmCadTransportadora"), [](QWidget *p) { return new TfrmCadTransportadora(p); });
    FormRegistry::add(QStringLiteral("TfrmCadVendedor"), [](QWidget *p) { return new TfrmCadVendedor(p); });
}

} // namespace tramel::registrations
