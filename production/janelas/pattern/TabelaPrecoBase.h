#pragma once
// What the two price-table windows share on top of the registration form:
// detail levels with their own button rows (the item rule: Incluir when the
// level's dataset is browsing, Salvar/Cancelar while it edits, Alterar/
// Excluir with a row), exit checks on detail fields, the close guard over
// every level, the print button with its "Visualizar"/"Imprimir" menu and
// small helpers for lists read with bound parameters.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

#include "platform/report/Report.h"
#include "registrations/janelas/pattern/TfrmCadastroBase.h"

class QMenu;
class QBoxLayout;
class QLabel;

namespace tramel::production {

namespace textos {
inline const QString kExcluirItem = QStringLiteral("Deseja Realmente excluir este registro ? ");
inline const QString kExclusaoNaoConfirmada = QStringLiteral("Exclusão não Confirmada");
inline const QString kNenhumCodigo = QStringLiteral("Nehum Código Informado!");
inline const QString kCodigoNaoEncontrado = QStringLiteral("Código Não Encontrado");
inline const QString kFornecedorNaoEncontrado = QStringLiteral("   Fornecedor Não Encontrado         ");
inline const QString kGrupoNaoEncontrado = QStringLiteral("  Grupo Não Encontrado         ");
inline const QString kComArtigos = QStringLiteral("Impossivél Excluir. Exite(m) Artigo(s) Vinculado(s) na Tabela.");
inline const QString kComCores = QStringLiteral("Impossivél Excluir. Exite(m) Cor(es) Vinculado(s) na Tabela.");
} // namespace textos

// One detail level: its dataset, its button row and its field panel.
struct NivelDetalhe {
    tramel::dataset::ClientDataSet *cds = nullptr;
    tramel::dataset::DataSource *ds = nullptr;
    QPushButton *incluir = nullptr, *alterar = nullptr, *cancelar = nullptr, *salvar = nullptr, *excluir = nullptr;
    QFrame *painel = nullptr;
    tramel::widgets::DBGrid *grade = nullptr;
    QString Tipo;   // "Insert" / "Edit"
    bool editando() const;
    // Hands the row's buttons to the window's named members.
    void botoes(QPushButton **incluir_, QPushButton **alterar_, QPushButton **cancelar_, QPushButton **salvar_,
                QPushButton **excluir_) const
    {
        *incluir_ = incluir;
        *alterar_ = alterar;
        *cancelar_ = cancelar;
        *salvar_ = salvar;
        *excluir_ = excluir;
    }
};

class TfrmTabelaPrecoBase : public tramel::registrations::TfrmCadastroBase
{
    Q_OBJECT
public:
    // The registration form's settings of a price table: caption, title,
    // header dataset, key and table, the note delete texts, no grid.
    static tramel::registrations::ConfigCadastro configTabela(const QString &caption, const QString &titulo,
                                                              tramel::dataset::ClientDataSet *cds,
                                                              tramel::dataset::DataSource *ds,
                                                              const QString &campoChave, const QString &tabela);

    explicit TfrmTabelaPrecoBase(const tramel::registrations::ConfigCadastro &cfg, QWidget *parent = nullptr);
    ~TfrmTabelaPrecoBase() override;

    QPushButton *BB_IMPRIMIR = nullptr;
    QMenu *menuImprimir = nullptr;

    // The print date and time of the prints (tests fix it).
    std::function<QDateTime()> relogio;

    // The print of the current table, laid out.
    virtual tramel::report::RunResult Relatorio() = 0;
    // "Visualizar": the preview (zoom, pages, print, PDF). "Imprimir": the
    // printer dialog at once.
    void Visualizar();
    void Imprimir();

    // Whether any level (header included) is inserting or editing.
    bool algumEditando() const;
    bool detalheEditando() const;
    // The header's buttons, then every level's. While a detail row is being
    // typed the header bar, the navigator and the grids are locked, so no
    // move of a master drops the row.
    void GerenciaBotoes() override;

    // Leaving a detail field: runs its exit check now (tests call it).
    bool SaiDetalhe(QWidget *w);

    // The articles level every price table has: its grid, its button row and
    // the code and name boxes (the window adds its own fields after them).
    NivelDetalhe artigos;
    QPushButton *BB_NOVO2 = nullptr, *BB_ALTERAR2 = nullptr, *BB_CANCELAR2 = nullptr, *BB_GRAVAR2 = nullptr,
                *BB_EXCLUIR2 = nullptr;
    tramel::widgets::DBGrid *gridArtigos = nullptr;
    tramel::widgets::DBEdit *edtCodArtigo = nullptr, *edtNomeArtigo = nullptr;
    void GerenciaBotoes2();
    // Before an article row is saved: the level edits, the boxes are written
    // into its row and it names an article (the message and focus otherwise).
    bool artigoPronto();
    void CancelarArtigo();
    void ExcluirArtigo();

protected:
    // Opens the header with its select as declared (before any search
    // replaced it) and every level's dataset.
    void AbreDados() override;

    // --- the header's two lookups ---
    // The supplier: `lista` read by `sql`, its row copied by `copias`, the
    // search over name and code; the focus goes to `proximo`.
    void ligaFornecedor(tramel::widgets::DBEdit *codigo, tramel::dataset::ClientDataSet *lista, const QString &sql,
                        const QList<QPair<QString, QString>> &copias, QWidget *proximo);
    // The company group: its code, name and person in charge; then "Salvar".
    void ligaGrupo(tramel::widgets::DBEdit *codigo);
    // Supplier and group both found (the attention box and the focus otherwise).
    bool validaCabecalho(const QString &campoFornecedor, const QString &campoNome, QWidget *codFornecedor,
                         QWidget *codGrupo);
    // The search of tables: its key, tables, second search field, caption,
    // select and columns (caption, field, width); the supplier's name first.
    struct ColunaPesquisa {
        QString titulo, campo;
        int largura;
    };
    void pesquisaTabelas(const QString &tbPesquisa, const QString &tabela, const QString &campoBusca2,
                         const QString &legenda, const QString &sql, const QList<ColunaPesquisa> &colunas);

