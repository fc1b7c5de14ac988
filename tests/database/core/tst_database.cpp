/*
 * Exercises the database layer against real Firebird files created in a QTemporaryDir, reading
 * results back through the test::open, test::scalar and test::exec helpers. The script splitter
 * and the local/remote classifier are table-driven. The schema tests rely on numbered schema
 * scripts: upgradeSchema with a cap stops at that script number, and without one it runs every
 * script above the stored version and reports how many ran. The server test is skipped when no
 * Firebird server can be started.
 */
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QDir>
#include <QtTest>

#include "database/Database.h"
#ifdef TRAMEL_HAVE_REFDATA
#include "database/ref/RefData.h"
#endif
#include "tests/support/FbServer.h"
#include "tests/support/TestDb.h"

using namespace tramel;

// Each private slot is a Qt Test case, and a slot paired with a _data slot runs once for every row
// that slot adds.
class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void splitScript_data();
    void splitScript();
    void remoteStrings_data();
    void remoteStrings();
    void newDatabaseIsSeeded();
    void upgradeAppliesOnlyMissingScripts();
    void keyGeneratorsStartAtTheRowsAlreadyThere();
    void createRefusesExistingFileAndEmptyStore();
    void serverConnectionsSeeEachOthersCommits();
};

void TestDatabase::splitScript_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    // A semicolon inside a -- comment does not end a statement, and each statement's trailing
    // semicolon is dropped from the output.
    QTest::newRow("plain") << "CREATE TABLE A (X INTEGER);\n-- note; here\nINSERT INTO A VALUES (1);"
                           << QStringList{"CREATE TABLE A (X INTEGER)", "INSERT INTO A VALUES (1)"};
    QTest::newRow("quotes") << "INSERT INTO A VALUES ('a;b''c'); /* x; y */ SELECT 1 FROM RDB$DATABASE"
                            << QStringList{"INSERT INTO A VALUES ('a;b''c')", "SELECT 1 FROM RDB$DATABASE"};
    // After SET TERM ^ the procedure body's inner semicolon no longer splits it. The SET TERM
    // lines produce no statements, and once ; is restored the last SELECT splits normally.
    QTest::newRow("set term") << "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN\n  EXIT;\nEND^\nSET TERM ; ^\nSELECT 1 FROM RDB$DATABASE;"
                              << QStringList{"CREATE PROCEDURE P AS BEGIN\n  EXIT;\nEND", "SELECT 1 FROM RDB$DATABASE"};
}

void TestDatabase::splitScript()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    // The whole list is compared, so statement order and inner whitespace both count, such as the
    // newline and two-space indent kept in the procedure body.
    QCOMPARE(db::splitSqlScript(script), statements);
}

void TestDatabase::remoteStrings_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<bool>("remote");
    QTest::newRow("unix path") << "/home/a/lojavel.fdb" << false;
    QTest::newRow("relative") << "dados/lojavel.fdb" << false;
    // A single letter before the colon counts as a Windows drive, so this stays local.
    QTest::newRow("drive") << "c:\\Tramel\\bdados\\lojavel.fdb" << false;
    QTest::newRow("host") << "servidor:/dados/lojavel.fdb" << true;
    // A /port suffix after the host still counts as remote.
    QTest::newRow("host port") << "127.0.0.1/3051:/dados/lojavel.fdb" << true;
    QTest::newRow("host windows path") << "servidor:C:\\dados\\lojavel.fdb" << true;
}

void TestDatabase::remoteStrings()
{
    QFETCH(QString, s);
    QFETCH(bool, remote);
    QCOMPARE(db::isRemote(s), remote);
}

