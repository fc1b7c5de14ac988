/*
 * Enters dye-house service notes. Each note has a header, article items, payables, return notes
 * and break notes, and a hidden list of programmed items from which every new item is picked.
 * TfrmNotaServicoBase gets its datasets and search from configTingimento() and supplies the shared
 * helpers (atual, recarrega, campo, aoSair, mensagem). Four string flags hold the editing state:
 * Tipo for the header, Tp_operacao for the item, and Tp_Retorno and Tp_Quebra for the notes. Each
 * is "Insert", "Edit" or empty, and GerenciaBotoes enables buttons and panels from them. Checks
 * run when a box is left: the dye-house and client checks fill m_cab, and leaving the shipment box
 * saves the header, which on a new note goes straight to entering an item.
 */
#include "production/janelas/uTingimento.h"

#include <algorithm>

#include <QCloseEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "payables/janelas/uContasPagar.h"
#include "payables/janelas/uContasPagarComplementar.h"
#include "platform/core/Format.h"
#include "platform/dataset/Chain.h"
#include "platform/report/PreviewDialog.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Panels.h"
#include "production/janelas/Escolha.h"
#include "production/RelTinturaria.h"
#include "production/janelas/JanelaTinturaria.h"
#include "platform/dataset/Instrucoes.h"
#include "registrations/janelas/pattern/TfrmCadastroBase.h"

using namespace tramel;
using namespace tramel::production;
namespace tx = tramel::production::textosTing;

// Global handle to the open window; the destructor resets it only when it still points at that
// instance.
TfrmTingimento *frmTingimento = nullptr;

using namespace tramel::production::janela;
using tramel::dataset::Resultado;

namespace {

// Payables of the loaded note. recarregaPagamentos fills :ID_PRODUCAO with atual() and reopens the
// query; only rows with origin TINGIMENTO and TP_MOV 'D' are listed, by due date.
const QString kSqlPagamentos = QStringLiteral(
    "SELECT CP.ID_CONTAS_PAGAR, CP.DT_EMISSAO, CP.DT_VENCIMENTO, CP.QT_DIAS, CP.QT_PARCELA, CP.NR_DOC, CP.VL_PARCELA,"
    " CP.NR_PARCELA, CP.STATUS FROM TB_CONTAS_PAGAR CP"
    " WHERE CP.ID_PRODUCAO = :ID_PRODUCAO AND CP.ORIGEM = 'TINGIMENTO' AND CP.TP_MOV = 'D'"
    " ORDER BY CP.DT_VENCIMENTO");

// Name lookup used by SaiTinturaria through buscaCodigo; the positional parameter takes the typed
// code, and only suppliers with ID_CATEGORIA 2 are found.
const QString kSqlTinturaria =
    QStringLiteral("SELECT F.NOME FROM TB_FORNECEDOR F WHERE F.ID_CATEGORIA = 2 AND F.ID_FORNECEDOR = ?");

// Evaluated in the constructor's base initializer, before any member of this class exists. Without
// DM the dataset fields are left unset while the texts and keys are still filled.
ConfigNotaServico configTingimento()
{
    ConfigNotaServico c;
    c.objectName = QStringLiteral("frmTingimento");
    c.titulo = QStringLiteral("ENTRADA NOTA FISCAL  TINGIMENTO     ");
    c.botaoFinalizar = QStringLiteral("BB_CONCLUIR");
    if (DM) {
        c.cds = DM->cdsTingimento;
        c.ds = DM->dsTingimento;
        // Detail datasets of a note, in this order: items, return notes, break notes.
        c.detalhes = {DM->cdsItemTingimento, DM->cdsNotaRetorno, DM->cdsNotaQuebra};
    }
    c.campoChave = QStringLiteral("ID_TINGIMENTO");
    c.campoChaveItem = QStringLiteral("ID_ITEM_TINGIMENTO");
    c.excluirItem = QStringLiteral("Deseja Realmente Excluir. S/N ?");
    c.itemNaoExcluido = QStringLiteral("Registro não Excluído");
    // Search window description: its title, the table with alias RP, the fields searched and
    // shown, and three result columns given as caption, field name and a number.
    c.pesquisa = {QStringLiteral("Nota Fiscal Tingimento"), QStringLiteral("TB_TINGIMENTO RP "),
                  QStringLiteral("C.R_SOCIAL"), QStringLiteral("FF.NOME "), QStringLiteral("RP.NR_NOTA_FISCAL"),
                  QStringLiteral("FF.NOME"), QStringLiteral("Consulta Nota Fiscal Tingimento"),
                  {{QStringLiteral("Cliente"), QStringLiteral("CLIENTE"), 220},
                   {QStringLiteral("Tinturaria"), QStringLiteral("NOME_MALHARIA"), 200},
                   {QStringLiteral("Nº Nota Fiscal"), QStringLiteral("NR_NOTA_FISCAL"), 100}}};
    return c;
}

} // namespace

