// The stock query window and the two stock prints, read back as text.

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "tests/support/AmbienteCadastro.h"
#include "platform/config/Settings.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/PreviewDialog.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "stock/RelEstoque.h"
#include "stock/janelas/Registro.h"
#include "stock/janelas/uConsultaEstoque.h"
#include "tests/support/Teclado.h"

using namespace tramel;
namespace stock = tramel::stock;

// Each test slot gets a fresh database and configuration: init starts the shared environment and
// seeds it, and cleanup takes it down, so rows inserted by one test never reach another.
class TestEstoque : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void queryByDescriptionPrefix();
    void balanceReportOfStoreOne();
    void inventoryReport();
    void previewsFromTheRegistry();

private:
    void produto(int id, const char *descricao, const char *estoque, const char *custo);
    // Holds the temporary folders, the data module and the checking connection that executa writes
    // through.
    cadtest::Ambiente m_amb;
};

void TestEstoque::init()
{
    // inicia also installs the hook that rejects any unexpected modal dialog, so a stray dialog
    // cannot block the run.
    QVERIFY(m_amb.inicia());
    // The CNPJ and state registration set here on store 1 are what inventoryReport later expects
    // to find printed.
    QVERIFY(m_amb.executa("UPDATE TB_LOJAS SET CNPJ = '11.222.333/0001-81', INS_EST = '123456' WHERE ID_LOJA = 1"));
    // A second store exists so that the balance report can be shown to leave out its stock rows.
    QVERIFY(m_amb.executa("INSERT INTO TB_LOJAS (ID_LOJA, FANTASIA, R_SOCIAL) VALUES (2, 'FILIAL', 'LOJA FILIAL')"));
    // Every product made by produto belongs to this group, which is why the query window shows
    // CAMISARIA as the group.
    QVERIFY(m_amb.executa("INSERT INTO TB_GRUPO_PRODUTO (ID_GRUPO_PRODUTO, DESCRICAO) VALUES (3, 'CAMISARIA')"));
}

void TestEstoque::cleanup()
{
    m_amb.encerra();
}

void TestEstoque::produto(int id, const char *descricao, const char *estoque, const char *custo)
{
    // Stock and cost are bound as text, as passed; for id 4 the code becomes "4-3" and the
    // reference "R4".
    QVERIFY(m_amb.executa("INSERT INTO TB_PRODUTO (ID_PRODUTO, ID_GRUPO_PRODUTO, DESCRICAO, CODIGO, REFERENCIA, UNIDADE, "
                          "ESTOQUE, VL_CUSTO) VALUES (?, 3, ?, ?, ?, 'UN', ?, ?)",
                          {id, QString::fromLatin1(descricao), QStringLiteral("%1-3").arg(id), QStringLiteral("R%1").arg(id),
                           QString::fromLatin1(estoque), QString::fromLatin1(custo)}));
}

