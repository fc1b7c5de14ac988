/*
 * Runs the payables report window. The constructor builds two chains: the titles, which get an
 * extra company-group column, and the suppliers list that fills the supplier combo. It then lays
 * out the filters, the grid, the navigator and the total label. Localizar checks the group code,
 * supplier and dates, builds a parameterised query, opens it, re-applies the chosen order and sums
 * the totals. Organizar makes the four order boxes behave like radio buttons. Documento briefly
 * re-sorts the rows by supplier to build the grouped print layout, and uses the filter saved by
 * the last successful search.
 */
#include "payables/janelas/uRelatorioConPag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "payables/FiltroContas.h"
#include "payables/janelas/JanelaContas.h"
#include "platform/dataset/Instrucoes.h"
#include "platform/core/Format.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/DataSetRows.h"
#include "platform/report/PreviewDialog.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/Panels.h"

// Set by the constructor; the destructor clears it only while it still points at that instance, so
// closing an older window never wipes a newer one.
TfrmRelatorioConPag *frmRelatorioConPag = nullptr;

using namespace tramel::payables;
using tramel::dataset::ClientDataSet;
using tramel::dataset::decimalDe;
using tramel::Decimal;
namespace ui = tramel::ui;
namespace w = tramel::widgets;

TfrmRelatorioConPag::TfrmRelatorioConPag(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRelatorioConPag"));
    setWindowTitle(QStringLiteral("Relatório de Contas à Pagar"));
    frmRelatorioConPag = this;
    auto campos = camposContas();
    // Index 25 of the shared column list receives an integer ID_GRUPO_EMPRESA marked as joined, so
    // this report's chain carries the company group next to the usual title columns.
    campos.insert(25, tramel::dataset::fd::integer(QStringLiteral("ID_GRUPO_EMPRESA")).joined());
    contas = tramel::dataset::makeChain(this, TDM::connectionName(), QStringLiteral("RelContas"), sqlBaseContas(),
                                        campos);
    fornecedores = tramel::dataset::makeChain(
        this, TDM::connectionName(), QStringLiteral("FornecedorRel"),
        QStringLiteral("SELECT F.ID_FORNECEDOR, F.NOME FROM TB_FORNECEDOR F ORDER BY F.NOME"));

    auto *v = new QVBoxLayout(this);
    auto *busca = new QGroupBox(QStringLiteral("Opções de Busca:"), this);
    busca->setObjectName(QStringLiteral("P_BUSCA"));
    auto *g = new QGridLayout(busca);
    edtCli = new QLineEdit(busca);
    edtCli->setObjectName(QStringLiteral("edtCli"));
    btnPesqGrupo = new QPushButton(QStringLiteral("..."), busca);
    btnPesqGrupo->setObjectName(QStringLiteral("btnPesqGrupo"));
    lblCliente = new QLabel(QStringLiteral("CLIENTE"), busca);
    lblCliente->setObjectName(QStringLiteral("lblCliente"));
    cbFornecedor = new QComboBox(busca);
    cbFornecedor->setObjectName(QStringLiteral("cbFornecedor"));
    cbFornecedor->setMinimumWidth(220);
    btnFechaFornecedor = new QPushButton(QStringLiteral("X"), busca);
    btnFechaFornecedor->setObjectName(QStringLiteral("btnFechaFornecedor"));
    ME_INI = novaCaixaData(busca, QStringLiteral("ME_INI"));
    ME_FIM = novaCaixaData(busca, QStringLiteral("ME_FIM"));
    CBMOV = new QComboBox(busca);
    CBMOV->setObjectName(QStringLiteral("CBMOV"));
    CBMOV->addItems({QStringLiteral("NF"), QStringLiteral("Promo"), QStringLiteral("Completo")});
    CBSTATUS = new QComboBox(busca);
    CBSTATUS->setObjectName(QStringLiteral("CBSTATUS"));
    CBSTATUS->addItems({QStringLiteral("Aberto"), QStringLiteral("Pago"), QStringLiteral("Todos")});
    auto *org = new QGroupBox(QStringLiteral("Organizar Por :"), busca);
    auto *ol = new QVBoxLayout(org);
    chkVencimento = new QCheckBox(QStringLiteral("Data de Vencimento"), org);
    chkVencimento->setObjectName(QStringLiteral("chkVencimento"));
    chkVencimento->setChecked(true);
    chkEmissao = new QCheckBox(QStringLiteral("Data Emissão"), org);
    chkEmissao->setObjectName(QStringLiteral("chkEmissao"));
    chkValor = new QCheckBox(QStringLiteral("Valor"), org);
    chkValor->setObjectName(QStringLiteral("chkValor"));
    chkFornecedor = new QCheckBox(QStringLiteral("Fornecedor"), org);
    chkFornecedor->setObjectName(QStringLiteral("chkFornecedor"));
    for (QCheckBox *c : {chkVencimento, chkEmissao, chkValor, chkFornecedor}) {
        ol->addWidget(c);
        // Only the switch to checked reaches Organizar; unticking the current box leaves no box
        // ticked and the rows keep their present order.
        connect(c, &QCheckBox::toggled, this, [this, c](bool on) {
            if (on)
                Organizar(c);
        });
    }
    BB_LOCALIZAR = new QPushButton(QStringLiteral("&Localizar"), busca);
    BB_LOCALIZAR->setObjectName(QStringLiteral("BB_LOCALIZAR"));
    BB_IMPRIMIR = new QPushButton(QStringLiteral("&Imprimir"), busca);
    BB_IMPRIMIR->setObjectName(QStringLiteral("BB_IMPRIMIR"));
    g->addWidget(new QLabel(QStringLiteral("Cód.Grupo"), busca), 0, 0);
    g->addWidget(edtCli, 0, 1);
    g->addWidget(btnPesqGrupo, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Nome do Grupo"), busca), 0, 3);
    g->addWidget(lblCliente, 0, 4, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Fornecedor :"), busca), 1, 0);
    g->addWidget(cbFornecedor, 1, 1, 1, 4);
    g->addWidget(btnFechaFornecedor, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("Período de:"), busca), 2, 0);
    g->addWidget(ME_INI, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("A"), busca), 2, 2);
    g->addWidget(ME_FIM, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("Tipo Movimento :"), busca), 3, 0);
    g->addWidget(CBMOV, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Status :"), busca), 3, 2);
    g->addWidget(CBSTATUS, 3, 3);
    g->addWidget(org, 0, 6, 4, 1);
    g->addWidget(BB_LOCALIZAR, 0, 7);
    g->addWidget(BB_IMPRIMIR, 1, 7);
    v->addWidget(busca);

    DBGrid1 = new w::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(contas.ds);
    QList<w::GridColumn> cols;
    for (const auto &[f, t] : std::initializer_list<std::pair<const char *, const char *>>{
             {"DT_VENCIMENTO", "Data Venc"}, {"ID_CLIENTE", "Cód.Cli"}, {"CLIENTE", "Cliente"},
             {"ID_FORNECEDOR", "Cód.For"}, {"FORNECEDOR", "Fornecedor"}, {"VL_PARCELA", "Vl.Parcela"},
             {"VL_PAGO", "Vl. Pago"}, {"QT_DIAS_ATRAZO", "Dias Atrazo"}, {"NR_DOC", "Nº Doc"},
             {"VL_COMPRA", "Vl.Compra"}, {"NR_PARCELA", "Nº Parcela"}, {"STATUS", "Status"},
             {"NR_NOTA_FISCAL", "Nº NF"}, {"NR_NF_REMESSA", "Nº NF Remessa"}, {"ORIGEM", "ORIGEM"},
             {"OBS", "Observação"}, {"DESCRICAO_PAGAMENTO", "Forma Pagamento"}, {"NOME_USUARIO", "Usuário"},
             {"EMPRESA", "Empresa"}, {"DIAS_ATRASO", "Dias Atraso"}, {"TP_MOV", "TP_MOV"}}) {
        w::GridColumn c;
        c.fieldName = QString::fromLatin1(f);
        c.title = QString::fromUtf8(t);
        cols << c;
    }
    DBGrid1->setColumns(cols);
    v->addWidget(DBGrid1, 1);
    auto *nav = new w::DBNavigator(this);
    nav->setObjectName(QStringLiteral("DBNavigator1"));
    nav->setDataSource(contas.ds);
    auto *rod = new QHBoxLayout;
    rod->addWidget(nav);
    rod->addStretch();
    Label10 = new QLabel(kTotalInicial, this);
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->setStyleSheet(QStringLiteral("font-weight: bold;"));
    rod->addWidget(Label10);
    v->addLayout(rod);

    preencheLista(cbFornecedor, fornecedores.cds);

    // sMov and sStatus start from the combos' first items and then follow every text change, so
    // Localizar reads them without touching the combos.
    sMov = movimentoDe(CBMOV->currentText());
    sStatus = statusDe(CBSTATUS->currentText());
    connect(CBMOV, &QComboBox::currentTextChanged, this, [this](const QString &t) { sMov = movimentoDe(t); });
    connect(CBSTATUS, &QComboBox::currentTextChanged, this, [this](const QString &t) { sStatus = statusDe(t); });
    // Index -1 means no supplier: Localizar then filters with supplier 0, and Documento builds the
    // grouped layout.
    connect(btnFechaFornecedor, &QPushButton::clicked, this, [this] { cbFornecedor->setCurrentIndex(-1); });
    // Shared by the code box and the "..." button; focus moves on to the supplier combo only when
    // the search returns true.
    const auto pesquisa = [this] {
        if (pesquisaGrupo(edtCli, lblCliente, QStringLiteral("Grupo Empresa"), QStringLiteral("Nome do Grupo")))
            cbFornecedor->setFocus();
    };
    ligaCodigo(edtCli, pesquisa, [this] { edtCliExit(); });
    connect(btnPesqGrupo, &QPushButton::clicked, this, pesquisa);
    connect(BB_LOCALIZAR, &QPushButton::clicked, this, &TfrmRelatorioConPag::Localizar);
    connect(BB_IMPRIMIR, &QPushButton::clicked, this, &TfrmRelatorioConPag::Imprimir);
    w::installEnterMovesFocus(this);
    resize(1000, 640);
}

