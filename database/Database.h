#pragma once
// Creating, opening and upgrading the program's Firebird databases.
//
// A connection string is either a local file path (opened by the embedded
// engine, no server involved) or "host:/path/file.fdb" / "host/port:/path"
// (a Firebird server). The schema is a numbered series of SQL scripts
// compiled into the program; the database keeps the number of the last
// script applied in TB_VERSAO_SCHEMA.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tramel::db {

struct ConnectionParams {
    QString database;   // connection string, passed to Firebird as is
    QString user;
    QString password;   // never logged or shown
    QString dialect = QStringLiteral("3");
};

// True when the string names a server ("host:/path"); a local path,
// a Windows drive path ("C:\\...") included, is not remote.
bool isRemote(const QString &database);

// Opens a QIBASE connection under `connectionName` (UTF8, dialect 3).
// On failure the connection is removed again and *error gets the driver text.
// A database whose schema is newer than this program's is refused (see
// newerSchemaMessage): an older program never writes to it.
QSqlDatabase openConnection(const ConnectionParams &params, const QString &connectionName,
                            QString *error);
// The same without the schema check, for the administration commands that
// only read the version or take copies.
QSqlDatabase openConnectionAnyVersion(const ConnectionParams &params, const QString &connectionName,
                                      QString *error);

// Why a database of schema `databaseVersion` (newer than this program's)
// is refused, in the operator's words.
QString newerSchemaMessage(int databaseVersion);

// The Firebird client library's version ("WI-V3.0.11.33637 Firebird 3.0").
QString clientVersion();
// The version of the engine serving `db` (server or embedded), e.g. "3.0.11".
QString engineVersion(QSqlDatabase db);

// Creates an empty database file (fails when it exists).
bool createEmptyDatabase(const ConnectionParams &params, QString *error);

// The number of the newest schema script compiled in.
int latestSchemaVersion();
// The version recorded in the database; 0 when it has no version table.
int schemaVersion(QSqlDatabase db);
// One numbered schema script: "019_nfe_codigo_numerico.sql" is number 19.
struct SchemaScript {
    int number = 0;
    QString name;
    QString path;   // a compiled-in resource, or a file
};
// The scripts compiled into the program, in number order.
QList<SchemaScript> schemaScripts();

// Applies every script newer than the database's version, in order, up to
// `upTo` (0: all of them). Refuses a database newer than the program.
bool upgradeSchema(QSqlDatabase db, QString *error, int *applied = nullptr, int upTo = 0);
// The same with a given series of scripts in place of the compiled-in one.
bool upgradeSchemaWith(QSqlDatabase db, const QList<SchemaScript> &scripts, QString *error,
                       int *applied = nullptr, int upTo = 0);

// Fills a freshly upgraded database: reference data, the three fixed
// supplier categories and store 1 with the given trade name.
bool seedNewDatabase(QSqlDatabase db, const QString &storeTradeName, QString *error);

// The whole creation: empty file, schema, seed. Leaves nothing behind on
// failure when the file was created by this call and is local.
bool createDatabase(const ConnectionParams &params, const QString &storeTradeName,
                    QString *error);

// Splits a script into statements: ';' ends a statement, except inside
// quotes and comments; "SET TERM x ;" changes the terminator (procedures).
QStringList splitSqlScript(const QString &script);

// Runs one statement and commits it; false with *error on failure.
bool execStatement(QSqlDatabase db, const QString &sql, QString *error);

} // namespace tramel::db
