/*
 * Builds the main window: a menu bar generated from a table, a column of shortcut tiles, operator
 * panels with a one-second clock, and a hidden status bar. Every menu and leaf action is kept in
 * m_items under its slash-joined path. itemAcessivel walks that path, so tiles follow the
 * visibility that AplicaNivel gives the top-level menus. On first show, PrimeiroAcesso either
 * opens the parameters editor or runs NovoAcesso, which logs an operator in through frmSenha and
 * then applies the level and the store. Menu items, tiles and F5 open windows through FormRegistry
 * or switch the user.
 */
#include "uMenu.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppControl.h"
#include "platform/config/Settings.h"
#include "app/janelas/uLogin.h"
#include "app/janelas/uSenha.h"
#include "app/janelas/uConfigParametros.h"
#include "app/Versao.h"
#include "data/uDM.h"
#include "platform/dataset/Chain.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowPlacement.h"

TfrmMenu *frmMenu = nullptr;

namespace {
// Colours: window background, operator panels, hover highlight, and the tile groups (production,
// product registrations, people registrations).
const QColor kFundo(102, 0, 102);
const QColor kLaranja(255, 174, 94);
const QColor kRealce(253, 254, 231);
const QColor kTeal(0, 128, 128);
const QColor kCiano(0, 185, 185);
const QColor kVerde(109, 131, 61);

// The main menu: path (levels joined by '/'), window class, hidden.
struct MenuItem {
    const char *path;
    const char *target;
    bool hidden;
};
const MenuItem kMenu[] = {
    {"&Cadastros/Aca&bamentos", "TfrmCadAcabamento", false},
    {"&Cadastros/Categorias", "TfrmCadCategorias", false},
    {"&Cadastros/Tabela de Fretes", "TfrmTabelaFretes", false},
    {"&Cadastros/Servi&cos", "TfrmCadServicos", false},
    {"&Cadastros/-", nullptr, false},
    {"&Cadastros/&Clientes", "TfrmCadCliente", false},
    {"&Cadastros/Grupo Empresa", "TfrmCadGrupoEmpresa", false},
    {"&Cadastros/&Empresa", "TfrmCadEmpresa", true},
    {"&Cadastros/Fornecedor", "TfrmCadfor", false},
    {"&Cadastros/&Transportadora", "TfrmCadTransportadora", false},
    {"&Cadastros/Financeiro/Formas de Pagamento", "TfrmCadFormaPagto", false},
    {"&Cadastros/Financeiro/Planos de Pagamento", "TfrmCadPlanosPagto", false},
    {"&Cadastros/&Mesas", "TfrmCadMesa", true},
    {"&Cadastros/&Produto/Artigo", "TfrmCadArtigo", false},
    {"&Cadastros/&Produto/Matéria-Prima", "TfrmCadMatPrima", false},
    {"&Cadastros/&Produto/&Grupo de Produto", "TfrmCadGrupo", false},
    {"&Cadastros/&Produto/&Produto", "TfrmCadPro", false},
    {"&Cadastros/&Produto/Tabela Preço/Malharia", "TfrmPrecoMalharia", false},
    {"&Cadastros/&Produto/Tabela Preço/Tinturaria", "TfrmPrecoTinturaria", false},
    {"&Cadastros/&Produto/Tabela &Cores", "TfrmCadCores", false},
    {"&Cadastros/&Vendedores", "TfrmCadVendedor", false},
    {"&Cadastros/-", nullptr, false},
    {"&Cadastros/Usuários", "TfrmLogin", false},
    {"&Cadastros/LogOff de :", "#logoff", false},
    {"&Estoque/&Entradas/&Nota Fiscal de Compra", "TfrmEntradaProduto", false},
    {"&Estoque/&Entradas/&Outras Entradas", "", false},
    {"&Estoque/&Consulta Estoque", "TfrmConsultaEstoque", false},
    {"Financeiro/&Contas à Pagar", "TfrmContasPagarLista", false},
    {"Financeiro/Manutenção de Contas", "TfrmManutencaoContasPagar", false},
    {"Caixa Diario/Consultas", "TfrmCaixaDiarioAnalitico", false},
    {"Produção/Entrada de Nota Fiscal", "TfrmProducao", false},
    {"Produção/Entrada Nota Fiscal Malharia", "TfrmRemessaProducao", false},
    {"Produção/Programação Tinturaria", "TfrmProgramacao", false},
    {"Produção/Entrada Nota Fiscal Tingimento", "TfrmTingimento", false},
    {"Produção/Nota Fiscal &Quebra", "TfrmQuebraFio", false},
    {"&Vendas/Vendas &ECF", "TfrmVendaFiscal", false},
    {"&Vendas/NF-e", "TfrmNotaFiscalEletronica", false},
    {"Utilitários/Reativar Notas/Entrada Nota Fiscal", "TfrmReativaProducao", false},
    {"Utilitários/Reativar Notas/Nota Fiscal Malharia", "TfrmReativaRemessa", false},
    {"Utilitários/Reativar Notas/Programação Tinturaria", "TfrmReativaPrgTinturaria", false},
    {"&Relatorios/Contas à &Pagar", "TfrmRelatorioConPag", false},
    {"&Relatorios/&Estoque/&Malharia", "TfrmRelatorioProdMalharia", false},
    {"&Relatorios/&Estoque/&Tinturaria", "TfrmRelProgramar", false},
    {"&Relatorios/Sa&ldo e Estoque", "QR_SaldoEstoque", true},
    {"&Relatorios/Inventário", "QR_INVENTARIO", true},
    {"&Relatorios/&Fechamento", "TfrmFechamento", false},
    {"&Relatorios/Rastreio do &Fio", "TfrmRastreio", false},
    {"&Relatorios/Re&ndimento Malharia e Tinturaria", "TfrmRendimento", false},
    {"Configurações/&Arquivo Inicialização", "TfrmConfigParametros", false},
    {"Configurações/Arquivo NF-e", "TfrmConfiguraArquivoNFe", false},
};
// Top-level menus hidden in the window's design state.
const char *const kMenusOcultos[] = {"&Estoque", "Caixa Diario", "&Vendas"};

// Substitutes "%1" for itself in one pass, which leaves the selector placeholder for paint to fill
// with the frame's object name. Example: kLaranja with white gives "QFrame#%1 { background-color:
// #ffae5e; } QFrame#%1 QLabel { color: #ffffff; }".
QString panelStyle(const QColor &back, const QColor &text)
{
    return QStringLiteral("QFrame#%1 { background-color: %2; } QFrame#%1 QLabel { color: %3; }")
        .arg(QStringLiteral("%1"), back.name(), text.name());
}

void paint(QFrame *f, const QColor &back, const QColor &text)
{
    f->setStyleSheet(panelStyle(back, text).arg(f->objectName()));
}
} // namespace

