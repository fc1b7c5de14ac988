#pragma once
// Ending the program from anywhere (a dialog that must not be left without
// saving, the login's exit paths). Tests replace the handler to see the call.

#include <functional>

namespace tramel::app {

// Ends the run: every event loop, modal ones included, returns.
void encerrarAplicacao();
// Replaces what encerrarAplicacao does; an empty function restores the default.
void setEncerrarHandler(std::function<void()> handler);

} // namespace tramel::app
