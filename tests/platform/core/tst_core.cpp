/*
 * Checks the fixed-point Decimal type and the pt-BR text helpers with Qt Test: plain and Brazilian
 * parsing, rounding half away from zero, exact arithmetic, overflow reporting, the QVariant round
 * trip, display masks, and date and time text. Each data-driven case pairs a *_data method with
 * its slot, which QFETCHes the columns by name, so names and types in both must match. Overflow is
 * checked two ways: as a thrown DecimalOverflow, and as ok=false with a zero result when an ok
 * pointer is passed.
 */
#include "platform/core/Decimal.h"
#include "platform/core/Format.h"

#include <QTest>

#include <limits>
#include <QVariant>

using tramel::Decimal;
using tramel::DecimalOverflow;

class TestCore : public QObject
{
    Q_OBJECT
private slots:
    void parsePlain_data();
    void parsePlain();
    void parseBr_data();
    void parseBr();
    void rounding_data();
    void rounding();
    void arithmetic();
    void bigValuesStayExact();
    void overflowIsAnError();
    void variantRoundTrip();
    void format_data();
    void format();
    void formatDouble();
    void dates();
};

void TestCore::parsePlain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("canonical");
    // Canonical text keeps the scale written in the input: "1234.56" keeps two decimals, ".25"
    // gains a leading zero, and surrounding blanks are dropped.
    QTest::newRow("money") << "1234.56" << true << "1234.56";
    QTest::newRow("negative fraction") << "-0.5" << true << "-0.5";
    QTest::newRow("no int part") << ".25" << true << "0.25";
    QTest::newRow("blanks") << "  12 " << true << "12";
    // Eighteen digits at scale 2, the widest NUMERIC(18,2) value, must come through without any
    // rounding.
    QTest::newRow("max numeric 18,2") << "9999999999999999.99" << true << "9999999999999999.99";
    // Nine decimals is the widest scale kept, so the tenth digit 5 rounds the ninth up:
    // 0.1234567895 becomes 0.123456790.
    QTest::newRow("beyond 9 decimals rounds") << "0.1234567895" << true << "0.123456790";
    // Rejected text gives ok=false and a zero whose canonical text is plain "0", with no scale.
    QTest::newRow("letters") << "12a" << false << "0";
    // The plain parser takes no comma; fromBrString is the one that reads pt-BR text.
    QTest::newRow("comma") << "1,5" << false << "0";
    QTest::newRow("empty") << "" << false << "0";
    QTest::newRow("sign only") << "-" << false << "0";
    QTest::newRow("two dots") << "1.2.3" << false << "0";
}

void TestCore::parsePlain()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, canonical);
    // Starting the flag at the opposite of the expected value makes a parser that never writes ok
    // fail the comparison.
    bool got = !ok;
    const Decimal d = Decimal::fromString(text, &got);
    QCOMPARE(got, ok);
    QCOMPARE(d.toString(), canonical);
}

void TestCore::parseBr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("canonical");
    // In pt-BR text the dot groups thousands and the comma marks decimals, so "1.234,56" is
    // 1234.56.
    QTest::newRow("grouped") << "1.234,56" << true << "1234.56";
    QTest::newRow("negative") << "-0,5" << true << "-0.5";
    QTest::newRow("integer") << "12" << true << "12";
    QTest::newRow("millions") << "1.234.567,89" << true << "1234567.89";
    QTest::newRow("letters") << "1,2x" << false << "0";
    // A dot followed by exactly three digits is read as grouping, so "1.234" is one thousand two
    // hundred thirty-four, not 1.234.
    QTest::newRow("thousands without decimals") << "1.234" << true << "1234";
    QTest::newRow("fraction only") << ",5" << true << "0.5";
    // Groups after a dot must have three digits, so "1.5" and "12.34.56" are refused instead of
    // guessed.
    QTest::newRow("short group") << "1.5" << false << "0";
    QTest::newRow("groups of two") << "12.34.56" << false << "0";
    // Plain notation is refused here: the dot in "1234.56" would open a two-digit group.
    QTest::newRow("dot as decimal") << "1234.56" << false << "0";
    QTest::newRow("group after comma") << "1,234.5" << false << "0";
    // Twenty digits exceed the 64-bit unit count, so parsing reports failure instead of wrapping.
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << false << "0";
    QTest::newRow("empty") << "  " << false << "0";
}

