// The dye-house chain: programming the rolls of finalized knitting invoices
// (roll and kilogram bookkeeping, lots, colour prices, refusals), the
// programming sheet, dyeing invoices receiving programmed items with their
// balances, totals and finalize ladder, the colour change, and reactivation.

#include <QtTest>

#include "Cenario.h"
#include "platform/core/Format.h"
#include "platform/ui/Messages.h"
#include "production/PrecoServico.h"
#include "production/Programacao.h"
#include "production/Reativacao.h"
#include "production/SaldoFios.h"
#include "payables/Complementar.h"
#include "data/uDM.h"
#include "production/RelTinturaria.h"
#include "production/Tingimento.h"

using namespace tramel;
using namespace tramel::production;
using namespace cenario;

namespace {
// Parses a Latin-1 literal into a Decimal, so quantities and prices such as "6.500" are exact
// decimal values in the comparisons rather than floating-point ones.
Decimal D(const char *s) { return Decimal::fromString(QString::fromLatin1(s)); }
// A fixed instant that is injected as the report clock, so the printed timestamp is predictable;
// programmingSheetText expects it to appear as "15/03/2024 14:30:05".
const QDateTime kAgora(QDate(2024, 3, 15), QTime(14, 30, 5));
} // namespace

// QtTest runs each private slot as a test function, with init before it and cleanup after it.
// Every case therefore starts from a freshly built scenario and shares no rows with the others.
class TestTinturaria : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rollsToKilogramsAndInvoiceBalance();
    void invoiceLeavesListWhenFullyProgrammed();
    void overProgrammingRefusedAcrossProgrammings();
    void lotKeepsClientAndDyeHouse();
    void headerRefusals_data();
    void headerRefusals();
    void itemRefusals_data();
    void itemRefusals();
    void finalizedProgrammingIsFrozen();
    void colourPriceIsDeterministic();
    void programmingSheetText();
    void receivingMovesBalanceByDelta();
    void dyeingTotalsKeepFaceValue();
    void finalizeLadder();
    void invoicesOfSameDyeHouseKeepTheirInstalments();
    void colourChange();
    void returnAndBreakNotes();
    void invoiceMirrorText();
    void reactivation_data();
    void reactivation();
    void reactivationSearchIsNeverSql();
    void endToEndFromYarnToDyedCloth();

private:
    // A lot with a programming of `idRemessa` (invoice number nrNota, shipment nrRemessa).
    qint64 programa(qint64 idRemessa, qint64 nrNota, qint64 nrRemessa, qint64 lote = 0, qint64 cliente = kCliente,
                    const QString &estampado = QStringLiteral("N"));
    // Saves one programming item of an article and colour, with rolls, kilograms and unit price
    // given as decimal literals. It returns the new item id, or 0 when the item is refused; the
    // refusal text goes to the test log so a failing QVERIFY can be traced.
    qint64 item(qint64 idPrg, qint64 artigo, qint64 cor, const char *rolos, const char *peso, const char *preco);
    // Programmed and finalized: 20 rolls / 500 kg of article 1 in blue, 10 / 300 of article 2 in green.
    qint64 programadoFinalizado(qint64 *itemAzul, qint64 *itemVerde);
    // Saves a dyeing invoice header with face value vlNota. The default shipment 9001 is the one
    // that programadoFinalizado programs, so a header made with the default has programmed items
    // to receive.
    qint64 tingimento(qint64 nrNota, const char *vlNota, qint64 nrRemessa = 9001);

    Cenario m_c;
    std::unique_ptr<tramel::ui::MessageScript> m_msgs;
};

void TestTinturaria::init()
{
    // A failed scenario build fails the test here, before its body runs against an incomplete
    // database.
    QVERIFY(m_c.monta());
    // A new message script is created for every test, so nothing queued by one test can reach the
    // next.
    m_msgs = std::make_unique<tramel::ui::MessageScript>();
}

void TestTinturaria::cleanup()
{
    // Teardown runs in the reverse order of init: the message script is released before the
    // scenario is dismantled.
    m_msgs.reset();
    m_c.desmonta();
}

qint64 TestTinturaria::programa(qint64 idRemessa, qint64 nrNota, qint64 nrRemessa, qint64 lote, qint64 cliente,
                                const QString &estampado)
{
    // A lot of 0 means "open a new lot". If NovoLote fails, the helper returns 0 and writes no
    // header, so callers see the failure as a zero id.
    if (lote == 0) {
        const Resultado l = NovoLote();
        if (!l.ok)
            return 0;
        lote = l.id;
    }
    // Builds an otherwise valid header for the default dye house. headerRefusals starts from a
    // header like this one and breaks one field per row.
    CabecalhoPrg c;
    c.idTinturaria = kTinturaria;
    c.idCliente = cliente;
    c.idLote = lote;
    c.idRemessa = idRemessa;
    c.nrNota = nrNota;
    c.nrNotaRemessa = nrRemessa;
    c.dtEmissao = QDate(2024, 3, 1);
    c.estampado = estampado;
    // The print type is filled only when the print flag is "S"; for the default "N" it stays
    // empty.
    c.tipoEstampa = estampado == QLatin1String("S") ? QStringLiteral("SILK") : QString();
    // Carrier 7 is accepted by the freight check, whereas headerRefusals shows that carrier 8 is
    // refused.
    c.idTransportadora = 7;
    const Resultado r = GravaCabecalhoPrg(c);
    return r.ok ? r.id : 0;
}

qint64 TestTinturaria::item(qint64 idPrg, qint64 artigo, qint64 cor, const char *rolos, const char *peso,
                            const char *preco)
{
    // quant holds rolls, peso holds kilograms and vlUnit holds the price per kilogram; the item
    // value checked later is peso times vlUnit.
    ItemPrg i;
    i.idPrg = idPrg;
    i.idArtigo = artigo;
    i.idCores = cor;
    i.quant = D(rolos);
    i.peso = D(peso);
    i.vlUnit = D(preco);
    const Resultado r = GravaItemPrg(i);
    // The refusal text is logged because callers only test the returned id.
    if (!r.ok)
        qWarning("%s", qPrintable(r.mensagem));
    return r.ok ? r.id : 0;
}

// Builds knitting invoice 5001 (shipment 9001) with 20 rolls / 500 kg of article 1 and 10 rolls /
// 300 kg of article 2. It programs both in full and finalizes the programming. Both pointers must
// be non-null; they receive the item ids even when finalizing fails, and in that case the function
// returns 0.
qint64 TestTinturaria::programadoFinalizado(qint64 *itemAzul, qint64 *itemVerde)
{
    const qint64 rem = m_c.notaMalharia(5001, 9001, {{kArtigo1, "500.000", 20}, {kArtigo2, "300.000", 10}});
    const qint64 prg = programa(rem, 5001, 9001);
    *itemAzul = item(prg, kArtigo1, kAzul, "20", "500", "6.500");
    *itemVerde = item(prg, kArtigo2, kVerde, "10", "300", "5.250");
    // FinalizaPrg is also the proof that both items were saved, because
    // finalizedProgrammingIsFrozen shows that a programming with no items cannot be finalized.
    return FinalizaPrg(prg).ok ? prg : 0;
}

qint64 TestTinturaria::tingimento(qint64 nrNota, const char *vlNota, qint64 nrRemessa)
{
    CabecalhoTingimento c;
    c.idTinturaria = kTinturaria;
    c.idCliente = kCliente;
    c.dtEmissao = QDate(2024, 3, 10);
    c.nrNotaFiscal = nrNota;
    c.vlNota = D(vlNota);
    // The dyeing invoice is tied to the shipment number; returnAndBreakNotes shows that a shipment
    // with nothing programmed is refused.
    c.nrNfTingimento = nrRemessa;
    const Resultado r = GravaCabecalhoTingimento(c);
    if (!r.ok)
        qWarning("%s", qPrintable(r.mensagem));
    return r.ok ? r.id : 0;
}

