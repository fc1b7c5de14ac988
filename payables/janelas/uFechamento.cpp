/*
 * Takes a group code, a dye house and a period, asks calculaFechamento for the closing, and fills
 * four read-only grids and a set of hidden labels from the result. Localizar checks its inputs in
 * a fixed order and stops at the first one that is missing or wrong. A successful calculation
 * replaces `fechamento` and calls preenche; a failed one resets `fechamento` to an empty
 * Fechamento. The print button stays disabled until preenche finds rows in at least one grid, and
 * limpa disables it again. Documento builds the report from the stored `fechamento` and the row
 * current in the yarn grid, so a print shows the last search, not the fields as they are now
 * typed.
 */
#include "payables/janelas/uFechamento.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "payables/janelas/JanelaContas.h"
#include "payables/RelFechamento.h"
#include "platform/core/Format.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/PreviewDialog.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/Panels.h"

// Set by the constructor and cleared by the destructor only while it still points at that
// instance, so destroying an older window never clears a newer one.
TfrmFechamento *frmFechamento = nullptr;

using namespace tramel::payables;
using tramel::Decimal;
using tramel::formatDate;
using tramel::formatFloat;
namespace ui = tramel::ui;
namespace w = tramel::widgets;

namespace {

// The money mask used by moeda; quantities go through kg, which shows three decimals instead of
// two.
const QString kMoeda = QStringLiteral("###,###0.00");

// Every grid built here is read-only, selects whole rows one at a time, has no row header and one
// column per title; it starts with no rows, and linhaGrade appends them.
QTableWidget *novaGrade(QWidget *pai, const QString &nome, const QStringList &titulos)
{
    auto *t = new QTableWidget(0, int(titulos.size()), pai);
    t->setObjectName(nome);
    t->setHorizontalHeaderLabels(titulos);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    return t;
}

// Appends one row at the bottom and fills it left to right from column 0, one new item per string.
void linhaGrade(QTableWidget *t, const QStringList &celulas)
{
    const int r = t->rowCount();
    t->insertRow(r);
    for (int c = 0; c < celulas.size(); ++c)
        t->setItem(r, c, new QTableWidgetItem(celulas.at(c)));
}

QString kg(const Decimal &d) { return formatFloat(QStringLiteral("###,###0.000"), d); }
QString moeda(const Decimal &d) { return formatFloat(kMoeda, d); }

} // namespace

TfrmFechamento::TfrmFechamento(QWidget *parent) : TfrmFiltroGrupo(parent)
{
    setObjectName(QStringLiteral("frmFechamento"));
    setWindowTitle(QStringLiteral("Relatório de Fechamento"));
    frmFechamento = this;
    // Dye houses are the suppliers of category 2, sorted by name; this chain's dataset is handed
    // to montaFiltro to feed cbTinturaria.
    fornecedor = tramel::dataset::makeChain(this, TDM::connectionName(), QStringLiteral("FornecedorFechamento"),
                                            QStringLiteral("SELECT F.ID_FORNECEDOR, F.NOME FROM TB_FORNECEDOR F"
                                                           " WHERE F.ID_CATEGORIA = 2 ORDER BY F.NOME"));

    auto *v = new QVBoxLayout(this);
    ConfigFiltroGrupo cf;
    cf.rotuloGrupo = QStringLiteral("Grupo.Cli");
    cf.textoNome = QStringLiteral("Grupo Cliente");
    cf.rotuloFornecedor = QStringLiteral("Tinturaria");
    cf.nomeLista = QStringLiteral("cbTinturaria");
    cf.colunaBotoes = 6;
    QGridLayout *filtro = montaFiltro(cf, fornecedor.cds, &cbTinturaria, nullptr,
                                      [this] { edtCliExit(); }, [this] { Localizar(); }, [this] { Imprimir(); });
    // Printing stays off until a search finds rows; the achou helper in preenche turns it on.
    BB_IMPRIMIR->setEnabled(false);
    ME_INI = novaCaixaData(this, QStringLiteral("ME_INI"));
    ME_FIM = novaCaixaData(this, QStringLiteral("ME_FIM"));
    // the period comes between the drop-down and the buttons
    setTabOrder(cbTinturaria, ME_INI);
    setTabOrder(ME_INI, ME_FIM);
    setTabOrder(ME_FIM, BB_LOCALIZAR);
    // The period row goes into row 2 of the grid that montaFiltro returned, below the group and
    // dye-house rows.
    QGridLayout *g = filtro;
    g->addWidget(new QLabel(QStringLiteral("Período de:"), this), 2, 0);
    g->addWidget(ME_INI, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("A"), this), 2, 2);
    g->addWidget(ME_FIM, 2, 3);
    v->addLayout(g);

    auto *custos = new QLabel(QStringLiteral("Custos"), this);
    custos->setObjectName(QStringLiteral("lblCustos"));
    v->addWidget(custos);
    grdServicos = novaGrade(this, QStringLiteral("grdServicos"),
                            {QStringLiteral("Valor"), QStringLiteral("Serviço"), QStringLiteral("Quant"),
                             QStringLiteral("Total"), QStringLiteral("Custo")});
    v->addWidget(grdServicos, 1);
    grdNotas = novaGrade(this, QStringLiteral("grdNotas"),
                         {QStringLiteral("Nº Nota Fiscal"), QStringLiteral("Data Emissão"), QStringLiteral("Cliente"),
                          QStringLiteral("Fornecedor"), QStringLiteral("Matéria-Prima"), QStringLiteral("Quant."),
                          QStringLiteral("Valor Unit"), QStringLiteral("Vl Total")});
    v->addWidget(grdNotas, 1);
    v->addWidget(new QLabel(QStringLiteral("Relação de Faturamentos"), this));
    grdFaturamento = novaGrade(this, QStringLiteral("grdFaturamento"),
                               {QString(), QStringLiteral("Fornecedor"), QStringLiteral("Nº Nota Fiscal"),
                                QStringLiteral("Data Emissão"), QStringLiteral("Valor Nota")});
    v->addWidget(grdFaturamento, 1);
    v->addWidget(new QLabel(QStringLiteral("Notas de Quebra"), this));
    grdNotaQuebra = novaGrade(this, QStringLiteral("grdNotaQuebra"),
                              {QString(), QStringLiteral("Fornecedor"), QStringLiteral("Nº Nota Fiscal"),
                               QStringLiteral("Data Emissão"), QStringLiteral("Valor Nota")});
    v->addWidget(grdNotaQuebra, 1);

    // The intermediate figures, kept out of sight.
    auto oculto = [this](const char *nome) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nome));
        l->hide();
        return l;
    };
    // The figures are kept as formatted text; limpa empties them before each search, and preenche
    // and Documento fill them.
    L_DIAS = oculto("L_DIAS");
    L_CUSTO = oculto("L_CUSTO");
    L_CUSTO_TOTAL = oculto("L_CUSTO_TOTAL");
    L_COMPRA_MATERIA = oculto("L_COMPRA_MATERIA");
    L_COMPRA_MATERIA_TOTAL = oculto("L_COMPRA_MATERIA_TOTAL");
    L_SALDO = oculto("L_SALDO");
    L_PERCENTUAL = oculto("L_PERCENTUAL");

    w::installEnterMovesFocus(this);
    resize(1000, 720);
}

