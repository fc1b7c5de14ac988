/*
 * Builds the mill stock print and the queries behind it, all over the work table
 * TB_REL_PROD_MALHARIA. atualizaEstoqueMalharia refills that table, so it has to run before the
 * listing from sqlEstoqueMalharia or any balance is read. layoutEstoque turns the filters into one
 * of three layouts. RelEstoqueMalharia then lays out the title, the detail columns from kColunas
 * and the groups for that layout. Every total band asks its Saldos function for figures in
 * beforePrint, so the numbers are fetched while the report prints, not when it is built. The
 * Saldos function is either one query per block (saldoEstoque) or one cached read (saldosEstoque).
 */
#include "production/RelProdMalharia.h"

#include "payables/RelContasPagar.h"
#include "platform/core/Format.h"
#include "platform/dataset/Condicoes.h"
#include "platform/dataset/Instrucoes.h"

#include <memory>

namespace tramel::production {

using namespace tramel::report;
using tramel::dataset::Condicoes;
using tramel::dataset::decimalDe;
using tramel::dataset::Instrucoes;
using tramel::dataset::Linha;

namespace {
// Kilogram mask with three decimals, used for every total label of this print.
const QString kKg = QStringLiteral("###,###0.000");
}

// A mill filter wins over a group filter. For example, malharia 7 and grupo 3 gives Geral,
// malharia 0 and grupo 3 gives Grupo, and both 0 gives Agrupado.
LayoutEstoque layoutEstoque(const FiltroEstoque &f)
{
    if (f.malharia != 0)
        return LayoutEstoque::Geral;
    return f.grupo != 0 ? LayoutEstoque::Grupo : LayoutEstoque::Agrupado;
}

// GROUP BY lists every selected column except PERCENTUAL, which is computed from grouped columns,
// so identical lines collapse into one. HAVING then keeps only groups with a positive balance.
// PERCENTUAL example: QUANT 100 and QT_FAT 95 give ABS(0.95 - 1) * 100 = 5.000.
QString sqlEstoqueMalharia(const FiltroEstoque &f, QVariantList *valores)
{
    // A line with no kilograms has no percentage (blank, never a division by zero).
    QString sql = QStringLiteral(
        " SELECT RM.NOME, RM.IMPORTADORA, RM.FIO, RM.ELASTANO,RM.NR_NOTA_FISCAL,RM.NR_NF_REMESSA,RM.DT_EMISSAO,"
        " RM.ID_FORN_REM,RM.ID_CLIENTE, RM.CLIENTE, RM.ID_GRUPO_EMPRESA,RM.NOME_DO_GRUPO, RM.ID_MATERIA_PRIMA,"
        "  RM.QUANT,RM.QT_FAT, RM.saldo,RM.STATUS,"
        " CAST(IIF(RM.QUANT = 0, NULL, ABS((RM.qt_fat/RM.quant)-1)*100) AS NUMERIC(18,3)) AS PERCENTUAL,"
        " MP.NOME_MATERIA FROM TB_REL_PROD_MALHARIA RM JOIN TB_MATERIA_PRIMA MP ON (MP.ID_MATERIA = RM.ID_MATERIA_PRIMA)");
    // The grupo condition is added before the malharia condition, so the values appended to
    // *valores follow the same order as the '?' marks.
    Condicoes c;
    c.se(f.grupo, QStringLiteral("RM.ID_GRUPO_EMPRESA = ?")).se(f.malharia, QStringLiteral("RM.ID_FORN_REM = ?"));
    // The filter goes into WHERE, ahead of GROUP BY, so it restricts lines before they are
    // grouped.
    sql += c.onde();
    *valores << c.valores();
    return sql
           + QStringLiteral(
               " GROUP BY RM.NOME, RM.IMPORTADORA, RM.FIO, RM.ELASTANO,RM.NR_NOTA_FISCAL,RM.NR_NF_REMESSA,RM.DT_EMISSAO,"
               "RM.ID_FORN_REM,RM.ID_CLIENTE, RM.CLIENTE, RM.ID_GRUPO_EMPRESA,RM.NOME_DO_GRUPO, RM.ID_MATERIA_PRIMA,"
               "RM.QUANT,RM.QT_FAT, RM.saldo,RM.status,MP.nome_materia having RM.saldo > 0");
}

// Runs the refill procedure. On failure it copies the statement's error into *erro, if one was
// passed, and returns false.
bool atualizaEstoqueMalharia(const QString &conexao, QString *erro)
{
    Instrucoes t(conexao, Instrucoes::Avulsas);
    if (t.exec(QStringLiteral("EXECUTE PROCEDURE REL_PROD_MALHARIA")))
        return true;
    if (erro)
        *erro = t.erro();
    return false;
}

// One query per call. It sums SALDO into two columns by the ELASTANO flag, and the fixed WHERE
// drops lines flagged other than 'N' or 'S'. cond.e() appends the block's conditions after that
// WHERE. Both figures stay at zero when the read fails or returns no row.
SaldoEstoque saldoEstoque(const QString &conexao, const CondicaoSaldo &c)
{
    Condicoes cond;
    cond.se(c.malharia, QStringLiteral("RP.ID_FORN_REM = ?"))
        .se(c.importadora, QStringLiteral("RP.IMPORTADORA = ?"))
        .se(c.grupo, QStringLiteral("RP.ID_GRUPO_EMPRESA = ?"))
        .quando(c.somentePositivos, QStringLiteral("RP.SALDO > 0"));
    const QString sql = QStringLiteral(
        " SELECT SUM(IIF(RP.ELASTANO = 'N', RP.SALDO, 0)), SUM(IIF(RP.ELASTANO = 'S', RP.SALDO, 0))"
        " FROM TB_REL_PROD_MALHARIA RP WHERE RP.ELASTANO IN ('N', 'S')") + cond.e();
    SaldoEstoque s;
    Instrucoes t(conexao, Instrucoes::Avulsas);
    QList<Linha> rs;
    if (t.linhas(sql, cond.valores(), &rs) && !rs.isEmpty()) {
        // Column 0 is the 'N' sum (ordinary yarn) and column 1 the 'S' sum (elastane), both scaled
        // to three decimals.
        s.fios = decimalDe(rs.first().value(0), 3);
        s.elastano = decimalDe(rs.first().value(1), 3);
    }
    return s;
}

namespace {

// One group of the work table's lines; a block's figures are the sum of the
// groups its condition matches, compared as the database compares them.
struct ParcialSaldo {
    QString importadora; // trailing blanks dropped
    // Kept apart from an empty name, because a NULL mill name never matches a name filter, just as
    // in the SQL condition.
    bool importadoraNula = false;
    qint64 malharia = 0;
    qint64 grupo = 0;
    bool grupoNulo = false;
    bool elastano = false;
    // Whether this group's lines had SALDO > 0, taken from the IIF column the read groups by.
    bool positivo = false;
    // Four decimals, so parts are added at full precision and rounded only once at the end.
    Decimal saldo{0, 4};
};

// Drops trailing spaces only. "AB  " becomes "AB", and a string of only spaces becomes empty.
QString semBrancosFinais(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    return s.left(n);
}

} // namespace

// The shared_ptr lets every copy of the returned function use one cached read. The first call
// reads the sums grouped by mill name, mill key, group, elastane flag and positive flag. Every
// later call only filters those parts in memory.
std::function<SaldoEstoque(const CondicaoSaldo &)> saldosEstoque(const QString &conexao)
{
    struct Estado {
        bool lido = false;
        QList<ParcialSaldo> partes;
    };
    auto estado = std::make_shared<Estado>();
    return [conexao, estado](const CondicaoSaldo &c) {
        if (!estado->lido) {
            // Set before the read, so a failed read is never retried. In that case partes stays
            // empty and every block prints zeros.
            estado->lido = true;
            Instrucoes t(conexao, Instrucoes::Avulsas);
            QList<Linha> rs;
            if (t.linhas(QStringLiteral("SELECT RP.IMPORTADORA, RP.ID_FORN_REM, RP.ID_GRUPO_EMPRESA, RP.ELASTANO,"
                                        " IIF(RP.SALDO > 0, 1, 0), SUM(RP.SALDO) FROM TB_REL_PROD_MALHARIA RP"
                                        " WHERE RP.ELASTANO IN ('N', 'S') GROUP BY 1, 2, 3, 4, 5"),
                         {}, &rs)) {
                for (const Linha &l : rs) {
                    ParcialSaldo p;
                    // A missing column and a NULL value both count as a NULL name.
                    p.importadoraNula = !l.value(0).isValid() || l.value(0).isNull();
                    p.importadora = semBrancosFinais(l.value(0).toString());
                    p.malharia = l.value(1).toLongLong();
                    p.grupoNulo = !l.value(2).isValid() || l.value(2).isNull();
                    p.grupo = l.value(2).toLongLong();
                    p.elastano = l.value(3).toString() == QLatin1String("S");
                    p.positivo = l.value(4).toInt() == 1;
                    p.saldo = decimalDe(l.value(5), 4);
                    estado->partes << p;
                }
            }
        }
        const QString importadora = semBrancosFinais(c.importadora);
        Decimal fios(0, 4), elastano(0, 4);
        for (const ParcialSaldo &p : std::as_const(estado->partes)) {
            // Each test mirrors a condition of saldoEstoque, and 0 or a null name means not
            // restricted. A non-null empty name still filters, and then matches only parts whose
            // trimmed name is also empty.
            if (c.malharia != 0 && p.malharia != c.malharia)
                continue;
            if (!c.importadora.isNull() && (p.importadoraNula || p.importadora != importadora))
                continue;
            // A NULL group never matches a set group, since SQL equality with NULL is never true.
            if (c.grupo != 0 && (p.grupoNulo || p.grupo != c.grupo))
                continue;
            // Keeps only the parts whose lines had a balance above zero, like the "RP.SALDO > 0"
            // condition.
            if (c.somentePositivos && !p.positivo)
                continue;
            (p.elastano ? elastano : fios) = (p.elastano ? elastano : fios) + p.saldo;
        }
        // Rounded once, as the single SUM of the block would be.
        SaldoEstoque s;
        // The four-decimal sums are reduced to three places only here. For example, two parts of
        // 0.0004 first add to 0.0008, instead of each part being rounded on its own.
        s.fios = fios.rescaled(3);
        s.elastano = elastano.rescaled(3);
        return s;
    };
}

namespace {

// x and w are millimetres across the page. campo is the dataset field and titulo the header text.
// A null formato prints the value as it comes, and direita right-aligns the column.
struct Coluna {
    double x, w;
    const char *campo;
    const char *titulo;
    const char *formato;
    bool direita;
};
// Landscape A4 with 10 mm margins: 277 mm of print width.
const Coluna kColunas[] = {
    {0, 55, "NOME", "Fornecedor", nullptr, false},
    {56, 40, "FIO", "Fio", nullptr, false},
    {97, 22, "NR_NOTA_FISCAL", "Nº Nota Fiscal", nullptr, true},
    {121, 22, "DT_EMISSAO", "Data Emissão", nullptr, false},
    {144, 22, "QUANT", "Quant", "###,###0.000", true},
    {167, 22, "QT_FAT", "Qt. Faturado", "###,###0.000", true},
    {190, 22, "SALDO", "Saldo", "###,###0.000", true},
    {213, 16, "PERCENTUAL", "%Saldo", "###0.000", true},
    {231, 46, "CLIENTE", "Cliente", nullptr, false},
};

// Writes every column title at height y and draws a rule 5.5 mm below it across the full 277 mm
// width.
void titulos(Band &b, double y)
{
    for (const Coluna &c : kColunas)
        b.text({c.x, y, c.w, 5}, QString::fromUtf8(c.titulo)).bold().align(c.direita ? Align::Right : Align::Left);
    b.line({0, y + 5.5}, {277, y + 5.5});
}

// Three bold lines: ordinary yarn, elastane, their sum, read when the band prints.
void blocoTotais(Band &b, const QString &fios, const QString &elastano, const QString &soma,
                 std::function<SaldoEstoque(const BandContext &)> saldo)
{
    // The band is 18 mm high to hold three 5 mm lines at 1, 6.5 and 12 mm.
    b.height = 18;
    // The band's address in hex makes the label names unique to each band. This keeps a group
    // footer and the summary from overwriting each other's figures.
    const QString tag = QString::number(quintptr(&b), 16);
    // Runs each time the band prints, so a group footer gets the figures for the group that is
    // printing through ctx.
    b.beforePrint = [saldo, tag](BandContext &ctx) {
        const SaldoEstoque s = saldo(ctx);
        ctx.setLabel(tag + QStringLiteral("F"), formatFloat(kKg, s.fios));
        ctx.setLabel(tag + QStringLiteral("E"), formatFloat(kKg, s.elastano));
        ctx.setLabel(tag + QStringLiteral("T"), formatFloat(kKg, s.total()));
    };
    b.text({120, 1, 70, 5}, fios).bold();
    b.label({190, 1, 22, 5}, tag + QStringLiteral("F")).bold().align(Align::Right);
    b.text({120, 6.5, 70, 5}, elastano).bold();
    b.label({190, 6.5, 22, 5}, tag + QStringLiteral("E")).bold().align(Align::Right);
    b.text({120, 12, 70, 5}, soma).bold();
    b.label({190, 12, 22, 5}, tag + QStringLiteral("T")).bold().align(Align::Right);
}

} // namespace

RelEstoqueMalharia::RelEstoqueMalharia(ReportData *rows, const FiltroEstoque &filtro, Saldos saldos)
    : layout(layoutEstoque(filtro))
{
    Report &r = report;
    r.page = PageSetup::a4(QPageLayout::Landscape, 10);
    r.title = QStringLiteral("Estoque  Malharia");
    tramel::payables::rodapePadrao(r, 277);

    Section &s = r.addSection(rows);
    // Leaves no text for an empty listing.
    s.emptyText.clear();
    // The Geral title is taller, to make room for the mill line at 14 mm.
    s.title.height = layout == LayoutEstoque::Geral ? 22 : 16;
    s.title.text({0, 0, 277, 8}, QStringLiteral("Estoque  Malharia")).bold().underline().size(14).align(Align::Center);
    s.title.text({215, 0, 15, 5}, QStringLiteral("Data :")).bold();
    s.title.printDateTime({230, 0, 47, 5}, QStringLiteral("dd/MM/yyyy"));
    s.title.text({215, 6, 15, 5}, QStringLiteral("Hora  :")).bold();
    s.title.printDateTime({230, 6, 47, 5}, QStringLiteral("hh:mm:ss"));
    if (layout == LayoutEstoque::Geral) {
        // Set once, when the report is built, from the drop-down text.
        r.setLabel(QStringLiteral("QRL_EMPRESA"), QStringLiteral("Material Em Produção : ") + filtro.nomeMalharia);
        s.title.label({0, 14, 200, 6}, QStringLiteral("QRL_EMPRESA")).bold();
    }

    s.detail.height = 5;
    // Only the numeric columns carry a format. The rest print their field as it comes.
    for (const Coluna &c : kColunas)
        s.detail.field({c.x, 0, c.w, 5}, QString::fromLatin1(c.campo),
                       c.formato ? QString::fromLatin1(c.formato) : QString())
            .align(c.direita ? Align::Right : Align::Left);

    const QString fios = QStringLiteral("Quantidade Total em FIOS");
    const QString elast = QStringLiteral("Quantidade Total em ELASTANO");
    const QString soma = QStringLiteral("Quantidade Total na MALHARIA");
    if (layout == LayoutEstoque::Geral) {
        titulos(s.columnHeader, 1);
        s.columnHeader.height = 7;
        s.columnHeaderMode = ColumnHeaderMode::Once;
        // The mill's totals after the last row: one group over the whole listing.
        Group &g = s.addGroup(QString());
        // A constant key makes one group over the whole listing, so its footer prints once, after
        // the last row.
        g.key = [](const ReportData &) { return QStringLiteral("*"); };
        // The filtered mill and group, with no mill name, counting only positive balances.
        const CondicaoSaldo c{filtro.malharia, QString(), filtro.grupo, true};
        blocoTotais(g.footer, fios, elast, soma, [saldos, c](const BandContext &) { return saldos(c); });
        return;
    }
    const bool porGrupo = layout == LayoutEstoque::Grupo;
    // The group breaks on the IMPORTADORA value, so rows must arrive sorted by it, as the header
    // asks.
    Group &g = s.addGroup(QStringLiteral("IMPORTADORA"));
    g.header.height = 22;
    g.header.box({0, 1, 277, 13});
    g.header.text({2, 2, 30, 5}, QStringLiteral("Grupo Cliente :")).bold();
    // The group name is printed only in the Grupo layout. In Agrupado the label stands with no
    // value.
    if (porGrupo)
        g.header.field({32, 2, 120, 5}, QStringLiteral("NOME_DO_GRUPO"));
    g.header.text({2, 8, 30, 5}, QStringLiteral("Malharia :")).bold();
    g.header.field({32, 8, 120, 5}, QStringLiteral("IMPORTADORA"));
    // The column titles sit at 15.5 mm, just below the 13 mm box that starts at 1 mm.
    titulos(g.header, 15.5);
    const qint64 grupo = filtro.grupo;
    // In Grupo the block counts the filtered group and the current row's mill key. In Agrupado it
    // counts the current row's mill name, with no group restriction.
    blocoTotais(g.footer, fios, elast, soma, [saldos, porGrupo, grupo](const BandContext &ctx) {
        CondicaoSaldo c;
        if (porGrupo) {
            c.grupo = grupo;
            c.malharia = ctx.value(QStringLiteral("ID_FORN_REM")).toLongLong();
        } else {
            c.importadora = ctx.value(QStringLiteral("IMPORTADORA")).toString();
        }
        return saldos(c);
    });
    g.footer.addChild(5);
    // somentePositivos follows porGrupo. So the Agrupado summary also counts lines with a zero or
    // negative balance, while the Grupo summary counts only positive ones.
    const CondicaoSaldo geral{0, QString(), grupo, porGrupo};
    blocoTotais(s.summary, QStringLiteral("Total Geral em FIOS"), QStringLiteral("Total Geral em ELASTANO"),
                QStringLiteral("Total Geral MALHARIA"), [saldos, geral](const BandContext &) { return saldos(geral); });
}

} // namespace tramel::production
