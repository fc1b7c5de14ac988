#pragma once
// Bar codes drawn by zint: EAN-13 (the GS1 check digit and the symbol as a
// picture) and Code 128 (its bars, for vector drawing).
//
// The check digit weighs the digits 3 and 1 alternately from the right
// (the rightmost data digit weighs 3): check = (10 - sum mod 10) mod 10.
//
//   ean13CheckDigit(u"789000000103") -> 3
//   ean13Valid(u"7890000001033")     -> true
//   QImage img = ean13Image(u"7890000001033", 2);   // drawn by zint

#include <QImage>
#include <QList>
#include <QString>
#include <QStringView>

namespace tramel::barcode {

// The check digit of 12 data digits; -1 when the text is not 12 digits.
int ean13CheckDigit(QStringView twelveDigits);

// The 12 data digits followed by their check digit; empty when the text is
// not 12 digits.
QString ean13WithCheckDigit(QStringView twelveDigits);

// 13 digits whose last one is the check digit of the first 12.
bool ean13Valid(QStringView code);

// The symbol with its human-readable digits, `scale` pixels per module,
// black on white. A null image when the code is not a valid EAN-13 or zint
// refuses it (`erro` gets zint's text then).
QImage ean13Image(QStringView code, int scale = 2, QString *erro = nullptr);

// The bars of Code 128 (zint encodes an all-digit text in subset C):
// alternating bar and space widths in modules, starting with a bar, for
// drawing the symbol as vector boxes at any size. Empty with *erro when the
// text cannot be encoded.
QList<int> code128Barras(const QString &texto, QString *erro = nullptr);

} // namespace tramel::barcode