// 20 rolls / 500 kg of one article: 8 rolls are 200 kg, 12 remain; 13 more
// are refused; two colours and two articles on one programming.
void TestTinturaria::rollsToKilogramsAndInvoiceBalance()
{
    // The invoice carries 30 rolls in all: 20 of article 1 and 10 of article 2.
    const qint64 rem = m_c.notaMalharia(5001, 9001, {{kArtigo1, "500.000", 20}, {kArtigo2, "300.000", 10}});
    const qint64 prg = programa(rem, 5001, 9001);
    QVERIFY(prg > 0);

    QList<ArtigoNota> arts = ArtigosDaNota(rem);
    QCOMPARE(arts.size(), 2);
    // Rolls convert to kilograms at the article's own ratio on the invoice. Article 1 is 500 kg /
    // 20 rolls = 25 kg per roll, so 8 rolls weigh 200; article 2 is 300 / 10 = 30 kg per roll, so
    // 3 rolls weigh 90.
    QCOMPARE(PesoDosRolos(arts[0], D("8")), D("200.000"));
    QCOMPARE(PesoDosRolos(arts[1], D("3")), D("90.000"));

    // Saving the item lowers the invoice's roll balance at once: 30 - 8 = 22.
    QVERIFY(item(prg, kArtigo1, kAzul, "8", "200", "6.500"));
    QCOMPARE(m_c.valor("SELECT QT_SALDO_PROGRAMAR FROM TB_REMESSA_PRODUCAO WHERE ID_REMESSA = ?", {rem}).toInt(), 22);
    arts = ArtigosDaNota(rem);
    // The article's own balances are 20 - 8 = 12 rolls and 500 - 200 = 300 kg.
    QCOMPARE(arts[0].saldoRolos(), D("12"));
    QCOMPARE(arts[0].saldoPeso(), D("300.000"));

    // The first member is the item id, and 0 asks for a new item. 13 rolls exceed the 12 that
    // remain of article 1, and the refusal ends with that remaining count.
    ItemPrg demais{0, prg, kArtigo1, kVerde, D("13"), D("325"), D("6.5"), {}, {}};
    const Resultado r = GravaItemPrg(demais);
    QVERIFY(!r.ok);
    QCOMPARE(r.mensagem, textosPrg::kSaldoArtigo + QStringLiteral("12"));

    // After 8 + 12 rolls of article 1 and 4 of article 2, the programming holds 24 rolls, the
    // invoice shows 24 programmed, and 30 - 24 = 6 rolls are left. The item kilograms, 200 + 300 +
    // 120 = 620, are also the summed item balance checked below.
    QVERIFY(item(prg, kArtigo1, kVerde, "12", "300", "6.500"));
    QVERIFY(item(prg, kArtigo2, kVerde, "4", "120", "5.250"));
    QCOMPARE(m_c.valor("SELECT QT_ROLOS FROM TB_PRG_TINTURARIA WHERE ID_PRG_TINTURARIA = ?", {prg}).toInt(), 24);
    QCOMPARE(m_c.valor("SELECT QT_PROGRAMADO FROM TB_REMESSA_PRODUCAO WHERE ID_REMESSA = ?", {rem}).toInt(), 24);
    QCOMPARE(m_c.valor("SELECT QT_SALDO_PROGRAMAR FROM TB_REMESSA_PRODUCAO WHERE ID_REMESSA = ?", {rem}).toInt(), 6);
    // value: 200*6.5 + 300*6.5 + 120*5.25 = 3880
    QCOMPARE(m_c.decimal("(SELECT VL_NOTA FROM TB_PRG_TINTURARIA WHERE ID_PRG_TINTURARIA = ?)", {prg}), D("3880.000"));
    // SALDO_PRG follows PESO
    QCOMPARE(m_c.decimal("(SELECT SUM(SALDO_PRG) FROM TB_ITEM_PRG WHERE ID_PRG_TINTURARIA = ?)", {prg}), D("620.000"));
}

void TestTinturaria::invoiceLeavesListWhenFullyProgrammed()
{
    // Two finalized knitting invoices for the same client and dye house, both offered for
    // programming.
    const qint64 rem = m_c.notaMalharia(5001, 9001, {{kArtigo1, "250.000", 10}});
    const qint64 outra = m_c.notaMalharia(5002, 9002, {{kArtigo1, "100.000", 4}});
    QCOMPARE(NotasParaProgramar(kCliente, kTinturaria).size(), 2);
    // The offer list is filtered by dye house: none of these invoices is offered to the second dye
    // house.
    QVERIFY(NotasParaProgramar(kCliente, kTinturaria2).isEmpty());
    const qint64 prg = programa(rem, 5001, 9001);
    // All 10 rolls of the first invoice are programmed, so its balance reaches zero and it drops
    // out of the list.
    const qint64 it = item(prg, kArtigo1, kAzul, "10", "250", "6.5");
    QVERIFY(it);
    const auto lista = NotasParaProgramar(kCliente, kTinturaria);
    QCOMPARE(lista.size(), 1);
    QCOMPARE(lista[0].idRemessa, outra);
    // deleting the item gives the rolls back
    QVERIFY(ExcluiItemPrg(it).ok);
    QCOMPARE(NotasParaProgramar(kCliente, kTinturaria).size(), 2);
    // After the item is deleted, the full 10 rolls are programmable again and the invoice returns
    // to the list.
    QCOMPARE(m_c.valor("SELECT QT_SALDO_PROGRAMAR FROM TB_REMESSA_PRODUCAO WHERE ID_REMESSA = ?", {rem}).toInt(), 10);
}

// A second programming of the same invoice (another lot) sees what the first
// took: the invoice's rolls are never exceeded, however the article came.
void TestTinturaria::overProgrammingRefusedAcrossProgrammings()
{
    const qint64 rem = m_c.notaMalharia(5001, 9001, {{kArtigo1, "500.000", 20}});
    // the same invoice number from another mill's invoice is a different invoice
    const qint64 homonima = m_c.notaMalharia(5001, 9003, {{kArtigo1, "100.000", 5}});
    // Both programmings point at the same invoice, and each helper call opens its own lot.
    const qint64 p1 = programa(rem, 5001, 9001);
    const qint64 p2 = programa(rem, 5001, 9001);
    // p1 takes 15 of the 20 rolls. Asking p2 for 6 is refused, with the 5 that remain across both
    // programmings.
    QVERIFY(item(p1, kArtigo1, kAzul, "15", "375", "6.5"));
    const Resultado r = GravaItemPrg({0, p2, kArtigo1, kAzul, D("6"), D("150"), D("6.5"), {}, {}});
    QVERIFY(!r.ok);
    QCOMPARE(r.mensagem, textosPrg::kSaldoArtigo + QStringLiteral("5"));
    // Exactly the remaining 5 rolls are accepted, which leaves the invoice at zero.
    QVERIFY(item(p2, kArtigo1, kAzul, "5", "125", "6.5"));
    QCOMPARE(m_c.valor("SELECT QT_SALDO_PROGRAMAR FROM TB_REMESSA_PRODUCAO WHERE ID_REMESSA = ?", {rem}).toInt(), 0);
    // The invoice with the same number but shipment 9003 keeps all of its 5 rolls; the balances
    // are kept per invoice record, not per invoice number.
    QCOMPARE(m_c.valor("SELECT QT_SALDO_PROGRAMAR FROM TB_REMESSA_PRODUCAO WHERE ID_REMESSA = ?", {homonima}).toInt(), 5);
    // altering an item re-checks without counting itself
    const qint64 it = m_c.valor("SELECT MIN(ID_ITEM_PRG) FROM TB_ITEM_PRG WHERE ID_PRG_TINTURARIA = ?", {p1}).toLongLong();
    // While the item itself is being altered, it is left out of the count: 20 - 5 taken by p2 = 15
    // rolls allowed. Keeping 15 rolls (with 380 kg) passes; 16 is refused.
    QVERIFY(GravaItemPrg({it, p1, kArtigo1, kAzul, D("15"), D("380"), D("6.5"), {}, {}}).ok);
    QVERIFY(!GravaItemPrg({it, p1, kArtigo1, kAzul, D("16"), D("400"), D("6.5"), {}, {}}).ok);
}

