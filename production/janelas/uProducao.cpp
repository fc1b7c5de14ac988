/*
 * Runs the production-note entry form on top of TfrmNotaBase: configProducao fixes the header and
 * item datasets, keys and tables, and the constructor builds the edits, grids, the payables chain
 * and the supplier, client and raw-material lookups. Header saves pass ValidaGravacao and item
 * saves pass ValidaItem, which also recomputes the item total; item deletion passes
 * PodeExcluirItem. Finalizing goes through VerificaFinalizar and FinalizaProducao, whose results
 * are turned into messages by one shared switch. The note's titles live in cdsContasPagar:
 * CarregaPagamentos reloads them for the current header row, and Somapagamentos fills L_SALDO and
 * SaldoPagamento from their summary.
 */
#include "production/janelas/uProducao.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "payables/PlanoParcelas.h"
#include "payables/janelas/uContasPagar.h"
#include "payables/janelas/uContasPagarComplementar.h"
#include "platform/core/Format.h"
#include "platform/dataset/Chain.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/FieldLink.h"
#include "production/NotaProducao.h"
#include "production/SaldoFios.h"

// Global handle to the open form; set by the constructor and cleared by the destructor only while
// it still points to that instance.
TfrmProducao *frmProducao = nullptr;

using namespace tramel::production;
using tramel::Decimal;
using tramel::dataset::ClientDataSet;
using tramel::widgets::DBEdit;
namespace ui = tramel::ui;
namespace pay = tramel::payables;
using namespace tramel::dataset::fd;

namespace {

// Built before the base constructor runs, since it is passed to it; the header and item datasets
// all come from DM.
ConfigNota configProducao()
{
    ConfigNota c;
    c.cabecalho.caption = QStringLiteral("PRODUÇÃO");
    c.cabecalho.titulo = QStringLiteral("ENTRADA DE NOTA FISCAL");
    c.cabecalho.cds = DM->cdsProducao;
    c.cabecalho.ds = DM->dsProducao;
    c.cabecalho.campoChave = QStringLiteral("ID_PRODUCAO");
    c.cabecalho.tabelaChave = QStringLiteral("TB_PRODUCAO");
    c.painelCabecalho = QStringLiteral("P_PRODUCAO");
    c.camposZerados = {QStringLiteral("QUANT"), QStringLiteral("VL_NOTA"), QStringLiteral("VL_POR_FORA"),
                       QStringLiteral("VL_TOTAL"), QStringLiteral("VL_TOTAL_NF"), QStringLiteral("VL_ACUMULADO")};
    c.cdsItem = DM->cdsItemProducao;
    c.dsItem = DM->dsItemProducao;
    c.campoChaveItem = QStringLiteral("ID_ITEM_PRODUCAO");
    c.tabelaItem = QStringLiteral("TB_ITEM_PRODUCAO");
    c.semItensFinalizar = QStringLiteral("Nenhum Item Lançado Para Este Lançamento. Impossivél Finalizar");
    return c;
}

// Only the chain's dataset is kept; the chain and its dataset are created with dono as owner.
ClientDataSet *lista(QObject *dono, const QString &nome, const QString &sql)
{
    auto c = tramel::dataset::makeChain(dono, TDM::connectionName(), nome, sql);
    return c.cds;
}

// Closing first makes open run the query again, so rows added since the last lookup show up; the
// result is that of open.
bool reabre(ClientDataSet *c)
{
    c->close();
    return c->open();
}

// Marks an empty required field; campoObrigatorio clears it again on every check.
const QString kAmarelo = QStringLiteral("background-color: yellow;");

} // namespace

