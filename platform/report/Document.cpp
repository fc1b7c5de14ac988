/*
 * Builds and outputs the report's page model: the engine registers fonts with addFont and appends
 * pages, and every output (image, PDF, printer) goes through paintPage, which scales millimetres
 * by a dots-per-millimetre factor and paints rectangles, images, lines and then text. Painting
 * never measures a run: it uses the width stored at layout time and takes only each font's ascent
 * from the device, to turn a run's top into a baseline. pageLines and text rebuild plain text from
 * run positions alone.
 */
#include "Document.h"

#include "platform/report/Fonts.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>

namespace tramel::report {

QFont FontSpec::toQFont() const
{
    QFont f;
    // The family is resolved explicitly (never left to the machine's
    // substitution), and unhinted so advances scale with the resolution:
    // what was measured at layout time is what any device paints.
    f.setFamilies({resolvedFamily(family)});
    f.setHintingPreference(QFont::PreferNoHinting);
    // Cells are measured by summing character advances; pairs such as "Va"
    // must not be drawn closer than measured, or right-aligned text ends
    // short of its column.
    f.setKerning(false);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

Document::Document(QPageLayout::Orientation orientation, QSizeF paperMm)
    : m_orientation(orientation), m_paper(paperMm)
{
}

int Document::addFont(const FontSpec &f)
{
    // Equal specs share one index, so a font used by many elements is stored once; the returned
    // index is what TextRun::font refers to.
    const int i = int(m_fonts.indexOf(f));
    if (i >= 0)
        return i;
    m_fonts.append(f);
    return int(m_fonts.size()) - 1;
}

Page &Document::addPage()
{
    m_pages.append(Page{});
    return m_pages.last();
}

QStringList Document::pageLines(int i) const
{
    // Empty runs are left out so they neither start a line nor add a blank.
    QList<const TextRun *> runs;
    for (const TextRun &r : m_pages.at(i).texts)
        if (!r.text.isEmpty())
            runs.append(&r);
    std::stable_sort(runs.begin(), runs.end(), [](const TextRun *a, const TextRun *b) {
        return a->rect.top() < b->rect.top();
    });
    QStringList lines;
    qsizetype start = 0;
    while (start < runs.size()) {
        const double top = runs[start]->rect.top();
        qsizetype end = start;
        // Each run is compared with the line's first top, not with the previous run: tops 10.0,
        // 10.3 and 10.6 give two lines, since 10.6 - 10.0 exceeds 0.5.
        while (end < runs.size() && runs[end]->rect.top() - top <= 0.5)
            ++end;
        QList<const TextRun *> line(runs.begin() + start, runs.begin() + end);
        std::stable_sort(line.begin(), line.end(), [](const TextRun *a, const TextRun *b) {
            return a->rect.left() < b->rect.left();
        });
        QStringList parts;
        for (const TextRun *r : line)
            parts.append(r->text);
        lines.append(parts.join(QLatin1Char(' ')));
        start = end;
    }
    return lines;
}

QString Document::pageText(int i) const
{
    return pageLines(i).join(QLatin1Char('\n'));
}

QString Document::text() const
{
    QStringList pages;
    for (int i = 0; i < pageCount(); ++i)
        pages.append(pageText(i));
    // The form feed marks the page break and the newline keeps the next page's first line on a
    // line of its own.
    return pages.join(QStringLiteral("\f\n"));
}

void Document::paintPage(QPainter &p, int pageIndex, double dpm, QPointF o) const
{
    const Page &pg = m_pages.at(pageIndex);
    // Maps a millimetre rectangle to device units: at 1200 dpi (about 47.24 dots per mm) a box 10
    // mm wide becomes about 472 units wide, shifted by the origin.
    auto R = [&](const QRectF &r) {
        return QRectF(o.x() + r.left() * dpm, o.y() + r.top() * dpm, r.width() * dpm, r.height() * dpm);
    };
    p.save();
    for (const RectItem &r : pg.rects) {
        if (qAlpha(r.fill))
            p.fillRect(R(r.rect), QColor::fromRgba(r.fill));
        if (r.penWidth > 0) {
            p.setPen(QPen(QColor::fromRgba(r.penColor), r.penWidth * dpm));
            p.setBrush(Qt::NoBrush);
            p.drawRect(R(r.rect));
        }
    }
    for (const ImageItem &im : pg.images)
        p.drawImage(R(im.rect), im.image);
    for (const LineItem &l : pg.lines) {
        p.setPen(QPen(QColor::fromRgba(l.color), l.penWidth * dpm));
        p.drawLine(QPointF(o.x() + l.line.x1() * dpm, o.y() + l.line.y1() * dpm),
                   QPointF(o.x() + l.line.x2() * dpm, o.y() + l.line.y2() * dpm));
    }

    // Fonts and their ascent on this device, built once per page.
    QList<QFont> fonts;
    QList<double> ascents;
    for (const FontSpec &f : m_fonts) {
        QFont qf = f.toQFont();
        fonts.append(qf);
        ascents.append(QFontMetricsF(qf, p.device()).ascent());
    }
    // Font -1 forces setFont on the first run; penSet forces setPen on the first run even when its
    // colour equals the initial 0, because rectangles and lines have left another pen on the
    // painter.
    int curFont = -1;
    QRgb curColor = 0;
    bool penSet = false;
    for (const TextRun &t : pg.texts) {
        if (t.text.isEmpty())
            continue;
        if (t.font != curFont) {
            p.setFont(fonts.at(t.font));
            curFont = t.font;
        }
        if (!penSet || t.color != curColor) {
            p.setPen(QColor::fromRgba(t.color));
            curColor = t.color;
            penSet = true;
        }
        double x = t.rect.left();
        // Alignment uses the layout-time width: a right-aligned run 12 mm wide in a box ending at
        // 100 mm starts at 88 mm.
        if (t.align == Align::Right)
            x = t.rect.right() - t.width;
        else if (t.align == Align::Center)
            x = t.rect.left() + (t.rect.width() - t.width) / 2;
        // The run's top plus the font's ascent on this device is the baseline drawText expects.
        p.drawText(QPointF(o.x() + x * dpm, o.y() + t.rect.top() * dpm + ascents.at(t.font)), t.text);
    }
    p.restore();
}

QImage Document::renderPage(int pageIndex, double dpi) const
{
    const double dpm = dpi / 25.4;
    // Pixel size rounds to nearest and is at least 1: an A4 width of 210 mm at 96 dpi is 210 ×
    // 3.78 = 793.7, so 794 px.
    QImage img(qMax(1, int(m_paper.width() * dpm + 0.5)), qMax(1, int(m_paper.height() * dpm + 0.5)),
               QImage::Format_RGB32);
    img.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    img.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintPage(p, pageIndex, dpm);
    return img;
}

static QPageLayout layoutFor(QPageLayout::Orientation o, QSizeF paper)
{
    // QPageSize wants the portrait size; the orientation turns it.
    const QSizeF portrait = o == QPageLayout::Landscape ? paper.transposed() : paper;
    // Zero margins put the painter's origin at the paper's top-left corner, where the document's
    // coordinates start.
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), o, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

QString Document::writePdf(const QString &path, int resolution) const
{
    {
        // The probe reports an uncreatable file with the system's error text, which the later
        // failure message lacks; its scope closes it before QPdfWriter opens the same path.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            return QStringLiteral("Não foi possível criar o arquivo %1: %2")
                .arg(QFileInfo(path).fileName(), probe.errorString());
    }
    QPdfWriter writer(path);
    writer.setResolution(resolution);
    writer.setPageLayout(layoutFor(m_orientation, m_paper));
    writer.setTitle(m_title);
    writer.setCreator(QStringLiteral("Tramel - Gerenciador de Produção Têxtil"));
    QPainter p;
    if (!p.begin(&writer))
        return QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QFileInfo(path).fileName());
    const double dpm = writer.resolution() / 25.4;
    // A document with no pages still yields a PDF of one blank page.
    const int n = qMax(1, pageCount());
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            writer.newPage();
        if (i < pageCount())
            paintPage(p, i, dpm);
    }
    if (!p.end())
        return QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QFileInfo(path).fileName());
    return {};
}

QString Document::print(QPrinter &printer) const
{
    // Full-page mode puts the origin at the paper's corner rather than the printable area, as the
    // zero margins of layoutFor assume.
    printer.setFullPage(true);
    printer.setPageLayout(layoutFor(m_orientation, m_paper));
    if (!m_title.isEmpty())
        printer.setDocName(m_title);
    int from = 1, to = pageCount();
    // Printer pages count from 1; a range ending at 0 runs to the last page and the end is clamped
    // to pageCount, so from 2 to 9 on a 5-page document prints pages 2 to 5.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qMax(1, printer.fromPage());
        to = qMin(pageCount(), printer.toPage() > 0 ? printer.toPage() : pageCount());
    }
    // An empty document gives from 1 and to 0 and so reports an empty range.
    if (from > to)
        return QStringLiteral("Nenhuma página no intervalo escolhido.");
    QPainter p;
    if (!p.begin(&printer))
        return QStringLiteral("Não foi possível iniciar a impressão.");
    const double dpm = printer.resolution() / 25.4;
    for (int i = from; i <= to; ++i) {
        if (i > from)
            printer.newPage();
        paintPage(p, i - 1, dpm);
    }
    p.end();
    return {};
}

} // namespace tramel::report
