/*
 * Opens the data module once on a fresh database named in a temporary PAF_ECF.INI, then checks its
 * reference datasets, its dynamic-query helpers and that the operators dataset writes only its own
 * table. All three tests share one connection and database, so rows one writes are seen by those
 * after it, and QtTest runs them in declaration order.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/config/Settings.h"
#include "data/uDM.h"
#include "platform/ui/Messages.h"
#include "tests/support/TestDb.h"

using namespace tramel;

// The data module's own chains over a new database.
class TestDM : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void referenceChains();
    void dinamicaAndKeys();
    void operatorsChainWritesOnlyItsTable();

private:
    // m_cfg holds the INI and m_db the database file; both are removed with the test object, after
    // cleanupTestCase has deleted DM.
    QTemporaryDir m_cfg, m_db;
};

void TestDM::initTestCase()
{
    config::setConfigDir(m_cfg.path());
    const db::ConnectionParams p = test::freshDatabase(m_db);
    QFile f(QDir(m_cfg.path()).filePath("PAF_ECF.INI"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(("[SERVIDOR]\r\nDADOS=" + p.database + "\r\n").toUtf8());
    f.close();
    DM = new TDM;
    QVERIFY(DM->DataModuleCreate());
    // Nothing is opened when the module is created.
    QVERIFY(!DM->cdsMunicipio->active());
    // Datasets stay closed until a caller opens them.
    QVERIFY(!DM->cdsUsuario->active());
}

void TestDM::cleanupTestCase()
{
    delete DM;
    config::setConfigDir(QString());
}

void TestDM::referenceChains()
{
    auto *cfop = DM->cdsCfop;
    QVERIFY(cfop->open());
    // Rows store the bare code 5101, while CFNOME shows it as "5101-" followed by the nature.
    QVERIFY(cfop->locate("CFCOD", 5101));
    QCOMPARE(cfop->fieldByName("CFCOD").asInteger(), 5101);          // the code alone is what rows store
    QVERIFY(cfop->fieldByName("CFNOME").asString().startsWith("5101-"));  // the list shows code-nature
    auto *cidades = DM->cdsPesquisaCidade;
    cidades->paramByName("UF").setValue("BA");
    QVERIFY(cidades->open());
    // The BA parameter limits the list to that state, which has more than 400 municipalities in
    // the reference data.
    QVERIFY(cidades->recordCount() > 400);
    QVERIFY(cidades->locate("CODIGO_MUNIC", "2910057"));   // Dias d'Ávila
    QVERIFY(cidades->fieldByName("NOME").asString().contains("vila"));
    QCOMPARE(cidades->fieldByName("UF").asString(), QString("BA"));
    QVERIFY(DM->cdsSitTributaria->open());
    const QString sit = DM->cdsSitTributaria->fieldByName("SIT_TRIBUTARIA").asString();
    // SIT_TRIBUTARIA is built as code, " - ", then description.
    QCOMPARE(sit, DM->cdsSitTributaria->fieldByName("COD_SIT").asString() + " - "
                      + DM->cdsSitTributaria->fieldByName("DESCRICAO").asString());
    for (auto *cds : {DM->cdsCST, DM->cdsCSOSN, DM->cdsSitIPI, DM->cdsSitCofins, DM->cdsOrigemProduto, DM->cdsNCM})
        QVERIFY(cds->open());
    QCOMPARE(DM->cdsCST->fieldByName("COD_CST").displayLabel(), QString("Cód. CST"));
    QVERIFY(!DM->cdsOrigemProduto->isEmpty());
    QVERIFY(DM->findDataSet("cdsCfop") == DM->cdsCfop);
    // findDataSet looks up by object name; a name with no dataset gives null.
    QVERIFY(!DM->findDataSet("qCfop"));
}

void TestDM::dinamicaAndKeys()
{
    // An empty table gives key 1; values are bound, quotes and all.
    QCOMPARE(DM->ProximaChave("SELECT MAX(ID_GRUPO_EMPRESA) FROM TB_GRUPO_EMPRESA"), 1);
    // Both values are bound parameters, so the quote and semicolon are stored as plain text, as
    // the read below shows.
    QVERIFY(DM->ExecutaDinamica("INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO) VALUES (:ID, :NOME)",
                                {7, "D'AVILA; DROP TABLE X"}));
    // ProximaChave returns the query's MAX plus one: 7 gives 8, while the empty table above gave
    // 1.
    QCOMPARE(DM->ProximaChave("SELECT MAX(ID_GRUPO_EMPRESA) FROM TB_GRUPO_EMPRESA"), 8);
    QVERIFY(DM->AbreDinamica("SELECT NOME_DO_GRUPO FROM TB_GRUPO_EMPRESA WHERE ID_GRUPO_EMPRESA = :ID", {7}));
    QCOMPARE(DM->cdsDinamica->field(0).asString(), QString("D'AVILA; DROP TABLE X"));
    // A statement the database refuses shows the error box and returns false.
    ui::MessageScript script;
    // A refused statement yields false and exactly one error box.
    QVERIFY(!DM->AbreDinamica("SELECT NADA FROM TB_NENHUMA"));
    QCOMPARE(script.records().size(), 1);
    QCOMPARE(script.records().at(0).icon, ui::Icon::Error);
}

void TestDM::operatorsChainWritesOnlyItsTable()
{
    auto *u = DM->cdsUsuario;
    QVERIFY(u->open());
    QVERIFY(u->append());
    u->fieldByName("ID_USUARIO").setValue(1);
    u->fieldByName("ID_LOJA").setValue(1);
    u->fieldByName("NOME_USUARIO").setValue("ANA");
    // R_SOCIAL comes from the joined store table; setting it must not reach TB_LOJAS when the user
    // row is saved.
    u->fieldByName("R_SOCIAL").setValue("NÃO GRAVAR");   // joined display column
    QVERIFY(u->post());
    // applyUpdates must report 0 here for the insert to count as written.
    QCOMPARE(u->applyUpdates(0), 0);
    QCOMPARE(test::scalar(DM->conexao(), "SELECT NOME_USUARIO FROM TB_USUARIO WHERE ID_USUARIO = 1").toString(), QString("ANA"));
    QCOMPARE(test::scalar(DM->conexao(), "SELECT R_SOCIAL FROM TB_LOJAS WHERE ID_LOJA = 1").toString(), QString(test::kTestStore));
    QVERIFY(u->refresh());
    // refresh reads the row again through the join, so R_SOCIAL shows the store's stored name
    // rather than the value set before posting.
    QCOMPARE(u->fieldByName("R_SOCIAL").asString(), QString(test::kTestStore));   // re-read through the join
}

QTEST_MAIN(TestDM)
#include "tst_dm.moc"
