#pragma once
// The text of a Firebird status vector, one message per line, for the few
// places that call the client library directly (database creation and the
// service manager).

#include <QString>

#include <ibase.h>

namespace tramel::db {

inline QString statusText(const ISC_STATUS *status)
{
    QString out;
    char buf[512];
    const ISC_STATUS *p = status;
    while (fb_interpret(buf, sizeof buf, &p)) {
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        out += QString::fromLocal8Bit(buf);
    }
    return out;
}

} // namespace tramel::db
