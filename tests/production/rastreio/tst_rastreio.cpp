// The record of what consumed what (kept through saves, alterations and
// deletions, filled by the upgrade, exact with two seats), the trace of a
// yarn note both ways against figures worked out by hand, the monthly
// yields with their usual range, and the two windows driven as a user does
// down to their print, PDF and chart.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtTest>

#include <memory>
#include <thread>

#include "data/uDM.h"
#include "database/Database.h"
#include "platform/config/Settings.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "production/Rastreio.h"
#include "production/RelRastreio.h"
#include "production/Rendimento.h"
#include "production/SaldoFios.h"
#include "production/janelas/uRastreio.h"
#include "production/janelas/uRendimento.h"
#include "tests/production/FixtureFios.h"
#include "tests/support/FbServer.h"
#include "tests/support/Teclado.h"
#include "tests/support/TestDb.h"

using namespace tramel;
using namespace tramel::production;

namespace {

// Each test slot gets its own config folder and database in init(), with the yarn fixture loaded,
// and drops them in cleanup(). The slots call the production functions through the data module's
// connection and read the results back through a second connection named "verifica". registro()
// and registroFecha() read TB_CONSUMO_FIO, the rows that say how many kilograms each knitting item
// took from each yarn item. cadeia() loads the dyeing chain that the trace tests and the trace
// window need, and meses() loads the six months that the yield tests read.
Decimal kg(const char *s) { return Decimal::fromString(QString::fromLatin1(s)); }

// An item of knitting (or break) note `remessa` of article `artigo` drawing
// `quant` kg of yarn pair (producao, materia).
ItemRemessa item(qint64 remessa, qint64 artigo, qint64 producao, qint64 materia, const char *quant)
{
    ItemRemessa i;
    i.idRemessa = remessa;
    i.idArtigo = artigo;
    i.quantFaturado = kg(quant);
    // Client 100 and mill 10 are fixed so that every item matches the client that the trace window
    // types in and the mill that the yield filter selects.
    i.idCliente = 100;
    i.idFornecedor = 10;
    i.idFornMalharia = 10;
    i.idMateria = materia;
    i.idProducao = producao;
    i.qtRolos = 1;
    return i;
}

// The record as "knitting item:yarn item=kg" lines, in key order.
QStringList registro(QSqlDatabase db)
{
    QStringList r;
    QSqlQuery q(db);
    // Sorting by knitting item and then yarn item makes the list comparable to a literal, and
    // rescaling to three places makes a stored 80 read "80.000".
    q.exec("SELECT ID_ITEM_REMESSA, ID_ITEM_PRODUCAO, QUANT FROM TB_CONSUMO_FIO ORDER BY 1, 2");
    while (q.next())
        r << QStringLiteral("%1:%2=%3").arg(q.value(0).toLongLong()).arg(q.value(1).toLongLong())
                 .arg(Decimal::fromString(q.value(2).toString()).rescaled(3).toString());
    return r;
}

// Every knitting item's rows add up to its kilograms, every yarn item's to
// what it gave; the first failure, or empty.
QString registroFecha(QSqlDatabase db)
{
    QSqlQuery q(db);
    // Only knitting items tied to a yarn note are checked, so the bare items that meses() inserts
    // are ignored. COALESCE turns an item with no rows into a sum of 0, so such an item fails
    // unless its kilograms are zero.
    q.exec("SELECT IR.ID_ITEM_REMESSA FROM TB_ITEM_REMESSA_PRODUCAO IR WHERE IR.ID_PRODUCAO IS NOT NULL"
           " AND IR.QUANT_FATURADO <> (SELECT COALESCE(SUM(CF.QUANT), 0) FROM TB_CONSUMO_FIO CF"
           " WHERE CF.ID_ITEM_REMESSA = IR.ID_ITEM_REMESSA)");
    if (q.next())
        return QStringLiteral("knitting item %1 does not add up").arg(q.value(0).toLongLong());
    // Every yarn item is checked, including unused ones, so a yarn item with no rows must show a
    // QUANT_PROD of zero.
    q.exec("SELECT IP.ID_ITEM_PRODUCAO FROM TB_ITEM_PRODUCAO IP WHERE IP.QUANT_PROD <>"
           " (SELECT COALESCE(SUM(CF.QUANT), 0) FROM TB_CONSUMO_FIO CF WHERE CF.ID_ITEM_PRODUCAO = IP.ID_ITEM_PRODUCAO)");
    if (q.next())
        return QStringLiteral("yarn item %1 does not add up").arg(q.value(0).toLongLong());
    return {};
}

// Returns the ocorrencia-th node (counting from 0) of the given type whose text starts with
// inicio, or null if there are fewer matches. The counter is decremented only when type and text
// already match, because && stops early. The pointer points into nos and is valid only while that
// list lives.
const NoRastreio *no(const QList<NoRastreio> &nos, TipoNo tipo, const QString &inicio, int ocorrencia = 0)
{
    for (const NoRastreio &n : nos)
        if (n.tipo == tipo && n.texto.startsWith(inicio) && ocorrencia-- == 0)
            return &n;
    return nullptr;
}

// The chain of the trace: yarn note 1 (item 1, yarn 1, 100 kg; item 2, yarn
// 2, 20 kg) split across knitting note 1 (article 2: 60 kg of yarn 1),
// knitting note 3 (article 1: 25 kg of yarn 1 and 5 kg of yarn 2) and break
// note 2 (5 kg of yarn 1); three programmings: 1 and 2 (lot 1) of note 1,
// article 2, 40 and 15 kg; 3 (lot 2) of note 3, article 1, 30 kg. Dyeing
// invoice 1 receives 40 kg of programmed item 1 and 20 of item 3 and
// returns 57 kg; invoice 2 receives the 15 kg of item 2 and has no return
// note yet.
const QStringList kCadeia = {
    "INSERT INTO TB_REMESSA_PRODUCAO (ID_REMESSA, ID_FOR_REMESSA, ID_CLIENTE, ID_FORN_TINT, NR_NOTA_FISCAL, NR_NF_REMESSA,"
    " NF_QUEBRA, STATUS) VALUES (3, 10, 100, 20, 904, 905, 'N', 'A')",
    "INSERT INTO TB_CORES (ID_CORES, CODIGO, DESCRICAO) VALUES (1, '10', 'AZUL')",
    "INSERT INTO TB_LOTE (ID_LOTE) VALUES (1)",
    "INSERT INTO TB_LOTE (ID_LOTE) VALUES (2)",
    "INSERT INTO TB_PRG_TINTURARIA (ID_PRG_TINTURARIA, ID_FOR_TINTURARIA, ID_CLIENTE, STATUS, NR_NOTA, NR_NOTA_REMESSA,"
    " ID_REMESSA, ID_LOTE) VALUES (1, 20, 100, 'F', 901, 902, 1, 1)",
    "INSERT INTO TB_PRG_TINTURARIA (ID_PRG_TINTURARIA, ID_FOR_TINTURARIA, ID_CLIENTE, STATUS, NR_NOTA, NR_NOTA_REMESSA,"
    " ID_REMESSA, ID_LOTE) VALUES (2, 20, 100, 'F', 901, 902, 1, 1)",
    "INSERT INTO TB_PRG_TINTURARIA (ID_PRG_TINTURARIA, ID_FOR_TINTURARIA, ID_CLIENTE, STATUS, NR_NOTA, NR_NOTA_REMESSA,"
    " ID_REMESSA, ID_LOTE) VALUES (3, 20, 100, 'F', 904, 905, 3, 2)",
    "INSERT INTO TB_ITEM_PRG (ID_ITEM_PRG, ID_PRG_TINTURARIA, ID_ARTIGO, ID_CLIENTE, ID_LOTE, ID_CORES, QUANT, PESO)"
    " VALUES (1, 1, 2, 100, 1, 1, 4, 40)",
    "INSERT INTO TB_ITEM_PRG (ID_ITEM_PRG, ID_PRG_TINTURARIA, ID_ARTIGO, ID_CLIENTE, ID_LOTE, ID_CORES, QUANT, PESO)"
    " VALUES (2, 2, 2, 100, 1, 1, 2, 15)",
    "INSERT INTO TB_ITEM_PRG (ID_ITEM_PRG, ID_PRG_TINTURARIA, ID_ARTIGO, ID_CLIENTE, ID_LOTE, ID_CORES, QUANT, PESO)"
    " VALUES (3, 3, 1, 100, 2, 1, 3, 30)",
    "INSERT INTO TB_TINGIMENTO (ID_TINGIMENTO, ID_FOR_TINGIMENTO, ID_FORN_TINT, ID_CLIENTE, NR_NOTA_FISCAL, DT_EMISSAO)"
    " VALUES (1, 20, 20, 100, 7001, '2026-03-10')",
    "INSERT INTO TB_TINGIMENTO (ID_TINGIMENTO, ID_FOR_TINGIMENTO, ID_FORN_TINT, ID_CLIENTE, NR_NOTA_FISCAL, DT_EMISSAO)"
    " VALUES (2, 20, 20, 100, 7002, '2026-03-20')",
    "INSERT INTO TB_ITEM_TINGIMENTO (ID_ITEM_TINGIMENTO, ID_TINGIMENTO, ID_ARTIGO, QUANT_FATURADO, ID_ITEM_PRG, ID_CORES)"
    " VALUES (1, 1, 2, 40, 1, 1)",
    "INSERT INTO TB_ITEM_TINGIMENTO (ID_ITEM_TINGIMENTO, ID_TINGIMENTO, ID_ARTIGO, QUANT_FATURADO, ID_ITEM_PRG, ID_CORES)"
    " VALUES (2, 1, 1, 20, 3, 1)",
    "INSERT INTO TB_ITEM_TINGIMENTO (ID_ITEM_TINGIMENTO, ID_TINGIMENTO, ID_ARTIGO, QUANT_FATURADO, ID_ITEM_PRG, ID_CORES)"
    " VALUES (3, 2, 2, 15, 2, 1)",
    "INSERT INTO TB_NOTA_RETORNO (ID_NOTA_RETORNO, ID_TINGIMENTO, ID_CLIENTE, QUANT, VALOR, NR_NOTA_RETORNO)"
    " VALUES (1, 1, 100, 50, 0, 8001)",
    "INSERT INTO TB_NOTA_RETORNO (ID_NOTA_RETORNO, ID_TINGIMENTO, ID_CLIENTE, QUANT, VALOR, NR_NOTA_RETORNO)"
    " VALUES (2, 1, 100, 7, 0, 8002)",
};

} // namespace

