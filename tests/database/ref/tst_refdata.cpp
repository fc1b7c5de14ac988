// Compiled-in reference rows: their counts and contents, their load into a
// real embedded Firebird database, and the IBPT importer.

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "database/ref/RefData.h"

using namespace tramel::db;

namespace {

// The reference tables with the column types the application's schema uses.
const char *kDdl = R"SQL(
CREATE TABLE TB_MUNICIPIOS (CODIGO_MUNIC VARCHAR(7) NOT NULL PRIMARY KEY, UF VARCHAR(2), NOME VARCHAR(35),
  DDD VARCHAR(2), POPULACAO INTEGER, DISTANCIA INTEGER, REGIAO VARCHAR(50));
CREATE TABLE TB_CFOP (CFCOD INTEGER NOT NULL PRIMARY KEY, CFNOME VARCHAR(500));
CREATE TABLE TB_CST (COD_CST VARCHAR(3) NOT NULL PRIMARY KEY, DESC_CST VARCHAR(255));
CREATE TABLE TB_CSOSN (COD_CSOSN VARCHAR(3) NOT NULL PRIMARY KEY, DESC_CSOSN VARCHAR(255));
CREATE TABLE TB_SIT_TRIBUTARIA (COD_SIT VARCHAR(3) NOT NULL PRIMARY KEY, DESCRICAO VARCHAR(255));
CREATE TABLE TB_SIT_IPI (COD_SIT VARCHAR(3) NOT NULL PRIMARY KEY, DESCRICAO VARCHAR(255));
CREATE TABLE TB_SIT_COFINS (COD_SIT VARCHAR(3) NOT NULL PRIMARY KEY, DESCRICAO VARCHAR(255));
CREATE TABLE TB_ORIGEM_PRODUTO (ID_ORIGEM_PRODUTO INTEGER NOT NULL PRIMARY KEY, CODIGO INTEGER,
  DESCRICAO VARCHAR(255));
CREATE TABLE TB_ALIQ_IBPT (ID_NCM INTEGER NOT NULL PRIMARY KEY, NCM VARCHAR(20) NOT NULL, DESCRICAO VARCHAR(500),
  DT_VIG_INI DATE, DT_VIG_FIN DATE, EXTIPI VARCHAR(20), ALIQNAC FLOAT, ALIQIMP FLOAT, ALIQEST FLOAT,
  ALIQMUN FLOAT, TABELA CHAR(1), TIPO CHAR(1), CHAVE VARCHAR(10), FONTE VARCHAR(1000), VERSAO VARCHAR(10));
COMMIT;
)SQL";

// Runs one statement with positional binds and returns the first column of the first row. An
// invalid QVariant comes back when prepare fails, exec fails or no row exists, so callers cannot
// tell an SQL error from an empty result, and toInt() on it gives 0.
QVariant scalar(QSqlDatabase db, const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        return {};
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

} // namespace

// The tests share one temporary directory and one template database file built once. m_db holds a
// single open connection at a time, and each test that needs a database replaces it with a fresh
// copy of the template.
class TestRefData : public QObject
{
    Q_OBJECT

private:
    // Holds the template, every database copy and the CSV files; all of it is deleted when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    // The current connection, replaced by freshDatabase and released by closeDatabase.
    QSqlDatabase m_db;
    // Grows by one for each copy, so each file and connection name is unique: the first copy is
    // ref1.fdb, opened as connection "ref1".
    int m_serial = 0;

    // Path of the empty database with the reference tables that freshDatabase copies.
    QString m_template;

