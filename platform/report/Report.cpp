/*
 * Lays a Report out into a Document of positioned text runs, lines, rectangles and images. The
 * Band, Section and Report builders only append elements; Report::run hands the tree to a Runner,
 * which sets up page geometry, collects every summed field, then walks each section row by row,
 * printing group headers and footers, the detail band, and the summary. newPage closes the current
 * page with its footer and opens the next with the page header and, when asked, the column header.
 * BandContext callbacks read the Runner's current row, labels and accumulators. Page-number runs
 * are recorded during layout and filled in once the page count is known.
 */
#include "Report.h"

#include "platform/core/Format.h"

#include <QFontMetricsF>
#include <QRegularExpression>

#include <memory>
#include <vector>

namespace tramel::report {

// ---------------------------------------------------------------- layout API

Element &Band::add(Element e)
{
    // Returns the stored element, not the argument, so builders and callers such as runSection's
    // .italic() can keep setting it.
    elements.push_back(std::move(e));
    return elements.back();
}

namespace {
// Only kind and rect are set; every other Element member keeps its default.
Element elemento(Element::Kind kind, const QRectF &r)
{
    Element e;
    e.kind = kind;
    e.rect = r;
    return e;
}
} // namespace

Element &Band::text(const QRectF &r, const QString &t)
{
    Element &e = add(elemento(Element::Kind::Text, r));
    e.text = t;
    return e;
}

Element &Band::field(const QRectF &r, const QString &f, const QString &fmt)
{
    Element &e = add(elemento(Element::Kind::Field, r));
    e.field = f;
    e.format = fmt;
    return e;
}

// A label element keeps the label's name in field; prepare looks it up in the Runner's labels when
// the band is laid out.
Element &Band::label(const QRectF &r, const QString &labelName)
{
    Element &e = add(elemento(Element::Kind::Label, r));
    e.field = labelName;
    return e;
}

Element &Band::computed(const QRectF &r, std::function<QString(const BandContext &)> fn)
{
    Element &e = add(elemento(Element::Kind::Computed, r));
    e.compute = std::move(fn);
    return e;
}

Element &Band::sum(const QRectF &r, const QString &f, const QString &fmt, Scope s)
{
    Element &e = add(elemento(Element::Kind::Sum, r));
    e.field = f;
    e.format = fmt;
    e.scope = s;
    return e;
}

Element &Band::count(const QRectF &r, Scope s)
{
    Element &e = add(elemento(Element::Kind::Count, r));
    e.scope = s;
    return e;
}

// The template goes in text and stays unformatted until resolveDeferred replaces %1 and %2.
Element &Band::pageNumber(const QRectF &r, const QString &tmpl)
{
    Element &e = add(elemento(Element::Kind::PageNumber, r));
    e.text = tmpl;
    return e;
}

// The format string is kept in text and applied to the run's fixed clock value in prepare.
Element &Band::printDateTime(const QRectF &r, const QString &fmt)
{
    Element &e = add(elemento(Element::Kind::PrintDateTime, r));
    e.text = fmt;
    return e;
}

// The end points become opposite corners of the rect, which may therefore be unnormalised; place
// takes the smaller of top and bottom when deciding which part a line belongs to.
Element &Band::line(const QPointF &from, const QPointF &to, double w)
{
    Element &e = add(elemento(Element::Kind::Line, QRectF(from, to)));
    e.penWidth = w;
    return e;
}

Element &Band::box(const QRectF &r, double w, const QColor &fill)
{
    Element &e = add(elemento(Element::Kind::Box, r));
    e.penWidth = w;
    e.fill = fill;
    return e;
}

Element &Band::image(const QRectF &r, const QImage &img)
{
    Element &e = add(elemento(Element::Kind::Image, r));
    e.image = img;
    return e;
}

Element &Band::barCode(const QRectF &r, const QString &f, BarCodeRenderer renderer)
{
    Element &e = add(elemento(Element::Kind::BarCode, r));
    e.field = f;
    e.barCode = std::move(renderer);
    return e;
}

// Child bands print right after their parent in printBand, with the parent's group level.
Band &Band::addChild(double h)
{
    children.emplace_back(BandKind::Child);
    children.back().height = h;
    return children.back();
}

Group &Section::addGroup(const QString &f)
{
    groups.emplace_back();
    groups.back().field = f;
    return groups.back();
}

Section &Report::addSection(ReportData *rows)
{
    sections.emplace_back(rows);
    return sections.back();
}

// ---------------------------------------------------------------- engine

namespace {

// Invalid or null values give a default Decimal. Doubles are converted exactly and cut to six
// decimals, and a failed conversion gives the default. Any other type goes through its string,
// first in the plain form and then in the Brazilian form, so "1.234,56" still sums.
Decimal toDecimal(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == qMetaTypeId<Decimal>())
        return v.value<Decimal>();
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
        return Decimal::fromInt(v.toLongLong());
    case QMetaType::Double: case QMetaType::Float: {
        bool ok = false;
        const Decimal d = Decimal::fromDoubleExact(v.toDouble(), &ok);
        return !ok ? Decimal() : (d.scale() > 6 ? d.rescaled(6) : d);
    }
    default: {
        bool ok = false;
        const QString s = v.toString();
        Decimal d = Decimal::fromString(s, &ok);
        if (!ok)
            d = Decimal::fromBrString(s, &ok);
        return ok ? d : Decimal();
    }
    }
}

