#pragma once
// The optional filters of a report's select, each condition with its bound
// value: a filter left at 0 (or a null text) adds nothing.
//
//   Condicoes c;
//   c.se(f.grupo, "C.ID_GRUPO_EMPRESA = ?").se(f.tinturaria, "PR.ID_FOR_TINTURARIA = ?");
//   sql += c.onde();                 // " WHERE ... AND ..." or nothing
//   leitura.linhas(sql, c.valores(), &rs);

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace tramel::dataset {

class Condicoes {
public:
    // `condicao` (one "?") when `valor` is not 0.
    Condicoes &se(qint64 valor, const QString &condicao)
    {
        if (valor != 0)
            poe(condicao, valor);
        return *this;
    }
    // `condicao` (one "?") when the text is not null.
    Condicoes &se(const QString &valor, const QString &condicao)
    {
        if (!valor.isNull())
            poe(condicao, valor);
        return *this;
    }
    // `condicao` (no value) when `quando`.
    Condicoes &quando(bool quando, const QString &condicao)
    {
        if (quando)
            m_partes << condicao;
        return *this;
    }

    // " WHERE a AND b", or empty when no filter was given.
    QString onde() const { return m_partes.isEmpty() ? QString() : QStringLiteral(" WHERE ") + juntas(); }
    // " AND a AND b" after a select's own WHERE, or empty.
    QString e() const { return m_partes.isEmpty() ? QString() : QStringLiteral(" AND ") + juntas(); }
    const QVariantList &valores() const { return m_valores; }

private:
    void poe(const QString &condicao, const QVariant &valor)
    {
        m_partes << condicao;
        m_valores << valor;
    }
    QString juntas() const { return m_partes.join(QStringLiteral(" AND ")); }

    QStringList m_partes;
    QVariantList m_valores;
};

} // namespace tramel::dataset
