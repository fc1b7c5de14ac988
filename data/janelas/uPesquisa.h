#pragma once
// The two search dialogs every window uses to pick a record, both working on
// a client dataset the caller hands over: after the dialog closes the caller
// reads that dataset's current record.
//
//  - Pesquisa(): the search box TFD_PESQUISA over rows already loaded; the
//    cursor jumps to the first row whose search column starts with what is
//    typed.
//  - TfrmPesquisaPadrao: re-queries the database while the user types, with
//    a case- and accent-insensitive "contains" over up to three columns.

#include <QDialog>
#include <QHash>
#include <QList>
#include <QVariant>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

#include "platform/dataset/ClientDataSet.h"

namespace tramel::dataset { class DataSource; }
namespace tramel::widgets { class DBGrid; }
class QLineEdit;
class QLabel;
class QGroupBox;
class QStatusBar;

// The state the search box shares with its callers (the main window's
// bPesquisa, sNovo, sNovoAnt and sNome_Novo).
struct TEstadoPesquisa {
    bool bPesquisa = false;   // the last search box was confirmed on a row
    QString sNovo;            // registration kind the open box may create
    QString sNovoAnt;         // sNovo saved while that registration is open
    QString sNome_Novo;       // text put back into the box afterwards (never filled)
};
extern TEstadoPesquisa EstadoPesquisa;

// The window class the search box's Insert key opens for a registration
// kind ("Artigo" -> "TfrmCadArtigo"), empty for any other kind.
QString ClasseCadastro(const QString &sCadastro);

// The search box over `cdsTabela` (already open). aTitulos, sTabela, sChave,
// sCondicao and sTexto are accepted and not used. Returns true when the user
// confirmed a row; false when cancelled or when the dataset is being edited.
bool Pesquisa(tramel::dataset::ClientDataSet *cdsTabela, const QStringList &aCampos,
              const QStringList &aTitulos, const QList<int> &iTamanho, const QString &sTabela,
              const QString &sChave, const QString &sCondicao, const QString &sTexto,
              const QString &sTitulo, const QString &sCadastro);

// The column widths in pixels the search box gives `sizes` (characters per
// column, 0 = the field's size or label length, already resolved by the
// caller into `sizes`): the 496-pixel budget rule. The result may have fewer
// columns than asked when one does not fit.
QList<int> LargurasPesquisa(const QList<int> &sizes);

// The search box itself ("Caixa de Pesquisa...").
class TFD_PESQUISA : public QDialog {
    Q_OBJECT
public:
    explicit TFD_PESQUISA(QWidget *parent = nullptr);
    ~TFD_PESQUISA() override;

    QString sCampo;        // field searched and sorted on
    QString sTexto;        // initial text (always empty)
    QString sNovoCadastro; // not used

    // Binds the box to a dataset and its columns (done by Pesquisa()).
    // `paineis`: how many columns get a status panel (-1: all of them; a
    // column cut short by the width budget gets none).
    void Prepara(tramel::dataset::ClientDataSet *cds, const QStringList &campos, const QList<int> &larguras,
                 const QString &titulo, int paineis = -1);
    // Makes column i (0-based) the search column (Ctrl+F1..F10, title click).
    void EscolheColuna(int i);
    // The text typed changed: locates the first row starting with it
    // (case and accents ignored); none: no row is chosen.
    void Localiza(const QString &texto);
    // The Insert key: opens the registration of EstadoPesquisa.sNovo.
    void NovoRegistro();

    QLineEdit *edtPesquisa() const { return m_edit; }
    tramel::widgets::DBGrid *grid() const { return m_grid; }
    QStatusBar *statusBar() const { return m_status; }
    QList<int> columnWidths() const;
    int searchColumn() const { return m_coluna; }
    // The status panels' texts and widths in pixels.
    QStringList panelTexts() const;
    QList<int> panelWidths() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void done(int r) override;

private:
    tramel::dataset::ClientDataSet *m_cds = nullptr;
    tramel::dataset::DataSource *m_ds = nullptr;
    tramel::widgets::DBGrid *m_grid = nullptr;
    QLineEdit *m_edit = nullptr;
    QStatusBar *m_status = nullptr;
    QStringList m_campos;
    QList<QLabel *> m_paineis;
    int m_coluna = 0;
    bool m_semResultado = false; // the text typed matches no row
    // The search column's values without accents, in upper case, sorted,
    // each with its row: a keystroke's prefix locate is a binary search.
    // Dropped whenever the rows or their order change.
    struct Indice
    {
        QString campo;
        int linhas = -1;
        std::vector<std::pair<QString, int>> chaves;
        std::vector<int> menorDoBloco; // least row within each kBloco keys
        static constexpr size_t kBloco = 128;
    } m_indice;
    void MontaIndice();
};

