// The dataset layer side by side with the bare Qt driver and the raw
// Firebird client API on the same tables, in one run:
//  - opens of 100k rows repeated in one warm process;
//  - the first open in fresh processes (100k and 1M rows) with the peak
//    memory of each process;
//  - applying 10,000 edited rows (embedded and through a local server);
//  - prefix locate on 100k rows, unsorted and sorted, and detail re-reads.
// Prints min/median figures; asserts nothing.
//
//   bench_dataset [--rows N] [--big N] [--runs N] [--no-server] [--only warm|fresh|apply]

#include "platform/dataset/Chain.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/FbClient.h"
#include "platform/ui/Messages.h"
#include "tests/support/FbServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <ibase.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace tramel::dataset;

namespace {

// The five columns come in a fixed order that the code reads by index: 0 id, 1 name, 2 city, 3
// limit, 4 date.
const char *kSelect = "SELECT ID_CLIENTE, NOME, CIDADE, VL_LIMITE, DT_CADASTRO FROM TB_CLIENTE";
// Rows with ids 1 to kApplyRows are updated in each apply round; the server database is filled
// with exactly this many rows.
constexpr int kApplyRows = 10000;

// Collects the samples of one measurement.
struct Figures
{
    std::vector<double> v;
    void add(double x) { v.push_back(x); }
    double min() const { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
    // For an even count this is the upper median: [1,2,3,4] gives s[2], which is 3. An empty set
    // gives 0.
    double median() const
    {
        if (v.empty()) return 0;
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
};

void report(const char *what, const Figures &f, const Figures *base = nullptr, const char *unit = "ms")
{
    std::printf("  %-44s min %9.1f  median %9.1f %s", what, f.min(), f.median(), unit);
    // The ratio is printed only when a baseline with a positive median is given; a median of 30
    // against 10 prints x3.00.
    if (base && base->median() > 0) std::printf("   (median x%.2f)", f.median() / base->median());
    std::printf("\n");
}

// Nanoseconds divided by 1e6 keep fractions of a millisecond.
double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// Kilobytes of a /proc/self/status entry (VmRSS, VmHWM).
long statusKb(const char *key)
{
    // Works only where /proc is present (Linux); returns 0 when the file cannot be read or the key
    // is absent.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(int(std::strlen(key)) + 1).trimmed().split(' ').value(0).toLong();
    return 0;
}

bool createClientes(const QString &conn, int rows)
{
    QString err;
    // The table is created and then filled by one EXECUTE BLOCK that runs entirely on the server
    // side. For rows = 100000 and I = 2 it inserts ID 2, 'CLIENTE 0015838', 'CIDADE 2' and a limit
    // of 2.50.
    if (!executeSql(conn, "CREATE TABLE TB_CLIENTE (ID_CLIENTE INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60),"
                          " CIDADE VARCHAR(35), VL_LIMITE NUMERIC(18,2), DT_CADASTRO DATE)", &err)) {
        std::fprintf(stderr, "create: %s\n", qPrintable(err));
        return false;
    }
    // Names in an order unrelated to the key, so the natural order is not the sorted one.
    if (!executeSql(conn, QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
            " INSERT INTO TB_CLIENTE VALUES (:I, 'CLIENTE ' || LPAD(MOD(:I * 7919, %1), 7, '0'),"
            " 'CIDADE ' || MOD(:I, 500), :I * 1.25, DATEADD(MOD(:I, 3000) DAY TO DATE '2015-01-01'));"
            " I = I + 1; END END").arg(rows), &err)) {
        std::fprintf(stderr, "fill: %s\n", qPrintable(err));
        return false;
    }
    return true;
}

FieldDefs clienteFields()
{
    // Mirrors kSelect column by column, with ID_CLIENTE as the key and the NUMERIC(18,2) limit as
    // money.
    return {fd::integer("ID_CLIENTE").key(), fd::string("NOME", 60), fd::string("CIDADE", 35),
            fd::money("VL_LIMITE"), fd::date("DT_CADASTRO")};
}

// ---- the contenders of an open

int openQt(const QString &conn, bool keep)
{
    QSqlQuery q(QSqlDatabase::database(conn));
    // Forward-only, so the driver does not keep rows for moving back. `keep` decides whether the
    // values are also stored as variants. A failed exec makes next() false and returns 0.
    q.setForwardOnly(true);
    q.exec(kSelect);
    std::vector<QVector<QVariant>> rows;
    int n = 0;
    while (q.next()) {
        if (keep) {
            QVector<QVariant> row(5);
            for (int i = 0; i < 5; ++i) row[i] = q.value(i);
            rows.push_back(std::move(row));
        } else {
            // The values are still read, so their conversion is part of the timing.
            for (int i = 0; i < 5; ++i) (void)q.value(i);
        }
        ++n;
    }
    return n;
}

// What a program on the raw client API keeps: typed columns, short texts in place.
struct CompactRow
{
    // The limit keeps its scaled 8-byte integer and the date its raw 4-byte value. Bit i of
    // `nulls` marks column i as NULL.
    qint32 id;
    qint32 date;
    qint64 limit;
    std::string name, city;
    quint8 nulls;
};

struct RawDa
{
    // Owns a zeroed XSQLDA sized for n columns, allocated with calloc and freed in the destructor.
    // bind must run after prepare or describe has filled sqld and sqlvar.
    XSQLDA *da;
    std::vector<std::vector<char>> data;
    std::vector<short> ind;
    explicit RawDa(int n)
    {
        da = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(n)));
        da->version = SQLDA_VERSION1;
        da->sqln = short(n);
    }
    ~RawDa() { std::free(da); }
    void bind()
    {
        data.resize(size_t(da->sqld));
        ind.resize(size_t(da->sqld));
        for (int i = 0; i < da->sqld; ++i) {
            XSQLVAR &v = da->sqlvar[i];
            // Two extra bytes make room for the length that comes before VARCHAR text.
            data[size_t(i)].resize(size_t(v.sqllen) + 2);
            v.sqldata = data[size_t(i)].data();
            v.sqlind = &ind[size_t(i)];
        }
    }
};

