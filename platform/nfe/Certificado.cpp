/*
 * Reads PKCS#12 files into Certificado objects through OpenSSL and turns the X.509 certificate
 * into the text the windows show: serial, names, validity and the company CNPJ. The helpers at the
 * top convert ASN.1 strings, names and times into Qt types. cnpjOtherName and cnpjNomeComum are
 * the two CNPJ sources that cnpjDoCertificado and certificadoDoEmitente combine. Each Certificado
 * holds its key and certificate in shared_ptr, so copies share the same OpenSSL objects.
 * percorrerPasta opens every file of a folder with a list of passwords and hands each certificate
 * to a callback, and listarCertificados and certificadoPorSerie build the folder store on it.
 */
#include "platform/nfe/Certificado.h"

#include "platform/text/Documents.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <mutex>
#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace tramel::nfe {

namespace {

void carregarProvedores()
{
    // call_once runs the provider loading once per process, even when several threads open
    // certificates at the same time.
    static std::once_flag once;
    std::call_once(once, [] {
        // Files exported by other systems still use RC2 and 3DES: the legacy
        // provider reads them; the default one does everything else.
        OSSL_PROVIDER_load(nullptr, "legacy");
        // Once a provider is loaded explicitly, OpenSSL no longer loads the default one by itself,
        // so it is loaded here as well.
        OSSL_PROVIDER_load(nullptr, "default");
    });
}

// ASN1_STRING_to_UTF8 converts any ASN.1 string type into a newly allocated UTF-8 buffer, which is
// copied and then freed. A null string or a failed conversion gives an empty QString.
QString textoAsn1(const ASN1_STRING *s)
{
    if (!s)
        return QString();
    unsigned char *utf8 = nullptr;
    const int n = ASN1_STRING_to_UTF8(&utf8, s);
    if (n < 0)
        return QString();
    QString r = QString::fromUtf8(reinterpret_cast<const char *>(utf8), n);
    OPENSSL_free(utf8);
    return r;
}

QString nomeUmaLinha(const X509_NAME *nome)
{
    BIO *b = BIO_new(BIO_s_mem());
    // Clearing ASN1_STRFLGS_ESC_MSB keeps bytes above 0x7F as they are instead of escaping them,
    // so accented UTF-8 names survive fromUtf8.
    X509_NAME_print_ex(b, nome, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char *dados = nullptr;
    // The BIO's buffer is not NUL-terminated and belongs to the BIO, so its length is passed
    // explicitly and the bytes are copied before BIO_free.
    const long n = BIO_get_mem_data(b, &dados);
    QString r = QString::fromUtf8(dados, int(n));
    BIO_free(b);
    return r;
}

QString nomeComum(const X509_NAME *nome)
{
    // Only the first common-name entry is used, found by searching from -1. A name without a CN
    // gives an empty string.
    const int i = X509_NAME_get_index_by_NID(nome, NID_commonName, -1);
    if (i < 0)
        return QString();
    return textoAsn1(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nome, i)));
}

// Keeps only ASCII 0 to 9, so "12.345.678/0001-90" gives "12345678000190".
QString digitos(QStringView s)
{
    QString o;
    for (QChar c : s)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) o.append(c);
    return o;
}

QDateTime tempoAsn1(const ASN1_TIME *t)
{
    // ASN1_TIME_to_tm counts years from 1900 and months from 0, which explains the +1900 and +1. A
    // null or unparsable time gives an invalid QDateTime.
    struct tm tm {};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1)
        return QDateTime();
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec),
                     Qt::UTC);
}

// Takes the oldest error of the thread's queue and then empties the queue. An empty queue gives an
// empty string, which dePkcs12 reports as a wrong password.
QString erroOpenSsl()
{
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (!e)
        return QString();
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

} // namespace