void TestTinturaria::lotKeepsClientAndDyeHouse()
{
    const qint64 r1 = m_c.notaMalharia(5001, 9001, {{kArtigo1, "500.000", 20}});
    const qint64 r2 = m_c.notaMalharia(5002, 9002, {{kArtigo1, "100.000", 4}});
    // The third invoice belongs to the second client.
    const qint64 rOutro = m_c.notaMalharia(6001, 9901, {{kArtigo1, "100.000", 4}}, kCliente2);
    const qint64 p1 = programa(r1, 5001, 9001);
    // Reads back the lot that programa opened for p1, so that more programmings can be attached to
    // it.
    const qint64 lote = m_c.valor("SELECT ID_LOTE FROM TB_PRG_TINTURARIA WHERE ID_PRG_TINTURARIA = ?", {p1}).toLongLong();
    // "+ Notas": another invoice of the same client joins the lot
    QVERIFY(programa(r2, 5002, 9002, lote) > 0);
    // another client is refused for this lot
    CabecalhoPrg c{0, kTinturaria, kCliente2, lote, rOutro, 6001, 9901, QDate(2024, 3, 2), {}, 4, "N", {}, {}, 0};
    // The refusal writes nothing: the lot still holds exactly its two programmings.
    QCOMPARE(GravaCabecalhoPrg(c).mensagem, textosPrg::kClienteLote);
    QCOMPARE(m_c.valor("SELECT COUNT(*) FROM TB_PRG_TINTURARIA WHERE ID_LOTE = ?", {lote}).toInt(), 2);
    // a new lot takes any client
    c.idLote = NovoLote().id;
    QVERIFY(c.idLote > lote);
    QVERIFY(GravaCabecalhoPrg(c).ok);
    // No item was programmed on the lot's programmings, so its weight sums to zero.
    QCOMPARE(PesoDoLote(lote), D("0.000"));
}

void TestTinturaria::headerRefusals_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("mensagem");
    // Each row names one field of the valid header to spoil, together with the exact refusal
    // expected for it.
    QTest::newRow("no dye house") << "tinturaria" << textosPrg::kInformarTinturaria;
    QTest::newRow("no shipment") << "remessa" << textosPrg::kInformarRemessa;
    QTest::newRow("no client") << "cliente" << textosPrg::kInformarCliente;
    QTest::newRow("print flag X") << "estampado" << textosPrg::kEstampado;
    QTest::newRow("shipment equals number") << "igual" << textosPrg::kRemessaIgualNota;
    QTest::newRow("observation of 10000") << "obs" << textosPrg::kObsLonga;
    QTest::newRow("carrier outside freight table") << "transp" << textosPrg::kTransportadoraFrete;
    QTest::newRow("invoice of another dye house") << "outra" << textosPrg::kNotaMalhariaInvalida;
}

// The header built here is valid on its own, so each refusal comes only from the field the row
// spoils.
void TestTinturaria::headerRefusals()
{
    QFETCH(QString, campo);
    QFETCH(QString, mensagem);
    const qint64 rem = m_c.notaMalharia(5001, 9001, {{kArtigo1, "500.000", 20}});
    CabecalhoPrg c{0, kTinturaria, kCliente, NovoLote().id, rem, 5001, 9001, QDate(2024, 3, 1), {}, 20, "N", {}, {}, 7};
    if (campo == "tinturaria") c.idTinturaria = 0;
    if (campo == "remessa") c.nrNotaRemessa = 0;
    if (campo == "cliente") c.idCliente = 0;
    if (campo == "estampado") c.estampado = "X";
    // The shipment number is made equal to the invoice number 5001, which has its own refusal.
    if (campo == "igual") c.nrNotaRemessa = 5001;
    if (campo == "obs") c.obs = QString(10000, u'A');
    if (campo == "transp") c.idTransportadora = 8;
    // The knitting invoice belongs to kTinturaria, so it cannot be programmed under the second dye
    // house.
    if (campo == "outra") c.idTinturaria = kTinturaria2;
    const Resultado r = GravaCabecalhoPrg(c);
    QVERIFY(!r.ok);
    QCOMPARE(r.mensagem, mensagem);
    // No refused header may leave a row behind.
    QCOMPARE(m_c.valor("SELECT COUNT(*) FROM TB_PRG_TINTURARIA").toInt(), 0);
}

void TestTinturaria::itemRefusals_data()
{
    QTest::addColumn<QString>("rolos");
    QTest::addColumn<QString>("peso");
    QTest::addColumn<qint64>("artigo");
    QTest::addColumn<qint64>("cor");
    QTest::addColumn<QString>("mensagem");
    // Zero rolls has its own message. Negative and fractional roll counts share the "whole rolls"
    // message, and zero or negative kilograms share another.
    QTest::newRow("zero rolls") << "0" << "10" << kArtigo1 << kAzul << textosPrg::kRolosZerados;
    QTest::newRow("negative rolls") << "-2" << "10" << kArtigo1 << kAzul << textosPrg::kRolosInteiros;
    QTest::newRow("half a roll") << "1.5" << "10" << kArtigo1 << kAzul << textosPrg::kRolosInteiros;
    QTest::newRow("zero kg") << "2" << "0" << kArtigo1 << kAzul << textosPrg::kPesoInvalido;
    QTest::newRow("negative kg") << "2" << "-5" << kArtigo1 << kAzul << textosPrg::kPesoInvalido;
    QTest::newRow("article not on invoice") << "2" << "10" << qint64(99) << kAzul << textosPrg::kCodigoNaoEncontrado;
    QTest::newRow("unknown colour") << "2" << "10" << kArtigo1 << qint64(999) << textosPrg::kCorNaoEncontrada;
    // 21 rolls against an invoice of 20 fail the balance check, and the message ends with the 20
    // still available.
    QTest::newRow("more than the invoice") << "21" << "600" << kArtigo1 << kAzul
                                           << textosPrg::kSaldoArtigo + QStringLiteral("20");
    // PESO keeps three decimals: a fourth is refused, never rounded away.
    QTest::newRow("a fourth decimal of kg") << "2" << "10.0005" << kArtigo1 << kAzul
                                            << "O campo Peso aceita no máximo 3 casas decimais: 10,0005 não pode ser gravado.";
}

void TestTinturaria::itemRefusals()
{
    QFETCH(QString, rolos);
    QFETCH(QString, peso);
    QFETCH(qint64, artigo);
    QFETCH(qint64, cor);
    QFETCH(QString, mensagem);
    const qint64 rem = m_c.notaMalharia(5001, 9001, {{kArtigo1, "500.000", 20}});
    const qint64 prg = programa(rem, 5001, 9001);
    // The data columns are QString, so they are parsed with Decimal::fromString directly rather
    // than through D.
    const Resultado r = GravaItemPrg({0, prg, artigo, cor, Decimal::fromString(rolos), Decimal::fromString(peso),
                                      D("6.5"), {}, {}});
    QVERIFY(!r.ok);
    QCOMPARE(r.mensagem, mensagem);
    QCOMPARE(m_c.valor("SELECT COUNT(*) FROM TB_ITEM_PRG").toInt(), 0);
    // A refused item changes neither the item table nor the invoice's roll balance, which stays at
    // its full 20.
    QCOMPARE(m_c.valor("SELECT QT_SALDO_PROGRAMAR FROM TB_REMESSA_PRODUCAO WHERE ID_REMESSA = ?", {rem}).toInt(), 20);
}

