#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include "app/AppControl.h"
#include "platform/config/Settings.h"
#include "app/janelas/uMenu.h"
#include "data/uDM.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowPlacement.h"

using namespace tramel;

class TestMenu : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void itemsOpenTheirWindowOnce();
    void firstShowFollowsConfigurado_data();
    void firstShowFollowsConfigurado();
    void tilesAndHover();
    void framesInsideTheWorkArea();

private:
    QStringList m_opened;
};

void TestMenu::init()
{
    DM = new TDM;   // not connected: these tests open no data
    frmMenu = new TfrmMenu;
    m_opened.clear();
    ui::FormRegistry::setExecHook([this](QDialog *d) { m_opened << d->objectName(); });
}

void TestMenu::cleanup()
{
    ui::FormRegistry::setExecHook({});
    delete frmMenu;
    delete DM;
}

void TestMenu::itemsOpenTheirWindowOnce()
{
    ui::FormRegistry::add("TfrmTesteMenu", [](QWidget *p) {
        auto *d = new QDialog(p);
        d->setObjectName("TfrmTesteMenu");
        return d;
    });
    // A window that is open is not opened again.
    QDialog *open = ui::FormRegistry::create("TfrmTesteMenu");
    QVERIFY(open);
    QVERIFY(!ui::FormRegistry::open("TfrmTesteMenu"));
    delete open;
    QVERIFY(ui::FormRegistry::open("TfrmTesteMenu"));
    QCOMPARE(m_opened, QStringList{"TfrmTesteMenu"});

    // Items whose window is not registered (or that name none) say so; once
    // registered, the same item opens it.
    {
        QVERIFY(!ui::FormRegistry::has("TfrmQuebraFio")); // this test links no production window
        ui::MessageScript script;
        frmMenu->item("Produção/Nota Fiscal &Quebra")->trigger();
        frmMenu->item("&Estoque/&Entradas/&Outras Entradas")->trigger();
        QCOMPARE(script.texts(), (QStringList{"Em desenvolvimento", "Em desenvolvimento"}));
        QCOMPARE(m_opened.size(), 1);
        ui::FormRegistry::add("TfrmQuebraFio", [](QWidget *p) {
            auto *d = new QDialog(p);
            d->setObjectName("frmQuebraFio");
            return d;
        });
        frmMenu->item("Produção/Nota Fiscal &Quebra")->trigger();
        QCOMPARE(script.records().size(), 2);
        QCOMPARE(m_opened.last(), QString("frmQuebraFio"));
    }
    // The menu's shape.
    QVERIFY(frmMenu->item("&Cadastros/&Produto/Tabela Preço/Malharia"));
    QVERIFY(!frmMenu->menu("&Vendas")->menuAction()->isVisible());
    QVERIFY(!frmMenu->item("&Relatorios/Inventário")->isVisible());
    QVERIFY(frmMenu->item("&Relatorios/&Fechamento")->isVisible());
    // "Arquivo Inicialização" opens the configuration editor.
    frmMenu->item("Configurações/&Arquivo Inicialização")->trigger();
    QCOMPARE(m_opened.last(), QString("frmConfigParametros"));
}

void TestMenu::firstShowFollowsConfigurado_data()
{
    QTest::addColumn<QString>("configurado");
    QTest::addColumn<bool>("editor");
    QTest::newRow("N") << "N" << true;
    QTest::newRow("absent") << "" << false;
    QTest::newRow("S") << "S" << false;
}

void TestMenu::firstShowFollowsConfigurado()
{
    QFETCH(QString, configurado);
    QFETCH(bool, editor);
    DM->CONFIGURADO = configurado;
    ui::MessageScript script;
    frmMenu->PrimeiroAcesso();
    if (editor) {
        QCOMPARE(script.texts(), QStringList{"Arquivo de Inicialização Não Configurado, Favor Configurar! "});
        QCOMPARE(script.records().at(0).icon, ui::Icon::Information);
        QCOMPARE(m_opened, QStringList{"frmConfigParametros"});
    } else {
        // The login follows (here it cannot read operators: no database).
        QVERIFY(!m_opened.contains("frmConfigParametros"));
    }
}

void TestMenu::tilesAndHover()
{
    QCOMPARE(frmMenu->tileTarget("  Entrada Nota Fiscal"), QString("TfrmProducao"));
    QCOMPARE(frmMenu->tileTarget("Artigo"), QString("TfrmCadArtigo"));
    QCOMPARE(frmMenu->tileTarget("Fornecedor"), QString("TfrmCadfor"));
    auto *tile = frmMenu->findChild<QFrame *>("tile5");
    QVERIFY(tile);
    const QString normal = tile->styleSheet();
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(tile, &enter);
    QVERIFY(tile->styleSheet().contains("#fdfee7"));
    QVERIFY(tile->styleSheet().contains("#0000ff"));
    QCoreApplication::sendEvent(frmMenu->findChild<QWidget *>("fundo"), &enter);
    QCOMPARE(tile->styleSheet(), normal);
    // Clicking a tile whose window is not registered says so.
    ui::MessageScript script;
    QTest::mouseClick(tile, Qt::LeftButton);
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(script.texts(), QStringList{"Em desenvolvimento"});
}

// Windows keep their whole frame inside the screen's work area, whatever
// size and place they ask for; dialogs open centred over their window.
void TestMenu::framesInsideTheWorkArea()
{
    ui::MessageScript script; // the first show asks for the login
    const QRect area = ui::workArea(frmMenu);
    QVERIFY(!area.isEmpty());
    frmMenu->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(frmMenu));
    QTRY_VERIFY(area.contains(frmMenu->frameGeometry()));

    QWidget grande;
    grande.setWindowTitle("grande");
    grande.setGeometry(area.left() - 50, area.top() - 40, area.width() + 300, area.height() + 200);
    grande.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grande));
    ui::fitFrameInWorkArea(&grande);
    QVERIFY(area.contains(grande.frameGeometry()));

    QDialog d(frmMenu);
    d.resize(200, 100);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    ui::centreOver(&d, frmMenu); // as a window does once shown, its frame known
    QVERIFY(area.contains(d.frameGeometry()));
    const QPoint desvio = d.frameGeometry().center() - frmMenu->frameGeometry().center();
    QVERIFY2(desvio.manhattanLength() <= 2, qPrintable(QString("%1,%2").arg(desvio.x()).arg(desvio.y())));
    frmMenu->hide();
}

QTEST_MAIN(TestMenu)
#include "tst_menu.moc"
