/*
 * Lists ECF coupons for a chosen date period in two groups. Coupons and their items come from the
 * main connection. Coupons, items and Z reductions come from a separate export connection. The
 * export connection is opened once, on first show; when it opens, the data is queried and a timer
 * queries again every 50 seconds while it stays open. Each item set follows the current row of its
 * coupon set through NUMCUPOM and NUMSERIE. Focus changes on the date edits set the current month
 * and can trigger a refresh. The total label follows the current coupon.
 */
#include "fiscal/janelas/uVendaFiscal.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "fiscal/VendaFiscal.h"
#include "platform/core/Format.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Panels.h"

// The constructor sets this pointer, and the destructor clears it only while it still points to
// that same window.
TfrmVendaFiscal *frmVendaFiscal = nullptr;

using namespace tramel::dataset;
using namespace tramel::dataset::fd;
using tramel::widgets::CellStyle;
using tramel::widgets::GridCell;
namespace ui = tramel::ui;
namespace fiscal = tramel::fiscal;

namespace {
// Money display format, shared by the coupon totals, rates and unit prices.
const QString kValor = QStringLiteral("###,###0.00");

// Field layout shared by the main and the export coupon sets. Only the date field name passed in
// differs ("DATAMOVIF" or "DT_MOVI"), and the main set adds the hidden CODLOJA afterwards.
FieldDefs camposCupom(const char *data)
{
    return {bigint("VENDADTO_ID").key().hidden(),
            date(QString::fromLatin1(data)).label("Data Mov"),
            doublePrecision("NUMCUPOM").label("Nº Cupom").format("0"),
            string("CANCELADA", 256).label("Cancelada"),
            string("MENSAGEM", 256).label("Mensagem"),
            string("NUMSERIE", 256).label("Serie ECF"),
            string("OPERADOR", 256).label("Operador"),
            doublePrecision("TOTVENDA").label("Total Cupom").format(kValor),
            doublePrecision("TOT_ITEM").label("Total Itens").format("0")};
}

// Bold on light blue for the selected cell; the grid's own text colour otherwise.
void selecao(const GridCell &c, CellStyle &s)
{
    // Unselected cells keep whatever an earlier painter set, such as the red of a cancelled
    // coupon.
    if (c.selected) {
        s.background = QColor(199, 218, 240);
        s.bold = true;
    }
}
} // namespace

