#pragma once
// The period-closing window: one company group, one dye house and one
// period; lists the yarn lines, the costs, the billing and the break notes
// of the closing and prints them.

#include "payables/Fechamento.h"
#include "payables/janelas/TfrmFiltroGrupo.h"
#include "platform/dataset/Chain.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tramel::report { class Document; }

class TfrmFechamento : public tramel::payables::TfrmFiltroGrupo {
    Q_OBJECT
public:
    explicit TfrmFechamento(QWidget *parent = nullptr);
    ~TfrmFechamento() override;

    void edtCliExit();
    void Localizar();
    // The print of the last search for the yarn line chosen in its grid.
    tramel::report::Document Documento();
    void Imprimir();

    tramel::payables::Fechamento fechamento; // of the last search
    tramel::dataset::Chain fornecedor;       // cdsFornecedor: the dye houses
    QLineEdit *ME_INI, *ME_FIM;
    QComboBox *cbTinturaria;
    QTableWidget *grdNotas, *grdServicos, *grdFaturamento, *grdNotaQuebra;
    QLabel *L_DIAS, *L_CUSTO, *L_CUSTO_TOTAL, *L_COMPRA_MATERIA, *L_COMPRA_MATERIA_TOTAL, *L_SALDO, *L_PERCENTUAL;

private:
    void limpa();
    void preenche();
};

extern TfrmFechamento *frmFechamento;