namespace {

// The CNPJ of the ICP-Brasil otherName 2.16.76.1.3.3, or empty.
QString cnpjOtherName(X509 *cert)
{
    // The subject alternative names are decoded into a newly owned stack, freed at the end. A
    // certificate without that extension yields null and so an empty result.
    auto *nomes = static_cast<GENERAL_NAMES *>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    if (!nomes)
        return QString();
    ASN1_OBJECT *oid = OBJ_txt2obj("2.16.76.1.3.3", 1);
    QString achado;
    // The loop stops at the first matching entry that yields a CNPJ. Entries with another type or
    // OID, or with a null value, are passed over.
    for (int i = 0; i < sk_GENERAL_NAME_num(nomes) && achado.isEmpty(); ++i) {
        GENERAL_NAME *g = sk_GENERAL_NAME_value(nomes, i);
        if (g->type != GEN_OTHERNAME || OBJ_cmp(g->d.otherName->type_id, oid) != 0)
            continue;
        const ASN1_TYPE *v = g->d.otherName->value;
        if (!v)
            continue;
        switch (v->type) {
        case V_ASN1_OCTET_STRING:
        case V_ASN1_UTF8STRING:
        case V_ASN1_PRINTABLESTRING:
        case V_ASN1_IA5STRING:
        case V_ASN1_VISIBLESTRING: {
            // Only string-like values are read. Their raw bytes are reduced to digits and accepted
            // only when exactly 14 remain; otherwise the search goes on to the next entry.
            const QString d = digitos(QString::fromLatin1(
                reinterpret_cast<const char *>(ASN1_STRING_get0_data(v->value.asn1_string)),
                ASN1_STRING_length(v->value.asn1_string)));
            if (d.size() == 14) achado = d;
            break;
        }
        default:
            break;
        }
    }
    ASN1_OBJECT_free(oid);
    GENERAL_NAMES_free(nomes);
    return achado;
}

// The 14 digits after the last ":" of the subject's common name, or empty.
QString cnpjNomeComum(X509 *cert)
{
    const QString cn = nomeComum(X509_get_subject_name(cert));
    // For a common name "EMPRESA LTDA:12345678000190", the text after the last colon is trimmed
    // and accepted only when it is exactly 14 digits. A CN with no colon, or with other text after
    // it, gives an empty string.
    const qsizetype dp = cn.lastIndexOf(QLatin1Char(':'));
    if (dp >= 0) {
        const QString resto = cn.mid(dp + 1).trimmed();
        if (resto.size() == 14 && digitos(resto) == resto)
            return resto;
    }
    return QString();
}

} // namespace

QString cnpjDoCertificado(X509 *cert)
{
    if (!cert)
        return QString();
    const QString outro = cnpjOtherName(cert);
    // When both sources hold a CNPJ, the otherName wins; the common name is consulted only when
    // the otherName gives nothing.
    return outro.isEmpty() ? cnpjNomeComum(cert) : outro;
}

bool certificadoDoEmitente(const Certificado &c, const QString &cnpjEmitente, QString *erro)
{
    auto falha = [&](const QString &m) {
        if (erro) *erro = m;
        return false;
    };
    // Punctuation in the issuer's CNPJ is dropped first. Anything other than 14 digits after that
    // is refused before the certificate is looked at.
    const QString emitente = digitos(cnpjEmitente);
    if (emitente.size() != 14)
        return falha(QStringLiteral("CNPJ do emitente inválido: \"%1\".").arg(cnpjEmitente));
    const QString emitenteFormatado = text::formatCnpj(emitente);
    // Every CNPJ the certificate holds must be the issuer's company.
    QStringList doCertificado;
    // Both sources are collected, not only the one cnpjDoCertificado would pick, so a certificate
    // whose two numbers disagree is refused. Duplicates are dropped.
    for (const QString &cnpj : {cnpjOtherName(c.x509()), cnpjNomeComum(c.x509())})
        if (!cnpj.isEmpty() && !doCertificado.contains(cnpj))
            doCertificado.append(cnpj);
    if (doCertificado.isEmpty())
        return falha(QStringLiteral("O certificado digital \"%1\" não contém CNPJ e não pode assinar pelo emitente "
                                    "CNPJ %2. Configure o certificado e-CNPJ da empresa emitente.")
                         .arg(c.razaoSocial(), emitenteFormatado));
    // Only the first 8 digits are compared. A certificate for 12345678000190 may sign for
    // 12345678000271, but not for 87654321000190.
    for (const QString &cnpj : doCertificado)
        if (cnpj.left(8) != emitente.left(8))
            return falha(QStringLiteral("O certificado digital é do CNPJ %1, que não é da empresa emitente da nota "
                                        "(CNPJ %2). Configure o certificado e-CNPJ da empresa emitente.")
                             .arg(text::formatCnpj(cnpj), emitenteFormatado));
    return true;
}

