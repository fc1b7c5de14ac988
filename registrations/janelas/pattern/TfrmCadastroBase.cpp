/*
 * Base dialog of the registration windows. It builds a title bar, a scrolling body with the PCUPOM
 * panel, an optional grid and a button bar with a navigator, and it drives one ClientDataSet
 * through include, edit, save, cancel, delete and search, calling hooks such as ValoresPadrao,
 * ValidaGravacao, AposGravar and PodeExcluir. Boxes registered with aoSair get exit checks: a Tab
 * exit runs the check at once, and any other exit queues the box for ChecaPendentes at save time.
 * While a check runs, foca defers focus moves. Lookups link a code box to a reference dataset,
 * opened by the space bar or checked on exit.
 */
#include "registrations/janelas/pattern/TfrmCadastroBase.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QApplication>
#include <QScreen>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "data/uDM.h"
#include "platform/dataset/Chain.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Connection.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowPlacement.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DBText.h"
#include "platform/widgets/FieldLink.h"
#include "platform/widgets/Panels.h"

namespace {
// A scroll area that asks for the whole of its content, so it only scrolls
// when the window cannot be that tall.
class CorpoRolavel : public QScrollArea {
public:
    explicit CorpoRolavel(QWidget *parent) : QScrollArea(parent)
    {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A click on a button that takes no focus must not move the focus
        // here (it would run the exit check of the box being left).
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override
    {
        // The scroll bar's width is added to the content's width so the content is not squeezed
        // when the bar appears.
        const QSize w = widget() ? widget()->sizeHint() : QSize();
        return w + QSize(verticalScrollBar()->sizeHint().width(), 0);
    }
    // It scrolls only up and down: never narrower than what it holds, so
    // the window cannot cut its boxes and buttons off on the right.
    QSize minimumSizeHint() const override
    {
        const int w = widget() ? widget()->minimumSizeHint().width() : 0;
        return QSize(w + verticalScrollBar()->sizeHint().width(), QScrollArea::minimumSizeHint().height());
    }

protected:
    // A panel shown in the body widens it: the window learns of it.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The body's layout changes, for example a panel being shown, reach the dialog's layout
        // through updateGeometry, so the window can grow.
        if (o == widget() && e->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(o, e);
    }
};
} // namespace

namespace tramel::registrations {

using tramel::dataset::ClientDataSet;
using tramel::dataset::DataSource;
using tramel::widgets::DBEdit;
namespace ui = tramel::ui;

QString TextoAtencao(const QString &texto)
{
    // The banner, a blank line, the text, then a closing line break.
    return textos::kBannerAtencao + QStringLiteral("\n\n") + texto + QStringLiteral("\n");
}

void AvisoAtencao(const QString &texto)
{
    ui::messageBox(TextoAtencao(texto), QStringLiteral("Atenção"), ui::Icon::Warning);
}

void AvisoAtencaoLinhas(const QStringList &linhas)
{
    ui::messageBox(linhas.join(QLatin1Char('\n')), QStringLiteral("Atenção"), ui::Icon::Warning);
}

bool AbreTodasLojas()
{
    ClientDataSet *emp = DM->cdsEmpresa;
    QString sql = emp->commandText();
    // The select is cut at " WHERE L.ID_LOJA", matched case-insensitively, so the shared company
    // dataset lists every store. Everything after that point, an ORDER BY included, is dropped;
    // without a match the select is reopened unchanged.
    const int w = sql.indexOf(QStringLiteral(" WHERE L.ID_LOJA"), 0, Qt::CaseInsensitive);
    if (w >= 0)
        sql.truncate(w);
    emp->close();
    emp->setCommandText(sql);
    return emp->open();
}

TfrmCadastroBase::TfrmCadastroBase(const ConfigCadastro &cfg, QWidget *parent) : QDialog(parent), m_cfg(cfg)
{
    // Without its own title field, the title shows the key field.
    if (m_cfg.campoTitulo.isEmpty())
        m_cfg.campoTitulo = m_cfg.campoChave;
    // The search dialogs replace the dataset's select: keep the declared one.
    if (m_cfg.cds && tramel::dataset::declaredSelect(m_cfg.cds).isEmpty())
        tramel::dataset::setDeclaredSelect(m_cfg.cds, m_cfg.cds->commandText());
    setWindowTitle(m_cfg.caption);
    if (m_cfg.semBorda)
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QFrame#pnlTitulo { background-color: #1f3f9f; }"
                                 " QLabel#lblTitulo { color: white; font-size: 18pt; font-weight: bold; font-style: italic; }"
                                 " QLabel#lblCodigo { color: yellow; font-size: 12pt; font-weight: bold; }"
                                 " QLabel#txtCodigo { color: #00c000; font-size: 22pt; font-weight: bold; }"
                                 // Read-only and locked boxes stay readable.
                                 " QLineEdit:read-only { color: black; background-color: #ececec; }"
                                 " QLineEdit:disabled, QComboBox:disabled { color: #303030; }"));
    auto *v = new QVBoxLayout(this);
    // When focus lands inside the scrolling body, for example after Tab to a box below the visible
    // part, the body scrolls that box into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && isAncestorOf(now))
            if (auto *r = findChild<QScrollArea *>())
                if (r->widget() && r->widget()->isAncestorOf(now))
                    r->ensureWidgetVisible(now);
    });
    if (!m_cfg.titulo.isEmpty()) {
        montaTitulo();
        v->addWidget(pnlTitulo);
    }
    // The body scrolls when the screen is lower than the form, so the button
    // bar always stays in view.
    auto *corpo = new QWidget(this);
    corpo->setObjectName(QStringLiteral("corpo"));
    m_corpo = new QVBoxLayout(corpo);
    m_corpo->setContentsMargins(0, 0, 0, 0);
    auto *rolagem = new CorpoRolavel(this);
    rolagem->setWidget(corpo);
    // With a grid, the body gets no stretch and the grid takes the spare height.
    v->addWidget(rolagem, m_cfg.comGrade ? 0 : 1);
    PCUPOM = novoPainel(QStringLiteral("PCUPOM"));
    m_corpo->addWidget(PCUPOM);
    if (m_cfg.comGrade) {
        grid = new tramel::widgets::DBGrid(this);
        grid->setObjectName(QStringLiteral("DBGrid1"));
        grid->setDataSource(m_cfg.ds);
        grid->setRowPainter(tramel::widgets::painters::registrationSelection());
        v->addWidget(grid, 1);
    }
    m_barra = new QHBoxLayout;
    BB_NOVO = botao(QStringLiteral("BB_NOVO"), QStringLiteral("&Incluir"));
    BB_EDITAR = botao(QStringLiteral("BB_EDITAR"), QStringLiteral("&Alterar"));
    BB_GRAVAR = botao(QStringLiteral("BB_GRAVAR"), QStringLiteral("&Salvar"));
    BB_CANCELAR = botao(QStringLiteral("BB_CANCELAR"), QStringLiteral("&Cancelar"));
    BB_EXCLUIR = botao(QStringLiteral("BB_EXCLUIR"), QStringLiteral("&Excluir"));
    BB_PESQUISAR = botao(QStringLiteral("BB_PESQUISAR"), QStringLiteral("&Pesquisar"));
    BB_SAIR = botao(QStringLiteral("BB_SAIR"), QStringLiteral("Sai&r"));
    // A click on a button that takes no focus moves no focus, so Cancelar never triggers the exit
    // check of the box being typed in.
    semFoco(BB_CANCELAR);
    navegador = new tramel::widgets::DBNavigator(this);
    navegador->setObjectName(QStringLiteral("DBNavigator1"));
    navegador->setDataSource(m_cfg.ds);
    m_barra->addWidget(navegador);
    m_barra->addStretch();
    v->addLayout(m_barra);

    connect(BB_NOVO, &QPushButton::clicked, this, &TfrmCadastroBase::Incluir);
    connect(BB_EDITAR, &QPushButton::clicked, this, &TfrmCadastroBase::Alterar);
    // Wrapped in a lambda because Salvar returns a bool that the button ignores.
    connect(BB_GRAVAR, &QPushButton::clicked, this, [this] { Salvar(); });
    connect(BB_CANCELAR, &QPushButton::clicked, this, &TfrmCadastroBase::Cancelar);
    connect(BB_EXCLUIR, &QPushButton::clicked, this, &TfrmCadastroBase::Excluir);
    connect(BB_PESQUISAR, &QPushButton::clicked, this, &TfrmCadastroBase::Pesquisar);
    connect(BB_SAIR, &QPushButton::clicked, this, &TfrmCadastroBase::Sair);
    if (m_cfg.cds) {
        // Any state or data change of the dataset refreshes the buttons, including changes made by
        // the navigator.
        connect(m_cfg.cds, &ClientDataSet::stateChanged, this, [this] { GerenciaBotoes(); });
        connect(m_cfg.cds, &ClientDataSet::dataSetChanged, this, [this] { GerenciaBotoes(); });
    }
    // Paired with the removal in the destructor.
    tramel::widgets::installEnterMovesFocus(this);
    resize(760, 560);
}

