#pragma once
// The rules of the NF-e window kept out of its widgets: numbering a new
// note, deleting a note with its items, generating the items from the
// order and recomputing the totals, and turning a saved note into the
// document model the NF-e component writes. Every value is bound; every
// save that touches several rows runs in one transaction.

#include "platform/core/Decimal.h"
#include "platform/nfe/NFe.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace tramel::fiscal {

inline constexpr const char *kMsgErroGravarNota =
    "Erro Ao Gravar Dados Da Nota, Feche O Sistema e Tente Novamente, Ou Contate O Suporte.";
inline constexpr const char *kMsgExclusaoNegada = "Nota Fiscal Já Autorizada. Exclusão Negada";

// The editable columns of a note as the window holds them.
struct DadosNota {
    qint64 idNotaFiscal = 0;       // 0: new note
    qint64 nrNotaFiscal = 0;
    qint64 idLoja = 0;
    QString serie = QStringLiteral("1");
    qint64 idPdv = 0;
    qint64 idCliente = 0;
    QString codigoMunic;
    qint64 idVendedor = 0;
    qint64 idCfop = 0;
    QString cfop;
    qint64 idTipoPagamento = 0;
    qint64 idTransportadora = 0;
    QString tpFrete, placa, ufPlaca, rntc, qtVol, especie;
    QDate dtEmissao, dtSaida;
    Decimal vlTotalDesc;           // the order's discount on a new note
    QString situacao = QStringLiteral("Em Digitacao");
    QString infAdicFisco, infAdicContribuinte;
};

// Inserts a new note: key and number (per store) are the maxima plus one,
// read and written in one transaction; the unique index on store and number
// turns a number taken meanwhile by another seat into a failure, after
// which a new call takes a new number. Fills d.idNotaFiscal and
// d.nrNotaFiscal. False with *erro (the window's save-error message).
bool incluirNota(QSqlDatabase db, DadosNota &d, QString *erro);
// Writes the editable columns of an existing note.
bool alterarNota(QSqlDatabase db, const DadosNota &d, QString *erro);

// Deletes the note and its items in one transaction; an authorised note is
// refused with kMsgExclusaoNegada.
bool excluirNota(QSqlDatabase db, qint64 idNota, QString *erro);

// True when the note is authorised (state "Autorizada", status "S" or a
// protocol stored).
bool notaAutorizada(QSqlDatabase db, qint64 idNota);
int contarItens(QSqlDatabase db, qint64 idNota);

// Runs INC_ITEM_NOTA_FISCAL for the note's order and then
// SOMA_TOTAL_NOTA_FISCAL, in one transaction. Refusals: no note
// ("Não Exite Nota Para Gerar."), items already there ("Nota Fiscal Já Foi
// Gerada."), an order without items, a client without a document.
bool gerarItens(QSqlDatabase db, qint64 idNota, QString *erro);
// SOMA_TOTAL_NOTA_FISCAL for the note ("1" for a Juridica client, else "0").
bool recalcularTotais(QSqlDatabase db, qint64 idNota, QString *erro);
// Sets one item's discount or surcharge and recomputes the totals, in one
// transaction; refused for an authorised note or a negative value, or a
// discount above the item total.
bool ajustarItem(QSqlDatabase db, qint64 idItem, const Decimal *desconto, const Decimal *acrescimo, QString *erro);
// DEL_ITEM_NOTA_FISCAL and the totals; refused for an authorised note.
bool excluirItens(QSqlDatabase db, qint64 idNota, QString *erro);
bool excluirItem(QSqlDatabase db, qint64 idItem, QString *erro);

// What the issuing window chooses at the moment of building the NF-e.
struct OpcoesEmissao {
    bool devolucao = false;        // "Finalidade": "Devolução"
    int tpNF = 1;                  // "Tipo Emissão": 0 entrada, 1 saída
    int tpAmb = 2;                 // settings: 1 production, 2 homologation
    QString cnpjAutXml;            // authorised download; none when empty
    QDateTime agora;               // dhEmi time of day and dhSaiEnt; now when invalid
    int tpEmis = 1;                // 6 / 7: issued in contingency through SVC-AN / SVC-RS
    QDateTime dhCont;              // with tpEmis 6 or 7: when and why
    QString xJust;
};

// Reads the note, its store, client, carrier and items and fills the
// document model as the issuing rules say: the state code (cUF) is the one
// of the store's municipality. The first build draws the code of the
// access key (cNF) from a cryptographic source and keeps it with the note
// (CODIGO_NUMERICO), so every later build gives the same key. False with
// *erro for a note without items, a client without a document or a store
// without a valid municipality.
bool montarNotaFiscal(QSqlDatabase db, qint64 idNota, const OpcoesEmissao &op, nfe::NotaFiscal *out, QString *erro);

} // namespace tramel::fiscal