std::optional<Certificado> Certificado::dePkcs12(const QByteArray &pfx, const QString &senha, QString *erro)
{
    carregarProvedores();
    // The error queue is emptied first, so that erroOpenSsl later reports only an error from this
    // parse.
    ERR_clear_error();
    const unsigned char *p = reinterpret_cast<const unsigned char *>(pfx.constData());
    // A file that is not PKCS#12 fails here, before any password is tried.
    PKCS12 *p12 = d2i_PKCS12(nullptr, &p, long(pfx.size()));
    if (!p12) {
        ERR_clear_error();
        if (erro) *erro = QStringLiteral("O arquivo não é um certificado PKCS#12 (PFX) válido.");
        return std::nullopt;
    }
    EVP_PKEY *chave = nullptr;
    X509 *cert = nullptr;
    STACK_OF(X509) *ca = nullptr;
    const QByteArray s = senha.toUtf8();
    // PKCS12_parse checks the MAC with the password and decrypts the contents. The CA chain it
    // also returns is not kept: it is freed at once, together with the PKCS12 structure.
    const int ok = PKCS12_parse(p12, s.constData(), &chave, &cert, &ca);
    PKCS12_free(p12);
    if (ca) sk_X509_pop_free(ca, X509_free);
    if (!ok) {
        const QString detalhe = erroOpenSsl();
        if (erro)
            *erro = detalhe.contains(QLatin1String("mac verify failure"), Qt::CaseInsensitive) || detalhe.isEmpty()
                        ? QStringLiteral("Senha do certificado incorreta.")
                        : QStringLiteral("Não foi possível abrir o certificado: %1").arg(detalhe);
        return std::nullopt;
    }
    if (!chave || !cert) {
        EVP_PKEY_free(chave);
        X509_free(cert);
        if (erro) *erro = QStringLiteral("O arquivo PKCS#12 não contém a chave privada e o certificado.");
        return std::nullopt;
    }
    // The certificate's public key must match the private key, otherwise signatures made with the
    // key could not be verified with the embedded certificate.
    if (X509_check_private_key(cert, chave) != 1) {
        ERR_clear_error();
        EVP_PKEY_free(chave);
        X509_free(cert);
        if (erro) *erro = QStringLiteral("A chave privada não corresponde ao certificado.");
        return std::nullopt;
    }
    Certificado c;
    // Ownership passes to the shared pointers with the matching OpenSSL free functions, so the
    // objects are released once, when the last copy goes away.
    c.m_chave.reset(chave, EVP_PKEY_free);
    c.m_cert.reset(cert, X509_free);
    return c;
}

std::optional<Certificado> Certificado::deArquivo(const QString &path, const QString &senha, QString *erro)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (erro) *erro = QStringLiteral("Não foi possível abrir o certificado \"%1\": %2").arg(path, f.errorString());
        return std::nullopt;
    }
    // Files larger than 1 MiB are refused before reading, with the same message as a malformed
    // PKCS#12 file.
    if (f.size() > 1024 * 1024) {
        if (erro) *erro = QStringLiteral("O arquivo \"%1\" não é um certificado PKCS#12 (PFX) válido.").arg(path);
        return std::nullopt;
    }
    return dePkcs12(f.readAll(), senha, erro);
}

QString Certificado::numeroSerie() const
{
    // The serial is turned into hexadecimal through a BIGNUM and upper-cased. certificadoPorSerie
    // compares against exactly this form.
    BIGNUM *bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(m_cert.get()), nullptr);
    char *hex = BN_bn2hex(bn);
    QString r = QString::fromLatin1(hex).toUpper();
    OPENSSL_free(hex);
    BN_free(bn);
    return r;
}

QString Certificado::subjectName() const { return nomeUmaLinha(X509_get_subject_name(m_cert.get())); }
QString Certificado::issuerName() const { return nomeUmaLinha(X509_get_issuer_name(m_cert.get())); }

QString Certificado::razaoSocial() const
{
    const QString cn = nomeComum(X509_get_subject_name(m_cert.get()));
    const qsizetype dp = cn.lastIndexOf(QLatin1Char(':'));
    // With the common name "EMPRESA LTDA:12345678000190" this gives "EMPRESA LTDA". A CN without a
    // colon is returned whole, trimmed.
    return (dp >= 0 ? cn.left(dp) : cn).trimmed();
}

