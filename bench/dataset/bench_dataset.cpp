// Times a 100k-row chain open against the bare Qt driver on the same select,
// and a prefix locate on 100k sorted rows. Prints the figures; asserts nothing.

#include "platform/dataset/Chain.h"
#include "platform/dataset/Connection.h"
#include "platform/ui/Messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tramel::dataset;

namespace {

constexpr int kRows = 100000;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tramel::ui::MessageScript boxes;
    QTemporaryDir dir;
    const QString path = dir.path() + "/bench.fdb";
    QString err;
    if (!createFirebirdDatabase(path, "SYSDBA", "masterkey", &err, false)) {
        std::fprintf(stderr, "create: %s\n", qPrintable(err));
        return 1;
    }
    QSqlDatabase db = addFirebirdConnection("bench", path, "SYSDBA", "masterkey");
    if (!db.open()) return 1;
    executeSql("bench", "CREATE TABLE TB_CLIENTE (ID_CLIENTE INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60),"
                        " CIDADE VARCHAR(35), VL_LIMITE NUMERIC(18,2), DT_CADASTRO DATE)");
    executeSql("bench", QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
        " INSERT INTO TB_CLIENTE VALUES (:I, 'CLIENTE ' || LPAD(MOD(:I * 7919, %1), 6, '0'),"
        " 'CIDADE ' || MOD(:I, 500), :I * 1.25, DATEADD(MOD(:I, 3000) DAY TO DATE '2015-01-01'));"
        " I = I + 1; END END").arg(kRows), &err);
    const QString sql = "SELECT ID_CLIENTE, NOME, CIDADE, VL_LIMITE, DT_CADASTRO FROM TB_CLIENTE";

    std::vector<double> bare, bareKept, chain;
    QObject owner;
    Chain c = makeChain(&owner, "bench", "Cliente", sql,
                        {fd::integer("ID_CLIENTE").key(), fd::string("NOME", 60), fd::string("CIDADE", 35),
                         fd::money("VL_LIMITE"), fd::date("DT_CADASTRO")});
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(sql);
            int n = 0;
            while (q.next()) {
                for (int i = 0; i < 5; ++i) (void)q.value(i);
                ++n;
            }
            if (n != kRows) std::fprintf(stderr, "bare read %d rows\n", n);
        }
        bare.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        {
            // The same, keeping the values in memory as a dataset must.
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(sql);
            std::vector<QVector<QVariant>> rows;
            while (q.next()) {
                QVector<QVariant> row(5);
                for (int i = 0; i < 5; ++i) row[i] = q.value(i);
                rows.push_back(std::move(row));
            }
        }
        bareKept.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        c.cds->close();
        c.cds->open();
        chain.push_back(t.nsecsElapsed() / 1e6);
        if (c.cds->recordCount() != kRows) std::fprintf(stderr, "chain read %d rows\n", c.cds->recordCount());
    }
    std::printf("open %d rows: bare QSqlQuery (QIBASE, forward-only, all values read) median %.1f ms;"
                " bare keeping the rows median %.1f ms; chain open median %.1f ms;"
                " ratio to bare %.2f, to bare keeping rows %.2f\n",
                kRows, median(bare), median(bareKept), median(chain), median(chain) / median(bare),
                median(chain) / median(bareKept));

    QElapsedTimer t;
    t.start();
    c.cds->setIndexFieldNames("NOME");
    std::printf("sort 100k rows by NOME: %.1f ms\n", t.nsecsElapsed() / 1e6);

    LocateOptions o;
    o.caseInsensitive = true;
    o.partialKey = true;
    const QStringList keys = {"c", "cliente 05", "CLIENTE 0999", "cliente 099999", "cliente 5", "zzz", "Cliente 04321"};
    std::vector<double> times;
    int found = 0;
    for (int round = 0; round < 200; ++round) {
        for (const QString &k : keys) {
            t.restart();
            found += c.cds->locate("NOME", k, o);
            times.push_back(t.nsecsElapsed() / 1e3);
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("prefix locate on 100k sorted rows: median %.1f us, max %.1f us (%d lookups, %d found)\n",
                times[times.size() / 2], times.back(), int(times.size()), found);

    // The same search on an unsorted dataset scans linearly.
    c.cds->setIndexFieldNames(QString());
    times.clear();
    for (const QString &k : keys) {
        t.restart();
        c.cds->locate("NOME", k, o);
        times.push_back(t.nsecsElapsed() / 1e3);
    }
    std::sort(times.begin(), times.end());
    std::printf("prefix locate on 100k unsorted rows (linear): median %.1f us, max %.1f us\n",
                times[times.size() / 2], times.back());
    return 0;
}
