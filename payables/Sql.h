#pragma once
// Bound statements of the payables services, written with '?' placeholders,
// over tramel::dataset::Consulta (so inside a tramel::dataset::Transacao on
// the same connection they run in it).

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVector>

#include "platform/core/Decimal.h"

namespace tramel::payables {

using Linha = QVector<QVariant>;

// "... = ? AND ... = ?" -> "... = :P1 AND ... = :P2" (no '?' inside quotes).
QString nomeados(const QString &sql);

// A fetched number as a Decimal at `escala` (NULL gives zero).
Decimal decimalDe(const QVariant &v, int escala = 2);

// Every row of a select (false and *erro on failure).
// `consistente`: read in a snapshot, so sums never see half of another
// seat's commit.
bool linhas(const QString &conexao, const QString &sql, const QVariantList &valores, QList<Linha> *resultado,
            QString *erro = nullptr, bool consistente = false);
// A statement without rows; *afetadas gets the rows it changed.
bool executa(const QString &conexao, const QString &sql, const QVariantList &valores, qint64 *afetadas = nullptr,
             QString *erro = nullptr);

} // namespace tramel::payables
