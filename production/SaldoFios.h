#pragma once
// Yarn balances: what the knitting and thread-break notes may still draw
// from the client's yarn notes, and the saving of their items.
//
// A knitting or break item draws on one pair (yarn note, raw material). The
// database keeps the consumed kilograms of the yarn items (QUANT_PROD) and
// refuses a change that consumes more than was invoiced; the functions here
// check the balance again inside the transaction that writes the item, so
// two seats saving against one balance at the same moment never take more
// than it holds: the second one gets SaldoInsuficiente.
//
// Every function takes the name of an open Firebird connection and binds
// every value.

#include <QList>
#include <QString>

#include "platform/core/Decimal.h"

namespace tramel::production {

// One balance row of the lookup (DINAMICA_FIOS joined with its names).
struct SaldoFio {
    qint64 idProducao = 0;       // yarn note
    qint64 nrNotaFiscal = 0;     // its invoice number
    qint64 nrNfRemessa = 0;      // its shipment-note number
    qint64 idMateriaPrima = 0;
    QString nomeMateria;
    tramel::Decimal quantFaturado;
    qint64 idFornecedor = 0;     // the mill where the yarn is
    QString fornecedor;
    qint64 idCliente = 0;
    QString cliente;
    qint64 idArtigo = 0;
    QString nomeArtigo;
    tramel::Decimal quantProd;
    tramel::Decimal saldo;
    int qtArtigo = 0;            // raw materials the article is made of
};

// Runs VERICIA_SALDO_FIOS: the connection's balance rows become those of the
// client's yarn at the mill that the article can be knitted from.
bool PreparaSaldosFios(const QString &conexao, qint64 idCliente, qint64 idArtigo, qint64 idMalharia,
                       QString *erro = nullptr);

// The select a window reads the prepared rows with: positive balances of the
// client (:ID_CLIENTE) and, unless soCliente, at the mill (:ID_FORN), in the
// order of the yarn notes.
QString SqlSaldosFios(bool soCliente);

// Prepares and reads the rows.
QList<SaldoFio> SaldosFios(const QString &conexao, qint64 idCliente, qint64 idArtigo, qint64 idMalharia,
                           bool soCliente = false, QString *erro = nullptr);

// Raw materials of the article that have a positive balance among the rows.
int MateriasComSaldo(const QList<SaldoFio> &linhas);
// The refusal shown when the balances cover only some of the article's raw
// materials; empty when they cover all of them, or when there is no row.
QString MensagemComposicao(int materiasComSaldo, int qtArtigo);

// Kilograms an item may draw on the pair: the pair's balance plus what item
// idItemRemessa (0 for a new item) already draws on that same pair.
tramel::Decimal SaldoDisponivel(const QString &conexao, qint64 idProducao, qint64 idMateria,
                                qint64 idItemRemessa = 0, bool *ok = nullptr);
// "Saldo de Fio Para a Quantidade Informada Indisponivél.\r Saldo Disponivél  : '1.234,500'"
QString MensagemSaldoIndisponivel(const tramel::Decimal &saldo);

// The complement of a knitting item: kilograms x table price - invoiced
// total, or 0 when the mill's table has no price for it.
tramel::Decimal ComplementoMalharia(const tramel::Decimal &quant, const tramel::Decimal &vlUnitReal,
                                    const tramel::Decimal &vlTotal);

// A knitting or break item as the windows save it.
struct ItemRemessa {
    qint64 idItemRemessa = 0;    // 0: a new item (the key is allocated on save)
    qint64 idRemessa = 0;
    qint64 idArtigo = 0;
    tramel::Decimal quantFaturado;
    tramel::Decimal vlUnit;
    tramel::Decimal vlTotal;
    qint64 idCliente = 0;
    qint64 idFornecedor = 0;
    qint64 idMateria = 0;
    qint64 idFornMalharia = 0;
    qint64 nrNotaFiscal = 0;
    qint64 nrNfRemessa = 0;
    qint64 idProducao = 0;
    tramel::Decimal vlUnitReal;
    tramel::Decimal vlTotalReal;
    qint64 qtRolos = 0;
};

// Why the item cannot be saved as it is: a value its column does not hold
// (more decimals than it keeps, or too large), named by the field's caption;
// empty when every value fits. Nothing is ever rounded to fit.
QString RecusaItemRemessa(const ItemRemessa &item);
// Sets the item's VL_TOTAL (kilograms x VL_UNIT) and VL_TOTAL_REAL (the
// complement), each rounded to its column's three decimals, then checks the
// item as RecusaItemRemessa does; the refusal, or empty.
QString TotaisItemRemessa(ItemRemessa *item);

struct ResultadoItem {
    enum Situacao { Gravado, SaldoInsuficiente, Recusado, Erro };
    Situacao situacao = Erro;
    tramel::Decimal saldo;       // SaldoInsuficiente: what the item could take
    QString erro;                // Recusado: the message to show; Erro: the database's text
    qint64 idItemRemessa = 0;    // Gravado: the item's key
    bool ok() const { return situacao == Gravado; }
};

// Writes the item (insert or update) and the note's totals in one
// transaction: the yarn rows of the pair are locked first, the balance is
// checked, the item written (the database rebalances the yarn it leaves and
// the one it takes) and the totals recomputed. A concurrent seat holding
// the same yarn makes this one wait and try again.
ResultadoItem GravaItemRemessa(const QString &conexao, const ItemRemessa &item);
// Deletes the item and gives its kilograms back, with the totals, in one
// transaction.
ResultadoItem ExcluiItemRemessa(const QString &conexao, qint64 idItemRemessa);

// Note totals: VL_NOTA, TOTAL_ROLOS, VL_POR_FORA and VL_TOTAL_NF from the items.
bool SomaTotalRemessa(const QString &conexao, qint64 idRemessa, QString *erro = nullptr);

// Runs ATU_SALDO_FIOS for a pair (the saves above need not: the database
// does it for them).
bool AtualizaSaldoFios(const QString &conexao, qint64 idProducao, qint64 idMateria, QString *erro = nullptr);

// --- guards for the yarn note's items ---
// Kilograms of the yarn item consumed by knitting and break notes.
tramel::Decimal ConsumoItemFio(const QString &conexao, qint64 idItemProducao);
// The attention line refusing to delete a consumed yarn item; empty when it may go.
QString RecusaExclusaoItemFio(const QString &conexao, qint64 idItemProducao);
// The attention line refusing to cut a yarn item's kilograms below what is
// consumed, or to change the raw material of a consumed item; empty when
// the change may be saved.
QString RecusaAlteracaoItemFio(const QString &conexao, qint64 idItemProducao, const tramel::Decimal &novaQuant,
                               qint64 novaMateria);

} // namespace tramel::production
