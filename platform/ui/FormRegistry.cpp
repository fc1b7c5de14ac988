/*
 * Keeps one entry per class name in a function-local static hash, pairing its factory with a
 * guarded pointer to the live instance. create fills that pointer, and it clears itself when the
 * dialog is destroyed, so a class can be opened again only after its previous window is gone.
 * execModal sends every modal show through an optional global hook.
 */
#include "FormRegistry.h"

#include "platform/ui/WindowPlacement.h"

#include <QHash>

namespace tramel::ui {

namespace {
struct Entry {
    FormRegistry::Factory factory;
    QPointer<QDialog> open;
};
QHash<QString, Entry> &entries()
{
    static QHash<QString, Entry> e;
    return e;
}
std::function<void(QDialog *)> g_execHook;
} // namespace

void FormRegistry::add(const QString &className, Factory factory)
{
    // operator[] inserts a missing entry; adding an existing name again replaces only its factory
    // and keeps any open instance.
    entries()[className].factory = std::move(factory);
}

bool FormRegistry::has(const QString &className)
{
    return entries().contains(className);
}

QStringList FormRegistry::classes()
{
    QStringList c = entries().keys();
    c.sort();
    return c;
}

QDialog *FormRegistry::instance(const QString &className)
{
    auto it = entries().find(className);
    return it == entries().end() ? nullptr : it->open.data();
}

QDialog *FormRegistry::create(const QString &className, QWidget *parent)
{
    auto it = entries().find(className);
    if (it == entries().end() || it->open || !it->factory)
        return nullptr;
    QDialog *d = it->factory(parent);
    keepInWorkArea(d);
    it->open = d;
    return d;
}

bool FormRegistry::open(const QString &className, QWidget *parent)
{
    // Guarded because the dialog may already be deleted when execModal returns; deleting a null
    // pointer does nothing.
    QPointer<QDialog> d = create(className, parent);
    if (!d)
        return false;
    execModal(d);
    delete d.data();
    return true;
}

void FormRegistry::setExecHook(std::function<void(QDialog *)> hook)
{
    g_execHook = std::move(hook);
}

int execModal(QDialog *dialog)
{
    keepInWorkArea(dialog);
    if (g_execHook) {
        QPointer<QDialog> d = dialog;
        g_execHook(dialog);
        // A dialog that the hook deleted reports Rejected.
        return d ? d->result() : QDialog::Rejected;
    }
    return dialog->exec();
}

} // namespace tramel::ui
