#pragma once
// Firebird connections for the dataset layer.

#include <QSqlDatabase>
#include <QString>

namespace tramel::dataset {

// Adds (does not open) a QIBASE connection: UTF8 character set; statements
// of the dataset layer run in dialect 3, read committed, waiting on locks.
// `database` is "host:path" for a server or a bare path for the embedded engine.
QSqlDatabase addFirebirdConnection(const QString &connectionName, const QString &database,
                                   const QString &user, const QString &password);

// Creates an empty UTF8 database file (embedded engine or "host:path").
// forcedWrites=false (scratch and test databases) skips the engine's
// synchronous page writes, which are very slow on some disks.
bool createFirebirdDatabase(const QString &database, const QString &user, const QString &password,
                            QString *error = nullptr, bool forcedWrites = true);

// The text a window shows for a failed save: `padrao`, unless one of
// `erros` (a dataset's applyErrors(), a service's error) is the lost
// connection, which is said as such: the save may or may not have reached
// the server. The connection is reopened by the next operation.
QString mensagemDeFalha(const QStringList &erros, const QString &padrao);

// Runs one statement outside any dataset (DDL in tests and set-up scripts),
// committed at once. Values are never spliced: use a dataset with params.
bool executeSql(const QString &connectionName, const QString &sql, QString *error = nullptr);

} // namespace tramel::dataset
