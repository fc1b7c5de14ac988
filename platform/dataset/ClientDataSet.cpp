/*
 * Keeps the rows of a Firebird select in memory, lets the screen browse, edit, insert and delete
 * them, and writes the logged changes back in one apply. SqlQuery holds the command text and its
 * named parameters, and Provider holds the table to write and how rows are matched. ClientDataSet
 * uses both to fetch rows into a Store, which packs each row into one immutable byte block in an
 * arena; a Cursor keeps an unfinished select so later packets can be read on demand. Edits go
 * through a value buffer, and post turns it into a new block while keeping the first-read block as
 * the original; applyLog replays inserts, updates and deletes in order of their first change.
 * Sorting, locate (with a lazily built index) and master/detail re-reads all work on the row
 * vector, and DataSource relays the dataset's signals to controls.
 */
#include "platform/dataset/ClientDataSet.h"

#include "platform/dataset/FbClient.h"
#include "platform/dataset/Transacao.h"
#include "platform/ui/Messages.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

namespace tramel::dataset {

// One row: its values are an immutable block in the store's layout; an edit
// writes a new block (the old one becomes the original while the change is
// pending). Records and blocks live in the store's arena until it goes.
struct ClientDataSet::Record
{
    const uchar *data = nullptr;     // nullptr: every value NULL
    const uchar *original = nullptr; // values as read, while a change is pending
    // A double, so insert() can give a new record the midpoint of its two neighbours' ordinals
    // without renumbering any other row.
    double ordinal = 0;              // natural (fetch/append) order
    quint32 seq = 0;                 // order of the first pending change
    UpdateStatus status = UpdateStatus::Unmodified;
};

// An executed select and what its rows need to be stored: kept between
// packets when the dataset reads on demand.
struct ClientDataSet::Cursor
{
    std::unique_ptr<fb::Transaction> own; // the read's transaction (none inside a Transacao)
    std::unique_ptr<fb::Statement> mine;  // a statement of its own while rows remain
    fb::Statement *st = nullptr;
    QList<fb::Column> cols;
    QVector<int> source;  // select column of each field, -1 = none
    // One flag per select column, indexed by column: true when the column's type, or its NUMERIC
    // scale, differs from its field's, so its value goes through Field::normalized instead of
    // being copied raw into the slot.
    QVector<bool> convert;
    ~Cursor()
    {
        // The cursor is closed only while the read's own transaction is still active; a read
        // inside a Transacao has no own transaction and leaves the statement alone.
        if (st && own && own->active()) st->closeCursor();
    }
};

namespace {

// How a column's values are held: fixed-size slots for numbers, dates and
// times, UTF-8 or raw bytes for texts and blobs; never a variant.
enum class Slot : quint8 { Int32, Int64, Units, Float64, Bool, Date, Time, DateTime, Text, Bytes };

// Bytes per fixed slot. A text or bytes slot holds only the uint32 end offset of its bytes in the
// block's variable area; DateTime takes 8 bytes, as a Julian-day int32 followed by milliseconds
// since midnight.
int slotSize(Slot s)
{
    switch (s) {
    case Slot::Bool: return 1;
    case Slot::Int32:
    case Slot::Date:
    case Slot::Time:
    case Slot::Text:  // end offset of its bytes
    case Slot::Bytes: return 4;
    default: return 8;
    }
}

// String, FixedChar and Memo fall to the default, so `octets` (a column whose bytes are kept raw)
// picks Bytes over UTF-8 text.
Slot slotFor(FieldType t, bool octets)
{
    switch (t) {
    case FieldType::Integer:
    case FieldType::SmallInt: return Slot::Int32;
    case FieldType::BigInt: return Slot::Int64;
    case FieldType::Numeric: return Slot::Units;
    case FieldType::Double:
    case FieldType::Float: return Slot::Float64;
    case FieldType::Boolean: return Slot::Bool;
    case FieldType::Date: return Slot::Date;
    case FieldType::Time: return Slot::Time;
    case FieldType::DateTime: return Slot::DateTime;
    case FieldType::Blob: return Slot::Bytes;
    default: return octets ? Slot::Bytes : Slot::Text;
    }
}

// memcpy because slots are packed without alignment: with one NULL-bit byte, the first Int32 slot
// starts at offset 1.
template<typename T> void put(uchar *p, T v) { std::memcpy(p, &v, sizeof v); }
template<typename T> T get(const uchar *p) { T v; std::memcpy(&v, p, sizeof v); return v; }

// Bump allocation in large blocks, all freed at once.
class Arena
{
public:
    // Sizes are rounded up to a multiple of 8 (13 becomes 16).
    uchar *alloc(size_t n)
    {
        n = (n + 7) & ~size_t(7);
        // Anything over a quarter block (64 KiB) gets its own exact-size block, and the current
        // block's free space stays available for the next small request.
        if (n > kBlock / 4) { // a large value gets a block of its own
            m_blocks.emplace_back(new uchar[n]);
            return m_blocks.back().get();
        }
        // When a request does not fit, the rest of the current block is left unused and a fresh
        // 256 KiB block is started.
        if (n > m_left) {
            m_blocks.emplace_back(new uchar[kBlock]);
            m_next = m_blocks.back().get();
            m_left = kBlock;
        }
        uchar *p = m_next;
        m_next += n;
        m_left -= n;
        return p;
    }

private:
    static constexpr size_t kBlock = 256 * 1024;
    std::vector<std::unique_ptr<uchar[]>> m_blocks;
    uchar *m_next = nullptr;
    size_t m_left = 0;
};

} // namespace

// The rows of one select: the layout of their blocks and the arena holding them.
struct ClientDataSet::Store
{
    // Layout of one field's value in a block.
    struct Column
    {
        Slot slot;
        int offset;  // of the fixed slot
        int prevVar; // previous text/bytes column (its end is this one's start), -1 = none
        int scale;   // NUMERIC decimals
    };
    std::vector<Column> cols;
    int fixedSize = 0;
    Arena arena;
    std::vector<uchar> scratch; // the block being built

    // Lays out the fixed part of a block as the NULL bits, then each field's slot in field order.
    // For an Integer, a String and a NUMERIC field: one bit byte, the Integer at offset 1 (to 5),
    // the String's end offset at 5 (to 9) and the NUMERIC units at 9, for a fixedSize of 17;
    // variable bytes start at 17.
    Store(const std::vector<std::unique_ptr<Field>> &fields, const QVector<bool> &octets)
    {
        const int n = int(fields.size());
        // One bit per field, rounded up: 9 fields need 2 bytes.
        fixedSize = (n + 7) / 8; // NULL bits
        int prev = -1;
        for (int i = 0; i < n; ++i) {
            const FieldDef &d = fields[size_t(i)]->def();
            // octets.value(i) is false for an index past the vector's end.
            Column c{slotFor(d.type, octets.value(i)), fixedSize, -1, d.scale};
            fixedSize += slotSize(c.slot);
            if (c.slot == Slot::Text || c.slot == Slot::Bytes) {
                // Chains every text/bytes column to the one before it, because a value's start is
                // the end recorded by the previous variable column.
                c.prevVar = prev;
                prev = i;
            }
            cols.push_back(c);
        }
    }

    // Records are placement-constructed in the arena; no destructor is ever run for them, and
    // their memory goes only with the whole Store.
    Record *newRecord()
    {
        return new (arena.alloc(sizeof(Record))) Record();
    }

    // ---- building a block: begin, one set/setNull per column in order, finish
    void begin()
    {
        // The fixed area is zeroed, so every NULL bit starts clear. Columns must then be set in
        // index order: each text or bytes value is appended after the previous one, and its slot
        // records the running end.
        scratch.assign(size_t(fixedSize), 0);
    }
    uchar *slot(int i) { return scratch.data() + cols[size_t(i)].offset; }
    void setNull(int i)
    {
        // Field i uses bit i%8 of byte i/8; field 10 is bit 2 of byte 1.
        scratch[size_t(i / 8)] |= uchar(1u << (i % 8));
        // A NULL text still records the current end, so its value is zero-length and the next
        // variable column's start stays correct.
        if (cols[size_t(i)].slot == Slot::Text || cols[size_t(i)].slot == Slot::Bytes)
            put<quint32>(slot(i), quint32(scratch.size()));
    }
    void setBytes(int i, const char *p, qsizetype n)
    {
        scratch.insert(scratch.end(), reinterpret_cast<const uchar *>(p), reinterpret_cast<const uchar *>(p) + n);
        // The end offset is the scratch size after appending, which counts from the block's start.
        put<quint32>(slot(i), quint32(scratch.size()));
    }
    void set(int i, const QVariant &v)
    {
        // An invalid or null variant is stored as NULL whatever the column's type.
        if (!v.isValid() || v.isNull()) {
            setNull(i);
            return;
        }
        const Column &c = cols[size_t(i)];
        switch (c.slot) {
        case Slot::Int32: put<qint32>(slot(i), v.toInt()); break;
        case Slot::Int64: put<qint64>(slot(i), v.toLongLong()); break;
        case Slot::Units: {
            // A Decimal variant is used as it is; any other value is read as an integer through
            // toLongLong.
            const Decimal d = v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>()
                                                                              : Decimal::fromInt(v.toLongLong());
            // Units are stored at the column's scale, and the value is rescaled only when its own
            // scale differs.
            put<qint64>(slot(i), d.scale() == c.scale ? d.units() : d.rescaled(c.scale).units());
            break;
        }
        case Slot::Float64: put<double>(slot(i), v.toDouble()); break;
        case Slot::Bool: *slot(i) = v.toBool() ? 1 : 0; break;
        case Slot::Date: put<qint32>(slot(i), qint32(v.toDate().toJulianDay())); break;
        case Slot::Time: put<qint32>(slot(i), v.toTime().msecsSinceStartOfDay()); break;
        case Slot::DateTime: {
            const QDateTime dt = v.toDateTime();
            put<qint32>(slot(i), qint32(dt.date().toJulianDay()));
            put<qint32>(slot(i) + 4, dt.time().msecsSinceStartOfDay());
            break;
        }
        case Slot::Text: {
            // A QByteArray given for a text column is stored as its bytes; anything else is stored
            // as the UTF-8 of its string.
            if (v.typeId() == QMetaType::QByteArray) {
                const QByteArray b = v.toByteArray();
                setBytes(i, b.constData(), b.size());
            } else {
                const QByteArray b = v.toString().toUtf8();
                setBytes(i, b.constData(), b.size());
            }
            break;
        }
        case Slot::Bytes: {
            const QByteArray b = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
            setBytes(i, b.constData(), b.size());
            break;
        }
        }
    }
    // The finished block is copied into the arena and never written again; a later edit encodes a
    // new block.
    const uchar *finish()
    {
        uchar *p = arena.alloc(scratch.size());
        std::memcpy(p, scratch.data(), scratch.size());
        return p;
    }
    // Builds a whole block from a value list; fields beyond the end of `values` are stored as
    // NULL.
    const uchar *encode(const QVector<QVariant> &values)
    {
        begin();
        for (int i = 0; i < int(cols.size()); ++i) set(i, i < values.size() ? values[i] : QVariant());
        return finish();
    }

