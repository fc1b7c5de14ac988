#pragma once
// The payables report: the search of the report window, its totals and the
// two print layouts.
//
//  - QR_GERAL (a supplier chosen): the listed titles as they are.
//  - QR_AGRUPADO (no supplier): the titles grouped by supplier; each
//    supplier's footer reads, when it prints, the open amount of that
//    supplier in the group for the chosen movement type, whatever state and
//    period the listing was filtered by.
// Both end with the listing's total line and carry the program's footer.

#include <QDate>
#include <QString>
#include <QVariantList>

#include <functional>

#include "platform/core/Decimal.h"
#include "platform/report/Report.h"

namespace tramel::payables {

inline const QString kRodapePrograma = QStringLiteral("Tramel - Gerenciador de Produção Têxtil");
inline const QString kRodapeCredito = QStringLiteral("Desenvolvido pela equipe Tramel Sistemas");

// Program name, credit line and "Pág. n" at the bottom of every page.
void rodapePadrao(tramel::report::Report &r, double largura);

struct FiltroRelatorio {
    qint64 grupo = 0;          // 0: none (the search refuses it)
    qint64 fornecedor = 0;     // 0: none
    QDate inicio, fim;
    bool periodoParcial = false;
    QString mov;               // "D", "F" or "" (any)
    QString status;            // "A", "B" or "" (any)
};

// "NF" -> "D", "Promo" -> "F", "Completo" -> "".
QString movimentoDe(const QString &item);
// "Aberto" -> "A", "Pago" -> "B", "Todos" -> "".
QString statusDe(const QString &item);

// The listing statement, or an empty text when the filters form no
// recognised combination (a period with one date). Values are appended.
QString sqlRelatorioContas(const FiltroRelatorio &f, QVariantList *valores);

struct TotaisRelatorio {
    Decimal total{0, 2};    // sum of VL_PARCELA
    Decimal pago{0, 3};     // sum of VL_PAGO
    Decimal geral{0, 3};    // total - pago
};
// "Total dos Registros  R$ 1.234,50"
QString textoTotal(const TotaisRelatorio &t);
inline const QString kTotalInicial = QStringLiteral("Total dos Registros R$ 0.00");

// The open amount of a supplier in a group for the movement type ("" = any).
Decimal abertoFornecedor(const QString &conexao, qint64 fornecedor, qint64 grupo, const QString &mov);

class RelContasPagar {
public:
    // `rows` are the listing (already sorted by ID_FORNECEDOR for the grouped
    // layout); `cabecalho` is "Cliente : <code> - <name>"; `total` the total line.
    RelContasPagar(tramel::report::ReportData *rows, bool agrupado, const QString &cabecalho,
                   const QString &total, std::function<Decimal(qint64 fornecedor)> abertoDoFornecedor);
    RelContasPagar(const RelContasPagar &) = delete;
    RelContasPagar &operator=(const RelContasPagar &) = delete;

    tramel::report::Report report;
    tramel::report::RunResult run() const { return report.run(); }
};

} // namespace tramel::payables