TfrmTingimento::TfrmTingimento(QWidget *parent) : TfrmNotaServicoBase(configTingimento(), parent)
{
    // The base created the finalize button named in botaoFinalizar; it is kept here under its
    // usual name.
    BB_CONCLUIR = botaoFinalizar();
    QVBoxLayout *raiz = this->raiz();
    QFormLayout *f = formCabecalho();
    edtCodigo = campo(f, QStringLiteral("Código"), QStringLiteral("edtCodigo"), true);
    edtNrNota = campo(f, QStringLiteral("Nº Nota Fiscal"), QStringLiteral("NR_NOTA_FISCAL"));
    edtTinturaria = campo(f, QStringLiteral("Cód.Tinturaria"), QStringLiteral("ID_FOR_TINGIMENTO"));
    edtNomeTinturaria = campo(f, QStringLiteral("Tinturaria"), QStringLiteral("NOME_MALHARIA"), true);
    edtEmissao = campo(f, QStringLiteral("Data Emissão"), QStringLiteral("DT_EMISSAO"));
    edtCliente = campo(f, QStringLiteral("Cód.Cliente"), QStringLiteral("ID_CLIENTE"));
    edtNomeCliente = campo(f, QStringLiteral("Nome Cliente"), QStringLiteral("CLIENTE"), true);
    edtVlNota = campo(f, QStringLiteral("Vl. Nota Fiscal"), QStringLiteral("VL_NOTA"));
    edtRemessa = campo(f, QStringLiteral("Nº NF Remessa"), QStringLiteral("NR_NF_TINGIMENTO"));
    edtTotalRolos = campo(f, QStringLiteral("Total Rolos"), QStringLiteral("TOTAL_ROLOS"), true);

    raiz->addWidget(new QLabel(QStringLiteral("Artigos")));
    PageControl2 = new QTabWidget;
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    // "Artigos"
    auto *abaItens = new QWidget;
    auto *li = new QVBoxLayout(abaItens);
    gridItens = new tramel::widgets::DBGrid;
    gridItens->setObjectName(QStringLiteral("gridItens"));
    li->addWidget(gridItens);
    p_item = new QFrame;
    p_item->setObjectName(QStringLiteral("p_item"));
    auto *fi = new QFormLayout(p_item);
    edtArtigo = campo(fi, QStringLiteral("Cód. Artigo"), QStringLiteral("ID_ARTIGO"));
    // Lets eventFilter catch Space in the article box to open the whole programmed list.
    edtArtigo->installEventFilter(this);
    edtPeso = campo(fi, QStringLiteral("Peso"), QStringLiteral("QUANT_FATURADO"));
    edtVlUnit = campo(fi, QStringLiteral("Vl.Unit"), QStringLiteral("VL_UNIT"));
    edtTotal = campo(fi, QStringLiteral(" Total"), QStringLiteral("VL_TOTAL"), true);
    edtNomeArtigo = campo(fi, QStringLiteral("Nome Artigo"), QStringLiteral("NOME_ARTIGO"), true);
    li->addWidget(p_item);
    barraItens(li);
    PageControl2->addTab(abaItens, QStringLiteral("Artigos"));
    // "Contas a Pagar"
    auto *abaPag = new QWidget;
    auto *lp = new QVBoxLayout(abaPag);
    gridPagamentos = new tramel::widgets::DBGrid;
    gridPagamentos->setObjectName(QStringLiteral("gridPagamentos"));
    lp->addWidget(gridPagamentos);
    auto *bp = new QHBoxLayout;
    QPushButton *adicionar = botao(bp, QStringLiteral("&Adicionar"), QStringLiteral("BB_INC_PAG"));
    lp->addLayout(bp);
    PageControl2->addTab(abaPag, QStringLiteral("Contas a Pagar"));
    // return and break notes: the same layout
    const auto abaNota = [&](const QString &rotuloNr, const QString &painel, QLineEdit *&nr, QLineEdit *&quant,
                             QLineEdit *&valor, tramel::widgets::DBGrid *&grid, QFrame *&p) {
        auto *w = new QWidget;
        auto *l = new QVBoxLayout(w);
        grid = new tramel::widgets::DBGrid;
        l->addWidget(grid);
        p = new QFrame;
        p->setObjectName(painel);
        auto *fp = new QFormLayout(p);
        // These two boxes get no member and are never filled or read in this window.
        campo(fp, QStringLiteral("Cód Cliente"), painel + QStringLiteral("_CLI"), true)->setEnabled(false);
        campo(fp, QStringLiteral("Cód.Tint"), painel + QStringLiteral("_TINT"), true)->setEnabled(false);
        nr = campo(fp, rotuloNr, painel + QStringLiteral("_NR"));
        quant = campo(fp, QStringLiteral("Quant"), painel + QStringLiteral("_QUANT"));
        valor = campo(fp, QStringLiteral("Valor"), painel + QStringLiteral("_VALOR"));
        l->addWidget(p);
        return std::make_pair(w, l);
    };
    // After this call edtNrRetorno, edtQuantRetorno, edtValorRetorno, gridRetorno and P_NF_RETORNO
    // are set through the references, so the next line can use gridRetorno.
    auto ret = abaNota(QStringLiteral("Nº NF Retorno"), QStringLiteral("P_NF_RETORNO"), edtNrRetorno, edtQuantRetorno,
                       edtValorRetorno, gridRetorno, P_NF_RETORNO);
    gridRetorno->setObjectName(QStringLiteral("gridRetorno"));
    auto *br = new QHBoxLayout;
    BB_INCLUIR_RET = botao(br, QStringLiteral("&Incluir"), QStringLiteral("BB_INCLUIR_RET"));
    BB_ALTERAR_RET = botao(br, QStringLiteral("&Alterar"), QStringLiteral("BB_ALTERAR_RET"));
    BB_EXCLUIR_RET = botao(br, QStringLiteral("&Excluir"), QStringLiteral("BB_EXCLUIR_RET"));
    BB_SAIR_RET = botao(br, QStringLiteral("&Voltar"), QStringLiteral("BB_SAIR_RET"));
    ret.second->addLayout(br);
    PageControl2->addTab(ret.first, QStringLiteral("Nota Fiscal Retorno"));
    auto que = abaNota(QStringLiteral("Nº NF Quebra"), QStringLiteral("P_NR_QUEBRA"), edtNrQuebra, edtQuantQuebra,
                       edtValorQuebra, gridQuebra, P_NR_QUEBRA);
    gridQuebra->setObjectName(QStringLiteral("gridQuebra"));
    auto *bq = new QHBoxLayout;
    BB_INCLUIR_QUEB = botao(bq, QStringLiteral("&Incluir"), QStringLiteral("BB_INCLUIR_QUEB"));
    BB_ALTERAR_QUEB = botao(bq, QStringLiteral("&Alterar"), QStringLiteral("BB_ALTERAR_QUEB"));
    BB_EXCLUIR_QUEB = botao(bq, QStringLiteral("&Excluir"), QStringLiteral("BB_EXCLUIR_QUEB"));
    BB_VOLTAR = botao(bq, QStringLiteral("&Voltar"), QStringLiteral("BB_VOLTAR"));
    que.second->addLayout(bq);
    // the break notes' page: a tab without a caption looked empty
    PageControl2->addTab(que.first, QStringLiteral("Nota Fiscal Quebra"));
    raiz->addWidget(PageControl2);

    // Parented to the dialog and added under the tabs, then hidden; AbreProgramados shows it,
    // while ConfirmaProgramado, fechaProgramados and CancelarItem hide it.
    P_SALDO_FIOS = new QFrame(this);
    P_SALDO_FIOS->setObjectName(QStringLiteral("P_SALDO_FIOS"));
    auto *ps = new QVBoxLayout(P_SALDO_FIOS);
    ps->addWidget(new QLabel(QStringLiteral("Artigos Programados")));
    // Columns in the order AbreProgramados fills each row. Row n of the table is element n of
    // m_programados, which ConfirmaProgramado and AlterarCor rely on.
    gridProgramados = tabelaEscolha(
        QStringLiteral("gridProgramados"),
        {QStringLiteral("Item"), QStringLiteral("Cód. Artigo"), QStringLiteral("Nº NF"), QStringLiteral("Nº NF Remessa"),
         QStringLiteral("Nome Artigo"), QStringLiteral("Cor"), QStringLiteral("Quant"), QStringLiteral("Quant. Prg"),
         QStringLiteral("Saldo a Receber"), QStringLiteral("Peso"), QStringLiteral("Cód Estampa"),
         QStringLiteral("Cód Variante")});
    // Lets eventFilter turn Enter into a pick and Escape into closing the list.
    gridProgramados->installEventFilter(this);
    ps->addWidget(gridProgramados);
    auto *bs = new QHBoxLayout;
    QPushButton *confirma = botao(bs, QStringLiteral("&Confirmar"), QStringLiteral("BB_CONFIRMA_PRG"));
    QPushButton *cancela = botao(bs, QStringLiteral("Cancela&r"), QStringLiteral("BB_CANCELA_PRG"));
    BB_ALTERAR_COR = botao(bs, QStringLiteral("&Alterar Cor"), QStringLiteral("BB_ALTERAR_COR"));
    ps->addLayout(bs);
    raiz->addWidget(P_SALDO_FIOS);
    P_SALDO_FIOS->hide();

    // Without DM the grids stay unbound and no payables chain is made.
    if (DM) {
        gridLancadas->setDataSource(DM->dsTingimento);
        gridLancadas->setColumns({{"DT_EMISSAO"}, {"NR_NOTA_FISCAL"}, {"NR_NF_TINGIMENTO"}, {"NOME_MALHARIA"},
                                  {"CLIENTE"}, {"VL_NOTA"}});
        gridItens->setDataSource(DM->dsItemTingimento);
        gridItens->setColumns({{"ID_ARTIGO"}, {"NOME_ARTIGO"}, {"NOME_COR"}, {"COR_ALTERADA"}, {"QUANT_FATURADO"},
                               {"VL_UNIT"}, {"VL_TOTAL"}, {"NR_NOTA_FISCAL"}});
        // every grid with its Portuguese titles from the start
        gridRetorno->setDataSource(DM->dsNotaRetorno);
        gridRetorno->setColumns({{"NR_NOTA_RETORNO"}, {"QUANT"}, {"VALOR"}, {"ID_CLIENTE"}, {"ID_FOR_TINGIMENTO"}});
        gridQuebra->setDataSource(DM->dsNotaQuebra);
        gridQuebra->setColumns({{"NR_NOTA_QUEBRA"}, {"QUANT"}, {"VALOR"}, {"ID_CLIENTE"}, {"ID_FOR_TINGIMENTO"}});
        // The chain built over kSqlPagamentos; its dataset is kept in m_pagamentos so the
        // parameter can be changed and the query reopened for each note.
        const auto pag = tramel::dataset::makeChain(this, TDM::connectionName(), QStringLiteral("ContasPagar"),
                                                    kSqlPagamentos, TDM::camposContasPagar());
        m_pagamentos = pag.cds;
        gridPagamentos->setDataSource(pag.ds);
        gridPagamentos->setColumns({{"NR_DOC"}, {"NR_PARCELA"}, {"DT_EMISSAO"}, {"DT_VENCIMENTO"}, {"QT_DIAS"},
                                    {"VL_PARCELA"}, {"STATUS", "Status"}});
    }

    connect(confirma, &QPushButton::clicked, this, &TfrmTingimento::ConfirmaProgramado);
    // A double click picks the row, as the Confirmar button does.
    connect(gridProgramados, &QTableWidget::cellDoubleClicked, this, [this] { ConfirmaProgramado(); });
    connect(cancela, &QPushButton::clicked, this, &TfrmTingimento::fechaProgramados);
    connect(BB_ALTERAR_COR, &QPushButton::clicked, this, &TfrmTingimento::AlterarCor);
    connect(adicionar, &QPushButton::clicked, this, &TfrmTingimento::AdicionarPagamento);
    using T = TipoNotaTingimento;
    connect(BB_INCLUIR_RET, &QPushButton::clicked, this, [this] { IncluirNota(T::Retorno); });
    connect(BB_ALTERAR_RET, &QPushButton::clicked, this, [this] { AlterarNota(T::Retorno); });
    connect(BB_EXCLUIR_RET, &QPushButton::clicked, this, [this] { ExcluirNota(T::Retorno); });
    connect(BB_SAIR_RET, &QPushButton::clicked, this, [this] { VoltarNota(T::Retorno); });
    connect(BB_INCLUIR_QUEB, &QPushButton::clicked, this, [this] { IncluirNota(T::Quebra); });
    connect(BB_ALTERAR_QUEB, &QPushButton::clicked, this, [this] { AlterarNota(T::Quebra); });
    connect(BB_EXCLUIR_QUEB, &QPushButton::clicked, this, [this] { ExcluirNota(T::Quebra); });
    connect(BB_VOLTAR, &QPushButton::clicked, this, [this] { VoltarNota(T::Quebra); });
    // the checks of leaving a box; "Valor" and "Vl.Unit" are the last boxes
    // of a note and of an item: leaving them saves
    aoSair(edtValorRetorno, Saida::Teclado, [this] { return SalvarNota(T::Retorno); });
    aoSair(edtValorQuebra, Saida::Teclado, [this] { return SalvarNota(T::Quebra); });
    // The dye-house and client checks set m_cab.idTinturaria and m_cab.idCliente, which SaiRemessa
    // demands before it saves.
    aoSair(edtTinturaria, Saida::Digitado, [this] { return SaiTinturaria(); });
    aoSair(edtCliente, Saida::Digitado, [this] { return SaiCliente(); });
    // Leaving the shipment box is what saves the header: SaiRemessa calls Gravar when the number
    // is a shipment with a balance.
    aoSair(edtRemessa, Saida::Digitado, [this] { return SaiRemessa(); });
    // the article has no lookup: left empty, the focus goes to the item's cancel
    aoSair(edtArtigo, Saida::Teclado, [this] { return SaiArtigo(); });
    aoSair(edtPeso, Saida::Digitado, [this] { return SaiPeso(); });
    // With no item operation in progress, leaving passes. Otherwise the item is saved, and a
    // failed save fails the check.
    aoSair(edtVlUnit, Saida::Teclado, [this] { return Tp_operacao.isEmpty() || SalvarItem(); });
    // Enter moves on as Tab does (the box left runs its check once)
    // Enter on the programmed list picks its row (the filter below)
    gridProgramados->setProperty("tramelKeepEnter", true);
    tramel::widgets::installEnterMovesFocus(this);
    // First button state, before any note is loaded.
    GerenciaBotoes();
}

