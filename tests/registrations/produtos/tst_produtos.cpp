// Products: numbers and bar codes, the CST choice, prices, PRODUTOS.TXT and
// the registration typed with keys and clicks.

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTabWidget>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/AmbienteCadastro.h"
#include "platform/barcode/CodigoBarras.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBLookupComboBox.h"
#include "registrations/Produto.h"
#include "registrations/ProdutoLojavel.h"
#include "registrations/janelas/uCadPro.h"
#include "tests/support/Teclado.h"

using namespace tramel;
using namespace tramel::registrations;

namespace {
QByteArray pad(const QByteArray &s, int n)
{
    // truncate is true, so longer text is cut to n instead of widening the field.
    return s.leftJustified(n, ' ', true);
}
QByteArray brancos(int n)
{
    return QByteArray(n, ' ');
}
} // namespace

// Rule tests run without a database. init opens one, with base records and a temporary export
// folder, only for the window tests it lists by name.
class TestProdutos : public QObject {
    Q_OBJECT
private slots:
    // Rules.
    void generatedBarCodes();
    void generatedBarCodeDecodes();
    void oversizedNumberOrGroupRefused();
    void typedBarCodeChecks_data();
    void typedBarCodeChecks();
    void cstChoice_data();
    void cstChoice();
    void pricesAndMargins();
    void exchangeLineByteForByte();

    // Window.
    void init();
    void cleanup();
    void productTypedWithKeysAndSaved();
    void duplicateBarCodeRefused();
    void missingCfopRefusedAndEditResetsExported();
    void alternativeCodes();
    void deleteTakesAlternativeCodes();

private:
    bool comBanco() const;
    TfrmCadPro *abre();
    void cadastrosBase();
    cadtest::Ambiente m_amb;
    TfrmCadPro *m_form = nullptr;
    bool m_banco = false;
    std::unique_ptr<QTemporaryDir> m_exporta;
};

// The code is 789, the number in 7 digits, the group in 2 digits, then the check digit: (1, 3) →
// 789 0000001 03 8 and (12345, 42) → 789 0012345 42 7.
void TestProdutos::generatedBarCodes()
{
    // The first products of groups 3 and 7.
    const auto a = produto::codigoBarrasGerado(1, 3);
    const auto b = produto::codigoBarrasGerado(1, 7);
    QCOMPARE(a.codigo, QStringLiteral("7890000001038"));
    QCOMPARE(b.codigo, QStringLiteral("7890000001076"));
    QVERIFY(barcode::ean13Valid(a.codigo));
    QVERIFY(barcode::ean13Valid(b.codigo));
    QCOMPARE(produto::codigoBarrasGerado(12345, 42).codigo, QStringLiteral("7890012345427"));
    // The check digit needs exactly 12 digits; 11 give -1.
    QCOMPARE(barcode::ean13CheckDigit(u"789000000207"), 3);
    QCOMPARE(barcode::ean13CheckDigit(u"78900000020"), -1);
    // The product code is "number-group".
    QCOMPARE(produto::codigoProduto(1, 3), QStringLiteral("1-3"));
}

void TestProdutos::generatedBarCodeDecodes()
{
    // Without zbarimg the drawn symbol cannot be read back, so the test is skipped instead of
    // failing.
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty())
        QSKIP("zbarimg (zbar-tools) is not installed: the drawn symbol is not decoded");
    QTemporaryDir dir;
    for (const auto &[numero, grupo] : {std::pair{1, 3}, std::pair{1, 7}}) {
        const QString codigo = produto::codigoBarrasGerado(numero, grupo).codigo;
        QString erro;
        const QImage img = barcode::ean13Image(codigo, 2, &erro);
        QVERIFY2(!img.isNull(), qPrintable(erro));
        const QString arquivo = dir.filePath(codigo + QStringLiteral(".png"));
        QVERIFY(img.save(arquivo));
        QProcess p;
        p.start(zbar, {QStringLiteral("--quiet"), QStringLiteral("--raw"), arquivo});
        // Waits up to 30 s for zbarimg; its raw output must be the same 13 digits.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(QString::fromLatin1(p.readAllStandardOutput()).trimmed(), codigo);
    }
    // A code whose check digit is wrong draws no image.
    QVERIFY(barcode::ean13Image(u"7890000001039").isNull());
}

