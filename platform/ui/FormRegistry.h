#pragma once
// The windows the main menu, the tiles and the search box open. Each window
// class registers a factory under its class name; opening a class shows a
// new instance modally unless one is already open (then nothing happens),
// and frees it when it closes. A class nobody registered opens nothing.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

namespace tramel::ui {

class FormRegistry {
public:
    using Factory = std::function<QDialog *(QWidget *parent)>;

    static void add(const QString &className, Factory factory);
    static bool has(const QString &className);
    // Every class registered, sorted.
    static QStringList classes();
    // The open instance of the class, or nullptr.
    static QDialog *instance(const QString &className);
    // Creates and shows the window modally (exec). Returns false when the
    // class is unknown or already open. The window is deleted after it closes.
    static bool open(const QString &className, QWidget *parent = nullptr);
    // Creates the window without showing it (tests drive it themselves); it
    // counts as open until deleted. nullptr when unknown or already open.
    static QDialog *create(const QString &className, QWidget *parent = nullptr);
    // Called around each modal exec; tests use it to drive a window that
    // the code under test opened (return from the hook = the window closed).
    static void setExecHook(std::function<void(QDialog *)> hook);
};

// Shows a dialog modally (QDialog::exec), or hands it to the exec hook of
// FormRegistry when a test has set one. Returns the dialog's result.
int execModal(QDialog *dialog);

} // namespace tramel::ui
