#pragma once

// Banded report engine.
//
// A report is a layout built in code and run over one or more row sets:
//
//   MemoryData rows({"ID_ARTIGO", "NOME_ARTIGO", "VL_ARTIGO"});   // or any ReportData
//   Report r;
//   r.page = PageSetup::a4(QPageLayout::Portrait, 10);        // margins in mm
//   r.pageFooter.height = 8;
//   r.pageFooter.text({0, 2, 100, 5}, "Tramel - Gerenciador de Produção Têxtil");
//   r.pageFooter.pageNumber({150, 2, 40, 5}, "Pág. %1 de %2").align(Align::Right);
//   Section &s = r.addSection(&rows);
//   s.title.height = 20;
//   s.title.text({0, 0, 190, 8}, "TABELA PREÇO-MALHARIA").bold().size(14).align(Align::Center);
//   s.title.printDateTime({150, 10, 40, 5}, "dd/MM/yyyy hh:mm");
//   s.columnHeader.height = 6;
//   s.columnHeader.text({0, 0, 20, 5}, "Código").bold();
//   s.detail.height = 5;
//   s.detail.field({0, 0, 20, 5}, "ID_ARTIGO");
//   s.detail.field({170, 0, 20, 5}, "VL_ARTIGO", "###,###0.000").align(Align::Right);
//   s.summary.height = 6;
//   s.summary.sum({170, 0, 20, 5}, "VL_ARTIGO", "###,###0.000").align(Align::Right);
//   RunResult res = r.run();            // res.document: the pages
//   res.document.pageText(0);           // what page 1 says, line by line
//   res.document.writePdf(path);        // or PreviewDialog / Document::print
//
// Geometry: every position and size is in millimetres. Element rectangles
// are relative to their band's top-left corner, whose x is the left margin.
//
// Bands, in print order:
//   Report::pageHeader   top of every page (printOnFirstPage can drop it on page 1)
//   Section::title       once, where the section starts (the report title is
//                        the first section's title)
//   Section::columnHeader per ColumnHeaderMode: top of every page the section
//                        covers (EveryPage), once after the title (Once), or
//                        after each header of group `columnHeaderGroup` (PerGroup)
//   Group::header        when the group's key changes (groups nest: groups[0]
//                        is the outermost); kept on the page of its first row
//   Section::detail      once per row; alternateBackground shades odd rows
//   Group::footer        when the group closes (row values are those of the
//                        group's last row; sums cover the group)
//   Section::summary     once, at the end of the section (sums cover the section)
//   Report::pageFooter   bottom of every page, the last one included
// Every band may have children (Band::addChild), printed right after it:
// spacer bands, second lines. A band with no elements and height 0 is off.
// A band that does not fit in the rest of the page moves to a new page (page
// footer, new page, page header and, with EveryPage, the column header).
// A section with no rows prints its title, column header, `emptyText` and
// summary (zero sums).
//
// Elements (returned by reference for chaining: .bold(), .size(), .align(),
// .wrap(), .named(), .color()):
//   text        static text
//   field       a field of the current row through ReportData::displayText
//   label       text set by the caller (Report::setLabel) or a hook at run time
//   computed    a callback given the BandContext (e.g. " R$ " + price)
//   sum / count exact Decimal sum of a field / row count over a Scope;
//               formatted with tramel::formatFloat
//   pageNumber  "%1" the page number, "%2" the page count (filled after the
//               whole document is laid out)
//   printDateTime the report clock's time, QDateTime::toString format
//   line, box   lines and frames (box may be filled); image; barCode (a
//               renderer callback turns the field's text into an image)
// Text is one line per '\n'; wrap() also breaks long lines at blanks. Each
// line is clipped to the element's width (left and centred text keep their
// start, right-aligned text its end), never spilling into the next column.
// Lines below the element's height are dropped unless the band has
// autoHeight, which grows the band to fit its tallest element; a band grown
// taller than a page continues on the next pages, cut between text lines.
//
// Hooks: Band::beforePrint(BandContext &) runs before a band is laid out;
// it can read the row and the sums, set labels, hide elements by name or
// hide the whole band (ctx.setVisible(false)). Report::progress(done, total)
// is called every few rows; returning false stops the run cleanly
// (RunResult::cancelled, the document holds what was laid out so far).
// Report::clock gives the print date and time (default: now).
//
// Outputs: RunResult::document (Document.h) paints to the preview
// (PreviewDialog.h), a printer (Document::print, printWithDialog) or a PDF
// (Document::writePdf). The engine measures text, so a QGuiApplication must
// exist.

