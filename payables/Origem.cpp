/*
 * Maps each note origin to the text stored in TB_CONTAS_PAGAR.ORIGEM; any other value yields an
 * empty string.
 */
#include "payables/Origem.h"

namespace tramel::payables {

QString textoOrigem(Origem o)
{
    switch (o) {
    case Origem::Tecelagem: return QStringLiteral("TECELAGEM");
    case Origem::Malharia: return QStringLiteral("MALHARIA");
    case Origem::Tingimento: return QStringLiteral("TINGIMENTO");
    }
    return QString();
}

} // namespace tramel::payables
