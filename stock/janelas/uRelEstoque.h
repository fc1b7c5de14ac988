#pragma once
// The previews of the stock prints (QR_SaldoEstoque, QR_INVENTARIO):
// maximized, at 100 %, with print and PDF.

class QDialog;
class QWidget;

namespace tramel::stock {

QDialog *previewSaldoEstoque(QWidget *parent = nullptr);
QDialog *previewInventario(QWidget *parent = nullptr);

} // namespace tramel::stock
