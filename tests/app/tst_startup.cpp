/*
 * Runs the program's start-up steps against a temporary configuration folder: reading and
 * rewriting the INI file, choosing between a local built-in database and the one named by DADOS,
 * the error box shown when a database cannot be opened, the fiscal connection, the single-instance
 * guard and the Portuguese translations. init points the configuration folder and XDG_DATA_HOME at
 * a new temporary folder and creates DM before every test, and cleanup deletes the data modules
 * and that folder, so no test sees another's files. Message boxes and input prompts are answered
 * and recorded by ui::MessageScript instead of being shown.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QProcess>
#include <QtTest>

#include "platform/config/IniFile.h"
#include "platform/config/Settings.h"
#include "app/SingleInstance.h"
#include "app/janelas/Startup.h"
#include "data/uDM.h"
#include "fiscal/uDM_FISCAL.h"
#include "platform/ui/Messages.h"
#include "tests/support/TestDb.h"

using namespace tramel;

namespace {
// QVERIFY in a void helper returns only from the helper, so a failed open is recorded as a failure
// while the calling test goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
// An unopenable file reads as an empty array, so a missing file and an empty one compare alike.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void iniReadsRawValues();
    void iniWritesInPlace();
    void builtinDatabaseIsCreatedOnFirstStart();
    void blankDadosUsesBuiltinAndReadsNoSetting();
    void explicitDatabaseAndSettings();
    void unopenableDatabaseShowsTheMessage_data();
    void unopenableDatabaseShowsTheMessage();
    void damagedIniNeverMovesTheSeat_data();
    void damagedIniNeverMovesTheSeat();
    void adminCreateRefusesAMissingFolder();
    void fiscalConnection();
    void secondCopyRaisesTheFirst();
    void standardDialogsInPortuguese();

private:
    // Recreated in init and deleted in cleanup, so each test gets its own folder.
    QTemporaryDir *m_dir = nullptr;
    QString ini() const { return QDir(m_dir->path()).filePath("PAF_ECF.INI"); }
};

void TestStartup::init()
{
    m_dir = new QTemporaryDir;
    config::setConfigDir(m_dir->path());
    // The built-in database path follows this variable; builtinDatabasePath is checked below to
    // fall under m_dir.
    qputenv("XDG_DATA_HOME", QDir(m_dir->path()).filePath("userdata").toUtf8());
    DM = new TDM;
}

void TestStartup::cleanup()
{
    delete DM;
    delete DM_FISCAL;
    config::setConfigDir(QString());
    delete m_dir;
}

void TestStartup::iniReadsRawValues()
{
    // Lower-case section name, a comment, a line with no '=', a repeated key in another case and
    // CRLF endings all appear, so lookups are shown to be case-insensitive, to keep the first
    // occurrence and to skip junk lines.
    writeFile(ini(), "; comment\r\n[servidor]\r\ndados=  c:\\x.fdb  \r\nEMPTY=\r\nthis line is junk\r\n"
                     "SQLDialect = 3 \r\nDados=second\r\n[OUTRA]\r\nX=1\r\n");
    config::IniFile f(ini());
    QCOMPARE(f.readString("SERVIDOR", "DADOS"), QString("  c:\\x.fdb  "));   // first occurrence, untouched
    // value tells a key present with an empty value (empty string) from an absent key (nullopt);
    // readString falls back to its default only when absent.
    QCOMPARE(f.value("SERVIDOR", "EMPTY"), std::optional<QString>(QString()));
    QCOMPARE(f.value("SERVIDOR", "ABSENT"), std::optional<QString>());
    QCOMPARE(f.readString("SERVIDOR", "ABSENT", "def"), QString("def"));
    QCOMPARE(f.readString("SERVIDOR", "sqldialect"), QString(" 3 "));
    QCOMPARE(f.readString("SERVIDOR", "X", "none"), QString("none"));  // other section
    QCOMPARE(f.readInteger("OUTRA", "X", 7), 1);
    // A non-numeric value gives the default: "  c:\x.fdb  " yields 7.
    QCOMPARE(f.readInteger("SERVIDOR", "DADOS", 7), 7);
    const config::IniFile missing(QDir(m_dir->path()).filePath("nothing.ini"));
    // A missing file is not an error; every read returns its default.
    QVERIFY(!missing.exists());
    QCOMPARE(missing.readString("SERVIDOR", "DADOS"), QString());
}

void TestStartup::iniWritesInPlace()
{
    const QByteArray before = "[SERVIDOR]\r\nDADOS=a.fdb\r\nSQLDialect= 3\r\nVENDEDOR=JOÃO\r\n\r\n[OUTRA]\r\nBALANCA=x\r\n";
    writeFile(ini(), before);
    config::IniFile f(ini());
    // An existing key is replaced in place, keeping the file's spelling DADOS; a new key goes at
    // the end of its section, before the blank line; a new section goes at the end of the file.
    f.writeString("SERVIDOR", "dados", "b.fdb");
    f.writeString("SERVIDOR", "CONFIGURADO", "S");
    f.writeString("NOVA", "K", "ç");
    QVERIFY(f.save());
    const QByteArray after = readFile(ini());
    // The expected bytes hold ç as the single byte 0xE7, and the read below turns it back into ç.
    QCOMPARE(after, QByteArray("[SERVIDOR]\r\nDADOS=b.fdb\r\nSQLDialect= 3\r\nVENDEDOR=JOÃO\r\nCONFIGURADO=S\r\n\r\n"
                               "[OUTRA]\r\nBALANCA=x\r\n[NOVA]\r\nK=\xE7\r\n"));
    QCOMPARE(config::IniFile(ini()).readString("NOVA", "K"), QString("ç"));
}

void TestStartup::builtinDatabaseIsCreatedOnFirstStart()
{
    const QString path = config::builtinDatabasePath();
    QVERIFY(path.startsWith(m_dir->path()));
    {
        // Cancelling the store name says the program will close and asks:
        // "Sim" asks for the name again, "Não" creates nothing and ends the start.
        ui::MessageScript script;
        script.answerInput(std::nullopt);
        script.answer(ui::Answer::Yes);
        // A name of only spaces is treated like the cancel, so the same close question follows;
        // four records: input, question, input, question.
        script.answerInput(QString("   "));
        script.answer(ui::Answer::No);
        QVERIFY(!DM->DataModuleCreate());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(script.records().size(), 4);
        QCOMPARE(script.records().at(1).buttons, ui::Buttons::YesNo);
        QVERIFY(script.records().at(1).text.contains(QString::fromUtf8("será fechado")));
        QCOMPARE(script.records().at(2).kind, ui::BoxRecord::Input);
    }
    ui::MessageScript script;
    script.answerInput(QString("Malhas d'Ouro"));
    QVERIFY(DM->DataModuleCreate());
    QVERIFY(DM->usesBuiltinDatabase());
    QVERIFY(QFile::exists(path));
    // The store name is saved upper-case with its apostrophe kept.
    QCOMPARE(test::scalar(DM->conexao(), "SELECT FANTASIA FROM TB_LOJAS WHERE ID_LOJA = 1").toString(),
             QString("MALHAS D'OURO"));
    QCOMPARE(DM->CONFIGURADO, QString());
    // The next start opens it without asking.
    delete DM;
    DM = new TDM;
    // The database now exists, so the second start records no prompt at all.
    script.clear();
    QVERIFY(DM->DataModuleCreate());
    QVERIFY(script.records().isEmpty());
}

void TestStartup::blankDadosUsesBuiltinAndReadsNoSetting()
{
    QTemporaryDir dbdir;
    const db::ConnectionParams p = test::freshDatabase(dbdir);
    QDir().mkpath(QFileInfo(config::builtinDatabasePath()).absolutePath());
    // Copying a fresh database to the built-in path means no store name is asked.
    QVERIFY(QFile::copy(p.database, config::builtinDatabasePath()));
    // DADOS of only spaces selects the built-in database, and the other keys in the file are then
    // not read.
    writeFile(ini(), "[SERVIDOR]\r\nDADOS=   \r\nCAIXA=9\r\nCONFIGURADO=N\r\n");
    ui::MessageScript script;
    QVERIFY(DM->DataModuleCreate());
    QVERIFY(DM->usesBuiltinDatabase());
    QCOMPARE(DM->CAIXA, QString());
    QCOMPARE(DM->CONFIGURADO, QString());
    QVERIFY(script.records().isEmpty());
}

void TestStartup::explicitDatabaseAndSettings()
{
    QTemporaryDir dbdir;
    const db::ConnectionParams p = test::freshDatabase(dbdir);
    // SQLDialect comes back trimmed as "3" while EXPORTA keeps its trailing space, so trimming is
    // per setting.
    writeFile(ini(), ("[SERVIDOR]\r\nDADOS=" + p.database + "\r\nUser_Name=SYSDBA\r\nSQLDialect=  3  \r\n"
                      "CAIXA=2\r\nEXPORTA=/tmp/export \r\nCONFIGURADO=N\r\nBALANCA=COM1\r\n").toUtf8());
    ui::MessageScript script;
    QVERIFY(DM->DataModuleCreate());
    QVERIFY(!DM->usesBuiltinDatabase());
    QVERIFY(DM->conexao().isOpen());
    QCOMPARE(DM->conexaoParams().password, config::defaultDatabasePassword());  // absent: the default
    QCOMPARE(DM->conexaoParams().dialect, QString("3"));
    QCOMPARE(DM->CAIXA, QString("2"));
    QCOMPARE(DM->EXPORTA, QString("/tmp/export "));
    QCOMPARE(DM->CONFIGURADO, QString("N"));
    QCOMPARE(DM->BALANCA, QString("COM1"));
    QCOMPARE(DM->LOJA, QString());

    delete DM;
    DM = new TDM;
    writeFile(ini(), ("[SERVIDOR]\r\nDADOS=" + p.database + "\r\nPASSWORD=\r\n").toUtf8());
    QVERIFY(DM->DataModuleCreate());
    // An absent PASSWORD gives the default password; a present but empty one gives an empty
    // password.
    QCOMPARE(DM->conexaoParams().password, QString());   // present and empty: empty
}

void TestStartup::unopenableDatabaseShowsTheMessage_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("not a database") << "garbage";
    QTest::newRow("no server") << "server";
}

void TestStartup::unopenableDatabaseShowsTheMessage()
{
    QFETCH(QString, what);
    QString target;
    // Three failures: a path to no file, a file of 20000 'x' bytes, and a host/port:path address
    // on port 1 where no server answers.
    if (what == "missing") {
        target = QDir(m_dir->path()).filePath("nada.fdb");
    } else if (what == "garbage") {
        target = QDir(m_dir->path()).filePath("texto.fdb");
        writeFile(target, QByteArray(20000, 'x'));
    } else {
        target = "127.0.0.1/1:/nada.fdb";
    }
    writeFile(ini(), ("[SERVIDOR]\r\nDADOS=" + target + "\r\n").toUtf8());
    ui::MessageScript script;
    QVERIFY(!DM->DataModuleCreate());
    QCOMPARE(script.records().size(), 1);
    QCOMPARE(script.records().at(0).caption, QString("Error Interno"));
    QCOMPARE(script.records().at(0).icon, ui::Icon::Error);
    // The standard text, then the engine's reason.
    const QString texto = script.records().at(0).text;
    QVERIFY2(texto.startsWith(QString("Não foi possivel conectar com o banco de dados.\n"
                                      "verifique se o arquivo de configuração está configurado, \n"
                                      "Tente Novamente ou Entre em contato com suporte para esclarecer qualquer dúvida.")),
             qPrintable(texto));
    QVERIFY2(texto.contains("\n\nMotivo: "), qPrintable(texto));
    // A failed open must neither create the missing file nor change the garbage file.
    if (what == "missing")
        QVERIFY(!QFile::exists(target));
    if (what == "garbage")
        QCOMPARE(readFile(target), QByteArray(20000, 'x'));
}

void TestStartup::damagedIniNeverMovesTheSeat_data()
{
    QTest::addColumn<QByteArray>("conteudo");
    QByteArray lixo;
    // The bytes come from a fixed formula, so the case is the same every run; replacing '=' leaves
    // no line that forms a key=value pair.
    for (int i = 0; i < 512; ++i)
        lixo.append(char((i * 73 + 41) % 256));
    lixo.replace('=', '#');
    QTest::newRow("random bytes") << lixo;
    QTest::newRow("cut before DADOS") << QByteArray("[SERVIDOR]\r\nUser_Na");
    QTest::newRow("empty file") << QByteArray();
}

void TestStartup::damagedIniNeverMovesTheSeat()
{
    QFETCH(QByteArray, conteudo);
    writeFile(ini(), conteudo);
    ui::MessageScript script;
    // With no readable DADOS the start fails instead of falling back to the built-in database,
    // unlike a DADOS of only spaces.
    QVERIFY(!DM->DataModuleCreate());
    QVERIFY(!DM->usesBuiltinDatabase());
    // No new local database, no question about a store name: the message.
    QVERIFY(!QFile::exists(config::builtinDatabasePath()));
    QCOMPARE(script.records().size(), 1);
    QCOMPARE(script.records().at(0).caption, QString("Error Interno"));
    QVERIFY(script.records().at(0).text.startsWith("Não foi possivel conectar com o banco de dados."));
    QVERIFY2(script.records().at(0).text.contains("DADOS"), qPrintable(script.records().at(0).text));
    // The damaged file is left byte for byte as it was.
    QCOMPARE(readFile(ini()), conteudo);
}

void TestStartup::adminCreateRefusesAMissingFolder()
{
    QTemporaryDir dir;
    const QString faltando = QDir(dir.path()).filePath("nao/existe");
    QProcess p;
    // Creating inside a folder two levels missing must fail with exit code 1, explain why on
    // stderr and create no folder.
    p.start(QStringLiteral(TRAMEL_ADMIN_PATH), {"create", faltando + "/novo.fdb", "LOJA"});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains("não existe"), qPrintable(err));
    QVERIFY2(err.contains("não foi possível criar o banco"), qPrintable(err));
    QVERIFY(!QFileInfo::exists(QDir(dir.path()).filePath("nao")));
    // An engine failure is explained in the command's words too.
    p.start(QStringLiteral(TRAMEL_ADMIN_PATH), {"version", "127.0.0.1/1:/nada.fdb"});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    const QString err2 = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err2.startsWith("erro: não foi possível abrir o banco"), qPrintable(err2));
    QVERIFY2(err2.contains("servidor"), qPrintable(err2));
}

void TestStartup::fiscalConnection()
{
    ui::MessageScript script;
    DM_FISCAL = new TDM_FISCAL;
    // One script spans all three steps, so the single record at the end shows the first two opens
    // showed nothing.
    QVERIFY(DM_FISCAL->DataModuleCreate());   // no EXPORTACAO.INI: silently closed
    QVERIFY(!DM_FISCAL->qConexaoFiscal().isOpen());
    delete DM_FISCAL;

    QTemporaryDir dbdir;
    const db::ConnectionParams p = test::freshDatabase(dbdir, "fiscal.fdb");
    writeFile(QDir(m_dir->path()).filePath("EXPORTACAO.INI"), ("[SERVIDOR]\r\nDATABASE=" + p.database + "\r\n").toUtf8());
    DM_FISCAL = new TDM_FISCAL;
    QVERIFY(DM_FISCAL->DataModuleCreate());
    QVERIFY(DM_FISCAL->qConexaoFiscal().isOpen());
    delete DM_FISCAL;

    writeFile(QDir(m_dir->path()).filePath("EXPORTACAO.INI"), "[SERVIDOR]\r\nDATABASE=/nada/fiscal.fdb\r\n");
    DM_FISCAL = new TDM_FISCAL;
    QVERIFY(!DM_FISCAL->DataModuleCreate());
    QCOMPARE(script.records().size(), 1);
    QCOMPARE(script.records().at(0).caption, QString("Error Interno"));
}

void TestStartup::secondCopyRaisesTheFirst()
{
    // The process id in the key keeps parallel test runs from sharing one instance.
    const QString key = QStringLiteral("tramel-test-%1").arg(QCoreApplication::applicationPid());
    app::SingleInstance first(key);
    QVERIFY(first.acquire());
    QSignalSpy raised(&first, &app::SingleInstance::raiseRequested);
    app::SingleInstance second(key);
    QVERIFY(!second.acquire());
    QVERIFY(second.requestRaise());
    // The signal can arrive during requestRaise, before wait starts; wait then times out, so the
    // count already held is accepted too.
    QVERIFY(raised.wait(3000) || raised.count() > 0);
}

// Buttons and standard dialogs speak Portuguese.
void TestStartup::standardDialogsInPortuguese()
{
    // initApplication installs the translations the two lookups below read.
    app::initApplication(*qApp);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancelar"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QString("Procurar em:"));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
