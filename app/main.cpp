#include <QCoreApplication>
#include <QTextStream>
#include <cstring>

#include "app/janelas/Startup.h"
#include "app/Versao.h"

int main(int argc, char **argv)
{
    // Answered before any window system is touched: works on a seat
    // without a display and from a package unpacked anywhere.
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-v") == 0)) {
        QCoreApplication app(argc, argv);
        QTextStream(stdout) << tramel::app::versionLines().join(QLatin1Char('\n')) << '\n';
        return 0;
    }
    return tramel::app::run(argc, argv);
}
