#pragma once
// The stock query: a search panel over the products by the beginning of
// their description, and a read-only panel with the chosen product's stock,
// entries, outflows and stock value (stock/ConsultaEstoque).

#include <QDialog>

#include "platform/dataset/Chain.h"

class QFrame;
class QLineEdit;
class QPushButton;

namespace tramel::widgets { class DBEdit; class DBGrid; }

class TfrmConsultaEstoque : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmConsultaEstoque(QWidget *parent = nullptr);
    ~TfrmConsultaEstoque() override;

    tramel::dataset::ClientDataSet *cdsConsultaEstoque = nullptr;

    tramel::widgets::DBEdit *DBE_GRUPO = nullptr, *DBE_CODIGO = nullptr, *DBE_CD_BARRA = nullptr,
                            *DBE_DESCRICAO = nullptr, *DBE_UNIDADE = nullptr, *DBE_EMBALGEM = nullptr,
                            *DBE_ESTOQUE = nullptr, *DBE_VL_CUSTO = nullptr, *DBE_ENTRADA = nullptr,
                            *DBE_SAIDAS = nullptr, *DBE_TOTAL = nullptr;
    QPushButton *BTN_FECHAR = nullptr, *BTN_PESQUISAR = nullptr;

    QFrame *pnlPesquisa = nullptr;
    QLineEdit *edtPesquisa = nullptr;
    tramel::widgets::DBGrid *gridPesquisa = nullptr;
    QPushButton *BTN_OK = nullptr, *BTN_CANCELAR = nullptr;

    void Pesquisar();
    // Re-runs the query for the text (an empty text keeps the last result).
    void Busca(const QString &texto);
    void FechaPesquisa();

protected:
    void reject() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    tramel::dataset::Chain m_chain;
};

extern TfrmConsultaEstoque *frmConsultaEstoque;