void TestProdutos::oversizedNumberOrGroupRefused()
{
    // 9999999 and 99 fill the 7- and 2-digit slots exactly and are accepted.
    QVERIFY(!produto::codigoBarrasGerado(9999999, 99).codigo.isEmpty());
    // One past each limit, and number 0, each give an empty code together with an error text.
    for (const auto &[n, g] : {std::pair{10000000LL, 1LL}, std::pair{1LL, 100LL}, std::pair{0LL, 1LL}}) {
        const auto r = produto::codigoBarrasGerado(n, g);
        QVERIFY(r.codigo.isEmpty());
        QVERIFY(!r.erro.isEmpty());
    }
}

void TestProdutos::typedBarCodeChecks_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<bool>("aceito");
    QTest::newRow("valid EAN-13") << "7890000001038" << true;
    QTest::newRow("wrong check digit") << "7890000001039" << false;
    QTest::newRow("quote") << "789'0001038" << false;
    QTest::newRow("letters") << "ABC123" << false;
    // Eight digits pass, so short codes are not held to the EAN-13 length.
    QTest::newRow("short code of digits") << "12345678" << true;
}

void TestProdutos::typedBarCodeChecks()
{
    QFETCH(QString, codigo);
    QFETCH(bool, aceito);
    QCOMPARE(produto::recusaCodigoBarras(codigo).isEmpty(), aceito);
}

void TestProdutos::cstChoice_data()
{
    QTest::addColumn<QString>("cst");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("aliquota");
    QTest::newRow("00") << "00" << "T- 18,00 % - Tributado" << "T" << "18.00";
    for (const char *c : {"10", "30", "60"})
        QTest::newRow(c) << c << "F - Substituição - Substituição" << "F" << "0.00";
    QTest::newRow("40") << "40" << "I -  Isento" << "I" << "0.00";
    for (const char *c : {"20", "41", "50", "51", "70", "90"})
        QTest::newRow(c) << c << "N - Não Incidência - Não Incidência" << "N" << "0.00";
}

void TestProdutos::cstChoice()
{
    QFETCH(QString, cst);
    QFETCH(QString, item);
    QFETCH(QString, tipo);
    QFETCH(QString, aliquota);
    const int i = produto::itemDoCst(cst);
    QVERIFY(i >= 0);
    const auto &it = produto::itensTipoAliquota().at(i);
    QCOMPARE(it.texto, item);
    QCOMPARE(it.tipo, tipo);
    QCOMPARE(it.aliquota.rescaled(2).toString(), aliquota);
    // An unknown CST has no entry: -1.
    QCOMPARE(produto::itemDoCst(QStringLiteral("99")), -1);
    // The list shows the stored values back.
    QCOMPARE(produto::itemTipoAliquota(QStringLiteral("T"), Decimal(17, 0)), 0);
    QCOMPARE(produto::itemTipoAliquota(QStringLiteral("T"), Decimal(12, 0)), -1);
}

void TestProdutos::pricesAndMargins()
{
    // Price = cost × (1 + margin/100), to cents: 10.00 at 50% → 15.00, and 3.33 at 33.33% → 4.4399
    // → 4.44.
    QCOMPARE(produto::precoPelaMargem(Decimal(1000, 2), Decimal(5000, 2)).toString(), QStringLiteral("15.00"));
    QCOMPARE(produto::precoPelaMargem(Decimal(333, 2), Decimal(3333, 2)).toString(), QStringLiteral("4.44"));
    // Margin = (price/cost − 1) × 100: 15.00 over 10.00 → 50.00, and 10.00 over 3.00 → 233.33.
    QCOMPARE(produto::margemPeloPreco(Decimal(1500, 2), Decimal(1000, 2))->toString(), QStringLiteral("50.00"));
    QCOMPARE(produto::margemPeloPreco(Decimal(1000, 2), Decimal(300, 2))->toString(), QStringLiteral("233.33"));
    // A zero cost never divides: no margin.
    QVERIFY(!produto::margemPeloPreco(Decimal(1500, 2), Decimal(0, 2)).has_value());
    // An NCM must be exactly eight digits: seven digits, or a letter, are refused.
    QVERIFY(produto::recusaNcm(QStringLiteral("61051000")).isEmpty());
    QVERIFY(!produto::recusaNcm(QStringLiteral("6105100")).isEmpty());
    QVERIFY(!produto::recusaNcm(QStringLiteral("6105100A")).isEmpty());
}

