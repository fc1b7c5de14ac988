// Byte layouts of CLIENTE.TXT and VENDEDOR.TXT.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "registrations/uExportaLojavel.h"

using namespace tramel;
using namespace tramel::registrations;

// Builds fixed-width records in memory and writes them to disk, with no database involved. Every
// record is its layout width plus CRLF.
class TestExportaLojavel : public QObject {
    Q_OBJECT
private slots:
    void clienteLayout();
    void limite_data();
    void limite();
    void clienteCortaCamposLongos();
    void vendedorLayout();
    void pastaEhPrefixo();
    void pastaInexistenteMantemArquivo();
};

// The field at 1-based column `from` of a record, `width` bytes.
static QByteArray campo(const QByteArray &line, int from, int width) { return line.mid(from - 1, width); }

void TestExportaLojavel::clienteLayout()
{
    // Every field is filled, so each column can be checked by its 1-based start and width.
    ClienteLojavel c;
    c.id = "42";
    c.tpCliente = "Fisica";
    c.rSocial = QString::fromUtf8("JOSÉ DA CONCEIÇÃO");
    c.fantasia = "ZE";
    c.dtCadastro = QDate(2025, 3, 7);
    c.telefone = "(71)3333-4444";
    c.celular = "(71)99999-8888";
    c.email = "ze@exemplo.com.br";
    c.endereco = "RUA CHILE";
    c.numero = "1234567";
    c.complemento = "APTO 2";
    c.bairro = "CENTRO";
    c.cidade = "DIAS D'AVILA";
    c.uf = "BA";
    c.cep = "42850-000";
    c.inscRg = "1234567";
    c.cnpjCpf = "111.444.777-35";
    c.obs = "linha1\nlinha2";
    c.limite = Decimal::fromString(u"1234.56");

    const QByteArray l = linhaCliente(c);
    // kLarguraCliente bytes of data plus CR and LF.
    QCOMPARE(l.size(), kLarguraCliente + 2);
    QVERIFY(l.endsWith("\r\n"));
    QCOMPARE(campo(l, 1, 20), QByteArray("42").leftJustified(20, ' '));
    // TP_CLIENTE is one byte: Fisica gives "F".
    QCOMPARE(campo(l, 21, 1), QByteArray("F"));
    // cp1252: É = 0xC9, Ç = 0xC7, Ã = 0xC3; one byte each.
    QCOMPARE(campo(l, 22, 50), QByteArray("JOS\xC9 DA CONCEI\xC7\xC3O").leftJustified(50, ' '));
    QCOMPARE(campo(l, 72, 30), QByteArray("ZE").leftJustified(30, ' '));
    // The registration date is written as ddMMyyyy: 7 March 2025 → "07032025".
    QCOMPARE(campo(l, 102, 8), QByteArray("07032025"));
    QCOMPARE(campo(l, 110, 8), QByteArray(8, ' '));   // no birth date
    QCOMPARE(campo(l, 118, 24), QByteArray(24, ' '));
    // The 13-character phone is padded to 14; the 14-character celular fills its column exactly.
    QCOMPARE(campo(l, 142, 14), QByteArray("(71)3333-4444 "));
    QCOMPARE(campo(l, 156, 14), QByteArray("(71)99999-8888"));
    // Wide columns are compared trimmed; only their content is checked.
    QCOMPARE(campo(l, 170, 50).trimmed(), QByteArray("ze@exemplo.com.br"));
    QCOMPARE(campo(l, 220, 50).trimmed(), QByteArray("RUA CHILE"));
    QCOMPARE(campo(l, 270, 6), QByteArray("123456"));    // cut to 6
    QCOMPARE(campo(l, 276, 30).trimmed(), QByteArray("APTO 2"));
    QCOMPARE(campo(l, 306, 30).trimmed(), QByteArray("CENTRO"));
    QCOMPARE(campo(l, 336, 30).trimmed(), QByteArray("DIAS D'AVILA"));
    QCOMPARE(campo(l, 366, 2), QByteArray("BA"));
    QCOMPARE(campo(l, 368, 9), QByteArray("42850-000"));
    QCOMPARE(campo(l, 377, 80), QByteArray(80, ' '));
    QCOMPARE(campo(l, 457, 20).trimmed(), QByteArray("1234567"));
    // The CPF keeps its punctuation and is padded to 20.
    QCOMPARE(campo(l, 477, 20), QByteArray("111.444.777-35      "));
    QCOMPARE(campo(l, 497, 65), QByteArray(65, ' '));
    // A line break in the remark never splits the record.
    QCOMPARE(campo(l, 562, 80).trimmed(), QByteArray("linha1 linha2"));
    QCOMPARE(campo(l, 642, 1), QByteArray("9"));
    // The limit goes in as zero-filled cents: 1234.56 → 123456 → "0000123456".
    QCOMPARE(campo(l, 643, 10), QByteArray("0000123456"));
    QCOMPARE(campo(l, 653, 100), QByteArray(100, ' '));

    // Juridica and an empty type both give "J".
    c.tpCliente = "Juridica";
    QCOMPARE(campo(linhaCliente(c), 21, 1), QByteArray("J"));
    c.tpCliente.clear();
    QCOMPARE(campo(linhaCliente(c), 21, 1), QByteArray("J"));
}

