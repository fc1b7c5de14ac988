/*
 * Builds the closing report of one production run from a Fechamento. rotulosFechamento turns the
 * closing's values into named label texts. The RelFechamento constructor copies the yarn, service,
 * billing and break lists into four member tables, one behind each report section. The labels feed
 * the title and summary bands, and the chosen yarn line `fio` supplies the client, total quantity
 * and unit price. Sections print in the order yarn, costs, billings and break notes, and the cost
 * section's summary carries the closing's totals.
 */
#include "payables/RelFechamento.h"

#include "payables/RelContasPagar.h"
#include "platform/core/Format.h"

namespace tramel::payables {

using namespace tramel::report;

namespace {

const QString kMoeda = QStringLiteral("###,###0.00");

QString moeda(const Decimal &d) { return formatFloat(kMoeda, d); }
// An absent optional value prints as empty text instead of zero.
QString moeda(const std::optional<Decimal> &d) { return d ? formatFloat(kMoeda, *d) : QString(); }

} // namespace

// Names are indexed from QDate's 1-based dayOfWeek (Monday is 1) and month, so weekday 5 picks
// "sexta-feira" and month 3 picks "março". fromUtf8 keeps the accented letters.
QString dataPorExtenso(const QDate &d)
{
    static const char *const dias[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                                       "sexta-feira", "sábado", "domingo"};
    static const char *const meses[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                                        "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};
    // An invalid date returns empty text before dayOfWeek() could give 0 and index the table at
    // -1.
    if (!d.isValid())
        return QString();
    return QStringLiteral("%1, %2 de %3 de %4")
        .arg(QString::fromUtf8(dias[d.dayOfWeek() - 1]))
        .arg(d.day())
        .arg(QString::fromUtf8(meses[d.month() - 1]))
        .arg(d.year());
}

QHash<QString, QString> rotulosFechamento(const Fechamento &f, int fio)
{
    QHash<QString, QString> l;
    // fio is an index into f.fios. When it is out of range, for example -1, every label that
    // depends on the chosen line is blanked instead of reading past the list.
    const bool temFio = fio >= 0 && fio < f.fios.size();
    l[QStringLiteral("RLL_dias")] = f.leadTime ? QString::number(*f.leadTime) + QStringLiteral(" Dias ") : QString();
    l[QStringLiteral("RLL_CUSTO")] = QStringLiteral("R$ ") + formatFloat(QStringLiteral("#,0.00"), f.totalMateria);
    l[QStringLiteral("RLL_CUSTO_TOTAL")] = QStringLiteral("R$ ") + formatFloat(QStringLiteral("#,0.00"), f.total);
    l[QStringLiteral("RLL_COMPRA_MATERIA")] = temFio ? QStringLiteral("R$ ") + moeda(f.fios.at(fio).vlUnit) : QString();
    l[QStringLiteral("RLL_COMPRA_MATERIA_TOTAL")] = QStringLiteral("R$ ") + moeda(f.compraMateriaTotal);
    // RLL_VALOR_TOTAL copies the raw-material total built just above, so the two labels always
    // match.
    l[QStringLiteral("RLL_VALOR_TOTAL")] = l.value(QStringLiteral("RLL_COMPRA_MATERIA_TOTAL"));
    l[QStringLiteral("RLL_SALDO")] = moeda(f.retornado);
    const auto perc = f.percentualRetorno(fio);
    // The percentage label is blank whenever percentualRetorno gives no value.
    l[QStringLiteral("RLL_PERCENTUAL")] = perc ? moeda(*perc) + QStringLiteral(" %") : QString();
    l[QStringLiteral("RLL_TOTAL_CUSTO_QUERA")] = QStringLiteral(" R$ ") + moeda(f.totalQuebra());
    // Only the first malharia break feeds RLL_QUEBRA and RLL_VALOR. When there is none, the two
    // labels are never set at all, rather than set to empty text.
    if (!f.quebrasMalharia.isEmpty()) {
        l[QStringLiteral("RLL_QUEBRA")] = moeda(f.quebrasMalharia.first().quantFaturado);
        l[QStringLiteral("RLL_VALOR")] = QStringLiteral(" R$ ") + moeda(f.quebrasMalharia.first().vlNota);
    }
    l[QStringLiteral("RLL_PERCENTUAL_E")] =
        f.percentualQuebraMalharia ? moeda(*f.percentualQuebraMalharia) + QStringLiteral(" %") : QString();
    const auto acabada = f.custoTotalMalhaAcabada();
    l[QStringLiteral("RLL_CUSTO_TOTAL_MALAHA_ACABADA")] = acabada ? QStringLiteral(" R$  ") + moeda(*acabada) : QString();
    l[QStringLiteral("RLL_SOMA_CUSTO_TOTAL")] = QStringLiteral(" R$  ") + moeda(f.somaCustoTotal());
    // CLIENTE and QUANT_TOTAL likewise stay unset when there is no valid line.
    if (temFio) {
        l[QStringLiteral("CLIENTE")] = f.fios.at(fio).cliente;
        l[QStringLiteral("QUANT_TOTAL")] = formatFloat(QStringLiteral("###,###0.000"), f.fios.at(fio).quantFaturado);
    }
    // These dates come from the first yarn note and the first break note, and are blank when the
    // list is empty.
    l[QStringLiteral("COMPRA_FIO")] = f.fios.isEmpty() ? QString() : formatDate(f.fios.first().dtEmissao);
    l[QStringLiteral("RECEBIMENTO")] = f.notasQuebra.isEmpty() ? QString() : formatDate(f.notasQuebra.first().dtEmissao);
    return l;
}

// Each table's column names are the names its section's fields read. The break table calls its
// supplier column FORNECEDORE, and its section reads that same name.
RelFechamento::RelFechamento(const Fechamento &f, int fio)
    : fios({QStringLiteral("NR_NOTA_FISCAL"), QStringLiteral("NOME_MATERIA"), QStringLiteral("QUANT_PROD"),
            QStringLiteral("VL_UNIT"), QStringLiteral("FORNECEDOR")}),
      servicos({QStringLiteral("QUANT"), QStringLiteral("DESCRICAO"), QStringLiteral("CUSTO"), QStringLiteral("TOTAL")}),
      faturamento({QStringLiteral("TIPO"), QStringLiteral("FORNECEDOR"), QStringLiteral("NR_NOTA_FISCAL"),
                   QStringLiteral("DT_EMISSAO"), QStringLiteral("VL_NOTA")}),
      quebras({QStringLiteral("TIPO"), QStringLiteral("FORNECEDORE"), QStringLiteral("NR_NOTA_FISCAL"),
               QStringLiteral("DT_EMISSAO"), QStringLiteral("VL_NOTA")})
{
    // Each row keeps the column order declared above, and decimals go in through
    // QVariant::fromValue.
    for (const ItemFio &i : f.fios)
        fios.addRow({i.nrNotaFiscal, i.materia, QVariant::fromValue(i.quantProd), QVariant::fromValue(i.vlUnit),
                     i.fornecedor});
    // A service without a unit cost gets an invalid QVariant; rs() then prints no "R$ " if the
    // displayed text is empty.
    for (const Servico &s : f.servicos)
        servicos.addRow({QVariant::fromValue(s.quant), s.descricao,
                         s.custo ? QVariant::fromValue(*s.custo) : QVariant(), QVariant::fromValue(s.total)});
    for (const NotaLista &n : f.faturamento)
        faturamento.addRow({n.tipo, n.fornecedor, n.nrNota, n.dtEmissao, QVariant::fromValue(n.vlNota)});
    for (const NotaLista &n : f.notasQuebra)
        quebras.addRow({n.tipo, n.fornecedor, n.nrNota, n.dtEmissao, QVariant::fromValue(n.vlNota)});

    Report &r = report;
    r.page = PageSetup::a4(QPageLayout::Portrait, 10);
    r.title = QStringLiteral("Relatório de Fechamento");
    // Every label is set before any band is laid out, and the bands refer to them by name.
    const QHash<QString, QString> rot = rotulosFechamento(f, fio);
    for (auto it = rot.cbegin(); it != rot.cend(); ++it)
        r.setLabel(it.key(), it.value());

    // W is the A4 width less the two 10 mm margins, and every band is laid out against it.
    const double W = 190;
    r.pageFooter.height = 10;
    r.pageFooter.line({0, 1}, {W, 1});
    r.pageFooter.text({0, 2.5, 85, 5}, kRodapePrograma).italic().size(8);
    r.pageFooter.text({85, 2.5, 80, 5}, kRodapeCredito).italic().size(8);
    // Same layout as rodapePadrao at 190 mm, except the columns are fixed at 85, 80 and 25 mm and
    // the page text reads "Pag. %1".
    r.pageFooter.pageNumber({165, 2.5, 25, 5}, QStringLiteral("Pag. %1")).size(8).align(Align::Right);

    // rs returns a formatter for one field: 3 places selects the quantity mask and any other count
    // uses kMoeda. Empty display text stays empty, so a blank value gets no "R$ " prefix.
    auto rs = [](const QString &campo, int casas) {
        return [campo, casas](const BandContext &ctx) {
            const QString t = ctx.displayText(campo, casas == 3 ? QStringLiteral("###,###0.000") : kMoeda);
            return t.isEmpty() ? QString() : QStringLiteral("R$ ") + t;
        };
    };

    // Yarn notes, headed by the chosen yarn line.
    Section &sf = r.addSection(&fios);
    sf.emptyText.clear();
    sf.title.height = 24;
    sf.title.text({0, 0, W, 8}, QStringLiteral("Composição de Custo de Malha Acabada")).bold().size(14).align(Align::Center);
    // The date is the print time, taken when the band prints and spelled out by dataPorExtenso.
    sf.title.computed({0, 9, W, 5}, [](const BandContext &ctx) { return dataPorExtenso(ctx.printDateTime().date()); })
        .align(Align::Center);
    sf.title.text({0, 17, 18, 5}, QStringLiteral("Cliente :")).bold();
    sf.title.label({18, 17, 110, 5}, QStringLiteral("CLIENTE"));
    sf.title.text({130, 17, 28, 5}, QStringLiteral("Quant. Total")).bold();
    sf.title.label({158, 17, 32, 5}, QStringLiteral("QUANT_TOTAL")).align(Align::Right);
    sf.columnHeader.height = 7;
    sf.columnHeaderMode = ColumnHeaderMode::Once;
    sf.columnHeader.text({0, 1, 25, 5}, QStringLiteral("Nota Fiscal")).bold();
    sf.columnHeader.text({26, 1, 50, 5}, QStringLiteral("FIO")).bold();
    sf.columnHeader.text({77, 1, 28, 5}, QStringLiteral("Quantidade")).bold().align(Align::Right);
    sf.columnHeader.text({106, 1, 28, 5}, QStringLiteral("Preço")).bold().align(Align::Right);
    sf.columnHeader.text({136, 1, 54, 5}, QStringLiteral("Fornecedor")).bold();
    sf.columnHeader.line({0, 6.5}, {W, 6.5});
    sf.detail.height = 5;
    sf.detail.field({0, 0, 25, 5}, QStringLiteral("NR_NOTA_FISCAL"));
    sf.detail.field({26, 0, 50, 5}, QStringLiteral("NOME_MATERIA"));
    sf.detail.field({77, 0, 28, 5}, QStringLiteral("QUANT_PROD"), QStringLiteral("###,###0.000")).align(Align::Right);
    // Unlike rs(), this computed field always adds the "R$  " prefix, even when the unit price
    // text is empty.
    sf.detail.computed({106, 0, 28, 5}, [](const BandContext &ctx) {
        return QStringLiteral("R$  ") + ctx.displayText(QStringLiteral("VL_UNIT"), kMoeda);
    }).align(Align::Right);
    sf.detail.field({136, 0, 54, 5}, QStringLiteral("FORNECEDOR"));
    sf.summary.height = 14;
    sf.summary.line({0, 0.5}, {W, 0.5});
    sf.summary.text({77, 1, 28, 5}, QStringLiteral("Valor total:")).bold();
    sf.summary.label({106, 1, 28, 5}, QStringLiteral("RLL_VALOR_TOTAL")).bold().align(Align::Right);
    sf.summary.text({0, 8, 28, 5}, QStringLiteral("Compra do Fio")).bold();
    sf.summary.label({28, 8, 30, 5}, QStringLiteral("COMPRA_FIO"));
    sf.summary.text({62, 8, 28, 5}, QStringLiteral("Recebimento")).bold();
    sf.summary.label({90, 8, 30, 5}, QStringLiteral("RECEBIMENTO"));
    sf.summary.text({124, 8, 24, 5}, QStringLiteral("Lead Time")).bold();
    sf.summary.label({148, 8, 42, 5}, QStringLiteral("RLL_dias"));

    // Costs, every other line shaded, and the closing's summaries.
    Section &ss = r.addSection(&servicos);
    ss.emptyText.clear();
    ss.title.height = 8;
    ss.title.text({0, 1, W, 6}, QStringLiteral("Custos")).bold().size(12);
    ss.columnHeader.height = 7;
    ss.columnHeaderMode = ColumnHeaderMode::Once;
    ss.columnHeader.text({0, 1, 28, 5}, QStringLiteral("Quantidade")).bold().align(Align::Right);
    ss.columnHeader.text({32, 1, 70, 5}, QStringLiteral("Serviços")).bold();
    ss.columnHeader.text({104, 1, 40, 5}, QStringLiteral("Unitário")).bold().align(Align::Right);
    ss.columnHeader.text({146, 1, 44, 5}, QStringLiteral("Total")).bold().align(Align::Right);
    ss.columnHeader.line({0, 6.5}, {W, 6.5});
    ss.detail.height = 5;
    // Every other detail row is drawn on a light grey background.
    ss.detail.alternateBackground = QColor(230, 230, 230);
    ss.detail.field({0, 0, 28, 5}, QStringLiteral("QUANT"), QStringLiteral("###,###0.000")).align(Align::Right);
    ss.detail.field({32, 0, 70, 5}, QStringLiteral("DESCRICAO"));
    ss.detail.computed({104, 0, 40, 5}, rs(QStringLiteral("CUSTO"), 2)).align(Align::Right);
    ss.detail.computed({146, 0, 44, 5}, rs(QStringLiteral("TOTAL"), 2)).align(Align::Right);
    Band &sm = ss.summary;
    // The height leaves room for six summary rows plus the billing heading at y 42.
    sm.height = 50;
    sm.line({0, 0.5}, {W, 0.5});
    // linha places a bold title at x 0 and right-aligned 40 mm labels at the given x positions on
    // row y. The calls below step y by 6 mm starting from 1.5.
    auto linha = [&sm](double y, const QString &titulo, std::initializer_list<std::pair<double, const char *>> rotulos) {
        sm.text({0, y, 70, 5}, titulo).bold();
        for (const auto &[x, nome] : rotulos)
            sm.label({x, y, 40, 5}, QString::fromLatin1(nome)).align(Align::Right);
    };
    linha(1.5, QStringLiteral("Total de Serviços"), {{104, "RLL_CUSTO"}, {150, "RLL_CUSTO_TOTAL"}});
    linha(7.5, QStringLiteral("Compra de Matéria Prima"), {{104, "RLL_COMPRA_MATERIA"}, {150, "RLL_COMPRA_MATERIA_TOTAL"}});
    linha(13.5, QStringLiteral("Malha Acabada Retornada"), {{104, "RLL_SALDO"}, {150, "RLL_PERCENTUAL"}});
    linha(19.5, QStringLiteral("Quebra no Processo estamparia"), {{150, "RLL_TOTAL_CUSTO_QUERA"}});
    // This row carries three labels, starting at 70, so that the last one at 150 still ends at
    // 190.
    linha(25.5, QStringLiteral("Quebra no Processo malharia"),
          {{70, "RLL_QUEBRA"}, {110, "RLL_VALOR"}, {150, "RLL_PERCENTUAL_E"}});
    linha(31.5, QStringLiteral("Custo total da Malha Acabada"),
          {{104, "RLL_CUSTO_TOTAL_MALAHA_ACABADA"}, {150, "RLL_SOMA_CUSTO_TOTAL"}});
    // The billing section gets no title band of its own, so its heading is printed at the foot of
    // the cost summary.
    sm.text({0, 42, W, 6}, QStringLiteral("Relação de Faturamentos")).bold().size(12);

    // Billing and break notes: supplier, kind, number, date, value.
    auto notas = [&](Section &s, const QString &campoFornecedor) {
        s.emptyText.clear();
        s.columnHeader.height = 7;
        s.columnHeaderMode = ColumnHeaderMode::Once;
        s.columnHeader.text({0, 1, 70, 5}, QStringLiteral("Fornecedor")).bold();
        s.columnHeader.text({96, 1, 28, 5}, QStringLiteral("Nota Fiscal")).bold().align(Align::Right);
        s.columnHeader.text({128, 1, 24, 5}, QStringLiteral("Emissão")).bold();
        s.columnHeader.text({154, 1, 36, 5}, QStringLiteral("Valor NF")).bold().align(Align::Right);
        s.columnHeader.line({0, 6.5}, {W, 6.5});
        s.detail.height = 5;
        s.detail.field({0, 0, 70, 5}, campoFornecedor);
        // The kind prints between the supplier and the number, and has no column title above it.
        s.detail.field({72, 0, 24, 5}, QStringLiteral("TIPO"));
        s.detail.field({96, 0, 28, 5}, QStringLiteral("NR_NOTA_FISCAL")).align(Align::Right);
        s.detail.field({128, 0, 24, 5}, QStringLiteral("DT_EMISSAO"));
        s.detail.computed({154, 0, 36, 5}, rs(QStringLiteral("VL_NOTA"), 2)).align(Align::Right);
    };
    notas(r.addSection(&faturamento), QStringLiteral("FORNECEDOR"));
    // Unlike the billing section, the break section gets its own title band, set before notas()
    // fills in the rest.
    Section &sq = r.addSection(&quebras);
    sq.title.height = 9;
    sq.title.text({0, 2, W, 6}, QStringLiteral("Notas de Quebra")).bold().size(12);
    notas(sq, QStringLiteral("FORNECEDORE"));
}

} // namespace tramel::payables
