/*
 * Registers the three fiscal dialogs with the window registry under their class names, so each can
 * be built from its name alone.
 */
#include "fiscal/janelas/Registro.h"

#include "fiscal/janelas/uConfiguraArquivoNFe.h"
#include "fiscal/janelas/uNotaFiscalEletronica.h"
#include "fiscal/janelas/uVendaFiscal.h"
#include "platform/ui/FormRegistry.h"

namespace tramel::fiscal {

namespace {
template <class T> void registra(const char *className)
{
    // Each call of the stored factory builds a fresh T for the parent widget it is handed.
    tramel::ui::FormRegistry::add(QString::fromLatin1(className), [](QWidget *parent) -> QDialog * {
        return new T(parent);
    });
}
} // namespace

void registerForms()
{
    registra<TfrmConfiguraArquivoNFe>("TfrmConfiguraArquivoNFe");
    registra<TfrmNotaFiscalEletronica>("TfrmNotaFiscalEletronica");
    registra<TfrmVendaFiscal>("TfrmVendaFiscal");
}

} // namespace tramel::fiscal
