#pragma once
// The central data module: the main connection `conexao`, the start-up
// settings read from PAF_ECF.INI and the shared dataset chains.

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include "database/Database.h"

namespace tramel::app { class IniFile; }

class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    // Reads PAF_ECF.INI and opens the connection. On failure shows the
    // connection message and returns false: the program must end.
    bool DataModuleCreate();

    // The connection name of `conexao` for QSqlDatabase::database().
    static QString connectionName() { return QStringLiteral("conexao"); }
    QSqlDatabase conexao() const;
    const tramel::db::ConnectionParams &conexaoParams() const { return m_params; }
    // True when DADOS was blank and the built-in database is used.
    bool usesBuiltinDatabase() const { return m_builtin; }

    // Start-up settings, the text read from the file.
    QString CAIXA, LOJA, IMPRESSORA, LOGO, EXPORTA, TABELA_PRECO, VENDEDOR, CONFIGURADO, BALANCA;
    // The INI file object while it is being read.
    tramel::app::IniFile *IniControle = nullptr;

    // The message shown when the database cannot be opened, and its caption.
    static QString connectionErrorText();
    static QString connectionErrorCaption() { return QStringLiteral("Error Interno"); }

private:
    bool openBuiltin();
    tramel::db::ConnectionParams m_params;
    bool m_builtin = false;
};

extern TDM *DM;
