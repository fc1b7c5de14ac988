#pragma once
// Dataset chains: SqlQuery (q) -> Provider (dsp) -> ClientDataSet (cds) -> DataSource (ds).
//
// The client dataset holds all rows of its select in memory with a cursor, an
// edit buffer and a log of pending inserts, updates and deletes (each with the
// row's original values). applyUpdates() turns the log into INSERT/UPDATE/
// DELETE statements on the provider's table inside one transaction.
//
// Error policy: nothing throws. A select or statement the database rejects is
// shown in the standard error box (tramel::ui::showError), the dataset stays
// as it was, and the call returns false (lastError() keeps the text). Apply
// errors are never shown: applyUpdates() returns how many rows failed and
// applyErrors() lists the texts. Windows can therefore "call open and carry
// on" and test the result only where they care.
//
// Every read runs in its own read-only read-committed transaction that is
// committed as soon as all rows are fetched; every apply and execute() runs
// in its own write transaction (waits on locks, 30 s timeout) and commits.

#include "platform/dataset/Field.h"
#include "platform/dataset/FieldDef.h"
#include "platform/dataset/Params.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

namespace tramel::dataset {

class DataSource;
class ClientDataSet;
namespace fb { struct Column; class StatementCache; }

// The server-side statement of a chain: command text and parameters on a
// named QSqlDatabase connection (a QIBASE connection, opened by its owner).
class SqlQuery : public QObject
{
    Q_OBJECT
public:
    explicit SqlQuery(const QString &connectionName, QObject *parent = nullptr);
    QString connectionName() const { return m_connection; }
    void setConnectionName(const QString &c) { m_connection = c; }
    QString commandText() const { return m_sql; }
    // Replaces the statement; its :NAME parameters are re-parsed, values of
    // names that remain are kept.
    void setCommandText(const QString &sql);
    Params &params() { return m_params; }
    const Params &params() const { return m_params; }

private:
    QString m_connection;
    QString m_sql;
    Params m_params;
};

enum class UpdateMode {
    WhereAll,     // UPDATE/DELETE match every updatable column's original value
    WhereKeyOnly, // ... match only the key fields (FieldDef::inKey)
};

// Resolves a client dataset's changes into statements on one table.
class Provider : public QObject
{
    Q_OBJECT
public:
    explicit Provider(SqlQuery *query, QObject *parent = nullptr);
    SqlQuery *query() const { return m_query; }
    // The table written; empty = the first table after FROM in the select.
    QString tableName() const { return m_table; }
    void setTableName(const QString &t) { m_table = t.toUpper(); }
    UpdateMode updateMode() const { return m_mode; }
    void setUpdateMode(UpdateMode m) { m_mode = m; }
    // By default a column whose origin (as the server describes it) is
    // another table, a view or an expression is never written, whatever its
    // flags say. A chain reading from a view of its table turns this off and
    // relies on the field flags alone.
    bool checkOrigin() const { return m_checkOrigin; }
    void setCheckOrigin(bool b) { m_checkOrigin = b; }
    // The table that applies write to, for this command text.
    QString resolvedTableName() const;

private:
    SqlQuery *m_query;
    QString m_table;
    UpdateMode m_mode = UpdateMode::WhereAll;
    bool m_checkOrigin = true;
};

struct LocateOptions
{
    bool caseInsensitive = false;
    bool partialKey = false; // text fields match by prefix
};

// What saveState() keeps: statement, parameters, sort and position.
struct DataSetState
{
    QString commandText;
    QList<QPair<QString, QVariant>> params;
    QString indexFieldNames;
    bool active = false;
    QVector<QVariant> keyValues; // key of the current record (when keys are declared)
    int recNo = 0;
};

class ClientDataSet : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    explicit ClientDataSet(QObject *parent = nullptr);
    ~ClientDataSet() override;

    void setProvider(Provider *p) { m_provider = p; }
    Provider *provider() const { return m_provider; }

    // Persistent field definitions: they survive close/open and command text
    // replacement. Without them the fields follow each select's columns.
    void setFieldDefs(const FieldDefs &defs);
    FieldDefs fieldDefs() const;

    // --- statement ---
    QString commandText() const;
    void setCommandText(const QString &sql); // dataset should be closed first
    Params &params();
    Param &paramByName(const QString &name);

