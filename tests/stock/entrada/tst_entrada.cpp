// Purchase invoices: totals from the items, finalization into stock (once,
// for that invoice only, also with two seats at the same moment), the
// replica and its refusals, and the window typed with keys and clicks.

#include <QComboBox>
#include <QGroupBox>
#include <QTabWidget>
#include <QtTest>

#include <thread>

#include "tests/support/AmbienteCadastro.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBLookupComboBox.h"
#include "stock/EntradaNota.h"
#include "stock/janelas/uEntradaProduto.h"
#include "tests/support/Teclado.h"

using namespace tramel;
namespace stock = tramel::stock;

// Qt Test fixture: QtTest runs init before and cleanup after every private slot, so each test gets
// a freshly started environment and at most one window, owned through m_form.
class TestEntrada : public QObject {
    Q_OBJECT
private slots:
    // Each QVERIFY here aborts the test at once if the environment fails to start or a seed row is
    // refused. Store 1 is not inserted here; the tests that use it rely on what inicia leaves in
    // place.
    void init();
    void cleanup();
    void itemFigures();
    void totalsFromItems();
    void finalizePostsOnceForThatInvoiceOnly();
    void twoSeatsFinalizingAtOnce();
    void replicaAndRefusals();
    void deleteTakesItems();
    void invoiceTypedWithKeysAndFinalized();
    void finalizedInvoiceRefusesChanges();
    void duplicateInvoiceRefused();
    void valuesPanelKeepsTypedValuesOnly();

private:
    // The stock functions take this connection name, so they write to the same database the
    // assertions read through v.
    QString conexao() const { return TDM::connectionName(); }
    // An invoice (key id) of store `loja` and supplier `forn` numbered `numero`.
    void nota(int id, int loja, int forn, const char *numero, const char *exportado = "N");
    // Inserts one line of invoice `nota` with product group 3 and ITEM equal to its key id. The
    // rates and discount default to "0", so an item with no rates stores zero ICMS base and zero
    // IPI.
    void item(int id, int nota, int produto, const char *quant, const char *unit, const char *icms = "0",
              const char *ipi = "0", const char *desc = "0");
    // Returns the single value of a query. The tests cast decimals to VARCHAR so comparisons see
    // the stored scale, for example "2.000" rather than 2.
    QVariant v(const QString &sql) { return m_amb.valor(sql); }
    // Started in init and ended in cleanup, so each test sees only its own rows.
    cadtest::Ambiente m_amb;
    // Set only by the window tests. It stays null otherwise, and deleting null in cleanup does
    // nothing.
    TfrmEntradaProduto *m_form = nullptr;
};

void TestEntrada::init()
{
    QVERIFY(m_amb.inicia());
    // Store 2 is the target for replicas; the window test expects its registered name in the
    // replica message.
    QVERIFY(m_amb.executa("INSERT INTO TB_LOJAS (ID_LOJA, FANTASIA, R_SOCIAL) VALUES (2, 'FILIAL', 'LOJA FILIAL')"));
    QVERIFY(m_amb.executa("INSERT INTO TB_GRUPO_PRODUTO (ID_GRUPO_PRODUTO, DESCRICAO) VALUES (3, 'CAMISARIA')"));
    // Suppliers 5 and 6 share the same CNPJ and state registration. The window test expects them
    // copied without punctuation, as "11222333000181" and "12345678".
    for (int f : {5, 6})
        QVERIFY(m_amb.executa(QStringLiteral("INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, CNPJ, INS_EST) "
                                             "VALUES (%1, '2927408', 'FORNECEDOR %1', '11.222.333/0001-81', '12.345.678')")
                                  .arg(f)));
    // Each product p gets code "p-3", reference "REFp", barcode '78900000' || p || '0' (product 3
    // gives 7890000030) and stock 0. The window test finds items by each of these three forms.
    for (int p : {1, 2, 3})
        QVERIFY(m_amb.executa(QStringLiteral("INSERT INTO TB_PRODUTO (ID_PRODUTO, ID_GRUPO_PRODUTO, DESCRICAO, CODIGO, "
                                             "REFERENCIA, CD_BARRA, UNIDADE, ESTOQUE) VALUES (%1, 3, 'PRODUTO %1', '%1-3', "
                                             "'REF%1', '78900000' || '%1' || '0', 'UN', 0)")
                                  .arg(p)));
}