void TestEstoque::queryByDescriptionPrefix()
{
    // Only CAMISA POLO and CAMISETA start with "CAM", since CALCA differs at its third letter, so
    // the search below must return two rows.
    produto(1, "CAMISA POLO", "7", "10.00");
    produto(2, "BERMUDA", "1", "5.00");
    produto(3, "CAMISETA", "4", "2.50");
    produto(4, "CALCA", "1", "1.00");
    QVERIFY(m_amb.executa("INSERT INTO TB_ENTRADA_NF (ID_ENTRADA_NF, ID_LOJA, NUM_NOTA) VALUES (1, 1, '1')"));
    // Both entry items are for product 1, with quantities 6 and 4, so its entries add up to 10.
    for (const char *valores : {"(1, 1, 1, 3, 6)", "(2, 1, 1, 3, 4)"})
        QVERIFY(m_amb.executa(QStringLiteral("INSERT INTO TB_ITEM_ENTRADA_NF (ID_ITEM_ENTRADA_NF, ID_ENTRADA_NF, ID_PRODUTO, "
                                             "ID_GRUPO_PRODUTO, QUANTIDADE) VALUES ")
                              + QLatin1String(valores)));
    TfrmConsultaEstoque f;
    ui::MessageScript ms;
    QVERIFY(test::naTela(&f, ms));
    QTest::mouseClick(f.BTN_PESQUISAR, Qt::LeftButton);
    QVERIFY(f.pnlPesquisa->isVisible());
    QVERIFY2(test::focoEm(f.edtPesquisa), qPrintable(test::focado()));
    QTest::keyClicks(f.edtPesquisa, "cam");
    // The box shows upper case even though lower case was typed.
    QCOMPARE(f.edtPesquisa->text(), QStringLiteral("CAM"));
    auto *c = f.cdsConsultaEstoque;
    QCOMPARE(c->recordCount(), 2);
    QCOMPARE(c->rowDisplayText(0, c->findField("DESCRICAO")->index()), QStringLiteral("CAMISA POLO"));
    QCOMPARE(c->rowDisplayText(1, c->findField("DESCRICAO")->index()), QStringLiteral("CAMISETA"));
    // A quote is only text.
    QTest::keyClicks(f.edtPesquisa, "'");
    // "CAM'" matches nothing and must raise no message box, which the final check on ms confirms.
    QCOMPARE(c->recordCount(), 0);
    QTest::keyClick(f.edtPesquisa, Qt::Key_Backspace);
    QCOMPARE(c->recordCount(), 2);
    // Clearing the box keeps the list.
    f.edtPesquisa->selectAll();
    QTest::keyClick(f.edtPesquisa, Qt::Key_Backspace);
    // An empty box leaves the last result in place rather than listing all four products.
    QCOMPARE(c->recordCount(), 2);
    // The second row chosen, then Cancelar: it stays current.
    test::clicaLinha(f.gridPesquisa, 1, 1);
    QTest::mouseClick(f.BTN_CANCELAR, Qt::LeftButton);
    QVERIFY(!f.pnlPesquisa->isVisible());
    QCOMPARE(f.DBE_DESCRICAO->text(), QStringLiteral("CAMISETA"));
    // Never bought: no entries nor outflows.
    QCOMPARE(f.DBE_ENTRADA->text(), QString());
    QCOMPARE(f.DBE_SAIDAS->text(), QString());
    // CAMISETA has stock 4 at cost 2,50, and the total shown is 4 × 2,50 = 10,00; quantities show
    // three decimals and money two.
    QCOMPARE(f.DBE_ESTOQUE->text(), QStringLiteral("4,000"));
    QCOMPARE(f.DBE_TOTAL->text(), QStringLiteral("10,00"));
    // The first row with OK: entries 10, stock 7, outflows 3.
    QTest::mouseClick(f.BTN_PESQUISAR, Qt::LeftButton);
    QTest::keyClicks(f.edtPesquisa, "CAMISA");
    // Only CAMISA POLO matches "CAMISA", since CAMISETA differs at its sixth letter.
    QCOMPARE(c->recordCount(), 1);
    QTest::keyClick(f.edtPesquisa, Qt::Key_Tab);
    QVERIFY2(test::focoEm(f.BTN_OK), qPrintable(test::focado()));
    QTest::mouseClick(f.BTN_OK, Qt::LeftButton);
    QCOMPARE(f.DBE_GRUPO->text(), QStringLiteral("CAMISARIA"));
    // The entries are 6 + 4 = 10 and the outflows 10 − 7 = 3, the stock being 7.
    QCOMPARE(f.DBE_ENTRADA->text(), QStringLiteral("10,000"));
    QCOMPARE(f.DBE_SAIDAS->text(), QStringLiteral("3,000"));
    QCOMPARE(f.DBE_VL_CUSTO->text(), QStringLiteral("10,00"));
    // No message box appeared at any point of the drive.
    QVERIFY(ms.records().isEmpty());
}

void TestEstoque::balanceReportOfStoreOne()
{
    produto(1, "CAMISA POLO", "0", "10.00");
    produto(2, "BERMUDA", "0", "5.00");
    // The columns are id, store, product, group, entry and outflow: store 1 gives product 1 a
    // balance of 10 − 2,5 = 7,500 and product 2 a balance of 4,000, while the 100 of store 2 must
    // be left out.
    for (const char *valores : {"(1, 1, 1, 3, 10, 0)", "(2, 1, 1, 3, 0, 2.5)", "(3, 1, 2, 3, 4, 0)", "(4, 2, 1, 3, 100, 0)"})
        QVERIFY(m_amb.executa(QStringLiteral("INSERT INTO TB_ESTOQUE (ID_ESTOQUE, ID_LOJA, ID_PRODUTO, ID_GRUPO_PRODUTO, "
                                             "ENTRADA, SAIDA) VALUES ")
                              + QLatin1String(valores)));
    stock::RelSaldoEstoque rel(TDM::connectionName());
    // A fixed clock makes the printed date 05/03/2024 whatever day the test runs.
    rel.report.clock = [] { return QDateTime(QDate(2024, 3, 5), QTime(10, 0)); };
    // There are two lines, one per product, because only store 1 rows count.
    QCOMPARE(rel.linhas(), 2);
    const auto r = rel.run();
    QVERIFY(r.ok());
    const QString t = r.document.pageText(0);
    QVERIFY2(t.contains("Saldo de Estoque"), qPrintable(t));
    QVERIFY2(t.contains("LOJA TESTE"), qPrintable(t));
    QVERIFY2(t.contains("05/03/2024"), qPrintable(t));
    // By description, store 1 only.
    const int bermuda = t.indexOf("BERMUDA"), camisa = t.indexOf("CAMISA POLO");
    // BERMUDA comes before CAMISA POLO by description, and neither is at the very start because
    // the header text comes first.
    QVERIFY(bermuda > 0 && camisa > bermuda);
    QVERIFY2(t.contains("7,500"), qPrintable(t));
    QVERIFY2(t.contains("4,000"), qPrintable(t));
    // Had store 2 been counted, product 1 would read 107,500 or its 100,000 row would show.
    QVERIFY2(!t.contains("107,500") && !t.contains("100,000"), qPrintable(t));
    QVERIFY2(t.contains("Pág. 1"), qPrintable(t));
}