#include "platform/core/Decimal.h"
#include "platform/report/Document.h"
#include "platform/report/ReportData.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QSet>

#include <deque>
#include <functional>

namespace tramel::report {

class BandContext;

enum class BandKind { PageHeader, Title, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter, Child };

// What a sum or count covers, counted up to the current row. Auto: in a
// group footer, that group (a group header comes before the group's rows,
// so it sees zero); elsewhere the section. Report: every section so far.
enum class Scope { Auto, Group, Section, Report };

struct PageSetup {
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QSizeF paper{210, 297};             // portrait size in mm (A4)
    QMarginsF margins{10, 10, 10, 10};  // mm: left, top, right, bottom

    static PageSetup a4(QPageLayout::Orientation o, double marginMm = 10)
    {
        PageSetup p;
        p.orientation = o;
        p.margins = QMarginsF(marginMm, marginMm, marginMm, marginMm);
        return p;
    }
    QSizeF orientedPaper() const
    {
        return orientation == QPageLayout::Landscape ? paper.transposed() : paper;
    }
    double printableWidth() const { return orientedPaper().width() - margins.left() - margins.right(); }
};

using BarCodeRenderer = std::function<QImage(const QString &text, QSizeF sizeMm)>;

struct Element {
    enum class Kind { Text, Field, Label, Computed, Sum, Count, PageNumber, PrintDateTime, Line, Box, Image, BarCode };

    Kind kind = Kind::Text;
    QRectF rect;            // mm, relative to the band
    QString text;           // Text; PageNumber template; PrintDateTime format
    QString field;          // Field, Sum, BarCode; the label name for Label
    QString format;         // display format (Field, Sum, Count)
    FontSpec font;
    Align alignment = Align::Left;
    QColor textColor = Qt::black;
    bool wordWrap = false;
    QString name;           // for BandContext::hideElement
    Scope scope = Scope::Auto;
    int groupLevel = -1;    // Scope::Group: which group; -1 = the band's own
    std::function<QString(const BandContext &)> compute;
    double penWidth = 0.2;  // Line, Box
    QColor fill;            // Box: invalid = no fill
    QImage image;
    BarCodeRenderer barCode;

    Element &bold(bool on = true) { font.bold = on; return *this; }
    Element &italic(bool on = true) { font.italic = on; return *this; }
    Element &underline(bool on = true) { font.underline = on; return *this; }
    Element &size(double points) { font.pointSize = points; return *this; }
    Element &family(const QString &f) { font.family = f; return *this; }
    Element &align(Align a) { alignment = a; return *this; }
    Element &wrap(bool on = true) { wordWrap = on; return *this; }
    Element &named(const QString &n) { name = n; return *this; }
    Element &color(const QColor &c) { textColor = c; return *this; }
    Element &group(int level) { scope = Scope::Group; groupLevel = level; return *this; }
    bool isText() const { return kind != Kind::Line && kind != Kind::Box && kind != Kind::Image && kind != Kind::BarCode; }
};

class Band {
public:
    Band() = default;
    explicit Band(BandKind k) : kind(k) {}

    BandKind kind = BandKind::Detail;
    double height = 0;              // mm
    bool autoHeight = false;        // grow to fit wrapped / multi-line text
    QColor background;              // filled behind the band
    QColor alternateBackground;     // Detail: odd rows (second, fourth, ...)
    bool printOnFirstPage = true;   // PageHeader / PageFooter
    bool printOnLastPage = true;    // PageFooter
    bool startNewPage = false;      // break the page before this band
    std::function<void(BandContext &)> beforePrint;
    std::deque<Element> elements;
    std::deque<Band> children;

    bool enabled() const { return height > 0 || !elements.empty(); }

