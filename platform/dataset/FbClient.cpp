/*
 * Wraps the Firebird C client API: attachments taken from Qt's QIBASE connections, transactions,
 * prepared statements with typed parameters and result reading, plus a cache of prepared
 * statements. attachment() extracts the native handle of a named QSqlDatabase, reopening it when
 * an earlier call recorded that its server was lost. A Statement is prepared against a
 * Transaction, describes its output and input XSQLDAs into Buffers, converts QVariants to the
 * described input types on execute, and turns fetched buffers back into QVariants. Every failure
 * goes through fillError, which also records lost attachments in a shared, mutex-guarded set that
 * the next attachment() consumes.
 */
#include "platform/dataset/FbClient.h"

#include "platform/core/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QMutex>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QTime>

#include <ibase.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tramel::dataset::fb {

namespace {

// Seconds a write transaction waits on a locked record before failing; read-only transactions wait
// without a limit.
constexpr int kLockTimeoutSeconds = 30;
const QDate kEpoch(1858, 11, 17); // day 0 of ISC_DATE

// attachment() reads the driver's handle as an unsigned int and Transaction stores it as such, so
// the two sizes must match.
static_assert(sizeof(isc_db_handle) == sizeof(unsigned int), "handle size");

// Error codes that mean the server or the network went away, as opposed to an SQL or data error.
bool perdaDeConexao(long gds)
{
    switch (gds) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_shutdown:
    case isc_att_shutdown:
        return true;
    default:
        return false;
    }
}

// Attachments whose server went away: reopened by the next attachment().
QMutex perdidasMutex;
// Handles of attachments whose server was lost; guarded by perdidasMutex, filled by fillError and
// drained by attachment().
QSet<unsigned int> &perdidas()
{
    static QSet<unsigned int> s;
    return s;
}

// status[1] holds the first error code. A lost connection is recorded for `db` even when no Error
// is wanted, and it gets the fixed lost-connection text instead of the server's. Otherwise every
// message line that fb_interpret yields is joined with newlines.
void fillError(const ISC_STATUS *status, Error *err, unsigned int db = 0)
{
    if (perdaDeConexao(status[1]) && db) {
        const QMutexLocker l(&perdidasMutex);
        perdidas().insert(db);
    }
    if (!err) return;
    err->gdsCode = status[1];
    if (perdaDeConexao(status[1])) {
        err->sqlCode = int(isc_sqlcode(status));
        err->message = mensagemConexaoPerdida();
        return;
    }
    err->sqlCode = int(isc_sqlcode(status));
    QStringList parts;
    char buf[1024];
    const ISC_STATUS *p = status;
    while (fb_interpret(buf, sizeof buf, &p) > 0) parts << QString::fromUtf8(buf);
    err->message = parts.join(u'\n');
}

// A status vector reports an error when its first entry is 1 and the code after it is non-zero.
bool failed(const ISC_STATUS *status) { return status[0] == 1 && status[1] != 0; }

// At least one slot is allocated, since the prepare and describe calls need a valid XSQLDA; calloc
// leaves every XSQLVAR zeroed.
XSQLDA *allocDa(int n)
{
    auto *da = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(n < 1 ? 1 : n)));
    da->version = SQLDA_VERSION1;
    da->sqln = short(n < 1 ? 1 : n);
    return da;
}

// Days between kEpoch and `d`, the unit of ISC_DATE.
ISC_DATE fromDate(const QDate &d) { return ISC_DATE(kEpoch.daysTo(d)); }
// ISC_TIME counts tenths of a millisecond: 12:34:56.789 is 45296789 ms, stored as 452967890.
ISC_TIME fromTime(const QTime &t) { return ISC_TIME(t.msecsSinceStartOfDay()) * 10; }

// The low bit of sqltype only flags a nullable column and is masked off. For texts, sqllen is in
// bytes, so `size` becomes characters: a UTF8 VARCHAR(10) described with sqllen 40 gives size 10.
FieldType typeOf(const XSQLVAR &v, int *size)
{
    const int charsetId = v.sqlsubtype & 0xFF;
    const int bytesPerChar = charsetId == 4 ? 4 : (charsetId == 3 ? 3 : 1); // UTF8, UNICODE_FSS
    *size = 0;
    switch (v.sqltype & ~1) {
    case SQL_TEXT: *size = v.sqllen / bytesPerChar; return FieldType::FixedChar;
    case SQL_VARYING: *size = v.sqllen / bytesPerChar; return FieldType::String;
    case SQL_SHORT: return v.sqlscale < 0 ? FieldType::Numeric : FieldType::SmallInt;
    case SQL_LONG: return v.sqlscale < 0 ? FieldType::Numeric : FieldType::Integer;
    case SQL_INT64: return v.sqlscale < 0 ? FieldType::Numeric : FieldType::BigInt;
    case SQL_FLOAT: return FieldType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return FieldType::Double;
    case SQL_TYPE_DATE: return FieldType::Date;
    case SQL_TYPE_TIME: return FieldType::Time;
    case SQL_TIMESTAMP: return FieldType::DateTime;
    // Blob subtype 1 is read as text (Memo); any other subtype stays binary.
    case SQL_BLOB: return v.sqlsubtype == 1 ? FieldType::Memo : FieldType::Blob;
    case SQL_BOOLEAN: return FieldType::Boolean;
    default: return FieldType::String;
    }
}

