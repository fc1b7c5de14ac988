#pragma once
// Small pieces shared by the dye-house windows (programming and dyeing
// invoice): their plain fields and buttons, and how they read and show
// numbers.

#include "platform/core/Decimal.h"
#include "platform/ui/Messages.h"
#include "production/Transacoes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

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
