/*
 * Runs the knitting-mill note entry window, and with the quebra flag the yarn break note window,
 * on top of TfrmNotaBase, which gets its datasets and titles from configRemessa. The header goes
 * through lookups and exit checks. An item takes its article (SaiArtigo or PesquisaArtigo), then
 * ListaSaldos fills the yarn balance panel and ConfirmaFio copies the chosen row into the item and
 * sets SaldoDisponivel. SaiQuant and SaiVlUnit check the typed values, and SalvaItem writes the
 * item through GravaItemRemessa and reloads the note. SaldoDisponivel, m_artigoLista,
 * m_codigoConfirmado and the panel's visibility are shared by these steps, and fechaSaldos resets
 * them whenever item editing ends. Mill notes also load their payables (CarregaPagamentos), which
 * ValidacoesFinalizar requires to cover the note value.
 */
#include "production/janelas/uRemessaProducao.h"

#include <QApplication>

#include <QColor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

#include "data/chains/Remessa.h"
#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "payables/PlanoParcelas.h"
#include "payables/janelas/uContasPagar.h"
#include "payables/janelas/uContasPagarComplementar.h"
#include "platform/core/Format.h"
#include "platform/dataset/Chain.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/FieldLink.h"
#include "platform/widgets/Panels.h"
#include "production/PrecoServico.h"
#include "production/SaldoFios.h"