// Holds the buffers of one XSQLDA.
struct Buffers
{
    XSQLDA *da = nullptr;
    std::vector<std::vector<char>> data;
    std::vector<short> ind;

    ~Buffers() { std::free(da); }
    // One buffer per described column, with two extra bytes for the length prefix of a VARYING and
    // eight bytes of slack. sqldata and sqlind point into these vectors, so they must not be
    // resized again until the next allocate().
    void allocate()
    {
        data.assign(size_t(da->sqld), {});
        ind.assign(size_t(da->sqld), 0);
        for (int i = 0; i < da->sqld; ++i) {
            XSQLVAR &v = da->sqlvar[i];
            size_t len = size_t(v.sqllen);
            if ((v.sqltype & ~1) == SQL_VARYING) len += 2;
            data[size_t(i)].resize(len + 8);
            v.sqldata = data[size_t(i)].data();
            v.sqlind = &ind[size_t(i)];
        }
    }
};

// Whole-number types are converted exactly; doubles only when Decimal::fromDoubleExact accepts
// them; anything else is parsed as pt-BR text, and *ok reports a failure.
Decimal toDecimal(const QVariant &v, bool *ok)
{
    *ok = true;
    if (v.metaType() == QMetaType::fromType<Decimal>()) return v.value<Decimal>();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return Decimal::fromInt(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::fromDoubleExact(v.toDouble(), ok);
    default:
        // Texts follow the one pt-BR rule ("1.234,56"); nothing else is guessed.
        return Decimal::fromBrString(v.toString(), ok);
    }
}

// Text form of a value bound as SQL_TEXT: ISO dates, times and timestamps with milliseconds, and
// the shortest double that reads back the same.
QString toText(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Decimal>()) return v.value<Decimal>().toString();
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    default: return v.toString();
    }
}

