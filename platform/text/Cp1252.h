#pragma once
// Windows-1252, the single-byte code page of the exchange files read by the
// point-of-sale program. Own table: 0x80-0x9F hold typographic characters
// (euro sign, dashes, curly quotes...), not the Latin-1 C1 controls.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tramel::text {

// Encodes to cp1252. The text is first composed (NFC), so "e" + combining
// acute becomes one byte 0xE9. Every character without a cp1252 byte
// (including a whole surrogate pair) becomes one '?'.
QByteArray toCp1252(QStringView text);

// Decodes cp1252. The five bytes without a character in the code page
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become U+FFFD.
QString fromCp1252(QByteArrayView bytes);

// The cp1252 byte of one UTF-16 unit, or -1 when it has none.
int cp1252Byte(char16_t unit);

} // namespace tramel::text