TfrmProducao::TfrmProducao(QWidget *parent) : TfrmNotaBase(configProducao(), parent)
{
    setObjectName(QStringLiteral("frmProducao"));
    // Registered here so the global handle points to this instance for as long as it lives.
    frmProducao = this;

    edtCodigo = campo(QStringLiteral("Código"), QStringLiteral("ID_PRODUCAO"), QStringLiteral("edtCodigo"), true);
    edtCodFornecedor = campo(QStringLiteral("Código Forn"), QStringLiteral("ID_FORNCEDOR"), QStringLiteral("edtCodFornecedor"));
    edtFornecedor = campo(QStringLiteral("Nome Fornecedor"), QStringLiteral("FORNECEDOR"), QStringLiteral("edtFornecedor"), true);
    edtCodCliente = campo(QStringLiteral("Código Cliente"), QStringLiteral("ID_CLIENTE"), QStringLiteral("edtCodCliente"));
    edtCliente = campo(QStringLiteral("Nome Cliente"), QStringLiteral("CLIENTE"), QStringLiteral("edtCliente"), true);
    edtDtEmissao = campo(QStringLiteral("Data Emissão"), QStringLiteral("DT_EMISSAO"), QStringLiteral("edtDtEmissao"));
    edtNrNotaFiscal = campo(QStringLiteral("Nº Nota Fiscal"), QStringLiteral("NR_NOTA_FISCAL"), QStringLiteral("edtNrNotaFiscal"));
    edtCodMalharia = campo(QStringLiteral("Cód.Malharia"), QStringLiteral("ID_FORN_REM"), QStringLiteral("edtCodMalharia"));
    edtMalharia = campo(QStringLiteral("Malharia"), QStringLiteral("MALHARIA"), QStringLiteral("edtMalharia"), true);
    edtNrNfRemessa = campo(QStringLiteral("Nº NF Remessa"), QStringLiteral("NR_NF_REMESSA"), QStringLiteral("edtNrNfRemessa"));
    edtQuant = campo(QStringLiteral("Quant NF"), QStringLiteral("QUANT"), QStringLiteral("edtQuant"), true);
    edtVlNota = campo(QStringLiteral("Vl. Nota Fiscal"), QStringLiteral("VL_NOTA"), QStringLiteral("edtVlNota"), true);
    edtVlTotal = campo(QStringLiteral("Vl. Total"), QStringLiteral("VL_TOTAL"), QStringLiteral("edtVlTotal"), true);
    setPrimeiroCampo(edtCodFornecedor);

    edtCodMateria = campoItem(QStringLiteral("Cód. Mat-Prima"), QStringLiteral("ID_MATERIA_PRIMA"), QStringLiteral("edtCodMateria"));
    edtNomeMateria = campoItem(QStringLiteral("Matéria-Prima"), QStringLiteral("NOME_MATERIA"), QStringLiteral("edtNomeMateria"), true);
    // The name is filled by the raw-material lookup, so it is left out of the tab order, unlike
    // edtVlTotalItem below, which must take focus.
    edtNomeMateria->setFocusPolicy(Qt::NoFocus);
    edtQuantItem = campoItem(QStringLiteral("Quant"), QStringLiteral("QUANT_FATURADO"), QStringLiteral("edtQuantItem"));
    edtVlUnit = campoItem(QStringLiteral("Vl.Unit"), QStringLiteral("VL_UNIT"), QStringLiteral("edtVlUnit"));
    // Read-only but it takes the focus: leaving it saves the item.
    edtVlTotalItem = campoItem(QStringLiteral(" Total"), QStringLiteral("VL_TOTAL"), QStringLiteral("edtVlTotalItem"), true);
    setPrimeiroCampoItem(edtCodMateria);

    gridLancadas->setColumns({{QStringLiteral("DT_EMISSAO"), QStringLiteral("Data Emissão")},
                              {QStringLiteral("NR_NOTA_FISCAL"), QStringLiteral("Nº Nota Fiscal")},
                              {QStringLiteral("FORNECEDOR"), QStringLiteral("Fornecedor"), 30},
                              {QStringLiteral("CLIENTE"), QStringLiteral("Cliente"), 30},
                              {QStringLiteral("QUANT"), QStringLiteral("Quant NF")}});
    gridItens->setColumns({{QStringLiteral("ID_MATERIA_PRIMA"), QStringLiteral("Cód. Mat-Prima")},
                           {QStringLiteral("NOME_MATERIA"), QStringLiteral("Matéria-Prima"), 30},
                           {QStringLiteral("QUANT_FATURADO"), QStringLiteral("Quant")},
                           {QStringLiteral("VL_UNIT"), QStringLiteral("Vl. Unit")},
                           {QStringLiteral("VL_TOTAL"), QStringLiteral("Vl. Total")}});

    // The note's titles: its key, client and origin, "D" only.
    auto cp = tramel::dataset::makeChain(
        this, TDM::connectionName(), QStringLiteral("ContasPagar"),
        TDM::selectContasPagar(true, QStringLiteral("WHERE CP.ID_CLIENTE = :ID_CLIENTE AND CP.ID_PRODUCAO = :ID_PRODUCAO"
                                                    " AND CP.ORIGEM = 'TECELAGEM' AND CP.TP_MOV = 'D'")),
        TDM::camposContasPagar(QStringLiteral("###,###0.000")), {.tableName = QStringLiteral("TB_CONTAS_PAGAR")});
    // Both cds and ds are kept; CarregaPagamentos fills its ID_CLIENTE and ID_PRODUCAO parameters
    // and reopens it.
    cdsContasPagar = cp.cds;
    dsContasPagar = cp.ds;
    gridPagamentos->setDataSource(dsContasPagar);
    // The installment value column is drawn bold, navy on a pale blue background, so it stands
    // apart from the other payment columns.
    tramel::widgets::GridColumn parcela{QStringLiteral("VL_PARCELA"), QStringLiteral("Vl Parcela")};
    parcela.bold = true;
    parcela.foreground = QColor(0, 0, 128);
    parcela.background = QColor(0xF0, 0xF8, 0xFF);
    gridPagamentos->setColumns({{QStringLiteral("DT_EMISSAO"), QStringLiteral("Data Emissão")},
                                {QStringLiteral("DT_VENCIMENTO"), QStringLiteral("Data Vencimento")},
                                {QStringLiteral("QT_DIAS"), QStringLiteral("Qt Dias")},
                                {QStringLiteral("QT_PARCELA"), QStringLiteral("Qt Parc")},
                                {QStringLiteral("NR_DOC"), QStringLiteral("Nº Doc")},
                                parcela,
                                {QStringLiteral("NR_PARCELA"), QStringLiteral("Nº Parcela")},
                                {QStringLiteral("DESCRICAO_PAGAMENTO"), QStringLiteral("Forma Pagamento")}});

    // Both supplier lists read TB_FORNECEDOR and differ only in their ID_CATEGORIA filter, so they
    // share the NOME and ID_FORNECEDOR columns.
    cdsFornecedores = lista(this, QStringLiteral("Fornecedores"),
                            QStringLiteral("SELECT F.ID_FORNECEDOR, F.NOME FROM TB_FORNECEDOR F WHERE F.ID_CATEGORIA = 3 ORDER BY F.NOME"));
    cdsMalharias = lista(this, QStringLiteral("Malharias"),
                         QStringLiteral("SELECT F.ID_FORNECEDOR, F.NOME FROM TB_FORNECEDOR F WHERE F.ID_CATEGORIA = 1 ORDER BY F.NOME"));
    cdsClientes = lista(this, QStringLiteral("Clientes"),
                        QStringLiteral("SELECT C.ID_CLIENTE, C.R_SOCIAL FROM TB_CLIENTE C ORDER BY C.R_SOCIAL"));

    // One search serves both supplier lists, since both expose NOME and ID_FORNECEDOR; it takes
    // the list to search as its argument.
    auto pesquisaFornecedor = [](ClientDataSet *c) {
        return Pesquisa(c, {QStringLiteral("NOME"), QStringLiteral("ID_FORNECEDOR")},
                        {QStringLiteral("Nome do Fornecedor"), QStringLiteral("Código")}, {0, 0}, QString(), QString(),
                        QString(), QString(), QStringLiteral("Fornecedor"), QStringLiteral("Fornecedor"));
    };

    Lookup fornecedor;
    fornecedor.codigo = edtCodFornecedor;
    // The list is reopened on each use, so a supplier registered meanwhile can be found without
    // reopening the form.
    fornecedor.referencia = [this] { return cdsFornecedores; };
    fornecedor.abre = [this] { return reabre(cdsFornecedores); };
    fornecedor.chaveReferencia = QStringLiteral("ID_FORNECEDOR");
    // Each pair names a list column and the note column it fills: ID_FORNECEDOR goes to
    // ID_FORNCEDOR and NOME to FORNECEDOR.
    fornecedor.copias = {{QStringLiteral("ID_FORNECEDOR"), QStringLiteral("ID_FORNCEDOR")},
                         {QStringLiteral("NOME"), QStringLiteral("FORNECEDOR")}};
    fornecedor.linhasAviso = LinhasAtencaoNota(QStringLiteral("   Fornecedor Não Encontrado         "));
    fornecedor.pesquisa = [this, pesquisaFornecedor] { return pesquisaFornecedor(cdsFornecedores); };
    fornecedor.proximo = edtCodCliente;
    ligaLookup(fornecedor);

    Lookup cliente;
    cliente.codigo = edtCodCliente;
    cliente.referencia = [this] { return cdsClientes; };
    cliente.abre = [this] { return reabre(cdsClientes); };
    cliente.chaveReferencia = QStringLiteral("ID_CLIENTE");
    cliente.copias = {{QStringLiteral("ID_CLIENTE"), QStringLiteral("ID_CLIENTE")},
                      {QStringLiteral("R_SOCIAL"), QStringLiteral("CLIENTE")}};
    cliente.linhasAviso = LinhasAtencaoNota(QStringLiteral("   Cliente Não Encontrado         "));
    cliente.pesquisa = [this] {
        return Pesquisa(cdsClientes, {QStringLiteral("R_SOCIAL"), QStringLiteral("ID_CLIENTE")},
                        {QStringLiteral("Nome do Cliente"), QStringLiteral("Código")}, {0, 0}, QString(), QString(),
                        QString(), QString(), QStringLiteral("Cliente"), QStringLiteral("Cliente"));
    };
    cliente.proximo = edtDtEmissao;
    ligaLookup(cliente);

    Lookup malharia;
    malharia.codigo = edtCodMalharia;
    malharia.referencia = [this] { return cdsMalharias; };
    malharia.abre = [this] { return reabre(cdsMalharias); };
    malharia.chaveReferencia = QStringLiteral("ID_FORNECEDOR");
    malharia.copias = {{QStringLiteral("ID_FORNECEDOR"), QStringLiteral("ID_FORN_REM")},
                       {QStringLiteral("NOME"), QStringLiteral("MALHARIA")}};
    malharia.linhasAviso = LinhasAtencaoNota(QStringLiteral("   Malharia Não Encontrada           "));
    malharia.pesquisa = [this, pesquisaFornecedor] { return pesquisaFornecedor(cdsMalharias); };
    // Only this lookup sets pesquisaSeNaoAchar to false; the other three keep the Lookup's
    // default.
    malharia.pesquisaSeNaoAchar = false;
    malharia.proximo = edtNrNfRemessa;
    ligaLookup(malharia);

    Lookup materia;
    materia.codigo = edtCodMateria;
    materia.referencia = [] { return DM->cdsMatPrima; };
    // Resets the shared raw-material dataset to the query kept in its tramelSelectPadrao property
    // before opening, so it is read with that query whatever command text it was left with.
    materia.abre = [] {
        ClientDataSet *m = DM->cdsMatPrima;
        m->close();
        m->setCommandText(m->property("tramelSelectPadrao").toString());
        return m->open();
    };
    materia.chaveReferencia = QStringLiteral("ID_MATERIA");
    materia.copias = {{QStringLiteral("ID_MATERIA"), QStringLiteral("ID_MATERIA_PRIMA")},
                      {QStringLiteral("NOME_MATERIA"), QStringLiteral("NOME_MATERIA")}};
    materia.linhasAviso = LinhasAtencaoNota(QStringLiteral("   Código Não Encontrado             "));
    materia.pesquisa = [this] {
        TfrmPesquisaPadrao f(this);
        f.CDS = DM->cdsMatPrima;
        f.TB_PESQUISA = QStringLiteral("ItemNF");
        f.Tabela = QStringLiteral("TB_MATERIA_PRIMA MP");
        f.CampoBusca = QStringLiteral("MP.NOME_MATERIA");
        f.CampoBusca2 = QStringLiteral("MP.PERC_FIO");
        f.CampoBusca3 = QStringLiteral("MP.ID_MATERIA");
        f.CampoChave = QStringLiteral("MP.NOME_MATERIA");
        f.LegendaGrouBox = QStringLiteral("Consulta de Entrada Nota Fiscal");
        f.Sql = QStringLiteral(" SELECT  MP.ID_MATERIA, MP.NOME_MATERIA, MP.PERC_FIO, MP.ELASTANO ");
        f.setColuna(0, QStringLiteral("Nome da Matéria"), QStringLiteral("NOME_MATERIA"), 250);
        f.setColuna(1, QStringLiteral("Código"), QStringLiteral("ID_MATERIA"), 80);
        // A pick counts only when the dialog is accepted and the dataset holds rows.
        return ui::execModal(&f) == QDialog::Accepted && !DM->cdsMatPrima->isEmpty();
    };
    materia.proximo = edtQuantItem;
    ligaLookup(materia);

    // Leaving the shipment number saves the header; leaving the price
    // computes the item's total; leaving the total saves the item.
    aoSair(edtNrNfRemessa, [this] { return Salvar(); });
    aoSair(edtVlUnit, [this] { return calculaTotalItem(); });
    ligaSalvarItem(edtVlTotalItem);
}

