/*
 * Window helpers: panels are enabled or disabled as a whole, and one EnterFilter installed on the
 * application turns Enter into a move to the next control in the windows it lists. That list holds
 * guarded pointers; the install and remove functions edit it and prune entries whose windows are
 * gone. focusNextControl is the step the filter takes, and it is also usable on its own.
 */
#include "platform/widgets/Panels.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

namespace tramel::widgets {

void setPanelEnabled(QWidget *panel, bool enabled)
{
    // A null panel is ignored.
    if (panel) panel->setEnabled(enabled);
}

void setPanelsEnabled(const QList<QWidget *> &panels, bool enabled)
{
    for (QWidget *p : panels) setPanelEnabled(p, enabled);
}

static QWidget *focusTarget(QWidget *w)
{
    while (w->focusProxy()) w = w->focusProxy();
    return w;
}

bool focusNextControl(QWidget *from)
{
    if (!from) return false;
    QWidget *window = from->window();
    QWidget *current = focusTarget(from);
    // Walks the focus chain once around, stopping when it returns to `from` or reaches a null
    // link.
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (w->window() != window || !(w->focusPolicy() & Qt::TabFocus)) continue;
        QWidget *target = focusTarget(w);
        // Skips candidates that resolve to the widget already focused, and widgets whose proxy is
        // `from`, so a compound control is not re-entered.
        if (target == current || target->focusProxy() == from) continue;
        if (!target->isEnabled() || !target->isVisibleTo(window) || !w->isEnabled() || !w->isVisibleTo(window))
            continue;
        // Focus is set on the chain widget itself; Qt passes it on through its proxy.
        w->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

namespace {

class EnterFilter : public QObject
{
public:
    static EnterFilter *instance()
    {
        // A guarded pointer, so the filter is recreated and reinstalled if it was deleted; it is
        // parented to the application.
        static QPointer<EnterFilter> filter;
        if (!filter) {
            filter = new EnterFilter(qApp);
            qApp->installEventFilter(filter);
        }
        return filter;
    }

    QList<QPointer<QWidget>> windows;

    bool covers(QWidget *w) const
    {
        QWidget *win = w->window();
        for (const auto &p : windows)
            if (p == win) return true;
        return false;
    }

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() != QEvent::KeyPress) return false;
        auto *ke = static_cast<QKeyEvent *>(ev);
        if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter) return false;
        // Shift and keypad modifiers are allowed; Enter with Ctrl, Alt or Meta passes through
        // untouched.
        if (ke->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) return false;
        auto *w = qobject_cast<QWidget *>(obj);
        // Only the first delivery, to the focus widget (or to a window
        // without one); the parents it would propagate to are not asked.
        if (!w || (w != QApplication::focusWidget() && !(w->isWindow() && !QApplication::focusWidget())))
            return false;
        if (!covers(w)) return false;
        // The keep-Enter property is checked on the widget and on its parents up to its window.
        for (QWidget *p = w; p; p = p->parentWidget()) {
            const QVariant keep = p->property("tramelKeepEnter");
            if (keep.isValid() && keep.toBool()) return false;
            if (p->isWindow()) break;
        }
        if (qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w)) return false;
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            // Checkable buttons such as check boxes and radio buttons are not clicked; Enter moves
            // the focus on from them.
            if (!b->isCheckable()) {
                b->animateClick();
                return true;
            }
        }
        focusNextControl(w);
        // Enter is swallowed even when there is no next control to move to.
        return true;
    }

private:
    using QObject::QObject;
};

} // namespace

void installEnterMovesFocus(QWidget *window)
{
    if (!window) return;
    EnterFilter *f = EnterFilter::instance();
    for (const auto &p : f->windows)
        if (p == window) return;
    // Dead entries are pruned on each install, so the list does not keep closed windows.
    f->windows.removeAll(QPointer<QWidget>());
    f->windows.append(window);
}

void removeEnterMovesFocus(QWidget *window)
{
    EnterFilter *f = EnterFilter::instance();
    // Calling this creates and installs the filter if none exists yet.
    f->windows.removeAll(QPointer<QWidget>(window));
    f->windows.removeAll(QPointer<QWidget>());
}

} // namespace tramel::widgets
