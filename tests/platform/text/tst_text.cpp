/*
 * Checks the text helpers used for fixed-width exchange files: Windows-1252 encoding and decoding,
 * CPF and CNPJ check-digit validation, accent folding, padding and name comparison, the
 * FixedWidthLine builder and the file writer. Each private slot is a QtTest case, and each _data
 * slot fills a table that QtTest feeds row by row to the slot of the same name without the suffix.
 */
#include "platform/text/Accents.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Documents.h"
#include "platform/text/FixedWidth.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tramel::text;

class TestText : public QObject
{
    Q_OBJECT
private slots:
    void cp1252RoundTrip();
    void cp1252Unmappable();
    void documents_data();
    void documents();
    void accents_data();
    void accents();
    void padding();
    void fixedLineWithAccents();
    void safeWriter();
};

void TestText::cp1252RoundTrip()
{
    // The last two characters lie outside Latin-1, so an encoder that only truncates UTF-16 code
    // units fails this comparison.
    const QString s = QStringLiteral("ÇÃÉ€–");
    const QByteArray expected("\xC7\xC3\xC9\x80\x96", 5);
    QCOMPARE(toCp1252(s), expected);
    QCOMPARE(fromCp1252(expected), s);

    // Every byte that has a character decodes and encodes back to itself.
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        const QString decoded = fromCp1252(one);
        // Only the five listed bytes may decode to the replacement character; any other byte that
        // does fails the check and prints its value in hex.
        if (decoded == QChar(0xFFFD)) {
            QVERIFY2(b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D, qPrintable(QString::number(b, 16)));
            continue;
        }
        QCOMPARE(toCp1252(decoded), one);
    }
}

void TestText::cp1252Unmappable()
{
    // C1 control, CJK, an emoji (surrogate pair): one '?' each.
    QCOMPARE(toCp1252(QString::fromUtf16(u"a\u0081b\u4E2Dc\U0001F600d")), QByteArray("a?b?c?d"));
    // Decomposed accent is composed first: e + combining acute -> 0xE9.
    QCOMPARE(toCp1252(QString::fromUtf16(u"Jose\u0301")), QByteArray("Jos\xE9"));
}

void TestText::documents_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cpf");
    QTest::addColumn<bool>("cnpj");

    // Each row passes the same text to both validators, so an 11-digit CPF must also be rejected
    // as a CNPJ, and the reverse.
    QTest::newRow("cpf bare") << "11144477735" << true << false;
    QTest::newRow("cpf masked") << "529.982.247-25" << true << false;
    // Under the usual check-digit rule the first nine digits here give 3 and then 5. An ending of
    // 36 breaks only the second digit, and an ending of 30 keeps the first right but breaks the
    // second.
    QTest::newRow("cpf last digit wrong") << "111.444.777-36" << false << false;
    QTest::newRow("cpf first check ok, second wrong") << "111.444.777-30" << false << false;
    // The expectations accept an all-zero number but reject other single repeated digits, for CPF
    // and CNPJ alike.
    QTest::newRow("cpf zeros") << "000.000.000-00" << true << false;
    QTest::newRow("cpf repeated ones") << "111.111.111-11" << false << false;
    QTest::newRow("cpf empty mask") << "   .   .   -  " << false << false;
    QTest::newRow("cpf partial") << "111.444.77 -  " << false << false;
    QTest::newRow("cpf with letter") << "111.444.777-3X5" << false << false;
    QTest::newRow("cpf too long") << "111444777350" << false << false;
    QTest::newRow("cnpj bare") << "11222333000181" << false << true;
    QTest::newRow("cnpj masked") << "11.444.777/0001-61" << false << true;
    QTest::newRow("cnpj last digit wrong") << "11.222.333/0001-82" << false << false;
    QTest::newRow("cnpj zeros") << "00.000.000/0000-00" << false << true;
    QTest::newRow("cnpj repeated") << "22.222.222/2222-22" << false << false;
    QTest::newRow("cnpj empty mask") << "__.___.___/____-__" << false << false;
    QTest::newRow("cnpj partial") << "11.222.333/0001" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestText::documents()
{
    QFETCH(QString, text);
    QFETCH(bool, cpf);
    QFETCH(bool, cnpj);
    QCOMPARE(cpfValido(text), cpf);
    QCOMPARE(cnpjValido(text), cnpj);
}