TfrmCadastroBase::~TfrmCadastroBase()
{
    tramel::widgets::removeEnterMovesFocus(this);
}

void TfrmCadastroBase::montaTitulo()
{
    pnlTitulo = new QFrame(this);
    pnlTitulo->setObjectName(QStringLiteral("pnlTitulo"));
    auto *h = new QHBoxLayout(pnlTitulo);
    lblTitulo = new QLabel(m_cfg.titulo, pnlTitulo);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblCodigo = new QLabel(QStringLiteral("Código :"), pnlTitulo);
    lblCodigo->setObjectName(QStringLiteral("lblCodigo"));
    txtCodigo = new tramel::widgets::DBText(m_cfg.ds, m_cfg.campoTitulo, pnlTitulo);
    txtCodigo->setObjectName(QStringLiteral("txtCodigo"));
    h->addWidget(lblTitulo);
    h->addStretch();
    h->addWidget(lblCodigo);
    h->addWidget(txtCodigo);
    if (m_cfg.botaoFechar) {
        btnFechar = new QToolButton(pnlTitulo);
        btnFechar->setObjectName(QStringLiteral("btnFechar"));
        btnFechar->setText(QStringLiteral("X"));
        btnFechar->setAutoRaise(true);
        btnFechar->setFocusPolicy(Qt::NoFocus);
        connect(btnFechar, &QToolButton::clicked, this, &TfrmCadastroBase::Sair);
        h->addWidget(btnFechar);
    }
}