void TestTinturaria::finalizedProgrammingIsFrozen()
{
    const qint64 rem = m_c.notaMalharia(5001, 9001, {{kArtigo1, "500.000", 20}});
    const qint64 prg = programa(rem, 5001, 9001);
    // Finalizing is refused while the programming has no items.
    QCOMPARE(FinalizaPrg(prg).mensagem, textosPrg::kSemItens);
    const qint64 it = item(prg, kArtigo1, kAzul, "5", "125", "6.5");
    // The first finalize succeeds. A second one reports the programming as already finalized
    // instead of succeeding again.
    const Resultado f = FinalizaPrg(prg);
    QVERIFY(f.ok);
    QCOMPARE(f.mensagem, textosPrg::kFinalizado);
    QCOMPARE(FinalizaPrg(prg).mensagem, textosPrg::kNotaFinalizada);
    // Every write path gives the same refusal once the programming is finalized: a new item, an
    // altered item, an item deletion, a programming deletion and a re-saved header.
    QCOMPARE(GravaItemPrg({0, prg, kArtigo1, kAzul, D("1"), D("25"), D("6.5"), {}, {}}).mensagem,
             textosPrg::kNotaFinalizada);
    QCOMPARE(GravaItemPrg({it, prg, kArtigo1, kAzul, D("1"), D("25"), D("6.5"), {}, {}}).mensagem,
             textosPrg::kNotaFinalizada);
    QCOMPARE(ExcluiItemPrg(it).mensagem, textosPrg::kNotaFinalizada);
    QCOMPARE(ExcluiPrg(prg).mensagem, textosPrg::kNotaFinalizada);
    CabecalhoPrg c{prg, kTinturaria, kCliente, 0, rem, 5001, 9001, QDate(2024, 3, 1), {}, 20, "N", {}, {}, 0};
    QCOMPARE(GravaCabecalhoPrg(c).mensagem, textosPrg::kNotaFinalizada);
    // The single item saved before finalizing is still the only one.
    QCOMPARE(m_c.valor("SELECT COUNT(*) FROM TB_ITEM_PRG").toInt(), 1);
}

void TestTinturaria::colourPriceIsDeterministic()
{
    // The dye house's colour price list as the scenario seeds it: three rows.
    const QList<PrecoCor> precos = PrecosCoresTinturaria(kTinturaria, 1);
    QCOMPARE(precos.size(), 3);
    // the article's own row wins over a lower key
    QCOMPARE(CorParaArtigo(precos, 101, kArtigo1)->valor, D("6.5"));
    // The same colour key gives a different price for article 2, because the price row that is
    // chosen depends on the article.
    QCOMPARE(CorParaArtigo(precos, 101, kArtigo2)->valor, D("7.1"));
    // no row for the article: the lowest key
    QCOMPARE(CorParaArtigo(precos, 102, kArtigo1)->valor, D("5.25"));
    // An unknown colour gives a null result, so callers must test it before reading ->valor.
    QVERIFY(!CorParaArtigo(precos, 999, kArtigo1));
}

void TestTinturaria::programmingSheetText()
{
    const qint64 rem = m_c.notaMalharia(5001, 9001, {{kArtigo1, "500.000", 20}});
    const qint64 prg = programa(rem, 5001, 9001);
    QVERIFY(item(prg, kArtigo1, kAzul, "8", "200", "6.5"));
    // The observation is written by raw SQL; the sheet has to print it as stored.
    QVERIFY(m_c.sql("UPDATE TB_PRG_TINTURARIA SET OBS = 'ENTREGAR ATE SEXTA' WHERE ID_PRG_TINTURARIA = ?", {prg}));
    {
        RelProgramacao rel(prg);
        QVERIFY(rel.encontrada());
        // Without the injected clock, the timestamp line would change on every run.
        rel.report.clock = [] { return kAgora; };
        const auto res = rel.run();
        QVERIFY(res.ok());
        QCOMPARE(res.document.orientation(), QPageLayout::Landscape);
        const QString t = res.document.text();
        QVERIFY2(t.contains(QStringLiteral("PLANILHA DE PROGRAMAÇÃO")), qPrintable(t));
        QVERIFY(t.contains(QStringLiteral("SEM ESTAMPA")));
        QVERIFY(t.contains(QStringLiteral("CONFECCOES ALFA")));
        QVERIFY(t.contains(QStringLiteral("TRANSPORTES RAPIDO")));
        // "PESO NF" shows the programmed kilograms, 200, not the invoice's 500, and uses a decimal
        // comma.
        QVERIFY(t.contains(QStringLiteral("PESO NF 200,000")));
        QVERIFY(t.contains(QStringLiteral("101 - AZUL ROYAL MEIA MALHA 100% ALGODAO 8 200,000")));
        QVERIFY(t.contains(QStringLiteral("ENTREGAR ATE SEXTA")));
        QVERIFY(t.contains(QStringLiteral("15/03/2024 14:30:05")));
        // The balance line shows the rolls and kilograms still unprogrammed on the invoice: 20 - 8
        // = 12 rolls and 500 - 200 = 300 kg.
        QVERIFY2(t.contains(QStringLiteral("RESTAM SALDO DESTA NOTA À PROGRAMAR DE  12 ROLOS NO TOTAL DE 300 KG")),
                 qPrintable(t));
    }
    // The remaining 12 rolls / 300 kg are now programmed, so the invoice balance is zero.
    QVERIFY(item(prg, kArtigo1, kVerde, "12", "300", "6.5"));
    // A new report object is built, so it reads the data as it stands after the second item.
    RelProgramacao rel(prg);
    const QString t = rel.run().document.text();
    QVERIFY(t.contains(QStringLiteral("NÃO RESTAM SALDO DESTA NOTA À PROGRAMAR")));
    QVERIFY(t.contains(QStringLiteral("PESO NF 500,000")));
    // linhaSaldo takes programmed and total rolls and gives 23 - 10 = 13 remaining. The kilogram
    // text "287,5" is passed through as it was given.
    QCOMPARE(RelProgramacao::linhaSaldo(10, 23, QStringLiteral("287,5")),
             QStringLiteral(" RESTAM SALDO DESTA NOTA À PROGRAMAR DE  13 ROLOS NO TOTAL DE 287,5 KG"));
}

// 300 kg already received plus 250 gives 550; over the balance the item is
// saved with a warning; altering moves by the difference; deleting gives
// the kilograms back.
void TestTinturaria::receivingMovesBalanceByDelta()
{
    qint64 azul = 0, verde = 0;
    QVERIFY(programadoFinalizado(&azul, &verde));
    // Only shipment 9001 has programmed items with a balance for this dye house and client.
    QCOMPARE(RemessasComSaldo(kTinturaria, kCliente), QList<qint64>{9001});
    QCOMPARE(ItensProgramados(kTinturaria, kCliente, 9001).size(), 2);
    // The items are filtered by client: the same shipment offers nothing to the second client.
    QVERIFY(ItensProgramados(kTinturaria, kCliente2, 9001).isEmpty());

    // Two dyeing invoices, each with a zero face value, each receiving part of the same blue item.
    const qint64 t1 = tingimento(7001, "0");
    const qint64 t2 = tingimento(7002, "0");
    // 300 of the programmed 500 kg are received, which stays inside the balance.
    ResultadoRecebimento r = GravaItemTingimento({0, t1, azul, D("300"), D("6.5"), {}});
    QVERIFY(r.ok);
    QVERIFY(!r.excedeSaldo);
    // 250 more makes 550 against 500. The receipt is still saved but is flagged, and r.saldo
    // reports the 500 - 300 = 200 that were available before it. The received total becomes 550
    // and the balance 500 - 550 = -50.
    r = GravaItemTingimento({0, t2, azul, D("250"), D("6.5"), {}});
    QVERIFY(r.ok);
    QVERIFY(r.excedeSaldo);
    QCOMPARE(r.saldo, D("200.000"));
    QCOMPARE(m_c.decimal("(SELECT QT_PRG FROM TB_ITEM_PRG WHERE ID_ITEM_PRG = ?)", {azul}), D("550.000"));
    QCOMPARE(m_c.decimal("(SELECT SALDO_PRG FROM TB_ITEM_PRG WHERE ID_ITEM_PRG = ?)", {azul}), D("-50.000"));
    // fully received: no longer offered
    const auto oferta = ItensProgramados(kTinturaria, kCliente, 9001);
    QCOMPARE(oferta.size(), 1);
    QCOMPARE(oferta[0].idItemPrg, verde);

    // alter 250 -> 180: QT_PRG 480
    QVERIFY(GravaItemTingimento({r.id, t2, 0, D("180"), D("6.5"), {}}).ok);
    QCOMPARE(m_c.decimal("(SELECT QT_PRG FROM TB_ITEM_PRG WHERE ID_ITEM_PRG = ?)", {azul}), D("480.000"));
    // delete gives it back: 300
    QVERIFY(ExcluiItemTingimento(r.id).ok);
    QCOMPARE(m_c.decimal("(SELECT QT_PRG FROM TB_ITEM_PRG WHERE ID_ITEM_PRG = ?)", {azul}), D("300.000"));
    QCOMPARE(ItensProgramados(kTinturaria, kCliente, 9001).size(), 2);

    // refusals write nothing
    QCOMPARE(GravaItemTingimento({0, t1, azul, D("0"), D("6.5"), {}}).mensagem, textosTing::kPesoInvalido);
    QCOMPARE(GravaItemTingimento({0, t1, azul, D("-3"), D("6.5"), {}}).mensagem, textosTing::kPesoInvalido);
    QCOMPARE(GravaItemTingimento({0, t1, 999, D("3"), D("6.5"), {}}).mensagem, textosTing::kItemNaoProgramado);
    // What the row cannot hold is refused, never rounded nor thrown out.
    QCOMPARE(GravaItemTingimento({0, t1, azul, D("10.00005"), D("6.5"), {}}).mensagem,
             QStringLiteral("O campo Peso aceita no máximo 4 casas decimais: 10,00005 não pode ser gravado."));
    // A receipt whose total would overflow the Total column is refused with its own message.
    QCOMPARE(GravaItemTingimento({0, t1, azul, D("1000000000000"), D("99999999"), {}}).mensagem,
             QStringLiteral("O valor total do item é grande demais para o campo Total."));
    // After all the refusals, alterations and deletions, only the first 300 kg receipt remains.
    QCOMPARE(m_c.valor("SELECT COUNT(*) FROM TB_ITEM_TINGIMENTO").toInt(), 1);
}

