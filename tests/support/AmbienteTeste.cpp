/*
 * Builds and tears down one test's world: inicia makes two temporary folders, points the
 * configuration at one, writes a PAF_ECF.INI naming a fresh database in the other, creates the
 * global DM and opens the "verifica" connection. encerra undoes this in reverse order, and exec
 * and valor run on that connection.
 */
#include "tests/support/AmbienteTeste.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include "data/uDM.h"
#include "platform/config/Settings.h"
#include "tests/support/TestDb.h"

namespace tramel::test {

AmbienteTeste::AmbienteTeste()
    : m_msgs(std::make_unique<tramel::ui::MessageScript>())
{
}

AmbienteTeste::~AmbienteTeste()
{
    encerra();
}

bool AmbienteTeste::inicia()
{
    // Calling inicia twice discards the first world before building the second.
    encerra();
    // This is set before anything can fail, so a failed start is still undone by encerra.
    m_iniciado = true;
    m_cfg = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<QTemporaryDir>();
    tramel::config::setConfigDir(m_cfg->path());
    m_params = freshDatabase(*m_db);
    QFile f(QDir(m_cfg->path()).filePath(QStringLiteral("PAF_ECF.INI")));
    if (!f.open(QIODevice::WriteOnly)) {
        qWarning() << "PAF_ECF.INI:" << f.errorString();
        return false;
    }
    f.write(("[SERVIDOR]\r\nDADOS=" + m_params.database + "\r\nUser_Name=SYSDBA\r\n").toUtf8());
    f.close();
    DM = new TDM;
    if (!DM->DataModuleCreate()) {
        qWarning() << "the data module did not open" << m_params.database;
        return false;
    }
    m_sql = open(m_params, conexaoVerifica());
    if (!m_sql.isValid()) {
        qWarning() << "the checking connection did not open" << m_params.database;
        return false;
    }
    return true;
}

void AmbienteTeste::encerra()
{
    if (!m_iniciado)
        return;
    m_iniciado = false;
    // The handle is dropped first because Qt's removeDatabase warns that the connection is still
    // in use while a QSqlDatabase refers to it.
    m_sql = QSqlDatabase();
    QSqlDatabase::removeDatabase(conexaoVerifica());
    // DM is deleted before the folders, so the database file is closed when its folder is removed.
    delete DM;
    DM = nullptr;
    tramel::config::setConfigDir(QString());
    m_db.reset();
    m_cfg.reset();
}

QString AmbienteTeste::pastaConfiguracao() const
{
    return m_cfg ? m_cfg->path() : QString();
}

bool AmbienteTeste::exec(const QString &sql, const QVariantList &binds) const
{
    return tramel::test::exec(m_sql, sql, binds);
}

QVariant AmbienteTeste::valor(const QString &sql, const QVariantList &binds) const
{
    return scalar(m_sql, sql, binds);
}

} // namespace tramel::test
