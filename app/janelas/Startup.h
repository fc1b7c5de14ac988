#pragma once
// The start of the program: single-instance guard, the creation of the
// long-lived windows and data modules in their fixed order, the message loop.

#include <QApplication>

namespace tramel::app {

// Sets the application's names and title; call right after QApplication.
void initApplication(QApplication &app);

// Creates the long-lived objects in order. False when the program must end
// (a database could not be opened; the message was shown). Objects created
// so far are owned by the caller through the returned flag's side effects:
// call destroyModules() in any case.
bool createModules();
// Makes every subsystem's windows known to the window registry.
void registerWindows();
void destroyModules();

// The whole run; returns the process exit code.
int run(int argc, char **argv);

} // namespace tramel::app