// Running totals for one scope: a sum per field name and the number of rows accumulated.
struct Acc {
    QHash<QString, Decimal> sums;
    int count = 0;
    void clear() { sums.clear(); count = 0; }
};

// font may change after construction when fitNumber moves a number to a smaller size.
struct PreparedText {
    const Element *e = nullptr;
    int font = 0;
    QStringList lines;
    QList<double> widths;   // mm
    bool deferred = false;  // page number, filled at the end
};

// height starts at the band's height and, for auto-height bands, grows to fit the wrapped text.
struct Prepared {
    double height = 0;
    QList<PreparedText> texts;
    QList<const Element *> graphics;
    QHash<const Element *, QString> barText;
};

// Identifies a page-number run by page index and position in that page's text list, so
// resolveDeferred can rewrite it in place.
struct Deferred {
    int page;
    qsizetype run;
    QString tmpl;
};

// Adds each summed field once, compared case-insensitively, and recurses into child bands.
void collectSumFields(const Band &b, QStringList &out)
{
    for (const Element &e : b.elements)
        if (e.kind == Element::Kind::Sum && !out.contains(e.field, Qt::CaseInsensitive))
            out.append(e.field);
    for (const Band &c : b.children)
        collectSumFields(c, out);
}

} // namespace

class Runner {
public:
    explicit Runner(const Report &r) : rep(r) {}
    RunResult run();

    // state visible to BandContext
    const Report &rep;
    // Copied from the report at start; BandContext::setLabel writes here, so later Label elements
    // see the new text.
    QHash<QString, QString> labels;
    QDateTime now;
    const Section *sec = nullptr;
    // -1 means no current row; BandContext::value and displayText then return empty values.
    int row = -1;
    // -1 until the first newPage, which therefore skips the footer of a page that does not exist.
    int pageIdx = -1;
    // One accumulator per group level, index 0 being the outermost group.
    std::vector<Acc> groupAcc;
    Acc sectionAcc, reportAcc;

    Decimal sumOf(const QString &field, Scope s, int level, const Band *band, int bandLevel) const;
    int countOf(Scope s, int level, const Band *band, int bandLevel) const;

private:
    Document doc;
    // All geometry is in millimetres; bottom is the lowest y a body band may reach, above the page
    // footer.
    double pageH = 0, left = 0, top = 0, bottom = 0, width = 0;
    // y is the layout cursor. bodyTop is where the body starts below the headers, so y > bodyTop
    // means something has already been printed on this page.
    double y = 0, bodyTop = 0;
    bool repeatColumnHeader = false;
    bool cancelled = false;
    int done = 0, total = 0;
    QStringList sumFields;
    // Page-number runs waiting for the total page count.
    QList<Deferred> deferred;
    QHash<const Element *, int> fontOf;
    // Per font: metrics on a 1200 dpi device and the advance of every
    // Latin-1 character, so most cells are measured without shaping.
    struct FontInfo {
        std::unique_ptr<QFontMetricsF> fm;
        double latin1[256];
        double lineStepMm, heightMm;
    };
    std::vector<std::unique_ptr<FontInfo>> metrics;
    QImage measureDevice;
    // Replaced in run by the value for kLayoutDpi.
    double mmPerPx = 25.4 / 1200;

    int fontIndex(const Element &e);
    const FontInfo &info(int font);
    const QFontMetricsF &fm(int font) { return *info(font).fm; }
    double quickWidthPx(const FontInfo &fi, const QString &s) const;
    QString clip(const QString &s, int font, double maxMm, Align a, double *wMm);
    QString fitNumber(const QString &s, int *font, double maxMm, bool mayShrink, double *wMm);
    QStringList splitLines(const QString &text, int font, double maxMm, bool wrap);
    Prepared prepare(const Band &b, BandContext &ctx, int bandLevel);
    void place(const Prepared &p, const Band &b, bool odd, double from, double to, double bgHeight);
    void printBand(const Band &b, int level, bool allowBreak = true, bool odd = false, double reserve = 0);
    void newPage();
    void printPageFooter();
    void runSection(const Section &s);
    void accumulate();
    void resolveDeferred();
    bool report(bool force);
};

