#pragma once
// Settlement of one title of the payables list, in full or in part. The
// information shown is the list's current title; "&Baixar" opens the
// payment fields and leaving "Data Pagamento" settles.

#include <QDialog>

#include <optional>

#include "platform/core/Decimal.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tramel::dataset { class DataSource; }

class TfrmBaixaConPag : public QDialog {
    Q_OBJECT
public:
    TfrmBaixaConPag(tramel::dataset::DataSource *titulo, QWidget *parent = nullptr);
    ~TfrmBaixaConPag() override;

    void Baixar();                // "&Baixar"
    void DataPagamentoExit();     // leaving "Data Pagamento"
    void ValorPagoExit();         // leaving "Valor Pagamento"

    QGroupBox *P_INFO, *P_BAIXA;
    QLineEdit *edtVlPago, *edtDtPagamento, *edtQtDiasAtrazo, *edtVlCompra, *edtVlParcela;
    QPushButton *BB_BAIXAR, *BB_CANCELAR;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void fechaBaixa();
    std::optional<tramel::Decimal> valorDigitado();
    tramel::dataset::DataSource *m_titulo;
    bool m_emBaixa = false;
};

extern TfrmBaixaConPag *frmBaixaConPag;