TfrmProducao::~TfrmProducao()
{
    if (frmProducao == this)
        frmProducao = nullptr;
}

// Reads ID_PRODUCAO from the header's current row; ValidaGravacao does not call it while inserting
// and passes 0 in its place.
qint64 TfrmProducao::idNota() const
{
    return m_cfg.cds->fieldByName(QStringLiteral("ID_PRODUCAO")).asInteger();
}

// Multiplies quantity by unit price to two places, e.g. 12.000 × 2.50 gives 30.00 in VL_TOTAL;
// outside item editing it does nothing and returns true.
bool TfrmProducao::calculaTotalItem()
{
    ClientDataSet *i = cdsItem();
    if (!editandoItem())
        return true;
    const Decimal q = i->fieldByName(QStringLiteral("QUANT_FATURADO")).asDecimal();
    const Decimal u = i->fieldByName(QStringLiteral("VL_UNIT")).asDecimal();
    // VL_TOTAL is NUMERIC(18,2): a product it cannot hold is refused, never
    // let out as an overflow nor cut to fit.
    QString recusa;
    Decimal total;
    try {
        total = q.multiplied(u, 2);
        recusa = tramel::columnRefusal(total, 18, 2, QStringLiteral("Total"));
    } catch (const tramel::DecimalOverflow &) {
        recusa = QStringLiteral("O valor total do item é grande demais para o campo Total.");
    }
    // A refused total keeps focus on the unit price and returns false, which also stops ValidaItem
    // before the item is saved.
    if (!recusa.isEmpty()) {
        ui::showMessage(recusa);
        foca(edtVlUnit);
        return false;
    }
    // The edit is refreshed so the read-only total shows the value just written.
    i->fieldByName(QStringLiteral("VL_TOTAL")).setValue(QVariant::fromValue(total));
    edtVlTotalItem->refresh();
    return true;
}

