/*
 * Provides two modal search boxes over a ClientDataSet. Pesquisa sizes the columns, runs a
 * TFD_PESQUISA and reports through EstadoPesquisa whether a row was taken. In that box, typing
 * upper-cases the text and locates the first row whose search column starts with it, using a
 * sorted index built per column; Insert opens the registration form named by EstadoPesquisa.sNovo.
 * TfrmPesquisaPadrao instead re-runs SQL on each change of its text, built from Sql, Tabela, the
 * join of TB_PESQUISA and the CampoBusca columns, so those must be set before its lazy Prepara;
 * Esc puts its dataset back as it was.
 */
#include "data/janelas/uPesquisa.h"

#include "data/uDM.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/text/Accents.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBGrid.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

using tramel::dataset::ClientDataSet;
using tramel::dataset::DataSetState;
using tramel::dataset::DataSource;
using tramel::dataset::Field;
using tramel::dataset::LocateOptions;
using tramel::widgets::CellStyle;
using tramel::widgets::DBGrid;
using tramel::widgets::GridCell;
using tramel::widgets::GridColumn;

// Shared between Pesquisa, the box and any registration form the box opens. bPesquisa is the
// answer of the last box closed, and sNovo is the registration kind that Insert opens. sNovoAnt is
// a copy of sNovo set around that form, and sNome_Novo is the text the box searches for once the
// form returns.
TEstadoPesquisa EstadoPesquisa;
// The search box now running, or null. Pesquisa saves the outer one and puts it back around a
// nested box, and the destructor clears this pointer when it still names the box being destroyed.
TFD_PESQUISA *FD_PESQUISA = nullptr;
// Cleared by the TfrmPesquisaPadrao destructor when it points at the dialog being destroyed.
TfrmPesquisaPadrao *frmPesquisaPadrao = nullptr;

namespace {

constexpr int kLarguraTotal = 496; // pixels the columns of the search box share
// A grid column gets eight pixels per character and a status panel seven per character of its
// text. For example, the panel " <Ctrl+F1> Nome" has 15 characters and is 105 pixels wide.
constexpr int kPixelsPorCaractere = 8;
constexpr int kPixelsPorCaractereStatus = 7;
// Number of records that PageUp and PageDown move the dataset by in the search box.
constexpr int kLinhasPagina = 8;

// True while the dataset holds a pending edit or insert. Pesquisa then refuses to open and
// EscolheColuna does not re-sort, because the box moves and reorders records.
bool editando(const ClientDataSet *cds)
{
    return cds->state() == ClientDataSet::State::Edit || cds->state() == ClientDataSet::State::Insert;
}

// The widths of the search box's columns and how many of them get a status
// panel (a column cut short by the budget gets none).
struct Larguras {
    QList<int> colunas;
    int paineis = 0;
};

// Shares kLarguraTotal out from left to right. Each column takes eight pixels per character while
// they fit, and the last one listed takes whatever remains. A column wider than what remains takes
// the rest and ends the list, and later columns are dropped. For sizes 10, 20, 30 the widths are
// 80, 160, 256 before the adjustment below. For 40, 30, 10 they are 320 and 176, with one panel,
// since the cut second column gets none.
Larguras calculaLarguras(const QList<int> &sizes)
{
    Larguras r;
    const int n = int(sizes.size());
    int w = kLarguraTotal;
    for (int i = 0; i < n; ++i) {
        const int px = kPixelsPorCaractere * sizes.at(i);
        // A lone column fills the whole budget, however many characters it asked for.
        if (n == 1) {
            r.colunas << w;
        } else if (px > w) {
            r.colunas << w;
            break;
        } else if (i == n - 1) {
            r.colunas << w;
        } else {
            r.colunas << px;
            w -= px;
        }
        ++r.paineis;
    }
    // Takes one pixel per line between columns off the last column, so the widths plus the lines
    // make 496. For example, 80, 160, 256 sum to 496, total is 494, and the last becomes 254; 320,
    // 176 becomes 320, 175. An empty size list gives no columns and no panels.
    if (!r.colunas.isEmpty()) {
        int total = 0;
        for (int c : std::as_const(r.colunas))
            total += c;
        total -= int(r.colunas.size()) - 1; // one pixel per column line
        if (total != kLarguraTotal)
            r.colunas.last() += total - kLarguraTotal;
    }
    return r;
}

// Accepts both the main Return key and the keypad's Enter.
bool teclaEnter(const QKeyEvent *k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

} // namespace

// Maps a registration kind, as held in EstadoPesquisa.sNovo, to the form class that NovoRegistro
// opens. Any other kind, empty included, gives an empty name, and Insert then does nothing.
QString ClasseCadastro(const QString &sCadastro)
{
    if (sCadastro == QLatin1String("Artigo"))
        return QStringLiteral("TfrmCadArtigo");
    if (sCadastro == QLatin1String("Fornecedor"))
        return QStringLiteral("TfrmCadfor");
    if (sCadastro == QLatin1String("Cliente"))
        return QStringLiteral("TfrmCadCliente");
    // Built with QStringLiteral so the accented name is compared as Unicode text, not as a Latin-1
    // byte string.
    if (sCadastro == QStringLiteral("Matéria-Prima"))
        return QStringLiteral("TfrmCadMatPrima");
    if (sCadastro == QLatin1String("Cores"))
        return QStringLiteral("TfrmCadCores");
    return QString();
}

// The column widths from calculaLarguras, without the panel count.
QList<int> LargurasPesquisa(const QList<int> &sizes)
{
    return calculaLarguras(sizes).colunas;
}

// ---------------------------------------------------------------- Pesquisa

bool Pesquisa(ClientDataSet *cdsTabela, const QStringList &aCampos, const QStringList &aTitulos,
              const QList<int> &iTamanho, const QString &sTabela, const QString &sChave,
              const QString &sCondicao, const QString &sTexto, const QString &sTitulo,
              const QString &sCadastro)
{
    // aTitulos, sTabela, sChave, sCondicao and sTexto take no part: panel texts come from the
    // fields' labels, and the rows already in cdsTabela are the ones searched. sNovo is set before
    // the checks below, so it holds sCadastro even when the box is not opened.
    Q_UNUSED(aTitulos)
    Q_UNUSED(sTabela)
    Q_UNUSED(sChave)
    Q_UNUSED(sCondicao)
    Q_UNUSED(sTexto)
    EstadoPesquisa.sNovo = sCadastro;
    // No box opens over a missing or closed dataset, nor over one with a pending edit or insert;
    // the answer is then false.
    if (!cdsTabela || !cdsTabela->active() || editando(cdsTabela))
        return false;

    // Width of each column in characters: the one asked for, or the larger
    // of the field's size and its display label.
    QList<int> tamanhos;
    // When a column's size is zero or not given, a field NOME of size 50 labelled "Nome Cliente"
    // gives 50 characters, which is 400 pixels in calculaLarguras. A name that matches no field
    // counts its own length.
    for (int i = 0; i < aCampos.size(); ++i) {
        int c = i < iTamanho.size() ? iTamanho.at(i) : 0;
        if (c == 0) {
            if (Field *f = cdsTabela->findField(aCampos.at(i)))
                c = qMax(f->size(), int(f->displayLabel().size()));
            else
                c = int(aCampos.at(i).size());
        }
        tamanhos << c;
    }

    // Each call makes a new box with no parent; its columns and panels both come from the same
    // calculaLarguras result.
    auto *box = new TFD_PESQUISA;
    box->setWindowTitle(QStringLiteral("Pesquisa: ") + sTitulo);
    const Larguras larguras = calculaLarguras(tamanhos);
    box->Prepara(cdsTabela, aCampos, larguras.colunas, sTitulo, larguras.paineis);

    // A registration opened from this box may run Pesquisa again. The outer box is put back only
    // if FD_PESQUISA still names this one afterwards, so a pointer already changed, or cleared by
    // the destructor, is left alone.
    TFD_PESQUISA *anterior = FD_PESQUISA;
    FD_PESQUISA = box;
    // Reset so that the answer stays false unless done() runs for this box.
    EstadoPesquisa.bPesquisa = false;
    // The box may be destroyed while modal. The QPointer then turns null, and deleting null does
    // nothing, so the box is deleted at most once.
    QPointer<TFD_PESQUISA> guard = box;
    tramel::ui::execModal(box);
    if (FD_PESQUISA == box)
        FD_PESQUISA = anterior;
    EstadoPesquisa.sNovo.clear(); // however the box went away
    delete guard.data();
    // bPesquisa as done() left it. The dataset stays on whatever record the box last moved to,
    // whether the box was accepted or not.
    return EstadoPesquisa.bPesquisa;
}

// ---------------------------------------------------------------- TFD_PESQUISA

TFD_PESQUISA::TFD_PESQUISA(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FD_PESQUISA"));
    setWindowTitle(QStringLiteral("Caixa de Pesquisa..."));
    setFixedSize(526, 296);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 0);
    lay->setSpacing(3);