// init() and cleanup() run around every slot, so no slot sees rows written by another.
class TestRastreio : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void recordFollowsSavesAlterationsAndDeletions();
    void upgradeFillsTheRecordOfAnExistingDatabase();
    void twoSeatsKeepTheRecordExact();
    void yarnNoteTracedBothWays();
    void traceFromTheOtherDocuments();
    void usualRange_data();
    void usualRange();
    void monthlyYields();
    void traceWindowShowsPrintsAndExports();
    void yieldWindowChartEqualsTable();

private:
    // The production functions are given the data module's connection name; m_sql is a separate
    // connection to the same database, used only for checking.
    QString con() const { return TDM::connectionName(); }
    void cadeia();
    void meses();

    // The temporary folders are released in cleanup() only after the data module and the check
    // connection are gone.
    std::unique_ptr<QTemporaryDir> m_cfg, m_db;
    std::unique_ptr<ui::MessageScript> m_msgs;
    tramel::db::ConnectionParams m_params;
    QSqlDatabase m_sql;
};

void TestRastreio::init()
{
    m_cfg = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<QTemporaryDir>();
    // The config folder is set before the database and the INI file are created, so nothing reads
    // the user's real settings.
    tramel::config::setConfigDir(m_cfg->path());
    m_params = test::freshDatabase(*m_db);
    QFile f(QDir(m_cfg->path()).filePath(QStringLiteral("PAF_ECF.INI")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The INI file gets the fresh database path and user before DataModuleCreate runs below.
    f.write(("[SERVIDOR]\r\nDADOS=" + m_params.database + "\r\nUser_Name=SYSDBA\r\n").toUtf8());
    f.close();
    m_msgs = std::make_unique<ui::MessageScript>();
    DM = new TDM;
    QVERIFY(DM->DataModuleCreate());
    // A second, independently named connection reads back what the data module's connection wrote.
    m_sql = test::open(m_params, QStringLiteral("verifica"));
    QVERIFY(m_sql.isValid());
    // The later figures rely on this fixture: yarn note 1 holds item 1 (yarn 1, 100 kg) and item 2
    // (yarn 2, 20 kg), and yarn note 2 holds item 3.
    QVERIFY(tramel::test::preencheFios(m_sql));
}

void TestRastreio::cleanup()
{
    // The handle is released before removeDatabase, so Qt no longer holds the connection as in use
    // when it is removed.
    m_sql = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("verifica"));
    delete DM;
    DM = nullptr;
    m_msgs.reset();
    tramel::config::setConfigDir(QString());
    m_db.reset();
    m_cfg.reset();
}

void TestRastreio::cadeia()
{
    // A failing QVERIFY2 here returns only from cadeia(). The calling slot goes on running but is
    // already marked failed.
    for (const QString &s : kCadeia)
        QVERIFY2(test::exec(m_sql, s), qPrintable(s));
    // The items are saved through GravaItemRemessa so the record is filled the way production
    // fills it. Yarn 1 gives 60 + 25 + 5 = 90 of its 100 kg, which leaves 10 kg at the mill.
    for (const ItemRemessa &i : {item(1, 2, 1, 1, "60"), item(3, 1, 1, 1, "25"), item(3, 1, 1, 2, "5"), item(2, 2, 1, 1, "5")}) {
        const ResultadoItem r = GravaItemRemessa(con(), i);
        QVERIFY2(r.ok(), qPrintable(r.erro));
    }
}

// Yarn 1 of note 1 is two items (100 kg, then 30 kg): items fill them in
// key order, and each change re-fills the pair.
void TestRastreio::recordFollowsSavesAlterationsAndDeletions()
{
    // Yarn item 5 adds 30 kg of yarn 1 to note 1, so the pair (1, 1) now holds 130 kg, and item 1
    // is filled first.
    QVERIFY(test::exec(m_sql, "INSERT INTO TB_ITEM_PRODUCAO (ID_ITEM_PRODUCAO, ID_PRODUCAO, ID_MATERIA_PRIMA, QUANT_FATURADO,"
                              " VL_UNIT, VL_TOTAL) VALUES (5, 1, 1, 30, 10, 300)"));
    // 80 kg fits inside item 1's 100 kg, so there is a single row.
    const ResultadoItem a = GravaItemRemessa(con(), item(1, 2, 1, 1, "80"));
    QVERIFY2(a.ok(), qPrintable(a.erro));
    QCOMPARE(registro(m_sql), QStringList({QString("%1:1=80.000").arg(a.idItemRemessa)}));
    ItemRemessa b = item(1, 2, 1, 1, "40");
    // b takes the 20 kg left in item 1 and the other 20 kg from item 5.
    const ResultadoItem rb = GravaItemRemessa(con(), b);
    QVERIFY(rb.ok());
    b.idItemRemessa = rb.idItemRemessa;
    QCOMPARE(registro(m_sql), QStringList({QString("%1:1=80.000").arg(a.idItemRemessa),
                                           QString("%1:1=20.000").arg(b.idItemRemessa),
                                           QString("%1:5=20.000").arg(b.idItemRemessa)}));
    QCOMPARE(registroFecha(m_sql), QString());

    // Raising a to 89.5 re-fills the pair in key order: a takes 89.5 of item 1, and b gets the
    // 10.5 left there plus 29.5 of item 5, for 129.5 of the 130 kg.
    ItemRemessa alterado = item(1, 2, 1, 1, "89.5");
    alterado.idItemRemessa = a.idItemRemessa;
    QVERIFY(GravaItemRemessa(con(), alterado).ok());
    QCOMPARE(registro(m_sql), QStringList({QString("%1:1=89.500").arg(a.idItemRemessa),
                                           QString("%1:1=10.500").arg(b.idItemRemessa),
                                           QString("%1:5=29.500").arg(b.idItemRemessa)}));
    // the last yarn item may not go past what it invoiced: refused, nothing moves
    ItemRemessa demais = b;
    // 89.5 + 40.6 = 130.1 kg is more than the pair's 130 kg, so the save is refused.
    demais.quantFaturado = kg("40.6");
    QCOMPARE(GravaItemRemessa(con(), demais).situacao, ResultadoItem::SaldoInsuficiente);
    QCOMPARE(registroFecha(m_sql), QString());

    // Deleting a frees item 1, so all 40 kg of b are taken from it again and item 5 is left
    // untouched.
    QVERIFY(ExcluiItemRemessa(con(), a.idItemRemessa).ok());
    QCOMPARE(registro(m_sql), QStringList({QString("%1:1=40.000").arg(b.idItemRemessa)}));
    // moved to another yarn note: nothing is left on the first
    b.idProducao = 2;
    QVERIFY(GravaItemRemessa(con(), b).ok());
    QCOMPARE(registro(m_sql), QStringList({QString("%1:3=40.000").arg(b.idItemRemessa)}));
    QCOMPARE(registroFecha(m_sql), QString());
    QVERIFY(kg(qPrintable(test::scalar(m_sql, "SELECT QUANT_PROD FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = 1").toString())).isZero());
}

// A database of the schema before the record, with yarn already consumed:
// the upgrade records it in the balance procedure's order and leaves every
// balance as it was.
void TestRastreio::upgradeFillsTheRecordOfAnExistingDatabase()
{
    // This database lives in its own folder, apart from the one that init() prepared.
    QTemporaryDir dir;
    db::ConnectionParams p;
    p.database = dir.filePath("antigo.fdb");
    p.user = "SYSDBA";
    p.password = "masterkey";
    QString erro;
    QVERIFY2(db::createEmptyDatabase(p, &erro), qPrintable(erro));
    {
        QSqlDatabase d = test::open(p, "antigo");
        QVERIFY2(db::upgradeSchema(d, &erro, nullptr, 20), qPrintable(erro));
        QVERIFY(tramel::test::preencheFios(d));
        QVERIFY(test::exec(d, "INSERT INTO TB_ITEM_PRODUCAO (ID_ITEM_PRODUCAO, ID_PRODUCAO, ID_MATERIA_PRIMA, QUANT_FATURADO)"
                              " VALUES (5, 1, 1, 30)"));
        // Each tuple is (item, knitting note, article, kg, yarn note, yarn). Items 11, 12 and 15
        // draw 70 + 35 + 5 = 110 kg from pair (1, 1), item 13 draws 10 kg of yarn 2, and item 14
        // draws 20 kg from yarn note 2. They are inserted directly, with no record rows.
        const char *itens[] = {
            "(11, 1, 2, 70, 1, 1)", "(12, 2, 2, 35, 1, 1)", "(13, 1, 1, 10, 1, 2)", "(14, 1, 2, 20, 2, 1)", "(15, 1, 2, 5, 1, 1)"};
        for (const char *v : itens)
            QVERIFY(test::exec(d, QString("INSERT INTO TB_ITEM_REMESSA_PRODUCAO (ID_ITEM_REMESSA, ID_REMESSA, ID_ARTIGO,"
                                          " QUANT_FATURADO, ID_PRODUCAO, ID_MATERIA) VALUES %1").arg(v)));
        // Each yarn item's QUANT_PROD is saved as an "id=kg" list before the upgrade. The same
        // query is compared after it to show that no balance changed.
        const QVariant antes = test::scalar(d, "SELECT LIST(ID_ITEM_PRODUCAO || '=' || QUANT_PROD, ' ') FROM"
                                               " (SELECT * FROM TB_ITEM_PRODUCAO ORDER BY ID_ITEM_PRODUCAO)");
        QVERIFY2(db::upgradeSchema(d, &erro), qPrintable(erro));
        QCOMPARE(db::schemaVersion(d), db::latestSchemaVersion());
        // pair (1, 1): items 11, 12, 15 (110 kg) over yarn items 1 (100) and 5 (30)
        QCOMPARE(registro(d), QStringList({"11:1=70.000", "12:1=30.000", "12:5=5.000", "13:2=10.000", "14:3=20.000",
                                           "15:5=5.000"}));
        QCOMPARE(test::scalar(d, "SELECT LIST(ID_ITEM_PRODUCAO || '=' || QUANT_PROD, ' ') FROM"
                                 " (SELECT * FROM TB_ITEM_PRODUCAO ORDER BY ID_ITEM_PRODUCAO)"),
                 antes);
        QCOMPARE(registroFecha(d), QString());
        d.close();
    }
    QSqlDatabase::removeDatabase("antigo");
}

// Seats on a real server save items of the same yarn at the same moment:
// every one that is saved is recorded where the balance says it took from.
void TestRastreio::twoSeatsKeepTheRecordExact()
{
    test::FbServer server;
    QString erro;
    // The test is skipped, not failed, when no server can be started on this machine.
    if (!server.start(&erro))
        QSKIP(qPrintable(erro));
    db::ConnectionParams p;
    p.database = server.databaseString("seats.fdb");
    p.user = "SYSDBA";
    p.password = server.password();
    QVERIFY2(db::createDatabase(p, "LOJA SERVIDOR", &erro), qPrintable(erro));
    {
        QSqlDatabase a = test::open(p, "seatA");
        QVERIFY(a.isOpen());
        QVERIFY(tramel::test::preencheFios(a));
        QVERIFY(test::exec(a, "INSERT INTO TB_ITEM_PRODUCAO (ID_ITEM_PRODUCAO, ID_PRODUCAO, ID_MATERIA_PRIMA, QUANT_FATURADO)"
                              " VALUES (5, 1, 1, 30)"));
        // Each thread opens its own named connection, because a Qt SQL connection may be used only
        // in the thread that created it. The handle goes out of scope before removeDatabase. p is
        // captured by reference and stays alive because both threads are joined below.
        auto seat = [&p](const QString &nome, int n, int *gravados) {
            {
                QSqlDatabase b = test::open(p, nome);
                for (int i = 0; i < n; ++i)
                    if (GravaItemRemessa(nome, item(1, 2, 1, 1, "7")).ok())
                        ++*gravados;
                b.close();
            }
            QSqlDatabase::removeDatabase(nome);
        };
        // 2 x 10 items of 7 kg on 130 kg: 18 fit, two are refused
        int g1 = 0, g2 = 0;
        std::thread t1(seat, QStringLiteral("seatB"), 10, &g1);
        std::thread t2(seat, QStringLiteral("seatC"), 10, &g2);
        t1.join();
        t2.join();
        // 130 / 7 gives 18 items of 7 kg (126 kg) with 4 kg left, so 2 of the 20 attempts must
        // fail, whichever seat they come from.
        QCOMPARE(g1 + g2, 18);
        QCOMPARE(kg(qPrintable(test::scalar(a, "SELECT SUM(QUANT) FROM TB_CONSUMO_FIO").toString())), kg("126"));
        QCOMPARE(registroFecha(a), QString());
        // yarn item 1 is used up before item 5 gives anything
        QCOMPARE(kg(qPrintable(test::scalar(a, "SELECT QUANT_PROD FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = 1").toString())), kg("100"));
        QCOMPARE(test::scalar(a, "SELECT COUNT(*) FROM TB_CONSUMO_FIO WHERE ID_ITEM_PRODUCAO = 5").toInt(), 4);
        a.close();
    }
    QSqlDatabase::removeDatabase("seatA");
}

// Figures by hand. Yarn item 1 (100 kg): 60 to note 1, 25 to note 3, 5
// broken, 10 at the mill. Note 1's 60 kg: 40 + 15 programmed, 5 waiting;
// item 1 received 40, back 57 x 40/60 = 38; item 2 received 15, no return
// note yet. Note 3's 30 kg (25 of yarn 1, 5 of yarn 2): all programmed
// (item 3), of which 20 received, returned 57 x 20/60 = 19; yarn 1's share
// of item 3 is 25, of its receipt 16.6667 and of the return 15.8334.
void TestRastreio::yarnNoteTracedBothWays()
{
    cadeia();
    // The trace starts at yarn note 1, over the chain that cadeia() saved.
    const Rastreio r = Rastreia(con(), OrigemRastreio::NotaFio, 1);
    QVERIFY2(r.ok, qPrintable(r.erro));
    QCOMPARE(r.titulo, QString("NF Fio 501 - FIACAO"));

    const BalancoRastreio &b = r.balanco;
    // The figures break down as follows. Invoiced 100 + 20. At the mill: 10 of yarn 1 and 15 of
    // yarn 2. Knitted: 60 + 25 + 5. Programmed: 40 + 15 + 30. Dyed: 40 + 20 + 15. Returned: 50 +
    // 7. Dye loss: 60 − 57.
    QCOMPARE(b.fioFaturado, kg("120"));
    QCOMPARE(b.naMalharia, kg("25"));
    QCOMPARE(b.quebraMalharia, kg("5"));
    QCOMPARE(b.malha, kg("90"));
    QCOMPARE(b.aguardandoProgramacao, kg("5"));
    QCOMPARE(b.programado, kg("85"));
    QCOMPARE(b.aReceber, kg("10"));
    QCOMPARE(b.tingido, kg("75"));
    QCOMPARE(b.aguardandoRetorno, kg("15"));
    QCOMPARE(b.retornado, kg("57"));
    QCOMPARE(b.perdaTinturaria, kg("3"));
    // every kilogram invoiced is in exactly one place
    QCOMPARE(b.naMalharia + b.quebraMalharia + b.aguardandoProgramacao + b.aReceber + b.aguardandoRetorno
                 + b.perdaTinturaria + b.retornado,
             b.fioFaturado);
    // Stage 0 is the mill: 95 kg in (90 knitted and 5 broken) and 5 / 95 = 5.26 % lost. Stage 1 is
    // the dye house, counting only invoice 1, which has a return: 3 / 60 = 5.00 %.
    QCOMPARE(r.etapas.size(), 2);
    QCOMPARE(r.etapas[0].entrada, kg("95"));
    QCOMPARE(r.etapas[0].perda, kg("5"));
    QCOMPARE(r.etapas[0].percentual, kg("5.26"));
    QCOMPARE(r.etapas[1].entrada, kg("60"));
    QCOMPARE(r.etapas[1].saida, kg("57"));
    QCOMPARE(r.etapas[1].percentual, kg("5.00"));

    const NoRastreio *fio1 = no(r.destino, TipoNo::ItemFio, "ALGODAO");
    QVERIFY(fio1);
    QCOMPARE(fio1->emPoder, kg("10"));
    QCOMPARE(fio1->perda, kg("5"));
    const NoRastreio *nota1 = no(r.destino, TipoNo::Malharia, "NF Malharia 901");
    QVERIFY(nota1);
    QCOMPARE(nota1->kg, kg("60"));
    QCOMPARE(nota1->emPoder, kg("5"));
    // Occurrence 1 is expected to be yarn 1's share of item 3's receipt, 20 × 25/30. The figures
    // close as kg = retornado + perda, which is why the return reads 15.8334 rather than 15.8333.
    const NoRastreio *receb = no(r.destino, TipoNo::Tingimento, "NF Tingimento 7001", 1);
    QVERIFY(receb);
    QCOMPARE(receb->kg, kg("16.6667"));
    QCOMPARE(receb->retornado, kg("15.8334"));
    QCOMPARE(receb->perda, kg("0.8333"));
    const NoRastreio *espera = no(r.destino, TipoNo::Tingimento, "NF Tingimento 7002");
    QVERIFY(espera);
    QCOMPARE(espera->emPoder, kg("15"));
    QCOMPARE(espera->aviso, QString("Aguardando nota de retorno"));
    // every node passes on exactly its kilograms
    for (int i = 0; i < r.destino.size(); ++i) {
        const NoRastreio &n = r.destino[i];
        Decimal filhos;
        for (const NoRastreio &f : r.destino)
            if (f.pai == i)
                filhos += f.kg;
        if (n.tipo == TipoNo::Tingimento || n.tipo == TipoNo::Quebra)
            continue;
        if (n.tipo == TipoNo::NotaFio)
            QCOMPARE(filhos, n.kg);
        else
            QVERIFY2(filhos + n.emPoder + (n.tipo == TipoNo::ItemFio ? Decimal() : n.perda) == n.kg, qPrintable(n.texto));
    }
    // back from the yarn note: its two items
    QCOMPARE(r.origem.size(), 3);
    // The first origin node is the yarn note itself, followed by its two items.
    QCOMPARE(r.origem[0].kg, kg("120"));
}

// From the dyeing invoice back to the yarn, from the lot and from the
// knitting note, with the same figures.
void TestRastreio::traceFromTheOtherDocuments()
{
    cadeia();
    // Invoice 1 received 40 + 20 = 60 kg and returned 57 kg, a loss of 3 kg or 5 %.
    const Rastreio t = Rastreia(con(), OrigemRastreio::Tingimento, 1);
    QVERIFY2(t.ok, qPrintable(t.erro));
    QCOMPARE(t.destino.first().kg, kg("60"));
    QCOMPARE(t.destino.first().retornado, kg("57"));
    QCOMPARE(t.destino.first().perda, kg("3"));
    QCOMPARE(t.destino.first().percentual, kg("5"));
    // item 3's 20 kg go back to 16.6667 of yarn 1 and 3.3333 of yarn 2
    QStringList fios;
    for (const NoRastreio &n : t.origem)
        if (n.tipo == TipoNo::ItemFio)
            fios << n.texto + " " + n.kg.rescaled(4).toString();
    QCOMPARE(fios, QStringList({"NF Fio 501 - FIACAO - ALGODAO 30/1 40.0000", "NF Fio 501 - FIACAO - ALGODAO 30/1 16.6667",
                                "NF Fio 501 - FIACAO - ELASTANO 40 3.3333"}));

    // Lot 1 holds programmings 1 and 2: 40 + 15 = 55 kg programmed, 15 kg waiting on invoice 2,
    // and 57 × 40/60 = 38 kg returned.
    const Rastreio l = Rastreia(con(), OrigemRastreio::Lote, 1);
    QVERIFY2(l.ok, qPrintable(l.erro));
    QCOMPARE(l.balanco.programado, kg("55"));
    QCOMPARE(l.balanco.aguardandoRetorno, kg("15"));
    QCOMPARE(l.balanco.retornado, kg("38"));
    QCOMPARE(l.origem.first().kg, kg("55"));

    // Knitting note 3 was knitted from 30 kg and received 20 kg, so 10 kg are still to be
    // received, and 57 × 20/60 = 19 kg came back.
    const Rastreio m = Rastreia(con(), OrigemRastreio::NotaMalharia, 3);
    QVERIFY2(m.ok, qPrintable(m.erro));
    QCOMPARE(m.balanco.malha, kg("30"));
    QCOMPARE(m.balanco.aReceber, kg("10"));
    QCOMPARE(m.balanco.retornado, kg("19"));
    QCOMPARE(m.origem.first().kg, kg("30"));

    // Client 100 has lots 1 and 2, and knitting notes 1 and 3 plus break note 2. There is no yarn
    // note 99, so that trace must fail.
    QCOMPARE(DocumentosRastreio(con(), 100, OrigemRastreio::Lote).size(), 2);
    QCOMPARE(DocumentosRastreio(con(), 100, OrigemRastreio::NotaMalharia).size(), 3);
    QVERIFY(!Rastreia(con(), OrigemRastreio::NotaFio, 99).ok);
}

void TestRastreio::usualRange_data()
{
    QTest::addColumn<QStringList>("valores");
    QTest::addColumn<bool>("valida");
    QTest::addColumn<QString>("minimo");
    QTest::addColumn<QString>("maximo");
    // Three values give no range, while four do, as the "flat" row shows. The valid rows' bounds
    // fit Q1 − 1.5 × IQR and Q3 + 1.5 × IQR, with each quartile taken as the median of one half.
    // In "even", the halves 80, 97, 97.5 and 98, 98, 98 give 97 and 98, so the range is 95.50 to
    // 99.50.
    QTest::newRow("few months") << QStringList{"90", "80", "95"} << false << "" << "";
    QTest::newRow("even") << QStringList{"98", "97", "98", "97.5", "98", "80"} << true << "95.50" << "99.50";
    QTest::newRow("odd") << QStringList{"95", "96", "95", "96", "95"} << true << "93.50" << "97.50";
    QTest::newRow("flat") << QStringList{"97", "97", "97", "97"} << true << "97.00" << "97.00";
}

void TestRastreio::usualRange()
{
    QFETCH(QStringList, valores);
    QFETCH(bool, valida);
    QList<Decimal> v;
    for (const QString &s : valores)
        v << Decimal::fromString(s);
    const FaixaUsual f = FaixaUsualDe(v);
    QCOMPARE(f.valida, valida);
    if (valida) {
        QTEST(f.minimo.toString(), "minimo");
        QTEST(f.maximo.toString(), "maximo");
        // 100.01 lies above the maximum of every valid row, so it must be flagged whatever the
        // row.
        QVERIFY(ForaDoUsual(f, kg("100.01")));
    }
}

// Six months of mill 10 and dye house 20 for group 1, June out of the
// usual range at the mill and May returning more than it received.
void TestRastreio::meses()
{
    const int malha[] = {98, 97, 98, 975, 98, 80};   // kg knitted of 100 (975: 97.5)
    const char *recebido[] = {"100", "100", "100", "100", "100", "50"};
    const char *retornado[] = {"95", "96", "95", "96", "102", "47.5"};
    for (int m = 0; m < 6; ++m) {
        const QString dia = QString("2026-%1-15").arg(m + 1, 2, 10, QChar('0'));
        // Values over 100 are read with one decimal, so 975 becomes 97.5.
        const Decimal k = malha[m] > 100 ? Decimal(malha[m], 1) : Decimal(malha[m], 0);
        // n runs over 10, 12, …, 20. The knitting notes (n), break notes (n + 1), the other
        // client's notes (n + 100) and the extra invoice 99 therefore never share a key.
        const int n = 10 + m * 2;
        QVERIFY(test::exec(m_sql, QString("INSERT INTO TB_REMESSA_PRODUCAO (ID_REMESSA, ID_FOR_REMESSA, ID_CLIENTE,"
                                          " ID_FORN_TINT, NR_NOTA_FISCAL, NF_QUEBRA, DT_EMISSAO) VALUES (%1, 10, 100, 20, %1, 'N', '%2')")
                                      .arg(n).arg(dia)));
        QVERIFY(test::exec(m_sql, QString("INSERT INTO TB_REMESSA_PRODUCAO (ID_REMESSA, ID_FOR_REMESSA, ID_CLIENTE,"
                                          " ID_FORN_TINT, NR_NOTA_FISCAL, NF_QUEBRA, DT_EMISSAO) VALUES (%1, 10, 100, 7, %1, 'S', '%2')")
                                      .arg(n + 1).arg(dia)));
        // Each month the mill knits k kg and breaks 100 − k kg, so its yield is k %; April's is
        // 97.5 %. The mill yields are the "even" row of usualRange, where June's 80 falls below
        // 95.50.
        QVERIFY(test::exec(m_sql, "INSERT INTO TB_ITEM_REMESSA_PRODUCAO (ID_ITEM_REMESSA, ID_REMESSA, ID_ARTIGO, QUANT_FATURADO)"
                                  " VALUES (?, ?, 2, ?)", {n, n, k.toString()}));
        QVERIFY(test::exec(m_sql, "INSERT INTO TB_ITEM_REMESSA_PRODUCAO (ID_ITEM_REMESSA, ID_REMESSA, ID_ARTIGO, QUANT_FATURADO)"
                                  " VALUES (?, ?, 2, ?)", {n + 1, n + 1, (Decimal(100, 0) - k).toString()}));
        // client 200 (group 2) at the same mill does not count for group 1
        QVERIFY(test::exec(m_sql, QString("INSERT INTO TB_REMESSA_PRODUCAO (ID_REMESSA, ID_FOR_REMESSA, ID_CLIENTE,"
                                          " ID_FORN_TINT, NR_NOTA_FISCAL, NF_QUEBRA, DT_EMISSAO) VALUES (%1, 10, 200, 7, %1, 'S', '%2')")
                                      .arg(n + 100).arg(dia)));
        QVERIFY(test::exec(m_sql, "INSERT INTO TB_ITEM_REMESSA_PRODUCAO (ID_ITEM_REMESSA, ID_REMESSA, ID_ARTIGO, QUANT_FATURADO)"
                                  " VALUES (?, ?, 2, 50)", {n + 100, n + 100}));
        QVERIFY(test::exec(m_sql, QString("INSERT INTO TB_TINGIMENTO (ID_TINGIMENTO, ID_FOR_TINGIMENTO, ID_FORN_TINT, ID_CLIENTE,"
                                          " NR_NOTA_FISCAL, DT_EMISSAO) VALUES (%1, 20, 20, 100, %1, '%2')").arg(n).arg(dia)));
        // The dye yield is returned over received: 95 %, 96 %, 95 %, 96 %, 102 % in May and 47.5 /
        // 50 = 95 % in June. Its range is 93.50 to 97.50, so only May falls outside.
        QVERIFY(test::exec(m_sql, "INSERT INTO TB_ITEM_TINGIMENTO (ID_ITEM_TINGIMENTO, ID_TINGIMENTO, QUANT_FATURADO, ID_CORES)"
                                  " VALUES (?, ?, ?, 1)", {n, n, QString(recebido[m])}));
        QVERIFY(test::exec(m_sql, "INSERT INTO TB_NOTA_RETORNO (ID_NOTA_RETORNO, ID_TINGIMENTO, QUANT) VALUES (?, ?, ?)",
                           {n, n, QString(retornado[m])}));
    }
    // an invoice without its return note is not counted yet
    QVERIFY(test::exec(m_sql, "INSERT INTO TB_TINGIMENTO (ID_TINGIMENTO, ID_FOR_TINGIMENTO, ID_FORN_TINT, ID_CLIENTE,"
                              " NR_NOTA_FISCAL, DT_EMISSAO) VALUES (99, 20, 20, 100, 99, '2026-06-20')"));
    // These 500 kg would show in June's received figure if they were counted, and June's received
    // figure is expected to be 50 kg.
    QVERIFY(test::exec(m_sql, "INSERT INTO TB_ITEM_TINGIMENTO (ID_ITEM_TINGIMENTO, ID_TINGIMENTO, QUANT_FATURADO, ID_CORES)"
                              " VALUES (99, 99, 500, 1)"));
}

void TestRastreio::monthlyYields()
{
    meses();
    FiltroRendimento f;
    f.grupo = 1;
    f.malharia = 10;
    f.tinturaria = 20;
    f.ate = QDate(2026, 6, 30);
    const Rendimentos r = CalculaRendimentos(con(), f);
    QVERIFY2(r.ok, qPrintable(r.erro));
    // Twenty-four months end at the month of ate, so June 2026 going back gives July 2024 as the
    // first month.
    QCOMPARE(r.meses.size(), 24);
    QCOMPARE(r.meses.first().mes, QDate(2024, 7, 1));
    QStringList visto;
    // Only months with data are listed, and "*" marks a yield outside the usual range.
    for (const MesRendimento &m : r.meses)
        if (m.temMalharia || m.temTinturaria)
            visto << QString("%1 %2%3 %4%5").arg(TextoMes(m.mes), m.rendMalharia.toString(), m.foraMalharia ? "*" : "",
                                                 m.rendTinturaria.toString(), m.foraTinturaria ? "*" : "");
    QCOMPARE(visto, QStringList({"01/2026 98.00 95.00", "02/2026 97.00 96.00", "03/2026 98.00 95.00", "04/2026 97.50 96.00",
                                 "05/2026 98.00 102.00*", "06/2026 80.00* 95.00"}));
    // June's yarn is 80 kg knitted plus 20 kg broken. Client 200's 50 kg do not count for group 1.
    QCOMPARE(r.meses.last().fio, kg("100"));
    QCOMPARE(r.meses.last().recebido, kg("50"));
}

void TestRastreio::traceWindowShowsPrintsAndExports()
{
    cadeia();
    auto *w = new TfrmRastreio;
    // The unique_ptr deletes the window even when a check returns from the slot early.
    std::unique_ptr<QDialog> dono(w);
    QVERIFY(test::naTela(w, *m_msgs));
    w->edtCliente->setFocus();
    // Tab after the client code looks up its name and moves focus to the document-type combo.
    QVERIFY(test::digita(w->edtCliente, "100", Qt::Key_Tab));
    QVERIFY(test::focoEm(w->cbTipo));
    QCOMPARE(w->lblCliente->text(), QString("CLIENTE A"));
    QCOMPARE(w->cbDocumento->count(), 2);
    // The entry whose data is 1 is picked, which is yarn note 1 for the default document type.
    w->cbDocumento->setCurrentIndex(w->cbDocumento->findData(1));
    QTest::mouseClick(w->BB_RASTREAR, Qt::LeftButton);
    QVERIFY(w->BB_IMPRIMIR->isEnabled());
    QCOMPARE(w->tvDestino->topLevelItemCount(), 1);
    QTreeWidgetItem *raiz = w->tvDestino->topLevelItem(0);
    // Kilograms are shown with a decimal comma and three places; the root node is the yarn note's
    // 120 kg.
    QCOMPARE(raiz->text(1), QString("120,000"));
    QCOMPARE(raiz->child(0)->text(2), QString("10,000"));   // yarn 1 still at the mill
    // 5 / 90 = 5.555…, which is shown rounded to 5,56 %.
    QCOMPARE(raiz->child(0)->text(5), QString("5,56 %"));   // 5 broken of 90 consumed
    // Row 1 of the stages table is the dye house, and column 3 holds its 3 kg loss.
    QCOMPARE(w->tbEtapas->item(1, 3)->text(), QString("3,000"));
    QCOMPARE(w->tbBalanco->item(0, 1)->text(), QString("120,000"));

    // the print says what the window shows, and exports as a PDF
    const report::Document doc = w->Documento();
    const QString texto = doc.text();
    QVERIFY2(texto.contains("RASTREIO DO FIO"), qPrintable(texto));
    QVERIFY(texto.contains("CLIENTE A"));
    QVERIFY(texto.contains("NF Tingimento 7001"));
    QVERIFY(texto.contains("Malha retornada 57,000"));
    QVERIFY(texto.contains("Tinturaria 60,000 57,000 3,000 5,00"));
    QTemporaryDir pdf;
    const QString arquivo = pdf.filePath("rastreio.pdf");
    // An empty string from writePdf means success, and a file over 1000 bytes shows that content
    // was written.
    QCOMPARE(doc.writePdf(arquivo), QString());
    QVERIFY(QFileInfo(arquivo).size() > 1000);

    // another kind of document lists the client's own
    w->cbTipo->setCurrentIndex(2);
    QCOMPARE(w->cbDocumento->count(), 2);
}

void TestRastreio::yieldWindowChartEqualsTable()
{
    meses();
    auto *w = new TfrmRendimento;
    std::unique_ptr<QDialog> dono(w);
    QVERIFY(test::naTela(w, *m_msgs));
    w->edtGrupo->setFocus();
    QVERIFY(test::digita(w->edtGrupo, "1", Qt::Key_Tab));
    QVERIFY(test::focoEm(w->cbMalharia));
    QCOMPARE(w->lblGrupo->text(), QString("GRUPO A"));
    w->CarregaListas();
    w->cbMalharia->setCurrentIndex(w->cbMalharia->findData(10));
    w->cbTinturaria->setCurrentIndex(w->cbTinturaria->findData(20));
    w->edtMes->setText("06/2026");
    QTest::mouseClick(w->BB_LOCALIZAR, Qt::LeftButton);
    QCOMPARE(w->tbRendimento->rowCount(), 24);

    // every point of each line is the month's figure in the table
    auto pontos = [](const QLineSeries *s) {
        QStringList r;
        for (const QPointF &p : s->points())
            r << QString::number(p.x()) + "=" + QString::number(p.y(), 'f', 2);
        return r;
    };
    // Empty cells, meaning months without data, are left out. The " *" mark is stripped and the
    // comma made a point, so "80,00 *" compares as "80.00".
    auto coluna = [w](int c) {
        QStringList r;
        for (int l = 0; l < w->tbRendimento->rowCount(); ++l) {
            QString t = w->tbRendimento->item(l, c)->text();
            if (!t.isEmpty())
                r << QString::number(l) + "=" + t.remove(" *").replace(',', '.');
        }
        return r;
    };
    // Columns 3 and 6 hold the mill and dye yields, so every point's x is its table row and y is
    // its figure.
    QCOMPARE(pontos(w->srMalharia), coluna(3));
    QCOMPARE(pontos(w->srTinturaria), coluna(6));
    QCOMPARE(pontos(w->srMalharia).size(), 6);
    // the marked points are the months marked in the table
    QStringList marcados, marcadosTabela;
    for (const QPointF &p : w->srForaUsual->points())
        marcados << QString::number(p.x()) + "=" + QString::number(p.y(), 'f', 2);
    for (int l = 0; l < 24; ++l)
        for (int c : {3, 6})
            if (w->tbRendimento->item(l, c)->text().endsWith(" *"))
                marcadosTabela << QString::number(l) + "=" + w->tbRendimento->item(l, c)->text().remove(" *").replace(',', '.');
    // Both lists are sorted because the series order and the row-then-column scan need not agree.
    marcados.sort();
    marcadosTabela.sort();
    QCOMPARE(marcados, marcadosTabela);
    // Row 22 is May, with the dye house at 102 %, and row 23 is June, with the mill at 80 %.
    QCOMPARE(marcados, QStringList({"22=102.00", "23=80.00"}));

    const QString texto = w->Documento().text();
    QVERIFY2(texto.contains("RENDIMENTO MALHARIA E TINTURARIA"), qPrintable(texto));
    // June's print line shows 100 kg of yarn, 80 kg knitted and a yield of 80,00 % marked as out
    // of range.
    QVERIFY(texto.contains("06/2026 100,000 80,000 80,00 *"));
}

QTEST_MAIN(TestRastreio)
#include "tst_rastreio.moc"
