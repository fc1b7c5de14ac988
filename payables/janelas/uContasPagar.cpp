/*
 * Maintains the payable titles of one note. The instalment count comes from the shared payment
 * plan row, and titles are typed one at a time in the panel bound to cdsContasPagar.
 * AbreContasPagar keeps at most one window open, picks the class by the note's origin and runs it
 * modally. Leaving the count starts an insertion, and leaving the issue date fills the expected
 * value and instalment number. Leaving the value asks for confirmation, fills the note's data and
 * saves through grava, which checks the note's coverage inside a transaction. Cancelling an
 * insertion removes the note's titles through ExcluiParcelas, the grid is reloaded from the
 * database after saves and deletions, and GerenciaBotoes keeps the buttons in step with the
 * dataset's state.
 */
#include "payables/janelas/uContasPagar.h"

#include <QApplication>

#include <QCloseEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "data/uSessao.h"
#include "platform/core/Format.h"
#include "platform/dataset/Chain.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Transacao.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBText.h"
#include "platform/widgets/FieldLink.h"
#include "platform/widgets/Panels.h"

namespace tramel::payables {

using tramel::Decimal;
using tramel::dataset::ClientDataSet;
using tramel::dataset::Transacao;
using tramel::widgets::DBEdit;
namespace ui = tramel::ui;

namespace {
// The window currently open. The QPointer turns null once the window is deleted, so a new one can
// open after AbreContasPagar deletes the previous one.
QPointer<TfrmContasPagar> &aberta()
{
    static QPointer<TfrmContasPagar> p;
    return p;
}
} // namespace

// Tecelagem falls through to the default configuration; Malharia is the only origin whose last
// flag is true.
ConfigContasPagar configuracaoDe(Origem o)
{
    switch (o) {
    case Origem::Malharia:
        return {QStringLiteral("Contas a Pagar Malharia"), QStringLiteral("CONTAS A PAGAR MALHARIA"),
                QStringLiteral("###,###0.00"), true};
    case Origem::Tingimento:
        return {QStringLiteral("Contas a Pagar"), QStringLiteral("CONTAS A PAGAR - TINGIMENTO"),
                QStringLiteral("###,###0.00"), false};
    case Origem::Tecelagem:
        break;
    }
    return {QStringLiteral("Contas a Pagar"), QStringLiteral("CONTAS A PAGAR"), QStringLiteral("###,###0.00"), false};
}

bool AbreContasPagar(QWidget *parent, const AberturaContasPagar &abertura)
{
    // Returns false, opening nothing, while a window is already open.
    if (aberta())
        return false;
    TfrmContasPagar *f = nullptr;
    switch (abertura.nota.origem) {
    case Origem::Tecelagem: f = new TfrmContasPagar(abertura, parent); break;
    case Origem::Malharia: f = new TfrmContasPagarMalharia(abertura, parent); break;
    case Origem::Tingimento: f = new TfrmContasPagarTingimento(abertura, parent); break;
    }
    aberta() = f;
    // The call blocks until the window closes; the window is then deleted here, and the QPointer
    // clears itself.
    ui::execModal(f);
    delete f;
    return true;
}

TfrmContasPagar::TfrmContasPagar(const AberturaContasPagar &abertura, QWidget *parent)
    : QDialog(parent), m_abertura(abertura), m_cfg(configuracaoDe(abertura.nota.origem))
{
    setObjectName(QStringLiteral("frmContasPagar"));
    setWindowTitle(m_cfg.caption);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto *v = new QVBoxLayout(this);

    auto *titulo = new QLabel(m_cfg.titulo, this);
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    titulo->setStyleSheet(QStringLiteral("background-color: #1f3f9f; color: white; font-size: 16pt; font-weight: bold;"));
    v->addWidget(titulo);

    auto *cab = new QFrame(this);
    cab->setObjectName(QStringLiteral("P_CABECALHO"));
    auto *fc = new QFormLayout(cab);
    int n = 0;
    // Each header pair becomes one label row: the first member is the caption and the second the
    // text.
    for (const auto &linha : m_abertura.cabecalho) {
        auto *l = new QLabel(linha.second, cab);
        l->setObjectName(QStringLiteral("lblCabecalho%1").arg(++n));
        fc->addRow(linha.first, l);
    }
    v->addWidget(cab);

    auto *planos = new QGroupBox(QStringLiteral("PLANOS DE PAGAMENTOS"), this);
    planos->setObjectName(QStringLiteral("GB_PLANOS"));
    auto *fp = new QFormLayout(planos);
    // DBEdit3 is bound to the data module's shared plan dataset, not to this window's titles.
    DBEdit3 = new DBEdit(DM->dsPlanoPagamento, QStringLiteral("QT_PARCELAS"), planos);
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    fp->addRow(QStringLiteral("Quant Parcelas"), DBEdit3);
    v->addWidget(planos);

    // The query takes only the note's debit rows (TP_MOV = 'D') for one client, production and
    // origin; recarrega fills the three parameters.
    auto cp = tramel::dataset::makeChain(
        this, TDM::connectionName(), QStringLiteral("ContasPagar"),
        TDM::selectContasPagar(false, QStringLiteral("WHERE CP.ID_CLIENTE = :ID_CLIENTE AND CP.ID_PRODUCAO = :ID_PRODUCAO"
                                                     " AND CP.ORIGEM = :ORIGEM AND CP.TP_MOV = 'D'")),
        TDM::camposContasPagar(m_cfg.formatoValor), {.tableName = QStringLiteral("TB_CONTAS_PAGAR")});
    cdsContasPagar = cp.cds;
    dsContasPagar = cp.ds;

    auto *registrados = new QGroupBox(QStringLiteral("PAGAMENTOS REGISTRADOS"), this);
    auto *vr = new QVBoxLayout(registrados);
    DBGrid1 = new tramel::widgets::DBGrid(registrados);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(dsContasPagar);
    tramel::widgets::GridColumn parcela{QStringLiteral("VL_PARCELA"), QStringLiteral("Vl Parcela")};
    parcela.bold = true;
    parcela.foreground = QColor(0, 0, 128);
    parcela.background = QColor(0xF0, 0xF8, 0xFF);
    DBGrid1->setColumns({{QStringLiteral("DT_EMISSAO"), QStringLiteral("Data Emissão")},
                         {QStringLiteral("DT_VENCIMENTO"), QStringLiteral("Data Vencimento")},
                         {QStringLiteral("QT_DIAS"), QStringLiteral("Qt Dias")},
                         {QStringLiteral("QT_PARCELA"), QStringLiteral("Qt Parc")},
                         {QStringLiteral("NR_DOC"), QStringLiteral("Nº Doc")},
                         parcela,
                         {QStringLiteral("NR_PARCELA"), QStringLiteral("Nº Parcela")},
                         {QStringLiteral("DESCRICAO_PAGAMENTO"), QStringLiteral("Forma Pagamento")}});
    vr->addWidget(DBGrid1);
    v->addWidget(registrados, 1);

    P_PAGAMENTOS = new QFrame(this);
    P_PAGAMENTOS->setObjectName(QStringLiteral("P_PAGAMENTOS"));
    auto *fpag = new QFormLayout(P_PAGAMENTOS);
    auto edita = [&](const QString &rotulo, const QString &campo, const QString &nome, bool leitura) {
        auto *e = new DBEdit(dsContasPagar, campo, P_PAGAMENTOS);
        e->setObjectName(nome);
        if (leitura) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
        fpag->addRow(rotulo, e);
        return e;
    };
    edtDtEmissao = edita(QStringLiteral("Data Emissão"), QStringLiteral("DT_EMISSAO"), QStringLiteral("edtDtEmissao"), false);
    edtDtVencimento = edita(QStringLiteral("Data Vencimto"), QStringLiteral("DT_VENCIMENTO"), QStringLiteral("edtDtVencimento"), false);
    edtVlParcela = edita(QStringLiteral("Vl Parcela"), QStringLiteral("VL_PARCELA"), QStringLiteral("edtVlParcela"), false);
    edita(QStringLiteral("Qt Dias"), QStringLiteral("QT_DIAS"), QStringLiteral("edtQtDias"), true);
    edita(QStringLiteral("Nº Doc"), QStringLiteral("NR_DOC"), QStringLiteral("edtNrDoc"), true);
    edita(QStringLiteral("Qt. Parc"), QStringLiteral("QT_PARCELA"), QStringLiteral("edtQtParcela"), true);
    edita(QStringLiteral("Forma Pagamento"), QStringLiteral("DESCRICAO_PAGAMENTO"), QStringLiteral("edtFormaPagamento"), true);
    edtDtEmissao->setEditMask(QStringLiteral("##/##/####"));
    edtDtVencimento->setEditMask(QStringLiteral("##/##/####"));
    v->addWidget(P_PAGAMENTOS);

    GB_SALDO = new QGroupBox(QStringLiteral("Saldo das Parcelas"), this);
    GB_SALDO->setObjectName(QStringLiteral("GB_SALDO"));
    auto *hs = new QHBoxLayout(GB_SALDO);
    L_SALDO = new QLabel(QStringLiteral("R$ 0,00"), GB_SALDO);
    L_SALDO->setObjectName(QStringLiteral("L_SALDO"));
    hs->addWidget(L_SALDO);
    // The balance box is hidden until SomaPagamentos finds saved titles.
    GB_SALDO->setVisible(false);
    v->addWidget(GB_SALDO);

    auto *barra = new QHBoxLayout;
    auto botao = [&](const QString &nome, const QString &texto) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(nome);
        b->setAutoDefault(false);
        barra->addWidget(b);
        return b;
    };
    BB_INCLUIR = botao(QStringLiteral("BB_INCLUIR"), QStringLiteral("&Incluir"));
    BB_ALTERAR = botao(QStringLiteral("BB_ALTERAR"), QStringLiteral("&Alterar"));
    BB_EXCLUIR = botao(QStringLiteral("BB_EXCLUIR"), QStringLiteral("E&xcluir"));
    BB_CANCELAR = botao(QStringLiteral("BB_CANCELAR"), QStringLiteral("Cancela&r"));
    BB_DEL = botao(QStringLiteral("BB_DEL"), QStringLiteral("Del Item"));
    BB_SAIR = botao(QStringLiteral("BB_SAIR"), QStringLiteral("&Sair"));
    // Because Cancelar takes no focus, clicking it leaves the focus in the box being typed, so
    // that box's focus-out handler does not run first.
    BB_CANCELAR->setFocusPolicy(Qt::NoFocus);
    v->addLayout(barra);