TfrmTingimento::~TfrmTingimento()
{
    if (frmTingimento == this)
        frmTingimento = nullptr;
}

void TfrmTingimento::aoMostrar()
{
    // Each showing opens on the Artigos page.
    PageControl2->setCurrentIndex(0);
}

void TfrmTingimento::AdicionarPagamento()
{
    // Only with a note loaded and no header or item edit in progress, so the payables are opened
    // for a saved header.
    if (!atual() || !Tipo.isEmpty() || !Tp_operacao.isEmpty())
        return;
    namespace pay = tramel::payables;
    // The note's data is read from the current record of cdsTingimento, not from the boxes, so
    // unsaved typing is not carried over.
    tramel::dataset::ClientDataSet *c = DM->cdsTingimento;
    const auto campo = [c](const char *n) { return c->fieldByName(QString::fromLatin1(n)); };
    pay::AberturaContasPagar a;
    a.nota.origem = pay::Origem::Tingimento;
    a.nota.idNota = atual();
    a.nota.idCliente = campo("ID_CLIENTE").asInteger();
    a.nota.idFornecedor = campo("ID_FOR_TINGIMENTO").asInteger();
    a.nota.idFornRem = campo("ID_FORN_TINT").asInteger();
    a.nota.dtEmissao = campo("DT_EMISSAO").asDate();
    a.nota.nrNotaFiscal = campo("NR_NOTA_FISCAL").asInteger();
    a.nota.nrNfRemessa = campo("NR_NF_TINGIMENTO").asInteger();
    // The note value is passed with two decimals.
    a.nota.vlNota = campo("VL_NOTA").asDecimal().rescaled(2);
    a.cabecalho = {{QStringLiteral("Cód.Tinturaria"), campo("ID_FOR_TINGIMENTO").asString()},
                   {QStringLiteral("Tinturaria"), campo("NOME_MALHARIA").asString()},
                   {QStringLiteral("Cód.Cliente"), campo("ID_CLIENTE").asString()},
                   {QStringLiteral("Nome Cliente"), campo("CLIENTE").asString()},
                   {QStringLiteral("Data Emissão"), campo("DT_EMISSAO").displayText()},
                   {QStringLiteral("Nº Nota Fiscal"), campo("NR_NOTA_FISCAL").asString()},
                   {QStringLiteral("Vl. Nota Fiscal"), campo("VL_NOTA").displayText()},
                   {QStringLiteral("Quant"), campo("QUANT_FATURADO").displayText()},
                   {QStringLiteral("Total Rolos"), campo("TOTAL_ROLOS").asString()}};
    // F4: the complementary payables, when something is owed beyond the face value.
    const qint64 idNota = a.nota.idNota;
    // The id is captured by value, so F4 opens the complementary payables of this note even if
    // another note is loaded later.
    a.aoF4 = [this, idNota] { pay::AbreComplementar(this, pay::MembroComplementar::Tingimento, idNota); };
    pay::AbreContasPagar(this, a);
    // Reopened after the payables dialog returns, so installments added there show in the grid.
    recarregaPagamentos();
}

