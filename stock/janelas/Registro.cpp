/*
 * Maps class names to factories in FormRegistry so the windows can be opened by name.
 * registerForms must run before any of these names is looked up.
 */
#include "stock/janelas/Registro.h"

#include "platform/ui/FormRegistry.h"
#include "stock/janelas/uConsultaEstoque.h"
#include "stock/janelas/uEntradaProduto.h"
#include "stock/janelas/uRelEstoque.h"

namespace tramel::stock {

namespace {
template <class T> void registra(const char *className)
{
    // Each call creates a new T parented to the given widget.
    tramel::ui::FormRegistry::add(QString::fromLatin1(className), [](QWidget *parent) -> QDialog * {
        return new T(parent);
    });
}
} // namespace

void registerForms()
{
    registra<TfrmEntradaProduto>("TfrmEntradaProduto");
    registra<TfrmConsultaEstoque>("TfrmConsultaEstoque");
    tramel::ui::FormRegistry::add(QStringLiteral("QR_SaldoEstoque"), &previewSaldoEstoque);
    tramel::ui::FormRegistry::add(QStringLiteral("QR_INVENTARIO"), &previewInventario);
}

} // namespace tramel::stock
