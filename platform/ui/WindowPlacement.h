#pragma once
// Where top-level windows go on the screen: their frame (title bar and
// borders included, not only the client area) stays inside the work area
// of their screen (the screen minus panels and task bars), and dialogs open
// centred over the window they belong to.

#include <QMargins>
#include <QRect>

class QWidget;

namespace tramel::ui {

// The work area of the screen the window is on (the primary screen's when
// it has none yet).
QRect workArea(const QWidget *w);

// The frame the window manager draws around a top-level window; zero for a
// frameless window and before the window manager framed it.
QMargins frameMargins(const QWidget *w);

// Shrinks the window when its frame is larger than the work area, then
// moves it so that the whole frame is inside.
void fitFrameInWorkArea(QWidget *w);

// Centres the window's frame over `over`'s window (over the work area when
// `over` is null or hidden), then fits it into the work area.
void centreOver(QWidget *w, const QWidget *over);

// Keeps a window inside the work area at every step of its use. When what
// it holds needs more room than the work area gives (at its first show, or
// later when a panel appears), its contents move into a scroll area once;
// from then on the window grows with its contents only up to the work area.
// A window whose contents fit is left as it is. Calling it again on the same
// window does nothing.
void keepInWorkArea(QWidget *w);

} // namespace tramel::ui
