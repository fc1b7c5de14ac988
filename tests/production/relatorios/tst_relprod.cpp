// The mill stock report: the work table its procedure fills, each filter
// combination choosing its listing and layout, and the totals blocks read
// back from the print.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "platform/config/Settings.h"
#include "data/uDM.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/Document.h"
#include "platform/ui/Messages.h"
#include "production/RelProdMalharia.h"
#include "production/janelas/uRelatorioProdMalharia.h"
#include "tests/support/AmbienteTeste.h"
#include "tests/support/SementeCadeia.h"
#include "tests/support/TestDb.h"

using namespace tramel;
using namespace tramel::production;

// Each test function gets a freshly seeded environment from init and loses it in cleanup, so the
// data-driven rows never share windows, rows or captured messages.
class TestRelProd : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void millStockFiltersChooseLayout_data();
    void millStockFiltersChooseLayout();
    void millStockTotals_data();
    void millStockTotals();
    void totalsFromOneReadMatchTheStatement();

private:
    // Runs one statement with bound values in the test environment; a false return makes the
    // surrounding QVERIFY stop at the insert that failed.
    bool sql(const QString &s, const QVariantList &b = {}) { return m_amb->exec(s, b); }
    TfrmRelatorioProdMalharia *janela(const QString &grupo, const QString &malharia);

    // Owned per test; the seeded database and the captured messages live in it.
    std::unique_ptr<tramel::test::AmbienteTeste> m_amb;
    // The window made by janela, kept here so cleanup can delete it even when a check fails
    // halfway.
    QDialog *m_form = nullptr;
};

void TestRelProd::init()
{
    m_amb = std::make_unique<tramel::test::AmbienteTeste>();
    QVERIFY(m_amb->inicia());

    // The second material is flagged true, and the printed totals put it under ELASTANO while the
    // first falls under FIOS.
    QVERIFY(test::SementeCadeia(m_amb->sql())
                .baseRelatorios()
                .fornecedor(11, "MALHARIA ONZE", test::kMalharia)
                .fornecedor(30, "FIACAO TRES", test::kFiacao)
                .cliente(300, "CLIENTE C", 2)
                .materia(1, "ALGODAO 30/1", false)
                .materia(2, "ELASTANO 40", true)
                .ok());
    // Every note is issued by supplier 30; ID_FORN_REM names the mill that holds the yarn, 10 for
    // notes 501 and 502 and 11 for 503, and the client decides the group.
    const QString nota = QStringLiteral("INSERT INTO TB_PRODUCAO (ID_PRODUCAO, ID_FORNCEDOR, ID_CLIENTE, DT_EMISSAO,"
                                        " NR_NOTA_FISCAL, ID_FORN_REM, NR_NF_REMESSA) VALUES (?, 30, ?, '2024-03-01', ?, ?, ?)");
    QVERIFY(sql(nota, {1, 100, 501, 10, 901}));
    QVERIFY(sql(nota, {2, 300, 502, 10, 902}));
    QVERIFY(sql(nota, {3, 100, 503, 11, 903}));
    const QString item = QStringLiteral("INSERT INTO TB_ITEM_PRODUCAO (ID_ITEM_PRODUCAO, ID_PRODUCAO, ID_MATERIA_PRIMA,"
                                        " QUANT_FATURADO, VL_UNIT, QUANT_PROD) VALUES (?, ?, ?, ?, 10, ?)");
    // The balance is QUANT_FATURADO minus QUANT_PROD, and the percentage is that balance over
    // QUANT_FATURADO: (100 - 75) / 100 = 25 %.
    QVERIFY(sql(item, {1, 1, 1, "100", "75"}));   // 25 kg left, 25 %
    QVERIFY(sql(item, {2, 1, 2, "40", "0"}));     // elastane, nothing invoiced: 100 %
    QVERIFY(sql(item, {3, 2, 1, "50", "50"}));    // used up: never listed
    QVERIFY(sql(item, {4, 2, 1, "0", "0"}));      // no kilograms: no percentage, no division
    QVERIFY(sql(item, {5, 3, 1, "30", "10.5"}));  // 19,5 kg at the other mill
    QVERIFY(sql(item, {6, 2, 2, "12", "2"}));     // group B's elastane at mill 10
}

void TestRelProd::cleanup()
{
    // The window goes before the environment, the reverse of the order they were made in.
    delete m_form;
    m_form = nullptr;
    m_amb.reset();
}

// Opens the report window and sets its filters as a user would: typing the group code and leaving
// the field, then picking a mill by its shown name.
TfrmRelatorioProdMalharia *TestRelProd::janela(const QString &grupo, const QString &malharia)
{
    auto *f = new TfrmRelatorioProdMalharia;
    m_form = f;
    f->show();
    f->edtCli->setText(grupo);
    // Leaving the field is simulated only for a code, so an empty group stays an empty filter.
    if (!grupo.isEmpty())
        f->edtCliExit();
    f->cbMalharia->setFocus();
    // Lets the events queued by show and setFocus run before the mill is chosen.
    QCoreApplication::processEvents();
    // A name not in the list makes findText return -1, which leaves the drop-down with no mill
    // chosen.
    f->cbMalharia->setCurrentIndex(f->cbMalharia->findText(malharia));
    return f;
}