// ----- BandContext

BandKind BandContext::kind() const { return m_band->kind; }
// Group level of the band being printed, -1 for bands outside any group.
int BandContext::groupLevel() const { return m_level; }
ReportData *BandContext::data() const { return m_runner->sec ? m_runner->sec->data : nullptr; }
int BandContext::row() const { return m_runner->row; }

// No section data or no current row gives an invalid QVariant.
QVariant BandContext::value(const QString &field) const
{
    ReportData *d = data();
    return d && m_runner->row >= 0 ? d->value(field) : QVariant();
}

QString BandContext::displayText(const QString &field, const QString &fmt) const
{
    ReportData *d = data();
    return d && m_runner->row >= 0 ? d->displayText(field, fmt) : QString();
}

QString BandContext::label(const QString &name) const { return m_runner->labels.value(name); }
void BandContext::setLabel(const QString &name, const QString &text) { m_runner->labels.insert(name, text); }

Decimal BandContext::sum(const QString &field, Scope s, int level) const
{
    return m_runner->sumOf(field, s, level, m_band, m_level);
}

int BandContext::count(Scope s, int level) const
{
    return m_runner->countOf(s, level, m_band, m_level);
}

int BandContext::pageNumber() const { return m_runner->pageIdx + 1; }
QDateTime BandContext::printDateTime() const { return m_runner->now; }

// ----- aggregates

static const Acc *pickAcc(const Runner &r, Scope s, int level, int bandLevel)
{
    if (s == Scope::Report)
        return &r.reportAcc;
    if (s == Scope::Section)
        return &r.sectionAcc;
    int l = level;
    if (l < 0)
        l = bandLevel;
    if (l < 0 && s == Scope::Group)
        l = int(r.groupAcc.size()) - 1;
    if (l >= 0 && l < int(r.groupAcc.size()))
        return &r.groupAcc[l];
    return &r.sectionAcc;
}