void TestTinturaria::dyeingTotalsKeepFaceValue()
{
    qint64 azul = 0, verde = 0;
    QVERIFY(programadoFinalizado(&azul, &verde));
    // The face value is 1000, the amount printed on the dye house's invoice.
    const qint64 t = tingimento(7001, "1000.00");
    // 100 kg * 6.5 + 80 kg * 5 = 1050
    QVERIFY(GravaItemTingimento({0, t, azul, D("100"), D("6.5"), {}}).ok);
    QVERIFY(GravaItemTingimento({0, t, verde, D("80"), D("5"), {}}).ok);
    const auto col = [&](const char *c) {
        return m_c.decimal(QStringLiteral("(SELECT %1 FROM TB_TINGIMENTO WHERE ID_TINGIMENTO = ?)").arg(c), {t});
    };
    QCOMPARE(col("VL_NOTA"), D("1000.00"));
    // The items total 100 × 6.5 + 80 × 5 = 1050. The excess over the face value is kept apart
    // (1050 - 1000 = 50), and VL_TOTAL_NF is the face value plus that excess.
    QCOMPARE(col("VL_POR_FORA"), D("50.00"));
    QCOMPARE(col("VL_TOTAL_NF"), D("1050.00"));
    // 180 kg received (100 + 80). 800 matches the 500 + 300 kg programmed, and 30 matches the 20 +
    // 10 programmed rolls.
    QCOMPARE(col("QUANT_FATURADO"), D("180"));
    QCOMPARE(col("QUANT_NF"), D("800"));
    QCOMPARE(m_c.valor("SELECT QT_PROGRAMADO FROM TB_TINGIMENTO WHERE ID_TINGIMENTO = ?", {t}).toInt(), 30);
    // complements add to what is owed beyond the face value
    QVERIFY(m_c.sql("UPDATE TB_ITEM_TINGIMENTO SET VL_UNIT_REAL = 0.5, VL_TOTAL_REAL = 50 WHERE ID_ITEM_PRG = ?", {azul}));
    QVERIFY(SomaTotalTingimento(t).ok);
    // The complement goes only to the outside part: 50 + 50 = 100, for a total of 1000 + 100 =
    // 1100, while the face value stays at 1000.
    QCOMPARE(col("VL_NOTA"), D("1000.00"));
    QCOMPARE(col("VL_POR_FORA"), D("100.00"));
    QCOMPARE(col("VL_TOTAL_NF"), D("1100.00"));
    // a negative face value is refused
    CabecalhoTingimento c{t, kTinturaria, kCliente, QDate(2024, 3, 10), 7001, D("-1"), 9001};
    QCOMPARE(GravaCabecalhoTingimento(c).mensagem, textosTing::kValorInvalido);
}

void TestTinturaria::finalizeLadder()
{
    qint64 azul = 0, verde = 0;
    QVERIFY(programadoFinalizado(&azul, &verde));
    const qint64 t = tingimento(7001, "650");
    // Finalizing checks its steps in order: items first, then a payable instalment, then a return
    // note. Each call here stops at the first step still missing.
    QCOMPARE(FinalizaTingimento(t).mensagem, textosTing::kSemItens);
    QVERIFY(GravaItemTingimento({0, t, azul, D("100"), D("6.5"), {}}).ok);
    QCOMPARE(FinalizaTingimento(t).mensagem, textosTing::kSemPagamento);
    // The instalment is inserted by raw SQL, keyed to the dyeing invoice through ID_PRODUCAO, with
    // origin TINGIMENTO and movement D.
    QVERIFY(m_c.sql("INSERT INTO TB_CONTAS_PAGAR (ID_CONTAS_PAGAR, ID_PRODUCAO, ID_CLIENTE, ID_PLANO_PAGAMENTO,"
                    " ID_USUARIO, ID_LOJA, ID_FORNECEDOR, ID_FORN_REM, DT_EMISSAO, VL_PARCELA, TP_MOV, ORIGEM, STATUS)"
                    " VALUES (1, ?, ?, 1, 1, 1, ?, ?, '2024-03-10', 650, 'D', 'TINGIMENTO', 'A')",
                    {t, kCliente, kTinturaria, kTinturaria}));
    QCOMPARE(FinalizaTingimento(t).mensagem, textosTing::kSemRetorno);
    // The return note is the last missing step, so the next finalize succeeds.
    QVERIFY(GravaNotaTingimento({TipoNotaTingimento::Retorno, 0, t, 8801, D("100"), D("0")}).ok);
    const Resultado f = FinalizaTingimento(t);
    QVERIFY(f.ok);
    QCOMPARE(f.mensagem, textosTing::kFinalizado);
    // After finalizing, a repeat finalize and any new item are refused as already finalized.
    QCOMPARE(FinalizaTingimento(t).mensagem, textosTing::kNotaFinalizada);
    QCOMPARE(GravaItemTingimento({0, t, verde, D("10"), D("5"), {}}).mensagem, textosTing::kNotaFinalizada);
}

// Same dye house, client and date: each invoice's finalize check sees its
// own instalments only (key and origin), never the other's.
void TestTinturaria::invoicesOfSameDyeHouseKeepTheirInstalments()
{
    qint64 azul = 0, verde = 0;
    QVERIFY(programadoFinalizado(&azul, &verde));
    const qint64 t1 = tingimento(7001, "650");
    const qint64 t2 = tingimento(7002, "400");
    QVERIFY(GravaItemTingimento({0, t1, azul, D("100"), D("6.5"), {}}).ok);
    QVERIFY(GravaItemTingimento({0, t2, verde, D("80"), D("5"), {}}).ok);
    // Only t2 gets a return note; t1 has none.
    QVERIFY(GravaNotaTingimento({TipoNotaTingimento::Retorno, 0, t2, 8802, D("80"), D("0")}).ok);
    const QString titulo = QStringLiteral(
        "INSERT INTO TB_CONTAS_PAGAR (ID_CONTAS_PAGAR, ID_PRODUCAO, ID_CLIENTE, ID_PLANO_PAGAMENTO, ID_USUARIO, ID_LOJA,"
        " ID_FORNECEDOR, ID_FORN_REM, DT_EMISSAO, VL_PARCELA, TP_MOV, ORIGEM, STATUS)"
        " VALUES (?, ?, ?, 1, 1, 1, ?, ?, '2024-03-10', 100, ?, ?, 'A')");
    // t1's instalment, a knitting note with t2's key, and a complementary title of t2
    QVERIFY(m_c.sql(titulo, {1, t1, kCliente, kTinturaria, kTinturaria, "D", "TINGIMENTO"}));
    QVERIFY(m_c.sql(titulo, {2, t2, kCliente, kTinturaria, kTinturaria, "D", "MALHARIA"}));
    QVERIFY(m_c.sql(titulo, {3, t2, kCliente, kTinturaria, kTinturaria, "F", "TINGIMENTO"}));
    // Neither title 2 nor title 3 counts as t2's instalment, and title 1 belongs to t1, so t2
    // still lacks a payment.
    QCOMPARE(FinalizaTingimento(t2).mensagem, textosTing::kSemPagamento);
    // A title with t2's key, movement D and origin TINGIMENTO is the one that counts.
    QVERIFY(m_c.sql(titulo, {4, t2, kCliente, kTinturaria, kTinturaria, "D", "TINGIMENTO"}));
    QVERIFY(FinalizaTingimento(t2).ok);
    // t1 passes the payment step on its own title 1 and stops at the missing return note, which
    // shows that titles are matched per invoice.
    QCOMPARE(FinalizaTingimento(t1).mensagem, textosTing::kSemRetorno);
}

