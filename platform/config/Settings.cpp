#include "platform/config/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#ifndef TRAMEL_DEFAULT_DB_PASSWORD
#define TRAMEL_DEFAULT_DB_PASSWORD "pinecrest"
#endif

namespace tramel::config {

static QString g_configDir;

QString defaultDatabasePassword()
{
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
    return QCoreApplication::applicationDirPath();
}

void setConfigDir(const QString &dir) { g_configDir = dir; }

static QString dataFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return QDir(base).filePath(QStringLiteral("Tramel/bdados"));
}

QString builtinDatabasePath() { return QDir(dataFolder()).filePath(QStringLiteral("lojavel.fdb")); }
QString builtinFiscalDatabasePath() { return QDir(dataFolder()).filePath(QStringLiteral("EXPORTACAO.FDB")); }

} // namespace tramel::config
