#pragma once
// Where a client's yarn went: the chain from a yarn note through the
// knitting and break notes that consumed it, the programmings of the cloth
// and the dyeing invoices that received it, with the kilograms at every
// step, what is still at the mill or the dye house, and what was lost.
//
// The links are those the notes already hold: the record of what consumed
// what (TB_CONSUMO_FIO, yarn item -> knitting or break item), a programming's
// knitting note (ID_REMESSA) with the article of each programmed item, and a
// dyeing item's programmed item (ID_ITEM_PRG). Cloth of one knitting note and
// article is one lot of cloth: what is programmed and received of it is
// shared among the yarn that made it in proportion to the kilograms each
// yarn gave. Return notes belong to a whole dyeing invoice and are shared
// among its items in proportion to their kilograms (the last item, in key
// order, takes what rounding leaves).
//
// Every node keeps its kilograms accounted for: what it passed on to its
// children, plus what is still there (emPoder), plus what was lost (perda)
// equals its kilograms. The remainders are computed by difference, so a
// stage that handed on more than it received shows a negative remainder,
// flagged (ganho), never clipped to zero.
//
// Stages:
//   knitting   yarn consumed = cloth knitted + thread-break notes (the loss);
//              yarn not consumed is still at the mill
//   hand-over  cloth knitted = cloth programmed + cloth not yet programmed
//              (at the dye house, waiting)
//   dyeing     programmed = received by dyeing invoices + still to receive;
//              received = returned (return notes) + loss, or, while the
//              invoice has no return note, waiting for its return
//
// Kilograms are exact decimals (four places); percentages have two.

#include <QDate>
#include <QList>
#include <QString>

#include "platform/core/Decimal.h"

namespace tramel::production {

// What the trace starts from.
enum class OrigemRastreio { NotaFio, NotaMalharia, Tingimento, Lote };

// A document of a client a trace can start from, as the window lists them.
struct DocumentoRastreio {
    OrigemRastreio tipo = OrigemRastreio::NotaFio;
    qint64 id = 0;          // ID_PRODUCAO, ID_REMESSA, ID_TINGIMENTO or ID_LOTE
    QString descricao;      // "NF Fio 501 - FIACAO - 01/02/2026"
};

// The client's documents of one kind, newest first.
QList<DocumentoRastreio> DocumentosRastreio(const QString &conexao, qint64 idCliente, OrigemRastreio tipo,
                                            QString *erro = nullptr);

enum class TipoNo {
    NotaFio,        // a yarn note
    ItemFio,        // one of its items (a raw material)
    NotaMalharia,   // a knitting note
    Malharia,       // cloth of one knitting note and article
    Quebra,         // yarn consumed by a thread-break note (lost at the mill)
    Lote,
    Programacao,    // a programming (its programmed items below)
    Programado,     // a programmed item
    NotaTingimento, // a dyeing invoice
    Tingimento,     // kilograms of a programmed item received by a dyeing invoice
};

struct NoRastreio {
    TipoNo tipo = TipoNo::NotaFio;
    qint64 id = 0;          // the row's key (for Malharia, the knitting note)
    int pai = -1;           // index of the parent in the list; -1 for a root
    int nivel = 0;          // depth (0 for a root)
    QString texto;
    tramel::Decimal kg{0, 4};
    // Still at the mill (yarn items, knitting notes, not yet programmed
    // cloth) or at the dye house (to receive, or waiting for its return).
    tramel::Decimal emPoder{0, 4};
    tramel::Decimal retornado{0, 4};   // dyeing: finished cloth returned
    tramel::Decimal perda{0, 4};
    tramel::Decimal percentual{0, 2};  // perda over what entered the stage, x 100
    bool temPerda = false;             // the node is where a stage loses
    bool ganho = false;                // a remainder or a loss below zero
    QString aviso;                     // what the flag means
};

// Sums of the forward tree: every kilogram of the yarn invoiced is in
// exactly one of naMalharia, quebraMalharia, aguardandoProgramacao,
// aReceber, aguardandoRetorno, perdaTinturaria and retornado.
struct BalancoRastreio {
    tramel::Decimal fioFaturado{0, 4};
    tramel::Decimal naMalharia{0, 4};
    tramel::Decimal quebraMalharia{0, 4};
    tramel::Decimal malha{0, 4};
    tramel::Decimal aguardandoProgramacao{0, 4};
    tramel::Decimal programado{0, 4};
    tramel::Decimal aReceber{0, 4};
    tramel::Decimal tingido{0, 4};
    tramel::Decimal aguardandoRetorno{0, 4};
    tramel::Decimal retornado{0, 4};
    tramel::Decimal perdaTinturaria{0, 4};
};

// The loss of one stage: what entered, what came out, the difference.
struct PerdaEtapa {
    QString etapa;                     // "Malharia", "Tinturaria"
    tramel::Decimal entrada{0, 4};
    tramel::Decimal saida{0, 4};
    tramel::Decimal perda{0, 4};
    tramel::Decimal percentual{0, 2};
    bool ganho = false;                // came out more than went in
};

struct Rastreio {
    bool ok = false;
    QString erro;
    QString titulo;                    // the document traced
    QList<NoRastreio> destino;         // where it went (pre-order)
    QList<NoRastreio> origem;          // where it came from (pre-order)
    BalancoRastreio balanco;
    QList<PerdaEtapa> etapas;          // knitting, then dyeing
};

Rastreio Rastreia(const QString &conexao, OrigemRastreio tipo, qint64 id);

// "Kg", "Em Poder", ... as the window and the print show a node.
QString TextoKg(const tramel::Decimal &kg);          // "1.234,500"
QString TextoPercentual(const tramel::Decimal &p);   // "5,26 %"

} // namespace tramel::production
