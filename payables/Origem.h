#pragma once
// The kind of note a payable title pays. TB_CONTAS_PAGAR.ID_PRODUCAO holds
// the key of that note in the table of its kind; the keys of the three kinds
// are separate sequences, so a note is known by its key and its origin.

#include <QString>

namespace tramel::payables {

enum class Origem {
    Tecelagem,  // yarn invoice (TB_PRODUCAO)
    Malharia,   // knitting-mill invoice (TB_REMESSA_PRODUCAO)
    Tingimento, // dyeing invoice (TB_TINGIMENTO)
};

// The text stored in TB_CONTAS_PAGAR.ORIGEM: "TECELAGEM", "MALHARIA", "TINGIMENTO".
QString textoOrigem(Origem o);

} // namespace tramel::payables
