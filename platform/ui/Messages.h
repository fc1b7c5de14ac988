#pragma once
// Every message, question and input box of the program goes through here.
// A test installs a MessageScript to answer the boxes and read back what
// was shown, so any window can be driven headless.

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace tramel::ui {

enum class Icon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct BoxRecord {
    enum Kind { Message, Input, FileDialog };
    Kind kind = Message;
    QString text;
    QString caption;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    Answer answer = Answer::Ok;      // what the box returned
    QString inputValue;              // for input boxes: the initial value
};

// A message box; returns the button pressed.
Answer messageBox(const QString &text, const QString &caption, Icon icon,
                  Buttons buttons = Buttons::Ok);
// A plain message with the application title as caption and an OK button.
void showMessage(const QString &text);
// The standard error box for failures no window handles itself.
void showError(const QString &text);
// Yes/No question with the question icon; true on Yes.
bool confirm(const QString &text, const QString &caption = QStringLiteral("Confirmação"));
// Asks for a text; nullopt when cancelled.
std::optional<QString> inputBox(const QString &caption, const QString &prompt,
                                 const QString &initial = QString());

// File and folder choosers; nullopt when cancelled. Scripted like input
// boxes (answerInput gives the chosen path).
std::optional<QString> chooseOpenFile(const QString &caption, const QString &dir = QString(),
                                      const QString &filter = QString());
std::optional<QString> chooseSaveFile(const QString &caption, const QString &dir = QString(),
                                      const QString &filter = QString());
std::optional<QString> chooseDirectory(const QString &caption, const QString &dir = QString());

// While an instance lives, no box is shown: each one is recorded and answered
// from the queue (or by the handler, when set). An empty queue answers OK to an
// OK box and "No"/"Cancel" to a question, and the record notes it.
class MessageScript {
public:
    MessageScript();
    ~MessageScript();
    MessageScript(const MessageScript &) = delete;
    MessageScript &operator=(const MessageScript &) = delete;

    void answer(Answer a);                       // next question's answer
    void answerInput(std::optional<QString> v);  // next input box's or file chooser's result
    // Called for every box before the queue is looked at; return an answer to
    // take it, or nullopt to fall through to the queue.
    void setHandler(std::function<std::optional<Answer>(const BoxRecord &)> h);

    const QList<BoxRecord> &records() const { return m_records; }
    QStringList texts() const;
    QString lastText() const { return m_records.isEmpty() ? QString() : m_records.last().text; }
    void clear() { m_records.clear(); }
    int pendingAnswers() const { return int(m_answers.size() + m_inputs.size()); }

    // Internal: used by the box functions.
    static MessageScript *current();
    Answer take(BoxRecord r);
    std::optional<QString> takeInput(BoxRecord r);

private:
    QList<BoxRecord> m_records;
    QList<Answer> m_answers;
    QList<std::optional<QString>> m_inputs;
    std::function<std::optional<Answer>(const BoxRecord &)> m_handler;
    MessageScript *m_previous = nullptr;
};

} // namespace tramel::ui
