/*
 * Runs a production save as one Instrucoes on the data module's connection, answering the standard
 * save-failure text when the database fails.
 */
#include "production/Transacoes.h"

#include "data/uDM.h"

namespace tramel::production {

QString ConexaoProducao() { return TDM::connectionName(); }

Resultado EmTransacao(const std::function<Resultado(tramel::dataset::Instrucoes &)> &corpo)
{
    return tramel::dataset::emInstrucoes(
        TDM::connectionName(), corpo,
        QStringLiteral("O Sistema não conseguiu gravar este Registro. Tente novamente ou contate o Suporte."));
}

} // namespace tramel::production