TfrmMenu::TfrmMenu(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(QString::fromUtf8(tramel::config::kAppTitle));
    setStyleSheet(QStringLiteral("QMainWindow#frmMenu, QWidget#fundo { background-color: %1; }"
                                 " QWidget#fundo QLabel { color: white; }").arg(kFundo.name()));
    // The menus and panels must exist before tick, since tick writes into the clock labels.
    buildMenu();
    buildPanels();
    // Registered here so the menu can open it; its own unit does not know the menu.
    tramel::ui::FormRegistry::add(QStringLiteral("TfrmConfigParametros"), [](QWidget *p) {
        auto *f = new TfrmConfigParametros(p);
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        frmConfigParametros = f;
        return f;
    });
    tramel::ui::FormRegistry::add(QStringLiteral("TfrmLogin"), &criaFrmLogin);
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &TfrmMenu::tick);
    m_clock->start();
    // Called once now, so the clock shows a time before the first timeout.
    tick();
    resize(1024, 700);
}

TfrmMenu::~TfrmMenu()
{
    if (frmMenu == this)
        frmMenu = nullptr;
}

// Creates each submenu once and reuses it through m_menus. Every cumulative prefix and each leaf
// goes into m_items for itemAcessivel. Example: "&Cadastros/Financeiro/Formas de Pagamento"
// creates "&Cadastros" on the bar and "&Cadastros/Financeiro" under it, then keys the leaf by the
// full path. Every table path needs at least one '/', because the leaf is added to parent, which
// stays null for a one-level path.
void TfrmMenu::buildMenu()
{
    for (const MenuItem &mi : kMenu) {
        const QStringList parts = QString::fromUtf8(mi.path).split(QLatin1Char('/'));
        QString path;
        QMenu *parent = nullptr;
        for (int i = 0; i + 1 < parts.size(); ++i) {
            path += (i ? QStringLiteral("/") : QString()) + parts.at(i);
            QMenu *m = m_menus.value(path);
            if (!m) {
                m = parent ? parent->addMenu(parts.at(i)) : menuBar()->addMenu(parts.at(i));
                m->setObjectName(QStringLiteral("mnu_") + path);
                m_menus.insert(path, m);
                m_items.insert(path, m->menuAction());
            }
            parent = m;
        }
        const QString leaf = parts.last();
        if (leaf == QLatin1String("-")) {
            parent->addSeparator();
            continue;
        }
        QAction *a = parent->addAction(leaf);
        const QString full = QString::fromUtf8(mi.path);
        m_items.insert(full, a);
        a->setVisible(!mi.hidden);
        const QString target = QString::fromUtf8(mi.target);
        // The target is copied into the lambda and looked up in FormRegistry only when the item is
        // chosen.
        if (target == QLatin1String("#logoff"))
            connect(a, &QAction::triggered, this, &TfrmMenu::TrocaUsuario);
        else
            connect(a, &QAction::triggered, this, [this, target] { openForm(target); });
    }
    // Sobre and Sair sit directly on the bar and are stored in m_items under their captions, so
    // item() finds them.
    QAction *sobre = menuBar()->addAction(QStringLiteral("Sobre"));
    sobre->setObjectName(QStringLiteral("mnuSobre"));
    m_items.insert(QStringLiteral("Sobre"), sobre);
    connect(sobre, &QAction::triggered, this, [this] {
        const QSqlDatabase db = DM ? DM->conexao() : QSqlDatabase();
        tramel::ui::messageBox(tramel::app::versionLines(db).join(QLatin1Char('\n')), QStringLiteral("Sobre"),
                               tramel::ui::Icon::Information);
    });
    QAction *sair = menuBar()->addAction(QStringLiteral("&Sair"));
    m_items.insert(QStringLiteral("&Sair"), sair);
    connect(sair, &QAction::triggered, this, &QWidget::close);
    // Runs after the loop because these submenus exist only then. Each title must be a first level
    // of some kMenu path, or value() returns null.
    for (const char *title : kMenusOcultos)
        m_menus.value(QString::fromUtf8(title))->menuAction()->setVisible(false);
}