void TestEntrada::cleanup()
{
    // The window is deleted and the pointer reset before the environment ends, so the next test
    // starts without a window.
    delete m_form;
    m_form = nullptr;
    m_amb.encerra();
}

void TestEntrada::nota(int id, int loja, int forn, const char *numero, const char *exportado)
{
    // Every invoice is received on 2024-03-05, with other charges 0, series '1' and model '55'.
    // Tests pass "F" as `exportado` to get an invoice that is already finalized, the same value
    // finalizing sets.
    QVERIFY(m_amb.executa(QStringLiteral("INSERT INTO TB_ENTRADA_NF (ID_ENTRADA_NF, ID_LOJA, ID_FORNECEDOR, NUM_NOTA, "
                                         "DATA_REC, EXPORTADO, OUTROS_VALORES, SERIE, MODELO) "
                                         "VALUES (?, ?, ?, ?, '2024-03-05', ?, 0, '1', '55')"),
                          {id, loja, forn, QString::fromLatin1(numero), QString::fromLatin1(exportado)}));
}

void TestEntrada::item(int id, int n, int produto, const char *quant, const char *unit, const char *icms,
                       const char *ipi, const char *desc)
{
    // Each figure is parsed into a Decimal and written back with toString, so the values typed in
    // a test reach the insert in Decimal's own format.
    const Decimal q = Decimal::fromString(QString::fromLatin1(quant));
    const Decimal u = Decimal::fromString(QString::fromLatin1(unit));
    const Decimal ic = Decimal::fromString(QString::fromLatin1(icms));
    const Decimal ip = Decimal::fromString(QString::fromLatin1(ipi));
    // The ICMS base and IPI value stored for the item come from stock::valorAliquota applied to
    // quantity, unit price and each rate. Test rows therefore carry the same derived figures as
    // the application computes.
    QVERIFY(m_amb.executa(QStringLiteral("INSERT INTO TB_ITEM_ENTRADA_NF (ID_ITEM_ENTRADA_NF, ID_ENTRADA_NF, ITEM, "
                                         "ID_PRODUTO, ID_GRUPO_PRODUTO, QUANTIDADE, VALOR_UNI, ALIQ_ICMS, ALIQ_IPI, "
                                         "BASE_CALC_ICMS, VALOR_IPI, VALOR_DESC) VALUES (?, ?, ?, ?, 3, ?, ?, ?, ?, ?, ?, ?)"),
                          {id, n, id, produto, q.toString(), u.toString(), ic.toString(), ip.toString(),
                           stock::valorAliquota(q, u, ic).toString(), stock::valorAliquota(q, u, ip).toString(),
                           QString::fromLatin1(desc)}));
}

void TestEntrada::itemFigures()
{
    // 2.500 x 10.99 = 27.475. 2 x 10.00 at 18% gives 3.600. 3 x 3.33 = 9.99 at 5% gives 0.4995,
    // expected as "0.500", so rate values are rounded to three places.
    QCOMPARE(stock::totalItem(Decimal(2500, 3), Decimal(1099, 2)).toString(), QStringLiteral("27.475"));
    QCOMPARE(stock::valorAliquota(Decimal(2, 0), Decimal(1000, 2), Decimal(18, 0)).toString(), QStringLiteral("3.600"));
    QCOMPARE(stock::valorAliquota(Decimal(3, 0), Decimal(333, 2), Decimal(5, 0)).toString(), QStringLiteral("0.500"));
}

