/*
 * Builds and checks the 44-digit NF-e access key and draws its random numeric code. montarChave
 * range-checks each part, formats it at its fixed width and appends the digitoModulo11 check
 * digit, which chaveValida recomputes. sortearCodigoNumerico draws from OpenSSL's random source
 * and filters each draw through codigoNumericoAceito. A table of 27 state abbreviations and codes
 * backs the two lookups at the end.
 */
#include "platform/nfe/ChaveAcesso.h"

#include <openssl/err.h>
#include <openssl/rand.h>

namespace tramel::nfe {

int digitoModulo11(QStringView digits)
{
    if (digits.isEmpty())
        return -1;
    int soma = 0, peso = 2;
    // For "12345", from the right: 5×2 + 4×3 + 3×4 + 2×5 + 1×6 = 50, and 50 % 11 = 6, so the digit
    // is 11 − 6 = 5.
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const QChar c = digits[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        soma += (c.unicode() - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

QString montarChave(const PartesChave &p, QString *erro)
{
    auto falha = [&](const QString &m) {
        if (erro) *erro = m;
        return QString();
    };
    QString cnpj;
    for (QChar c : p.cnpj)
        if (c.isDigit()) cnpj.append(c);
    // An 11-digit CPF is left-padded with zeros to fill the 14 positions of the key.
    if (cnpj.size() == 11)
        cnpj = cnpj.rightJustified(14, QLatin1Char('0'));
    if (p.cUF < 11 || p.cUF > 99)
        return falha(QStringLiteral("Código da UF inválido na chave de acesso: %1").arg(p.cUF));
    if (!p.emissao.isValid())
        return falha(QStringLiteral("Data de emissão inválida na chave de acesso"));
    if (cnpj.size() != 14)
        return falha(QStringLiteral("CNPJ do emitente inválido na chave de acesso: \"%1\"").arg(p.cnpj));
    if (p.modelo < 0 || p.modelo > 99)
        return falha(QStringLiteral("Modelo inválido na chave de acesso: %1").arg(p.modelo));
    if (p.serie < 0 || p.serie > 999)
        return falha(QStringLiteral("Série inválida na chave de acesso: %1").arg(p.serie));
    if (p.numero < 1 || p.numero > 999999999)
        return falha(QStringLiteral("Número inválido na chave de acesso: %1").arg(p.numero));
    if (p.tpEmis < 1 || p.tpEmis > 9)
        return falha(QStringLiteral("Tipo de emissão inválido na chave de acesso: %1").arg(p.tpEmis));
    if (p.codigo < 0 || p.codigo > 99999999)
        return falha(QStringLiteral("Código numérico inválido na chave de acesso: %1").arg(p.codigo));
    const QChar z = QLatin1Char('0');
    // Each part is zero-padded to its width (2+2+2+14+2+3+9+1+8 = 43 digits), and only the last
    // two digits of the year are used. tpEmis needs no padding because it is checked to be 1 to 9.
    QString base = QStringLiteral("%1%2%3%4%5%6%7%8%9")
                       .arg(p.cUF, 2, 10, z)
                       .arg(p.emissao.year() % 100, 2, 10, z)
                       .arg(p.emissao.month(), 2, 10, z)
                       .arg(cnpj)
                       .arg(p.modelo, 2, 10, z)
                       .arg(p.serie, 3, 10, z)
                       .arg(p.numero, 9, 10, z)
                       .arg(p.tpEmis)
                       .arg(p.codigo, 8, 10, z);
    return base + QString::number(digitoModulo11(base));
}

bool chaveValida(QStringView chave)
{
    if (chave.size() != 44)
        return false;
    const int dv = digitoModulo11(chave.left(43));
    // A non-digit anywhere in the first 43 characters makes digitoModulo11 return -1, and the key
    // is refused.
    return dv >= 0 && chave[43] == QLatin1Char(char('0' + dv));
}

bool codigoNumericoAceito(int codigo, qint64 numero)
{
    if (codigo < 0 || codigo > 99999999)
        return false;
    // The code may not equal the note number cut to its last 8 digits: note 1234567890 forbids cNF
    // 34567890. A negative number skips this test.
    if (numero >= 0 && qint64(codigo) == numero % 100000000)
        return false;
    const QString c = QStringLiteral("%1").arg(codigo, 8, 10, QLatin1Char('0'));
    bool repetido = true;
    for (QChar d : c)
        repetido = repetido && d == c[0];
    if (repetido)
        return false;
    // Eight ascending digits, wrapping from 9 to 0.
    bool sequencia = true;
    // Each digit must be the previous one plus 1, modulo 10, so both 12345678 and 90123456 count
    // as sequences.
    for (int i = 1; i < 8; ++i)
        sequencia = sequencia && c[i].unicode() - '0' == (c[i - 1].unicode() - '0' + 1) % 10;
    return !sequencia;
}

int sortearCodigoNumerico(qint64 numero, QString *erro)
{
    // Rejection sampling keeps the draw uniform: 4,200,000,000 is the
    // largest multiple of 10^8 a 32-bit value reaches.
    constexpr quint32 kTeto = 4200000000u;
    // Draws at or above kTeto are redrawn so that every remainder is equally likely. At most 1000
    // draws are made, and a failure of RAND_bytes ends the attempts at once.
    for (int tentativa = 0; tentativa < 1000; ++tentativa) {
        quint32 x = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char *>(&x), sizeof x) != 1) {
            ERR_clear_error();
            break;
        }
        if (x >= kTeto)
            continue;
        const int c = int(x % 100000000u);
        if (codigoNumericoAceito(c, numero))
            return c;
    }
    if (erro) *erro = QStringLiteral("Não foi possível sortear o código numérico da chave de acesso.");
    return -1;
}

namespace {

struct Uf {
    const char *sigla;
    int codigo;
};

constexpr Uf kUfs[] = {{"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17},
                       {"MA", 21}, {"PI", 22}, {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27},
                       {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32}, {"RJ", 33}, {"SP", 35}, {"PR", 41},
                       {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53}};

} // namespace

int codigoUfDoMunicipio(QStringView codigoMunicipio)
{
    const QStringView m = codigoMunicipio.trimmed();
    if (m.size() != 7)
        return 0;
    for (QChar c : m)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    // For 2927408, the first two digits, 29, are in the table, so 29 is returned. 2027408 gives 0
    // because 20 is not in the table.
    const int uf = m.left(2).toInt();
    for (const Uf &u : kUfs)
        if (u.codigo == uf)
            return uf;
    return 0;
}

int codigoUf(QStringView sigla)
{
    // Case and surrounding blanks are ignored: " ba " gives 29.
    const QString s = sigla.trimmed().toString().toUpper();
    for (const Uf &u : kUfs)
        if (s == QLatin1String(u.sigla))
            return u.codigo;
    return 0;
}

} // namespace tramel::nfe