void TfrmTingimento::recarregaPagamentos()
{
    // m_pagamentos is null when no chain was made (no DM); the method then does nothing.
    auto *c = static_cast<tramel::dataset::ClientDataSet *>(m_pagamentos);
    if (!c)
        return;
    // The new parameter value takes effect only on reopening, hence close, set, open. With no note
    // loaded the query runs for id 0.
    c->close();
    c->paramByName(QStringLiteral("ID_PRODUCAO")).setValue(atual());
    c->open();
}

void TfrmTingimento::carregaAtual()
{
    // The boxes and m_cab are cleared first, so with no note loaded both stay empty.
    for (QLineEdit *e : {edtCodigo, edtNrNota, edtTinturaria, edtNomeTinturaria, edtEmissao, edtCliente,
                         edtNomeCliente, edtVlNota, edtRemessa, edtTotalRolos})
        e->clear();
    lblNota->clear();
    m_cab = CabecalhoTingimento();
    const qint64 id = atual();
    if (id) {
        auto *c = DM->cdsTingimento;
        // The boxes get the fields' display text, while m_cab below gets the typed values. m_cab
        // is what SaiRemessa, Gravar and AbreProgramados read.
        const auto txt = [c](const char *n) { return c->fieldByName(QString::fromLatin1(n)).displayText(); };
        edtCodigo->setText(QString::number(id));
        edtNrNota->setText(txt("NR_NOTA_FISCAL"));
        lblNota->setText(txt("NR_NOTA_FISCAL"));
        edtTinturaria->setText(txt("ID_FOR_TINGIMENTO"));
        edtNomeTinturaria->setText(txt("NOME_MALHARIA"));
        edtEmissao->setText(txt("DT_EMISSAO"));
        edtCliente->setText(txt("ID_CLIENTE"));
        edtNomeCliente->setText(txt("CLIENTE"));
        edtVlNota->setText(txt("VL_NOTA"));
        edtRemessa->setText(txt("NR_NF_TINGIMENTO"));
        edtTotalRolos->setText(txt("TOTAL_ROLOS"));
        m_cab.idTingimento = id;
        m_cab.idTinturaria = c->fieldByName(QStringLiteral("ID_FOR_TINGIMENTO")).asInteger();
        m_cab.idCliente = c->fieldByName(QStringLiteral("ID_CLIENTE")).asInteger();
        m_cab.dtEmissao = c->fieldByName(QStringLiteral("DT_EMISSAO")).asDate();
        m_cab.nrNotaFiscal = c->fieldByName(QStringLiteral("NR_NOTA_FISCAL")).asInteger();
        m_cab.vlNota = c->fieldByName(QStringLiteral("VL_NOTA")).asDecimal();
        m_cab.nrNfTingimento = c->fieldByName(QStringLiteral("NR_NF_TINGIMENTO")).asInteger();
    }
    // The payables and buttons follow the record just loaded, or the empty state.
    recarregaPagamentos();
    GerenciaBotoes();
}

