/*
 * Builds the report window's listing statement, its total line and the two print layouts of the
 * payables report. sqlRelatorioContas extends the list's base select with the company-group column
 * and adds positional ? filters, appending their values in statement order. abertoFornecedor
 * computes the per-supplier open sum, which the grouped layout's footer receives through the
 * callback handed to RelContasPagar. The constructor fills the member report, and run() only
 * forwards to it.
 */
#include "payables/RelContasPagar.h"

#include "payables/FiltroContas.h"
#include "platform/core/Format.h"
#include "platform/dataset/Instrucoes.h"

namespace tramel::payables {

using namespace tramel::report;

namespace {
const QString kMoeda = QStringLiteral("###,###0.00");
}

// Positions are proportional to the width: text starts at 0 and at 45%, and the page number takes
// the last 15%. For 190 mm that is 85.5 mm and 76 mm of text, then 28.5 mm starting at 161.5.
void rodapePadrao(Report &r, double largura)
{
    r.pageFooter.height = 10;
    r.pageFooter.line({0, 1}, {largura, 1});
    r.pageFooter.text({0, 2.5, largura * 0.45, 5}, kRodapePrograma).italic().size(8);
    r.pageFooter.text({largura * 0.45, 2.5, largura * 0.40, 5}, kRodapeCredito).italic().size(8);
    r.pageFooter.pageNumber({largura * 0.85, 2.5, largura * 0.15, 5}, QStringLiteral("Pág. %1")).size(8).align(
        Align::Right);
}

QString movimentoDe(const QString &item)
{
    if (item == QLatin1String("NF"))
        return QStringLiteral("D");
    if (item == QLatin1String("Promo"))
        return QStringLiteral("F");
    // Any other item, such as "Completo", yields "", meaning any movement type.
    return QString();
}

QString statusDe(const QString &item)
{
    if (item == QLatin1String("Aberto"))
        return QStringLiteral("A");
    if (item == QLatin1String("Pago"))
        return QStringLiteral("B");
    return QString();
}

QString sqlRelatorioContas(const FiltroRelatorio &f, QVariantList *valores)
{
    // With no group, or with only one date typed, the function returns an empty statement, and the
    // caller has to treat that as nothing to list.
    if (f.grupo == 0 || f.periodoParcial)
        return QString();
    const bool periodo = f.inicio.isValid() && f.fim.isValid();
    QString sql = sqlBaseContas();
    // Adds C.ID_GRUPO_EMPRESA to the select list by replacing text. It depends on "
    // PP.DESCRICAO_PAGAMENTO," appearing in sqlBaseContas; if that text is absent, the column is
    // not added.
    sql.replace(QStringLiteral(" PP.DESCRICAO_PAGAMENTO,"), QStringLiteral(" C.ID_GRUPO_EMPRESA, PP.DESCRICAO_PAGAMENTO,"));
    // An empty choice still leaves out titles without a movement type or state.
    sql += QStringLiteral(" WHERE CP.TP_MOV ") + (f.mov.isEmpty() ? QStringLiteral("<> ''") : QStringLiteral("= ?"));
    // Each value is appended right after its ? is written, so the list follows placeholder order:
    // mov, status, supplier, group, start, end.
    if (!f.mov.isEmpty())
        *valores << f.mov;
    sql += QStringLiteral(" AND CP.STATUS ") + (f.status.isEmpty() ? QStringLiteral("<> ''") : QStringLiteral("= ?"));
    if (!f.status.isEmpty())
        *valores << f.status;
    if (f.fornecedor != 0) {
        sql += QStringLiteral(" AND CP.ID_FORNECEDOR = ?");
        *valores << f.fornecedor;
    }
    sql += QStringLiteral(" AND C.ID_GRUPO_EMPRESA = ?");
    *valores << f.grupo;
    if (periodo) {
        // BETWEEN includes both the first and the last day of the period.
        sql += QStringLiteral(" AND CP.DT_VENCIMENTO BETWEEN ? AND ?");
        *valores << f.inicio << f.fim;
    }
    return sql + QStringLiteral(" ORDER BY CP.DT_VENCIMENTO");
}

QString textoTotal(const TotaisRelatorio &t)
{
    // Only geral is printed; total and pago do not appear in the line.
    return QStringLiteral("Total dos Registros  R$ ") + formatFloat(kMoeda, t.geral);
}

Decimal abertoFornecedor(const QString &conexao, qint64 fornecedor, qint64 grupo, const QString &mov)
{
    // The supplier and the group match the statement's first two ?, in that order; mov is appended
    // only together with its own ?.
    QVariantList valores{fornecedor, grupo};
    QString sql = QStringLiteral(
        " SELECT SUM(CP.VL_PARCELA) FROM TB_CONTAS_PAGAR CP  JOIN tb_cliente C on (C.id_cliente = CP.id_cliente )"
        "  JOIN tb_grupo_empresa G on (G.id_grupo_empresa = C.id_grupo_empresa ) WHERE CP.ID_FORNECEDOR = ?"
        " AND G.id_grupo_empresa = ?");
    if (!mov.isEmpty()) {
        sql += QStringLiteral(" AND CP.TP_MOV = ?");
        valores << mov;
    }
    sql += QStringLiteral(" AND CP.status ='A'");
    tramel::dataset::Instrucoes t(conexao, tramel::dataset::Instrucoes::Avulsas);
    const auto rs = t.linhas(sql, valores);
    // An empty result gives 0.00; otherwise the single SUM column is read at two decimal places.
    if (rs.isEmpty())
        return Decimal(0, 2);
    return tramel::dataset::decimalDe(rs.first().value(0), 2);
}

RelContasPagar::RelContasPagar(ReportData *rows, bool agrupado, const QString &cabecalho, const QString &total,
                               std::function<Decimal(qint64)> abertoDoFornecedor)
{
    Report &r = report;
    r.page = PageSetup::a4(QPageLayout::Portrait, 10);
    r.title = QStringLiteral("Relatório de Contas à Pagar");
    r.setLabel(QStringLiteral("QRL_EMPRESA"), cabecalho);
    r.setLabel(QStringLiteral("QRL_TOTAL"), total);
    // 190 mm is the A4 width of 210 mm less the two 10 mm margins given to the page.
    rodapePadrao(r, 190);

    Section &s = r.addSection(rows);
    // Clearing emptyText means nothing is printed in place of an empty listing.
    s.emptyText.clear();
    s.title.height = 24;
    s.title.text({0, 0, 12, 5}, QStringLiteral("Data :")).bold();
    s.title.printDateTime({12, 0, 30, 5}, QStringLiteral("dd/MM/yyyy"));
    s.title.text({150, 0, 12, 5}, QStringLiteral("Hora  :")).bold();
    s.title.printDateTime({162, 0, 28, 5}, QStringLiteral("hh:mm:ss"));
    s.title.text({0, 7, 190, 8}, QStringLiteral("Relatório de Contas à Pagar")).bold().size(14).align(Align::Center);
    s.title.label({0, 17, 190, 5}, QStringLiteral("QRL_EMPRESA")).bold();

    // Shared column titles whose x positions match the detail fields below. They go once into the
    // page column header in the plain layout, or into every supplier's group header in the grouped
    // one.
    auto titulos = [](Band &b) {
        b.height = 7;
        b.text({0, 1, 20, 5}, QStringLiteral("Data Venc")).bold();
        b.text({22, 1, 70, 5}, QStringLiteral("Fornecedor")).bold();
        b.text({94, 1, 28, 5}, QStringLiteral("Nº Doc")).bold();
        b.text({122, 1, 24, 5}, QStringLiteral("Vl.Parcela")).bold().align(Align::Right);
        b.text({148, 1, 18, 5}, QStringLiteral("Nº Parcela")).bold();
        b.text({166, 1, 24, 5}, QStringLiteral("Vl. Pago")).bold().align(Align::Right);
        b.line({0, 6.5}, {190, 6.5});
    };
    s.detail.height = 5;
    s.detail.field({0, 0, 20, 5}, QStringLiteral("DT_VENCIMENTO"));
    s.detail.field({22, 0, 70, 5}, QStringLiteral("FORNECEDOR"));
    s.detail.field({94, 0, 28, 5}, QStringLiteral("NR_DOC"));
    s.detail.field({122, 0, 24, 5}, QStringLiteral("VL_PARCELA"), kMoeda).align(Align::Right);
    s.detail.field({148, 0, 18, 5}, QStringLiteral("NR_PARCELA"));
    s.detail.field({166, 0, 24, 5}, QStringLiteral("VL_PAGO"), kMoeda).align(Align::Right);

    if (!agrupado) {
        titulos(s.columnHeader);
        s.columnHeaderMode = ColumnHeaderMode::Once;
    } else {
        // The group breaks wherever ID_FORNECEDOR changes, so a supplier whose rows are not
        // adjacent would print as several groups.
        Group &g = s.addGroup(QStringLiteral("ID_FORNECEDOR"));
        titulos(g.header);
        g.footer.height = 6;
        g.footer.background = QColor(0xd3, 0xd3, 0xd3);
        // Read when the footer prints: the group's last row names the supplier.
        g.footer.computed({100, 0.5, 90, 5}, [abertoDoFornecedor](const BandContext &ctx) {
            const qint64 forn = ctx.value(QStringLiteral("ID_FORNECEDOR")).toLongLong();
            // Without a callback the footer shows zero instead of invoking an empty std::function.
            const Decimal v = abertoDoFornecedor ? abertoDoFornecedor(forn) : Decimal(0, 2);
            return QStringLiteral(" Total : ") + formatFloat(kMoeda, v);
        }).bold().align(Align::Right);
        g.footer.addChild(4);
    }
    s.summary.height = 8;
    s.summary.line({0, 1}, {190, 1});
    // The total line is the QRL_TOTAL label set from `total`; it is not summed from the rows here.
    s.summary.label({0, 2, 190, 5}, QStringLiteral("QRL_TOTAL")).bold().align(Align::Right);
}

} // namespace tramel::payables
