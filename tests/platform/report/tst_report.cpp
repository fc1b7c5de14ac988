/*
 * Exercises the report engine end to end: a Report holds the page setup, a page footer and
 * sections, each section reads rows from a source such as MemoryData and lays out its title,
 * column header, group header and footer, detail and summary bands, and run() turns all of it into
 * a Document. The tests read that document back as page lines, text runs and rectangles in
 * millimetres, and check page breaks, grouping with exact decimal totals, clipping, wrapping,
 * graphics, progress and cancelling. They then write PDF and drive the preview dialog. frame,
 * rowsOf and detailLines build the common listing and pick out its detail lines.
 */
#include "platform/core/Format.h"
#include "platform/report/Fonts.h"
#include "platform/report/PreviewDialog.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tramel;
using namespace tramel::report;

namespace {

const QString kFooter = QStringLiteral("Tramel - Gerenciador de Produção Têxtil");

// Fixed clock for r.clock, so the printed date line is always 13/12/2026 10:30; the dd/MM/yyyy
// hh:mm format drops the 5 seconds.
QDateTime fixedClock() { return QDateTime(QDate(2026, 12, 13), QTime(10, 30, 5)); }

// Decimal built from text, so values such as 0.10 are held exactly and never pass through a
// double.
Decimal dec(const char *s) { return Decimal::fromString(QString::fromLatin1(s)); }

// A portrait report with the usual frame: page footer with "Pág. N de M",
// a title, column headings, one detail line of code / name / value.
void frame(Report &r, Section &s)
{
    // A4 portrait with 10 mm margins leaves 190 mm of width, matching the 190 mm lines and columns
    // below; with the 8 mm page footer, body bands must end by 297 - 10 - 8 = 279 mm, the limit
    // the page tests check.
    r.page = PageSetup::a4(QPageLayout::Portrait, 10);
    r.clock = fixedClock;
    r.pageFooter.height = 8;
    r.pageFooter.line({0, 0.5}, {190, 0.5});
    r.pageFooter.text({0, 2, 120, 5}, kFooter);
    // %1 takes the page number and %2 the page count, e.g. "Pág. 2 de 5" on the second of five
    // pages.
    r.pageFooter.pageNumber({140, 2, 50, 5}, QStringLiteral("Pág. %1 de %2")).align(Align::Right);
    s.title.height = 14;
    s.title.text({0, 0, 190, 8}, QStringLiteral("LISTAGEM")).bold().size(14).align(Align::Center);
    s.title.text({120, 8, 25, 5}, QStringLiteral("Data/Hora :"));
    s.title.printDateTime({145, 8, 45, 5}, QStringLiteral("dd/MM/yyyy hh:mm"));
    s.columnHeader.height = 6;
    s.columnHeader.text({0, 0, 20, 5}, QStringLiteral("Código")).bold();
    s.columnHeader.text({20, 0, 120, 5}, QStringLiteral("Nome")).bold();
    s.columnHeader.text({150, 0, 40, 5}, QStringLiteral("Valor(R$)")).bold().align(Align::Right);
    s.detail.height = 5;
    s.detail.field({0, 0, 20, 5}, QStringLiteral("ID"));
    s.detail.field({20, 0, 120, 5}, QStringLiteral("NOME"));
    // Value column right-aligned from 150 to 190 mm; ###,###0.00 prints dot grouping and comma
    // decimals, e.g. 1.234,50.
    s.detail.field({150, 0, 40, 5}, QStringLiteral("VALOR"), QStringLiteral("###,###0.00")).align(Align::Right);
}

// Rows 1..n with ID i, NOME "ITEM i" and VALOR Decimal(i*10+5, 2), i.e. 0,15 for i = 1 and 12,05
// for i = 120; n = 0 gives an empty source that still has the three fields.
MemoryData rowsOf(int n)
{
    MemoryData d({QStringLiteral("ID"), QStringLiteral("NOME"), QStringLiteral("VALOR")});
    for (int i = 1; i <= n; ++i)
        d.addRow({i, QStringLiteral("ITEM %1").arg(i), QVariant::fromValue(Decimal(i * 10 + 5, 2))});
    return d;
}

// Only detail lines of rowsOf data hold " ITEM " with a space on each side, so titles, headings,
// totals and footers are left out; pages are read in order, so the list keeps row order.
QStringList detailLines(const Document &doc)
{
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const QString &l : doc.pageLines(p))
            if (l.contains(QLatin1String(" ITEM ")))
                out.append(l);
    return out;
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT
private slots:
    void pageBreaksKeepFrameOnEveryPage();
    void groupsNestAndSumExactly();
    void beforePrintHookSetsLabelsAndHides();
    void zeroRowsPrintHeadersAndEmptyBody();
    void longTextIsClipped_data();
    void longTextIsClipped();
    void wrappedTextGrowsBand();
    void colourFooterListsThreeColumns();
    void listTallerThanPageContinues();
    void severalSectionsInOneDocument();
    void perGroupColumnHeaderAndShading();
    void groupHeaderStaysWithItsFirstRow();
    void graphicsKeepTheirPlace();
    void tenThousandRows();
    void progressCanCancel();
    void pdfHasEveryPage();
    void layoutFamilyIsResolvedExplicitly();
    void numbersAreNeverCut();
    void pdfRightAlignedTextEndsAtItsColumn();
    void previewNavigatesAndSaves();
};

