#include "platform/dataset/ClientDataSet.h"

#include "platform/dataset/FbClient.h"
#include "platform/dataset/Transacao.h"
#include "platform/ui/Messages.h"

#include <algorithm>

namespace tramel::dataset {

struct ClientDataSet::Record
{
    QVector<QVariant> values;
    QVector<QVariant> original; // values as read, while a change is pending
    UpdateStatus status = UpdateStatus::Unmodified;
    quint64 seq = 0;            // order of the first pending change
    double ordinal = 0;         // natural (fetch/append) order
};

namespace {

bool isDecimalV(const QVariant &v) { return v.metaType() == QMetaType::fromType<Decimal>(); }

// A cell without copying the variant; rows made before a field was added read NULL.
const QVariant &cellOf(const QVector<QVariant> &values, int i)
{
    static const QVariant null;
    return i >= 0 && i < values.size() ? values[i] : null;
}

// The text held by a variant without copying it (texts are stored as QString).
QStringView textOf(const QVariant &v, QString &scratch)
{
    if (v.typeId() == QMetaType::QString) return *static_cast<const QString *>(v.constData());
    scratch = v.toString();
    return scratch;
}

bool valuesEqual(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn) return an == bn;
    if (isDecimalV(a) && isDecimalV(b)) return a.value<Decimal>() == b.value<Decimal>();
    return a == b;
}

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
        return int(a.toBool()) - int(b.toBool());
    case FieldType::Blob:
        return a.toByteArray() < b.toByteArray() ? -1 : (a.toByteArray() == b.toByteArray() ? 0 : 1);
    }
    return 0;
}

QString quoted(const QString &ident)
{
    return u'"' + QString(ident).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

FieldDef defFromColumn(const fb::Column &c)
{
    FieldDef d = fd::make(c.name, c.type, c.size, c.precision, c.scale);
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
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype j = sql.indexOf(u'\n', i);
            i = j < 0 ? n : j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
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
            return sql.mid(j, e - j).toUpper();
        }
    }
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
    fb::toPositional(sql, &names);
    m_params.redeclare(names);
}

// ---------------------------------------------------------------- Provider

Provider::Provider(SqlQuery *query, QObject *parent) : QObject(parent), m_query(query) {}

QString Provider::resolvedTableName() const
{
    if (!m_table.isEmpty()) return m_table;
    return m_query ? firstTableAfterFrom(m_query->commandText()) : QString();
}

// ---------------------------------------------------------------- DataSource

DataSource::DataSource(ClientDataSet *dataSet, QObject *parent) : QObject(parent)
{
    setDataSet(dataSet);
}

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
            << connect(ds, &ClientDataSet::activeChanged, this, &DataSource::activeChanged);
}

// ---------------------------------------------------------------- ClientDataSet

ClientDataSet::ClientDataSet(QObject *parent)
    : QObject(parent), m_invalidField(nullptr, -1, FieldDef(), false)
{
}

ClientDataSet::~ClientDataSet() = default;

void ClientDataSet::setFieldDefs(const FieldDefs &defs)
{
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
    static Params none;
    return m_provider && m_provider->query() ? m_provider->query()->params() : none;
}

Param &ClientDataSet::paramByName(const QString &name)
{
    return params().byName(name);
}

void ClientDataSet::fail(const QString &message)
{
    m_lastError = message;
    if (m_showErrors)
        ui::showError(message);
}

void ClientDataSet::buildFields(const QList<fb::Column> &cols, QVector<int> *map, QVector<bool> *convert)
{
    map->resize(cols.size());
    convert->resize(cols.size());
    QStringList used;
    for (int c = 0; c < cols.size(); ++c) {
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
        f->m_columnSize = isTextType(col.type) ? col.size : 0;
        (*map)[c] = f->index();
        const FieldDef &d = f->def();
        (*convert)[c] = d.type != col.type || (d.type == FieldType::Numeric && d.scale != col.scale);
    }
}