QPushButton *TfrmCadastroBase::botao(const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(name);
    // Not auto-default, so Enter does not press a bar button; the Enter-moves-focus filter handles
    // it instead.
    b->setAutoDefault(false);
    m_barra->addWidget(b);
    return b;
}

QPushButton *TfrmCadastroBase::botaoOculto(const QString &name, const QString &text)
{
    QPushButton *b = botao(name, text);
    b->setVisible(false);
    return b;
}

void TfrmCadastroBase::reabreCom(const QString &select)
{
    ClientDataSet *c = cds();
    c->close();
    c->setCommandText(select);
    c->open();
}

bool TfrmCadastroBase::emEdicaoDs(const ClientDataSet *c)
{
    // Static counterpart of editando() for any dataset, for example a detail dataset.
    return c->state() == ClientDataSet::State::Insert || c->state() == ClientDataSet::State::Edit;
}

QPushButton *TfrmCadastroBase::botaoLinha(QWidget *parent, QHBoxLayout *bar, const QString &nome, const QString &texto)
{
    auto *b = new QPushButton(texto, parent);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
}

void TfrmCadastroBase::semFoco(QPushButton *b)
{
    b->setFocusPolicy(Qt::NoFocus);
}

QFrame *TfrmCadastroBase::novoPainel(const QString &objectName, bool gerenciado)
{
    auto *p = new QFrame(this);
    p->setObjectName(objectName);
    p->setFrameShape(QFrame::StyledPanel);
    // The form layout is created as the panel's own layout; adicionaLinha finds it through
    // qobject_cast and adds nothing to a panel whose layout is not a QFormLayout.
    new QFormLayout(p);
    if (gerenciado)
        m_paineis << p;
    return p;
}