// The name is numbered from m_tileTargets' size: tile1, tile2 and so on while the captions differ.
// The target and the owning tile are set as properties on the tile and on both labels, so
// eventFilter finds them whichever child gets the mouse.
QFrame *TfrmMenu::makeTile(const QString &caption, const QColor &color, const QString &target,
                           const QString &menuPath)
{
    auto *tile = new QFrame(this);
    tile->setObjectName(QStringLiteral("tile%1").arg(m_tileTargets.size() + 1));
    tile->setMinimumHeight(64);
    auto *v = new QVBoxLayout(tile);
    auto *title = new QLabel(caption, tile);
    auto *pic = new QLabel(tile);
    pic->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    pic->setAlignment(Qt::AlignCenter);
    v->addWidget(title, 0, Qt::AlignTop);
    v->addWidget(pic);
    m_panelColors.insert(tile, color);
    m_tileTargets.insert(caption, target);
    m_tileMenus.insert(tile, menuPath);
    paint(tile, color, Qt::white);
    for (QWidget *w : std::initializer_list<QWidget *>{tile, title, pic}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
        w->setProperty("tramelTarget", target);
        w->setProperty("tramelPanel", QVariant::fromValue<QObject *>(tile));
    }
    return tile;
}

void TfrmMenu::buildPanels()
{
    // The background and the left column get the filter but no tramelPanel, so hovering them
    // restores all tile colours.
    auto *fundo = new QWidget(this);
    fundo->setObjectName(QStringLiteral("fundo"));
    fundo->setMouseTracking(true);
    fundo->installEventFilter(this);
    setCentralWidget(fundo);
    setMouseTracking(true);
    auto *h = new QHBoxLayout(fundo);

    auto *left = new QWidget(fundo);
    left->setObjectName(QStringLiteral("pnlAtalhos"));
    left->setMouseTracking(true);
    left->installEventFilter(this);
    auto *lv = new QVBoxLayout(left);
    auto *atalhos = new QLabel(QStringLiteral("Atalhos"), left);
    atalhos->setStyleSheet(QStringLiteral("color: yellow; font-weight: bold;"));
    lv->addWidget(atalhos);
    // Each tile stands for a menu item and follows its access rule.
    const struct { const char *caption; QColor color; const char *target; const char *menu; } tiles[] = {
        {"  Entrada Nota Fiscal", kTeal, "TfrmProducao", "Produção/Entrada de Nota Fiscal"},
        {"Entrada Nota Fiscal Malharia", kTeal, "TfrmRemessaProducao", "Produção/Entrada Nota Fiscal Malharia"},
        {"Programação Tinturaria", kTeal, "TfrmProgramacao", "Produção/Programação Tinturaria"},
        {"Nota Fiscal Tingimento", kTeal, "TfrmTingimento", "Produção/Entrada Nota Fiscal Tingimento"},
        {"Artigo", kCiano, "TfrmCadArtigo", "&Cadastros/&Produto/Artigo"},
        {"Matéria-Prima", kCiano, "TfrmCadMatPrima", "&Cadastros/&Produto/Matéria-Prima"},
        {"Cliente", kVerde, "TfrmCadCliente", "&Cadastros/&Clientes"},
        {"Fornecedor", kVerde, "TfrmCadfor", "&Cadastros/Fornecedor"},
    };
    for (const auto &t : tiles)
        lv->addWidget(makeTile(QString::fromUtf8(t.caption), t.color, QString::fromUtf8(t.target),
                               QString::fromUtf8(t.menu)));
    lv->addStretch();
    h->addWidget(left);
    h->addStretch();

    auto *right = new QWidget(fundo);
    right->setObjectName(QStringLiteral("pnlOperador"));
    auto *rv = new QVBoxLayout(right);
    rv->addWidget(new QLabel(QStringLiteral("Operador"), right));
    auto orange = [&](const QString &name) {
        auto *f = new QFrame(right);
        f->setObjectName(name);
        paint(f, kLaranja, Qt::white);
        rv->addWidget(f);
        return f;
    };
    // Only the switch-user panel is put in m_panelColors. The user, store and clock panels are
    // never highlighted or repainted.
    auto *pUser = orange(QStringLiteral("pnlUsuario"));
    auto *uv = new QVBoxLayout(pUser);
    uv->addWidget(new QLabel(QStringLiteral("Olá, Seja Bem Vindo"), pUser));
    L_USUARIO = new QLabel(pUser);
    L_USUARIO->setObjectName(QStringLiteral("L_USUARIO"));
    uv->addWidget(L_USUARIO);
    auto *pEmp = orange(QStringLiteral("pnlEmpresa"));
    auto *ev = new QVBoxLayout(pEmp);
    ev->addWidget(new QLabel(QStringLiteral("Empresa"), pEmp));
    L_EMPRESA = new QLabel(pEmp);
    L_EMPRESA->setObjectName(QStringLiteral("L_EMPRESA"));
    ev->addWidget(L_EMPRESA);
    auto *pTroca = orange(QStringLiteral("pnlTrocaUsuario"));
    auto *tv = new QVBoxLayout(pTroca);
    tv->addWidget(new QLabel(QStringLiteral("(F5)Trocar de Usuário"), pTroca));
    auto *img = new QLabel(pTroca);
    img->setObjectName(QStringLiteral("imgTrocaUsuario"));
    img->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(32, 32));
    tv->addWidget(img);
    m_panelColors.insert(pTroca, kLaranja);
    for (QWidget *w : std::initializer_list<QWidget *>{pTroca, img}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
        w->setProperty("tramelPanel", QVariant::fromValue<QObject *>(pTroca));
    }
    // Only the image carries the "#logoff" target. A click on the rest of the panel does not
    // switch the user.
    img->setProperty("tramelTarget", QStringLiteral("#logoff"));
    auto *pHora = orange(QStringLiteral("pnlRelogio"));
    auto *hv = new QVBoxLayout(pHora);
    L_HORA_WIN10 = new QLabel(pHora);
    L_HORA_WIN10->setObjectName(QStringLiteral("L_HORA_WIN10"));
    l_data_dia = new QLabel(pHora);
    l_data_dia->setObjectName(QStringLiteral("l_data_dia"));
    hv->addWidget(L_HORA_WIN10);
    hv->addWidget(l_data_dia);
    rv->addStretch();
    h->addWidget(right);

    // The status bar is filled at login and kept hidden.
    QStatusBar *sb = statusBar();
    sb->setObjectName(QStringLiteral("StatusBar1"));
    // Indices 0 and 1 receive the store and the operator in AplicaOperador. The empty last panel
    // has no fixed width.
    const struct { const char *text; int width; } panels[] = {
        {"Empresa:", 400}, {"Usuário:", 200}, {"(F5) Trocar Usuário", 500}, {"", 0}};
    for (const auto &p : panels) {
        auto *l = new QLabel(QString::fromUtf8(p.text), sb);
        if (p.width)
            l->setFixedWidth(p.width);
        sb->addWidget(l);
        m_status << l;
    }
    sb->hide();
}

