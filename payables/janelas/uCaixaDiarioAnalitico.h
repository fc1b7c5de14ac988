#pragma once
// "Consulta de Movimentação de Caixa": one cash operator's takings of a day
// between two times, by plan and form, the operator's total and its print
// (payables/CaixaDiario has the rules).

#include <QDialog>

#include "platform/dataset/Chain.h"
#include "platform/report/Report.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tramel::widgets { class DBEdit; class DBGrid; }

class TfrmCaixaDiarioAnalitico : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCaixaDiarioAnalitico(QWidget *parent = nullptr);
    ~TfrmCaixaDiarioAnalitico() override;

    tramel::dataset::ClientDataSet *cdsVendas = nullptr;
    tramel::dataset::ClientDataSet *cdsUsuario = nullptr;

    QDateEdit *dtpMovimento = nullptr;
    tramel::widgets::DBEdit *MaskEdit1 = nullptr, *MaskEdit2 = nullptr;
    QComboBox *cbOperador = nullptr;
    QPushButton *BTN_PESQUISAR = nullptr, *BTN_IMPRIMIR = nullptr, *BTN_SAIR = nullptr;
    tramel::widgets::DBGrid *gridVendas = nullptr;
    QLabel *L_OPERADOR = nullptr;
    QLineEdit *edtTotal = nullptr;

    // False (message shown, focus back) when the time box holds no valid time.
    bool SaiHora(tramel::widgets::DBEdit *e);
    bool Pesquisar();
    void TotalCaixaOperador();
    // The print's document (QR_IMPRIMIR) for the rows found.
    tramel::report::RunResult Relatorio() const;
    void Imprimir();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    tramel::dataset::Chain m_vendas, m_usuarios;
    bool m_checandoHora = false;
};

extern TfrmCaixaDiarioAnalitico *frmCaixaDiarioAnalitico;
