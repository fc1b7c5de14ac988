#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include "app/AppControl.h"
#include "platform/config/Settings.h"
#include "app/uMenu.h"
#include "data/uDM.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"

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

    // Items whose window does not exist open nothing and say nothing.
    ui::MessageScript script;
    frmMenu->item("Produção/Nota Fiscal &Quebra")->trigger();
    QVERIFY(script.records().isEmpty());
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
    // Clicking a tile opens its window (not registered here: nothing happens).
    QTest::mouseClick(tile, Qt::LeftButton);
    QVERIFY(m_opened.isEmpty());
}

QTEST_MAIN(TestMenu)
#include "tst_menu.moc"
