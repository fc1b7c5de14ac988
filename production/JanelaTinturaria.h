#pragma once
// Small pieces shared by the dye-house windows (programming and dyeing
// invoice): their plain fields and buttons, and how they read and show
// numbers.

#include "platform/core/Decimal.h"
#include "platform/ui/Messages.h"
#include "production/Transacoes.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace tramel::production::janela {

inline QLineEdit *campo(QFormLayout *f, const QString &rotulo, const QString &nome, bool somenteLeitura = false)
{
    auto *e = new QLineEdit;
    e->setObjectName(nome);
    e->setReadOnly(somenteLeitura);
    f->addRow(rotulo, e);
    return e;
}

inline QPushButton *botao(QHBoxLayout *l, const QString &texto, const QString &nome)
{
    auto *b = new QPushButton(texto);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
}

// What leaving a box runs its check on.
enum class Saida {
    Digitado, // its text was typed in since the program set or cleared it or the check last passed
    Teclado,  // that, or the box left by the keyboard even unchanged (the last box of
              // an item: Tab or Enter on the value shown saves it)
};

// Runs the check `sai` when the box `e`, having had the focus, is left as
// `quando` says. A check that passes marks the text as checked: leaving the
// box again does not repeat it until something is typed. A check that
// refuses keeps the focus in the box, unless it sent it elsewhere itself. Not leaving:
// the window losing the focus (a message or question box coming up,
// another window clicked), a popup, and the focus passing through the box
// while a check moves it elsewhere.
class AoSair : public QObject
{
public:
    AoSair(QLineEdit *e, Saida quando, std::function<bool()> sai)
        : QObject(e), m_quando(quando), m_sai(std::move(sai))
    {
        e->installEventFilter(this);
        // typed in, as opposed to set or cleared by the program: a typed
        // change comes as textEdited and textChanged of the same text
        connect(e, &QLineEdit::textEdited, this, [this](const QString &t) {
            m_digitado = true;
            m_editado = t;
            m_temEditado = true;
        });
        connect(e, &QLineEdit::textChanged, this, [this](const QString &t) {
            if (!m_temEditado || t != m_editado) {
                m_digitado = false;
                m_temEditado = false;
            }
        });
    }

protected:
    bool eventFilter(QObject *o, QEvent *ev) override
    {
        if (ev->type() == QEvent::FocusIn) {
            m_dentro = true;
            return false;
        }
        if (ev->type() != QEvent::FocusOut || !m_dentro || m_rodando)
            return false;
        const Qt::FocusReason r = static_cast<QFocusEvent *>(ev)->reason();
        if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason)
            return false;
        m_dentro = false;
        auto *e = static_cast<QLineEdit *>(o);
        const bool teclado = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason;
        if (m_digitado || (m_quando == Saida::Teclado && teclado)) {
            QWidget *indo = QApplication::focusWidget();
            m_rodando = true;
            const bool ok = m_sai();
            m_rodando = false;
            if (ok)
                m_digitado = false;
            // refused, and the check sent the focus nowhere else: it stays
            // in the box to be typed again
            else if (QApplication::focusWidget() == indo && e->isEnabled() && e->isVisible())
                e->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }

private:
    Saida m_quando;
    std::function<bool()> m_sai;
    QString m_editado;
    bool m_dentro = false, m_rodando = false, m_digitado = false, m_temEditado = false;
};

inline void aoSair(QLineEdit *e, Saida quando, std::function<bool()> sai)
{
    new AoSair(e, quando, std::move(sai));
}

// The box's whole number; 0 (and ok=false) for anything else.
inline qint64 inteiro(const QLineEdit *e, bool *ok = nullptr)
{
    bool k = false;
    const qint64 v = e->text().trimmed().toLongLong(&k);
    if (ok)
        *ok = k;
    return k ? v : 0;
}

// Amounts are shown and read in the one Brazilian notation ("6,500").
inline QString br(const Decimal &d) { return d.toString().replace(u'.', u','); }

inline Decimal numero(const QLineEdit *e, bool *ok = nullptr)
{
    bool k = false;
    const Decimal d = Decimal::fromBrString(e->text().trimmed(), &k);
    if (ok)
        *ok = k;
    return d;
}

inline void mensagem(const QString &t) { tramel::ui::showMessage(t); }

// Every box that is not blank holds a number (blank reads as zero): the first
// that does not is named in a message and gets the focus, and nothing is
// read from any of them.
inline bool numerosValidos(std::initializer_list<QLineEdit *> decimais, std::initializer_list<QLineEdit *> inteiros = {})
{
    auto recusa = [](QLineEdit *e, const QString &texto) {
        mensagem(texto);
        e->setFocus();
        e->selectAll();
        return false;
    };
    for (QLineEdit *e : inteiros) {
        bool ok = false;
        const QString t = e->text().trimmed();
        if (!t.isEmpty() && (inteiro(e, &ok), !ok))
            return recusa(e, QStringLiteral("\"%1\" não é um número inteiro válido.").arg(t));
    }
    for (QLineEdit *e : decimais) {
        bool ok = false;
        const QString t = e->text().trimmed();
        if (!t.isEmpty() && (numero(e, &ok), !ok))
            return recusa(e, QStringLiteral("\"%1\" não é um número válido. Use vírgula para as casas decimais "
                                            "(ex.: 1.234,56).")
                                 .arg(t));
    }
    return true;
}

// The rows of one bound read in its own read-only transaction.
inline QList<QVector<QVariant>> le(const QString &sql, const QVariantList &v)
{
    return EmLeitura([&](tramel::dataset::Instrucoes &t) { return t.linhas(sql, v); });
}

} // namespace tramel::production::janela