TfrmRelatorioConPag::~TfrmRelatorioConPag()
{
    if (frmRelatorioConPag == this)
        frmRelatorioConPag = nullptr;
}

// An empty box returns before the style is cleared, so a "missing" mark set by Localizar stays
// until a code is typed.
void TfrmRelatorioConPag::edtCliExit()
{
    if (edtCli->text().trimmed().isEmpty())
        return;
    edtCli->setStyleSheet(QString());
    // On a successful lookup the group name is shown and focus moves to the supplier combo; the
    // padded text is what the lookup shows when nothing matches.
    if (localizaGrupo(edtCli, lblCliente, QStringLiteral("   Cliente Não Encontrado         "),
                      QStringLiteral("Grupo Empresa"), QStringLiteral("Nome do Grupo")))
        cbFornecedor->setFocus();
}

void TfrmRelatorioConPag::Localizar()
{
    bool ok = true;
    FiltroRelatorio f;
    f.grupo = codigoDigitado(edtCli->text(), &ok);
    // A code text that is not accepted is handed to edtCliExit for its own lookup and message, and
    // no search runs.
    if (!ok) {
        edtCliExit();
        return;
    }
    // A group code of 0 is refused, and the box is marked as missing.
    if (f.grupo == 0) {
        ui::showMessage(QStringLiteral("Favor Informar Um Cliente. "));
        marcaFaltando(edtCli);
        return;
    }
    f.fornecedor = cbFornecedor->currentIndex() >= 0 ? cbFornecedor->currentData().toLongLong() : 0;
    const EstadoData a = leData(ME_INI, &f.inicio);
    const EstadoData b = leData(ME_FIM, &f.fim);
    // Refused when either date is invalid, or when both are valid and the end comes first. Focus
    // goes to the start box only if that box is invalid; otherwise it goes to the end box, which
    // also covers a reversed range such as 10/05 to 01/05.
    if (a == EstadoData::Invalida || b == EstadoData::Invalida
        || (a == EstadoData::Valida && b == EstadoData::Valida && f.fim < f.inicio)) {
        ui::showMessage(kDataInvalida);
        (a == EstadoData::Invalida ? ME_INI : ME_FIM)->setFocus();
        return;
    }
    // True when exactly one date box is empty: start filled and end empty gives true, and both
    // empty or both filled gives false.
    f.periodoParcial = (a == EstadoData::Vazia) != (b == EstadoData::Vazia);
    f.mov = sMov;
    f.status = sStatus;
    QVariantList valores;
    const QString sql = sqlRelatorioContas(f, &valores);
    // An empty query ends the search quietly, leaving the grid, totals and saved filter as they
    // were.
    if (sql.isEmpty())
        return;
    sSql = sql;
    // The listing comes in the query's order (by due date); only the order
    // chosen under "Organizar Por :" changes it, never one left by a print.
    contas.cds->setIndexFieldNames(QString());
    // A failed open returns before m_filtro is replaced, so Documento's per-supplier balances keep
    // using the last filter that worked.
    if (!abreComValores(contas.cds, sql, valores))
        return;
    m_filtro = f;
    // chkVencimento is left out because the cleared index already leaves the rows in due-date
    // order.
    for (QCheckBox *c : {chkEmissao, chkValor, chkFornecedor})
        if (c->isChecked())
            Organizar(c);
    // No rows: the totals are zeroed and the label goes back to its starting text instead of
    // keeping the previous search's sum.
    if (contas.cds->isEmpty()) {
        ui::showMessage(QStringLiteral("Nehum Registro Encontrado."));
        totais = TotaisRelatorio{};
        Label10->setText(kTotalInicial);
        return;
    }
    DBGrid1->setFocus();
    SomaTotal();
}