void TfrmTingimento::GerenciaBotoes()
{
    TfrmNotaServicoBase::GerenciaBotoes();
    // A saved note is loaded and its header is not being inserted or edited.
    const bool carregada = atual() != 0 && Tipo.isEmpty();
    // A return or break note is being inserted or edited.
    const bool ret = !Tp_Retorno.isEmpty(), que = !Tp_Quebra.isEmpty();
    BB_INCLUIR_RET->setEnabled(!ret && carregada);
    // Changing and deleting need a current row in that note's dataset and no edit of that kind in
    // progress.
    BB_ALTERAR_RET->setEnabled(!ret && carregada && DM && !DM->cdsNotaRetorno->isEmpty());
    BB_EXCLUIR_RET->setEnabled(!ret && carregada && DM && !DM->cdsNotaRetorno->isEmpty());
    // The note's boxes can be typed in only while such a note is being entered.
    P_NF_RETORNO->setEnabled(ret);
    BB_INCLUIR_QUEB->setEnabled(!que && carregada);
    BB_ALTERAR_QUEB->setEnabled(!que && carregada && DM && !DM->cdsNotaQuebra->isEmpty());
    BB_EXCLUIR_QUEB->setEnabled(!que && carregada && DM && !DM->cdsNotaQuebra->isEmpty());
    P_NR_QUEBRA->setEnabled(que);
}

void TfrmTingimento::Incluir()
{
    // Reloads first so the payables and buttons match the current record, then clears the header
    // for the new note.
    carregaAtual();
    for (QLineEdit *e : {edtCodigo, edtNrNota, edtTinturaria, edtNomeTinturaria, edtEmissao, edtCliente,
                         edtNomeCliente, edtVlNota, edtRemessa, edtTotalRolos})
        e->clear();
    m_cab = CabecalhoTingimento();
    // The value box starts at zero in comma-decimal form, the form numerosValidos and numero read
    // back.
    edtVlNota->setText(QStringLiteral("0,00"));
    Tipo = QStringLiteral("Insert");
    GerenciaBotoes();
    edtNrNota->setFocus();
}

void TfrmTingimento::Alterar()
{
    // Editing needs a loaded note; the boxes and m_cab keep its values.
    if (!atual())
        return;
    Tipo = QStringLiteral("Edit");
    GerenciaBotoes();
    edtNrNota->setFocus();
}

bool TfrmTingimento::SaiTinturaria()
{
    // An empty result means the code was not found or not accepted; the kept id is then zeroed, so
    // SaiRemessa refuses to save.
    const auto r = buscaCodigo(edtTinturaria, edtNomeTinturaria, kSqlTinturaria,
                               QStringLiteral("   Fornecedor Não Encontrado         "), EscolheTinturaria);
    if (r.isEmpty()) {
        m_cab.idTinturaria = 0;
        return false;
    }
    // The id comes from the box, which the lookup may have filled from its pick list, and the name
    // from the query's first column.
    m_cab.idTinturaria = inteiro(edtTinturaria);
    edtNomeTinturaria->setText(r[0].toString());
    edtEmissao->setFocus();
    return true;
}

bool TfrmTingimento::SaiCliente()
{
    const auto r = buscaCodigo(edtCliente, edtNomeCliente,
                               QStringLiteral("SELECT C.R_SOCIAL FROM TB_CLIENTE C WHERE C.ID_CLIENTE = ?"),
                               QStringLiteral("   Cliente Não Encontrado         "), EscolheCliente);
    // Same pattern as SaiTinturaria; focus then moves to the note value.
    if (r.isEmpty()) {
        m_cab.idCliente = 0;
        return false;
    }
    m_cab.idCliente = inteiro(edtCliente);
    edtNomeCliente->setText(r[0].toString());
    edtVlNota->setFocus();
    return true;
}

bool TfrmTingimento::SaiRemessa()
{
    // Order of checks: shipment typed, dye house known, client known, then the shipment number
    // itself.
    if (edtRemessa->text().trimmed().isEmpty()) {
        mensagem(tx::kInformarRemessa);
        edtRemessa->setFocus();
        return false;
    }
    // required fields before the shipment query
    if (m_cab.idTinturaria <= 0) {
        mensagem(tx::kInformarMalharia);
        return false;
    }
    if (m_cab.idCliente <= 0) {
        mensagem(tx::kInformarCliente);
        return false;
    }
    bool ok = false;
    const qint64 nr = inteiro(edtRemessa, &ok);
    // Shipments that still have something to receive for this dye house and client. Only a typed
    // number found among them saves the header.
    const QList<qint64> remessas = RemessasComSaldo(m_cab.idTinturaria, m_cab.idCliente);
    if (ok && remessas.contains(nr))
        return Gravar();
    mensagem(tx::kRemessaNaoEncontrada);
    // With no such shipment there is nothing to choose from, so the box is emptied.
    if (remessas.isEmpty()) {
        edtRemessa->clear();
        return false;
    }
    // the pick from the list of shipment numbers with something to receive
    const auto escolha = Escolhe(
        QStringLiteral("SELECT P.NR_NOTA_REMESSA FROM TB_ITEM_PRG IP"
                       " JOIN TB_PRG_TINTURARIA P ON (P.ID_PRG_TINTURARIA = IP.ID_PRG_TINTURARIA)"
                       " WHERE IP.SALDO_PRG > 0 AND P.ID_FOR_TINTURARIA = :ID_FOR AND P.ID_CLIENTE = :ID_CLI"
                       " AND P.STATUS = 'F' GROUP BY P.NR_NOTA_REMESSA ORDER BY 1"),
        {m_cab.idTinturaria, m_cab.idCliente}, {QStringLiteral("NR_NOTA_REMESSA")}, {QStringLiteral("Nº Nota Fiscal")},
        QStringLiteral("Nota Fiscal"), QStringLiteral("NR_NOTA_REMESSA"));
    if (!escolha) {
        edtRemessa->clear();
        return false;
    }
    // The pick fills the box but the check still fails, so leaving the box again runs it once
    // more. For example, with shipments 101 and 105 and 103 typed: a message, then the list;
    // picking 105 puts it in the box, and the next exit finds 105 and saves.
    edtRemessa->setText(escolha->toString());
    return false;
}

