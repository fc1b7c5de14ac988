/*
 * Drives the dye-house programming form: a header that ties a client, a dye house, one shipment
 * invoice and a batch together, and a list of article/colour items to be dyed. The header is
 * entered box by box, in this order: client, dye house (which lists the invoices still to
 * program), carrier, printed flag, then save with an optional observation. Saving the header goes
 * straight into item entry: article, colour, rolls checked against the invoice's balance, then
 * weight, whose exit saves the item. The record being edited is held in m_cab and m_item. Tipo and
 * Tp_operacao are non-empty only while the header or an item is being entered.
 */
#include "production/janelas/uProgramacao.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/core/Format.h"
#include "platform/report/PreviewDialog.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Panels.h"
#include "platform/widgets/TextLimit.h"
#include "production/janelas/Escolha.h"
#include "production/RelTinturaria.h"
#include "production/janelas/JanelaTinturaria.h"
#include "platform/dataset/Instrucoes.h"
#include "registrations/janelas/pattern/TfrmCadastroBase.h"

using namespace tramel;
using namespace tramel::production;
namespace tx = tramel::production::textosPrg;

// Global pointer to the open form; the destructor resets it only when it still points at the
// instance being destroyed.
TfrmProgramacao *frmProgramacao = nullptr;

namespace {
// Reads a supplier's name by id, limited to one supplier category, so only dye houses are accepted
// in the header.
const QString kSqlTinturaria =
    QStringLiteral("SELECT F.NOME FROM TB_FORNECEDOR F WHERE F.ID_CATEGORIA = 2 AND F.ID_FORNECEDOR = ?");
}

using namespace tramel::production::janela;
using tramel::dataset::Resultado;

namespace {

// Builds the base form's settings: datasets, key fields, delete messages, the search setup and the
// extra "+ Notas" button.
ConfigNotaServico configProgramacao()
{
    ConfigNotaServico c;
    c.objectName = QStringLiteral("frmProgramacao");
    c.titulo = QStringLiteral("PROGRAMAÇÃO TINTURARIA");
    // The second string is the key that botaoExtra looks up in the constructor, so the two must
    // stay equal.
    c.botoesExtras = {{QStringLiteral("+ Notas"), QStringLiteral("BB_NOTAS")}};
    // The datasets are bound only when the data module exists, so the form can be built without
    // it.
    if (DM) {
        c.cds = DM->cdsPrgProgramacao;
        c.ds = DM->dsPrgProgramacao;
        c.detalhes = {DM->cdsItemprg};
    }
    c.campoChave = QStringLiteral("ID_PRG_TINTURARIA");
    c.campoChaveItem = QStringLiteral("ID_ITEM_PRG");
    c.excluirItem = QStringLiteral("Deseja Realmente excluir este registro ? ");
    c.itemNaoExcluido = QStringLiteral("Exclusão não Confirmada");
    c.pesquisa = {QStringLiteral("Programacao Tinturaria"), QStringLiteral("TB_PRG_TINTURARIA RP "),
                  QStringLiteral("C.R_SOCIAL"), QStringLiteral("F.NOME "), QStringLiteral("RP.NR_NOTA"),
                  QStringLiteral("F.NOME"), QStringLiteral("Consulta Nota Fiscal Tinturaria"),
                  {{QStringLiteral("Cliente"), QStringLiteral("CLIENTE"), 220},
                   {QStringLiteral("Tinturaria"), QStringLiteral("TITURARIA"), 200},
                   {QStringLiteral("Nº Nota Fiscal"), QStringLiteral("NR_NOTA"), 100}}};
    return c;
}

} // namespace

