/*
 * Collects the lines that describe the program's version, its bundled schema version and the
 * Firebird client, plus the database's own versions when one is open.
 */
#include "app/Versao.h"

#include "database/Database.h"

#ifndef TRAMEL_VERSION
#error "TRAMEL_VERSION comes from the build"
#endif

namespace tramel::app {

QString programVersion() { return QStringLiteral(TRAMEL_VERSION); }

QStringList versionLines(QSqlDatabase db)
{
    QStringList out;
    out << QStringLiteral("Tramel %1").arg(programVersion());
    out << QStringLiteral("Esquema do programa: %1").arg(db::latestSchemaVersion());
    out << QStringLiteral("Firebird (cliente): %1").arg(db::clientVersion());
    // A default or unopened connection yields only the first three lines; an empty engine version
    // is left out.
    if (db.isValid() && db.isOpen()) {
        out << QStringLiteral("Esquema do banco: %1").arg(db::schemaVersion(db));
        const QString engine = db::engineVersion(db);
        if (!engine.isEmpty())
            out << QStringLiteral("Firebird (motor do banco): %1").arg(engine);
    }
    return out;
}

} // namespace tramel::app
