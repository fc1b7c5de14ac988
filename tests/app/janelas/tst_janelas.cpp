// Every window the menu can open, on a 1366x768 screen: it opens inside the
// work area, and stays inside it with every panel it can show showing, its
// lower part reachable.

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "app/janelas/Startup.h"
#include "app/janelas/uMenu.h"
#include "app/janelas/uSenha.h"
#include "data/uDM.h"
#include "fiscal/uDM_FISCAL.h"
#include "platform/config/Settings.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowPlacement.h"
#include "tests/support/AmbienteTeste.h"
#include "tests/support/TestDb.h"

using namespace tramel;

namespace {
const QRect kTela(0, 0, 1366, 768);

QString descreve(const QWidget *w)
{
    const QRect f = w->frameGeometry();
    return QStringLiteral("%1 at %2,%3 %4x%5 (minimum %6x%7)")
        .arg(w->objectName())
        .arg(f.x())
        .arg(f.y())
        .arg(f.width())
        .arg(f.height())
        .arg(w->minimumSizeHint().width())
        .arg(w->minimumSizeHint().height());
}
} // namespace

class TestJanelas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyWindowFitsTheScreen();
    void aPanelThatAppearsScrollsInsteadOfGrowingPastTheScreen();
    void loginLeavesTheTilesFree();

private:
    std::unique_ptr<test::AmbienteTeste> m_amb;
};

void TestJanelas::initTestCase()
{
    m_amb = std::make_unique<test::AmbienteTeste>();
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), kTela);
    QVERIFY(m_amb->inicia());
    DM_FISCAL = new TDM_FISCAL;
    QVERIFY(DM_FISCAL->DataModuleCreate());
    app::registerWindows();
}

void TestJanelas::cleanupTestCase()
{
    delete DM_FISCAL;
    DM_FISCAL = nullptr;
    m_amb.reset();
}

void TestJanelas::everyWindowFitsTheScreen()
{
    const QStringList classes = ui::FormRegistry::classes();
    QVERIFY(classes.size() > 20);
    // what a window opens on its own (a search, a question window) is closed
    ui::FormRegistry::setExecHook([](QDialog *d) { d->reject(); });
    for (const QString &c : classes) {
        ui::MessageScript msgs; // whatever a window says on opening is answered by default
        QPointer<QDialog> d = ui::FormRegistry::create(c);
        QVERIFY2(d, qPrintable(c));
        d->show();
        QCoreApplication::processEvents();
        QVERIFY2(kTela.contains(d->frameGeometry()), qPrintable(c + QStringLiteral(": ") + descreve(d)));
        // Every panel it can show, at once.
        for (QWidget *p : d->findChildren<QWidget *>()) {
            if (p->isHidden() && !p->objectName().isEmpty() && !p->isWindow()
                && (qobject_cast<QFrame *>(p) || qobject_cast<QGroupBox *>(p)))
                p->show();
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY2(kTela.contains(d->frameGeometry()), qPrintable(c + QStringLiteral(" with its panels: ") + descreve(d)));
        // nothing cut off on the right of a body that scrolls only up and down
        for (QScrollArea *r : d->findChildren<QScrollArea *>()) {
            if (r->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff || !r->widget() || !r->isVisible())
                continue;
            QVERIFY2(r->viewport()->width() >= r->widget()->minimumSizeHint().width(),
                     qPrintable(QStringLiteral("%1 (%4): body %2 wide, needs %3")
                                    .arg(c)
                                    .arg(r->viewport()->width())
                                    .arg(r->widget()->minimumSizeHint().width())
                                    .arg(QString::fromLatin1(r->metaObject()->className()) + QLatin1Char(' ') + r->objectName())));
        }
        if (d) {
            d->hide();
            delete d.data();
        }
    }
}

void TestJanelas::aPanelThatAppearsScrollsInsteadOfGrowingPastTheScreen()
{
    // A window that fits, then a panel that does not: its lower edge stays
    // reachable by scrolling, and the widgets showing before still show.
    QDialog d;
    d.setObjectName(QStringLiteral("alta"));
    auto *v = new QVBoxLayout(&d);
    auto *topo = new QLineEdit;
    topo->setObjectName(QStringLiteral("topo"));
    v->addWidget(topo);
    auto *escondido = new QLineEdit;
    escondido->setObjectName(QStringLiteral("escondido"));
    v->addWidget(escondido);
    escondido->hide();
    auto *painel = new QFrame;
    painel->setObjectName(QStringLiteral("painel"));
    painel->setMinimumHeight(1500);
    v->addWidget(painel);
    painel->hide();
    auto *fim = new QPushButton(QStringLiteral("Confirmar"));
    v->addWidget(fim);
    ui::keepInWorkArea(&d);
    d.show();
    QCoreApplication::processEvents();
    QVERIFY(!d.findChild<QScrollArea *>());
    painel->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY2(kTela.contains(d.frameGeometry()), qPrintable(descreve(&d)));
    auto *rolagem = d.findChild<QScrollArea *>();
    QVERIFY(rolagem);
    QVERIFY(topo->isVisible());
    QVERIFY(!escondido->isVisible());
    QVERIFY(painel->isVisible());
    QVERIFY(fim->isVisible());
    rolagem->ensureWidgetVisible(fim);
    QCoreApplication::processEvents();
    const QPoint emCima = fim->mapTo(rolagem->viewport(), QPoint(0, 0));
    QVERIFY(rolagem->viewport()->rect().contains(QRect(emCima, fim->size())));
}

void TestJanelas::loginLeavesTheTilesFree()
{
    // The main window as the program shows it, and the login over it: the
    // shortcut tiles stay in sight.
    // an operator exists, so the menu's own login only asks (and is closed)
    QSqlDatabase db = QSqlDatabase::database(TDM::connectionName());
    test::exec(db, "INSERT INTO TB_USUARIO (ID_USUARIO, ID_LOJA, NOME_USUARIO) VALUES (1, 1, 'ANA')");
    ui::FormRegistry::setExecHook([](QDialog *d) { d->reject(); });
    TfrmMenu menu;
    menu.showMaximized();
    QCoreApplication::processEvents();
    auto *tiles = menu.findChild<QWidget *>(QStringLiteral("pnlAtalhos"));
    QVERIFY(tiles);
    TfrmSenha login(&menu);
    menu.posicionaLogin(&login);
    login.show();
    QCoreApplication::processEvents();
    const QRect areaTiles(tiles->mapToGlobal(QPoint(0, 0)), tiles->size());
    QVERIFY2(!login.frameGeometry().intersects(areaTiles),
             qPrintable(descreve(&login) + QStringLiteral(" tiles up to x=%1").arg(areaTiles.right())));
    QVERIFY(kTela.contains(login.frameGeometry()));
    login.hide();
    ui::FormRegistry::setExecHook({});
    delete frmSenha;
    frmSenha = nullptr;
}

int main(int argc, char **argv)
{
    // A 1366x768 screen for the offscreen platform.
    QTemporaryDir dir;
    const QString cfg = dir.filePath(QStringLiteral("tela.json"));
    QFile f(cfg);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true,
                "screens": [{"name": "tela", "x": 0, "y": 0, "width": 1366, "height": 768,
                             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + cfg).toUtf8());
    QApplication app(argc, argv);
    TestJanelas t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_janelas.moc"