void TestCore::parseBr()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, canonical);
    bool got = !ok;
    const Decimal d = Decimal::fromBrString(text, &got);
    QCOMPARE(got, ok);
    QCOMPARE(d.toString(), canonical);
}

void TestCore::rounding_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("expected");
    // Half away from zero: 2.345 to two places is 2.35 and -2.345 is -2.35, not the banker's
    // -2.34.
    QTest::newRow("half up") << "2.345" << 2 << "2.35";
    QTest::newRow("half away negative") << "-2.345" << 2 << "-2.35";
    QTest::newRow("below half") << "2.3449" << 2 << "2.34";
    QTest::newRow("to integer") << "0.5" << 0 << "1";
    // A larger scale pads with zeros, so 1.5 at scale 3 prints as 1.500.
    QTest::newRow("widen") << "1.5" << 3 << "1.500";
}

void TestCore::rounding()
{
    QFETCH(QString, value);
    QFETCH(int, scale);
    QFETCH(QString, expected);
    QCOMPARE(Decimal::fromString(value).rescaled(scale).toString(), expected);
}

void TestCore::arithmetic()
{
    const Decimal a = Decimal::fromString(u"0.1"), b = Decimal::fromString(u"0.2");
    // 0.1 + 0.2 is exactly 0.3 here, unlike the same sum in binary doubles.
    QCOMPARE((a + b).toString(), QStringLiteral("0.3"));
    // Equality compares the value, not the scale: 0.3 equals 0.30.
    QVERIFY(a + b == Decimal::fromString(u"0.30"));
    // The difference keeps three decimals, the finer scale of 10.00 and 0.005.
    QCOMPARE((Decimal::fromString(u"10.00") - Decimal::fromString(u"0.005")).toString(),
             QStringLiteral("9.995"));
    // kg * price/kg rounded to money
    const Decimal kg = Decimal::fromString(u"12.345"), price = Decimal::fromString(u"7.8912");
    // multiplied rounds the exact product 97.416864 to the asked two places; the plain operator
    // keeps four decimals, 97.4169.
    QCOMPARE(kg.multiplied(price, 2).toString(), QStringLiteral("97.42")); // 97.4168...
    QCOMPARE((kg * price).toString(), QStringLiteral("97.4169"));
    // Quotients are rounded to the asked scale: 10/3 at four places is 3.3333, and -2/3 at two
    // places rounds away from zero to -0.67.
    QCOMPARE(Decimal::fromString(u"10").divided(Decimal::fromString(u"3"), 4).toString(),
             QStringLiteral("3.3333"));
    QCOMPARE(Decimal::fromString(u"-2").divided(Decimal::fromString(u"3"), 2).toString(),
             QStringLiteral("-0.67"));
    bool ok = true;
    // With an ok pointer, division by zero returns zero and clears ok instead of throwing.
    QVERIFY(Decimal::fromInt(1).divided(Decimal(), 2, &ok).isZero());
    QVERIFY(!ok);
    QVERIFY(Decimal::fromString(u"1.5") < Decimal::fromString(u"1.51"));
    // A default-constructed Decimal is zero, so -1 sorts below it.
    QVERIFY(Decimal::fromString(u"-1") < Decimal());
    // fromDouble rounds as the double's decimal text reads: 2.675, stored in binary slightly
    // below, still gives 2.68, and -0.125 gives -0.13.
    QCOMPARE(Decimal::fromDouble(2.675, 2).toString(), QStringLiteral("2.68"));
    QCOMPARE(Decimal::fromDouble(-0.125, 2).toString(), QStringLiteral("-0.13"));
    QCOMPARE(Decimal::fromDouble(0.1 + 0.2, 2).toString(), QStringLiteral("0.30"));
    // toInt64 rounds too, half away from zero: 1234.5 becomes 1235.
    QCOMPARE(Decimal::fromString(u"1234.5").toInt64(), qint64(1235));
}