// Two items at ICMS 18 and IPI 5: 2 x 10,00 and 1 x 5,00 with a discount of 1,00.
void TestEntrada::totalsFromItems()
{
    nota(1, 1, 5, "100");
    item(1, 1, 1, "2", "10.00", "18", "5");
    item(2, 1, 2, "1", "5.00", "18", "5", "1.00");
    // Worked figures: products 2 x 10 + 1 x 5 = 25.000. ICMS 18% of 25 = 4.500 on a base of
    // 25.000. IPI 5% of 25 = 1.250. Discount 1.000. Total 25 + 1.25 − 1 = 25.250.
    QVERIFY(stock::recalculaTotais(conexao(), 1, Decimal(18, 0)).ok);
    QCOMPARE(v("SELECT CAST(VALOR_PRODUTOS AS VARCHAR(20)) || '/' || CAST(VALOR_ICMS AS VARCHAR(20)) || '/' || "
               "CAST(VALOR_IPI AS VARCHAR(20)) || '/' || CAST(VALOR_DESCONTO AS VARCHAR(20)) || '/' || "
               "CAST(VALOR_TOTAL AS VARCHAR(20)) || '/' || CAST(BASE_CALCULO_ICMS AS VARCHAR(20)) "
               "FROM TB_ENTRADA_NF WHERE ID_ENTRADA_NF = 1")
                 .toString(),
             QStringLiteral("25.000/4.500/1.250/1.000/25.250/25.000"));
    // Other charges go into the total; an invoice without items has zeros.
    QVERIFY(m_amb.executa("UPDATE TB_ENTRADA_NF SET OUTROS_VALORES = 2 WHERE ID_ENTRADA_NF = 1"));
    // With other charges of 2, the total becomes 25.250 + 2 = 27.250.
    QVERIFY(stock::recalculaTotais(conexao(), 1, Decimal(18, 0)).ok);
    QCOMPARE(v("SELECT CAST(VALOR_TOTAL AS VARCHAR(20)) FROM TB_ENTRADA_NF WHERE ID_ENTRADA_NF = 1").toString(),
             QStringLiteral("27.250"));
    // With every item removed, recalculation still succeeds and writes zeros rather than leaving
    // the previous totals.
    QVERIFY(m_amb.executa("DELETE FROM TB_ITEM_ENTRADA_NF"));
    QVERIFY(stock::recalculaTotais(conexao(), 1, Decimal(18, 0)).ok);
    QCOMPARE(v("SELECT CAST(VALOR_TOTAL AS VARCHAR(20)) || '/' || CAST(VALOR_PRODUTOS AS VARCHAR(20)) "
               "FROM TB_ENTRADA_NF WHERE ID_ENTRADA_NF = 1")
                 .toString(),
             QStringLiteral("0.000/0.000"));
}

// The same number from two suppliers in one store: each invoice posts its own items.
void TestEntrada::finalizePostsOnceForThatInvoiceOnly()
{
    // Both invoices share store 1 and number 777 but have different suppliers. Finalizing by key
    // must not pick up invoice 2's item of 50.
    nota(1, 1, 5, "777");
    nota(2, 1, 6, "777");
    item(1, 1, 1, "2", "10.00");
    item(2, 1, 2, "3", "4.00");
    item(3, 2, 1, "50", "1.00");
    // Invoice 1 has two items, so finalizing writes exactly two movements and none for invoice 2.
    const auto r = stock::finaliza(conexao(), 1);
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    QCOMPARE(v("SELECT COUNT(*) FROM TB_ESTOQUE").toInt(), 2);
    QCOMPARE(v("SELECT CAST(SUM(ENTRADA) AS VARCHAR(20)) FROM TB_ESTOQUE WHERE ID_PRODUTO = 1").toString(),
             QStringLiteral("2.000"));
    // Each movement carries the invoice number, type E, the receipt date and the invoice's store.
    QCOMPARE(v("SELECT NR_DOC || '/' || TP_MOV || '/' || DT_MOV || '/' || ID_LOJA FROM TB_ESTOQUE WHERE ID_PRODUTO = 2")
                 .toString(),
             QStringLiteral("777/E/2024-03-05/1"));
    // Finalizing raises both the per-store stock and the product's overall stock by the item
    // quantity.
    QCOMPARE(v("SELECT CAST(QT_ESTOQUE AS VARCHAR(20)) FROM TB_ESTOQUE_LOJA WHERE ID_LOJA = 1 AND ID_PRODUTO = 1")
                 .toString(),
             QStringLiteral("2.000"));
    QCOMPARE(v("SELECT CAST(ESTOQUE AS VARCHAR(20)) FROM TB_PRODUTO WHERE ID_PRODUTO = 1").toString(),
             QStringLiteral("2.000"));
    // Invoice 2 still shows "N" after invoice 1 is finalized, so finalization marks only its own
    // invoice.
    QCOMPARE(v("SELECT EXPORTADO FROM TB_ENTRADA_NF WHERE ID_ENTRADA_NF = 2").toString(), QStringLiteral("N"));
    // Finalizing again is refused and posts nothing.
    const auto again = stock::finaliza(conexao(), 1);
    // The refusal carries kNotaFinalizada and adds no movement rows.
    QVERIFY(!again.ok);
    QCOMPARE(again.mensagem, stock::textos::kNotaFinalizada);
    QCOMPARE(v("SELECT COUNT(*) FROM TB_ESTOQUE").toInt(), 2);
    // The other supplier's invoice posts its own.
    QVERIFY(stock::finaliza(conexao(), 2).ok);
    // Product 1 now holds 2 from invoice 1 plus 50 from invoice 2, which gives 52.000.
    QCOMPARE(v("SELECT CAST(ESTOQUE AS VARCHAR(20)) FROM TB_PRODUTO WHERE ID_PRODUTO = 1").toString(),
             QStringLiteral("52.000"));
    // An invoice without items is refused, nothing written.
    nota(3, 1, 5, "900");
    // An invoice with no items is refused with kNotaSemItens and keeps EXPORTADO "N".
    const auto vazia = stock::finaliza(conexao(), 3);
    QCOMPARE(vazia.mensagem, stock::textos::kNotaSemItens);
    QCOMPARE(v("SELECT EXPORTADO FROM TB_ENTRADA_NF WHERE ID_ENTRADA_NF = 3").toString(), QStringLiteral("N"));
}