    connect(BB_INCLUIR, &QPushButton::clicked, this, &TfrmContasPagar::BB_INCLUIRClick);
    connect(BB_ALTERAR, &QPushButton::clicked, this, &TfrmContasPagar::BB_ALTERARClick);
    connect(BB_EXCLUIR, &QPushButton::clicked, this, &TfrmContasPagar::BB_EXCLUIRClick);
    connect(BB_CANCELAR, &QPushButton::clicked, this, &TfrmContasPagar::BB_CANCELARClick);
    connect(BB_DEL, &QPushButton::clicked, this, &TfrmContasPagar::BB_DELClick);
    connect(BB_SAIR, &QPushButton::clicked, this, &TfrmContasPagar::BB_SAIRClick);
    // Every state change of the titles dataset, such as insert, edit, post or cancel, updates the
    // buttons.
    connect(cdsContasPagar, &ClientDataSet::stateChanged, this, [this] { GerenciaBotoes(); });
    for (QWidget *w : std::initializer_list<QWidget *>{DBEdit3, edtDtEmissao, edtDtVencimento, edtVlParcela})
        w->installEventFilter(this);
    tramel::widgets::installEnterMovesFocus(this);
    resize(780, 560);
}

TfrmContasPagar::~TfrmContasPagar()
{
    tramel::widgets::removeEnterMovesFocus(this);
    // iCont, the count of titles saved in this run, is reset here as in closeEvent.
    iCont = 0;
}