// Tries ISO with milliseconds, then "dd/MM/yyyy hh:mm:ss", then "dd/MM/yyyy" and ISO dates at
// midnight; the result is invalid when no form matches.
QDateTime toDateTimeValue(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDateTime::fromString(s, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    if (!dt.isValid()) dt = QDateTime(QDate::fromString(s, QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
    if (!dt.isValid()) dt = QDateTime(QDate::fromString(s, Qt::ISODate), QTime(0, 0));
    return dt;
}

// Opening failed because the server cannot be reached (not because of a
// wrong password or path).
bool conexaoRecusada(const QSqlError &e)
{
    // The driver's native code is checked first; the English message texts cover errors that carry
    // no usable code.
    bool ok = false;
    const long gds = e.nativeErrorCode().toLong(&ok);
    if (ok && (perdaDeConexao(gds) || gds == isc_net_connect_err || gds == isc_net_connect_listen_err))
        return true;
    const QString t = e.text();
    return t.contains(QLatin1String("Unable to complete network request"), Qt::CaseInsensitive)
           || t.contains(QLatin1String("Error reading data from the connection"), Qt::CaseInsensitive)
           || t.contains(QLatin1String("Error writing data to the connection"), Qt::CaseInsensitive);
}

} // namespace

QString mensagemConexaoPerdida()
{
    return QStringLiteral("A conexão com o banco de dados foi perdida. A última operação pode ou não ter sido "
                          "gravada; confira antes de repeti-la.");
}

// Fails when the name is not registered, when the connection cannot be opened, or when its driver
// handle is not an unsigned-int-sized Firebird handle. A refused connection is reported with the
// lost-connection text so callers show one message for both cases.
bool attachment(const QString &connectionName, unsigned int *handle, Error *err)
{
    if (!QSqlDatabase::contains(connectionName)) {
        if (err) err->message = QStringLiteral("Conexão \"%1\" inexistente.").arg(connectionName);
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (db.isOpen()) {
        // The handle of an open connection is read only to look it up among the lost ones; a
        // handle of the wrong size reads as 0.
        const QVariant atual = db.driver()->handle();
        const unsigned int h = atual.isValid() && atual.metaType().sizeOf() == int(sizeof(unsigned int))
                                   ? *static_cast<const unsigned int *>(atual.constData())
                                   : 0;
        bool perdida = false;
        {
            const QMutexLocker l(&perdidasMutex);
            perdida = perdidas().remove(h);
        }
        // The server went away under this attachment: a new one is opened
        // (the server may be back by now).
        if (perdida) db.close();
    }
    // Opens the connection when it was never opened or was just closed above.
    if (!db.isOpen() && !db.open()) {
        if (err) err->message = conexaoRecusada(db.lastError()) ? mensagemConexaoPerdida() : db.lastError().text();
        return false;
    }
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || h.metaType().sizeOf() != int(sizeof(unsigned int))) {
        if (err) err->message = QStringLiteral("A conexão \"%1\" não é uma conexão Firebird.").arg(connectionName);
        return false;
    }
    *handle = *static_cast<const unsigned int *>(h.constData());
    return true;
}

// A transaction neither committed nor rolled back is rolled back here.
Transaction::~Transaction()
{
    rollback();
}

// Builds the transaction parameter block: version, read or write access, then a snapshot
// (concurrency) or read committed with record versions, then waiting on locks. When a start fails,
// m_tr is set back to 0, so commit and rollback do nothing afterwards.
bool Transaction::start(bool readOnly, Error *err, bool snapshot)
{
    ISC_STATUS_ARRAY st;
    std::vector<char> tpb = {isc_tpb_version3, char(readOnly ? isc_tpb_read : isc_tpb_write)};
    if (snapshot)
        tpb.push_back(isc_tpb_concurrency);
    else
        tpb.insert(tpb.end(), {isc_tpb_read_committed, isc_tpb_rec_version});
    tpb.push_back(isc_tpb_wait);
    if (!readOnly) {
        // The lock timeout carries a length byte (4) and then the value least-significant byte
        // first: 30 becomes 30, 0, 0, 0.
        tpb.push_back(isc_tpb_lock_timeout);
        tpb.push_back(4);
        const int t = kLockTimeoutSeconds;
        tpb.insert(tpb.end(), {char(t & 0xFF), char((t >> 8) & 0xFF), char((t >> 16) & 0xFF), char((t >> 24) & 0xFF)});
    }
    isc_db_handle db = m_db;
    // The API takes a pointer to an isc_db_handle, so m_db is copied into one.
    if (isc_start_transaction(st, &m_tr, 1, &db, short(tpb.size()), tpb.data())) {
        fillError(st, err, m_db);
        m_tr = 0;
        return false;
    }
    return true;
}

// Returns true when no transaction is running. A failed commit is rolled back, so the handle never
// stays half-finished.
bool Transaction::commit(Error *err)
{
    if (!m_tr) return true;
    ISC_STATUS_ARRAY st;
    if (isc_commit_transaction(st, &m_tr)) {
        fillError(st, err, m_db);
        rollback();
        return false;
    }
    m_tr = 0;
    return true;
}

// The rollback's status is ignored; the handle is cleared either way.
void Transaction::rollback()
{
    if (!m_tr) return;
    ISC_STATUS_ARRAY st;
    isc_rollback_transaction(st, &m_tr);
    m_tr = 0;
}

struct Statement::Impl
{
    isc_stmt_handle stmt = 0;
    Buffers out;
    Buffers in;
    bool hasCursor = false;
    bool singletonPending = false; // EXECUTE PROCEDURE output row not yet fetched
    // Keeps the bytes that input sqldata pointers refer to until the next execute.
    std::vector<QByteArray> paramBytes;
    struct Described { short type, len, scale, subtype; };
    // Kept because execute() overwrites sqltype, sqllen, sqlscale and sqlsubtype with the types it
    // actually sends.
    std::vector<Described> described; // input types as the server described them
};

// The Statement holds a pointer to `tr`, which must outlive it or be replaced through
// setTransaction.
Statement::Statement(Transaction &tr) : d(std::make_unique<Impl>()), m_tr(&tr) {}

// DSQL_drop releases the server-side statement as well as any open cursor.
Statement::~Statement()
{
    if (d->stmt) {
        ISC_STATUS_ARRAY st;
        isc_dsql_free_statement(st, &d->stmt, DSQL_drop);
    }
}

// Allocates and prepares the statement, then describes outputs and inputs, growing each XSQLDA
// when the server reports more items than it has slots. It then reads the statement kind and
// builds m_columns from the output description.
bool Statement::prepare(const QString &sql, Error *err)
{
    ISC_STATUS_ARRAY st;
    isc_db_handle db = m_tr->db();
    if (isc_dsql_allocate_statement(st, &db, &d->stmt)) {
        fillError(st, err, m_tr ? m_tr->db() : 0);
        return false;
    }
    // Twenty output slots cover most selects; a wider result is described again below.
    d->out.da = allocDa(20);
    const QByteArray text = sql.toUtf8();
    if (isc_dsql_prepare(st, m_tr->handle(), &d->stmt, 0, text.constData(), SQL_DIALECT_V6, d->out.da)) {
        fillError(st, err, m_tr ? m_tr->db() : 0);
        return false;
    }
    // sqld is the real column count, sqln the slots allocated; when sqld is larger, only sqld was
    // filled in.
    if (d->out.da->sqld > d->out.da->sqln) {
        const int n = d->out.da->sqld;
        std::free(d->out.da);
        d->out.da = allocDa(n);
        if (isc_dsql_describe(st, &d->stmt, SQL_DIALECT_V6, d->out.da)) {
            fillError(st, err, m_tr ? m_tr->db() : 0);
            return false;
        }
    }
    d->out.allocate();
    d->in.da = allocDa(10);
    if (isc_dsql_describe_bind(st, &d->stmt, SQL_DIALECT_V6, d->in.da)) {
        fillError(st, err, m_tr ? m_tr->db() : 0);
        return false;
    }
    if (d->in.da->sqld > d->in.da->sqln) {
        const int n = d->in.da->sqld;
        std::free(d->in.da);
        d->in.da = allocDa(n);
        isc_dsql_describe_bind(st, &d->stmt, SQL_DIALECT_V6, d->in.da);
    }
    // Input types are saved as described, before any execute changes them.
    for (int i = 0; i < d->in.da->sqld; ++i) {
        const XSQLVAR &v = d->in.da->sqlvar[i];
        d->described.push_back({v.sqltype, v.sqllen, v.sqlscale, v.sqlsubtype});
    }

    // Statement kind.
    char item = isc_info_sql_stmt_type;
    char buf[16] = {};
    // The info reply is the item tag, a two-byte length and then the value; if the reply lacks the
    // tag, m_kind keeps its earlier value.
    if (!isc_dsql_sql_info(st, &d->stmt, 1, &item, sizeof buf, buf) && buf[0] == isc_info_sql_stmt_type) {
        const short len = short(isc_vax_integer(buf + 1, 2));
        switch (isc_vax_integer(buf + 3, len)) {
        case isc_info_sql_stmt_select: m_kind = StatementKind::Select; break;
        case isc_info_sql_stmt_select_for_upd: m_kind = StatementKind::SelectForUpdate; break;
        case isc_info_sql_stmt_insert: m_kind = StatementKind::Insert; break;
        case isc_info_sql_stmt_update: m_kind = StatementKind::Update; break;
        case isc_info_sql_stmt_delete: m_kind = StatementKind::Delete; break;
        case isc_info_sql_stmt_exec_procedure: m_kind = StatementKind::ExecProcedure; break;
        case isc_info_sql_stmt_ddl: m_kind = StatementKind::Ddl; break;
        default: m_kind = StatementKind::Other; break;
        }
    }

    // A column with no alias takes the name of its source column; expressions without an alias may
    // end up with an empty name.
    m_columns.clear();
    for (int i = 0; i < d->out.da->sqld; ++i) {
        const XSQLVAR &v = d->out.da->sqlvar[i];
        Column c;
        c.name = QString::fromUtf8(v.aliasname, v.aliasname_length);
        c.origin = QString::fromUtf8(v.sqlname, v.sqlname_length);
        c.relation = QString::fromUtf8(v.relname, v.relname_length);
        if (c.name.isEmpty()) c.name = c.origin;
        c.type = typeOf(v, &c.size);
        c.scale = v.sqlscale < 0 ? -v.sqlscale : 0;
        // Scaled integers are given precision 18 whatever their storage size; scale is stored as a
        // positive count of decimals.
        c.precision = c.type == FieldType::Numeric ? 18 : 0;
        const int base = v.sqltype & ~1;
        // Text columns with charset id 1 are flagged so that they are read as raw bytes, not UTF8.
        c.octets = (base == SQL_TEXT || base == SQL_VARYING) && (v.sqlsubtype & 0xFF) == 1;
        m_columns << c;
    }
    return true;
}

int Statement::paramCount() const
{
    return d->in.da ? d->in.da->sqld : 0;
}

void Statement::closeCursor()
{
    if (!d->hasCursor) return;
    ISC_STATUS_ARRAY st;
    isc_dsql_free_statement(st, &d->stmt, DSQL_close);
    d->hasCursor = false;
}

// Binds `params` in order, one per input slot; a count mismatch fails before anything is sent.
// Each value is converted to the described type or refused. An EXECUTE PROCEDURE with outputs gets
// its single row at once, and a select opens a cursor.
bool Statement::execute(const QList<QVariant> &params, Error *err)
{
    ISC_STATUS_ARRAY st;
    XSQLDA *in = d->in.da;
    if (params.size() != in->sqld) {
        if (err) err->message = QStringLiteral("Número de parâmetros incorreto (%1, esperados %2).")
                                    .arg(params.size()).arg(in->sqld);
        return false;
    }
    // A cursor left open by an earlier execute is closed first, or the execute would fail on an
    // open cursor.
    if (d->hasCursor) {
        isc_dsql_free_statement(st, &d->stmt, DSQL_close);
        d->hasCursor = false;
    }
    // Fresh byte buffers each call; sqldata of each input points into paramBytes, which must stay
    // untouched until the execute calls below.
    d->paramBytes.assign(size_t(in->sqld), {});
    d->in.ind.assign(size_t(in->sqld), 0);
    for (int i = 0; i < in->sqld; ++i) {
        XSQLVAR &v = in->sqlvar[i];
        const auto &desc = d->described[size_t(i)];
        // Each slot starts from the server's description, since the previous call may have turned
        // it into text or INT64.
        v.sqltype = desc.type;
        v.sqllen = desc.len;
        v.sqlscale = desc.scale;
        v.sqlsubtype = desc.subtype;
        const QVariant &val = params[i];
        QByteArray &bytes = d->paramBytes[size_t(i)];
        short &ind = d->in.ind[size_t(i)];
        v.sqlind = &ind;
        const int baseType = v.sqltype & ~1;
        // NULL sets the indicator to -1, marks the type nullable and still supplies a zeroed
        // buffer of at least the described length.
        if (val.isNull() || !val.isValid()) {
            ind = -1;
            v.sqltype = short(baseType | 1);
            bytes.resize(qMax<int>(v.sqllen, 8) + 2);
            bytes.fill(0);
            v.sqldata = bytes.data();
            continue;
        }
        auto setText = [&](const QString &s) {
            bytes = s.toUtf8();
            v.sqltype = SQL_TEXT | 1;
            v.sqllen = short(bytes.size());
            v.sqlsubtype = 4; // UTF8
            if (bytes.isEmpty()) bytes.append('\0'); // keep a valid pointer
            v.sqldata = bytes.data();
        };
        // Sends the value in a type of the client's choosing, marked nullable; the server converts
        // it to the column type.
        auto setRaw = [&](short type, const void *p, int len) {
            bytes = QByteArray(static_cast<const char *>(p), len);
            v.sqltype = short(type | 1);
            v.sqllen = short(len);
            v.sqldata = bytes.data();
        };
        switch (baseType) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            bool ok = false;
            Decimal dec = toDecimal(val, &ok);
            if (ok) {
                try {
                    // Rescales to the column's decimals: "1.234,56" for a scale -2 column becomes
                    // units 123456. A value with more decimals than the column can take, or that
                    // overflows, is refused.
                    dec = dec.rescaled(-v.sqlscale);
                } catch (const DecimalOverflow &) {
                    ok = false;
                }
            }
            // SMALLINT and INTEGER are checked against their own range even though INT64 is sent:
            // 400.00 at scale -2 is 40000 units, above 32767, so it is refused for a SMALLINT.
            if (ok && baseType != SQL_INT64) {
                const qint64 lim = baseType == SQL_SHORT ? 32767 : 2147483647;
                ok = dec.units() <= lim && dec.units() >= -lim - 1;
            }
            if (!ok) {
                // Never clamped nor zeroed: the statement is refused.
                if (err) {
                    err->message = QStringLiteral("Parâmetro %1: o valor \"%2\" não cabe na coluna ou não é um número válido.")
                                       .arg(i + 1)
                                       .arg(val.toString());
                }
                return false;
            }
            // setRaw leaves the scale untouched, but it is saved and set again so the INT64 keeps
            // the column's decimals.
            const ISC_INT64 units = dec.units();
            const short scale = v.sqlscale;
            setRaw(SQL_INT64, &units, sizeof units);
            v.sqlscale = scale;
            break;
        }
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            bool ok = true;
            // Doubles pass as they are; other values go through Decimal, so pt-BR texts are
            // accepted. NaN and infinity are refused.
            const double x = val.typeId() == QMetaType::Double ? val.toDouble() : toDecimal(val, &ok).toDouble();
            if (!ok || !std::isfinite(x)) {
                if (err) {
                    err->message = QStringLiteral("Parâmetro %1: o valor \"%2\" não é um número válido.")
                                       .arg(i + 1)
                                       .arg(val.toString());
                }
                return false;
            }
            setRaw(SQL_DOUBLE, &x, sizeof x);
            break;
        }
        case SQL_TYPE_DATE: {
            // A date never goes through a local date-time (a time-zone lookup each).
            const QDate date = val.typeId() == QMetaType::QDate ? val.toDate() : toDateTimeValue(val).date();
            // A value that does not read as a date is sent as text, leaving the server to convert
            // it or raise the error.
            if (!date.isValid()) { setText(val.toString()); break; }
            const ISC_DATE x = fromDate(date);
            setRaw(SQL_TYPE_DATE, &x, sizeof x);
            break;
        }
        case SQL_TYPE_TIME: {
            QTime t = val.typeId() == QMetaType::QTime ? val.toTime() : toDateTimeValue(val).time();
            // A plain "hh:mm:ss" text is tried when the date-time parsers found no time.
            if (!t.isValid()) t = QTime::fromString(val.toString(), QStringLiteral("hh:mm:ss"));
            if (!t.isValid()) { setText(val.toString()); break; }
            const ISC_TIME x = fromTime(t);
            setRaw(SQL_TYPE_TIME, &x, sizeof x);
            break;
        }
        case SQL_TIMESTAMP: {
            // A QDate is bound at midnight without building a QDateTime.
            const QDateTime dt = val.typeId() == QMetaType::QDate ? QDateTime() : toDateTimeValue(val);
            const QDate date = val.typeId() == QMetaType::QDate ? val.toDate() : dt.date();
            if (!date.isValid()) { setText(val.toString()); break; }
            ISC_TIMESTAMP x;
            x.timestamp_date = fromDate(date);
            x.timestamp_time = val.typeId() == QMetaType::QDate ? 0 : fromTime(dt.time());
            setRaw(SQL_TIMESTAMP, &x, sizeof x);
            break;
        }
        case SQL_BOOLEAN: {
            const char b = val.toBool() ? 1 : 0;
            setRaw(SQL_BOOLEAN, &b, 1);
            break;
        }
        case SQL_BLOB: {
            // Byte arrays are stored as they are; any other value as its UTF8 text. A new blob is
            // created in this transaction and its id is bound.
            const QByteArray content = val.typeId() == QMetaType::QByteArray ? val.toByteArray() : val.toString().toUtf8();
            isc_db_handle db = m_tr->db();
            isc_blob_handle bh = 0;
            ISC_QUAD id;
            if (isc_create_blob2(st, &db, m_tr->handle(), &bh, &id, 0, nullptr)) {
                fillError(st, err, m_tr ? m_tr->db() : 0);
                return false;
            }
            // Segments are at most 32768 bytes, which fits the unsigned short length of
            // isc_put_segment.
            for (qsizetype off = 0; off < content.size(); off += 32768) {
                const auto n = static_cast<unsigned short>(qMin<qsizetype>(32768, content.size() - off));
                if (isc_put_segment(st, &bh, n, content.constData() + off)) {
                    fillError(st, err, m_tr ? m_tr->db() : 0);
                    isc_cancel_blob(st, &bh);
                    return false;
                }
            }
            if (isc_close_blob(st, &bh)) {
                fillError(st, err, m_tr ? m_tr->db() : 0);
                return false;
            }
            setRaw(SQL_BLOB, &id, sizeof id);
            break;
        }
        default: // texts and anything else travel as text
            setText(toText(val));
            break;
        }
    }

    // Cleared first, so a row from an earlier EXECUTE PROCEDURE is never fetched after a failed
    // execute.
    d->singletonPending = false;
    // isc_dsql_execute2 writes the procedure's single output row straight into the output buffers;
    // fetchRaw then returns it once.
    if (m_kind == StatementKind::ExecProcedure && d->out.da->sqld > 0) {
        if (isc_dsql_execute2(st, m_tr->handle(), &d->stmt, SQL_DIALECT_V6, in->sqld ? in : nullptr, d->out.da)) {
            fillError(st, err, m_tr ? m_tr->db() : 0);
            return false;
        }
        d->singletonPending = true;
        return true;
    }
    if (isc_dsql_execute(st, m_tr->handle(), &d->stmt, SQL_DIALECT_V6, in->sqld ? in : nullptr)) {
        fillError(st, err, m_tr ? m_tr->db() : 0);
        return false;
    }
    // Only selects leave a cursor to fetch from; other statements have no rows.
    d->hasCursor = m_kind == StatementKind::Select || m_kind == StatementKind::SelectForUpdate;
    return true;
}

