#pragma once
// One statement with bound values on a named connection, for the plain
// services under the windows (totals, balances, instalment plans): a
// dataset of its own, so the shared ad-hoc dataset is left alone, and
// errors returned rather than shown.
//
//   Consulta c(conexao);
//   if (!c.abre("SELECT SUM(X) FROM T WHERE ID = :ID", {id})) return c.erro();
//   Decimal soma = c.decimal(0);
//
// Values are given in the order the :NAMES appear in the text. Inside a
// Transacao on the same connection the statement runs in it.

#include <QObject>
#include <QString>
#include <QVariant>

#include "platform/core/Decimal.h"

namespace tramel::dataset {

class ClientDataSet;

class Consulta
{
public:
    explicit Consulta(const QString &connectionName);
    ~Consulta();
    Consulta(const Consulta &) = delete;
    Consulta &operator=(const Consulta &) = delete;

    // A select (or a procedure with outputs): all rows read, first current.
    bool abre(const QString &sql, const QVariantList &valores = {});
    // Selects read one committed state of the database (a snapshot), never
    // half of another seat's commit. Outside a Transacao only.
    void setLeituraConsistente(bool sim);
    // A statement without rows; linhasAfetadas() tells how many it changed.
    bool executa(const QString &sql, const QVariantList &valores = {});

    QString erro() const { return m_erro; }
    qint64 linhasAfetadas() const;
    bool vazia() const;
    int registros() const;
    // Column of the current row (NULL reads as 0 / empty).
    QVariant valor(int coluna) const;
    QVariant valor(const QString &coluna) const;
    qint64 inteiro(int coluna) const;
    tramel::Decimal decimal(int coluna) const;
    bool nulo(int coluna) const;
    // Moves to the next row; false at the end.
    bool proximo();
    ClientDataSet *dataSet() const { return m_cds; }

private:
    bool prepara(const QString &sql, const QVariantList &valores);
    QString m_conexao;
    QObject m_dono;
    ClientDataSet *m_cds = nullptr;
    QString m_erro;
};

} // namespace tramel::dataset