extern TFD_PESQUISA *FD_PESQUISA;

// The standard search form ("Pesquisa"). Usage:
//   TfrmPesquisaPadrao f;  f.CDS = DM->cdsCategoria;  f.Sql = " SELECT C.ID_CATEGORIA,C.NOME_CATEGORIA ";
//   f.Tabela = "TB_CATEGORIA C"; f.CampoBusca = "C.NOME_CATEGORIA"; f.CampoBusca2 = "C.ID_CATEGORIA";
//   f.CampoChave = "C.NOME_CATEGORIA"; f.LegendaGrouBox = "Consulta de Caegoria"; f.TB_PESQUISA = "Categoria";
//   f.setColuna(0, "Nome Categoria", "NOME_CATEGORIA", 300); f.setColuna(1, "Código", "ID_CATEGORIA", 100);
//   if (tramel::ui::execModal(&f) == QDialog::Accepted) ... read DM->cdsCategoria's current row.
// Every value typed reaches the database as the bound parameter P.
// CDS is usually a shared dataset: leaving without choosing (Esc, closing)
// puts back the select, parameters and row it had before the form opened;
// after a choice the caller reads the row, and lookups elsewhere put the
// dataset's declared select back themselves.
class TfrmPesquisaPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPesquisaPadrao(QWidget *parent = nullptr);
    ~TfrmPesquisaPadrao() override;

    tramel::dataset::ClientDataSet *CDS = nullptr;
    QString Sql, Tabela, CampoBusca, CampoBusca2, CampoBusca3, CampoChave, LegendaGrouBox, TB_PESQUISA;
    QString sSqlJoin;
    // For kind "NfMalharia": the client code shown on the calling note.
    QString CodigoCliente;
    // Values for named parameters of the initial list (kind "ArtigoMalharia":
    // ID_ARTIGO); a parameter already set on CDS under the same name is kept
    // too.
    QHash<QString, QVariant> Parametros;

    // Grid column i (0..2): title, field name, width in pixels.
    void setColuna(int i, const QString &titulo, const QString &campo, int largura);

    // Builds the statements and opens the initial list (done when shown).
    void Prepara();
    // The search text changed: re-queries CDS with P = "%" + TEXT + "%",
    // over the search columns of WhereParametro, ignoring case and accents;
    // a text of digits and document punctuation also matches the columns'
    // digits (D = "%" + digits + "%").
    void Pesquisar(const QString &texto);
    // The statement run while typing a text: ConsultaSQL + sSqlJoin + the
    // accent-insensitive form of WhereParametro.
    QString SqlPesquisa() const;
    // That condition; `digitos` adds the digits-only match of each column.
    QString CondicaoBusca(bool digitos) const;

    QString ConsultaSQL, WhereIsNull, WhereNotExists, WhereParametro;

    QLineEdit *edtPesquisa() const { return m_edit; }
    tramel::widgets::DBGrid *grid() const { return m_grid; }
    QGroupBox *groupBox() const { return m_group; }

    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    struct Coluna {
        QString titulo, campo;
        int largura = 0;
    };
    void aplicaColunas();
    bool temResultado() const;

    tramel::dataset::DataSource *m_ds = nullptr;
    tramel::widgets::DBGrid *m_grid = nullptr;
    QLineEdit *m_edit = nullptr;
    QGroupBox *m_group = nullptr;
    QList<Coluna> m_colunas;
    bool m_prepared = false;
    tramel::dataset::ClientDataSet *m_cdsAntes = nullptr; // CDS whose state m_antes holds
    tramel::dataset::DataSetState m_antes;
    // CDS reads the rows found a page at a time while the box is open (a
    // short text can match most of ten years of notes); this is what it
    // read at a time before, given back when the box goes.
    tramel::dataset::ClientDataSet *m_cdsPacote = nullptr;
    int m_pacoteAntes = -1;
};

extern TfrmPesquisaPadrao *frmPesquisaPadrao;