void TestProdutos::exchangeLineByteForByte()
{
    // Text is padded or cut to its column, and the accented description takes one byte per letter.
    // Wholesale 1234.50 becomes 12-digit cents "000001234500" and the rate 18.00 becomes "1800".
    // Shop stock 12.500 becomes twelve digits with three decimals, "000000012500".
    ProdutoLojavel p;
    p.codigo = QStringLiteral("1-3");
    p.cdBarra = QStringLiteral("7890000001038");
    p.descricao = QStringLiteral("CAMISA POLO AÇAÍ");
    p.unidade = QStringLiteral("UN");
    p.vendaAtacado = Decimal(123450, 2);
    p.tipoAliquota = QStringLiteral("T");
    p.aliquota = Decimal(1800, 2);
    p.grupo = QStringLiteral("3");
    p.ncm = QStringLiteral("61051000");
    p.codIpi = QStringLiteral("049");
    p.codCofins = QStringLiteral("007");
    p.estoqueLoja = Decimal(12500, 3);
    p.balanca = QStringLiteral("N");
    const QByteArray esperado = pad("1-3", 20) + pad("7890000001038", 20) + pad("CAMISA POLO A\xC7" "A\xCD", 40)
        + brancos(20) + pad("UN", 4) + "000001234500" + "000000" + "T" + "1800" + brancos(65) + "NNNNN" + pad("3", 6)
        + brancos(150) + pad("61051000", 20) + brancos(137) + pad("S", 20) + brancos(40) + pad("0", 6) + "000049"
        + pad("0", 6) + pad("0", 6) + pad("0", 6) + pad("0", 6) + "000007" + "000007" + "N" + "000000012500"
        + pad("0", 3) + brancos(7) + "S" + brancos(9) + "N" + pad("0", 5) + "\r\n";
    // The expectation's own length is checked first, so a miscount in it shows apart from a layout
    // error.
    QCOMPARE(esperado.size(), kLarguraProduto + 2);
    const QByteArray linha = linhaProduto(p);
    QCOMPARE(linha.size(), kLarguraProduto + 2);
    QCOMPARE(linha, esperado);
}

// --- window ---

void TestProdutos::init()
{
    const QString nome = QString::fromLatin1(QTest::currentTestFunction());
    // The same flag makes cleanup skip teardown for rule tests.
    m_banco = nome == QLatin1String("productTypedWithKeysAndSaved") || nome == QLatin1String("duplicateBarCodeRefused")
        || nome == QLatin1String("missingCfopRefusedAndEditResetsExported") || nome == QLatin1String("alternativeCodes")
        || nome == QLatin1String("deleteTakesAlternativeCodes");
    if (!m_banco)
        return;
    QVERIFY(m_amb.inicia());
    m_exporta = std::make_unique<QTemporaryDir>();
    // The trailing "/" matters because the exchange file name is appended directly to EXPORTA.
    DM->EXPORTA = m_exporta->path() + QLatin1Char('/');
    // Groups 3 and 7, supplier 5 and NCM 61051000, which the window tests look up.
    cadastrosBase();
}

void TestProdutos::cleanup()
{
    if (!m_banco)
        return;
    // The window is deleted before the environment is closed.
    delete m_form;
    m_form = nullptr;
    m_amb.encerra();
    m_exporta.reset();
}

