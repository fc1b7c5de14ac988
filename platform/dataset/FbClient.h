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

#include <memory>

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
};

enum class StatementKind { Select, SelectForUpdate, Insert, Update, Delete, ExecProcedure, Ddl, Other };

// The attachment handle behind a QIBASE connection (opened if needed).
// Returns false with a message when the connection is unknown or fails.
bool attachment(const QString &connectionName, unsigned int *handle, Error *err);

class Transaction
{
public:
    explicit Transaction(unsigned int db) : m_db(db) {}
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    // Read committed, record versions, waits on locks (up to lockTimeout s).
    bool start(bool readOnly, Error *err);
    bool commit(Error *err);
    void rollback();
    bool active() const { return m_tr != 0; }
    unsigned int db() const { return m_db; }
    unsigned int *handle() { return &m_tr; }

private:
    unsigned int m_db;
    unsigned int m_tr = 0;
};

class Statement
{
public:
    explicit Statement(Transaction &tr);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool prepare(const QString &sql, Error *err);
    StatementKind kind() const { return m_kind; }
    int paramCount() const;
    const QList<Column> &columns() const { return m_columns; }
    // Binds the values in order and executes; for EXECUTE PROCEDURE with
    // outputs the single output row is available through fetch().
    bool execute(const QList<QVariant> &params, Error *err);
    // 1 = a row was read into `row`, 0 = no more rows, -1 = error.
    int fetch(QVector<QVariant> &row, Error *err);
    // Rows inserted + updated + deleted by the last execute.
    qint64 rowsAffected();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    Transaction &m_tr;
    StatementKind m_kind = StatementKind::Other;
    QList<Column> m_columns;
};

// Converts ":NAME" placeholders (outside quotes and comments) into '?' and
// lists the names in order of appearance (a name may repeat).
QString toPositional(const QString &sql, QStringList *names);

// Creates an empty database file (embedded engine), UTF8, dialect 3;
// without forced writes the engine leaves flushing to the OS (test files).
bool createDatabase(const QString &path, const QString &user, const QString &password, bool forcedWrites, Error *err);

} // namespace tramel::dataset::fb