bool TfrmTingimento::Gravar()
{
    // Saves only during Insert or Edit and only with the value box and both number boxes valid.
    if (Tipo.isEmpty() || !numerosValidos({edtVlNota}, {edtNrNota, edtRemessa}))
        return false;
    // The dye house and client ids were already set in m_cab by their exit checks; the rest is
    // read from the boxes here.
    m_cab.nrNotaFiscal = inteiro(edtNrNota);
    m_cab.dtEmissao = parseDate(edtEmissao->text());
    m_cab.vlNota = numero(edtVlNota);
    m_cab.nrNfTingimento = inteiro(edtRemessa);
    const Resultado r = GravaCabecalhoTingimento(m_cab);
    // On failure Tipo stays set, so the header stays open for correcting.
    if (!r.ok) {
        mensagem(r.mensagem);
        return false;
    }
    const bool novo = Tipo == QLatin1String("Insert");
    // Tipo is cleared before the reload so the buttons show a loaded note. A new note opens item
    // entry after recarrega, with atual() already on the saved id.
    Tipo.clear();
    recarrega(r.id);
    if (novo)
        IncluirItem();
    return true;
}

void TfrmTingimento::Cancelar()
{
    // Discards the typing by loading the current record back into the boxes.
    Tipo.clear();
    carregaAtual();
}

void TfrmTingimento::Excluir()
{
    const qint64 id = atual();
    if (!id)
        return;
    // The base takes the result, whether it succeeded or not, in aposExclusao.
    if (confirmaExclusao())
        aposExclusao(ExcluiTingimento(id));
}

// Base hook: closes the note with the given id.
Resultado TfrmTingimento::finaliza(qint64 id)
{
    return FinalizaTingimento(id);
}

// Base hook: the printed document is the report run for this note id.
tramel::report::Document TfrmTingimento::documento(qint64 id)
{
    RelTingimento rel(id);
    return rel.run().document;
}

// Base hook for deleting an item by id.
Resultado TfrmTingimento::excluiItem(qint64 idItem)
{
    return ExcluiItemTingimento(idItem);
}

void TfrmTingimento::limpaItem()
{
    for (QLineEdit *e : {edtArtigo, edtPeso, edtVlUnit, edtTotal, edtNomeArtigo})
        e->clear();
    // m_artigoEscolhido goes back to zero, so SaiArtigo's unchanged-article shortcut cannot match
    // an earlier pick.
    m_item = RecebimentoItem();
    m_artigoEscolhido = 0;
}

void TfrmTingimento::IncluirItem()
{
    if (!atual()) {
        mensagem(tx::kSemNota);
        return;
    }
    // A note with STATUS 'F' (after trimming) takes no new items.
    if (DM->cdsTingimento->fieldByName(QStringLiteral("STATUS")).asString().trimmed() == QLatin1String("F")) {
        mensagem(tx::kNotaFinalizada);
        return;
    }
    limpaItem();
    m_item.idTingimento = atual();
    Tp_operacao = QStringLiteral("Insert");
    GerenciaBotoes();
    // Item boxes are on the Artigos page, so that page is shown before focusing them.
    PageControl2->setCurrentIndex(0);
    edtArtigo->setFocus();
}

void TfrmTingimento::AlterarItem()
{
    auto *i = DM->cdsItemTingimento;
    // Uses the current item row; with no rows nothing happens.
    if (i->isEmpty())
        return;
    limpaItem();
    m_item.idTingimento = atual();
    m_item.idItem = i->fieldByName(QStringLiteral("ID_ITEM_TINGIMENTO")).asInteger();
    // The item keeps its programmed item and article, so SaiArtigo passes while the code is left
    // unchanged.
    m_item.idItemPrg = i->fieldByName(QStringLiteral("ID_ITEM_PRG")).asInteger();
    m_artigoEscolhido = i->fieldByName(QStringLiteral("ID_ARTIGO")).asInteger();
    edtArtigo->setText(i->fieldByName(QStringLiteral("ID_ARTIGO")).displayText());
    edtNomeArtigo->setText(i->fieldByName(QStringLiteral("NOME_ARTIGO")).asString());
    edtPeso->setText(br(i->fieldByName(QStringLiteral("QUANT_FATURADO")).asDecimal()));
    edtVlUnit->setText(br(i->fieldByName(QStringLiteral("VL_UNIT")).asDecimal()));
    Tp_operacao = QStringLiteral("Edit");
    GerenciaBotoes();
    // Focus skips the article, which SaiArtigo does not check outside Insert.
    edtPeso->setFocus();
}

// An item is always one of the programmed items: a code typed in the box
// opens the programmed items of that article, as the space bar opens them all,
// and an article nothing programmed is refused.
bool TfrmTingimento::SaiArtigo()
{
    // Passes when no item is being entered, or while the programmed list is open and focus moves
    // into it.
    if (Tp_operacao.isEmpty() || P_SALDO_FIOS->isVisible())
        return true;
    const QString texto = edtArtigo->text().trimmed();
    if (texto.isEmpty()) {
        BB_CANC->setFocus();
        return true;
    }
    bool numero = false;
    const qint64 artigo = texto.toLongLong(&numero);
    // the article of the programmed item picked, left unchanged
    if (m_item.idItemPrg != 0 && numero && artigo == m_artigoEscolhido)
        return true;
    // Outside Insert the item keeps its programmed item, so the box is not looked up.
    if (Tp_operacao != QLatin1String("Insert"))
        return true;
    // The earlier pick is dropped, so SalvarItem refuses a new item until another is picked.
    m_item.idItemPrg = 0;
    edtNomeArtigo->clear();
    edtVlUnit->clear();
    if (!numero || artigo <= 0) {
        mensagem(tx::kArtigoNaoProgramado);
        return false;
    }
    return AbreProgramados(artigo);
}