void TestRelProd::millStockFiltersChooseLayout_data()
{
    QTest::addColumn<QString>("grupo");
    QTest::addColumn<QString>("malharia");
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("linhas"); // invoice/material/percentage of each listed row, sorted
    // With no filter every open item is listed: 502 ELASTANO has 12 - 2 = 10 kg left, 10 / 12 =
    // 83,333 %, and 503 has 19,5 / 30 = 65 %.
    QTest::newRow("none") << "" << "" << int(LayoutEstoque::Agrupado)
                          << "501 ALGODAO 30/1 25,000|501 ELASTANO 40 100,000|502 ELASTANO 40 83,333|503 ALGODAO 30/1 65,000";
    // Group 1 keeps client 100's notes 501 and 503; a group alone prints the Grupo layout, while
    // no filter at all prints Agrupado.
    QTest::newRow("group") << "1" << "" << int(LayoutEstoque::Grupo)
                           << "501 ALGODAO 30/1 25,000|501 ELASTANO 40 100,000|503 ALGODAO 30/1 65,000";
    // Choosing a mill gives the Geral layout whether or not a group is also set.
    QTest::newRow("mill") << "" << "MALHARIA DEZ" << int(LayoutEstoque::Geral)
                          << "501 ALGODAO 30/1 25,000|501 ELASTANO 40 100,000|502 ELASTANO 40 83,333";
    QTest::newRow("both") << "2" << "MALHARIA DEZ" << int(LayoutEstoque::Geral) << "502 ELASTANO 40 83,333";
    // Group 2's only open item is at mill 10, so at mill 11 the search finds nothing and reports
    // it.
    QTest::newRow("nothing") << "2" << "MALHARIA ONZE" << int(LayoutEstoque::Geral) << "";
}

void TestRelProd::millStockFiltersChooseLayout()
{
    QFETCH(QString, grupo);
    QFETCH(QString, malharia);
    QFETCH(int, layout);
    QFETCH(QString, linhas);
    auto *f = janela(grupo, malharia);
    // Cleared so that the message check below sees only what this search reports.
    m_amb->msgs().clear();
    f->Localizar();
    auto *cds = f->relMalharia.cds;
    QStringList got;
    // When nothing is found the dataset is left inactive; got then stays empty and is compared
    // with the empty expected string.
    if (cds->active())
        for (int r = 0; r < cds->recordCount(); ++r)
            got << cds->rowDisplayText(r, cds->findField("NR_NOTA_FISCAL")->index()) + " "
                       + cds->rowDisplayText(r, cds->findField("NOME_MATERIA")->index()) + " "
                       + cds->rowDisplayText(r, cds->findField("PERCENTUAL")->index());
    // Sorted on both sides, so the check does not depend on the order in which the rows come back.
    got.sort();
    QCOMPARE(got.join('|'), linhas);
    if (linhas.isEmpty())
        QCOMPARE(m_amb->msgs().texts(), QStringList{"Nenhum Registro Encontrado."});
    // Documento hands back the layout it chose through the pointer.
    LayoutEstoque l;
    f->Documento(&l);
    QCOMPARE(int(l), layout);
}

void TestRelProd::millStockTotals_data()
{
    QTest::addColumn<QString>("grupo");
    QTest::addColumn<QString>("malharia");
    QTest::addColumn<QStringList>("esperado"); // lines of the print, in order
    // Without filters: mill 10 has FIOS 25 (item 1) and ELASTANO 40 + 10 = 50; mill 11 has 19,5 of
    // cotton, so FIOS overall is 25 + 19,5 = 44,5 and the grand total is 44,5 + 50 = 94,5.
    QTest::newRow("grouped by mill")
        << "" << ""
        << QStringList{"Estoque  Malharia", "Malharia : MALHARIA DEZ", "Quantidade Total em FIOS 25,000",
                       "Quantidade Total em ELASTANO 50,000", "Quantidade Total na MALHARIA 75,000",
                       "Malharia : MALHARIA ONZE", "Quantidade Total em FIOS 19,500",
                       "Quantidade Total em ELASTANO 0,000", "Total Geral em FIOS 44,500",
                       "Total Geral em ELASTANO 50,000", "Total Geral MALHARIA 94,500"};
    // Within group A only: mill 10's elastane of group B is not counted.
    QTest::newRow("group")
        << "1" << ""
        << QStringList{"Grupo Cliente : GRUPO A", "Malharia : MALHARIA DEZ", "Quantidade Total em FIOS 25,000",
                       "Quantidade Total em ELASTANO 40,000", "Quantidade Total na MALHARIA 65,000",
                       "Total Geral em FIOS 44,500", "Total Geral em ELASTANO 40,000", "Total Geral MALHARIA 84,500"};
    // A mill alone: its rows and totals over every group.
    QTest::newRow("mill") << "" << "MALHARIA DEZ"
                          << QStringList{"Material Em Produção : MALHARIA DEZ", "Fornecedor Fio Nº Nota Fiscal",
                                         "Quantidade Total em FIOS 25,000", "Quantidade Total em ELASTANO 50,000",
                                         "Quantidade Total na MALHARIA 75,000"};
}