// Field names match case-insensitively, so this scans the hash; an unknown field gives a default
// Decimal.
Decimal Runner::sumOf(const QString &field, Scope s, int level, const Band *, int bandLevel) const
{
    const Acc *a = pickAcc(*this, s, level, bandLevel);
    for (auto it = a->sums.constBegin(); it != a->sums.constEnd(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

int Runner::countOf(Scope s, int level, const Band *, int bandLevel) const
{
    return pickAcc(*this, s, level, bandLevel)->count;
}

// Needs the section data positioned on the current row. Each row is added to every group level,
// the section and the report alike.
void Runner::accumulate()
{
    for (const QString &f : sumFields) {
        const Decimal v = toDecimal(sec->data->value(f));
        for (Acc &a : groupAcc)
            a.sums[f] += v;
        sectionAcc.sums[f] += v;
        reportAcc.sums[f] += v;
    }
    for (Acc &a : groupAcc)
        ++a.count;
    ++sectionAcc.count;
    ++reportAcc.count;
}

// ----- text measuring

int Runner::fontIndex(const Element &e)
{
    // Each element's font is registered in the document once; the index is cached by element
    // address.
    auto it = fontOf.constFind(&e);
    if (it != fontOf.constEnd())
        return *it;
    const int i = doc.addFont(e.font);
    fontOf.insert(&e, i);
    return i;
}

// Metrics are built lazily per font index, and the vector grows to hold indexes added later, for
// example by fitNumber.
const Runner::FontInfo &Runner::info(int font)
{
    if (font >= int(metrics.size()))
        metrics.resize(font + 1);
    if (!metrics[font]) {
        auto fi = std::make_unique<FontInfo>();
        fi->fm = std::make_unique<QFontMetricsF>(doc.font(font).toQFont(), &measureDevice);
        for (int c = 0; c < 256; ++c)
            fi->latin1[c] = fi->fm->horizontalAdvance(QChar(c));
        fi->lineStepMm = fi->fm->lineSpacing() * mmPerPx;
        fi->heightMm = fi->fm->height() * mmPerPx;
        metrics[font] = std::move(fi);
    }
    return *metrics[font];
}

// Sum of the characters' own advances (kerning left out); -1 when the text
// has characters beyond Latin-1 and must be shaped.
double Runner::quickWidthPx(const FontInfo &fi, const QString &s) const
{
    double w = 0;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u > 255)
            return -1;
        w += fi.latin1[u];
    }
    return w;
}

QString Runner::clip(const QString &s, int font, double maxMm, Align a, double *wMm)
{
    const FontInfo &fi = info(font);
    const QFontMetricsF &m = *fi.fm;
    // The 0.01 px slack keeps a text whose width equals the box exactly from being cut by
    // rounding.
    const double maxPx = maxMm / mmPerPx + 0.01;
    double w = quickWidthPx(fi, s);
    // Kerning only moves a line by a hair; near the limit measure exactly.
    if (w < 0 || w > maxPx * 0.99)
        w = m.horizontalAdvance(s);
    if (w <= maxPx) {
        *wMm = w * mmPerPx;
        return s;
    }
    // Longest prefix (or, right-aligned, suffix) that fits.
    qsizetype lo = 0, hi = s.size();
    // Right-aligned text keeps its end, so the visible part stays against the right edge.
    auto part = [&](qsizetype k) { return a == Align::Right ? s.right(k) : s.left(k); };
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (m.horizontalAdvance(part(mid)) <= maxPx)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QString out = part(lo);
    *wMm = m.horizontalAdvance(out) * mmPerPx;
    return out;
}

// A number too wide for its box is never cut (what is left reads as another,
// believable number): it is set smaller, down to 60 % of its size, and when
// even that does not fit the box shows '#' marks instead.
QString Runner::fitNumber(const QString &s, int *font, double maxMm, bool mayShrink, double *wMm)
{
    // Measured exactly, since numbers are short and their width decides between the shrunk size
    // and the marks.
    const double maxPx = maxMm / mmPerPx + 0.01;
    const QFontMetricsF &m = fm(*font);
    double w = m.horizontalAdvance(s);
    if (w <= maxPx) {
        *wMm = w * mmPerPx;
        return s;
    }
    FontSpec spec = doc.font(*font);
    // The epsilon keeps the last 0.5 pt step from being lost to rounding: at 10 pt the loop tries
    // 9.5 down to 6.0.
    const double smallest = spec.pointSize * 0.6 - 1e-9;
    for (double pt = spec.pointSize - 0.5; mayShrink && pt >= smallest; pt -= 0.5) {
        spec.pointSize = pt;
        // Each size tried is registered as a document font, so later elements asking for it reuse
        // the index.
        const int f = doc.addFont(spec);
        w = fm(f).horizontalAdvance(s);
        if (w <= maxPx) {
            *font = f;
            *wMm = w * mmPerPx;
            return s;
        }
    }
    // The marks use the element's own size, not the smallest one, and at least one is shown even
    // when none fits.
    const double mark = m.horizontalAdvance(QLatin1Char('#'));
    const QString marks(qMax(1, int(maxPx / mark)), QLatin1Char('#'));
    *wMm = m.horizontalAdvance(marks) * mmPerPx;
    return marks;
}

namespace {

// Amounts as reports print them: "1.234,56", "-12", "R$ 1,00", "(3,5)", "12 %".
bool pareceNumero(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(R\\$\\s*)?[-+(]?\\s*(R\\$\\s*)?[0-9][0-9.,]*\\)?\\s*%?\\s*$"));
    return re.match(s).hasMatch();
}

} // namespace

QStringList Runner::splitLines(const QString &text, int font, double maxMm, bool wrap)
{
    // Without wrapping and without line breaks the text stays one line, cut later by clip or
    // fitNumber.
    if (!wrap && !text.contains(QLatin1Char('\n')))
        return QStringList{text};
    const QStringList paras = text.split(QLatin1Char('\n'));
    // Without wrapping, each explicit line break starts a new line and nothing else splits the
    // text.
    if (!wrap)
        return paras;
    const QFontMetricsF &m = fm(font);
    const double maxPx = maxMm / mmPerPx + 0.01;
    QStringList out;
    for (const QString &p : paras) {
        if (m.horizontalAdvance(p) <= maxPx) {
            out.append(p);
            continue;
        }
        // Words are split on single spaces only; a word wider than the box gets a line to itself
        // and is then cut by clip.
        const QStringList words = p.split(QLatin1Char(' '));
        QString cur;
        bool has = false;
        for (const QString &w : words) {
            const QString cand = has ? cur + QLatin1Char(' ') + w : w;
            // The first word is always taken, so a line is never empty because its word is too
            // long.
            if (has && m.horizontalAdvance(cand) > maxPx) {
                out.append(cur);
                cur = w;
            } else {
                cur = cand;
            }
            has = true;
        }
        out.append(cur);
    }
    return out;
}

// ----- bands

Prepared Runner::prepare(const Band &b, BandContext &ctx, int bandLevel)
{
    // Turns a band into measured text lines and graphics without placing them, so printBand can
    // learn the height before deciding on a page break.
    Prepared p;
    p.height = b.height;
    const bool haveRow = sec && sec->data && row >= 0;
    for (const Element &e : b.elements) {
        // Elements hidden by name through the context are skipped entirely and add no height.
        if (ctx.isHidden(e.name))
            continue;
        if (!e.isText()) {
            p.graphics.append(&e);
            if (e.kind == Element::Kind::BarCode)
                p.barText.insert(&e, haveRow ? sec->data->displayText(e.field, e.format) : QString());
            continue;
        }
        PreparedText t;
        t.e = &e;
        t.font = fontIndex(e);
        QString s;
        switch (e.kind) {
        case Element::Kind::Text: s = e.text; break;
        case Element::Kind::Field: s = haveRow ? sec->data->displayText(e.field, e.format) : QString(); break;
        case Element::Kind::Label: s = labels.value(e.field); break;
        case Element::Kind::Computed: s = e.compute ? e.compute(ctx) : QString(); break;
        case Element::Kind::Sum:
            s = formatFloat(e.format, sumOf(e.field, e.scope, e.groupLevel, &b, bandLevel));
            break;
        case Element::Kind::Count: {
            const int c = countOf(e.scope, e.groupLevel, &b, bandLevel);
            // With no format the count prints as a plain integer; otherwise it goes through the
            // same number formatting as sums.
            s = e.format.isEmpty() ? QString::number(c) : formatFloat(e.format, Decimal::fromInt(c));
            break;
        }
        // Only the template is kept; the real text is unknown until all pages exist.
        case Element::Kind::PageNumber: t.deferred = true; s = e.text; break;
        case Element::Kind::PrintDateTime: s = now.toString(e.text); break;
        default: break;
        }
        const double step = info(t.font).lineStepMm;
        // Page-number text is never wrapped, so it always occupies a single line.
        QStringList lines = t.deferred ? QStringList{s} : splitLines(s, t.font, e.rect.width(), e.wordWrap);
        if (!b.autoHeight) {
            // A fixed-height band shows only the lines that fit its rect, at least one. Example:
            // rect height 10 mm, step 4.2 mm gives int(10.05 / 4.2) = 2 lines.
            const int maxLines = qMax(1, int((e.rect.height() + 0.05) / step));
            while (lines.size() > maxLines)
                lines.removeLast();
        }
        // Sums and counts always use number fitting; other text does only when it looks like an
        // amount.
        const bool numerico = e.kind == Element::Kind::Sum || e.kind == Element::Kind::Count;
        for (QString &l : lines) {
            double w = 0;
            if (t.deferred) {
                // the page number, measured when the count is known
            } else if (numerico || pareceNumero(l)) {
                // A single line may be set smaller; a line among others keeps
                // the element's size and, too wide, shows the marks.
                l = fitNumber(l, &t.font, e.rect.width(), lines.size() == 1, &w);
            } else {
                l = clip(l, t.font, e.rect.width(), e.alignment, &w);
            }
            t.lines.append(l);
            t.widths.append(w);
        }
        if (b.autoHeight)
            p.height = qMax(p.height, e.rect.top() + qMax(e.rect.height(), lines.size() * step));
        p.texts.append(t);
    }
    return p;
}

// Lays out the part of a band whose items start between `from` and `to`
// (band coordinates) at the cursor; a whole band is from 0 to infinity.
void Runner::place(const Prepared &p, const Band &b, bool odd, double from, double to, double bgHeight)
{
    // Items always go to the last page, so newPage must add the page before anything is placed on
    // it.
    Page &pg = doc.lastPage();
    // The alternate background applies only to odd rows and only when it is set.
    const QColor bg = odd && b.alternateBackground.isValid() ? b.alternateBackground : b.background;
    if (bg.isValid())
        pg.rects.append(RectItem{QRectF(left, y, width, bgHeight), 0, 0, bg.rgba()});
    // An item belongs to the part where its top lies, with top in [from, to); the first part (from
    // 0) also takes items with negative tops.
    auto inPart = [&](double top) { return top < to - 0.001 && (from <= 0 || top >= from - 0.001); };
    for (const Element *e : p.graphics) {
        if (!inPart(qMin(e->rect.top(), e->rect.bottom())))
            continue;
        // Shifting by -from puts the part's first line at the cursor on the continuation page.
        const QRectF r = e->rect.translated(left, y - from);
        switch (e->kind) {
        case Element::Kind::Line:
            pg.lines.append(LineItem{QLineF(r.topLeft(), r.bottomRight()), e->penWidth, e->textColor.rgba()});
            break;
        case Element::Kind::Box:
            pg.rects.append(RectItem{r, e->penWidth, e->textColor.rgba(), e->fill.isValid() ? e->fill.rgba() : 0u});
            break;
        case Element::Kind::Image:
            pg.images.append(ImageItem{r, e->image});
            break;
        case Element::Kind::BarCode: {
            const QString txt = p.barText.value(e);
            if (e->barCode) {
                pg.images.append(ImageItem{r, e->barCode(txt, r.size())});
            } else {
                // No renderer yet: a frame with the code as text.
                pg.rects.append(RectItem{r, 0.2, 0xff000000, 0});
                // The fallback frame uses the element's own font for the code text, centred and
                // cut to the frame's width.
                const int f = fontIndex(*e);
                double w = 0;
                const QString c = clip(txt, f, r.width(), Align::Center, &w);
                pg.texts.append(TextRun{QRectF(r.left(), r.top(), r.width(), fm(f).height() * mmPerPx), c, f,
                                        Align::Center, e->textColor.rgba(), w});
            }
            break;
        }
        default:
            break;
        }
    }
    for (const PreparedText &t : p.texts) {
        const double step = info(t.font).lineStepMm;
        const double lh = info(t.font).heightMm;
        for (qsizetype i = 0; i < t.lines.size(); ++i) {
            const double top = t.e->rect.top() + i * step;
            if (!inPart(top))
                continue;
            // Each line's box is one font height tall, placed step by step below the element's
            // top.
            const QRectF r(left + t.e->rect.left(), y - from + top, t.e->rect.width(), lh);
            pg.texts.append(TextRun{r, t.lines.at(i), t.font, t.e->alignment, t.e->textColor.rgba(), t.widths.at(i)});
            // The run's position is its index in the page's list, just appended.
            if (t.deferred)
                deferred.append(Deferred{pageIdx, pg.texts.size() - 1, t.lines.at(i)});
        }
    }
}

// Order matters: beforePrint may hide the band or change labels before prepare reads them, and a
// forced page break comes before measuring so the band starts at the top of the new page.
void Runner::printBand(const Band &b, int level, bool allowBreak, bool odd, double reserve)
{
    if (!b.enabled())
        return;
    BandContext ctx(this, &b, level);
    if (b.beforePrint)
        b.beforePrint(ctx);
    if (!ctx.visible())
        return;
    // A band that asks for a new page gets one only if the current page already has body content,
    // so no blank page is produced.
    if (allowBreak && b.startNewPage && y > bodyTop + 0.01)
        newPage();
    Prepared p = prepare(b, ctx, level);
    const double h = p.height;
    if (!allowBreak || h <= bottom - bodyTop + 0.001) {
        // reserve keeps room for what must follow on the same page, such as the first detail row
        // under a header. The break happens only when the page already has content.
        if (allowBreak && y + h + reserve > bottom + 0.001 && y > bodyTop + 0.01)
            newPage();
        // A whole band is placed from 0 to an unreachable bound.
        place(p, b, odd, 0, 1e9, h);
        y += h;
    } else {
        // Taller than a page (a long memo or list): continue it over as
        // many pages as it needs, cutting between text lines.
        double from = 0;
        for (;;) {
            const double room = bottom - y;
            // The remainder fits on this page: place it and stop.
            if (from + room >= h - 0.001) {
                place(p, b, odd, from, 1e9, h - from);
                y += h - from;
                break;
            }
            double cut = from + room;
            for (const PreparedText &t : p.texts) {
                const double step = info(t.font).lineStepMm, lh = info(t.font).heightMm;
                for (qsizetype i = 0; i < t.lines.size(); ++i) {
                    const double top = t.e->rect.top() + i * step;
                    // A text line that would straddle the cut moves the cut up to its top.
                    // Example: from 0, room 50 mm, a 4.2 mm line at 48 mm gives a cut at 48.
                    if (top > from + 0.001 && top < cut && top + lh > cut)
                        cut = top;
                }
            }
            // No whole line fits. On a page with content, start a fresh page and try again; on an
            // empty page, cut at the page bottom anyway so the loop always advances.
            if (cut <= from + 0.01) {
                if (y > bodyTop + 0.01) {
                    newPage();
                    continue;
                }
                cut = from + room;  // a single line taller than the page
            }
            place(p, b, odd, from, cut, cut - from);
            y += cut - from;
            newPage();
            from = cut;
        }
    }
    // Children follow with the parent's level but no alternate background and no reserve.
    for (const Band &c : b.children)
        printBand(c, level, allowBreak, false, 0);
}

// The footer is drawn at a fixed position at the page bottom, whatever the cursor, and then y and
// bodyTop are put back for the body.
void Runner::printPageFooter()
{
    const Band &f = rep.pageFooter;
    if (!f.enabled())
        return;
    if (pageIdx == 0 && !f.printOnFirstPage)
        return;
    const double saveY = y, saveTop = bodyTop;
    y = pageH - rep.page.margins.bottom() - f.height;
    bodyTop = y;
    printBand(f, -1, false);
    y = saveY;
    bodyTop = saveTop;
}

// The footer goes to the page that is ending, before addPage makes a new last page.
void Runner::newPage()
{
    if (pageIdx >= 0)
        printPageFooter();
    doc.addPage();
    ++pageIdx;
    y = top;
    bodyTop = top;
    // The header is skipped on the first page unless printOnFirstPage is set.
    if (rep.pageHeader.enabled() && (pageIdx > 0 || rep.pageHeader.printOnFirstPage))
        printBand(rep.pageHeader, -1, false);
    if (repeatColumnHeader && sec)
        printBand(sec->columnHeader, -1, false);
    // The body starts below the headers, which is what the y > bodyTop checks compare against.
    bodyTop = y;
}

// Calls the progress hook once every 256 rows, or at once when forced; a false answer sets
// cancelled, which stops every loop.
bool Runner::report(bool force)
{
    if (!rep.progress)
        return true;
    if (!force && (done & 255) != 0)
        return true;
    if (!rep.progress(done, total)) {
        cancelled = true;
        return false;
    }
    return true;
}

void Runner::runSection(const Section &s)
{
    sec = &s;
    row = -1;
    const int G = int(s.groups.size());
    // Accumulators start fresh per section; reportAcc runs across sections.
    groupAcc.assign(G, Acc{});
    sectionAcc.clear();
    repeatColumnHeader = false;

    printBand(s.title, -1);
    // A single column header for the section, unless it goes under a group's header; the detail
    // height is reserved so it never ends a page alone.
    if (s.columnHeaderMode != ColumnHeaderMode::PerGroup || G == 0) {
        printBand(s.columnHeader, -1, true, false, s.detail.height);
        repeatColumnHeader = s.columnHeaderMode == ColumnHeaderMode::EveryPage && s.columnHeader.enabled();
    }
    const int n = s.data ? s.data->rowCount() : 0;
    // An empty section with emptyText prints a one-line italic band in its place.
    if (n == 0 && !s.emptyText.isEmpty()) {
        Band empty(BandKind::Detail);
        empty.height = 7;
        empty.text(QRectF(0, 1, width, 5), s.emptyText).italic();
        printBand(empty, -1);
    }
    QStringList prevKeys;
    // The group that carries the column header, clamped to an existing level.
    const int chLevel = qBound(0, s.columnHeaderGroup, qMax(0, G - 1));
    int detailIndex = 0;
    for (int r = 0; r < n && !cancelled; ++r) {
        if (!report(false))
            break;
        s.data->moveTo(r);
        row = r;
        QStringList keys;
        for (const Group &g : s.groups)
            keys.append(g.key ? g.key(*s.data) : formatValue(s.data->value(g.field), {}));
        int changed = 0;
        // changed is the outermost level whose key differs from the last row, G when none does,
        // and 0 on the first row so every header prints.
        if (r > 0) {
            changed = G;
            for (int l = 0; l < G; ++l)
                if (keys.at(l) != prevKeys.at(l)) {
                    changed = l;
                    break;
                }
            if (changed < G) {
                // Footers of the closing groups print while positioned on the previous row,
                // innermost first, and before their accumulators are cleared, so they show that
                // group's last values and totals.
                s.data->moveTo(r - 1);
                row = r - 1;
                for (int l = G - 1; l >= changed; --l)
                    printBand(s.groups[l].footer, l);
                s.data->moveTo(r);
                row = r;
            }
        }
        for (int l = changed; l < G; ++l) {
            groupAcc[l].clear();
            if (r > 0 && s.groups[l].startNewPage && y > bodyTop + 0.01)
                newPage();
            double reserve = s.detail.height;
            // The reserve covers the detail row and every inner header still to come, so a header
            // is not left alone at the foot of a page. Example: detail 5 mm and one inner header 6
            // mm gives 11 mm.
            for (int k = l + 1; k < G; ++k)
                reserve += s.groups[k].header.height;
            const bool colHere = s.columnHeaderMode == ColumnHeaderMode::PerGroup && l == chLevel;
            if (colHere)
                reserve += s.columnHeader.height;
            printBand(s.groups[l].header, l, true, false, reserve);
            if (colHere)
                printBand(s.columnHeader, -1, true, false, reserve - s.columnHeader.height);
        }
        // Accumulating before the detail prints lets detail bands show running totals that include
        // their own row.
        accumulate();
        // Rows alternate across the whole section, independent of group changes.
        printBand(s.detail, -1, true, (detailIndex++ % 2) == 1);
        prevKeys = keys;
        ++done;
    }
    if (!cancelled && n > 0) {
        // Closing footers for every level, on the last row, after the loop.
        s.data->moveTo(n - 1);
        row = n - 1;
        for (int l = G - 1; l >= 0; --l)
            printBand(s.groups[l].footer, l);
    }
    // The summary is skipped when the run is cancelled.
    if (!cancelled)
        printBand(s.summary, -1);
    repeatColumnHeader = false;
}

void Runner::resolveDeferred()
{
    // Every page exists now, so the total is final.
    const QString totalText = QString::number(doc.pageCount());
    for (const Deferred &d : deferred) {
        TextRun &t = doc.pageRef(d.page).texts[d.run];
        QString s = d.tmpl;
        // %1 becomes the run's page number and %2 the page count. Example: "Página %1 de %2" on
        // page index 1 of 3 gives "Página 2 de 3", then cut to the run's width.
        s.replace(QLatin1String("%1"), QString::number(d.page + 1));
        s.replace(QLatin1String("%2"), totalText);
        double w = 0;
        t.text = clip(s, t.font, t.rect.width(), t.align, &w);
        t.width = w;
    }
}

RunResult Runner::run()
{
    RunResult res;
    // A clock function makes the printed date and time fixed for all elements of one run.
    now = rep.clock ? rep.clock() : QDateTime::currentDateTime();
    labels = rep.labels();
    const QSizeF paper = rep.page.orientedPaper();
    doc = Document(rep.page.orientation, paper);
    doc.setTitle(rep.title);
    // A 1x1 image with its resolution set to kLayoutDpi gives the font metrics in layout pixels.
    measureDevice = QImage(1, 1, QImage::Format_RGB32);
    measureDevice.setDotsPerMeterX(int(kLayoutDpi / 0.0254 + 0.5));
    measureDevice.setDotsPerMeterY(int(kLayoutDpi / 0.0254 + 0.5));
    mmPerPx = 25.4 / kLayoutDpi;

    pageH = paper.height();
    left = rep.page.margins.left();
    top = rep.page.margins.top();
    width = rep.page.printableWidth();
    // Room for the page footer is kept off the body's bottom only when that footer is enabled.
    bottom = pageH - rep.page.margins.bottom() - (rep.pageFooter.enabled() ? rep.pageFooter.height : 0);
    // Too little room stops the run before the first page, with the error and a document without
    // pages.
    if (bottom - top < 5 || width < 5) {
        res.error = QStringLiteral("Margens maiores que a página.");
        res.document = doc;
        return res;
    }

    // Every summed field must be known before the first row, since accumulate adds only these;
    // fields named in a section's sumFields join the list too.
    collectSumFields(rep.pageHeader, sumFields);
    collectSumFields(rep.pageFooter, sumFields);
    for (const Section &s : rep.sections) {
        collectSumFields(s.title, sumFields);
        collectSumFields(s.columnHeader, sumFields);
        collectSumFields(s.detail, sumFields);
        collectSumFields(s.summary, sumFields);
        for (const Group &g : s.groups) {
            collectSumFields(g.header, sumFields);
            collectSumFields(g.footer, sumFields);
        }
        for (const QString &f : s.sumFields)
            if (!sumFields.contains(f, Qt::CaseInsensitive))
                sumFields.append(f);
        // The row total across all sections drives the progress hook.
        total += s.data ? s.data->rowCount() : 0;
    }

    newPage();
    for (qsizetype i = 0; i < qsizetype(rep.sections.size()) && !cancelled; ++i) {
        const Section &s = rep.sections[i];
        // A section asking for a new page gets one only when the page already has body content.
        if (i > 0 && s.startNewPage && y > bodyTop + 0.01)
            newPage();
        runSection(s);
    }
    if (!cancelled)
        report(true);
    // With no current section or row, the last footer's fields read empty.
    sec = nullptr;
    row = -1;
    // The last page's footer prints when printOnLastPage is set or on a single-page document;
    // printPageFooter still applies printOnFirstPage.
    if (rep.pageFooter.printOnLastPage || pageIdx == 0)
        printPageFooter();
    // Page numbers are filled in only after the last footer, which may hold some of them.
    resolveDeferred();
    res.cancelled = cancelled;
    res.document = doc;
    return res;
}

// A new Runner per call keeps all layout state out of the Report, so run stays const and can be
// called again.
RunResult Report::run() const
{
    Runner r(*this);
    return r.run();
}

} // namespace tramel::report