TfrmFechamento::~TfrmFechamento()
{
    if (frmFechamento == this)
        frmFechamento = nullptr;
}

void TfrmFechamento::edtCliExit()
{
    // Focus moves on to the dye house only when saiGrupo returns true.
    if (saiGrupo(edtCli, lblCliente))
        cbTinturaria->setFocus();
}

void TfrmFechamento::limpa()
{
    // Runs before every calculation, so a failed or empty search leaves no rows or figures from
    // the previous one.
    for (QTableWidget *t : {grdNotas, grdServicos, grdFaturamento, grdNotaQuebra})
        t->setRowCount(0);
    for (QLabel *l : {L_DIAS, L_CUSTO, L_CUSTO_TOTAL, L_COMPRA_MATERIA, L_COMPRA_MATERIA_TOTAL, L_SALDO, L_PERCENTUAL})
        l->clear();
    BB_IMPRIMIR->setEnabled(false);
}

void TfrmFechamento::Localizar()
{
    FiltroFechamento f;
    bool ok = true;
    // When ok comes back false the text is not a plain code; edtCliExit then deals with it instead
    // of the checks below.
    f.grupo = codigoDigitado(edtCli->text(), &ok);
    if (!ok) {
        edtCliExit(); // a code with letters: not found, and the group search
        return;
    }
    // A group code read as 0 is treated as no group given.
    if (f.grupo == 0) {
        ui::showMessage(QStringLiteral("Favor Informar o Grupo Cliente."));
        marcaFaltando(edtCli);
        return;
    }
    // The code as typed must be a group (it may not have been looked up yet).
    if (!localizaGrupo(edtCli, lblCliente, kGrupoClienteNaoEncontrado, QStringLiteral("Grupo Cliente")))
        return;
    // Read again after localizaGrupo, so the code used is whatever edtCli holds once the lookup is
    // done.
    f.grupo = codigoDigitado(edtCli->text());
    // A dye house must be selected and have a name; its id comes from the item's data, not its
    // text.
    if (cbTinturaria->currentIndex() < 0 || cbTinturaria->currentText().isEmpty()) {
        ui::showMessage(QStringLiteral("Favor Informar a Tinturaria."));
        marcaFaltando(cbTinturaria);
        return;
    }
    f.tinturaria = cbTinturaria->currentData().toLongLong();
    // Both dates are read before either is judged, so an empty date wins over an invalid one: an
    // empty start with an impossible end gives the period message.
    const EstadoData a = leData(ME_INI, &f.inicio);
    const EstadoData b = leData(ME_FIM, &f.fim);
    if (a == EstadoData::Vazia || b == EstadoData::Vazia) {
        ui::showMessage(QStringLiteral("Favor Informar um Período"));
        ME_INI->setFocus();
        return;
    }
    // A reversed period counts as invalid; since both dates are then valid, focus goes to ME_FIM.
    if (a == EstadoData::Invalida || b == EstadoData::Invalida || f.fim < f.inicio) {
        ui::showMessage(kDataInvalida);
        (a == EstadoData::Invalida ? ME_INI : ME_FIM)->setFocus();
        return;
    }
    limpa();
    QString erro;
    Fechamento r;
    // On failure `fechamento` is emptied so Documento cannot print results from an earlier search;
    // limpa has already emptied the grids.
    if (!calculaFechamento(TDM::connectionName(), f, &r, &erro)) {
        fechamento = Fechamento{};
        ui::showError(erro);
        return;
    }
    fechamento = r;
    preenche();
}