bool ClientDataSet::fetch(std::vector<RecordPtr> &rows, QString *error)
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
    // Inside a Transacao the read sees what that transaction wrote.
    fb::Transaction *ambient = Transacao::ativa(q->connectionName());
    fb::Transaction own(db);
    fb::Transaction &tr = ambient ? *ambient : own;
    if (!ambient && !tr.start(true, &e)) {
        *error = e.message;
        return false;
    }
    QStringList names;
    const QString sql = fb::toPositional(q->commandText(), &names);
    fb::Statement st(tr);
    if (!st.prepare(sql, &e)) {
        *error = e.message;
        return false;
    }
    const bool returnsRows = st.kind() == fb::StatementKind::Select || st.kind() == fb::StatementKind::SelectForUpdate
                             || (st.kind() == fb::StatementKind::ExecProcedure && !st.columns().isEmpty());
    if (!returnsRows) {
        *error = QStringLiteral("O comando não retorna registros.");
        return false;
    }
    QList<QVariant> values;
    for (const QString &n : names) {
        const Param *p = q->params().find(n);
        values << (p ? p->value() : QVariant());
    }
    if (!st.execute(values, &e)) {
        *error = e.message;
        return false;
    }
    QVector<int> map;
    QVector<bool> convert;
    buildFields(st.columns(), &map, &convert);
    const int nf = fieldCount();
    QVector<QVariant> raw;
    double ordinal = 0;
    for (;;) {
        const int rc = st.fetch(raw, &e);
        if (rc < 0) {
            *error = e.message;
            return false;
        }
        if (rc == 0) break;
        auto r = std::make_shared<Record>();
        r->values.resize(nf);
        for (int c = 0; c < raw.size(); ++c) {
            if (convert[c]) {
                bool ok = false;
                r->values[map[c]] = m_fields[size_t(map[c])]->normalized(raw[c], &ok);
            } else {
                r->values[map[c]] = std::move(raw[c]);
            }
        }
        r->ordinal = ordinal++;
        rows.push_back(std::move(r));
    }
    m_nextOrdinal = ordinal;
    if (!ambient && !tr.commit(&e)) {
        *error = e.message;
        return false;
    }
    return true;
}

