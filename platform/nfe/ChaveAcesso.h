#pragma once
// The 44-digit access key of an NF-e and its modulo-11 check digit:
// cUF(2) AAMM(4) CNPJ(14) mod(2) serie(3) nNF(9) tpEmis(1) cNF(8) cDV(1).

#include <QDate>
#include <QString>
#include <QStringView>

namespace tramel::nfe {

// The modulo-11 digit of a string of digits: weights 2 to 9 from the right,
// repeating; a remainder of 0 or 1 gives 0, otherwise 11 minus the remainder.
// -1 when the text is empty or holds a non-digit.
int digitoModulo11(QStringView digits);

struct PartesChave {
    int cUF = 0;
    QDate emissao;     // year and month are used
    QString cnpj;      // digits only (an 11-digit CPF is padded to 14)
    int modelo = 55;
    int serie = 0;     // 0..999
    int numero = 0;    // 1..999999999
    int tpEmis = 1;
    int codigo = 0;    // cNF, 0..99999999
};

// The full key with its check digit, or an empty string with *erro when a
// part is out of range.
QString montarChave(const PartesChave &p, QString *erro = nullptr);

// True for 44 digits whose last digit is the check digit of the other 43.
bool chaveValida(QStringView chave);

// A cNF for the key that differs from the note number, as the layout asks
// (the same numbers give the same code; fine for one issuer's notes).
int codigoNumerico(int numero, int serie);

} // namespace tramel::nfe
