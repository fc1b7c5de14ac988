#pragma once
// The note-entry window every production note is typed in: a header (the
// registration form's button bar BB_NOVO ... BB_SAIR plus BB_CONCLUIR
// "&Finalizar") over the header dataset, and an items area with its own
// button bar BB_INCLUIR ... BB_EXC over the item dataset, a page of items
// and a page of payable titles.
//
// What it does for every note window:
// - GerenciaBotoes (header) and GerenciaBotoes2 (items) enable the buttons
//   and panels from the two datasets' states;
// - every action that would change a finalized note ("Alterar", "Excluir",
//   item "Incluir"/"Alterar"/"Excluir", "&Adicionar" of payables and
//   "Finalizar") is refused with "Nota Já Finalizada.";
// - a new note starts open ("A") with its totals at 0; its key is allocated
//   at the first save; after a save a new item is started;
// - an item is saved when its last field is left (ligaSalvarItem): the
//   insert or alteration question, key allocation, the apply, the window's
//   own follow-up (AposGravarItem) and the note totals (SomaTotal) in one
//   transaction; a refusal anywhere leaves the item pending as typed;
// - the item and note delete ladders, the finalize ladder and the close
//   guard ("Favor Salve ou Cancele o Registro Para Sair").
//
// A window configures it (ConfigNota), builds its fields on painelCabecalho()
// (PCUPOM, renamed) and p_item with campo()/campoItem(), and overrides the
// hooks it needs.

#include <QVariantMap>

#include "registrations/janelas/pattern/TfrmCadastroBase.h"

class QTabWidget;
class QLabel;

namespace tramel::production {

namespace textosNota {
inline const QString kNotaFinalizada = QStringLiteral("Nota Já Finalizada.");
inline const QString kSalvarItem = QStringLiteral("Deseja Salvar este Registro?");
inline const QString kConfirmaAlteracaoItem = QStringLiteral("Confirma Alteração deste Registro?");
inline const QString kNaoSalvo = QStringLiteral("Registro não salvo");
inline const QString kErroGravarItem = QStringLiteral("Erro ao Gravar Registro. Consulte o Suporte! ");
inline const QString kExcluirItem = QStringLiteral("Deseja Realmente Excluir. S/N ?");
inline const QString kItemNaoExcluido = QStringLiteral("Registro não Excluído");
inline const QString kExcluirNota = QStringLiteral("Deseja Excluir Este Registro ?");
inline const QString kNotaNaoExcluida = QStringLiteral("Registro Não Excluído");
inline const QString kNotaComItens = QStringLiteral(
    "Impossivél Excluir Nota. Existe(m) Registro(s) Vinculado(s). Exclua o(s) Registro(s) Antes de Excluir a Nota. ");
inline const QString kFinalizadaComSucesso = QStringLiteral("Registro Finalizado Com Sucesso");
inline const QString kSemNotas = QStringLiteral("Não Existe Notas Cadastradas para este Lançamento.");
inline const QString kFalhaExcluir =
    QStringLiteral("O Sistema não conseguiu excluir este Registro. Tente novamente ou contate o Suporte.");
} // namespace textosNota

// The attention box of the note windows: four lines, the banner, 37 blanks,
// the case's own line (blanks included) and 37 blanks.
// (A code lookup's Lookup::linhasAviso takes LinhasAtencaoNota(linha).)
QStringList LinhasAtencaoNota(const QString &linha);
QString TextoAtencaoNota(const QString &linha);
void AvisoAtencaoNota(const QString &linha);

struct ConfigNota {
    // Header: caption, title band, dataset, key, maximum query; the delete
    // question and its refusal default to the note texts.
    tramel::registrations::ConfigCadastro cabecalho;
    QString painelCabecalho = QStringLiteral("P_PRODUCAO"); // objectName of the header panel
    QString campoStatus = QStringLiteral("STATUS");
    // Numeric columns a new note starts at 0.
    QStringList camposZerados;
    // Items.
    tramel::dataset::ClientDataSet *cdsItem = nullptr;
    tramel::dataset::DataSource *dsItem = nullptr;
    QString campoChaveItem;          // ID_ITEM_PRODUCAO
    QString tabelaItem;              // TB_ITEM_PRODUCAO: its generator gives new item keys
    QString tituloItens = QStringLiteral("ITENS DA NOTA FISCAL");
    QString abaItens = QStringLiteral("Itens");
    QString abaPagamentos = QStringLiteral("Contas a Pagar"); // empty: no payables page
    // Finalizing a note without items: shown before any other check (empty:
    // the window's own checks say it).
    QString semItensFinalizar;
};

class TfrmNotaBase : public tramel::registrations::TfrmCadastroBase
{
    Q_OBJECT
public:
    explicit TfrmNotaBase(const ConfigNota &cfg, QWidget *parent = nullptr);
    ~TfrmNotaBase() override;

    // Item edit marker: "Insert" or "Edit".
    QString Tp_operacao;
    // Verdict of the finalize checks (0 refused, 1 passed).
    int Resultdo = 0;

    tramel::dataset::ClientDataSet *cdsItem() const { return m_nota.cdsItem; }
    const ConfigNota &configNota() const { return m_nota; }
    bool editandoItem() const;
    // A note is current (saved, not being inserted).
    bool notaCarregada() const;
    // The current note is finalized (STATUS "F").
    bool finalizada() const;

