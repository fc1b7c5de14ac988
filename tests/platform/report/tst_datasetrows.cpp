/*
 * Runs a report section over a client dataset chained to a table: rows come out in the order of
 * the dataset's index, values print with the money field's own display format, the section sums
 * them as exact decimals, and the dataset's cursor stays where the caller left it.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "platform/dataset/Chain.h"
#include "platform/report/DataSetRows.h"
#include "platform/report/Report.h"
#include "tests/support/TestDb.h"

using namespace tramel;
using namespace tramel::dataset::fd;

// A report section over a client dataset: rows read in place, in the
// dataset's order, with the fields' display formats and exact sums.
class TestDataSetRows : public QObject {
    Q_OBJECT
private slots:
    void reportOverADataSet();
};

void TestDataSetRows::reportOverADataSet()
{
    QTemporaryDir dir;
    QSqlDatabase db = test::open(test::freshDatabase(dir), "rows");
    QVERIFY(test::exec(db, "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), VL NUMERIC(18,2))"));
    QVERIFY(test::exec(db, "INSERT INTO T VALUES (1, 'B', 1234.5)"));
    QVERIFY(test::exec(db, "INSERT INTO T VALUES (2, 'A', 0.1)"));
    QVERIFY(test::exec(db, "INSERT INTO T VALUES (3, 'C', 0.2)"));
    QObject owner;
    auto chain = dataset::makeChain(&owner, "rows", "T", "SELECT ID, NOME, VL FROM T",
                                    {integer("ID").key(), string("NOME", 20), money("VL")});
    QVERIFY(chain.cds->open());
    // Ordering by NOME gives A (0.1), B (1234.5), C (0.2), unlike the insertion order by ID;
    // last() then puts the cursor on record 3.
    chain.cds->setIndexFieldNames("NOME");
    chain.cds->last();
    report::DataSetRows rows(chain.cds);
    report::Report r;
    report::Section &s = r.addSection(&rows);
    s.detail.height = 5;
    s.detail.field({0, 0, 20, 5}, "NOME");
    s.detail.field({30, 0, 40, 5}, "VL").align(report::Align::Right);
    s.summary.height = 5;
    s.summary.sum({30, 0, 40, 5}, "VL", "###,###0.00").align(report::Align::Right);
    const auto res = r.run();
    const QString text = res.document.pageText(0);
    // The summary line is the exact sum 0.1 + 1234.5 + 0.2 = 1.234,80, printed right after the
    // last detail line.
    QVERIFY2(text.contains(QRegularExpression("A\\s+0,10\\nB\\s+1.234,50\\nC\\s+0,20\\n\\s*1.234,80")), qPrintable(text));
    QCOMPARE(chain.cds->recNo(), 3);   // the cursor did not move
    db.close();
}

QTEST_MAIN(TestDataSetRows)
#include "tst_datasetrows.moc"