QMenu *TfrmMenu::menu(const QString &title) const { return m_menus.value(title); }
QAction *TfrmMenu::item(const QString &path) const { return m_items.value(path); }
// An index out of range gives an empty string.
QString TfrmMenu::statusPanel(int i) const { return m_status.value(i) ? m_status.value(i)->text() : QString(); }
QString TfrmMenu::tileTarget(const QString &caption) const { return m_tileTargets.value(caption); }

// Returns true only if every prefix of the path names a visible action. A top menu hidden by
// AplicaNivel therefore blocks all items under it, though the leaf's own action stays visible.
// Example: "&Cadastros/&Produto/Artigo" checks "&Cadastros", then "&Cadastros/&Produto", then the
// leaf. An unknown path gives false.
bool TfrmMenu::itemAcessivel(const QString &path) const
{
    const QStringList parts = path.split(QLatin1Char('/'));
    QString prefix;
    for (const QString &p : parts) {
        prefix += (prefix.isEmpty() ? QString() : QStringLiteral("/")) + p;
        QAction *a = m_items.value(prefix);
        if (!a || !a->isVisible())
            return false;
    }
    return true;
}

void TfrmMenu::AtualizaAtalhos()
{
    // Called after each level change, so the tiles appear and disappear with their menu items.
    for (auto it = m_tileMenus.cbegin(); it != m_tileMenus.cend(); ++it)
        it.key()->setVisible(itemAcessivel(it.value()));
}