TfrmProgramacao::TfrmProgramacao(QWidget *parent) : TfrmNotaServicoBase(configProgramacao(), parent)
{
    // Both buttons are fetched before GerenciaBotoes at the end of the constructor, which enables
    // and disables them.
    BB_FINALIZAR = botaoFinalizar();
    BB_NOTAS = botaoExtra(QStringLiteral("BB_NOTAS"));
    QVBoxLayout *raiz = this->raiz();
    QFormLayout *f = formCabecalho();
    edtCodigo = campo(f, QStringLiteral("Código"), QStringLiteral("edtCodigo"), true);
    edtTinturaria = campo(f, QStringLiteral("Cód.Tinturairia"), QStringLiteral("ID_FOR_TINTURARIA"));
    edtNomeTinturaria = campo(f, QStringLiteral("Tinturaria"), QStringLiteral("TITURARIA"), true);
    edtNrNota = campo(f, QStringLiteral("Nº Nota Fiscal"), QStringLiteral("NR_NOTA"));
    edtEmissao = campo(f, QStringLiteral("Data Emissão"), QStringLiteral("DT_EMISSAO"));
    edtEstampado = campo(f, QStringLiteral("Estampado"), QStringLiteral("ESTAMPADO"));
    edtTipoEstampa = campo(f, QStringLiteral("Tipo Estampa"), QStringLiteral("TIPO_ESTAMPA"));
    edtCliente = campo(f, QStringLiteral("Cód.Cliente"), QStringLiteral("ID_CLIENTE"));
    edtNomeCliente = campo(f, QStringLiteral("Nome Cliente"), QStringLiteral("CLIENTE"), true);
    edtRemessa = campo(f, QStringLiteral("Nº NF Remessa"), QStringLiteral("NR_NOTA_REMESSA"), true);
    edtTotalRolos = campo(f, QStringLiteral("Total Rolos"), QStringLiteral("QT_ROLOS"), true);
    edtVlNota = campo(f, QStringLiteral("Vl. Nota Fiscal"), QStringLiteral("VL_NOTA"), true);
    edtLote = campo(f, QStringLiteral("Lote"), QStringLiteral("ID_LOTE"), true);
    edtTransportadora = campo(f, QStringLiteral("Cód.Transp"), QStringLiteral("ID_TRANSPORTADORA"));
    edtNomeTransportadora = campo(f, QStringLiteral("Transportadora"), QStringLiteral("NOME_TRANSPORTADORA"), true);

    auto *itens = new QLabel(QStringLiteral("Artigos / Cores"));
    raiz->addWidget(itens);
    gridItens = new tramel::widgets::DBGrid;
    gridItens->setObjectName(QStringLiteral("gridItens"));
    raiz->addWidget(gridItens);
    p_item = new QFrame;
    p_item->setObjectName(QStringLiteral("p_item"));
    auto *fi = new QFormLayout(p_item);
    edtArtigo = campo(fi, QStringLiteral("Cód. Artigo"), QStringLiteral("ID_ARTIGO"));
    edtCodCor = campo(fi, QStringLiteral("Cód. Cor"), QStringLiteral("CODIGO"));
    edtDescCor = campo(fi, QStringLiteral("Descrição Cor"), QStringLiteral("COR"), true);
    edtEstampa = campo(fi, QStringLiteral("Estampa"), QStringLiteral("COD_ESTAMPA"));
    edtVariante = campo(fi, QStringLiteral("Variante"), QStringLiteral("COD_VARIANTE"));
    edtVlUnit = campo(fi, QStringLiteral("Vl.Unit"), QStringLiteral("VL_UNIT"));
    edtRolos = campo(fi, QStringLiteral("Rolos"), QStringLiteral("QUANT"));
    edtPeso = campo(fi, QStringLiteral("Peso"), QStringLiteral("PESO"));
    edtNomeArtigo = campo(fi, QStringLiteral("Nome Artigo"), QStringLiteral("NOME_ARTIGO"), true);
    raiz->addWidget(p_item);
    barraItens(raiz);

    // Panel of invoices that can still be programmed for the chosen client and dye house; it stays
    // hidden until SaiTinturaria fills and shows it.
    P_NOTAS_LANCADAS = new QFrame(this);
    P_NOTAS_LANCADAS->setObjectName(QStringLiteral("P_NOTAS_LANCADAS"));
    auto *pn = new QVBoxLayout(P_NOTAS_LANCADAS);
    pn->addWidget(new QLabel(QStringLiteral("Notas Lançadas Para Essa Tinturaria")));
    // The column order here must match the order in which SaiTinturaria builds each row; both have
    // twelve entries.
    gridNotas = tabelaEscolha(
        QStringLiteral("gridNotas"),
        {QStringLiteral("Nº Nota Fiscal"), QStringLiteral("Nº NF Remessa"), QStringLiteral("Total Rolos"),
         QStringLiteral("Qt Prog"), QStringLiteral("Qt Saldo Prog"), QStringLiteral("Cód.Cli"), QStringLiteral("Cliente"),
         QStringLiteral("Cód.Tint"), QStringLiteral("Tinturaria"), QStringLiteral("Vl.Nota"),
         QStringLiteral("Cód.Malharia"), QStringLiteral("Malharia")});
    pn->addWidget(gridNotas);
    auto *bn = new QHBoxLayout;
    QPushButton *confirmaNota = botao(bn, QStringLiteral("&Confirmar"), QStringLiteral("BB_CONFIRMA_NOTA"));
    QPushButton *cancelaNota = botao(bn, QStringLiteral("Cancela&r"), QStringLiteral("BB_CANCELA_NOTA"));
    pn->addLayout(bn);
    raiz->addWidget(P_NOTAS_LANCADAS);
    P_NOTAS_LANCADAS->hide();

    // Observation panel; Gravar shows it when the user wants to enter an observation, and its
    // confirm button saves the header.
    P_OBSERVACAO = new QFrame(this);
    P_OBSERVACAO->setObjectName(QStringLiteral("P_OBSERVACAO"));
    auto *po = new QVBoxLayout(P_OBSERVACAO);
    po->addWidget(new QLabel(QStringLiteral("OBESERVAÇÃO")));
    memoObs = new QPlainTextEdit;
    memoObs->setObjectName(QStringLiteral("OBS"));
    // Caps the memo at kTamanhoObsPrg characters, so the saved text cannot exceed that length.
    tramel::widgets::limitText(memoObs, kTamanhoObsPrg);
    po->addWidget(memoObs);
    auto *bo = new QHBoxLayout;
    QPushButton *confirmaObs = botao(bo, QStringLiteral("&Confirmar"), QStringLiteral("BB_CONFIRMA_OBS"));
    po->addLayout(bo);
    raiz->addWidget(P_OBSERVACAO);
    P_OBSERVACAO->hide();

    if (DM) {
        gridLancadas->setDataSource(DM->dsPrgProgramacao);
        gridLancadas->setColumns({{"ID_CLIENTE"}, {"CLIENTE"}, {"STATUS"}, {"ID_FOR_TINTURARIA"}, {"TITURARIA"},
                                  {"DT_EMISSAO"}, {"NR_NOTA_REMESSA"}, {"NR_NOTA"}, {"QT_ROLOS"}, {"VL_NOTA"},
                                  {"NR_NOTA_MALHARIA"}});
        gridItens->setDataSource(DM->dsItemprg);
        gridItens->setColumns({{"ID_ARTIGO"}, {"NOME_ARTIGO"}, {"COMPOSICAO"}, {"LARGURA"}, {"GRAMATURA"}, {"COR"},
                               {"QUANT"}, {"PESO"}, {"COD_ESTAMPA"}, {"COD_VARIANTE"}});
    }

    connect(BB_NOTAS, &QPushButton::clicked, this, &TfrmProgramacao::MaisNotas);
    connect(confirmaNota, &QPushButton::clicked, this, &TfrmProgramacao::ConfirmaNota);
    // Cancelling the note choice only hides the panel; the header keeps the values SaiTinturaria
    // prefilled from the first invoice.
    connect(cancelaNota, &QPushButton::clicked, P_NOTAS_LANCADAS, &QWidget::hide);
    connect(confirmaObs, &QPushButton::clicked, this, &TfrmProgramacao::ConfirmaObservacao);
    // the checks of leaving a box; the weight is the item's last box
    aoSair(edtCliente, Saida::Digitado, [this] { return SaiCliente(); });
    aoSair(edtTinturaria, Saida::Digitado, [this] { return SaiTinturaria(); });
    aoSair(edtTransportadora, Saida::Digitado, [this] { return SaiTransportadora(); });
    aoSair(edtEstampado, Saida::Digitado, [this] { return SaiEstampado(); });
    aoSair(edtArtigo, Saida::Digitado, [this] { return SaiArtigo(); });
    aoSair(edtCodCor, Saida::Digitado, [this] { return SaiCor(); });
    aoSair(edtRolos, Saida::Digitado, [this] { return SaiRolos(); });
    aoSair(edtPeso, Saida::Teclado, [this] { return SalvarItem(); });
    // Enter moves on as Tab does (the box left runs its check once)
    tramel::widgets::installEnterMovesFocus(this);
    GerenciaBotoes();
}

