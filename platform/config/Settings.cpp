/*
 * Works out where the configuration files and the built-in databases live, and which database
 * credentials to fall back on. It draws on environment variables, a test override and the
 * executable's location.
 */
#include "platform/config/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#ifndef TRAMEL_DEFAULT_DB_PASSWORD
#define TRAMEL_DEFAULT_DB_PASSWORD "pinecrest"
#endif

namespace tramel::config {

// This is the test override set by setConfigDir. While it is empty, configDir works the folder out
// again on each call.
static QString g_configDir;

QString defaultDatabasePassword()
{
    // An empty variable counts as unset, so the build-time default applies.
    const QByteArray env = qgetenv("ISC_PASSWORD");
    return env.isEmpty() ? QStringLiteral(TRAMEL_DEFAULT_DB_PASSWORD) : QString::fromLocal8Bit(env);
}

QString defaultDatabaseUser()
{
    const QByteArray env = qgetenv("ISC_USER");
    return env.isEmpty() ? QStringLiteral("sysdba") : QString::fromLocal8Bit(env);
}

QString configDir()
{
    if (!g_configDir.isEmpty())
        return g_configDir;
    const QByteArray env = qgetenv("TRAMEL_CONFIG_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    // Installed by the package, the executable's folder is the system's:
    // each user keeps the files in their own configuration folder, which
    // removing the package leaves in place.
    const QString exeDir = QCoreApplication::applicationDirPath();
    // Only these two exact folders count as installed. Any other location keeps the configuration
    // beside the executable.
    if (exeDir == QLatin1String("/usr/bin") || exeDir == QLatin1String("/usr/local/bin")) {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        return QDir(base.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : base)
            .filePath(QStringLiteral("Tramel"));
    }
    return exeDir;
}

void setConfigDir(const QString &dir) { g_configDir = dir; }

static QString dataFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // When Qt reports no data location, the home folder is the base, which gives a Tramel/bdados
    // folder directly under it.
    if (base.isEmpty())
        base = QDir::homePath();
    return QDir(base).filePath(QStringLiteral("Tramel/bdados"));
}

QString builtinDatabasePath() { return QDir(dataFolder()).filePath(QStringLiteral("lojavel.fdb")); }
QString builtinFiscalDatabasePath() { return QDir(dataFolder()).filePath(QStringLiteral("EXPORTACAO.FDB")); }

} // namespace tramel::config
