/*
 * Registers the payables dialogs with tramel::ui::FormRegistry under their class names, so other
 * code can create them by name.
 */
#include "payables/janelas/RegistroContas.h"

#include "payables/janelas/uContasPagarLista.h"
#include "payables/janelas/uFechamento.h"
#include "payables/janelas/uManutencaoContasPagar.h"
#include "payables/janelas/uRelatorioConPag.h"
#include "payables/janelas/uCaixaDiarioAnalitico.h"
#include "platform/ui/FormRegistry.h"

namespace tramel::payables {

namespace {
template <class T> void registra(const char *className)
{
    // Each factory builds a new T on the given parent. The name passed must match the lookup key
    // exactly.
    tramel::ui::FormRegistry::add(QString::fromLatin1(className), [](QWidget *parent) -> QDialog * {
        return new T(parent);
    });
}
} // namespace

void registerContasForms()
{
    registra<TfrmContasPagarLista>("TfrmContasPagarLista");
    registra<TfrmManutencaoContasPagar>("TfrmManutencaoContasPagar");
    registra<TfrmRelatorioConPag>("TfrmRelatorioConPag");
    registra<TfrmFechamento>("TfrmFechamento");
    registra<TfrmCaixaDiarioAnalitico>("TfrmCaixaDiarioAnalitico");
}

} // namespace tramel::payables