    auto *lblBusca = new QLabel(QStringLiteral("Digite as iniciais referentes a chave de busca desejada:"), this);
    lay->addWidget(lblBusca);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edtPesquisa"));
    // The search text holds at most 15 characters, so keys beyond that neither change it nor run
    // Localiza.
    m_edit->setMaxLength(15);
    lblBusca->setBuddy(m_edit);
    lay->addWidget(m_edit);

    lay->addWidget(new QLabel(QStringLiteral("Utilize as setas para selecionar a opção desejada:"), this));
    m_ds = new DataSource(nullptr, this);
    m_grid = new DBGrid(this);
    m_grid->setObjectName(QStringLiteral("grdPesquisa"));
    m_grid->setShowGrid(true);
    m_grid->horizontalHeader()->setVisible(true);
    // Every row is drawn blue; the selected row, which is how the located record shows, gets a
    // light blue background and bold text.
    m_grid->setRowPainter([](const GridCell &cell, CellStyle &style) {
        style.foreground = Qt::blue;
        if (cell.selected) {
            style.background = QColor(199, 218, 240);
            style.bold = true;
        }
    });
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The right-click Inserir entry does what the Insert key does, through NovoRegistro.
    auto *inserir = new QAction(QStringLiteral("Inserir novo registro"), m_grid);
    m_grid->addAction(inserir);
    connect(inserir, &QAction::triggered, this, &TFD_PESQUISA::NovoRegistro);
    lay->addWidget(m_grid, 1);

    auto *rodape = new QHBoxLayout;
    auto *lblAjuda = new QLabel(QStringLiteral("Pressione <Enter> para confirmar, <Esc> para cancelar ou  "
                                               "<Insert> para cadastrar um novo registro..."),
                                this);
    lblAjuda->setToolTip(QStringLiteral("Após digitar as iniciais da chave desejada, utilize as setas... "
                                        "Pressione a tecla <Insert> para cadastrar um novo..."));
    lblAjuda->setWordWrap(true);
    rodape->addWidget(lblAjuda, 1);
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto *cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Neither button is default nor takes focus, so Enter is never taken by a button; focus stays
    // on the text or the grid, and keyPressEvent decides what Enter does.
    for (QPushButton *b : {ok, cancelar}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        rodape->addWidget(b);
    }
    lay->addLayout(rodape);

    m_status = new QStatusBar(this);
    m_status->setSizeGripEnabled(false);
    lay->addWidget(m_status);

    // OK, like Enter, does nothing while the text matches no row.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (!m_semResultado)
            accept();
    });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // A click picks a row, so it clears the no-result state that Localiza set, and Enter or OK
    // then take that row.
    connect(m_grid, &QAbstractItemView::pressed, this, [this] { m_semResultado = false; });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        m_semResultado = false;
        accept();
    });
    connect(m_grid, &DBGrid::titleClicked, this, [this](int column, const QString &) {
        EscolheColuna(column);
        m_edit->setFocus();
    });
    // Rows re-read, re-sorted, added or removed: the locate index is rebuilt.
    if (QAbstractItemModel *modelo = m_grid->model()) {
        // Clearing m_indice empties its campo, so the next Localiza sees a mismatch and rebuilds
        // the index before looking up.
        auto descarta = [this] { m_indice = {}; };
        connect(modelo, &QAbstractItemModel::modelReset, this, descarta);
        connect(modelo, &QAbstractItemModel::layoutChanged, this, descarta);
        connect(modelo, &QAbstractItemModel::rowsInserted, this, descarta);
        connect(modelo, &QAbstractItemModel::rowsRemoved, this, descarta);
        connect(modelo, &QAbstractItemModel::dataChanged, this, descarta);
    }
    // Typing "são" sets the text to "SÃO". The second pass finds the text already upper-case and
    // runs Localiza once. The cursor keeps its place, clamped to the new length.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &t) {
        const QString upper = t.toUpper();
        if (upper != t) {
            const int pos = m_edit->cursorPosition();
            m_edit->setText(upper); // comes back here with the upper-case text
            m_edit->setCursorPosition(qMin(pos, int(m_edit->text().size())));
            return;
        }
        Localiza(t);
    });
    m_edit->installEventFilter(this);
    m_grid->installEventFilter(this);
    m_edit->setFocus();
}