void TestReport::pageBreaksKeepFrameOnEveryPage()
{
    MemoryData d = rowsOf(120);
    Report r;
    Section &s = r.addSection(&d);
    frame(r, s);
    s.summary.height = 6;
    s.summary.text({100, 0, 50, 5}, QStringLiteral("Total :"));
    s.summary.sum({150, 0, 40, 5}, QStringLiteral("VALOR"), QStringLiteral("###,###0.00")).align(Align::Right);

    const RunResult res = r.run();
    QVERIFY(res.ok());
    const Document &doc = res.document;
    // 120 detail rows of 5 mm take 600 mm, more than two pages of body.
    QVERIFY(doc.pageCount() >= 3);
    const QString n = QString::number(doc.pageCount());
    for (int p = 0; p < doc.pageCount(); ++p) {
        const QStringList lines = doc.pageLines(p);
        // Every page ends with the page footer, numbered p + 1 of the final page count.
        QCOMPARE(lines.last(), kFooter + QStringLiteral(" Pág. %1 de %2").arg(p + 1).arg(n));
        QCOMPARE(lines.contains(QStringLiteral("Código Nome Valor(R$)")), true);
        // The title prints only on page 0, while the column heading repeats on every page.
        QCOMPARE(lines.first() == QStringLiteral("LISTAGEM"), p == 0);
        // nothing overlaps the footer
        for (const TextRun &t : doc.runs(p))
            if (t.text != kFooter && !t.text.startsWith(QStringLiteral("Pág.")))
                QVERIFY2(t.rect.bottom() <= 297 - 10 - 8 + 0.01, qPrintable(t.text));
    }
    QCOMPARE(doc.pageLines(0).at(1), QStringLiteral("Data/Hora : 13/12/2026 10:30"));
    const QStringList rows = detailLines(doc);
    QCOMPARE(rows.size(), 120);
    QCOMPARE(rows.first(), QStringLiteral("1 ITEM 1 0,15"));
    QCOMPARE(rows.last(), QStringLiteral("120 ITEM 120 12,05"));
    // sum of i*0.10 + 0.05 for i = 1..120 = 726 + 6
    const QStringList last = doc.pageLines(doc.pageCount() - 1);
    // The summary total is the line just above the page footer on the last page.
    QCOMPARE(last.at(last.size() - 2), QStringLiteral("Total : 732,00"));
}

// Two nested groups, GRUPO outside FORNECEDOR, each with footer totals, plus a grand total; all
// values are Decimal, so the totals below are exact.
void TestReport::groupsNestAndSumExactly()
{
    MemoryData d({QStringLiteral("GRUPO"), QStringLiteral("FORNECEDOR"), QStringLiteral("ID"), QStringLiteral("NOME"),
                  QStringLiteral("VALOR")});
    // 0.1 + 0.2 kinds of values: a double sum would print 0,30000000000000004 rounding noise
    // and 1.234,50 needs grouping.
    d.addRow({"A", "MALHA SUL", 1, "ITEM 1", QVariant::fromValue(dec("0.10"))});
    d.addRow({"A", "MALHA SUL", 2, "ITEM 2", QVariant::fromValue(dec("0.20"))});
    d.addRow({"A", "TECE NORTE", 3, "ITEM 3", QVariant::fromValue(dec("1234.50"))});
    d.addRow({"B", "TECE NORTE", 4, "ITEM 4", QVariant::fromValue(dec("9999999999999.99"))});
    d.addRow({"B", "TECE NORTE", 5, "ITEM 5", QVariant::fromValue(dec("0.01"))});
    Report r;
    Section &s = r.addSection(&d);
    frame(r, s);
    Group &g = s.addGroup(QStringLiteral("GRUPO"));
    g.header.height = 6;
    g.header.text({0, 0, 30, 5}, QStringLiteral("Grupo :")).bold();
    g.header.field({30, 0, 60, 5}, QStringLiteral("GRUPO"));
    g.footer.height = 6;
    g.footer.text({0, 0, 60, 5}, QStringLiteral("Total do grupo"));
    g.footer.count({60, 0, 20, 5});
    g.footer.sum({150, 0, 40, 5}, QStringLiteral("VALOR"), QStringLiteral("###,###0.00")).align(Align::Right);
    Group &f = s.addGroup(QStringLiteral("FORNECEDOR"));
    f.header.height = 6;
    f.header.field({10, 0, 80, 5}, QStringLiteral("FORNECEDOR"));
    f.footer.height = 6;
    f.footer.text({10, 0, 60, 5}, QStringLiteral(" Total : "));
    f.footer.sum({150, 0, 40, 5}, QStringLiteral("VALOR"), QStringLiteral("###,###0.00")).align(Align::Right);
    f.footer.addChild(4); // spacer
    s.summary.height = 6;
    s.summary.text({0, 0, 60, 5}, QStringLiteral("Total Geral"));
    s.summary.sum({150, 0, 40, 5}, QStringLiteral("VALOR"), QStringLiteral("###,###0.00")).align(Align::Right);

    const RunResult res = r.run();
    QVERIFY(res.ok());
    QCOMPARE(res.document.pageCount(), 1);
    // Skips the title, the date line and the column heading, the first three lines of page 0.
    QStringList body = res.document.pageLines(0).mid(3);
    body.removeLast(); // page footer
    const QStringList expected = {
        "Grupo : A",
        "MALHA SUL",
        "1 ITEM 1 0,10",
        "2 ITEM 2 0,20",
        " Total :  0,30",
        "TECE NORTE",
        "3 ITEM 3 1.234,50",
        " Total :  1.234,50",
        "Total do grupo 3 1.234,80",
        "Grupo : B",
        "TECE NORTE",
        "4 ITEM 4 9.999.999.999.999,99",
        "5 ITEM 5 0,01",
        " Total :  10.000.000.000.000,00",
        "Total do grupo 2 10.000.000.000.000,00",
        "Total Geral 10.000.000.001.234,80",
    };
    // Each group footer follows the inner footer of its last supplier, counts its own rows (3 and
    // 2) and sums them, e.g. 0,30 + 1.234,50 = 1.234,80 for A; the grand total adds both groups.
    QCOMPARE(body, expected);
}