// Returns 1 when a row is in the output buffers, 0 at the end or without a cursor, and -1 on
// error. 100 is the status that isc_dsql_fetch gives when no rows remain, and the cursor is closed
// so the statement can be executed again.
int Statement::fetchRaw(Error *err)
{
    ISC_STATUS_ARRAY st;
    if (d->singletonPending) {
        d->singletonPending = false;
        return 1;
    }
    if (!d->hasCursor) return 0;
    const ISC_STATUS rc = isc_dsql_fetch(st, &d->stmt, SQL_DIALECT_V6, d->out.da);
    if (rc == 100) {
        isc_dsql_free_statement(st, &d->stmt, DSQL_close);
        d->hasCursor = false;
        return 0;
    }
    if (rc) {
        fillError(st, err, m_tr ? m_tr->db() : 0);
        return -1;
    }
    return 1;
}

// Only a nullable column can be NULL, shown by a negative indicator.
bool Statement::isNull(int i) const
{
    const XSQLVAR &v = d->out.da->sqlvar[i];
    return (v.sqltype & 1) && *v.sqlind < 0;
}

// Values are copied out with memcpy because sqldata points into a char vector with no particular
// alignment. Types other than integers and booleans read as 0.
qint64 Statement::integerAt(int i) const
{
    const XSQLVAR &v = d->out.da->sqlvar[i];
    const char *p = v.sqldata;
    switch (v.sqltype & ~1) {
    case SQL_SHORT: { short x; std::memcpy(&x, p, sizeof x); return x; }
    case SQL_LONG: { ISC_LONG x; std::memcpy(&x, p, sizeof x); return x; }
    case SQL_INT64: { ISC_INT64 x; std::memcpy(&x, p, sizeof x); return x; }
    case SQL_BOOLEAN: return *p ? 1 : 0;
    default: return 0;
    }
}

