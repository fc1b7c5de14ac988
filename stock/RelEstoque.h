#pragma once
// The two stock prints, portrait A4, title on the first page only and the
// page footer on every page:
//  - RelSaldoEstoque ("Saldo de Estoque"): one line per product of store 1
//    with the sum of its movements (entries minus outflows), by description.
//  - RelInventario ("Inventário"): the products whose stock is above zero,
//    valued at cost, and the grand total plus a fixed adjustment. The
//    heading date and the adjustment are settings (section [ESTOQUE] of
//    PAF_ECF.INI: INVENTARIO_DATA, default "31/12/2014"; INVENTARIO_AJUSTE,
//    default "0,08").
// The store in the headers is the first of TB_LOJAS by its key.
//
//   RelInventario rel(conexao);
//   rel.report.clock = [] { return QDateTime(...); };  // tests
//   RunResult r = rel.run();

#include <QString>

#include "platform/core/Decimal.h"
#include "platform/report/Report.h"

namespace tramel::stock {

struct LojaRelatorio {
    QString razaoSocial, fantasia, cnpj, inscricao;
};
LojaRelatorio primeiraLoja(const QString &conexao);

struct ConfigInventario {
    QString data = QStringLiteral("31/12/2014");
    tramel::Decimal ajuste{8, 2};
};
// The settings of the seat (defaults when absent or unreadable).
ConfigInventario configInventario();

class RelSaldoEstoque {
public:
    explicit RelSaldoEstoque(const QString &conexao, int loja = 1);
    tramel::report::Report report;
    tramel::report::RunResult run() const { return report.run(); }
    int linhas() const { return m_rows.rowCount(); }

private:
    tramel::report::MemoryData m_rows;
};

class RelInventario {
public:
    explicit RelInventario(const QString &conexao, const ConfigInventario &cfg = configInventario());
    tramel::report::Report report;
    tramel::report::RunResult run() const { return report.run(); }
    // The printed grand total: the valued stock plus the adjustment.
    tramel::Decimal totalGeral() const { return m_total; }

private:
    tramel::report::MemoryData m_rows;
    tramel::Decimal m_total;
};

} // namespace tramel::stock
