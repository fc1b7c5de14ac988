#pragma once
// Rules of the dye houses' invoices: the programmed items a client and dye
// house still have to receive under a shipment number, receiving, altering
// and deleting items (the programmed item's received kilograms move by the
// item's own delta in one statement, so seats never lose each other's
// updates and a delete gives the balance back), the invoice totals, the
// finalize ladder, the colour change of a programmed item, and the return
// and break notes.
//
// Totals. The typed "Vl. Nota Fiscal" (VL_NOTA) is the invoice's face value
// and is never overwritten. What is owed beyond it, VL_POR_FORA, is the
// items' priced total beyond the face value plus the items' complements
// (VL_TOTAL_REAL, set in the complementary payables):
//     VL_POR_FORA = SUM(VL_TOTAL) - VL_NOTA + SUM(VL_TOTAL_REAL)
//     VL_TOTAL_NF = VL_NOTA + VL_POR_FORA = SUM(VL_TOTAL) + SUM(VL_TOTAL_REAL)
// With no complements this is the invoice window's figure (face 1.000,00,
// items 1.050,00: 50,00 beyond, 1.050,00 in all); when the face value equals
// the items' total it is the complements alone, and the grand total is
// always the items' total plus the complements.

#include <QDate>
#include <QList>
#include <QString>

#include "platform/core/Decimal.h"
#include "production/Programacao.h"

namespace tramel::production {

namespace textosTing {
inline const QString kNotaFinalizada = QStringLiteral("Nota Já Finalizada.");
inline const QString kSemNota = QStringLiteral("Não Existe Notas Cadastradas para este Lançamento.");
inline const QString kInformarRemessa = QStringLiteral("Favor Informa Nº NF Remessa");
inline const QString kRemessaNaoEncontrada = QStringLiteral("Nota Fiscal Não Encontrada!");
inline const QString kInformarMalharia = QStringLiteral("Favor Informar Malharia.");
inline const QString kInformarCliente = QStringLiteral("Favor Informar Cliente.");
inline const QString kValorInvalido = QStringLiteral("Valor Inválido. Informe um Valor Maior ou Igual a Zero.");
inline const QString kPesoInvalido = QStringLiteral("Peso Deve Ser Maior que Zero.");
inline const QString kItemNaoProgramado = QStringLiteral("Item Programado Não Encontrado Para Esta Nota Fiscal.");
inline const QString kArtigoNaoProgramado = QStringLiteral(
    "Artigo Não Programado Para Esta Nota Fiscal. Tecle Espaço em Cód. Artigo Para Ver os Artigos Programados.");
inline const QString kSaldoIndisponivel = QStringLiteral(" Saldo Indiponivél Para a Quantidade Informada.");
inline const QString kSaldo = QStringLiteral("Saldo...  ");
inline const QString kSemItens = QStringLiteral("Nenhum Item Lançado Para Este Lançamento. Impossivél Finalizar");
inline const QString kSemPagamento = QStringLiteral("Nenhum Pagamento Lançado Para Este Lançamento. Impossivél Finalizar");
inline const QString kSemRetorno = QStringLiteral("Nenhuma Nota de Retorno Lançada Para Este Lançamento. Impossivél Finalizar");
inline const QString kFinalizado = QStringLiteral("Registro Finalizado Com Sucesso");
inline const QString kCorAlterada = QStringLiteral("Cor Alterada Com Sucesso!");
inline const QString kCorNaoEncontrada = QStringLiteral("Código Não Encontrado");
inline const QString kNumeroNota = QStringLiteral("Informe o Número da Nota.");
inline const QString kExcluirComItens = QStringLiteral(
    "Impossivél Excluir Nota. Existe(m) Registro(s) Vinculado(s). Exclua o(s) Registro(s) Antes de Excluir a Nota. ");
inline const QString kFalhaGravar = QStringLiteral(
    "O Sistema não conseguiu gravar este Registro. Tente novamente ou contate o Suporte.");
inline const QString kErroGravarNota = QStringLiteral("Erro ao Gravar Registro. Consulte o Suporte! ");
} // namespace textosTing

// One programmed item still to receive.
struct ItemProgramado {
    qint64 idItemPrg = 0;
    qint64 idArtigo = 0;
    qint64 idPrg = 0;
    QString nomeArtigo;
    qint64 idCores = 0;
    QString cor;
    QString codEstampa, codVariante;
    tramel::Decimal vlUnit;
    qint64 nrNota = 0;
    qint64 nrNotaRemessa = 0;
    tramel::Decimal quant;     // rolls
    tramel::Decimal qtPrg;     // kilograms received
    tramel::Decimal saldoPrg;  // kilograms still to receive
    tramel::Decimal peso;      // kilograms programmed
};
// The programmed items of finalized programmings of a dye house and client
// under a shipment number that still have kilograms to receive.
QList<ItemProgramado> ItensProgramados(qint64 idTinturaria, qint64 idCliente, qint64 nrNotaRemessa);
// The shipment numbers of a dye house and client with something to receive.
QList<qint64> RemessasComSaldo(qint64 idTinturaria, qint64 idCliente);

struct CabecalhoTingimento {
    qint64 idTingimento = 0;   // 0: new invoice
    qint64 idTinturaria = 0;
    qint64 idCliente = 0;
    QDate dtEmissao;
    qint64 nrNotaFiscal = 0;
    tramel::Decimal vlNota;    // face value, typed
    qint64 nrNfTingimento = 0; // shipment number
};
// Checks (dye house, client, shipment number with something to receive,
// value not negative) and saves; the totals are recomputed.
Resultado GravaCabecalhoTingimento(const CabecalhoTingimento &c);

struct RecebimentoItem {
    qint64 idItem = 0;         // 0: a new received item
    qint64 idTingimento = 0;
    qint64 idItemPrg = 0;
    tramel::Decimal quantFaturado;
    tramel::Decimal vlUnit;
    QString corAlterada;       // the programmed item's colour before a change
};
struct ResultadoRecebimento : Resultado {
    bool excedeSaldo = false;  // more kilograms than the programmed item had left
    tramel::Decimal saldo;     // what it had left before this item
};
ResultadoRecebimento GravaItemTingimento(const RecebimentoItem &item);
Resultado ExcluiItemTingimento(qint64 idItem);
Resultado ExcluiTingimento(qint64 idTingimento);

// Recomputes and writes the invoice's totals.
Resultado SomaTotalTingimento(qint64 idTingimento);

Resultado FinalizaTingimento(qint64 idTingimento);

// Changes the colour of a programmed item (back to STATUS 'A', price kept).
// The colour must be one of the dye house's colours.
Resultado AlteraCorItemPrg(qint64 idItemPrg, qint64 idCores);

enum class TipoNotaTingimento { Retorno, Quebra };
struct NotaTingimento {
    TipoNotaTingimento tipo = TipoNotaTingimento::Retorno;
    qint64 idNota = 0;         // 0: new note
    qint64 idTingimento = 0;
    qint64 nrNota = 0;
    tramel::Decimal quant;
    tramel::Decimal valor;
};
Resultado GravaNotaTingimento(const NotaTingimento &n);
Resultado ExcluiNotaTingimento(TipoNotaTingimento tipo, qint64 idNota);

} // namespace tramel::production