TfrmProgramacao::~TfrmProgramacao()
{
    if (frmProgramacao == this)
        frmProgramacao = nullptr;
}

// Refreshes the header boxes and m_cab from the current row of the programming dataset; with no
// current record (atual() is 0) it leaves the boxes empty and only updates the buttons.
void TfrmProgramacao::carregaAtual()
{
    limpaCabecalho();
    const qint64 id = atual();
    if (!id) {
        GerenciaBotoes();
        return;
    }
    auto *c = DM->cdsPrgProgramacao;
    const auto txt = [c](const char *n) { return c->fieldByName(QString::fromLatin1(n)).displayText(); };
    edtCodigo->setText(QString::number(id));
    edtTinturaria->setText(txt("ID_FOR_TINTURARIA"));
    edtNomeTinturaria->setText(txt("TITURARIA"));
    edtNrNota->setText(txt("NR_NOTA"));
    lblNota->setText(txt("NR_NOTA"));
    edtEmissao->setText(txt("DT_EMISSAO"));
    edtEstampado->setText(txt("ESTAMPADO"));
    edtTipoEstampa->setText(txt("TIPO_ESTAMPA"));
    // The print type box is shown only for printed programmings, that is, when ESTAMPADO is "S".
    edtTipoEstampa->setVisible(txt("ESTAMPADO") == QLatin1String("S"));
    edtCliente->setText(txt("ID_CLIENTE"));
    edtNomeCliente->setText(txt("CLIENTE"));
    edtRemessa->setText(txt("NR_NOTA_REMESSA"));
    edtTotalRolos->setText(txt("QT_ROLOS"));
    edtVlNota->setText(txt("VL_NOTA"));
    edtLote->setText(txt("ID_LOTE"));
    edtTransportadora->setText(txt("ID_TRANSPORTADORA"));
    edtNomeTransportadora->setText(txt("NOME_TRANSPORTADORA"));
    // m_cab is rebuilt from the dataset fields rather than from the box texts, so any typed edits
    // not yet saved are discarded here.
    m_cab = CabecalhoPrg();
    m_cab.idPrg = id;
    m_cab.idTinturaria = c->fieldByName(QStringLiteral("ID_FOR_TINTURARIA")).asInteger();
    m_cab.idCliente = c->fieldByName(QStringLiteral("ID_CLIENTE")).asInteger();
    m_cab.idLote = c->fieldByName(QStringLiteral("ID_LOTE")).asInteger();
    m_cab.idRemessa = c->fieldByName(QStringLiteral("ID_REMESSA")).asInteger();
    m_cab.nrNota = c->fieldByName(QStringLiteral("NR_NOTA")).asInteger();
    m_cab.nrNotaRemessa = c->fieldByName(QStringLiteral("NR_NOTA_REMESSA")).asInteger();
    m_cab.dtEmissao = c->fieldByName(QStringLiteral("DT_EMISSAO")).asDate();
    m_cab.estampado = txt("ESTAMPADO");
    m_cab.tipoEstampa = txt("TIPO_ESTAMPA");
    m_cab.obs = c->fieldByName(QStringLiteral("OBS")).asString();
    m_cab.idTransportadora = c->fieldByName(QStringLiteral("ID_TRANSPORTADORA")).asInteger();
    GerenciaBotoes();
}

