/*
 * Lists payable titles filtered by client, supplier and period, colours each row by due state,
 * totals them, and settles either one title through TfrmBaixaConPag or several at once in a batch
 * panel. Localizar reads the filter boxes through leFiltro, picks a Combinacao, opens the dataset
 * with the built SQL and bound values, and only then stores the combination and filter in m_ultima
 * and m_ultimoFiltro. Both settlement paths later reuse those two members to reopen the list and
 * the totals. Row colours, totals and the batch settlement date all take their day from hoje(),
 * which defineHoje can pin.
 */
#include "payables/janelas/uContasPagarLista.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "payables/Baixa.h"
#include "payables/janelas/JanelaContas.h"
#include "platform/dataset/Instrucoes.h"
#include "payables/janelas/uBaixaConPag.h"
#include "platform/core/Format.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DBText.h"
#include "platform/widgets/EditMask.h"
#include "platform/widgets/NumberBox.h"
#include "platform/widgets/TextLimit.h"
#include "platform/widgets/Panels.h"

// Set by the constructor and cleared by the destructor only while it still points at that
// instance, so it names the most recently built window that is still alive.
TfrmContasPagarLista *frmContasPagarLista = nullptr;

using namespace tramel::payables;
using tramel::dataset::ClientDataSet;
using tramel::Decimal;
namespace ui = tramel::ui;
namespace w = tramel::widgets;

namespace {

// Rows fetched per packet; the grid asks for further packets as it scrolls.
constexpr int kTitulosPorLeitura = 500;
// Invalid by default; while it stays invalid, hoje() falls back to the system date.
QDate g_hoje;
// Amount pattern shared by the total labels and the batch messages.
const QString kMoeda = QStringLiteral("###,###0.00");

// Puts "R$ " in front of the amount formatted with kMoeda; the three total labels use it.
QString reais(const Decimal &v) { return QStringLiteral("R$ ") + tramel::formatFloat(kMoeda, v); }

QLabel *rotulo(QWidget *p, const QString &t)
{
    auto *l = new QLabel(t, p);
    return l;
}

QLineEdit *somenteLeitura(QWidget *p, const QString &nome)
{
    auto *e = new QLineEdit(p);
    e->setObjectName(nome);
    e->setReadOnly(true);
    return e;
}

} // namespace

// Returns the pinned day if defineHoje set a valid one, otherwise the system date; passing an
// invalid QDate to defineHoje brings back the system date.
QDate TfrmContasPagarLista::hoje() { return g_hoje.isValid() ? g_hoje : QDate::currentDate(); }
void TfrmContasPagarLista::defineHoje(const QDate &d) { g_hoje = d; }

