#pragma once
// The totals of a dyeing invoice from its typed face value and its items:
// what is owed beyond the face value is the items' priced total beyond it
// plus the items' complements; the grand total is face value plus that.
// Used by the invoice service (production) and the complementary payables.

#include "platform/core/Decimal.h"

namespace tramel::payables {

struct TotaisTingimento {
    tramel::Decimal vlPorFora;
    tramel::Decimal vlTotalNf;
};

inline TotaisTingimento CalculaTotaisTingimento(const tramel::Decimal &vlNota, const tramel::Decimal &somaItens,
                                                const tramel::Decimal &somaComplementos)
{
    const tramel::Decimal porFora = (somaItens - vlNota + somaComplementos).rescaled(3);
    return {porFora, (vlNota + porFora).rescaled(3)};
}

} // namespace tramel::payables