void TestDatabase::newDatabaseIsSeeded()
{
    QTemporaryDir dir;
    QSqlDatabase d = test::open(test::freshDatabase(dir), "seeded");
    QVERIFY(d.isOpen());
    // A freshly created database already reports the latest schema version, so no upgrade is
    // pending.
    QCOMPARE(db::schemaVersion(d), db::latestSchemaVersion());
    // LIST over a subquery ordered by ID_CATEGORIA checks both which categories were seeded and
    // the order of their keys.
    QCOMPARE(test::scalar(d, "SELECT LIST(NOME_CATEGORIA, ',') FROM (SELECT NOME_CATEGORIA FROM TB_CATEGORIA ORDER BY ID_CATEGORIA)").toString(),
             QString("MALHARIA,TINTURARIA,FIO"));
    QCOMPARE(test::scalar(d, "SELECT FANTASIA FROM TB_LOJAS WHERE ID_LOJA = 1").toString(), QString(test::kTestStore));
    QCOMPARE(test::scalar(d, "SELECT COUNT(*) FROM TB_USUARIO").toInt(), 0);
#ifdef TRAMEL_HAVE_REFDATA
    // The loaded count must equal the compiled-in count, so every reference row reached the table.
    // The floor on the next line guards against a compiled-in table that is itself truncated.
    QCOMPARE(test::scalar(d, "SELECT COUNT(*) FROM TB_MUNICIPIOS").toInt(), db::referenceRowCounts().value("TB_MUNICIPIOS"));
    QVERIFY(db::referenceRowCounts().value("TB_MUNICIPIOS") >= 5570);
    QCOMPARE(test::scalar(d, "SELECT NOME FROM TB_MUNICIPIOS WHERE CODIGO_MUNIC = ?", {"2927408"}).toString().toUpper(),
             QString("SALVADOR"));
    QVERIFY(test::scalar(d, "SELECT COUNT(*) FROM TB_CFOP").toInt() > 500);
#endif
    d.close();
}

void TestDatabase::upgradeAppliesOnlyMissingScripts()
{
    QTemporaryDir dir;
    db::ConnectionParams p;
    p.database = dir.filePath("old.fdb");
    p.user = "SYSDBA";
    p.password = "masterkey";
    QString error;
    QVERIFY2(db::createEmptyDatabase(p, &error), qPrintable(error));
    QSqlDatabase d = test::open(p, "upgrade");
    // An older database: only the first scripts ran.
    int applied = -1;
    // The last argument caps the upgrade at script 2, and applied receives the number of scripts
    // that ran.
    QVERIFY2(db::upgradeSchema(d, &error, &applied, 2), qPrintable(error));
    QCOMPARE(applied, 2);
    QCOMPARE(db::schemaVersion(d), 2);
    // At version 2 TB_USUARIO does not exist yet, so this query must fail.
    QVERIFY(!test::exec(d, "SELECT COUNT(*) FROM TB_USUARIO"));
    const int latest = db::latestSchemaVersion();
    // Script numbers may have gaps: every script numbered above 2 runs once.
    int pending = 0;
    // Counts resource scripts whose name before the first underscore is a number above 2. For
    // example, "07_x.sql" gives 7 and is counted, while a name with no leading number gives 0 and
    // is not.
    for (const QString &f : QDir(QStringLiteral(":/tramel/schema")).entryList({QStringLiteral("*.sql")}, QDir::Files))
        if (f.section(QLatin1Char('_'), 0, 0).toInt() > 2)
            ++pending;
    QVERIFY2(db::upgradeSchema(d, &error, &applied), qPrintable(error));
    QCOMPARE(applied, pending);
    QCOMPARE(db::schemaVersion(d), latest);
    QCOMPARE(test::scalar(d, "SELECT COUNT(*) FROM TB_USUARIO").toInt(), 0);
    // Up to date: nothing to do.
    QVERIFY(db::upgradeSchema(d, &error, &applied));
    QCOMPARE(applied, 0);
    d.close();
}

