/*
 * Builds two landscape prints and returns each as a finished Document: the yarn trace and the
 * monthly yield of mill and dye house. Each function copies its in-memory structures into
 * MemoryData tables, whose column names the detail fields read. It then adds one section per
 * table, runs the report and sets the document title. The tables are locals, so run() has to
 * happen inside the function, while they still exist. rodape, titulo and cabecalho give every
 * section the same page footer, title band and column header layout.
 */
#include "production/RelRastreio.h"

#include "platform/core/Format.h"
#include "platform/report/Report.h"
#include "production/RelPrecos.h"

namespace tramel::production {

using tramel::Decimal;
using namespace tramel::report;

namespace {

// Kilograms take three decimals and percentages two.
const QString kKg = QStringLiteral("###,###0.000");
const QString kPerc = QStringLiteral("###,##0.00");

// Stores the Decimal itself in the cell, so the formatted fields receive the decimal value.
QVariant dec(const Decimal &d) { return QVariant::fromValue(d); }

// A rule, the program's name and "Pag. n" in a 40 mm box at the right edge, with no credit line.
void rodape(Report &r, double largura)
{
    r.pageFooter.height = 10;
    r.pageFooter.line({0, 1}, {largura, 1});
    r.pageFooter.text({0, 2.5, 110, 5}, kRodapePrograma).italic().size(8);
    r.pageFooter.pageNumber({largura - 40, 2.5, 40, 5}, QStringLiteral("Pag. %1")).italic().size(8).align(Align::Right);
}

// An 8 mm title band holding one bold 11-point line.
void titulo(Section &s, const QString &texto, double largura)
{
    s.title.height = 8;
    s.title.text({0, 1, largura, 6}, texto).bold().size(11);
}

// Every column whose box starts past x 0 is right-aligned, so only the first column, the text one,
// stays left. A left-aligned column elsewhere has to be added outside this helper.
void cabecalho(Section &s, const QList<QPair<QString, QRectF>> &colunas, double largura)
{
    s.columnHeader.height = 6;
    for (const auto &c : colunas) {
        Element &e = s.columnHeader.text(c.second, c.first).bold().size(8);
        if (c.second.x() > 0)
            e.align(Align::Right);
    }
    s.columnHeader.line({0, 5.5}, {largura, 5.5});
}

} // namespace

// The balance section prints its rows in exactly this order.
QList<LinhaBalanco> LinhasBalanco(const BalancoRastreio &b)
{
    return {
        {QStringLiteral("Fio faturado"), b.fioFaturado},
        {QStringLiteral("Fio ainda na malharia"), b.naMalharia},
        {QStringLiteral("Quebra na malharia"), b.quebraMalharia},
        {QStringLiteral("Malha produzida"), b.malha},
        {QStringLiteral("Malha aguardando programação"), b.aguardandoProgramacao},
        {QStringLiteral("Malha programada"), b.programado},
        {QStringLiteral("A receber da tinturaria"), b.aReceber},
        {QStringLiteral("Recebido pela tinturaria"), b.tingido},
        {QStringLiteral("Aguardando nota de retorno"), b.aguardandoRetorno},
        {QStringLiteral("Perda na tinturaria"), b.perdaTinturaria},
        {QStringLiteral("Malha retornada"), b.retornado},
    };
}

Document RelatorioRastreio(const Rastreio &rastreio, const QString &cliente)
{
    Report r;
    r.page = PageSetup::a4(QPageLayout::Landscape, 10);
    r.title = QStringLiteral("Rastreio do Fio");
    const double w = r.page.printableWidth();
    rodape(r, w);

    MemoryData destino({"DOCUMENTO", "KG", "EM_PODER", "RETORNADO", "PERDA", "PERC", "AVISO"});
    // Each level indents three spaces, so a level-2 node starts with six. Loss cells stay blank
    // unless temPerda is set. AVISO is filled when ganho is set or there is a warning, so a gain
    // with no text stores an empty string.
    for (const NoRastreio &n : rastreio.destino)
        destino.addRow({QString(n.nivel * 3, QLatin1Char(' ')) + n.texto, dec(n.kg), dec(n.emPoder), dec(n.retornado),
                        n.temPerda ? dec(n.perda) : QVariant(), n.temPerda ? dec(n.percentual) : QVariant(),
                        n.ganho || !n.aviso.isEmpty() ? QVariant(n.aviso) : QVariant()});
    MemoryData origem({"DOCUMENTO", "KG"});
    for (const NoRastreio &n : rastreio.origem)
        origem.addRow({QString(n.nivel * 3, QLatin1Char(' ')) + n.texto, dec(n.kg)});
    MemoryData balanco({"DESCRICAO", "KG"});
    for (const LinhaBalanco &l : LinhasBalanco(rastreio.balanco))
        balanco.addRow({l.descricao, dec(l.kg)});
    MemoryData etapas({"ETAPA", "ENTRADA", "SAIDA", "PERDA", "PERC", "AVISO"});
    for (const PerdaEtapa &e : rastreio.etapas)
        etapas.addRow({e.etapa, dec(e.entrada), dec(e.saida), dec(e.perda), dec(e.percentual),
                       e.ganho ? QVariant(QStringLiteral("Retornou mais do que recebeu")) : QVariant()});

    Section &s = r.addSection(&destino);
    // 30 mm holds the heading, the client and document lines, and the "PARA ONDE FOI" caption at
    // 23 mm.
    s.title.height = 30;
    s.title.text({0, 0, w, 8}, QStringLiteral("RASTREIO DO FIO")).bold().size(14).align(Align::Center);
    s.title.printDateTime({w - 50, 0, 50, 5}, QStringLiteral("dd/MM/yyyy hh:mm")).size(8).align(Align::Right);
    s.title.text({0, 10, 25, 5}, QStringLiteral("Cliente :")).bold();
    s.title.text({25, 10, w - 25, 5}, cliente);
    s.title.text({0, 16, 25, 5}, QStringLiteral("Documento :")).bold();
    s.title.text({25, 16, w - 25, 5}, rastreio.titulo);
    s.title.text({0, 23, w, 6}, QStringLiteral("PARA ONDE FOI")).bold().size(11);
    s.columnHeaderMode = ColumnHeaderMode::EveryPage;
    cabecalho(s,
              {{QStringLiteral("Documento"), {0, 0, 105, 5}},
               {QStringLiteral("Kg"), {105, 0, 25, 5}},
               {QStringLiteral("Em Poder"), {130, 0, 25, 5}},
               {QStringLiteral("Retornado"), {155, 0, 25, 5}},
               {QStringLiteral("Perda Kg"), {180, 0, 25, 5}},
               {QStringLiteral("Perda %"), {205, 0, 17, 5}}},
              w);
    // Added apart from cabecalho, which would right-align it because its box starts past 0.
    s.columnHeader.text({224, 0, w - 224, 5}, QStringLiteral("Aviso")).bold().size(8);
    s.detail.height = 5;
    s.detail.field({0, 0, 105, 5}, QStringLiteral("DOCUMENTO")).size(8);
    s.detail.field({105, 0, 25, 5}, QStringLiteral("KG"), kKg).size(8).align(Align::Right);
    s.detail.field({130, 0, 25, 5}, QStringLiteral("EM_PODER"), kKg).size(8).align(Align::Right);
    s.detail.field({155, 0, 25, 5}, QStringLiteral("RETORNADO"), kKg).size(8).align(Align::Right);
    s.detail.field({180, 0, 25, 5}, QStringLiteral("PERDA"), kKg).size(8).align(Align::Right);
    s.detail.field({205, 0, 17, 5}, QStringLiteral("PERC"), kPerc).size(8).align(Align::Right);
    // Warnings print in red, from 224 mm to the right margin.
    s.detail.field({224, 0, w - 224, 5}, QStringLiteral("AVISO")).size(8).color(Qt::red);

    Section &o = r.addSection(&origem);
    titulo(o, QStringLiteral("DE ONDE VEIO"), w);
    cabecalho(o, {{QStringLiteral("Documento"), {0, 0, 105, 5}}, {QStringLiteral("Kg"), {105, 0, 25, 5}}}, w);
    o.detail.height = 5;
    o.detail.field({0, 0, 105, 5}, QStringLiteral("DOCUMENTO")).size(8);
    o.detail.field({105, 0, 25, 5}, QStringLiteral("KG"), kKg).size(8).align(Align::Right);

    // No column titles are added to the balance section. Its detail is just the description and
    // the kilograms.
    Section &b = r.addSection(&balanco);
    titulo(b, QStringLiteral("BALANÇO DO FIO"), w);
    b.columnHeaderMode = ColumnHeaderMode::Once;
    b.detail.height = 5;
    b.detail.field({0, 0, 105, 5}, QStringLiteral("DESCRICAO")).size(8);
    b.detail.field({105, 0, 25, 5}, QStringLiteral("KG"), kKg).size(8).align(Align::Right);

    Section &e = r.addSection(&etapas);
    titulo(e, QStringLiteral("PERDA POR ETAPA"), w);
    e.columnHeaderMode = ColumnHeaderMode::Once;
    cabecalho(e,
              {{QStringLiteral("Etapa"), {0, 0, 40, 5}},
               {QStringLiteral("Entrada Kg"), {40, 0, 30, 5}},
               {QStringLiteral("Saída Kg"), {70, 0, 30, 5}},
               {QStringLiteral("Perda Kg"), {100, 0, 30, 5}},
               {QStringLiteral("Perda %"), {130, 0, 20, 5}}},
              w);
    e.detail.height = 5;
    e.detail.field({0, 0, 40, 5}, QStringLiteral("ETAPA")).size(8);
    e.detail.field({40, 0, 30, 5}, QStringLiteral("ENTRADA"), kKg).size(8).align(Align::Right);
    e.detail.field({70, 0, 30, 5}, QStringLiteral("SAIDA"), kKg).size(8).align(Align::Right);
    e.detail.field({100, 0, 30, 5}, QStringLiteral("PERDA"), kKg).size(8).align(Align::Right);
    e.detail.field({130, 0, 20, 5}, QStringLiteral("PERC"), kPerc).size(8).align(Align::Right);
    // Here the warning column starts at 155 mm, right after the loss percentage ends at 150.
    e.detail.field({155, 0, w - 155, 5}, QStringLiteral("AVISO")).size(8).color(Qt::red);
    // Run before the MemoryData locals go out of scope, and the document takes the report's title.
    RunResult res = r.run();
    res.document.setTitle(r.title);
    return res.document;
}

Document RelatorioRendimento(const Rendimentos &rendimentos, const QString &filtros, const QImage &grafico)
{
    Report r;
    r.page = PageSetup::a4(QPageLayout::Landscape, 10);
    r.title = QStringLiteral("Rendimento Malharia e Tinturaria");
    const double w = r.page.printableWidth();
    rodape(r, w);

    MemoryData meses({"MES", "FIO", "MALHA", "REND_M", "MARCA_M", "RECEBIDO", "RETORNADO", "REND_T", "MARCA_T"});
    // A month with no mill or dye-house data leaves those cells null, so they print blank. A "*"
    // marks a month outside the usual range.
    for (const MesRendimento &m : rendimentos.meses)
        meses.addRow({TextoMes(m.mes), m.temMalharia ? dec(m.fio) : QVariant(), m.temMalharia ? dec(m.malha) : QVariant(),
                      m.temMalharia ? dec(m.rendMalharia) : QVariant(), m.foraMalharia ? QStringLiteral("*") : QString(),
                      m.temTinturaria ? dec(m.recebido) : QVariant(), m.temTinturaria ? dec(m.retornado) : QVariant(),
                      m.temTinturaria ? dec(m.rendTinturaria) : QVariant(),
                      m.foraTinturaria ? QStringLiteral("*") : QString()});

    // The chart takes 95 mm only when an image is given. The title band then grows from 20 to 115
    // mm, and the image is drawn 93 mm high from 17 mm down.
    const double alturaGrafico = grafico.isNull() ? 0 : 95;
    Section &s = r.addSection(&meses);
    s.title.height = 20 + alturaGrafico;
    s.title.text({0, 0, w, 8}, QStringLiteral("RENDIMENTO MALHARIA E TINTURARIA")).bold().size(14).align(Align::Center);
    s.title.printDateTime({w - 50, 0, 50, 5}, QStringLiteral("dd/MM/yyyy hh:mm")).size(8).align(Align::Right);
    s.title.text({0, 10, w, 5}, filtros);
    if (!grafico.isNull())
        s.title.image({0, 17, w, alturaGrafico - 2}, grafico);
    cabecalho(s,
              {{QStringLiteral("Mês"), {0, 0, 20, 5}},
               {QStringLiteral("Fio Kg"), {20, 0, 30, 5}},
               {QStringLiteral("Malha Kg"), {50, 0, 30, 5}},
               {QStringLiteral("Rend. Malharia %"), {80, 0, 30, 5}},
               {QStringLiteral("Recebido Kg"), {120, 0, 30, 5}},
               {QStringLiteral("Retornado Kg"), {150, 0, 30, 5}},
               {QStringLiteral("Rend. Tinturaria %"), {180, 0, 32, 5}}},
              w);
    s.detail.height = 5;
    s.detail.field({0, 0, 20, 5}, QStringLiteral("MES")).size(8);
    s.detail.field({20, 0, 30, 5}, QStringLiteral("FIO"), kKg).size(8).align(Align::Right);
    s.detail.field({50, 0, 30, 5}, QStringLiteral("MALHA"), kKg).size(8).align(Align::Right);
    s.detail.field({80, 0, 30, 5}, QStringLiteral("REND_M"), kPerc).size(8).align(Align::Right);
    // The marks fall in the gaps just after the yield columns, which end at 110 and 212 mm.
    s.detail.field({111, 0, 5, 5}, QStringLiteral("MARCA_M")).size(8).bold().color(Qt::red);
    s.detail.field({120, 0, 30, 5}, QStringLiteral("RECEBIDO"), kKg).size(8).align(Align::Right);
    s.detail.field({150, 0, 30, 5}, QStringLiteral("RETORNADO"), kKg).size(8).align(Align::Right);
    s.detail.field({180, 0, 32, 5}, QStringLiteral("REND_T"), kPerc).size(8).align(Align::Right);
    s.detail.field({213, 0, 5, 5}, QStringLiteral("MARCA_T")).size(8).bold().color(Qt::red);
    s.summary.height = 12;
    // A valid range prints as "min a max %" with two decimals. Otherwise it prints that there are
    // not enough months.
    auto faixa = [](const FaixaUsual &f) {
        return f.valida ? QStringLiteral("%1 a %2 %").arg(tramel::formatFloat(kPerc, f.minimo), tramel::formatFloat(kPerc, f.maximo))
                        : QStringLiteral("sem meses suficientes");
    };
    s.summary.text({0, 2, w, 5},
                   QStringLiteral("* fora da faixa usual. Malharia: %1. Tinturaria: %2.")
                       .arg(faixa(rendimentos.faixaMalharia), faixa(rendimentos.faixaTinturaria)))
        .size(8);
    RunResult res = r.run();
    res.document.setTitle(r.title);
    return res.document;
}

} // namespace tramel::production
