/*
 * Timing, median, process-memory and one-statement helpers shared by the benchmarks, with no state
 * of their own. mede times a callable in milliseconds, statusKb reads one line of
 * /proc/self/status, and sql runs a statement on a named connection, printing its first 300
 * characters and the error when it fails.
 */
#include "bench/support/Medida.h"

#include "platform/dataset/Connection.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace tramel::bench {

double mediana(std::vector<double> v)
{
    // An empty vector gives 0 instead of being indexed.
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double mede(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

long statusKb(const char *entrada)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray chave(entrada);
    for (const QByteArray &linha : f.readAll().split('\n'))
        if (linha.startsWith(chave))
            return linha.mid(chave.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

bool sql(const QString &conexao, const QString &texto)
{
    QString err;
    if (!tramel::dataset::executeSql(conexao, texto, &err)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(texto.left(300)), qPrintable(err));
        return false;
    }
    return true;
}

} // namespace tramel::bench
