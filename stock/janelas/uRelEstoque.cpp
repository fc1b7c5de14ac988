/*
 * Runs the stock-balance or inventory report on TDM's connection and passes the result to mostra,
 * which wraps it in a maximized PreviewDialog at zoom 1.0.
 */
#include "stock/janelas/uRelEstoque.h"

#include "data/uDM.h"
#include "platform/report/PreviewDialog.h"
#include "stock/RelEstoque.h"

namespace tramel::stock {

namespace {
QDialog *mostra(const tramel::report::RunResult &r, const QString &titulo, QWidget *parent)
{
    auto *p = new tramel::report::PreviewDialog(r.document, parent);
    // Only the exact title "Inventário" gets QR_INVENTARIO; any other title gets QR_SaldoEstoque.
    p->setObjectName(titulo == QLatin1String("Inventário") ? QStringLiteral("QR_INVENTARIO")
                                                          : QStringLiteral("QR_SaldoEstoque"));
    p->setWindowTitle(titulo);
    p->setZoom(1.0);
    p->setWindowState(p->windowState() | Qt::WindowMaximized);
    return p;
}
} // namespace

QDialog *previewSaldoEstoque(QWidget *parent)
{
    RelSaldoEstoque rel(TDM::connectionName());
    return mostra(rel.run(), QStringLiteral("Saldo de Estoque"), parent);
}

QDialog *previewInventario(QWidget *parent)
{
    RelInventario rel(TDM::connectionName());
    return mostra(rel.run(), QStringLiteral("Inventário"), parent);
}

} // namespace tramel::stock