void TestProdutos::cadastrosBase()
{
    QVERIFY(m_amb.executa("INSERT INTO TB_GRUPO_PRODUTO (ID_GRUPO_PRODUTO, DESCRICAO) VALUES (3, 'CAMISARIA')"));
    QVERIFY(m_amb.executa("INSERT INTO TB_GRUPO_PRODUTO (ID_GRUPO_PRODUTO, DESCRICAO) VALUES (7, 'MALHAS')"));
    QVERIFY(m_amb.executa("INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, ID_CATEGORIA) "
                          "VALUES (5, '2927408', 'MALHARIA BOA VISTA', 3)"));
    QVERIFY(m_amb.executa("INSERT INTO TB_ALIQ_IBPT (ID_NCM, NCM, DESCRICAO) VALUES (1, '61051000', "
                          "'CAMISAS DE MALHA DE ALGODAO')"));
}

TfrmCadPro *TestProdutos::abre()
{
    // Kept in m_form so cleanup deletes it even when a check fails midway.
    m_form = new TfrmCadPro;
    cadtest::mostra(m_form);
    return m_form;
}

// Fills a new product through the dataset (the window's own fields), for the
// tests about what happens next.
static void preencheProduto(TfrmCadPro *f, int grupo, int numero, const QString &codigo)
{
    // Writes fields directly, skipping the widgets' exit checks; the caller must have started an
    // insert with Incluir.
    auto *c = DM->cdsProduto;
    c->fieldByName("ID_GRUPO_PRODUTO").setValue(grupo);
    c->fieldByName("ID_PRODUTO").setValue(numero);
    c->fieldByName("ID_FORNECEDOR").setValue(5);
    c->fieldByName("DESCRICAO").setValue(QStringLiteral("PRODUTO %1").arg(numero));
    c->fieldByName("NCM").setValue(QStringLiteral("61051000"));
    c->fieldByName("CD_BARRA").setValue(codigo);
    Q_UNUSED(f);
}