bool TfrmContasPagar::editando() const
{
    const auto s = cdsContasPagar->state();
    return s == ClientDataSet::State::Insert || s == ClientDataSet::State::Edit;
}

void TfrmContasPagar::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // m_aberto makes Abertura run on the first show only, so a later show does not reload.
    if (!m_aberto)
        Abertura();
}

void TfrmContasPagar::Abertura()
{
    m_aberto = true;
    ClientDataSet *planos = DM->cdsPlanoPagamento;
    planos->close();
    // When the plan dataset carries a default query in its tramelSelectPadrao property, that
    // command text is restored before reopening.
    const QString padrao = planos->property("tramelSelectPadrao").toString();
    if (!padrao.isEmpty())
        planos->setCommandText(padrao);
    planos->open();
    recarrega();
    GerenciaBotoes();
    SomaPagamentos();
    // A title needs a payment plan: with none registered, nothing can be
    // typed here, and the operator is told where to register one.
    if (semPlano()) {
        ui::showMessage(textos::kSemPlano);
        DBEdit3->setEnabled(false);
        BB_INCLUIR->setEnabled(false);
        BB_SAIR->setFocus();
        return;
    }
    // Only a configuration with focoNaGradeComParcelas puts the focus on the grid, and only when
    // titles already exist.
    if (m_cfg.focoNaGradeComParcelas && !cdsContasPagar->isEmpty())
        DBGrid1->setFocus();
    else
        DBEdit3->setFocus();
}