// Clears FD_PESQUISA when it still points here, so the pointer does not go on naming a deleted
// box.
TFD_PESQUISA::~TFD_PESQUISA()
{
    if (FD_PESQUISA == this)
        FD_PESQUISA = nullptr;
}

// May be called again on the same box: the field list and the status panels are rebuilt, and the
// old panel labels are deleted. There are as many columns as the shorter of campos and larguras,
// and titulo takes no part. A negative paineis gives every column a panel; otherwise there is at
// most one panel per column.
void TFD_PESQUISA::Prepara(ClientDataSet *cds, const QStringList &campos, const QList<int> &larguras,
                           const QString &titulo, int paineis)
{
    Q_UNUSED(titulo)
    m_cds = cds;
    m_ds->setDataSet(cds);
    m_campos.clear();
    qDeleteAll(m_paineis);
    m_paineis.clear();

    QList<GridColumn> cols;
    for (int i = 0; i < larguras.size() && i < campos.size(); ++i) {
        GridColumn c;
        c.fieldName = campos.at(i);
        c.widthPixels = larguras.at(i);
        cols << c;
        m_campos << campos.at(i);
    }
    const int nPaineis = paineis < 0 ? int(m_campos.size()) : qMin<int>(paineis, int(m_campos.size()));
    for (int i = 0; i < nPaineis; ++i) {
        Field *f = cds ? cds->findField(m_campos.at(i)) : nullptr;
        const QString rotulo = f ? f->displayLabel() : m_campos.at(i);
        // Column 0 labelled Nome gives " <Ctrl+F1> Nome": 15 characters at seven pixels, so 105
        // pixels wide. A name that matches no field shows the name itself.
        const QString texto = QStringLiteral(" <Ctrl+F%1> ").arg(i + 1) + rotulo;
        auto *lbl = new QLabel(texto, m_status);
        lbl->setFixedWidth(kPixelsPorCaractereStatus * int(texto.size()));
        m_status->addWidget(lbl);
        m_paineis << lbl;
    }
    m_grid->setDataSource(m_ds);
    m_grid->setColumns(cols);
    // m_coluna stays -1 until EscolheColuna picks the first column, which also sorts the dataset
    // by it and builds the index. With no columns, nothing is searched.
    m_coluna = -1;
    if (!m_campos.isEmpty())
        EscolheColuna(0);
    m_edit->clear();
    m_edit->setFocus();
}

// Widths as the grid now holds them, one per model column.
QList<int> TFD_PESQUISA::columnWidths() const
{
    QList<int> out;
    for (int i = 0; i < m_grid->dataModel()->columnCount(); ++i)
        out << m_grid->columnWidth(i);
    return out;
}

// The status panels' texts, in Ctrl+F order.
QStringList TFD_PESQUISA::panelTexts() const
{
    QStringList out;
    for (QLabel *l : m_paineis)
        out << l->text();
    return out;
}

QList<int> TFD_PESQUISA::panelWidths() const
{
    QList<int> out;
    for (QLabel *l : m_paineis)
        out << l->width();
    return out;
}

// Out-of-range columns, such as Ctrl+F5 with three columns, and a box with no dataset are ignored.
// The chosen field becomes sCampo, and the dataset is re-sorted by it unless it is closed or
// editing, so the list order follows the search column.
void TFD_PESQUISA::EscolheColuna(int i)
{
    if (i < 0 || i >= m_campos.size() || !m_cds)
        return;
    m_coluna = i;
    sCampo = m_campos.at(i);
    m_grid->dataModel()->setSortColumn(i); // the search column's title in bold
    if (m_cds->active() && !editando(m_cds))
        m_cds->setIndexFieldNames(sCampo);
    // Clearing the text means the next keys search the new column from the start. The empty text
    // runs Localiza, which only clears the no-result state.
    m_edit->clear();
    MontaIndice(); // built now, so that no keystroke waits for it
}

// Builds m_indice for sCampo: one pair per record, holding the key (accents removed, upper-cased)
// and its row number in the dataset's current order. A missing field or a closed dataset leaves
// the index empty with an empty campo, which Localiza reads as unusable. linhas records the row
// count, so a change in the count triggers a rebuild.
void TFD_PESQUISA::MontaIndice()
{
    m_indice = {};
    const Field *f = m_cds ? m_cds->findField(sCampo) : nullptr;
    if (!f || !m_cds->active())
        return;
    const int n = m_cds->recordCount();
    m_indice.campo = sCampo;
    m_indice.linhas = n;
    m_indice.chaves.reserve(size_t(n));
    // Rows are read by position, so a row number here is both the grid row Localiza selects and
    // recNo minus one.
    for (int i = 0; i < n; ++i)
        m_indice.chaves.emplace_back(tramel::text::removeAcentos(m_cds->rowValue(i, f->index()).toString()).toUpper(), i);
    // Pairs sort by key and, for equal keys, by row, so duplicate keys keep list order.
    std::sort(m_indice.chaves.begin(), m_indice.chaves.end());
    // One entry per block of kBloco sorted keys, ceil(n / kBloco) entries in all, each starting at
    // n, which is above any row. Each then holds the least row among its keys; for example, rows
    // 7, 2, 9 in one block give 2.
    m_indice.menorDoBloco.assign((size_t(n) + Indice::kBloco - 1) / Indice::kBloco, n);
    for (size_t i = 0; i < size_t(n); ++i) {
        int &m = m_indice.menorDoBloco[i / Indice::kBloco];
        m = std::min(m, m_indice.chaves[i].second);
    }
}