// A database brought up to date keeps its rows: each table's key generator
// starts at the highest key already there, an empty table's at zero.
void TestDatabase::keyGeneratorsStartAtTheRowsAlreadyThere()
{
    QTemporaryDir dir;
    db::ConnectionParams p;
    p.database = dir.filePath("keys.fdb");
    p.user = "SYSDBA";
    p.password = "masterkey";
    QString error;
    QVERIFY2(db::createEmptyDatabase(p, &error), qPrintable(error));
    {
        QSqlDatabase d = test::open(p, "keys");
        // Stopping at script 18 leaves TB_GRUPO_EMPRESA in place before the later scripts run. The
        // two rows with explicit keys 41 and 7 then stand in for existing data.
        QVERIFY2(db::upgradeSchema(d, &error, nullptr, 18), qPrintable(error));
        QVERIFY(test::exec(d, "INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO) VALUES (41, 'A')"));
        QVERIFY(test::exec(d, "INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO) VALUES (7, 'B')"));
        QVERIFY2(db::upgradeSchema(d, &error), qPrintable(error));
        // GEN_ID with step 0 reads the generator without advancing it. It must hold the highest
        // key, 41, not the last one inserted, 7.
        QCOMPARE(test::scalar(d, "SELECT GEN_ID(GEN_GRUPO_EMPRESA, 0) FROM RDB$DATABASE").toLongLong(), 41);
        QCOMPARE(test::scalar(d, "SELECT GEN_ID(GEN_CORES, 0) FROM RDB$DATABASE").toLongLong(), 0);
        d.close();
    }
    // The scope above has ended, so no QSqlDatabase handle for "keys" is still alive when the name
    // is removed.
    QSqlDatabase::removeDatabase("keys");
}

void TestDatabase::createRefusesExistingFileAndEmptyStore()
{
    QTemporaryDir dir;
    db::ConnectionParams p = test::freshDatabase(dir);
    QString error;
    // Creating over an existing file fails.
    QVERIFY(!db::createDatabase(p, "X", &error));
    QVERIFY(QFile::exists(p.database));   // the existing file is left alone
    p.database = dir.filePath("other.fdb");
    // A store name made only of blanks is refused before any file is created.
    QVERIFY(!db::createDatabase(p, "   ", &error));
    QVERIFY(!QFile::exists(p.database));
}

void TestDatabase::serverConnectionsSeeEachOthersCommits()
{
    test::FbServer server;
    QString error;
    // Without a startable server the test is skipped rather than failed.
    if (!server.start(&error))
        QSKIP(qPrintable(error));
    db::ConnectionParams p;
    p.database = server.databaseString("shared.fdb");
    p.user = "SYSDBA";
    p.password = server.password();
    QVERIFY(db::isRemote(p.database));
    QVERIFY2(db::createDatabase(p, "LOJA SERVIDOR", &error), qPrintable(error));
    {
        QSqlDatabase a = test::open(p, "seatA");
        QSqlDatabase b = test::open(p, "seatB");
        QVERIFY(a.isOpen() && b.isOpen());
        // The row is written on one attachment and read on the other, so the insert must be
        // committed for b to see it.
        QVERIFY(test::exec(a, "INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO) VALUES (1, ?)", {"GRUPO A"}));
        QCOMPARE(test::scalar(b, "SELECT NOME_DO_GRUPO FROM TB_GRUPO_EMPRESA WHERE ID_GRUPO_EMPRESA = 1").toString(), QString("GRUPO A"));
        QVERIFY(test::exec(b, "UPDATE TB_GRUPO_EMPRESA SET NOME_DO_GRUPO = ? WHERE ID_GRUPO_EMPRESA = 1", {"GRUPO B"}));
        QCOMPARE(test::scalar(a, "SELECT NOME_DO_GRUPO FROM TB_GRUPO_EMPRESA WHERE ID_GRUPO_EMPRESA = 1").toString(), QString("GRUPO B"));
        // The monitoring table reports the attachment's protocol, confirming the connection went
        // over TCP and not through the embedded engine.
        QCOMPARE(test::scalar(a, "SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION").toString().trimmed(),
                 QString("TCPv4"));
        // A wrong password is refused.
        db::ConnectionParams wrong = p;
        wrong.password = "wrong";
        // A refused login yields an invalid QSqlDatabase rather than an open one.
        QVERIFY(!db::openConnection(wrong, "seatC", &error).isValid());
        a.close();
        b.close();
    }
    // Both handles went out of scope above, so the names can be removed without an open connection
    // still using them.
    QSqlDatabase::removeDatabase("seatA");
    QSqlDatabase::removeDatabase("seatB");
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
