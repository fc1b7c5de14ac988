#pragma once
// Exact fixed-point decimal: a signed 64-bit count of units scaled by 10^scale
// (scale 0..9). Used for every NUMERIC(p,s) value so money and weights never
// pass through binary floating point. Intermediate products and quotients use
// 128-bit integers; rounding is always half away from zero.
//
// A result that does not fit the 64-bit count (an overflow) is an error,
// never a clamped value: the arithmetic, rescaled(), fromInt(), abs() and
// unary minus throw DecimalOverflow. Code that takes values from outside
// (an edit box, a dataset field, a statement parameter) checks first or
// catches it and refuses the value with a message.

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <stdexcept>

namespace tramel {

class DecimalOverflow : public std::overflow_error
{
public:
    DecimalOverflow() : std::overflow_error("valor fora do limite") {}
};

class Decimal
{
public:
    static constexpr int MaxScale = 9;

    constexpr Decimal() = default;
    // units / 10^scale, e.g. Decimal(123456, 2) == 1234.56. Scale is clamped to 0..9.
    constexpr Decimal(qint64 units, int scale)
        : m_units(units), m_scale(scale < 0 ? 0 : (scale > MaxScale ? MaxScale : scale)) {}

    static Decimal fromInt(qint64 value, int scale = 0);
    // Plain notation: optional sign, digits, optional '.' and fraction
    // ("1234.56", "-0.5", ".5", "+3"); surrounding blanks allowed. The scale
    // is the number of fraction digits given (more than 9 are rounded to 9).
    // Anything else (letters, ',', empty text) gives ok=false and zero.
    static Decimal fromString(QStringView text, bool *ok = nullptr);
    // Brazilian notation, the one rule for text typed or given in pt-BR:
    // optional sign, digits, optional '.' thousands groups that must be
    // complete ("1.234", "12.345.678", never "1.5" or "12.34.56"), optional
    // ',' and decimals ("1.234,56", "-0,5", "12", ",5"). Anything else, or a
    // value beyond the 64-bit count, gives ok=false and zero.
    static Decimal fromBrString(QStringView text, bool *ok = nullptr);
    // The shortest decimal text that reads back as `value`, rounded half
    // away from zero to `scale` (so 2.675 gives 2.68, not 2.67). NaN,
    // infinities and values beyond the 64-bit count at that scale are
    // errors: ok=false and zero, or DecimalOverflow when `ok` is null.
    static Decimal fromDouble(double value, int scale, bool *ok = nullptr);
    // The double's shortest decimal text with all its decimals (at most 9,
    // fewer when the integer part needs the room). NaN and infinities, or a
    // magnitude beyond the 64-bit count, as fromDouble().
    static Decimal fromDoubleExact(double value, bool *ok = nullptr);

    qint64 units() const { return m_units; }
    int scale() const { return m_scale; }

    // Same value at another scale, rounded half away from zero when shortened.
    Decimal rescaled(int scale) const;

    // Whether a NUMERIC(precision, scale) column holds this value exactly:
    // no more decimals than `scale` (trailing zeros aside) and at most
    // precision - scale digits before the point. Never throws.
    bool fitsColumn(int precision, int scale) const;

    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    Decimal abs() const { return m_units < 0 ? -*this : *this; }

    // "1234.50", "-0.05", "12" (scale digits always shown, '.' separator).
    QString toString() const;
    double toDouble() const;
    // Integer part, rounded half away from zero.
    qint64 toInt64() const;

    // + and - keep the larger scale; * keeps the larger scale of the operands
    // (rounded); / keeps the larger scale of the operands; divided() chooses.
    friend Decimal operator+(const Decimal &a, const Decimal &b);
    friend Decimal operator-(const Decimal &a, const Decimal &b);
    friend Decimal operator*(const Decimal &a, const Decimal &b);
    friend Decimal operator/(const Decimal &a, const Decimal &b);
    Decimal operator-() const;
    Decimal &operator+=(const Decimal &o) { return *this = *this + o; }
    Decimal &operator-=(const Decimal &o) { return *this = *this - o; }
    // Product at an explicit scale (full precision before rounding).
    Decimal multiplied(const Decimal &o, int scale) const;
    // Quotient at an explicit scale; division by zero gives zero and ok=false
    // (an overflowing quotient throws, as every result does).
    Decimal divided(const Decimal &o, int scale, bool *ok = nullptr) const;

    // Value comparison across scales: 1.5 == 1.50.
    static int compare(const Decimal &a, const Decimal &b);
    friend bool operator==(const Decimal &a, const Decimal &b) { return compare(a, b) == 0; }
    friend bool operator!=(const Decimal &a, const Decimal &b) { return compare(a, b) != 0; }
    friend bool operator<(const Decimal &a, const Decimal &b) { return compare(a, b) < 0; }
    friend bool operator<=(const Decimal &a, const Decimal &b) { return compare(a, b) <= 0; }
    friend bool operator>(const Decimal &a, const Decimal &b) { return compare(a, b) > 0; }
    friend bool operator>=(const Decimal &a, const Decimal &b) { return compare(a, b) >= 0; }

private:
    qint64 m_units = 0;
    int m_scale = 0;
};

} // namespace tramel

Q_DECLARE_METATYPE(tramel::Decimal)