void TfrmProgramacao::limpaCabecalho()
{
    for (QLineEdit *e : {edtCodigo, edtTinturaria, edtNomeTinturaria, edtNrNota, edtEmissao, edtEstampado,
                         edtTipoEstampa, edtCliente, edtNomeCliente, edtRemessa, edtTotalRolos, edtVlNota, edtLote,
                         edtTransportadora, edtNomeTransportadora})
        e->clear();
    lblNota->clear();
}

// Clears the item boxes and resets m_item, which drops any item ids kept from an earlier edit.
void TfrmProgramacao::limpaItem()
{
    for (QLineEdit *e : {edtArtigo, edtCodCor, edtDescCor, edtEstampa, edtVariante, edtVlUnit, edtRolos, edtPeso,
                         edtNomeArtigo})
        e->clear();
    m_item = ItemPrg();
}

// "+ Notas" is available only with a record on screen and no header insert or edit in progress.
void TfrmProgramacao::GerenciaBotoes()
{
    TfrmNotaServicoBase::GerenciaBotoes();
    BB_NOTAS->setEnabled(atual() != 0 && Tipo.isEmpty());
}

// Starts a new programming in a new batch. If NovoLote fails, its message is shown and the form
// stays as it was.
void TfrmProgramacao::Incluir()
{
    const Resultado lote = NovoLote();
    if (!lote.ok) {
        mensagem(lote.mensagem);
        return;
    }
    // Leaves batch mode, so any client and dye house are accepted.
    m_modoLote = false;
    limpaCabecalho();
    m_cab = CabecalhoPrg();
    m_cab.idLote = lote.id;
    edtLote->setText(QString::number(lote.id));
    edtTotalRolos->setText(QStringLiteral("0"));
    Tipo = QStringLiteral("Insert");
    GerenciaBotoes();
    edtCliente->setFocus();
}

// Starts another programming in the batch of the current record. The current client and dye house
// are saved first, so SaiCliente and SaiTinturaria can refuse others, and the batch id is kept
// across the m_cab reset.
void TfrmProgramacao::MaisNotas()
{
    if (!atual())
        return;
    m_loteCliente = m_cab.idCliente;
    m_loteTinturaria = m_cab.idTinturaria;
    const qint64 lote = m_cab.idLote;
    m_modoLote = true;
    limpaCabecalho();
    m_cab = CabecalhoPrg();
    m_cab.idLote = lote;
    m_cab.dtEmissao = QDate::currentDate();
    edtLote->setText(QString::number(lote));
    edtEmissao->setText(formatDate(m_cab.dtEmissao));
    edtTotalRolos->setText(QStringLiteral("0"));
    Tipo = QStringLiteral("Insert");
    GerenciaBotoes();
    edtCliente->setFocus();
}

void TfrmProgramacao::Alterar()
{
    if (!atual())
        return;
    // A finalized record (STATUS "F", compared after trimming padding) cannot be edited.
    if (DM->cdsPrgProgramacao->fieldByName(QStringLiteral("STATUS")).asString().trimmed() == QLatin1String("F")) {
        mensagem(tx::kNotaFinalizada);
        return;
    }
    Tipo = QStringLiteral("Edit");
    GerenciaBotoes();
    edtTinturaria->setFocus();
}

// Validates the client code through buscaCodigo; an empty result means no client was found or
// chosen, and focus stays on the box.
bool TfrmProgramacao::SaiCliente()
{
    const auto r = buscaCodigo(edtCliente, edtNomeCliente,
                               QStringLiteral("SELECT C.R_SOCIAL, C.ID_GRUPO_EMPRESA FROM TB_CLIENTE C WHERE C.ID_CLIENTE = ?"),
                               QStringLiteral("   Cliente Não Encontrado         "), EscolheCliente);
    if (r.isEmpty())
        return false;
    const qint64 id = inteiro(edtCliente);
    // In batch mode every programming must belong to the batch's client, e.g. a batch for client
    // 12 refuses client 15.
    if (m_modoLote && id != m_loteCliente) {
        mensagem(tx::kClienteLote);
        BB_CANCELAR->setFocus();
        return false;
    }
    m_cab.idCliente = id;
    // Column 0 of the result is R_SOCIAL from the query above.
    edtNomeCliente->setText(r[0].toString());
    edtTinturaria->setFocus();
    return true;
}