void TestTinturaria::colourChange()
{
    qint64 azul = 0, verde = 0;
    QVERIFY(programadoFinalizado(&azul, &verde));
    // The colour of a finalized item can still be changed. The item stays active (status A) and
    // keeps its unit price of 6.5.
    const Resultado r = AlteraCorItemPrg(azul, kVerde);
    QVERIFY(r.ok);
    QCOMPARE(r.mensagem, textosTing::kCorAlterada);
    QCOMPARE(m_c.valor("SELECT ID_CORES FROM TB_ITEM_PRG WHERE ID_ITEM_PRG = ?", {azul}).toLongLong(), kVerde);
    QCOMPARE(m_c.valor("SELECT STATUS FROM TB_ITEM_PRG WHERE ID_ITEM_PRG = ?", {azul}).toString().trimmed(), QStringLiteral("A"));
    QCOMPARE(m_c.decimal("(SELECT VL_UNIT FROM TB_ITEM_PRG WHERE ID_ITEM_PRG = ?)", {azul}), D("6.5"));
    // a colour of another dye house, or an unknown one, changes nothing
    QCOMPARE(AlteraCorItemPrg(azul, kCorOutraTinturaria).mensagem, textosTing::kCorNaoEncontrada);
    QCOMPARE(AlteraCorItemPrg(azul, 999).mensagem, textosTing::kCorNaoEncontrada);
    QCOMPARE(m_c.valor("SELECT ID_CORES FROM TB_ITEM_PRG WHERE ID_ITEM_PRG = ?", {azul}).toLongLong(), kVerde);
    // the received item carries the former colour; the other does not
    const qint64 t = tingimento(7001, "0");
    // The former colour name is stored on the receipt when it is given; the receipt's own colour
    // id is the current colour, green.
    QVERIFY(GravaItemTingimento({0, t, azul, D("10"), D("6.5"), QStringLiteral("AZUL ROYAL")}).ok);
    QVERIFY(GravaItemTingimento({0, t, verde, D("10"), D("5.25"), {}}).ok);
    QCOMPARE(m_c.valor("SELECT COR_ALTERADA FROM TB_ITEM_TINGIMENTO WHERE ID_ITEM_PRG = ?", {azul}).toString(),
             QStringLiteral("AZUL ROYAL"));
    // Without a former colour, the column stays NULL rather than holding an empty string.
    QVERIFY(m_c.valor("SELECT COR_ALTERADA FROM TB_ITEM_TINGIMENTO WHERE ID_ITEM_PRG = ?", {verde}).isNull());
    QCOMPARE(m_c.valor("SELECT ID_CORES FROM TB_ITEM_TINGIMENTO WHERE ID_ITEM_PRG = ?", {azul}).toLongLong(), kVerde);
}

void TestTinturaria::returnAndBreakNotes()
{
    qint64 azul = 0, verde = 0;
    QVERIFY(programadoFinalizado(&azul, &verde));
    const qint64 t = tingimento(7001, "0");
    // A return note and a break note for the same dyeing invoice, each with its own note number
    // and weights.
    const Resultado ret = GravaNotaTingimento({TipoNotaTingimento::Retorno, 0, t, 8801, D("95.5"), D("12.3")});
    const Resultado que = GravaNotaTingimento({TipoNotaTingimento::Quebra, 0, t, 8802, D("4.5"), D("0")});
    QVERIFY(ret.ok && que.ok);
    // The break note takes the client from its dyeing invoice.
    QCOMPARE(m_c.valor("SELECT ID_CLIENTE FROM TB_NOTA_QUEBRA WHERE ID_NOTA_QUEBRA = ?", {que.id}).toLongLong(), kCliente);
    // Passing an existing note id updates that note in place, here changing its number to 8803.
    QVERIFY(GravaNotaTingimento({TipoNotaTingimento::Retorno, ret.id, t, 8803, D("96"), D("12.3")}).ok);
    QCOMPARE(m_c.valor("SELECT NR_NOTA_RETORNO FROM TB_NOTA_RETORNO WHERE ID_NOTA_RETORNO = ?", {ret.id}).toInt(), 8803);
    // A break note with zero weight, or with note number 0, is refused.
    QCOMPARE(GravaNotaTingimento({TipoNotaTingimento::Quebra, 0, t, 8804, D("0"), D("1")}).mensagem,
             textosTing::kPesoInvalido);
    QCOMPARE(GravaNotaTingimento({TipoNotaTingimento::Quebra, 0, t, 0, D("1"), D("1")}).mensagem, textosTing::kNumeroNota);
    // The dyeing invoice cannot be deleted while its notes exist. Once both notes are deleted,
    // deleting the invoice succeeds.
    QCOMPARE(ExcluiTingimento(t).mensagem, textosTing::kExcluirComItens);
    QVERIFY(ExcluiNotaTingimento(TipoNotaTingimento::Retorno, ret.id).ok);
    QVERIFY(ExcluiNotaTingimento(TipoNotaTingimento::Quebra, que.id).ok);
    QVERIFY(ExcluiTingimento(t).ok);
    // a shipment number without anything to receive
    CabecalhoTingimento c{0, kTinturaria, kCliente, QDate(2024, 3, 10), 7009, D("0"), 12345};
    QCOMPARE(GravaCabecalhoTingimento(c).mensagem, textosTing::kRemessaNaoEncontrada);
    // With no client, the refusal names the missing client instead of the shipment.
    c.idCliente = 0;
    QCOMPARE(GravaCabecalhoTingimento(c).mensagem, textosTing::kInformarCliente);
}

void TestTinturaria::invoiceMirrorText()
{
    qint64 azul = 0, verde = 0;
    QVERIFY(programadoFinalizado(&azul, &verde));
    const qint64 t = tingimento(7001, "1000");
    // 100 × 6.5 = 650,00 and 80.25 × 5 = 401,25; the total weight is 100 + 80.25 = 180,250.
    QVERIFY(GravaItemTingimento({0, t, azul, D("100"), D("6.5"), {}}).ok);
    QVERIFY(GravaItemTingimento({0, t, verde, D("80.25"), D("5"), {}}).ok);
    RelTingimento rel(t);
    rel.report.clock = [] { return kAgora; };
    const auto res = rel.run();
    QVERIFY(res.ok());
    QCOMPARE(res.document.orientation(), QPageLayout::Landscape);
    const QString x = res.document.text();
    // Amounts are printed with a decimal comma and a dot for thousands, as in "1.000,00".
    QVERIFY2(x.contains(QStringLiteral("ESPELHO DA NOTA FISCAL  -   TINGIMENTO")), qPrintable(x));
    QVERIFY(x.contains(QStringLiteral("TINTURARIA DOIS")));
    QVERIFY(x.contains(QStringLiteral("1 MEIA MALHA AZUL ROYAL")));
    QVERIFY(x.contains(QStringLiteral("100,000 6,500 650,00")));
    QVERIFY(x.contains(QStringLiteral("80,250 5,000 401,25")));
    QVERIFY(x.contains(QStringLiteral("Total Peso Tingimento 180,250")));
    QVERIFY(x.contains(QStringLiteral("Vl. Nota 1.000,00")));
    QVERIFY(x.contains(QStringLiteral("Tramel - Gerenciador de Produção Têxtil")));
}

