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

// Whether a cNF may go into the key of the note numbered `numero`: never
// the note number itself (compared as 8 digits) nor one of the sequences the
// authority refuses (00000000, 11111111 ... 99999999, 12345678, 23456789 ...
// 01234567).
bool codigoNumericoAceito(int codigo, qint64 numero);

// A new cNF for the note numbered `numero`, drawn from the cryptographic
// source of the operating system (OpenSSL RAND_bytes), uniform over the
// accepted 8-digit codes, so that nobody can compute a key from the issuer,
// series and number. -1 with *erro when the source fails. The caller keeps
// the code with the note: the key must not change once built.
int sortearCodigoNumerico(qint64 numero, QString *erro = nullptr);

// The state code (cUF, IBGE) of a 7-digit municipality code: its first two
// digits when they name a state, else 0.
int codigoUfDoMunicipio(QStringView codigoMunicipio);
// The state code of a state abbreviation ("BA" gives 29), else 0.
int codigoUf(QStringView sigla);

} // namespace tramel::nfe