bool TfrmTingimento::AbreProgramados(qint64 artigo)
{
    // Programmed items for the header's dye house, client and shipment, reloaded from the data on
    // every call.
    m_programados = ItensProgramados(m_cab.idTinturaria, m_cab.idCliente, m_cab.nrNfTingimento);
    // A nonzero article keeps only its rows; with none left, the item entry stays open and the
    // check fails.
    if (artigo != 0) {
        m_programados.erase(std::remove_if(m_programados.begin(), m_programados.end(),
                                           [artigo](const ItemProgramado &p) { return p.idArtigo != artigo; }),
                            m_programados.end());
        if (m_programados.isEmpty()) {
            mensagem(tx::kArtigoNaoProgramado);
            return false;
        }
    }
    // Only reached with article 0, the full list: with nothing programmed at all, item entry is
    // cancelled.
    if (m_programados.isEmpty()) {
        mensagem(QStringLiteral("Nenhum Artigo Programado Para O Cliente ") + edtNomeCliente->text()
                 + QStringLiteral(" e a Tinturaria ") + edtNomeTinturaria->text());
        CancelarItem();
        return false;
    }
    const QString q = QStringLiteral("###,###0.00");
    QList<QStringList> linhas;
    // One table row per element, in the same order, so row indexes match m_programados.
    for (const ItemProgramado &p : m_programados)
        linhas.append({QString::number(p.idItemPrg), QString::number(p.idArtigo), QString::number(p.nrNota),
                       QString::number(p.nrNotaRemessa), p.nomeArtigo, p.cor, formatFloat(q, p.quant),
                       formatFloat(q, p.qtPrg), formatFloat(q, p.saldoPrg), formatFloat(q, p.peso), p.codEstampa,
                       p.codVariante});
    preencheTabela(gridProgramados, linhas);
    P_SALDO_FIOS->show();
    gridProgramados->setFocus();
    return true;
}

// The list closed without a pick: back to the article box (the focus must
// not fall on whatever follows the list, the header's buttons).
void TfrmTingimento::fechaProgramados()
{
    // The item frame is enabled only while an item is being entered; otherwise focus is left
    // alone.
    if (p_item->isEnabled())
        edtArtigo->setFocus();
    P_SALDO_FIOS->hide();
}

void TfrmTingimento::ConfirmaProgramado()
{
    // With no current row the first row is taken; an index past the list, as with an empty list,
    // does nothing.
    const int r = gridProgramados->currentRow() < 0 ? 0 : gridProgramados->currentRow();
    if (r >= m_programados.size())
        return;
    const ItemProgramado &p = m_programados[r];
    m_item.idItemPrg = p.idItemPrg;
    // The unit price and the balance come from the programmed item; m_saldo is what SaiPeso
    // compares the weight against.
    m_item.vlUnit = p.vlUnit;
    // Any colour recorded by AlterarCor for this programmed item, otherwise the value() default.
    m_item.corAlterada = m_corAnterior.value(p.idItemPrg);
    m_saldo = p.saldoPrg;
    m_artigoEscolhido = p.idArtigo;
    edtArtigo->setText(QString::number(p.idArtigo));
    edtNomeArtigo->setText(p.nomeArtigo);
    edtVlUnit->setText(br(p.vlUnit));
    edtPeso->setFocus();
    P_SALDO_FIOS->hide();
}

void TfrmTingimento::AlterarCor()
{
    // Unlike a pick, a colour change needs an explicitly selected row.
    const int r = gridProgramados->currentRow();
    if (r < 0 || r >= m_programados.size()) {
        mensagem(QStringLiteral("Favor Selecionar uma Cor Para Altera."));
        gridProgramados->setFocus();
        return;
    }
    const ItemProgramado p = m_programados[r];
    // Colour prices are looked up for the dye house and the note's company group.
    const qint64 grupo = DM->cdsTingimento->fieldByName(QStringLiteral("ID_GRUPO_EMPRESA")).asInteger();
    const QList<PrecoCor> cores = PrecosCoresTinturaria(m_cab.idTinturaria, grupo);
    // the colour picked from the dye house's colour prices
    const auto codigo = EscolheCor(m_cab.idTinturaria, grupo);
    if (!codigo)
        return;
    // The picked code must have a price for this item's article, otherwise nothing is changed.
    const PrecoCor *c = CorParaArtigo(cores, *codigo, p.idArtigo);
    if (!c) {
        mensagem(tx::kCorNaoEncontrada);
        return;
    }
    if (!tramel::ui::confirm(QStringLiteral("Confirma a Mudança de Cor ?"))) {
        mensagem(QStringLiteral("Mudança de Cor Cancelada."));
        return;
    }
    const Resultado res = AlteraCorItemPrg(p.idItemPrg, c->idCores);
    if (!res.ok) {
        tramel::ui::showError(res.mensagem);
        return;
    }
    // Only the colour before the first change is kept, so several changes still record the
    // original.
    if (!m_corAnterior.contains(p.idItemPrg))
        m_corAnterior.insert(p.idItemPrg, p.cor);
    // Reloads the full list so the new colour shows; the row selection is not kept.
    AbreProgramados();
    mensagem(tx::kCorAlterada);
}

bool TfrmTingimento::SaiPeso()
{
    // Weight is checked and the total computed only for new items.
    if (Tp_operacao != QLatin1String("Insert"))
        return true;
    if (!numerosValidos({edtPeso}))
        return false;
    const Decimal peso = numero(edtPeso);
    // A warning only: a weight above the balance still goes on. For example, balance 100 and
    // weight 120 show both messages, then the total.
    if (peso > m_saldo) {
        mensagem(tx::kSaldoIndisponivel);
        mensagem(tx::kSaldo + formatFloat(QStringLiteral("###,###0.000"), m_saldo));
    }
    // Only a total the item can hold is shown; the save names what does not fit.
    try {
        // Weight times unit price at three decimals; 12,5 times 3,20 gives 40,000, shown as 40,00.
        // A total that does not fit an 18,3 column, or that overflows, leaves the box empty.
        const Decimal total = peso.multiplied(numero(edtVlUnit), 3);
        edtTotal->setText(total.fitsColumn(18, 3) ? formatFloat(QStringLiteral("###,###0.00"), total) : QString());
    } catch (const tramel::DecimalOverflow &) {
        edtTotal->clear();
    }
    edtVlUnit->setFocus();
    return true;
}

