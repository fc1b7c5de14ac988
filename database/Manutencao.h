#pragma once
// Copies, restores and upgrades of a database, and the preparation of a
// Firebird server for the shop: what `tramel-admin` does.
//
// Copies are Firebird's own: gbak runs as a child process with the user
// and password in its environment (ISC_USER / ISC_PASSWORD), never on its
// command line. An upgrade takes a copy first; when a script fails the copy
// is restored over the database, so it is left as it was before.

#include <QList>
#include <QString>

#include "database/Database.h"

namespace tramel::db {

// gbak -b: `params.database` into the copy file `backupFile` (must not exist).
bool backupDatabase(const ConnectionParams &params, const QString &backupFile, QString *error);

// gbak -c (or -rep with `replace`): the copy `backupFile` into `params.database`.
// A copy of a schema newer than this program is restored but reported so.
bool restoreDatabase(const ConnectionParams &params, const QString &backupFile, bool replace,
                     QString *error);

struct UpgradeReport {
    int fromVersion = 0;
    int toVersion = 0;
    int applied = 0;
    QString backupFile;      // empty when nothing had to be applied
    bool restored = false;   // a script failed and the copy was put back
};

// The default name of the copy taken before an upgrade: beside a local
// database, in the current folder for a server's; with the schema version
// and the UTC time, e.g. "lojavel-v19-20240131-120000.fbk".
QString defaultBackupName(const QString &database, int version);

// Brings the database up to `scripts` (the compiled-in ones when empty)
// with a copy first. Refuses a database newer than the program. On a
// failing script the copy is restored over the database.
bool upgradeWithBackup(const ConnectionParams &params, const QString &backupFile, UpgradeReport *report,
                       QString *error, const QList<SchemaScript> &scripts = {});

// The Firebird server at `host` (with `port` when not 0): its version, read
// through its service manager with the given administrator (SYSDBA)
// credentials; empty with *error when it does not answer.
QString serverVersion(const QString &host, int port, const QString &adminUser, const QString &adminPassword,
                      QString *error);

// Creates (or, when it exists, gives a new password to) a user of the
// server's security database through the service manager.
bool createOrResetUser(const QString &host, int port, const QString &adminUser, const QString &adminPassword,
                       const QString &user, const QString &password, QString *error);

// Gives (or takes back) a user's right to create databases, through an
// administrator's connection to the server's security database.
bool grantCreateDatabase(const ConnectionParams &securityDatabase, const QString &user, bool grant,
                         QString *error);

// A random password from the system's cryptographic source.
QString randomPassword(int length = 20);

// "host:/path" or "host/port:/path".
QString serverConnectionString(const QString &host, int port, const QString &path);

} // namespace tramel::db
