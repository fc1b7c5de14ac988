/*
 * Each report loads its rows at construction into a MemoryData table and lays out its title,
 * column header, detail and footer bands, so run() only prints what was already read. Both reports
 * take the header store from primeiraLoja. The inventory also takes its date and adjustment from
 * configInventario, which reads PAF_ECF.INI in the configuration directory.
 */
#include "stock/RelEstoque.h"

#include <QDir>

#include "platform/config/IniFile.h"
#include "platform/config/Settings.h"
#include "platform/core/Format.h"
#include "platform/dataset/Instrucoes.h"

namespace tramel::stock {

using tramel::Decimal;
using tramel::dataset::Instrucoes;
using tramel::dataset::Linha;
using namespace tramel::report;

namespace {
// Display patterns with 2 and 3 decimals, for amounts and quantities.
const QString kV2 = QStringLiteral("###,###0.00");
const QString kV3 = QStringLiteral("###,###0.000");

// Page setup and title shared by both reports.
void rodapeTitulo(Report &r, const QString &titulo)
{
    r.page = PageSetup::a4(QPageLayout::Portrait, 10);
    r.title = titulo;
}
} // namespace

LojaRelatorio primeiraLoja(const QString &conexao)
{
    Instrucoes t(conexao, Instrucoes::Avulsas);
    // The store with the lowest ID_LOJA is used. With no store, or a failed query, every header
    // text is empty.
    const auto l = t.linhas(QStringLiteral("SELECT FIRST 1 R_SOCIAL, FANTASIA, CNPJ, INS_EST FROM TB_LOJAS ORDER BY ID_LOJA"));
    if (l.isEmpty())
        return {};
    return {l.first().value(0).toString(), l.first().value(1).toString(), l.first().value(2).toString(),
            l.first().value(3).toString()};
}

ConfigInventario configInventario()
{
    ConfigInventario c;
    const tramel::config::IniFile ini(QDir(tramel::config::configDir()).filePath(QStringLiteral("PAF_ECF.INI")));
    // A blank date keeps the default text, which is printed as it stands, not parsed.
    const QString data = ini.readString(QStringLiteral("ESTOQUE"), QStringLiteral("INVENTARIO_DATA")).trimmed();
    if (!data.isEmpty())
        c.data = data;
    const QString ajuste = ini.readString(QStringLiteral("ESTOQUE"), QStringLiteral("INVENTARIO_AJUSTE")).trimmed();
    bool ok = false;
    // The adjustment is parsed in Brazilian notation, so "0,15" reads as 0.15. Text that fails to
    // parse keeps the default.
    const Decimal a = Decimal::fromBrString(ajuste, &ok);
    if (ok)
        c.ajuste = a;
    return c;
}

// The column order here must match the order of each addRow below.
RelSaldoEstoque::RelSaldoEstoque(const QString &conexao, int loja)
    : m_rows({QStringLiteral("ID_LOJA"), QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("UNIDADE"),
              QStringLiteral("ESTOQUE")})
{
    const LojaRelatorio l = primeiraLoja(conexao);
    Instrucoes t(conexao, Instrucoes::Avulsas);
    // Asks Instrucoes for a consistent read while the rows are scanned.
    t.setLeituraConsistente(true);
    // The store filter sits in the inner join's ON clause, so only that store's movements count
    // and products with none there are absent. Grouping on both product keys keeps products with
    // the same description apart. Example: entries of 10 and 4 with an outflow of 6 give 8.
    t.cadaLinha(QStringLiteral("SELECT E.ID_LOJA, P.CODIGO, P.DESCRICAO, P.UNIDADE, SUM(E.ENTRADA - E.SAIDA) AS ESTOQUE "
                               "FROM TB_ESTOQUE E JOIN TB_PRODUTO P ON (P.ID_PRODUTO = E.ID_PRODUTO "
                               "AND P.ID_GRUPO_PRODUTO = E.ID_GRUPO_PRODUTO AND E.ID_LOJA = ?) "
                               "GROUP BY E.ID_LOJA, P.ID_PRODUTO, P.ID_GRUPO_PRODUTO, P.CODIGO, P.DESCRICAO, P.UNIDADE "
                               "ORDER BY P.DESCRICAO"),
                {loja}, [&](const Linha &r) {
                    // The balance becomes a 3-decimal Decimal to suit the kV3 pattern.
                    m_rows.addRow({r.value(0), r.value(1), r.value(2), r.value(3),
                                   QVariant::fromValue(tramel::dataset::decimalDe(r.value(4), 3))});
                    return true;
                });
    rodapeTitulo(report, QStringLiteral("Saldo de Estoque"));
    Section &s = report.addSection(&m_rows);
    s.title.height = 24;
    s.title.text({0, 0, 20, 6}, QStringLiteral("Empresa :"));
    s.title.text({22, 0, 120, 6}, l.razaoSocial).bold();
    s.title.text({0, 8, 190, 9}, QStringLiteral("Saldo de Estoque")).bold().size(16).align(Align::Center);
    s.title.text({140, 18, 20, 5}, QStringLiteral("Emissão:"));
    s.title.printDateTime({160, 18, 30, 5}, QStringLiteral("dd/MM/yyyy"));
    s.columnHeader.height = 7;
    // The column header is set to print once, not on every page.
    s.columnHeaderMode = ColumnHeaderMode::Once;
    s.columnHeader.text({0, 0, 25, 5}, QStringLiteral("Código")).bold();
    s.columnHeader.text({27, 0, 110, 5}, QStringLiteral("Descrição")).bold();
    s.columnHeader.text({140, 0, 25, 5}, QStringLiteral("Saldo")).bold().align(Align::Right);
    s.columnHeader.text({168, 0, 22, 5}, QStringLiteral("Embalagem")).bold();
    s.columnHeader.line({0, 6}, {190, 6});
    s.detail.height = 5;
    s.detail.field({0, 0, 25, 5}, QStringLiteral("CODIGO"));
    s.detail.field({27, 0, 110, 5}, QStringLiteral("DESCRICAO"));
    s.detail.field({140, 0, 25, 5}, QStringLiteral("ESTOQUE"), kV3).align(Align::Right);
    // The Embalagem column shows the UNIDADE field.
    s.detail.field({168, 0, 22, 5}, QStringLiteral("UNIDADE"));
    report.pageFooter.height = 8;
    report.pageFooter.line({0, 1}, {190, 1});
    // %1 receives the page number.
    report.pageFooter.pageNumber({0, 2, 30, 5}, QStringLiteral("Pág. %1"));
    report.pageFooter.text({40, 2, 150, 5}, l.razaoSocial).align(Align::Right);
}

RelInventario::RelInventario(const QString &conexao, const ConfigInventario &cfg)
    : m_rows({QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("UNIDADE"), QStringLiteral("ESTOQUE"),
              QStringLiteral("ESTOQUE_1"), QStringLiteral("CD_BARRA"), QStringLiteral("REFERENCIA"),
              QStringLiteral("VL_CUSTO"), QStringLiteral("TOTAL"), QStringLiteral("TOTAL1")})
{
    const LojaRelatorio l = primeiraLoja(conexao);
    Instrucoes t(conexao, Instrucoes::Avulsas);
    t.setLeituraConsistente(true);
    // The grand total adds each product at 5 decimals and rounds only once, at the end, so it can
    // differ by cents from the sum of the printed 2-decimal line totals.
    Decimal soma(0, 2);
    // Unlike the balance report, stock here is the product's ESTOQUE column, not a sum of
    // TB_ESTOQUE movements. Zero and negative stock are left out.
    t.cadaLinha(QStringLiteral("SELECT P.CODIGO, P.DESCRICAO, P.UNIDADE, P.ESTOQUE, P.ESTOQUE_1, P.CD_BARRA, P.REFERENCIA, "
                               "P.VL_CUSTO FROM TB_PRODUTO P WHERE P.ESTOQUE > 0 ORDER BY P.DESCRICAO"),
                {}, [&](const Linha &r) {
                    const Decimal estoque = tramel::dataset::decimalDe(r.value(3), 3);
                    const Decimal estoque1 = tramel::dataset::decimalDe(r.value(4), 3);
                    const Decimal custo = tramel::dataset::decimalDe(r.value(7), 2);
                    // Example: stock 2.500 at a cost of 3.10 gives a line total of 7.75.
                    const Decimal total = estoque.multiplied(custo, 2);
                    soma += estoque.multiplied(custo, 5);
                    m_rows.addRow({r.value(0), r.value(1), r.value(2), QVariant::fromValue(estoque),
                                   QVariant::fromValue(estoque1), r.value(5), r.value(6), QVariant::fromValue(custo),
                                   QVariant::fromValue(total), QVariant::fromValue(estoque1.multiplied(custo, 2))});
                    return true;
                });
    // Example: valued stock of 1500.00 plus the default 0.08 gives 1500.08.
    m_total = (soma + cfg.ajuste).rescaled(2);

    rodapeTitulo(report, QStringLiteral("Inventário"));
    Section &s = report.addSection(&m_rows);
    s.title.height = 34;
    s.title.text({0, 0, 20, 6}, QStringLiteral("Empresa :"));
    s.title.text({22, 0, 120, 6}, l.razaoSocial).bold();
    // cfg.data is appended as plain text.
    s.title.text({0, 8, 190, 9}, QStringLiteral("Saldo de Estoque em ") + cfg.data).bold().size(16).align(Align::Center);
    s.title.text({140, 18, 20, 5}, QStringLiteral("Emissão:"));
    s.title.printDateTime({160, 18, 30, 5}, QStringLiteral("dd/MM/yyyy"));
    s.title.text({0, 22, 25, 5}, QStringLiteral("CNPJ      :"));
    s.title.text({26, 22, 60, 5}, l.cnpj);
    s.title.text({0, 27, 25, 5}, QStringLiteral("Insc.Est  :"));
    s.title.text({26, 27, 60, 5}, l.inscricao);
    s.columnHeader.height = 7;
    s.columnHeaderMode = ColumnHeaderMode::Once;
    s.columnHeader.text({0, 0, 25, 5}, QStringLiteral("Código")).bold();
    s.columnHeader.text({27, 0, 75, 5}, QStringLiteral("Descrição")).bold();
    s.columnHeader.text({104, 0, 22, 5}, QStringLiteral("Estoque")).bold().align(Align::Right);
    s.columnHeader.text({128, 0, 18, 5}, QStringLiteral("Embalagem")).bold();
    s.columnHeader.text({148, 0, 20, 5}, QStringLiteral("Vl.Unit")).bold().align(Align::Right);
    s.columnHeader.text({170, 0, 20, 5}, QStringLiteral("Total")).bold().align(Align::Right);
    s.columnHeader.line({0, 6}, {190, 6});
    s.detail.height = 5;
    // The Código column prints REFERENCIA, not CODIGO.
    s.detail.field({0, 0, 25, 5}, QStringLiteral("REFERENCIA"));
    s.detail.field({27, 0, 75, 5}, QStringLiteral("DESCRICAO"));
    s.detail.field({104, 0, 22, 5}, QStringLiteral("ESTOQUE"), kV3).align(Align::Right);
    s.detail.field({128, 0, 18, 5}, QStringLiteral("UNIDADE"));
    s.detail.field({148, 0, 20, 5}, QStringLiteral("VL_CUSTO"), kV2).align(Align::Right);
    s.detail.field({170, 0, 20, 5}, QStringLiteral("TOTAL"), kV2).align(Align::Right);
    s.summary.height = 8;
    s.summary.line({0, 1}, {190, 1});
    s.summary.text({0, 2, 140, 5}, QStringLiteral("VALOR TOTAL DOS PRODUTOS         EM ") + cfg.data).bold();
    // m_total is formatted here, at construction, so the summary text is fixed before run().
    s.summary.text({140, 2, 50, 5}, tramel::formatFloat(kV2, m_total)).bold().align(Align::Right);
    report.pageFooter.height = 8;
    report.pageFooter.line({0, 1}, {190, 1});
    // The footer shows the store's trade name, with no page number.
    report.pageFooter.text({0, 2, 190, 5}, l.fantasia);
}

} // namespace tramel::stock