    // --- open / close ---
    bool open();      // select with current params, cursor on the first row
    // Rows read at a time: -1 (the default) reads every row on open. With
    // N > 0 an unsorted dataset reads N rows on open and the rest on demand:
    // next() past the last row read, a grid scrolled to its end, fetchMore()
    // and fetchAll() read on; last(), locate(), sorting, append() and
    // insert() read everything first. recordCount() counts the rows read.
    // The select's read-only transaction stays open until its last row is
    // read or the dataset is closed or re-read.
    void setPacketRecords(int n) { m_packetRecords = n; }
    int packetRecords() const { return m_packetRecords; }
    bool moreToFetch() const;
    // The select runs in a read-only snapshot instead of read committed, so
    // it sees one committed state even when another seat commits while it
    // runs (sums over rows that a commit moves between tables or versions).
    void setConsistentRead(bool on) { m_consistentRead = on; }
    bool consistentRead() const { return m_consistentRead; }
    int fetchMore(); // reads the next packet; the number of rows read
    void fetchAll();
    void close();     // drops rows and pending changes
    bool active() const { return m_state != State::Inactive; }
    void setActive(bool a) { a ? (void)open() : close(); }
    // Re-reads the rows keeping the cursor on the same key (or position);
    // refused (false, message) while changes are pending.
    bool refresh();
    // Runs a non-select (or EXECUTE PROCEDURE) with the current params and
    // commits. Outputs of a procedure become params named after them.
    bool execute();
    qint64 rowsAffected() const { return m_rowsAffected; }
    QString lastError() const { return m_lastError; }
    // Whether a refused select or statement is shown in the error box (the
    // default); a caller that handles the refusal itself turns it off.
    void setShowErrors(bool show) { m_showErrors = show; }
    bool showErrors() const { return m_showErrors; }

    State state() const { return m_state; }

    // --- fields ---
    int fieldCount() const { return int(m_fields.size()); }
    // By position in the select (an invalid Field when out of range).
    Field &field(int i) { return i >= 0 && i < fieldCount() ? *m_fields[size_t(i)] : m_invalidField; }
    Field *findField(const QString &name);
    // An unknown name is reported in the error box; an invalid Field is returned.
    Field &fieldByName(const QString &name);
    QStringList fieldNames() const;

    // --- navigation ---
    void first();
    void prior();
    void next();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return m_rows.empty(); }
    int recordCount() const { return int(m_rows.size()); }
    int recNo() const { return m_cur + 1; } // 1-based, 0 when empty
    bool setRecNo(int recNo);
    // Grid access without moving the cursor: value of row (0-based, current order).
    QVariant rowValue(int row, int field) const;
    QString rowDisplayText(int row, int field) const;

    // "disableControls": while disabled no signals are sent and
    // details do not follow; enableControls() sends one dataSetChanged.
    void disableControls() { ++m_disabled; }
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // --- editing ---
    bool append();
    bool insert();   // new record before the current one
    bool edit();     // on an empty dataset starts an insert
    bool post();     // false (message) when a required field is empty
    void cancel();
    bool del();      // delete the current record
    bool modified() const { return m_state != State::Browse && m_bufferModified; }
    // Applies pending changes in one transaction (posting the record being
    // edited first). maxErrors 0: the first failure rolls everything back and
    // every change stays pending; -1: all rows are tried, the good ones are
    // committed, failed ones stay. Returns the number of rows that failed.
    // When the posted record's change failed the dataset is back in Insert or
    // Edit on it, as before the call: cancel() then leaves nothing pending.
    int applyUpdates(int maxErrors);
    QStringList applyErrors() const { return m_applyErrors; }
    void cancelUpdates();
    void revertRecord();
    int changeCount() const;
    // Pending change kind of the current record.
    enum class UpdateStatus { Unmodified, Modified, Inserted };
    UpdateStatus updateStatus() const;

    // --- sort and search ---
    // "A;B": in-memory ascending sort (texts ignore case), kept across close
    // and open until set to "".
    void setIndexFieldNames(const QString &names);
    QString indexFieldNames() const { return m_indexNames.join(u';'); }
    // Moves to the first matching record in the current order; the cursor
    // stays put when nothing matches. A prefix search on the first sort
    // field uses binary search.
    bool locate(const QString &fields, const QVariantList &values, LocateOptions opt = {});
    bool locate(const QString &field, const QVariant &value, LocateOptions opt = {})
    {
        return locate(field, QVariantList{value}, opt);
    }

    // --- master / detail ---
    // The detail's params detailParams (default: the same names) take the
    // master's current masterFields values; it re-fetches on each master
    // scroll, open or refresh; appended records get those values too.
    // Unapplied changes of the detail are dropped when its master moves.
    void setMasterSource(DataSource *master, const QStringList &masterFields,
                         const QStringList &detailParams = {});
    DataSource *masterSource() const { return m_master; }

    DataSetState saveState() const;
    bool restoreState(const DataSetState &s);