// Validates the dye house code. On an insert it also loads the invoices still to program for the
// client and dye house, and shows them for choice.
bool TfrmProgramacao::SaiTinturaria()
{
    const auto r = buscaCodigo(edtTinturaria, edtNomeTinturaria, kSqlTinturaria,
                               QStringLiteral("   Tituraria Não Encontrada          "), EscolheTinturaria);
    if (r.isEmpty())
        return false;
    const qint64 id = inteiro(edtTinturaria);
    if (m_modoLote && id != m_loteTinturaria) {
        mensagem(tx::kTinturariaLote);
        BB_CANCELAR->setFocus();
        return false;
    }
    m_cab.idTinturaria = id;
    edtNomeTinturaria->setText(r[0].toString());
    // When editing, only the name is refreshed and the invoice list is not offered again.
    if (Tipo != QLatin1String("Insert"))
        return true;
    m_notas = NotasParaProgramar(m_cab.idCliente, id);
    // With no invoice left to program, the whole insert is cancelled, because the header needs an
    // invoice.
    if (m_notas.isEmpty()) {
        mensagem(tx::kNenhumaNota);
        P_NOTAS_LANCADAS->hide();
        Cancelar();
        return false;
    }
    QList<QStringList> linhas;
    for (const NotaParaProgramar &n : m_notas)
        linhas.append({QString::number(n.nrNotaFiscal), QString::number(n.nrNfRemessa), QString::number(n.totalRolos),
                       QString::number(n.qtProgramado), QString::number(n.qtSaldoProgramar),
                       QString::number(m_cab.idCliente), n.cliente, QString::number(id), n.tinturaria,
                       formatFloat(QStringLiteral("###,###0.00"), n.vlNota), QString::number(n.idMalharia), n.malharia});
    preencheTabela(gridNotas, linhas);
    // The first invoice prefills the shipment number and value for display; m_cab's invoice and
    // shipment fields are set only by ConfirmaNota.
    edtRemessa->setText(QString::number(m_notas.first().nrNfRemessa));
    edtVlNota->setText(formatFloat(QStringLiteral("###,###0.00"), m_notas.first().vlNota));
    P_NOTAS_LANCADAS->show();
    edtTransportadora->setFocus();
    return true;
}

// Copies the chosen invoice into m_cab and the header boxes. With no row selected, currentRow() is
// -1 and the first invoice is used; an empty list returns without change.
void TfrmProgramacao::ConfirmaNota()
{
    const int i = gridNotas->currentRow() < 0 ? 0 : gridNotas->currentRow();
    if (i >= m_notas.size())
        return;
    const NotaParaProgramar &n = m_notas[i];
    m_cab.idRemessa = n.idRemessa;
    m_cab.nrNota = n.nrNotaFiscal;
    m_cab.nrNotaRemessa = n.nrNfRemessa;
    m_cab.vlNota = n.vlNota;
    m_cab.dtEmissao = n.dtEmissao;
    edtNrNota->setText(QString::number(n.nrNotaFiscal));
    lblNota->setText(edtNrNota->text());
    edtRemessa->setText(QString::number(n.nrNfRemessa));
    edtVlNota->setText(formatFloat(QStringLiteral("###,###0.00"), n.vlNota));
    edtEmissao->setText(formatDate(n.dtEmissao));
    P_NOTAS_LANCADAS->hide();
    edtTransportadora->setFocus();
}

