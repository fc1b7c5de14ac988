// Complementary payables of the three kinds of note: the note totals from the
// items' real values, the run of "F" instalments (pre-filled shares, the last
// with the remainder, NR_DOC, keys), the refusals and a cancel that touches
// only the note's own complementary titles.

#include <QtTest>

#include "Cenario.h"
#include "payables/Complementar.h"
#include "platform/ui/Messages.h"

using namespace tramel;
using namespace tramel::payables;
using namespace cenario;

namespace {
// Builds a Decimal from a Latin-1 literal, so the expected values are written exactly as text.
Decimal D(const char *s) { return Decimal::fromString(QString::fromLatin1(s)); }
} // namespace

// Each test rebuilds the scenario in init() and tears it down in cleanup(), so keys like 5, 50 and
// 55 are predictable.
class TestComplementar : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void yarnNoteTotals();
    void knittingNoteTotals();
    void dyeingNoteKeepsFaceValue();
    void runEndsWithRemainder_data();
    void runEndsWithRemainder();
    void refusals();
    void cancelTouchesOnlyOwnTitles();
    void whenTheWindowMayOpen_data();
    void whenTheWindowMayOpen();

private:
    // A note of the member with two items (kilograms, invoiced total); returns its key.
    qint64 nota(MembroComplementar m, const char *vlNota);
    // Takes the next key of the member's item table, MAX + 1 or 1 when it is empty. The row
    // carries the billed kilograms and total; dyeing items also get ID_CORES = 1.
    qint64 item(MembroComplementar m, qint64 nota, const char *kg, const char *total);
    // n "D" instalments of the note; returns the first one's key.
    qint64 parcelasD(MembroComplementar m, qint64 nota, int n);

    Cenario m_c;
    // Created after the scenario is built and destroyed before it is torn down.
    std::unique_ptr<tramel::ui::MessageScript> m_msgs;
};

void TestComplementar::init()
{
    QVERIFY(m_c.monta());
    m_msgs = std::make_unique<tramel::ui::MessageScript>();
}

void TestComplementar::cleanup()
{
    m_msgs.reset();
    m_c.desmonta();
}

// Every kind stores its note under key 5, with a different supplier and reference columns for each
// table.
qint64 TestComplementar::nota(MembroComplementar m, const char *vlNota)
{
    switch (m) {
    case MembroComplementar::Producao:
        m_c.sql("INSERT INTO TB_PRODUCAO (ID_PRODUCAO, ID_FORNCEDOR, ID_CLIENTE, DT_EMISSAO, NR_NOTA_FISCAL, STATUS,"
                " VL_NOTA, VL_POR_FORA, VL_TOTAL, ID_FORN_REM, NR_NF_REMESSA) VALUES (5, 30, ?, '2024-03-01', 1234, 'A',"
                " ?, 0, ?, ?, 4521)",
                {kCliente, vlNota, vlNota, kMalharia});
        return 5;
    case MembroComplementar::Malharia:
        m_c.sql("INSERT INTO TB_REMESSA_PRODUCAO (ID_REMESSA, ID_FOR_REMESSA, STATUS, ID_CLIENTE, DT_EMISSAO,"
                " NR_NOTA_FISCAL, VL_NOTA, ID_FORN_TINT, NR_NF_REMESSA, NF_QUEBRA) VALUES (5, ?, 'A', ?, '2024-03-01',"
                " 4521, ?, ?, 9001, 'N')",
                {kMalharia, kCliente, vlNota, kTinturaria});
        return 5;
    case MembroComplementar::Tingimento:
        // The dyeing case leaves the switch and uses the insert below, so every path returns.
        break;
    }
    m_c.sql("INSERT INTO TB_TINGIMENTO (ID_TINGIMENTO, ID_FOR_TINGIMENTO, STATUS, ID_CLIENTE, DT_EMISSAO, NR_NOTA_FISCAL,"
            " VL_NOTA, ID_FORN_TINT, NR_NF_TINGIMENTO) VALUES (5, ?, 'A', ?, '2024-03-01', 4521, ?, ?, 9001)",
            {kTinturaria, kCliente, vlNota, kTinturaria});
    return 5;
}