    // ---- reading
    // Whether column i holds the same value in two blocks.
    bool sameValue(const uchar *a, const uchar *b, int i) const
    {
        const bool na = isNull(a, i), nb = isNull(b, i);
        if (na || nb) return na == nb;
        const Column &c = cols[size_t(i)];
        if (c.slot == Slot::Text || c.slot == Slot::Bytes) return bytes(a, i) == bytes(b, i);
        return std::memcmp(a + c.offset, b + c.offset, size_t(slotSize(c.slot))) == 0;
    }
    // A null block, which is what a freshly appended record has, and any out-of-range index read
    // as NULL.
    bool isNull(const uchar *data, int i) const
    {
        return !data || i < 0 || i >= int(cols.size()) || (data[i / 8] & (1u << (i % 8)));
    }
    // With the layout above, the first variable column starts at 17; if its slot holds 22, its
    // value is bytes 17 to 21 (5 bytes).
    QByteArrayView bytes(const uchar *data, int i) const
    {
        const Column &c = cols[size_t(i)];
        const quint32 start = c.prevVar < 0 ? quint32(fixedSize) : get<quint32>(data + cols[size_t(c.prevVar)].offset);
        const quint32 end = get<quint32>(data + c.offset);
        return QByteArrayView(reinterpret_cast<const char *>(data) + start, end - start);
    }
    QVariant value(const uchar *data, int i) const
    {
        if (isNull(data, i)) return QVariant();
        const Column &c = cols[size_t(i)];
        const uchar *p = data + c.offset;
        switch (c.slot) {
        case Slot::Int32: return QVariant(int(get<qint32>(p)));
        case Slot::Int64: return QVariant(qlonglong(get<qint64>(p)));
        // Rebuilds the Decimal from the stored units and the column's scale.
        case Slot::Units: return QVariant::fromValue(Decimal(get<qint64>(p), c.scale));
        case Slot::Float64: return QVariant(get<double>(p));
        case Slot::Bool: return QVariant(bool(*p));
        case Slot::Date: return QVariant(QDate::fromJulianDay(get<qint32>(p)));
        case Slot::Time: return QVariant(QTime::fromMSecsSinceStartOfDay(get<qint32>(p)));
        case Slot::DateTime:
            return QVariant(QDateTime(QDate::fromJulianDay(get<qint32>(p)), QTime::fromMSecsSinceStartOfDay(get<qint32>(p + 4))));
        case Slot::Text: return QVariant(QString::fromUtf8(bytes(data, i)));
        case Slot::Bytes: return QVariant(bytes(data, i).toByteArray());
        }
        return QVariant();
    }
};

namespace {

bool isDecimalV(const QVariant &v) { return v.metaType() == QMetaType::fromType<Decimal>(); }

// The text held by a variant without copying it (texts are stored as QString).
QStringView textOf(const QVariant &v, QString &scratch)
{
    if (v.typeId() == QMetaType::QString) return *static_cast<const QString *>(v.constData());
    scratch = v.toString();
    return scratch;
}

// Two NULLs are equal and a NULL is never equal to a value. Two Decimals are compared with
// Decimal's operator==, and everything else with QVariant's ==.
bool valuesEqual(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn) return an == bn;
    if (isDecimalV(a) && isDecimalV(b)) return a.value<Decimal>() == b.value<Decimal>();
    return a == b;
}

// Three-way comparison by field type; NULL sorts before every value, and texts compare
// case-insensitively.
int compareValues(const QVariant &a, const QVariant &b, FieldType t)
{
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    switch (t) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo: {
        QString sa, sb;
        return textOf(a, sa).compare(textOf(b, sb), Qt::CaseInsensitive);
    }
    case FieldType::Numeric:
        if (isDecimalV(a) && isDecimalV(b))
            return Decimal::compare(*static_cast<const Decimal *>(a.constData()), *static_cast<const Decimal *>(b.constData()));
        return Decimal::compare(a.value<Decimal>(), b.value<Decimal>());
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::BigInt: {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Double:
    case FieldType::Float: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Date: {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Time: {
        const QTime x = a.toTime(), y = b.toTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::DateTime: {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Boolean:
        // false sorts before true.
        return int(a.toBool()) - int(b.toBool());
    case FieldType::Blob:
        // Byte arrays compare lexicographically by their bytes.
        return a.toByteArray() < b.toByteArray() ? -1 : (a.toByteArray() == b.toByteArray() ? 0 : 1);
    }
    return 0;
}

QString quoted(const QString &ident)
{
    // Double quotes inside the name are doubled, so `a"b` becomes `"a""b"`.
    return u'"' + QString(ident).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

FieldDef defFromColumn(const fb::Column &c)
{
    FieldDef d = fd::make(c.name, c.type, c.size, c.precision, c.scale);
    // The name is set again from the column after fd::make, so the field keeps the exact name the
    // server described.
    d.name = c.name; // keep as described
    return d;
}

// First table after the top-level FROM of a select.
QString firstTableAfterFrom(const QString &sql)
{
    const qsizetype n = sql.size();
    int depth = 0;
    auto isIdent = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n && sql[j] != c) ++j;
            // The index lands on the closing quote and the loop's increment steps past it; a
            // doubled quote inside a literal just closes and reopens it.
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype j = sql.indexOf(u'\n', i);
            // A -- comment runs to the end of its line, or to the end of the text when no newline
            // follows.
            i = j < 0 ? n : j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            // The index lands on the comment's closing '/', and the increment steps past it.
            i = j < 0 ? n : j + 1;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 0 && (c == u'F' || c == u'f') && (i == 0 || !isIdent(sql[i - 1]))
                   && sql.mid(i, 4).compare(QStringLiteral("FROM"), Qt::CaseInsensitive) == 0
                   && (i + 4 >= n || !isIdent(sql[i + 4]))) {
            qsizetype j = i + 4;
            while (j < n && sql[j].isSpace()) ++j;
            if (j < n && sql[j] == u'"') {
                const qsizetype e = sql.indexOf(u'"', j + 1);
                return sql.mid(j + 1, e - j - 1);
            }
            qsizetype e = j;
            while (e < n && isIdent(sql[e])) ++e;
            // An unquoted name is upper-cased, matching how Firebird stores unquoted identifiers.
            return sql.mid(j, e - j).toUpper();
        }
    }
    // No top-level FROM: the result is empty, and applying then fails with "Tabela de gravação não
    // identificada.".
    return QString();
}

} // namespace

// ---------------------------------------------------------------- SqlQuery

SqlQuery::SqlQuery(const QString &connectionName, QObject *parent)
    : QObject(parent), m_connection(connectionName)
{
}

void SqlQuery::setCommandText(const QString &sql)
{
    m_sql = sql;
    QStringList names;
    // Only the parameter names are taken here; fetch and execute convert the text to positional
    // form again each time they run.
    fb::toPositional(sql, &names);
    m_params.redeclare(names);
}

// ---------------------------------------------------------------- Provider

Provider::Provider(SqlQuery *query, QObject *parent) : QObject(parent), m_query(query) {}

QString Provider::resolvedTableName() const
{
    // An explicit table name wins over the one parsed from the select.
    if (!m_table.isEmpty()) return m_table;
    return m_query ? firstTableAfterFrom(m_query->commandText()) : QString();
}

// ---------------------------------------------------------------- DataSource

DataSource::DataSource(ClientDataSet *dataSet, QObject *parent) : QObject(parent)
{
    setDataSet(dataSet);
}

// Drops the connections to the previous dataset first, so controls on this source only hear from
// the dataset set now.
void DataSource::setDataSet(ClientDataSet *ds)
{
    for (const auto &c : m_links) disconnect(c);
    m_links.clear();
    m_dataSet = ds;
    if (!ds) return;
    m_links << connect(ds, &ClientDataSet::stateChanged, this, &DataSource::stateChanged)
            << connect(ds, &ClientDataSet::scrolled, this, &DataSource::scrolled)
            << connect(ds, &ClientDataSet::dataSetChanged, this, &DataSource::dataSetChanged)
            << connect(ds, &ClientDataSet::recordChanged, this, &DataSource::recordChanged)
            << connect(ds, &ClientDataSet::fieldChanged, this, &DataSource::fieldChanged)
            << connect(ds, &ClientDataSet::activeChanged, this, &DataSource::activeChanged)
            << connect(ds, &ClientDataSet::rowsAboutToBeAppended, this, &DataSource::rowsAboutToBeAppended)
            << connect(ds, &ClientDataSet::rowsAppended, this, &DataSource::rowsAppended);
}

// ---------------------------------------------------------------- ClientDataSet

ClientDataSet::ClientDataSet(QObject *parent)
    : QObject(parent), m_invalidField(nullptr, -1, FieldDef(), false)
{
}

ClientDataSet::~ClientDataSet() = default;

void ClientDataSet::setFieldDefs(const FieldDefs &defs)
{
    // Declared fields take indexes 0 to n-1; fields made from select columns are appended after
    // them and removed again on close.
    m_defs = defs;
    m_fields.clear();
    for (int i = 0; i < defs.size(); ++i)
        m_fields.push_back(std::make_unique<Field>(this, i, defs[i], true));
}

FieldDefs ClientDataSet::fieldDefs() const
{
    FieldDefs out;
    for (const auto &f : m_fields) out << f->def();
    return out;
}

QString ClientDataSet::commandText() const
{
    return m_provider && m_provider->query() ? m_provider->query()->commandText() : QString();
}

void ClientDataSet::setCommandText(const QString &sql)
{
    if (m_provider && m_provider->query()) m_provider->query()->setCommandText(sql);
}

Params &ClientDataSet::params()
{
    // Without a query, every such dataset gets the same static empty Params.
    static Params none;
    return m_provider && m_provider->query() ? m_provider->query()->params() : none;
}

Param &ClientDataSet::paramByName(const QString &name)
{
    return params().byName(name);
}

// The message is always kept as the last error; it is shown to the user only when error display is
// on.
void ClientDataSet::fail(const QString &message)
{
    m_lastError = message;
    if (m_showErrors)
        ui::showError(message);
}

// Matches each select column to a field by name, case-insensitively, and appends a new field for a
// column no field matches. Repeated column names get suffixes, so three columns named NOME become
// NOME, NOME_1 and NOME_2. It fills map (column to field index) and convert (whether the value
// needs normalizing). For example, a field declared NUMERIC with scale 2 and read from a column of
// scale 4 is converted.
void ClientDataSet::buildFields(const QList<fb::Column> &cols, QVector<int> *map, QVector<bool> *convert)
{
    map->resize(cols.size());
    convert->resize(cols.size());
    QStringList used;
    for (int c = 0; c < cols.size(); ++c) {
        // A copy, so the suffixed name also reaches defFromColumn.
        fb::Column col = cols[c];
        QString name = col.name;
        for (int k = 1; used.contains(name); ++k) name = col.name + u'_' + QString::number(k);
        used << name;
        col.name = name;
        Field *f = findField(name);
        if (!f) {
            m_fields.push_back(std::make_unique<Field>(this, int(m_fields.size()), defFromColumn(col), false));
            f = m_fields.back().get();
        }
        f->m_relation = col.relation;
        f->m_origin = col.origin;
        // The column's declared size is kept only for text types; other fields get 0.
        f->m_columnSize = isTextType(col.type) ? col.size : 0;
        (*map)[c] = f->index();
        const FieldDef &d = f->def();
        (*convert)[c] = d.type != col.type || (d.type == FieldType::Numeric && d.scale != col.scale);
    }
}

// Runs the select and reads its rows into a new Store. A cursor with rows still to come is handed
// back in *rest. On failure the message goes to *error and the dataset's current rows are left
// untouched.
bool ClientDataSet::fetch(std::unique_ptr<Store> &store, std::vector<RecordPtr> &rows, QString *error,
                          std::unique_ptr<Cursor> *rest)
{
    SqlQuery *q = m_provider ? m_provider->query() : nullptr;
    if (!q) {
        *error = QStringLiteral("O conjunto de dados \"%1\" não tem provedor.").arg(objectName());
        return false;
    }
    fb::Error e;
    unsigned int db = 0;
    if (!fb::attachment(q->connectionName(), &db, &e)) {
        *error = e.message;
        return false;
    }
    auto cur = std::make_unique<Cursor>();
    // Inside a Transacao the read sees what that transaction wrote (and reads
    // every row there and then).
    fb::Transaction *ambient = Transacao::ativa(q->connectionName());
    // On demand: the first packet now, the rest as it is asked for. A sorted
    // dataset needs every row to sort.
    const bool packets = rest && !ambient && m_packetRecords > 0 && m_indexNames.isEmpty();
    if (!ambient) {
        cur->own = std::make_unique<fb::Transaction>(db);
        // The read gets a transaction of its own unless a Transacao is active on the connection.
        if (!cur->own->start(true, &e, m_consistentRead)) {
            *error = e.message;
            return false;
        }
    }
    fb::Transaction &tr = ambient ? *ambient : *cur->own;
    QStringList names;
    const QString sql = fb::toPositional(q->commandText(), &names);
    // A packet read keeps its cursor open after this call returns. A cached statement could be
    // reprepared or re-executed by a later read while that cursor is still open, so this read gets
    // a statement of its own.
    if (packets) {
        // Its cursor outlives this call: a statement no other read can reuse.
        cur->mine = std::make_unique<fb::Statement>(tr);
        if (!cur->mine->prepare(sql, &e)) {
            *error = e.message;
            return false;
        }
        cur->st = cur->mine.get();
    } else {
        // Prepared once while the dataset is open: a detail re-reads with the
        // statement it prepared for its first master.
        if (!m_statements) m_statements = std::make_unique<fb::StatementCache>();
        cur->st = m_statements->prepared(tr, sql, &e);
        if (!cur->st) {
            *error = e.message;
            return false;
        }
    }
    fb::Statement *st = cur->st;
    // Only selects and procedures with output columns give rows; any other command fails here
    // before it is executed.
    const bool returnsRows = st->kind() == fb::StatementKind::Select || st->kind() == fb::StatementKind::SelectForUpdate
                             || (st->kind() == fb::StatementKind::ExecProcedure && !st->columns().isEmpty());
    if (!returnsRows) {
        *error = QStringLiteral("O comando não retorna registros.");
        return false;
    }
    QList<QVariant> values;
    // Parameter values go in the positional order toPositional reported, and a name with no Param
    // is passed as NULL.
    for (const QString &n : names) {
        const Param *p = q->params().find(n);
        values << (p ? p->value() : QVariant());
    }
    if (!st->execute(values, &e)) {
        *error = e.message;
        return false;
    }
    cur->cols = st->columns();
    QVector<int> map;
    buildFields(cur->cols, &map, &cur->convert);
    const int nf = fieldCount();
    // A field with no column in this select keeps -1, and readRows stores it as NULL.
    cur->source = QVector<int>(nf, -1);
    QVector<bool> octets(nf, false);
    for (int c = 0; c < cur->cols.size(); ++c) {
        cur->source[map[c]] = c;
        // Raw bytes are kept only for octets columns read without conversion.
        octets[map[c]] = cur->cols[c].octets && !cur->convert[c];
    }
    // Each fetch builds a new Store, because the field list and its layout may have changed with
    // the select.
    store = std::make_unique<Store>(m_fields, octets);
    double ordinal = 0;
    bool done = false;
    if (!readRows(*cur, *store, rows, packets ? m_packetRecords : -1, &done, &ordinal, error))
        return false;
    // Rows appended later get ordinals after the last row read.
    m_nextOrdinal = ordinal;
    // The cursor is kept only while rows remain; when done is set, readRows has already ended the
    // read.
    if (!done) *rest = std::move(cur);
    return true;
}

// Reads up to `limit` rows (all of them when limit < 0) into blocks of `s`, numbering them from
// *nextOrdinal. *done is set once the cursor is exhausted, and then the read's own transaction is
// committed.
bool ClientDataSet::readRows(Cursor &cur, Store &s, std::vector<RecordPtr> &rows, int limit, bool *done,
                             double *nextOrdinal, QString *error)
{
    fb::Error e;
    fb::Statement *st = cur.st;
    const QList<fb::Column> &cols = cur.cols;
    const QVector<int> &source = cur.source;
    const QVector<bool> &convert = cur.convert;
    const int nf = fieldCount();
    *done = false;
    double ordinal = *nextOrdinal;
    QByteArray blob;
    for (int n = 0; limit < 0 || n < limit; ++n) {
        const int rc = st->fetchRaw(&e);
        if (rc < 0) {
            *error = e.message;
            return false;
        }
        if (rc == 0) {
            *done = true;
            break;
        }
        s.begin();
        for (int f = 0; f < nf; ++f) {
            const int c = source[f];
            // A field with no column in this select, or a NULL column, gets its NULL bit.
            if (c < 0 || st->isNull(c)) {
                s.setNull(f);
                continue;
            }
            // Converted columns go through the field's normalization and Store::set; the rest are
            // copied straight into their slots.
            if (convert[c]) {
                QVariant v;
                if (!st->valueAt(c, &v, &e)) {
                    *error = e.message;
                    return false;
                }
                bool ok = false;
                s.set(f, m_fields[size_t(f)]->normalized(v, &ok));
                continue;
            }
            uchar *p = s.slot(f);
            switch (s.cols[size_t(f)].slot) {
            case Slot::Int32: put<qint32>(p, qint32(st->integerAt(c))); break;
            case Slot::Int64:
            // NUMERIC units are copied as the integer the server sent. This is correct only
            // because a column whose scale differs from its field's goes through the converted
            // path above.
            case Slot::Units: put<qint64>(p, st->integerAt(c)); break;
            case Slot::Float64: put<double>(p, st->doubleAt(c)); break;
            case Slot::Bool: *p = st->integerAt(c) ? 1 : 0; break;
            case Slot::Date: put<qint32>(p, qint32(st->julianDayAt(c))); break;
            case Slot::Time: put<qint32>(p, st->msecsAt(c)); break;
            case Slot::DateTime:
                put<qint32>(p, qint32(st->julianDayAt(c)));
                put<qint32>(p + 4, st->msecsAt(c));
                break;
            case Slot::Text:
            case Slot::Bytes:
                // Memo and Blob columns are read through the blob call; other texts and bytes are
                // copied from the row buffer.
                if (cols[c].type == FieldType::Memo || cols[c].type == FieldType::Blob) {
                    if (!st->blobAt(c, &blob, &e)) {
                        *error = e.message;
                        return false;
                    }
                    s.setBytes(f, blob.constData(), blob.size());
                } else {
                    const QByteArrayView b = st->bytesAt(c);
                    s.setBytes(f, b.data(), b.size());
                }
                break;
            }
        }
        Record *r = s.newRecord();
        r->data = s.finish();
        r->ordinal = ordinal++;
        rows.push_back(r);
    }
    *nextOrdinal = ordinal;
    // Reaching the end ends the read's own transaction. Inside a Transacao there is none to
    // commit, and the read stays part of that transaction.
    if (*done && cur.own && !cur.own->commit(&e)) {
        *error = e.message;
        return false;
    }
    return true;
}

bool ClientDataSet::moreToFetch() const
{
    return m_cursor != nullptr;
}

void ClientDataSet::dropCursor()
{
    m_cursor.reset();
}

// Appends up to `limit` more rows from the open cursor, announcing them with rowsAboutToBeAppended
// and rowsAppended unless controls are disabled. The cursor is dropped at the end of the rows or
// on an error, and an error is reported only after any rows read before it have been added.
// Returns how many rows were added, 0 without a cursor.
int ClientDataSet::fetchRows(int limit)
{
    if (!m_cursor || !m_store) return 0;
    std::vector<RecordPtr> more;
    bool done = false;
    QString err;
    const bool ok = readRows(*m_cursor, *m_store, more, limit, &done, &m_nextOrdinal, &err);
    if (!ok || done) m_cursor.reset();
    if (!more.empty()) {
        const int first = int(m_rows.size());
        if (!m_disabled) emit rowsAboutToBeAppended(first, first + int(more.size()) - 1);
        m_rows.insert(m_rows.end(), more.begin(), more.end());
        ++m_rowsGeneration;
        // If next() had set eof on row 49 of 50, reading 50 more rows clears it, because the
        // current row is no longer the last.
        if (m_eof && m_cur == first - 1 && m_cur >= 0) m_eof = false; // more after the last row read
        if (!m_disabled) emit rowsAppended();
    }
    if (!ok) fail(err);
    return int(more.size());
}

int ClientDataSet::fetchMore()
{
    // A packet size of 0 or less means everything that is left.
    return fetchRows(m_packetRecords > 0 ? m_packetRecords : -1);
}

void ClientDataSet::fetchAll()
{
    if (m_cursor) fetchRows(-1);
}

// A detail fills its parameters from the master first. On failure, fields made from columns are
// dropped back to the declared ones, and the dataset stays closed with the error reported. On
// success the change log is emptied, the rows are sorted, and the cursor goes to the first row (or
// -1 when there are none) with bof set.
bool ClientDataSet::open()
{
    if (active()) return true;
    if (m_master) fillMasterParams();
    std::vector<RecordPtr> rows;
    std::unique_ptr<Store> store;
    std::unique_ptr<Cursor> rest;
    QString err;
    if (!fetch(store, rows, &err, &rest)) {
        // Drop the columns a failed statement may have described.
        if (m_defs.isEmpty()) m_fields.clear();
        else m_fields.resize(size_t(m_defs.size()));
        fail(err);
        return false;
    }
    m_rows = std::move(rows);
    m_store = std::move(store);
    m_cursor = std::move(rest);
    m_deleted.clear();
    m_lastError.clear();
    sortRows();
    m_state = State::Browse;
    moveTo(m_rows.empty() ? -1 : 0);
    m_bof = true;
    if (!m_disabled) {
        emit activeChanged(true);
        emit stateChanged(m_state);
    }
    emitChanged();
    emitScroll();
    return true;
}

// Drops the rows, the log, the Store and the statement cache. It also resets the no-RETURNING
// flag, so the next apply tries RETURNING again.
void ClientDataSet::close()
{
    if (!active()) return;
    m_cursor.reset();
    m_rows.clear();
    m_deleted.clear();
    m_store.reset();
    m_statements.reset();
    m_applyWithoutReturning = false;
    m_buffer.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    m_state = State::Inactive;
    // Fields made from the last select's columns go with it.
    if (m_defs.isEmpty()) m_fields.clear();
    else m_fields.resize(size_t(m_defs.size()));
    if (!m_disabled) {
        emit activeChanged(false);
        emit stateChanged(m_state);
    }
    emitChanged();
    emitScroll();
}

QList<int> ClientDataSet::keyFieldIndexes() const
{
    QList<int> out;
    for (const auto &f : m_fields)
        if (f->def().inKey) out << f->index();
    return out;
}

// Re-reads the select without losing the user's place. It refuses while changes are pending,
// remembers the key values and record number of the current row, and fetches again. It then looks
// for the same keys, reading further packets as needed, and falls back to the old record number
// clamped to the new count: recNo 7 with 5 rows left lands on the last row.
bool ClientDataSet::refresh()
{
    if (!active()) return open();
    // Posting any open edit comes first, and a failed post stops the refresh.
    if (!checkBrowse()) return false;
    if (changeCount() > 0) {
        fail(QStringLiteral("Existem alterações pendentes: grave ou cancele antes de atualizar os dados."));
        return false;
    }
    const QList<int> keys = keyFieldIndexes();
    QVector<QVariant> keyValues;
    const int oldRecNo = recNo();
    if (m_cur >= 0)
        for (int k : keys) keyValues << cell(*m_rows[size_t(m_cur)], k);
    if (m_master) fillMasterParams();
    std::vector<RecordPtr> rows;
    std::unique_ptr<Store> store;
    std::unique_ptr<Cursor> rest;
    QString err;
    if (!fetch(store, rows, &err, &rest)) {
        fail(err);
        return false;
    }
    m_rows = std::move(rows);
    m_store = std::move(store);
    m_cursor = std::move(rest);
    sortRows();
    int target = -1;
    if (!keyValues.isEmpty()) {
        // Read on until the record is found (or every row is read).
        ++m_disabled; // the whole re-read is announced once, below
        for (size_t i = 0; target < 0; ++i) {
            // Past the last row read, another packet is fetched; the search stops when there is no
            // cursor or no more rows.
            if (i == m_rows.size() && (!m_cursor || fetchRows(m_packetRecords) == 0)) break;
            bool same = true;
            for (int k = 0; k < keys.size() && same; ++k)
                same = valuesEqual(cell(*m_rows[i], keys[k]), keyValues[k]);
            if (same) target = int(i);
        }
        --m_disabled;
    }
    if (target < 0 && !m_rows.empty()) target = qBound(0, oldRecNo - 1, int(m_rows.size()) - 1);
    moveTo(target);
    emitChanged();
    emitScroll();
    return true;
}

// Runs the command for its effect rather than for rows, inside the active Transacao or a
// transaction of its own that is committed here. A procedure's output row is copied into the
// parameters named after its columns, and a select's rows are read and discarded. rowsAffected is
// kept for the caller.
bool ClientDataSet::execute()
{
    if (!checkBrowse()) return false;
    SqlQuery *q = m_provider ? m_provider->query() : nullptr;
    if (!q) {
        fail(QStringLiteral("O conjunto de dados \"%1\" não tem provedor.").arg(objectName()));
        return false;
    }
    fb::Error e;
    unsigned int db = 0;
    auto error = [&](const QString &m) { fail(m); return false; };
    if (!fb::attachment(q->connectionName(), &db, &e)) return error(e.message);
    fb::Transaction *ambient = Transacao::ativa(q->connectionName());
    fb::Transaction own(db);
    fb::Transaction &tr = ambient ? *ambient : own;
    if (!ambient && !tr.start(false, &e)) return error(e.message);
    QStringList names;
    const QString sql = fb::toPositional(q->commandText(), &names);
    fb::Statement st(tr);
    if (!st.prepare(sql, &e)) return error(e.message);
    QList<QVariant> values;
    for (const QString &n : names) {
        const Param *p = q->params().find(n);
        values << (p ? p->value() : QVariant());
    }
    if (!st.execute(values, &e)) return error(e.message);
    if (st.kind() == fb::StatementKind::ExecProcedure && !st.columns().isEmpty()) {
        QVector<QVariant> row;
        if (st.fetch(row, &e) == 1)
            for (int i = 0; i < st.columns().size(); ++i) q->params().set(st.columns()[i].name, row[i]);
    } else if (st.kind() == fb::StatementKind::Select) {
        QVector<QVariant> row;
        while (st.fetch(row, &e) == 1) {}
    }
    m_rowsAffected = st.rowsAffected();
    if (!ambient && !tr.commit(&e)) return error(e.message);
    m_lastError.clear();
    return true;
}

// The first field whose name matches case-insensitively.
Field *ClientDataSet::findField(const QString &name)
{
    for (const auto &f : m_fields)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

Field &ClientDataSet::fieldByName(const QString &name)
{
    if (Field *f = findField(name)) return *f;
    ui::showError(QStringLiteral("%1: campo \"%2\" não encontrado.").arg(objectName(), name));
    // An unknown name shows an error and returns the placeholder field with index -1, so callers
    // always get a reference.
    return m_invalidField;
}

QStringList ClientDataSet::fieldNames() const
{
    QStringList out;
    for (const auto &f : m_fields) out << f->name();
    return out;
}

// ---- navigation

void ClientDataSet::moveTo(int index)
{
    m_cur = m_rows.empty() ? -1 : qBound(0, index, int(m_rows.size()) - 1);
    m_eof = m_bof = m_rows.empty();
}

void ClientDataSet::emitScroll()
{
    if (m_disabled) return;
    emit scrolled();
}

void ClientDataSet::emitChanged()
{
    // The generation is bumped even while controls are disabled, so a locate index built before
    // the change is no longer used.
    ++m_rowsGeneration;
    if (m_disabled) return;
    emit dataSetChanged();
}

void ClientDataSet::enableControls()
{
    // Each call undoes one disabling; extra calls at zero do nothing. Only the call that brings
    // the count to zero emits state, data and scroll.
    if (m_disabled == 0 || --m_disabled > 0) return;
    emit stateChanged(m_state);
    emit dataSetChanged();
    emit scrolled();
}

void ClientDataSet::first()
{
    // checkBrowse posts an open edit first, and a failed post leaves the cursor where it is.
    if (!active() || !checkBrowse()) return;
    const int old = m_cur;
    moveTo(0);
    m_bof = true;
    if (old != m_cur) emitScroll();
}

void ClientDataSet::last()
{
    if (!active() || !checkBrowse()) return;
    // Every remaining packet is read first, so the last row is the select's last row.
    fetchAll();
    const int old = m_cur;
    moveTo(int(m_rows.size()) - 1);
    m_eof = true;
    if (old != m_cur) emitScroll();
}

void ClientDataSet::next()
{
    if (!active() || !checkBrowse()) return;
    // At the last row read, another packet is fetched before eof is set; eof is set only when no
    // row follows.
    if (m_cur + 1 >= int(m_rows.size()) && (!m_cursor || fetchMore() == 0)) {
        m_eof = true;
        return;
    }
    ++m_cur;
    m_bof = m_eof = false;
    emitScroll();
}

void ClientDataSet::prior()
{
    if (!active() || !checkBrowse()) return;
    if (m_cur <= 0) {
        m_bof = true;
        return;
    }
    --m_cur;
    m_bof = m_eof = false;
    emitScroll();
}

// recNo is 1-based. Packets are read until that many rows exist or the cursor ends, and a number
// out of range returns false without moving.
bool ClientDataSet::setRecNo(int recNo)
{
    while (active() && recNo > int(m_rows.size()) && m_cursor && fetchMore() > 0) {}
    if (!active() || recNo < 1 || recNo > int(m_rows.size()) || !checkBrowse()) return false;
    const int old = m_cur;
    moveTo(recNo - 1);
    m_bof = m_eof = false;
    if (old != m_cur) emitScroll();
    return true;
}

QVariant ClientDataSet::rowValue(int row, int field) const
{
    if (row < 0 || row >= int(m_rows.size()) || field < 0 || field >= fieldCount()) return {};
    // The current row in Edit or Insert shows the edit buffer, not its stored values.
    if (row == m_cur && m_state != State::Browse && m_state != State::Inactive) return m_buffer.value(field);
    return cell(*m_rows[size_t(row)], field);
}

QString ClientDataSet::rowDisplayText(int row, int field) const
{
    // Field::displayText reads the current row, so the cursor is pointed at `row` for the call and
    // then restored. Another row is read in Browse state, so it shows stored values rather than
    // the edit buffer.
    if (row < 0 || row >= int(m_rows.size()) || field < 0 || field >= fieldCount()) return {};
    // Format through a temporary view of the row.
    auto *self = const_cast<ClientDataSet *>(this);
    const int saved = self->m_cur;
    const State savedState = self->m_state;
    if (row != m_cur) self->m_state = State::Browse; // read stored values of other rows
    self->m_cur = row;
    const QString s = self->m_fields[size_t(field)]->displayText();
    self->m_cur = saved;
    self->m_state = savedState;
    return s;
}

// ---- values

QVariant ClientDataSet::currentValue(int field) const
{
    if (m_cur < 0 || field < 0) return {};
    // While editing or inserting, values come from the edit buffer.
    if (m_state == State::Edit || m_state == State::Insert) return m_buffer.value(field);
    return cell(*m_rows[size_t(m_cur)], field);
}

// The value as first read: the original block of a modified row, NULL for an inserted one, and the
// stored value otherwise.
QVariant ClientDataSet::currentOldValue(int field) const
{
    if (m_cur < 0 || field < 0) return {};
    const Record &r = *m_rows[size_t(m_cur)];
    if (r.status == UpdateStatus::Modified) return originalCell(r, field);
    if (r.status == UpdateStatus::Inserted) return {};
    return cell(r, field);
}

// Normalizes the value for the field's type. A value that fails to normalize is refused, and the
// reason is kept as the last error. Setting the same value again returns true without marking the
// buffer modified or emitting fieldChanged.
bool ClientDataSet::setCurrentValue(int field, const QVariant &v)
{
    Field &f = *m_fields[size_t(field)];
    if (m_state != State::Edit && m_state != State::Insert) {
        m_lastError = QStringLiteral("%1 não está em modo de edição ou inclusão.").arg(objectName());
        qWarning("%s", qPrintable(m_lastError));
        return false;
    }
    bool ok = false;
    const QVariant n = f.normalized(v, &ok);
    if (!ok) {
        m_lastError = QStringLiteral("'%1' não é um valor válido para o campo %2.").arg(v.toString(), f.name());
        return false;
    }
    // The buffer may be shorter than the field list when fields were added after the edit started.
    if (m_buffer.size() < fieldCount()) m_buffer.resize(fieldCount());
    if (valuesEqual(m_buffer[field], n) && m_buffer[field].isNull() == n.isNull()) return true;
    m_buffer[field] = n;
    m_bufferModified = true;
    if (!m_disabled) emit fieldChanged(field);
    return true;
}

// ---- editing

void ClientDataSet::setState(State s)
{
    if (m_state == s) return;
    m_state = s;
    if (!m_disabled) emit stateChanged(s);
}

// Leaving an edit posts it, so moving, sorting or applying never loses what was typed; a failed
// post blocks the move.
bool ClientDataSet::checkBrowse()
{
    if (m_state == State::Edit || m_state == State::Insert) return post();
    return true;
}

// Adds an empty record after every row of the select. Its block is null, so every value reads NULL
// until post, and its seq stays 0 until then, which keeps it out of changeCount. A detail record
// starts with the master's current link values in the buffer.
bool ClientDataSet::append()
{
    if (!active()) {
        fail(QStringLiteral("%1: conjunto de dados fechado.").arg(objectName()));
        return false;
    }
    if (!checkBrowse()) return false;
    // Reading the remaining packets first keeps later packets from landing after the new record.
    fetchAll(); // the new record goes after every row of the select
    Record *r = m_store->newRecord();
    r->status = UpdateStatus::Inserted;
    r->ordinal = m_nextOrdinal++;
    m_rows.push_back(r);
    m_cur = int(m_rows.size()) - 1;
    m_bof = m_eof = false;
    m_buffer = QVector<QVariant>(fieldCount());
    m_bufferModified = false;
    // A detail record starts with its master's link values.
    if (m_master && m_master->dataSet()) {
        ClientDataSet *md = m_master->dataSet();
        for (int i = 0; i < m_masterFields.size(); ++i) {
            Field *mf = md->findField(m_masterFields[i]);
            // The detail field takes the name of the matching detail parameter, falling back to
            // the master field's own name; a missing field on either side is skipped.
            Field *df = findField(m_detailParams.value(i, m_masterFields[i]));
            bool conv = false;
            if (mf && df) m_buffer[df->index()] = df->normalized(mf->value(), &conv);
        }
    }
    m_state = State::Insert;
    if (!m_disabled) emit stateChanged(m_state);
    emitChanged();
    emitScroll();
    return true;
}

// Appends, then moves the new record to the old current position. Its ordinal is the midpoint of
// its new neighbours: between ordinals 3 and 4 it gets 3.5, and before a first row with ordinal 0
// it gets -0.5.
bool ClientDataSet::insert()
{
    if (!active()) {
        fail(QStringLiteral("%1: conjunto de dados fechado.").arg(objectName()));
        return false;
    }
    if (!checkBrowse()) return false;
    const int pos = m_cur < 0 ? 0 : m_cur;
    if (!append()) return false;
    // Move the new record before the old current one in the natural order.
    RecordPtr r = m_rows.back();
    m_rows.pop_back();
    // With no rows after the position (an empty dataset), the ordinal given by append stays.
    if (pos < int(m_rows.size())) {
        const double before = pos > 0 ? m_rows[size_t(pos - 1)]->ordinal : m_rows[size_t(pos)]->ordinal - 1;
        r->ordinal = (before + m_rows[size_t(pos)]->ordinal) / 2;
    }
    m_rows.insert(m_rows.begin() + qMin<int>(pos, int(m_rows.size())), r);
    m_cur = qMin<int>(pos, int(m_rows.size()) - 1);
    emitChanged();
    emitScroll();
    return true;
}

bool ClientDataSet::edit()
{
    if (m_state == State::Edit || m_state == State::Insert) return true;
    if (!active()) {
        fail(QStringLiteral("%1: conjunto de dados fechado.").arg(objectName()));
        return false;
    }
    // Editing an empty dataset starts an insert instead.
    if (m_rows.empty()) return append();
    m_buffer = values(*m_rows[size_t(m_cur)]);
    m_bufferModified = false;
    setState(State::Edit);
    return true;
}

// Checks required fields, then stores the buffer as a new block. The first edit of a row keeps its
// read block as the original and takes the next seq. A sorted dataset moves the record to its
// place in the order, and the cursor follows it.
bool ClientDataSet::post()
{
    if (m_state != State::Edit && m_state != State::Insert) return true;
    for (const auto &f : m_fields) {
        if (f->required() && m_buffer.value(f->index()).isNull()) {
            fail(QStringLiteral("O campo \"%1\" deve ser informado.").arg(f->displayLabel()));
            return false;
        }
    }
    Record &r = *m_rows[size_t(m_cur)];
    // The pointer is kept before reposition can move the record within m_rows.
    RecordPtr keep = m_rows[size_t(m_cur)];
    if (m_state == State::Insert) {
        setValues(r, m_buffer);
        r.status = UpdateStatus::Inserted;
        // The seq is given at post, so the apply order follows the order in which changes were
        // posted.
        r.seq = ++m_changeSeq;
    } else {
        bool changed = false;
        for (int i = 0; i < fieldCount() && !changed; ++i)
            changed = !valuesEqual(m_buffer.value(i), cell(r, i));
        if (changed) {
            // A later edit of a row already modified keeps its first original and seq, so the
            // update still matches the row as it was read.
            if (r.status == UpdateStatus::Unmodified) {
                r.original = r.data;
                r.status = UpdateStatus::Modified;
                r.seq = ++m_changeSeq;
            }
            setValues(r, m_buffer);
            // A posted insert edited again stays Inserted and is not compared with an original.
            if (r.status == UpdateStatus::Modified) {
                bool same = true;
                for (int i = 0; i < fieldCount() && same; ++i) same = valuesEqual(cell(r, i), originalCell(r, i));
                if (same) { // edited back to what was read: nothing to apply
                    r.status = UpdateStatus::Unmodified;
                    r.original = nullptr;
                }
            }
        }
    }
    m_buffer.clear();
    m_bufferModified = false;
    setState(State::Browse);
    if (!m_indexFields.isEmpty()) {
        m_cur = reposition(keep);
        emitChanged();
    }
    if (!m_disabled) emit recordChanged();
    return true;
}

// Cancelling an insert removes the new record and moves to the row before it. Cancelling an edit
// only drops the buffer, because nothing was stored yet.
void ClientDataSet::cancel()
{
    if (m_state == State::Insert) {
        m_rows.erase(m_rows.begin() + m_cur);
        m_buffer.clear();
        m_bufferModified = false;
        moveTo(m_cur > 0 ? m_cur - 1 : 0);
        setState(State::Browse);
        emitChanged();
        emitScroll();
    } else if (m_state == State::Edit) {
        m_buffer.clear();
        m_bufferModified = false;
        setState(State::Browse);
        if (!m_disabled) emit recordChanged();
    }
}

// Deleting an inserted record removes it with nothing to apply. A row read from the table goes to
// the deleted list: an unmodified one keeps its block as the original and takes a seq, and a
// modified one keeps its first original, so the delete matches the values read.
bool ClientDataSet::del()
{
    if (!active() || m_rows.empty()) return false;
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    if (m_state == State::Edit) cancel();
    RecordPtr r = m_rows[size_t(m_cur)];
    if (r->status != UpdateStatus::Inserted) { // a pending insert just disappears
        if (r->status == UpdateStatus::Unmodified) {
            r->original = r->data;
            r->seq = ++m_changeSeq;
        }
        m_deleted.push_back(r);
    }
    m_rows.erase(m_rows.begin() + m_cur);
    // The cursor stays at the same index, now the next row, or the last one when the deleted row
    // was at the end.
    moveTo(m_cur);
    emitChanged();
    emitScroll();
    return true;
}

int ClientDataSet::changeCount() const
{
    int n = int(m_deleted.size());
    for (const auto &r : m_rows)
        if (r->status != UpdateStatus::Unmodified) ++n;
    // A record being inserted is not in the log until posted.
    if (m_state == State::Insert && m_cur >= 0 && m_rows[size_t(m_cur)]->seq == 0) --n;
    return n;
}

ClientDataSet::UpdateStatus ClientDataSet::updateStatus() const
{
    return m_cur >= 0 ? m_rows[size_t(m_cur)]->status : UpdateStatus::Unmodified;
}

// Drops every inserted record and gives modified and deleted rows back their original blocks.
// Sorting by ordinal, or by the index fields, puts the rows back in their order.
void ClientDataSet::cancelUpdates()
{
    if (!active()) return;
    if (m_state != State::Browse) cancel();
    std::vector<RecordPtr> keep;
    for (auto &r : m_rows) {
        if (r->status == UpdateStatus::Inserted) continue;
        if (r->status == UpdateStatus::Modified) {
            r->data = r->original;
            clearPending(*r);
        }
        keep.push_back(r);
    }
    for (auto &r : m_deleted) {
        r->data = r->original;
        clearPending(*r);
        keep.push_back(r);
    }
    m_deleted.clear();
    m_rows = std::move(keep);
    sortRows();
    moveTo(m_cur);
    emitChanged();
    emitScroll();
}

// Undoes the pending change of the current row only: an inserted record is removed, and a modified
// one gets its original block back.
void ClientDataSet::revertRecord()
{
    if (!active()) return;
    if (m_state == State::Insert) { // the unposted record is the whole change
        cancel();
        return;
    }
    if (m_state != State::Browse) cancel();
    if (m_cur < 0) return;
    RecordPtr r = m_rows[size_t(m_cur)];
    if (r->status == UpdateStatus::Inserted) {
        m_rows.erase(m_rows.begin() + m_cur);
        moveTo(m_cur > 0 ? m_cur - 1 : 0);
        emitChanged();
        emitScroll();
    } else if (r->status == UpdateStatus::Modified) {
        r->data = r->original;
        clearPending(*r);
        ++m_rowsGeneration;
        if (!m_disabled) emit recordChanged();
    }
}

// ---- apply

QVariant ClientDataSet::cell(const Record &r, int field) const
{
    // Without a Store, every value reads NULL.
    return m_store ? m_store->value(r.data, field) : QVariant();
}

QVariant ClientDataSet::originalCell(const Record &r, int field) const
{
    return m_store ? m_store->value(r.original, field) : QVariant();
}

QVector<QVariant> ClientDataSet::values(const Record &r) const
{
    QVector<QVariant> v(fieldCount());
    for (int i = 0; i < v.size(); ++i) v[i] = cell(r, i);
    return v;
}

void ClientDataSet::setValues(Record &r, const QVector<QVariant> &v)
{
    // The old block stays in the arena until the Store goes; only the record's pointer changes.
    r.data = m_store->encode(v);
    ++m_rowsGeneration;
}

void ClientDataSet::clearPending(Record &r)
{
    r.original = nullptr;
    r.status = UpdateStatus::Unmodified;
    r.seq = 0;
}

// With origin checking off, every field marked for update is written under its own name.
bool ClientDataSet::isWritable(int i) const
{
    const Field &f = *m_fields[size_t(i)];
    if (!f.def().inUpdate || !m_provider) return false;
    if (!m_provider->checkOrigin()) return true;
    // Only columns read straight from the table written; joined columns,
    // view columns and expressions never are.
    return !f.m_origin.isEmpty()
           && f.m_relation.compare(m_provider->resolvedTableName(), Qt::CaseInsensitive) == 0;
}

int ClientDataSet::writableFieldCount() const
{
    int n = 0;
    for (int i = 0; i < fieldCount(); ++i) n += isWritable(i);
    return n;
}

// Posts the record being edited, then applies the log. If the apply fails while that record's
// change is still pending, the record's blocks, status and seq are put back and the edit reopens
// with the buffer as typed. A failed post returns 1 without applying anything.
int ClientDataSet::applyUpdates(int maxErrors)
{
    m_applyErrors.clear();
    if (!active()) return 0;
    // Applying posts the record being edited; if its change then fails the
    // record goes back to that edit, so the user can correct it or cancel
    // (and a cancel leaves nothing pending).
    struct Saved
    {
        RecordPtr rec = nullptr;
        const uchar *data = nullptr, *original = nullptr;
        QVector<QVariant> buffer;
        UpdateStatus status = UpdateStatus::Unmodified;
        quint32 seq = 0;
        State state = State::Browse;
        bool modified = false;
    } saved;
    const bool editing = m_state == State::Edit || m_state == State::Insert;
    if (editing) {
        const RecordPtr &r = m_rows[size_t(m_cur)];
        // Saved before the post, because the post replaces the record's block and clears the
        // buffer.
        saved = {r, r->data, r->original, m_buffer, r->status, r->seq, m_state, m_bufferModified};
    }
    if (!checkBrowse()) return 1;
    const int failures = applyLog(maxErrors);
    // A record whose post left nothing pending, or whose change was written, is not reopened.
    if (editing && failures > 0 && saved.rec->status != UpdateStatus::Unmodified) {
        const auto it = std::find(m_rows.begin(), m_rows.end(), saved.rec);
        if (it != m_rows.end()) {
            Record &r = **it;
            r.data = saved.data;
            r.original = saved.original;
            r.status = saved.status;
            r.seq = saved.seq;
            m_cur = int(it - m_rows.begin());
            m_bof = m_eof = false;
            m_buffer = saved.buffer;
            m_bufferModified = saved.modified;
            setState(saved.state);
            emitScroll();
        }
    }
    return failures;
}

// Writes the pending changes in one transaction, or in one savepoint of an active Transacao, in
// the order they were first made. A failure beyond maxErrors undoes every statement of this apply;
// otherwise the written changes leave the log and the failed ones stay pending. Returns the number
// of failures; an error before any statement runs counts every change as failed.
int ClientDataSet::applyLog(int maxErrors)
{
    enum Kind { Ins, Upd, Del };
    struct Change { RecordPtr rec; Kind kind; };
    std::vector<Change> changes;
    for (auto &r : m_rows) {
        if (r->status == UpdateStatus::Inserted) changes.push_back({r, Ins});
        else if (r->status == UpdateStatus::Modified) changes.push_back({r, Upd});
    }
    for (auto &r : m_deleted) changes.push_back({r, Del});
    if (changes.empty()) return 0;
    // Ordering by seq replays, for example, a delete of a key before a later insert of the same
    // key.
    std::sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) { return a.rec->seq < b.rec->seq; });