void TfrmMenu::openForm(const QString &className)
{
    // Asked when chosen, not when the menu is built: a window registered
    // later opens from the same item.
    if (className.isEmpty() || !tramel::ui::FormRegistry::has(className)) {
        tramel::ui::messageBox(QStringLiteral("Em desenvolvimento"), windowTitle(), tramel::ui::Icon::Information);
        return;
    }
    tramel::ui::FormRegistry::open(className, this);
}

void TfrmMenu::AplicaNivel(int nivel)
{
    // Visibility changes relative to the current state. Levels 1, 3 and 5 leave the menus as the
    // previous call or buildMenu left them. Example: level 0 shows Cadastros, Relatorios and
    // Configurações; level 2 hides all six.
    auto setVisible = [this](const char *title, bool v) {
        if (QMenu *m = m_menus.value(QString::fromUtf8(title)))
            m->menuAction()->setVisible(v);
    };
    switch (nivel) {
    case 0:
        for (const char *t : {"&Cadastros", "&Relatorios", "Configurações"})
            setVisible(t, true);
        break;
    case 1:
    case 3:
    case 5:
        break;   // no change
    default:
        // 2, 4, and an operator with no level at all (NULL grants nothing).
        for (const char *t : {"&Cadastros", "&Estoque", "&Vendas", "&Relatorios", "Caixa Diario", "Configurações"})
            setVisible(t, false);
        break;
    }
    AtualizaAtalhos();
}