qint64 TestComplementar::item(MembroComplementar m, qint64 n, const char *kg, const char *total)
{
    const ConfigComplementar &c = configComplementar(m);
    const qint64 id = m_c.valor(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2").arg(c.chaveItem, c.tabelaItens))
                          .toLongLong();
    const QString extra = m == MembroComplementar::Tingimento ? QStringLiteral(", ID_CORES") : QString();
    const QString extraV = m == MembroComplementar::Tingimento ? QStringLiteral(", 1") : QString();
    m_c.sql(QStringLiteral("INSERT INTO %1 (%2, %3, QUANT_FATURADO, VL_TOTAL%4) VALUES (?, ?, ?, ?%5)")
                .arg(c.tabelaItens, c.chaveItem, c.chaveNotaItens, extra, extraV),
            {id, n, kg, total});
    return id;
}

// Inserts qt "D" titles with consecutive keys from MAX + 1, QT_DIAS 30·k and value 10 each. They
// all use ID_PRODUCAO = n whatever the member, so only ORIGEM tells the kinds apart.
qint64 TestComplementar::parcelasD(MembroComplementar m, qint64 n, int qt)
{
    const qint64 base = m_c.valor("SELECT COALESCE(MAX(ID_CONTAS_PAGAR), 0) + 1 FROM TB_CONTAS_PAGAR").toLongLong();
    for (int k = 1; k <= qt; ++k)
        m_c.sql("INSERT INTO TB_CONTAS_PAGAR (ID_CONTAS_PAGAR, ID_PRODUCAO, ID_CLIENTE, ID_PLANO_PAGAMENTO, ID_USUARIO,"
                " ID_LOJA, ID_FORNECEDOR, ID_FORN_REM, DT_EMISSAO, QT_DIAS, QT_PARCELA, VL_PARCELA, TP_MOV, ORIGEM,"
                " STATUS) VALUES (?, ?, ?, 1, 1, 1, 30, ?, '2024-03-01', ?, ?, 10, 'D', ?, 'A')",
                {base + k - 1, n, kCliente, kMalharia, 30 * k, qt, configComplementar(m).origem});
    return base;
}

void TestComplementar::yarnNoteTotals()
{
    const auto m = MembroComplementar::Producao;
    const qint64 n = nota(m, "1000.00");
    const qint64 i1 = item(m, n, "100", "600.00");
    const qint64 i2 = item(m, n, "50", "400.00");
    QVERIFY(GravaValorReal(m, i1, D("7.00")).ok);  // 700
    QVERIFY(GravaValorReal(m, i2, D("9.00")).ok);  // 450
    const TotaisNota t = LeTotaisNota(m, n);
    // Real values give 7·100 + 9·50 = 1150 against billed items of 600 + 400 = 1000, so 150 is
    // owed on top.
    QCOMPARE(t.vlPorFora, D("150"));
    QCOMPARE(t.totalGeral, D("1150"));
    QCOMPARE(t.vlNota, D("1000"));
    // A negative real value is refused, and the totals keep the earlier 150.
    QCOMPARE(GravaValorReal(m, i1, D("-1")).mensagem, textosCompl::kValorInvalido);
    QCOMPARE(LeTotaisNota(m, n).vlPorFora, D("150"));
}

void TestComplementar::knittingNoteTotals()
{
    const auto m = MembroComplementar::Malharia;
    const qint64 n = nota(m, "0");
    const qint64 i1 = item(m, n, "100", "400.00");
    const qint64 i2 = item(m, n, "40", "100.00");
    QVERIFY(GravaValorReal(m, i1, D("0.30")).ok); // 30
    QVERIFY(GravaValorReal(m, i2, D("0.50")).ok); // 20
    const TotaisNota t = LeTotaisNota(m, n);
    QCOMPARE(t.vlPorFora, D("50"));
    // The note was inserted with VL_NOTA 0, yet its value comes out as the items' 400 + 100 = 500.
    // Real values add 0.30·100 + 0.50·40 = 50.
    QCOMPARE(t.vlNota, D("500"));
    QCOMPARE(t.totalGeral, D("550"));
}

void TestComplementar::dyeingNoteKeepsFaceValue()
{
    const auto m = MembroComplementar::Tingimento;
    const qint64 n = nota(m, "1000.00");
    const qint64 i1 = item(m, n, "100", "600.00");
    item(m, n, "80", "400.00");
    QVERIFY(GravaValorReal(m, i1, D("0.25")).ok); // 25
    const TotaisNota t = LeTotaisNota(m, n);
    // The dyeing note keeps its own 1000. Only the priced item adds 0.25·100 = 25; the unpriced
    // one adds nothing.
    QCOMPARE(t.vlNota, D("1000"));
    QCOMPARE(t.vlPorFora, D("25"));
    QCOMPARE(t.totalGeral, D("1025"));
}

void TestComplementar::runEndsWithRemainder_data()
{
    QTest::addColumn<int>("membro");
    QTest::addColumn<QString>("doc");
    // All three kinds are expected to give the same NR_DOC for the second instalment.
    QTest::newRow("yarn") << int(MembroComplementar::Producao) << "4521/2-3/R";
    QTest::newRow("knitting") << int(MembroComplementar::Malharia) << "4521/2-3/R";
    QTest::newRow("dyeing") << int(MembroComplementar::Tingimento) << "4521/2-3/R";
}

// VL_POR_FORA 100,00 over a "D" set of three: 33,33 + 33,33 + 33,34.
void TestComplementar::runEndsWithRemainder()
{
    QFETCH(int, membro);
    QFETCH(QString, doc);
    const auto m = MembroComplementar(membro);
    const qint64 n = nota(m, "0");
    const ConfigComplementar &c = configComplementar(m);
    // The uncovered value is set on whichever note table belongs to the member.
    QVERIFY(m_c.sql(QStringLiteral("UPDATE %1 SET VL_POR_FORA = 100 WHERE %2 = ?").arg(c.tabelaNota, c.chaveNota), {n}));
    // another note's title holds the highest key: new keys follow it
    QVERIFY(m_c.sql("INSERT INTO TB_CONTAS_PAGAR (ID_CONTAS_PAGAR, ID_PRODUCAO, ID_CLIENTE, ID_PLANO_PAGAMENTO,"
                    " ID_USUARIO, ID_LOJA, ID_FORNECEDOR, ID_FORN_REM, VL_PARCELA, TP_MOV, ORIGEM)"
                    " VALUES (50, 99, ?, 1, 1, 1, 30, 30, 1, 'D', 'TECELAGEM')", {kCliente}));
    // With key 50 already taken, the three "D" titles get 51 to 53, so the new "F" titles must be
    // 54, 55 and 56.
    const qint64 d = parcelasD(m, n, 3);
    QList<Decimal> valores;
    for (int k = 1; k <= 3; ++k) {
        QVERIFY(PodeIncluir(m, n, d).isEmpty());
        // The suggestion splits the total evenly and lets the last share take the rest: 33.33,
        // then 33.33, then 100 − 66.66 = 33.34.
        const Decimal v = ValorSugerido(D("100"), k, 3, SomaComplementar(m, n));
        valores << v;
        // Key 0 asks for a new title copied from "D" title d, due 30·k days after emission.
        const Resultado r = GravaParcelaComplementar(m, n, {0, d, QDate(2024, 3, 1), QDate(2024, 3, 1).addDays(30 * k), v});
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        QCOMPARE(r.id, 50 + 3 + k);
    }
    QCOMPARE(valores, (QList<Decimal>{D("33.33"), D("33.33"), D("33.34")}));
    QVERIFY(TotaisConferem(m, n));
    QCOMPARE(SaldoComplementar(m, n), D("0"));
    // Three "F" titles for three "D" titles, so any further one is refused.
    QCOMPARE(PodeIncluir(m, n, d), textosCompl::kJaLancadas);
    QCOMPARE(m_c.valor("SELECT NR_DOC FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = 55").toString(), doc);
    QCOMPARE(m_c.valor("SELECT NR_PARCELA FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = 55").toString(), QStringLiteral("2/3"));
    QCOMPARE(m_c.valor("SELECT ORIGEM FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = 55").toString(), c.origem);
    QCOMPARE(m_c.valor("SELECT QT_DIAS FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = 56").toInt(), 90);
    // VL_COMPRA holds the note's whole uncovered value of 100, not the instalment.
    QCOMPARE(m_c.decimal("(SELECT VL_COMPRA FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = 56)"), D("100"));
    // an edit that breaks the sum is seen by the check
    QVERIFY(GravaParcelaComplementar(m, n, {56, 0, QDate(2024, 3, 1), QDate(2024, 5, 30), D("30")}).ok);
    QVERIFY(!TotaisConferem(m, n));
    // a single instalment takes the whole uncovered value
    QCOMPARE(ValorSugerido(D("100"), 1, 1, D("0")), D("100"));
}

void TestComplementar::refusals()
{
    const auto m = MembroComplementar::Producao;
    const qint64 n = nota(m, "0");
    QVERIFY(m_c.sql("UPDATE TB_PRODUCAO SET VL_POR_FORA = 90 WHERE ID_PRODUCAO = ?", {n}));
    // no "D" instalments: 0 planned, 0 saved
    QCOMPARE(PodeIncluir(m, n, 0), textosCompl::kJaLancadas);
    QCOMPARE(GravaParcelaComplementar(m, n, {0, 0, QDate(2024, 3, 1), {}, D("10")}).mensagem, textosCompl::kJaLancadas);
    const qint64 d = parcelasD(m, n, 1);
    // A zero or negative instalment is refused and nothing is saved.
    QCOMPARE(GravaParcelaComplementar(m, n, {0, d, QDate(2024, 3, 1), {}, D("0")}).mensagem, textosCompl::kParcelaInvalida);
    QCOMPARE(GravaParcelaComplementar(m, n, {0, d, QDate(2024, 3, 1), {}, D("-5")}).mensagem, textosCompl::kParcelaInvalida);
    QCOMPARE(QuantidadeComplementar(m, n), 0);
    // a "D" title of another kind of note with the same key cannot be copied
    const qint64 dMalharia = parcelasD(MembroComplementar::Malharia, n, 2);
    QCOMPARE(PodeIncluir(m, n, dMalharia), textosCompl::kJaLancadas);
    // A single instalment of 90 covers the whole uncovered 90.
    QVERIFY(GravaParcelaComplementar(m, n, {0, d, QDate(2024, 3, 1), {}, D("90")}).ok);
    QVERIFY(TotaisConferem(m, n));
}

void TestComplementar::cancelTouchesOnlyOwnTitles()
{
    const auto m = MembroComplementar::Tingimento;
    const qint64 n = nota(m, "0");
    QVERIFY(m_c.sql("UPDATE TB_TINGIMENTO SET VL_POR_FORA = 20 WHERE ID_TINGIMENTO = ?", {n}));
    const qint64 d = parcelasD(m, n, 2);
    QVERIFY(GravaParcelaComplementar(m, n, {0, d, QDate(2024, 3, 1), {}, D("10")}).ok);
    // a yarn note with the same key and its own "F" title
    parcelasD(MembroComplementar::Producao, n, 1);
    QVERIFY(m_c.sql("INSERT INTO TB_CONTAS_PAGAR (ID_CONTAS_PAGAR, ID_PRODUCAO, ID_CLIENTE, ID_PLANO_PAGAMENTO,"
                    " ID_USUARIO, ID_LOJA, ID_FORNECEDOR, ID_FORN_REM, VL_PARCELA, TP_MOV, ORIGEM)"
                    " VALUES (90, ?, ?, 1, 1, 1, 30, 30, 7, 'F', 'TECELAGEM')", {n, kCliente}));
    // Only the dyeing note's own "F" title of 10 is summed; title 90 is left out.
    QCOMPARE(SomaComplementar(m, n), D("10"));
    QVERIFY(ExcluiComplementares(m, n).ok);
    QCOMPARE(QuantidadeComplementar(m, n), 0);
    // All three "D" titles (two dyeing, one yarn) survive the cancel.
    QCOMPARE(m_c.valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR WHERE TP_MOV = 'D'").toInt(), 3);
    // So does the other origin's "F" title 90.
    QCOMPARE(m_c.valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = 90").toInt(), 1);
}

// F4 from an instalment window: a yarn note always opens; a knitting note
// needs its current item priced with a real value; a dyeing note needs
// something owed beyond its face value.
void TestComplementar::whenTheWindowMayOpen_data()
{
    QTest::addColumn<int>("membro");
    QTest::addColumn<QString>("total");   // the item's invoiced total; the face value is 1000
    QTest::addColumn<QString>("real");    // the item's real unit value ("" = none)
    QTest::addColumn<QString>("mensagem");
    const int prod = int(MembroComplementar::Producao), mal = int(MembroComplementar::Malharia),
              ting = int(MembroComplementar::Tingimento);
    QTest::newRow("yarn, no real value") << prod << "1000.00" << "" << QString();
    QTest::newRow("knitting, item unpriced") << mal << "1000.00" << "" << textosCompl::kSemPrecoMalharia;
    QTest::newRow("knitting, item priced") << mal << "1000.00" << "0.30" << QString();
    QTest::newRow("dyeing, nothing beyond face value") << ting << "1000.00" << "" << textosCompl::kSemComplementar;
    QTest::newRow("dyeing, items below face value") << ting << "900.00" << "" << textosCompl::kSemComplementar;
    // Items totalling 1000.10 against a face value of 1000 leave 0.10 owed, which is enough to
    // open. A 900 total is not.
    QTest::newRow("dyeing, items beyond face value") << ting << "1000.10" << "" << QString();
    QTest::newRow("dyeing, complement owed") << ting << "1000.00" << "0.25" << QString();
}

void TestComplementar::whenTheWindowMayOpen()
{
    QFETCH(int, membro);
    QFETCH(QString, total);
    QFETCH(QString, real);
    QFETCH(QString, mensagem);
    const auto m = MembroComplementar(membro);
    const qint64 n = nota(m, "1000.00");
    const qint64 i = item(m, n, "100", qPrintable(total));
    // A real value is saved when the row gives one. Otherwise knitting and dyeing notes first have
    // their totals summed from the items.
    if (!real.isEmpty())
        QVERIFY(GravaValorReal(m, i, Decimal::fromString(real)).ok);
    else if (m != MembroComplementar::Producao)
        QVERIFY(SomaTotalComplementar(m, n).ok);
    QCOMPARE(RecusaAbrirComplementar(m, n, i), mensagem);
    // an item of another note never counts
    if (m == MembroComplementar::Malharia)
        QCOMPARE(RecusaAbrirComplementar(m, n + 1, i), textosCompl::kSemPrecoMalharia);
}

QTEST_MAIN(TestComplementar)
#include "tst_complementar.moc"
