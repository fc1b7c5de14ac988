/*
 * Shared helpers: a reversible per-character shift of strings, zero padding of numbers, and
 * PBKDF2-HMAC-SHA256 password hashing through OpenSSL. The stored hash text carries its own
 * iteration count and salt, so confere can check hashes made with any count in range.
 */
#include "uFuncoes.h"

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

QString EncryptMsg(const QString &text, int shift)
{
    QString out(text.size(), Qt::Uninitialized);
    for (int i = 0; i < text.size(); ++i)
        out[i] = QChar(char16_t((text.at(i).unicode() + shift) & 0xFFFF));
    return out;
}

QString DecryptMsg(const QString &text, int shift)
{
    return EncryptMsg(text, -shift);
}

QString Zeros(qint64 value, int digits)
{
    qint64 p = 1;
    for (int i = 0; i < digits; ++i)
        p *= 10;
    // Adding 10^digits forces a leading 1, which mid(1) drops: Zeros(5, 3) builds 1005 and returns
    // "005".
    return QString::number(value + p).mid(1, digits);
}

namespace tramel::senha {

namespace {
constexpr int kIteracoes = 120000;
constexpr int kSal = 16;
constexpr int kHash = 32;

QByteArray derive(const QString &senha, const QByteArray &sal, int iteracoes)
{
    const QByteArray pw = senha.toUtf8();
    QByteArray out(kHash, '\0');
    if (!PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char *>(sal.constData()),
                           int(sal.size()), iteracoes, EVP_sha256(), kHash,
                           reinterpret_cast<unsigned char *>(out.data())))
        return QByteArray();
    return out;
}
} // namespace

QString gera(const QString &senha)
{
    QByteArray sal(kSal, '\0');
    // Each call draws a fresh 16-byte salt, so equal passwords are stored as different text.
    RAND_bytes(reinterpret_cast<unsigned char *>(sal.data()), kSal);
    const QByteArray h = derive(senha, sal, kIteracoes);
    return QStringLiteral("PBKDF2$%1$%2$%3")
        .arg(kIteracoes)
        .arg(QString::fromLatin1(sal.toBase64()), QString::fromLatin1(h.toBase64()));
}

bool confere(const QString &senha, const QString &armazenada)
{
    const QStringList p = armazenada.split(QLatin1Char('$'));
    if (p.size() != 4 || p.at(0) != QLatin1String("PBKDF2"))
        return false;
    bool ok = false;
    const int iteracoes = p.at(1).toInt(&ok);
    // The bound keeps a stored count from demanding an unbounded derivation.
    if (!ok || iteracoes < 1 || iteracoes > 10000000)
        return false;
    const QByteArray sal = QByteArray::fromBase64(p.at(2).toLatin1());
    const QByteArray esperado = QByteArray::fromBase64(p.at(3).toLatin1());
    const QByteArray h = derive(senha, sal, iteracoes);
    // An empty derivation, which means OpenSSL failed, never matches. The sizes are checked first
    // because CRYPTO_memcmp compares a fixed length.
    return !h.isEmpty() && h.size() == esperado.size()
           && CRYPTO_memcmp(h.constData(), esperado.constData(), size_t(h.size())) == 0;
}

} // namespace tramel::senha
