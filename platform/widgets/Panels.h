#pragma once
// Window helpers shared by every editing window.
//
// setPanelEnabled(panel, on): locks or unlocks a panel and everything in it
// as a whole (what GerenciaBotoes does to the edit panels). A focused
// control inside a panel being locked loses the focus to the next control.
//
// installEnterMovesFocus(window): in that window Enter (Return or keypad
// Enter) is swallowed and the focus moves to the next control in tab order,
// so Enter never triggers a default button and never saves. Exceptions:
// - a focused push/tool button is clicked (Enter on a button presses it,
//   as Space does);
// - multi-line text boxes (DBMemo, QPlainTextEdit, QTextEdit) keep Enter
//   for line breaks;
// - a widget with the dynamic property "tramelKeepEnter" set to true keeps
//   its Enter (a search grid that picks its row with Enter);
// - open drop-down lists and popups are not touched.
// In a grid Enter just moves the focus on. The filter is one application-
// wide object that acts only on the windows it was installed for.

#include <QList>

class QWidget;

namespace tramel::widgets {

void setPanelEnabled(QWidget *panel, bool enabled);
void setPanelsEnabled(const QList<QWidget *> &panels, bool enabled);

void installEnterMovesFocus(QWidget *window);
void removeEnterMovesFocus(QWidget *window);
// Moves the focus from `from` to the next control of its window in tab
// order (enabled, visible, accepting Tab focus); true when it moved.
bool focusNextControl(QWidget *from);

} // namespace tramel::widgets