void TestTinturaria::reactivation_data()
{
    QTest::addColumn<int>("tipo");
    QTest::newRow("yarn invoice") << int(TipoReativacao::Producao);
    QTest::newRow("knitting invoice") << int(TipoReativacao::Remessa);
    QTest::newRow("programming") << int(TipoReativacao::Programacao);
}

void TestTinturaria::reactivation()
{
    QFETCH(int, tipo);
    // The data column carries the enum as int, so it is cast back here.
    const auto t = TipoReativacao(tipo);
    // The configuration supplies the table and key column, so the status checks below work the
    // same way for every type.
    const ConfigReativacao &cfg = configReativacao(t);
    qint64 id = 0;
    // Yarn invoices are inserted by raw SQL: number 777 finalized (F) and number 888 open (A).
    if (t == TipoReativacao::Producao) {
        const QString ins = QStringLiteral("INSERT INTO TB_PRODUCAO (ID_PRODUCAO, ID_FORNCEDOR, ID_CLIENTE, NR_NOTA_FISCAL,"
                                           " STATUS, ID_FORN_REM, NR_NF_REMESSA) VALUES (?, 30, ?, ?, ?, ?, 4521)");
        QVERIFY(m_c.sql(ins, {1, kCliente, 777, "F", kMalharia}));
        QVERIFY(m_c.sql(ins, {2, kCliente, 888, "A", kMalharia}));
        id = 1;
    } else {
        // For the other types there are two knitting invoices, 777 and 888, and 888 is reopened to
        // A. The one numbered 777 is the document to find.
        const qint64 rem = m_c.notaMalharia(777, 9001, {{kArtigo1, "500.000", 20}});
        m_c.notaMalharia(888, 9002, {{kArtigo1, "100.000", 4}});
        QVERIFY(m_c.sql("UPDATE TB_REMESSA_PRODUCAO SET STATUS = 'A' WHERE NR_NOTA_FISCAL = 888"));
        id = rem;
        // An open programming numbered 888 and a finalized one numbered 777 share the same
        // knitting invoice, so the search has to tell them apart by number and status.
        if (t == TipoReativacao::Programacao) {
            const qint64 aberta = programa(rem, 888, 9001);
            QVERIFY(item(aberta, kArtigo1, kAzul, "2", "50", "6.5"));
            id = programa(rem, 777, 9001);
            QVERIFY(item(id, kArtigo1, kAzul, "3", "75", "6.5"));
            QVERIFY(FinalizaPrg(id).ok);
        }
    }
    // Searching for "888" finds nothing because that document is open. "777" finds exactly the
    // finalized document, and a search with no text lists only that one.
    QCOMPARE(DocumentosFinalizados(t, QStringLiteral("888")).size(), 0);
    const auto achados = DocumentosFinalizados(t, QStringLiteral("777"));
    QCOMPARE(achados.size(), 1);
    QCOMPARE(achados[0].id, id);
    QCOMPARE(DocumentosFinalizados(t).size(), 1);

    // Reactivating sets the status back to A. A second attempt reports "not found", since only
    // finalized documents qualify, and the search no longer lists it.
    const Resultado r = Reativa(t, id);
    QVERIFY(r.ok);
    QCOMPARE(r.mensagem, textosReativa::kReativada);
    const QString status = QStringLiteral("SELECT STATUS FROM %1 WHERE %2 = ?").arg(cfg.tabela, cfg.chave);
    QCOMPARE(m_c.valor(status, {id}).toString().trimmed(), QStringLiteral("A"));
    QCOMPARE(Reativa(t, id).mensagem, textosReativa::kNaoEncontrada);
    QVERIFY(DocumentosFinalizados(t, QStringLiteral("777")).isEmpty());

    if (t == TipoReativacao::Programacao) {
        // open again: items can change and the balances follow
        QVERIFY(item(id, kArtigo1, kVerde, "1", "25", "5.25"));
        QCOMPARE(m_c.valor("SELECT QT_ROLOS FROM TB_PRG_TINTURARIA WHERE ID_PRG_TINTURARIA = ?", {id}).toInt(), 4);
        QVERIFY(FinalizaPrg(id).ok);
    } else {
        // The other types are finalized again by raw SQL, to show that the search lists them once
        // more.
        QVERIFY(m_c.sql(QStringLiteral("UPDATE %1 SET STATUS = 'F' WHERE %2 = ?").arg(cfg.tabela, cfg.chave), {id}));
    }
    QCOMPARE(DocumentosFinalizados(t, QStringLiteral("777")).size(), 1);
}

void TestTinturaria::reactivationSearchIsNeverSql()
{
    const qint64 rem = m_c.notaMalharia(777, 9001, {{kArtigo1, "500.000", 20}});
    const qint64 prg = programa(rem, 777, 9001);
    QVERIFY(item(prg, kArtigo1, kAzul, "3", "75", "6.5"));
    QVERIFY(FinalizaPrg(prg).ok);
    // These texts cover a quoted SQL fragment, letters, a decimal, a number too large for an id,
    // and a negative number. None of them finds a document of any type.
    for (const QString &texto : {QStringLiteral("1' OR '1'='1"), QStringLiteral("ABC"), QStringLiteral("7.5"),
                                 QStringLiteral("99999999999999"), QStringLiteral("-1")}) {
        for (auto t : {TipoReativacao::Producao, TipoReativacao::Remessa, TipoReativacao::Programacao})
            QVERIFY2(DocumentosFinalizados(t, texto).isEmpty(), qPrintable(texto));
    }
    // The finalized programming keeps status F after all the searches.
    QCOMPARE(m_c.valor("SELECT STATUS FROM TB_PRG_TINTURARIA WHERE ID_PRG_TINTURARIA = ?", {prg}).toString().trimmed(),
             QStringLiteral("F"));
}

