#pragma once
// The registration form every master table is kept with: a title panel with
// the current key, one or more edit panels, an optional read-only grid, the
// button bar BB_NOVO ... BB_SAIR with a navigator, and the rules that tie
// them to the form's client dataset (GerenciaBotoes, key allocation at save,
// the save/cancel/delete flows, the close guard, Enter moving the focus, the
// "S"/"N" checks and the code-and-name lookups).
//
// A form configures it (ConfigCadastro), adds its fields with campo(), and
// overrides the hooks it needs (defaults on Incluir, checks before Salvar,
// the delete and the search).
//
// Field-exit checks are attached with aoSair(); they run while a record is
// being inserted or edited, when the user leaves the box by keyboard (Tab,
// Shift+Tab, Enter) and from SaiCampo(), which tests call. A box left by a
// click (or any other way) is only marked: its check runs when the record is
// saved, so a click never triggers a check nor the focus jumps it makes, and
// a box whose check refuses the value stops the save. The "Cancelar" buttons
// never take the focus.

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/widgets/DBGrid.h"

class QFormLayout;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace tramel::dataset { class ClientDataSet; class DataSource; }
namespace tramel::widgets { class DBEdit; class DBNavigator; class DBText; }

namespace tramel::registrations {

// The texts every registration form shares.
namespace textos {
inline const QString kFalhaGravar =
    QStringLiteral("O Sistema não conseguiu gravar este Registro. Tente novamente ou contate o Suporte.");
inline const QString kFalhaExcluir =
    QStringLiteral("O Sistema não conseguiu excluir este Registro. Tente novamente ou contate o Suporte.");
inline const QString kSalveOuCancele = QStringLiteral("Favor Salve ou Cancele o Registro Para Sair");
inline const QString kInformeSN = QStringLiteral("Favor Informar \"S\" ou \"N\"");
inline const QString kBannerAtencao = QStringLiteral("          A T E N Ç Ã O  !!!!!!!!!   ");
} // namespace textos

// The framed attention text: the banner, a blank line, the specific text and
// a closing blank line.
QString TextoAtencao(const QString &texto);
// Shows it (warning box, caption "Atenção").
void AvisoAtencao(const QString &texto);
// Shows an exact, already framed text in the same box.
void AvisoAtencaoLinhas(const QStringList &linhas);

// Re-reads DM->cdsEmpresa with all stores (the login narrows it to one).
bool AbreTodasLojas();

struct ConfigCadastro {
    QString caption;                 // window caption
    QString titulo;                  // title panel text; empty: no title panel
    tramel::dataset::ClientDataSet *cds = nullptr;
    tramel::dataset::DataSource *ds = nullptr;
    QString campoChave;              // key column (ID_CATEGORIA)
    QString campoTitulo;             // shown in the title panel; empty: the key
    QString tabelaChave;             // table whose generator gives new keys; empty: no key allocation
    QString perguntaExcluir;         // delete question
    QString recusaExcluir;           // shown when the question is answered No
    bool botaoFechar = true;         // close button in the title panel
    bool semBorda = true;            // borderless window
    bool comGrade = true;            // read-only grid of all rows
};

class TfrmCadastroBase : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCadastroBase(const ConfigCadastro &cfg, QWidget *parent = nullptr);
    ~TfrmCadastroBase() override;

    // "Insert", "Edit" or "Cancelar" (forms that mark the cancel press).
    QString Tipo;

    tramel::dataset::ClientDataSet *cds() const { return m_cfg.cds; }
    const ConfigCadastro &config() const { return m_cfg; }
    bool editando() const;

    // Enables the buttons and field panels from the dataset's state.
    virtual void GerenciaBotoes();

    // The button handlers (public so the menu-less tests can drive them).
    virtual void Incluir();
    virtual void Alterar();
    bool Salvar();
    void Cancelar();
    virtual void Excluir();
    void Pesquisar();
    void Sair();
    // What showing the form does (once): opens the data, resets the buttons.
    void FormShow();
    // Leaving `w`: runs its exit check; false when it refused the value
    // (the focus has been put back).
    bool SaiCampo(QWidget *w);

