/*
 * Adds the cadastros windows of registrations/janelas to FormRegistry. A template factory per
 * class, keyed by the class name as text, creates the window under its parent when asked.
 */
#include "registrations/janelas/Registro.h"

#include "platform/ui/FormRegistry.h"
#include "registrations/janelas/uCadAcabamento.h"
#include "registrations/janelas/uCadArtigo.h"
#include "registrations/janelas/uCadCategorias.h"
#include "registrations/janelas/uCadCores.h"
#include "registrations/janelas/uCadEmpresa.h"
#include "registrations/janelas/uCadGrupo.h"
#include "registrations/janelas/uCadGrupoEmpresa.h"
#include "registrations/janelas/uCadMatPrima.h"
#include "registrations/janelas/uCadMesa.h"
#include "registrations/janelas/uCadPlanosPagto.h"
#include "registrations/janelas/uCadFormaPagto.h"
#include "registrations/janelas/uCadServicos.h"
#include "registrations/janelas/uTabelaFretes.h"
#include "registrations/janelas/uCadPro.h"

namespace tramel::registrations {

namespace {
// Each instantiation of T yields its own lambda, which returns the new window as a QDialog.
template <class T> void registra(const char *className)
{
    tramel::ui::FormRegistry::add(QString::fromLatin1(className), [](QWidget *parent) -> QDialog * {
        return new T(parent);
    });
}
} // namespace

// The names are passed as Latin-1 and copy the type names exactly, because callers open windows by
// these strings.
void registerCadastros()
{
    registra<TfrmCadCategorias>("TfrmCadCategorias");
    registra<TfrmCadAcabamento>("TfrmCadAcabamento");
    registra<TfrmCadMatPrima>("TfrmCadMatPrima");
    registra<TfrmCadCores>("TfrmCadCores");
    registra<TfrmCadArtigo>("TfrmCadArtigo");
    registra<TfrmCadEmpresa>("TfrmCadEmpresa");
    registra<TfrmCadGrupoEmpresa>("TfrmCadGrupoEmpresa");
    registra<TfrmTabelaFretes>("TfrmTabelaFretes");
    registra<TfrmCadFormaPagto>("TfrmCadFormaPagto");
    registra<TfrmCadPlanosPagto>("TfrmCadPlanosPagto");
    registra<TfrmCadServicos>("TfrmCadServicos");
    registra<TfrmCadGrupo>("TfrmCadGrupo");
    registra<TfrmCadMesa>("TfrmCadMesa");
    registra<TfrmCadPro>("TfrmCadPro");
    // The operator registration (TfrmLogin) is registered by the main window, in app/.
}

} // namespace tramel::registrations