    const QString table = m_provider ? m_provider->resolvedTableName() : QString();
    auto failAll = [&](const QString &m) {
        m_applyErrors << m;
        m_lastError = m;
        return int(changes.size());
    };
    if (table.isEmpty()) return failAll(QStringLiteral("Tabela de gravação não identificada."));

    QList<int> writable;
    for (int i = 0; i < fieldCount(); ++i)
        if (isWritable(i)) writable << i;
    auto column = [&](int i) {
        const Field &f = *m_fields[size_t(i)];
        // Columns are named by their origin when origin checking is on, and by the field name
        // otherwise.
        return quoted(!f.m_origin.isEmpty() && m_provider->checkOrigin() ? f.m_origin : f.name());
    };
    const bool keyOnly = m_provider->updateMode() == UpdateMode::WhereKeyOnly;
    QList<int> matchFields;
    for (int i : writable) {
        const FieldDef &d = m_fields[size_t(i)]->def();
        // WhereKeyOnly matches rows by key fields. Otherwise it uses every writable field marked
        // for the WHERE clause, except memos and blobs.
        if (keyOnly ? d.inKey : (d.inWhere && d.type != FieldType::Memo && d.type != FieldType::Blob))
            matchFields << i;
    }
    QList<int> keys;
    for (int i : writable)
        if (m_fields[size_t(i)]->def().inKey) keys << i;

