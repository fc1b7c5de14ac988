/*
 * Base window for registering price tables with detail levels, built on TfrmCadastroBase. It adds
 * a print button with a preview/print menu, and for each NivelDetalhe a titled grid, five buttons
 * and an edit panel, wired so that any state or data change of the level's dataset reruns
 * GerenciaBotoes. While any level is in Insert or Edit, the master's buttons, navigator and grids
 * are disabled, and closing or rejecting the window is refused. Fields can register an exit check
 * (aoSairDetalhe) run on focus out and a space-key lookup (aoEspaco), both routed through
 * eventFilter. The level actions work on the level's dataset directly and apply its cached updates
 * at once.
 */
#include "production/TabelaPrecoBase.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "platform/dataset/Chain.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/PreviewDialog.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/FieldLink.h"
#include "platform/widgets/Panels.h"

namespace tramel::production {

using tramel::dataset::ClientDataSet;
using tramel::widgets::DBEdit;
namespace ui = tramel::ui;
namespace reg = tramel::registrations;

bool NivelDetalhe::editando() const
{
    // A level without a dataset counts as not editing.
    return cds && (cds->state() == ClientDataSet::State::Insert || cds->state() == ClientDataSet::State::Edit);
}

TfrmTabelaPrecoBase::TfrmTabelaPrecoBase(const reg::ConfigCadastro &cfg, QWidget *parent) : TfrmCadastroBase(cfg, parent)
{
    BB_IMPRIMIR = new QPushButton(QStringLiteral("&Imprimir"), this);
    BB_IMPRIMIR->setObjectName(QStringLiteral("BB_IMPRIMIR"));
    BB_IMPRIMIR->setAutoDefault(false);
    menuImprimir = new QMenu(BB_IMPRIMIR);
    menuImprimir->setObjectName(QStringLiteral("PopupMenu1"));
    menuImprimir->addAction(QStringLiteral("Visualizar"), this, &TfrmTabelaPrecoBase::Visualizar);
    menuImprimir->addAction(QStringLiteral("Imprimir"), this, &TfrmTabelaPrecoBase::Imprimir);
    BB_IMPRIMIR->setMenu(menuImprimir);
    // After BB_SAIR, before the navigator.
    barraBotoes()->insertWidget(barraBotoes()->indexOf(BB_SAIR) + 1, BB_IMPRIMIR);
    resize(900, 720);
}

TfrmTabelaPrecoBase::~TfrmTabelaPrecoBase() = default;

ClientDataSet *TfrmTabelaPrecoBase::criaLista(const QString &stem, const tramel::dataset::FieldDefs &defs)
{
    // Only the dataset of the chain built by makeChain is returned.
    const auto c = tramel::dataset::makeChain(this, TDM::connectionName(), stem, QString(), defs);
    return c.cds;
}

NivelDetalhe TfrmTabelaPrecoBase::criaNivel(const QString &titulo, tramel::dataset::DataSource *ds,
                                            const QList<tramel::widgets::GridColumn> &colunas,
                                            const QStringList &nomesBotoes, const QString &nomePainel,
                                            tramel::widgets::DBGrid **grade, QBoxLayout *destino)
{
    NivelDetalhe n;
    n.cds = ds->dataSet();
    n.ds = ds;
    auto *caixa = new QFrame(this);
    caixa->setObjectName(nomePainel + QStringLiteral("Area"));
    auto *v = new QVBoxLayout(caixa);
    v->setContentsMargins(0, 0, 0, 0);
    auto *rot = new QLabel(titulo, caixa);
    rot->setStyleSheet(QStringLiteral("font-weight: bold; background-color: #1f3f9f; color: white;"));
    v->addWidget(rot);
    auto *g = new tramel::widgets::DBGrid(caixa);
    g->setObjectName(nomePainel + QStringLiteral("Grid"));
    g->setDataSource(ds);
    g->setColumns(colunas);
    // Selected row bold on $F0DAC7 (BGR), black text.
    g->setRowPainter([](const tramel::widgets::GridCell &cell, tramel::widgets::CellStyle &st) {
        st.foreground = Qt::black;
        if (cell.selected) {
            st.background = QColor(0xC7, 0xDA, 0xF0);
            st.bold = true;
        }
    });
    g->setMinimumRows(4);
    v->addWidget(g, 1);
    n.grade = g;
    if (grade)
        *grade = g;
    auto *h = new QHBoxLayout;
    const QStringList textos = {QStringLiteral("&Incluir"), QStringLiteral("A&lterar"), QStringLiteral("&Cancelar"),
                                QStringLiteral("&Salvar"), QStringLiteral("E&xcluir")};
    // Texts and targets share one order. nomesBotoes.value(i) gives an empty object name when
    // fewer than five names are passed.
    QPushButton **alvos[] = {&n.incluir, &n.alterar, &n.cancelar, &n.salvar, &n.excluir};
    for (int i = 0; i < 5; ++i) {
        auto *b = new QPushButton(textos.at(i), caixa);
        b->setObjectName(nomesBotoes.value(i));
        b->setAutoDefault(false);
        h->addWidget(b);
        *alvos[i] = b;
    }
    semFoco(n.cancelar);
    h->addStretch();
    v->addLayout(h);
    // The panel from novoPainel is reparented into the box, so it sits under the buttons inside
    // the same frame.
    n.painel = novoPainel(nomePainel, false);
    n.painel->setParent(caixa);
    v->addWidget(n.painel);
    (destino ? destino : static_cast<QBoxLayout *>(corpo()))->addWidget(caixa, 1);
    // Both signals are connected, so the buttons follow state changes as well as changes of
    // content, such as the last row going.
    connect(n.cds, &ClientDataSet::stateChanged, this, [this] { GerenciaBotoes(); });
    connect(n.cds, &ClientDataSet::dataSetChanged, this, [this] { GerenciaBotoes(); });
    return n;
}

DBEdit *TfrmTabelaPrecoBase::campoDetalhe(NivelDetalhe &n, const QString &rotulo, const QString &nomeCampo,
                                          const QString &objectName, bool somenteLeitura)
{
    return campo(rotulo, nomeCampo, objectName, somenteLeitura, n.painel, n.ds);
}

void TfrmTabelaPrecoBase::GerenciaNivel(NivelDetalhe &n)
{
    // Alterar is enabled exactly when Excluir is: in browse, with an open, non-empty dataset. The
    // panel is editable only while the level edits.
    const bool browse = !n.editando();
    n.incluir->setEnabled(browse);
    n.salvar->setEnabled(!browse);
    n.cancelar->setEnabled(!browse);
    n.excluir->setEnabled(browse && n.cds->active() && !n.cds->isEmpty());
    n.alterar->setEnabled(n.excluir->isEnabled());
    tramel::widgets::setPanelEnabled(n.painel, !browse);
}

void TfrmTabelaPrecoBase::GerenciaBotoes()
{
    // The base class sets its buttons first, and this pass overrides them: while a detail level
    // edits, the master buttons are disabled even if the base enabled them.
    TfrmCadastroBase::GerenciaBotoes();
    const bool detalhe = detalheEditando();
    if (detalhe)
        for (QPushButton *b : {BB_NOVO, BB_EDITAR, BB_EXCLUIR, BB_PESQUISAR, BB_SAIR})
            b->setEnabled(false);
    navegador->setEnabled(!detalhe && !editando());
    for (NivelDetalhe *n : std::as_const(m_niveis))
        if (n->grade)
            n->grade->setEnabled(!detalhe);
    // Printing needs BB_NOVO enabled, as the base left it, and a saved master row.
    BB_IMPRIMIR->setEnabled(BB_NOVO->isEnabled() && temTabela());
    GerenciaNiveis();
}

bool TfrmTabelaPrecoBase::detalheEditando() const
{
    for (const NivelDetalhe *n : m_niveis)
        if (n->editando())
            return true;
    return false;
}

bool TfrmTabelaPrecoBase::algumEditando() const
{
    // True when the master or any level is inserting or editing.
    if (editando())
        return true;
    for (const NivelDetalhe *n : m_niveis)
        if (n->editando())
            return true;
    return false;
}

bool TfrmTabelaPrecoBase::temTabela() const
{
    ClientDataSet *c = m_cfg.cds;
    // Browse state is required, so a master row still being inserted or edited is never treated as
    // a saved table.
    return c && c->active() && !c->isEmpty() && c->state() == ClientDataSet::State::Browse;
}

qint64 TfrmTabelaPrecoBase::chaveTabela() const
{
    // Gives 0 when there is no saved master row.
    if (!temTabela())
        return 0;
    return m_cfg.cds->fieldByName(m_cfg.campoChave).asInteger();
}

void TfrmTabelaPrecoBase::aoSairDetalhe(QWidget *w, std::function<bool()> check)
{
    // Registering the same widget again replaces its check.
    m_saidas.insert(w, std::move(check));
    w->installEventFilter(this);
}

void TfrmTabelaPrecoBase::aoEspaco(QWidget *w, const NivelDetalhe *n, std::function<void()> pesquisa)
{
    m_espacos.insert(w, qMakePair(n, std::move(pesquisa)));
    w->installEventFilter(this);
}

void TfrmTabelaPrecoBase::focaDetalhe(QWidget *w)
{
    if (!w)
        return;
    // A focus request made during an exit check is only recorded. SaiDetalhe applies it once the
    // check has returned.
    if (m_checandoDetalhe) {
        m_focoDetalhe = w;
        return;
    }
    foca(w);
}

bool TfrmTabelaPrecoBase::SaiDetalhe(QWidget *w)
{
    auto it = m_saidas.constFind(w);
    // A widget without a check, or a call made while a check is already running, lets the focus
    // go.
    if (it == m_saidas.constEnd() || m_checandoDetalhe)
        return true;
    m_checandoDetalhe = true;
    m_focoDetalhe = nullptr;
    const bool ok = (*it)();
    m_checandoDetalhe = false;
    if (QWidget *alvo = m_focoDetalhe) {
        m_focoDetalhe = nullptr;
        QPointer<QWidget> p(alvo);
        // The focus is moved on a zero-delay timer, after the current focus change has finished.
        // QPointer skips a widget deleted meanwhile, and a disabled one is skipped too.
        QTimer::singleShot(0, this, [this, p] {
            if (!p || !p->isEnabled())
                return;
            // The focus-out this move causes must not run another exit check.
            m_ignoraSaidaDetalhe = true;
            p->setFocus(Qt::OtherFocusReason);
            m_ignoraSaidaDetalhe = false;
        });
    }
    return ok;
}

bool TfrmTabelaPrecoBase::eventFilter(QObject *o, QEvent *e)
{
    auto *w = qobject_cast<QWidget *>(o);
    if (w && e->type() == QEvent::FocusOut && m_saidas.contains(w) && !m_ignoraSaidaDetalhe) {
        const auto reason = static_cast<QFocusEvent *>(e)->reason();
        // Focus lost to another window or to a popup runs no check; only moves within the window
        // do.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            SaiDetalhe(w);
    } else if (w && e->type() == QEvent::KeyPress && m_espacos.contains(w)
               && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Space) {
        const auto par = m_espacos.value(w);
        // The space key is consumed only while that level edits. Otherwise it reaches the base
        // filter and the widget as usual.
        if (par.first && par.first->editando()) {
            par.second();
            return true;
        }
    }
    return TfrmCadastroBase::eventFilter(o, e);
}

bool TfrmTabelaPrecoBase::IniciaNivel(NivelDetalhe &n)
{
    if (n.editando())
        return false;
    // A closed dataset is opened before the append; if it cannot be opened, nothing changes.
    if (!n.cds->active() && !n.cds->open())
        return false;
    n.Tipo = QStringLiteral("Insert");
    if (!n.cds->append())
        return false;
    GerenciaBotoes();
    return true;
}

bool TfrmTabelaPrecoBase::AlteraNivel(NivelDetalhe &n)
{
    if (n.editando() || !n.cds->active() || n.cds->isEmpty())
        return false;
    n.Tipo = QStringLiteral("Edit");
    if (!n.cds->edit())
        return false;
    GerenciaBotoes();
    return true;
}

void TfrmTabelaPrecoBase::CancelaNivel(NivelDetalhe &n)
{
    n.cds->cancel();
    // cancel drops the current row's edit, and cancelUpdates also drops any cached changes not yet
    // applied.
    if (n.cds->changeCount() > 0)
        n.cds->cancelUpdates();
    GerenciaBotoes();
}

void TfrmTabelaPrecoBase::ExcluiNivel(NivelDetalhe &n)
{
    if (n.editando() || !n.cds->active() || n.cds->isEmpty())
        return;
    if (ui::confirm(textos::kExcluirItem)) {
        // A positive count from applyUpdates(0) is taken as failure: the cached deletion is undone
        // locally and a message shown.
        if (n.cds->del() && n.cds->applyUpdates(0) > 0) {
            n.cds->cancelUpdates();
            ui::showMessage(reg::textos::kFalhaExcluir);
        }
    } else {
        ui::showMessage(textos::kExclusaoNaoConfirmada);
        n.cds->cancel();
    }
    GerenciaBotoes();
}

bool TfrmTabelaPrecoBase::GravaNivel(NivelDetalhe &n, const QString &tabela, const QString &campoChave)
{
    ClientDataSet *c = n.cds;
    if (!n.editando())
        return false;
    const bool novo = c->state() == ClientDataSet::State::Insert;
    if (novo) {
        // A key is drawn before the post, only for a new row. On failure the row stays in Insert
        // and the focus goes to Salvar.
        const qint64 chave = DM->NovaChave(tabela, campoChave);
        if (chave <= 0) {
            ui::showMessage(reg::textos::kFalhaGravar);
            focaDetalhe(n.salvar);
            return false;
        }
        c->fieldByName(campoChave).setValue(chave);
    }
    if (!c->post())
        return false;
    if (c->applyUpdates(0) > 0) {
        // After a failed apply the row is reopened for editing, so the user can retry Salvar or
        // cancel.
        c->edit();
        ui::showMessage(reg::textos::kFalhaGravar);
        GerenciaBotoes();
        focaDetalhe(n.salvar);
        return false;
    }
    GerenciaBotoes();
    return true;
}

bool TfrmTabelaPrecoBase::abreLista(ClientDataSet *cds, const QString &sql, const QVariantList &valores)
{
    cds->close();
    // Any sort order kept from the previous command is cleared before the new one is set.
    cds->setIndexFieldNames(QString());
    cds->setCommandText(sql);
    auto &ps = cds->params();
    // Values bind by position: extra values are ignored, and parameters beyond them keep whatever
    // they held.
    for (int i = 0; i < ps.count() && i < valores.size(); ++i)
        ps.at(i).setValue(valores.at(i));
    return cds->open();
}

qint64 TfrmTabelaPrecoBase::conta(const QString &sql, const QVariantList &valores)
{
    // Gives 0 on a failed or empty query as well as on a zero count.
    if (!DM->AbreDinamica(sql, valores) || DM->cdsDinamica->isEmpty())
        return 0;
    return DM->cdsDinamica->field(0).asInteger();
}

void TfrmTabelaPrecoBase::Visualizar()
{
    // Does nothing, silently, while anything edits or when no saved master row exists.
    if (algumEditando() || !temTabela())
        return;
    const auto res = Relatorio();
    if (!res.error.isEmpty()) {
        ui::showError(res.error);
        return;
    }
    tramel::report::PreviewDialog dlg(res.document, this);
    dlg.setWindowTitle(windowTitle());
    ui::execModal(&dlg);
}

void TfrmTabelaPrecoBase::Imprimir()
{
    if (algumEditando() || !temTabela())
        return;
    const auto res = Relatorio();
    if (!res.error.isEmpty()) {
        ui::showError(res.error);
        return;
    }
    const QString erro = tramel::report::printWithDialog(res.document, this);
    if (!erro.isEmpty())
        ui::showError(erro);
}

void TfrmTabelaPrecoBase::closeEvent(QCloseEvent *e)
{
    // A level still editing blocks the close until it is saved or cancelled.
    for (const NivelDetalhe *n : m_niveis)
        if (n->editando()) {
            ui::showMessage(reg::textos::kSalveOuCancele);
            e->ignore();
            return;
        }
    TfrmCadastroBase::closeEvent(e);
}

void TfrmTabelaPrecoBase::reject()
{
    // Escape and reject() close without passing through closeEvent, so the same guard is repeated
    // here.
    for (const NivelDetalhe *n : m_niveis)
        if (n->editando()) {
            ui::showMessage(reg::textos::kSalveOuCancele);
            return;
        }
    TfrmCadastroBase::reject();
}

} // namespace tramel::production
