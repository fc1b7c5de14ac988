#pragma once
// What the program tells about itself: its own version, the schema version
// it brings and the Firebird engine it runs on. `tramel --version`,
// `tramel-admin version` and the "Sobre" box all show these lines.

#include <QSqlDatabase>
#include <QStringList>

namespace tramel::app {

// The program's version, e.g. "0.1".
QString programVersion();

// "Tramel 0.1", "Esquema do programa: 19", "Firebird (cliente): ...";
// with an open database also its schema version and the engine serving it.
QStringList versionLines(QSqlDatabase db = QSqlDatabase());

} // namespace tramel::app