void TestEntrada::twoSeatsFinalizingAtOnce()
{
    nota(1, 1, 5, "55");
    item(1, 1, 1, "4", "10.00");
    item(2, 1, 2, "1", "10.00");
    // Each thread opens its own named connection with these parameters, because a Qt database
    // connection may only be used from the thread that created it.
    const auto params = DM->conexaoParams();
    tramel::dataset::Resultado r[2];
    auto assento = [&](int i) {
        const QString nome = QStringLiteral("assento%1").arg(i);
        {
            QSqlDatabase db = tramel::test::open(params, nome);
            r[i] = stock::finaliza(nome, 1);
            db.close();
        }
        QSqlDatabase::removeDatabase(nome);
    };
    // Both threads finalize invoice 1 at the same time, each on its own connection.
    std::thread a(assento, 0), b(assento, 1);
    a.join();
    b.join();
    // Exactly one call succeeds. The other must fail with kNotaFinalizada, and product 1 ends at
    // 4.000, not 8.000.
    QVERIFY2(r[0].ok != r[1].ok, qPrintable(r[0].mensagem + " | " + r[1].mensagem));
    QCOMPARE((r[0].ok ? r[1] : r[0]).mensagem, stock::textos::kNotaFinalizada);
    QCOMPARE(v("SELECT COUNT(*) FROM TB_ESTOQUE").toInt(), 2);
    QCOMPARE(v("SELECT CAST(ESTOQUE AS VARCHAR(20)) FROM TB_PRODUTO WHERE ID_PRODUTO = 1").toString(),
             QStringLiteral("4.000"));
}

void TestEntrada::replicaAndRefusals()
{
    nota(1, 1, 5, "321");
    item(1, 1, 1, "2", "10.00");
    item(2, 1, 2, "1", "3.00");
    // Only a finalized invoice is copied.
    auto r = stock::replica(conexao(), 1, 2);
    QVERIFY(!r.ok);
    QVERIFY(r.mensagem.startsWith(stock::textos::kErroReplica));
    QVERIFY(stock::finaliza(conexao(), 1).ok);
    // Never to its own store.
    r = stock::replica(conexao(), 1, 1);
    QVERIFY(!r.ok);
    QVERIFY(r.mensagem.startsWith(stock::textos::kErroReplica));
    // The copy lands in store 2 with the same number, both items and EXPORTADO "N", so it still
    // has to be finalized there.
    r = stock::replica(conexao(), 1, 2);
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    QCOMPARE(v("SELECT COUNT(*) FROM TB_ENTRADA_NF WHERE ID_LOJA = 2 AND NUM_NOTA = '321' AND EXPORTADO = 'N'").toInt(), 1);
    QCOMPARE(v("SELECT COUNT(*) FROM TB_ITEM_ENTRADA_NF I JOIN TB_ENTRADA_NF E ON E.ID_ENTRADA_NF = I.ID_ENTRADA_NF "
               "WHERE E.ID_LOJA = 2")
                 .toInt(),
             2);
    // A target that already holds it is refused, nothing copied twice.
    r = stock::replica(conexao(), 1, 2);
    QVERIFY(!r.ok);
    QCOMPARE(v("SELECT COUNT(*) FROM TB_ENTRADA_NF WHERE ID_LOJA = 2").toInt(), 1);
    // The procedure itself refuses the same cases.
    QVERIFY(!m_amb.executa("EXECUTE PROCEDURE REPLICAR_NOTA_ENTRADA('321', 1, 1)"));
    QVERIFY(!m_amb.executa("EXECUTE PROCEDURE REPLICAR_NOTA_ENTRADA('321', 1, 2)"));
    // The copy is finalized into the target store's stock.
    const qint64 copia = v("SELECT ID_ENTRADA_NF FROM TB_ENTRADA_NF WHERE ID_LOJA = 2").toLongLong();
    // Finalizing the copy posts stock to store 2, and the test checks product 1 there at 2.000.
    QVERIFY(stock::finaliza(conexao(), copia).ok);
    QCOMPARE(v("SELECT CAST(QT_ESTOQUE AS VARCHAR(20)) FROM TB_ESTOQUE_LOJA WHERE ID_LOJA = 2 AND ID_PRODUTO = 1")
                 .toString(),
             QStringLiteral("2.000"));
}

