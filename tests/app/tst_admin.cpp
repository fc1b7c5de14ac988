// The administration side of a shop: versions, copies, upgrades and the
// preparation of a shared server, through tramel-admin as an operator runs it.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "database/Database.h"
#include "database/Manutencao.h"
#include "tests/support/FbServer.h"
#include "tests/support/TestDb.h"

using namespace tramel;

namespace {

struct Run {
    int code = -1;
    QString out, err;
};

Run admin(const QStringList &args, const QString &user, const QString &password)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ISC_USER", user);
    env.insert("ISC_PASSWORD", password);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TRAMEL_ADMIN_PATH), args);
    Run r;
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString writeScript(const QTemporaryDir &dir, const QString &name, const QByteArray &text)
{
    const QString path = QDir(dir.path()).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

int tableCount(QSqlDatabase db, const QString &table)
{
    return test::scalar(db, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?", {table}).toInt();
}

} // namespace

class TestAdmin : public QObject {
    Q_OBJECT
private slots:
    void newerDatabaseIsNeverWritten();
    void upgradeTakesACopyAndPutsItBackOnFailure_data();
    void upgradeTakesACopyAndPutsItBackOnFailure();
    void sharedServerSetupBackupAndRestore();
};

void TestAdmin::newerDatabaseIsNeverWritten()
{
    QTemporaryDir dir;
    const db::ConnectionParams p = test::freshDatabase(dir);
    const int newer = db::latestSchemaVersion() + 1;
    {
        QSqlDatabase d = test::open(p, "newer");
        QVERIFY(test::exec(d, "INSERT INTO TB_VERSAO_SCHEMA (VERSAO, SCRIPT) VALUES (?, 'do futuro')", {newer}));
        d.close();
    }
    QSqlDatabase::removeDatabase("newer");

    // The program's own opening refuses it, saying why.
    QString error;
    QVERIFY(!db::openConnection(p, "refused", &error).isValid());
    QVERIFY2(error.contains(QString("versão %1").arg(newer)) && error.contains("mais nova"), qPrintable(error));
    QVERIFY(!QSqlDatabase::contains("refused"));

    // The admin command reads its version but will not upgrade it, and
    // takes no copy for an upgrade it does not do.
    const Run v = admin({"version", p.database}, p.user, p.password);
    QCOMPARE(v.out.trimmed(), QString::number(newer));
    const QString copia = QDir(dir.path()).filePath("copia.fbk");
    const Run u = admin({"upgrade", p.database, "--copia", copia}, p.user, p.password);
    QCOMPARE(u.code, 1);
    QVERIFY2(u.err.contains("mais nova"), qPrintable(u.err));
    QVERIFY(!QFile::exists(copia));

    // A copy of it restores, but is reported as unusable by this program.
    QVERIFY(db::backupDatabase(p, copia, &error));
    db::ConnectionParams r = p;
    r.database = QDir(dir.path()).filePath("restaurado.fdb");
    const Run rs = admin({"restore", copia, r.database}, p.user, p.password);
    QCOMPARE(rs.code, 1);
    QVERIFY2(rs.err.contains("mais nova"), qPrintable(rs.err));
}

void TestAdmin::upgradeTakesACopyAndPutsItBackOnFailure_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("ok");
    QTest::newRow("applied") << QByteArray("CREATE TABLE TB_NOVA (ID INTEGER);\n"
                                           "UPDATE TB_LOJAS SET FANTASIA = 'ALTERADA';\n")
                             << true;
    // The first two statements commit before the third fails: only the
    // copy can undo them.
    QTest::newRow("failing") << QByteArray("CREATE TABLE TB_NOVA (ID INTEGER);\n"
                                           "UPDATE TB_LOJAS SET FANTASIA = 'ALTERADA';\n"
                                           "ALTER TABLE TB_QUE_NAO_EXISTE ADD X INTEGER;\n")
                             << false;
}

void TestAdmin::upgradeTakesACopyAndPutsItBackOnFailure()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    const db::ConnectionParams p = test::freshDatabase(dir);
    const int from = db::latestSchemaVersion();
    const int next = from + 1;
    QList<db::SchemaScript> scripts = db::schemaScripts();
    const QString name = QString("%1_teste.sql").arg(next);
    scripts.append({next, name, writeScript(dir, name, script)});

    db::UpgradeReport report;
    QString error;
    QCOMPARE(db::upgradeWithBackup(p, QString(), &report, &error, scripts), ok);
    QVERIFY(QFile::exists(report.backupFile));
    QCOMPARE(QFileInfo(report.backupFile).absolutePath(), QFileInfo(p.database).absolutePath());
    QVERIFY(report.backupFile.contains(QString("-v%1-").arg(from)));
    QCOMPARE(report.fromVersion, from);
    QCOMPARE(report.restored, !ok);
    if (!ok)
        QVERIFY2(error.contains("restaurado") && error.contains("TB_QUE_NAO_EXISTE"), qPrintable(error));

    QString openError;
    QSqlDatabase d = db::openConnectionAnyVersion(p, "after", &openError);
    QVERIFY2(d.isValid(), qPrintable(openError));
    QCOMPARE(db::schemaVersion(d), ok ? next : from);
    QCOMPARE(tableCount(d, "TB_NOVA"), ok ? 1 : 0);
    QCOMPARE(test::scalar(d, "SELECT FANTASIA FROM TB_LOJAS WHERE ID_LOJA = 1").toString(),
             ok ? QString("ALTERADA") : QString(test::kTestStore));
    d.close();
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase("after");

    // Once is enough: a second run finds nothing to do and takes no copy.
    if (ok) {
        db::UpgradeReport again;
        QVERIFY(db::upgradeWithBackup(p, QString(), &again, &error, scripts));
        QCOMPARE(again.applied, 0);
        QVERIFY(again.backupFile.isEmpty());
    }
}