// The highlight is cleared first, so a field filled since the last attempt loses its yellow; an
// edit with no field counts as filled, and only a null value fails.
bool TfrmProducao::campoObrigatorio(DBEdit *e, const QString &mensagem)
{
    e->setStyleSheet(QString());
    if (!e->field() || !e->field()->value().isNull())
        return true;
    ui::showMessage(mensagem);
    e->setStyleSheet(kAmarelo);
    foca(e);
    return false;
}

// Checks run cheapest first and stop at the first failure: required fields, number ranges,
// shipment versus note number, then the database lookup for a duplicate.
bool TfrmProducao::ValidaGravacao()
{
    // Required fields first: no statement runs with an empty one.
    if (!campoObrigatorio(edtCodFornecedor, QStringLiteral("Campo Fornecedor de Preenchimento Obrigatorio!"))
        || !campoObrigatorio(edtCodCliente, QStringLiteral("Campo Cliente de Preenchimento Obrigatorio!"))
        || !campoObrigatorio(edtNrNotaFiscal, QStringLiteral("Campo Nº Nota Fiscal de Preenchimento Obrigatorio!"))
        || !campoObrigatorio(edtCodMalharia, QStringLiteral("Campo Malharia de Preenchimento Obrigatorio!"))
        || !campoObrigatorio(edtNrNfRemessa, QStringLiteral("Campo Nº NF Remessa de Preenchimento Obrigatorio!")))
        return false;
    ClientDataSet *c = m_cfg.cds;
    // Read as 64-bit so a value past the INTEGER limit is seen and refused: 3000000000 fails the
    // check below.
    const qint64 nr = c->fieldByName(QStringLiteral("NR_NOTA_FISCAL")).asInteger();
    const qint64 remessa = c->fieldByName(QStringLiteral("NR_NF_REMESSA")).asInteger();
    // Numbers are INTEGER columns: a longer one is refused here, never by the database.
    constexpr qint64 kMaiorNumero = 2147483647;
    if (nr <= 0 || remessa <= 0 || nr > kMaiorNumero || remessa > kMaiorNumero) {
        ui::showMessage(QStringLiteral("Nº da Nota Fiscal Inválido."));
        foca(nr <= 0 ? edtNrNotaFiscal : edtNrNfRemessa);
        return false;
    }
    // For example note 1500 with shipment 1500 is refused.
    if (remessa == nr) {
        ui::showMessage(QStringLiteral("Nº Nota Fiscal Remessa não pode ser igual ao Nº da Nota Fiscal"));
        foca(edtNrNfRemessa);
        return false;
    }
    // While inserting, 0 is passed instead of the key, since ID_PRODUCAO is only read outside
    // Insert.
    const qint64 id = c->state() == ClientDataSet::State::Insert ? 0 : idNota();
    if (NotaJaLancada(TDM::connectionName(), nr, c->fieldByName(QStringLiteral("ID_FORNCEDOR")).asInteger(), id)) {
        ui::showMessage(QStringLiteral("Nº Nota Fiscal Já Lançada Para Esse Fornecedor "));
        foca(edtNrNotaFiscal);
        return false;
    }
    return true;
}

