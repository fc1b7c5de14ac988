#pragma once
// Timing and memory helpers of the benchmarks.

#include <QString>

#include <functional>
#include <vector>

namespace tramel::bench {

double mediana(std::vector<double> v);
// Milliseconds f takes.
double mede(const std::function<void()> &f);
// Kilobytes of a /proc/self/status entry ("VmRSS:", "VmHWM:"); -1 when unread.
long statusKb(const char *entrada);
// Runs one statement on the named connection; prints it and the error on failure.
bool sql(const QString &conexao, const QString &texto);

} // namespace tramel::bench
