#pragma once
// A plain multi-line box that takes no more characters than the column it
// is saved into: what is typed or pasted past the limit is cut, the cursor
// kept where it was (upper case too, for the boxes that store it so).

class QPlainTextEdit;

namespace tramel::widgets {

void limitText(QPlainTextEdit *box, int maxLength, bool upperCase = false);

} // namespace tramel::widgets
