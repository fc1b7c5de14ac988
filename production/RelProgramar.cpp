/*
 * Builds the programming follow-up print and the queries it needs. layoutProgramar picks one of
 * four layouts from the filters, and sqlProgramar gives the listing. Before RelProgramar is built,
 * totaisProgramar fills the fixed totals that only the both-filters layout prints. The other three
 * layouts group rows by ID_FOR_TINTURARIA. They call the Pesos function, normally backed by
 * pesoProgramado, while the footer and summary print, so their weights come from the programmings
 * themselves, not from the listed rows.
 */
#include "production/RelProgramar.h"

#include "payables/RelContasPagar.h"
#include "platform/core/Format.h"
#include "platform/dataset/Condicoes.h"
#include "platform/dataset/Instrucoes.h"

namespace tramel::production {

using namespace tramel::report;
using tramel::dataset::Condicoes;
using tramel::dataset::decimalDe;
using tramel::dataset::Instrucoes;
using tramel::dataset::Linha;

namespace {

// Two decimals on print, although the totals are held at three.
const QString kKg = QStringLiteral("###,###0.00");

// The programmed weight of a shipment note, all its programmings.
const QString kPesoDaRemessa = QStringLiteral(
    "(SELECT SUM(IP.PESO) FROM TB_ITEM_PRG IP"
    " JOIN TB_PRG_TINTURARIA PR ON (PR.ID_PRG_TINTURARIA = IP.ID_PRG_TINTURARIA)"
    " WHERE PR.NR_NOTA_REMESSA = RP.NR_NF_REMESSA)");

} // namespace

// Both filters give Geral, only a dye house gives Tinturaria, and only a group gives Grupo. For
// example, grupo 3 with tinturaria 0 gives Grupo, and neither filter gives Agrupado.
LayoutProgramar layoutProgramar(const FiltroProgramar &f)
{
    if (f.grupo != 0 && f.tinturaria != 0)
        return LayoutProgramar::Geral;
    if (f.tinturaria != 0)
        return LayoutProgramar::Tinturaria;
    return f.grupo != 0 ? LayoutProgramar::Grupo : LayoutProgramar::Agrupado;
}

// The outer joins keep items whose note nobody programmed, with TINTURARIA and ID_FOR_TINTURARIA
// NULL. For such a note the subquery returns NULL, so QT_SEM_PROGR is NULL as well, following SQL
// arithmetic. The programmed weight is per shipment note, not per dye house.
QString sqlProgramar(const FiltroProgramar &f, QVariantList *valores)
{
    // Each dye house that programmed the shipment note joins it once, so
    // two programmings of one note never add its items twice.
    QString sql = QStringLiteral(
        "SELECT F.NOME AS TINTURARIA, M.NOME AS MALHARIA, MP.NOME_MATERIA AS ARTIGO, RP.NR_NF_REMESSA,"
        " RP.DT_EMISSAO, PRP.ID_FOR_TINTURARIA, SUM(IR.QUANT_FATURADO) AS QUANT_NF, ")
        + kPesoDaRemessa + QStringLiteral(" AS QUANT_PROGRAMADO, SUM(IR.QUANT_FATURADO) - ") + kPesoDaRemessa
        + QStringLiteral(
            " AS QT_SEM_PROGR, C.R_SOCIAL"
            " FROM TB_ITEM_REMESSA_PRODUCAO IR"
            " LEFT OUTER JOIN TB_REMESSA_PRODUCAO RP ON (RP.ID_REMESSA = IR.ID_REMESSA)"
            " LEFT OUTER JOIN TB_CLIENTE C ON (C.ID_CLIENTE = IR.ID_CLIENTE)"
            " LEFT OUTER JOIN (SELECT DISTINCT NR_NOTA_REMESSA, ID_FOR_TINTURARIA FROM TB_PRG_TINTURARIA) PRP"
            " ON (PRP.NR_NOTA_REMESSA = RP.NR_NF_REMESSA)"
            " LEFT OUTER JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = PRP.ID_FOR_TINTURARIA)"
            " LEFT OUTER JOIN TB_FORNECEDOR M ON (M.ID_FORNECEDOR = IR.ID_FORN_MALHARIA)"
            " LEFT OUTER JOIN TB_MATERIA_PRIMA MP ON (MP.ID_MATERIA = IR.ID_MATERIA)");
    Condicoes c;
    // Grupo checks the item's client. A dye house filter compares with PRP, so it also drops
    // unprogrammed items, whose PRP value is NULL.
    c.se(f.grupo, QStringLiteral("C.ID_GRUPO_EMPRESA = ?")).se(f.tinturaria, QStringLiteral("PRP.ID_FOR_TINTURARIA = ?"));
    sql += c.onde();
    *valores << c.valores();
    // Ordered by dye house so that each one forms a single group of the print.
    return sql
           + QStringLiteral(" GROUP BY M.NOME, MP.NOME_MATERIA, RP.NR_NF_REMESSA, RP.DT_EMISSAO, C.R_SOCIAL, F.NOME,"
                            " PRP.ID_FOR_TINTURARIA"
                            " ORDER BY F.NOME, PRP.ID_FOR_TINTURARIA, M.NOME, RP.NR_NF_REMESSA, MP.NOME_MATERIA");
}

// Resets *t, then runs two sums. The second runs only when the first succeeded. Each query ends in
// "WHERE 1 = 1", so e() can append its conditions with AND. On failure *t may hold only the first
// sum.
bool totaisProgramar(const QString &cx, const FiltroProgramar &f, TotaisProgramar *t, QString *erro)
{
    *t = TotaisProgramar{};
    Instrucoes leitura(cx, Instrucoes::Avulsas);
    const auto soma = [&](const QString &sql, const Condicoes &c, Decimal *destino) {
        QList<Linha> rs;
        if (!leitura.linhas(sql + c.e(), c.valores(), &rs)) {
            if (erro)
                *erro = leitura.erro();
            return false;
        }
        *destino = decimalDe(rs.value(0).value(0), 3);
        return true;
    };
    // The mills' items, each once: a dye house filter asks whether it
    // programmed the note, it does not join its programmings.
    Condicoes itens;
    // EXISTS tests for the dye house without joining its programmings. So an item whose note has
    // two programmings from that dye house is still summed once.
    itens.se(f.grupo, QStringLiteral("C.ID_GRUPO_EMPRESA = ?"))
        .se(f.tinturaria, QStringLiteral("EXISTS (SELECT 1 FROM TB_PRG_TINTURARIA PX"
                                         " WHERE PX.NR_NOTA_REMESSA = RP.NR_NF_REMESSA AND PX.ID_FOR_TINTURARIA = ?)"));
    // The programmings of the group (by their client) and / or the dye house.
    Condicoes programacoes;
    // Programmings are filtered by their own client's group and their own dye house, whether or
    // not their invoice item is in the listing.
    programacoes.se(f.grupo, QStringLiteral("CC.ID_GRUPO_EMPRESA = ?"))
        .se(f.tinturaria, QStringLiteral("PR.ID_FOR_TINTURARIA = ?"));
    return soma(QStringLiteral("SELECT SUM(IR.QUANT_FATURADO) FROM TB_ITEM_REMESSA_PRODUCAO IR"
                               " LEFT OUTER JOIN TB_REMESSA_PRODUCAO RP ON (RP.ID_REMESSA = IR.ID_REMESSA)"
                               " LEFT OUTER JOIN TB_CLIENTE C ON (C.ID_CLIENTE = IR.ID_CLIENTE) WHERE 1 = 1"),
                itens, &t->quantNf)
           && soma(QStringLiteral("SELECT SUM(IP.PESO) FROM TB_ITEM_PRG IP"
                                  " JOIN TB_PRG_TINTURARIA PR ON (PR.ID_PRG_TINTURARIA = IP.ID_PRG_TINTURARIA)"
                                  " LEFT OUTER JOIN TB_CLIENTE CC ON (CC.ID_CLIENTE = PR.ID_CLIENTE) WHERE 1 = 1"),
                   programacoes, &t->programado);
}

// Filters on the programming's own ID_GRUPO_EMPRESA column, not on the client's group as
// totaisProgramar does. A failed read returns zero, so it cannot be told apart from a dye house
// with nothing programmed.
Decimal pesoProgramado(const QString &cx, const CondicaoPeso &c)
{
    Condicoes cond;
    cond.se(c.grupo, QStringLiteral("PR.ID_GRUPO_EMPRESA = ?")).se(c.tinturaria, QStringLiteral("PR.ID_FOR_TINTURARIA = ?"));
    Instrucoes leitura(cx, Instrucoes::Avulsas);
    QList<Linha> rs;
    if (!leitura.linhas(QStringLiteral("SELECT SUM(IP.PESO) FROM TB_ITEM_PRG IP"
                                       " JOIN TB_PRG_TINTURARIA PR ON (PR.ID_PRG_TINTURARIA = IP.ID_PRG_TINTURARIA)")
                            + cond.onde(),
                        cond.valores(), &rs))
        return Decimal(0, 3);
    return decimalDe(rs.value(0).value(0), 3);
}

namespace {

// x and w are millimetres, campo the listing field, titulo the header text, and direita
// right-aligns the column.
struct Coluna {
    double x, w;
    const char *campo;
    const char *titulo;
    bool direita;
};
// Landscape A4 with 10 mm margins: 277 mm of print width. The programmed
// date column repeats the invoice date (the both-filters layout leaves it empty).
const Coluna kColunas[] = {
    {0, 50, "MALHARIA", "Malharia", false},
    {51, 45, "ARTIGO", "Artigo", false},
    {97, 22, "NR_NF_REMESSA", "Nota Fiscal", true},
    {121, 22, "DT_EMISSAO", "Emissão", false},
    {144, 25, "QUANT_NF", "Quant NF", true},
    {170, 25, "QUANT_PROGRAMADO", " Programado", true},
    {197, 24, "DT_EMISSAO", "Dt Programado", false},
    {222, 55, "R_SOCIAL", "Cliente", false},
};

// In the both-filters layout, two titles are swapped for other texts. They are matched by their
// exact text, including the leading blank of " Programado", so changing kColunas means changing
// these tests too.
void titulos(Band &b, double y, bool geral)
{
    for (const Coluna &c : kColunas) {
        QString t = QString::fromUtf8(c.titulo);
        if (geral && t == QLatin1String(" Programado"))
            t = QStringLiteral("Qt. Programado");
        else if (geral && t == QLatin1String("Dt Programado"))
            t = QStringLiteral("Dt Programdo");
        b.text({c.x, y, c.w, 5}, t).bold().align(c.direita ? Align::Right : Align::Left);
    }
    b.line({0, y + 5.5}, {277, y + 5.5});
}

} // namespace

RelProgramar::RelProgramar(ReportData *rows, const FiltroProgramar &filtro, const TotaisProgramar &totais,
                           Pesos pesos)
    : layout(layoutProgramar(filtro))
{
    Report &r = report;
    r.page = PageSetup::a4(QPageLayout::Landscape, 10);
    r.title = QStringLiteral("Acompanhamento de Produção");
    tramel::payables::rodapePadrao(r, 277);

    Section &s = r.addSection(rows);
    s.emptyText.clear();
    const bool geral = layout == LayoutProgramar::Geral;

    s.detail.height = 5;
    for (const Coluna &c : kColunas) {
        // The programmed-date column is found by its exact x of 197, so moving it in kColunas
        // means changing this test as well.
        if (geral && c.x == 197)
            continue; // no programmed date in this layout
        // Only right-aligned columns beyond 140 mm get the kilogram mask, namely QUANT_NF at 144
        // and QUANT_PROGRAMADO at 170. NR_NF_REMESSA at 97 is right-aligned but prints
        // unformatted.
        s.detail.field({c.x, 0, c.w, 5}, QString::fromLatin1(c.campo), c.direita && c.x > 140 ? kKg : QString())
            .align(c.direita ? Align::Right : Align::Left);
    }

    if (geral) {
        s.title.height = 10;
        // The dye house of the listing's current row (the window sets it; the first row otherwise).
        if (rows->rowCount() > 0 && rows->moveTo(0))
            r.setLabel(QStringLiteral("TINTURARIA"), rows->value(QStringLiteral("TINTURARIA")).toString().trimmed());
        s.title.label({0, 0, 277, 8}, QStringLiteral("TINTURARIA")).bold().size(14).align(Align::Center);
        titulos(s.columnHeader, 1, true);
        s.columnHeader.height = 7;
        s.columnHeaderMode = ColumnHeaderMode::Once;
        // The totals of the search after the last row.
        Group &g = s.addGroup(QString());
        // A constant key makes one group, so the three totals print once, after the last row.
        g.key = [](const ReportData &) { return QStringLiteral("*"); };
        g.footer.height = 18;
        // Worked out when the footer prints, from the TINTURARIA of the row the band context
        // exposes.
        g.footer.computed({60, 1, 82, 5}, [](const BandContext &ctx) {
            return QStringLiteral("Estoque Geral na ") + ctx.value(QStringLiteral("TINTURARIA")).toString().trimmed();
        }).bold();
        // These figures are fixed when the report is built, from the totais passed in.
        g.footer.text({144, 1, 25, 5}, formatFloat(kKg, totais.quantNf)).bold().align(Align::Right);
        g.footer.text({60, 6.5, 82, 5}, QStringLiteral("Quantidade Programada")).bold();
        g.footer.text({170, 6.5, 25, 5}, formatFloat(kKg, totais.programado)).bold().align(Align::Right);
        g.footer.text({60, 12, 82, 5}, QStringLiteral("Quantidade Sem Programação")).bold();
        // For example, 1200.000 invoiced minus 450.500 programmed gives 749.500, which prints as
        // 749.50 with this mask.
        g.footer.text({170, 12, 25, 5}, formatFloat(kKg, totais.semProgramar())).bold().align(Align::Right);
        return;
    }

    s.title.height = 16;
    s.title.text({0, 0, 277, 8}, QStringLiteral("Acompanhamento de Produção")).bold().underline().size(14).align(
        Align::Center);
    s.title.text({215, 0, 15, 5}, QStringLiteral("Data :")).bold();
    s.title.printDateTime({230, 0, 47, 5}, QStringLiteral("dd/MM/yyyy"));
    s.title.text({215, 6, 15, 5}, QStringLiteral("Hora  :")).bold();
    s.title.printDateTime({230, 6, 47, 5}, QStringLiteral("hh:mm:ss"));

    // One group per dye house (by key: two of one name stay apart).
    Group &g = s.addGroup(QString());
    // Rows with no dye house have a NULL id, so they all share one empty-string key and form one
    // group.
    g.key = [](const ReportData &d) { return d.value(QStringLiteral("ID_FOR_TINTURARIA")).toString(); };
    g.header.height = 16;
    g.header.box({0, 1, 277, 7});
    g.header.text({2, 2, 45, 5}, QStringLiteral("Material em Produção")).bold().italic();
    g.header.field({48, 2, 150, 5}, QStringLiteral("TINTURARIA")).italic();
    titulos(g.header, 9.5, false);

    // Only the Grupo layout restricts the weights by group. Tinturaria and Agrupado pass 0.
    const qint64 grupo = layout == LayoutProgramar::Grupo ? filtro.grupo : 0;
    g.footer.height = 7;
    g.footer.text({100, 1, 60, 5}, QStringLiteral("Quantidade Total em Produção")).bold();
    // Counts every programming of this group's dye house, restricted by group only in the Grupo
    // layout, even when its invoice is not listed.
    g.footer.computed({170, 1, 25, 5}, [pesos, grupo](const BandContext &ctx) {
        const QVariant tint = ctx.value(QStringLiteral("ID_FOR_TINTURARIA"));
        // Rows of no dye house: nothing of theirs is programmed.
        const Decimal p = tint.isNull() ? Decimal(0, 3) : pesos(CondicaoPeso{grupo, tint.toLongLong()});
        return formatFloat(kKg, p);
    }).bold().align(Align::Right);
    g.footer.addChild(5);

    // The Tinturaria summary counts the filtered dye house, the Grupo summary counts the group,
    // and Agrupado counts every programming.
    const CondicaoPeso geralPeso{grupo, layout == LayoutProgramar::Tinturaria ? filtro.tinturaria : 0};
    s.summary.height = 7;
    s.summary.text({100, 1, 70, 5}, QStringLiteral("Total Geral em Processos Nas Tinturarias")).bold();
    s.summary.computed({170, 1, 25, 5}, [pesos, geralPeso](const BandContext &) {
        return formatFloat(kKg, pesos(geralPeso));
    }).bold().align(Align::Right);
}

} // namespace tramel::production
