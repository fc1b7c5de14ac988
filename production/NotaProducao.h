#pragma once
// The rules of a yarn invoice (TB_PRODUCAO and its items) that the window
// calls: totals, the duplicate check, the guards of its items and the
// finalize checks. Each takes the connection name and binds its values;
// inside a Transacao on that connection it runs in it.

#include <QString>

#include "platform/core/Decimal.h"

namespace tramel::production {

// QUANT, VL_NOTA and VL_TOTAL of the note from its items (VL_TOTAL keeps the
// complementary value). False (with *erro) when the database refused.
bool SomaTotalProducao(const QString &conexao, qint64 idProducao, QString *erro = nullptr);

// Whether another note (not `idProducao`) of the supplier has that number.
bool NotaJaLancada(const QString &conexao, qint64 nrNotaFiscal, qint64 idFornecedor, qint64 idProducao);


// The finalize ladder after "Nota Já Finalizada.".
enum class Finalizacao { Ok, SemItens, SemPagamentos, PagamentosMenor, Erro };
Finalizacao VerificaFinalizar(const QString &conexao, qint64 idProducao);
// Repeats the checks with the note locked and writes STATUS "F" in one
// transaction: a title deleted meanwhile by another seat is seen.
Finalizacao FinalizaProducao(const QString &conexao, qint64 idProducao, QString *erro = nullptr);

namespace textos {
inline const QString kFinalizarSemItens =
    QStringLiteral("Impossível Finalizar Nota. Não Exite(m) Iten(s) Lançado(s).");
inline const QString kFinalizarSemPagamentos =
    QStringLiteral("Impossível Finalizar Nota. Não Exite(m) Pagamento(s) Lançado(s).");
inline const QString kFinalizarMenor = QStringLiteral(
    "Impossível Finalizar Nota. Não Exite(m) Pagamento(s) Lançado(s) Com o Valor Menor que o Total da Nota.");
} // namespace textos

} // namespace tramel::production
