#pragma once
// Yarn notes, articles and knitting notes shared by the tests of the yarn
// balances and of the knitting and break note windows.

#include <QDebug>
#include <QSqlDatabase>
#include <QStringList>

#include "tests/support/SementeCadeia.h"
#include "tests/support/TestDb.h"

namespace tramel::test {

// The shared data of every case: client 100 (group 1) and 200 (group 2),
// mills 10 and 11, dye house 20, yarn supplier 30; raw materials 1 and 2;
// article 1 of both yarns, article 2 of yarn 1 only. Client 100 has at
// mill 10 note 1 (yarn 1: 100 kg, yarn 2: 20 kg) and note 2 (yarn 1: 50 kg);
// client 200 has note 3 (yarn 1: 70 kg) at the same mill.
inline bool preencheFios(QSqlDatabase db)
{
    if (!SementeCadeia(db)
             .municipio("AMERICANA")
             .grupos()
             .fornecedor(10, "MALHARIA UM", kMalharia)
             .fornecedor(11, "MALHARIA DOIS", kMalharia)
             .fornecedor(20, "TINTURARIA", kTinturaria)
             .fornecedor(30, "FIACAO", kFiacao)
             .cliente(100, "CLIENTE A", 1)
             .cliente(200, "CLIENTE B", 2)
             .materia(1, "ALGODAO 30/1")
             .materia(2, "ELASTANO 40")
             .artigo(1, "RIBANA", 1)
             .artigo(2, "MEIA MALHA", 1)
             .ok())
        return false;
    const QStringList sqls = {
        "INSERT INTO TB_MATERIA_PRIMA_ARTIGO (ID_MATERIA_ARTIGO, ID_ARTIGO, ID_MATERIA_PRIMA, PERC_FIO) VALUES (1, 1, 1, 96)",
        "INSERT INTO TB_MATERIA_PRIMA_ARTIGO (ID_MATERIA_ARTIGO, ID_ARTIGO, ID_MATERIA_PRIMA, PERC_FIO) VALUES (2, 1, 2, 4)",
        "INSERT INTO TB_MATERIA_PRIMA_ARTIGO (ID_MATERIA_ARTIGO, ID_ARTIGO, ID_MATERIA_PRIMA, PERC_FIO) VALUES (3, 2, 1, 100)",
        "INSERT INTO TB_PRODUCAO (ID_PRODUCAO, ID_FORNCEDOR, ID_CLIENTE, NR_NOTA_FISCAL, ID_FORN_REM, NR_NF_REMESSA, STATUS, QUANT)"
        " VALUES (1, 30, 100, 501, 10, 601, 'A', 120)",
        "INSERT INTO TB_PRODUCAO (ID_PRODUCAO, ID_FORNCEDOR, ID_CLIENTE, NR_NOTA_FISCAL, ID_FORN_REM, NR_NF_REMESSA, STATUS, QUANT)"
        " VALUES (2, 30, 100, 502, 10, 602, 'F', 50)",
        "INSERT INTO TB_PRODUCAO (ID_PRODUCAO, ID_FORNCEDOR, ID_CLIENTE, NR_NOTA_FISCAL, ID_FORN_REM, NR_NF_REMESSA, STATUS, QUANT)"
        " VALUES (3, 30, 200, 503, 10, 603, 'A', 70)",
        "INSERT INTO TB_ITEM_PRODUCAO (ID_ITEM_PRODUCAO, ID_PRODUCAO, ID_MATERIA_PRIMA, QUANT_FATURADO, VL_UNIT, VL_TOTAL)"
        " VALUES (1, 1, 1, 100, 10, 1000)",
        "INSERT INTO TB_ITEM_PRODUCAO (ID_ITEM_PRODUCAO, ID_PRODUCAO, ID_MATERIA_PRIMA, QUANT_FATURADO, VL_UNIT, VL_TOTAL)"
        " VALUES (2, 1, 2, 20, 30, 600)",
        "INSERT INTO TB_ITEM_PRODUCAO (ID_ITEM_PRODUCAO, ID_PRODUCAO, ID_MATERIA_PRIMA, QUANT_FATURADO, VL_UNIT, VL_TOTAL)"
        " VALUES (3, 2, 1, 50, 10, 500)",
        "INSERT INTO TB_ITEM_PRODUCAO (ID_ITEM_PRODUCAO, ID_PRODUCAO, ID_MATERIA_PRIMA, QUANT_FATURADO, VL_UNIT, VL_TOTAL)"
        " VALUES (4, 3, 1, 70, 10, 700)",
        // knitting note 1 and break note 2 of client 100 at mill 10
        "INSERT INTO TB_REMESSA_PRODUCAO (ID_REMESSA, ID_FOR_REMESSA, ID_CLIENTE, ID_FORN_TINT, NR_NOTA_FISCAL, NR_NF_REMESSA,"
        " NF_QUEBRA, STATUS) VALUES (1, 10, 100, 20, 901, 902, 'N', 'A')",
        "INSERT INTO TB_REMESSA_PRODUCAO (ID_REMESSA, ID_FOR_REMESSA, ID_CLIENTE, ID_FORN_TINT, NR_NOTA_FISCAL,"
        " NF_QUEBRA, STATUS) VALUES (2, 10, 100, 20, 903, 'S', 'A')",
    };
    for (const QString &s : sqls)
        if (!tramel::test::exec(db, s)) {
            qWarning() << s;
            return false;
        }
    return true;
}

} // namespace tramel::test