void TestExportaLojavel::limite_data()
{
    QTest::addColumn<QString>("valor"); // empty = NULL
    QTest::addColumn<QString>("esperado");
    // NULL and zero both give ten zeros.
    QTest::newRow("null") << QString() << "0000000000";
    QTest::newRow("zero") << "0" << "0000000000";
    QTest::newRow("centavos") << "0.5" << "0000000050";
    QTest::newRow("milhar") << "1234.56" << "0000123456";
    // 10.005 rounds up to 1001 cents.
    QTest::newRow("arredonda") << "10.005" << "0000001001";
    // 12345678901234 cents has 14 digits, and only the last ten, "5678901234", are kept.
    QTest::newRow("longo: ultimos 10") << "123456789012.34" << "5678901234";
}

void TestExportaLojavel::limite()
{
    QFETCH(QString, valor);
    QFETCH(QString, esperado);
    std::optional<Decimal> v;
    if (!valor.isEmpty())
        v = Decimal::fromString(valor);
    QCOMPARE(limiteEmCentavos(v), esperado);
}

void TestExportaLojavel::clienteCortaCamposLongos()
{
    ClienteLojavel c;
    c.id = "1";
    // 300 non-ASCII characters, one byte each in the output, cut to the 50-byte column.
    c.rSocial = QString(300, QChar(u'Ç'));
    c.email = QString(300, 'x');
    const QByteArray l = linhaCliente(c);
    QCOMPARE(l.size(), kLarguraCliente + 2);
    QCOMPARE(campo(l, 22, 50), QByteArray(50, '\xC7'));
    // The overlong e-mail does not spill into FANTASIA at column 72, which stays blank, and the
    // line length holds.
    QCOMPARE(campo(l, 72, 30), QByteArray(30, ' '));
}

void TestExportaLojavel::vendedorLayout()
{
    // The ID is 6 wide and the name 30 wide: "7" plus 5 spaces, then "MARIA JOSÉ" in 10 bytes plus
    // 20 spaces.
    QCOMPARE(linhaVendedor({"7", QString::fromUtf8("MARIA JOSÉ")}),
             QByteArray("7     MARIA JOS\xC9") + QByteArray(20, ' ') + "\r\n");
    const QByteArray longo = linhaVendedor({"1234567", QString(40, 'A')});
    // Overlong values are cut, not shifted: "1234567" → "123456" and 40 A → 30, for 36 bytes plus
    // CRLF.
    QCOMPARE(longo, QByteArray("123456") + QByteArray(30, 'A') + "\r\n");
    QCOMPARE(longo.size(), kLarguraVendedor + 2);
}

void TestExportaLojavel::pastaEhPrefixo()
{
    // Folder and file name are joined with no separator added, so the trailing "/" decides where
    // the file goes.
    QTemporaryDir dir;
    const QString pasta = dir.path() + "/lojavel";
    QVERIFY(QDir().mkpath(pasta));
    // With its separator the file lands inside the folder...
    QVERIFY(gravaArquivoLojavel(pasta + "/", kArquivoVendedores, linhaVendedor({"1", "ANA"})).ok);
    QFile dentro(pasta + "/VENDEDOR.TXT");
    QVERIFY(dentro.open(QIODevice::ReadOnly));
    QCOMPARE(dentro.readAll(), linhaVendedor({"1", "ANA"}));
    // ...without it, beside the folder, its name glued to the folder's.
    QVERIFY(gravaArquivoLojavel(pasta, kArquivoVendedores, linhaVendedor({"2", "BIA"})).ok);
    QVERIFY(QFile::exists(dir.path() + "/lojavelVENDEDOR.TXT"));
}

void TestExportaLojavel::pastaInexistenteMantemArquivo()
{
    QTemporaryDir dir;
    // A missing folder makes the write fail with ok false and a non-empty message.
    const auto r = gravaArquivoLojavel(dir.path() + "/nao/existe/", kArquivoClientes, "x\r\n");
    QVERIFY(!r.ok);
    QVERIFY(!r.errorMessage.isEmpty());
}

QTEST_MAIN(TestExportaLojavel)
#include "tst_exportaLojavel.moc"
