#pragma once
// Complementary payables: the part of a note owed beyond its invoice
// (VL_POR_FORA), set from the items' real values and split into "F" titles
// of TB_CONTAS_PAGAR, one per "D" instalment of the note.
//
// Every sum, count and delete of a note's titles is restricted to the note's
// key, client and ORIGEM, so notes of different kinds that share a key never
// see each other's titles, and a cancel never touches the "D" titles. The
// last instalment of a run is pre-filled with what is left of the
// complementary value, so a run always adds up.

#include <QDate>
#include <QList>
#include <QString>

#include "platform/core/Decimal.h"
#include "platform/dataset/Instrucoes.h"

namespace tramel::payables {

using tramel::dataset::Resultado;

enum class MembroComplementar { Producao, Malharia, Tingimento };

struct ConfigComplementar {
    MembroComplementar membro;
    QString classe;        // window class
    QString titulo;        // caption
    QString origem;        // ORIGEM of the note's titles
    QString tabelaNota, chaveNota;
    QString tabelaItens, chaveItem, chaveNotaItens;
    QString rotuloTotalGeral;  // column shown as "Total Geral"
};
const ConfigComplementar &configComplementar(MembroComplementar m);

namespace textosCompl {
inline const QString kJaLancadas = QStringLiteral("Quantidade de Parcelas Informadas Já Lançadas.");
inline const QString kMaisQuePlano = QStringLiteral("Quantidade de Parcelas Já Lançadas, Maior que Informado no Plano de Pagamento.");
inline const QString kSomaDifere = QStringLiteral("A Soma das Parcelas Difere do Total da Nota Complementar.");
inline const QString kConcluido = QStringLiteral("Lançamento(s) Concluido(s) com Sucesso.");
inline const QString kValorInvalido = QStringLiteral("Valor Inválido. Informe um Valor Maior ou Igual a Zero.");
inline const QString kParcelaInvalida = QStringLiteral("Valor da Parcela Deve Ser Maior que Zero.");
inline const QString kSemNota = QStringLiteral("Não Existe Notas Cadastradas para este Lançamento.");
inline const QString kSemParcelaD = QStringLiteral("Selecione uma Parcela da Nota Para Copiar.");
inline const QString kFalhaGravar = QStringLiteral(
    "O Sistema não conseguiu gravar este Registro. Tente novamente ou contate o Suporte.");
inline const QString kSemPrecoMalharia = QStringLiteral(
    "Não Será Gerado Valor Complementar. Produto Não Cadastrado na Tabela de Preço Malharia.");
inline const QString kSemComplementar = QStringLiteral(" Não Exite Nota Complementar.");
} // namespace textosCompl

// The note's figures the window shows.
struct TotaisNota {
    bool existe = false;
    qint64 idCliente = 0;
    QDate dtEmissao;
    qint64 nrNotaFiscal = 0;
    qint64 nrRemessa = 0;      // start of NR_DOC
    tramel::Decimal vlNota, vlPorFora, totalGeral;
};
TotaisNota LeTotaisNota(MembroComplementar m, qint64 idNota);

// Why the complementary window of a note may not open from its instalment
// window (F4): an empty text when it may. A yarn note always may; a knitting
// note needs its current item (`idItemAtual`) priced with a real value; a
// dyeing note needs something owed beyond its face value.
QString RecusaAbrirComplementar(MembroComplementar m, qint64 idNota, qint64 idItemAtual = 0);

// Decimals of an item's real unit value (VL_UNIT_REAL): 2 on yarn items, 3
// on knitting and dyeing items.
int EscalaValorReal(MembroComplementar m);

// Sets an item's real unit value, its real total (kilograms × value) and the
// note's totals, in one transaction.
Resultado GravaValorReal(MembroComplementar m, qint64 idItem, const tramel::Decimal &vlUnitReal);
// Recomputes the note's totals from its items.
Resultado SomaTotalComplementar(MembroComplementar m, qint64 idNota);

// Sum of the note's "F" titles and their count.
tramel::Decimal SomaComplementar(MembroComplementar m, qint64 idNota);
int QuantidadeComplementar(MembroComplementar m, qint64 idNota);
// VL_POR_FORA minus the "F" titles.
tramel::Decimal SaldoComplementar(MembroComplementar m, qint64 idNota);

// The pre-filled value of instalment k (1-based) of n for a complementary
// value: the even share rounded to the cent, and for the last one what the titles
// already saved leave of the value.
tramel::Decimal ValorSugerido(const tramel::Decimal &vlPorFora, int k, int n, const tramel::Decimal &somaSalvas);

// Checks whether another "F" title may be added after `idContasPagarD` (the
// "D" title it copies): an empty message when it may.
QString PodeIncluir(MembroComplementar m, qint64 idNota, qint64 idContasPagarD);

struct ParcelaComplementar {
    qint64 idContasPagar = 0;  // 0: new, copied from idContasPagarD
    qint64 idContasPagarD = 0;
    QDate dtEmissao, dtVencimento;
    tramel::Decimal vlParcela;
};
// Inserts (key MAX + 1) or alters one "F" title; QT_DIAS from the dates.
Resultado GravaParcelaComplementar(MembroComplementar m, qint64 idNota, const ParcelaComplementar &p);
// True when the "F" titles add up to the note's complementary value.
bool TotaisConferem(MembroComplementar m, qint64 idNota);
// Deletes the note's "F" titles (never a "D" one, never another note's).
Resultado ExcluiComplementares(MembroComplementar m, qint64 idNota);
Resultado ExcluiParcelaComplementar(MembroComplementar m, qint64 idNota, qint64 idContasPagar);

} // namespace tramel::payables
