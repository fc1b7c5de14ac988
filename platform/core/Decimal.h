#pragma once
// Exact fixed-point decimal: a signed 64-bit count of units scaled by 10^scale
// (scale 0..9). Used for every NUMERIC(p,s) value so money and weights never
// pass through binary floating point. Intermediate products and quotients use
// 128-bit integers; rounding is always half away from zero.

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace tramel {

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
    // Brazilian notation as typed by users: '.' groups thousands and is
    // ignored, ',' is the decimal separator ("1.234,56", "-0,5", "12").
    static Decimal fromBrString(QStringView text, bool *ok = nullptr);
    // The shortest decimal text that reads back as `value`, rounded half
    // away from zero to `scale` (so 2.675 gives 2.68, not 2.67).
    static Decimal fromDouble(double value, int scale);

    qint64 units() const { return m_units; }
    int scale() const { return m_scale; }

    // Same value at another scale, rounded half away from zero when shortened.
    Decimal rescaled(int scale) const;

    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    Decimal abs() const { return m_units < 0 ? Decimal(-m_units, m_scale) : *this; }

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
    Decimal operator-() const { return Decimal(-m_units, m_scale); }
    Decimal &operator+=(const Decimal &o) { return *this = *this + o; }
    Decimal &operator-=(const Decimal &o) { return *this = *this - o; }
    // Product at an explicit scale (full precision before rounding).
    Decimal multiplied(const Decimal &o, int scale) const;
    // Quotient at an explicit scale; division by zero gives zero and ok=false.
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