void TestReport::beforePrintHookSetsLabelsAndHides()
{
    // A footer reading its own figure for the closed group (as from a query)
    // and hiding itself for groups of a single row.
    MemoryData d = rowsOf(5);
    d.addField(QStringLiteral("FORN"));
    for (int i = 0; i < 5; ++i)
        d.setValue(i, QStringLiteral("FORN"), i < 4 ? 7 : 9);
    Report r;
    Section &s = r.addSection(&d);
    frame(r, s);
    r.setLabel(QStringLiteral("Label10"), QStringLiteral("Total dos Registros  123,00"));
    Group &g = s.addGroup(QStringLiteral("FORN"));
    g.footer.height = 6;
    g.footer.label({0, 0, 100, 5}, QStringLiteral("TOTAL_FORN"));
    g.footer.text({100, 0, 40, 5}, QStringLiteral("oculto")).named(QStringLiteral("x"));
    QStringList seenKeys;
    // Runs as each FORN group closes: ctx.value still gives that group's FORN, ctx.sum and
    // ctx.count cover only its rows, and setVisible(false) drops the band, here for group 9, which
    // has a single row.
    g.footer.beforePrint = [&](BandContext &ctx) {
        seenKeys.append(ctx.value(QStringLiteral("FORN")).toString());
        ctx.setLabel(QStringLiteral("TOTAL_FORN"),
                     QStringLiteral(" Total : ") + formatFloat(QStringLiteral("###,###0.00"),
                                                                ctx.sum(QStringLiteral("VALOR"))));
        ctx.hideElement(QStringLiteral("x"));
        ctx.setVisible(ctx.count() > 1);
    };
    // Lists VALOR among the section's summed fields; the footer has no sum element of its own, and
    // the hook reads ctx.sum of VALOR.
    s.sumFields << QStringLiteral("VALOR");
    s.summary.height = 6;
    s.summary.label({0, 0, 100, 5}, QStringLiteral("Label10"));

    const RunResult res = r.run();
    QVERIFY(res.ok());
    const QStringList lines = res.document.pageLines(0);
    QCOMPARE(seenKeys, QStringList({"7", "9"}));             // footer sees the closed group's row
    QVERIFY(lines.contains(QStringLiteral(" Total : 1,20"))); // 0,15 + 0,25 + 0,35 + 0,45
    QVERIFY(!lines.join('\n').contains(QLatin1String("oculto")));
    // Only group 7, with four rows, prints its footer, so exactly one "Total :" line appears.
    QCOMPARE(lines.filter(QStringLiteral("Total :")).size(), 1);
    // The report-level label set before run() reaches the summary's label element unchanged.
    QVERIFY(lines.contains(QStringLiteral("Total dos Registros  123,00")));
    QCOMPARE(r.label(QStringLiteral("TOTAL_FORN")), QString()); // the run works on its own copy
}

void TestReport::zeroRowsPrintHeadersAndEmptyBody()
{
    MemoryData d = rowsOf(0);
    Report r;
    Section &s = r.addSection(&d);
    frame(r, s);
    // With no rows no group ever closes, so this footer never prints.
    s.addGroup(QStringLiteral("ID")).footer.text({0, 0, 50, 5}, QStringLiteral("nunca"));
    s.groups[0].footer.height = 5;
    s.summary.height = 6;
    s.summary.text({100, 0, 50, 5}, QStringLiteral("Total :"));
    s.summary.sum({150, 0, 40, 5}, QStringLiteral("VALOR"), QStringLiteral("###,###0.00")).align(Align::Right);

    const RunResult res = r.run();
    QVERIFY(res.ok());
    QCOMPARE(res.document.pageCount(), 1);
    // The body shows the section's empty text, and the summary still prints a zero sum.
    QCOMPARE(res.document.pageLines(0),
             QStringList({"LISTAGEM", "Data/Hora : 13/12/2026 10:30", "Código Nome Valor(R$)",
                          "Nenhum registro encontrado.", "Total : 0,00", kFooter + " Pág. 1 de 1"}));
}

void TestReport::longTextIsClipped_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<QString>("kept");   // "start" or "end"
    QTest::newRow("left") << int(Align::Left) << "start";
    QTest::newRow("center") << int(Align::Center) << "start";
    QTest::newRow("right") << int(Align::Right) << "end";
}

