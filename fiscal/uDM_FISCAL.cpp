/*
 * Holds the parameters of the fiscal connection and opens it on request: the constructor fills
 * built-in defaults, DataModuleCreate replaces them from the SERVIDOR section of EXPORTACAO.INI
 * and opens the named connection, and the destructor closes and removes it. DataModuleCreate also
 * returns true when the connection is already open or when the file names no database.
 */
#include "uDM_FISCAL.h"

#include <QDir>

#include "platform/config/IniFile.h"
#include "platform/config/Settings.h"
#include "data/uDM.h"
#include "platform/ui/Messages.h"

TDM_FISCAL *DM_FISCAL = nullptr;

TDM_FISCAL::TDM_FISCAL(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM_FISCAL"));
    m_params.database = tramel::config::builtinFiscalDatabasePath();
    m_params.user = QStringLiteral("sysdba");
    m_params.password = tramel::config::defaultDatabasePassword();
}

TDM_FISCAL::~TDM_FISCAL()
{
    {
        QSqlDatabase db = qConexaoFiscal();
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName());
    if (DM_FISCAL == this)
        DM_FISCAL = nullptr;
}

QSqlDatabase TDM_FISCAL::qConexaoFiscal() const
{
    return QSqlDatabase::database(connectionName(), false);
}

bool TDM_FISCAL::DataModuleCreate()
{
    // An open connection is kept as it is, and the file is not read again.
    if (qConexaoFiscal().isOpen())
        return true;
    const tramel::config::IniFile ini(QDir(tramel::config::configDir()).filePath(QStringLiteral("EXPORTACAO.INI")));
    const QString section = QStringLiteral("SERVIDOR");
    const QString database = ini.readString(section, QStringLiteral("DATABASE"));
    if (database.trimmed().isEmpty())
        return true;   // no fiscal database: the connection stays closed
    m_params.database = database;
    m_params.user = ini.readString(section, QStringLiteral("User_Name"));
    m_params.password = ini.readString(section, QStringLiteral("PASSWORD"), tramel::config::defaultDatabasePassword());
    m_params.dialect = ini.readString(section, QStringLiteral("SQLDialect"), QStringLiteral("3")).trimmed();
    QString error;
    if (tramel::db::openConnection(m_params, connectionName(), &error).isValid())
        return true;
    tramel::ui::messageBox(TDM::connectionErrorText(), TDM::connectionErrorCaption(), tramel::ui::Icon::Error);
    return false;
}