TfrmContasPagarLista::TfrmContasPagarLista(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmContasPagarLista"));
    setWindowTitle(QStringLiteral("Manutenção de Contas à Pagar"));
    frmContasPagarLista = this;

    contas = tramel::dataset::makeChain(this, TDM::connectionName(), QStringLiteral("ContasPagar"),
                                        sqlBaseContas(), camposContas(),
                                        {.tableName = QStringLiteral("TB_CONTAS_PAGAR")});
    // A whole book of titles shows its first rows at once; the grid reads
    // on as it is scrolled.
    contas.cds->setPacketRecords(kTitulosPorLeitura);
    // Read only to fill the supplier drop-down.
    fornecedores = tramel::dataset::makeChain(
        this, TDM::connectionName(), QStringLiteral("FornecedorLista"),
        QStringLiteral("SELECT F.ID_FORNECEDOR, F.NOME FROM TB_FORNECEDOR F ORDER BY F.NOME"));

    auto *v = new QVBoxLayout(this);

    // Filters.
    P_FILTRO = new QGroupBox(QStringLiteral("Opções de Filtro"), this);
    P_FILTRO->setObjectName(QStringLiteral("P_FILTRO"));
    auto *gf = new QGridLayout(P_FILTRO);
    edtCli = new QLineEdit(P_FILTRO);
    edtCli->setObjectName(QStringLiteral("edtCli"));
    btnPesqCliente = new QPushButton(QStringLiteral("..."), P_FILTRO);
    btnPesqCliente->setObjectName(QStringLiteral("btnPesqCliente"));
    lblCliente = new QLabel(QStringLiteral("CLIENTE"), P_FILTRO);
    lblCliente->setObjectName(QStringLiteral("lblCliente"));
    cbFornecedor = new QComboBox(P_FILTRO);
    cbFornecedor->setObjectName(QStringLiteral("cbFornecedor"));
    cbFornecedor->setMinimumWidth(220);
    ME_INI = novaCaixaData(P_FILTRO, QStringLiteral("ME_INI"));
    ME_FIM = novaCaixaData(P_FILTRO, QStringLiteral("ME_FIM"));
    chkTodos = new QCheckBox(QStringLiteral("Todos os Títulos"), P_FILTRO);
    chkTodos->setObjectName(QStringLiteral("chkTodos"));
    BB_BAIXAR = new QPushButton(QStringLiteral("&Baixar Título"), P_FILTRO);
    BB_BAIXAR->setObjectName(QStringLiteral("BB_BAIXAR"));
    BB_LOCALIZAR = new QPushButton(QStringLiteral("&Localizar"), P_FILTRO);
    BB_LOCALIZAR->setObjectName(QStringLiteral("BB_LOCALIZAR"));
    L_DTHORA = new QLabel(P_FILTRO);
    L_DTHORA->setObjectName(QStringLiteral("L_DTHORA"));
    gf->addWidget(rotulo(P_FILTRO, QStringLiteral("Cód.Cliente")), 0, 0);
    gf->addWidget(edtCli, 0, 1);
    gf->addWidget(btnPesqCliente, 0, 2);
    gf->addWidget(lblCliente, 0, 3, 1, 3);
    gf->addWidget(rotulo(P_FILTRO, QStringLiteral("Fornecedor :")), 1, 0);
    gf->addWidget(cbFornecedor, 1, 1, 1, 3);
    gf->addWidget(rotulo(P_FILTRO, QStringLiteral("Período de:")), 2, 0);
    gf->addWidget(ME_INI, 2, 1);
    gf->addWidget(rotulo(P_FILTRO, QStringLiteral("A")), 2, 2);
    gf->addWidget(ME_FIM, 2, 3);
    gf->addWidget(chkTodos, 2, 4);
    auto *legenda = new QHBoxLayout;
    // The legend names the colours the row painter gives open titles ahead of and past their due
    // date, and the colour of the rest.
    for (const auto &[t, c] : {std::pair{"À Vencer", "blue"}, {"Vencidos", "red"}, {"Liquídados", "black"}}) {
        auto *l = new QLabel(QString::fromUtf8(t), P_FILTRO);
        l->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(QLatin1String(c)));
        legenda->addWidget(l);
    }
    gf->addLayout(legenda, 3, 0, 1, 4);
    gf->addWidget(BB_BAIXAR, 0, 6);
    gf->addWidget(BB_LOCALIZAR, 1, 6);
    gf->addWidget(L_DTHORA, 3, 4, 1, 3);
    v->addWidget(P_FILTRO);

    // The titles.
    DBGrid1 = new w::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setToolTip(QStringLiteral("Duplo clique para exibir informações do Título"));
    DBGrid1->setDataSource(contas.ds);
    // Multi-selection feeds SelecaoMudou's sum; with two or more selected rows BaixarTitulo
    // switches to batch mode.
    DBGrid1->setMultiSelect(true);
    QList<w::GridColumn> cols;
    for (const auto &[f, t] : std::initializer_list<std::pair<const char *, const char *>>{
             {"DT_VENCIMENTO", "Data Venc"}, {"NR_DOC", "Nº Doc"}, {"ID_FORNECEDOR", "Cód.For"},
             {"FORNECEDOR", "Fornecedor"}, {"DT_EMISSAO", "Data Emissão"}, {"DIAS_ATRASO", "Dias Atraso"},
             {"VL_PARCELA", "Vl.Parcela"}, {"DT_PAGAMENTO", "Data Pag"}, {"VL_PAGO", "Vl. Pago"},
             {"ID_CLIENTE", "Cód.Cli"}, {"QT_DIAS", "Qt. Dias"}, {"QT_DIAS_ATRAZO", "Dias Atrazo"},
             {"QT_PARCELA", "Qt. Parc"}, {"VL_COMPRA", "Vl.Compra"}, {"NR_PARCELA", "Nº Parcela"},
             {"STATUS", "Status"}, {"NR_NOTA_FISCAL", "Nº NF"}, {"NR_NF_REMESSA", "Nº NF Remessa"},
             {"ORIGEM", "ORIGEM"}, {"OBS", "Observação"}, {"DESCRICAO_PAGAMENTO", "Forma Pagamento"},
             {"CLIENTE", "Cliente"}, {"NOME_USUARIO", "Usuário"}, {"EMPRESA", "Empresa"},
             {"ID_FORN_REM", "Cód.For Rem"}, {"FORN_REMESSA", "Fornecedor Remessa"}}) {
        w::GridColumn c;
        c.fieldName = QString::fromLatin1(f);
        c.title = QString::fromUtf8(t);
        cols << c;
    }
    DBGrid1->setColumns(cols);
    // Only STATUS "A" with a valid due date is coloured: blue after hoje(), red before it, dark
    // green on the day itself; anything else stays black. A title due yesterday and still open
    // shows red. Selected rows keep the selection's own foreground.
    DBGrid1->setRowPainter([](const w::GridCell &cell, w::CellStyle &st) {
        const QString status = cell.value(QStringLiteral("STATUS")).toString().trimmed();
        const QDate venc = cell.value(QStringLiteral("DT_VENCIMENTO")).toDate();
        QColor cor = Qt::black;
        if (status == QLatin1String("A") && venc.isValid()) {
            const QDate h = TfrmContasPagarLista::hoje();
            cor = venc > h ? QColor(Qt::blue) : venc < h ? QColor(Qt::red) : QColor(Qt::darkGreen);
        }
        if (!cell.selected)
            st.foreground = cor;
    });
    v->addWidget(DBGrid1, 1);

    auto *baixo = new QHBoxLayout;
    P_TOTAIS = new QGroupBox(QStringLiteral("TOTAIS"), this);
    P_TOTAIS->setObjectName(QStringLiteral("P_TOTAIS"));
    auto *ft = new QFormLayout(P_TOTAIS);
    L_VLVENCER = new QLabel(QStringLiteral("R$ 0,00"), P_TOTAIS);
    L_VLVENCER->setObjectName(QStringLiteral("L_VLVENCER"));
    L_VLVENCIDOS = new QLabel(QStringLiteral("R$ 0,00"), P_TOTAIS);
    L_VLVENCIDOS->setObjectName(QStringLiteral("L_VLVENCIDOS"));
    L_VLVENCEHOJE = new QLabel(QStringLiteral("R$ 0,00"), P_TOTAIS);
    L_VLVENCEHOJE->setObjectName(QStringLiteral("L_VLVENCEHOJE"));
    ft->addRow(QStringLiteral("À Vencer :"), L_VLVENCER);
    ft->addRow(QStringLiteral("Vencidos :"), L_VLVENCIDOS);
    auto *lblHoje = new QLabel(QStringLiteral("Vence Hoje :"), P_TOTAIS);
    ft->addRow(lblHoje, L_VLVENCEHOJE);
    // This row stays hidden, though mostraSomas still writes the due-today total into its label.
    lblHoje->hide();
    L_VLVENCEHOJE->hide();
    lblValorSelecionado = new QLabel(QStringLiteral("Valor Selecionado"), P_TOTAIS);
    EdtValorParcial = somenteLeitura(P_TOTAIS, QStringLiteral("EdtValorParcial"));
    ft->addRow(lblValorSelecionado, EdtValorParcial);
    // SelecaoMudou shows these two only when two or more rows are selected.
    lblValorSelecionado->hide();
    EdtValorParcial->hide();
    baixo->addWidget(P_TOTAIS);

    P_INFO = new QGroupBox(QStringLiteral("INFORMAÇÕES DO TÍTULO"), this);
    P_INFO->setObjectName(QStringLiteral("P_INFO"));
    auto *gi = new QGridLayout(P_INFO);
    // Two fields per layout row: field i goes to row i/2, its label to column (i%2)*2 and its
    // value just right of it. For example, i=3 lands in row 1 with the label in column 2 and the
    // value in column 3.
    int i = 0;
    for (const auto &[f, t] : std::initializer_list<std::pair<const char *, const char *>>{
             {"NR_NOTA_FISCAL", "Nº NF"}, {"NR_NF_REMESSA", "Nº NF Remessa"}, {"DT_EMISSAO", "Data Emissão"},
             {"DESCRICAO_PAGAMENTO", "Forma Pagamento"}, {"VL_COMPRA", "Vl.Compra"}, {"NR_PARCELA", "Nº Parcela"},
             {"VL_PARCELA", "Vl.Parcela"}, {"DT_VENCIMENTO", "Data Venc"}, {"CLIENTE", "Cliente"},
             {"FORNECEDOR", "Fornecedor"}, {"FORN_REMESSA", "Fornecedor Remessa"}}) {
        auto *txt = new w::DBText(P_INFO);
        txt->setObjectName(QStringLiteral("txt") + QString::fromLatin1(f));
        txt->bind(contas.ds, QString::fromLatin1(f));
        gi->addWidget(rotulo(P_INFO, QString::fromUtf8(t)), i / 2, (i % 2) * 2);
        gi->addWidget(txt, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    navegador = new w::DBNavigator(P_INFO);
    navegador->setObjectName(QStringLiteral("DBNavigator1"));
    navegador->setDataSource(contas.ds);
    // One row below the last field row, spanning both label/value pairs.
    gi->addWidget(navegador, i / 2 + 1, 0, 1, 4);
    baixo->addWidget(P_INFO, 1);

    P_BAIXA_LOTE = new QGroupBox(QStringLiteral("BAIXA EM LOTE"), this);
    P_BAIXA_LOTE->setObjectName(QStringLiteral("P_BAIXA_LOTE"));
    auto *fl = new QFormLayout(P_BAIXA_LOTE);
    edtTotalSelecionado = somenteLeitura(P_BAIXA_LOTE, QStringLiteral("edtTotalSelecionado"));
    Edit1 = new QLineEdit(QStringLiteral("0.00"), P_BAIXA_LOTE);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Memo1 = new QPlainTextEdit(P_BAIXA_LOTE);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(60);
    edtQtdSelecionados = somenteLeitura(P_BAIXA_LOTE, QStringLiteral("edtQtdSelecionados"));
    BB_CONFIRMAR = new QPushButton(QStringLiteral("&Confirmar"), P_BAIXA_LOTE);
    BB_CONFIRMAR->setObjectName(QStringLiteral("BB_CONFIRMAR"));
    BB_CANCELAR_LOTE = new QPushButton(QStringLiteral("Cancela&r"), P_BAIXA_LOTE);
    BB_CANCELAR_LOTE->setObjectName(QStringLiteral("BB_CANCELAR_LOTE"));
    fl->addRow(QStringLiteral("Valor Total dos Registros Selecionados"), edtTotalSelecionado);
    fl->addRow(QStringLiteral("Informe o Valor  Pago"), Edit1);
    fl->addRow(QStringLiteral("Observação"), Memo1);
    fl->addRow(QStringLiteral("Quantidade de Registros Selecionados"), edtQtdSelecionados);
    auto *bl = new QHBoxLayout;
    bl->addWidget(BB_CONFIRMAR);
    bl->addWidget(BB_CANCELAR_LOTE);
    fl->addRow(bl);
    // Stays hidden until modoLote(true).
    P_BAIXA_LOTE->hide();
    baixo->addWidget(P_BAIXA_LOTE);
    v->addLayout(baixo);

    // Suppliers of the drop-down: all of them, by name.
    preencheLista(cbFornecedor, fornecedores.cds);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Ticks once a second; the direct call right after fills the label before the first tick.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmContasPagarLista::AtualizaRelogio);
    Timer1->start();
    AtualizaRelogio();

    // Shared by the code box and the "..." button; focus moves to the supplier box only when a
    // client was found.
    const auto pesquisa = [this] {
        if (pesquisaCliente(edtCli, lblCliente))
            cbFornecedor->setFocus();
    };
    ligaCodigo(edtCli, pesquisa, [this] { edtCliExit(); });
    connect(btnPesqCliente, &QPushButton::clicked, this, pesquisa);
    connect(BB_LOCALIZAR, &QPushButton::clicked, this, &TfrmContasPagarLista::Localizar);
    connect(BB_BAIXAR, &QPushButton::clicked, this, &TfrmContasPagarLista::BaixarTitulo);
    connect(chkTodos, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            TodosTitulos();
    });
    // A double-click goes through the same checks as the button.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TfrmContasPagarLista::BaixarTitulo);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmContasPagarLista::SelecaoMudou);
    connect(BB_CONFIRMAR, &QPushButton::clicked, this, &TfrmContasPagarLista::ConfirmarLote);
    connect(BB_CANCELAR_LOTE, &QPushButton::clicked, this, &TfrmContasPagarLista::CancelarLote);
    // Upper case, and no more than the column OBS holds.
    tramel::widgets::limitText(Memo1, tramel::payables::kTamanhoObs, true);
    // The filter watches focus leaving these three boxes to check dates and to move focus on.
    for (QWidget *e : {static_cast<QWidget *>(ME_INI), static_cast<QWidget *>(ME_FIM),
                       static_cast<QWidget *>(cbFornecedor)})
        e->installEventFilter(this);
    w::installEnterMovesFocus(this);
    resize(1000, 680);
}