void TestReport::longTextIsClipped()
{
    QFETCH(int, align);
    QFETCH(QString, kept);
    const QString longName = QStringLiteral("TECIDO DE MALHA PENTEADA COM ELASTANO E ACABAMENTO ESPECIAL FIM");
    MemoryData d({QStringLiteral("NOME"), QStringLiteral("NEXT")});
    d.addRow({longName, QStringLiteral("VIZINHO")});
    Report r;
    Section &s = r.addSection(&d);
    s.detail.height = 5;
    s.detail.field({0, 0, 30, 5}, QStringLiteral("NOME")).align(Align(align));
    s.detail.field({30, 0, 30, 5}, QStringLiteral("NEXT"));
    const Document doc = r.run().document;
    const QList<TextRun> &runs = doc.runs(0);
    // Clipping stays inside the 30 mm field, so the neighbour still prints whole, as a separate
    // run.
    QCOMPARE(runs.size(), 2);
    const TextRun &t = runs.at(0);
    QVERIFY(t.text.size() > 5);
    QVERIFY(t.text.size() < longName.size());
    QVERIFY(t.width <= 30.0 + 1e-6);
    // Right alignment keeps the end of the long text; left and center keep its start.
    QVERIFY(kept == "start" ? longName.startsWith(t.text) : longName.endsWith(t.text));
    QCOMPARE(runs.at(1).text, QStringLiteral("VIZINHO"));
    // Runs on the same line are joined with one space in pageLines.
    QCOMPARE(doc.pageLines(0), QStringList({t.text + " VIZINHO"}));
}

void TestReport::wrappedTextGrowsBand()
{
    MemoryData d({QStringLiteral("OBS"), QStringLiteral("ID")});
    d.addRow({QStringLiteral("primeira linha bem comprida que precisa quebrar em varias linhas dentro da coluna"), 1});
    d.addRow({QStringLiteral("curta"), 2});
    Report r;
    Section &s = r.addSection(&d);
    s.detail.height = 5;
    // autoHeight lets the detail band grow past its 5 mm to fit the wrapped lines of OBS, pushing
    // row 2 down.
    s.detail.autoHeight = true;
    s.detail.field({0, 0, 10, 5}, QStringLiteral("ID"));
    s.detail.field({10, 0, 40, 5}, QStringLiteral("OBS")).wrap();
    const Document doc = r.run().document;
    const QStringList lines = doc.pageLines(0);
    // At least three wrapped lines for row 1 plus the single line of row 2.
    QVERIFY(lines.size() >= 4);
    QVERIFY(lines.first().startsWith(QLatin1String("1 primeira")));
    QCOMPARE(lines.last(), QStringLiteral("2 curta"));
    // the words all survive, in order
    QString joined = lines.mid(0, lines.size() - 1).join(' ').mid(2);
    QCOMPARE(joined, d.valueAt(0, QStringLiteral("OBS")).toString());
    for (const TextRun &t : doc.runs(0))
        QVERIFY(t.width <= t.rect.width() + 1e-6);
}

void TestReport::colourFooterListsThreeColumns()
{
    // Dye-house price table: articles, then a footer whose three multi-line
    // columns list every colour of the table.
    MemoryData articles({QStringLiteral("ID_ARTIGO"), QStringLiteral("NOME_ARTIGO")});
    articles.addRow({10, QStringLiteral("MEIA MALHA")});
    articles.addRow({11, QStringLiteral("RIBANA")});
    struct Cor { const char *codigo, *cor, *valor; };
    const QList<Cor> cores = {{"001", "AZUL ROYAL", "12.5"}, {"002", "PRETO", "1234.5"}, {"003", "BRANCO", "9"}};
    Report r;
    r.clock = fixedClock;
    Section &s = r.addSection(&articles);
    s.title.height = 10;
    s.title.text({0, 0, 190, 8}, QStringLiteral("Tabela de Preços")).bold().size(14);
    s.columnHeader.height = 6;
    s.columnHeader.text({0, 0, 20, 5}, QStringLiteral("Código"));
    s.columnHeader.text({20, 0, 60, 5}, QStringLiteral("Artigo"));
    s.detail.height = 5;
    s.detail.field({0, 0, 20, 5}, QStringLiteral("ID_ARTIGO"));
    s.detail.field({20, 0, 60, 5}, QStringLiteral("NOME_ARTIGO"));
    s.summary.height = 12;
    s.summary.autoHeight = true;
    s.summary.text({0, 0, 20, 5}, QStringLiteral("CODIGO")).bold();
    s.summary.text({20, 0, 60, 5}, QStringLiteral("COR")).bold();
    s.summary.text({80, 0, 30, 5}, QStringLiteral("PREÇO")).bold();
    // Labels sit 6 mm under the headings; each holds a newline-separated list printed one entry
    // per line, and autoHeight lets the 12 mm summary grow to fit them.
    s.summary.label({0, 6, 20, 5}, QStringLiteral("CODIGOS"));
    s.summary.label({20, 6, 60, 5}, QStringLiteral("CORES"));
    s.summary.label({80, 6, 30, 5}, QStringLiteral("PRECOS"));
    QStringList c1, c2, c3;
    for (const Cor &c : cores) {
        c1 << c.codigo;
        c2 << c.cor;
        // Each price starts with " R$ ", which gives the double space in the lines below; 12.5
        // formats as 12,50 and 1234.5 as 1.234,50.
        c3 << QStringLiteral(" R$ ") + formatFloat(QStringLiteral("###,###0.00"), dec(c.valor));
    }
    r.setLabel(QStringLiteral("CODIGOS"), c1.join('\n'));
    r.setLabel(QStringLiteral("CORES"), c2.join('\n'));
    r.setLabel(QStringLiteral("PRECOS"), c3.join('\n'));
    const Document doc = r.run().document;
    QCOMPARE(doc.pageLines(0),
             QStringList({"Tabela de Preços", "Código Artigo", "10 MEIA MALHA", "11 RIBANA", "CODIGO COR PREÇO",
                          "001 AZUL ROYAL  R$ 12,50", "002 PRETO  R$ 1.234,50", "003 BRANCO  R$ 9,00"}));
}