void TestProdutos::productTypedWithKeysAndSaved()
{
    auto *f = abre();
    ui::MessageScript ms;
    QVERIFY(test::naTela(f, ms));
    QTest::mouseClick(f->BB_NOVO, Qt::LeftButton);
    // Leaving the group with Tab assigns the next number in that group: 1 on an empty table.
    QVERIFY2(test::digita(f->DBE_GRUPO, "3", Qt::Key_Tab), qPrintable(test::focado()));
    QCOMPARE(DM->cdsProduto->fieldByName("ID_PRODUTO").asInteger(), 1);
    QVERIFY2(test::digita(f->DBE_DESCRICAO, "camisa polo", Qt::Key_Tab), qPrintable(test::focado()));
    QVERIFY2(test::digita(f->DBE_FORNECEDOR, "5", Qt::Key_Tab), qPrintable(test::focado()));
    // The supplier's name is looked up from the typed ID.
    QCOMPARE(DM->cdsProduto->fieldByName("FORNECEDOR").asString(), QStringLiteral("MALHARIA BOA VISTA"));
    QVERIFY2(test::digita(f->DBE_UNIDADE, "un", Qt::Key_Tab), qPrintable(test::focado()));
    QVERIFY2(test::digita(f->DBE_EMBALAGEM, "cx", Qt::Key_Tab), qPrintable(test::focado()));
    QVERIFY2(test::digita(f->DBE_REFERENCIA, "", Qt::Key_Tab), qPrintable(test::focado()));
    // An empty reference is filled with the product code "1-3".
    QCOMPARE(DM->cdsProduto->fieldByName("REFERENCIA").asString(), QStringLiteral("1-3"));
    // Letters never get into a price.
    QVERIFY2(test::digita(f->DBE_VL_CUSTO, "1x0,00", Qt::Key_Tab), qPrintable(test::focado()));
    // The letter is dropped, leaving 10,00.
    QCOMPARE(DM->cdsProduto->fieldByName("VL_CUSTO").asDecimal(), Decimal(1000, 2));
    QVERIFY2(test::digita(f->DBE_MARGEM, "50", Qt::Key_Tab), qPrintable(test::focado()));
    // A 50% margin on 10.00 sets both wholesale and retail prices to 15.00.
    QCOMPARE(DM->cdsProduto->fieldByName("VL_VENDA_ATAC").asDecimal(), Decimal(1500, 2));
    QCOMPARE(DM->cdsProduto->fieldByName("VL_VENDA_VARE").asDecimal(), Decimal(1500, 2));
    QVERIFY2(test::digita(f->DBE_VENDA1, "", Qt::Key_Tab), qPrintable(test::focado()));
    QVERIFY2(test::digita(f->DBE_VENDA2, "", Qt::Key_Tab), qPrintable(test::focado()));
    QVERIFY2(test::digita(f->DBE_ESTOQ_MIN, "2", Qt::Key_Tab), qPrintable(test::focado()));
    QVERIFY2(ms.records().isEmpty(), qPrintable(ms.texts().join(" | ")));
    // An empty bar code: the program offers to generate it.
    ms.answer(ui::Answer::Yes);
    QVERIFY2(test::digita(f->DBE_CD_BARRA, "", Qt::Key_Tab), qPrintable(test::focado()));
    QCOMPARE(DM->cdsProduto->fieldByName("CD_BARRA").asString(), QStringLiteral("7890000001038"));
    QVERIFY(!f->IMG_CODBARRA->pixmap().isNull());
    QVERIFY2(test::digita(f->DBE_NCM, "61051000", Qt::Key_Tab), qPrintable(test::focado()));
    QCOMPARE(DM->cdsProduto->fieldByName("DESC_NCM").asString(), QStringLiteral("CAMISAS DE MALHA DE ALGODAO"));
    QVERIFY2(test::digita(f->DBE_BALANCA, "", Qt::Key_Tab), qPrintable(test::focado()));
    QVERIFY2(test::digita(f->DBE_ATIVO, "", Qt::Key_Tab), qPrintable(test::focado()));
    // Leaving the last field of the first tab moves to the tax tab, with focus in lkpOrigem and
    // the 18% taxed entry chosen.
    QCOMPARE(f->PageControl1->currentWidget(), f->TS_TRIBUTOS);
    QVERIFY2(test::focoEm(f->lkpOrigem), qPrintable(test::focado()));
    QCOMPARE(f->cbTipoAliquota->currentText(), QStringLiteral("T- 18,00 % - Tributado"));
    QTest::mouseClick(f->BB_GRAVAR, Qt::LeftButton);
    // Saving leaves edit mode, and the only message of the whole run was the generate question.
    QVERIFY2(!f->editando(), qPrintable(ms.texts().join(" | ")));
    QCOMPARE(ms.texts(), QStringList({QStringLiteral("Você não Informou o Cód.Barra do Produto.     \nDeseja que o "
                                                     "Sistema Gere o Código Automático ?")}));

    const QString onde = QStringLiteral(" FROM TB_PRODUTO WHERE ID_PRODUTO = 1 AND ID_GRUPO_PRODUTO = 3");
    QCOMPARE(m_amb.valor("SELECT CODIGO" + onde).toString(), QStringLiteral("1-3"));
    QCOMPARE(m_amb.valor("SELECT DESCRICAO" + onde).toString(), QStringLiteral("CAMISA POLO"));
    QCOMPARE(m_amb.valor("SELECT CD_BARRA" + onde).toString(), QStringLiteral("7890000001038"));
    QCOMPARE(m_amb.valor("SELECT CAST(VL_VENDA_ATAC AS VARCHAR(20))" + onde).toString(), QStringLiteral("15.00"));
    QCOMPARE(m_amb.valor("SELECT CAST(VL_MARGEM AS VARCHAR(20))" + onde).toString(), QStringLiteral("50.00"));
    QCOMPARE(m_amb.valor("SELECT COD_CST || TIPO_ALIQ || CAST(ALIQUOTA AS VARCHAR(10))" + onde).toString(),
             QStringLiteral("00T18.00"));
    // None of these were typed, so they show the values the window fills in by default.
    QCOMPARE(m_amb.valor("SELECT CFOP_BA || '/' || CFOP_OUTROS || '/' || COD_CSOSN || '/' || COD_IPI" + onde).toString(),
             QStringLiteral("5102/6102/500/049"));
    // A newly saved product is not yet exported, is active and is not sold by weight.
    QCOMPARE(m_amb.valor("SELECT EXPORTADO || ATIVO || BALANCA" + onde).toString(), QStringLiteral("NSN"));

    // The exchange file holds the saved product.
    QFile arq(QDir(m_exporta->path()).filePath(kArquivoProdutos));
    QVERIFY(arq.open(QIODevice::ReadOnly));
    const QByteArray linha = arq.readAll();
    QCOMPARE(linha.size(), kLarguraProduto + 2);
    QCOMPARE(linha.left(40), pad("1-3", 20) + pad("7890000001038", 20));
    // The wholesale price starts at offset 104 (20+20+40+20+4): 15.00 as 12-digit cents.
    QCOMPARE(linha.mid(104, 12), QByteArray("000000015000"));

    // The next product of the group gets number 2; another group starts at 1.
    QTest::mouseClick(f->BB_NOVO, Qt::LeftButton);
    QVERIFY2(test::digita(f->DBE_GRUPO, "3", Qt::Key_Tab), qPrintable(test::focado()));
    QVERIFY2(test::focoEm(f->DBE_DESCRICAO), qPrintable(test::focado()));
    QCOMPARE(DM->cdsProduto->fieldByName("ID_PRODUTO").asInteger(), 2);
    // Cancel discards this insert before the next New.
    QTest::mouseClick(f->BB_CANCELAR, Qt::LeftButton);
    QTest::mouseClick(f->BB_NOVO, Qt::LeftButton);
    // Group 7 has no products yet, so numbering starts at 1 again.
    QVERIFY2(test::digita(f->DBE_GRUPO, "7", Qt::Key_Tab), qPrintable(test::focado()));
    QCOMPARE(DM->cdsProduto->fieldByName("ID_PRODUTO").asInteger(), 1);
    QTest::mouseClick(f->BB_CANCELAR, Qt::LeftButton);
}

