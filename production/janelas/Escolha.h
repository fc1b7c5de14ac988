#pragma once
// Picking a row from the search box over rows read at run time: the lookups
// of the dye-house windows open it when a typed code is not found, and the
// lists of shipment numbers, colours and documents use it too.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace tramel::production {

// Reads `sql` (values bound from `params`) into the data module's ad-hoc
// chain and shows the search box over it, titled `titulo`, with columns
// `campos` headed `titulos`. The chosen row's `chave`; nothing when there is
// no row or the user cancelled.
std::optional<QVariant> Escolhe(const QString &sql, const QVariantList &params, const QStringList &campos,
                                const QStringList &titulos, const QString &titulo, const QString &chave);

// The searches of the lookups: every client, the dye houses, and the colour
// prices of a dye house for a company group. Each answers the chosen code
// (ID_CLIENTE, ID_FORNECEDOR, the colour's CODIGO).
std::optional<qint64> EscolheCliente();
std::optional<qint64> EscolheTinturaria();
std::optional<qint64> EscolheCor(qint64 idTinturaria, qint64 idGrupoEmpresa);

} // namespace tramel::production