void TfrmCadastroBase::adicionaLinha(QWidget *panel, const QString &rotulo, QWidget *w)
{
    if (auto *f = qobject_cast<QFormLayout *>(panel->layout()))
        f->addRow(rotulo, w);
}

DBEdit *TfrmCadastroBase::campo(const QString &rotulo, const QString &nomeCampo, const QString &objectName,
                                bool somenteLeitura, QWidget *panel, DataSource *ds)
{
    // Defaults are PCUPOM and the configured data source. Read-only boxes take no focus, so Tab
    // and Enter skip them.
    QWidget *p = panel ? panel : PCUPOM;
    auto *e = new DBEdit(ds ? ds : m_cfg.ds, nomeCampo, p);
    e->setObjectName(objectName);
    e->setCharCase(tramel::widgets::CharCase::Upper);
    if (somenteLeitura) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    adicionaLinha(p, rotulo, e);
    // Only the first editable box created on PCUPOM is remembered.
    if (!m_primeiro && !somenteLeitura && p == PCUPOM)
        m_primeiro = e;
    return e;
}

void TfrmCadastroBase::setColunas(const QList<tramel::widgets::GridColumn> &colunas)
{
    if (grid)
        grid->setColumns(colunas);
}

bool TfrmCadastroBase::editando() const
{
    const auto s = m_cfg.cds ? m_cfg.cds->state() : ClientDataSet::State::Inactive;
    return s == ClientDataSet::State::Insert || s == ClientDataSet::State::Edit;
}

void TfrmCadastroBase::GerenciaBotoes()
{
    // Each button reads the one set before it, so the order matters. Browsing a non-empty dataset
    // enables Novo, Excluir, Editar, Sair and Pesquisar and disables Gravar, Cancelar and the
    // panels. While editing, only Gravar, Cancelar and the panels are enabled.
    const bool browse = !editando();
    BB_NOVO->setEnabled(browse);
    BB_GRAVAR->setEnabled(!BB_NOVO->isEnabled());
    BB_EXCLUIR->setEnabled(BB_NOVO->isEnabled() && m_cfg.cds && m_cfg.cds->active() && !m_cfg.cds->isEmpty());
    BB_CANCELAR->setEnabled(BB_GRAVAR->isEnabled());
    BB_EDITAR->setEnabled(BB_EXCLUIR->isEnabled());
    BB_SAIR->setEnabled(BB_NOVO->isEnabled());
    BB_PESQUISAR->setEnabled(BB_NOVO->isEnabled());
    tramel::widgets::setPanelsEnabled(m_paineis, !BB_NOVO->isEnabled());
}

QString TfrmCadastroBase::selectPadrao() const
{
    return tramel::dataset::declaredSelect(m_cfg.cds);
}

void TfrmCadastroBase::AbreDados()
{
    // Reopens with the declared select, so a select left behind by a search is dropped.
    m_cfg.cds->close();
    const QString sql = selectPadrao();
    if (!sql.isEmpty())
        m_cfg.cds->setCommandText(sql);
    m_cfg.cds->open();
}