void TestReport::listTallerThanPageContinues()
{
    // A colour list of 150 lines in one auto-height footer: nothing lost,
    // nothing printed twice, nothing over the page footer.
    MemoryData d = rowsOf(40);
    Report r;
    Section &s = r.addSection(&d);
    frame(r, s);
    QStringList codes, names;
    for (int i = 1; i <= 150; ++i) {
        codes << QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'));
        names << QStringLiteral("COR %1").arg(i);
    }
    r.setLabel(QStringLiteral("CODIGOS"), codes.join('\n'));
    r.setLabel(QStringLiteral("CORES"), names.join('\n'));
    s.summary.height = 10;
    s.summary.autoHeight = true;
    s.summary.text({0, 0, 20, 5}, QStringLiteral("CODIGO")).bold();
    s.summary.label({0, 6, 20, 5}, QStringLiteral("CODIGOS"));
    s.summary.label({20, 6, 60, 5}, QStringLiteral("CORES"));
    const Document doc = r.run().document;
    // The list keeps going onto later pages instead of being cut off at the band's first page.
    QVERIFY(doc.pageCount() >= 3);
    QStringList listed;
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const QString &l : doc.pageLines(p))
            if (l.startsWith(QLatin1Char('C')) && l.size() > 4 && l.at(1).isDigit())
                listed << l;
        QVERIFY(doc.pageLines(p).last().startsWith(kFooter));
        for (const TextRun &t : doc.runs(p))
            if (t.text != kFooter && !t.text.startsWith(QStringLiteral("Pág.")))
                QVERIFY2(t.rect.bottom() <= 297 - 10 - 8 + 0.01, qPrintable(t.text));
    }
    QCOMPARE(listed.size(), 150);
    QCOMPARE(listed.first(), QStringLiteral("C001 COR 1"));
    QCOMPARE(listed.last(), QStringLiteral("C150 COR 150"));
}

void TestReport::severalSectionsInOneDocument()
{
    // One closing document over four row sets.
    MemoryData a = rowsOf(3), b = rowsOf(0), c = rowsOf(2), e = rowsOf(60);
    Report r;
    r.clock = fixedClock;
    r.pageFooter.height = 6;
    r.pageFooter.pageNumber({0, 0, 50, 5}, QStringLiteral("Pag. %1"));
    const QList<QPair<MemoryData *, QString>> parts = {
        {&a, "Notas de fio"}, {&b, "Custos"}, {&c, "Relação de Faturamentos"}, {&e, "Notas de Quebra"}};
    for (const auto &[data, caption] : parts) {
        Section &s = r.addSection(data);
        s.title.height = 7;
        s.title.text({0, 0, 190, 6}, caption).bold();
        // Empty sections print "-" instead of the default empty text.
        s.emptyText = QStringLiteral("-");
        s.detail.height = 5;
        s.detail.field({0, 0, 20, 5}, QStringLiteral("ID"));
        s.detail.field({20, 0, 60, 5}, QStringLiteral("NOME"));
        s.summary.height = 5;
        s.summary.count({0, 0, 20, 5});
        // Scope::Report keeps the sum running across sections, while count restarts in each: 0,15
        // + 0,25 + 0,35 = 0,75 after the first, still 0,75 after the empty one, and 0,75 + 0,15 +
        // 0,25 = 1,15 after the third.
        s.summary.sum({20, 0, 40, 5}, QStringLiteral("VALOR"), QStringLiteral("#,0.00"), Scope::Report);
    }
    // Only the fourth section starts a new page; the first three share page 1.
    r.sections[3].startNewPage = true;
    const RunResult res = r.run();
    QVERIFY(res.ok());
    QCOMPARE(res.document.pageCount(), 3);
    const QStringList p1 = res.document.pageLines(0);
    QCOMPARE(p1, QStringList({"Notas de fio", "1 ITEM 1", "2 ITEM 2", "3 ITEM 3", "3 0,75", "Custos", "-", "0 0,75",
                              "Relação de Faturamentos", "1 ITEM 1", "2 ITEM 2", "2 1,15", "Pag. 1"}));
    QCOMPARE(res.document.pageLines(1).first(), QStringLiteral("Notas de Quebra"));
    // 1.15 + sum(i*0.1+0.05, i=1..60) = 1.15 + 183 + 3
    QCOMPARE(res.document.pageLines(2).mid(res.document.pageLines(2).size() - 2),
             QStringList({"60 187,15", "Pag. 3"}));
}

void TestReport::perGroupColumnHeaderAndShading()
{
    MemoryData d = rowsOf(4);
    d.addField(QStringLiteral("FORN"));
    for (int i = 0; i < 4; ++i)
        d.setValue(i, QStringLiteral("FORN"), i < 2 ? "X" : "Y");
    Report r;
    Section &s = r.addSection(&d);
    frame(r, s);
    // PerGroup repeats the column heading at the start of each FORN group instead of once per
    // page.
    s.columnHeaderMode = ColumnHeaderMode::PerGroup;
    s.detail.alternateBackground = QColor(230, 230, 230);
    Group &g = s.addGroup(QStringLiteral("FORN"));
    g.footer.height = 6;
    g.footer.background = Qt::lightGray;
    g.footer.field({0, 0, 50, 5}, QStringLiteral("FORN"));
    const Document doc = r.run().document;
    const QStringList lines = doc.pageLines(0);
    QCOMPARE(lines.count(QStringLiteral("Código Nome Valor(R$)")), 2);
    // Searching from index 3 skips the first heading, after the title and date line; the second
    // heading comes right after the footer line "X" of the first group.
    QCOMPARE(lines.indexOf(QStringLiteral("Código Nome Valor(R$)"), 3), lines.indexOf(QStringLiteral("X")) + 1);
    // shaded: rows 2 and 4 (alternate) + two footers
    QCOMPARE(doc.page(0).rects.size(), 4);
}

