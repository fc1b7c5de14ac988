/*
 * Builds the yield dialog for knitting mills and dye houses. The user picks a client group, a mill
 * and/or a dye house from lists filled from the supplier table, and the month the period ends in.
 * Localizar turns these widgets into a FiltroRendimento, passes it to CalculaRendimentos and keeps
 * the result in m_rend. mostra draws m_rend as a table of months and a percentage chart, and
 * Imprimir sends it with a snapshot of that chart to RelatorioRendimento. Printing stays disabled
 * until a search has run.
 */
#include "production/janelas/uRendimento.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

#include "data/uDM.h"
#include "payables/janelas/JanelaContas.h"
#include "platform/core/Format.h"
#include "platform/report/PreviewDialog.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/Panels.h"
#include "production/RelRastreio.h"

// Points at the open dialog. The constructor sets it, and the destructor clears it only while it
// still points at that instance.
TfrmRendimento *frmRendimento = nullptr;

using namespace tramel::production;
using tramel::Decimal;
namespace ui = tramel::ui;
namespace w = tramel::widgets;
namespace pay = tramel::payables;

namespace {

// The not-found text handed to localizaGrupo when a typed group code does not resolve.
const QString kGrupoNaoEncontrado = QStringLiteral("   Grupo Cliente Não Encontrado      ");
// Number pattern for the two yield-percentage columns: thousands separators and two decimals.
const QString kPerc = QStringLiteral("###,##0.00");

// Returns the supplier query for one category, sorted by name. The constructor passes 1 for the
// mill list and 2 for the dye-house list.
QString fornecedores(int categoria)
{
    return QStringLiteral("SELECT F.ID_FORNECEDOR, F.NOME FROM TB_FORNECEDOR F WHERE F.ID_CATEGORIA = %1 ORDER BY F.NOME")
        .arg(categoria);
}

// Creates and places one table cell. The month column is left-aligned and the figures are
// right-aligned. A marked cell is drawn red and bold to flag a value outside the usual range.
void celula(QTableWidget *t, int l, int c, const QString &texto, bool marcada = false)
{
    auto *it = new QTableWidgetItem(texto);
    it->setTextAlignment((c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    if (marcada) {
        it->setForeground(QBrush(Qt::red));
        QFont f = it->font();
        f.setBold(true);
        it->setFont(f);
    }
    t->setItem(l, c, it);
}

} // namespace

TfrmRendimento::TfrmRendimento(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRendimento"));
    setWindowTitle(QStringLiteral("Rendimento Malharia e Tinturaria"));
    frmRendimento = this;
    // Query chains that feed the two combo boxes. preencheAoEntrar and CarregaListas copy their
    // rows into the boxes.
    malharias = tramel::dataset::makeChain(this, TDM::connectionName(), QStringLiteral("RendMalharias"), fornecedores(1));
    tinturarias = tramel::dataset::makeChain(this, TDM::connectionName(), QStringLiteral("RendTinturarias"), fornecedores(2));

    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    edtGrupo = new QLineEdit(this);
    edtGrupo->setObjectName(QStringLiteral("edtGrupo"));
    btnPesqGrupo = new QPushButton(QStringLiteral("..."), this);
    btnPesqGrupo->setObjectName(QStringLiteral("btnPesqGrupo"));
    lblGrupo = new QLabel(QStringLiteral("Grupo Cliente"), this);
    lblGrupo->setObjectName(QStringLiteral("lblGrupo"));
    cbMalharia = new QComboBox(this);
    cbMalharia->setObjectName(QStringLiteral("cbMalharia"));
    cbMalharia->setMinimumWidth(220);
    cbTinturaria = new QComboBox(this);
    cbTinturaria->setObjectName(QStringLiteral("cbTinturaria"));
    cbTinturaria->setMinimumWidth(220);
    edtMes = new QLineEdit(this);
    edtMes->setObjectName(QStringLiteral("edtMes"));
    // The mask takes month and year only. filtro later prefixes "01/" to turn the text into the
    // first day of that month.
    edtMes->setInputMask(QStringLiteral("99/9999;_"));
    edtMes->setText(QDate::currentDate().toString(QStringLiteral("MM/yyyy")));
    BB_LOCALIZAR = new QPushButton(QStringLiteral("&Localizar"), this);
    BB_LOCALIZAR->setObjectName(QStringLiteral("BB_LOCALIZAR"));
    BB_IMPRIMIR = new QPushButton(QStringLiteral("&Imprimir"), this);
    BB_IMPRIMIR->setObjectName(QStringLiteral("BB_IMPRIMIR"));
    // Stays disabled until Localizar has produced a result to print.
    BB_IMPRIMIR->setEnabled(false);
    g->addWidget(new QLabel(QStringLiteral("Grupo.Cli"), this), 0, 0);
    g->addWidget(edtGrupo, 0, 1);
    g->addWidget(btnPesqGrupo, 0, 2);
    g->addWidget(lblGrupo, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Malharia"), this), 1, 0);
    g->addWidget(cbMalharia, 1, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Tinturaria"), this), 2, 0);
    g->addWidget(cbTinturaria, 2, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Até o Mês"), this), 0, 4);
    g->addWidget(edtMes, 0, 5);
    g->addWidget(BB_LOCALIZAR, 1, 5);
    g->addWidget(BB_IMPRIMIR, 2, 5);
    v->addLayout(g);

    auto *meio = new QHBoxLayout;
    // Seven columns. Column 0 is the month, columns 1–3 are the mill figures and columns 4–6 are
    // the dye-house figures, matching the indices used in mostra.
    tbRendimento = new QTableWidget(0, 7, this);
    tbRendimento->setObjectName(QStringLiteral("tbRendimento"));
    tbRendimento->setHorizontalHeaderLabels({QStringLiteral("Mês"), QStringLiteral("Fio Kg"), QStringLiteral("Malha Kg"),
                                             QStringLiteral("Rend. Malharia %"), QStringLiteral("Recebido Kg"),
                                             QStringLiteral("Retornado Kg"), QStringLiteral("Rend. Tinturaria %")});
    tbRendimento->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbRendimento->verticalHeader()->setVisible(false);
    tbRendimento->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    meio->addWidget(tbRendimento, 1);

    auto *grafico = new QChart;
    grafico->setTitle(QStringLiteral("Rendimento (%)"));
    srMalharia = new QLineSeries(grafico);
    srMalharia->setObjectName(QStringLiteral("srMalharia"));
    srMalharia->setName(QStringLiteral("Malharia"));
    srMalharia->setPointsVisible(true);
    srTinturaria = new QLineSeries(grafico);
    srTinturaria->setObjectName(QStringLiteral("srTinturaria"));
    srTinturaria->setName(QStringLiteral("Tinturaria"));
    srTinturaria->setPointsVisible(true);
    srForaUsual = new QScatterSeries(grafico);
    srForaUsual->setObjectName(QStringLiteral("srForaUsual"));
    srForaUsual->setName(QStringLiteral("Fora do usual"));
    srForaUsual->setColor(Qt::red);
    srForaUsual->setMarkerSize(12);
    grafico->addSeries(srMalharia);
    grafico->addSeries(srTinturaria);
    grafico->addSeries(srForaUsual);
    // A category axis, so a series point with x = i lands on the i-th month label that mostra
    // appends.
    auto *eixoX = new QBarCategoryAxis(grafico);
    eixoX->setLabelsAngle(-90);
    auto *eixoY = new QValueAxis(grafico);
    eixoY->setLabelFormat(QStringLiteral("%.0f"));
    grafico->addAxis(eixoX, Qt::AlignBottom);
    grafico->addAxis(eixoY, Qt::AlignLeft);
    // Each of the three series is attached to both axes. Without this, their points would not be
    // placed against the month labels or the percentage range.
    for (QAbstractSeries *s : grafico->series()) {
        s->attachAxis(eixoX);
        s->attachAxis(eixoY);
    }
    chRendimento = new QChartView(grafico, this);
    chRendimento->setObjectName(QStringLiteral("chRendimento"));
    chRendimento->setRenderHint(QPainter::Antialiasing);
    chRendimento->setMinimumWidth(480);
    meio->addWidget(chRendimento, 1);
    v->addLayout(meio, 1);

    auto *baixo = new QHBoxLayout;
    baixo->addStretch();
    BB_SAIR = new QPushButton(QStringLiteral("Sai&r"), this);
    BB_SAIR->setObjectName(QStringLiteral("BB_SAIR"));
    baixo->addWidget(BB_SAIR);
    v->addLayout(baixo);

    // Shared by the search button and the code box's search key. Once a group is chosen, focus
    // moves on to the mill list.
    const auto pesquisa = [this] {
        pay::pesquisaGrupo(edtGrupo, lblGrupo, QStringLiteral("Grupo Cliente"));
        cbMalharia->setFocus();
    };
    pay::ligaCodigo(edtGrupo, pesquisa, [this] { edtGrupoExit(); });
    pay::preencheAoEntrar(cbMalharia, malharias.cds);
    pay::preencheAoEntrar(cbTinturaria, tinturarias.cds);
    connect(btnPesqGrupo, &QPushButton::clicked, this, pesquisa);
    connect(BB_LOCALIZAR, &QPushButton::clicked, this, &TfrmRendimento::Localizar);
    connect(BB_IMPRIMIR, &QPushButton::clicked, this, &TfrmRendimento::Imprimir);
    connect(BB_SAIR, &QPushButton::clicked, this, &QDialog::reject);
    w::installEnterMovesFocus(this);
    resize(1200, 650);
}

TfrmRendimento::~TfrmRendimento()
{
    if (frmRendimento == this)
        frmRendimento = nullptr;
}

void TfrmRendimento::edtGrupoExit()
{
    // An empty group code is left as is, with no lookup. filtro then reads it as no group.
    if (edtGrupo->text().trimmed().isEmpty())
        return;
    pay::localizaGrupo(edtGrupo, lblGrupo, kGrupoNaoEncontrado, QStringLiteral("Grupo Cliente"));
    cbMalharia->setFocus();
}

void TfrmRendimento::CarregaListas()
{
    // Fills a list only while it is empty, so repeated calls do not add duplicate suppliers.
    if (cbMalharia->count() == 0)
        pay::preencheLista(cbMalharia, malharias.cds);
    if (cbTinturaria->count() == 0)
        pay::preencheLista(cbTinturaria, tinturarias.cds);
}

// The mill and dye house are read only when a row is selected. ok is false when the typed group
// code is invalid or the month text does not form a date.
FiltroRendimento TfrmRendimento::filtro(bool *ok) const
{
    FiltroRendimento f;
    bool valido = true;
    f.grupo = pay::codigoDigitado(edtGrupo->text(), &valido);
    if (cbMalharia->currentIndex() >= 0)
        f.malharia = cbMalharia->currentData().toLongLong();
    if (cbTinturaria->currentIndex() >= 0)
        f.tinturaria = cbTinturaria->currentData().toLongLong();
    // For example, "03/2024" becomes "01/03/2024", which parses as the first day of March 2024. An
    // incomplete mask gives an invalid date.
    f.ate = QDate::fromString(QStringLiteral("01/") + edtMes->text(), QStringLiteral("dd/MM/yyyy"));
    if (ok)
        *ok = valido && f.ate.isValid();
    return f;
}

void TfrmRendimento::Localizar()
{
    bool ok = true;
    const FiltroRendimento f = filtro(&ok);
    // The month is checked before the group, so a bad month is reported first even when the group
    // is also wrong.
    if (!f.ate.isValid()) {
        ui::showMessage(QStringLiteral("Favor Informar o Mês."));
        edtMes->setFocus();
        return;
    }
    if (!ok) {
        // Repeats the group lookup for the invalid code, which reports it through localizaGrupo,
        // instead of searching.
        edtGrupoExit();
        return;
    }
    if (!f.malharia && !f.tinturaria) {
        ui::showMessage(QStringLiteral("Favor Informar Malharia ou Tinturaria."));
        cbMalharia->setFocus();
        return;
    }
    m_rend = CalculaRendimentos(TDM::connectionName(), f);
    // The failed result still replaces m_rend. Imprimir tests m_rend.ok, because the print button
    // may still be enabled from an earlier success.
    if (!m_rend.ok) {
        ui::showError(m_rend.erro);
        return;
    }
    mostra();
    BB_IMPRIMIR->setEnabled(true);
}

void TfrmRendimento::mostra()
{
    // Resizing keeps rows that already exist. Every cell is rewritten below, so no figures from a
    // previous search remain.
    tbRendimento->setRowCount(int(m_rend.meses.size()));
    srMalharia->clear();
    srTinturaria->clear();
    srForaUsual->clear();
    QStringList rotulos;
    // Starts at 100 so the top of the chart reaches at least 105, even when every yield is below
    // 100%.
    double maximo = 100;
    for (int i = 0; i < m_rend.meses.size(); ++i) {
        const MesRendimento &m = m_rend.meses[i];
        rotulos << m.mes.toString(QStringLiteral("MM/yy"));
        celula(tbRendimento, i, 0, TextoMes(m.mes));
        // Blanks the six figure cells first. A month without mill or dye-house data then shows
        // empty cells in that half.
        for (int c = 1; c < 7; ++c)
            celula(tbRendimento, i, c, QString());
        if (m.temMalharia) {
            celula(tbRendimento, i, 1, TextoKg(m.fio));
            celula(tbRendimento, i, 2, TextoKg(m.malha));
            // An out-of-usual yield gets a trailing " *" and red bold text. It is also plotted
            // again on the red scatter series at the same point.
            celula(tbRendimento, i, 3, tramel::formatFloat(kPerc, m.rendMalharia) + (m.foraMalharia ? QStringLiteral(" *") : QString()),
                   m.foraMalharia);
            // Points are added only for months that have data, with x as the row index so they
            // match the category labels.
            srMalharia->append(i, m.rendMalharia.toDouble());
            if (m.foraMalharia)
                srForaUsual->append(i, m.rendMalharia.toDouble());
            maximo = std::max(maximo, m.rendMalharia.toDouble());
        }
        if (m.temTinturaria) {
            celula(tbRendimento, i, 4, TextoKg(m.recebido));
            celula(tbRendimento, i, 5, TextoKg(m.retornado));
            celula(tbRendimento, i, 6,
                   tramel::formatFloat(kPerc, m.rendTinturaria) + (m.foraTinturaria ? QStringLiteral(" *") : QString()),
                   m.foraTinturaria);
            srTinturaria->append(i, m.rendTinturaria.toDouble());
            if (m.foraTinturaria)
                srForaUsual->append(i, m.rendTinturaria.toDouble());
            maximo = std::max(maximo, m.rendTinturaria.toDouble());
        }
    }
    QChart *c = chRendimento->chart();
    if (auto *x = qobject_cast<QBarCategoryAxis *>(c->axes(Qt::Horizontal).value(0))) {
        x->clear();
        x->append(rotulos);
    }
    if (auto *y = qobject_cast<QValueAxis *>(c->axes(Qt::Vertical).value(0))) {
        double minimo = 100;
        // Only the two line series are scanned. Scatter points duplicate values already in them.
        for (const QLineSeries *s : {srMalharia, srTinturaria})
            for (const QPointF &p : s->points())
                minimo = std::min(minimo, p.y());
        // The lower bound is the minimum rounded down to a multiple of ten, minus 10, and never
        // below 0. The upper bound is the maximum rounded up to a multiple of ten, plus 5. For
        // example, a minimum of 87.3 and a maximum of 112 give 70 to 125 before applyNiceNumbers
        // adjusts them.
        y->setRange(std::max(0.0, std::floor(minimo / 10) * 10 - 10), std::ceil(maximo / 10) * 10 + 5);
        y->applyNiceNumbers();
    }
}

tramel::report::Document TfrmRendimento::Documento() const
{
    QString filtros = QStringLiteral("Grupo: %1   Malharia: %2   Tinturaria: %3   Até: %4")
                          .arg(edtGrupo->text().trimmed().isEmpty() ? QStringLiteral("Todos") : lblGrupo->text(),
                               cbMalharia->currentIndex() >= 0 ? cbMalharia->currentText() : QStringLiteral("-"),
                               cbTinturaria->currentIndex() >= 0 ? cbTinturaria->currentText() : QStringLiteral("-"),
                               edtMes->text());
    // The chart as drawn, at the proportions of the page's band whatever the
    // window's.
    const QSize antes = chRendimento->size();
    // The view is resized for the grab and then restored, so the window's own layout is unchanged.
    chRendimento->resize(1400, 480);
    const QImage imagem = chRendimento->grab().toImage();
    chRendimento->resize(antes);
    return RelatorioRendimento(m_rend, filtros, imagem);
}

void TfrmRendimento::Imprimir()
{
    // Does nothing when the last search failed or none has run.
    if (!m_rend.ok)
        return;
    tramel::report::preview(Documento(), this, QStringLiteral("Rendimento Malharia e Tinturaria"));
}