void TfrmContasPagar::recarrega()
{
    cdsContasPagar->close();
    // The note's client, production id and origin text select its titles.
    cdsContasPagar->paramByName(QStringLiteral("ID_CLIENTE")).setValue(m_abertura.nota.idCliente);
    cdsContasPagar->paramByName(QStringLiteral("ID_PRODUCAO")).setValue(m_abertura.nota.idNota);
    cdsContasPagar->paramByName(QStringLiteral("ORIGEM")).setValue(textoOrigem(m_abertura.nota.origem));
    cdsContasPagar->open();
}

bool TfrmContasPagar::semPlano() const
{
    ClientDataSet *planos = DM->cdsPlanoPagamento;
    // There is no plan when the dataset is closed or empty, or when its current row has no
    // ID_PLANO_PAGAMENTO.
    return !planos->active() || planos->isEmpty()
           || planos->fieldByName(QStringLiteral("ID_PLANO_PAGAMENTO")).isNull();
}

void TfrmContasPagar::GerenciaBotoes()
{
    // Outside insert and edit, Incluir needs a plan, Sair is on, and Excluir, Del Item and Alterar
    // need rows. While a row is being typed, only Cancelar and the payment panel are enabled.
    const bool livre = !editando();
    const bool linhas = cdsContasPagar->active() && !cdsContasPagar->isEmpty();
    BB_INCLUIR->setEnabled(livre && !semPlano());
    BB_SAIR->setEnabled(livre);
    BB_EXCLUIR->setEnabled(livre && linhas);
    BB_DEL->setEnabled(livre && linhas);
    BB_ALTERAR->setEnabled(livre && linhas);
    BB_CANCELAR->setEnabled(!livre);
    tramel::widgets::setPanelsEnabled({P_PAGAMENTOS}, !livre);
}

int TfrmContasPagar::quantInformada() const
{
    ClientDataSet *planos = DM->cdsPlanoPagamento;
    // An empty plan list still counts while a plan row is being inserted; otherwise the count is
    // 0.
    if (!planos->active() || (planos->isEmpty() && planos->state() != ClientDataSet::State::Insert))
        return 0;
    return int(planos->fieldByName(QStringLiteral("QT_PARCELAS")).asInteger());
}

bool TfrmContasPagar::SaiQuantParcelas()
{
    ClientDataSet *planos = DM->cdsPlanoPagamento;
    // The text of the count box is pushed into the plan field before it is read.
    tramel::widgets::FieldLink::updateRecord(planos);
    // The number stays in the plan row in memory; the plan list is never saved.
    if (planos->state() == ClientDataSet::State::Edit)
        planos->post();
    // A zero or negative count is refused; a valid one starts the first insertion.
    if (planos->isEmpty() || quantInformada() <= 0) {
        ui::showMessage(textos::kInformeQuantidade);
        DBEdit3->setFocus();
        return false;
    }
    BB_INCLUIRClick();
    return true;
}