void TestReport::groupHeaderStaysWithItsFirstRow()
{
    // 51 rows of group A fill page 1 up to 2 mm short of room for group B's
    // header plus its first row: the header must open page 2.
    MemoryData d({QStringLiteral("G"), QStringLiteral("ID")});
    // IDs 1..51 form group A and 52..54 group B.
    for (int i = 0; i < 54; ++i)
        d.addRow({i < 51 ? "A" : "B", i + 1});
    Report r;
    r.pageFooter.height = 8;
    r.pageFooter.text({0, 0, 50, 5}, QStringLiteral("rodapé"));
    Section &s = r.addSection(&d);
    Group &g = s.addGroup(QStringLiteral("G"));
    g.header.height = 6;
    g.header.field({0, 0, 50, 5}, QStringLiteral("G")).bold();
    s.detail.height = 5;
    s.detail.field({10, 0, 50, 5}, QStringLiteral("ID"));
    const Document doc = r.run().document;
    QCOMPARE(doc.pageCount(), 2);
    QCOMPARE(doc.pageLines(0).at(doc.pageLines(0).size() - 2), QStringLiteral("51"));
    QCOMPARE(doc.pageLines(1).mid(0, 2), QStringList({"B", "52"}));
}

void TestReport::graphicsKeepTheirPlace()
{
    MemoryData d({QStringLiteral("EAN")});
    d.addRow({QStringLiteral("7891234567895")});
    d.addRow({QStringLiteral("7890000000001")});
    Report r;
    // Margins are left 15, top 12, right 10, bottom 10 mm, so every position below is its band
    // position offset by (15, 12).
    r.page.margins = QMarginsF(15, 12, 10, 10);
    Section &s = r.addSection(&d);
    s.title.height = 20;
    s.title.box({0, 0, 185, 18}, 0.3, QColor(240, 240, 240));
    s.title.line({0, 19}, {185, 19}, 0.5);
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::red);
    s.title.image({2, 2, 16, 16}, logo);
    s.detail.height = 12;
    QStringList rendered;
    // The renderer receives each row's code and the element's size in mm and returns an image at 4
    // pixels per mm; the engine places it in the element's rectangle.
    s.detail.barCode({0, 1, 40, 10}, QStringLiteral("EAN"), [&](const QString &code, QSizeF size) {
        rendered << code;
        QImage img(int(size.width() * 4), int(size.height() * 4), QImage::Format_Mono);
        img.fill(1);
        return img;
    });
    s.summary.height = 12;
    s.summary.barCode({0, 0, 40, 10}, QStringLiteral("EAN"));  // no renderer: framed text
    const Document doc = r.run().document;
    const Page &pg = doc.page(0);
    QCOMPARE(rendered, QStringList({"7891234567895", "7890000000001"}));
    QCOMPARE(pg.rects.first().rect, QRectF(15, 12, 185, 18));
    QCOMPARE(QColor::fromRgba(pg.rects.first().fill), QColor(240, 240, 240));
    // Title line at y 19 becomes y 12 + 19 = 31, running from x 15 to 15 + 185 = 200.
    QCOMPARE(pg.lines.first().line, QLineF(15, 31, 200, 31));
    // The title logo plus one barcode image per detail row.
    QCOMPARE(pg.images.size(), 3);
    QCOMPARE(pg.images.at(0).rect, QRectF(17, 14, 16, 16));
    // Second row's barcode: top margin 12 + title 20 + first detail band 12 + element offset 1 =
    // 45 mm.
    QCOMPARE(pg.images.at(2).rect, QRectF(15, 12 + 20 + 12 + 1, 40, 10));
    // summary: last row's code, framed
    QCOMPARE(doc.pageLines(0).last(), QStringLiteral("7890000000001"));
    // The summary starts after two 12 mm detail bands: 12 + 20 + 24 = 56 mm.
    QCOMPARE(pg.rects.last().rect, QRectF(15, 12 + 20 + 24, 40, 10));
    QVERIFY(!doc.renderPage(0, 50).isNull());
}