unsigned int rawDb(const QString &conn)
{
    // h stays 0 unless fb::attachment writes a handle; the error it fills is not examined.
    unsigned int h = 0;
    fb::Error e;
    fb::attachment(conn, &h, &e);
    return h;
}

void rawCheck(const ISC_STATUS *st, const char *what)
{
    // A status vector whose st[0] is 1 and st[1] is non-zero holds an error. Only its first
    // message is printed, and execution continues.
    if (st[0] == 1 && st[1]) {
        char buf[512];
        const ISC_STATUS *p = st;
        fb_interpret(buf, sizeof buf, &p);
        std::fprintf(stderr, "%s: %s\n", what, buf);
    }
}

int openRaw(const QString &conn, std::vector<CompactRow> *rows)
{
    ISC_STATUS_ARRAY st;
    isc_db_handle db = rawDb(conn);
    isc_tr_handle tr = 0;
    // A read-only, read-committed transaction for the select.
    static char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version};
    isc_start_transaction(st, &tr, 1, &db, short(sizeof tpb), tpb);
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(st, &db, &stmt);
    RawDa out(5);
    // Passing out.da lets prepare describe the five output columns; bind can size the buffers only
    // after this.
    isc_dsql_prepare(st, &tr, &stmt, 0, kSelect, SQL_DIALECT_V6, out.da);
    rawCheck(st, "raw prepare");
    out.bind();
    isc_dsql_execute(st, &tr, &stmt, SQL_DIALECT_V6, nullptr);
    // VARCHAR data is a two-byte length followed by that many bytes.
    auto text = [](const XSQLVAR &v) {
        short len;
        std::memcpy(&len, v.sqldata, 2);
        return std::string(v.sqldata + 2, size_t(len));
    };
    // fetch returns 0 for each row; any other value, at the end or on an error, stops the loop.
    while (isc_dsql_fetch(st, &stmt, SQL_DIALECT_V6, out.da) == 0) {
        CompactRow r;
        r.nulls = 0;
        for (int i = 0; i < 5; ++i)
            if (out.ind[size_t(i)] < 0) r.nulls |= quint8(1 << i);
        std::memcpy(&r.id, out.da->sqlvar[0].sqldata, 4);
        r.name = text(out.da->sqlvar[1]);
        r.city = text(out.da->sqlvar[2]);
        std::memcpy(&r.limit, out.da->sqlvar[3].sqldata, 8);
        std::memcpy(&r.date, out.da->sqlvar[4].sqldata, 4);
        rows->push_back(std::move(r));
    }
    isc_dsql_free_statement(st, &stmt, DSQL_drop);
    isc_commit_transaction(st, &tr);
    return int(rows->size());
}