TfrmVendaFiscal::TfrmVendaFiscal(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVendaFiscal"));
    setWindowTitle(QStringLiteral("Vendas ECF"));
    setFixedSize(758, 519);
    setStyleSheet(QStringLiteral("QDialog#frmVendaFiscal { background-color: white; }"));
    frmVendaFiscal = this;

    FieldDefs cupom = camposCupom("DATAMOVIF");
    cupom << doublePrecision("CODLOJA").hidden();
    m_vendas = makeChain(this, TDM::connectionName(), QStringLiteral("Vendas"), fiscal::sqlCupons(), cupom);
    m_itens = makeChain(this, TDM::connectionName(), QStringLiteral("ItemVenda"), fiscal::sqlItensCupom(),
                        {bigint("ITEMVENDADTO_ID").key().hidden(), doublePrecision("NUMCUPOM").label("Nº Cupom").format("0"),
                         string("NUMSERIE", 256).hidden(), string("PRODUTO", 256).label("Código"),
                         string("DESCRICAO", 50).label("Descrição Produto"), string("UNIDMEDI", 256).label("Unid"),
                         doublePrecision("QTDVENDA").label("Quant").format("###,###0.000"),
                         doublePrecision("ALIQUOTA").label("Aliquota").format(kValor),
                         doublePrecision("PCOVENDA").label("Vl.Unit").format(kValor),
                         string("TIPOALIQ", 256).label("Tipo Aliq"), string("EMBALGEM", 10).hidden(),
                         string("CD_BARRA", 13).hidden()});
    // The item set shows only the rows whose NUMCUPOM and NUMSERIE both equal those of the current
    // coupon row.
    m_itens.cds->setMasterSource(m_vendas.ds, {QStringLiteral("NUMCUPOM"), QStringLiteral("NUMSERIE")});
    m_vendasExp = makeChain(this, conexaoExportacao(), QStringLiteral("VendaExportacao"), fiscal::sqlCuponsExportacao(),
                            camposCupom("DT_MOVI"));
    // The export items and the reductions are built without field definitions, so their fields are
    // the ones the queries return.
    m_itensExp = makeChain(this, conexaoExportacao(), QStringLiteral("ItemExportacao"), fiscal::sqlItensExportacao());
    m_itensExp.cds->setMasterSource(m_vendasExp.ds, {QStringLiteral("NUMCUPOM"), QStringLiteral("NUMSERIE")});
    m_reducoes = makeChain(this, conexaoExportacao(), QStringLiteral("ReducaoZ"), fiscal::sqlReducoesZ());
    cdsVendas = m_vendas.cds;
    cdsItemVenda = m_itens.cds;
    cdsVendaExportacao = m_vendasExp.cds;
    cdsItemExportacao = m_itensExp.cds;
    cdsReducaoZ = m_reducoes.cds;
    // None of the five sets shows its own error messages.
    for (ClientDataSet *c : {cdsVendas, cdsItemVenda, cdsVendaExportacao, cdsItemExportacao, cdsReducaoZ})
        c->setShowErrors(false);

    auto *v = new QVBoxLayout(this);
    auto *periodo = new QGroupBox(QStringLiteral(" Período "), this);
    periodo->setObjectName(QStringLiteral("GB_PERIODO"));
    auto *ph = new QHBoxLayout(periodo);
    // Each date edit starts on today and reports its focus changes to this window's eventFilter.
    auto data = [&](const char *nome) {
        auto *d = new QDateEdit(periodo);
        d->setObjectName(QString::fromLatin1(nome));
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setDate(QDate::currentDate());
        d->installEventFilter(this);
        return d;
    };
    ph->addWidget(new QLabel(QStringLiteral("Inicial"), periodo));
    dtInicial = data("dtInicial");
    ph->addWidget(dtInicial);
    ph->addWidget(new QLabel(QStringLiteral("Final"), periodo));
    dtFinal = data("dtFinal");
    ph->addWidget(dtFinal);
    BTN_ATUALIZAR = new QPushButton(QStringLiteral("&Atualizar"), periodo);
    BTN_ATUALIZAR->setObjectName(QStringLiteral("BTN_ATUALIZAR"));
    // Not auto-default, so the button never becomes the dialog's default button that Enter would
    // press.
    BTN_ATUALIZAR->setAutoDefault(false);
    ph->addWidget(BTN_ATUALIZAR);
    ph->addStretch();
    v->addWidget(periodo);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);
    TS_VENDAS = new QWidget(PageControl1);
    TS_VENDAS->setObjectName(QStringLiteral("TS_VENDAS"));
    TS_REDUCOES = new QWidget(PageControl1);
    TS_REDUCOES->setObjectName(QStringLiteral("TS_REDUCOES"));
    PageControl1->addTab(TS_VENDAS, QStringLiteral("Vendas"));
    PageControl1->addTab(TS_REDUCOES, QStringLiteral("Reduções Z"));
    v->addWidget(PageControl1, 1);

    auto *vv = new QVBoxLayout(TS_VENDAS);
    vv->addWidget(new QLabel(QStringLiteral("CUPOM(S)"), TS_VENDAS));
    gridCupons = new tramel::widgets::DBGrid(TS_VENDAS);
    gridCupons->setObjectName(QStringLiteral("gridCupons"));
    gridCupons->setDataSource(m_vendas.ds);
    gridCupons->setColumns({{QStringLiteral("DATAMOVIF")}, {QStringLiteral("NUMCUPOM")}, {QStringLiteral("CANCELADA")},
                            {QStringLiteral("MENSAGEM")}, {QStringLiteral("NUMSERIE")}, {QStringLiteral("OPERADOR")},
                            {QStringLiteral("TOTVENDA")}, {QStringLiteral("TOT_ITEM")}});
    gridCupons->setRowPainter([](const GridCell &c, CellStyle &s) {
        // Cancelled coupons, whose CANCELADA trims to "S", get red text. selecao runs afterwards,
        // so a selected cell also gets the bold on light blue.
        if (c.text(QStringLiteral("CANCELADA")).trimmed() == QLatin1String("S"))
            s.foreground = QColor(Qt::red);
        selecao(c, s);
    });
    vv->addWidget(gridCupons, 1);
    vv->addWidget(new QLabel(QStringLiteral("ITEM(S) DO CUPOM"), TS_VENDAS));
    gridItens = new tramel::widgets::DBGrid(TS_VENDAS);
    gridItens->setObjectName(QStringLiteral("gridItens"));
    gridItens->setDataSource(m_itens.ds);
    gridItens->setColumns({{QStringLiteral("NUMCUPOM")}, {QStringLiteral("PRODUTO")}, {QStringLiteral("DESCRICAO")},
                           {QStringLiteral("UNIDMEDI")}, {QStringLiteral("QTDVENDA")}, {QStringLiteral("ALIQUOTA")},
                           {QStringLiteral("PCOVENDA")}, {QStringLiteral("TIPOALIQ")}});
    gridItens->setRowPainter([](const GridCell &c, CellStyle &s) {
        // Item text is always black before the selection style is applied.
        s.foreground = Qt::black;
        selecao(c, s);
    });
    vv->addWidget(gridItens, 1);
    auto *th = new QHBoxLayout;
    th->addStretch();
    th->addWidget(new QLabel(QStringLiteral("Total da Venda"), TS_VENDAS));
    th->addWidget(new QLabel(QStringLiteral("R$"), TS_VENDAS));
    lblTotal = new QLabel(TS_VENDAS);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setMinimumWidth(100);
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    th->addWidget(lblTotal);
    vv->addLayout(th);

    auto *rv = new QVBoxLayout(TS_REDUCOES);
    gridReducoes = new tramel::widgets::DBGrid(TS_REDUCOES);
    gridReducoes->setObjectName(QStringLiteral("gridReducoes"));
    gridReducoes->setDataSource(m_reducoes.ds);
    // The columns are a labelled block first, then ALQ_TR01–19, CODLOJA, ID, TIP_TR01–19, six
    // totals and TOT_TR02–19. TOT_TR01 already sits in the first block, which is why the last loop
    // starts at 2.
    QList<tramel::widgets::GridColumn> cz = {{QStringLiteral("DT_MOVI"), QStringLiteral("Data Mov")},
                                             {QStringLiteral("GTOT_FIM"), QStringLiteral("Total Final")},
                                             {QStringLiteral("GTOT_INI"), QStringLiteral("Total Venda")},
                                             {QStringLiteral("TOT_TR01")},
                                             {QStringLiteral("NUMSERIE"), QStringLiteral("Nº Serie")},
                                             {QStringLiteral("CONT_FIM")}, {QStringLiteral("CONT_INI")},
                                             {QStringLiteral("CONT_REI")}, {QStringLiteral("CONT_Z")},
                                             {QStringLiteral("REDUCAOZDTO_ID")}};
    for (int i = 1; i <= 19; ++i)
        cz.append({QStringLiteral("ALQ_TR%1").arg(i, 2, 10, QLatin1Char('0'))});
    cz.append({QStringLiteral("CODLOJA")});
    cz.append({QStringLiteral("ID")});
    for (int i = 1; i <= 19; ++i)
        cz.append({QStringLiteral("TIP_TR%1").arg(i, 2, 10, QLatin1Char('0'))});
    for (const char *c : {"TOT_ACRE", "TOT_CANC", "TOT_DESC", "TOT_INCI", "TOT_ISEN", "TOT_SUBS"})
        cz.append({QString::fromLatin1(c)});
    for (int i = 2; i <= 19; ++i)
        cz.append({QStringLiteral("TOT_TR%1").arg(i, 2, 10, QLatin1Char('0'))});
    gridReducoes->setColumns(cz);
    gridReducoes->setRowPainter(&selecao);
    rv->addWidget(gridReducoes);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // 50000 ms: the coupons are queried again every 50 seconds after Abre starts the timer.
    Timer1->setInterval(50000);
    connect(Timer1, &QTimer::timeout, this, [this] {
        // A tick while the export connection is closed does nothing and shows no message, unlike
        // Atualizar.
        if (conectado())
            consulta();
    });
    connect(BTN_ATUALIZAR, &QPushButton::clicked, this, [this] { Atualizar(); });
    // The total is refreshed both when the current coupon moves and when the set's data changes.
    connect(cdsVendas, &ClientDataSet::scrolled, this, [this] { mostraTotal(); });
    connect(cdsVendas, &ClientDataSet::dataSetChanged, this, [this] { mostraTotal(); });
    tramel::widgets::installEnterMovesFocus(this);
}

