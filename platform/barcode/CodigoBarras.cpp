/*
 * Computes and checks EAN-13 check digits and draws valid codes through zint as RGB images. Code
 * 128 text is also encoded with zint, and one raster row is turned back into a list of bar and
 * space widths in modules. Both zint symbols are freed on every return path.
 */
#include "platform/barcode/CodigoBarras.h"

#include <zint.h>

#include <QtGlobal>

#include <memory>

namespace tramel::barcode {

namespace {
bool soDigitos(QStringView s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}
} // namespace

// Returns -1 unless the input is exactly twelve ASCII digits.
int ean13CheckDigit(QStringView d)
{
    if (d.size() != 12 || !soDigitos(d))
        return -1;
    int soma = 0;
    for (int i = 0; i < 12; ++i) {
        // Position from the right of the data digits: 1 for d[11].
        const int daDireita = 12 - i;
        // The weight is 3 for odd positions from the right, starting at d[11], and 1 for even
        // ones. "000000000001" sums to 3, so its check digit is (10-3)%10 = 7.
        soma += (d[i].unicode() - u'0') * (daDireita % 2 == 1 ? 3 : 1);
    }
    // The outer %10 turns a sum already ending in 0 into check digit 0 instead of 10.
    return (10 - soma % 10) % 10;
}

QString ean13WithCheckDigit(QStringView d)
{
    const int c = ean13CheckDigit(d);
    // Invalid input gives an empty string, never a partial code.
    return c < 0 ? QString() : d.toString() + QChar(u'0' + c);
}

bool ean13Valid(QStringView code)
{
    return code.size() == 13 && soDigitos(code) && ean13CheckDigit(code.left(12)) == code[12].unicode() - u'0';
}

QImage ean13Image(QStringView code, int scale, QString *erro)
{
    if (!ean13Valid(code)) {
        if (erro)
            *erro = QStringLiteral("código EAN-13 inválido");
        return {};
    }
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> s(ZBarcode_Create(), ZBarcode_Delete);
    if (!s)
        return {};
    s->symbology = BARCODE_EANX;
    // A scale below 1 is raised to 1; a scale of 3 becomes 1.5.
    s->scale = float(scale < 1 ? 1 : scale) / 2.0f; // zint's raster scale 0.5 is one pixel per module
    s->show_hrt = 1;
    const QByteArray dados = code.toLatin1();
    const int r = ZBarcode_Encode_and_Buffer(s.get(), reinterpret_cast<const unsigned char *>(dados.constData()),
                                             int(dados.size()), 0);
    // Results below ZINT_ERROR, such as warnings, are accepted as long as a bitmap exists.
    if (r >= ZINT_ERROR || !s->bitmap) {
        if (erro)
            *erro = QString::fromLatin1(s->errtxt);
        return {};
    }
    QImage img(s->bitmap_width, s->bitmap_height, QImage::Format_RGB888);
    for (int y = 0; y < s->bitmap_height; ++y)
        memcpy(img.scanLine(y), s->bitmap + size_t(y) * size_t(s->bitmap_width) * 3, size_t(s->bitmap_width) * 3);
    return img;
}

// Returns widths alternating dark and light, starting with a bar; an empty list means encoding
// failed, with zint's text in erro when given.
QList<int> code128Barras(const QString &texto, QString *erro)
{
    QList<int> r;
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> dono(ZBarcode_Create(), ZBarcode_Delete);
    zint_symbol *s = dono.get();
    if (!s)
        return r;
    s->symbology = BARCODE_CODE128;
    s->show_hrt = 0;
    s->whitespace_width = 0;
    s->border_width = 0;
    s->scale = 1;
    const QByteArray b = texto.toLatin1();
    const int res = ZBarcode_Encode_and_Buffer(s, reinterpret_cast<const unsigned char *>(b.constData()), int(b.size()), 0);
    if (res >= ZINT_ERROR || !s->bitmap || s->width <= 0) {
        if (erro) *erro = QStringLiteral("Código de barras não gerado: %1").arg(QString::fromLatin1(s->errtxt));
        return r;
    }
    // One row of the raster, read as runs and brought back to modules.
    const int largura = s->bitmap_width;
    // Pixels per module come from the bitmap width over the symbol's module width, and the middle
    // row is sampled.
    const double pxModulo = double(largura) / s->width;
    const unsigned char *linha = s->bitmap + (s->bitmap_height / 2) * largura * 3;
    bool escuro = true;
    int corrida = 0;
    int x = 0;
    while (x < largura && linha[x * 3] > 127) ++x; // leading blank, if any
    // Values below 128 count as dark, so the 127/128 split matches the leading-blank skip.
    for (; x < largura; ++x) {
        const bool px = linha[x * 3] < 128;
        if (px == escuro) ++corrida;
        else {
            // Each finished run is rounded to modules and never below 1. With 2 pixels per module,
            // a 6-pixel run gives 3.
            r << qMax(1, qRound(corrida / pxModulo));
            escuro = px;
            corrida = 1;
        }
    }
    // A trailing light run is dropped, so the list always ends on a bar.
    if (escuro && corrida > 0) r << qMax(1, qRound(corrida / pxModulo));
    return r;
}

} // namespace tramel::barcode