    // Controls.
    QFrame *pnlTitulo = nullptr;
    QLabel *lblTitulo = nullptr;
    QLabel *lblCodigo = nullptr;
    tramel::widgets::DBText *txtCodigo = nullptr;
    QToolButton *btnFechar = nullptr;
    QFrame *PCUPOM = nullptr;        // the main edit panel
    tramel::widgets::DBGrid *grid = nullptr;
    QPushButton *BB_NOVO = nullptr, *BB_EDITAR = nullptr, *BB_GRAVAR = nullptr, *BB_CANCELAR = nullptr,
                *BB_EXCLUIR = nullptr, *BB_PESQUISAR = nullptr, *BB_SAIR = nullptr;
    tramel::widgets::DBNavigator *navegador = nullptr;

    // A control of the form by objectName (tests).
    template <class T> T *controle(const QString &name) const { return findChild<T *>(name); }
    // Whether a detail dataset is inserting or editing.
    static bool emEdicaoDs(const tramel::dataset::ClientDataSet *c);
    // A button of a detail level's own row `bar`.
    static QPushButton *botaoLinha(QWidget *parent, QHBoxLayout *bar, const QString &nome, const QString &texto);

    // A code-and-name lookup: on leaving the code box the reference dataset
    // is (re)opened and the code located; found, the listed fields are
    // copied into the record; not found, the attention box and the search.
    struct Lookup {
        tramel::widgets::DBEdit *codigo = nullptr;
        std::function<tramel::dataset::ClientDataSet *()> referencia;
        std::function<bool()> abre;            // (re)opens the reference; may be empty
        QString chaveReferencia;               // key column in the reference
        QList<QPair<QString, QString>> copias; // reference column -> record column
        QString naoEncontrado;                 // specific text of the attention box
        QStringList linhasAviso;               // or the whole box, line by line
        std::function<bool()> pesquisa;        // the search; true when a row was chosen
        QWidget *proximo = nullptr;            // focus after a hit
        bool vazioNaoEncontrado = false;       // an empty box counts as not found
        bool pesquisaSeNaoAchar = true;        // the search follows the attention box
    };
    // Runs a lookup now; true when the record got a reference.
    bool BuscaCodigo(const Lookup &l);
    // Copies the reference's current row into the record as `l` lists.
    void CopiaReferencia(const Lookup &l);

protected:
    // --- hooks ---
    // Opens the form's data when shown (default: close and reopen).
    virtual void AbreDados();
    // Defaults of a new record (after the append).
    virtual void ValoresPadrao() {}
    // Before "Alterar" puts the record in edit (after edit()).
    virtual void AoAlterar() {}
    // The first data field (focus after Incluir/Alterar).
    virtual QWidget *PrimeiroCampo() const { return m_primeiro; }
    // Mandatory-field checks of Salvar; false stops the save.
    virtual bool ValidaGravacao() { return true; }
    // After a successful save.
    virtual void AposGravar(bool novo) { Q_UNUSED(novo); }
    // Before the delete question; false refuses (the form said why).
    virtual bool PodeExcluir() { return true; }
    // Deletes the current record and applies; false when the apply failed
    // (the row is back in the dataset).
    virtual bool ExcluiRegistro();
    // The search of "Pesquisar".
    virtual void ExecutaPesquisa() {}
    // The form is closing (after the guard let it).
    virtual void AoFechar() {}
    // Whether closing is refused while editing.
    virtual bool GuardaFechamento() const { return true; }
    // Whether the exit checks of `w` apply now (default: the record is
    // being inserted or edited; sub-lists answer for their own boxes).
    virtual bool emEdicao(QWidget *w) const { Q_UNUSED(w); return editando(); }
    // The form dataset's own select, as declared (searches replace it).
    QString selectPadrao() const;
    // After a save: re-reads the rows on the select the form opened with
    // (a search may have replaced it since) and puts the cursor back on the
    // record just saved, whose key is `chave`.
    void ReleGravado(const QVariant &chave);
    // Something is being typed that closing would lose (the close guard).
    virtual bool registroPendente() const { return editando(); }