    void GerenciaBotoes() override;
    virtual void GerenciaBotoes2();

    // Header handlers (Incluir, Salvar, Cancelar, Pesquisar, Sair: the
    // registration form's).
    void Alterar() override;
    void Excluir() override;
    void Finalizar();
    // Item handlers.
    void IncluirItem();
    void AlterarItem();
    // The question and the save of the item being typed (leaving its last
    // field). A window whose items are written by a service of their own
    // (balances checked inside the write) replaces it, and ExcluirItem.
    virtual bool SalvarItem();
    // "&Concluir" and "&Cancelar" of the items: the pending item is dropped.
    void CancelarItem();
    virtual void ExcluirItem();
    // "&Adicionar" of the payables page.
    void AdicionarPagamentos();
    // Re-reads the payable titles of the current note and their total.
    virtual void RecarregaPagamentos();
    // Recomputes the note totals in their own transaction and re-reads the header.
    bool AtualizaTotais();

    // Controls.
    QPushButton *BB_CONCLUIR = nullptr;
    QPushButton *BB_INCLUIR = nullptr, *BB_ALTERAR = nullptr, *BB_SALVAR = nullptr, *BB_CANC = nullptr,
                *BB_EXC = nullptr, *BB_INC_PAG = nullptr;
    QTabWidget *PageControl1 = nullptr;  // "Nota Fiscal" / "Lançadas"
    QTabWidget *PageControl2 = nullptr;  // items / payables
    QWidget *TabItens = nullptr, *TabPagamentos = nullptr;
    tramel::widgets::DBGrid *gridLancadas = nullptr; // open notes
    tramel::widgets::DBGrid *gridItens = nullptr;
    tramel::widgets::DBGrid *gridPagamentos = nullptr;
    QLabel *L_AVISO = nullptr;   // "Nota Sem Pagamentos Lançados"
    QLabel *L_SALDO = nullptr;   // "Total R$ 0,00"
    QFrame *p_item = nullptr;    // item entry panel

protected:
    // --- hooks ---
    // Defaults of a new note after the base's (STATUS "A", zeros).
    virtual void ValoresPadraoNota() {}
    void ValoresPadrao() final;
    // Defaults of a new item (after the append).
    virtual void ValoresPadraoItem() {}
    virtual QWidget *PrimeiroCampoItem() const { return m_primeiroItem; }
    // Checks of the item before the question (false: the window said why).
    virtual bool ValidaItem() { return true; }
    // Inside the item's transaction, after the apply (the item row is
    // written): the window's follow-up (balances). False rolls everything
    // back; the window has shown why.
    virtual bool AposGravarItem(bool novo) { Q_UNUSED(novo); return true; }
    // After the item's transaction was committed (checks that only warn).
    virtual void AposItemGravado(bool novo) { Q_UNUSED(novo); }
    // Before the item delete question; false refuses (the window said why).
    virtual bool PodeExcluirItem() { return true; }
    // Inside the delete's transaction, with the deleted item's values.
    virtual bool AposExcluirItem(const QVariantMap &item) { Q_UNUSED(item); return true; }
    virtual void AposItemExcluido(const QVariantMap &item) { Q_UNUSED(item); }
    // The note totals, inside the caller's transaction (false: refused).
    virtual bool SomaTotal() { return true; }
    // The finalize checks after "Nota Já Finalizada." (false: the window
    // said why).
    virtual bool ValidacoesFinalizar() { return true; }
    // Writes STATUS "F" (default: through the header dataset); false: the
    // window said why.
    virtual bool GravaFinalizacao();
    // Opens the window's instalment window (modal) for the current note.
    virtual void AbrePagamentos() {}
    // Fills and opens the payables list of the current note (the window's own).
    virtual void CarregaPagamentos() {}
    // Whether the payables list has rows (drives L_AVISO).
    virtual bool TemPagamentos() const { return false; }

    bool PodeExcluir() override;
    void AposGravar(bool novo) override;
    void AbreDados() override;
    void AoFechar() override;
    bool emEdicao(QWidget *w) const override;
    bool registroPendente() const override;

    // --- building ---
    // The header panel (PCUPOM under the configured name).
    QFrame *painelCabecalho() const { return PCUPOM; }
    // A box of the item panel bound to the item dataset. `ultimo`: leaving
    // it saves the item (a read-only total still takes the focus for that).
    tramel::widgets::DBEdit *campoItem(const QString &rotulo, const QString &campo, const QString &objectName,
                                       bool somenteLeitura = false);
    void ligaSalvarItem(QWidget *ultimo);
    void setPrimeiroCampoItem(QWidget *w) { m_primeiroItem = w; }
    // Shows "Nota Já Finalizada." and answers true when the note is finalized.
    bool recusaFinalizada();
    // The item's values (writable and joined) as they are now.
    QVariantMap valoresItem() const;

    ConfigNota m_nota;

private:
    void restauraItem(bool novo, const QVariantMap &valores);
    QWidget *m_primeiroItem = nullptr;
    bool m_salvandoItem = false;
};

} // namespace tramel::production
