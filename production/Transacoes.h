#pragma once
// The production services' saves: one Instrucoes on the data module's
// connection, the standard save-failure message on a database failure.

#include <functional>

#include "platform/dataset/Instrucoes.h"

namespace tramel::production {

using tramel::dataset::Resultado;

QString ConexaoProducao();

tramel::dataset::Resultado EmTransacao(const std::function<Resultado(tramel::dataset::Instrucoes &)> &corpo);

// Reads on the data module's connection (no transaction of their own).
template <class F> auto EmLeitura(F corpo)
{
    return tramel::dataset::emLeitura(ConexaoProducao(), corpo);
}

inline tramel::Decimal dec(const QVariant &v) { return tramel::dataset::decimalDe(v); }

} // namespace tramel::production