void TestEntrada::deleteTakesItems()
{
    nota(1, 1, 5, "10");
    item(1, 1, 1, "1", "1.00");
    item(2, 1, 2, "1", "1.00");
    // Deleting the invoice also deletes its items; both tables end empty.
    QVERIFY(stock::excluiNota(conexao(), 1).ok);
    QCOMPARE(v("SELECT COUNT(*) FROM TB_ITEM_ENTRADA_NF").toInt(), 0);
    QCOMPARE(v("SELECT COUNT(*) FROM TB_ENTRADA_NF").toInt(), 0);
}

void TestEntrada::invoiceTypedWithKeysAndFinalized()
{
    // Storing the window in m_form lets cleanup delete it even when a QVERIFY returns early.
    m_form = new TfrmEntradaProduto;
    auto *f = m_form;
    // The script records each message text shown and gives the answers queued with answer.
    ui::MessageScript ms;
    QVERIFY(test::naTela(f, ms));
    // New switches to the entry tab and puts focus in the store combo. Key_Down there selects
    // store 1.
    QTest::mouseClick(f->BB_NOVO, Qt::LeftButton);
    QCOMPARE(f->PageControl1->currentWidget(), f->TS_LANCAMENTOS);
    QVERIFY2(test::focoEm(f->cbLoja), qPrintable(test::focado()));
    QTest::keyClick(f->cbLoja, Qt::Key_Down);
    QCOMPARE(DM->cdsEntradaNF->fieldByName("ID_LOJA").asInteger(), 1);
    QTest::keyClick(f->cbLoja, Qt::Key_Tab);
    QVERIFY2(test::digita(f->DBE_NUM_NOTA, "4512", Qt::Key_Tab), qPrintable(test::focado()));
    QVERIFY2(test::digita(f->DBE_SERIE, "", Qt::Key_Tab), qPrintable(test::focado()));
    QVERIFY2(test::digita(f->DBE_MODELO, "", Qt::Key_Tab), qPrintable(test::focado()));
    // Dates are typed as bare digits in day-month-year order; the receipt date "05032024" is
    // stored as 2024-03-05.
    QVERIFY2(test::digita(f->DBE_DATA_EMI, "01032024", Qt::Key_Tab), qPrintable(test::focado()));
    QVERIFY2(test::digita(f->DBE_DATA_REC, "05032024", Qt::Key_Tab), qPrintable(test::focado()));
    QVERIFY2(test::digita(f->DBE_CFOP, "1102", Qt::Key_Tab), qPrintable(test::focado()));
    // Leaving the supplier field with 5 fills CNPJ and INSC from that supplier.
    QVERIFY2(test::digita(f->DBE_FORNECEDOR, "5", Qt::Key_Tab), qPrintable(test::focado() + " " + ms.texts().join("|")));
    QCOMPARE(DM->cdsEntradaNF->fieldByName("CNPJ").asString(), QStringLiteral("11222333000181"));
    QCOMPARE(DM->cdsEntradaNF->fieldByName("INSC").asString(), QStringLiteral("12345678"));
    QVERIFY2(test::digita(f->DBE_EMITENTE, "", Qt::Key_Tab), qPrintable(test::focado()));
    // The Yes answer is queued before leaving the field whose exit asks to confirm the header.
    ms.answer(ui::Answer::Yes); // "Confirma Informações?"
    QVERIFY2(test::digita(f->DBE_SITUACAO, "", Qt::Key_Tab), qPrintable(test::focado()));
    // Saved, and the first item begins.
    QVERIFY2(test::focoEm(f->DBE_CODIGO), qPrintable(test::focado() + " " + ms.texts().join("|")));
    QCOMPARE(v("SELECT NUM_NOTA || '/' || CFOP || '/' || EXPORTADO || '/' || DATA_REC FROM TB_ENTRADA_NF").toString(),
             QStringLiteral("4512/1102/N/2024-03-05"));
    struct Item { const char *codigo, *quant, *unit, *desc; };
    // The three items are found by code, reference and barcode; "3,5" uses a decimal comma. Worked
    // totals: 2 x 10 + 1 x 5 + 3.5 x 2 = 32.000. IPI 5% of 32 is 1.600. Minus the discount of 1,
    // the total is 32.600, shown in the window as "32,60".
    const Item lista[] = {{"1-3", "2", "10", ""}, {"REF2", "1", "5", "1"}, {"7890000030", "3,5", "2", ""}};
    for (const Item &it : lista) {
        QVERIFY2(test::digita(f->DBE_CODIGO, it.codigo, Qt::Key_Tab), qPrintable(test::focado() + " " + ms.texts().join("|")));
        QVERIFY2(test::digita(f->DBE_CST, "00", Qt::Key_Tab), qPrintable(test::focado() + " " + ms.texts().join("|")));
        QVERIFY2(test::digita(f->DBE_QUANT, it.quant, Qt::Key_Tab), qPrintable(test::focado()));
        QVERIFY2(test::digita(f->DBE_VL_UNIT, it.unit, Qt::Key_Tab), qPrintable(test::focado()));
        QVERIFY2(test::digita(f->DBE_ALIQ_ICMS, "18", Qt::Key_Tab), qPrintable(test::focado()));
        QVERIFY2(test::digita(f->DBE_ALIQ_IPI, "5", Qt::Key_Tab), qPrintable(test::focado()));
        // The save question is asked when leaving the discount field, so its answer is queued
        // first. Focus then returns to the code field for the next item.
        ms.answer(ui::Answer::Yes); // "Deseja Salvar este Registro?"
        QVERIFY2(test::digita(f->DBE_DESC, it.desc, Qt::Key_Tab), qPrintable(test::focado()));
        QVERIFY2(test::focoEm(f->DBE_CODIGO), qPrintable(test::focado() + " " + ms.texts().join("|")));
    }
    // All three items are already stored when Cancel is pressed. Each item takes the next ITEM
    // number and the invoice number.
    QTest::mouseClick(f->BB_CANC, Qt::LeftButton);
    QCOMPARE(v("SELECT COUNT(*) FROM TB_ITEM_ENTRADA_NF").toInt(), 3);
    QCOMPARE(v("SELECT LIST(ITEM || ':' || ID_PRODUTO || ':' || NUM_NOTA || ':' || TIPO, ',') FROM "
               "(SELECT * FROM TB_ITEM_ENTRADA_NF ORDER BY ITEM)")
                 .toString(),
             QStringLiteral("1:1:4512:54,2:2:4512:54,3:3:4512:54"));
    QCOMPARE(v("SELECT CAST(VALOR_PRODUTOS AS VARCHAR(20)) || '/' || CAST(VALOR_TOTAL AS VARCHAR(20)) FROM TB_ENTRADA_NF")
                 .toString(),
             QStringLiteral("32.000/32.600"));
    QCOMPARE(DM->cdsItemEntrada->recordCount(), 3);
    QCOMPARE(f->DBE_TOT_TOTAL->text(), QStringLiteral("32,60"));

    ms.clear();
    ms.answer(ui::Answer::Yes);
    // The confirmation and success texts are compared exactly, as the window spells them.
    QTest::mouseClick(f->BB_CONCLUIR, Qt::LeftButton);
    QCOMPARE(ms.texts(), QStringList({QStringLiteral("Deseja Relamente Finalizar Laçamentos Para Este Registro?"),
                                      QStringLiteral("Registro Finalizado Com Sucesso")}));
    // Finalizing from the window posts three movements, gives product 3 a stock of 3.500 and marks
    // the invoice "F".
    QCOMPARE(v("SELECT COUNT(*) FROM TB_ESTOQUE WHERE TP_MOV = 'E' AND ID_LOJA = 1 AND NR_DOC = '4512'").toInt(), 3);
    QCOMPARE(v("SELECT CAST(ESTOQUE AS VARCHAR(20)) FROM TB_PRODUTO WHERE ID_PRODUTO = 3").toString(),
             QStringLiteral("3.500"));
    QCOMPARE(v("SELECT CAST(QT_ESTOQUE AS VARCHAR(20)) FROM TB_ESTOQUE_LOJA WHERE ID_PRODUTO = 2").toString(),
             QStringLiteral("1.000"));
    QCOMPARE(v("SELECT EXPORTADO FROM TB_ENTRADA_NF").toString(), QStringLiteral("F"));
    // Finalizing twice: refused, stock posted once.
    ms.clear();
    // The second click shows only kNotaFinalizada, with no confirmation question, and posts
    // nothing.
    QTest::mouseClick(f->BB_CONCLUIR, Qt::LeftButton);
    QCOMPARE(ms.texts(), QStringList({stock::textos::kNotaFinalizada}));
    QCOMPARE(v("SELECT COUNT(*) FROM TB_ESTOQUE").toInt(), 3);

    // Replicated to the other store through the replica panel.
    ms.clear();
    ms.answer(ui::Answer::Yes);
    QTest::mouseClick(f->BB_REPLICAR, Qt::LeftButton);
    QVERIFY(f->P_REPLICA->isVisible());
    // Choosing the invoice's own store gives the replica error, and the panel stays open so
    // another store can be picked.
    f->cbLojaReplica->setCurrentIndex(f->cbLojaReplica->findData(1));
    ms.answer(ui::Answer::Yes);
    QTest::mouseClick(f->BB_CONFIRMA_REPLICA, Qt::LeftButton);
    QCOMPARE(ms.lastText(), stock::textos::kErroReplica + "\nA loja de destino é a própria loja da nota.");
    QVERIFY(f->P_REPLICA->isVisible());
    f->cbLojaReplica->setCurrentIndex(f->cbLojaReplica->findData(2));
    ms.clear();
    ms.answer(ui::Answer::Yes);
    // With store 2 chosen, the window names the target, asks to confirm, reports success and
    // closes the panel.
    QTest::mouseClick(f->BB_CONFIRMA_REPLICA, Qt::LeftButton);
    QCOMPARE(ms.texts(), QStringList({QStringLiteral("Replica Para a Loja 2 LOJA FILIAL"),
                                      QStringLiteral("Deseja Realmete Replicar Nota?"),
                                      QStringLiteral("Nota Replicada Com Sucesso!")}));
    QVERIFY(!f->P_REPLICA->isVisible());
    QCOMPARE(v("SELECT COUNT(*) FROM TB_ITEM_ENTRADA_NF I JOIN TB_ENTRADA_NF E ON E.ID_ENTRADA_NF = I.ID_ENTRADA_NF "
               "WHERE E.ID_LOJA = 2")
                 .toInt(),
             3);
}

