/*
 * Ends the program through one replaceable handler; with none set, it exits the Qt event loop with
 * code 0.
 */
#include "AppControl.h"

#include <QCoreApplication>

namespace tramel::app {

static std::function<void()> g_handler;

void encerrarAplicacao()
{
    if (g_handler) {
        g_handler();
        return;
    }
    QCoreApplication::exit(0);
}

void setEncerrarHandler(std::function<void()> handler)
{
    g_handler = std::move(handler);
}

} // namespace tramel::app