void TfrmCadastroBase::FormShow()
{
    // The dataset is opened only on the first show; later shows keep the cursor where it was.
    if (m_mostrado)
        return;
    m_mostrado = true;
    AbreDados();
    if (m_cfg.cds)
        m_selectAberto = m_cfg.cds->commandText();
    GerenciaBotoes();
}

void TfrmCadastroBase::showEvent(QShowEvent *e)
{
    // As tall as its content, never taller than the screen's work area (the
    // body scrolls instead), centred over the window that opened it.
    if (!m_posicionado) {
        m_posicionado = true;
        const QRect area = ui::workArea(this);
        const QMargins m = ui::frameMargins(this);
        // Example: a hint of 900, a work area of 768 and frame margins of 30 and 8 give a height
        // of 730; the body then scrolls.
        const int altura = qMin(sizeHint().height(), area.height() - m.top() - m.bottom());
        if (altura > 0 && height() != altura)
            resize(width(), altura);
        ui::centreOver(this, parentWidget());
    }
    QDialog::showEvent(e);
    FormShow();
}

void TfrmCadastroBase::Incluir()
{
    if (editando() || !m_cfg.cds)
        return;
    // A closed dataset is opened first, and a failed open aborts the include.
    if (!m_cfg.cds->active() && !m_cfg.cds->open())
        return;
    Tipo = QStringLiteral("Insert");
    // Queued checks belong to the previous record and are dropped.
    m_pendentes.clear();
    if (!m_cfg.cds->append())
        return;
    // Defaults are filled only after append, since they are written into the new row.
    ValoresPadrao();
    GerenciaBotoes();
    foca(PrimeiroCampo());
}

void TfrmCadastroBase::Alterar()
{
    if (editando() || !m_cfg.cds || !m_cfg.cds->active() || m_cfg.cds->isEmpty())
        return;
    Tipo = QStringLiteral("Edit");
    m_pendentes.clear();
    if (!m_cfg.cds->edit())
        return;
    AoAlterar();
    GerenciaBotoes();
    foca(PrimeiroCampo());
}

bool TfrmCadastroBase::Salvar()
{
    ClientDataSet *c = m_cfg.cds;
    if (!c || !editando())
        return false;
    // The typed text reaches the fields first, so the pending checks and ValidaGravacao read what
    // is on screen.
    if (!tramel::widgets::FieldLink::updateRecord(c))
        return false;
    if (!ChecaPendentes())
        return false;
    if (!ValidaGravacao())
        return false;
    // The dataset state counts as well, so a row in insert state gets a key even if Tipo was
    // changed meanwhile.
    const bool novo = Tipo == QLatin1String("Insert") || c->state() == ClientDataSet::State::Insert;
    if (novo && !m_cfg.tabelaChave.isEmpty()) {
        const qint64 chave = DM->NovaChave(m_cfg.tabelaChave, m_cfg.campoChave);
        // A key of 0 or less from NovaChave stops the save before post, with the record still in
        // edit.
        if (chave <= 0) {
            ui::showMessage(textos::kFalhaGravar);
            foca(BB_GRAVAR);
            return false;
        }
        c->fieldByName(m_cfg.campoChave).setValue(chave);
    }
    if (!c->post())
        return false;
    // A count above zero means applying failed; the row is put back in edit so it can be corrected
    // or cancelled.
    if (c->applyUpdates(0) > 0) {
        // The record stays pending and in edit, for a correction or Cancelar.
        c->edit();
        ui::showMessage(tramel::dataset::mensagemDeFalha(c->applyErrors(), textos::kFalhaGravar));
        GerenciaBotoes();
        foca(BB_GRAVAR);
        return false;
    }
    // Reread first, so AposGravar sees the saved row under the cursor.
    ReleGravado(c->fieldByName(m_cfg.campoChave).value());
    GerenciaBotoes();
    AposGravar(novo);
    return true;
}