void TestEntrada::finalizedInvoiceRefusesChanges()
{
    // The invoice is seeded as "F", as if already finalized.
    nota(1, 1, 5, "88", "F");
    item(1, 1, 1, "1", "1.00");
    m_form = new TfrmEntradaProduto;
    ui::MessageScript ms;
    cadtest::mostra(m_form);
    // Each of the five edit actions is refused with kNotaFinalizada, giving five messages. The
    // form is not left editing, and the single item is still there.
    m_form->Alterar();
    m_form->Excluir();
    m_form->IncluirItem();
    m_form->AlterarItem();
    m_form->ExcluirItem();
    QCOMPARE(ms.texts(), QStringList(5, stock::textos::kNotaFinalizada));
    QVERIFY(!m_form->editando());
    QCOMPARE(v("SELECT COUNT(*) FROM TB_ITEM_ENTRADA_NF").toInt(), 1);
    // Drawn in red in the list.
    tramel::widgets::GridCell cell;
    cell.dataSet = DM->cdsEntradaNF;
    cell.row = 0;
    tramel::widgets::CellStyle s;
    m_form->gridNotas->rowPainter()(cell, s);
    QCOMPARE(s.foreground, QColor(Qt::red));
}

void TestEntrada::duplicateInvoiceRefused()
{
    // The existing invoice 4512 belongs to store 1 and supplier 5.
    nota(1, 1, 5, "4512");
    m_form = new TfrmEntradaProduto;
    auto *f = m_form;
    ui::MessageScript ms;
    cadtest::mostra(f);
    f->Incluir();
    auto *c = DM->cdsEntradaNF;
    c->fieldByName("ID_LOJA").setValue(1);
    cadtest::digita(f->DBE_NUM_NOTA, "4512");
    cadtest::digita(f->DBE_FORNECEDOR, "5");
    // Leaving the supplier field runs the duplicate check. It shows kNotaDuplicada, ends editing
    // and leaves one invoice.
    f->SaiCampo(f->DBE_FORNECEDOR);
    QCOMPARE(ms.lastText(), stock::textos::kNotaDuplicada);
    QVERIFY(!f->editando());
    QCOMPARE(v("SELECT COUNT(*) FROM TB_ENTRADA_NF").toInt(), 1);
    // The same number for another store is accepted.
    ms.clear();
    f->Incluir();
    // The same number and supplier in store 2 are not a duplicate, so the record saves with its
    // receipt date.
    c->fieldByName("ID_LOJA").setValue(2);
    cadtest::digita(f->DBE_NUM_NOTA, "4512");
    cadtest::digita(f->DBE_FORNECEDOR, "5");
    f->SaiCampo(f->DBE_FORNECEDOR);
    cadtest::digita(f->DBE_DATA_REC, "05/03/2024");
    QVERIFY2(f->Salvar(), qPrintable(ms.texts().join("|")));
    QCOMPARE(v("SELECT COUNT(*) FROM TB_ENTRADA_NF WHERE NUM_NOTA = '4512'").toInt(), 2);
}

