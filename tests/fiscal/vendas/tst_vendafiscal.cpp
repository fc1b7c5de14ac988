// The fiscal sales viewer over a small exchange database: coupons and items
// of this database, Z reductions of the exchange one, and the refusals when
// that database is missing or not configured.

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

#include "tests/support/AmbienteCadastro.h"
#include "fiscal/VendaFiscal.h"
#include "fiscal/janelas/uVendaFiscal.h"
#include "platform/config/Settings.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "tests/support/Teclado.h"

using namespace tramel;
namespace fiscal = tramel::fiscal;

// Each database test gets a fresh environment and temporary directory from init(); the
// lastDayOfMonth rows get neither.
class TestVendaFiscal : public QObject {
    Q_OBJECT
private slots:
    void lastDayOfMonth_data();
    void lastDayOfMonth();
    void init();
    void cleanup();
    void couponsItemsAndReductions();
    void missingExchangeDatabase();
    void notConfigured();

private:
    // Overwrites EXPORTACAO.INI in the configuration directory with a [SERVIDOR] section whose
    // DATABASE points the window at the exchange database. An empty argument leaves "DATABASE="
    // with no value, which notConfigured relies on.
    void escreveIni(const QString &database);
    bool criaExportacao();
    cadtest::Ambiente m_amb;
    // Holds the exchange database file. Resetting it in cleanup() deletes the directory and the
    // file with it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Set by init() for every test that needs the database environment. cleanup() reads it so it
    // tears down only what init() built.
    bool m_banco = false;
};

void TestVendaFiscal::lastDayOfMonth_data()
{
    QTest::addColumn<QDate>("dia");
    QTest::addColumn<QDate>("ultimo");
    // A mid-month day in a leap February must give the 29th. Rows already on the last day must
    // come back unchanged, including year end and a 31-day January.
    QTest::newRow("leap February") << QDate(2024, 2, 10) << QDate(2024, 2, 29);
    QTest::newRow("February") << QDate(2023, 2, 28) << QDate(2023, 2, 28);
    QTest::newRow("December") << QDate(2023, 12, 31) << QDate(2023, 12, 31);
    QTest::newRow("January 31") << QDate(2024, 1, 31) << QDate(2024, 1, 31);
    QTest::newRow("April") << QDate(2024, 4, 1) << QDate(2024, 4, 30);
}

void TestVendaFiscal::lastDayOfMonth()
{
    QFETCH(QDate, dia);
    QFETCH(QDate, ultimo);
    QCOMPARE(fiscal::ultimoDiaDoMes(dia), ultimo);
    // Each row also checks the first day of the month, which is always day 1 of the input's year
    // and month.
    QCOMPARE(fiscal::primeiroDiaDoMes(dia), QDate(dia.year(), dia.month(), 1));
}