namespace tramel::production {

// Points only to the mill (non-break) window. The constructor sets it and the destructor clears
// it, so a break window never takes its place.
TfrmRemessaProducao *frmRemessaProducao = nullptr;

using tramel::dataset::ClientDataSet;
using tramel::registrations::AvisoAtencao;
using namespace tramel::dataset::fd;
namespace tn = textosMalharia;
namespace ui = tramel::ui;

namespace {

// Texts shown when a typed code has no match: the first three are the naoEncontrado of the
// supplier and client lookups, the last is used by SaiArtigo.
const QString kFornecedorNaoEncontrado = QStringLiteral("   Fornecedor Não Encontrado         ");
const QString kClienteNaoEncontrado = QStringLiteral("   Cliente Não Encontrado         ");
const QString kTinturariaNaoEncontrada = QStringLiteral("   Tituraria Não Encontrada          ");
const QString kCodigoNaoEncontrado = QStringLiteral("   Código Não Encontrado             ");

// Both kinds of note share the key ID_REMESSA and the table TB_REMESSA_PRODUCAO. quebra only picks
// the "Quebra"/"ItemQuebra" chains instead of "RemessaProducao"/"ItemRemessa", plus the titles and
// tab names. ValoresPadraoNota tells the two kinds apart by setting NF_QUEBRA.
ConfigNota configRemessa(bool quebra)
{
    ConfigNota n;
    tramel::registrations::ConfigCadastro &c = n.cabecalho;
    c.caption = QStringLiteral("PRODUÇÃO");
    c.titulo = quebra ? QStringLiteral("NOTA FISCAL DE QUEBRA") : QStringLiteral("ENTRADA NOTA FISCAL MALHARIA");
    c.cds = quebra ? DM->chain(QStringLiteral("Quebra")).cds : DM->chain(QStringLiteral("RemessaProducao")).cds;
    c.ds = quebra ? DM->chain(QStringLiteral("Quebra")).ds : DM->chain(QStringLiteral("RemessaProducao")).ds;
    c.campoChave = QStringLiteral("ID_REMESSA");
    c.campoTitulo = QStringLiteral("NR_NOTA_FISCAL");
    c.tabelaChave = QStringLiteral("TB_REMESSA_PRODUCAO");
    n.camposZerados = {QStringLiteral("QUANT_NF"),    QStringLiteral("QUANT_FATURADO"), QStringLiteral("QUANT_SALDO"),
                       QStringLiteral("VL_NOTA"),     QStringLiteral("VL_POR_FORA"),    QStringLiteral("VL_TOTAL_NF"),
                       QStringLiteral("TOTAL_ROLOS")};
    // The item chain follows the same flag, so the item grid and boxes built in montaItens bind to
    // break items or mill items accordingly.
    const auto &itens = DM->chain(quebra ? QStringLiteral("ItemQuebra") : QStringLiteral("ItemRemessa"));
    n.cdsItem = itens.cds;
    n.dsItem = itens.ds;
    n.campoChaveItem = QStringLiteral("ID_ITEM_REMESSA");
    n.tabelaItem = QStringLiteral("TB_ITEM_REMESSA_PRODUCAO");
    n.tituloItens = quebra ? QStringLiteral("ITENS DA NOTA FISCAL") : QStringLiteral("Artigos");
    n.abaItens = quebra ? QStringLiteral("Itens") : QStringLiteral("Artigos");
    // A break note gets an empty payables tab name; montaPagar is never called for it, so it has
    // no payables chain either.
    n.abaPagamentos = quebra ? QString() : QStringLiteral("Contas a Pagar");
    // A break note says it has no items before anything else.
    if (quebra)
        n.semItensFinalizar = textosMalharia::kFinalizarSemItens;
    return n;
}

// A typed whole number (a note number, a code): digits only, at most 9 of them.
bool inteiroValido(const QVariant &v)
{
    // An empty value passes here. Whether a field must be filled is checked separately in
    // ValidaGravacao's required list.
    if (!v.isValid() || v.isNull())
        return true;
    bool ok = false;
    // Works on the text, so " 123 " is accepted as 123, while "12a" or "1,5" fail the conversion
    // and are refused.
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    // Example: 999999999 passes, while 1000000000 and -5 are refused. Only non-negative numbers of
    // up to nine digits fit.
    return ok && n >= 0 && n <= 999999999;
}

} // namespace

// With no flag, the window is a mill entry note.
TfrmRemessaProducao::TfrmRemessaProducao(QWidget *parent) : TfrmRemessaProducao(false, parent) {}

TfrmRemessaProducao::TfrmRemessaProducao(bool quebra, QWidget *parent)
    : TfrmNotaBase(configRemessa(quebra), parent), m_quebra(quebra)
{
    // The object name is what distinguishes the two kinds of window built from this class.
    setObjectName(quebra ? QStringLiteral("frmQuebraFio") : QStringLiteral("frmRemessaProducao"));
    if (!quebra)
        frmRemessaProducao = this;
    // monta creates P_SALDO_FIOS and cdsSaldoFios, which fechaSaldos touches. They must exist
    // before any item state change can reach the handler below.
    monta();
    // The item leaving edit (saved, cancelled, refused) takes the balance
    // list and the chosen yarn with it; an alteration may take back what the
    // item itself holds of its yarn.
    connect(cdsItem(), &ClientDataSet::stateChanged, this, [this] {
        // Every way out of item editing goes through fechaSaldos, so a stale list or balance never
        // carries over to the next item.
        if (!editandoItem()) {
            fechaSaldos();
        } else if (cdsItem()->state() == ClientDataSet::State::Edit) {
            ClientDataSet *i = cdsItem();
            // Seeding these from the stored row makes SaiArtigo return at once when the code box
            // is left unchanged, instead of listing balances again and clearing ID_PRODUCAO.
            m_artigoLista = i->fieldByName(QStringLiteral("ID_ARTIGO")).asInteger();
            m_codigoConfirmado = i->fieldByName(campoCodigo()).asInteger();
            // Passing the item's own ID_ITEM_REMESSA lets the balance include what this item
            // already holds. Editing 50 kg out of a yarn with 20 kg free thus allows up to 70 kg.
            SaldoDisponivel = tramel::production::SaldoDisponivel(
                TDM::connectionName(), i->fieldByName(QStringLiteral("ID_PRODUCAO")).asInteger(),
                i->fieldByName(QStringLiteral("ID_MATERIA")).asInteger(),
                i->fieldByName(QStringLiteral("ID_ITEM_REMESSA")).asInteger());
        }
    });
}

TfrmRemessaProducao::~TfrmRemessaProducao()
{
    // Clears the global only if it still points to this window, so destroying a break window
    // leaves the mill window registered.
    if (frmRemessaProducao == this)
        frmRemessaProducao = nullptr;
}

void TfrmRemessaProducao::monta()
{
    // lblCodigo may be absent; it is relabelled only when it exists.
    if (lblCodigo)
        lblCodigo->setText(QStringLiteral("Nº Nota Fiscal"));
    campo(QStringLiteral("Código"), QStringLiteral("ID_REMESSA"), QStringLiteral("edtCodigo"), true);
    edtNrNota = campo(QStringLiteral("Nº Nota Fiscal"), QStringLiteral("NR_NOTA_FISCAL"), QStringLiteral("edtNrNota"));
    edtCodMalharia = campo(QStringLiteral("Cód.Malharia"), QStringLiteral("ID_FOR_REMESSA"), QStringLiteral("edtCodMalharia"));
    edtMalharia = campo(QStringLiteral("Malharia"), QStringLiteral("NOME_MALHARIA"), QStringLiteral("edtMalharia"), true);
    edtEmissao = campo(QStringLiteral("Data Emissão"), QStringLiteral("DT_EMISSAO"), QStringLiteral("edtEmissao"));
    edtCodCliente = campo(QStringLiteral("Cód.Cliente"), QStringLiteral("ID_CLIENTE"), QStringLiteral("edtCodCliente"));
    edtCliente = campo(QStringLiteral("Nome Cliente"), QStringLiteral("CLIENTE"), QStringLiteral("edtCliente"), true);
    edtVlNota = campo(QStringLiteral("Vl. Nota Fiscal"), QStringLiteral("VL_NOTA"), QStringLiteral("edtVlNota"));
    // The dye-house, remittance number and roll total boxes exist only on a mill note. Every later
    // use of these pointers is guarded by !m_quebra.
    if (!m_quebra) {
        edtCodTint = campo(QStringLiteral("Cód.Tint"), QStringLiteral("ID_FORN_TINT"), QStringLiteral("edtCodTint"));
        edtTinturaria = campo(QStringLiteral("Nome Tinturaria"), QStringLiteral("TITURARIA"), QStringLiteral("edtTinturaria"), true);
        edtNrRemessa = campo(QStringLiteral("Nº NF Remessa"), QStringLiteral("NR_NF_REMESSA"), QStringLiteral("edtNrRemessa"));
        edtTotalRolos = campo(QStringLiteral("Total Rolos"), QStringLiteral("TOTAL_ROLOS"), QStringLiteral("edtTotalRolos"), true);
    }
    setPrimeiroCampo(edtNrNota);

    // "Lançadas": the notes of the window (a finalized break note in red).
    gridLancadas->setColumns({{QStringLiteral("DT_EMISSAO"), QStringLiteral("Data Emissão")},
                              {QStringLiteral("NR_NOTA_FISCAL"), QStringLiteral("Nº Nota Fiscal")},
                              {QStringLiteral("NOME_MALHARIA"), QStringLiteral("Malharia"), 30},
                              {QStringLiteral("CLIENTE"), QStringLiteral("Cliente"), 30},
                              {QStringLiteral("VL_NOTA"), QStringLiteral("Vl. Nota Fiscal")}});

    // Returns a loader that fills DM->cdsDinamica with the suppliers of one category, ordered by
    // name. The mill lookup uses category 1 and the dye-house lookup uses category 2.
    auto fornecedores = [](int categoria) {
        return [categoria] {
            return DM->AbreDinamica(QStringLiteral("SELECT F.ID_FORNECEDOR, F.NOME FROM TB_FORNECEDOR F "
                                                   "WHERE F.ID_CATEGORIA = :CATEGORIA ORDER BY F.NOME"),
                                    {categoria});
        };
    };
    // Both supplier lookups share this search. It works on DM->cdsDinamica, so it shows whatever
    // the lookup's abre loaded just before.
    auto pesquisaFornecedor = [] {
        return Pesquisa(DM->cdsDinamica, {QStringLiteral("NOME"), QStringLiteral("ID_FORNECEDOR")},
                        {QStringLiteral("Nome do Fornecedor"), QStringLiteral("Código")}, {0, 0}, QString(), QString(),
                        QString(), QString(), QStringLiteral("Fornecedor"), QStringLiteral("Fornecedor"));
    };

    Lookup malharia;
    malharia.codigo = edtCodMalharia;
    malharia.referencia = [] { return DM->cdsDinamica; };
    malharia.abre = fornecedores(1);
    malharia.chaveReferencia = QStringLiteral("ID_FORNECEDOR");
    // The chosen supplier's key and name go into the header's ID_FOR_REMESSA and NOME_MALHARIA.
    malharia.copias = {{QStringLiteral("ID_FORNECEDOR"), QStringLiteral("ID_FOR_REMESSA")},
                       {QStringLiteral("NOME"), QStringLiteral("NOME_MALHARIA")}};
    malharia.naoEncontrado = kFornecedorNaoEncontrado;
    malharia.pesquisa = pesquisaFornecedor;
    malharia.proximo = edtEmissao;
    ligaLookup(malharia);

    Lookup cliente;
    cliente.codigo = edtCodCliente;
    cliente.referencia = [] { return DM->cdsDinamica; };
    cliente.abre = [] {
        return DM->AbreDinamica(QStringLiteral("SELECT C.ID_CLIENTE, C.R_SOCIAL FROM TB_CLIENTE C ORDER BY C.R_SOCIAL"));
    };
    cliente.chaveReferencia = QStringLiteral("ID_CLIENTE");
    cliente.copias = {{QStringLiteral("ID_CLIENTE"), QStringLiteral("ID_CLIENTE")},
                      {QStringLiteral("R_SOCIAL"), QStringLiteral("CLIENTE")}};
    cliente.naoEncontrado = kClienteNaoEncontrado;
    cliente.pesquisa = [] {
        return Pesquisa(DM->cdsDinamica, {QStringLiteral("R_SOCIAL"), QStringLiteral("ID_CLIENTE")},
                        {QStringLiteral("Nome do Cliente"), QStringLiteral("Código")}, {0, 0}, QString(), QString(),
                        QString(), QString(), QStringLiteral("Cliente"), QStringLiteral("Cliente"));
    };
    // A break note has no dye-house box, so after the client the focus goes straight to the save
    // button.
    cliente.proximo = m_quebra ? static_cast<QWidget *>(BB_GRAVAR) : static_cast<QWidget *>(edtCodTint);
    ligaLookup(cliente);
    // After the client lookup: the client check (a break note saves at once).
    aoSair(edtCodCliente, [this, cliente] {
        // The exit handler runs the client lookup itself first; a code that is not found stops
        // here, before the client check.
        if (!BuscaCodigo(cliente))
            return false;
        // An empty client code skips the check.
        if (cds()->fieldByName(QStringLiteral("ID_CLIENTE")).isNull())
            return true;
        // A break note is saved as soon as its client is known. If that save fails, the check is
        // skipped.
        if (m_quebra && editando() && !Salvar())
            return true;
        // The result is ignored here: ChecaCliente itself saves or cancels the header, depending
        // on the answer.
        ChecaCliente();
        return true;
    });

    if (!m_quebra) {
        Lookup tint;
        tint.codigo = edtCodTint;
        tint.referencia = [] { return DM->cdsDinamica; };
        tint.abre = fornecedores(2);
        tint.chaveReferencia = QStringLiteral("ID_FORNECEDOR");
        tint.copias = {{QStringLiteral("ID_FORNECEDOR"), QStringLiteral("ID_FORN_TINT")},
                       {QStringLiteral("NOME"), QStringLiteral("TITURARIA")}};
        tint.naoEncontrado = kTinturariaNaoEncontrada;
        tint.pesquisa = pesquisaFornecedor;
        tint.proximo = edtNrRemessa;
        ligaLookup(tint);

        // Leaving the remittance number is the last header step of a mill note. An accepted value
        // saves the header.
        aoSair(edtNrRemessa, [this] {
            ClientDataSet *c = cds();
            const QVariant nr = c->fieldByName(QStringLiteral("NR_NOTA_FISCAL")).value();
            const QVariant rem = c->fieldByName(QStringLiteral("NR_NF_REMESSA")).value();
            // Example: note 1520 with remittance 1520 is refused and the focus stays in the box;
            // 1520 with 1519 saves.
            if (rem.isValid() && nr.isValid() && rem.toLongLong() == nr.toLongLong()) {
                ui::showMessage(tn::kRemessaIgual);
                foca(edtNrRemessa);
                return false;
            }
            // The save result is not checked; the exit is allowed either way.
            Salvar();
            return true;
        });
    }

    // The item boxes come first because montaSaldo and montaPagar add to the body and grids
    // already laid out by the base.
    montaItens();
    montaSaldo();
    if (!m_quebra)
        montaPagar();
}

void TfrmRemessaProducao::montaItens()
{
    if (m_quebra)
        gridItens->setColumns({{QStringLiteral("ID_MATERIA"), QStringLiteral("Cód. Matéria")},
                               {QStringLiteral("NOME_MATERIA"), QStringLiteral("Matéria-Prima"), 30},
                               {QStringLiteral("QUANT_FATURADO"), QStringLiteral("Quant Fat")},
                               {QStringLiteral("VL_UNIT"), QStringLiteral("Vl.Unit")},
                               {QStringLiteral("VL_TOTAL"), QStringLiteral("Vl. Total")},
                               {QStringLiteral("NR_NOTA_FISCAL"), QStringLiteral("Nº Nota Fiscal")}});
    else
        gridItens->setColumns({{QStringLiteral("ID_ARTIGO"), QStringLiteral("Cód.Artigo")},
                               {QStringLiteral("NOME_ARTIGO"), QStringLiteral("Nome Artigo"), 30},
                               {QStringLiteral("QUANT_FATURADO"), QStringLiteral("Quant Fat")},
                               {QStringLiteral("VL_UNIT"), QStringLiteral("Vl.Unit")},
                               {QStringLiteral("VL_TOTAL"), QStringLiteral("Vl. Total")},
                               {QStringLiteral("NR_NOTA_FISCAL"), QStringLiteral("Nº Nota Fiscal")},
                               {QStringLiteral("NR_NF_REMESSA"), QStringLiteral("Nº NF Remessa")}});

    // A break item's code box is its raw material: an article code is typed
    // in it, and confirming a yarn row puts the row's raw material there.
    edtArtigo = campoItem(m_quebra ? QStringLiteral("Cód. Matéria") : QStringLiteral("Cód. Artigo"), campoCodigo(),
                          QStringLiteral("edtArtigo"));
    edtQuant = campoItem(QStringLiteral("Quant"), QStringLiteral("QUANT_FATURADO"), QStringLiteral("edtQuant"));
    edtVlUnit = campoItem(QStringLiteral("Vl.Unit"), QStringLiteral("VL_UNIT"), QStringLiteral("edtVlUnit"));
    edtRolos = campoItem(QStringLiteral("Qt.Rolos"), QStringLiteral("QT_ROLOS"), QStringLiteral("edtRolos"));
    edtTotal = campoItem(QStringLiteral(" Total"), QStringLiteral("VL_TOTAL"), QStringLiteral("edtTotal"), true);
    edtNomeArtigo = m_quebra ? campoItem(QStringLiteral("Matéria-Prima"), QStringLiteral("NOME_MATERIA"),
                                         QStringLiteral("edtNomeArtigo"), true)
                             : campoItem(QStringLiteral("Nome Artigo"), QStringLiteral("NOME_ARTIGO"),
                                         QStringLiteral("edtNomeArtigo"), true);
    setPrimeiroCampoItem(edtArtigo);
    // Rolls are not entered on a break item.
    if (m_quebra)
        edtRolos->setVisible(false);
    // edtTotal must be able to take focus, because leaving it is what triggers SalvaItem below.
    edtTotal->setFocusPolicy(Qt::StrongFocus);
    // The filter catches the space key that opens the article search (see eventFilter).
    edtArtigo->installEventFilter(this);
    // The exit chain per box: article, then quantity, then unit value, then total, which saves the
    // item.
    aoSair(edtArtigo, [this] { return SaiArtigo(); });
    aoSair(edtQuant, [this] { return SaiQuant(); });
    aoSair(edtVlUnit, [this] { return SaiVlUnit(); });
    aoSair(edtTotal, [this] { return SalvaItem(); });
}

// The balance panel starts hidden and shows only while ListaSaldos has a list for the item being
// edited.
void TfrmRemessaProducao::montaSaldo()
{
    P_SALDO_FIOS = new QFrame(this);
    P_SALDO_FIOS->setObjectName(QStringLiteral("P_SALDO_FIOS"));
    P_SALDO_FIOS->setFrameShape(QFrame::Box);
    auto *v = new QVBoxLayout(P_SALDO_FIOS);
    v->addWidget(new QLabel(QStringLiteral("Saldo de Fios"), P_SALDO_FIOS));
    // The chain is created with no SQL. ListaSaldos sets the command text for each list, according
    // to the kind of note.
    const auto c = tramel::dataset::makeChain(this, TDM::connectionName(), QStringLiteral("SaldoFios"), QString(),
                                              {integer("ID_PRODUCAO"), integer("NR_NOTA_FISCAL").label("Nº Nota Fiscal"),
                                               integer("NR_NF_REMESSA").label("Nº NF Remessa"), integer("ID_MATERIA_PRIMA"),
                                               string("NOME_MATERIA", 30).label("Matéria-Prima"),
                                               kilos("QUANT_FATURADO").label("Quant Fat"), integer("ID_FORNCEDOR"),
                                               string("NOME", 50).label("Fornecedor"), integer("ID_CLIENTE"),
                                               string("R_SOCIAL", 50).label("Cliente"), integer("ID_ARTIGO"),
                                               string("NOME_ARTIGO", 30).label("Artigo"),
                                               kilos("QUANT_PROD").label("Quant Prod"), kilos("SALDO").label("Saldo"),
                                               integer("QT_ARTIGO")});
    // Both the dataset and its source belong to this window's chain, not to DM.
    cdsSaldoFios = c.cds;
    m_dsSaldo = c.ds;
    gradeSaldo = new tramel::widgets::DBGrid(P_SALDO_FIOS);
    gradeSaldo->setObjectName(QStringLiteral("gradeSaldo"));
    gradeSaldo->setDataSource(m_dsSaldo);
    gradeSaldo->setColumns({{QStringLiteral("NR_NOTA_FISCAL"), QStringLiteral("Nº Nota Fiscal")},
                            {QStringLiteral("NR_NF_REMESSA"), QStringLiteral("Nº NF Remessa")},
                            {QStringLiteral("NOME_MATERIA"), QStringLiteral("Matéria-Prima"), 20},
                            {QStringLiteral("QUANT_FATURADO"), QStringLiteral("Quant Fat")},
                            {QStringLiteral("QUANT_PROD"), QStringLiteral("Quant Prod")},
                            {QStringLiteral("SALDO"), QStringLiteral("Saldo")},
                            {QStringLiteral("NOME"), QStringLiteral("Fornecedor"), 20},
                            {QStringLiteral("R_SOCIAL"), QStringLiteral("Cliente"), 20},
                            {QStringLiteral("NOME_ARTIGO"), QStringLiteral("Artigo"), 20}});
    v->addWidget(gradeSaldo);
    auto *h = new QHBoxLayout;
    BB_CONFIRMAR = new QPushButton(QStringLiteral("&Confirmar"), P_SALDO_FIOS);
    BB_CONFIRMAR->setObjectName(QStringLiteral("BB_CONFIRMAR"));
    B_CANCELAR = new QPushButton(QStringLiteral("Cancela&r"), P_SALDO_FIOS);
    B_CANCELAR->setObjectName(QStringLiteral("B_CANCELAR"));
    semFoco(B_CANCELAR);
    h->addWidget(BB_CONFIRMAR);
    h->addWidget(B_CANCELAR);
    v->addLayout(h);
    connect(BB_CONFIRMAR, &QPushButton::clicked, this, [this] { ConfirmaFio(); });
    connect(B_CANCELAR, &QPushButton::clicked, this, [this] { CancelaFio(); });
    // Double-click or activation of a row confirms it, the same as the Confirmar button.
    connect(gradeSaldo, &QAbstractItemView::activated, this, [this] { ConfirmaFio(); });
    // Enter in the balance grid confirms its row, Esc cancels the list.
    gradeSaldo->setProperty("tramelKeepEnter", true);
    gradeSaldo->installEventFilter(this);
    // Hidden at start: the panel appears only while ListaSaldos has a list open.
    P_SALDO_FIOS->setVisible(false);
    corpo()->addWidget(P_SALDO_FIOS);
}

// Only mill notes call this. The :ID_PRODUCAO parameter receives the note's ID_REMESSA and
// :ID_CLIENTE its client, bound in CarregaPagamentos.
void TfrmRemessaProducao::montaPagar()
{
    // A three-decimal format is passed to the payables field set; the total label in
    // CarregaPagamentos uses two decimals.
    const QString formato = QStringLiteral("###,###0.000");
    const auto c = tramel::dataset::makeChain(
        this, TDM::connectionName(), QStringLiteral("ContasPagarMalharia"),
        TDM::selectContasPagar(false, QStringLiteral("WHERE CP.ID_PRODUCAO = :ID_PRODUCAO AND CP.ID_CLIENTE = :ID_CLIENTE "
                                                     "AND CP.ORIGEM = 'MALHARIA' AND CP.TP_MOV = 'D' ")),
        TDM::camposContasPagar(formato));
    cdsContasPagar = c.cds;
    m_dsPagar = c.ds;
    gridPagamentos->setDataSource(m_dsPagar);
    gridPagamentos->setColumns({{QStringLiteral("DT_EMISSAO"), QStringLiteral("Data Emissão")},
                                {QStringLiteral("DT_VENCIMENTO"), QStringLiteral("Data Vencimento")},
                                {QStringLiteral("QT_DIAS"), QStringLiteral("Qt Dias")},
                                {QStringLiteral("QT_PARCELA"), QStringLiteral("Qt Parc")},
                                {QStringLiteral("NR_DOC"), QStringLiteral("Nº Doc")},
                                {QStringLiteral("VL_PARCELA"), QStringLiteral("Vl Parcela"), 0, 0, true, {}, {},
                                 QColor("navy"), true},
                                {QStringLiteral("NR_PARCELA"), QStringLiteral("Nº Parcela")},
                                {QStringLiteral("DESCRICAO_PAGAMENTO"), QStringLiteral("Forma Pagamento"), 25}});
}

// ---------------------------------------------------------------- state

qint64 TfrmRemessaProducao::chaveNota() const
{
    // 0 means "no note": callers pass it on as an id that matches nothing, and SomaTotal and
    // CarregaPagamentos rely on it.
    if (!cds()->active() || cds()->isEmpty())
        return 0;
    return cds()->fieldByName(QStringLiteral("ID_REMESSA")).asInteger();
}

qint64 TfrmRemessaProducao::inteiroCabecalho(const QString &nome) const
{
    // Always reads the header row the cursor is on, so callers must use it while that note is
    // current.
    return cds()->fieldByName(nome).asInteger();
}

// The balance panel is closed before the base closing runs, so no list outlives the note.
void TfrmRemessaProducao::AoFechar()
{
    fechaSaldos();
    TfrmNotaBase::AoFechar();
}

void TfrmRemessaProducao::fechaSaldos()
{
    // Hides and closes the list and zeroes the balance and listed article. m_codigoConfirmado is
    // left as it is; ListaSaldos and the edit handler overwrite it.
    P_SALDO_FIOS->setVisible(false);
    cdsSaldoFios->close();
    SaldoDisponivel = tramel::Decimal();
    m_artigoLista = 0;
}

// Reopens the header with the window's own query when selectPadrao gives one. Otherwise the
// current command text is reused. An id of 0 skips the locate.
void TfrmRemessaProducao::recarregaNota(qint64 idRemessa)
{
    ClientDataSet *c = cds();
    c->close();
    const QString sql = selectPadrao();
    if (!sql.isEmpty())
        c->setCommandText(sql);
    c->open();
    if (idRemessa)
        c->locate(QStringLiteral("ID_REMESSA"), idRemessa);
    // Payable totals and button states are refreshed after each reload, since the current note may
    // have changed.
    Somapagamentos();
    GerenciaBotoes();
}

// ---------------------------------------------------------------- header

void TfrmRemessaProducao::ValoresPadraoNota()
{
    ClientDataSet *c = cds();
    // The flag is what separates break notes from mill notes in the shared table.
    c->fieldByName(QStringLiteral("NF_QUEBRA")).setValue(m_quebra ? QStringLiteral("S") : QStringLiteral("N"));
    if (m_quebra)
        c->fieldByName(QStringLiteral("ID_FORN_TINT")).setValue(TinturariaQuebra());
}

void TfrmRemessaProducao::ValoresPadraoItem()
{
    // A new item starts with no balance and no listed article, so SaiQuant refuses any positive
    // quantity until a yarn row is confirmed.
    SaldoDisponivel = tramel::Decimal();
    m_artigoLista = 0;
    cdsItem()->fieldByName(QStringLiteral("VL_UNIT_REAL")).setValue(tramel::Decimal());
    cdsItem()->fieldByName(QStringLiteral("VL_TOTAL_REAL")).setValue(tramel::Decimal());
}

QWidget *TfrmRemessaProducao::PrimeiroCampoItem() const
{
    // An alteration keeps the article and its yarn: it starts at the kilograms.
    return cdsItem()->state() == ClientDataSet::State::Edit ? static_cast<QWidget *>(edtQuant)
                                                           : static_cast<QWidget *>(edtArtigo);
}

bool TfrmRemessaProducao::SomaTotal()
{
    // Delegates the header totals to SomaTotalRemessa for the current note, with 0 when no note is
    // loaded.
    return SomaTotalRemessa(TDM::connectionName(), chaveNota());
}

bool TfrmRemessaProducao::ValidaGravacao()
{
    ClientDataSet *c = cds();
    // First every numeric field must fit inteiroValido. Empty ones pass here and are caught by the
    // checks below.
    for (const char *n : {"NR_NOTA_FISCAL", "NR_NF_REMESSA", "ID_FOR_REMESSA", "ID_CLIENTE", "ID_FORN_TINT"}) {
        if (!inteiroValido(c->fieldByName(QString::fromLatin1(n)).value())) {
            ui::showMessage(QStringLiteral("Número inválido."));
            return false;
        }
    }
    // The required list applies to new notes only, whether recognised by Tipo or by the dataset
    // state.
    if (Tipo == QLatin1String("Insert") || c->state() == ClientDataSet::State::Insert) {
        struct Obrigatorio { const char *campo; QString mensagem; QWidget *w; };
        QList<Obrigatorio> lista;
        // A break note skips the dye-house and remittance number requirements, since it has
        // neither box.
        if (!m_quebra)
            lista << Obrigatorio{"ID_FORN_TINT", QStringLiteral("Favor Informar Tinturaria."), edtCodTint}
                  << Obrigatorio{"NR_NF_REMESSA", QStringLiteral("Favor Informar Nº NF Remessa."), edtNrRemessa};
        lista << Obrigatorio{"ID_FOR_REMESSA", QStringLiteral("Favor Informar Malharia."), edtCodMalharia}
              << Obrigatorio{"ID_CLIENTE", QStringLiteral("Favor Informar Cliente."), edtCodCliente};
        for (const Obrigatorio &o : lista) {
            if (c->fieldByName(QString::fromLatin1(o.campo)).isNull()) {
                ui::showMessage(o.mensagem);
                foca(o.w);
                return false;
            }
        }
    }
    // The mill and the client must exist (a typed code not looked up).
    for (const char *n : {"ID_FOR_REMESSA", "ID_CLIENTE"}) {
        if (c->fieldByName(QString::fromLatin1(n)).isNull()) {
            // The message depends on which field is empty; no box is focused here, unlike the
            // insert checks.
            ui::showMessage(QString::fromLatin1(n) == QLatin1String("ID_CLIENTE") ? QStringLiteral("Favor Informar Cliente.")
                                                                                 : QStringLiteral("Favor Informar Malharia."));
            return false;
        }
    }
    if (!m_quebra) {
        const QVariant nr = c->fieldByName(QStringLiteral("NR_NOTA_FISCAL")).value();
        const QVariant rem = c->fieldByName(QStringLiteral("NR_NF_REMESSA")).value();
        // This repeats the exit check of edtNrRemessa, because the header can be saved without
        // that box ever being left.
        if (rem.isValid() && nr.isValid() && rem.toLongLong() == nr.toLongLong()) {
            ui::showMessage(tn::kRemessaIgual);
            foca(edtNrRemessa);
            return false;
        }
    }
    return true;
}

void TfrmRemessaProducao::ExecutaPesquisa()
{
    // The search dialog loads its result into cds() itself, so the chosen note is read from cds()
    // right after it closes.
    TfrmPesquisaPadrao f(this);
    f.TB_PESQUISA = m_quebra ? QStringLiteral("Nota Fiscal Quebra") : QStringLiteral("Nota Fiscal Malharia");
    f.CDS = cds();
    f.Tabela = QStringLiteral("TB_REMESSA_PRODUCAO RP ");
    f.CampoBusca = QStringLiteral("C.R_SOCIAL");
    f.CampoBusca2 = QStringLiteral("FF.NOME ");
    f.CampoBusca3 = QStringLiteral("RP.NR_NOTA_FISCAL");
    f.CampoChave = QStringLiteral("FT.NOME");
    f.LegendaGrouBox = QStringLiteral("Consulta Nota Fiscal Malharia");
    f.Sql = QStringLiteral(" SELECT RP.ID_REMESSA, RP.ID_FOR_REMESSA, RP.STATUS, RP.QUANT_NF, RP.QUANT_FATURADO, "
                           " RP.QUANT_SALDO, RP.ID_CLIENTE, RP.ID_FORNECEDOR, RP.DT_EMISSAO, RP.NR_NOTA_FISCAL, "
                           "  RP.VL_NOTA, RP.VL_POR_FORA, RP.VL_TOTAL_NF, RP.ID_FORN_TINT, RP.NR_NF_REMESSA, "
                           "      RP.TOTAL_ROLOS, C.R_SOCIAL AS CLIENTE, F.NOME AS FORNECEDOR, FF.NOME AS NOME_MALHARIA,"
                           " FT.NOME AS TITURARIA ");
    f.setColuna(0, QStringLiteral("Cliente"), QStringLiteral("CLIENTE"), 220);
    f.setColuna(1, QStringLiteral("Malharia"), QStringLiteral("NOME_MALHARIA"), 200);
    f.setColuna(2, QStringLiteral("Nº Nota Fiscal"), QStringLiteral("NR_NOTA_FISCAL"), 100);
    // Closing the dialog without accepting, or an empty result, counts as no choice: escolhida is
    // 0, so no locate is done.
    const bool escolheu = ui::execModal(&f) == QDialog::Accepted && cds()->active() && !cds()->isEmpty();
    const qint64 escolhida = escolheu ? chaveNota() : 0;
    // The window goes back to its own notes (a break note keeps its kind),
    // on the one chosen when it is among them.
    recarregaNota(escolhida);
}

// ---------------------------------------------------------------- client check

bool TfrmRemessaProducao::ChecaCliente()
{
    // Asks whether the client has any production with a positive quantity; ROWS 1 stops at the
    // first.
    const qint64 cliente = inteiroCabecalho(QStringLiteral("ID_CLIENTE"));
    if (DM->AbreDinamica(QStringLiteral(" SELECT P.ID_PRODUCAO FROM TB_PRODUCAO P  WHERE P.ID_CLIENTE = :CLIENTE "
                                        " AND P.QUANT > 0 ROWS 1"),
                         {cliente})
        && !DM->cdsDinamica->isEmpty())
        return true;
    // No such production: the user chooses whether to go on. Yes saves a header being edited; no
    // cancels it and returns false.
    ui::showMessage(tn::kSemSaldoCliente);
    if (ui::confirm(tn::kContinuar)) {
        if (editando())
            Salvar();
        return true;
    }
    if (editando())
        Cancelar();
    return false;
}

// ---------------------------------------------------------------- items

bool TfrmRemessaProducao::eventFilter(QObject *o, QEvent *e)
{
    // Keys are intercepted only while an item is being edited; otherwise everything goes to the
    // base filter.
    if (e->type() == QEvent::KeyPress && editandoItem()) {
        const int tecla = static_cast<QKeyEvent *>(e)->key();
        // Space in the article code opens the article search.
        if (o == edtArtigo && tecla == Qt::Key_Space) {
            PesquisaArtigo();
            return true;
        }
        // The grid has Enter kept for itself (the tramelKeepEnter property), so Enter is caught
        // here and confirms the row.
        if (o == gradeSaldo && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
            ConfirmaFio();
            return true;
        }
        if (o == gradeSaldo && tecla == Qt::Key_Escape) {
            CancelaFio();
            return true;
        }
        // A quantity typed while the balance list has the focus takes the
        // row shown and goes to the quantity box; it never picks another row.
        if (o == gradeSaldo && P_SALDO_FIOS->isVisible()) {
            auto *k = static_cast<QKeyEvent *>(e);
            const QString t = k->text();
            // Example: typing "5" in the grid confirms the current row. The focus moves to
            // edtQuant (edtVlUnit on a break note), and a copy of the "5" keypress is sent there.
            if (!t.isEmpty() && (t.at(0).isDigit() || t == QLatin1String(",") || t == QLatin1String("."))
                && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                ConfirmaFio();
                // If ConfirmaFio returned early (empty list), the focus is still on the grid, so
                // the key is dropped instead of being sent back to it.
                if (QWidget *destino = QApplication::focusWidget(); destino && destino != gradeSaldo) {
                    QKeyEvent copia(QEvent::KeyPress, k->key(), k->modifiers(), t);
                    QCoreApplication::sendEvent(destino, &copia);
                }
                return true;
            }
        }
    }
    return TfrmNotaBase::eventFilter(o, e);
}

bool TfrmRemessaProducao::SaiArtigo()
{
    if (!itemEditando())
        return true;
    // Pushes the typed text into the field before it is read; the exit event can come before the
    // edit box commits.
    tramel::widgets::FieldLink::updateRecord(cdsItem());
    tramel::dataset::Field &codigo = cdsItem()->fieldByName(campoCodigo());
    // An empty code sends the focus to the cancel button and lets the box be left.
    if (codigo.isNull()) {
        foca(BB_CANC);
        return true;
    }
    const qint64 id = codigo.asInteger();
    // Leaving the box again unchanged keeps the yarn chosen, or the list open.
    if (!cdsItem()->fieldByName(QStringLiteral("ID_PRODUCAO")).isNull() && id == m_codigoConfirmado)
        return true;
    if (P_SALDO_FIOS->isVisible() && id == m_artigoLista)
        return true;
    // Looks the code up in TB_ARTIGO. A lookup that fails to run counts the same as an unknown
    // code.
    const bool achou =
        DM->AbreDinamica(QStringLiteral("SELECT A.ID_ARTIGO, A.NOME_ARTIGO FROM TB_ARTIGO A WHERE A.ID_ARTIGO = :ID"), {id})
        && !DM->cdsDinamica->isEmpty();
    // An unknown code warns and falls into the article search; the search's result becomes this
    // exit's result.
    if (!achou) {
        AvisoAtencao(kCodigoNaoEncontrado);
        return PesquisaArtigo();
    }
    // The article is taken from the typed code, and the list of balances for it follows.
    cdsItem()->fieldByName(QStringLiteral("ID_ARTIGO")).setValue(id);
    cdsItem()->fieldByName(QStringLiteral("NOME_ARTIGO")).setValue(DM->cdsDinamica->fieldByName(QStringLiteral("NOME_ARTIGO")).value());
    return ListaSaldos();
}

bool TfrmRemessaProducao::PesquisaArtigo()
{
    // The article search, restricted to the client's company group.
    TfrmPesquisaPadrao f(this);
    f.TB_PESQUISA = QStringLiteral("NfMalharia");
    // The client's code passed to the search is what restricts the articles to its company group.
    f.CodigoCliente = QString::number(inteiroCabecalho(QStringLiteral("ID_CLIENTE")));
    f.CDS = DM->cdsArtigo;
    f.Tabela = QStringLiteral("TB_ARTIGO A");
    f.CampoBusca = QStringLiteral("A.NOME_ARTIGO");
    f.CampoBusca2 = QStringLiteral("A.COMPOSICAO");
    f.CampoBusca3 = QStringLiteral("GE.nome_do_grupo");
    f.CampoChave = QStringLiteral("A.NOME_ARTIGO");
    f.LegendaGrouBox = QStringLiteral("Consulta de Artigo");
    f.Sql = QStringLiteral(" SELECT  A.ID_ARTIGO, A.NOME_ARTIGO, A.COMPOSICAO, A.LARGURA, A.GRAMATURA,  A.TOTAL_PERC,"
                           " A.TUBULAR, A.FELPAR, A.CORTA_AUREOLAS, A.id_grupo_empresa,  GE.nome_do_grupo, ge.responsavel");
    f.setColuna(0, QStringLiteral("Nome do Artigo"), QStringLiteral("NOME_ARTIGO"), 180);
    f.setColuna(1, QStringLiteral("Composição"), QStringLiteral("COMPOSICAO"), 180);
    f.setColuna(2, QStringLiteral("Grupo Empresa"), QStringLiteral("NOME_DO_GRUPO"), 180);
    // A cancelled or empty search keeps the focus in the code box and refuses the exit.
    if (ui::execModal(&f) != QDialog::Accepted || !DM->cdsArtigo->active() || DM->cdsArtigo->isEmpty()) {
        foca(edtArtigo);
        return false;
    }
    ClientDataSet *i = cdsItem();
    i->fieldByName(QStringLiteral("ID_ARTIGO")).setValue(DM->cdsArtigo->fieldByName(QStringLiteral("ID_ARTIGO")).value());
    // Both the article and the code box field get the chosen id, so campoCodigo() shows it
    // whatever field it names.
    i->fieldByName(campoCodigo()).setValue(DM->cdsArtigo->fieldByName(QStringLiteral("ID_ARTIGO")).value());
    i->fieldByName(QStringLiteral("NOME_ARTIGO")).setValue(DM->cdsArtigo->fieldByName(QStringLiteral("NOME_ARTIGO")).value());
    // The box is refreshed so it shows the id written into the field behind it.
    edtArtigo->refresh();
    return ListaSaldos();
}

bool TfrmRemessaProducao::ListaSaldos()
{
    const qint64 cliente = inteiroCabecalho(QStringLiteral("ID_CLIENTE"));
    const qint64 malharia = inteiroCabecalho(QStringLiteral("ID_FOR_REMESSA"));
    const qint64 artigo = cdsItem()->fieldByName(QStringLiteral("ID_ARTIGO")).asInteger();
    // Remembering the listed article lets SaiArtigo leave the box without relisting while this
    // list is open.
    m_artigoLista = artigo;
    // A new list voids the yarn chosen before: the item takes one of its rows or none.
    cdsItem()->fieldByName(QStringLiteral("ID_PRODUCAO")).clear();
    m_codigoConfirmado = 0;
    SaldoDisponivel = tramel::Decimal();
    // The panel is shown before the query, so a failure below leaves it visible with its previous
    // rows closed or stale.
    P_SALDO_FIOS->setVisible(true);
    QString erro;
    // PreparaSaldosFios must succeed before the list query runs; its error text is shown as is.
    if (!PreparaSaldosFios(TDM::connectionName(), cliente, artigo, malharia, &erro)) {
        ui::showError(erro);
        return false;
    }
    cdsSaldoFios->close();
    cdsSaldoFios->setCommandText(SqlSaldosFios(m_quebra));
    // Only the SQL of some kinds has an :ID_FORN parameter, so it is bound only when present;
    // :ID_CLIENTE must always exist.
    if (auto *p = cdsSaldoFios->params().find(QStringLiteral("ID_FORN")))
        p->setValue(malharia);
    cdsSaldoFios->params().byName(QStringLiteral("ID_CLIENTE")).setValue(cliente);
    if (!cdsSaldoFios->open())
        return false;
    // An empty list is accepted as is: the panel stays open with no rows, and ConfirmaFio does
    // nothing on it.
    if (cdsSaldoFios->isEmpty())
        return true;
    // Every raw material of the article must have a balance (rows are per
    // yarn note, so their count alone proves nothing).
    QSet<qint64> materias;
    // Example: rows for materials 10, 10 and 12 give a set of two, and that count (not three rows)
    // is compared with QT_ARTIGO.
    for (int i = 0; i < cdsSaldoFios->recordCount(); ++i)
        materias.insert(cdsSaldoFios->rowValue(i, cdsSaldoFios->findField(QStringLiteral("ID_MATERIA_PRIMA"))->index()).toLongLong());
    // QT_ARTIGO is read from the current row after the open, so it is taken as the same for every
    // row of the list.
    const int qtArtigo = cdsSaldoFios->fieldByName(QStringLiteral("QT_ARTIGO")).asInteger();
    const QString recusa = MensagemComposicao(int(materias.size()), qtArtigo);
    // A non-empty text from MensagemComposicao refuses the article: the item is cancelled and the
    // exit still allowed.
    if (!recusa.isEmpty()) {
        ui::showMessage(recusa);
        CancelarItem();
        return true;
    }
    ChecaCliente();
    foca(gradeSaldo);
    return true;
}

void TfrmRemessaProducao::ConfirmaFio()
{
    // Nothing happens unless an item is being edited and the list has a current row.
    if (!itemEditando() || !cdsSaldoFios->active() || cdsSaldoFios->isEmpty())
        return;
    ClientDataSet *s = cdsSaldoFios;
    ClientDataSet *i = cdsItem();
    const qint64 producao = s->fieldByName(QStringLiteral("ID_PRODUCAO")).asInteger();
    const qint64 materia = s->fieldByName(QStringLiteral("ID_MATERIA_PRIMA")).asInteger();
    const qint64 artigo = i->fieldByName(QStringLiteral("ID_ARTIGO")).asInteger();
    const qint64 malharia = inteiroCabecalho(QStringLiteral("ID_FOR_REMESSA"));
    // The client comes from the yarn row, not from the header, and the price below uses that
    // client.
    const qint64 cliente = s->fieldByName(QStringLiteral("ID_CLIENTE")).asInteger();
    i->fieldByName(QStringLiteral("ID_CLIENTE")).setValue(cliente);
    i->fieldByName(QStringLiteral("ID_FORNECEDOR")).setValue(s->fieldByName(QStringLiteral("ID_FORNCEDOR")).value());
    i->fieldByName(QStringLiteral("ID_MATERIA")).setValue(materia);
    i->fieldByName(QStringLiteral("NR_NOTA_FISCAL")).setValue(s->fieldByName(QStringLiteral("NR_NOTA_FISCAL")).value());
    i->fieldByName(QStringLiteral("NR_NF_REMESSA")).setValue(s->fieldByName(QStringLiteral("NR_NF_REMESSA")).value());
    i->fieldByName(QStringLiteral("ID_PRODUCAO")).setValue(producao);
    i->fieldByName(QStringLiteral("ID_FORN_MALHARIA")).setValue(malharia);
    // An alteration may also take back what the item itself holds of this yarn.
    const qint64 idItem = Tp_operacao == QLatin1String("Edit") ? i->fieldByName(QStringLiteral("ID_ITEM_REMESSA")).asInteger() : 0;
    // On an insert the row's SALDO is the limit. On an alteration it is recomputed with the item's
    // own share, as in the constructor's handler.
    SaldoDisponivel = idItem ? tramel::production::SaldoDisponivel(TDM::connectionName(), producao, materia, idItem)
                             : s->fieldByName(QStringLiteral("SALDO")).asDecimal();
    // The real unit price is looked up for mill, client and article. VL_UNIT typed later is
    // compared with it by TotaisItemRemessa.
    i->fieldByName(QStringLiteral("VL_UNIT_REAL")).setValue(PrecoMalhariaCliente(malharia, cliente, artigo));
    if (m_quebra) {
        i->fieldByName(QStringLiteral("NOME_MATERIA")).setValue(s->fieldByName(QStringLiteral("NOME_MATERIA")).value());
        // A break item takes the whole available balance as its quantity, so its next stop is the
        // unit value box.
        i->fieldByName(QStringLiteral("QUANT_FATURADO")).setValue(SaldoDisponivel);
    }
    // Recording the confirmed code is what lets SaiArtigo pass an unchanged code without listing
    // again.
    m_codigoConfirmado = i->fieldByName(campoCodigo()).asInteger();
    edtArtigo->refresh();
    P_SALDO_FIOS->setVisible(false);
    foca(m_quebra ? edtVlUnit : edtQuant);
}

void TfrmRemessaProducao::CancelaFio()
{
    // Zeroing m_artigoLista together with hiding the panel makes the next exit from the article
    // box list balances anew, even for the same code.
    cdsSaldoFios->close();
    P_SALDO_FIOS->setVisible(false);
    m_artigoLista = 0;
    foca(edtArtigo);
}

bool TfrmRemessaProducao::SaiQuant()
{
    if (!itemEditando())
        return true;
    // A value that cannot be written into the field keeps the focus in the box.
    if (!tramel::widgets::FieldLink::updateRecord(cdsItem()))
        return false;
    const tramel::Decimal quant = cdsItem()->fieldByName(QStringLiteral("QUANT_FATURADO")).asDecimal();
    if (quant.isNegative()) {
        ui::showMessage(QStringLiteral("Quantidade inválida."));
        foca(edtQuant);
        return false;
    }
    // Example: SaldoDisponivel 120 kg and 150 typed. Answering yes returns to the box; no clears
    // the balance and cancels the whole item.
    if (quant > SaldoDisponivel) {
        ui::showMessage(MensagemSaldoIndisponivel(SaldoDisponivel));
        if (ui::confirm(tn::kNovaQuantidade)) {
            foca(edtQuant);
            return false;
        }
        SaldoDisponivel = tramel::Decimal();
        CancelarItem();
    }
    // Quantities up to the balance pass. With no yarn confirmed the balance is zero, so only zero
    // passes.
    return true;
}

bool TfrmRemessaProducao::SaiVlUnit()
{
    if (!itemEditando())
        return true;
    if (!tramel::widgets::FieldLink::updateRecord(cdsItem()))
        return false;
    const tramel::Decimal vl = cdsItem()->fieldByName(QStringLiteral("VL_UNIT")).asDecimal();
    if (vl.isNegative()) {
        ui::showMessage(QStringLiteral("Valor inválido."));
        foca(edtVlUnit);
        return false;
    }
    ItemRemessa item;
    item.quantFaturado = cdsItem()->fieldByName(QStringLiteral("QUANT_FATURADO")).asDecimal();
    item.vlUnit = vl;
    item.vlUnitReal = cdsItem()->fieldByName(QStringLiteral("VL_UNIT_REAL")).asDecimal();
    // TotaisItemRemessa computes vlTotal from quantity and unit value and may refuse the values;
    // only VL_TOTAL is written here.
    if (const QString recusa = TotaisItemRemessa(&item); !recusa.isEmpty()) {
        ui::showMessage(recusa);
        foca(edtVlUnit);
        return false;
    }
    cdsItem()->fieldByName(QStringLiteral("VL_TOTAL")).setValue(item.vlTotal);
    return true;
}

bool TfrmRemessaProducao::SalvaItem()
{
    // m_salvandoItem stops a second call while the confirmation or the write below is still under
    // way.
    if (!itemEditando() || m_salvandoItem)
        return true;
    if (!tramel::widgets::FieldLink::updateRecord(cdsItem()))
        return false;
    // The item's boxes left by a click are checked now (an article changed
    // lists its yarn again).
    if (!ChecaPendentes() || !itemEditando())
        return false;
    ClientDataSet *i = cdsItem();
    // Tp_operacao or the dataset state can mark the item as new; a new item is written with id 0.
    const bool novo = Tp_operacao == QLatin1String("Insert") || i->state() == ClientDataSet::State::Insert;
    if (i->fieldByName(QStringLiteral("ID_PRODUCAO")).isNull()) {
        // No yarn chosen yet: back to the article.
        foca(edtArtigo);
        return false;
    }
    // The whole item is gathered from the fields ConfirmaFio filled plus the typed quantity, value
    // and rolls.
    ItemRemessa item;
    item.idItemRemessa = novo ? 0 : i->fieldByName(QStringLiteral("ID_ITEM_REMESSA")).asInteger();
    item.idRemessa = chaveNota();
    item.idArtigo = i->fieldByName(QStringLiteral("ID_ARTIGO")).asInteger();
    item.quantFaturado = i->fieldByName(QStringLiteral("QUANT_FATURADO")).asDecimal();
    item.vlUnit = i->fieldByName(QStringLiteral("VL_UNIT")).asDecimal();
    item.idCliente = i->fieldByName(QStringLiteral("ID_CLIENTE")).asInteger();
    item.idFornecedor = i->fieldByName(QStringLiteral("ID_FORNECEDOR")).asInteger();
    item.idMateria = i->fieldByName(QStringLiteral("ID_MATERIA")).asInteger();
    item.idFornMalharia = i->fieldByName(QStringLiteral("ID_FORN_MALHARIA")).asInteger();
    item.nrNotaFiscal = i->fieldByName(QStringLiteral("NR_NOTA_FISCAL")).asInteger();
    item.nrNfRemessa = i->fieldByName(QStringLiteral("NR_NF_REMESSA")).asInteger();
    item.idProducao = i->fieldByName(QStringLiteral("ID_PRODUCAO")).asInteger();
    item.vlUnitReal = i->fieldByName(QStringLiteral("VL_UNIT_REAL")).asDecimal();
    item.qtRolos = i->fieldByName(QStringLiteral("QT_ROLOS")).asInteger();
    // A value the item's row cannot hold is refused here, before anything
    // is asked or written.
    if (const QString recusa = TotaisItemRemessa(&item); !recusa.isEmpty()) {
        ui::showMessage(recusa);
        foca(edtQuant);
        return false;
    }
    i->fieldByName(QStringLiteral("VL_TOTAL")).setValue(item.vlTotal);
    // Both totals are written before asking, so the grid already shows them during the
    // confirmation.
    i->fieldByName(QStringLiteral("VL_TOTAL_REAL")).setValue(item.vlTotalReal);

    m_salvandoItem = true;
    const bool sim = ui::confirm(novo ? tn::kSalvarItem : tn::kConfirmaAlteracao);
    // Declining leaves nothing written and cancels the item in the window.
    if (!sim) {
        ui::showMessage(tn::kNaoSalvo);
        m_salvandoItem = false;
        CancelarItem();
        return true;
    }
    // The flag is cleared right after the write, before any outcome is shown.
    const ResultadoItem r = GravaItemRemessa(TDM::connectionName(), item);
    m_salvandoItem = false;
    if (r.situacao == ResultadoItem::SaldoInsuficiente) {
        // Another seat took the yarn meanwhile.
        SaldoDisponivel = r.saldo;
        ui::showMessage(MensagemSaldoIndisponivel(r.saldo));
        foca(edtQuant);
        return false;
    }
    if (r.situacao == ResultadoItem::Recusado) {
        ui::showMessage(r.erro);
        foca(edtQuant);
        return false;
    }
    if (!r.ok()) {
        ui::showMessage(tn::kErroGravar);
        foca(edtQuant);
        return false;
    }
    // The local edit is dropped: the reload below brings the row as written.
    i->cancel();
    SaldoDisponivel = tramel::Decimal();
    cdsSaldoFios->close();
    P_SALDO_FIOS->setVisible(false);
    recarregaNota(item.idRemessa);
    // After the reload, the cursor goes to the item just written, found by the id GravaItemRemessa
    // returned.
    cdsItem()->locate(QStringLiteral("ID_ITEM_REMESSA"), r.idItemRemessa);
    ChecaCliente();
    GerenciaBotoes();
    // After a new item, the next one is started at once; an alteration stops here.
    if (novo)
        IncluirItem();
    return true;
}

void TfrmRemessaProducao::ExcluirItem()
{
    // Deleting only works from browsing: no header or item edit, and at least one item.
    if (itemEditando() || editando() || !cdsItem()->active() || cdsItem()->isEmpty())
        return;
    // recusaFinalizada returning true stops the deletion.
    if (recusaFinalizada())
        return;
    if (!ui::confirm(tn::kExcluirItem)) {
        ui::showMessage(tn::kNaoExcluido);
        return;
    }
    const qint64 nota = chaveNota();
    const ResultadoItem r = ExcluiItemRemessa(TDM::connectionName(),
                                              cdsItem()->fieldByName(QStringLiteral("ID_ITEM_REMESSA")).asInteger());
    // A failed deletion is reported, but the note is still reloaded and checked, so the window
    // shows what the database holds.
    if (!r.ok())
        ui::showMessage(textosNota::kFalhaExcluir);
    fechaSaldos();
    recarregaNota(nota);
    ChecaCliente();
    GerenciaBotoes();
}

// ---------------------------------------------------------------- finalize and payables

namespace {

// The knitting note as its instalments know it.
tramel::payables::NotaPagavel notaPagavel(ClientDataSet *c)
{
    // Both the supplier and the remittance supplier are the mill, and the remittance number
    // repeats the note number; the payables module sees the note this way.
    tramel::payables::NotaPagavel n;
    n.origem = tramel::payables::Origem::Malharia;
    n.idNota = c->fieldByName(QStringLiteral("ID_REMESSA")).asInteger();
    n.idCliente = c->fieldByName(QStringLiteral("ID_CLIENTE")).asInteger();
    n.idFornecedor = c->fieldByName(QStringLiteral("ID_FOR_REMESSA")).asInteger();
    n.idFornRem = n.idFornecedor;
    n.dtEmissao = c->fieldByName(QStringLiteral("DT_EMISSAO")).asDate();
    n.nrNotaFiscal = c->fieldByName(QStringLiteral("NR_NOTA_FISCAL")).asInteger();
    n.nrNfRemessa = n.nrNotaFiscal;
    n.vlNota = c->fieldByName(QStringLiteral("VL_NOTA")).asDecimal();
    return n;
}

} // namespace

void TfrmRemessaProducao::RecarregaPagamentos()
{
    // A break note carries no payables: nothing is missing on it.
    if (m_quebra) {
        // The warning about missing payables is hidden, since a break note has none to miss.
        L_AVISO->setVisible(false);
        return;
    }
    TfrmNotaBase::RecarregaPagamentos();
}

void TfrmRemessaProducao::CarregaPagamentos()
{
    if (m_quebra || !cdsContasPagar)
        return;
    // With no note loaded both parameters are 0, and no summary is asked for.
    const qint64 nota = notaCarregada() ? chaveNota() : 0;
    cdsContasPagar->close();
    cdsContasPagar->params().byName(QStringLiteral("ID_PRODUCAO")).setValue(nota);
    cdsContasPagar->params().byName(QStringLiteral("ID_CLIENTE")).setValue(nota ? inteiroCabecalho(QStringLiteral("ID_CLIENTE")) : 0);
    cdsContasPagar->open();
    // This note's own 'D' titles, as one exact sum.
    tramel::payables::ResumoParcelas resumo;
    if (nota)
        tramel::payables::Resumo(TDM::connectionName(), notaPagavel(cds()), &resumo);
    const tramel::Decimal soma = resumo.soma;
    const tramel::Decimal vlNota = nota ? cds()->fieldByName(QStringLiteral("VL_NOTA")).asDecimal() : tramel::Decimal();
    // Example: VL_NOTA 1000.00 with titles summing 800.00 gives SaldoPagamento 200.00 and the
    // light tone. 1000.00 gives green, 1200.00 gives -200.00 in red.
    if (resumo.quantidade == 0) {
        L_SALDO->setText(QStringLiteral("Total R$ 0,00"));
        // With no titles, SaldoPagamento is zero; ValidacoesFinalizar refuses that case through
        // TemPagamentos instead.
        SaldoPagamento = tramel::Decimal();
    } else {
        L_SALDO->setText(QStringLiteral("Total R$ ") + tramel::formatFloat(QStringLiteral("###,###0.00"), soma));
        SaldoPagamento = vlNota - soma;
        if (SaldoPagamento.isNegative())
            L_SALDO->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
        else if (vlNota > soma)
            L_SALDO->setStyleSheet(QStringLiteral("color: rgb(243, 219, 163); font-weight: bold;"));
        else if (vlNota == soma)
            L_SALDO->setStyleSheet(QStringLiteral("color: green; font-weight: bold;"));
    }
}

bool TfrmRemessaProducao::TemPagamentos() const
{
    // True only when the payables chain exists, is open and has a row; always false on a break
    // note.
    return cdsContasPagar && cdsContasPagar->active() && !cdsContasPagar->isEmpty();
}

void TfrmRemessaProducao::AbrePagamentos()
{
    // Payables are opened only for mill notes.
    if (m_quebra)
        return;
    ClientDataSet *c = cds();
    tramel::payables::AberturaContasPagar a;
    a.nota = notaPagavel(c);
    // The header shown by the payables window is copied from the note's current fields as text.
    a.cabecalho = {{QStringLiteral("Cód.Malharia"), c->fieldByName(QStringLiteral("ID_FOR_REMESSA")).asString()},
                   {QStringLiteral("Malharia"), c->fieldByName(QStringLiteral("NOME_MALHARIA")).asString()},
                   {QStringLiteral("Cód.Cliente"), c->fieldByName(QStringLiteral("ID_CLIENTE")).asString()},
                   {QStringLiteral("Nome Cliente"), c->fieldByName(QStringLiteral("CLIENTE")).asString()},
                   {QStringLiteral("Data Emissão"), c->fieldByName(QStringLiteral("DT_EMISSAO")).displayText()},
                   {QStringLiteral("Nº Nota Fiscal"), c->fieldByName(QStringLiteral("NR_NOTA_FISCAL")).asString()},
                   {QStringLiteral("Vl. Nota Fiscal"), c->fieldByName(QStringLiteral("VL_NOTA")).displayText()}};
    // F4: the complementary payables of the note, priced by its current item.
    const qint64 idNota = a.nota.idNota;
    // The note id is fixed when the window opens, but the item is read when F4 is pressed; it is 0
    // when the note has no items.
    a.aoF4 = [this, idNota] {
        const qint64 item = itens()->active() && !itens()->isEmpty()
                                ? itens()->fieldByName(QStringLiteral("ID_ITEM_REMESSA")).asInteger()
                                : 0;
        tramel::payables::AbreComplementar(this, tramel::payables::MembroComplementar::Malharia, idNota, item);
    };
    tramel::payables::AbreContasPagar(this, a);
}

bool TfrmRemessaProducao::ValidacoesFinalizar()
{
    // The items tab is shown first, so the messages below are read against the note's items.
    PageControl2->setCurrentWidget(TabItens);
    // A break note has no payables to cover, so it may be finalized even with no items.
    if (m_quebra)
        return true; // no payables to cover
    if (cdsItem()->isEmpty()) {
        ui::showMessage(tn::kFinalizarSemItens);
        return false;
    }
    // The payables are reloaded before the checks, so SaldoPagamento reflects the titles as they
    // stand now.
    RecarregaPagamentos();
    if (!TemPagamentos()) {
        ui::showMessage(tn::kFinalizarSemPagamentos);
        return false;
    }
    // Example: VL_NOTA 1000 with titles of 900 leaves 100 uncovered and is refused; titles of 1000
    // or 1050 pass.
    if (SaldoPagamento > tramel::Decimal()) {
        ui::showMessage(tn::kFinalizarValorMenor);
        return false;
    }
    return true;
}

} // namespace tramel::production