void TfrmContasPagar::BB_INCLUIRClick()
{
    if (editando())
        return;
    if (semPlano()) {
        ui::showMessage(textos::kSemPlano);
        return;
    }
    Tipo = QStringLiteral("Insert");
    // A run already started keeps its count in the current title's QT_PARCELA, which overrides the
    // plan's count. For example, with titles saved for a run of 3, qtParcelas stays 3 even if the
    // plan box now says 5.
    const qint64 guardada = cdsContasPagar->isEmpty() ? 0 : cdsContasPagar->fieldByName(QStringLiteral("QT_PARCELA")).asInteger();
    qtParcelas = guardada != 0 ? int(guardada) : quantInformada();
    const int salvas = cdsContasPagar->recordCount();
    // When the saved titles equal the count, there is nothing to add; when they exceed it, the
    // plan is smaller than what is already saved.
    if (salvas == qtParcelas) {
        ui::showMessage(textos::kJaLancadas);
        return;
    }
    if (salvas > qtParcelas) {
        ui::showMessage(textos::kMaiorQuePlano);
        return;
    }
    if (!cdsContasPagar->append())
        return;
    // The new row starts with the note's issue date and the next instalment number, which is 1
    // when none is saved; SaiDtEmissao may rewrite the number.
    cdsContasPagar->fieldByName(QStringLiteral("DT_EMISSAO")).setValue(m_abertura.nota.dtEmissao);
    // Parcelas holds the full count while nothing is saved, and the saved count afterwards.
    Parcelas = salvas == 0 ? qtParcelas : salvas;
    cdsContasPagar->fieldByName(QStringLiteral("NR_PARCELA")).setValue(QString::number(salvas + 1));
    GerenciaBotoes();
    edtDtEmissao->setFocus();
}

void TfrmContasPagar::BB_ALTERARClick()
{
    if (editando() || cdsContasPagar->isEmpty())
        return;
    Tipo = QStringLiteral("Edit");
    cdsContasPagar->edit();
    GerenciaBotoes();
    edtDtEmissao->setFocus();
}

void TfrmContasPagar::SaiDtEmissao()
{
    // This runs only for a new row, while a run has a count.
    if (cdsContasPagar->state() != ClientDataSet::State::Insert || qtParcelas <= 0)
        return;
    ResumoParcelas r;
    Resumo(TDM::connectionName(), m_abertura.nota, &r);
    // k is the position of the title being typed, after the note's saved titles: with 2 saved, k =
    // 3. ValorPrevisto receives the note's value, k, the count and the saved sum.
    const int k = r.quantidade + 1;
    cdsContasPagar->fieldByName(QStringLiteral("VL_PARCELA"))
        .setValue(QVariant::fromValue(ValorPrevisto(m_abertura.nota.vlNota, k, qtParcelas, r.soma)));
    cdsContasPagar->fieldByName(QStringLiteral("NR_PARCELA")).setValue(NrParcela(k, qtParcelas));
    // refresh redisplays the field value that was set underneath the box.
    edtVlParcela->refresh();
}

void TfrmContasPagar::SaiDtVencimento()
{
    if (!editando())
        return;
    const QDate venc = cdsContasPagar->fieldByName(QStringLiteral("DT_VENCIMENTO")).asDate();
    // A date not yet filled in leaves QT_DIAS as it was.
    if (!venc.isValid())
        return;
    cdsContasPagar->fieldByName(QStringLiteral("QT_DIAS"))
        .setValue(QtDias(cdsContasPagar->fieldByName(QStringLiteral("DT_EMISSAO")).asDate(), venc));
}

void TfrmContasPagar::EntraVlParcela()
{
    // This runs only when editing a saved title, never while inserting.
    if (cdsContasPagar->state() != ClientDataSet::State::Edit)
        return;
    // What makes the note's titles add up to the note.
    ResumoParcelas r;
    Resumo(TDM::connectionName(), m_abertura.nota, &r);
    // The title's value before this edit is taken out of the note's saved sum, and what the note
    // still lacks goes in. For example, with a note of 1000,00, a saved sum of 900,00 and this
    // title at 300,00, the value becomes 1000,00 - (900,00 - 300,00) = 400,00.
    const Decimal atual = cdsContasPagar->fieldByName(QStringLiteral("VL_PARCELA")).oldValue().value<Decimal>();
    cdsContasPagar->fieldByName(QStringLiteral("VL_PARCELA"))
        .setValue(QVariant::fromValue((m_abertura.nota.vlNota - (r.soma - atual)).rescaled(2)));
    edtVlParcela->refresh();
}