// Opens the search dialog over DM->cdsProducao, searching by supplier name, client name or note
// number; the titles are reloaded afterwards whether or not a note was chosen.
void TfrmProducao::ExecutaPesquisa()
{
    TfrmPesquisaPadrao f(this);
    f.CDS = DM->cdsProducao;
    f.TB_PESQUISA = QStringLiteral("Producao");
    f.Tabela = QStringLiteral("TB_PRODUCAO P");
    f.CampoBusca = QStringLiteral("F.NOME");
    f.CampoBusca2 = QStringLiteral("C.R_SOCIAL");
    f.CampoBusca3 = QStringLiteral("P.NR_NOTA_FISCAL");
    f.CampoChave = QStringLiteral("F.NOME");
    f.LegendaGrouBox = QStringLiteral("Consulta de Entrada Nota Fiscal");
    f.Sql = QStringLiteral(" SELECT P.ID_PRODUCAO, P.ID_FORNCEDOR, P.ID_CLIENTE, P.DT_EMISSAO, P.NR_NOTA_FISCAL, P.QUANT, "
                           " P.STATUS, P.VL_NOTA, P.VL_POR_FORA, P.VL_TOTAL, P.ID_FORN_REM, P.NR_NF_REMESSA, P.VL_TOTAL_NF,"
                           " P.VL_ACUMULADO,  F.NOME AS FORNECEDOR, C.R_SOCIAL AS CLIENTE, FF.NOME AS MALHARIA ");
    f.setColuna(0, QStringLiteral("Fornecedor"), QStringLiteral("FORNECEDOR"), 200);
    f.setColuna(1, QStringLiteral("Cliente"), QStringLiteral("CLIENTE"), 210);
    f.setColuna(2, QStringLiteral("Nota Fiscal"), QStringLiteral("NR_NOTA_FISCAL"), 80);
    ui::execModal(&f);
    // The chosen note's items and titles.
    RecarregaPagamentos();
}