TfrmVendaFiscal::~TfrmVendaFiscal()
{
    tramel::widgets::removeEnterMovesFocus(this);
    // The export sets are closed before fechaExportacao closes their connection.
    for (ClientDataSet *c : {cdsItemExportacao, cdsVendaExportacao, cdsReducaoZ})
        c->close();
    fiscal::fechaExportacao(conexaoExportacao());
    if (frmVendaFiscal == this)
        frmVendaFiscal = nullptr;
}

bool TfrmVendaFiscal::conectado() const
{
    // contains is checked first. database(name, false) does not try to open the connection; it
    // only reports whether it is already open.
    return QSqlDatabase::contains(conexaoExportacao()) && QSqlDatabase::database(conexaoExportacao(), false).isOpen();
}

bool TfrmVendaFiscal::Abre()
{
    QString erro;
    // With no export configuration, true is returned without a query or the timer, so the window
    // stays open and empty. A failed open shows the error and returns false, and showEvent then
    // rejects the dialog. Only Aberta queries, starts the timer and focuses the start date.
    switch (fiscal::abreExportacao(conexaoExportacao(), &erro)) {
    case fiscal::Exportacao::SemConfiguracao:
        return true;
    case fiscal::Exportacao::Falhou:
        ui::messageBox(fiscal::kSemConexao, fiscal::kSemConexaoTitulo, ui::Icon::Error);
        return false;
    case fiscal::Exportacao::Aberta:
        break;
    }
    consulta();
    Timer1->start();
    dtInicial->setFocus();
    return true;
}

