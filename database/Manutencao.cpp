/*
 * Runs the administrative work on a database and on a Firebird server. Copies and restores go
 * through the external gbak program, which runGbak starts with the credentials in its environment.
 * upgradeWithBackup reads the schema version, takes a copy, applies the scripts and restores the
 * copy when they fail. User set-up talks to the server's service manager through the Service
 * class, which owns one attached handle, builds parameter blocks with addShortItem and
 * addWordItem, and detaches when destroyed. Each function that opens a connection uses a fresh
 * unique connection name and removes it once its QSqlDatabase copies are gone.
 */
#include "database/Manutencao.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUuid>

#include <ibase.h>

#include "database/FbStatus.h"

namespace tramel::db {

// Looks on PATH first, then in one fixed install folder. An empty result means neither has gbak,
// and runGbak turns that into an error.
static QString gbakPath()
{
    QString p = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    if (p.isEmpty())
        p = QStandardPaths::findExecutable(QStringLiteral("gbak"),
                                           {QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/bin")});
    return p;
}

// Runs gbak with the credentials in its environment. Its output is kept
// for the error text only.
static bool runGbak(const ConnectionParams &params, const QStringList &args, QString *error)
{
    const QString gbak = gbakPath();
    if (gbak.isEmpty()) {
        if (error)
            *error = QStringLiteral("O programa gbak do Firebird não foi encontrado (pacote firebird3.0-utils).");
        return false;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no user given, gbak runs as SYSDBA. The password is passed as it is, even when empty.
    env.insert(QStringLiteral("ISC_USER"), params.user.isEmpty() ? QStringLiteral("SYSDBA") : params.user);
    env.insert(QStringLiteral("ISC_PASSWORD"), params.password);
    p.setProcessEnvironment(env);
    // Merging the channels puts gbak's messages and its normal output into one stream, so the
    // readAll below gets both for the error text.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(gbak, args);
    if (!p.waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("O programa gbak não pôde ser iniciado.");
        return false;
    }
    // gbak is given no input, and closing its stdin gives it end of file at once.
    p.closeWriteChannel();
    // A copy of a big database takes long: no limit but gbak's own end.
    p.waitForFinished(-1);
    // A crash counts as a failure as well as a non-zero exit code. In both cases the error is
    // whatever gbak printed.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(p.readAll()).trimmed();
        return false;
    }
    return true;
}

// An existing target file is refused before gbak starts, so an earlier copy is never overwritten.
// gbak gets -b, then the connection string, then the file.
bool backupDatabase(const ConnectionParams &params, const QString &backupFile, QString *error)
{
    if (QFileInfo::exists(backupFile)) {
        if (error)
            *error = QStringLiteral("O arquivo de cópia %1 já existe.").arg(backupFile);
        return false;
    }
    return runGbak(params, {QStringLiteral("-b"), params.database, backupFile}, error);
}

bool restoreDatabase(const ConnectionParams &params, const QString &backupFile, bool replace, QString *error)
{
    if (!QFileInfo(backupFile).isFile()) {
        if (error)
            *error = QStringLiteral("O arquivo de cópia %1 não existe.").arg(backupFile);
        return false;
    }
    // With -c gbak creates the database and fails when it exists; with -rep it replaces it. The
    // copy file comes first and the target second, the reverse of a backup.
    if (!runGbak(params, {replace ? QStringLiteral("-rep") : QStringLiteral("-c"), backupFile, params.database},
                 error))
        return false;
    // Told at once: an older program cannot use what it has just restored.
    const QString name = QStringLiteral("tramel-restore-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The version stays 0 when the restored database cannot be opened, and then the check below
    // passes.
    int version = 0;
    {
        // The inner block ends the QSqlDatabase copy before removeDatabase, which Qt needs so that
        // the connection is not removed while still in use.
        QSqlDatabase db = openConnectionAnyVersion(params, name, error);
        if (db.isValid()) {
            version = schemaVersion(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (version > latestSchemaVersion()) {
        if (error)
            *error = newerSchemaMessage(version);
        return false;
    }
    return true;
}

QString defaultBackupName(const QString &database, int version)
{
    QString path = database;
    // For a server string, everything after the first ':' is the path on the server. For example
    // "srv/3051:/dados/loja.fdb" gives "/dados/loja.fdb", whose base name "loja" starts the copy's
    // name.
    if (isRemote(database))
        path = path.mid(path.indexOf(QLatin1Char(':')) + 1);
    const QFileInfo fi(path);
    const QString name = QStringLiteral("%1-v%2-%3.fbk")
                             .arg(fi.completeBaseName())
                             .arg(version)
                             .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // A server's copy goes in the client's current folder; a local database's copy goes beside the
    // database file.
    return isRemote(database) ? QDir::current().filePath(name) : fi.absoluteDir().filePath(name);
}

bool upgradeWithBackup(const ConnectionParams &params, const QString &backupFile, UpgradeReport *report,
                       QString *error, const QList<SchemaScript> &givenScripts)
{
    const QList<SchemaScript> scripts = givenScripts.isEmpty() ? schemaScripts() : givenScripts;
    // The scripts are in number order, so the last one's number is the target version; an empty
    // series gives 0.
    const int latest = scripts.isEmpty() ? 0 : scripts.last().number;
    UpgradeReport r;
    // One name serves both connections below, and each is removed before the next open.
    const QString name = QStringLiteral("tramel-upgrade-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool opened = false;
    {
        QSqlDatabase db = openConnectionAnyVersion(params, name, error);
        if (db.isValid()) {
            opened = true;
            r.fromVersion = schemaVersion(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    r.toVersion = r.fromVersion;
    // The report is written at each step, so a caller sees how far it got even on an early return.
    if (report)
        *report = r;
    // Here *error already holds the text from openConnectionAnyVersion.
    if (!opened)
        return false;
    if (r.fromVersion > latest) {
        if (error)
            *error = newerSchemaMessage(r.fromVersion);
        return false;
    }
    if (r.fromVersion == latest)
        return true;   // nothing to apply, no copy needed

    // With no file given, the name comes from defaultBackupName with the starting version, e.g.
    // version 19 gives "…-v19-….fbk".
    r.backupFile = backupFile.isEmpty() ? defaultBackupName(params.database, r.fromVersion) : backupFile;
    if (report)
        *report = r;
    QString e;
    // A failed copy stops before any script runs, so the database is unchanged.
    if (!backupDatabase(params, r.backupFile, &e)) {
        if (error)
            *error = QStringLiteral("A cópia de segurança falhou; o banco não foi alterado.\n") + e;
        return false;
    }
    bool ok = false;
    {
        QSqlDatabase db = openConnectionAnyVersion(params, name, &e);
        if (db.isValid()) {
            ok = upgradeSchemaWith(db, scripts, &e, &r.applied);
            // The version is read even when a script failed, so the report shows how far the
            // scripts got before the restore.
            r.toVersion = schemaVersion(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (ok) {
        if (report)
            *report = r;
        return true;
    }
    // Part of a script may have been committed: the copy is put back whole.
    QString restoreError;
    // The copy replaces the database (-rep). When that works, toVersion and applied go back to the
    // starting state.
    r.restored = restoreDatabase(params, r.backupFile, true, &restoreError);
    r.toVersion = r.restored ? r.fromVersion : r.toVersion;
    r.applied = r.restored ? 0 : r.applied;
    if (report)
        *report = r;
    // e holds the upgrade's error and restoreError the restore's; the second message tells the
    // operator how to restore by hand.
    if (error) {
        *error = r.restored
                     ? QStringLiteral("A atualização falhou e o banco foi restaurado da cópia %1.\n%2")
                           .arg(r.backupFile, e)
                     : QStringLiteral("A atualização falhou e a cópia %1 não pôde ser restaurada (%2); "
                                      "restaure-a com \"tramel-admin restore\" antes de usar o banco.\n%3")
                           .arg(r.backupFile, restoreError, e);
    }
    return false;
}

// ---- service manager ----

static void addShortItem(QByteArray &b, char tag, const QByteArray &value)
{
    // Builds one parameter-block item: the tag, one length byte, then the bytes. It is used for
    // the attach block.
    b.append(tag);
    b.append(char(value.size() & 0xff));
    b.append(value);
}

static void addWordItem(QByteArray &b, char tag, const QByteArray &value)
{
    // The same item with a two-byte length, low byte first. It is used for the user name and
    // password in service actions.
    b.append(tag);
    b.append(char(value.size() & 0xff));
    b.append(char((value.size() >> 8) & 0xff));
    b.append(value);
}

// Holds one service-manager handle. attach must succeed before start or query, and the destructor
// detaches only a handle that attach left set.
class Service {
public:
    ~Service()
    {
        if (m_handle) {
            ISC_STATUS_ARRAY st = {0};
            isc_service_detach(st, &m_handle);
        }
    }
    bool attach(const QString &host, int port, const QString &user, const QString &password, QString *error)
    {
        // Example: host "srv" with port 3051 gives "srv/3051:service_mgr"; port 0 gives
        // "srv:service_mgr".
        const QString name = port > 0 ? QStringLiteral("%1/%2:service_mgr").arg(host).arg(port)
                                      : QStringLiteral("%1:service_mgr").arg(host);
        QByteArray spb;
        // The block starts with the version tag and the current version, followed by the user name
        // and password items.
        spb.append(char(isc_spb_version));
        spb.append(char(isc_spb_current_version));
        addShortItem(spb, isc_spb_user_name, user.toUtf8());
        addShortItem(spb, isc_spb_password, password.toUtf8());
        const QByteArray n = name.toUtf8();
        ISC_STATUS_ARRAY st = {0};
        if (isc_service_attach(st, 0, n.constData(), &m_handle, short(spb.size()), spb.constData())) {
            if (error)
                *error = statusText(st);
            // The handle is reset so that the destructor never detaches after a failed attach.
            m_handle = 0;
            return false;
        }
        return true;
    }
    bool start(const QByteArray &request, QString *error)
    {
        ISC_STATUS_ARRAY st = {0};
        if (isc_service_start(st, &m_handle, nullptr, short(request.size()), request.constData())) {
            if (error)
                *error = statusText(st);
            return false;
        }
        // Waits for the action's end; its errors come back here.
        const char ask[] = {isc_info_svc_line};
        char buf[1024];
        // Each query returns one line of the action's output, tagged isc_info_svc_line and
        // preceded by a two-byte length. An empty line, or any other reply tag, means the action
        // has ended.
        for (;;) {
            if (isc_service_query(st, &m_handle, nullptr, 0, nullptr, sizeof ask, ask, sizeof buf, buf)) {
                if (error)
                    *error = statusText(st);
                return false;
            }
            if (buf[0] != isc_info_svc_line)
                return true;
            // isc_vax_integer reads the two length bytes low byte first, as the service manager
            // sends them.
            const int len = int(isc_vax_integer(buf + 1, 2));
            if (len == 0)
                return true;
        }
    }
    QString query(char item, QString *error)
    {
        const char ask[] = {item};
        char buf[512] = {0};
        ISC_STATUS_ARRAY st = {0};
        if (isc_service_query(st, &m_handle, nullptr, 0, nullptr, sizeof ask, ask, sizeof buf, buf)) {
            if (error)
                *error = statusText(st);
            return QString();
        }
        // The reply is the item tag, a two-byte length and the text. Another tag gives an empty
        // string without setting *error.
        if (buf[0] != item)
            return QString();
        const int len = int(isc_vax_integer(buf + 1, 2));
        // The length is capped to what fits after the 3-byte header.
        return QString::fromUtf8(buf + 3, qMin(len, int(sizeof buf) - 3));
    }

private:
    isc_svc_handle m_handle = 0;
};

QString serverVersion(const QString &host, int port, const QString &adminUser, const QString &adminPassword,
                      QString *error)
{
    Service s;
    if (!s.attach(host, port, adminUser, adminPassword, error))
        return QString();
    return s.query(isc_info_svc_server_version, error);
}

bool createOrResetUser(const QString &host, int port, const QString &adminUser, const QString &adminPassword,
                       const QString &user, const QString &password, QString *error)
{
    Service s;
    if (!s.attach(host, port, adminUser, adminPassword, error))
        return false;
    // Both actions send the same user name and password; only the leading action byte differs.
    auto request = [&](char action) {
        QByteArray r;
        r.append(action);
        addWordItem(r, isc_spb_sec_username, user.toUtf8());
        addWordItem(r, isc_spb_sec_password, password.toUtf8());
        return r;
    };
    QString e;
    // Adding fails when the user already exists, and e keeps that text for the report below.
    if (s.start(request(isc_action_svc_add_user), &e))
        return true;
    // The user of an earlier set-up: it gets the new password.
    Service again;
    if (again.attach(host, port, adminUser, adminPassword, error)
        && again.start(request(isc_action_svc_modify_user), error))
        return true;
    // When the modify also fails, both texts are reported, the add's first.
    if (error)
        *error = e + QLatin1Char('\n') + *error;
    return false;
}

bool grantCreateDatabase(const ConnectionParams &securityDatabase, const QString &user, bool grant,
                         QString *error)
{
    // A user name cannot be a parameter of GRANT: it is quoted as an
    // identifier, which keeps it one name whatever it holds.
    QString ident = user;
    // Doubling the embedded quotes keeps the name a single identifier, e.g. a"b becomes "a""b".
    ident.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    ident = QLatin1Char('"') + ident + QLatin1Char('"');
    const QString sql = grant ? QStringLiteral("GRANT CREATE DATABASE TO USER %1").arg(ident)
                              : QStringLiteral("REVOKE CREATE DATABASE FROM USER %1").arg(ident);
    const QString name = QStringLiteral("tramel-sec-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = openConnectionAnyVersion(securityDatabase, name, error);
        if (db.isValid()) {
            // execStatement commits the GRANT or REVOKE itself; the connection is then closed and
            // removed.
            ok = execStatement(db, sql, error);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QString randomPassword(int length)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    // sizeof counts the terminating NUL, so n is the number of letters only, and bounded(n) picks
    // an index from 0 to n-1.
    const int n = int(sizeof alphabet) - 1;
    QString out;
    auto *rng = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[rng->bounded(n)]);
    return out;
}

QString serverConnectionString(const QString &host, int port, const QString &path)
{
    // Example: ("srv", 3051, "/d/x.fdb") gives "srv/3051:/d/x.fdb"; with port 0 it gives
    // "srv:/d/x.fdb".
    return port > 0 ? QStringLiteral("%1/%2:%3").arg(host).arg(port).arg(path)
                    : QStringLiteral("%1:%2").arg(host, path);
}

} // namespace tramel::db