// Sets the item's VL_UNIT_REAL and VL_TOTAL_REAL to 0; neither column has an edit on this form.
void TfrmProducao::ValoresPadraoItem()
{
    ClientDataSet *i = cdsItem();
    i->fieldByName(QStringLiteral("VL_UNIT_REAL")).setValue(QVariant(0));
    i->fieldByName(QStringLiteral("VL_TOTAL_REAL")).setValue(QVariant(0));
}

// Checks in order raw material, quantity and price, then recomputes the total, and only for an
// edited row asks whether the yarn item may change.
bool TfrmProducao::ValidaItem()
{
    ClientDataSet *i = cdsItem();
    if (i->fieldByName(QStringLiteral("ID_MATERIA_PRIMA")).value().isNull()) {
        ui::showMessage(QStringLiteral("Favor Informar a Matéria-Prima."));
        foca(edtCodMateria);
        return false;
    }
    // Quantity must be above zero: 0.000 is refused and 0.001 passes.
    if (i->fieldByName(QStringLiteral("QUANT_FATURADO")).asDecimal() <= Decimal(0, 3)) {
        ui::showMessage(QStringLiteral("Favor Informar a Quantidade."));
        foca(edtQuantItem);
        return false;
    }
    // Unit price may be zero but not negative.
    if (i->fieldByName(QStringLiteral("VL_UNIT")).asDecimal() < Decimal(0, 2)) {
        ui::showMessage(QStringLiteral("Valor Unitário Inválido."));
        foca(edtVlUnit);
        return false;
    }
    if (!calculaTotalItem())
        return false;
    if (i->state() == ClientDataSet::State::Edit) {
        // A yarn item knitting or break notes draw on keeps its raw material
        // and at least the kilograms taken (the database refuses it too,
        // should another seat consume meanwhile).
        const QString recusa = RecusaAlteracaoItemFio(TDM::connectionName(),
                                                      i->fieldByName(QStringLiteral("ID_ITEM_PRODUCAO")).asInteger(),
                                                      i->fieldByName(QStringLiteral("QUANT_FATURADO")).asDecimal(),
                                                      i->fieldByName(QStringLiteral("ID_MATERIA_PRIMA")).asInteger());
        if (!recusa.isEmpty()) {
            AvisoAtencaoNota(recusa);
            foca(edtQuantItem);
            return false;
        }
    }
    return true;
}

