#include "platform/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace tramel::ui {

QRect workArea(const QWidget *w)
{
    QScreen *s = w ? w->screen() : nullptr;
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

QMargins frameMargins(const QWidget *w)
{
    if (!w || (w->windowFlags() & Qt::FramelessWindowHint))
        return {};
    if (const QWindow *h = w->windowHandle())
        return h->frameMargins();
    const QRect f = w->frameGeometry(), g = w->geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

void fitFrameInWorkArea(QWidget *w)
{
    const QRect area = workArea(w);
    if (!w || area.isEmpty())
        return;
    const QMargins m = frameMargins(w);
    // The largest client area whose frame fits.
    const QSize maxClient(area.width() - m.left() - m.right(), area.height() - m.top() - m.bottom());
    QSize size = w->size();
    if (size.width() > maxClient.width() || size.height() > maxClient.height()) {
        size = size.boundedTo(maxClient).expandedTo(w->minimumSize().boundedTo(maxClient));
        w->resize(size);
    }
    // Client position such that the frame is inside the area.
    QPoint p = w->geometry().topLeft();
    const int minX = area.left() + m.left(), minY = area.top() + m.top();
    const int maxX = area.right() + 1 - m.right() - w->width();
    const int maxY = area.bottom() + 1 - m.bottom() - w->height();
    p.setX(qBound(minX, p.x(), qMax(minX, maxX)));
    p.setY(qBound(minY, p.y(), qMax(minY, maxY)));
    if (p != w->geometry().topLeft())
        w->move(p - QPoint(m.left(), m.top())); // move() places the frame
}

void centreOver(QWidget *w, const QWidget *over)
{
    if (!w)
        return;
    const QWidget *base = over ? over->window() : nullptr;
    const QRect alvo = base && base->isVisible() ? base->frameGeometry() : workArea(w);
    const QMargins m = frameMargins(w);
    const QSize frame = w->size().grownBy(m);
    w->move(alvo.center() - QPoint(frame.width() / 2, frame.height() / 2));
    fitFrameInWorkArea(w);
}

} // namespace tramel::ui
