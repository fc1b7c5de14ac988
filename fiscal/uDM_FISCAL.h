#pragma once
// The fiscal data module: the connection to the fiscal exchange database
// named in EXPORTACAO.INI.

#include <QObject>
#include <QSqlDatabase>

#include "database/Database.h"

class TDM_FISCAL : public QObject {
    Q_OBJECT
public:
    explicit TDM_FISCAL(QObject *parent = nullptr);
    ~TDM_FISCAL() override;

    // Reads EXPORTACAO.INI and opens the fiscal connection when the file
    // names a database. Returns false after the connection message when
    // that database cannot be opened: the program must end.
    bool DataModuleCreate();

    static QString connectionName() { return QStringLiteral("qConexaoFiscal"); }
    QSqlDatabase qConexaoFiscal() const;
    const tramel::db::ConnectionParams &params() const { return m_params; }

private:
    tramel::db::ConnectionParams m_params;
};

extern TDM_FISCAL *DM_FISCAL;