bool TfrmVendaFiscal::Atualizar()
{
    // With the export connection lost, the window shows the message and closes itself instead of
    // querying.
    if (!conectado()) {
        ui::showMessage(fiscal::kSemComunicacao);
        close();
        return false;
    }
    consulta();
    return true;
}

void TfrmVendaFiscal::consulta()
{
    PageControl1->setCurrentWidget(TS_VENDAS);
    const QDate ini = dtInicial->date();
    const QDate fim = dtFinal->date();
    // Each set is closed before its INI and FIM parameters change, so the next open reads the new
    // period. All three coupon and reduction sets share the same period.
    for (ClientDataSet *c : {cdsVendas, cdsVendaExportacao, cdsReducaoZ}) {
        c->close();
        c->paramByName(QStringLiteral("INI")).setValue(ini);
        c->paramByName(QStringLiteral("FIM")).setValue(fim);
    }
    cdsVendas->open();
    // The item set is reopened after the coupon set, so it reads the items of the new current
    // coupon.
    cdsItemVenda->close();
    cdsItemVenda->open();
    // Without the export connection, the export sets stay closed from the loop above, and only the
    // main data is shown.
    if (conectado()) {
        cdsVendaExportacao->open();
        cdsItemExportacao->close();
        cdsItemExportacao->open();
        cdsReducaoZ->open();
    }
    mostraTotal();
    gridCupons->setFocus();
}

void TfrmVendaFiscal::mostraTotal()
{
    // The label is cleared when the coupon set is closed or the period has no coupons.
    if (!cdsVendas->active() || cdsVendas->isEmpty()) {
        lblTotal->clear();
        return;
    }
    // Shows TOTVENDA of the current coupon row in its kValor display format.
    lblTotal->setText(cdsVendas->fieldByName(QStringLiteral("TOTVENDA")).displayText());
}

bool TfrmVendaFiscal::eventFilter(QObject *o, QEvent *e)
{
    if ((o == dtInicial || o == dtFinal) && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        const auto r = static_cast<QFocusEvent *>(e)->reason();
        // Only Tab, Shift+Tab and mouse focus count. Programmatic setFocus, such as the one in
        // Abre, comes with another reason and is ignored.
        const bool usuario = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason;
        // Entering the start date resets the period to the current month. In a month of 30 days,
        // the start becomes day 1 and the end becomes day 30.
        if (usuario && o == dtInicial && e->type() == QEvent::FocusIn) {
            const QDate hoje = QDate::currentDate();
            dtInicial->setDate(fiscal::primeiroDiaDoMes(hoje));
            dtFinal->setDate(fiscal::ultimoDiaDoMes(hoje));
        } else if (usuario && o == dtInicial && e->type() == QEvent::FocusOut) {
            dtFinal->setDate(fiscal::ultimoDiaDoMes(QDate::currentDate()));
        } else if (usuario && o == dtFinal && e->type() == QEvent::FocusOut && r != Qt::MouseFocusReason) {
            QTimer::singleShot(0, this, [this] { Atualizar(); });
        }
    }
    // The event is never consumed, so the date edits still get every focus event.
    return QDialog::eventFilter(o, e);
}

void TfrmVendaFiscal::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Only the first show opens the export connection; later shows after a hide do nothing more.
    if (m_aberto)
        return;
    m_aberto = true;
    // An exchange database that cannot be opened ends the opening.
    QTimer::singleShot(0, this, [this] {
        if (!Abre())
            reject();
    });
}

void TfrmVendaFiscal::closeEvent(QCloseEvent *e)
{
    // Stops the periodic query so no tick fires after the window is closed.
    Timer1->stop();
    QDialog::closeEvent(e);
}