void TestText::accents_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("folded");
    QTest::newRow("example") << "São José D'Ávila" << "Sao Jose D'Avila";
    QTest::newRow("all of the list") << "àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ" << "aaeouaoaeioucuAAEOUAOAEIOUCU";
    QTest::newRow("others kept") << "Nº 5 - ß & 1/2" << "Nº 5 - ß & 1/2";
}

void TestText::accents()
{
    QFETCH(QString, input);
    QFETCH(QString, folded);
    QCOMPARE(removeAcentos(input), folded);
}

void TestText::padding()
{
    // padRight fills with spaces and cuts longer text, counting characters, not bytes. zeroPad
    // putting 12 digits into 10 drops the leading "12".
    QCOMPARE(padRight(u"Açúcar", 8), QStringLiteral("Açúcar  "));
    QCOMPARE(padRight(u"Açúcar", 3), QStringLiteral("Açú"));
    QCOMPARE(zeroPad(u"123456", 10), QStringLiteral("0000123456"));
    QCOMPARE(zeroPad(u"123456789012", 10), QStringLiteral("3456789012")); // keeps the last digits
    QCOMPARE(padLeft(u"7", 3), QStringLiteral("  7"));

    // mesmoNome must ignore case, accents, the curly versus the straight apostrophe, and doubled
    // or trailing spaces, but not extra words.
    QVERIFY(mesmoNome(u"DIAS D'AVILA", u"Dias d’Ávila "));
    QVERIFY(mesmoNome(u"SAO  PAULO", u"São Paulo"));
    QVERIFY(!mesmoNome(u"SAO PAULO", u"SAO PAULO DO POTENGI"));
}

void TestText::fixedLineWithAccents()
{
    // Field widths are 6 + 10 + 6 + 14 + 8 + 8 + 10 = 62 bytes. length() counts these, and line()
    // adds the CRLF terminator.
    FixedWidthLine l;
    // With a space as fill, "42" becomes four spaces then 42. The last number has no fill argument
    // and is padded with zeros.
    l.number(u"42", 6, ' ')
        .text(u"JOÃO D'ÁVILA – €", 10)        // cut inside, accents one byte each
        .text(u"Ação", 6)                     // padded
        .text(u"linha1\r\nlinha2", 14)        // memo cannot break the record
        .date(QDate(2024, 2, 9))
        .date(QDate())
        .number(u"123456", 10);
    // Accented letters take one byte each, so the first text field cuts after ten characters,
    // ending in VI. CR and LF each become a space, keeping the memo at 14 bytes. The null date
    // becomes eight spaces.
    const QByteArray expected = QByteArray("    42") + "JO\xC3O D'\xC1VI" + "A\xE7\xE3o  "
        + "linha1  linha2" + "09022024" + "        " + "0000123456";
    QCOMPARE(l.bytes(), expected);
    QCOMPARE(l.length(), 6 + 10 + 6 + 14 + 8 + 8 + 10);
    QVERIFY(l.line().endsWith("\r\n"));
}

void TestText::safeWriter()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = exchangeFilePath(dir.path(), QStringLiteral("CLIENTE.TXT"));
    // exchangeFilePath joins with a slash, but a folder that already ends in a backslash is used
    // as it is.
    QCOMPARE(path, dir.path() + QStringLiteral("/CLIENTE.TXT"));
    QCOMPARE(exchangeFilePath(QStringLiteral("C:\\LOJA\\"), QStringLiteral("X.TXT")), QStringLiteral("C:\\LOJA\\X.TXT"));

    QVERIFY(writeFileSafely(path, "one\r\ntwo\r\n"));
    QVERIFY(writeFileSafely(path, "three\r\n"));                       // rewrite
    QVERIFY(writeFileSafely(path, "four\r\n", WriteMode::Append));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("three\r\nfour\r\n"));
    f.close();

    // Missing folder: a clear error, nothing created.
    const WriteResult r = writeFileSafely(dir.path() + QStringLiteral("/missing/CLIENTE.TXT"), "x");
    QVERIFY(!r.ok);
    QVERIFY(r.errorMessage.contains(QStringLiteral("CLIENTE.TXT")));
    // The folder still lists only the earlier file, so the failed write left no partial or
    // temporary file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("CLIENTE.TXT")});
}

// Builds a main on QCoreApplication, so no display is needed. The moc include is required because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestText)
#include "tst_text.moc"
