/*
 * Implements Decimal by bringing operands to a common scale as 128-bit integers, computing there,
 * and narrowing back to 64 bits. narrow is the single point where a result that does not fit
 * throws DecimalOverflow. unitsAt widens a value to a larger scale, and divRound shortens it with
 * half-away-from-zero rounding. Text and double conversion build the units digit by digit, and
 * round on the first discarded digit.
 */
#include "Decimal.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace tramel {

namespace {

using i128 = __int128;

// These are 10^0 through 10^18, every power of ten that fits in qint64.
constexpr qint64 kPow10[] = {1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL,
                             10000000LL, 100000000LL, 1000000000LL, 10000000000LL,
                             100000000000LL, 1000000000000LL, 10000000000000LL,
                             100000000000000LL, 1000000000000000LL, 10000000000000000LL,
                             100000000000000000LL, 1000000000000000000LL};

// Powers above 18 are built from factors of 10^18. With scales limited to 0..9 and precision to
// 18, the exponents used here stay within 18.
i128 pow10i(int n)
{
    i128 r = 1;
    while (n >= 18) { r *= kPow10[18]; n -= 18; }
    return r * kPow10[n];
}

// n / d rounded half away from zero (d > 0).
i128 divRound(i128 n, i128 d)
{
    // Rounding works on magnitudes and then restores the sign, so it is symmetric: 7/2 gives 4 and
    // -7/2 gives -4, because twice the remainder 1 reaches the divisor 2.
    if (d < 0) { n = -n; d = -d; }
    const bool neg = n < 0;
    if (neg) n = -n;
    i128 q = n / d;
    const i128 r = n % d;
    if (r * 2 >= d) ++q;
    return neg ? -q : q;
}

bool fits(i128 v)
{
    return v <= i128(std::numeric_limits<qint64>::max()) && v >= i128(std::numeric_limits<qint64>::min());
}

qint64 narrow(i128 v)
{
    // A value beyond the 64-bit range cannot be held: an error, never a
    // clamped (believable but wrong) amount.
    if (!fits(v)) throw DecimalOverflow();
    return qint64(v);
}

// The scale must be at least d.scale(), and callers pass the larger of two scales. For example,
// 1.5 (15 at scale 1) at scale 3 is 1500.
i128 unitsAt(const Decimal &d, int scale)
{
    return i128(d.units()) * pow10i(scale - d.scale());
}

// Parses sign, digits and one decimal separator; with `grouped`, '.'
// separates complete thousands groups in the integer part.
Decimal parse(QStringView text, QChar decimalSep, bool grouped, bool *ok)
{
    // Every early return leaves ok false and gives a zero Decimal.
    if (ok) *ok = false;
    QStringView s = text.trimmed();
    if (s.isEmpty()) return {};
    bool neg = false;
    qsizetype i = 0;
    if (s[0] == u'-' || s[0] == u'+') { neg = s[0] == u'-'; ++i; }
    i128 units = 0;
    int scale = 0;
    int digits = 0;
    bool inFraction = false;
    int extraDigit = -1; // first digit beyond scale 9, for rounding
    int groupLen = 0;    // digits since the start or the last group mark
    bool sawGroup = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        // Only ASCII 0 to 9 count as digits; any other character falls through to the refusal
        // branch.
        if (c.isDigit() && c.unicode() < 128) {
            const int d = c.unicode() - '0';
            ++digits;
            if (inFraction) {
                // Fraction digits past the ninth are not added. Only the first of them is kept, to
                // round the ninth: "0.1234567895" becomes 0.123456790.
                if (scale < Decimal::MaxScale) { units = units * 10 + d; ++scale; }
                else if (extraDigit < 0) extraDigit = d;
            } else {
                ++groupLen;
                units = units * 10 + d;
                // The integer part is checked digit by digit. The at most nine fraction digits
                // that follow are checked once, at the end.
                if (units > i128(std::numeric_limits<qint64>::max())) return {};
            }
        } else if (c == decimalSep && !inFraction) {
            // With grouping, the last group before the comma must be complete: "1.234,5" passes
            // and "1.23,5" is refused.
            if (sawGroup && groupLen != 3) return {};
            inFraction = true;
        } else if (grouped && c == u'.' && !inFraction) {
            // The first group has 1 to 3 digits, every later one exactly 3.
            if (groupLen == 0 || groupLen > 3 || (sawGroup && groupLen != 3)) return {};
            sawGroup = true;
            groupLen = 0;
        } else {
            return {};
        }
    }
    if (digits == 0) return {};
    // The same rule applies without decimals: "12.345" passes, while "12.34" and "1.5" end with an
    // incomplete group and are refused.
    if (sawGroup && !inFraction && groupLen != 3) return {};
    if (extraDigit >= 5) ++units;
    if (units > i128(std::numeric_limits<qint64>::max())) return {};
    if (ok) *ok = true;
    return Decimal(neg ? -qint64(units) : qint64(units), scale);
}

} // namespace