    // The row match: its parameters and a letter a field for the statement's
    // shape; the text itself only when sql is given (a shape not met yet).
    auto whereFor = [&](const QList<int> &fields, const Record &r, bool original, QList<QVariant> *params,
                        QString *shape, QStringList *sql) {
        for (int i : fields) {
            const QVariant v = original ? originalCell(r, i) : cell(r, i);
            const FieldType t = m_fields[size_t(i)]->type();
            if (v.isNull()) {
                *shape += u'n';
                if (sql) *sql << column(i) + QStringLiteral(" IS NULL");
            } else if (t == FieldType::DateTime || t == FieldType::Time) {
                // The server keeps tenths of a millisecond that a QTime
                // cannot hold: match the whole millisecond read.
                const QVariant upper = t == FieldType::DateTime ? QVariant(v.toDateTime().addMSecs(1))
                                                                : QVariant(v.toTime().addMSecs(1));
                if (t == FieldType::Time && upper.toTime() < v.toTime()) {
                    *shape += u'g';
                    if (sql) *sql << column(i) + QStringLiteral(" >= ?");
                    *params << v;
                } else {
                    *shape += u'r';
                    if (sql) *sql << QStringLiteral("(%1 >= ? AND %1 < ?)").arg(column(i));
                    *params << v << upper;
                }
            } else {
                *shape += u'v';
                if (sql) *sql << column(i) + QStringLiteral(" = ?");
                *params << v;
            }
        }
    };
    // The same condition as text, with its parameters thrown away; used only when a statement has
    // to be prepared.
    auto whereText = [&](const QList<int> &fields, const Record &r, bool original) {
        QList<QVariant> ignored;
        QString shape;
        QStringList parts;
        whereFor(fields, r, original, &ignored, &shape, &parts);
        return parts.join(QStringLiteral(" AND "));
    };

