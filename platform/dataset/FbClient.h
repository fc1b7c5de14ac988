#pragma once
// Thin layer over the Firebird client API, used by the datasets on the
// attachment that a QIBASE QSqlDatabase already holds. It exists because the
// Qt driver moves scaled NUMERIC values through double on the way in and out;
// here they travel as scaled 64-bit integers (tramel::Decimal) both ways.
// Statements use '?' placeholders; values are converted to the types the
// server describes for each parameter.

#include "platform/dataset/FieldDef.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <QByteArrayView>

#include <functional>
#include <memory>
#include <unordered_map>

namespace tramel::dataset::fb {

struct Error
{
    QString message;
    long gdsCode = 0; // first Firebird error code of the status vector
    int sqlCode = 0;
};

struct Column
{
    QString name;     // the select's column name (alias)
    QString origin;   // column name in its relation ("" for expressions)
    QString relation; // table or view it comes from ("" for expressions)
    FieldType type = FieldType::String;
    int size = 0;     // characters for texts
    int precision = 0;
    int scale = 0;    // decimals of NUMERIC/DECIMAL
    bool octets = false; // CHAR/VARCHAR of raw bytes (read as QByteArray)
};

enum class StatementKind { Select, SelectForUpdate, Insert, Update, Delete, ExecProcedure, Ddl, Other };

// What is shown when the server went away in the middle of the work (it
// replaces the client library's own text in Error::message): a commit may
// or may not have reached the server before.
QString mensagemConexaoPerdida();

// The attachment handle behind a QIBASE connection (opened if needed).
// Returns false with a message when the connection is unknown or fails.
// An attachment whose server went away is dropped and opened anew here, so
// the next operation works as soon as the server is back.
bool attachment(const QString &connectionName, unsigned int *handle, Error *err);

class Transaction
{
public:
    explicit Transaction(unsigned int db) : m_db(db) {}
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    // Read committed, record versions, waits on locks (up to lockTimeout s).
    // A snapshot instead sees one committed state of the whole database from
    // its start: a statement never meets a change committed while it runs.
    bool start(bool readOnly, Error *err, bool snapshot = false);
    bool commit(Error *err);
    void rollback();
    bool active() const { return m_tr != 0; }
    unsigned int db() const { return m_db; }
    unsigned int *handle() { return &m_tr; }

private:
    unsigned int m_db;
    unsigned int m_tr = 0;
};

// A prepared statement belongs to the attachment, not to the transaction it
// was prepared in: setTransaction() lets a later execute run in another one.
class Statement
{
public:
    explicit Statement(Transaction &tr);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void setTransaction(Transaction &tr) { m_tr = &tr; }
    bool prepare(const QString &sql, Error *err);
    StatementKind kind() const { return m_kind; }
    int paramCount() const;
    const QList<Column> &columns() const { return m_columns; }
    // Binds the values in order and executes; for EXECUTE PROCEDURE with
    // outputs the single output row is available through fetch().
    bool execute(const QList<QVariant> &params, Error *err);
    // 1 = a row was read into `row`, 0 = no more rows, -1 = error.
    int fetch(QVector<QVariant> &row, Error *err);

    // The same row by row without building variants: after fetchRaw()
    // returned 1 the accessors read column i of the row in the buffers.
    int fetchRaw(Error *err);
    // Closes an open cursor without reading the rest (its transaction must
    // still be active).
    void closeCursor();
    bool isNull(int i) const;
    qint64 integerAt(int i) const; // SMALLINT/INTEGER/BIGINT, NUMERIC as scaled units, BOOLEAN
    double doubleAt(int i) const;  // FLOAT/DOUBLE PRECISION
    qint64 julianDayAt(int i) const; // DATE/TIMESTAMP
    int msecsAt(int i) const;      // TIME/TIMESTAMP, milliseconds since midnight
    // Text bytes (UTF-8; CHAR without its padding) or the bytes of an OCTETS column.
    QByteArrayView bytesAt(int i) const;
    bool isOctets(int i) const;
    bool blobAt(int i, QByteArray *content, Error *err);
    // The column as a variant (what fetch() gives).
    bool valueAt(int i, QVariant *out, Error *err);
    // Rows inserted + updated + deleted by the last execute.
    qint64 rowsAffected();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    Transaction *m_tr;
    StatementKind m_kind = StatementKind::Other;
    QList<Column> m_columns;
};

// The statements a dataset prepared, by text, for its attachment: each shape
// is prepared once and executed again in later transactions. A transaction
// on another attachment empties the cache.
class StatementCache
{
public:
    Statement *prepared(Transaction &tr, const QString &sql, Error *err);
    // The same under a shorter key that stands for the text, built only
    // when the key is new.
    Statement *prepared(Transaction &tr, const QString &key, const std::function<QString()> &sql, Error *err);
    void clear();

private:
    static constexpr size_t kMaxStatements = 64;
    unsigned int m_db = 0;
    std::unordered_map<QString, std::unique_ptr<Statement>> m_map;
};

// Converts ":NAME" placeholders (outside quotes and comments) into '?' and
// lists the names in order of appearance (a name may repeat).
QString toPositional(const QString &sql, QStringList *names);

// Creates an empty database file (embedded engine), UTF8, dialect 3;
// without forced writes the engine leaves flushing to the OS (test files).
bool createDatabase(const QString &path, const QString &user, const QString &password, bool forcedWrites, Error *err);

} // namespace tramel::dataset::fb