void TestProdutos::duplicateBarCodeRefused()
{
    QVERIFY(m_amb.executa("INSERT INTO TB_PRODUTO (ID_PRODUTO, ID_GRUPO_PRODUTO, DESCRICAO, CD_BARRA) "
                          "VALUES (1, 7, 'BERMUDA', '7890000001076')"));
    auto *f = abre();
    ui::MessageScript ms;
    f->Incluir();
    preencheProduto(f, 3, 1, QString());
    // Puts the text without pressing a key; SaiCampo then runs the exit check and returns false on
    // refusal.
    cadtest::digita(f->DBE_CD_BARRA, "7890000001076");
    QVERIFY(!f->SaiCampo(f->DBE_CD_BARRA));
    QCOMPARE(ms.texts(), QStringList({QStringLiteral("Cód.Barra Já Cadastrado Para o Produto.\n BERMUDA  Código 1-7")}));
    // A refused code is never written to the record.
    QVERIFY(DM->cdsProduto->fieldByName("CD_BARRA").isNull());
    // A wrong check digit and a quote are refused before anything is looked up.
    for (const char *c : {"7890000001077", "789'"}) {
        ms.clear();
        cadtest::digita(f->DBE_CD_BARRA, c);
        QVERIFY(!f->SaiCampo(f->DBE_CD_BARRA));
        // Each of these gives exactly one message.
        QCOMPARE(ms.records().size(), 1);
    }
    // A generated code that another product holds is refused the same way.
    QVERIFY(m_amb.executa("UPDATE TB_PRODUTO SET CD_BARRA = '7890000001038' WHERE ID_PRODUTO = 1"));
    ms.clear();
    ms.answer(ui::Answer::Yes);
    // Clearing the field and leaving it asks to generate, and the queued Yes generates the taken
    // code.
    DM->cdsProduto->fieldByName("CD_BARRA").clear();
    f->DBE_CD_BARRA->refresh();
    QVERIFY(!f->SaiCampo(f->DBE_CD_BARRA));
    QCOMPARE(ms.lastText(), QStringLiteral("Cód.Barra Já Cadastrado Para o Produto.\n BERMUDA  Código 1-7"));
    f->Cancelar();
    // Cancel leaves only the row inserted at the start.
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_PRODUTO").toInt(), 1);
}