QString Certificado::cnpj() const { return cnpjDoCertificado(m_cert.get()); }
QString Certificado::certificadora() const { return nomeComum(X509_get_issuer_name(m_cert.get())); }
QDateTime Certificado::validoDesde() const { return tempoAsn1(X509_get0_notBefore(m_cert.get())); }
QDateTime Certificado::validoAte() const { return tempoAsn1(X509_get0_notAfter(m_cert.get())); }

bool Certificado::vencido(const QDateTime &agora) const
{
    // A certificate that is not yet valid also counts as vencido, not only one past its expiry.
    return agora > validoAte() || agora < validoDesde();
}

QByteArray Certificado::certificadoBase64() const
{
    unsigned char *der = nullptr;
    // With a null-initialised pointer, i2d_X509 allocates the DER buffer itself. The buffer is
    // copied into the QByteArray before it is freed.
    const int n = i2d_X509(m_cert.get(), &der);
    QByteArray r = QByteArray(reinterpret_cast<const char *>(der), n).toBase64();
    OPENSSL_free(der);
    return r;
}

namespace {

template<typename F>
void percorrerPasta(const QString &pasta, const QStringList &senhas, QStringList *avisos, F &&cada)
{
    const QDir dir(pasta);
    // Both case variants of the two extensions are listed, in name order. Unreadable files are not
    // listed at all.
    const QStringList arquivos = dir.entryList({QStringLiteral("*.pfx"), QStringLiteral("*.p12"),
                                                QStringLiteral("*.PFX"), QStringLiteral("*.P12")},
                                               QDir::Files | QDir::Readable, QDir::Name);
    QStringList tentativas = senhas;
    // The empty password is added last unless it was already given, so unprotected files open
    // without configuration.
    if (!tentativas.contains(QString()))
        tentativas.append(QString());
    for (const QString &nome : arquivos) {
        const QString path = dir.filePath(nome);
        std::optional<Certificado> c;
        QString erro;
        for (const QString &s : tentativas) {
            // deArquivo overwrites erro on each failure, so a warning carries the message of the
            // last password tried.
            c = Certificado::deArquivo(path, s, &erro);
            if (c) break;
        }
        if (!c) {
            if (avisos) avisos->append(QStringLiteral("%1: %2").arg(nome, erro));
            continue;
        }
        // The callback returns false to stop the walk; files after that are not opened.
        if (!cada(path, *c))
            return;
    }
}

} // namespace

QList<InfoCertificado> listarCertificados(const QString &pasta, const QStringList &senhas, QStringList *avisos)
{
    QList<InfoCertificado> lista;
    percorrerPasta(pasta, senhas, avisos, [&](const QString &path, const Certificado &c) {
        const QString cnpj = c.cnpj();
        // Certificates without a CNPJ are skipped without a warning. The callback always returns
        // true, so every file is visited.
        if (!cnpj.isEmpty())
            lista.append({path, c.numeroSerie(), c.razaoSocial(), cnpj, c.validoAte().date(), c.certificadora()});
        return true;
    });
    std::sort(lista.begin(), lista.end(), [](const InfoCertificado &a, const InfoCertificado &b) {
        // localeAwareCompare orders accented company names the way the user's locale expects, not
        // by code point.
        return a.razaoSocial.localeAwareCompare(b.razaoSocial) < 0;
    });
    return lista;
}

std::optional<Certificado> certificadoPorSerie(const QString &pasta, const QStringList &senhas,
                                               const QString &numeroSerie, QString *erro)
{
    std::optional<Certificado> achado;
    // The target is normalised like the output of numeroSerie(), so " 0a1b " matches serial 0A1B.
    const QString alvo = numeroSerie.trimmed().toUpper();
    // Warnings are discarded here, so a folder whose files all fail to open gives the same
    // not-found message as a missing serial.
    percorrerPasta(pasta, senhas, nullptr, [&](const QString &, const Certificado &c) {
        if (c.numeroSerie() == alvo) {
            achado = c;
            return false;
        }
        return true;
    });
    if (!achado && erro)
        *erro = QStringLiteral("Certificado de número de série %1 não encontrado em \"%2\".").arg(numeroSerie, pasta);
    return achado;
}

} // namespace tramel::nfe