// ---- the contenders of an apply: kApplyRows rows get a new name and limit

QString newName(int id, int round) { return QStringLiteral("NOVO %1 R%2").arg(id).arg(round); }

// The timer covers the transaction, the prepare and every update.
double applyQt(const QString &conn, int round)
{
    QSqlDatabase db = QSqlDatabase::database(conn);
    QElapsedTimer t;
    t.start();
    db.transaction();
    QSqlQuery q(db);
    q.prepare("UPDATE TB_CLIENTE SET NOME = ?, VL_LIMITE = ? WHERE ID_CLIENTE = ?");
    for (int id = 1; id <= kApplyRows; ++id) {
        q.bindValue(0, newName(id, round));
        q.bindValue(1, id * 2.5 + round);
        q.bindValue(2, id);
        if (!q.exec()) std::fprintf(stderr, "qt update failed\n");
    }
    db.commit();
    return ms(t);
}

double applyRaw(const QString &conn, int round)
{
    QElapsedTimer t;
    t.start();
    ISC_STATUS_ARRAY st;
    isc_db_handle db = rawDb(conn);
    isc_tr_handle tr = 0;
    // A write transaction that waits on lock conflicts.
    static char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};
    isc_start_transaction(st, &tr, 1, &db, short(sizeof tpb), tpb);
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(st, &db, &stmt);
    isc_dsql_prepare(st, &tr, &stmt, 0, "UPDATE TB_CLIENTE SET NOME = ?, VL_LIMITE = ? WHERE ID_CLIENTE = ?",
                     SQL_DIALECT_V6, nullptr);
    rawCheck(st, "raw prepare");
    RawDa in(3);
    // Fills the three parameter descriptors; bind then gives them buffers.
    isc_dsql_describe_bind(st, &stmt, SQL_DIALECT_V6, in.da);
    in.bind();
    for (int id = 1; id <= kApplyRows; ++id) {
        const QByteArray name = newName(id, round).toUtf8();
        XSQLVAR &n = in.da->sqlvar[0];
        const short len = short(name.size());
        std::memcpy(n.sqldata, &len, 2);
        std::memcpy(n.sqldata + 2, name.constData(), size_t(len));
        // VL_LIMITE has scale 2, so the value is sent as hundredths: id 3 in round 1 gives
        // 3*250+100 = 850, which is 8.50, the same as 3*2.5+1 in applyQt.
        const qint64 units = qint64(id) * 250 + qint64(round) * 100;
        std::memcpy(in.da->sqlvar[1].sqldata, &units, 8);
        const ISC_LONG key = id;
        std::memcpy(in.da->sqlvar[2].sqldata, &key, 4);
        // 0 means not NULL; all three indicators are reset before each execute.
        for (short &i : in.ind) i = 0;
        if (isc_dsql_execute(st, &tr, &stmt, SQL_DIALECT_V6, in.da)) rawCheck(st, "raw update");
    }
    isc_dsql_free_statement(st, &stmt, DSQL_drop);
    isc_commit_transaction(st, &tr);
    return ms(t);
}

