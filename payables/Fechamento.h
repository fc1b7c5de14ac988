#pragma once
// Period closing: the cost of the finished cloth of one company group at one
// dye house over a period, from the production tables (yarn notes, knitting
// and break notes, dye programming, return notes) and the price and freight
// tables. Reads only.
//
// The figures are plain numbers computed here; the window only formats
// them. Divisions by a zero quantity or weight give "no value" (shown blank
// or 0), never a failure.

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

#include "platform/core/Decimal.h"

namespace tramel::payables {

struct FiltroFechamento {
    qint64 grupo = 0;
    qint64 tinturaria = 0;
    QDate inicio, fim;
};

struct ItemFio {            // one yarn-invoice line
    qint64 idItem = 0, idProducao = 0, idMateria = 0;
    Decimal quantFaturado{0, 3}, vlUnit{0, 2}, vlTotal{0, 2}, quantProd{0, 3};
    qint64 nrNotaFiscal = 0, nrNfRemessa = 0;
    QDate dtEmissao;
    QString cliente, fornecedor, materia;
    qint64 idFornecedor = 0, idFornRem = 0;
};

struct Servico {            // a cost line
    Decimal valor{0, 4};    // price per kilogram
    QString descricao;
    Decimal quant{0, 3};
    Decimal total{0, 2};
    std::optional<Decimal> custo; // none when its quantity is zero
};

struct NotaLista {          // a billing or break note
    QString tipo;           // "FIO", "MALHARIA", "TINTURARIA"
    QString fornecedor;
    qint64 nrNota = 0;
    QDate dtEmissao;
    Decimal vlNota{0, 2};
};

struct QuebraMalharia {     // a knitting break line
    qint64 idRemessa = 0, nrNotaFiscal = 0;
    Decimal quantNf{0, 3}, vlNota{0, 2}, quantFaturado{0, 3};
};

struct Fechamento {
    QList<ItemFio> fios;
    QList<Servico> servicos;
    QList<NotaLista> faturamento;
    QList<NotaLista> notasQuebra;
    QList<QuebraMalharia> quebrasMalharia;

    Decimal custoMateria{0, 2};       // sum of the yarn unit prices
    Decimal compraMateriaTotal{0, 2}; // sum of price x quantity per yarn line
    Decimal total{0, 2};              // services: sum of TOTAL
    Decimal totalMateria{0, 4};       // services: sum of CUSTO
    Decimal retornado{0, 3};          // cloth returned by the dye house
    std::optional<qint64> leadTime;   // days, first yarn note to first break note
    std::optional<Decimal> percentualQuebraMalharia;

    // Figures of the print for the chosen yarn line (index into fios).
    std::optional<Decimal> percentualRetorno(int fio) const;   // returned / invoiced x 100
    Decimal totalQuebra() const;                               // returned x (cost + yarn unit prices)
    std::optional<Decimal> custoTotalMalhaAcabada() const;     // (services + yarn + break) / first service qty
    Decimal somaCustoTotal() const { return compraMateriaTotal + total; }
};

// The whole closing; false and *erro when the database refused.
bool calculaFechamento(const QString &conexao, const FiltroFechamento &f, Fechamento *r, QString *erro = nullptr);

} // namespace tramel::payables