    // Builds, once, an empty database with the reference tables; every test
    // database is a copy of that file (running the DDL each time costs seconds).
    bool createTemplate()
    {
        m_template = m_dir.filePath(QStringLiteral("template.fdb"));
        QProcess isql;
        // isql-fb runs in quiet mode and reads its whole script from standard input.
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
        if (!isql.waitForStarted()) {
            qWarning("isql-fb not found");
            return false;
        }
        // The template is created with UTF8 as its default character set. The DDL that follows
        // then creates the tables and commits them.
        const QString script = QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD 'masterkey' "
                                              "DEFAULT CHARACTER SET UTF8;\n")
                                   .arg(m_template)
            + QString::fromLatin1(kDdl);
        isql.write(script.toUtf8());
        // Closing the write channel gives isql end of input, so it can finish instead of waiting
        // for more commands.
        isql.closeWriteChannel();
        // The template counts as built only when isql exits within 60 seconds with code 0 and the
        // file exists. Otherwise isql's error output is logged.
        if (!isql.waitForFinished(60000) || isql.exitCode() != 0 || !QFile::exists(m_template)) {
            qWarning("isql-fb: %s", isql.readAllStandardError().constData());
            return false;
        }
        return true;
    }

    // A new empty database with the reference tables, opened as m_db.
    bool freshDatabase()
    {
        // The previous connection is removed first, so at most one named connection exists at a
        // time.
        closeDatabase();
        // m_serial is advanced before use, so the file name and the connection name below share
        // the same number.
        const QString path = m_dir.filePath(QStringLiteral("ref%1.fdb").arg(++m_serial));
        // QFile::copy does not overwrite an existing file, and the unique serial keeps each target
        // name new.
        if (!QFile::copy(m_template, path))
            return false;
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("ref%1").arg(m_serial));
        m_db.setDatabaseName(path);
        m_db.setUserName(QStringLiteral("SYSDBA"));
        m_db.setPassword(QStringLiteral("masterkey"));
        // UTF8 as the client character set lets accented names such as São Paulo compare exactly
        // with the expected strings.
        m_db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        if (!m_db.open()) {
            qWarning("%s", qPrintable(m_db.lastError().text()));
            return false;
        }
        return true;
    }

    void closeDatabase()
    {
        // If no connection is held, as before the first freshDatabase or after a second call,
        // there is nothing to release.
        if (!m_db.isValid())
            return;
        const QString name = m_db.connectionName();
        m_db.close();
        // The member handle is dropped before removeDatabase, so no handle still refers to the
        // connection being removed.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }

    bool writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(name));
        // Succeeds only when the file opens and every byte is written. QFile in write-only mode
        // truncates any earlier file of that name, so tests can reuse a name.
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Without the template, every test that needs a database would fail, so setup stops here.
        QVERIFY(createTemplate());
    }
    // Releases whichever connection the last test left open.
    void cleanupTestCase() { closeDatabase(); }

    void compiledCounts()
    {
        // Reads only the compiled-in data and needs no database.
        const QMap<QString, int> counts = referenceRowCounts();
        // The IBGE territorial division in force: 5,571 municipalities
        // (Boa Esperança do Norte, MT, included).
        QCOMPARE(counts.value(QStringLiteral("TB_MUNICIPIOS")), 5571);
        QCOMPARE(counts.value(QStringLiteral("TB_CST")), 15);
        QCOMPARE(counts.value(QStringLiteral("TB_CSOSN")), 10);
        QCOMPARE(counts.value(QStringLiteral("TB_SIT_IPI")), 14);
        QCOMPARE(counts.value(QStringLiteral("TB_SIT_TRIBUTARIA")), 33);
        QCOMPARE(counts.value(QStringLiteral("TB_SIT_COFINS")), 33);
        QCOMPARE(counts.value(QStringLiteral("TB_ORIGEM_PRODUTO")), 9);
        QVERIFY2(counts.value(QStringLiteral("TB_CFOP")) > 500, "CFOP table looks truncated");
        // IBPT rates are not compiled in; that table is filled only by the CSV importer.
        QVERIFY(!counts.contains(QStringLiteral("TB_ALIQ_IBPT")));
    }

    void loadIntoFirebird()
    {
        QVERIFY(freshDatabase());
        QString error;
        // The tables are empty copies from the template, so every compiled-in row must insert
        // without conflict.
        QVERIFY2(loadReferenceData(m_db, &error), qPrintable(error));

        // Every compiled-in row reached its table.
        const QMap<QString, int> counts = referenceRowCounts();
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            QCOMPARE(scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM ") + it.key()).toInt(), it.value());

        // All rows must together span exactly 27 distinct UF values.
        QCOMPARE(scalar(m_db, QStringLiteral("SELECT COUNT(DISTINCT UF) FROM TB_MUNICIPIOS")).toInt(), 27);
        // Every municipality code must be exactly seven characters long.
        QCOMPARE(scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM TB_MUNICIPIOS "
                                             "WHERE CHAR_LENGTH(CODIGO_MUNIC) <> 7"))
                     .toInt(),
                 0);
    }

    void knownRows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("key");
        QTest::addColumn<QString>("expected");

        // UF, name and area code are joined with '|', and COALESCE turns a null DDD into an empty
        // last field. For example, São Paulo compares as "SP|São Paulo|".
        const QString munic = QStringLiteral("SELECT UF || '|' || NOME || '|' || COALESCE(DDD, '') "
                                             "FROM TB_MUNICIPIOS WHERE CODIGO_MUNIC = ?");
        QTest::newRow("São Paulo") << munic << QVariant(QStringLiteral("3550308"))
                                   << QStringLiteral("SP|São Paulo|");
        QTest::newRow("Salvador") << munic << QVariant(QStringLiteral("2927408")) << QStringLiteral("BA|Salvador|");
        QTest::newRow("Brasília, single area code") << munic << QVariant(QStringLiteral("5300108"))
                                                    << QStringLiteral("DF|Brasília|61");
        // Apostrophes in names must survive loading, both with and without an area code.
        QTest::newRow("apostrophe") << munic << QVariant(QStringLiteral("2910057"))
                                    << QStringLiteral("BA|Dias d'Ávila|");
        QTest::newRow("apostrophe, area code") << munic << QVariant(QStringLiteral("1100015"))
                                               << QStringLiteral("RO|Alta Floresta D'Oeste|69");
        QTest::newRow("newest municipality") << munic << QVariant(QStringLiteral("5101837"))
                                             << QStringLiteral("MT|Boa Esperança do Norte|");
        QTest::newRow("longest name") << munic << QVariant(QStringLiteral("5105507"))
                                      << QStringLiteral("MT|Vila Bela da Santíssima Trindade|");
        QTest::newRow("CFOP 5101") << QStringLiteral("SELECT CFNOME FROM TB_CFOP WHERE CFCOD = ?")
                                   << QVariant(5101) << QStringLiteral("Venda de produção do estabelecimento");
        // MAX over no rows gives NULL, which COALESCE turns into '-'. An absent code therefore
        // compares as "-" instead of as an invalid value.
        QTest::newRow("CFOP heading absent")
            << QStringLiteral("SELECT COALESCE(MAX(CFNOME), '-') FROM TB_CFOP WHERE CFCOD = ?") << QVariant(5100)
            << QStringLiteral("-");
        QTest::newRow("CST 00, default of a product")
            << QStringLiteral("SELECT DESC_CST FROM TB_CST WHERE COD_CST = ?") << QVariant(QStringLiteral("00"))
            << QStringLiteral("Tributada integralmente");
        QTest::newRow("CSOSN 500, default of a product")
            << QStringLiteral("SELECT DESC_CSOSN FROM TB_CSOSN WHERE COD_CSOSN = ?")
            << QVariant(QStringLiteral("500"))
            << QStringLiteral("ICMS cobrado anteriormente por substituição tributária (substituído) ou por "
                              "antecipação");
        QTest::newRow("PIS 007, default of a product")
            << QStringLiteral("SELECT DESCRICAO FROM TB_SIT_TRIBUTARIA WHERE COD_SIT = ?")
            << QVariant(QStringLiteral("007")) << QStringLiteral("Operação Isenta da Contribuição");
        QTest::newRow("COFINS 007, default of a product")
            << QStringLiteral("SELECT DESCRICAO FROM TB_SIT_COFINS WHERE COD_SIT = ?")
            << QVariant(QStringLiteral("007")) << QStringLiteral("Operação Isenta da Contribuição");
        QTest::newRow("IPI 049, default of a product")
            << QStringLiteral("SELECT DESCRICAO FROM TB_SIT_IPI WHERE COD_SIT = ?") << QVariant(QStringLiteral("049"))
            << QStringLiteral("Outras entradas");
        // Looked up by table key 1, whose CODIGO is 0; the next row looks up by CODIGO instead.
        QTest::newRow("origin key 1, default of a product")
            << QStringLiteral("SELECT CODIGO || '|' || DESCRICAO FROM TB_ORIGEM_PRODUTO WHERE ID_ORIGEM_PRODUTO = ?")
            << QVariant(1) << QStringLiteral("0|Nacional, exceto as indicadas nos códigos 3, 4, 5 e 8");
        QTest::newRow("origin 8")
            << QStringLiteral("SELECT DESCRICAO FROM TB_ORIGEM_PRODUTO WHERE CODIGO = ?") << QVariant(8)
            << QStringLiteral("Nacional, mercadoria ou bem com Conteúdo de Importação superior a 70%");
    }

    void knownRows()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, key);
        QFETCH(QString, expected);
        // One loaded database serves all rows.
        if (!m_db.isValid() || scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM TB_CST")).toInt() == 0) {
            QVERIFY(freshDatabase());
            QString error;
            QVERIFY2(loadReferenceData(m_db, &error), qPrintable(error));
        }
        // The key is bound as the single positional parameter, whether it is a string or an
        // integer.
        QCOMPARE(scalar(m_db, sql, {key}).toString(), expected);
    }

    void failedLoadRollsBack()
    {
        QVERIFY(freshDatabase());
        // A row already in a later table makes the load fail part-way.
        QSqlQuery q(m_db);
        // The row is committed before the load starts, so a clash with it can only fail the load,
        // not be undone with it.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO TB_SIT_COFINS (COD_SIT, DESCRICAO) VALUES ('099', 'x')")));
        QString error;
        QVERIFY(!loadReferenceData(m_db, &error));
        // The error message must name the table where the load stopped.
        QVERIFY(error.contains(QStringLiteral("TB_SIT_COFINS")));
        // Tables loaded before the failure end up empty again, so the whole load was rolled back,
        // while the pre-inserted COFINS row stays.
        QCOMPARE(scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM TB_MUNICIPIOS")).toInt(), 0);
        QCOMPARE(scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM TB_CFOP")).toInt(), 0);
        QCOMPARE(scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM TB_SIT_COFINS")).toInt(), 1);
        // The connection is usable again afterwards.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM TB_SIT_COFINS")));
        QVERIFY2(loadReferenceData(m_db, &error), qPrintable(error));
    }

    void ibptImport_data()
    {
        // Each row gives the same three records in a different file form. The importer has to
        // detect the encoding and whether a header is present.
        QTest::addColumn<QByteArray>("file");
        // The text has a header line, CRLF line ends, dot decimals in the first record and comma
        // decimals in the second, and a quoted description holding a semicolon.
        const QString text = QStringLiteral(
            "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;"
            "vigenciafim;chave;versao;fonte\r\n"
            "52083200;;0;Tecidos de algodão, tintos;13.45;17.95;18.00;0.00;01/01/2025;30/06/2025;A1B2C3;25.1.A;"
            "IBPT - tabela 25.1.A\r\n"
            "52083200;01;0;Tecidos de algodão, ex 01;10,5;15,25;18;0;01/01/2025;30/06/2025;A1B2C3;25.1.A;IBPT\r\n"
            "0107;;1;\"Serviços de confecção; sob encomenda\";16.0;16.0;0;2.5;01/01/2025;30/06/2025;A1B2C3;25.1.A;"
            "IBPT\r\n");
        QTest::newRow("UTF-8") << text.toUtf8();
        QTest::newRow("Latin-1") << text.toLatin1();
        // section from 1 drops the header line and remove strips every CR, leaving LF-only data
        // with no header.
        QTest::newRow("no header, LF") << text.section(QLatin1Char('\n'), 1).remove(QLatin1Char('\r')).toUtf8();
    }

    void ibptImport()
    {
        QFETCH(QByteArray, file);
        QVERIFY(freshDatabase());
        QVERIFY(writeFile(QStringLiteral("ibpt.csv"), file));
        int rows = -1;
        QString error;
        QVERIFY2(importIbptCsv(m_db, m_dir.filePath(QStringLiteral("ibpt.csv")), &rows, &error), qPrintable(error));
        // Only data lines are counted: the header, when present, is not.
        QCOMPARE(rows, 3);

        QSqlQuery q(m_db);
        QVERIFY(q.exec(QStringLiteral("SELECT ID_NCM, NCM, EXTIPI, TIPO, DESCRICAO, ALIQNAC, ALIQIMP, ALIQEST, "
                                      "ALIQMUN, DT_VIG_INI, DT_VIG_FIN, CHAVE, VERSAO, FONTE "
                                      "FROM TB_ALIQ_IBPT ORDER BY ID_NCM")));
        QVERIFY(q.next());
        // ID_NCM is numbered from 1 in file order on an empty table.
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QStringLiteral("52083200"));
        // An empty ex field is stored as NULL, not as an empty string.
        QVERIFY(q.value(2).isNull());
        // TIPO is CHAR(1), so trimming only strips any padding the driver adds.
        QCOMPARE(q.value(3).toString().trimmed(), QStringLiteral("0"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("Tecidos de algodão, tintos"));
        // The rates sit in FLOAT columns, so they are compared within 1e-4 rather than exactly.
        QVERIFY(qAbs(q.value(5).toDouble() - 13.45) < 1e-4);
        QVERIFY(qAbs(q.value(6).toDouble() - 17.95) < 1e-4);
        QVERIFY(qAbs(q.value(7).toDouble() - 18.0) < 1e-4);
        QCOMPARE(q.value(8).toDouble(), 0.0);
        // Dates are read as day/month/year.
        QCOMPARE(q.value(9).toDate(), QDate(2025, 1, 1));
        QCOMPARE(q.value(10).toDate(), QDate(2025, 6, 30));
        QCOMPARE(q.value(11).toString(), QStringLiteral("A1B2C3"));
        QCOMPARE(q.value(12).toString(), QStringLiteral("25.1.A"));
        QCOMPARE(q.value(13).toString(), QStringLiteral("IBPT - tabela 25.1.A"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        QCOMPARE(q.value(2).toString(), QStringLiteral("01"));
        QVERIFY(qAbs(q.value(5).toDouble() - 10.5) < 1e-4); // decimal comma
        QVERIFY(qAbs(q.value(6).toDouble() - 15.25) < 1e-4);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 3);
        QCOMPARE(q.value(1).toString(), QStringLiteral("0107"));
        // The quoted field keeps its semicolon instead of being split there.
        QCOMPARE(q.value(4).toString(), QStringLiteral("Serviços de confecção; sob encomenda"));
        QVERIFY(!q.next());
    }

    // A new table version replaces the rows; a code published again keeps its
    // key (products point at it), a new code gets a new one.
    void ibptReimport()
    {
        QVERIFY(freshDatabase());
        // The first version numbers its three codes 1, 2 and 3. The second keeps only 52083900,
        // with new values, and adds 60063200.
        QVERIFY(writeFile(QStringLiteral("v1.csv"), "52083200;;0;Tecido A;1;2;3;4;01/01/2025;30/06/2025;K;1;F\n"
                                                    "52083300;;0;Tecido B;1;2;3;4;01/01/2025;30/06/2025;K;1;F\n"
                                                    "52083900;;0;Tecido C;1;2;3;4;01/01/2025;30/06/2025;K;1;F\n"));
        QVERIFY(writeFile(QStringLiteral("v2.csv"), "52083900;;0;Tecido C novo;5;6;7;8;01/07/2025;31/12/2025;K;2;F\n"
                                                    "60063200;;0;Malha;1;2;3;4;01/07/2025;31/12/2025;K;2;F\n"));
        int rows = 0;
        QString error;
        QVERIFY2(importIbptCsv(m_db, m_dir.filePath(QStringLiteral("v1.csv")), &rows, &error), qPrintable(error));
        QVERIFY2(importIbptCsv(m_db, m_dir.filePath(QStringLiteral("v2.csv")), &rows, &error), qPrintable(error));
        // rows reports the count of the last import only.
        QCOMPARE(rows, 2);
        // Codes absent from the new version are deleted.
        QCOMPARE(scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM TB_ALIQ_IBPT")).toInt(), 2);
        // The republished code keeps key 3 even though its description and rates changed.
        QCOMPARE(scalar(m_db, QStringLiteral("SELECT ID_NCM FROM TB_ALIQ_IBPT WHERE NCM = '52083900'")).toInt(), 3);
        QCOMPARE(scalar(m_db, QStringLiteral("SELECT DESCRICAO FROM TB_ALIQ_IBPT WHERE ID_NCM = 3")).toString(),
                 QStringLiteral("Tecido C novo"));
        // The new code gets 4 rather than reusing the freed keys 1 or 2.
        QCOMPARE(scalar(m_db, QStringLiteral("SELECT ID_NCM FROM TB_ALIQ_IBPT WHERE NCM = '60063200'")).toInt(), 4);
    }

    void ibptRejectsBadFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        // The first line is valid and the second has too few fields, so the error must point at
        // "linha 2".
        QTest::newRow("short line") << QByteArray("52083200;;0;Tecido;1;2;3;4;01/01/2025;30/06/2025;K;1;F\n"
                                                  "52083300;;0;Tecido\n")
                                    << QStringLiteral("linha 2");
        QTest::newRow("bad rate") << QByteArray("52083200;;0;Tecido;abc;2;3;4;01/01/2025;30/06/2025;K;1;F\n")
                                  << QStringLiteral("linha 1");
        // 31/02 is not a real date, so the line is rejected even though its format matches.
        QTest::newRow("bad date") << QByteArray("52083200;;0;Tecido;1;2;3;4;31/02/2025;30/06/2025;K;1;F\n")
                                  << QStringLiteral("linha 1");
        // The CHAVE value exceeds the column's VARCHAR(10), and the error is expected to name the
        // line's NCM.
        QTest::newRow("too long for the column")
            << QByteArray("52083200;;0;Tecido;1;2;3;4;01/01/2025;30/06/2025;CHAVE-LONGA-DEMAIS;1;F\n")
            << QStringLiteral("52083200");
        // A header-only file has no data lines. With an empty expected message, contains() always
        // holds, so only the failure and the unchanged table are checked.
        QTest::newRow("empty") << QByteArray("codigo;ex;tipo\n") << QString();
    }

    // A bad file leaves the table as it was.
    void ibptRejectsBadFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QVERIFY(freshDatabase());
        QVERIFY(writeFile(QStringLiteral("ok.csv"), "01012100;;0;Cavalos;1;2;3;4;01/01/2025;30/06/2025;K;1;F\n"));
        QVERIFY(writeFile(QStringLiteral("bad.csv"), file));
        int rows = 0;
        QString error;
        // The good import sets up a one-row table that the failed import must leave untouched.
        QVERIFY2(importIbptCsv(m_db, m_dir.filePath(QStringLiteral("ok.csv")), &rows, &error), qPrintable(error));
        QVERIFY(!importIbptCsv(m_db, m_dir.filePath(QStringLiteral("bad.csv")), &rows, &error));
        // rows is reset to 0 on failure rather than keeping the count from the earlier import.
        QCOMPARE(rows, 0);
        QVERIFY2(error.contains(message), qPrintable(error));
        QCOMPARE(scalar(m_db, QStringLiteral("SELECT NCM FROM TB_ALIQ_IBPT")).toString(), QStringLiteral("01012100"));
        // Both the surviving NCM and the count of 1 show the bad file neither added rows nor
        // removed the old one.
        QCOMPARE(scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM TB_ALIQ_IBPT")).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRefData)
#include "tst_refdata.moc"
