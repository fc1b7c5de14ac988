/*
 * Registers each production window with the window registry under its class name, so the registry
 * can build it on demand with a given parent. The reactivation window is registered once per kind,
 * and the complementary payables register their own windows from this same call.
 */
#include "production/janelas/Registro.h"

#include "payables/janelas/uContasPagarComplementar.h"
#include "platform/ui/FormRegistry.h"
#include "production/janelas/uPrecoMalharia.h"
#include "production/janelas/uPrecoTinturaria.h"
#include "production/janelas/uProducao.h"
#include "production/janelas/uQuebraFio.h"
#include "production/janelas/uRemessaProducao.h"
#include "production/janelas/uProgramacao.h"
#include "production/janelas/uReativa.h"
#include "production/janelas/uTingimento.h"
#include "production/janelas/uRelatorioProdMalharia.h"
#include "production/janelas/uRelProgramar.h"
#include "production/janelas/uRastreio.h"
#include "production/janelas/uRendimento.h"

namespace tramel::production {

namespace {
// The factory builds a fresh T with the given parent on each call; the class name is read as
// Latin-1.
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
    // One TfrmReativa class serves three kinds: each kind is registered under the class name from
    // its configReativacao, and its lambda keeps that kind.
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
