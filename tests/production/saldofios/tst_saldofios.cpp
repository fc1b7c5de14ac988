// Yarn balances kept by the database: the balance rows of an article's
// composition, the limit and its message, the refusal of a partial
// composition, alter and delete giving the yarn back, the knitting price and
// its complement, a break note taking a whole balance, the guards of a
// consumed yarn item, and two seats on a real server taking one balance.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <thread>

#include "platform/config/Settings.h"
#include "data/uDM.h"
#include "database/Database.h"
#include "platform/dataset/FbClient.h"
#include "production/PrecoServico.h"
#include "production/SaldoFios.h"
#include "tests/support/FbServer.h"
#include "tests/support/TestDb.h"
#include "tests/production/FixtureFios.h"
#include "tests/support/AmbienteTeste.h"

using namespace tramel;
using namespace tramel::production;

namespace {

Decimal kg(const char *s) { return Decimal::fromString(QString::fromLatin1(s)); }
// A numeric read back through the test connection (exact for these values).
Decimal num(const QString &s) { return Decimal::fromString(s); }

// An item of note `remessa` drawing `quant` kg of yarn pair (producao, materia).
ItemRemessa item(qint64 producao, qint64 materia, const char *quant, qint64 remessa = 1)
{
    ItemRemessa i;
    i.idRemessa = remessa;
    i.idArtigo = materia == 2 ? 1 : 2;
    i.quantFaturado = kg(quant);
    i.idCliente = 100;
    i.idFornecedor = 10;
    i.idFornMalharia = 10;
    i.idMateria = materia;
    i.idProducao = producao;
    i.qtRolos = 1;
    return i;
}

} // namespace

class TestSaldoFios : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void balanceRowsOfTwoYarnArticle();
    void balanceRowsArePerConnection();
    void lookupAndSaveAcrossReconnect();
    void limitAndItsMessage_data();
    void limitAndItsMessage();
    void partialCompositionIsRefused();
    void kilogramsStoredAsTypedOrRefused_data();
    void kilogramsStoredAsTypedOrRefused();
    void alterAndDeleteGiveTheYarnBack();
    void knittingPriceByGroupAndComplement();
    void noteTotalsAndRollsToProgram();
    void breakNoteTakesTheWholeBalance();
    void consumedYarnItemIsGuarded();
    void twoSeatsOnServerTakeOneBalance();

private:
    QString con() const { return TDM::connectionName(); }
    QVariant valor(const QString &s, const QVariantList &b = {}) { return m_amb->valor(s, b); }
    Decimal consumo(int idItemProducao)
    {
        return num(valor("SELECT QUANT_PROD FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = ?", {idItemProducao}).toString());
    }

    std::unique_ptr<tramel::test::AmbienteTeste> m_amb;
};

void TestSaldoFios::init()
{
    m_amb = std::make_unique<tramel::test::AmbienteTeste>();
    QVERIFY(m_amb->inicia());
    QVERIFY(tramel::test::preencheFios(m_amb->sql()));
}

void TestSaldoFios::cleanup()
{
    m_amb.reset();
}

// One row per yarn note and raw material of the article, only the client's
// yarn at that mill, with the names the balance panel shows.
void TestSaldoFios::balanceRowsOfTwoYarnArticle()
{
    QString erro;
    const QList<SaldoFio> linhas = SaldosFios(con(), 100, 1, 10, false, &erro);
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
    QCOMPARE(linhas.size(), 3);
    QCOMPARE(linhas[0].idProducao, 1);
    QCOMPARE(linhas[0].idMateriaPrima, 1);
    QCOMPARE(linhas[0].saldo, kg("100"));
    QCOMPARE(linhas[0].nrNotaFiscal, 501);
    QCOMPARE(linhas[0].nrNfRemessa, 601);
    QCOMPARE(linhas[0].nomeMateria, QString("ALGODAO 30/1"));
    QCOMPARE(linhas[0].fornecedor, QString("MALHARIA UM"));
    QCOMPARE(linhas[0].cliente, QString("CLIENTE A"));
    QCOMPARE(linhas[0].nomeArtigo, QString("RIBANA"));
    QCOMPARE(linhas[0].qtArtigo, 2);
    QCOMPARE(linhas[1].idMateriaPrima, 2);
    QCOMPARE(linhas[1].saldo, kg("20"));
    QCOMPARE(linhas[2].idProducao, 2);
    QCOMPARE(MateriasComSaldo(linhas), 2);
    QVERIFY(MensagemComposicao(MateriasComSaldo(linhas), linhas[0].qtArtigo).isEmpty());

    // Another mill holds none of it; article 2 takes yarn 1 only.
    QVERIFY(SaldosFios(con(), 100, 1, 11).isEmpty());
    const auto art2 = SaldosFios(con(), 100, 2, 10);
    QCOMPARE(art2.size(), 2);
    QCOMPARE(art2[0].qtArtigo, 1);
    // Client 200's own note only.
    const auto b = SaldosFios(con(), 200, 2, 10);
    QCOMPARE(b.size(), 1);
    QCOMPARE(b[0].idProducao, 3);
}

