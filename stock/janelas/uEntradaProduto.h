/*
 * Declares the purchase-invoice window as a TfrmCadastroBase subclass. Its protected overrides
 * (AbreDados, ValoresPadrao, AoAlterar, ValidaGravacao, AposGravar, ExcluiRegistro,
 * ExecutaPesquisa, AoFechar) plug into the base class's open, default, validate, save, delete,
 * search and close steps for the invoice header. The public item methods run a second edit cycle
 * over the item lines, using the item panel's own buttons. All widgets are public raw pointers
 * that start as nullptr, so nothing may touch them before the window has built them.
 */
#pragma once
// Purchase invoices of the stores (TB_ENTRADA_NF) and their items
// (TB_ITEM_ENTRADA_NF): the header on the registration pattern, the items
// typed in their own panel with their own bar, the totals kept from the
// items, the values panel, the finalization into stock and the replica to
// another store. The rules are in stock/EntradaNota.

#include "registrations/janelas/pattern/TfrmCadastroBase.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QTabWidget;

namespace tramel::widgets { class DBLookupComboBox; }

class TfrmEntradaProduto : public tramel::registrations::TfrmCadastroBase
{
    Q_OBJECT
public:
    explicit TfrmEntradaProduto(QWidget *parent = nullptr);
    ~TfrmEntradaProduto() override;

    QString Tp_Operacao; // item mode: "Insert" / "Edit"

    QTabWidget *PageControl1 = nullptr;
    QWidget *TS_LANCAMENTOS = nullptr, *TS_NOTAS = nullptr;
    tramel::widgets::DBGrid *gridNotas = nullptr;

    // Header.
    tramel::widgets::DBLookupComboBox *cbLoja = nullptr;
    // Header field editors; every one starts null, like the rest of the widget pointers.
    tramel::widgets::DBEdit *DBE_LOJA = nullptr, *DBE_NUM_NOTA = nullptr, *DBE_SERIE = nullptr, *DBE_MODELO = nullptr,
                            *DBE_DATA_EMI = nullptr, *DBE_DATA_REC = nullptr, *DBE_CFOP = nullptr,
                            *DBE_DES_CFOP = nullptr, *DBE_FORNECEDOR = nullptr, *DBE_NOME = nullptr,
                            *DBE_CNPJ = nullptr, *DBE_INSC = nullptr, *DBE_UF = nullptr, *DBE_CIDADE = nullptr,
                            *DBE_EMITENTE = nullptr, *DBE_SITUACAO = nullptr;
    QPushButton *BB_REPLICAR = nullptr, *BB_CONCLUIR = nullptr;

    // Items.
    QFrame *Panel2 = nullptr;
    QPushButton *BB_INCLUIR = nullptr, *BB_EXC = nullptr, *BB_CANC = nullptr, *BB_ALTERAR = nullptr,
                *BB_COBRANCA = nullptr, *BB_VALORES = nullptr;
    QFrame *P_PRODUTO = nullptr;
    tramel::widgets::DBEdit *DBE_CODIGO = nullptr; // free text: the product's code
    tramel::widgets::DBEdit *DBE_DESCRICAO = nullptr, *DBE_CST = nullptr, *DBE_QUANT = nullptr,
                            *DBE_VL_UNIT = nullptr, *DBE_ALIQ_ICMS = nullptr, *DBE_ALIQ_IPI = nullptr,
                            *DBE_DESC = nullptr, *DBE_VL_TOTAL = nullptr;
    QGroupBox *pnlUltimoProduto = nullptr; // "Último Produto Lançado"
    QLabel *lblUltimoProduto = nullptr;
    QTabWidget *PageItens = nullptr;
    tramel::widgets::DBGrid *gridItens = nullptr;

    // Totals and the values panel.
    QGroupBox *GB_TOTAIS = nullptr;
    tramel::widgets::DBEdit *DBE_TOT_PRODUTOS = nullptr, *DBE_TOT_BASE = nullptr, *DBE_TOT_ICMS = nullptr,
                            *DBE_TOT_IPI = nullptr, *DBE_TOT_ISENTO = nullptr, *DBE_TOT_OUTROS = nullptr,
                            *DBE_TOT_DESCONTOS = nullptr, *DBE_TOT_TOTAL = nullptr;
    QGroupBox *P_VALORES = nullptr; // " Calculos da Nota Fiscal "
    tramel::widgets::DBEdit *DBE_ISENTO = nullptr, *DBE_OUTROS = nullptr, *DBE_DESCONTOS = nullptr,
                            *DBE_TOTAL_VALORES = nullptr;
    QPushButton *BB_CONFIRMA_VALORES = nullptr, *BB_CANCELA_VALORES = nullptr;

    // Replica.
    QGroupBox *P_REPLICA = nullptr;
    QComboBox *cbLojaReplica = nullptr;
    QLabel *lblLojaReplica = nullptr;
    QPushButton *BB_CONFIRMA_REPLICA = nullptr, *BB_CANCELA_REPLICA = nullptr;

    // Public overrides of base actions, so the window can change how editing and deleting an
    // invoice behave.
    void GerenciaBotoes() override;
    void Alterar() override;
    void Excluir() override;

    // Item-level counterparts of the header actions; only SalvarItem returns a bool, so a caller
    // can tell a refused item save from an accepted one.
    void IncluirItem();
    bool SalvarItem();
    void AlterarItem();
    void ExcluirItem();
    void EncerrarItem();
    void Cobranca();
    void AlteraValores();
    void ConfirmaValores();
    void CancelaValores();
    void Finalizar();
    void Replicar();
    void ConfirmaReplica();
    void CancelaReplica();

    // Const queries that other code can call without changing the window's state.
    bool finalizada() const;
    qint64 notaAtual() const;

protected:
    void AbreDados() override;
    void ValoresPadrao() override;
    void AoAlterar() override;
    bool ValidaGravacao() override;
    void AposGravar(bool novo) override;
    bool ExcluiRegistro() override;
    void ExecutaPesquisa() override;
    // Always returns false for this window, whatever its state.
    bool GuardaFechamento() const override { return false; }
    void AoFechar() override;
    bool registroPendente() const override;
    bool emEdicao(QWidget *w) const override;
    // Overrides QObject::eventFilter; returning true there consumes the event before the watched
    // object receives it.
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // Builders for each part of the window; all except montaCabecalho take the parent widget their
    // part is placed in.
    void montaCabecalho();
    void montaItens(QWidget *pai);
    void montaValores(QWidget *pai);
    void montaReplica(QWidget *pai);
    bool saiFornecedor();
    bool saiEmitente();
    bool saiSituacao();
    bool saiCodigo();
    bool saiCst();
    void calculaItem();
    bool saiDesconto();
    void recalcula();
    void travaBarras(bool trava);
    bool refusaFinalizada();
    bool m_valores = false;
};

// Declared extern, so every file that includes this header shares the single pointer defined in
// one translation unit.
extern TfrmEntradaProduto *frmEntradaProduto;