    // --- articles ---
    // Reads the articles a table may still take into `lista` and opens the
    // search over them; true when one was chosen.
    bool escolheArtigo(tramel::dataset::ClientDataSet *lista, const QString &sql, const QVariantList &valores,
                       const QString &tituloNome, const QString &tituloCodigo);
    // Copies `campos` of the current row of `origem` into `destino` (and
    // shows them), or clears them.
    static void copiaCampos(tramel::dataset::ClientDataSet *destino, tramel::dataset::ClientDataSet *origem,
                            const QStringList &campos, tramel::widgets::DBEdit *mostra);
    static void limpaCampos(tramel::dataset::ClientDataSet *destino, const QStringList &campos,
                            tramel::widgets::DBEdit *mostra);
    // Leaving the article code of `n`: an empty box says so and cancels the
    // level; a free article (`livre`) is copied from the articles; anything
    // else says "Código Não Encontrado" and opens the list (`escolhe`, rows
    // in `lista`). Copied: the focus goes to `proximo`; nothing: the fields
    // are cleared and the code keeps the focus.
    bool saiCodigoArtigo(NivelDetalhe &n, tramel::widgets::DBEdit *codigo, const QStringList &campos,
                         const std::function<bool(qint64)> &livre, tramel::dataset::ClientDataSet *lista,
                         const std::function<bool()> &escolhe, QWidget *proximo);
    // The level's row names an article (the message and the focus otherwise).
    bool artigoInformado(tramel::dataset::ClientDataSet *cds, QWidget *codigo);

    // A level's area: a caption, a grid, a button row and a field panel,
    // added to the body. Buttons get the given object names and texts.
    NivelDetalhe criaNivel(const QString &titulo, tramel::dataset::DataSource *ds,
                           const QList<tramel::widgets::GridColumn> &colunas, const QStringList &nomesBotoes,
                           const QString &nomePainel, tramel::widgets::DBGrid **grade = nullptr,
                           QBoxLayout *destino = nullptr);
    // Creates `artigos` (caption "ARTIGO", panel pnlArtigo, buttons BB_NOVO2..
    // BB_EXCLUIR2) with the code box and the name box captioned `rotuloNome`.
    void criaNivelArtigos(tramel::dataset::DataSource *ds, const QList<tramel::widgets::GridColumn> &colunas,
                          const QString &rotuloNome);
    // The level's buttons: its own include, alter and save; cancel and
    // delete as every level does them. `n` is the window's member.
    void ligaBotoes(NivelDetalhe &n, std::function<void()> incluir, std::function<void()> alterar,
                    std::function<bool()> salvar);
    // The item rule on one level.
    void GerenciaNivel(NivelDetalhe &n);
    virtual void GerenciaNiveis() {}
    // A data-aware box of a detail panel.
    tramel::widgets::DBEdit *campoDetalhe(NivelDetalhe &n, const QString &rotulo, const QString &campo,
                                          const QString &objectName, bool somenteLeitura = false);
    void aoSairDetalhe(QWidget *w, std::function<bool()> check);
    // Space in a detail code box opens that entity's search (while its level edits).
    void aoEspaco(QWidget *w, const NivelDetalhe *n, std::function<void()> pesquisa);
    void focaDetalhe(QWidget *w);

    // Level actions shared by every level.
    bool IniciaNivel(NivelDetalhe &n);                 // append, "Insert"
    bool AlteraNivel(NivelDetalhe &n);                 // edit, "Edit"
    void CancelaNivel(NivelDetalhe &n);
    void ExcluiNivel(NivelDetalhe &n);                 // question, delete and apply
    // Posts and applies the level's row; on insert the key comes from the
    // generator of `tabela`. False (message shown, row kept in edit) when it failed.
    bool GravaNivel(NivelDetalhe &n, const QString &tabela, const QString &campoChave);

    // Reads a list into `cds` (closed first) with bound values.
    static bool abreLista(tramel::dataset::ClientDataSet *cds, const QString &sql, const QVariantList &valores);
    // How many rows a COUNT(*) select with bound values gives.
    static qint64 conta(const QString &sql, const QVariantList &valores);

    // The delete guard: for each (detail table, message), rows of the table
    // on screen in that detail table refuse the delete with the message.
    bool semVinculos(const QList<QPair<QString, QString>> &detalhes);

    // The key of the table on screen (0 when none).
    qint64 chaveTabela() const;
    bool temTabela() const;

    // Close guard over every level.
    void closeEvent(QCloseEvent *e) override;
    void reject() override;
    bool eventFilter(QObject *o, QEvent *e) override;

    tramel::dataset::ClientDataSet *criaLista(const QString &stem, const tramel::dataset::FieldDefs &defs);

    QList<NivelDetalhe *> m_niveis;

private:
    QHash<QWidget *, std::function<bool()>> m_saidas;
    QHash<QWidget *, QPair<const NivelDetalhe *, std::function<void()>>> m_espacos;
    bool m_checandoDetalhe = false;
    bool m_ignoraSaidaDetalhe = false;
    QWidget *m_focoDetalhe = nullptr;
};

} // namespace tramel::production