void TfrmCadastroBase::ReleGravado(const QVariant &chave)
{
    ClientDataSet *c = m_cfg.cds;
    if (!c)
        return;
    // If a search changed the select, the one from opening is restored; otherwise the rows are
    // refreshed in place. The saved key is then located again.
    if (!m_selectAberto.isEmpty() && c->commandText() != m_selectAberto) {
        c->close();
        c->setCommandText(m_selectAberto);
        c->open();
    } else {
        c->refresh();
    }
    if (chave.isValid() && !chave.isNull() && !m_cfg.campoChave.isEmpty())
        c->locate(m_cfg.campoChave, chave);
}

void TfrmCadastroBase::Cancelar()
{
    ClientDataSet *c = m_cfg.cds;
    if (!c)
        return;
    m_pendentes.clear();
    c->cancel();
    // Also drops a change still pending from a save whose apply failed.
    if (c->changeCount() > 0)
        c->cancelUpdates();
    GerenciaBotoes();
}

bool TfrmCadastroBase::ExcluiRegistro()
{
    ClientDataSet *c = m_cfg.cds;
    // A delete that fails to apply is undone with cancelUpdates, so the row comes back into the
    // dataset.
    if (!c->del())
        return false;
    if (c->applyUpdates(0) > 0) {
        c->cancelUpdates();
        return false;
    }
    return true;
}

void TfrmCadastroBase::Excluir()
{
    ClientDataSet *c = m_cfg.cds;
    if (!c || editando() || !c->active() || c->isEmpty())
        return;
    // When PodeExcluir refuses, nothing is asked. Declining the confirmation shows recusaExcluir.
    if (PodeExcluir()) {
        if (ui::confirm(m_cfg.perguntaExcluir)) {
            if (!ExcluiRegistro())
                ui::showMessage(textos::kFalhaExcluir);
        } else {
            ui::showMessage(m_cfg.recusaExcluir);
        }
    }
    GerenciaBotoes();
}

void TfrmCadastroBase::Pesquisar()
{
    if (editando())
        return;
    ExecutaPesquisa();
    GerenciaBotoes();
}

void TfrmCadastroBase::Sair()
{
    close();
}

bool TfrmCadastroBase::PodeFechar()
{
    // Closing is blocked only when the window asks for that guard and a record is still being
    // typed.
    if (GuardaFechamento() && registroPendente()) {
        ui::showMessage(textos::kSalveOuCancele);
        return false;
    }
    return true;
}