// Walks every row by position, whatever the current index, so the sum is the same under any order.
void TfrmRelatorioConPag::SomaTotal()
{
    ClientDataSet *cds = contas.cds;
    totais = TotaisRelatorio{};
    const int fp = cds->fieldByName(QStringLiteral("VL_PARCELA")).index();
    const int fg = cds->fieldByName(QStringLiteral("VL_PAGO")).index();
    for (int r = 0; r < cds->recordCount(); ++r) {
        // The parcel and paid columns are read with different precision arguments to decimalDe.
        totais.total += decimalDe(cds->rowValue(r, fp), 2);
        totais.pago += decimalDe(cds->rowValue(r, fg), 3);
    }
    // The balance still to pay; for example, parcels of 1500.00 with 500.00 paid give 1000.00.
    totais.geral = totais.total - totais.pago;
    Label10->setText(textoTotal(totais));
}

void TfrmRelatorioConPag::Organizar(QCheckBox *marcado)
{
    for (QCheckBox *c : {chkVencimento, chkEmissao, chkValor, chkFornecedor})
        if (c != marcado) {
            // The blocker stops the unchecking from emitting toggled, so Organizar is not
            // re-entered and only the ticked box's field takes effect.
            const QSignalBlocker b(c);
            c->setChecked(false);
        }
    // Due date is the fallback, used for chkVencimento and for any other pointer passed in.
    QString campo = QStringLiteral("DT_VENCIMENTO");
    if (marcado == chkEmissao)
        campo = QStringLiteral("DT_EMISSAO");
    else if (marcado == chkValor)
        campo = QStringLiteral("VL_PARCELA");
    else if (marcado == chkFornecedor)
        campo = QStringLiteral("FORNECEDOR");
    // With no open data only the boxes change; Localizar applies the chosen field after its next
    // open.
    if (contas.cds->active())
        contas.cds->setIndexFieldNames(campo);
}