// Accepts a carrier only if the freight table holds it for the client's company group. Otherwise
// it clears the carrier and opens a list limited to those carriers.
bool TfrmProgramacao::SaiTransportadora()
{
    bool ok = false;
    const qint64 id = inteiro(edtTransportadora, &ok);
    const auto r = ok ? le(QStringLiteral("SELECT T.NOME_TRANSPORTADORA FROM TB_FRETE F"
                                          " JOIN TB_TRANSPORTADORA T ON (T.ID_TRANSPORTADORA = F.ID_TRANSPORTADORA)"
                                          " JOIN TB_CLIENTE C ON (C.ID_GRUPO_EMPRESA = F.ID_GRUPO)"
                                          " WHERE C.ID_CLIENTE = ? AND F.ID_TRANSPORTADORA = ?"),
                           {m_cab.idCliente, id})
                      : QList<QVector<QVariant>>();
    if (r.isEmpty()) {
        edtTransportadora->clear();
        edtNomeTransportadora->clear();
        m_cab.idTransportadora = 0;
        // only carriers of the freight table of the client's group
        const auto escolhido = Escolhe(
            QStringLiteral("SELECT T.ID_TRANSPORTADORA, T.NOME_TRANSPORTADORA FROM TB_FRETE F"
                           " JOIN TB_TRANSPORTADORA T ON (T.ID_TRANSPORTADORA = F.ID_TRANSPORTADORA)"
                           " JOIN TB_CLIENTE C ON (C.ID_GRUPO_EMPRESA = F.ID_GRUPO)"
                           " WHERE C.ID_CLIENTE = :ID_CLIENTE ORDER BY T.NOME_TRANSPORTADORA"),
            {m_cab.idCliente}, {QStringLiteral("NOME_TRANSPORTADORA"), QStringLiteral("ID_TRANSPORTADORA")},
            {QStringLiteral("Nome Transportadora"), QStringLiteral("Código")}, QStringLiteral("Transportadora"),
            QStringLiteral("ID_TRANSPORTADORA"));
        if (!escolhido) {
            mensagem(tx::kTransportadoraFrete);
            return false;
        }
        edtTransportadora->setText(escolhido->toString());
        // The chosen id comes from the same joins as the lookup, so the recursive check finds it
        // and sets the name.
        return SaiTransportadora();
    }
    m_cab.idTransportadora = id;
    edtNomeTransportadora->setText(r.first()[0].toString());
    edtEstampado->setFocus();
    return true;
}

// Accepts only "S" or "N", in either case. "N" saves the header at once; "S" moves on to the print
// type box instead.
bool TfrmProgramacao::SaiEstampado()
{
    const QString v = edtEstampado->text().trimmed().toUpper();
    if (v != QLatin1String("S") && v != QLatin1String("N")) {
        mensagem(tx::kEstampado);
        edtEstampado->setFocus();
        return false;
    }
    m_cab.estampado = v;
    edtTipoEstampa->setVisible(v == QLatin1String("S"));
    if (v == QLatin1String("S")) {
        edtTipoEstampa->setFocus();
        return true;
    }
    return Gravar();
}

// Saves the header, but only while an insert or edit is in progress. m_cab is completed from the
// boxes, checked by ValidaCabecalhoPrg (an empty message means valid), then either the observation
// panel opens or the save goes ahead.
bool TfrmProgramacao::Gravar()
{
    if (Tipo.isEmpty() || !numerosValidos({}, {edtNrNota}))
        return false;
    m_cab.nrNota = inteiro(edtNrNota);
    m_cab.tipoEstampa = edtTipoEstampa->text().trimmed().toUpper();
    // An empty printed box leaves the flag already held in m_cab.
    if (!edtEstampado->text().trimmed().isEmpty())
        m_cab.estampado = edtEstampado->text().trimmed().toUpper();
    const QString msg = ValidaCabecalhoPrg(m_cab);
    if (!msg.isEmpty()) {
        mensagem(msg);
        return false;
    }
    if (tramel::ui::confirm(QStringLiteral("Deseja Informar Observação?"))) {
        memoObs->setPlainText(m_cab.obs);
        P_OBSERVACAO->show();
        memoObs->setFocus();
        // The save is postponed until the observation panel's confirm button calls
        // ConfirmaObservacao.
        return true;
    }
    return ConfirmaObservacao();
}

// Writes the header through GravaCabecalhoPrg. The memo is read only when the panel is open, so
// answering no keeps the observation loaded from the record.
bool TfrmProgramacao::ConfirmaObservacao()
{
    if (P_OBSERVACAO->isVisible())
        m_cab.obs = memoObs->toPlainText();
    const Resultado r = GravaCabecalhoPrg(m_cab);
    if (!r.ok) {
        mensagem(r.mensagem);
        return false;
    }
    P_OBSERVACAO->hide();
    Tipo.clear();
    // Reload before IncluirItem: IncluirItem refuses to start while atual() is 0, and the saved id
    // becomes current here.
    recarrega(r.id);
    IncluirItem();
    return true;
}

// Drops the header entry and closes both panels, then carregaAtual restores the boxes from the
// current record.
void TfrmProgramacao::Cancelar()
{
    Tipo.clear();
    P_NOTAS_LANCADAS->hide();
    P_OBSERVACAO->hide();
    carregaAtual();
}

// Deletion is refused for finalized records and for records that still have items, so the items
// must be removed first.
void TfrmProgramacao::Excluir()
{
    const qint64 id = atual();
    if (!id)
        return;
    if (DM->cdsPrgProgramacao->fieldByName(QStringLiteral("STATUS")).asString().trimmed() == QLatin1String("F")) {
        mensagem(tx::kNotaFinalizada);
        return;
    }
    if (!DM->cdsItemprg->isEmpty()) {
        mensagem(tx::kExcluirComItens);
        return;
    }
    if (!confirmaExclusao())
        return;
    // The user is told that the invoice's status stays programmed after this deletion.
    mensagem(QStringLiteral("Status da Nota Fiscal Continua Como Programada. Acione o Suporte Caso Precise Alterar "
                            "Status Para Não Programada."));
    aposExclusao(ExcluiPrg(id));
}

Resultado TfrmProgramacao::finaliza(qint64 id)
{
    return FinalizaPrg(id);
}

