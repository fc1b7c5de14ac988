/*
 * Validates and masks CPF and CNPJ numbers. maskedDigits extracts the digits and rejects foreign
 * characters, checkDigit computes one modulo-11 digit from descending weights, and repeatedNonZero
 * rejects numbers made of one non-zero digit. cpfValido and cnpjValido chain these and compare
 * both computed digits.
 */
#include "platform/text/Documents.h"

namespace tramel::text {

namespace {

// Digits of a masked or bare number, or an empty string when the text has
// a character that is neither a digit, a mask separator nor a mask blank.
QString maskedDigits(QStringView text)
{
    QString digits;
    for (QChar c : text) {
        // Only ASCII digits count. A digit from another script falls to the last branch and
        // rejects the whole text.
        if (c.isDigit() && c.unicode() < 0x80)
            digits.append(c);
        else if (c == u'.' || c == u'-' || c == u'/' || c == u' ' || c == u'_')
            continue;
        else
            return {};
    }
    return digits;
}

int checkDigit(const QString &digits, int count, int firstWeight, bool cycleAt9)
{
    int sum = 0;
    int weight = firstWeight;
    // Example for 11144477735: the first nine digits with weights 10..2 sum to 162, and 162 % 11
    // is 8, so the digit is 11 - 8 = 3. The second pass, with weights 11..2, sums to 204,
    // remainder 6, digit 5.
    for (int i = 0; i < count; ++i) {
        sum += (digits[i].unicode() - u'0') * weight;
        --weight;
        // With cycleAt9 the weights restart at 9 after 2, giving 5,4,3,2,9..2 for CNPJ.
        if (cycleAt9 && weight < 2)
            weight = 9;
    }
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

bool repeatedNonZero(const QString &digits)
{
    // digits must not be empty; both callers check the length first.
    for (QChar c : digits)
        if (c != digits[0])
            return false;
    return digits[0] != u'0';
}

} // namespace

QString onlyDigits(QStringView text)
{
    QString out;
    for (QChar c : text)
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            out.append(c);
    return out;
}

bool temDigitos(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            return true;
    return false;
}

bool cpfValido(QStringView cpf)
{
    const QString d = maskedDigits(cpf);
    if (d.size() != 11 || repeatedNonZero(d))
        return false;
    // weights 10..2 over 9 digits, then 11..2 over 10 digits
    return checkDigit(d, 9, 10, false) == d[9].unicode() - u'0'
        && checkDigit(d, 10, 11, false) == d[10].unicode() - u'0';
}

bool cnpjValido(QStringView cnpj)
{
    const QString d = maskedDigits(cnpj);
    if (d.size() != 14 || repeatedNonZero(d))
        return false;
    // weights 5,4,3,2,9..2 over 12 digits, then 6,5,4,3,2,9..2 over 13 digits
    return checkDigit(d, 12, 5, true) == d[12].unicode() - u'0'
        && checkDigit(d, 13, 6, true) == d[13].unicode() - u'0';
}

QString formatCpf(QStringView cpf)
{
    // Uses onlyDigits, so any other characters, letters included, are dropped before the length
    // check.
    const QString d = onlyDigits(cpf);
    if (d.size() != 11)
        return cpf.toString();
    return d.left(3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
}

QString formatCnpj(QStringView cnpj)
{
    const QString d = onlyDigits(cnpj);
    if (d.size() != 14)
        return cnpj.toString();
    return d.left(2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2);
}

} // namespace tramel::text