void TestVendaFiscal::init()
{
    // The prefix match catches every lastDayOfMonth row, so those pure date checks never start the
    // database.
    m_banco = !QByteArray(QTest::currentTestFunction()).startsWith("lastDay");
    if (!m_banco)
        return;
    // A failed start aborts the test here, before any temporary directory is made.
    QVERIFY(m_amb.inicia());
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestVendaFiscal::cleanup()
{
    if (!m_banco)
        return;
    // The environment is closed first and the directory holding the exchange file is removed after
    // it.
    m_amb.encerra();
    m_dir.reset();
}

void TestVendaFiscal::escreveIni(const QString &database)
{
    QFile f(QDir(config::configDir()).filePath("EXPORTACAO.INI"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The lines end in CR LF. Opening with WriteOnly truncates any earlier INI, so each test sees
    // only its own setting.
    f.write(("[SERVIDOR]\r\nDATABASE=" + database + "\r\nUser_Name=SYSDBA\r\n").toUtf8());
}

// A small exchange database with the point of sale's tables.
bool TestVendaFiscal::criaExportacao()
{
    // The exchange database is created inside the test's temporary directory, so it goes away in
    // cleanup().
    const auto params = test::freshDatabase(*m_dir, QStringLiteral("exportacao.fdb"));
    bool ok = true;
    {
        QSqlDatabase db = test::open(params, QStringLiteral("exportacao"));
        QStringList z = {"REDUCAOZDTO_ID BIGINT NOT NULL PRIMARY KEY", "DT_MOVI DATE", "GTOT_FIM DOUBLE PRECISION",
                         "GTOT_INI DOUBLE PRECISION", "NUMSERIE VARCHAR(256)", "CONT_FIM DOUBLE PRECISION",
                         "CONT_INI DOUBLE PRECISION", "CONT_REI DOUBLE PRECISION", "CONT_Z DOUBLE PRECISION",
                         "CODLOJA DOUBLE PRECISION", "ID VARCHAR(256)", "DATAMOVI VARCHAR(256)"};
        // Adds nineteen groups of three per-rate columns, numbered with two digits. For example, i
        // = 1 gives ALQ_TR01, TIP_TR01 and TOT_TR01.
        for (int i = 1; i <= 19; ++i)
            z << QStringLiteral("ALQ_TR%1 DOUBLE PRECISION, TIP_TR%1 VARCHAR(256), TOT_TR%1 DOUBLE PRECISION")
                     .arg(i, 2, 10, QLatin1Char('0'));
        for (const char *c : {"TOT_ACRE", "TOT_CANC", "TOT_DESC", "TOT_INCI", "TOT_ISEN", "TOT_SUBS"})
            z << QString::fromLatin1(c) + " DOUBLE PRECISION";
        // Because of the `&&`, the first failed statement stops every later one, and ok stays
        // false.
        for (const QString &sql :
             {QStringLiteral("CREATE TABLE VENDADTO (VENDADTO_ID BIGINT NOT NULL PRIMARY KEY, CANCELADA VARCHAR(256), "
                             "DT_MOVI DATE, MENSAGEM VARCHAR(256), NUMCUPOM DOUBLE PRECISION, NUMSERIE VARCHAR(256), "
                             "OPERADOR VARCHAR(256), TOTVENDA DOUBLE PRECISION, TOT_ITEM DOUBLE PRECISION)"),
              QStringLiteral("CREATE TABLE ITEMVENDADTO (ITEMVENDADTO_ID BIGINT NOT NULL PRIMARY KEY, NUMCUPOM DOUBLE "
                             "PRECISION, NUMSERIE VARCHAR(256), PRODUTO VARCHAR(256), UNIDMEDI VARCHAR(256), QTDVENDA "
                             "DOUBLE PRECISION, ALIQUOTA DOUBLE PRECISION, PCOVENDA DOUBLE PRECISION, TIPOALIQ "
                             "VARCHAR(256), DT_MOVI DATE)"),
              QStringLiteral("CREATE TABLE REDUCAOZDTO (") + z.join(", ") + ")"})
            ok = ok && test::exec(db, sql);
        // One exchange coupon dated inside March, so the March query finds exactly one.
        ok = ok && test::exec(db, "INSERT INTO VENDADTO (VENDADTO_ID, DT_MOVI, NUMCUPOM, NUMSERIE, TOTVENDA) "
                                  "VALUES (1, '2024-03-05', 900, 'ECF1', 10)");
        // Two reductions, one in March (CONT_Z 33) and one in April (CONT_Z 34). Only the first
        // falls inside the March period.
        ok = ok && test::exec(db, "INSERT INTO REDUCAOZDTO (REDUCAOZDTO_ID, DT_MOVI, GTOT_FIM, GTOT_INI, NUMSERIE, CONT_Z) "
                                  "VALUES (1, '2024-03-05', 15000.5, 14800, 'ECF1', 33)");
        ok = ok && test::exec(db, "INSERT INTO REDUCAOZDTO (REDUCAOZDTO_ID, DT_MOVI, GTOT_FIM, GTOT_INI, NUMSERIE, CONT_Z) "
                                  "VALUES (2, '2024-04-01', 16000, 15000.5, 'ECF1', 34)");
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("exportacao"));
    // The INI is written even when a statement failed. The caller still gets false back.
    escreveIni(params.database);
    return ok;
}

void TestVendaFiscal::couponsItemsAndReductions()
{
    QVERIFY(criaExportacao());
    QVERIFY(m_amb.executa("INSERT INTO TB_PRODUTO (ID_PRODUTO, ID_GRUPO_PRODUTO, DESCRICAO, REFERENCIA) "
                          "VALUES (1, 3, 'CAMISA POLO', 'REF1')"));
    // Coupon 101 is a normal sale of 59.9 and coupon 102 is cancelled ('S'). Both fall in March.
    QVERIFY(m_amb.executa("INSERT INTO TB_VENDADTO (VENDADTO_ID, DATAMOVIF, NUMCUPOM, NUMSERIE, CANCELADA, OPERADOR, "
                          "TOTVENDA, TOT_ITEM) VALUES (1, '2024-03-05', 101, 'ECF1', 'N', 'MARIA', 59.9, 2)"));
    QVERIFY(m_amb.executa("INSERT INTO TB_VENDADTO (VENDADTO_ID, DATAMOVIF, NUMCUPOM, NUMSERIE, CANCELADA, OPERADOR, "
                          "TOTVENDA, TOT_ITEM) VALUES (2, '2024-03-06', 102, 'ECF1', 'S', 'MARIA', 1234.5, 1)"));
    // Coupon 150 is dated in April, so the March period leaves it out.
    QVERIFY(m_amb.executa("INSERT INTO TB_VENDADTO (VENDADTO_ID, DATAMOVIF, NUMCUPOM, NUMSERIE, TOTVENDA) "
                          "VALUES (3, '2024-04-02', 150, 'ECF1', 5)"));
    // This item's PRODUTO matches the product's REFERENCIA, which is how its DESCRICAO becomes
    // "CAMISA POLO".
    QVERIFY(m_amb.executa("INSERT INTO TB_ITEMVENDADTO (ITEMVENDADTO_ID, NUMCUPOM, NUMSERIE, PRODUTO, QTDVENDA, PCOVENDA) "
                          "VALUES (1, 101, 'ECF1', 'REF1', 2, 29.95)"));
    QVERIFY(m_amb.executa("INSERT INTO TB_ITEMVENDADTO (ITEMVENDADTO_ID, NUMCUPOM, NUMSERIE, PRODUTO, QTDVENDA, PCOVENDA) "
                          "VALUES (2, 102, 'ECF1', 'XYZ', 1, 1234.5)"));
    // Another printer's coupon 101 is not this coupon's.
    QVERIFY(m_amb.executa("INSERT INTO TB_ITEMVENDADTO (ITEMVENDADTO_ID, NUMCUPOM, NUMSERIE, PRODUTO, QTDVENDA, PCOVENDA) "
                          "VALUES (3, 101, 'ECF2', 'REF1', 9, 1)"));
    TfrmVendaFiscal f;
    ui::MessageScript ms;
    QVERIFY(test::naTela(&f, ms));
    // The window connects only after it is shown, so the test waits up to 5000 ms for conectado().
    QVERIFY(QTest::qWaitFor([&] { return f.conectado(); }, 5000));
    // Leaving "Inicial" by hand puts "Final" at the end of this month again.
    QTest::keyClick(f.dtInicial, Qt::Key_Return);
    QCOMPARE(f.dtFinal->date(), fiscal::ultimoDiaDoMes(QDate::currentDate()));
    f.dtInicial->setDate(QDate(2024, 3, 1));
    f.dtFinal->setDate(QDate(2024, 3, 31));
    QTest::mouseClick(f.BTN_ATUALIZAR, Qt::LeftButton);
    QVERIFY2(ms.records().isEmpty(), qPrintable(ms.texts().join("|")));
    // Two rows: 101 and 102. Coupon 150 is outside the period.
    QCOMPARE(f.cdsVendas->recordCount(), 2);
    // Largest coupon number first: the cancelled one, in red.
    QCOMPARE(f.cdsVendas->fieldByName("NUMCUPOM").displayText(), QStringLiteral("102"));
    widgets::GridCell cell;
    cell.dataSet = f.cdsVendas;
    cell.row = 0;
    widgets::CellStyle s;
    // Calls the grid's row painter directly on row 0 and checks the style it fills in.
    f.gridCupons->rowPainter()(cell, s);
    QCOMPARE(s.foreground, QColor(Qt::red));
    // The label shows the current coupon's TOTVENDA with thousands grouping and a decimal comma:
    // 1234.5 becomes "1.234,50".
    QCOMPARE(f.lblTotal->text(), QStringLiteral("1.234,50"));
    QCOMPARE(f.cdsItemVenda->recordCount(), 1);
    // Clicks row 1 of the grid, which moves the dataset to coupon 101.
    test::clicaLinha(f.gridCupons, 1, 1);
    QCOMPARE(f.cdsVendas->fieldByName("NUMCUPOM").displayText(), QStringLiteral("101"));
    QCOMPARE(f.lblTotal->text(), QStringLiteral("59,90"));
    // Only one item is listed, because items are matched on NUMSERIE as well as NUMCUPOM.
    QCOMPARE(f.cdsItemVenda->recordCount(), 1);
    QCOMPARE(f.cdsItemVenda->fieldByName("DESCRICAO").asString(), QStringLiteral("CAMISA POLO"));
    // The exchange database: its coupon and the reduction of the period.
    QCOMPARE(f.cdsVendaExportacao->recordCount(), 1);
    QCOMPARE(f.cdsReducaoZ->recordCount(), 1);
    QCOMPARE(f.cdsReducaoZ->fieldByName("CONT_Z").asInteger(), 33);
    // A period without coupons: empty grids and total.
    f.dtInicial->setDate(QDate(2020, 1, 1));
    f.dtFinal->setDate(QDate(2020, 1, 31));
    // Atualizar() is called directly here rather than through the button, and its result is
    // checked.
    QVERIFY(f.Atualizar());
    QCOMPARE(f.cdsVendas->recordCount(), 0);
    QCOMPARE(f.cdsItemVenda->recordCount(), 0);
    // With no coupon in the period the label is blank, not "0,00".
    QCOMPARE(f.lblTotal->text(), QString());
}

void TestVendaFiscal::missingExchangeDatabase()
{
    // Points at a file in the temporary directory that is never created.
    escreveIni(m_dir->filePath("nao-existe.fdb"));
    auto *f = new TfrmVendaFiscal;
    ui::MessageScript ms;
    f->show();
    // The refusal arrives only after show(), so the test waits up to 5000 ms for the first
    // message.
    QVERIFY(QTest::qWaitFor([&] { return !ms.records().isEmpty(); }, 5000));
    QCOMPARE(ms.records().first().text, fiscal::kSemConexao);
    QCOMPARE(ms.records().first().caption, fiscal::kSemConexaoTitulo);
    // After the message the window hides itself; the test then deletes it.
    QVERIFY(QTest::qWaitFor([&] { return !f->isVisible(); }, 2000));
    delete f;
    // The main connection carries on.
    QVERIFY(DM->conexao().isOpen());
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_LOJAS").toInt(), 1);
    QVERIFY(DM->cdsEmpresa->open());
}

void TestVendaFiscal::notConfigured()
{
    escreveIni(QString());
    TfrmVendaFiscal f;
    ui::MessageScript ms;
    QVERIFY(test::naTela(&f, ms));
    // Lets pending events run before checking that no connection was made.
    QCoreApplication::processEvents();
    QVERIFY(!f.conectado());
    QTest::mouseClick(f.BTN_ATUALIZAR, Qt::LeftButton);
    // Exactly one message, and the window is hidden afterwards.
    QCOMPARE(ms.texts(), QStringList({fiscal::kSemComunicacao}));
    QVERIFY(!f.isVisible());
}

QTEST_MAIN(TestVendaFiscal)
#include "tst_vendafiscal.moc"
