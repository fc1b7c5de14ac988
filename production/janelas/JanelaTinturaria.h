#pragma once
// Small pieces shared by the dye-house windows (programming and dyeing
// invoice): their boxes (what leaving one checks) and buttons, and how they
// read and show numbers.

#include "platform/core/Decimal.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/NumberBox.h"
#include "data/uDM.h"
#include "platform/dataset/Instrucoes.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace tramel::production::janela {

// What leaving a box runs its check on.
enum class Saida {
    Digitado, // its text was typed in since the program set or cleared it or
              // the check last passed
    Teclado,  // that, or the box left by the keyboard even unchanged (the last
              // box of an item: Tab or Enter on the value shown saves it)
};

// A box of these windows.
// - Its check (aoSair) runs once the box, having had the focus, is left as
//   the Saida says, after the box has let the focus go. A check that passes
//   marks the text as checked: leaving again does not repeat it until
//   something is typed. A check that refuses keeps the focus in the box
//   (unless it sent it elsewhere itself), and leaving it again by the
//   keyboard checks it again. Not leaving: the window losing the focus (a
//   message or question box coming up, another window clicked), a popup,
//   the focus passing through while a check moves it elsewhere.
// - When the program puts the focus in it (a check moving on, a refused
//   value) its text is selected as Tab leaves it, so what is typed replaces
//   it: the program's box (DBEdit, unbound) does that.
class Caixa : public tramel::widgets::DBEdit
{
public:
    Caixa()
    {
        // typed in, as opposed to set or cleared by the program: a typed
        // change comes as textEdited and textChanged of the same text
        QObject::connect(this, &QLineEdit::textEdited, this, [this](const QString &t) {
            m_digitado = true;
            m_editado = t;
            m_temEditado = true;
        });
        QObject::connect(this, &QLineEdit::textChanged, this, [this](const QString &t) {
            if (!m_temEditado || t != m_editado) {
                m_digitado = false;
                m_temEditado = false;
            }
        });
    }

    void aoSair(Saida quando, std::function<bool()> sai)
    {
        m_quando = quando;
        m_sai = std::move(sai);
    }

protected:
    void focusInEvent(QFocusEvent *e) override
    {
        DBEdit::focusInEvent(e);
        m_dentro = true;
    }

    void focusOutEvent(QFocusEvent *e) override
    {
        DBEdit::focusOutEvent(e);
        const Qt::FocusReason r = e->reason();
        if (!m_sai || !m_dentro || m_rodando || r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason)
            return;
        m_dentro = false;
        const bool teclado = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason;
        if (!m_digitado && !(teclado && (m_quando == Saida::Teclado || m_recusado)))
            return;
        QWidget *indo = QApplication::focusWidget();
        m_rodando = true;
        const bool ok = m_sai();
        m_rodando = false;
        m_recusado = !ok;
        if (ok)
            m_digitado = false;
        else if (QApplication::focusWidget() == indo && isEnabled() && isVisible())
            setFocus(Qt::OtherFocusReason);
    }

private:
    std::function<bool()> m_sai;
    Saida m_quando = Saida::Digitado;
    QString m_editado;
    bool m_dentro = false, m_rodando = false, m_digitado = false, m_temEditado = false, m_recusado = false;
};

// The check run on leaving a box made by campo().
inline void aoSair(QLineEdit *e, Saida quando, std::function<bool()> sai)
{
    auto *c = dynamic_cast<Caixa *>(e);
    Q_ASSERT(c);
    if (c)
        c->aoSair(quando, std::move(sai));
}

inline QLineEdit *campo(QFormLayout *f, const QString &rotulo, const QString &nome, bool somenteLeitura = false)
{
    auto *e = new Caixa;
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
            return recusa(e, tramel::widgets::brNumberRefusal(t, -1));
    }
    return true;
}

// The rows of one bound read in its own read-only transaction.
inline QList<QVector<QVariant>> le(const QString &sql, const QVariantList &v)
{
    return tramel::dataset::emLeitura(TDM::connectionName(),
                                      [&](tramel::dataset::Instrucoes &t) { return t.linhas(sql, v); });
}

} // namespace tramel::production::janela
