#pragma once
// New keys for the rows that several seats insert into the same tables.
//
// Each such table has a generator (a Firebird sequence) named after it:
// GEN_ and the table's name without its TB_ prefix (TB_CONTAS_PAGAR has
// GEN_CONTAS_PAGAR). A generator lives outside transactions, so two seats
// never draw the same value, even while one of them keeps its new row
// uncommitted. The value drawn is checked against the keys already in the
// column: rows written by an older program, or by hand, may have gone past
// the generator; it is then moved above them in one atomic step and drawn
// again. The keys stay plain integers in the same columns.
//
// Table and column names come from the program's own constants, never from
// what a user typed; they are checked as plain identifiers all the same.

#include <QString>

namespace tramel::dataset {

namespace fb { class Transaction; }

// The generator of `tabela` ("" when the name is not a plain identifier or
// the generator's name would be too long for Firebird).
QString geradorDaTabela(const QString &tabela);

// A new key for `coluna` of `tabela` on the connection `connectionName`,
// drawn inside the transaction of a Transacao guard when one is alive (the
// draw itself is never undone). 0, with *erro, when it could not be had.
qint64 novaChave(const QString &connectionName, const QString &tabela, const QString &coluna,
                 QString *erro = nullptr);
// The same inside a transaction of the caller's.
qint64 novaChave(fb::Transaction &tr, const QString &tabela, const QString &coluna, QString *erro = nullptr);

} // namespace tramel::dataset