// Runs the programming report for the id and returns its built document.
tramel::report::Document TfrmProgramacao::documento(qint64 id)
{
    RelProgramacao rel(id);
    return rel.run().document;
}

Resultado TfrmProgramacao::excluiItem(qint64 idItem)
{
    return ExcluiItemPrg(idItem);
}

// Starts a new item. The header must already be saved, because the item needs the programming id.
void TfrmProgramacao::IncluirItem()
{
    if (!atual()) {
        mensagem(tx::kSemNota);
        return;
    }
    limpaItem();
    m_item.idPrg = atual();
    // Caches the articles of the header's shipment and the dye house's colour prices for the
    // current record's company group; SaiArtigo and SaiCor check against these lists.
    m_artigos = ArtigosDaNota(m_cab.idRemessa);
    m_cores = PrecosCoresTinturaria(m_cab.idTinturaria, DM->cdsPrgProgramacao->fieldByName(QStringLiteral("ID_GRUPO_EMPRESA")).asInteger());
    Tp_operacao = QStringLiteral("Insert");
    GerenciaBotoes();
    edtArtigo->setFocus();
}

// Loads the current item into m_item and the boxes for editing. It passes the item's id to
// ArtigosDaNota, as SaiRolos does, and does nothing with no record or no item.
void TfrmProgramacao::AlterarItem()
{
    auto *i = DM->cdsItemprg;
    if (!atual() || i->isEmpty())
        return;
    limpaItem();
    m_item.idPrg = atual();
    m_item.idItemPrg = i->fieldByName(QStringLiteral("ID_ITEM_PRG")).asInteger();
    m_item.idArtigo = i->fieldByName(QStringLiteral("ID_ARTIGO")).asInteger();
    m_item.idCores = i->fieldByName(QStringLiteral("ID_CORES")).asInteger();
    m_artigos = ArtigosDaNota(m_cab.idRemessa, m_item.idItemPrg);
    m_cores = PrecosCoresTinturaria(m_cab.idTinturaria, i->fieldByName(QStringLiteral("ID_GRUPO_EMPRESA")).asInteger());
    edtArtigo->setText(QString::number(m_item.idArtigo));
    edtNomeArtigo->setText(i->fieldByName(QStringLiteral("NOME_ARTIGO")).asString());
    edtCodCor->setText(i->fieldByName(QStringLiteral("CODIGO")).displayText());
    edtDescCor->setText(i->fieldByName(QStringLiteral("COR")).asString());
    edtEstampa->setText(i->fieldByName(QStringLiteral("COD_ESTAMPA")).asString());
    edtVariante->setText(i->fieldByName(QStringLiteral("COD_VARIANTE")).asString());
    edtVlUnit->setText(br(i->fieldByName(QStringLiteral("VL_UNIT")).asDecimal()));
    // Rolls are shown as a whole number, because SaiRolos accepts only whole, non-negative values.
    edtRolos->setText(QString::number(i->fieldByName(QStringLiteral("QUANT")).asDecimal().toInt64()));
    edtPeso->setText(br(i->fieldByName(QStringLiteral("PESO")).asDecimal()));
    Tp_operacao = QStringLiteral("Edit");
    GerenciaBotoes();
    edtArtigo->setFocus();
}

// Accepts only an article of the header's shipment, as held in m_artigos. Otherwise it shows a
// message and opens a list of those articles, then checks the chosen one by calling itself again.
bool TfrmProgramacao::SaiArtigo()
{
    bool ok = false;
    const qint64 id = inteiro(edtArtigo, &ok);
    for (const ArtigoNota &a : m_artigos) {
        if (ok && a.idArtigo == id) {
            m_item.idArtigo = id;
            edtNomeArtigo->setText(a.nomeArtigo);
            edtCodCor->setFocus();
            return true;
        }
    }
    mensagem(tx::kCodigoNaoEncontrado);
    edtArtigo->clear();
    edtNomeArtigo->clear();
    // the articles of the invoice with what is left to program
    const auto escolhido = Escolhe(
        QStringLiteral("SELECT IP.ID_ARTIGO, A.NOME_ARTIGO, SUM(IP.QUANT_FATURADO) AS PESO, SUM(IP.QT_ROLOS) AS ROLOS,"
                       " SUM(IP.QT_ROLOS) - COALESCE((SELECT SUM(I.QUANT) FROM TB_ITEM_PRG I"
                       "   JOIN TB_PRG_TINTURARIA P ON (P.ID_PRG_TINTURARIA = I.ID_PRG_TINTURARIA)"
                       "   WHERE P.ID_REMESSA = IP.ID_REMESSA AND I.ID_ARTIGO = IP.ID_ARTIGO), 0) AS QT_SALDO"
                       " FROM TB_ITEM_REMESSA_PRODUCAO IP JOIN TB_ARTIGO A ON (A.ID_ARTIGO = IP.ID_ARTIGO)"
                       " WHERE IP.ID_REMESSA = :ID_REMESSA GROUP BY IP.ID_REMESSA, IP.ID_ARTIGO, A.NOME_ARTIGO"
                       " ORDER BY A.NOME_ARTIGO"),
        {m_cab.idRemessa},
        {QStringLiteral("NOME_ARTIGO"), QStringLiteral("ID_ARTIGO"), QStringLiteral("PESO"), QStringLiteral("ROLOS"),
         QStringLiteral("QT_SALDO")},
        {QStringLiteral("Artigo"), QStringLiteral("Código"), QStringLiteral("Peso"), QStringLiteral("Rolos"),
         QStringLiteral("Saldo")},
        QStringLiteral("Artigo"), QStringLiteral("ID_ARTIGO"));
    if (!escolhido)
        return false;
    edtArtigo->setText(escolhido->toString());
    return SaiArtigo();
}

