#include "platform/ui/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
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

namespace {

// The frame a window will get: the one the window manager drew, or, before
// it framed the window, what a title bar and borders usually take.
QMargins frameExpected(const QWidget *w)
{
    const QMargins m = frameMargins(w);
    if (!m.isNull() || (w->windowFlags() & Qt::FramelessWindowHint))
        return m;
    const QString p = QGuiApplication::platformName();
    if (p == QLatin1String("offscreen") || p == QLatin1String("minimal"))
        return m;
    return QMargins(4, 32, 4, 4);
}

QSize maxClient(const QWidget *w)
{
    const QRect area = workArea(w);
    const QMargins m = frameExpected(w);
    return QSize(area.width() - m.left() - m.right(), area.height() - m.top() - m.bottom());
}

bool exceeds(const QSize &s, const QSize &max)
{
    return s.width() > max.width() || s.height() > max.height();
}

class Ajuste : public QObject
{
public:
    explicit Ajuste(QWidget *w) : QObject(w), m_w(w)
    {
        setObjectName(QString::fromLatin1(kNome));
        w->installEventFilter(this);
    }
    static constexpr const char *kNome = "tramelAjusteTela";

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_w && e->type() == QEvent::Show)
            ajusta();
        else if (e->type() == QEvent::LayoutRequest && !m_pendente) {
            // after the layout has done its own work
            m_pendente = true;
            QMetaObject::invokeMethod(this, [this] { m_pendente = false; ajusta(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void ajusta()
    {
        if (!m_w || !m_w->isVisible() || m_w->isMaximized() || m_w->isFullScreen())
            return;
        const QSize max = maxClient(m_w);
        if (max.isEmpty())
            return;
        if (!m_rolagem) {
            QLayout *l = m_w->layout();
            if (!l || !exceeds(l->totalMinimumSize(), max)) {
                if (exceeds(m_w->size(), max))
                    fitFrameInWorkArea(m_w);
                return;
            }
            embrulha(l);
        }
        // As large as the contents ask, never past the work area nor
        // smaller than the window already is.
        const int barra = m_w->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * m_rolagem->frameWidth();
        const QSize quer = m_conteudo->sizeHint() + QSize(barra, 2 * m_rolagem->frameWidth());
        const QSize novo = m_w->size().expandedTo(quer).boundedTo(max);
        if (novo != m_w->size())
            m_w->resize(novo);
        fitFrameInWorkArea(m_w);
    }

    // The window's layout moves, with what it lays out, into a scroll area
    // that becomes the window's only child in the layout.
    void embrulha(QLayout *l)
    {
        // Widgets that were showing show again after the move (a change of
        // parent hides them); those hidden on purpose stay hidden.
        QList<QPointer<QWidget>> visiveis;
        for (QWidget *c : m_w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (c->isVisibleTo(m_w) && !c->isWindow())
                visiveis << c;
        m_conteudo = new QWidget;
        m_conteudo->setObjectName(QStringLiteral("tramelConteudo"));
        m_conteudo->setLayout(l); // takes the layout and its widgets from the window
        m_rolagem = new QScrollArea;
        m_rolagem->setObjectName(QStringLiteral("tramelRolagem"));
        m_rolagem->setFocusPolicy(Qt::NoFocus);
        m_rolagem->setFrameShape(QFrame::NoFrame);
        m_rolagem->setWidgetResizable(true);
        m_rolagem->setWidget(m_conteudo);
        auto *fora = new QVBoxLayout(m_w);
        fora->setContentsMargins(0, 0, 0, 0);
        fora->addWidget(m_rolagem);
        m_conteudo->installEventFilter(this);
        for (const QPointer<QWidget> &c : visiveis)
            if (c && c->parentWidget() == m_conteudo)
                c->show();
        m_rolagem->show();
        m_conteudo->show();
    }

    QPointer<QWidget> m_w;
    QScrollArea *m_rolagem = nullptr;
    QWidget *m_conteudo = nullptr;
    bool m_pendente = false;
};

} // namespace

void keepInWorkArea(QWidget *w)
{
    if (!w || w->findChild<QObject *>(QString::fromLatin1(Ajuste::kNome), Qt::FindDirectChildrenOnly))
        return;
    new Ajuste(w);
}

} // namespace tramel::ui
