/*
 * Registers the cadastros windows with FormRegistry, one factory per class name, so that these
 * windows can be opened by that name. Each call of registerCadastros adds the same fourteen names.
 */
#include "registrations/Registro.h"

#include "platform/ui/FormRegistry.h"
#include "registrations/uCadAcabamento.h"
#include "registrations/uCadArtigo.h"
#include "registrations/uCadCategorias.h"
#include "registrations/uCadCores.h"
#include "registrations/uCadEmpresa.h"
#include "registrations/uCadGrupo.h"
#include "registrations/uCadGrupoEmpresa.h"
#include "registrations/uCadMatPrima.h"
#include "registrations/uCadMesa.h"
#include "registrations/uCadPlanosPagto.h"
#include "registrations/uCadFormaPagto.h"
#include "registrations/uCadServicos.h"
#include "registrations/uTabelaFretes.h"
#include "registrations/janelas/uCadPro.h"

namespace tramel::registrations {

namespace {
// The factory creates a new T under the parent it is given on each call. The key is the class name
// as text and must match the string callers ask for.
template <class T> void registra(const char *className)
{
    tramel::ui::FormRegistry::add(QString::fromLatin1(className), [](QWidget *parent) -> QDialog * {
        return new T(parent);
    });
}
} // namespace

// One line per window, and each string repeats its type name.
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