// Exempt value and other charges stay as typed; total and discounts come
// from the items again.
void TestEntrada::valuesPanelKeepsTypedValuesOnly()
{
    // Items give products 20 + 5 = 25.000, a discount of 1.000 and no ICMS or IPI.
    nota(1, 1, 5, "300");
    item(1, 1, 1, "2", "10.00");
    item(2, 1, 2, "1", "5.00", "0", "0", "1.00");
    m_form = new TfrmEntradaProduto;
    auto *f = m_form;
    ui::MessageScript ms;
    QVERIFY(test::naTela(f, ms));
    // While the values panel is open, New and Include are disabled; confirming enables New again.
    QTest::mouseClick(f->BB_VALORES, Qt::LeftButton);
    QVERIFY(f->P_VALORES->isVisible());
    QVERIFY(!f->BB_NOVO->isEnabled() && !f->BB_INCLUIR->isEnabled());
    QVERIFY2(test::digita(f->DBE_ISENTO, "3", Qt::Key_Tab), qPrintable(test::focado()));
    QVERIFY2(test::digita(f->DBE_OUTROS, "2", Qt::Key_Tab), qPrintable(test::focado()));
    QVERIFY2(test::digita(f->DBE_DESCONTOS, "9", Qt::Key_Tab), qPrintable(test::focado()));
    // Entering the total computes it from what the panel holds.
    QVERIFY2(test::focoEm(f->DBE_TOTAL_VALORES), qPrintable(test::focado()));
    // On entering the total, it is worked out from the panel's fields alone: 3 + 2 − 9 = −4.000.
    QCOMPARE(DM->cdsEntradaNF->fieldByName("VALOR_TOTAL").asDecimal(), Decimal(-4000, 3));
    QTest::mouseClick(f->BB_CONFIRMA_VALORES, Qt::LeftButton);
    // Confirming shows no message at all.
    QVERIFY2(ms.records().isEmpty(), qPrintable(ms.texts().join("|")));
    QVERIFY(!f->P_VALORES->isVisible());
    QVERIFY(f->BB_NOVO->isEnabled());
    // The exempt value and other charges keep the typed 3 and 2. The discount comes back from the
    // items as 1.000, not the typed 9. The total is 25 + 2 − 1 = 26.000, with the exempt value
    // left out.
    QCOMPARE(v("SELECT CAST(VALOR_ISENT_N_TRIBUTADO AS VARCHAR(20)) || '/' || CAST(OUTROS_VALORES AS VARCHAR(20)) || '/' "
               "|| CAST(VALOR_DESCONTO AS VARCHAR(20)) || '/' || CAST(VALOR_TOTAL AS VARCHAR(20)) FROM TB_ENTRADA_NF")
                 .toString(),
             QStringLiteral("3.000/2.000/1.000/26.000"));
}

// QTEST_MAIN builds the main that runs every slot. The moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_MAIN(TestEntrada)
#include "tst_entrada.moc"