signals:
    void stateChanged(tramel::dataset::ClientDataSet::State state);
    void scrolled();          // the current record is another one
    void dataSetChanged();    // rows were added, removed, re-read or re-ordered
    void recordChanged();     // the current record's stored values changed
    void fieldChanged(int fieldIndex); // a field of the edit buffer changed
    void activeChanged(bool active);
    // Rows read on demand are added at the end: first..last are new.
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended();

private:
    struct Record;
    struct Cursor;
    struct Store;
    struct LocateIndex;
    using RecordPtr = Record *; // owned by the store
    friend class Field;

    bool fetch(std::unique_ptr<Store> &store, std::vector<RecordPtr> &rows, QString *error,
               std::unique_ptr<Cursor> *rest = nullptr);
    bool readRows(Cursor &cur, Store &s, std::vector<RecordPtr> &rows, int limit, bool *done, double *nextOrdinal,
                  QString *error);
    int fetchRows(int limit);
    void dropCursor();
    bool locateIndex(int field);
    int locateIndexed(const QVariant &key, LocateOptions opt, const std::function<bool(const Record &)> &matches);
    int applyLog(int maxErrors);
    QVariant cell(const Record &r, int field) const;
    QVariant originalCell(const Record &r, int field) const;
    QVector<QVariant> values(const Record &r) const;
    void setValues(Record &r, const QVector<QVariant> &values);
    void clearPending(Record &r);
    void buildFields(const QList<fb::Column> &cols, QVector<int> *map, QVector<bool> *convert);
    QVariant currentValue(int field) const;
    QVariant currentOldValue(int field) const;
    bool setCurrentValue(int field, const QVariant &v);
    bool checkBrowse(); // posts a pending edit
    void setState(State s);
    void emitScroll();
    void emitChanged();
    void sortRows();
    int reposition(RecordPtr rec); // moves one record to its sorted place
    int compareRecords(const Record &a, const Record &b) const;
    void moveTo(int index);
    void fillMasterParams();
    void masterChanged(bool force);
    void fail(const QString &message);
    QList<int> keyFieldIndexes() const;
    int writableFieldCount() const;
    bool isWritable(int field) const;

    QPointer<Provider> m_provider;
    std::vector<std::unique_ptr<Field>> m_fields;
    std::unique_ptr<Store> m_store;      // the rows' values
    FieldDefs m_defs;
    std::vector<RecordPtr> m_rows;       // current order
    std::vector<RecordPtr> m_deleted;    // deleted rows still to apply
    QVector<QVariant> m_buffer;          // edit buffer (Insert/Edit)
    bool m_bufferModified = false;
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Inactive;
    QStringList m_indexNames;
    QList<int> m_indexFields;
    quint32 m_changeSeq = 0;
    quint64 m_rowsGeneration = 0;        // changes whenever rows or their values do
    std::unique_ptr<LocateIndex> m_locateIndex;
    QPair<int, quint64> m_lastScan{-1, 0};
    double m_nextOrdinal = 0;
    int m_disabled = 0;
    bool m_pendingDetailRefresh = false;
    qint64 m_rowsAffected = 0;
    QString m_lastError;
    bool m_showErrors = true;
    QStringList m_applyErrors;
    QPointer<DataSource> m_master;
    QStringList m_masterFields;
    QStringList m_detailParams;
    Field m_invalidField;
    // Statements prepared for this dataset's applies (and its select), kept
    // while it is open.
    std::unique_ptr<fb::StatementCache> m_statements;
    bool m_applyWithoutReturning = false;
    int m_packetRecords = -1;
    bool m_consistentRead = false;
    std::unique_ptr<Cursor> m_cursor; // the select, while rows remain to read
};

// What data-aware controls and detail datasets bind to.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(ClientDataSet *dataSet = nullptr, QObject *parent = nullptr);
    ClientDataSet *dataSet() const { return m_dataSet; }
    void setDataSet(ClientDataSet *ds);

signals:
    void stateChanged(tramel::dataset::ClientDataSet::State state);
    void scrolled();
    void dataSetChanged();
    void recordChanged();
    void fieldChanged(int fieldIndex);
    void activeChanged(bool active);
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended();

private:
    QPointer<ClientDataSet> m_dataSet;
    QList<QMetaObject::Connection> m_links;
};

} // namespace tramel::dataset