bool TfrmTingimento::SalvarItem()
{
    if (Tp_operacao.isEmpty())
        return false;
    if (!numerosValidos({edtPeso, edtVlUnit}))
        return false;
    const bool novo = Tp_operacao == QLatin1String("Insert");
    // A new item must come from a picked programmed item; an edited one keeps the one it had.
    if (novo && m_item.idItemPrg == 0) {
        mensagem(tx::kArtigoNaoProgramado);
        edtArtigo->setFocus();
        return false;
    }
    if (!confirmaItem(novo))
        return false;
    m_item.quantFaturado = numero(edtPeso);
    m_item.vlUnit = numero(edtVlUnit);
    // On failure the operation stays open and focus returns to the weight.
    const ResultadoRecebimento r = GravaItemTingimento(m_item);
    if (!r.ok) {
        mensagem(r.mensagem);
        edtPeso->setFocus();
        return false;
    }
    aposSalvarItem(novo);
    return true;
}

void TfrmTingimento::CancelarItem()
{
    // Ends item entry, clears its boxes and closes the programmed list if it is open.
    Tp_operacao.clear();
    limpaItem();
    P_SALDO_FIOS->hide();
    GerenciaBotoes();
}

void TfrmTingimento::IncluirNota(TipoNotaTingimento tipo)
{
    if (!atual())
        return;
    const bool ret = tipo == TipoNotaTingimento::Retorno;
    (ret ? Tp_Retorno : Tp_Quebra) = QStringLiteral("Insert");
    for (QLineEdit *e : ret ? QList<QLineEdit *>{edtNrRetorno, edtQuantRetorno, edtValorRetorno}
                            : QList<QLineEdit *>{edtNrQuebra, edtQuantQuebra, edtValorQuebra})
        e->clear();
    // Zero marks a new note; AlterarNota sets the id being edited.
    m_notaEditada = 0;
    GerenciaBotoes();
    (ret ? edtNrRetorno : edtNrQuebra)->setFocus();
}

void TfrmTingimento::AlterarNota(TipoNotaTingimento tipo)
{
    const bool ret = tipo == TipoNotaTingimento::Retorno;
    auto *c = ret ? DM->cdsNotaRetorno : DM->cdsNotaQuebra;
    if (c->isEmpty())
        return;
    // The id and the note number are read by field position (first and eighth field), so they
    // depend on the dataset's field order.
    m_notaEditada = c->field(0).asInteger();
    (ret ? edtNrRetorno : edtNrQuebra)->setText(c->field(7).displayText());
    (ret ? edtQuantRetorno : edtQuantQuebra)->setText(br(c->fieldByName(QStringLiteral("QUANT")).asDecimal()));
    (ret ? edtValorRetorno : edtValorQuebra)->setText(br(c->fieldByName(QStringLiteral("VALOR")).asDecimal()));
    (ret ? Tp_Retorno : Tp_Quebra) = QStringLiteral("Edit");
    GerenciaBotoes();
}

bool TfrmTingimento::SalvarNota(TipoNotaTingimento tipo)
{
    const bool ret = tipo == TipoNotaTingimento::Retorno;
    QString &modo = ret ? Tp_Retorno : Tp_Quebra;
    // Leaving the value box saves only while a note of this kind is being entered.
    if (modo.isEmpty())
        return false;
    if (!numerosValidos({ret ? edtQuantRetorno : edtQuantQuebra, ret ? edtValorRetorno : edtValorQuebra},
                        {ret ? edtNrRetorno : edtNrQuebra}))
        return false;
    const bool novo = modo == QLatin1String("Insert");
    // Declining ends the note entry through VoltarNota, not just this save.
    if (!tramel::ui::confirm(novo ? QStringLiteral("Deseja Salvar este Registro?")
                                  : QStringLiteral("Confirma Alteração deste Registro?"))) {
        mensagem(QStringLiteral("Registro não salvo"));
        VoltarNota(tipo);
        return false;
    }
    NotaTingimento n;
    n.tipo = tipo;
    // A new note is sent with id 0, an edited one with the id kept by AlterarNota.
    n.idNota = novo ? 0 : m_notaEditada;
    n.idTingimento = atual();
    n.nrNota = inteiro(ret ? edtNrRetorno : edtNrQuebra);
    n.quant = numero(ret ? edtQuantRetorno : edtQuantQuebra);
    n.valor = numero(ret ? edtValorRetorno : edtValorQuebra);
    const Resultado r = GravaNotaTingimento(n);
    if (!r.ok) {
        mensagem(r.mensagem);
        return false;
    }
    // The mode is cleared before the reload so the buttons show the saved state; on failure it
    // stays for correcting.
    modo.clear();
    recarrega(atual());
    return true;
}

void TfrmTingimento::ExcluirNota(TipoNotaTingimento tipo)
{
    auto *c = tipo == TipoNotaTingimento::Retorno ? DM->cdsNotaRetorno : DM->cdsNotaQuebra;
    if (c->isEmpty())
        return;
    if (!tramel::ui::confirm(QStringLiteral("Deseja Realmente Excluir. S/N ?")))
        return;
    // Deletes by the first field of the current row; the note is reloaded even when the deletion
    // fails.
    const Resultado r = ExcluiNotaTingimento(tipo, c->field(0).asInteger());
    if (!r.ok)
        mensagem(r.mensagem);
    recarrega(atual());
}

// Ends entry of that kind of note without saving. The boxes keep their text until the next Incluir
// or Alterar fills them.
void TfrmTingimento::VoltarNota(TipoNotaTingimento tipo)
{
    (tipo == TipoNotaTingimento::Retorno ? Tp_Retorno : Tp_Quebra).clear();
    GerenciaBotoes();
    PageControl2->setCurrentIndex(0);
}

bool TfrmTingimento::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Space in the article box during item entry opens the whole programmed list and is
        // consumed, so no space is typed.
        if (o == edtArtigo && k->key() == Qt::Key_Space && !Tp_operacao.isEmpty()) {
            AbreProgramados();
            return true;
        }
        // Enter is consumed on the list; tramelKeepEnter keeps it from being turned into a focus
        // move.
        if (o == gridProgramados && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            ConfirmaProgramado();
            return true;
        }
        // Escape is consumed here so it closes only the list and not the dialog.
        if (o == gridProgramados && k->key() == Qt::Key_Escape) {
            fechaProgramados();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