Decimal Decimal::fromInt(qint64 value, int scale)
{
    // The scale is clamped here just as the constructor clamps it, so the multiplier matches the
    // stored scale: fromInt(12, 2) stores 1200 at scale 2.
    return Decimal(narrow(i128(value) * pow10i(qBound(0, scale, MaxScale))), scale);
}

bool Decimal::fitsColumn(int precision, int scale) const
{
    if (precision < 1 || precision > 18 || scale < 0 || scale > precision) return false;
    i128 u = m_units;
    if (m_scale > scale) {
        const i128 cut = pow10i(m_scale - scale);
        // Only zero digits may be cut: 1.50 fits scale 1 as 15, while 1.55 does not.
        if (u % cut != 0) return false; // decimals the column would round away
        u /= cut;
    } else {
        u *= pow10i(scale - m_scale);
    }
    // For example, NUMERIC(5,2) has a limit of 10^5 units at scale 2, so 999.99 fits and 1000.00
    // does not.
    const i128 limit = pow10i(precision);
    return u < limit && u > -limit;
}

Decimal Decimal::fromString(QStringView text, bool *ok)
{
    return parse(text, u'.', false, ok);
}

Decimal Decimal::fromBrString(QStringView text, bool *ok)
{
    return parse(text, u',', true, ok);
}

Decimal Decimal::fromDouble(double value, int scale, bool *ok)
{
    const int target = qBound(0, scale, MaxScale);
    // With ok null, a failure throws instead of returning zero.
    auto fail = [&]() -> Decimal {
        if (!ok) throw DecimalOverflow();
        *ok = false;
        return Decimal(0, target);
    };
    if (ok) *ok = true;
    if (!std::isfinite(value)) return fail();
    // Shortest round-trip text, then exact decimal rounding.
    const QString s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // 'f' with shortest precision never uses an exponent; parse it whole.
    QStringView v(s);
    i128 units = 0;
    bool neg = false;
    qsizetype i = 0;
    if (!v.isEmpty() && v[0] == u'-') { neg = true; i = 1; }
    int fracDigits = 0;
    int roundDigit = -1;
    bool intPart = true;
    for (; i < v.size(); ++i) {
        const QChar c = v[i];
        if (c == u'.') { intPart = false; continue; }
        // Any character other than a digit or '.' is treated as a failure.
        const int d = c.unicode() - '0';
        if (d < 0 || d > 9) return fail();
        if (intPart) {
            units = units * 10 + d;
            if (units > i128(std::numeric_limits<qint64>::max())) return fail();
        } else if (fracDigits < target) {
            units = units * 10 + d;
            ++fracDigits;
        } else if (roundDigit < 0) {
            roundDigit = d;
        }
    }
    // The value is padded to exactly `target` decimals, so 2.5 at scale 2 becomes 250. The padding
    // can overflow, which the fits check after rounding catches.
    while (fracDigits < target) { units *= 10; ++fracDigits; }
    if (roundDigit >= 5) ++units;
    if (neg) units = -units;
    if (!fits(units)) return fail();
    return Decimal(qint64(units), target);
}

Decimal Decimal::fromDoubleExact(double value, bool *ok)
{
    bool fitted = false;
    // Scales are tried from 9 down and the first that fits is taken. For example, 1e15 needs 10^24
    // units at scale 9 and does not fit, but at scale 3 it is 10^18 and does.
    for (int scale = MaxScale; scale >= 0; --scale) {
        const Decimal d = fromDouble(value, scale, &fitted);
        if (fitted) {
            if (ok) *ok = true;
            return d;
        }
        // NaN and infinities fail at every scale, so the loop stops. The final call reports the
        // failure through ok, or throws, as it does for a finite value too large even at scale 0.
        if (!std::isfinite(value)) break;
    }
    return fromDouble(value, 0, ok);
}