// FLOAT columns are widened; DOUBLE and D_FLOAT are read as eight-byte doubles.
double Statement::doubleAt(int i) const
{
    const XSQLVAR &v = d->out.da->sqlvar[i];
    if ((v.sqltype & ~1) == SQL_FLOAT) {
        float x;
        std::memcpy(&x, v.sqldata, sizeof x);
        return x;
    }
    double x;
    std::memcpy(&x, v.sqldata, sizeof x);
    return x;
}

// Takes the date part of a TIMESTAMP or a DATE and returns a Julian day: ISC_DATE 0 is kEpoch, so
// ISC_DATE 1 is the day after.
qint64 Statement::julianDayAt(int i) const
{
    const XSQLVAR &v = d->out.da->sqlvar[i];
    ISC_DATE x;
    if ((v.sqltype & ~1) == SQL_TIMESTAMP) {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, v.sqldata, sizeof ts);
        x = ts.timestamp_date;
    } else {
        std::memcpy(&x, v.sqldata, sizeof x);
    }
    return kEpoch.toJulianDay() + x;
}

// Tenths of a millisecond become milliseconds: 452967890 reads as 45296789, that is 12:34:56.789.
int Statement::msecsAt(int i) const
{
    const XSQLVAR &v = d->out.da->sqlvar[i];
    ISC_TIME x;
    if ((v.sqltype & ~1) == SQL_TIMESTAMP) {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, v.sqldata, sizeof ts);
        x = ts.timestamp_time;
    } else {
        std::memcpy(&x, v.sqldata, sizeof x);
    }
    return int(x / 10);
}