QString TfrmMenu::DataDia(const QDate &d)
{
    static const char *const dias[] = {"Domingo", "Segunda-feira", "Terça-feira", "Quarta-feira",
                                       "Quinta-feira", "Sexta-feira", "Sábado"};
    // dayOfWeek is 1 for Monday through 7 for Sunday, and % 7 maps Sunday to 0, where the array
    // starts. Example: a Wednesday is 3, giving "Quarta-feira," followed by dd/MM/yyyy with no
    // space.
    return QString::fromUtf8(dias[d.dayOfWeek() % 7]) + QLatin1Char(',') + d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString TfrmMenu::DataExtenso(const QDate &d)
{
    // The month is spelled out with Brazilian Portuguese names, between "de" words.
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(d, QStringLiteral("dd 'de' MMMM 'de' yyyy"));
}

void TfrmMenu::tick()
{
    // Runs every second from m_clock and once from the constructor.
    L_HORA_WIN10->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    l_data_dia->setText(DataDia(QDate::currentDate()));
}

void TfrmMenu::bringToFront()
{
    // showNormal restores a hidden or minimized window before it is raised.
    if (!isVisible() || isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TfrmMenu::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // m_firstShow limits this to the first show. The zero-delay timer runs PrimeiroAcesso after
    // the show event returns, so its dialogs and posicionaLogin see a visible menu.
    if (m_firstShow) {
        m_firstShow = false;
        // After the window is on screen, as the original did from its show handler.
        QTimer::singleShot(0, this, &TfrmMenu::PrimeiroAcesso);
    }
}

void TfrmMenu::PrimeiroAcesso()
{
    // Cleared here as well, so a direct call also stops a later first show from scheduling it
    // again.
    m_firstShow = false;
    // With CONFIGURADO "N" no login happens; the parameters editor opens instead.
    if (DM && DM->CONFIGURADO == QLatin1String("N")) {
        tramel::ui::messageBox(QStringLiteral("Arquivo de Inicialização Não Configurado, Favor Configurar! "),
                               windowTitle(), tramel::ui::Icon::Information);
        openForm(QStringLiteral("TfrmConfigParametros"));
        return;
    }
    NovoAcesso();
}

void TfrmMenu::keyPressEvent(QKeyEvent *e)
{
    // F5 reaches this only when no focused child has taken the key first.
    if (e->key() == Qt::Key_F5) {
        TrocaUsuario();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void TfrmMenu::RestauraCores()
{
    // Only the tiles and the switch-user panel are in m_panelColors, so only they are repainted.
    for (auto it = m_panelColors.cbegin(); it != m_panelColors.cend(); ++it)
        paint(it.key(), it.value(), Qt::white);
}

void TfrmMenu::RealcaPainel(QFrame *panel)
{
    paint(panel, kRealce, Qt::blue);
}

bool TfrmMenu::eventFilter(QObject *o, QEvent *e)
{
    // Enter or a move over a widget tagged with tramelPanel highlights that panel. Any other
    // filtered widget restores all colours.
    if (e->type() == QEvent::MouseMove || e->type() == QEvent::Enter) {
        if (auto *panel = qobject_cast<QFrame *>(o->property("tramelPanel").value<QObject *>()))
            RealcaPainel(panel);
        else
            RestauraCores();   // background or the empty part of the left column
    } else if (e->type() == QEvent::MouseButtonRelease) {
        // A release on a tagged widget is consumed by returning true, so a tile whose menu item is
        // unreachable takes the click and does nothing. A release on a widget without a target
        // goes on to the base class.
        const QString target = o->property("tramelTarget").toString();
        if (target == QLatin1String("#logoff")) {
            TrocaUsuario();
            return true;
        }
        if (!target.isEmpty()) {
            // A tile opens its window only where its menu item is reachable.
            auto *tile = qobject_cast<QFrame *>(o->property("tramelPanel").value<QObject *>());
            if (!tile || !m_tileMenus.contains(tile) || itemAcessivel(m_tileMenus.value(tile)))
                openForm(target);
            return true;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

void TfrmMenu::NovoAcesso()
{
    // Does nothing before the data module exists.
    if (!DM)
        return;
    if (!frmSenha)
        frmSenha = new TfrmSenha(this);
    // A new database has no operator: the first one is registered here,
    // as administrator, before anybody logs in.
    if (DM->AbreDinamica(QStringLiteral("SELECT COUNT(*) FROM TB_USUARIO"))
        && DM->cdsDinamica->field(0).asInteger() == 0 && !frmSenha->CadastraPrimeiroUsuario()) {
        close();
        tramel::app::encerrarAplicacao();
        return;
    }
    frmSenha->Prepara();
    // Stays false when the dialog is ended or the password refused; the menus then keep their
    // current visibility.
    bSenha = false;
    posicionaLogin(frmSenha);
    tramel::ui::execModal(frmSenha);
    if (frmSenha->encerrou() || !frmSenha->senhaAceita())
        return;
    bSenha = true;
    recInformacoes = frmSenha->informacoes();
    DefineOperadorLogado(recInformacoes);
    AplicaNivel(recInformacoes.Nivel);
    AplicaOperador();
}

void TfrmMenu::AplicaOperador()
{
    // Expects buildPanels to have filled m_status, since indices 0 and 1 are used without a check.
    m_status[1]->setText(QStringLiteral("Usuário: ") + recInformacoes.nm_Usuario);
    L_USUARIO->setText(recInformacoes.nm_Usuario);
    QString fantasia;
    auto *emp = DM->cdsEmpresa;
    // An empty lojaCredenciada marks the master user; its store name comes from the current
    // cdsEmpresa record, if any.
    if (recInformacoes.lojaCredenciada.isEmpty()) {
        m_status[0]->setText(QStringLiteral("USUARIO MASTER"));
        L_EMPRESA->setText(QStringLiteral("USUARIO MASTER"));
        if (emp->active() && !emp->isEmpty())
            fantasia = emp->fieldByName(QStringLiteral("FANTASIA")).asString();
    } else {
        // Always from the declared select (a search may have replaced it).
        QString selectEmpresa = tramel::dataset::declaredSelect(emp);
        if (selectEmpresa.isEmpty())
            selectEmpresa = emp->commandText();
        emp->close();
        // The appended filter uses the alias L and relies on the declared select having no WHERE
        // of its own. lojaCredenciada is converted with toInt, so text that is not a number binds
        // 0. Example: "3" with FANTASIA "X" shows "3 - X".
        emp->setCommandText(selectEmpresa + QStringLiteral(" WHERE L.ID_LOJA = :ID_LOJA"));
        emp->paramByName(QStringLiteral("ID_LOJA")).setValue(recInformacoes.lojaCredenciada.toInt());
        emp->open();
        if (emp->active() && !emp->isEmpty())
            fantasia = emp->fieldByName(QStringLiteral("FANTASIA")).asString();
        m_status[0]->setText(recInformacoes.lojaCredenciada + QStringLiteral(" - ") + fantasia);
        L_EMPRESA->setText(fantasia);
    }
    // Always rebuilt from the title, so a switch replaces store and date.
    setWindowTitle(QString::fromUtf8(tramel::config::kAppTitle) + QString(15, QLatin1Char(' ')) + fantasia
                   + QString(16, QLatin1Char(' ')) + DataExtenso(QDate::currentDate()));
}

void TfrmMenu::posicionaLogin(QWidget *login) const
{
    // The band is measured from on-screen widgets, so nothing is done while the menu is hidden.
    if (!login || !isVisible())
        return;
    auto *esquerda = findChild<QWidget *>(QStringLiteral("pnlAtalhos"));
    auto *direita = findChild<QWidget *>(QStringLiteral("pnlOperador"));
    QWidget *fundo = centralWidget();
    if (!esquerda || !direita || !fundo)
        return;
    login->adjustSize();
    const QMargins m = tramel::ui::frameMargins(login);
    // Adds the frame margins, so the whole window frame is centred, not only its client area.
    const QSize quadro = login->size().grownBy(m);
    // the free band between the tiles and the operator panels, in screen terms
    const QPoint de = esquerda->mapToGlobal(QPoint(esquerda->width(), 0));
    const QPoint ate = direita->mapToGlobal(QPoint(0, 0));
    const QRect fundoTela(fundo->mapToGlobal(QPoint(0, 0)), fundo->size());
    // qMax stops the band from turning inside out when the panels overlap.
    QRect livre(QPoint(de.x(), fundoTela.top()), QPoint(qMax(de.x(), ate.x() - 1), fundoTela.bottom()));
    // Example: band x 300 to 799 gives centre 549, and a 400-wide frame lands at x 349. A frame
    // wider than the band is clamped to its left edge and spreads right.
    int x = livre.center().x() - quadro.width() / 2;
    x = qMax(x, livre.left()); // never over the tiles
    const int y = livre.center().y() - quadro.height() / 2;
    login->move(x, y); // move() places the frame
    tramel::ui::fitFrameInWorkArea(login);
}