Decimal Decimal::rescaled(int scale) const
{
    scale = qBound(0, scale, MaxScale);
    if (scale == m_scale) return *this;
    // Widening is exact, and shortening rounds half away from zero: 1.25 to one decimal gives 1.3,
    // and -1.25 gives -1.3.
    if (scale > m_scale) return Decimal(narrow(unitsAt(*this, scale)), scale);
    return Decimal(narrow(divRound(m_units, pow10i(m_scale - scale))), scale);
}

QString Decimal::toString() const
{
    const bool neg = m_units < 0;
    // Work on the magnitude as unsigned to cope with the minimum value.
    quint64 mag = neg ? quint64(0) - quint64(m_units) : quint64(m_units);
    QString digits = QString::number(mag);
    if (m_scale > 0) {
        // The digits are padded so at least one precedes the point: 5 units at scale 2 become
        // "005", then "0.05".
        if (digits.size() <= m_scale)
            digits.prepend(QString(m_scale - digits.size() + 1, u'0'));
        digits.insert(digits.size() - m_scale, u'.');
    }
    if (neg) digits.prepend(u'-');
    return digits;
}

double Decimal::toDouble() const
{
    // Text conversion gives the double nearest to the exact decimal value.
    return toString().toDouble();
}

qint64 Decimal::toInt64() const
{
    // The value is rounded, not truncated: 2.5 gives 3 and -2.5 gives -3.
    return rescaled(0).units();
}

Decimal Decimal::operator-() const
{
    // Negating the minimum count has no 64-bit result.
    if (m_units == std::numeric_limits<qint64>::min()) throw DecimalOverflow();
    return Decimal(-m_units, m_scale);
}

Decimal operator+(const Decimal &a, const Decimal &b)
{
    const int s = qMax(a.scale(), b.scale());
    // Both operands are aligned in 128 bits, so only the final sum can overflow. For example, 1.5
    // + 0.25 is 150 + 25 = 175 at scale 2.
    return Decimal(narrow(unitsAt(a, s) + unitsAt(b, s)), s);
}

Decimal operator-(const Decimal &a, const Decimal &b)
{
    const int s = qMax(a.scale(), b.scale());
    return Decimal(narrow(unitsAt(a, s) - unitsAt(b, s)), s);
}

Decimal Decimal::multiplied(const Decimal &o, int scale) const
{
    scale = qBound(0, scale, MaxScale);
    const i128 p = i128(m_units) * i128(o.m_units); // at scale m_scale + o.m_scale
    const int ps = m_scale + o.m_scale;
    // For example, 1.25 * 1.5 at scale 2 is 125 * 15 = 1875 at scale 3, rounded by 10 to 188,
    // which is 1.88.
    if (ps >= scale) return Decimal(narrow(divRound(p, pow10i(ps - scale))), scale);
    // Checked before widening, so the 128-bit product never wraps.
    if (!fits(p)) throw DecimalOverflow();
    return Decimal(narrow(p * pow10i(scale - ps)), scale);
}

Decimal operator*(const Decimal &a, const Decimal &b)
{
    return a.multiplied(b, qMax(a.scale(), b.scale()));
}

Decimal Decimal::divided(const Decimal &o, int scale, bool *ok) const
{
    scale = qBound(0, scale, MaxScale);
    if (o.m_units == 0) {
        if (ok) *ok = false;
        return Decimal(0, scale);
    }
    if (ok) *ok = true;
    // (a/10^sa) / (b/10^sb) * 10^scale = a * 10^(scale + sb - sa) / b
    const int e = scale + o.m_scale - m_scale;
    i128 n = m_units;
    i128 d = o.m_units;
    // Scaling the numerator, or the divisor when e is negative, keeps everything exact until the
    // single rounding: 1 / 3 at scale 2 is 100 / 3 = 33, which is 0.33.
    if (e >= 0) n *= pow10i(e);
    else d *= pow10i(-e);
    return Decimal(narrow(divRound(n, d)), scale);
}

Decimal operator/(const Decimal &a, const Decimal &b)
{
    // For example, 1 / 3 with both operands at scale 0 gives 0, and 10 / 4 gives 3.
    return a.divided(b, qMax(a.scale(), b.scale()));
}

int Decimal::compare(const Decimal &a, const Decimal &b)
{
    const int s = qMax(a.scale(), b.scale());
    // Alignment in 128 bits means the comparison itself never overflows.
    const i128 x = unitsAt(a, s), y = unitsAt(b, s);
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace tramel