// Any title loaded for the note blocks deletion; TemPagamentos reports false while cdsContasPagar
// is closed, so the check relies on CarregaPagamentos having run.
bool TfrmProducao::PodeExcluirItem()
{
    if (TemPagamentos()) {
        ui::showMessage(QStringLiteral("Impossível Excluir Registro(s). Existe(m) Pagamento(s) Vindulado(s)."));
        return false;
    }
    const QString recusa = RecusaExclusaoItemFio(TDM::connectionName(),
                                                 cdsItem()->fieldByName(QStringLiteral("ID_ITEM_PRODUCAO")).asInteger());
    if (!recusa.isEmpty()) {
        AvisoAtencaoNota(recusa);
        return false;
    }
    return true;
}

// The header totals are summed by SomaTotalProducao from the note's key.
bool TfrmProducao::SomaTotal()
{
    return SomaTotalProducao(TDM::connectionName(), idNota());
}

namespace {
// Turns a finalization result into its message; only Ok returns true, and every other case shows
// one message and returns false.
bool mostraFinalizacao(Finalizacao f)
{
    switch (f) {
    case Finalizacao::Ok: return true;
    case Finalizacao::SemItens: ui::showMessage(textos::kFinalizarSemItens); break;
    case Finalizacao::SemPagamentos: ui::showMessage(textos::kFinalizarSemPagamentos); break;
    case Finalizacao::PagamentosMenor: ui::showMessage(textos::kFinalizarMenor); break;
    case Finalizacao::Erro: ui::showMessage(tramel::registrations::textos::kFalhaGravar); break;
    }
    return false;
}
} // namespace

// The balance is redrawn whatever the outcome, so the label matches the titles the check just
// looked at.
bool TfrmProducao::ValidacoesFinalizar()
{
    const bool ok = mostraFinalizacao(VerificaFinalizar(TDM::connectionName(), idNota()));
    Somapagamentos();
    return ok;
}

bool TfrmProducao::GravaFinalizacao()
{
    return mostraFinalizacao(FinalizaProducao(TDM::connectionName(), idNota()));
}