// Each seat's lookup leaves its own rows: another connection's lookup for
// another client never shows up in this one's list.
void TestSaldoFios::balanceRowsArePerConnection()
{
    QVERIFY(PreparaSaldosFios(con(), 100, 1, 10));
    QVERIFY(PreparaSaldosFios(QStringLiteral("verifica"), 200, 2, 10));
    QCOMPARE(valor("SELECT COUNT(*) FROM DINAMICA_FIOS").toInt(), 1);
    const auto rows = SaldosFios(con(), 100, 1, 10);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(valor("SELECT ID_CLIENTE FROM DINAMICA_FIOS").toInt(), 200);
}

// The services keep their statements prepared between calls: a seat whose
// connection was closed and opened again gets fresh ones, and every later
// lookup sees what the saves in between took.
void TestSaldoFios::lookupAndSaveAcrossReconnect()
{
    QCOMPARE(SaldosFios(con(), 100, 1, 10).at(0).saldo, kg("100"));
    QVERIFY(GravaItemRemessa(con(), item(1, 1, "30")).ok());
    QCOMPARE(SaldosFios(con(), 100, 1, 10).at(0).saldo, kg("70"));
    QSqlDatabase::database(con(), false).close();
    QVERIFY(GravaItemRemessa(con(), item(1, 1, "10")).ok());
    QString erro;
    const auto rows = SaldosFios(con(), 100, 1, 10, false, &erro);
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).saldo, kg("60"));
    QCOMPARE(consumo(1), kg("40"));
}

void TestSaldoFios::limitAndItsMessage_data()
{
    QTest::addColumn<QString>("quant");
    QTest::addColumn<bool>("aceito");
    QTest::newRow("exactly the balance") << "40" << true;
    QTest::newRow("one gram more") << "40.001" << false;
    QTest::newRow("well below") << "12.345" << true;
}

// 60 kg taken first leaves 40: exactly 40 is taken, a gram more is refused
// with the balance in the message and nothing written.
void TestSaldoFios::limitAndItsMessage()
{
    QFETCH(QString, quant);
    QFETCH(bool, aceito);
    QVERIFY(GravaItemRemessa(con(), item(1, 1, "60")).ok());
    QCOMPARE(consumo(1), kg("60"));
    QCOMPARE(SaldoDisponivel(con(), 1, 1), kg("40"));

    const ResultadoItem r = GravaItemRemessa(con(), item(1, 1, quant.toLatin1().constData()));
    QCOMPARE(r.ok(), aceito);
    if (aceito) {
        QCOMPARE(consumo(1), kg("60") + Decimal::fromString(quant));
        return;
    }
    QCOMPARE(r.situacao, ResultadoItem::SaldoInsuficiente);
    QCOMPARE(r.saldo, kg("40"));
    QCOMPARE(MensagemSaldoIndisponivel(r.saldo),
             QString("Saldo de Fio Para a Quantidade Informada Indisponivél.\r Saldo Disponivél  : '40,000'"));
    QCOMPARE(consumo(1), kg("60"));
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_ITEM_REMESSA_PRODUCAO").toInt(), 1);

    // Writing past the service is refused by the database itself.
    QVERIFY(!m_amb->exec("INSERT INTO TB_ITEM_REMESSA_PRODUCAO (ID_ITEM_REMESSA, ID_REMESSA, QUANT_FATURADO, "
                               "ID_PRODUCAO, ID_MATERIA) VALUES (99, 1, 40.001, 1, 1)"));
    QCOMPARE(consumo(1), kg("60"));
}

void TestSaldoFios::kilogramsStoredAsTypedOrRefused_data()
{
    QTest::addColumn<QString>("quant");
    QTest::addColumn<QString>("recusa"); // empty: saved with exactly these kilograms
    QTest::newRow("a tenth of a gram") << "0.0001" << "";
    QTest::newRow("all four decimals") << "12.3456" << "";
    QTest::newRow("a fifth decimal") << "0.00001"
                                     << "O campo Quant aceita no máximo 4 casas decimais: 0,00001 não pode ser gravado.";
    QTest::newRow("beyond the column") << "100000000000000" << "O valor 100000000000000 é grande demais para o campo Quant.";
    QTest::newRow("beyond any count") << "10000000000000000"
                                      << "O valor 10000000000000000 é grande demais para o campo Quant.";
}

