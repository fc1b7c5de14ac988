#pragma once
// Connection settings shared by the program and its admin command.

#include <QString>

namespace tramel::config {

// The application's own title.
inline constexpr const char *kAppTitle = "Tramel - Gerenciador de Produção Têxtil";

// The database password used when the configuration file names none: the
// environment variable ISC_PASSWORD when set, else the value configured at
// build time (TRAMEL_DEFAULT_DB_PASSWORD). Never logged or shown.
QString defaultDatabasePassword();
// The database user when none is configured: ISC_USER, else "sysdba".
QString defaultDatabaseUser();

// Folder of PAF_ECF.INI and EXPORTACAO.INI: the executable's folder, unless
// TRAMEL_CONFIG_DIR names another (tests, several seats on one machine);
// for the installed program (/usr/bin) the user's ~/.config/Tramel.
QString configDir();
void setConfigDir(const QString &dir);   // for tests; empty restores the default

// The built-in main database: a file in the user's data folder, opened by
// the embedded engine.
QString builtinDatabasePath();
// The built-in fiscal exchange database, beside it.
QString builtinFiscalDatabasePath();

} // namespace tramel::config