// A client's yarn: 600 kg bought and sent to the mill; 500 kg knitted into
// 20 rolls; programmed in two colours; received, returned, paid and
// finalized; every balance checked on the way.
void TestTinturaria::endToEndFromYarnToDyedCloth()
{
    // The yarn and knitting functions take the connection name explicitly.
    const QString con = TDM::connectionName();
    // yarn note: 600 kg of raw material 1, the article is made of it
    QVERIFY(m_c.sql("INSERT INTO TB_MATERIA_PRIMA (ID_MATERIA, NOME_MATERIA) VALUES (1, 'FIO 30/1')"));
    QVERIFY(m_c.sql("INSERT INTO TB_MATERIA_PRIMA_ARTIGO (ID_MATERIA_ARTIGO, ID_ARTIGO, ID_MATERIA_PRIMA, PERC_FIO)"
                    " VALUES (1, ?, 1, 100)", {kArtigo1}));
    // Yarn invoice 3001: 600 kg at 15, face value and total 9000, still open.
    QVERIFY(m_c.sql("INSERT INTO TB_PRODUCAO (ID_PRODUCAO, ID_FORNCEDOR, ID_CLIENTE, DT_EMISSAO, NR_NOTA_FISCAL, STATUS,"
                    " VL_NOTA, VL_POR_FORA, VL_TOTAL, ID_FORN_REM, NR_NF_REMESSA) VALUES (1, 30, ?, '2024-02-01', 3001,"
                    " 'A', 9000, 0, 9000, ?, 4521)", {kCliente, kMalharia}));
    QVERIFY(m_c.sql("INSERT INTO TB_ITEM_PRODUCAO (ID_ITEM_PRODUCAO, ID_PRODUCAO, ID_MATERIA_PRIMA, QUANT_FATURADO,"
                    " VL_UNIT, VL_TOTAL, VL_UNIT_REAL, VL_TOTAL_REAL, QUANT_PROD) VALUES (1, 1, 1, 600, 15, 9000, 0, 0, 0)"));
    // Once the yarn invoice is finalized, its 600 kg are available to the mill as yarn balance.
    QVERIFY(m_c.sql("UPDATE TB_PRODUCAO SET STATUS = 'F' WHERE ID_PRODUCAO = 1"));
    QList<SaldoFio> saldos = SaldosFios(con, kCliente, kArtigo1, kMalharia);
    QCOMPARE(saldos.size(), 1);
    QCOMPARE(saldos[0].saldo, D("600"));

    // knitting note: 500 kg in 20 rolls, drawn on the yarn
    QVERIFY(m_c.sql("INSERT INTO TB_REMESSA_PRODUCAO (ID_REMESSA, ID_FOR_REMESSA, STATUS, ID_CLIENTE, DT_EMISSAO,"
                    " NR_NOTA_FISCAL, ID_FORN_TINT, NR_NF_REMESSA, NF_QUEBRA) VALUES (1, ?, 'A', ?, '2024-02-10', 5001, ?,"
                    " 9001, 'N')", {kMalharia, kCliente, kTinturaria}));
    ItemRemessa ir;
    ir.idRemessa = 1;
    ir.idArtigo = kArtigo1;
    ir.quantFaturado = D("500");
    ir.vlUnit = D("2");
    ir.vlTotal = D("1000");
    ir.idCliente = kCliente;
    ir.idFornecedor = kMalharia;
    ir.idMateria = 1;
    ir.idFornMalharia = kMalharia;
    ir.nrNotaFiscal = 3001;
    ir.nrNfRemessa = 4521;
    ir.idProducao = 1;
    ir.qtRolos = 20;
    // The knitting item draws 500 of the 600 kg of yarn.
    QVERIFY(GravaItemRemessa(con, ir).ok());
    // Another 150 kg exceeds the 100 kg left and is refused as insufficient, so the yarn's
    // produced quantity stays at 500 instead of 650.
    ir.quantFaturado = D("150");
    ir.qtRolos = 5;
    QCOMPARE(GravaItemRemessa(con, ir).situacao, ResultadoItem::SaldoInsuficiente);
    QCOMPARE(m_c.decimal("(SELECT QUANT_PROD FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = 1)"), D("500"));
    // The header totals are recomputed, which gives the 20 rolls of the single item.
    QVERIFY(SomaTotalRemessa(con, 1));
    QCOMPARE(m_c.valor("SELECT TOTAL_ROLOS FROM TB_REMESSA_PRODUCAO WHERE ID_REMESSA = 1").toInt(), 20);
    // open: not yet offered to programming
    QVERIFY(NotasParaProgramar(kCliente, kTinturaria).isEmpty());
    QVERIFY(m_c.sql("UPDATE TB_REMESSA_PRODUCAO SET STATUS = 'F' WHERE ID_REMESSA = 1"));
    QCOMPARE(NotasParaProgramar(kCliente, kTinturaria).size(), 1);
    QCOMPARE(NotasParaProgramar(kCliente, kTinturaria)[0].qtSaldoProgramar, 20);

    // programming: 12 rolls blue, 8 green
    const qint64 prg = programa(1, 5001, 9001);
    const auto arts = ArtigosDaNota(1);
    // 500 kg / 20 rolls = 25 kg per roll: 12 rolls weigh 300 and 8 rolls weigh 200.
    QCOMPARE(PesoDosRolos(arts[0], D("12")), D("300.000"));
    QCOMPARE(PesoDosRolos(arts[0], D("8")), D("200.000"));
    const qint64 azul = item(prg, kArtigo1, kAzul, "12", "300.000", "6.5");
    const qint64 verde = item(prg, kArtigo1, kVerde, "8", "200.000", "5.25");
    QVERIFY(azul && verde);
    QCOMPARE(m_c.decimal("(SELECT PESO FROM TB_ITEM_PRG WHERE ID_ITEM_PRG = ?)", {azul}), D("300"));
    // 12 + 8 rolls take all 20, so the invoice leaves the list before its programming is
    // finalized.
    QCOMPARE(m_c.valor("SELECT QT_SALDO_PROGRAMAR FROM TB_REMESSA_PRODUCAO WHERE ID_REMESSA = 1").toInt(), 0);
    QVERIFY(NotasParaProgramar(kCliente, kTinturaria).isEmpty());
    QVERIFY(FinalizaPrg(prg).ok);

    // dyeing invoice: receives both, a return note, one instalment
    const qint64 t = tingimento(7001, "3000.00");
    // Blue is received in full (300 - 300 = 0); green receives 198.5 of 200, which leaves 1.5 kg,
    // so only green is still offered.
    QVERIFY(GravaItemTingimento({0, t, azul, D("300"), D("6.5"), {}}).ok);
    QVERIFY(GravaItemTingimento({0, t, verde, D("198.5"), D("5.25"), {}}).ok);
    QCOMPARE(m_c.decimal("(SELECT SALDO_PRG FROM TB_ITEM_PRG WHERE ID_ITEM_PRG = ?)", {azul}), D("0"));
    QCOMPARE(m_c.decimal("(SELECT SALDO_PRG FROM TB_ITEM_PRG WHERE ID_ITEM_PRG = ?)", {verde}), D("1.5"));
    QCOMPARE(ItensProgramados(kTinturaria, kCliente, 9001).size(), 1);
    // 1950 + 1042.125 = 2992.125 against a face value of 3000
    QCOMPARE(m_c.decimal("(SELECT VL_POR_FORA FROM TB_TINGIMENTO WHERE ID_TINGIMENTO = ?)", {t}), D("-7.875"));
    // The outside part is negative when the items total less than the face value: 2992.125 - 3000
    // = -7.875.
    QCOMPARE(m_c.decimal("(SELECT VL_TOTAL_NF FROM TB_TINGIMENTO WHERE ID_TINGIMENTO = ?)", {t}), D("2992.125"));
    // The return note of 497 kg and the break note of 1.5 kg together make the 498.5 kg received.
    QVERIFY(GravaNotaTingimento({TipoNotaTingimento::Retorno, 0, t, 8801, D("497"), D("0")}).ok);
    QVERIFY(GravaNotaTingimento({TipoNotaTingimento::Quebra, 0, t, 8802, D("1.5"), D("0")}).ok);
    // A single instalment of 3000 with origin TINGIMENTO and movement D, as the finalize check
    // requires.
    QVERIFY(m_c.sql("INSERT INTO TB_CONTAS_PAGAR (ID_CONTAS_PAGAR, ID_PRODUCAO, ID_CLIENTE, ID_PLANO_PAGAMENTO,"
                    " ID_USUARIO, ID_LOJA, ID_FORNECEDOR, ID_FORN_REM, DT_EMISSAO, QT_PARCELA, VL_PARCELA, TP_MOV,"
                    " ORIGEM, STATUS) VALUES (1, ?, ?, 1, 1, 1, ?, ?, '2024-03-10', 1, 3000, 'D', 'TINGIMENTO', 'A')",
                    {t, kCliente, kTinturaria, kTinturaria}));
    // the complement agreed beyond the invoice: 0,10 per kg on the blue
    const qint64 itemAzul = m_c.valor("SELECT ID_ITEM_TINGIMENTO FROM TB_ITEM_TINGIMENTO WHERE ID_ITEM_PRG = ?", {azul}).toLongLong();
    // A complement of 0.10 per kg on blue's 300 kg adds 30: 2992.125 + 30 = 3022.125, while the
    // face value stays at 3000.
    QVERIFY(tramel::payables::GravaValorReal(tramel::payables::MembroComplementar::Tingimento, itemAzul, D("0.10")).ok);
    QCOMPARE(m_c.decimal("(SELECT VL_NOTA FROM TB_TINGIMENTO WHERE ID_TINGIMENTO = ?)", {t}), D("3000"));
    QCOMPARE(m_c.decimal("(SELECT VL_TOTAL_NF FROM TB_TINGIMENTO WHERE ID_TINGIMENTO = ?)", {t}), D("3022.125"));
    // Items, the instalment and the return note are all present, so finalizing succeeds and sets
    // status F.
    QVERIFY(FinalizaTingimento(t).ok);
    QCOMPARE(m_c.valor("SELECT STATUS FROM TB_TINGIMENTO WHERE ID_TINGIMENTO = ?", {t}).toString().trimmed(),
             QStringLiteral("F"));
    // the yarn left at the mill is still there
    saldos = SaldosFios(con, kCliente, kArtigo1, kMalharia);
    QCOMPARE(saldos.size(), 1);
    QCOMPARE(saldos[0].saldo, D("100"));
}

// QTEST_MAIN supplies main(); the .moc include that follows is needed because this Q_OBJECT class
// is declared in the .cpp file itself.
QTEST_MAIN(TestTinturaria)
#include "tst_tinturaria.moc"