bool ClientDataSet::open()
{
    if (active()) return true;
    if (m_master) fillMasterParams();
    std::vector<RecordPtr> rows;
    QString err;
    if (!fetch(rows, &err)) {
        // Drop the columns a failed statement may have described.
        if (m_defs.isEmpty()) m_fields.clear();
        else m_fields.resize(size_t(m_defs.size()));
        fail(err);
        return false;
    }
    m_rows = std::move(rows);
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

void ClientDataSet::close()
{
    if (!active()) return;
    m_rows.clear();
    m_deleted.clear();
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

bool ClientDataSet::refresh()
{
    if (!active()) return open();
    if (!checkBrowse()) return false;
    if (changeCount() > 0) {
        fail(QStringLiteral("Existem alterações pendentes: grave ou cancele antes de atualizar os dados."));
        return false;
    }
    const QList<int> keys = keyFieldIndexes();
    QVector<QVariant> keyValues;
    const int oldRecNo = recNo();
    if (m_cur >= 0)
        for (int k : keys) keyValues << m_rows[size_t(m_cur)]->values.value(k);
    if (m_master) fillMasterParams();
    std::vector<RecordPtr> rows;
    QString err;
    if (!fetch(rows, &err)) {
        fail(err);
        return false;
    }
    m_rows = std::move(rows);
    sortRows();
    int target = -1;
    if (!keyValues.isEmpty()) {
        for (size_t i = 0; i < m_rows.size() && target < 0; ++i) {
            bool same = true;
            for (int k = 0; k < keys.size() && same; ++k)
                same = valuesEqual(m_rows[i]->values.value(keys[k]), keyValues[k]);
            if (same) target = int(i);
        }
    }
    if (target < 0 && !m_rows.empty()) target = qBound(0, oldRecNo - 1, int(m_rows.size()) - 1);
    moveTo(target);
    emitChanged();
    emitScroll();
    return true;
}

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
    if (m_disabled) return;
    emit dataSetChanged();
}

void ClientDataSet::enableControls()
{
    if (m_disabled == 0 || --m_disabled > 0) return;
    emit stateChanged(m_state);
    emit dataSetChanged();
    emit scrolled();
}

void ClientDataSet::first()
{
    if (!active() || !checkBrowse()) return;
    const int old = m_cur;
    moveTo(0);
    m_bof = true;
    if (old != m_cur) emitScroll();
}

void ClientDataSet::last()
{
    if (!active() || !checkBrowse()) return;
    const int old = m_cur;
    moveTo(int(m_rows.size()) - 1);
    m_eof = true;
    if (old != m_cur) emitScroll();
}

void ClientDataSet::next()
{
    if (!active() || !checkBrowse()) return;
    if (m_cur + 1 >= int(m_rows.size())) {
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

bool ClientDataSet::setRecNo(int recNo)
{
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
    if (row == m_cur && m_state != State::Browse && m_state != State::Inactive) return m_buffer.value(field);
    return m_rows[size_t(row)]->values.value(field);
}

QString ClientDataSet::rowDisplayText(int row, int field) const
{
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
    if (m_state == State::Edit || m_state == State::Insert) return m_buffer.value(field);
    return m_rows[size_t(m_cur)]->values.value(field);
}

QVariant ClientDataSet::currentOldValue(int field) const
{
    if (m_cur < 0 || field < 0) return {};
    const Record &r = *m_rows[size_t(m_cur)];
    if (r.status == UpdateStatus::Modified) return r.original.value(field);
    if (r.status == UpdateStatus::Inserted) return {};
    return cellOf(r.values, field);
}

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

bool ClientDataSet::checkBrowse()
{
    if (m_state == State::Edit || m_state == State::Insert) return post();
    return true;
}

bool ClientDataSet::append()
{
    if (!active()) {
        fail(QStringLiteral("%1: conjunto de dados fechado.").arg(objectName()));
        return false;
    }
    if (!checkBrowse()) return false;
    auto r = std::make_shared<Record>();
    r->values.resize(fieldCount());
    r->status = UpdateStatus::Inserted;
    r->ordinal = m_nextOrdinal++;
    m_rows.push_back(r);
    m_cur = int(m_rows.size()) - 1;
    m_bof = m_eof = false;
    m_buffer = r->values;
    m_bufferModified = false;
    // A detail record starts with its master's link values.
    if (m_master && m_master->dataSet()) {
        ClientDataSet *md = m_master->dataSet();
        for (int i = 0; i < m_masterFields.size(); ++i) {
            Field *mf = md->findField(m_masterFields[i]);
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
    if (m_rows.empty()) return append();
    m_buffer = m_rows[size_t(m_cur)]->values;
    m_buffer.resize(fieldCount());
    m_bufferModified = false;
    setState(State::Edit);
    return true;
}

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
    RecordPtr keep = m_rows[size_t(m_cur)];
    if (m_state == State::Insert) {
        r.values = m_buffer;
        r.status = UpdateStatus::Inserted;
        r.seq = ++m_changeSeq;
    } else {
        bool changed = false;
        for (int i = 0; i < fieldCount() && !changed; ++i)
            changed = !valuesEqual(m_buffer.value(i), cellOf(r.values, i));
        if (changed) {
            if (r.status == UpdateStatus::Unmodified) {
                r.original = r.values;
                r.status = UpdateStatus::Modified;
                r.seq = ++m_changeSeq;
            }
            r.values = m_buffer;
            if (r.status == UpdateStatus::Modified) {
                bool same = true;
                for (int i = 0; i < fieldCount() && same; ++i) same = valuesEqual(cellOf(r.values, i), r.original.value(i));
                if (same) { // edited back to what was read: nothing to apply
                    r.status = UpdateStatus::Unmodified;
                    r.original.clear();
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
            r->original = r->values;
            r->seq = ++m_changeSeq;
        }
        m_deleted.push_back(r);
    }
    m_rows.erase(m_rows.begin() + m_cur);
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

void ClientDataSet::cancelUpdates()
{
    if (!active()) return;
    if (m_state != State::Browse) cancel();
    std::vector<RecordPtr> keep;
    for (auto &r : m_rows) {
        if (r->status == UpdateStatus::Inserted) continue;
        if (r->status == UpdateStatus::Modified) {
            r->values = r->original;
            r->original.clear();
            r->status = UpdateStatus::Unmodified;
        }
        keep.push_back(r);
    }
    for (auto &r : m_deleted) {
        r->values = r->original;
        r->original.clear();
        r->status = UpdateStatus::Unmodified;
        keep.push_back(r);
    }
    m_deleted.clear();
    m_rows = std::move(keep);
    sortRows();
    moveTo(m_cur);
    emitChanged();
    emitScroll();
}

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
        r->values = r->original;
        r->original.clear();
        r->status = UpdateStatus::Unmodified;
        r->seq = 0;
        if (!m_disabled) emit recordChanged();
    }
}

// ---- apply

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

namespace {

struct Generated
{
    QString sql;
    QList<QVariant> params;
    QString error;
};

} // namespace

int ClientDataSet::applyUpdates(int maxErrors)
{
    m_applyErrors.clear();
    if (!active()) return 0;
    // Applying posts the record being edited; if its change then fails the
    // record goes back to that edit, so the user can correct it or cancel
    // (and a cancel leaves nothing pending).
    struct Saved
    {
        RecordPtr rec;
        QVector<QVariant> values, original, buffer;
        UpdateStatus status = UpdateStatus::Unmodified;
        quint64 seq = 0;
        State state = State::Browse;
        bool modified = false;
    } saved;
    const bool editing = m_state == State::Edit || m_state == State::Insert;
    if (editing) {
        const RecordPtr &r = m_rows[size_t(m_cur)];
        saved = {r, r->values, r->original, m_buffer, r->status, r->seq, m_state, m_bufferModified};
    }
    if (!checkBrowse()) return 1;
    const int failures = applyLog(maxErrors);
    if (editing && failures > 0 && saved.rec->status != UpdateStatus::Unmodified) {
        const auto it = std::find(m_rows.begin(), m_rows.end(), saved.rec);
        if (it != m_rows.end()) {
            Record &r = **it;
            r.values = saved.values;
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
        return quoted(!f.m_origin.isEmpty() && m_provider->checkOrigin() ? f.m_origin : f.name());
    };
    const bool keyOnly = m_provider->updateMode() == UpdateMode::WhereKeyOnly;
    QList<int> matchFields;
    for (int i : writable) {
        const FieldDef &d = m_fields[size_t(i)]->def();
        if (keyOnly ? d.inKey : (d.inWhere && d.type != FieldType::Memo && d.type != FieldType::Blob))
            matchFields << i;
    }
    QList<int> keys;
    for (int i : writable)
        if (m_fields[size_t(i)]->def().inKey) keys << i;

    auto whereFor = [&](const QList<int> &fields, const QVector<QVariant> &vals, QList<QVariant> *params) {
        QStringList parts;
        for (int i : fields) {
            const QVariant &v = vals.value(i);
            const FieldType t = m_fields[size_t(i)]->type();
            if (v.isNull()) {
                parts << column(i) + QStringLiteral(" IS NULL");
            } else if (t == FieldType::DateTime || t == FieldType::Time) {
                // The server keeps tenths of a millisecond that a QTime
                // cannot hold: match the whole millisecond read.
                const QVariant upper = t == FieldType::DateTime ? QVariant(v.toDateTime().addMSecs(1))
                                                                : QVariant(v.toTime().addMSecs(1));
                if (t == FieldType::Time && upper.toTime() < v.toTime()) {
                    parts << column(i) + QStringLiteral(" >= ?");
                    *params << v;
                } else {
                    parts << QStringLiteral("(%1 >= ? AND %1 < ?)").arg(column(i));
                    *params << v << upper;
                }
            } else {
                parts << column(i) + QStringLiteral(" = ?");
                *params << v;
            }
        }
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
    auto runOn = [&](const QString &sql) {
        fb::Statement st(tr);
        return st.prepare(sql, &e) && st.execute({}, &e);
    };
    if (ambient) {
        if (!runOn(QStringLiteral("SAVEPOINT TRAMEL_APPLY"))) return failAll(e.message);
    } else if (!tr.start(false, &e)) {
        return failAll(e.message);
    }

    int failures = 0;
    std::vector<bool> ok(changes.size(), false);
    std::vector<QVector<QVariant>> reread(changes.size());
    const QString tq = quoted(table);
    for (size_t c = 0; c < changes.size(); ++c) {
        const Change &ch = changes[c];
        Generated g;
        if (ch.kind == Ins) {
            QStringList cols, marks;
            for (int i : writable) {
                if (cellOf(ch.rec->values, i).isNull()) continue;
                cols << column(i);
                marks << QStringLiteral("?");
                g.params << cellOf(ch.rec->values, i);
            }
            g.sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(tq)
                                   : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tq, cols.join(u','), marks.join(u','));
        } else {
            if (matchFields.isEmpty()) {
                g.error = keyOnly ? QStringLiteral("Nenhum campo chave definido para %1.").arg(table)
                                  : QStringLiteral("Nenhum campo para localizar o registro em %1.").arg(table);
            } else if (ch.kind == Upd) {
                QStringList sets;
                for (int i : writable) {
                    if (valuesEqual(cellOf(ch.rec->values, i), ch.rec->original.value(i))) continue;
                    sets << column(i) + QStringLiteral(" = ?");
                    g.params << cellOf(ch.rec->values, i);
                }
                if (sets.isEmpty()) { // only joined columns changed: nothing to write
                    ok[c] = true;
                    continue;
                }
                const QString where = whereFor(matchFields, ch.rec->original, &g.params);
                g.sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(tq, sets.join(QStringLiteral(", ")), where);
            } else {
                const QString where = whereFor(matchFields, ch.rec->original, &g.params);
                g.sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(tq, where);
            }
        }
        if (g.error.isEmpty()) {
            fb::Statement st(tr);
            if (!st.prepare(g.sql, &e) || !st.execute(g.params, &e)) {
                g.error = e.message;
            } else {
                const qint64 n = st.rowsAffected();
                if (n == 0)
                    g.error = QStringLiteral("Registro não encontrado ou alterado por outro usuário.");
                else if (n > 1)
                    g.error = QStringLiteral("Mais de um registro encontrado para a alteração.");
            }
        }
        if (g.error.isEmpty() && ch.kind != Del) {
            // Read back what the server stored (defaults, triggers, rounding).
            const QList<int> &by = keys.isEmpty() ? matchFields : keys;
            QList<QVariant> params;
            const QString where = by.isEmpty() ? QString() : whereFor(by, ch.rec->values, &params);
            if (!where.isEmpty()) {
                QStringList cols;
                for (int i : writable) cols << column(i);
                fb::Statement st(tr);
                QVector<QVariant> row, extra;
                if (st.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(cols.join(u','), tq, where), &e)
                    && st.execute(params, &e) && st.fetch(row, &e) == 1 && st.fetch(extra, &e) == 0) {
                    QVector<QVariant> vals = ch.rec->values;
                    for (int k = 0; k < writable.size(); ++k) {
                        bool conv = false;
                        vals[writable[k]] = m_fields[size_t(writable[k])]->normalized(row[k], &conv);
                    }
                    reread[c] = vals;
                }
            }
        }
        if (!g.error.isEmpty()) {
            ++failures;
            m_applyErrors << g.error;
            if (maxErrors >= 0 && failures > maxErrors) break;
        } else {
            ok[c] = true;
        }
    }
    if (maxErrors >= 0 && failures > maxErrors) {
        if (ambient) runOn(QStringLiteral("ROLLBACK TO SAVEPOINT TRAMEL_APPLY"));
        else tr.rollback();
        m_lastError = m_applyErrors.value(0);
        return failures;
    }
    if (ambient) {
        runOn(QStringLiteral("RELEASE SAVEPOINT TRAMEL_APPLY ONLY"));
    } else if (!tr.commit(&e)) {
        return failAll(e.message);
    }

    // Committed: the written changes leave the log.
    for (size_t c = 0; c < changes.size(); ++c) {
        if (!ok[c]) continue;
        Record &r = *changes[c].rec;
        if (changes[c].kind == Del) {
            m_deleted.erase(std::remove(m_deleted.begin(), m_deleted.end(), changes[c].rec), m_deleted.end());
            continue;
        }
        if (!reread[c].isEmpty()) r.values = reread[c];
        r.original.clear();
        r.status = UpdateStatus::Unmodified;
        r.seq = 0;
    }
    RecordPtr current = m_cur >= 0 ? m_rows[size_t(m_cur)] : nullptr;
    if (!m_indexFields.isEmpty()) {
        // Values read back may move the written rows within the sort order.
        int written = 0;
        for (size_t c = 0; c < changes.size(); ++c) written += ok[c] && changes[c].kind != Del;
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
    RecordPtr current = m_cur >= 0 ? m_rows[size_t(m_cur)] : nullptr;
    sortRows();
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i] == current) { m_cur = int(i); break; }
    emitChanged();
    emitScroll();
}

int ClientDataSet::compareRecords(const Record &a, const Record &b) const
{
    for (int f : m_indexFields) {
        const int c = compareValues(cellOf(a.values, f), cellOf(b.values, f), m_fields[size_t(f)]->type());
        if (c) return c;
    }
    return 0;
}

int ClientDataSet::reposition(const RecordPtr &rec)
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), rec);
    if (it == m_rows.end()) return m_cur;
    m_rows.erase(it);
    const auto pos = std::partition_point(m_rows.begin(), m_rows.end(), [&](const RecordPtr &x) {
        const int c = compareRecords(*x, *rec);
        return c < 0 || (c == 0 && x->ordinal < rec->ordinal);
    });
    const auto at = m_rows.insert(pos, rec);
    return int(at - m_rows.begin());
}

void ClientDataSet::sortRows()
{
    m_indexFields.clear();
    for (const QString &n : m_indexNames)
        if (Field *f = findField(n)) m_indexFields << f->index();
    auto byOrdinal = [](const RecordPtr &a, const RecordPtr &b) { return a->ordinal < b->ordinal; };
    if (m_indexFields.isEmpty()) {
        if (!std::is_sorted(m_rows.begin(), m_rows.end(), byOrdinal))
            std::stable_sort(m_rows.begin(), m_rows.end(), byOrdinal);
        return;
    }
    // Texts are compared through their case-folded form, computed once.
    const size_t n = m_rows.size();
    const int nk = int(m_indexFields.size());
    std::vector<QString> folded(n * size_t(nk));
    for (int k = 0; k < nk; ++k) {
        const int f = m_indexFields[k];
        if (!isTextType(m_fields[size_t(f)]->type())) continue;
        for (size_t i = 0; i < n; ++i) {
            const QVariant &v = cellOf(m_rows[i]->values, f);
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
                const QVariant &va = cellOf(m_rows[a]->values, f), &vb = cellOf(m_rows[b]->values, f);
                if (va.isNull() || vb.isNull()) c = compareValues(va, vb, t);
                else c = folded[a * size_t(nk) + size_t(k)].compare(folded[b * size_t(nk) + size_t(k)]);
            } else {
                c = compareValues(cellOf(m_rows[a]->values, f), cellOf(m_rows[b]->values, f), t);
            }
            if (c) return c < 0;
        }
        return m_rows[a]->ordinal < m_rows[b]->ordinal;
    });
    std::vector<RecordPtr> sorted;
    sorted.reserve(n);
    for (size_t i : order) sorted.push_back(std::move(m_rows[i]));
    m_rows = std::move(sorted);
}