void TestCore::bigValuesStayExact()
{
    // 16 integer digits with cents: doubles cannot hold this.
    const Decimal big = Decimal::fromString(u"9999999999999999.99");
    // units() is the scaled integer: 9999999999999999.99 at scale 2 is 999999999999999999
    // hundredths, still inside qint64.
    QCOMPARE(big.units(), qint64(999999999999999999LL));
    QCOMPARE((big - Decimal::fromString(u"0.01")).toString(), QStringLiteral("9999999999999999.98"));
    // Products of large amounts keep full precision through 128-bit math.
    const Decimal m = Decimal::fromString(u"123456789012.34");
    // 123456789012.34 × 1.0001 is exactly 123469134691.241234, which rounds to two places as
    // 123469134691.24.
    QCOMPARE(m.multiplied(Decimal::fromString(u"1.0001"), 2).toString(),
             QStringLiteral("123469134691.24"));
}

void TestCore::overflowIsAnError()
{
    // The constructor takes raw units and a scale, so these are the largest and smallest values at
    // two decimals.
    const Decimal max(std::numeric_limits<qint64>::max(), 2);
    const Decimal min(std::numeric_limits<qint64>::min(), 2);
    const Decimal one = Decimal::fromInt(1, 2);
    // Each operation whose exact result leaves qint64 units throws DecimalOverflow rather than
    // wrapping around.
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, max + one);
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, min - one);
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, max * Decimal::fromInt(2));
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, max.multiplied(max, 9));
    // Dividing by 0.5 doubles the maximum, which cannot fit.
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, max.divided(Decimal::fromString(u"0.5"), 2));
    // The minimum has no positive counterpart in two's complement, so negation and abs both
    // overflow.
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, -min);
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, min.abs());
    // Rescaling 99999999999 to nine decimals needs 20 digits of units, one more than qint64 holds.
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, Decimal::fromInt(99999999999LL).rescaled(9));
    // 1e17 at scale 2 is 1e19 units, past qint64's limit of about 9.22e18.
    QVERIFY_THROWS_EXCEPTION(DecimalOverflow, Decimal::fromDouble(1e17, 2));
    // Doubles: non-finite and too large are errors, never zero or a clamp.
    for (double d : {1e17, 1e300, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        bool ok = true;
        // With an ok pointer the same failures return zero and clear ok for each of these inputs.
        QVERIFY(Decimal::fromDouble(d, 2, &ok).isZero());
        QVERIFY(!ok);
        ok = true;
        // fromDoubleExact is given 1e20 in place of 1e17; the other three inputs are passed as
        // they are.
        Decimal::fromDoubleExact(d == 1e17 ? 1e20 : d, &ok);
        QVERIFY(!ok);
    }
    bool ok = false;
    // fromDoubleExact chooses its own scale: 1e10 at nine decimals would be 1e19 units, past
    // qint64, so it gets eight; 0.1 gets all nine.
    QCOMPARE(Decimal::fromDoubleExact(1e10, &ok).toString(), QStringLiteral("10000000000.00000000"));
    QVERIFY(ok);
    QCOMPARE(Decimal::fromDoubleExact(0.1, &ok).toString(), QStringLiteral("0.100000000"));
    // The largest values still work where they fit.
    QCOMPARE((max - one).units(), std::numeric_limits<qint64>::max() - 100);
    // One at scale 2 is 100 units, so max - one is the maximum less 100. The largest scale-0 value
    // through a money mask is expected as bare digits, with neither grouping nor decimals.
    QCOMPARE(tramel::formatFloat(QStringLiteral("###,###0.00"), Decimal(std::numeric_limits<qint64>::max(), 0)),
             QStringLiteral("9223372036854775807"));
}

void TestCore::variantRoundTrip()
{
    // Decimal is a registered metatype, so canConvert and value<Decimal> work on the variant.
    const QVariant v = QVariant::fromValue(Decimal::fromString(u"1234567.89"));
    QVERIFY(v.canConvert<Decimal>());
    QCOMPARE(v.value<Decimal>().toString(), QStringLiteral("1234567.89"));
}