// A VARYING starts with a two-byte length. Fixed CHAR values come back padded with blanks, which
// are trimmed unless the column holds raw bytes.
QByteArrayView Statement::bytesAt(int i) const
{
    const XSQLVAR &v = d->out.da->sqlvar[i];
    const char *p = v.sqldata;
    if ((v.sqltype & ~1) == SQL_VARYING) {
        short len;
        std::memcpy(&len, p, 2);
        return QByteArrayView(p + 2, len);
    }
    qsizetype n = v.sqllen;
    if ((v.sqlsubtype & 0xFF) != 1) // CHAR: trailing blanks are padding
        while (n > 0 && p[n - 1] == ' ') --n;
    return QByteArrayView(p, n);
}

bool Statement::isOctets(int i) const
{
    const XSQLVAR &v = d->out.da->sqlvar[i];
    const int t = v.sqltype & ~1;
    return (t == SQL_TEXT || t == SQL_VARYING) && (v.sqlsubtype & 0xFF) == 1;
}

// Reads the whole blob into `content` in segments of up to 32768 bytes; isc_segment means a
// partial segment, which is appended like the others.
bool Statement::blobAt(int i, QByteArray *content, Error *err)
{
    ISC_STATUS_ARRAY st;
    const XSQLVAR &v = d->out.da->sqlvar[i];
    ISC_QUAD id;
    std::memcpy(&id, v.sqldata, sizeof id);
    isc_db_handle db = m_tr->db();
    isc_blob_handle bh = 0;
    if (isc_open_blob2(st, &db, m_tr->handle(), &bh, &id, 0, nullptr)) {
        fillError(st, err, m_tr ? m_tr->db() : 0);
        return false;
    }
    content->clear();
    char seg[32768];
    unsigned short got = 0;
    for (;;) {
        const ISC_STATUS rc = isc_get_segment(st, &bh, &got, sizeof seg, seg);
        if (rc && rc != isc_segment) break;
        content->append(seg, got);
    }
    isc_close_blob(st, &bh);
    return true;
}

