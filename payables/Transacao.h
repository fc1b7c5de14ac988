#pragma once
// Statements of the payables services straight on the Firebird attachment
// of a connection, with '?' placeholders and bound values only.
//
//  - linhas(): a select in its own read-only transaction, every row.
//  - Transacao: a write transaction that several statements share; it is
//    rolled back when it goes out of scope unless commit() succeeded, so a
//    settlement that fails halfway leaves nothing behind.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

#include "platform/core/Decimal.h"

namespace tramel::payables {

using Linha = QVector<QVariant>;

// A fetched number as a Decimal at `escala` (NULL gives zero).
Decimal decimalDe(const QVariant &v, int escala = 2);

// Rows of a select (false and *erro on failure).
bool linhas(const QString &conexao, const QString &sql, const QVariantList &valores, QList<Linha> *resultado,
            QString *erro = nullptr);

class Transacao {
public:
    explicit Transacao(const QString &conexao);
    ~Transacao();
    Transacao(const Transacao &) = delete;
    Transacao &operator=(const Transacao &) = delete;

    // False when the transaction could not start (erro() says why).
    bool ativa() const;
    QString erro() const { return m_erro; }

    // Select inside the transaction (sees its own changes).
    bool linhas(const QString &sql, const QVariantList &valores, QList<Linha> *resultado);
    // Insert / update / delete; *afetadas gets the rows changed.
    bool executa(const QString &sql, const QVariantList &valores, qint64 *afetadas = nullptr);
    bool commit();
    void rollback();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QString m_erro;
};

} // namespace tramel::payables