// Opening and editing happen before the timer starts, so only applyUpdates is measured. A failed
// open returns 0.
double applyChain(const QString &conn, int round)
{
    QObject owner;
    Chain c = makeChain(&owner, conn, "Cliente", QStringLiteral("%1 WHERE ID_CLIENTE <= %2").arg(kSelect).arg(kApplyRows),
                        clienteFields());
    if (!c.cds->open()) return 0;
    for (c.cds->first(); !c.cds->eof(); c.cds->next()) {
        const int id = int(c.cds->field(0).asInteger());
        c.cds->edit();
        c.cds->field(1).setValue(newName(id, round));
        c.cds->field(3).setValue(tramel::Decimal(qint64(id) * 250 + qint64(round) * 100, 2));
        c.cds->post();
    }
    QElapsedTimer t;
    t.start();
    // Returns the number of failed rows; only the first error is printed.
    const int failed = c.cds->applyUpdates(0);
    const double elapsed = ms(t);
    if (failed) std::fprintf(stderr, "chain apply: %s\n", qPrintable(c.cds->applyErrors().value(0)));
    return elapsed;
}

void applyFigures(const QString &conn, int runs, const char *where)
{
    Figures qt, raw, chain;
    for (int round = 0; round < runs; ++round) {
        // Each contender gets its own round number, so every update writes new values. For runs =
        // 2: Qt uses 0 and 3, raw 1 and 4, chain 2 and 5.
        qt.add(applyQt(conn, round * 3));
        raw.add(applyRaw(conn, round * 3 + 1));
        chain.add(applyChain(conn, round * 3 + 2));
    }
    std::printf("apply %d edited rows (%s):\n", kApplyRows, where);
    report("raw client API, prepared loop, one tr.", raw);
    report("Qt driver, prepared loop, one tr.", qt, &raw);
    report("chain applyUpdates (where-all)", chain, &raw);
    std::printf("  chain / Qt loop median x%.2f\n", chain.median() / qt.median());
}

// ---- child process: one first open, then its peak memory

int child(const QString &mode, const QString &path)
{
    // The child opens its own connection; its RSS after connecting is the base against which
    // growth is measured.
    QSqlDatabase db = addFirebirdConnection("bench", path, "SYSDBA", "masterkey");
    if (!db.open()) return 1;
    const long base = statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    int n = 0;
    std::vector<CompactRow> compact;
    QObject owner;
    // Any mode other than qt, qtkeep or raw runs the chain open.
    if (mode == "qt") n = openQt("bench", false);
    else if (mode == "qtkeep") n = openQt("bench", true);
    else if (mode == "raw") n = openRaw("bench", &compact);
    else {
        Chain c = makeChain(&owner, "bench", "Cliente", kSelect, clienteFields());
        c.cds->open();
        n = c.cds->recordCount();
    }
    const double elapsed = ms(t);
    // One line, "rows ms baseKb peakKb", which freshFigures splits on spaces.
    std::printf("%d %.3f %ld %ld\n", n, elapsed, base, statusKb("VmHWM:"));
    return 0;
}

