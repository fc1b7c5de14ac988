#pragma once
// The mill stock report: the yarn still held at the knitting mills, one row
// per yarn-invoice line of the work table TB_REL_PROD_MALHARIA, which the
// procedure REL_PROD_MALHARIA refills for the connection on every search.
//
// Filters (group code, mill) choose the listing's condition and the layout:
//   none            QR_AGRUPADO  by mill, per-mill totals, overall totals
//   group only      QR_GRUPO     by mill within the group, group totals
//   mill (or both)  QR_GERAL     one block, the mill's totals
// Every total block reads its figures from the work table when it prints:
// the balance of ordinary yarn, of elastane, and their sum.

#include <QString>
#include <QVariantList>

#include <functional>

#include "platform/core/Decimal.h"
#include "platform/report/Report.h"

namespace tramel::production {

struct FiltroEstoque {
    qint64 grupo = 0;    // 0: none
    qint64 malharia = 0; // 0: none
    QString nomeMalharia; // the drop-down's text
};

enum class LayoutEstoque { Agrupado, Grupo, Geral };
LayoutEstoque layoutEstoque(const FiltroEstoque &f);

// The listing statement for the filters ('?' values appended).
QString sqlEstoqueMalharia(const FiltroEstoque &f, QVariantList *valores);

// Refills the work table (REL_PROD_MALHARIA) on `conexao`.
bool atualizaEstoqueMalharia(const QString &conexao, QString *erro = nullptr);

struct SaldoEstoque {
    Decimal fios{0, 3};
    Decimal elastano{0, 3};
    Decimal total() const { return fios + elastano; }
};

// What a total block counts: the mill by key or by name, the group (0 /
// empty: not restricted) and whether only lines with a balance above zero
// count (every block but the overall summary).
struct CondicaoSaldo {
    qint64 malharia = 0;
    QString importadora;
    qint64 grupo = 0;
    bool somentePositivos = true;
};
SaldoEstoque saldoEstoque(const QString &conexao, const CondicaoSaldo &c);

// The same figures for every block of one print from a single grouped read of
// the work table (made when the first block asks), not one scan per block.
std::function<SaldoEstoque(const CondicaoSaldo &)> saldosEstoque(const QString &conexao);

class RelEstoqueMalharia {
public:
    using Saldos = std::function<SaldoEstoque(const CondicaoSaldo &)>;
    // `rows` the listing (sorted by ID_GRUPO_EMPRESA;IMPORTADORA for the grouped layouts).
    RelEstoqueMalharia(tramel::report::ReportData *rows, const FiltroEstoque &filtro, Saldos saldos);
    RelEstoqueMalharia(const RelEstoqueMalharia &) = delete;
    RelEstoqueMalharia &operator=(const RelEstoqueMalharia &) = delete;

    LayoutEstoque layout;
    tramel::report::Report report;
    tramel::report::RunResult run() const { return report.run(); }
};

} // namespace tramel::production