tramel::report::Document TfrmRelatorioConPag::Documento(bool *agrupado)
{
    // No supplier chosen means the grouped layout; the flag is also returned to the caller through
    // agrupado when a pointer is given.
    const bool porFornecedor = cbFornecedor->currentIndex() < 0;
    if (agrupado)
        *agrupado = porFornecedor;
    // The grouped layout reads the rows by supplier; the list gets its own
    // order back once the document is built.
    const QString ordemDaLista = contas.cds->indexFieldNames();
    if (porFornecedor && contas.cds->active())
        contas.cds->setIndexFieldNames(QStringLiteral("ID_FORNECEDOR"));
    tramel::report::DataSetRows linhas(contas.cds);
    const QString cabecalho =
        QStringLiteral("Cliente : ") + edtCli->text().trimmed() + QStringLiteral(" - ") + lblCliente->text();
    const qint64 grupo = m_filtro.grupo;
    const QString mov = m_filtro.mov;
    // The balance callback copies group and movement from m_filtro, so it follows the last
    // successful search even if the combos have changed since. Label10's current text becomes the
    // report's total line.
    RelContasPagar rel(&linhas, porFornecedor, cabecalho, Label10->text(), [grupo, mov](qint64 fornecedor) {
        return abertoFornecedor(TDM::connectionName(), fornecedor, grupo, mov);
    });
    tramel::report::Document documento = rel.run().document;
    if (porFornecedor && contas.cds->active())
        contas.cds->setIndexFieldNames(ordemDaLista);
    return documento;
}

void TfrmRelatorioConPag::Imprimir()
{
    // Nothing is previewed until a search has opened the titles.
    if (!contas.cds->active())
        return;
    tramel::report::preview(Documento(), this, QStringLiteral("Relatório de Contas à Pagar"));
}
