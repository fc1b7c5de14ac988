/*
 * Attaches to a plain text box a textChanged handler that cuts the text to maxLength and, when
 * asked, upper-cases it.
 */
#include "platform/widgets/TextLimit.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

namespace tramel::widgets {

void limitText(QPlainTextEdit *box, int maxLength, bool upperCase)
{
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, maxLength, upperCase] {
        const QString t = box->toPlainText();
        QString cabe = t.left(maxLength);
        if (upperCase)
            cabe = cabe.toUpper();
        // Text already within the limit, and already upper case when required, is left alone.
        if (t == cabe)
            return;
        const int pos = box->textCursor().position();
        // Blocked so that setPlainText does not re-enter the handler; for example, a cursor at 12
        // after a paste cut to 10 lands at 10.
        const QSignalBlocker b(box);
        box->setPlainText(cabe);
        QTextCursor c = box->textCursor();
        c.setPosition(qMin(pos, int(cabe.size())));
        box->setTextCursor(c);
    });
}

} // namespace tramel::widgets