bool TfrmContasPagar::grava(bool novo)
{
    const QString conexao = TDM::connectionName();
    // A new title is checked with id 0, and an edited one with its own id.
    const qint64 id = novo ? 0 : cdsContasPagar->fieldByName(QStringLiteral("ID_CONTAS_PAGAR")).asInteger();
    const Decimal valor = cdsContasPagar->fieldByName(QStringLiteral("VL_PARCELA")).asDecimal();
    // A seat that meets another one saving titles of the same note tries
    // once more after it finished, with the sums as they are then.
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        Transacao t(conexao);
        if (!t.iniciada())
            break;
        QString erro;
        const Cobertura c = VerificaCobertura(conexao, m_abertura.nota, id, valor, &erro);
        // Excede shows its own message and returns without the generic failure message.
        if (c == Cobertura::Excede) {
            ui::showMessage(textos::kExcedeNota);
            return false;
        }
        if (c == Cobertura::Erro) {
            if (Transacao::conflito(erro))
                continue;
            break;
        }
        if (novo) {
            // The key is drawn inside each try, so a retry after a key clash gets a fresh one; a
            // key of zero or less ends the save.
            const qint64 chave = DM->NovaChave(QStringLiteral("TB_CONTAS_PAGAR"), QStringLiteral("ID_CONTAS_PAGAR"));
            if (chave <= 0)
                break;
            cdsContasPagar->fieldByName(QStringLiteral("ID_CONTAS_PAGAR")).setValue(chave);
        }
        // On a retry the row may already be posted, so post runs only while the row is still being
        // typed.
        if (editando() && !cdsContasPagar->post())
            return false;
        // applyUpdates(0) returns the number of errors, and the first error's text decides whether
        // to retry.
        if (cdsContasPagar->applyUpdates(0) > 0) {
            const QString falha = cdsContasPagar->applyErrors().value(0);
            if (tentativa == 0 && (Transacao::conflito(falha) || falha.contains(QStringLiteral("PRIMARY"), Qt::CaseInsensitive)
                                   || falha.contains(QStringLiteral("unique"), Qt::CaseInsensitive)))
                continue;
            break;
        }
        if (t.commit())
            return true;
        break;
    }
    ui::showMessage(textos::kFalhaGravar);
    return false;
}

bool TfrmContasPagar::SaiVlParcela()
{
    // m_salvando keeps a second save from starting while one runs, for example from a focus-out
    // during its message boxes.
    if (!editando() || m_salvando)
        return false;
    tramel::widgets::FieldLink::updateRecord(cdsContasPagar);
    // Declining cancels the row, and for a new row BB_CANCELARClick also removes the note's
    // titles.
    if (ui::messageBox(textos::kConfirmaRegistro, QStringLiteral("Confirmação!"), ui::Icon::Question,
                       ui::Buttons::YesNo)
        != ui::Answer::Yes) {
        ui::showMessage(textos::kRegistroCancelado);
        BB_CANCELARClick();
        GerenciaBotoes();
        return false;
    }
    // A zero or negative value keeps the row in edit, with the focus on the value box.
    if (cdsContasPagar->fieldByName(QStringLiteral("VL_PARCELA")).asDecimal() <= Decimal(0, 2)) {
        ui::showMessage(textos::kInformeValor);
        edtVlParcela->setFocus();
        return false;
    }
    m_salvando = true;
    const bool novo = cdsContasPagar->state() == ClientDataSet::State::Insert;
    bool ok = false;
    if (novo) {
        const NotaPagavel &n = m_abertura.nota;
        ClientDataSet *c = cdsContasPagar;
        ResumoParcelas r;
        // k is computed from the saved titles as in SaiDtEmissao; NR_DOC and NR_PARCELA are set
        // from it here, whatever the row held.
        Resumo(TDM::connectionName(), n, &r);
        const int k = r.quantidade + 1;
        c->fieldByName(QStringLiteral("ID_PRODUCAO")).setValue(n.idNota);
        c->fieldByName(QStringLiteral("ID_FORNECEDOR")).setValue(n.idFornecedor);
        c->fieldByName(QStringLiteral("ID_FORN_REM")).setValue(n.idFornRem);
        c->fieldByName(QStringLiteral("ID_USUARIO")).setValue(OperadorLogado().id_Usuario);
        // Every title is recorded under store 1.
        c->fieldByName(QStringLiteral("ID_LOJA")).setValue(1);
        c->fieldByName(QStringLiteral("QT_PARCELA")).setValue(qtParcelas);
        c->fieldByName(QStringLiteral("NR_DOC")).setValue(NrDoc(n.nrNfRemessa, k, qtParcelas));
        c->fieldByName(QStringLiteral("NR_PARCELA")).setValue(NrParcela(k, qtParcelas));
        c->fieldByName(QStringLiteral("VL_COMPRA")).setValue(QVariant::fromValue(n.vlNota.rescaled(2)));
        c->fieldByName(QStringLiteral("ID_CLIENTE")).setValue(n.idCliente);
        c->fieldByName(QStringLiteral("ID_PLANO_PAGAMENTO"))
            .setValue(DM->cdsPlanoPagamento->fieldByName(QStringLiteral("ID_PLANO_PAGAMENTO")).value());
        c->fieldByName(QStringLiteral("DESCRICAO_PAGAMENTO"))
            .setValue(DM->cdsPlanoPagamento->fieldByName(QStringLiteral("DESCRICAO_PAGAMENTO")).value());
        c->fieldByName(QStringLiteral("STATUS")).setValue(QStringLiteral("A"));
        c->fieldByName(QStringLiteral("NR_NOTA_FISCAL")).setValue(n.nrNotaFiscal);
        c->fieldByName(QStringLiteral("NR_NF_REMESSA")).setValue(n.nrNfRemessa);
        c->fieldByName(QStringLiteral("ORIGEM")).setValue(textoOrigem(n.origem));
        c->fieldByName(QStringLiteral("TP_MOV")).setValue(QStringLiteral("D"));
        // iCont is raised before grava and lowered again when the save fails, so it counts only
        // the titles saved in this run.
        ++iCont;
        ok = grava(true);
        if (!ok)
            --iCont;
    } else {
        ok = grava(false);
    }
    m_salvando = false;
    if (!ok) {
        // A title not saved never shows as saved: the grid goes back to
        // what the database holds.
        if (!editando()) {
            recarrega();
            SomaPagamentos();
        }
        GerenciaBotoes();
        return false;
    }
    recarrega();
    SomaPagamentos();
    GerenciaBotoes();
    // After the run's last title, VerificaTotais decides whether the run is complete; before that,
    // each new title starts the next insertion at once.
    if (iCont >= qtParcelas) {
        if (VerificaTotais()) {
            ui::messageBox(textos::kConcluidos, QStringLiteral("ATENÇÃO!!!"), ui::Icon::Information);
            qtParcelas = 0;
            SomaPagamentos();
        }
    } else if (novo) {
        BB_INCLUIRClick();
    }
    GerenciaBotoes();
    return true;
}