bool ClientDataSet::locate(const QString &fields, const QVariantList &values, LocateOptions opt)
{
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
            const QVariant &v = cellOf(r.values, idx[k]);
            const FieldType t = m_fields[size_t(idx[k])]->type();
            if (isTextType(t)) {
                QString scratch;
                const QStringView s = textOf(v, scratch);
                const QString key = keys[k].toString();
                if (opt.partialKey ? !s.startsWith(key, cs) : s.compare(key, cs) != 0) return false;
            } else if (!valuesEqual(v, keys[k])) {
                return false;
            }
        }
        return true;
    };
    int found = -1;
    if (idx.size() == 1 && !m_indexFields.isEmpty() && m_indexFields.first() == idx.first()) {
        // The first sort field: binary search for the block of candidates.
        const int f = idx.first();
        const FieldType t = m_fields[size_t(f)]->type();
        const bool text = isTextType(t);
        const QString key = keys.first().toString();
        auto cmp = [&](const RecordPtr &r) {
            const QVariant &v = cellOf(r->values, f);
            if (text) {
                QString scratch;
                const QStringView s = textOf(v, scratch);
                return s.left(opt.partialKey ? key.size() : s.size()).compare(key, Qt::CaseInsensitive);
            }
            return compareValues(v, keys.first(), t);
        };
        auto it = std::partition_point(m_rows.begin(), m_rows.end(), [&](const RecordPtr &r) { return cmp(r) < 0; });
        for (; it != m_rows.end() && cmp(*it) == 0; ++it) {
            if (matches(**it)) {
                found = int(it - m_rows.begin());
                break;
            }
        }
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

// ---- master / detail

void ClientDataSet::setMasterSource(DataSource *master, const QStringList &masterFields, const QStringList &detailParams)
{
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
    QString err;
    if (!fetch(rows, &err)) {
        fail(err);
        return;
    }
    m_rows = std::move(rows);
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
        for (int k : keyFieldIndexes()) s.keyValues << m_rows[size_t(m_cur)]->values.value(k);
    return s;
}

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
    if (!s.keyValues.isEmpty() && s.keyValues.size() == keys.size()) {
        for (size_t i = 0; i < m_rows.size(); ++i) {
            bool same = true;
            for (int k = 0; k < keys.size() && same; ++k) same = valuesEqual(m_rows[i]->values.value(keys[k]), s.keyValues[k]);
            if (same) {
                m_cur = int(i);
                m_bof = m_eof = false;
                emitScroll();
                return true;
            }
        }
    }
    if (s.recNo > 0) setRecNo(qMin(s.recNo, recordCount()));
    return true;
}

} // namespace tramel::dataset