    fb::Error e;
    unsigned int db = 0;
    SqlQuery *q = m_provider->query();
    if (!q || !fb::attachment(q->connectionName(), &db, &e)) return failAll(e.message);
    // Inside a Transacao the apply is one savepoint of it: a failure undoes
    // this apply's statements only and nothing is committed here.
    fb::Transaction *ambient = Transacao::ativa(q->connectionName());
    fb::Transaction own(db);
    fb::Transaction &tr = ambient ? *ambient : own;
    // Runs one statement with no parameters, for the savepoint commands.
    auto runOn = [&](const QString &sql) {
        fb::Statement st(tr);
        return st.prepare(sql, &e) && st.execute({}, &e);
    };
    // Inside a Transacao the savepoint is opened here; otherwise a write transaction of its own is
    // started.
    if (ambient) {
        if (!runOn(QStringLiteral("SAVEPOINT TRAMEL_APPLY"))) return failAll(e.message);
    } else if (!tr.start(false, &e)) {
        return failAll(e.message);
    }
    if (!m_statements) m_statements = std::make_unique<fb::StatementCache>();

    // Each statement hands back what the server stored (defaults, triggers,
    // rounding) through RETURNING, with the row's db key telling whether a
    // row was written at all: one round trip a row. A table that refuses
    // RETURNING (a view with triggers, say) is re-read by key instead.
    const QString tq = quoted(table);
    QStringList returnedCols;
    for (int i : writable) returnedCols << column(i);
    // With writable fields A and B this gives ` RETURNING "A","B",RDB$DB_KEY`; with none, only `
    // RETURNING RDB$DB_KEY`.
    const QString returning = QStringLiteral(" RETURNING ") + returnedCols.join(u',') + (returnedCols.isEmpty() ? "" : ",")
                              + QStringLiteral("RDB$DB_KEY");
    const QString notFound = QStringLiteral("Registro não encontrado ou alterado por outro usuário.");
    const QString severalFound = QStringLiteral("Mais de um registro encontrado para a alteração.");
    constexpr long kSeveralRows = 335544652; // "multiple rows in singleton select"