bool TfrmContasPagar::VerificaTotais()
{
    // A non-zero iCont means titles were saved in this run, and the totals are taken as matching
    // without a query. Only with iCont at 0 is the saved sum compared with the note's value, and a
    // difference puts the current title into edit for correction.
    if (iCont != 0) {
        Totais = true;
        return true;
    }
    ResumoParcelas r;
    Resumo(TDM::connectionName(), m_abertura.nota, &r);
    Totais = r.soma == m_abertura.nota.vlNota;
    if (!Totais) {
        ui::showMessage(textos::kSomaDifere);
        if (!cdsContasPagar->isEmpty()) {
            Tipo = QStringLiteral("Edit");
            cdsContasPagar->edit();
            edtDtEmissao->setFocus();
        }
    }
    return Totais;
}

void TfrmContasPagar::BB_CANCELARClick()
{
    const bool inserindo = cdsContasPagar->state() == ClientDataSet::State::Insert;
    // cancel drops the row being typed, and cancelUpdates discards any change not yet applied.
    cdsContasPagar->cancel();
    if (cdsContasPagar->changeCount() > 0)
        cdsContasPagar->cancelUpdates();
    if (inserindo) {
        // A run is all or nothing: the note's open titles go with it.
        QString erro;
        // Only a settled title is reported, and the grid is reloaded whatever ExcluiParcelas
        // returns.
        if (ExcluiParcelas(TDM::connectionName(), m_abertura.nota, &erro) == Exclusao::Baixada)
            ui::showMessage(textos::kTituloBaixado);
        recarrega();
        SomaPagamentos();
        qtParcelas = 0;
        Parcelas = 0;
    }
    GerenciaBotoes();
}