    // --- building ---
    // A data-aware box bound to the form's dataset, added to `panel`'s form
    // layout (PCUPOM by default) under `rotulo`. Texts are upper case.
    tramel::widgets::DBEdit *campo(const QString &rotulo, const QString &campo, const QString &objectName,
                                   bool somenteLeitura = false, QWidget *panel = nullptr,
                                   tramel::dataset::DataSource *ds = nullptr);
    // Adds a widget row to a panel's form layout.
    void adicionaLinha(QWidget *panel, const QString &rotulo, QWidget *w);
    // A new field panel managed by GerenciaBotoes with the main one.
    QFrame *novoPainel(const QString &objectName, bool gerenciado = true);
    // The vertical layout of the body (between the title and the grid).
    QVBoxLayout *corpo() const { return m_corpo; }
    QHBoxLayout *barraBotoes() const { return m_barra; }
    void setColunas(const QList<tramel::widgets::GridColumn> &colunas);
    void setPrimeiroCampo(QWidget *w) { m_primeiro = w; }
    // Opens the form's dataset again on `select` (whatever a search left on it).
    void reabreCom(const QString &select);
    // Exit check of a control.
    void aoSair(QWidget *w, std::function<bool()> check);
    // Whether the field shown by `w` (an edit or combo box) differs from what
    // it held when the focus last entered `w` (checks that only matter for a
    // changed value: an address lookup, the municipality picker).
    bool mudouDesdeEntrada(QWidget *w) const;
    // Runs the checks of the boxes left without one; false when one refused
    // (the save stops). Salvar calls it.
    bool ChecaPendentes();
    // The box whose exit check is running (nullptr outside a check).
    QWidget *campoSaindo() const { return m_saindo; }
    // Attaches a lookup to its code box: the exit check and the space bar
    // (which opens the search directly).
    void ligaLookup(const Lookup &l);
    // The "S"/"N" check of a flag box.
    bool ChecaSN(tramel::widgets::DBEdit *e, const QString &mensagem = textos::kInformeSN);
    // A button that never takes the focus (the cancel buttons).
    static void semFoco(QPushButton *b);
    // Puts the focus on a control (deferred while an exit check runs, so
    // the box being left gets its focus back cleanly).
    void foca(QWidget *w);

    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;
    bool eventFilter(QObject *o, QEvent *e) override;

    // Whether the form may close now (shows the guard message when not).
    bool PodeFechar();
    // A button of the bar that starts hidden (the form shows it when it applies).
    QPushButton *botaoOculto(const QString &name, const QString &text);

    ConfigCadastro m_cfg;

private:
    void montaTitulo();
    QPushButton *botao(const QString &name, const QString &text);

    QVBoxLayout *m_corpo = nullptr;
    QHBoxLayout *m_barra = nullptr;
    QWidget *m_primeiro = nullptr;
    QList<QWidget *> m_paineis;
    QHash<QWidget *, std::function<bool()>> m_checks;
    QHash<QWidget *, Lookup> m_lookups;
    QList<QWidget *> m_pendentes;          // left without their check, in order
    QHash<QWidget *, QString> m_aoEntrar;  // field text when the focus came in
    bool m_salvando = false;
    QWidget *m_saindo = nullptr;
    bool m_mostrado = false;
    bool m_posicionado = false;
    QString m_selectAberto; // the select AbreDados left on the dataset
    bool m_checando = false;
    bool m_ignoraSaida = false;
    QWidget *m_focoPendente = nullptr;
};

} // namespace tramel::registrations
