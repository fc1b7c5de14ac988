/*
 * Converts between UTF-16 and Windows-1252. cp1252Byte maps one code unit to a byte: identity for
 * ASCII and 0xA0-0xFF, and a reverse search of kHigh for the rest. toCp1252 applies it unit by
 * unit, while fromCp1252 indexes kHigh directly.
 */
#include "platform/text/Cp1252.h"

namespace tramel::text {

namespace {

// Characters of bytes 0x80..0x9F; 0 marks a byte without a character.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,      // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178, // 98-9F
};

} // namespace

int cp1252Byte(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    if (u < 0xA0)
        return -1; // C1 controls are not part of cp1252
    // A zero entry in kHigh never matches here, since u is at least 0x100 by now.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return 0x80 + i;
    return -1;
}

QByteArray toCp1252(QStringView text)
{
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) { ascii = false; break; }
    // ASCII input skips NFC composition, which could not change it.
    const QString composed = ascii ? QString() : text.toString().normalized(QString::NormalizationForm_C);
    const QStringView src = ascii ? text : QStringView(composed);

    QByteArray out;
    out.reserve(src.size());
    for (qsizetype i = 0; i < src.size(); ++i) {
        const char16_t u = src[i].unicode();
        // A surrogate pair is consumed whole and yields one '?'. A lone surrogate reaches
        // cp1252Byte and also becomes '?'.
        if (QChar::isHighSurrogate(u) && i + 1 < src.size() && QChar::isLowSurrogate(src[i + 1].unicode())) {
            out.append('?');
            ++i;
            continue;
        }
        const int b = cp1252Byte(u);
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

QString fromCp1252(QByteArrayView bytes)
{
    QString out;
    // The output has exactly one character per byte. Bytes outside 0x80-0x9F keep their own value
    // as the code point.
    out.resize(bytes.size());
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        char16_t u = b;
        if (b >= 0x80 && b < 0xA0) {
            u = kHigh[b - 0x80];
            if (u == 0)
                u = 0xFFFD;
        }
        d[i] = QChar(u);
    }
    return out;
}

} // namespace tramel::text
