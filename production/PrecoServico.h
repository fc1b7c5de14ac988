#pragma once
// The two price reads the production windows make on the price tables.
// Every value reaches the database as a bound parameter; the reads run on
// the data module's connection through a dataset of their own, so a caller's
// cdsDinamica is left as it was.

#include <QList>
#include <QString>

#include "platform/core/Decimal.h"

namespace tramel::production {

// The company group of a client (0 when the client or its group is unknown).
qint64 GrupoDoCliente(qint64 idCliente);

// Price per kilogram of an article in the table of a knitting mill for a
// company group: the first row found, 0 when there is none.
tramel::Decimal PrecoMalharia(qint64 idMalharia, qint64 idGrupoEmpresa, qint64 idArtigo);
// The same for a client: its group first, then the table of that group.
tramel::Decimal PrecoMalhariaCliente(qint64 idMalharia, qint64 idCliente, qint64 idArtigo);

// One colour price of a dye-house table.
struct PrecoCor {
    qint64 idCores = 0;
    qint64 idArtigo = 0;
    tramel::Decimal valor;
    qint64 codigo = 0;        // the colour's code within its dye house
    QString descricao;        // the colour's description
    QString nomeArtigo;
};

// Every colour price of the tables of a dye house for a company group, in
// the order they were registered.
QList<PrecoCor> PrecosCoresTinturaria(qint64 idTinturaria, qint64 idGrupoEmpresa);
// The first row with that colour code, or nullptr (several rows may share a code).
const PrecoCor *CorPorCodigo(const QList<PrecoCor> &precos, qint64 codigo);

} // namespace tramel::production
