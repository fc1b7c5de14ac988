/*
 * Formats and parses values for pt-BR display. Decimals go through a picture format. sections
 * splits the format at ';' into positive, negative and zero sections, and parsePicture reads one
 * section into a prefix, digit counts and a suffix. render then rounds the magnitude and lays it
 * out with ',' decimals and '.' thousand groups. Without a format, plain prints the exact value
 * with trailing zeros dropped. Dates and times use fixed day-first and 24-hour forms. The refusal
 * helpers build the messages for values that do not fit a column or a text size.
 */
#include "Format.h"

#include <QStringList>

namespace tramel {

namespace {

struct Picture
{
    QString prefix;
    QString suffix;
    int minInt = 0;    // '0's before the decimal point
    bool grouping = false;
    int minFrac = 0;   // '0's after the decimal point
    int maxFrac = 0;   // '0's and '#'s after the decimal point
    bool hasDigits = false;
};

// Splits a format into sections at ';' outside quotes.
QStringList sections(const QString &fmt)
{
    QStringList out;
    QString cur;
    // Quote characters stay in the section text, so parsePicture can still tell which parts are
    // literal.
    QChar quote;
    for (QChar c : fmt) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            cur += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

Picture parsePicture(const QString &fmt)
{
    Picture p;
    bool inFrac = false;
    bool seenDigit = false;
    QChar quote;
    for (QChar c : fmt) {
        // Inside quotes every character is literal. It goes to the prefix before any digit
        // placeholder and to the suffix after one.
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            else (seenDigit ? p.suffix : p.prefix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') { quote = c; continue; }
        if (c == u'0' || c == u'#') {
            seenDigit = true;
            p.hasDigits = true;
            if (!p.suffix.isEmpty()) { continue; } // digits after trailing text: ignored
            if (inFrac) {
                ++p.maxFrac;
                // minFrac is the position of the last '0', so "0.0#0" forces three decimals,
                // including the one under the '#'.
                if (c == u'0') p.minFrac = p.maxFrac;
            } else if (c == u'0') {
                ++p.minInt;
            }
        } else if (c == u'.' && !inFrac && p.suffix.isEmpty()) {
            inFrac = true;
            // The point also ends the prefix, so literal text after it goes to the suffix.
            seenDigit = true;
        } else if (c == u',' && !inFrac && p.suffix.isEmpty() && (seenDigit || true)) {
            // A ',' after a placeholder turns grouping on wherever it stands in the integer part.
            // Before any placeholder it is prefix text.
            if (seenDigit) p.grouping = true;
            else p.prefix += c;
        } else {
            (seenDigit ? p.suffix : p.prefix) += c;
        }
    }
    return p;
}

QString groupThousands(const QString &digits)
{
    QString out;
    const int n = int(digits.size());
    out.reserve(n + n / 3);
    for (int i = 0; i < n; ++i) {
        // A '.' goes before each digit whose distance from the end is a multiple of three:
        // "1234567" becomes "1.234.567".
        if (i > 0 && (n - i) % 3 == 0) out += u'.';
        out += digits[i];
    }
    return out;
}

// Renders the magnitude of v with picture p (no sign).
QString render(const Picture &p, const Decimal &magnitude)
{
    // The value is rounded to the maximum decimals first, and optional zeros are dropped next. For
    // example, 1234.5 gives "1.234,50" with "#,##0.00" and "1234,5" with "0.##".
    const Decimal r = magnitude.rescaled(p.maxFrac);
    const QString s = r.toString(); // "1234.50"
    const qsizetype dot = s.indexOf(u'.');
    QString intPart = dot < 0 ? s : s.left(dot);
    QString frac = dot < 0 ? QString() : s.mid(dot + 1);
    while (frac.size() > p.minFrac && frac.endsWith(u'0')) frac.chop(1);
    // Leading zeros only as far as the picture asks.
    while (intPart.size() > 1 && intPart.startsWith(u'0')) intPart.remove(0, 1);
    // With no '0' before the point, a zero integer part is left out: 0.5 with "#.00" gives ",50".
    if (intPart == u"0" && p.minInt == 0) intPart.clear();
    if (intPart.size() < p.minInt) intPart.prepend(QString(p.minInt - intPart.size(), u'0'));
    if (p.grouping) intPart = groupThousands(intPart);
    QString out = p.prefix + intPart;
    if (!frac.isEmpty()) out += u',' + frac;
    return out + p.suffix;
}

QString plain(const Decimal &v)
{
    QString s = v.toString();
    if (s.contains(u'.')) {
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    if (s == u"-0") s = QStringLiteral("0");
    s.replace(u'.', u',');
    return s;
}

QString formatPicture(const QString &displayFormat, const Decimal &value);

} // namespace

QString formatFloat(const QString &displayFormat, const Decimal &value)
{
    // An empty format shows the exact value without grouping: 1234.50 gives "1234,5".
    if (displayFormat.isEmpty()) return plain(value);
    try {
        return formatPicture(displayFormat, value);
    } catch (const DecimalOverflow &) {
        // Too many digits to pad to the picture's decimals: shown plain.
        return plain(value);
    }
}

namespace {

QString formatPicture(const QString &displayFormat, const Decimal &value)
{
    const QStringList secs = sections(displayFormat);
    const Picture pos = parsePicture(secs.value(0));
    // A first section without placeholders is shown as it stands, whatever the value.
    if (!pos.hasDigits) return displayFormat;
    // The zero section applies to values that round to zero in the main picture.
    const bool roundsToZero = value.rescaled(pos.maxFrac).isZero();
    if (roundsToZero && secs.size() >= 3 && !secs[2].isEmpty()) {
        const Picture z = parsePicture(secs[2]);
        return z.hasDigits ? render(z, Decimal()) : z.prefix + z.suffix;
    }
    if (value.isNegative() && !roundsToZero) {
        if (secs.size() >= 2 && !secs[1].isEmpty()) {
            const Picture neg = parsePicture(secs[1]);
            // The negative section draws the magnitude, so any minus sign must come from its own
            // literal text.
            return neg.hasDigits ? render(neg, value.abs()) : neg.prefix + neg.suffix;
        }
        return u'-' + render(pos, value.abs());
    }
    return render(pos, value.abs());
}

} // namespace

QString formatFloat(const QString &displayFormat, double value)
{
    bool ok = false;
    const Decimal d = Decimal::fromDoubleExact(value, &ok);
    // A double that cannot be held, such as NaN, an infinity or one too large, gives an empty
    // string.
    return ok ? formatFloat(displayFormat, d) : QString();
}

QString formatDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString formatTime(const QTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("hh:mm:ss")) : QString();
}

QString formatDateTime(const QDateTime &dateTime)
{
    return dateTime.isValid() ? dateTime.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
}

QDate parseDate(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    QString stripped = t;
    // A text of only slashes, blanks and underscores counts as no date: a null QDate with ok true.
    stripped.remove(u'/').remove(u' ').remove(u'_');
    if (stripped.isEmpty()) {
        if (ok) *ok = true;
        return {};
    }
    const QStringList parts = t.split(u'/');
    if (parts.size() == 3) {
        bool a, b, c;
        const int d = parts[0].trimmed().toInt(&a);
        const int m = parts[1].trimmed().toInt(&b);
        const int y = parts[2].trimmed().toInt(&c);
        const QDate date(y, m, d);
        // The year must have four digits, and QDate refuses impossible days such as 31 in month 2.
        if (a && b && c && parts[2].trimmed().size() == 4 && date.isValid()) {
            if (ok) *ok = true;
            return date;
        }
    }
    if (ok) *ok = false;
    return {};
}

QTime parseTime(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    QTime time = QTime::fromString(t, QStringLiteral("hh:mm:ss"));
    // Seconds are optional. An empty or unreadable text gives ok false, unlike parseDate.
    if (!time.isValid()) time = QTime::fromString(t, QStringLiteral("hh:mm"));
    if (ok) *ok = time.isValid();
    return time;
}

QString columnRefusal(const Decimal &value, int precision, int scale, const QString &field)
{
    if (value.fitsColumn(precision, scale))
        return {};
    const QString texto = formatFloat(QString(), value);
    // Decimals beyond the column's (trailing zeros aside) would be rounded away.
    qint64 corte = 1;
    // corte is 10 raised to the number of decimals beyond the column's, so a nonzero remainder
    // means digits would be lost. For example, 1.235 into scale 2 gives corte 10 and remainder 5;
    // otherwise the value is too large.
    for (int i = qMax(scale, 0); i < value.scale(); ++i)
        corte *= 10;
    if (value.units() % corte != 0)
        return QStringLiteral("O campo %1 aceita no máximo %2 casas decimais: %3 não pode ser gravado.")
            .arg(field)
            .arg(scale)
            .arg(texto);
    return QStringLiteral("O valor %1 é grande demais para o campo %2.").arg(texto, field);
}

} // namespace tramel

namespace tramel {

QString textRefusal(qsizetype length, int size, const QString &caption, const QString &field)
{
    // An empty result means the text is accepted.
    if (length <= size)
        return QString();
    return QStringLiteral("O texto da %1 é muito longo: o campo %2 aceita no máximo %3 caracteres.")
        .arg(caption, field)
        .arg(size);
}

} // namespace tramel
