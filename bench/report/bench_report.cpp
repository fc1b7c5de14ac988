// 50,000 rows to PDF through the report engine, against painting the same
// text straight onto a QPdfWriter with QPainter. Prints both times and the
// ratio (engine / direct).

#include "platform/core/Decimal.h"
#include "platform/core/Format.h"
#include "platform/report/Report.h"
#include "bench/report/MotorPdf.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

using namespace tramel;
using namespace tramel::report;

namespace {

// Row count; BENCH_ROWS overrides the default of 50,000.
const int kRows = qEnvironmentVariableIsSet("BENCH_ROWS") ? qEnvironmentVariableIntValue("BENCH_ROWS") : 50000;
// Mask, footer and columns are taken from MotorPdf.h, so the direct side prints the same content
// as the engine.
const QString kMoney = tramel::bench::kMoneyMotor;
const QString kFooter = tramel::bench::kFooterMotor;
using Col = tramel::bench::ColunaMotor;
const auto &kCols = tramel::bench::kColunasMotor;

MemoryData makeRows() { return tramel::bench::linhasMotor(kRows); }

// Returns the engine's layout + PDF time and fills *pages.
double viaEngine(MemoryData &d, const QString &path, int *pages)
{
    // The callback runs after motorParaPdf has taken both timings, so the replay is never part of
    // the returned total. With BENCH_REPLAY set it overwrites the same PDF path.
    const tramel::bench::TempoMotor tm = tramel::bench::motorParaPdf(d, path, [&](const Document &doc) {
        if (!qEnvironmentVariableIsSet("BENCH_REPLAY"))
            return;
        // The same runs painted by a bare loop: what paintPage costs on top.
        QElapsedTimer t2;
        t2.start();
        QPdfWriter w(path);
        w.setResolution(300);
        w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                    QPageLayout::Millimeter));
        QPainter p(&w);
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(9);
        p.setFont(font);
        // Dots per millimetre at 300 dpi, about 11.81; millimetre positions are multiplied by it.
        const double dpm = 300 / 25.4;
        // drawText places text by its baseline, so the ascent is added to each top edge.
        const double ascent = QFontMetricsF(font, &w).ascent();
        for (int i = 0; i < doc.pageCount(); ++i) {
            // The writer starts with one page open, so a new page is added only before the second
            // and later pages.
            if (i)
                w.newPage();
            for (const TextRun &t : doc.runs(i))
                p.drawText(QPointF(t.rect.left() * dpm, t.rect.top() * dpm + ascent), t.text);
        }
        p.end();
        std::printf("  replay pdf %.0f ms\n", t2.nsecsElapsed() / 1e6);
    });
    *pages = tm.pages;
    std::printf("  engine: layout %.0f ms, pdf %.0f ms\n", tm.layoutMs, tm.pdfMs);
    return tm.total();
}

// What a hand-written report would do: format each cell, right-align the
// numbers, break pages, write the footer.
double direct(MemoryData &d, const QString &path, int *pages)
{
    // The timer also covers creating the writer, as the engine's PDF time does.
    QElapsedTimer t;
    t.start();
    QPdfWriter w(path);
    w.setResolution(300);
    w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                QPageLayout::Millimeter));
    QPainter p(&w);
    const double dpm = 300 / 25.4;
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    QFont bold = font;
    bold.setBold(true);
    const double ascent = QFontMetricsF(font, &w).ascent();
    const QFontMetricsF fm(font, &w);
    int page = 1;
    // y is in millimetres from the page top, starting at 10 mm; x adds a 10 mm left offset.
    double y = 10;
    auto header = [&] {
        p.setFont(bold);
        for (const Col &c : kCols)
            p.drawText(QPointF((10 + c.x) * dpm, y * dpm + ascent), QString::fromLatin1(c.field));
        y += 6;
        p.setFont(font);
    };
    auto footer = [&] {
        // The footer sits at 297 - 18 + 2 = 281 mm: the A4 height less 18 mm, then 2 mm down.
        p.drawText(QPointF(10 * dpm, (297 - 18 + 2) * dpm + ascent), kFooter);
        const QString n = QStringLiteral("Pág. %1").arg(page);
        // The page number ends at 200 mm; its width in device units is subtracted.
        p.drawText(QPointF(200 * dpm - fm.horizontalAdvance(n), (297 - 18 + 2) * dpm + ascent), n);
    };
    header();
    for (int r = 0; r < d.rowCount(); ++r) {
        // A page break happens when the next 5 mm row would pass 279 mm. Rows start at y = 16
        // after the header, and the last row fits at 271 mm, so each page holds 52 rows.
        if (y + 5 > 297 - 18) {
            footer();
            w.newPage();
            ++page;
            y = 10;
            header();
        }
        // displayText reads the current row, so moveTo must come first.
        d.moveTo(r);
        for (const Col &c : kCols) {
            const QString txt = d.displayText(QString::fromLatin1(c.field), c.right ? kMoney : QString());
            double x = 10 + c.x;
            // A right-aligned cell starts at its right edge less the text width, converted to
            // millimetres by dividing by dpm.
            if (c.right)
                x = (10 + c.x + c.w) - fm.horizontalAdvance(txt) / dpm;
            p.drawText(QPointF(x * dpm, y * dpm + ascent), txt);
        }
        y += 5;
    }
    footer();
    p.end();
    *pages = page;
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    MemoryData d = makeRows();
    double bestE = 1e18, bestD = 1e18;
    int pagesE = 0, pagesD = 0;
    // "engine" or "direct" as the first argument runs only that side once
    // (for profiling).
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // Three rounds alternate direct and engine, keeping the best of each. The "engine" or "direct"
    // argument runs one round of that side only, and the other side keeps 1e18 and 0 pages.
    for (int i = 0; i < (only.isEmpty() ? 3 : 1); ++i) {
        if (only != QLatin1String("engine"))
            bestD = qMin(bestD, direct(d, dir.filePath(QStringLiteral("direct.pdf")), &pagesD));
        if (only != QLatin1String("direct"))
            bestE = qMin(bestE, viaEngine(d, dir.filePath(QStringLiteral("engine.pdf")), &pagesE));
    }
    std::printf("rows %d  pages engine %d / direct %d\n", kRows, pagesE, pagesD);
    std::printf("engine %.0f ms  direct %.0f ms  ratio %.2f (goal <= 1.30)\n", bestE, bestD, bestE / bestD);
    // Sizes of the last files written; with BENCH_REPLAY set, engine.pdf holds the replay output.
    std::printf("pdf sizes: engine %lld bytes, direct %lld bytes\n",
                QFileInfo(dir.filePath(QStringLiteral("engine.pdf"))).size(),
                QFileInfo(dir.filePath(QStringLiteral("direct.pdf"))).size());
    return 0;
}