    int failures = 0;
    // Parallel to changes: whether each one was written, and the row values read back for it, if
    // any.
    std::vector<bool> ok(changes.size(), false);
    std::vector<QVector<QVariant>> reread(changes.size());
    QVector<QVariant> row;
    for (size_t c = 0; c < changes.size(); ++c) {
        const Change &ch = changes[c];
        const Record &rec = *ch.rec;
        QString error;
        QList<QVariant> params;
        QList<int> written; // the columns an insert gives or an update sets
        QString shape;      // the statement's shape: kind, columns written, row match
        // NULL values are left out of the insert so server defaults apply, and the indexes written
        // go into the shape: writing fields 0 and 2 gives "I0,2,".
        if (ch.kind == Ins) {
            shape += u'I';
            for (int i : writable) {
                QVariant v = cell(rec, i);
                if (v.isNull()) continue;
                written << i;
                params << std::move(v);
                shape += QString::number(i) + u',';
            }
        } else if (matchFields.isEmpty()) {
            error = keyOnly ? QStringLiteral("Nenhum campo chave definido para %1.").arg(table)
                            : QStringLiteral("Nenhum campo para localizar o registro em %1.").arg(table);
        } else if (ch.kind == Upd) {
            shape += u'U';
            for (int i : writable) {
                // Only columns whose stored value differs from the original are set.
                if (m_store->sameValue(rec.data, rec.original, i)) continue;
                written << i;
                params << cell(rec, i);
                shape += QString::number(i) + u',';
            }
            if (written.isEmpty()) { // only joined columns changed: nothing to write
                ok[c] = true;
                continue;
            }
            whereFor(matchFields, rec, true, &params, &shape, nullptr);
        } else {
            shape += u'D';
            whereFor(matchFields, rec, true, &params, &shape, nullptr);
        }
        // The text is built only when the cache has no statement for this shape. Its placeholders
        // follow the order of params: the insert or set values first, then the match values.
        auto statementText = [&] {
            QStringList cols;
            for (int i : written) cols << column(i);
            if (ch.kind == Ins)
                return cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(tq)
                                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(tq, cols.join(u','), QStringList(cols.size(), QStringLiteral("?")).join(u','));
            if (ch.kind == Upd)
                return QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
                    .arg(tq, cols.join(QStringLiteral(" = ?, ")), whereText(matchFields, rec, true));
            return QStringLiteral("DELETE FROM %1 WHERE %2").arg(tq, whereText(matchFields, rec, true));
        };
        if (error.isEmpty()) {
            fb::Statement *st = nullptr;
            // Once a table refused RETURNING, the dataset stops trying it until it is closed.
            bool returned = !m_applyWithoutReturning;
            if (returned) {
                fb::Error ignored;
                // The trailing R keeps the RETURNING form and the plain form apart in the cache.
                st = m_statements->prepared(tr, shape + u'R', [&] {
                    return statementText() + (ch.kind == Del ? QStringLiteral(" RETURNING RDB$DB_KEY") : returning);
                }, &ignored);
                returned = st != nullptr;
            }
            if (!st) {
                st = m_statements->prepared(tr, shape, statementText, &e);
                if (st) m_applyWithoutReturning = true;
            }
            if (!st) {
                error = e.message;
            } else if (!st->execute(params, &e)) {
                // The server's singleton error code means the match found several rows.
                error = e.gdsCode == kSeveralRows ? severalFound : e.message;
            } else if (returned) {
                const int n = int(st->columns().size());
                // The db key is the last returned column; no row, or a NULL key, means the match
                // found no row.
                if (st->fetchRaw(&e) != 1 || st->isNull(n - 1)) {
                    error = notFound;
                } else if (ch.kind != Del) {
                    QVector<QVariant> vals = values(rec);
                    // The returned columns come in writable order, so position k maps to field
                    // writable[k].
                    for (int k = 0; k < writable.size() && error.isEmpty(); ++k) {
                        QVariant v;
                        if (!st->valueAt(k, &v, &e)) error = e.message;
                        bool conv = false;
                        vals[writable[k]] = m_fields[size_t(writable[k])]->normalized(v, &conv);
                    }
                    reread[c] = std::move(vals);
                }
            } else {
                const qint64 n = st->rowsAffected();
                if (n == 0) error = notFound;
                else if (n > 1) error = severalFound;
                else if (ch.kind != Del) {
                    // Read back what the server stored by the row's key.
                    const QList<int> &by = keys.isEmpty() ? matchFields : keys;
                    QList<QVariant> keyParams;
                    QString keyShape = QStringLiteral("S");
                    whereFor(by, rec, false, &keyParams, &keyShape, nullptr);
                    fb::Statement *sel = by.isEmpty() ? nullptr : m_statements->prepared(tr, keyShape, [&] {
                        return QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(returnedCols.join(u','), tq, whereText(by, rec, false));
                    }, &e);
                    QVector<QVariant> extra;
                    if (sel && sel->execute(keyParams, &e) && sel->fetch(row, &e) == 1 && sel->fetch(extra, &e) == 0) {
                        QVector<QVariant> vals = values(rec);
                        for (int k = 0; k < writable.size(); ++k) {
                            bool conv = false;
                            vals[writable[k]] = m_fields[size_t(writable[k])]->normalized(row[k], &conv);
                        }
                        reread[c] = std::move(vals);
                    }
                }
            }
        }
        if (!error.isEmpty()) {
            ++failures;
            m_applyErrors << error;
            // A negative maxErrors never stops the loop; with maxErrors 0, the first failure ends
            // it.
            if (maxErrors >= 0 && failures > maxErrors) break;
        } else {
            ok[c] = true;
        }
    }
    // Everything this apply wrote is undone and nothing leaves the log, so every change is still
    // pending.
    if (maxErrors >= 0 && failures > maxErrors) {
        if (ambient) runOn(QStringLiteral("ROLLBACK TO SAVEPOINT TRAMEL_APPLY"));
        else tr.rollback();
        m_lastError = m_applyErrors.value(0);
        return failures;
    }
    // Failures within maxErrors still commit the changes that succeeded.
    if (ambient) {
        runOn(QStringLiteral("RELEASE SAVEPOINT TRAMEL_APPLY ONLY"));
    } else if (!tr.commit(&e)) {
        return failAll(e.message);
    }