void TestProdutos::missingCfopRefusedAndEditResetsExported()
{
    auto *f = abre();
    ui::MessageScript ms;
    f->Incluir();
    preencheProduto(f, 3, 1, QStringLiteral("7890000001038"));
    // CFOP_OUTROS is left empty, and it is the field Salvar must complain about.
    DM->cdsProduto->fieldByName("CFOP_OUTROS").clear();
    // The refusal switches to the CFOP tab, highlights the lookup, stays in edit mode and saves
    // nothing.
    QVERIFY(!f->Salvar());
    QCOMPARE(ms.lastText(), QStringLiteral(" Campo \"CFOP Saida Fora do Estado\" de preenchimento Obrigatórido."));
    QCOMPARE(f->PageControl1->currentWidget(), f->TS_CFOP);
    QVERIFY(f->lkpCFOPFora->styleSheet().contains("255,255,174"));
    QVERIFY(f->editando());
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_PRODUTO").toInt(), 0);
    DM->cdsProduto->fieldByName("CFOP_OUTROS").setValue(6102);
    QVERIFY2(f->Salvar(), qPrintable(ms.texts().join(" | ")));
    // After a successful save the highlight is removed.
    QVERIFY(f->lkpCFOPFora->styleSheet().isEmpty());
    // The flag is changed behind the window, so the dataset is refreshed to see it.
    QVERIFY(m_amb.executa("UPDATE TB_PRODUTO SET EXPORTADO = 'S'"));
    DM->cdsProduto->refresh();
    f->Alterar();
    QVERIFY(DM->cdsProduto->fieldByName("VL_DESC_MAX").isNull());
    DM->cdsProduto->fieldByName("DESCRICAO").setValue(QStringLiteral("CAMISA NOVA"));
    QVERIFY(f->Salvar());
    // Saving an edit sets EXPORTADO back to N.
    QCOMPARE(m_amb.valor("SELECT EXPORTADO || DESCRICAO FROM TB_PRODUTO").toString(), QStringLiteral("NCAMISA NOVA"));
    // Choosing CST 40 makes the product exempt.
    f->Alterar();
    DM->cdsProduto->fieldByName("COD_CST").setValue(QStringLiteral("40"));
    // EscolheCst picks the list entry from COD_CST, and the saved type and rate follow it.
    f->EscolheCst();
    QCOMPARE(f->cbTipoAliquota->currentText(), QStringLiteral("I -  Isento"));
    QVERIFY(f->Salvar());
    QCOMPARE(m_amb.valor("SELECT TIPO_ALIQ || CAST(ALIQUOTA AS VARCHAR(10)) FROM TB_PRODUTO").toString(),
             QStringLiteral("I0.00"));
}