void TestAdmin::sharedServerSetupBackupAndRestore()
{
    test::FbServer server;
    QString error;
    if (!server.start(&error))
        QSKIP(qPrintable(error));
    const QString path = QDir(server.folder()).filePath("lojavel.fdb");
    const QString iniFile = QDir(server.folder()).filePath("estacao.ini");
    const QString port = QString::number(server.port());

    const Run s = admin({"server-setup", path, "Loja do Servidor", "--porta", port, "--host", "servidor",
                         "--ini", iniFile},
                        "SYSDBA", server.password());
    QVERIFY2(s.code == 0, qPrintable(s.out + s.err));
    QVERIFY2(s.out.contains("servidor Firebird") && s.out.contains("usuário TRAMEL"), qPrintable(s.out));

    // The seat's lines, in a file only its owner reads; the password is
    // not on the screen.
    QFile ini(iniFile);
    QCOMPARE(ini.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                  | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QHash<QString, QString> keys;
    for (const QString &line : QString::fromUtf8(ini.readAll()).split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            keys.insert(line.left(eq), line.mid(eq + 1));
    }
    QCOMPARE(keys.value("DADOS"), QString("servidor/%1:%2").arg(port, path));
    QCOMPARE(keys.value("User_Name"), QString("TRAMEL"));
    const QString senha = keys.value("PASSWORD");
    QVERIFY(senha.size() >= 16);
    QVERIFY(!s.out.contains(senha));

    // A seat with those lines (the loopback address in place of the name)
    // works as the program's user: reads store 1 and writes.
    db::ConnectionParams seat;
    seat.database = db::serverConnectionString("127.0.0.1", server.port(), path);
    seat.user = "TRAMEL";
    seat.password = senha;
    {
        QSqlDatabase d = db::openConnection(seat, "seat", &error);
        QVERIFY2(d.isValid(), qPrintable(error));
        QCOMPARE(db::schemaVersion(d), db::latestSchemaVersion());
        QCOMPARE(test::scalar(d, "SELECT FANTASIA FROM TB_LOJAS WHERE ID_LOJA = 1").toString(),
                 QString("LOJA DO SERVIDOR"));
        QVERIFY(test::exec(d, "UPDATE TB_LOJAS SET R_SOCIAL = 'RAZAO' WHERE ID_LOJA = 1"));
        QVERIFY(!db::engineVersion(d).isEmpty());
        d.close();
    }
    QSqlDatabase::removeDatabase("seat");

    // A second set-up of the same file changes nothing: the seats' password
    // still works (checked by the copy below).
    const Run again = admin({"server-setup", path, "Outra", "--porta", port}, "SYSDBA", server.password());
    QCOMPARE(again.code, 1);
    QVERIFY2(again.err.contains("já existe"), qPrintable(again.err));

    // Copy and restore through the server, as the program's user.
    const QString copia = QDir(server.folder()).filePath("copia.fbk");
    const Run b = admin({"backup", seat.database, copia}, seat.user, seat.password);
    QVERIFY2(b.code == 0, qPrintable(b.err));
    const QString restaurado = db::serverConnectionString("127.0.0.1", server.port(),
                                                          QDir(server.folder()).filePath("restaurado.fdb"));
    // Creating a database file on the server is the administrator's right.
    const Run r = admin({"restore", copia, restaurado}, "SYSDBA", server.password());
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The program's user still reads the restored copy.
    const Run v = admin({"version", restaurado}, seat.user, seat.password);
    QCOMPARE(v.out.trimmed(), QString::number(db::latestSchemaVersion()));
    {
        db::ConnectionParams rp = seat;
        rp.database = restaurado;
        QSqlDatabase d = db::openConnection(rp, "restored", &error);
        QVERIFY2(d.isValid(), qPrintable(error));
        QCOMPARE(test::scalar(d, "SELECT R_SOCIAL FROM TB_LOJAS WHERE ID_LOJA = 1").toString(), QString("RAZAO"));
        d.close();
    }
    QSqlDatabase::removeDatabase("restored");
    // An existing database is replaced only when asked.
    const Run noReplace = admin({"restore", copia, restaurado}, "SYSDBA", server.password());
    QCOMPARE(noReplace.code, 1);
    const Run replace = admin({"restore", copia, restaurado, "--substituir"}, "SYSDBA", server.password());
    QVERIFY2(replace.code == 0, qPrintable(replace.err));
    const Run u = admin({"upgrade", seat.database}, seat.user, seat.password);
    QVERIFY2(u.code == 0 && u.out.contains("nada a fazer"), qPrintable(u.out + u.err));

    // A wrong administrator password is told in the command's words.
    const Run bad = admin({"server-setup", QDir(server.folder()).filePath("outro.fdb"), "X", "--porta", port},
                          "SYSDBA", "errada");
    QCOMPARE(bad.code, 1);
    QVERIFY2(bad.err.contains("ISC_USER"), qPrintable(bad.err));
}

QTEST_GUILESS_MAIN(TestAdmin)
#include "tst_admin.moc"