void TfrmContasPagar::BB_DELClick()
{
    if (editando() || !cdsContasPagar->active() || cdsContasPagar->isEmpty())
        return;
    if (!ui::confirm(textos::kExcluirUm)) {
        ui::showMessage(textos::kUmNaoExcluido);
        return;
    }
    // The settled check runs after the confirmation, and a settled title is left in place.
    if (TituloBaixado(TDM::connectionName(), cdsContasPagar->fieldByName(QStringLiteral("ID_CONTAS_PAGAR")).asInteger())) {
        ui::showMessage(textos::kTituloBaixado);
        return;
    }
    cdsContasPagar->del();
    // On failure, the deletion is undone in memory and the grid keeps the row; on success, the
    // grid is reloaded.
    if (cdsContasPagar->applyUpdates(0) > 0) {
        cdsContasPagar->cancelUpdates();
        ui::showMessage(textos::kFalhaGravar);
    } else {
        recarrega();
        ui::showMessage(textos::kUmExcluido);
    }
    SomaPagamentos();
    GerenciaBotoes();
}

void TfrmContasPagar::BB_EXCLUIRClick()
{
    if (editando() || !cdsContasPagar->active() || cdsContasPagar->isEmpty())
        return;
    if (!ui::confirm(textos::kExcluirTodos)) {
        ui::showMessage(textos::kTodosNaoExcluidos);
        return;
    }
    QString erro;
    switch (ExcluiParcelas(TDM::connectionName(), m_abertura.nota, &erro)) {
    case Exclusao::Baixada: ui::showMessage(textos::kTituloBaixado); break;
    case Exclusao::Erro: ui::showMessage(textos::kFalhaGravar); break;
    case Exclusao::Ok:
        recarrega();
        ui::showMessage(textos::kTodosExcluidos);
        qtParcelas = 0;
        Parcelas = 0;
        break;
    }
    // Every outcome reloads the grid, so after Baixada it shows whatever ExcluiParcelas left in
    // the database.
    recarrega();
    SomaPagamentos();
    GerenciaBotoes();
}

void TfrmContasPagar::BB_SAIRClick()
{
    close();
}

void TfrmContasPagar::SomaPagamentos()
{
    ResumoParcelas r;
    Resumo(TDM::connectionName(), m_abertura.nota, &r);
    // With no saved titles the balance box hides, and SaldoPagamento keeps its last value.
    if (r.quantidade == 0) {
        GB_SALDO->setVisible(false);
        return;
    }
    SaldoPagamento = r.saldo;
    // The balance uses the origin's value format.
    L_SALDO->setText(QStringLiteral("R$ ") + tramel::formatFloat(m_cfg.formatoValor, r.saldo));
    GB_SALDO->setVisible(true);
}

bool TfrmContasPagar::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Leaving the count for "Sair" or "Cancelar" starts no instalment
            // (it did, and the first click on "Sair" was lost to it).
            QWidget *indo = QApplication::focusWidget();
            const bool saindo = indo == BB_SAIR || indo == BB_CANCELAR;
            // The count's focus-out starts an insertion only outside editing, so leaving the count
            // while a row is being typed does nothing.
            if (o == DBEdit3 && !editando() && !saindo)
                SaiQuantParcelas();
            else if (o == edtDtEmissao)
                SaiDtEmissao();
            else if (o == edtDtVencimento)
                SaiDtVencimento();
            else if (o == edtVlParcela && editando())
                SaiVlParcela();
        }
    } else if (e->type() == QEvent::FocusIn && o == edtVlParcela) {
        // Entering the value box of a saved title fills in what the note lacks; see
        // EntraVlParcela.
        EntraVlParcela();
    }
    return QDialog::eventFilter(o, e);
}

void TfrmContasPagar::keyPressEvent(QKeyEvent *e)
{
    // F4 goes to the caller's handler when one was given, and is consumed.
    if (e->key() == Qt::Key_F4 && m_abertura.aoF4) {
        m_abertura.aoF4();
        return;
    }
    // Escape is swallowed while a row is being typed, so QDialog does not close the window over
    // it.
    if (e->key() == Qt::Key_Escape && editando())
        return;
    QDialog::keyPressEvent(e);
}

void TfrmContasPagar::closeEvent(QCloseEvent *e)
{
    // A row being typed is not saved; what was saved stays.
    if (editando()) {
        cdsContasPagar->cancel();
        if (cdsContasPagar->changeCount() > 0)
            cdsContasPagar->cancelUpdates();
    }
    // The run's count starts again from zero at the next opening.
    iCont = 0;
    QDialog::closeEvent(e);
}

} // namespace tramel::payables