void TestEstoque::inventoryReport()
{
    produto(1, "CAMISA POLO", "2", "10.00");
    produto(2, "BERMUDA", "1", "5.50");
    // Zero and negative stock are left out of the inventory; what remains is 2 × 10,00 + 1 × 5,50
    // = 25,50.
    produto(3, "SEM ESTOQUE", "0", "99.00");
    produto(4, "NEGATIVO", "-3", "7.00");
    stock::RelInventario rel(TDM::connectionName());
    // With the default settings the total is 25.58, which is 0.08 above the 25.50 of the items;
    // toString uses a point, while the print uses a comma.
    QCOMPARE(rel.totalGeral().toString(), QStringLiteral("25.58"));
    const auto r = rel.run();
    QVERIFY(r.ok());
    const QString t = r.document.pageText(0);
    QVERIFY2(t.contains("Saldo de Estoque em 31/12/2014"), qPrintable(t));
    QVERIFY2(t.contains("VALOR TOTAL DOS PRODUTOS         EM 31/12/2014"), qPrintable(t));
    QVERIFY2(t.contains("25,58"), qPrintable(t));
    QVERIFY2(t.contains("11.222.333/0001-81") && t.contains("123456"), qPrintable(t));
    QVERIFY2(!t.contains("SEM ESTOQUE") && !t.contains("NEGATIVO"), qPrintable(t));
    QVERIFY2(t.indexOf("BERMUDA") < t.indexOf("CAMISA POLO"), qPrintable(t));
    QVERIFY2(t.contains("20,00") && t.contains("5,50"), qPrintable(t));
    // The date and the adjustment are settings.
    QFile ini(QDir(config::configDir()).filePath("PAF_ECF.INI"));
    QVERIFY(ini.open(QIODevice::Append));
    ini.write("[ESTOQUE]\r\nINVENTARIO_DATA=31/12/2023\r\nINVENTARIO_AJUSTE=0\r\n");
    ini.close();
    // A second report object is made after the write; with the adjustment set to 0, its total is
    // exactly 25,50.
    stock::RelInventario outro(TDM::connectionName());
    QCOMPARE(outro.totalGeral().toString(), QStringLiteral("25.50"));
    const QString t2 = outro.run().document.pageText(0);
    QVERIFY2(t2.contains("Saldo de Estoque em 31/12/2023") && t2.contains("25,50"), qPrintable(t2));
    // And to PDF.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("inventario.pdf");
    // The test takes an empty string back from writePdf as success; the first report's document is
    // the one written.
    QCOMPARE(r.document.writePdf(pdf), QString());
    QVERIFY(QFileInfo(pdf).size() > 0);
}

void TestEstoque::previewsFromTheRegistry()
{
    produto(1, "CAMISA POLO", "2", "10.00");
    // Registers the stock forms by name so that FormRegistry::open can find QR_SaldoEstoque and
    // QR_INVENTARIO.
    stock::registerForms();
    QStringList vistos;
    // Replaces the environment's default hook: a dialog is recorded only if it is a preview at
    // zoom 1.0 and maximized, and every dialog is then rejected so that open returns.
    ui::FormRegistry::setExecHook([&](QDialog *d) {
        auto *p = qobject_cast<report::PreviewDialog *>(d);
        if (p && p->zoom() == 1.0 && (p->windowState() & Qt::WindowMaximized))
            vistos << d->windowTitle() + ": " + p->document().pageText(0).section('\n', 0, 2).simplified();
        d->reject();
    });
    QVERIFY(ui::FormRegistry::open("QR_SaldoEstoque"));
    QVERIFY(ui::FormRegistry::open("QR_INVENTARIO"));
    // Two entries prove that both forms opened their preview at full size and maximized, in open
    // order.
    QCOMPARE(vistos.size(), 2);
    QVERIFY2(vistos.at(0).startsWith("Saldo de Estoque: ") && vistos.at(1).startsWith("Inventário: "),
             qPrintable(vistos.join(" | ")));
}

QTEST_MAIN(TestEstoque)
#include "tst_estoque.moc"