// Finds the colour price for the code and the chosen article in m_cores. An empty code cancels the
// whole item; an unknown code opens the colour list and checks the choice by calling itself again.
bool TfrmProgramacao::SaiCor()
{
    if (edtCodCor->text().trimmed().isEmpty()) {
        mensagem(QStringLiteral("Nehum Código Informado!"));
        CancelarItem();
        return false;
    }
    bool ok = false;
    const qint64 codigo = inteiro(edtCodCor, &ok);
    const PrecoCor *p = ok ? CorParaArtigo(m_cores, codigo, m_item.idArtigo) : nullptr;
    if (!p) {
        mensagem(tx::kCorNaoEncontrada);
        edtCodCor->clear();
        const auto escolhido = EscolheCor(m_cab.idTinturaria,
                                          DM->cdsPrgProgramacao->fieldByName(QStringLiteral("ID_GRUPO_EMPRESA")).asInteger());
        if (!escolhido)
            return false;
        edtCodCor->setText(QString::number(*escolhido));
        return SaiCor();
    }
    m_item.idCores = p->idCores;
    edtDescCor->setText(p->descricao);
    // The unit value is shown with three decimal places.
    edtVlUnit->setText(br(p->valor.rescaled(3)));
    const bool estampado = m_cab.estampado == QLatin1String("S");
    // The print and variant boxes are enabled only for printed programmings; otherwise focus skips
    // straight to the unit value.
    edtEstampa->setEnabled(estampado);
    edtVariante->setEnabled(estampado);
    (estampado ? edtEstampa : edtVlUnit)->setFocus();
    return true;
}

// Checks the rolls against the article's current balance and fills the weight from them. Negative
// or fractional values are refused, e.g. 2.5 differs from its value rescaled to zero places.
bool TfrmProgramacao::SaiRolos()
{
    bool ok = false;
    const Decimal rolos = numero(edtRolos, &ok);
    if (!ok || rolos.isNegative() || rolos.rescaled(0) != rolos) {
        mensagem(tx::kRolosInteiros);
        edtRolos->setFocus();
        return false;
    }
    // balances as they stand now: another seat may have programmed meanwhile
    m_artigos = ArtigosDaNota(m_cab.idRemessa, m_item.idItemPrg);
    for (const ArtigoNota &a : m_artigos) {
        if (a.idArtigo != m_item.idArtigo)
            continue;
        // More rolls than the balance are refused, and the message shows the balance, e.g. 7 rolls
        // against a balance of 6 shows 6.
        if (rolos > a.saldoRolos()) {
            mensagem(tx::kSaldoArtigo + QString::number(a.saldoRolos().toInt64()));
            edtRolos->setFocus();
            return false;
        }
        edtPeso->setText(br(PesoDosRolos(a, rolos)));
        edtPeso->setFocus();
        return true;
    }
    // If the article is not in the refreshed list, the rolls are refused without a message.
    return false;
}

// Saves the item when the weight box is left; it runs only while an item is being entered. After
// the numbers are checked and the save is confirmed, m_item is completed from the boxes and
// written by GravaItemPrg.
bool TfrmProgramacao::SalvarItem()
{
    if (Tp_operacao.isEmpty())
        return false;
    if (!numerosValidos({edtRolos, edtPeso, edtVlUnit}))
        return false;
    const bool novo = Tp_operacao == QLatin1String("Insert");
    if (!confirmaItem(novo))
        return false;
    m_item.quant = numero(edtRolos);
    m_item.peso = numero(edtPeso);
    m_item.vlUnit = numero(edtVlUnit);
    m_item.codEstampa = edtEstampa->text().trimmed().toUpper();
    m_item.codVariante = edtVariante->text().trimmed().toUpper();
    const Resultado r = GravaItemPrg(m_item);
    // On failure the item stays open and focus goes back to rolls, the box whose balance check
    // most often decides the outcome.
    if (!r.ok) {
        mensagem(r.mensagem);
        edtRolos->setFocus();
        return false;
    }
    aposSalvarItem(novo);
    return true;
}

// Abandons the item entry and clears its boxes and m_item.
void TfrmProgramacao::CancelarItem()
{
    Tp_operacao.clear();
    limpaItem();
    GerenciaBotoes();
}