TfrmContasPagarLista::~TfrmContasPagarLista()
{
    if (frmContasPagarLista == this)
        frmContasPagarLista = nullptr;
}

void TfrmContasPagarLista::AtualizaRelogio()
{
    const QDateTime agora = QDateTime::currentDateTime();
    L_DTHORA->setText(QStringLiteral("Data/Hora ") + tramel::formatDate(agora.date()) + QLatin1Char(' ')
                      + tramel::formatTime(agora.time()));
}

// On focus leaving a date box, an invalid date brings a message and sends focus back; a valid
// start date sends focus to the end date unless that box already has it. Leaving the supplier box
// with a choice made sends focus to the start date. The calls are queued so they run after Qt has
// finished the focus change in progress.
bool TfrmContasPagarLista::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusOut) {
        if (o == ME_INI || o == ME_FIM) {
            auto *caixa = static_cast<QLineEdit *>(o);
            const EstadoData st = leData(caixa);
            if (st == EstadoData::Invalida) {
                QMetaObject::invokeMethod(this, [caixa] {
                    ui::showMessage(kDataInvalida);
                    caixa->setFocus();
                }, Qt::QueuedConnection);
            } else if (o == ME_INI && st == EstadoData::Valida && !ME_FIM->hasFocus()) {
                QMetaObject::invokeMethod(ME_FIM, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
            }
        }
        if (o == cbFornecedor && !ME_INI->hasFocus() && cbFornecedor->currentIndex() >= 0)
            QMetaObject::invokeMethod(ME_INI, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    }
    // The event is always passed on; the filter never consumes it.
    return QDialog::eventFilter(o, e);
}

// An empty code is ignored. Otherwise the style is reset, which removes the mark set by
// marcaFaltando, and the client is looked up; focus moves to the supplier box only on success.
void TfrmContasPagarLista::edtCliExit()
{
    if (edtCli->text().trimmed().isEmpty())
        return;
    edtCli->setStyleSheet(QString());
    if (localizaCliente(edtCli, lblCliente))
        cbFornecedor->setFocus();
}

// Fills f and returns false on a bad client code, an invalid date, or an end date before the start
// date. With avisa true it shows the message and focuses the box at fault; with avisa false it
// fails silently. The client code is checked first, so a bad code returns before any date is read.
bool TfrmContasPagarLista::leFiltro(FiltroContas *f, bool avisa)
{
    bool ok = true;
    f->cliente = codigoDigitado(edtCli->text(), &ok);
    if (!ok) {
        if (avisa)
            edtCliExit();
        return false;
    }
    // With no supplier selected, 0 is stored.
    f->fornecedor = cbFornecedor->currentIndex() >= 0 ? cbFornecedor->currentData().toLongLong() : 0;
    const EstadoData a = leData(ME_INI, &f->inicio);
    const EstadoData b = leData(ME_FIM, &f->fim);
    if (a == EstadoData::Invalida || b == EstadoData::Invalida) {
        if (avisa) {
            ui::showMessage(kDataInvalida);
            (a == EstadoData::Invalida ? ME_INI : ME_FIM)->setFocus();
        }
        return false;
    }
    // True when exactly one date box is empty. For example, a start date with an empty end gives
    // true, while both empty or both filled give false.
    f->periodoParcial = (a == EstadoData::Vazia) != (b == EstadoData::Vazia);
    // The order check applies only when both dates are valid.
    if (a == EstadoData::Valida && b == EstadoData::Valida && f->fim < f->inicio) {
        if (avisa) {
            ui::showMessage(kDataInvalida);
            ME_FIM->setFocus();
        }
        return false;
    }
    return true;
}

// Gives the filter of the last search that opened, not what the boxes hold now.
FiltroContas TfrmContasPagarLista::filtroAtual() const { return m_ultimoFiltro; }

// An error is shown only when the call fails and also supplies text; the three labels are
// refreshed from m_somas either way.
void TfrmContasPagarLista::mostraSomas(Combinacao c, const FiltroContas &f)
{
    QString erro;
    if (!somasContas(TDM::connectionName(), c, f, hoje(), &m_somas, &erro) && !erro.isEmpty())
        ui::showError(erro);
    L_VLVENCER->setText(reais(m_somas.aVencer));
    L_VLVENCIDOS->setText(reais(m_somas.vencidos));
    L_VLVENCEHOJE->setText(reais(m_somas.venceHoje));
}

// Runs in order: filter, then combination, then SQL with bound values, then open. If the open
// fails, the previous m_ultima and m_ultimoFiltro stay. An empty result is still stored as the
// last search, but the totals are not refreshed and the grid does not take focus.
void TfrmContasPagarLista::Localizar()
{
    FiltroContas f;
    if (!leFiltro(&f, true))
        return;
    const Combinacao c = combinacao(f);
    // No search is run for Combinacao::Invalida.
    if (c == Combinacao::Invalida)
        return;
    QVariantList valores;
    sSql = sqlListaContas(c, f, &valores);
    if (!abreComValores(contas.cds, sSql, valores))
        return;
    m_ultima = c;
    m_ultimoFiltro = f;
    if (contas.cds->isEmpty()) {
        ui::showMessage(QStringLiteral("Nehum Registro Encontrado."));
        return;
    }
    mostraSomas(c, f);
    DBGrid1->setFocus();
}

void TfrmContasPagarLista::TodosTitulos()
{
    edtCli->clear();
    lblCliente->setText(QStringLiteral("CLIENTE"));
    ME_INI->clear();
    ME_FIM->clear();
    // Index -1 leaves no supplier chosen, which leFiltro reads as 0.
    cbFornecedor->setCurrentIndex(-1);
    FiltroContas f;
    QVariantList valores;
    sSql = sqlListaContas(Combinacao::Todos, f, &valores, false);
    if (!abreComValores(contas.cds, sSql, valores))
        return;
    m_ultima = Combinacao::Todos;
    m_ultimoFiltro = f;
    mostraSomas(Combinacao::Todos, f);
}

// Adds VL_PARCELA of the selected rows as whole units at scale 4, then turns the total back into a
// Decimal for display. For example, 10.50 and 3.25 give 105000 + 32500 = 137500, shown as 13.75.
// Values that are not Decimal, such as nulls, are skipped.
void TfrmContasPagarLista::SelecaoMudou()
{
    const QList<int> linhas = DBGrid1->selectedRows();
    ClientDataSet *cds = contas.cds;
    Soma = 0;
    const int campo = cds->active() ? cds->fieldByName(QStringLiteral("VL_PARCELA")).index() : -1;
    for (int r : linhas) {
        const QVariant v = cds->rowValue(r, campo);
        if (v.metaType() == QMetaType::fromType<Decimal>())
            Soma += v.value<Decimal>().rescaled(4).units();
    }
    const QString texto = tramel::formatFloat(QStringLiteral("R$ ###,##0.00"), Decimal(Soma, 4));
    // Same two-row threshold at which BaixarTitulo switches to batch mode.
    const bool varios = linhas.size() >= 2;
    lblValorSelecionado->setVisible(varios);
    EdtValorParcial->setVisible(varios);
    EdtValorParcial->setText(texto);
    edtTotalSelecionado->setText(texto);
    // Keeps the batch panel's count and total current even while the panel is hidden.
    edtQtdSelecionados->setText(QString::number(linhas.size()));
}

// Requires a supplier and a client code in the filters, an open non-empty dataset whose current
// row has NR_NOTA_FISCAL, and at least one selected row. One row opens the single-title dialog;
// two or more open the batch panel.
void TfrmContasPagarLista::BaixarTitulo()
{
    if (cbFornecedor->currentIndex() < 0) {
        ui::showMessage(QStringLiteral("Favor Informar um Fornecedor."));
        marcaFaltando(cbFornecedor);
        return;
    }
    if (edtCli->text().trimmed().isEmpty()) {
        ui::showMessage(QStringLiteral("Favor Informar um Cliente."));
        marcaFaltando(edtCli);
        return;
    }
    ClientDataSet *cds = contas.cds;
    if (!cds->active() || cds->isEmpty() || cds->fieldByName(QStringLiteral("NR_NOTA_FISCAL")).isNull()) {
        ui::showMessage(QStringLiteral("Nenhum Registro Selecionado Para Baixar."));
        return;
    }
    const QList<int> linhas = DBGrid1->selectedRows();
    if (linhas.isEmpty()) {
        ui::showMessage(textos::kNadaSelecionado);
        return;
    }
    if (linhas.size() == 1) {
        // This reads STATUS from the dataset's current record.
        if (cds->fieldByName(QStringLiteral("STATUS")).asString().trimmed() == QLatin1String("B")) {
            ui::showMessage(textos::kJaBaixado);
            return;
        }
        // The dialog works on contas.ds's current record and deletes itself when closed.
        auto *dlg = new TfrmBaixaConPag(contas.ds, this);
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        ui::execModal(dlg);
        // The list shows what was written (or what another seat changed).
        if (m_ultima != Combinacao::Invalida) {
            QVariantList valores;
            abreComValores(cds, sqlListaContas(m_ultima, m_ultimoFiltro, &valores, m_ultima != Combinacao::Todos),
                           valores);
            mostraSomas(m_ultima, m_ultimoFiltro);
        }
        return;
    }
    // In batch mode everything but the batch panel is disabled, and typing starts in the note box.
    modoLote(true);
    Memo1->setFocus();
}

void TfrmContasPagarLista::modoLote(bool ligado)
{
    P_BAIXA_LOTE->setVisible(ligado);
    // Grid, filters, info and totals are switched together, so the selection cannot change while
    // the batch panel is open.
    w::setPanelsEnabled({DBGrid1, P_FILTRO, P_INFO, P_TOTAIS}, !ligado);
}

void TfrmContasPagarLista::CancelarLote() { modoLote(false); }

// On No, the user is told and batch mode ends. Otherwise the amount must read as a number above
// zero and at least one row must be selected. The selected rows' ids and parcel values go to
// baixaLote with the upper-cased note and hoje(). On failure the panel stays open; on success each
// settled title is announced, the inputs are reset and the last search runs again.
void TfrmContasPagarLista::ConfirmarLote()
{
    if (ui::messageBox(QStringLiteral("Deseja Realmente Baixar os Titulos Selecionados ?"),
                       QStringLiteral("Confirmação "), ui::Icon::Question, ui::Buttons::YesNo)
        != ui::Answer::Yes) {
        ui::showMessage(QStringLiteral("Baixa Cancelada."));
        CancelarLote();
        return;
    }
    // The amount is read as every amount box reads it; a text that is not
    // one is refused there (message, focus back, the text kept).
    const auto valor = w::readNumberBox(Edit1, 2, Decimal(0, 2));
    if (!valor)
        return;
    // Zero or negative is refused; "0.00", the initial text, reads as 0 and is refused.
    if (*valor <= Decimal(0, 2)) {
        ui::showMessage(textos::kValorInvalido);
        Edit1->setFocus();
        return;
    }
    ClientDataSet *cds = contas.cds;
    const QList<int> linhas = DBGrid1->selectedRows();
    if (linhas.isEmpty()) {
        ui::showMessage(textos::kNadaSelecionado);
        return;
    }
    const int fId = cds->fieldByName(QStringLiteral("ID_CONTAS_PAGAR")).index();
    const int fVl = cds->fieldByName(QStringLiteral("VL_PARCELA")).index();
    QList<TituloBaixa> titulos;
    for (int r : linhas)
        titulos << TituloBaixa{cds->rowValue(r, fId).toLongLong(), tramel::dataset::decimalDe(cds->rowValue(r, fVl), 2)};
    const ResultadoLote res =
        baixaLote(TDM::connectionName(), titulos, *valor, Memo1->toPlainText().toUpper(), hoje());
    if (!res.ok) {
        ui::showMessage(res.erro);
        // Focus goes back to the amount box only for this error; any other error just shows its
        // text.
        if (res.erro == textos::kValorMaior)
            Edit1->setFocus();
        return;
    }
    // Each item gets a message with its document number and parcel value; a partial settlement
    // adds two more with the remaining balance.
    for (const ItemLote &it : res.itens) {
        ui::showMessage(QStringLiteral(" Nº Documento :") + it.nrDoc + QStringLiteral("R$ ")
                        + tramel::formatFloat(kMoeda, it.vlParcela));
        if (it.parcial) {
            ui::showMessage(QStringLiteral(" Titulo Será Baixado Parcialmente, Valor do Titulo ")
                            + tramel::formatFloat(kMoeda, it.vlParcela)
                            + QStringLiteral(" Valor do Saldo Acumulado ") + tramel::formatFloat(kMoeda, it.vlRestante));
            ui::showMessage(QStringLiteral("Título Baixado Parcialmente Com Sucesso!"));
        }
    }
    // Puts the box back to the text it starts with.
    Edit1->setText(QStringLiteral("0.00"));
    Memo1->clear();
    modoLote(false);
    if (m_ultima == Combinacao::Todos)
        TodosTitulos();
    else
        Localizar();
}
