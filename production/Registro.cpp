/*
 * Registers the production dialogs, the complementary payables forms and the report windows in the
 * form registry under their class names, each with a factory that builds the dialog on the given
 * parent.
 */
#include "production/Registro.h"

#include "payables/uContasPagarComplementar.h"
#include "platform/ui/FormRegistry.h"
#include "production/uPrecoMalharia.h"
#include "production/uPrecoTinturaria.h"
#include "production/uProducao.h"
#include "production/uQuebraFio.h"
#include "production/uRemessaProducao.h"
#include "production/uProgramacao.h"
#include "production/uReativa.h"
#include "production/uTingimento.h"
#include "production/uRelatorioProdMalharia.h"
#include "production/uRelProgramar.h"
#include "production/janelas/uRastreio.h"
#include "production/janelas/uRendimento.h"

namespace tramel::production {

namespace {
// The lambda captures nothing, so each registration stores only the type, and a new T is built on
// every request.
template <class T> void registra(const char *className)
{
    tramel::ui::FormRegistry::add(QString::fromLatin1(className), [](QWidget *parent) -> QDialog * {
        return new T(parent);
    });
}
} // namespace

void registerForms()
{
    registra<TfrmPrecoMalharia>("TfrmPrecoMalharia");
    registra<TfrmPrecoTinturaria>("TfrmPrecoTinturaria");
    registra<TfrmProducao>("TfrmProducao");
    registra<TfrmRemessaProducao>("TfrmRemessaProducao");
    registra<TfrmQuebraFio>("TfrmQuebraFio");
    registra<TfrmProgramacao>("TfrmProgramacao");
    registra<TfrmTingimento>("TfrmTingimento");
    // The three reopen windows share one dialog type. Each registers under the class name from its
    // configuration and captures its kind, so the class name requested decides which documents the
    // dialog reopens.
    for (auto tipo : {TipoReativacao::Producao, TipoReativacao::Remessa, TipoReativacao::Programacao})
        tramel::ui::FormRegistry::add(configReativacao(tipo).classe,
                                      [tipo](QWidget *parent) -> QDialog * { return new TfrmReativa(tipo, parent); });
    tramel::payables::registraComplementares();
    registra<TfrmRelatorioProdMalharia>("TfrmRelatorioProdMalharia");
    registra<TfrmRelProgramar>("TfrmRelProgramar");
    registra<TfrmRastreio>("TfrmRastreio");
    registra<TfrmRendimento>("TfrmRendimento");
}

} // namespace tramel::production