    // Committed: the written changes leave the log.
    std::vector<const Record *> deletedWritten;
    for (size_t c = 0; c < changes.size(); ++c) {
        if (!ok[c]) continue;
        Record &r = *changes[c].rec;
        if (changes[c].kind == Del) {
            deletedWritten.push_back(&r);
            continue;
        }
        // Values read back from the server replace the record's block before its pending state is
        // cleared.
        if (!reread[c].isEmpty()) setValues(r, reread[c]);
        clearPending(r);
    }
    if (!deletedWritten.empty()) {
        // Sorted pointers let each deleted record be checked by binary search.
        std::sort(deletedWritten.begin(), deletedWritten.end());
        m_deleted.erase(std::remove_if(m_deleted.begin(), m_deleted.end(), [&](const RecordPtr &r) {
                            return std::binary_search(deletedWritten.begin(), deletedWritten.end(), r);
                        }),
                        m_deleted.end());
    }
    // The current record is remembered by pointer, since sorting may move it.
    RecordPtr current = m_cur >= 0 ? m_rows[size_t(m_cur)] : nullptr;
    if (!m_indexFields.isEmpty()) {
        // Values read back may move the written rows within the sort order.
        int written = 0;
        for (size_t c = 0; c < changes.size(); ++c) written += ok[c] && changes[c].kind != Del;
        // Each reposition is a linear find, erase and insert, so beyond 64 written rows one full
        // sort is done instead.
        if (written > 64) {
            sortRows();
        } else {
            for (size_t c = 0; c < changes.size(); ++c)
                if (ok[c] && changes[c].kind != Del) reposition(changes[c].rec);
        }
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i] == current) { m_cur = int(i); break; }
    }
    emitChanged();
    emitScroll();
    return failures;
}

// ---- sort and locate

void ClientDataSet::setIndexFieldNames(const QString &names)
{
    m_indexNames.clear();
    for (const QString &n : names.split(u';', Qt::SkipEmptyParts)) m_indexNames << n.trimmed().toUpper();
    if (!active()) return;
    checkBrowse();
    if (!m_indexNames.isEmpty()) fetchAll();
    RecordPtr current = m_cur >= 0 ? m_rows[size_t(m_cur)] : nullptr;
    sortRows();
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i] == current) { m_cur = int(i); break; }
    emitChanged();
    emitScroll();
}

// Compares by the sort fields in order; 0 means a tie, which callers settle by ordinal.
int ClientDataSet::compareRecords(const Record &a, const Record &b) const
{
    for (int f : m_indexFields) {
        const int c = compareValues(cell(a, f), cell(b, f), m_fields[size_t(f)]->type());
        if (c) return c;
    }
    return 0;
}

// Moves one record to its place in the sort order. The other rows must already be sorted: the
// record is removed, then reinserted at the first row that does not sort before it by (sort
// fields, ordinal). Returns its new index, or the current index when the record is not in the
// rows.
int ClientDataSet::reposition(RecordPtr rec)
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), rec);
    if (it == m_rows.end()) return m_cur;
    m_rows.erase(it);
    const auto pos = std::partition_point(m_rows.begin(), m_rows.end(), [&](const RecordPtr &x) {
        const int c = compareRecords(*x, *rec);
        return c < 0 || (c == 0 && x->ordinal < rec->ordinal);
    });
    const auto at = m_rows.insert(pos, rec);
    ++m_rowsGeneration;
    return int(at - m_rows.begin());
}

void ClientDataSet::sortRows()
{
    ++m_rowsGeneration;
    m_indexFields.clear();
    for (const QString &n : m_indexNames)
        if (Field *f = findField(n)) m_indexFields << f->index();
    auto byOrdinal = [](const RecordPtr &a, const RecordPtr &b) { return a->ordinal < b->ordinal; };
    if (m_indexFields.isEmpty()) {
        // Without sort fields the rows go back to natural order, and the sort is skipped when they
        // are already in it.
        if (!std::is_sorted(m_rows.begin(), m_rows.end(), byOrdinal))
            std::stable_sort(m_rows.begin(), m_rows.end(), byOrdinal);
        return;
    }
    // Texts are compared through their case-folded form, computed once.
    const size_t n = m_rows.size();
    const int nk = int(m_indexFields.size());
    // One slot per row and sort field; non-text fields and NULL texts leave theirs empty.
    std::vector<QString> folded(n * size_t(nk));
    for (int k = 0; k < nk; ++k) {
        const int f = m_indexFields[k];
        if (!isTextType(m_fields[size_t(f)]->type())) continue;
        for (size_t i = 0; i < n; ++i) {
            const QVariant v = cell(*m_rows[i], f);
            if (!v.isNull()) folded[i * size_t(nk) + size_t(k)] = v.toString().toCaseFolded();
        }
    }
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (int k = 0; k < nk; ++k) {
            const int f = m_indexFields[k];
            const FieldType t = m_fields[size_t(f)]->type();
            int c;
            if (isTextType(t)) {
                const bool na = m_store->isNull(m_rows[a]->data, f), nb = m_store->isNull(m_rows[b]->data, f);
                // NULL texts sort first, as in compareValues.
                if (na || nb) c = na == nb ? 0 : (na ? -1 : 1);
                else c = folded[a * size_t(nk) + size_t(k)].compare(folded[b * size_t(nk) + size_t(k)]);
            } else {
                c = compareValues(cell(*m_rows[a], f), cell(*m_rows[b], f), t);
            }
            if (c) return c < 0;
        }
        // Ties keep natural order.
        return m_rows[a]->ordinal < m_rows[b]->ordinal;
    });
    std::vector<RecordPtr> sorted;
    sorted.reserve(n);
    for (size_t i : order) sorted.push_back(m_rows[i]);
    m_rows = std::move(sorted);
}

// Finds the first row, in the current order, whose fields equal `values`, and makes it current.
// Texts compare with or without case, and as a prefix when partialKey is set; a non-text key that
// does not normalize gives false. Every row is read first, and a field-count mismatch or an
// unknown field also gives false.
bool ClientDataSet::locate(const QString &fields, const QVariantList &values, LocateOptions opt)
{
    fetchAll();
    if (!active() || m_rows.empty()) return false;
    QList<int> idx;
    QVariantList keys;
    const QStringList names = fields.split(u';', Qt::SkipEmptyParts);
    if (names.size() != values.size()) return false;
    for (int i = 0; i < names.size(); ++i) {
        Field *f = findField(names[i].trimmed());
        if (!f) {
            fail(QStringLiteral("%1: campo \"%2\" não encontrado.").arg(objectName(), names[i]));
            return false;
        }
        idx << f->index();
        if (isTextType(f->type())) keys << values[i].toString();
        else {
            bool ok = false;
            keys << f->normalized(values[i], &ok);
            if (!ok) return false;
        }
    }
    if (!checkBrowse()) return false;
    const Qt::CaseSensitivity cs = opt.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    auto matches = [&](const Record &r) {
        for (int k = 0; k < idx.size(); ++k) {
            const QVariant v = cell(r, idx[k]);
            const FieldType t = m_fields[size_t(idx[k])]->type();
            if (isTextType(t)) {
                const QString s = v.toString();
                const QString key = keys[k].toString();
                if (opt.partialKey ? !s.startsWith(key, cs) : s.compare(key, cs) != 0) return false;
            } else if (!valuesEqual(v, keys[k])) {
                return false;
            }
        }
        return true;
    };
    int found = -1;
    // When the single field is the first sort field, the rows are already ordered by it, so a
    // binary search finds the run of candidates.
    if (idx.size() == 1 && !m_indexFields.isEmpty() && m_indexFields.first() == idx.first()) {
        // The first sort field: binary search for the block of candidates.
        const int f = idx.first();
        const FieldType t = m_fields[size_t(f)]->type();
        const bool text = isTextType(t);
        const QString key = keys.first().toString();
        auto cmp = [&](const RecordPtr &r) {
            const QVariant v = cell(*r, f);
            if (text) {
                const QString s = v.toString();
                // With partialKey, only as many characters as the key has are compared: "SILVA"
                // against key "SIL" compares "SIL" and matches.
                return QStringView(s).left(opt.partialKey ? key.size() : s.size()).compare(key, Qt::CaseInsensitive);
            }
            return compareValues(v, keys.first(), t);
        };
        auto it = std::partition_point(m_rows.begin(), m_rows.end(), [&](const RecordPtr &r) { return cmp(r) < 0; });
        // The run is compared without case; matches() then applies the requested case rule to each
        // candidate.
        for (; it != m_rows.end() && cmp(*it) == 0; ++it) {
            if (matches(**it)) {
                found = int(it - m_rows.begin());
                break;
            }
        }
    } else if (idx.size() == 1 && !keys.first().isNull() && locateIndex(idx.first())) {
        found = locateIndexed(keys.first(), opt, matches);
    } else {
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (matches(*m_rows[i])) {
                found = int(i);
                break;
            }
    }
    if (found < 0) return false;
    const int old = m_cur;
    m_cur = found;
    m_bof = m_eof = false;
    if (old != m_cur) emitScroll();
    return true;
}