void TestReport::tenThousandRows()
{
    MemoryData d = rowsOf(10000);
    Report r;
    Section &s = r.addSection(&d);
    frame(r, s);
    s.summary.height = 6;
    s.summary.count({0, 0, 40, 5});
    s.summary.sum({150, 0, 40, 5}, QStringLiteral("VALOR"), QStringLiteral("###,###0.00")).align(Align::Right);
    int calls = 0, lastDone = -1;
    r.progress = [&](int done, int total) {
        ++calls;
        lastDone = done;
        // Returning true lets the run go on; if total were not the row count the run would stop
        // and res.ok() would fail.
        return total == 10000;
    };
    const RunResult res = r.run();
    QVERIFY(res.ok());
    const Document &doc = res.document;
    // 297 mm less 20 mm of margins, the 8 mm page footer and the 6 mm column heading leaves 263
    // mm, room for 52 rows of 5 mm; 10000 / 52 gives 192 pages, with up to 2 more for the title
    // and the summary.
    const int perPage = int((297 - 20 - 8 - 6) / 5);
    QVERIFY(doc.pageCount() >= 10000 / perPage);
    QVERIFY(doc.pageCount() <= 10000 / perPage + 2);
    const QStringList rows = detailLines(doc);
    QCOMPARE(rows.size(), 10000);
    QCOMPARE(rows.at(4999), QStringLiteral("5000 ITEM 5000 500,05"));
    const QStringList last = doc.pageLines(doc.pageCount() - 1);
    // sum(i*0.1) = 5,000,500 ; + 10000*0.05 = 500
    QCOMPARE(last.at(last.size() - 2), QStringLiteral("10000 5.001.000,00"));
    QCOMPARE(last.last(), kFooter + QStringLiteral(" Pág. %1 de %1").arg(doc.pageCount()));
    // At least 10000 / 256 = 39 progress calls, and the last one reports all 10000 rows done.
    QVERIFY(calls >= 10000 / 256);
    QCOMPARE(lastDone, 10000);
}

void TestReport::progressCanCancel()
{
    MemoryData d = rowsOf(5000);
    Report r;
    Section &s = r.addSection(&d);
    frame(r, s);
    s.summary.height = 5;
    s.summary.text({0, 0, 40, 5}, QStringLiteral("FIM"));
    QProgressDialog progress;
    // Wraps the dialog's hook: once 1000 rows are done the dialog is cancelled, the hook then
    // returns false, and the run stops with cancelled set.
    r.progress = [&, hook = progressHook(&progress)](int done, int total) {
        if (done >= 1000)
            progress.cancel();
        return hook(done, total);
    };
    const RunResult res = r.run();
    // progressHook set the dialog's maximum from the total of 5000 rows.
    QCOMPARE(progress.maximum(), 5000);
    QVERIFY(res.cancelled);
    QVERIFY(!res.ok());
    const QStringList rows = detailLines(res.document);
    // At least the 1000 rows done before the cancel, with room for rows laid out before the next
    // progress call; the summary never prints.
    QVERIFY(rows.size() >= 1000 && rows.size() < 1300);
    QVERIFY(!res.document.text().contains(QLatin1String("FIM")));
    // the page cut short still gets its footer
    QVERIFY(res.document.pageLines(res.document.pageCount() - 1).last().startsWith(kFooter));
}

void TestReport::pdfHasEveryPage()
{
    MemoryData d = rowsOf(150);
    Report r;
    r.title = QStringLiteral("Listagem");
    Section &s = r.addSection(&d);
    frame(r, s);
    // Changed after frame; the run then lays out A4 landscape, 297 x 210 mm.
    r.page.orientation = QPageLayout::Landscape;
    QImage logo(20, 10, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    s.title.image({0, 0, 20, 10}, logo);
    s.title.box({0, 0, 190, 13}, 0.3);
    const Document doc = r.run().document;
    QCOMPARE(doc.paperSize(), QSizeF(297, 210));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("listagem.pdf"));
    // writePdf returns an empty string on success, and the file must begin with the PDF header.
    QCOMPARE(doc.writePdf(path), QString());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.size() > 1000);
    QCOMPARE(f.read(5), QByteArray("%PDF-"));

    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    // pdfinfo and pdftotext are optional here; when present they confirm the page count, the
    // landscape size of 842 x 595 points, and page 1 text including its accented letters.
    if (!pdfinfo.isEmpty()) {
        QProcess p;
        p.start(pdfinfo, {path});
        QVERIFY(p.waitForFinished());
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(doc.pageCount()))),
                 qPrintable(out));
        QVERIFY(out.contains(QLatin1String("landscape")) || out.contains(QLatin1String("842 x 595")));
    }
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (!pdftotext.isEmpty()) {
        QProcess p;
        p.start(pdftotext, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                            path, QStringLiteral("-")});
        QVERIFY(p.waitForFinished());
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(out.contains(QLatin1String("LISTAGEM")), qPrintable(out));
        QVERIFY(out.contains(QLatin1String("ITEM 1")));
        QVERIFY(out.contains(QStringLiteral("Produção Têxtil")));
    }
    // A folder that does not exist makes writePdf return an error text instead of an empty string.
    QVERIFY(!doc.writePdf(dir.filePath(QStringLiteral("no/such/dir/x.pdf"))).isEmpty());
}