// Gathers the note's keys, numbers and date for the payables window, with the note value rescaled
// to two places, plus label and text pairs for that window's header.
void TfrmProducao::AbrePagamentos()
{
    ClientDataSet *c = m_cfg.cds;
    pay::AberturaContasPagar a;
    a.nota.origem = pay::Origem::Tecelagem;
    a.nota.idNota = idNota();
    a.nota.idCliente = c->fieldByName(QStringLiteral("ID_CLIENTE")).asInteger();
    a.nota.idFornecedor = c->fieldByName(QStringLiteral("ID_FORNCEDOR")).asInteger();
    a.nota.idFornRem = c->fieldByName(QStringLiteral("ID_FORN_REM")).asInteger();
    a.nota.dtEmissao = c->fieldByName(QStringLiteral("DT_EMISSAO")).asDate();
    a.nota.nrNotaFiscal = c->fieldByName(QStringLiteral("NR_NOTA_FISCAL")).asInteger();
    a.nota.nrNfRemessa = c->fieldByName(QStringLiteral("NR_NF_REMESSA")).asInteger();
    a.nota.vlNota = c->fieldByName(QStringLiteral("VL_NOTA")).asDecimal().rescaled(2);
    auto texto = [c](const char *campo) { return c->fieldByName(QString::fromLatin1(campo)).asString(); };
    a.cabecalho = {{QStringLiteral("Código Forn"), texto("ID_FORNCEDOR")},
                   {QStringLiteral("Nome Fornecedor"), texto("FORNECEDOR")},
                   {QStringLiteral("Código Cliente"), texto("ID_CLIENTE")},
                   {QStringLiteral("Nome Cliente"), texto("CLIENTE")},
                   {QStringLiteral("Data Emissão"), texto("DT_EMISSAO")},
                   {QStringLiteral("Nº Nota Fiscal"), texto("NR_NOTA_FISCAL")},
                   {QStringLiteral("Vl. Nota Fiscal"), tramel::formatFloat(QStringLiteral("###,###0.00"), a.nota.vlNota)},
                   {QStringLiteral("Nº NF Remessa"), texto("NR_NF_REMESSA")},
                   {QStringLiteral("Cód.Malharia"), texto("ID_FORN_REM")},
                   {QStringLiteral("Malharia"), texto("MALHARIA")}};
    // F4: the complementary payables of the note.
    const qint64 idNota = a.nota.idNota;
    a.aoF4 = [this, idNota] { pay::AbreComplementar(this, pay::MembroComplementar::Producao, idNota); };
    pay::AbreContasPagar(this, a);
}

// The list is closed first, so with no note loaded it stays closed and the balance is redrawn for
// an empty note.
void TfrmProducao::CarregaPagamentos()
{
    ClientDataSet *c = m_cfg.cds;
    cdsContasPagar->close();
    if (!notaCarregada()) {
        Somapagamentos();
        return;
    }
    // The client and note key of the header's current row fill the query's two parameters before
    // it is opened.
    cdsContasPagar->paramByName(QStringLiteral("ID_CLIENTE")).setValue(c->fieldByName(QStringLiteral("ID_CLIENTE")).value());
    cdsContasPagar->paramByName(QStringLiteral("ID_PRODUCAO")).setValue(idNota());
    cdsContasPagar->open();
    Somapagamentos();
}

bool TfrmProducao::TemPagamentos() const
{
    return cdsContasPagar->active() && !cdsContasPagar->isEmpty();
}

// Without the label nothing is updated; the summary is only read when a note is loaded.
void TfrmProducao::Somapagamentos()
{
    if (!L_SALDO)
        return;
    pay::ResumoParcelas r;
    pay::NotaPagavel nota;
    if (notaCarregada()) {
        ClientDataSet *c = m_cfg.cds;
        nota.origem = pay::Origem::Tecelagem;
        nota.idNota = idNota();
        nota.idCliente = c->fieldByName(QStringLiteral("ID_CLIENTE")).asInteger();
        nota.vlNota = c->fieldByName(QStringLiteral("VL_NOTA")).asDecimal();
        pay::Resumo(TDM::connectionName(), nota, &r);
    }
    // With no installments the label shows zero and the balance is reset to 0.00.
    if (r.quantidade == 0) {
        L_SALDO->setText(QStringLiteral("Total R$ 0,00"));
        SaldoPagamento = Decimal(0, 2);
        return;
    }
    L_SALDO->setText(QStringLiteral("Total R$ ") + tramel::formatFloat(QStringLiteral("###,###0.00"), r.soma));
    SaldoPagamento = r.saldo;
    QString cor;
    // Negative balance shows red; note value above the installment sum, e.g. 1000.00 against
    // 600.00, shows amber; equal shows green; a sum above the note value leaves the style as it
    // was.
    if (SaldoPagamento < Decimal(0, 2))
        cor = QStringLiteral("red");
    else if (nota.vlNota > r.soma)
        cor = QStringLiteral("rgb(243, 219, 163)");
    else if (nota.vlNota == r.soma)
        cor = QStringLiteral("green");
    if (!cor.isEmpty())
        L_SALDO->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(cor));
}
