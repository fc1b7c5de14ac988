/*
 * Routes every message, input and file box either to the real Qt dialog or, while a MessageScript
 * lives, to that script, which records the box and supplies the answer without showing anything.
 * The active script is a single global that each MessageScript sets on construction and restores
 * on destruction, so scripts nest and must be destroyed in reverse order of creation. Question
 * answers and input values are kept in separate queues, and a queued question answer is consumed
 * only by boxes that offer a choice.
 */
#include "Messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QPushButton>

namespace tramel::ui {

namespace {
// The innermost live MessageScript, or null when boxes are really shown.
MessageScript *g_script = nullptr;

QMessageBox::Icon toQt(Icon i)
{
    switch (i) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QString appTitle()
{
    // An application property "tramelTitle" overrides the caption; when it is empty or unset, the
    // application name is used.
    const QString t = qApp ? qApp->property("tramelTitle").toString() : QString();
    return t.isEmpty() ? QApplication::applicationName() : t;
}
} // namespace

Answer messageBox(const QString &text, const QString &caption, Icon icon, Buttons buttons)
{
    if (g_script) {
        BoxRecord r;
        r.text = text;
        r.caption = caption;
        r.icon = icon;
        r.buttons = buttons;
        // Nothing is shown; the script records the box and decides the answer.
        return g_script->take(r);
    }
    QMessageBox box(toQt(icon), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton *ok = nullptr, *cancel = nullptr, *yes = nullptr, *no = nullptr;
    switch (buttons) {
    case Buttons::Ok:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        break;
    case Buttons::OkCancel:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
        break;
    case Buttons::YesNoCancel:
        yes = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
        cancel = box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
        break;
    case Buttons::YesNo:
        yes = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
        break;
    }
    // Wide enough for its whole caption (the box sizes itself by its text).
    if (auto *grade = qobject_cast<QGridLayout *>(box.layout())) {
        const int largura = box.fontMetrics().horizontalAdvance(caption) + 160;
        // The spacer goes into a new last row spanning every column, so it widens the box without
        // moving the existing cells.
        grade->addItem(new QSpacerItem(largura, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grade->rowCount(), 0, 1,
                       grade->columnCount());
    }
    // Yes is the default when the box has it, otherwise OK; for YesNo and YesNoCancel that makes
    // Yes the Enter button.
    box.setDefaultButton(yes ? yes : ok);
    // Escape maps to Cancel when present, otherwise to No; an Ok-only box gets no explicit escape
    // button.
    if (cancel)
        box.setEscapeButton(cancel);
    else if (no)
        box.setEscapeButton(no);
    box.exec();
    QAbstractButton *c = box.clickedButton();
    if (c && c == yes) return Answer::Yes;
    if (c && c == no) return Answer::No;
    if (c && c == ok) return Answer::Ok;
    if (c && c == cancel) return Answer::Cancel;
    // Reached when no labelled button was clicked: a box with Yes returns No, one with Cancel
    // returns Cancel, and an OK box returns Ok, matching the defaults the script uses.
    return yes ? Answer::No : (cancel ? Answer::Cancel : Answer::Ok);
}

void showMessage(const QString &text)
{
    messageBox(text, appTitle(), Icon::None, Buttons::Ok);
}

void showError(const QString &text)
{
    messageBox(text, appTitle(), Icon::Error, Buttons::Ok);
}

bool confirm(const QString &text, const QString &caption)
{
    return messageBox(text, caption, Icon::Question, Buttons::YesNo) == Answer::Yes;
}

std::optional<QString> inputBox(const QString &caption, const QString &prompt, const QString &initial)
{
    if (g_script) {
        BoxRecord r;
        r.kind = BoxRecord::Input;
        r.text = prompt;
        r.caption = caption;
        r.inputValue = initial;
        return g_script->takeInput(r);
    }
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(initial);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Cancelar"));
    // Wide enough for its whole caption, as the message boxes are.
    dlg.setMinimumWidth(dlg.fontMetrics().horizontalAdvance(caption) + 160);
    // An accepted but empty text is returned as an empty string, not nullopt; only cancelling
    // gives nullopt.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

static std::optional<QString> scriptedFile(const QString &caption, const QString &dir)
{
    BoxRecord r;
    r.kind = BoxRecord::FileDialog;
    r.caption = caption;
    r.inputValue = dir;
    return g_script->takeInput(r);
}

static std::optional<QString> nonEmpty(const QString &s)
{
    // QFileDialog returns an empty string on cancel, so an empty result is read as cancelled.
    return s.isEmpty() ? std::nullopt : std::optional<QString>(s);
}

std::optional<QString> chooseOpenFile(const QString &caption, const QString &dir, const QString &filter)
{
    if (g_script)
        return scriptedFile(caption, dir);
    return nonEmpty(QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, filter));
}

std::optional<QString> chooseSaveFile(const QString &caption, const QString &dir, const QString &filter)
{
    if (g_script)
        return scriptedFile(caption, dir);
    return nonEmpty(QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, dir, filter));
}

std::optional<QString> chooseDirectory(const QString &caption, const QString &dir)
{
    if (g_script)
        return scriptedFile(caption, dir);
    return nonEmpty(QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, dir));
}

// Pushes this script over the previous one; the destructor pops it back.
MessageScript::MessageScript() : m_previous(g_script) { g_script = this; }
MessageScript::~MessageScript() { g_script = m_previous; }

MessageScript *MessageScript::current() { return g_script; }

void MessageScript::answer(Answer a) { m_answers.append(a); }
void MessageScript::answerInput(std::optional<QString> v) { m_inputs.append(std::move(v)); }
void MessageScript::setHandler(std::function<std::optional<Answer>(const BoxRecord &)> h)
{
    m_handler = std::move(h);
}

// Includes the records of input boxes (their prompt) and file choosers (empty text).
QStringList MessageScript::texts() const
{
    QStringList out;
    for (const BoxRecord &r : m_records)
        out << r.text;
    return out;
}

Answer MessageScript::take(BoxRecord r)
{
    std::optional<Answer> a;
    if (m_handler)
        a = m_handler(r);
    // The handler is asked first; the queue is used only for boxes with more than an OK button, so
    // plain messages never consume queued answers.
    const bool question = r.buttons != Buttons::Ok;
    if (!a && question && !m_answers.isEmpty())
        a = m_answers.takeFirst();
    // Fallback: OK for an OK box, No for YesNo, and Cancel for OkCancel and YesNoCancel.
    if (!a)
        a = r.buttons == Buttons::Ok ? Answer::Ok
            : r.buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    r.answer = *a;
    m_records.append(r);
    return *a;
}

std::optional<QString> MessageScript::takeInput(BoxRecord r)
{
    std::optional<QString> v;
    if (!m_inputs.isEmpty())
        v = m_inputs.takeFirst();
    // An empty queue or a queued nullopt counts as cancelled; any queued value, even an empty
    // string, counts as OK.
    r.answer = v ? Answer::Ok : Answer::Cancel;
    m_records.append(r);
    return v;
}

} // namespace tramel::ui