// Finds the record whose search-column value starts with texto, then makes it current and
// selected, or marks that there is none. An empty text, a closed or missing dataset, or no search
// column returns at once, with the no-result state cleared.
void TFD_PESQUISA::Localiza(const QString &texto)
{
    m_semResultado = false;
    if (texto.isEmpty() || !m_cds || !m_cds->active() || sCampo.isEmpty())
        return;
    // Case and accents ignored: "SAO PAU" lands on "SÃO PAULO". The first
    // row in the list's order wins.
    if (m_indice.campo != sCampo || m_indice.linhas != m_cds->recordCount())
        MontaIndice();
    // A campo that still differs after a rebuild means the field is missing or the dataset is
    // closed, so there is nothing to look up.
    if (m_indice.campo != sCampo)
        return;
    // Normalised the same way as the keys, so "sao pau" and "SÃO PAU" give the same key.
    const QString chave = tramel::text::removeAcentos(texto).toUpper();
    const auto &k = m_indice.chaves;
    // The keys starting with the text form one run of the sorted keys; the
    // least row among them is the first in the list's order.
    const auto lo = std::lower_bound(k.begin(), k.end(), chave,
                                     [](const std::pair<QString, int> &e, const QString &c) { return e.first < c; });
    // partition_point fits here because startsWith holds for a leading stretch from lo and fails
    // after it. With no match, hi equals lo.
    const auto hi = std::partition_point(lo, k.end(), [&](const std::pair<QString, int> &e) {
        return e.first.startsWith(chave);
    });
    int linha = -1;
    const size_t b = Indice::kBloco;
    size_t i = size_t(lo - k.begin());
    const size_t fim = size_t(hi - k.begin());
    auto toma = [&](int r) { if (linha < 0 || r < linha) linha = r; };
    // Finds the least row in [lo, hi) without visiting every key. It checks single keys until i
    // reaches a block boundary, then whole blocks through menorDoBloco, then the tail one by one.
    // Say b is 8, lo is 5 and hi is 23: keys 5 to 7 are checked one by one, block 8 to 15 at once,
    // and 16 to 22 one by one, since 16 + 8 passes 23.
    for (; i < fim && i % b; ++i) toma(k[i].second);
    for (; i + b <= fim; i += b) toma(m_indice.menorDoBloco[i / b]);
    for (; i < fim; ++i) toma(k[i].second);
    if (linha >= 0) {
        // recNo counts from 1 and row numbers from 0. Moving only when they differ avoids a
        // needless move.
        if (m_cds->recNo() != linha + 1)
            m_cds->setRecNo(linha + 1);
        m_grid->selectRow(linha);
        return;
    }
    // Nothing starts with it: no row is chosen, so Enter cannot take the
    // row that was current before.
    m_semResultado = true;
    // The selection is cleared so the grid shows no row as chosen; the dataset's record stays
    // where it was.
    if (m_grid->selectionModel())
        m_grid->selectionModel()->clear();
}

// Opens the registration form for EstadoPesquisa.sNovo so a record can be added from the box. It
// then puts back the dataset, the labels, the sort column and the global state, and searches for
// EstadoPesquisa.sNome_Novo.
void TFD_PESQUISA::NovoRegistro()
{
    const QString classe = ClasseCadastro(EstadoPesquisa.sNovo);
    // Nothing happens for an unmapped kind, for a class that is not registered, or when a form of
    // that class is already open.
    if (classe.isEmpty() || !tramel::ui::FormRegistry::has(classe) || tramel::ui::FormRegistry::instance(classe))
        return;

    // The registration may use this very dataset (its own chain) or run
    // other statements on it: everything the box relies on is put back
    // afterwards, re-read so that the new record is listed.
    QHash<QString, QString> rotulos;
    DataSetState estado;
    if (m_cds) {
        estado = m_cds->saveState();
        for (const QString &c : std::as_const(m_campos))
            if (Field *f = m_cds->findField(c))
                rotulos.insert(c, f->displayLabel());
    }
    // A search box inside the registration changes sNovo (and sNovoAnt,
    // when it opens a registration in turn): this box keeps its own kind.
    const QString novo = EstadoPesquisa.sNovo;
    EstadoPesquisa.sNovoAnt = novo;
    EstadoPesquisa.bPesquisa = false;

    tramel::ui::FormRegistry::open(classe, this);

    // Put back after the form, because a nested box's done() clears sNovo.
    EstadoPesquisa.sNovo = novo;
    EstadoPesquisa.sNovoAnt = novo;
    if (m_cds) {
        // A record the form left in edit or insert is cancelled before restoreState.
        if (editando(m_cds))
            m_cds->cancel();
        m_cds->restoreState(estado);
        for (auto it = rotulos.cbegin(); it != rotulos.cend(); ++it)
            if (Field *f = m_cds->findField(it.key()))
                f->setDisplayLabel(it.value());
        // Resetting the model makes the grid read the rows again, and the index is rebuilt at the
        // next lookup. The search column's title is then made bold again.
        m_grid->dataModel()->reset();
        if (m_coluna >= 0)
            m_grid->dataModel()->setSortColumn(m_coluna);
    }
    // Setting the text runs textChanged, which upper-cases it and calls Localiza. A name left in
    // sNome_Novo therefore becomes the current record if it is listed.
    m_edit->setText(EstadoPesquisa.sNome_Novo);
    m_edit->setFocus();
}