// A dataset searched again and again on a field it is not sorted on (a
// search box locating per keystroke) gets an index of that field: its rows'
// positions ordered by value (texts case-folded), so a search is a binary
// search plus the least position among the matches. Any change to the rows
// drops it; it is built on the second search without a change in between,
// so one search after each save never pays for it.
struct ClientDataSet::LocateIndex
{
    // Entries per block for the block minimums.
    static constexpr size_t kBlock = 128;
    int field = -1;
    quint64 generation = 0;
    std::vector<int> order;    // positions in m_rows, by (value, position)
    std::vector<int> blockMin; // least position within each kBlock entries of order

    // Least position among order[lo, hi): the loose ends are read one by one and whole blocks
    // through blockMin. For lo 5 and hi 300: entries 5 to 127 directly, block 1 (entries 128 to
    // 255), then 256 to 299.
    int minPosition(size_t lo, size_t hi) const
    {
        int best = std::numeric_limits<int>::max();
        size_t i = lo;
        for (; i < hi && i % kBlock; ++i) best = std::min(best, order[i]);
        for (; i + kBlock <= hi; i += kBlock) best = std::min(best, blockMin[i / kBlock]);
        for (; i < hi; ++i) best = std::min(best, order[i]);
        return best;
    }
};

// True when an index for `field` matches the current row generation. The first search for a field
// after any change only records the pair and returns false, so that search scans. The next one
// with no change in between builds the index.
bool ClientDataSet::locateIndex(int field)
{
    if (m_locateIndex && m_locateIndex->field == field && m_locateIndex->generation == m_rowsGeneration) return true;
    if (m_lastScan != qMakePair(field, m_rowsGeneration)) {
        m_lastScan = qMakePair(field, m_rowsGeneration);
        return false; // the first search since a change scans
    }
    auto ix = std::make_unique<LocateIndex>();
    ix->field = field;
    ix->generation = m_rowsGeneration;
    const size_t n = m_rows.size();
    ix->order.resize(n);
    for (size_t i = 0; i < n; ++i) ix->order[i] = int(i);
    const FieldType t = m_fields[size_t(field)]->type();
    if (isTextType(t)) {
        std::vector<QString> folded(n);
        for (size_t i = 0; i < n; ++i) folded[i] = cell(*m_rows[i], field).toString().toCaseFolded();
        // A stable sort keeps equal values in position order, so order is sorted by (value,
        // position).
        std::stable_sort(ix->order.begin(), ix->order.end(), [&](int a, int b) { return folded[size_t(a)] < folded[size_t(b)]; });
    } else {
        std::vector<QVariant> vals(n);
        for (size_t i = 0; i < n; ++i) vals[i] = cell(*m_rows[i], field);
        std::stable_sort(ix->order.begin(), ix->order.end(),
                         [&](int a, int b) { return compareValues(vals[size_t(a)], vals[size_t(b)], t) < 0; });
    }
    // Blocks start at int max, so a block can only lower the minimum.
    ix->blockMin.resize((n + LocateIndex::kBlock - 1) / LocateIndex::kBlock, std::numeric_limits<int>::max());
    for (size_t i = 0; i < n; ++i) {
        int &m = ix->blockMin[i / LocateIndex::kBlock];
        m = std::min(m, ix->order[i]);
    }
    m_locateIndex = std::move(ix);
    return true;
}

// Two partition points bound the rows that match the key. With case ignored, or for a non-text
// field, the answer is the least position in that range, the first match in the current order.
// Otherwise each candidate is checked with matches(). Returns -1 when nothing matches.
int ClientDataSet::locateIndexed(const QVariant &key, LocateOptions opt, const std::function<bool(const Record &)> &matches)
{
    const LocateIndex &ix = *m_locateIndex;
    const int f = ix.field;
    const FieldType t = m_fields[size_t(f)]->type();
    const bool text = isTextType(t);
    const QString keyFolded = text ? key.toString().toCaseFolded() : QString();
    // <0, 0, >0: the row at order[i] sorts before, among or after the matches.
    auto cmp = [&](int pos) {
        const QVariant v = cell(*m_rows[size_t(pos)], f);
        if (!text) return compareValues(v, key, t);
        const QString s = v.toString().toCaseFolded();
        const QStringView head = opt.partialKey ? QStringView(s).left(keyFolded.size()) : QStringView(s);
        return head.compare(keyFolded);
    };
    const auto lo = std::partition_point(ix.order.begin(), ix.order.end(), [&](int pos) { return cmp(pos) < 0; });
    const auto hi = std::partition_point(lo, ix.order.end(), [&](int pos) { return cmp(pos) == 0; });
    if (lo == hi) return -1;
    if (!text || opt.caseInsensitive) {
        const int best = ix.minPosition(size_t(lo - ix.order.begin()), size_t(hi - ix.order.begin()));
        return best == std::numeric_limits<int>::max() ? -1 : best;
    }
    // Case matters: the folded matches still need the exact check.
    int best = -1;
    for (auto it = lo; it != hi; ++it)
        if ((best < 0 || *it < best) && matches(*m_rows[size_t(*it)])) best = *it;
    return best;
}

// ---- master / detail

void ClientDataSet::setMasterSource(DataSource *master, const QStringList &masterFields, const QStringList &detailParams)
{
    // Connections from a previous master are dropped, so only one master drives the detail.
    if (m_master) disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    m_masterFields.clear();
    for (const QString &f : masterFields) m_masterFields << f.toUpper();
    m_detailParams.clear();
    for (const QString &f : detailParams) m_detailParams << f.toUpper();
    if (!master) return;
    connect(master, &DataSource::dataSetChanged, this, [this] { masterChanged(true); });
    connect(master, &DataSource::scrolled, this, [this] { masterChanged(false); });
    connect(master, &DataSource::stateChanged, this, [this] { masterChanged(false); });
    connect(master, &DataSource::activeChanged, this, [this] { masterChanged(true); });
}

// Copies each master field's current value into the detail parameter of the same position, or of
// the master field's name when no detail name is given. A closed master, or a missing master
// field, gives NULL.
void ClientDataSet::fillMasterParams()
{
    ClientDataSet *md = m_master ? m_master->dataSet() : nullptr;
    for (int i = 0; i < m_masterFields.size(); ++i) {
        QVariant v;
        if (md && md->active()) {
            if (Field *mf = md->findField(m_masterFields[i])) v = mf->value();
        }
        const QString pn = m_detailParams.value(i, m_masterFields[i]);
        if (Param *p = params().find(pn)) p->setValue(v);
    }
}

// Re-reads the detail for the master's current record. Link values are compared before and after
// refilling the parameters, and an edit is cancelled. Pending changes are discarded with the old
// rows, and the cursor goes to the first row.
void ClientDataSet::masterChanged(bool force)
{
    if (!active()) return;
    QVector<QVariant> before;
    for (int i = 0; i < m_masterFields.size(); ++i)
        if (const Param *p = params().find(m_detailParams.value(i, m_masterFields[i]))) before << p->value();
    fillMasterParams();
    QVector<QVariant> after;
    for (int i = 0; i < m_masterFields.size(); ++i)
        if (const Param *p = params().find(m_detailParams.value(i, m_masterFields[i]))) after << p->value();
    // A plain scroll to a record with the same link values has nothing new;
    // open, refresh and apply of the master come through dataSetChanged.
    const bool sameLink = std::equal(before.begin(), before.end(), after.begin(), after.end(), valuesEqual);
    if (sameLink && !force) return;
    if (m_state != State::Browse) cancel();
    std::vector<RecordPtr> rows;
    std::unique_ptr<Store> store;
    std::unique_ptr<Cursor> rest;
    QString err;
    if (!fetch(store, rows, &err, &rest)) {
        fail(err);
        return;
    }
    m_rows = std::move(rows);
    m_store = std::move(store);
    m_cursor = std::move(rest);
    m_deleted.clear();
    sortRows();
    moveTo(0);
    m_bof = true;
    emitChanged();
    emitScroll();
}

// ---- state save/restore

DataSetState ClientDataSet::saveState() const
{
    DataSetState s;
    s.commandText = commandText();
    auto *self = const_cast<ClientDataSet *>(this);
    const Params &ps = self->params();
    for (int i = 0; i < ps.count(); ++i) s.params << qMakePair(ps.at(i).name(), ps.at(i).value());
    s.indexFieldNames = indexFieldNames();
    s.active = active();
    s.recNo = recNo();
    if (m_cur >= 0)
        for (int k : keyFieldIndexes()) s.keyValues << cell(*m_rows[size_t(m_cur)], k);
    return s;
}

// Closes, then restores the command, parameters and sort, and reopens when it was active. The
// saved key values are looked for, reading packets as needed; otherwise the saved record number is
// used, clamped to the rows there are. Returns false only when the open fails.
bool ClientDataSet::restoreState(const DataSetState &s)
{
    close();
    setCommandText(s.commandText);
    for (const auto &p : s.params)
        if (Param *pp = params().find(p.first)) pp->setValue(p.second);
    setIndexFieldNames(s.indexFieldNames);
    if (!s.active) return true;
    if (!open()) return false;
    const QList<int> keys = keyFieldIndexes();
    // Read on demand, rows are read only as far as the row sought (it was
    // among the rows read before, unless another seat moved it).
    if (!s.keyValues.isEmpty() && s.keyValues.size() == keys.size()) {
        size_t i = 0;
        for (;;) {
            for (; i < m_rows.size(); ++i) {
                bool same = true;
                for (int k = 0; k < keys.size() && same; ++k) same = valuesEqual(cell(*m_rows[i], keys[k]), s.keyValues[k]);
                if (same) {
                    m_cur = int(i);
                    m_bof = m_eof = false;
                    emitScroll();
                    return true;
                }
            }
            if (!moreToFetch() || fetchMore() == 0)
                break;
        }
    }
    if (s.recNo > 0) {
        // Packets are read until the saved record number exists or the cursor ends, and the target
        // is clamped to the last row.
        while (recordCount() < s.recNo && moreToFetch() && fetchMore() > 0) {
        }
        setRecNo(qMin(s.recNo, recordCount()));
    }
    return true;
}

} // namespace tramel::dataset