void TestReport::previewNavigatesAndSaves()
{
    MemoryData d = rowsOf(130);
    Report r;
    Section &s = r.addSection(&d);
    frame(r, s);
    const Document doc = r.run().document;
    QVERIFY(doc.pageCount() >= 3);
    PreviewDialog dlg(doc);
    QCOMPARE(dlg.currentPage(), 0);
    QCOMPARE(dlg.pageIndicator(), QStringLiteral("Página 1 de %1").arg(doc.pageCount()));
    // Prior on the first page and next on the last page leave the page unchanged, and the matching
    // buttons are disabled at either end.
    dlg.priorPage();
    QCOMPARE(dlg.currentPage(), 0);
    dlg.nextPage();
    QCOMPARE(dlg.currentPage(), 1);
    dlg.lastPage();
    QCOMPARE(dlg.currentPage(), doc.pageCount() - 1);
    dlg.nextPage();
    QCOMPARE(dlg.currentPage(), doc.pageCount() - 1);
    QVERIFY(!dlg.findChild<QPushButton *>(QStringLiteral("btnNext"))->isEnabled());
    dlg.firstPage();
    QVERIFY(!dlg.findChild<QPushButton *>(QStringLiteral("btnPrior"))->isEnabled());

    const QSize at100 = dlg.pageImageSize();
    dlg.setZoom(2.0);
    QCOMPARE(dlg.zoom(), 2.0);
    // At zoom 2 the page image is twice as wide as at the first zoom, within 2 pixels of rounding.
    QVERIFY(qAbs(dlg.pageImageSize().width() - 2 * at100.width()) <= 2);

    QTemporaryDir dir;
    // Replaces the save dialog with a fixed path, so clicking btnPdf saves with no user input.
    dlg.setPdfPathChooser([&](QWidget *) { return dir.filePath(QStringLiteral("p.pdf")); });
    dlg.findChild<QPushButton *>(QStringLiteral("btnPdf"))->click();
    QVERIFY(QFile(dir.filePath(QStringLiteral("p.pdf"))).size() > 0);
    QVERIFY(dlg.statusText().startsWith(QLatin1String("Arquivo gravado")));
    const QString err = dlg.savePdf(dir.filePath(QStringLiteral("none/p.pdf")));
    QVERIFY(!err.isEmpty());
    // A failed save returns its error and shows the same text in the status.
    QCOMPARE(dlg.statusText(), err);
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"

void TestReport::layoutFamilyIsResolvedExplicitly()
{
    // The layouts' Arial is painted with the metric-compatible family the
    // program loads itself (setup.sh installs it), whatever the machine
    // would substitute.
    QVERIFY2(metricFontsLoaded(), qPrintable(fontFolders().join(", ")));
    // Arial is matched without regard to case, and a family with no mapping comes back unchanged.
    QCOMPARE(resolvedFamily(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    QCOMPARE(resolvedFamily(QStringLiteral("arial")), QStringLiteral("Liberation Sans"));
    QCOMPARE(resolvedFamily(QStringLiteral("Some Other Family")), QStringLiteral("Some Other Family"));
    FontSpec bold;
    bold.bold = true;
    // Both the default and the bold FontSpec end up in the mapped family, as QFontInfo reports it.
    QCOMPARE(QFontInfo(FontSpec().toQFont()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(QFontInfo(bold.toQFont()).family(), QStringLiteral("Liberation Sans"));
}

void TestReport::numbersAreNeverCut()
{
    const QString amount = QStringLiteral("1.234.567.890.123.456.789.012,34");
    MemoryData d({QStringLiteral("V")});
    d.addRow({amount});
    // Lays out one 5 mm detail row with the amount right-aligned in a box width mm wide, as a
    // field or as fixed text, and returns the first text run with that run's font.
    auto runOf = [&](double width, Element::Kind kind) {
        Report r;
        Section &s = r.addSection(&d);
        s.detail.height = 5;
        if (kind == Element::Kind::Field)
            s.detail.field({0, 0, width, 5}, QStringLiteral("V")).align(Align::Right);
        else
            s.detail.text({0, 0, width, 5}, amount).align(Align::Right);
        const Document doc = r.run().document;
        return std::make_pair(doc.runs(0).at(0), doc.font(doc.runs(0).at(0).font));
    };
    for (Element::Kind kind : {Element::Kind::Field, Element::Kind::Text}) {
        // Room for it in a smaller size: the whole number, set smaller.
        const auto [shrunk, font] = runOf(45, kind);
        QCOMPARE(shrunk.text, amount);
        QVERIFY(font.pointSize < 9.0);
        QVERIFY(shrunk.width <= 45 + 1e-6);
        // No room at all: overflow marks, never a believable tail.
        const auto [marked, f2] = runOf(12, kind);
        // At 12 mm the run holds only '#' characters, so no partial number can be mistaken for the
        // value.
        QVERIFY2(!marked.text.isEmpty() && marked.text.count(QLatin1Char('#')) == marked.text.size(),
                 qPrintable(marked.text));
        QVERIFY(marked.width <= 12 + 1e-6);
        Q_UNUSED(f2);
    }
}

void TestReport::pdfRightAlignedTextEndsAtItsColumn()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils, installed by setup.sh) is missing");
    MemoryData d = rowsOf(3);
    Report r;
    Section &s = r.addSection(&d);
    frame(r, s);
    const Document doc = r.run().document;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alinhado.pdf"));
    QCOMPARE(doc.writePdf(path), QString());
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QVERIFY(p.waitForFinished());
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // The value column ends 10 mm (margin) + 190 mm from the left edge.
    const double columnEnd = 200.0 * 72.0 / 25.4;
    // Matches pdftotext -bbox word entries for the three values of rowsOf(3) and the Valor(R$)
    // heading, capturing each word's right edge.
    static const QRegularExpression word(QStringLiteral("xMax=\"([0-9.]+)\"[^>]*>(0,15|0,25|0,35|Valor\\(R\\$\\))<"));
    int seen = 0;
    for (auto it = word.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        const double xMax = m.captured(1).toDouble();
        QVERIFY2(qAbs(xMax - columnEnd) < 0.3, qPrintable(QStringLiteral("%1 ends at %2 pt, column at %3 pt")
                                                              .arg(m.captured(2)).arg(xMax).arg(columnEnd)));
        ++seen;
    }
    // All four words must be found, so a missed match cannot skip the alignment check.
    QCOMPARE(seen, 4);
}
