#pragma once
// The payables report window: titles of one company group, optionally of
// one supplier and a due-date period, by movement type and state; the total
// still to pay; printed plain (a supplier chosen) or grouped by supplier.

#include <QDialog>

#include "payables/RelContasPagar.h"
#include "platform/dataset/Chain.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tramel::widgets { class DBGrid; }
namespace tramel::report { class Document; }

class TfrmRelatorioConPag : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRelatorioConPag(QWidget *parent = nullptr);
    ~TfrmRelatorioConPag() override;

    void edtCliExit();
    void Localizar();
    void SomaTotal();
    void Organizar(QCheckBox *marcado);
    // Builds the layout the filters choose and runs it (what "&Imprimir"
    // previews); tests read the document back.
    tramel::report::Document Documento(bool *agrupado = nullptr);
    void Imprimir();

    tramel::dataset::Chain contas;
    tramel::dataset::Chain fornecedores;
    QLineEdit *edtCli;
    QPushButton *btnPesqGrupo, *btnFechaFornecedor, *BB_LOCALIZAR, *BB_IMPRIMIR;
    QLabel *lblCliente, *Label10;
    QComboBox *cbFornecedor, *CBMOV, *CBSTATUS;
    QLineEdit *ME_INI, *ME_FIM;
    QCheckBox *chkVencimento, *chkEmissao, *chkValor, *chkFornecedor;
    tramel::widgets::DBGrid *DBGrid1;

    QString sSql, sMov, sStatus;
    tramel::payables::TotaisRelatorio totais;

private:
    tramel::payables::FiltroRelatorio m_filtro;
};

extern TfrmRelatorioConPag *frmRelatorioConPag;