void TfrmFechamento::preenche()
{
    const Fechamento &r = fechamento;
    QWidget *foco = nullptr;
    // Called for each non-empty section: it enables printing and selects the first cell, and the
    // first non-empty grid in the order notes, services, billing, break notes gets the focus at
    // the end.
    auto achou = [&](QTableWidget *t) {
        BB_IMPRIMIR->setEnabled(true);
        t->setCurrentCell(0, 0);
        if (!foco)
            foco = t;
    };

    // Each empty section shows its own message, so a search with no data at all shows four
    // messages one after another.
    if (r.fios.isEmpty()) {
        ui::showMessage(QStringLiteral("Nenhum Registro de Fio Encontrado."));
    } else {
        for (const ItemFio &i : r.fios)
            linhaGrade(grdNotas, {QString::number(i.nrNotaFiscal), formatDate(i.dtEmissao), i.cliente, i.fornecedor,
                                  i.materia, kg(i.quantFaturado), moeda(i.vlUnit), moeda(i.vlTotal)});
        L_COMPRA_MATERIA->setText(moeda(r.custoMateria));
        L_COMPRA_MATERIA_TOTAL->setText(moeda(r.compraMateriaTotal));
        achou(grdNotas);
    }

    if (r.servicos.isEmpty()) {
        ui::showMessage(QStringLiteral("Nenhum Registro de Serviços Encontrado."));
    } else {
        for (const Servico &s : r.servicos)
            linhaGrade(grdServicos, {formatFloat(QStringLiteral("###,###0.0000"), s.valor), s.descricao, kg(s.quant),
                                     moeda(s.total), s.custo ? moeda(*s.custo) : QString()});
        L_CUSTO_TOTAL->setText(formatFloat(QStringLiteral("#,0.00"), r.total));
        L_CUSTO->setText(formatFloat(QStringLiteral("#,0.00"), r.totalMateria));
        L_SALDO->setText(moeda(r.retornado));
        achou(grdServicos);
    }

    if (r.faturamento.isEmpty()) {
        ui::showMessage(QStringLiteral("Nenhum Registro de Faturamento Encontrado."));
    } else {
        for (const NotaLista &n : r.faturamento)
            linhaGrade(grdFaturamento, {n.tipo, n.fornecedor, QString::number(n.nrNota), formatDate(n.dtEmissao),
                                        moeda(n.vlNota)});
        achou(grdFaturamento);
    }

    if (r.notasQuebra.isEmpty()) {
        ui::showMessage(QStringLiteral("Nenhum Registro de Nota de Quebra Encontrado."));
    } else {
        for (const NotaLista &n : r.notasQuebra)
            linhaGrade(grdNotaQuebra, {n.tipo, n.fornecedor, QString::number(n.nrNota), formatDate(n.dtEmissao),
                                       moeda(n.vlNota)});
        achou(grdNotaQuebra);
    }
    // The lead time and the percentage are set only when the result has them; otherwise they stay
    // empty from limpa.
    if (r.leadTime)
        L_DIAS->setText(QString::number(*r.leadTime));
    // The percentage shown after a search is for the first yarn line; Documento recomputes it for
    // the row chosen when printing.
    if (const auto p = r.percentualRetorno(0))
        L_PERCENTUAL->setText(moeda(*p));
    if (foco)
        foco->setFocus();
}

tramel::report::Document TfrmFechamento::Documento()
{
    // -1 when the yarn grid is empty; otherwise the current row, or 0 when no row is current (e.g.
    // three rows and none selected gives 0).
    const int fio = grdNotas->rowCount() > 0 ? qMax(0, grdNotas->currentRow()) : -1;
    // Updates the hidden percentage so it matches the yarn line the report is built for.
    if (const auto p = fechamento.percentualRetorno(fio))
        L_PERCENTUAL->setText(moeda(*p));
    RelFechamento rel(fechamento, fio);
    return rel.run().document;
}

void TfrmFechamento::Imprimir()
{
    tramel::report::preview(Documento(), this, QStringLiteral("Relatório de Fechamento"));
}