void TestRelProd::millStockTotals()
{
    QFETCH(QString, grupo);
    QFETCH(QString, malharia);
    QFETCH(QStringList, esperado);
    auto *f = janela(grupo, malharia);
    f->Localizar();
    // The print is read back as plain text, and only the listed pieces are checked.
    const QString t = f->Documento().text();
    // Each piece is searched for from just past the previous match, so the pieces must appear in
    // this order, with any text allowed between them.
    int de = 0;
    for (const QString &e : esperado) {
        const int i = t.indexOf(e, de);
        // On a miss the message carries the missing piece and the whole print.
        QVERIFY2(i >= 0, qPrintable(e + "\n---\n" + t));
        de = i + e.size();
    }
    // The application title is expected in the print under every filter combination.
    QVERIFY(t.contains("Tramel - Gerenciador de Produção Têxtil"));
}

// Checks saldoEstoque, one statement per condition, against the callable returned by a single
// saldosEstoque read, over condition values that differ only by blanks, letter case, or a null
// versus an empty string.
void TestRelProd::totalsFromOneReadMatchTheStatement()
{
    // A client without a group and a mill whose name ends in blanks: the
    // grouped read must match them as the per-block statement does.
    QVERIFY(sql("INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, ID_CATEGORIA) "
                "VALUES (12, '9999901', 'MALHARIA DOZE  ', 1)"));
    // Client 400 is inserted with no group.
    QVERIFY(sql("INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, R_SOCIAL) VALUES (400, '9999901', 'SEM GRUPO')"));
    // Note 504 puts its yarn at mill 12: cotton leaves 8,125 - 0,001 = 8,124 kg, and elastane
    // leaves 3 - 3 = 0.
    QVERIFY(sql("INSERT INTO TB_PRODUCAO (ID_PRODUCAO, ID_FORNCEDOR, ID_CLIENTE, DT_EMISSAO, NR_NOTA_FISCAL, ID_FORN_REM,"
                " NR_NF_REMESSA) VALUES (4, 30, 400, '2024-03-02', 504, 12, 904)"));
    QVERIFY(sql("INSERT INTO TB_ITEM_PRODUCAO (ID_ITEM_PRODUCAO, ID_PRODUCAO, ID_MATERIA_PRIMA, QUANT_FATURADO, VL_UNIT,"
                " QUANT_PROD) VALUES (7, 4, 1, 8.125, 10, 0.001)"));
    QVERIFY(sql("INSERT INTO TB_ITEM_PRODUCAO (ID_ITEM_PRODUCAO, ID_PRODUCAO, ID_MATERIA_PRIMA, QUANT_FATURADO, VL_UNIT,"
                " QUANT_PROD) VALUES (8, 4, 2, 3, 10, 3)"));
    const QString con = TDM::connectionName();
    // The procedure runs first, so that both reads below include note 504.
    QVERIFY(atualizaEstoqueMalharia(con));
    // Read once here and then evaluated for each condition in the loop, while saldoEstoque queries
    // again every time.
    const auto saldos = saldosEstoque(con);
    // The conditions include the mill name with and without its trailing blanks, in lower case,
    // empty and null, and both settings of the last flag.
    const CondicaoSaldo casos[] = {
        {0, QString(), 0, true},
        {0, QString(), 0, false},
        {10, QString(), 0, true},
        {0, QStringLiteral("MALHARIA DEZ"), 0, true},
        {0, QStringLiteral("MALHARIA DOZE"), 0, true},
        {0, QStringLiteral("MALHARIA DOZE  "), 0, false},
        {0, QStringLiteral(""), 0, true},
        {0, QStringLiteral("malharia dez"), 0, true},
        {10, QString(), 2, true},
        {0, QString(), 1, false},
        {12, QString(), 1, true},
    };
    for (const CondicaoSaldo &c : casos) {
        const SaldoEstoque um = saldoEstoque(con, c);
        const SaldoEstoque todos = saldos(c);
        // Labels the failing case with all four condition fields.
        const QString caso = QStringLiteral("%1 '%2' %3 %4").arg(c.malharia).arg(c.importadora).arg(c.grupo).arg(c.somentePositivos);
        // Both the FIOS and the ELASTANO balances must agree exactly.
        QVERIFY2(um.fios == todos.fios && um.elastano == todos.elastano,
                 qPrintable(caso + QStringLiteral(": ") + um.fios.toString() + u'/' + um.elastano.toString()
                            + QStringLiteral(" vs ") + todos.fios.toString() + u'/' + todos.elastano.toString()));
    }
    // The fixture's figures, so the comparison is not between two empty reads.
    QCOMPARE(saldos({0, QString(), 0, true}).fios.toString(), QStringLiteral("52.624"));
}

QTEST_MAIN(TestRelProd)
#include "tst_relprod.moc"