void TfrmCadastroBase::closeEvent(QCloseEvent *e)
{
    if (!PodeFechar()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TfrmCadastroBase::reject()
{
    if (!PodeFechar())
        return;
    // AoFechar runs only on this path (Escape or reject), not when the window is closed directly.
    AoFechar();
    QDialog::reject();
}

void TfrmCadastroBase::foca(QWidget *w)
{
    if (!w)
        return;
    // A focus move asked for inside a check is kept, and SaiCampo applies it after the check ends.
    if (m_checando) {
        m_focoPendente = w;
        return;
    }
    w->setFocus(Qt::OtherFocusReason);
}

void TfrmCadastroBase::aoSair(QWidget *w, std::function<bool()> check)
{
    // One check per box; a second aoSair on the same box replaces the first.
    m_checks.insert(w, std::move(check));
    w->installEventFilter(this);
}

namespace {
// The text of the field a data-aware box shows.
QString textoDoCampo(QWidget *w)
{
    if (auto *e = qobject_cast<DBEdit *>(w))
        return e->field() ? e->field()->asString() : e->valueText();
    if (auto *c = qobject_cast<tramel::widgets::DBComboBox *>(w))
        return c->currentText();
    return QString();
}
} // namespace

bool TfrmCadastroBase::mudouDesdeEntrada(QWidget *w) const
{
    auto it = m_aoEntrar.constFind(w);
    // A box never entered counts as changed.
    return it == m_aoEntrar.constEnd() || *it != textoDoCampo(w);
}

bool TfrmCadastroBase::ChecaPendentes()
{
    // Copied and cleared first, because SaiCampo edits m_pendentes while the loop runs.
    const QList<QWidget *> pendentes = m_pendentes;
    m_pendentes.clear();
    m_salvando = true;
    bool ok = true;
    for (QWidget *w : pendentes) {
        if (!m_checks.contains(w))
            continue;
        if (!SaiCampo(w)) {
            ok = false;
            break;
        }
        // A check may have saved or cancelled the record; the remaining boxes are then skipped.
        if (!registroPendente())
            break;
    }
    m_salvando = false;
    // Succeeds only if every check passed and the record is still open for saving.
    return ok && registroPendente();
}

bool TfrmCadastroBase::SaiCampo(QWidget *w)
{
    auto it = m_checks.constFind(w);
    if (it == m_checks.constEnd())
        return true;
    if (m_checando) {
        // A save run by a box's exit check (the last box of a record left
        // by the keyboard) checks the boxes left by a click meanwhile; the
        // box being left is not checked again.
        if (!m_salvando || w == m_saindo)
            return true;
        m_pendentes.removeAll(w);
        if (!emEdicao(w) || Tipo == QLatin1String("Cancelar"))
            return true;
        // The outer check's state is saved and restored, so nested checks during a save can run
        // one inside another.
        QWidget *const saindo = m_saindo;
        QWidget *const foco = m_focoPendente;
        m_saindo = w;
        m_focoPendente = nullptr;
        const bool ok = (*it)();
        // Refused: the focus goes to that box (or where its check sent it).
        QWidget *const destino = ok ? foco : (m_focoPendente ? m_focoPendente : w);
        m_saindo = saindo;
        m_focoPendente = destino;
        return ok;
    }
    m_pendentes.removeAll(w);
    // Exit checks guard a record being typed; a cancel in progress skips them.
    if (!emEdicao(w))
        return true;
    if (Tipo == QLatin1String("Cancelar"))
        return true;
    // m_checando makes foca defer focus, and m_saindo marks the box being checked.
    m_checando = true;
    m_focoPendente = nullptr;
    m_saindo = w;
    const bool ok = (*it)();
    m_saindo = nullptr;
    m_checando = false;
    // While saving, an accepted value moves the focus nowhere.
    if (ok && m_salvando)
        m_focoPendente = nullptr;
    if (!ok && !m_focoPendente)
        m_focoPendente = w;
    if (QWidget *alvo = m_focoPendente) {
        m_focoPendente = nullptr;
        QPointer<QWidget> p(alvo);
        // Focus is set on the next event-loop turn, after the current focus change has finished.
        // m_ignoraSaida keeps the box losing focus from queueing or running its own check.
        QTimer::singleShot(0, this, [this, p] {
            if (!p)
                return;
            m_ignoraSaida = true;
            p->setFocus(Qt::OtherFocusReason);
            m_ignoraSaida = false;
        });
    }
    return ok;
}

bool TfrmCadastroBase::eventFilter(QObject *o, QEvent *e)
{
    auto *w = qobject_cast<QWidget *>(o);
    if (w && e->type() == QEvent::FocusIn && m_checks.contains(w)) {
        const auto reason = static_cast<QFocusEvent *>(e)->reason();
        // Activating the window or closing a popup does not reset the text recorded on entry.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_aoEntrar.insert(w, textoDoCampo(w));
    } else if (w && e->type() == QEvent::FocusOut && m_checks.contains(w) && !m_ignoraSaida) {
        const auto reason = static_cast<QFocusEvent *>(e)->reason();
        // A forward Tab exit runs the check at once.
        if (reason == Qt::TabFocusReason) {
            if (emEdicao(w))
                SaiCampo(w);
        } else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && emEdicao(w)) {
            // Left by a click, backwards (Shift+Tab: a check never traps the
            // user in a box) or moved away by the program: checked at the save.
            if (!m_pendentes.contains(w))
                m_pendentes.append(w);
        }
    } else if (w && e->type() == QEvent::KeyPress && m_lookups.contains(w)) {
        auto *k = static_cast<QKeyEvent *>(e);
        // The space is consumed even when the search is cancelled, so no blank is typed into the
        // code.
        if (k->key() == Qt::Key_Space && emEdicao(w)) {
            const Lookup l = m_lookups.value(w);
            if (l.abre)
                l.abre();
            if (l.pesquisa && l.pesquisa()) {
                CopiaReferencia(l);
                foca(l.proximo);
            }
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TfrmCadastroBase::CopiaReferencia(const Lookup &l)
{
    ClientDataSet *ref = l.referencia ? l.referencia() : nullptr;
    ClientDataSet *c = l.codigo && l.codigo->dataSource() ? l.codigo->dataSource()->dataSet() : nullptr;
    if (!ref || !c || ref->isEmpty())
        return;
    // Each pair copies the reference's first field into the edited dataset's second field; for
    // example, a pair ("DESCRICAO", "NOME_COR") fills NOME_COR from the chosen row.
    for (const auto &p : l.copias)
        c->fieldByName(p.second).setValue(ref->fieldByName(p.first).value());
    l.codigo->refresh();
}

bool TfrmCadastroBase::BuscaCodigo(const Lookup &l)
{
    ClientDataSet *c = l.codigo->dataSource() ? l.codigo->dataSource()->dataSet() : nullptr;
    if (!c)
        return false;
    const QString texto = l.codigo->text().trimmed();
    // An empty code is accepted and moves on, unless the lookup declares empty as not found.
    if (texto.isEmpty() && !l.vazioNaoEncontrado) {
        foca(l.proximo);
        return true;
    }
    ClientDataSet *ref = l.referencia ? l.referencia() : nullptr;
    // A search may have left the shared reference on its own select: the
    // code is looked up among all the reference's rows.
    tramel::dataset::restoreDeclaredSelect(ref);
    if (l.abre && !l.abre())
        return false;
    if (!ref)
        return false;
    if (!ref->active() && !ref->open())
        return false;
    bool ok = false;
    // Text that is not a whole number goes straight to the not-found path.
    const qint64 codigo = texto.toLongLong(&ok);
    if (ok && ref->locate(l.chaveReferencia, codigo)) {
        CopiaReferencia(l);
        foca(l.proximo);
        return true;
    }
    if (!l.linhasAviso.isEmpty())
        AvisoAtencaoLinhas(l.linhasAviso);
    else
        AvisoAtencao(l.naoEncontrado);
    // Optionally, after the warning, a search can still supply the value.
    if (l.pesquisaSeNaoAchar && l.pesquisa && l.pesquisa()) {
        CopiaReferencia(l);
        foca(l.proximo);
        return true;
    }
    // Nothing chosen: the reference is emptied, the box keeps the focus.
    for (const auto &p : l.copias)
        c->fieldByName(p.second).clear();
    l.codigo->refresh();
    return false;
}

void TfrmCadastroBase::ligaLookup(const Lookup &l)
{
    m_lookups.insert(l.codigo, l);
    // The lookup is captured by value, so the check keeps its own copy.
    aoSair(l.codigo, [this, l] { return BuscaCodigo(l); });
}

bool TfrmCadastroBase::ChecaSN(DBEdit *e, const QString &mensagem)
{
    // The field value is read first; the box's text is used only for a box without a field.
    // Trimmed, but case-sensitive: "s" is refused.
    const QString v = e->field() ? e->field()->asString().trimmed() : e->text().trimmed();
    if (v == QLatin1String("S") || v == QLatin1String("N"))
        return true;
    ui::showMessage(mensagem);
    foca(e);
    return false;
}

} // namespace tramel::registrations