// Enter takes the current record unless Localiza found nothing, and Esc rejects. A bare Insert
// opens a registration, and Ctrl+F1 to Ctrl+F10 choose search columns 0 to 9.
void TFD_PESQUISA::keyPressEvent(QKeyEvent *e)
{
    if (teclaEnter(e)) {
        if (!m_semResultado)
            accept();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (e->key() == Qt::Key_Insert && e->modifiers() == Qt::NoModifier) {
        NovoRegistro();
        return;
    }
    if ((e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F10) {
        EscolheColuna(e->key() - Qt::Key_F1);
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TFD_PESQUISA::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // These keys arrive here from the text and the grid and go to keyPressEvent, so neither
        // widget acts on them. Any Insert is taken, though keyPressEvent acts only on Insert
        // without modifiers.
        if (teclaEnter(k) || k->key() == Qt::Key_Escape || k->key() == Qt::Key_Insert
            || ((k->modifiers() & Qt::ControlModifier) && k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F10)) {
            keyPressEvent(k);
            return true;
        }
        if (o == m_edit && m_cds && m_cds->active()) {
            switch (k->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                // Moving through the list chooses a row again.
                if (m_semResultado) {
                    // After a failed search, the first Up, Down, PageUp or PageDown only selects
                    // the current record again, at recNo minus one, without moving it.
                    m_semResultado = false;
                    if (m_cds->recNo() > 0)
                        m_grid->selectRow(m_cds->recNo() - 1);
                    return true;
                }
                break;
            default:
                break;
            }
            // From the text box, these keys move the dataset's record, not the grid's focus.
            switch (k->key()) {
            case Qt::Key_Up:
                m_cds->prior();
                return true;
            case Qt::Key_Down:
                m_cds->next();
                return true;
            case Qt::Key_PageUp:
                // Pages of eight, clamped to the first and last record. From record 3, PageUp goes
                // to 1; from record 95 of 100, PageDown goes to 100. An empty dataset is not
                // moved.
                if (!m_cds->isEmpty())
                    m_cds->setRecNo(qMax(1, m_cds->recNo() - kLinhasPagina));
                return true;
            case Qt::Key_PageDown:
                if (!m_cds->isEmpty())
                    m_cds->setRecNo(qMin(m_cds->recordCount(), m_cds->recNo() + kLinhasPagina));
                return true;
            default:
                break;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

// Every close passes here, whether by OK, Enter, double-click, Cancel or Esc. The answer goes to
// bPesquisa for Pesquisa to return, and sNovo is cleared.
void TFD_PESQUISA::done(int r)
{
    EstadoPesquisa.bPesquisa = r == QDialog::Accepted;
    EstadoPesquisa.sNovo.clear();
    QDialog::done(r);
}

// ---------------------------------------------------------------- TfrmPesquisaPadrao

namespace {
// Rows the search box reads at a time; the rest as its grid scrolls.
constexpr int kLinhasPorLeitura = 200;

// The joins of each search kind.
QString joinDoTipo(const QString &tipo)
{
    // Built once, on the first call. Each text refers to the alias its kind's Tabela is expected
    // to bring (P, RP, A, F, C, PM, PT).
    static const QHash<QString, QString> joins = {
        {QStringLiteral("Producao"),
         QStringLiteral(" JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = P.ID_FORNCEDOR) JOIN TB_FORNECEDOR FF ON "
                        "(FF.ID_FORNECEDOR = P.ID_FORN_REM) JOIN TB_CLIENTE C ON (C.ID_CLIENTE = P.ID_CLIENTE)         ")},
        {QStringLiteral("Nota Fiscal Malharia"),
         QStringLiteral(" LEFT OUTER JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = RP.ID_FORNECEDOR)  JOIN TB_FORNECEDOR FF "
                        "ON (FF.ID_FORNECEDOR = RP.ID_FOR_REMESSA)  JOIN TB_FORNECEDOR FT ON (FT.ID_FORNECEDOR = "
                        "RP.ID_FORN_TINT)     JOIN TB_CLIENTE C ON (C.ID_CLIENTE = RP.ID_CLIENTE) ")},
        // The dye house of a break note is a setting that may name no supplier.
        {QStringLiteral("Nota Fiscal Quebra"),
         QStringLiteral(" LEFT OUTER JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = RP.ID_FORNECEDOR)  JOIN TB_FORNECEDOR FF "
                        "ON (FF.ID_FORNECEDOR = RP.ID_FOR_REMESSA)  LEFT OUTER JOIN TB_FORNECEDOR FT ON (FT.ID_FORNECEDOR = "
                        "RP.ID_FORN_TINT)     JOIN TB_CLIENTE C ON (C.ID_CLIENTE = RP.ID_CLIENTE) ")},
        {QStringLiteral("Nota Fiscal Tingimento"),
         QStringLiteral(" LEFT OUTER JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = RP.ID_FORNECEDOR) JOIN TB_FORNECEDOR FF "
                        "ON (FF.ID_FORNECEDOR = RP.ID_FOR_TINGIMENTO)  JOIN TB_FORNECEDOR FT ON (FT.ID_FORNECEDOR = "
                        "RP.ID_FORN_TINT)       JOIN TB_CLIENTE C ON (C.ID_CLIENTE = RP.ID_CLIENTE)                 "
                        "LEFT OUTER JOIN tb_grupo_empresa GE ON (GE.id_grupo_empresa = C.ID_GRUPO_EMPRESA) ")},
        {QStringLiteral("Programacao Tinturaria"),
         QStringLiteral(" LEFT OUTER JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = RP.ID_FOR_TINTURARIA)           "
                        "LEFT OUTER JOIN TB_TRANSPORTADORA T ON (T.ID_TRANSPORTADORA = RP.ID_TRANSPORTADORA)   "
                        "JOIN TB_CLIENTE C ON (C.ID_CLIENTE = RP.ID_CLIENTE)                                   "
                        "LEFT OUTER JOIN tb_grupo_empresa GE ON (GE.id_grupo_empresa = C.ID_GRUPO_EMPRESA)     "
                        "JOIN TB_MUNICIPIOS M ON (M.CODIGO_MUNIC = C.CODIGO_MUNIC)                            ")},
        {QStringLiteral("NfMalharia"),
         QStringLiteral(" LEFT OUTER JOIN tb_grupo_empresa GE ON (GE.id_grupo_empresa = A.id_grupo_empresa) ")},
        {QStringLiteral("Fornecedor"),
         QStringLiteral(" JOIN TB_MUNICIPIOS M ON (M.CODIGO_MUNIC = F.CODIGO_MUNIC) LEFT JOIN TB_CATEGORIA  C ON "
                        "(C.ID_CATEGORIA = F.ID_CATEGORIA)")},
        {QStringLiteral("Cliente"),
         QStringLiteral(" JOIN tb_municipios M ON (M.codigo_munic = C.codigo_munic) LEFT OUTER JOIN tb_grupo_empresa GE "
                        "ON (GE.id_grupo_empresa = C.id_grupo_empresa)")},
        {QStringLiteral("Frete"),
         QStringLiteral(" JOIN TB_GRUPO_EMPRESA GE ON (GE.ID_GRUPO_EMPRESA = F.ID_GRUPO) JOIN TB_TRANSPORTADORA T ON "
                        "(T.ID_TRANSPORTADORA = F.ID_TRANSPORTADORA)")},
        {QStringLiteral("Preço-Malharia"),
         QStringLiteral(" LEFT OUTER JOIN TB_CLIENTE C ON (C.ID_CLIENTE = PM.ID_CLIENTE)  JOIN TB_FORNECEDOR F ON "
                        "(F.ID_FORNECEDOR = PM.ID_MALHARIA)  LEFT OUTER JOIN TB_MUNICIPIOS M ON (M.CODIGO_MUNIC = "
                        "C.CODIGO_MUNIC)   JOIN TB_MUNICIPIOS MM ON (MM.CODIGO_MUNIC = F.CODIGO_MUNIC) LEFT OUTER JOIN "
                        "tb_grupo_empresa GE ON (GE.id_grupo_empresa = PM.id_grupo_empresa) ")},
        {QStringLiteral("Preço-Tinturaria"),
         QStringLiteral(" LEFT OUTER JOIN TB_CLIENTE C ON (C.ID_CLIENTE = PT.ID_CLIENTE) JOIN TB_FORNECEDOR F ON "
                        "(F.ID_FORNECEDOR = PT.ID_FORNECEDOR) LEFT OUTER JOIN tb_grupo_empresa ge ON "
                        "(GE.id_grupo_empresa = PT.id_grupo_empresa)")},
        {QStringLiteral("Artigo"),
         QStringLiteral(" LEFT OUTER JOIN tb_grupo_empresa GE ON (GE.id_grupo_empresa = A.id_grupo_empresa)")},
    };
    // A kind missing from the table gives an empty join, so its search runs on Tabela alone.
    return joins.value(tipo);
}

// Opens `cds` without the error box; the database's refusal goes to *erro.
bool abreSemAviso(ClientDataSet *cds, QString *erro)
{
    const bool mostra = cds->showErrors();
    cds->setShowErrors(false);
    // The error display flag is put back whatever open returned, and lastError is copied only on
    // failure.
    const bool ok = cds->open();
    cds->setShowErrors(mostra);
    if (!ok && erro)
        *erro = cds->lastError();
    return ok;
}

// The typing condition with every ":P" cast to a text of `largura` characters.
QString comParametroLargo(const QString &where, int largura)
{
    QString out = where;
    // For the pattern "%ABC%", turns "X LIKE :P" into "X LIKE CAST(:P AS VARCHAR(5))". The width
    // is kept between 1 and 32765, and ":D" is left as it is.
    out.replace(QStringLiteral("LIKE :P"),
                QStringLiteral("LIKE CAST(:P AS VARCHAR(%1))").arg(qBound(1, largura, 32765)));
    return out;
}

} // namespace

TfrmPesquisaPadrao::TfrmPesquisaPadrao(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPesquisaPadrao"));
    setWindowTitle(QStringLiteral("Pesquisa"));
    resize(560, 420);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 6);

    auto *cabecalho = new QFrame(this);
    cabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    cabecalho->setAutoFillBackground(true);
    // A style sheet, not a palette: the windows that open this box style
    // themselves, and their sheets would turn a palette's white text black.
    cabecalho->setStyleSheet(QStringLiteral("QFrame#pnlCabecalho { background-color: rgb(0, 0, 160); }"
                                            " QFrame#pnlCabecalho QLabel { color: white; }"));
    auto *hl = new QHBoxLayout(cabecalho);
    auto *lblTitulo = new QLabel(QStringLiteral("Pesquisa :"), cabecalho);
    QFont fb = lblTitulo->font();
    fb.setBold(true);
    fb.setPointSize(fb.pointSize() + 4);
    lblTitulo->setFont(fb);
    hl->addWidget(lblTitulo);
    hl->addStretch(1);
    hl->addWidget(new QLabel(QStringLiteral("Esc (Sair)"), cabecalho));
    lay->addWidget(cabecalho);

    auto *corpo = new QVBoxLayout;
    corpo->setContentsMargins(8, 4, 8, 0);
    m_group = new QGroupBox(QStringLiteral("Pesquisar Registros"), this);
    auto *gl = new QVBoxLayout(m_group);
    auto *lblDigite = new QLabel(QStringLiteral("Digite a Pesquisa :"), m_group);
    gl->addWidget(lblDigite);
    m_edit = new QLineEdit(m_group);
    m_edit->setObjectName(QStringLiteral("edtPesquisa"));
    lblDigite->setBuddy(m_edit);
    gl->addWidget(m_edit);
    corpo->addWidget(m_group);

    auto *resultado = new QGroupBox(QStringLiteral("Resultado da Pesquisa"), this);
    auto *rl = new QVBoxLayout(resultado);
    m_ds = new DataSource(nullptr, this);
    m_grid = new DBGrid(resultado);
    m_grid->setObjectName(QStringLiteral("grdResultado"));
    m_grid->setRowPainter(tramel::widgets::painters::registrationSelection());
    rl->addWidget(m_grid);
    corpo->addWidget(resultado, 1);
    lay->addLayout(corpo, 1);

    // Three column slots for setColuna. Slots never set stay empty and make no grid column.
    m_colunas.resize(3);

    // Each change of the text, once upper-cased, re-runs the query through Pesquisar.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &t) {
        const QString upper = t.toUpper();
        if (upper != t) {
            const int pos = m_edit->cursorPosition();
            m_edit->setText(upper);
            m_edit->setCursorPosition(qMin(pos, int(m_edit->text().size())));
            return;
        }
        Pesquisar(t);
    });
    // A row double-clicked is taken, as Enter on it takes it.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid() && temResultado())
            accept();
    });
    m_edit->installEventFilter(this);
    m_grid->installEventFilter(this);
    m_edit->setFocus();
}

TfrmPesquisaPadrao::~TfrmPesquisaPadrao()
{
    // Gives CDS back the packet size that Prepara found on it.
    if (m_cdsPacote)
        m_cdsPacote->setPacketRecords(m_pacoteAntes);
    if (frmPesquisaPadrao == this)
        frmPesquisaPadrao = nullptr;
}

// i runs from 0 to 2. Before Prepara the slot is only stored and applied there; after it, the grid
// changes at once.
void TfrmPesquisaPadrao::setColuna(int i, const QString &titulo, const QString &campo, int largura)
{
    if (i < 0 || i >= m_colunas.size())
        return;
    m_colunas[i] = Coluna{titulo, campo, largura};
    if (m_prepared)
        aplicaColunas();
}

void TfrmPesquisaPadrao::aplicaColunas()
{
    QList<GridColumn> cols;
    for (const Coluna &c : std::as_const(m_colunas)) {
        // A slot with neither field nor title is skipped, so the columns after it move left.
        if (c.campo.isEmpty() && c.titulo.isEmpty())
            continue;
        GridColumn g;
        g.title = c.titulo;
        g.fieldName = c.campo;
        g.widthPixels = c.largura;
        cols << g;
    }
    m_grid->setColumns(cols);
}

namespace {

// A search column as an accent- and case-insensitive text ("SAO" finds
// "SÃO JORGE"); code columns become texts as well.
QString comoTextoSemAcento(const QString &coluna)
{
    return QStringLiteral("CAST(%1 AS VARCHAR(8191) CHARACTER SET UTF8) COLLATE UNICODE_CI_AI").arg(coluna);
}

// The column's text without the punctuation of documents and phones.
QString soDigitos(const QString &coluna)
{
    // Each of . / - ( ) and space is removed by a nested REPLACE, so "11.222.333/0001-81" compares
    // as "11222333000181".
    QString e = QStringLiteral("CAST(%1 AS VARCHAR(8191) CHARACTER SET UTF8)").arg(coluna);
    for (const char *c : {".", "/", "-", "(", ")", " "})
        e = QStringLiteral("REPLACE(%1, '%2', '')").arg(e, QLatin1String(c));
    return e;
}

// The digits of a text typed as a document or phone ("11.222", "11222");
// empty when it holds anything else or no digit.
QString digitosDocumento(const QString &texto)
{
    QString d;
    for (const QChar c : texto) {
        // Only ASCII digits count, since isDigit also accepts digits of other scripts. "(11) 222"
        // gives "11222", "11A" gives empty, and "./" gives empty because it has no digit.
        if (c.isDigit() && c.unicode() < 128)
            d += c;
        else if (!QStringLiteral("./-() ").contains(c))
            return QString();
    }
    return d;
}

} // namespace

// ORs together a LIKE :P test for each search column that is set and, with digitos, a LIKE :D test
// on its digits. With CampoBusca C.R_SOCIAL, CampoBusca2 C.CNPJ_CPF and digits, four tests are
// joined by OR. With no search column there is no WHERE, and every row is listed.
QString TfrmPesquisaPadrao::CondicaoBusca(bool digitos) const
{
    QStringList partes;
    for (const QString *c : {&CampoBusca, &CampoBusca2, &CampoBusca3}) {
        if (c->isEmpty())
            continue;
        partes << comoTextoSemAcento(*c) + QStringLiteral(" LIKE :P");
        if (digitos)
            partes << soDigitos(*c) + QStringLiteral(" LIKE :D");
    }
    return partes.isEmpty() ? QString() : QStringLiteral(" WHERE ") + partes.join(QStringLiteral(" OR "));
}

QString TfrmPesquisaPadrao::SqlPesquisa() const
{
    // The statement without the digit tests, as Pesquisar runs it for a text that is not a
    // document.
    return ConsultaSQL + sSqlJoin + CondicaoBusca(false);
}

// Sets up the dialog from the fields the caller filled in. It saves CDS's state and packet size,
// builds ConsultaSQL, the WHERE pieces and the join, opens the kind's initial list and binds the
// grid. m_prepared is set first, so showEvent and Pesquisar do not call it again and later
// setColuna calls apply at once.
void TfrmPesquisaPadrao::Prepara()
{
    m_prepared = true;
    // The state is saved once per dataset, for reject to restore; a second Prepara over the same
    // CDS keeps the first save.
    if (CDS && m_cdsAntes != CDS) {
        m_antes = CDS->saveState();
        m_cdsAntes = CDS;
    }
    if (CDS && !m_cdsPacote) {
        m_cdsPacote = CDS;
        m_pacoteAntes = CDS->packetRecords();
        // A packet size that is not positive becomes 200 rows per read, and a positive one is
        // kept. The destructor puts the saved size back, for the first dataset seen only.
        if (m_pacoteAntes <= 0)
            CDS->setPacketRecords(kLinhasPorLeitura);
    }
    // Tabela must bring the alias that the kind's join refers to, such as RP for the note kinds.
    ConsultaSQL = Sql + QStringLiteral(" FROM %1 ").arg(Tabela);
    WhereIsNull = QStringLiteral(" WHERE %1 IS NOT NULL").arg(CampoChave);
    WhereNotExists = QStringLiteral(" WHERE NOT EXISTS(SELECT IP.ID_ARTIGO FROM TB_ITEM_PRECO_MALHARIA IP  WHERE "
                                    "IP.ID_ARTIGO = A.ID_ARTIGO AND IP.ID_PRECO_MALHARIA = :ID_ARTIGO)");
    WhereParametro = QStringLiteral(" WHERE UPPER(%1) LIKE :P ").arg(CampoBusca);
    for (const QString *c : {&CampoBusca2, &CampoBusca3})
        if (!c->isEmpty())
            WhereParametro += QStringLiteral(" or  UPPER(%1) LIKE :P").arg(*c);
    sSqlJoin = joinDoTipo(TB_PESQUISA);

    // The initial list of each kind; the kinds not listed keep whatever
    // rows CDS already holds.
    QString inicial;
    QList<QPair<QString, QVariant>> valores;
    const QString &tipo = TB_PESQUISA;
    if (tipo == QLatin1String("NfMalharia")) {
        QVariant grupo;
        bool ok = false;
        const qint64 cliente = CodigoCliente.trimmed().toLongLong(&ok);
        // A client code that is not a number, or a client that is not found, leaves grupo null. A
        // null :GRUPO matches no row, so the list starts empty.
        if (ok && DM && DM->AbreDinamica(QStringLiteral(" SELECT C.ID_GRUPO_EMPRESA FROM TB_CLIENTE C  WHERE "
                                                         "C.ID_CLIENTE = :ID"),
                                         {cliente})
            && !DM->cdsDinamica->isEmpty())
            grupo = DM->cdsDinamica->field(0).value();
        inicial = ConsultaSQL + sSqlJoin + WhereIsNull + QStringLiteral(" AND A.ID_GRUPO_EMPRESA = :GRUPO");
        valores << qMakePair(QStringLiteral("GRUPO"), grupo);
    } else if (tipo == QStringLiteral("Preço-Malharia")) {
        inicial = ConsultaSQL + sSqlJoin + WhereIsNull + QStringLiteral(" AND F.ID_CATEGORIA = 1 ");
    } else if (tipo == QStringLiteral("Preço-Tinturaria")) {
        inicial = ConsultaSQL + sSqlJoin + WhereIsNull;
    } else if (tipo == QLatin1String("Acabamento") || tipo == QLatin1String("Categoria")
               || tipo == QLatin1String("ItemNF") || tipo == QLatin1String("Grupo Empresa")
               || tipo == QLatin1String("Materia-Prima")) {
        inicial = ConsultaSQL + WhereIsNull;
    } else if (tipo == QLatin1String("ArtigoMalharia")) {
        inicial = ConsultaSQL + WhereNotExists;
    }

    if (CDS && !inicial.isEmpty()) {
        // Parameters the caller set on CDS (ID_ARTIGO) or in Parametros
        // carry over to the new statement.
        QHash<QString, QVariant> antes;
        // Parameter values are read before setCommandText, which may replace the parameter list.
        for (int i = 0; i < CDS->params().count(); ++i)
            antes.insert(CDS->params().at(i).name(), CDS->params().at(i).value());
        CDS->close();
        CDS->setCommandText(inicial);
        auto &ps = CDS->params();
        for (int i = 0; i < ps.count(); ++i) {
            const QString n = ps.at(i).name();
            // Values come first from Parametros, then from what CDS had, and otherwise stay unset.
            // The kind's own values, set just after, override both.
            if (Parametros.contains(n))
                ps.at(i).setValue(Parametros.value(n));
            else if (antes.contains(n))
                ps.at(i).setValue(antes.value(n));
        }
        for (const auto &v : std::as_const(valores))
            if (auto *p = ps.find(v.first))
                p->setValue(v.second);
        // Opened with the usual error display, unlike the opens in Pesquisar.
        CDS->open();
    }

    m_ds->setDataSet(CDS);
    m_grid->setDataSource(m_ds);
    aplicaColunas();
    m_group->setTitle(LegendaGrouBox.isEmpty() ? QStringLiteral("Pesquisar Registros") : LegendaGrouBox);
}

// Re-runs the search for the text: the dataset closes, the statement is rebuilt, and up to two
// opens are tried.
void TfrmPesquisaPadrao::Pesquisar(const QString &texto)
{
    if (!m_prepared)
        Prepara();
    if (!CDS)
        return;
    CDS->close();
    // Digits typed as a document ("11222", "11.222") also match the columns
    // without their punctuation ("11.222.333/0001-81").
    const QString digitos = digitosDocumento(texto);
    const QString condicao = CondicaoBusca(!digitos.isEmpty());
    // "ABC" becomes "%ABC%", which matches anywhere in the column. An empty text gives "%%", which
    // every non-null value matches.
    const QString padrao = QStringLiteral("%") + texto.toUpper() + QStringLiteral("%");
    // Sets :P and, when the condition has the digit tests, :D. It runs after each setCommandText,
    // because the statement changes.
    auto atribui = [&] {
        if (auto *p = CDS->params().find(QStringLiteral("P")))
            p->setValue(padrao);
        if (auto *d = CDS->params().find(QStringLiteral("D")))
            d->setValue(QStringLiteral("%") + digitos + QStringLiteral("%"));
    };
    CDS->setCommandText(ConsultaSQL + sSqlJoin + condicao);
    atribui();
    QString erro;
    // The first refusal's message is kept in erro. The retry passes no string, so this first
    // message is the one shown if both opens fail.
    if (abreSemAviso(CDS, &erro))
        return;
    // A text longer than the server's type of ":P" is refused before
    // anything is compared: the same search again with the pattern typed
    // as wide as it is.
    CDS->close();
    CDS->setCommandText(ConsultaSQL + sSqlJoin + comParametroLargo(condicao, int(padrao.size())));
    atribui();
    if (abreSemAviso(CDS, nullptr))
        return;
    // Anything else is shown once; the list stays empty and the next change
    // tries again.
    CDS->close();
    // The plain statement is put back with its parameters but left closed.
    CDS->setCommandText(ConsultaSQL + sSqlJoin + condicao);
    atribui();
    tramel::ui::showError(erro);
}

void TfrmPesquisaPadrao::reject()
{
    // Nothing chosen: the shared dataset shows again what it showed.
    if (m_cdsAntes && m_cdsAntes == CDS) {
        // Restores only when the saved state belongs to the dataset now in CDS, and only once.
        // accept restores nothing, leaving the chosen record current.
        CDS->restoreState(m_antes);
        m_cdsAntes = nullptr;
    }
    QDialog::reject();
}

bool TfrmPesquisaPadrao::temResultado() const
{
    return CDS && CDS->active() && !CDS->isEmpty();
}

// Prepara runs before the first show, so Sql, Tabela, TB_PESQUISA and the CampoBusca fields must
// be set before then.
void TfrmPesquisaPadrao::showEvent(QShowEvent *e)
{
    if (!m_prepared)
        Prepara();
    QDialog::showEvent(e);
    m_edit->setFocus();
}

void TfrmPesquisaPadrao::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (teclaEnter(e)) // never a default button
        return;
    QDialog::keyPressEvent(e);
}

bool TfrmPesquisaPadrao::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (o == m_edit) {
            // Enter in the text only moves focus to the grid; Enter in the grid takes the row,
            // when there is one.
            if (teclaEnter(k)) {
                m_grid->setFocus();
                return true;
            }
            // Up and Down move focus to the grid when there are rows, and are swallowed otherwise.
            if ((k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
                if (temResultado())
                    m_grid->setFocus();
                return true;
            }
        } else if (o == m_grid && teclaEnter(k)) {
            if (temResultado())
                accept();
            return true;
        }
    } else if (e->type() == QEvent::FocusOut && o == m_edit) {
        const auto reason = static_cast<QFocusEvent *>(e)->reason();
        // When the text loses focus to anything but another window or a popup, focus goes to the
        // grid. The call is queued so it runs after the focus change has finished, and a hidden
        // dialog is left alone.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible())
            QMetaObject::invokeMethod(m_grid, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    }
    return QDialog::eventFilter(o, e);
}