void TestCore::format_data()
{
    QTest::addColumn<QString>("fmt");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // Mask output is pt-BR: the dot groups thousands, the comma separates decimals, and the zeros
    // after the point fix how many decimals show.
    QTest::newRow("money") << "###,###0.00" << "1234.5" << "1.234,50";
    QTest::newRow("money negative") << "###,###0.00" << "-1234.5" << "-1.234,50";
    QTest::newRow("money millions") << "###,###0.00" << "1234567.891" << "1.234.567,89";
    QTest::newRow("money half away") << "###,###0.00" << "0.005" << "0,01";
    QTest::newRow("money negative half away") << "###,###0.00" << "-0.005" << "-0,01";
    QTest::newRow("money zero") << "###,###0.00" << "0" << "0,00";
    // -0.001 rounds to zero at two places and is shown without a minus sign.
    QTest::newRow("tiny negative is zero") << "###,###0.00" << "-0.001" << "0,00";
    QTest::newRow("kg") << "###,###0.000" << "1234.5" << "1.234,500";
    // 7.89125 at four places rounds half away from zero to 7.8913.
    QTest::newRow("unit price") << "###,###0.0000" << "7.89125" << "7,8913";
    QTest::newRow("short grouping") << "#,0.00" << "1234.5" << "1.234,50";
    QTest::newRow("currency") << "R$ ###,##0.00" << "1234.5" << "R$ 1.234,50";
    // The minus sign goes before any literal prefix of the mask.
    QTest::newRow("currency negative") << "R$ ###,##0.00" << "-3" << "-R$ 3,00";
    QTest::newRow("no grouping") << "0.00" << "1234.5" << "1234,50";
    QTest::newRow("two digits") << "00" << "7" << "07";
    QTest::newRow("two digits rounds") << "00" << "7.5" << "08";
    // An empty mask prints the shortest form, dropping trailing zeros, and the comma too when no
    // fraction is left.
    QTest::newRow("plain") << "" << "1234.50" << "1234,5";
    QTest::newRow("plain integer") << "" << "12.00" << "12";
    // Sections split by ';' give positive, negative and zero their own patterns; the negative
    // section brings its brackets and no minus.
    QTest::newRow("sections") << "0.00;(0.00);zero" << "-2" << "(2,00)";
    QTest::newRow("zero section") << "0.00;(0.00);zero" << "0" << "zero";
    QTest::newRow("big") << "###,###0.00" << "9999999999999999.99" << "9.999.999.999.999.999,99";
}

void TestCore::format()
{
    QFETCH(QString, fmt);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    bool ok = false;
    const Decimal d = Decimal::fromString(value, &ok);
    QVERIFY(ok);
    QCOMPARE(tramel::formatFloat(fmt, d), expected);
}

void TestCore::formatDouble()
{
    QCOMPARE(tramel::formatFloat(QStringLiteral("###,###0.00"), 1234.5), QStringLiteral("1.234,50"));
    // The double overload rounds 2.675 and 1.005 up as their decimal text reads, not as their
    // binary values would.
    QCOMPARE(tramel::formatFloat(QStringLiteral("0.00"), 2.675), QStringLiteral("2,68"));
    QCOMPARE(tramel::formatFloat(QStringLiteral("0.00"), 1.005), QStringLiteral("1,01"));
    QCOMPARE(tramel::formatFloat(QString(), 0.1 + 0.2), QStringLiteral("0,3"));
}

void TestCore::dates()
{
    QCOMPARE(tramel::formatDate(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));
    // A null QDate formats as an empty string.
    QCOMPARE(tramel::formatDate(QDate()), QString());
    QCOMPARE(tramel::formatTime(QTime(7, 5, 3)), QStringLiteral("07:05:03"));
    QCOMPARE(tramel::formatDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 0))),
             QStringLiteral("31/12/2024 23:59:00"));
    bool ok = false;
    // Dates are dd/MM/yyyy and checked for existence: 29/02/2024 is a leap day, while 30/02 gives
    // a null date and ok=false.
    QCOMPARE(tramel::parseDate(QStringLiteral("29/02/2024"), &ok), QDate(2024, 2, 29));
    QVERIFY(ok);
    QVERIFY(tramel::parseDate(QStringLiteral("30/02/2024"), &ok).isNull());
    QVERIFY(!ok);
    // A blank date mask means no date: the result is null, yet ok stays true.
    QVERIFY(tramel::parseDate(QStringLiteral("  /  /    "), &ok).isNull());
    QVERIFY(ok);
    QCOMPARE(tramel::parseTime(QStringLiteral("08:30"), &ok), QTime(8, 30));
}

QTEST_GUILESS_MAIN(TestCore)
#include "tst_core.moc"