void TestProdutos::alternativeCodes()
{
    QVERIFY(m_amb.executa("INSERT INTO TB_PRODUTO (ID_PRODUTO, ID_GRUPO_PRODUTO, DESCRICAO, CD_BARRA, REFERENCIA) "
                          "VALUES (1, 3, 'CAMISA', '7890000001038', '1-3')"));
    QVERIFY(m_amb.executa("INSERT INTO TB_PRODUTO (ID_PRODUTO, ID_GRUPO_PRODUTO, DESCRICAO, CD_BARRA) "
                          "VALUES (1, 7, 'BERMUDA', '7890000001076')"));
    auto *f = abre();
    ui::MessageScript ms;
    QVERIFY(test::naTela(f, ms));
    // The first product, group 3, is the one whose alternatives are edited.
    QVERIFY(DM->cdsProduto->locate("ID_GRUPO_PRODUTO", 3));
    f->PageControl1->setCurrentWidget(f->TS_ALTERNATIVOS);
    QTest::mouseClick(f->BB_INCLUIR_ALTERNATIVO, Qt::LeftButton);
    QVERIFY(f->BB_SALVAR_ALTERNATIVO->isEnabled());
    // Saving with no code typed is refused with a message.
    QTest::mouseClick(f->BB_SALVAR_ALTERNATIVO, Qt::LeftButton);
    QCOMPARE(ms.lastText(), QStringLiteral("Favor Informar Código de Barra Alternativo!"));
    // Another product's code is refused.
    ms.clear();
    // The main bar code of product 1-7 is refused as an alternative for 1-3.
    QVERIFY2(test::digita(f->DBE_COD_ALTERNATIVO, "7890000001076", Qt::Key_Tab), qPrintable(test::focado()));
    QCOMPARE(ms.lastText(), QStringLiteral("Cód.Barra Já Cadastrado Para o Produto.\n BERMUDA  Código 1-7"));
    ms.clear();
    // selectAll makes the next typing replace the refused text.
    f->DBE_COD_ALTERNATIVO->selectAll();
    QVERIFY2(test::digita(f->DBE_COD_ALTERNATIVO, "12345678", Qt::Key_Tab), qPrintable(test::focado()));
    QVERIFY2(ms.records().isEmpty(), qPrintable(ms.texts().join(" | ")));
    // Leaving the field saves the row at once, holding the product code and a packing quantity of
    // 1.00.
    QCOMPARE(m_amb.valor("SELECT TRIM(CODBARRAS) || '/' || CODPRODUTO || '/' || DESC_ACRES || '/' || "
                         "CAST(QTDEMBALAGEM AS VARCHAR(20)) FROM TB_BARRAS WHERE ID_PRODUTO = 1 AND ID_GRUPO_PRODUTO = 3")
                 .toString(),
             QStringLiteral("12345678/1-3/D/1.00"));
    QCOMPARE(DM->cdsBarras->recordCount(), 1);
    // No on the delete question keeps it.
    QTest::mouseClick(f->BB_EXCLUIR_ALTERNATIVO, Qt::LeftButton);
    QCOMPARE(ms.texts(), QStringList({QStringLiteral("Deseja Excluir Este Código ?"), QStringLiteral("Código Não Excluído")}));
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_BARRAS").toInt(), 1);
    // The alternative code is taken by no other product either.
    f->PageControl1->setCurrentWidget(f->TS_CADASTRO);
    QVERIFY(DM->cdsProduto->locate("ID_GRUPO_PRODUTO", 7));
    ms.clear();
    f->Alterar();
    // The alternative code of 1-3 is also refused as the main code of 1-7.
    cadtest::digita(f->DBE_CD_BARRA, "12345678");
    QVERIFY(!f->SaiCampo(f->DBE_CD_BARRA));
    QCOMPARE(ms.lastText(), QStringLiteral("Cód.Barra Já Cadastrado Para o Produto.\n CAMISA  Código 1-3"));
    f->Cancelar();
}

void TestProdutos::deleteTakesAlternativeCodes()
{
    QVERIFY(m_amb.executa("INSERT INTO TB_PRODUTO (ID_PRODUTO, ID_GRUPO_PRODUTO, DESCRICAO, CD_BARRA) "
                          "VALUES (1, 3, 'CAMISA', '7890000001038')"));
    QVERIFY(m_amb.executa("INSERT INTO TB_BARRAS (CODBARRAS, ID_PRODUTO, ID_GRUPO_PRODUTO, DESC_ACRES, PORCENTAGEM, "
                          "QTDEMBALAGEM) VALUES ('111', 1, 3, 'D', 0, 1)"));
    auto *f = abre();
    ui::MessageScript ms;
    ms.answer(ui::Answer::Yes);
    // The only product is current, so Excluir deletes it together with its TB_BARRAS row after the
    // queued Yes.
    f->Excluir();
    QCOMPARE(ms.texts(), QStringList({QStringLiteral("Deseja Excluir Este Produto ?")}));
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_PRODUTO").toInt(), 0);
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_BARRAS").toInt(), 0);
    QVERIFY(DM->cdsProduto->isEmpty());
}

QTEST_MAIN(TestProdutos)
#include "tst_produtos.moc"