// QUANT_FATURADO holds four decimals: the kilograms are written as given,
// and what the column cannot hold is refused with its field named, never
// rounded (0,0001 kg was saved as 0) nor thrown out of the save.
void TestSaldoFios::kilogramsStoredAsTypedOrRefused()
{
    QFETCH(QString, quant);
    QFETCH(QString, recusa);
    ResultadoItem r;
    try {
        r = GravaItemRemessa(con(), item(1, 1, quant.toLatin1().constData()));
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    if (recusa.isEmpty()) {
        QVERIFY2(r.ok(), qPrintable(r.erro));
        QCOMPARE(num(valor("SELECT CAST(QUANT_FATURADO AS VARCHAR(30)) FROM TB_ITEM_REMESSA_PRODUCAO").toString()), kg(quant.toLatin1()));
        return;
    }
    QCOMPARE(r.situacao, ResultadoItem::Recusado);
    QCOMPARE(r.erro, recusa);
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_ITEM_REMESSA_PRODUCAO").toInt(), 0);
    QCOMPARE(consumo(1), kg("0"));
}

// The whole elastane of the client gone, the two-yarn article finds balance
// for one of its two yarns in two rows: it is refused all the same.
void TestSaldoFios::partialCompositionIsRefused()
{
    QVERIFY(GravaItemRemessa(con(), item(1, 2, "20")).ok());
    const auto linhas = SaldosFios(con(), 100, 1, 10);
    QCOMPARE(linhas.size(), 2);
    QCOMPARE(MateriasComSaldo(linhas), 1);
    QCOMPARE(MensagemComposicao(MateriasComSaldo(linhas), linhas[0].qtArtigo),
             QString("O Sistema Localizou Saldo Apenas Em 1 dos 2 Informados no Artigo"));
    // No balance at all: no message (the panel stays open and empty).
    QVERIFY(MensagemComposicao(0, 2).isEmpty());
}

// An alteration may take the row's balance plus its own kilograms; moving an
// item to another yarn note rebalances both; deleting gives all back.
void TestSaldoFios::alterAndDeleteGiveTheYarnBack()
{
    const ResultadoItem r = GravaItemRemessa(con(), item(1, 1, "60"));
    QVERIFY(r.ok());
    QVERIFY(GravaItemRemessa(con(), item(1, 1, "30")).ok());
    QCOMPARE(SaldoDisponivel(con(), 1, 1), kg("10"));
    QCOMPARE(SaldoDisponivel(con(), 1, 1, r.idItemRemessa), kg("70"));

    ItemRemessa alt = item(1, 1, "70.001");
    alt.idItemRemessa = r.idItemRemessa;
    QCOMPARE(GravaItemRemessa(con(), alt).situacao, ResultadoItem::SaldoInsuficiente);
    alt.quantFaturado = kg("70");
    QVERIFY(GravaItemRemessa(con(), alt).ok());
    QCOMPARE(consumo(1), kg("100"));

    // To note 2: note 1 gets its 70 back, note 2 gives 45.
    alt.idProducao = 2;
    alt.quantFaturado = kg("45");
    QVERIFY(GravaItemRemessa(con(), alt).ok());
    QCOMPARE(consumo(1), kg("30"));
    QCOMPARE(consumo(3), kg("45"));
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_ITEM_REMESSA_PRODUCAO").toInt(), 2);

    QVERIFY(ExcluiItemRemessa(con(), r.idItemRemessa).ok());
    QCOMPARE(consumo(3), kg("0"));
    QCOMPARE(SaldosFios(con(), 100, 2, 10).at(1).saldo, kg("50"));
    QCOMPARE(consumo(1), kg("30"));
}

// The mill's table price for the client's group, 0 for another group; the
// complement of 100 kg at 2.000 against 2.500, and none without a price.
void TestSaldoFios::knittingPriceByGroupAndComplement()
{
    QVERIFY(m_amb->exec("INSERT INTO TB_PRECO_MALHARIA (ID_PRECO_MALHARIA, ID_MALHARIA, ID_GRUPO_EMPRESA) VALUES (1, 10, 1)"));
    QVERIFY(m_amb->exec("INSERT INTO TB_ITEM_PRECO_MALHARIA (ID_ITEM_PRECO, ID_PRECO_MALHARIA, ID_ARTIGO, VL_ARTIGO)"
                              " VALUES (1, 1, 2, 2.5)"));
    QCOMPARE(PrecoMalhariaCliente(10, 100, 2), kg("2.5"));
    QCOMPARE(PrecoMalhariaCliente(10, 200, 2), kg("0"));
    QCOMPARE(PrecoMalhariaCliente(11, 100, 2), kg("0"));

    QCOMPARE(ComplementoMalharia(kg("100"), kg("2.5"), kg("200")), kg("50"));
    QCOMPARE(ComplementoMalharia(kg("100"), kg("0"), kg("200")), kg("0"));
    QCOMPARE(ComplementoMalharia(kg("12.345"), kg("2.5"), kg("24.69")), kg("6.173"));

    ItemRemessa i = item(1, 1, "100");
    i.vlUnit = kg("2");
    i.vlTotal = kg("200");
    i.vlUnitReal = PrecoMalhariaCliente(10, 100, 2);
    i.vlTotalReal = ComplementoMalharia(i.quantFaturado, i.vlUnitReal, i.vlTotal);
    QVERIFY(GravaItemRemessa(con(), i).ok());
    QCOMPARE(num(valor("SELECT VL_TOTAL FROM TB_ITEM_REMESSA_PRODUCAO").toString()), kg("200"));
    QCOMPARE(num(valor("SELECT VL_TOTAL_REAL FROM TB_ITEM_REMESSA_PRODUCAO").toString()), kg("50"));
    QCOMPARE(num(valor("SELECT VL_NOTA FROM TB_REMESSA_PRODUCAO WHERE ID_REMESSA = 1").toString()), kg("200"));
    QCOMPARE(num(valor("SELECT VL_POR_FORA FROM TB_REMESSA_PRODUCAO WHERE ID_REMESSA = 1").toString()), kg("50"));
    QCOMPARE(num(valor("SELECT VL_TOTAL_NF FROM TB_REMESSA_PRODUCAO WHERE ID_REMESSA = 1").toString()), kg("250"));
}

// Totals follow the items; the rolls still to program follow the rolls and
// those programmed, whoever writes them.
void TestSaldoFios::noteTotalsAndRollsToProgram()
{
    ItemRemessa a = item(1, 1, "10");
    a.qtRolos = 3;
    a.vlTotal = kg("10.50");
    ItemRemessa b = item(2, 1, "5");
    b.qtRolos = 4;
    b.vlTotal = kg("0.25");
    QVERIFY(GravaItemRemessa(con(), a).ok());
    const ResultadoItem rb = GravaItemRemessa(con(), b);
    QVERIFY(rb.ok());
    QCOMPARE(valor("SELECT TOTAL_ROLOS FROM TB_REMESSA_PRODUCAO WHERE ID_REMESSA = 1").toInt(), 7);
    QCOMPARE(valor("SELECT QT_SALDO_PROGRAMAR FROM TB_REMESSA_PRODUCAO WHERE ID_REMESSA = 1").toInt(), 7);
    QCOMPARE(num(valor("SELECT VL_NOTA FROM TB_REMESSA_PRODUCAO WHERE ID_REMESSA = 1").toString()), kg("10.75"));
    QVERIFY(m_amb->exec("UPDATE TB_REMESSA_PRODUCAO SET QT_PROGRAMADO = 5 WHERE ID_REMESSA = 1"));
    QCOMPARE(valor("SELECT QT_SALDO_PROGRAMAR FROM TB_REMESSA_PRODUCAO WHERE ID_REMESSA = 1").toInt(), 2);
    QVERIFY(ExcluiItemRemessa(con(), rb.idItemRemessa).ok());
    QCOMPARE(valor("SELECT TOTAL_ROLOS FROM TB_REMESSA_PRODUCAO WHERE ID_REMESSA = 1").toInt(), 3);
    QCOMPARE(valor("SELECT QT_SALDO_PROGRAMAR FROM TB_REMESSA_PRODUCAO WHERE ID_REMESSA = 1").toInt(), -2);
}

// A break item of the whole 20 kg of elastane: the knitting lookup no
// longer offers that row.
void TestSaldoFios::breakNoteTakesTheWholeBalance()
{
    const auto antes = SaldosFios(con(), 100, 1, 10, true);
    QCOMPARE(antes.size(), 3);
    QVERIFY(GravaItemRemessa(con(), item(1, 2, "20", 2)).ok());
    QCOMPARE(consumo(2), kg("20"));
    const auto depois = SaldosFios(con(), 100, 1, 10);
    QCOMPARE(depois.size(), 2);
    for (const SaldoFio &f : depois)
        QVERIFY(f.idMateriaPrima != 2);
}

// A consumed yarn item can be neither deleted nor cut below what is
// consumed, by the guards or past them; unconsumed ones can.
void TestSaldoFios::consumedYarnItemIsGuarded()
{
    QVERIFY(GravaItemRemessa(con(), item(1, 1, "60")).ok());
    QCOMPARE(RecusaExclusaoItemFio(con(), 1), QString("   Fio Consumido em Nota de Malharia    "));
    QVERIFY(RecusaExclusaoItemFio(con(), 2).isEmpty());
    QCOMPARE(RecusaAlteracaoItemFio(con(), 1, kg("59.999"), 1), QString("   Quant Menor que o Fio Consumido: '60,000'"));
    QVERIFY(RecusaAlteracaoItemFio(con(), 1, kg("60"), 1).isEmpty());
    QVERIFY(!RecusaAlteracaoItemFio(con(), 1, kg("100"), 2).isEmpty());

    QVERIFY(!m_amb->exec("DELETE FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = 1"));
    QVERIFY(!m_amb->exec("UPDATE TB_ITEM_PRODUCAO SET QUANT_FATURADO = 59.999 WHERE ID_ITEM_PRODUCAO = 1"));
    QVERIFY(!m_amb->exec("UPDATE TB_ITEM_PRODUCAO SET ID_MATERIA_PRIMA = 2 WHERE ID_ITEM_PRODUCAO = 1"));
    QVERIFY(m_amb->exec("UPDATE TB_ITEM_PRODUCAO SET QUANT_FATURADO = 60 WHERE ID_ITEM_PRODUCAO = 1"));
    QVERIFY(m_amb->exec("DELETE FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = 2"));
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = 1").toInt(), 1);
}

// Seat A holds 60 of the 100 kg in an open transaction while seat B asks for
// 60 more: B waits, A commits, B is refused with the 40 kg left. Then both
// seats race for 30 kg each of the 40: exactly one gets it.
void TestSaldoFios::twoSeatsOnServerTakeOneBalance()
{
    test::FbServer server;
    QString erro;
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

        // Seat B's work runs in its own thread on its own connection.
        auto seatB = [&p](const ItemRemessa &i, ResultadoItem *out, const QString &nome) {
            {
                QSqlDatabase b = test::open(p, nome);
                *out = GravaItemRemessa(nome, i);
                b.close();
            }
            QSqlDatabase::removeDatabase(nome);
        };

        namespace fb = tramel::dataset::fb;
        unsigned int h = 0;
        fb::Error e;
        QVERIFY(fb::attachment("seatA", &h, &e));
        ResultadoItem rb;
        {
            fb::Transaction tr(h);
            QVERIFY(tr.start(false, &e));
            fb::Statement st(tr);
            QVERIFY2(st.prepare("INSERT INTO TB_ITEM_REMESSA_PRODUCAO (ID_ITEM_REMESSA, ID_REMESSA, QUANT_FATURADO,"
                                " ID_PRODUCAO, ID_MATERIA) VALUES (1, 1, 60, 1, 1)", &e), qPrintable(e.message));
            QVERIFY2(st.execute({}, &e), qPrintable(e.message));
            std::thread t(seatB, item(1, 1, "60"), &rb, QStringLiteral("seatB"));
            QThread::msleep(700);
            QVERIFY(tr.commit(&e));
            t.join();
        }
        QCOMPARE(rb.situacao, ResultadoItem::SaldoInsuficiente);
        QCOMPARE(rb.saldo, kg("40"));
        QCOMPARE(num(test::scalar(a, "SELECT QUANT_PROD FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = 1").toString()), kg("60"));

        ResultadoItem r1, r2;
        std::thread t1(seatB, item(1, 1, "30"), &r1, QStringLiteral("seatC"));
        std::thread t2(seatB, item(1, 1, "30"), &r2, QStringLiteral("seatD"));
        t1.join();
        t2.join();
        QCOMPARE(int(r1.ok()) + int(r2.ok()), 1);
        QCOMPARE((r1.ok() ? r2 : r1).situacao, ResultadoItem::SaldoInsuficiente);
        QCOMPARE(num(test::scalar(a, "SELECT QUANT_PROD FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = 1").toString()), kg("90"));
        QCOMPARE(num(test::scalar(a, "SELECT SUM(QUANT_FATURADO) FROM TB_ITEM_REMESSA_PRODUCAO").toString()), kg("90"));
        a.close();
    }
    QSqlDatabase::removeDatabase("seatA");
}

QTEST_GUILESS_MAIN(TestSaldoFios)
#include "tst_saldofios.moc"