// Converts one output column of the current row into a QVariant, reading a blob's content when the
// column is a blob. Returns false only when opening a blob fails.
bool Statement::valueAt(int i, QVariant *out, Error *err)
{
    if (isNull(i)) {
        *out = QVariant();
        return true;
    }
    const XSQLVAR &v = d->out.da->sqlvar[i];
    switch (v.sqltype & ~1) {
    case SQL_TEXT:
        // Raw-byte CHAR keeps its full described length; blank trimming applies only to text.
        if (isOctets(i)) *out = QByteArray(v.sqldata, v.sqllen);
        else *out = QString::fromUtf8(bytesAt(i));
        break;
    case SQL_VARYING:
        if (isOctets(i)) *out = bytesAt(i).toByteArray();
        else *out = QString::fromUtf8(bytesAt(i));
        break;
    // Scaled integers become Decimal: units 12345 with sqlscale -2 give 123.45. Unscaled SMALLINT
    // and INTEGER become int, BIGINT qlonglong.
    case SQL_SHORT:
    case SQL_LONG:
        *out = v.sqlscale < 0 ? QVariant::fromValue(Decimal(integerAt(i), -v.sqlscale)) : QVariant(int(integerAt(i)));
        break;
    case SQL_INT64:
        *out = v.sqlscale < 0 ? QVariant::fromValue(Decimal(integerAt(i), -v.sqlscale)) : QVariant(qlonglong(integerAt(i)));
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        *out = doubleAt(i);
        break;
    case SQL_TYPE_DATE:
        *out = QDate::fromJulianDay(julianDayAt(i));
        break;
    case SQL_TYPE_TIME:
        *out = QTime::fromMSecsSinceStartOfDay(msecsAt(i));
        break;
    case SQL_TIMESTAMP:
        *out = QDateTime(QDate::fromJulianDay(julianDayAt(i)), QTime::fromMSecsSinceStartOfDay(msecsAt(i)));
        break;
    case SQL_BOOLEAN:
        *out = bool(*v.sqldata);
        break;
    case SQL_BLOB: {
        QByteArray content;
        if (!blobAt(i, &content, err)) return false;
        if (v.sqlsubtype == 1) *out = QString::fromUtf8(content);
        else *out = content;
        break;
    }
    default:
        *out = QVariant();
        break;
    }
    return true;
}

// Fetches one row and converts every column; `row` is resized to the column count, and a
// conversion failure returns -1 after the row was fetched.
int Statement::fetch(QVector<QVariant> &row, Error *err)
{
    const int rc = fetchRaw(err);
    if (rc != 1) return rc;
    const int n = d->out.da->sqld;
    row.resize(n);
    for (int i = 0; i < n; ++i)
        if (!valueAt(i, &row[i], err)) return -1;
    return 1;
}

