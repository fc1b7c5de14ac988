#pragma once

// The intermediate document every report output paints from: pages of
// positioned text runs, lines, rectangles and images, all in millimetres
// from the top-left corner of the paper. The preview, the printer and the
// PDF writer all draw the same Document, and tests read it back as text.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;
class QPrinter;

namespace tramel::report {

enum class Align { Left, Center, Right };

// The resolution text is measured at when a report is laid out; the PDF is
// written at the same one, so text ends where its measured width says.
inline constexpr int kLayoutDpi = 1200;

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double pointSize = 9.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    QFont toQFont() const;
    bool operator==(const FontSpec &) const = default;
};

// One line of text already clipped to its box. `rect` is the box the run
// was laid out in (one line high); `width` is the measured width of `text`
// in mm, so painters place it without measuring again.
struct TextRun {
    QRectF rect;
    QString text;
    int font = 0;               // index into Document::font()
    Align align = Align::Left;
    QRgb color = 0xff000000;
    double width = 0;
};

struct LineItem {
    QLineF line;
    double penWidth = 0.2;      // mm
    QRgb color = 0xff000000;
};

struct RectItem {
    QRectF rect;
    double penWidth = 0.2;      // mm; 0 = no frame
    QRgb penColor = 0xff000000;
    QRgb fill = 0;              // alpha 0 = no fill
};

struct ImageItem {
    QRectF rect;
    QImage image;
};

// Painting order on a page: rectangles (backgrounds, frames), images,
// lines, text.
struct Page {
    QList<RectItem> rects;
    QList<ImageItem> images;
    QList<LineItem> lines;
    QList<TextRun> texts;
};

class Document {
public:
    Document() = default;
    Document(QPageLayout::Orientation orientation, QSizeF paperMm);

    QPageLayout::Orientation orientation() const { return m_orientation; }
    QSizeF paperSize() const { return m_paper; }   // mm, as oriented
    void setTitle(const QString &t) { m_title = t; }
    QString title() const { return m_title; }

    int pageCount() const { return int(m_pages.size()); }
    const Page &page(int i) const { return m_pages.at(i); }
    const QList<TextRun> &runs(int i) const { return m_pages.at(i).texts; }
    const FontSpec &font(int index) const { return m_fonts.at(index); }

    // The page as lines top to bottom; runs whose tops lie within half a
    // millimetre form one line, joined left to right with a single blank.
    QStringList pageLines(int i) const;
    QString pageText(int i) const;      // pageLines joined with '\n'
    QString text() const;               // every page, separated by "\f\n"

    // Painting. `dotsPerMm` converts millimetres to device units; fonts are
    // in points of the device, so no painter scaling is involved.
    void paintPage(QPainter &p, int page, double dotsPerMm,
                   QPointF originDots = {}) const;
    QImage renderPage(int page, double dpi) const;

    // Outputs. Each returns an empty string on success, else the error.
    QString writePdf(const QString &path, int resolution = kLayoutDpi) const;
    QString print(QPrinter &printer) const;   // honours the printer's page range

    // Building (used by the report engine).
    int addFont(const FontSpec &f);
    Page &addPage();
    Page &lastPage() { return m_pages.last(); }
    Page &pageRef(int i) { return m_pages[i]; }

private:
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QSizeF m_paper{210, 297};
    QString m_title;
    QList<FontSpec> m_fonts;
    QList<Page> m_pages;
};

} // namespace tramel::report