void freshFigures(const QString &self, const QString &path, int rows, int runs)
{
    const QStringList modes = {"raw", "qt", "qtkeep", "chain"};
    std::vector<Figures> time(4), peak(4), grown(4);
    for (int round = 0; round < runs; ++round) {
        for (int m = 0; m < modes.size(); ++m) {
            QProcess p;
            // The program starts itself with --child, one process per mode per round, and waits
            // without a time limit.
            p.start(self, {"--child", modes[m], path});
            p.waitForFinished(-1);
            const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
            // A run that printed the wrong number of fields or read a different row count is left
            // out of the figures.
            if (out.size() != 4 || out[0].toInt() != rows) {
                std::fprintf(stderr, "child %s failed\n", qPrintable(modes[m]));
                continue;
            }
            time[size_t(m)].add(out[1].toDouble());
            peak[size_t(m)].add(out[3].toDouble() / 1024);
            // The kB values become MB, and growth is the peak minus the connected base.
            grown[size_t(m)].add((out[3].toDouble() - out[2].toDouble()) / 1024);
        }
    }
    const char *names[] = {"raw client API keeping compact rows", "Qt driver, values read, nothing kept",
                           "Qt driver keeping rows as variants", "chain open"};
    std::printf("first open of %d rows in a fresh process (%d processes each):\n", rows, runs);
    // Every contender is compared against raw, which itself gets no ratio.
    for (int m = 0; m < 4; ++m) report(names[m], time[size_t(m)], m ? &time[0] : nullptr);
    std::printf("peak memory of those processes (whole process; growth over the connected process):\n");
    for (int m = 0; m < 4; ++m) report(names[m], peak[size_t(m)], m ? &peak[0] : nullptr, "MB");
    for (int m = 0; m < 4; ++m) report(names[m], grown[size_t(m)], m ? &grown[0] : nullptr, "MB grown");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tramel::ui::MessageScript boxes;
    const QStringList args = app.arguments();
    // Child mode is dispatched before any option parsing or database creation.
    if (args.value(1) == "--child") return child(args.value(2), args.value(3));
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // figures show as they come
    auto option = [&](const char *name, int def) {
        const int i = int(args.indexOf(name));
        // Index 0 is the program itself, so only later positions count. A missing option gives the
        // default, and an option with nothing after it gives 0.
        return i > 0 ? args.value(i + 1).toInt() : def;
    };
    const int rows = option("--rows", 100000);
    const int big = option("--big", 1000000);
    const int runs = option("--runs", 5);
    // Without --only, indexOf gives -1 and this reads the program path, but wanted then ignores
    // `only`.
    const QString only = args.value(int(args.indexOf("--only")) + 1);
    auto wanted = [&](const char *part) { return !args.contains("--only") || only == part; };

    QTemporaryDir dir;
    const QString path = dir.path() + "/bench.fdb";
    QString err;
    if (!createFirebirdDatabase(path, "SYSDBA", "masterkey", &err, false)) {
        std::fprintf(stderr, "create: %s\n", qPrintable(err));
        return 1;
    }
    {
        // Scoped so the handle is released; the connection stays registered as "bench" for the
        // rest of the run.
        QSqlDatabase db = addFirebirdConnection("bench", path, "SYSDBA", "masterkey");
        if (!db.open() || !createClientes("bench", rows)) return 1;
    }

    // ---- warm opens
    if (wanted("warm")) {
        Figures bare, bareKept, raw, chain;
        QObject owner;
        // Created once and reopened each round, so its opens run in a warm process.
        Chain c = makeChain(&owner, "bench", "Cliente", kSelect, clienteFields());
        for (int round = 0; round < runs; ++round) {
            QElapsedTimer t;
            t.start();
            openQt("bench", false);
            bare.add(ms(t));
            t.restart();
            openQt("bench", true);
            bareKept.add(ms(t));
            t.restart();
            {
                std::vector<CompactRow> compact;
                // The vector is destroyed inside the timed span, so raw's figure includes freeing
                // its rows.
                openRaw("bench", &compact);
            }
            raw.add(ms(t));
            t.restart();
            c.cds->close();
            c.cds->open();
            chain.add(ms(t));
            // A wrong row count is reported but does not stop the run.
            if (c.cds->recordCount() != rows) std::fprintf(stderr, "chain read %d rows\n", c.cds->recordCount());
        }
        std::printf("open %d rows, repeated in one warm process:\n", rows);
        report("raw client API keeping compact rows", raw);
        report("Qt driver, values read, nothing kept", bare, &raw);
        report("Qt driver keeping rows as variants", bareKept, &raw);
        report("chain open", chain, &raw);

        // ---- locate
        LocateOptions o;
        o.caseInsensitive = true;
        o.partialKey = true;
        const QStringList keys = {"c", "cliente 005", "CLIENTE 00999", "cliente 0099999", "cliente 5", "zzz", "Cliente 004321"};
        // The same keys are located first in the unsorted order and then with the dataset sorted
        // on NOME.
        for (const char *order : {"", "NOME"}) {
            c.cds->setIndexFieldNames(order);
            Figures first, second, each;
            QElapsedTimer t;
            t.start();
            c.cds->locate("NOME", keys[1], o);
            // Multiplying by 1000 turns milliseconds into microseconds.
            first.add(ms(t) * 1000);
            t.restart();
            c.cds->locate("NOME", keys[2], o);
            second.add(ms(t) * 1000);
            // 200 rounds of the seven keys give 1400 samples.
            for (int round = 0; round < 200; ++round) {
                for (const QString &k : keys) {
                    t.restart();
                    c.cds->locate("NOME", k, o);
                    each.add(ms(t) * 1000);
                }
            }
            std::printf("prefix locate on NOME, %d rows, %s:\n", rows, *order ? "sorted on NOME" : "opened unsorted");
            report("first locate", first, nullptr, "us");
            report("second locate (builds the index if unsorted)", second, nullptr, "us");
            report("each later locate", each, nullptr, "us");
            std::printf("  %-44s max %9.1f us\n", "", *std::max_element(each.v.begin(), each.v.end()));
        }
        c.cds->setIndexFieldNames(QString());
        c.cds->close();

        // ---- master/detail: the detail re-reads on each master move
        Chain m = makeChain(&owner, "bench", "Mestre", QStringLiteral("%1 WHERE ID_CLIENTE <= 2000").arg(kSelect), clienteFields());
        Chain d = makeChain(&owner, "bench", "Detalhe", QStringLiteral("%1 WHERE ID_CLIENTE = :ID_CLIENTE").arg(kSelect),
                            clienteFields());
        // The detail's :ID_CLIENTE parameter takes the master's ID_CLIENTE, so each master move
        // re-reads the detail.
        d.cds->setMasterSource(m.ds, {"ID_CLIENTE"});
        m.cds->open();
        d.cds->open();
        Figures move;
        for (int i = 0; i < 2000; ++i) {
            QElapsedTimer t;
            t.start();
            m.cds->next();
            move.add(ms(t) * 1000);
        }
        std::printf("master/detail:\n");
        report("master move with its detail re-read", move, nullptr, "us");
    }

    // ---- first open in fresh processes, peak memory (the embedded engine
    // lets one process at a time have the file)
    QSqlDatabase::database("bench").close();
    // The warm connection was closed just before, so each child process can open the file.
    if (wanted("fresh")) freshFigures(app.applicationFilePath(), path, rows, runs);
    // --big 0 skips the second, larger database.
    if (big > 0 && wanted("fresh")) {
        QTemporaryDir bigDir;
        const QString bigPath = bigDir.path() + "/big.fdb";
        {
            QSqlDatabase db = addFirebirdConnection("big", bigPath, "SYSDBA", "masterkey");
            // The connection is registered first, then the file is created, opened and filled.
            if (!createFirebirdDatabase(bigPath, "SYSDBA", "masterkey", &err, false) || !db.open()
                || !createClientes("big", big))
                return 1;
            db.close();
        }
        // Removed only after the block has released its handle.
        QSqlDatabase::removeDatabase("big");
        // At least three processes per mode: runs = 5 gives max(3, 2) = 3.
        freshFigures(app.applicationFilePath(), bigPath, big, qMax(3, runs / 2));
    }

    // ---- apply
    QSqlDatabase::database("bench").open();
    // Reuses the connection reopened just before.
    if (wanted("apply")) applyFigures("bench", runs, "embedded");
    if (!args.contains("--no-server") && wanted("apply")) {
        tramel::test::FbServer server;
        // If the server cannot start, the skip is printed and the program ends with success.
        if (!server.start(&err)) {
            std::printf("apply through a server: skipped (%s)\n", qPrintable(err));
            return 0;
        }
        const QString remote = server.databaseString("bench.fdb");
        {
            QSqlDatabase db = addFirebirdConnection("server", remote, "SYSDBA", server.password());
            // The server database holds only kApplyRows rows, enough for the updates.
            if (!createFirebirdDatabase(remote, "SYSDBA", server.password(), &err, false) || !db.open()
                || !createClientes("server", kApplyRows)) {
                std::fprintf(stderr, "server: %s\n", qPrintable(err));
                return 1;
            }
            applyFigures("server", runs, "server on 127.0.0.1");
            db.close();
        }
        // Removed after the block's handle is gone.
        QSqlDatabase::removeDatabase("server");
    }
    return 0;
}