// Sums the insert, update and delete counts the server reports for the last execute; select counts
// are left out, and -1 means the info call failed.
qint64 Statement::rowsAffected()
{
    ISC_STATUS_ARRAY st;
    char item = isc_info_sql_records;
    char buf[64] = {};
    if (isc_dsql_sql_info(st, &d->stmt, 1, &item, sizeof buf, buf) || buf[0] != isc_info_sql_records)
        return -1;
    qint64 total = 0;
    // The reply starts with the tag and a two-byte length; from the fourth byte, each entry is a
    // code, a two-byte length and a value of that length, up to isc_info_end.
    const char *p = buf + 3;
    const char *end = buf + sizeof buf;
    while (p < end && *p != isc_info_end) {
        const char code = *p++;
        const short len = short(isc_vax_integer(p, 2));
        p += 2;
        const qint64 n = isc_vax_integer(p, len);
        p += len;
        if (code == isc_info_req_insert_count || code == isc_info_req_update_count
            || code == isc_info_req_delete_count)
            total += n;
    }
    return total;
}

// The SQL text itself serves as the cache key.
Statement *StatementCache::prepared(Transaction &tr, const QString &sql, Error *err)
{
    return prepared(tr, sql, [&] { return sql; }, err);
}

// `sql` is called only when no statement is cached under `key`, so building the text can be
// deferred. A cached statement is moved to `tr` and returned as it stands.
Statement *StatementCache::prepared(Transaction &tr, const QString &key, const std::function<QString()> &sql, Error *err)
{
    // Prepared handles belong to one attachment, so a transaction on another database empties the
    // cache.
    if (tr.db() != m_db) {
        clear();
        m_db = tr.db();
    }
    const auto it = m_map.find(key);
    if (it != m_map.end()) {
        it->second->setTransaction(tr);
        return it->second.get();
    }
    auto st = std::make_unique<Statement>(tr);
    if (!st->prepare(sql(), err)) return nullptr;
    // Statements of every shape an apply met are kept; a long-lived dataset
    // with ever new shapes starts over rather than grow without bound.
    if (m_map.size() >= kMaxStatements) m_map.clear();
    // The cache owns the statements; a failed prepare caches nothing and returns nullptr.
    return m_map.emplace(key, std::move(st)).first->second.get();
}

void StatementCache::clear()
{
    m_map.clear();
    m_db = 0;
}

// Turns :NAME parameters into "?" and lists the names in upper case, in order of appearance, one
// per occurrence. Quoted text and comments are copied untouched: "WHERE ID = :id AND N = ':x'"
// becomes "WHERE ID = ? AND N = ':x'" with names ["ID"].
QString toPositional(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size());
    names->clear();
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') { // literal or quoted identifier
            // A doubled quote inside quoted text is part of it; an unterminated quote runs to the
            // end of the text.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype j = sql.indexOf(u'\n', i);
            const qsizetype e = j < 0 ? n : j;
            out += sql.mid(i, e - i);
            i = e - 1;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype e = j < 0 ? n : j + 2;
            out += sql.mid(i, e - i);
            i = e - 1;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$')) ++j;
            *names << sql.mid(i + 1, j - i - 1).toUpper();
            out += u'?';
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out;
}

// Creates the file with a CREATE DATABASE statement run without an existing attachment, then
// detaches. When forcedWrites is false, it attaches once more with forced writes turned off and
// detaches again.
bool createDatabase(const QString &path, const QString &user, const QString &password, bool forcedWrites, Error *err)
{
    ISC_STATUS_ARRAY st;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // Single quotes in the path, user and password are doubled so each stays inside its SQL
    // literal.
    const QByteArray sql = QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8")
                               .arg(QString(path).replace(u'\'', QStringLiteral("''")),
                                    QString(user).replace(u'\'', QStringLiteral("''")),
                                    QString(password).replace(u'\'', QStringLiteral("''")))
                               .toUtf8();
    if (isc_dsql_execute_immediate(st, &db, &tr, 0, sql.constData(), SQL_DIALECT_V6, nullptr)) {
        fillError(st, err);
        return false;
    }
    // The new database is left attached by CREATE DATABASE; the detach releases it.
    isc_detach_database(st, &db);
    if (forcedWrites) return true;
    // Asynchronous writes: set once by an attachment with this option.
    std::vector<char> dpb = {isc_dpb_version1};
    // Each DPB entry is a tag, a one-byte length and the bytes.
    auto add = [&](char tag, const QByteArray &v) {
        dpb.push_back(tag);
        dpb.push_back(char(v.size()));
        dpb.insert(dpb.end(), v.begin(), v.end());
    };
    add(isc_dpb_user_name, user.toUtf8());
    add(isc_dpb_password, password.toUtf8());
    // Forced writes tag, length 1, value 0: the setting is turned off.
    dpb.insert(dpb.end(), {char(isc_dpb_force_write), 1, 0});
    const QByteArray p = path.toUtf8();
    db = 0;
    if (isc_attach_database(st, 0, p.constData(), &db, short(dpb.size()), dpb.data())) {
        fillError(st, err);
        return false;
    }
    isc_detach_database(st, &db);
    return true;
}

} // namespace tramel::dataset::fb