    Element &text(const QRectF &r, const QString &t);
    Element &field(const QRectF &r, const QString &field, const QString &displayFormat = {});
    Element &label(const QRectF &r, const QString &labelName);
    Element &computed(const QRectF &r, std::function<QString(const BandContext &)> fn);
    Element &sum(const QRectF &r, const QString &field, const QString &displayFormat, Scope s = Scope::Auto);
    Element &count(const QRectF &r, Scope s = Scope::Auto);
    Element &pageNumber(const QRectF &r, const QString &tmpl = QStringLiteral("%1"));
    Element &printDateTime(const QRectF &r, const QString &qtFormat = QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    Element &line(const QPointF &from, const QPointF &to, double penWidthMm = 0.2);
    Element &box(const QRectF &r, double penWidthMm = 0.2, const QColor &fill = {});
    Element &image(const QRectF &r, const QImage &img);
    Element &barCode(const QRectF &r, const QString &field, BarCodeRenderer renderer = {});
    Band &addChild(double heightMm);

private:
    Element &add(Element e);
};

struct Group {
    QString field;                                      // breaks when its value changes
    std::function<QString(const ReportData &)> key;     // or a computed key
    Band header{BandKind::GroupHeader};
    Band footer{BandKind::GroupFooter};
    bool startNewPage = false;                          // each group (after the first) on a new page
};

enum class ColumnHeaderMode { EveryPage, Once, PerGroup };

class Section {
public:
    explicit Section(ReportData *rows) : data(rows) {}

    ReportData *data = nullptr;
    Band title{BandKind::Title};
    Band columnHeader{BandKind::ColumnHeader};
    Band detail{BandKind::Detail};
    Band summary{BandKind::Summary};
    ColumnHeaderMode columnHeaderMode = ColumnHeaderMode::EveryPage;
    int columnHeaderGroup = 0;          // PerGroup: after this group's header
    bool startNewPage = false;          // sections after the first
    QString emptyText = QStringLiteral("Nenhum registro encontrado.");
    QStringList sumFields;              // extra fields for BandContext::sum
    std::deque<Group> groups;

    Group &addGroup(const QString &field);
};

struct RunResult {
    Document document;
    bool cancelled = false;
    QString error;                      // empty when the run succeeded
    bool ok() const { return error.isEmpty() && !cancelled; }
};

class Report {
public:
    PageSetup page;
    QString title;                      // document title (PDF metadata, print job)
    Band pageHeader{BandKind::PageHeader};
    Band pageFooter{BandKind::PageFooter};
    std::deque<Section> sections;
    std::function<QDateTime()> clock;
    std::function<bool(int done, int total)> progress;

    Section &addSection(ReportData *rows);
    void setLabel(const QString &name, const QString &text) { m_labels.insert(name, text); }
    QString label(const QString &name) const { return m_labels.value(name); }
    const QHash<QString, QString> &labels() const { return m_labels; }

    RunResult run() const;

private:
    QHash<QString, QString> m_labels;
};

class Runner;

// What a band hook (and a computed element) sees.
class BandContext {
public:
    BandKind kind() const;
    int groupLevel() const;                 // group bands: their level; else -1
    ReportData *data() const;
    int row() const;                        // current row of the section, -1 if none
    QVariant value(const QString &field) const;
    QString displayText(const QString &field, const QString &displayFormat = {}) const;
    QString label(const QString &name) const;
    void setLabel(const QString &name, const QString &text);
    Decimal sum(const QString &field, Scope s = Scope::Auto, int level = -1) const;
    int count(Scope s = Scope::Auto, int level = -1) const;
    int pageNumber() const;                 // 1-based
    QDateTime printDateTime() const;
    void setVisible(bool on) { m_visible = on; }
    bool visible() const { return m_visible; }
    void hideElement(const QString &name) { m_hidden.insert(name); }
    bool isHidden(const QString &name) const { return !name.isEmpty() && m_hidden.contains(name); }

private:
    friend class Runner;
    BandContext(Runner *r, const Band *b, int level) : m_runner(r), m_band(b), m_level(level) {}
    Runner *m_runner;
    const Band *m_band;
    int m_level;
    bool m_visible = true;
    QSet<QString> m_hidden;
};

} // namespace tramel::report
