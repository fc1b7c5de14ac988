#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QString>

namespace tramel::db {

// Inserts every reference row into the (empty) reference tables of `db`,
// inside one transaction, with bound parameters (prepared once per table).
// Returns false and sets *error on failure (the transaction is rolled back).
bool loadReferenceData(QSqlDatabase db, QString *error);

// Number of rows per table in the compiled-in data, for checks.
QMap<QString, int> referenceRowCounts();

// Imports the tax burden table published by IBPT (semicolon separated,
// columns codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;
// estadual;municipal;vigenciainicio;vigenciafim;chave;versao;fonte; header
// line optional; UTF-8 or Latin-1) into TB_ALIQ_IBPT, replacing its rows.
//
// The whole file is validated before the table is touched, and the table is
// rewritten in one transaction. Keys run 1..n on an empty table; a code
// (NCM, EX, tipo) that was already present keeps its ID_NCM, so products that
// point at it stay on the same code, and new codes take keys after the largest.
// Returns false and sets *error (with the line number for a bad line).
bool importIbptCsv(QSqlDatabase db, const QString &path, int *rows, QString *error);

} // namespace tramel::db
