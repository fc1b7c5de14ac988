// Generates the ten-year shop's database once:
//   bench_gera_dezanos [file.fdb]
// (default $TRAMEL_DEZANOS, else bench/dezanos.fdb in the build folder).
// Does nothing when the file is already there; delete it to generate anew.
// Prints the time of each piece and the check of every kept balance.

#include "bench/support/Semente.h"
#include "platform/ui/Messages.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tramel::ui::MessageScript boxes;
    const QString arquivo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tramel::bench::caminhoDezAnos();
    if (QFile::exists(arquivo)) {
        std::printf("%s is already there\n", qPrintable(arquivo));
        return 0;
    }
    std::printf("generating %s\n", qPrintable(arquivo));
    return tramel::bench::geraDezAnos(arquivo) ? 0 : 1;
}
