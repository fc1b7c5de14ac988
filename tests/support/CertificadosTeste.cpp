#include "tests/support/CertificadosTeste.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace tramel::testsupport {

namespace {

// Throws rather than returning null, so callers never receive a missing key.
EVP_PKEY *novaChave()
{
    EVP_PKEY *k = EVP_RSA_gen(2048);
    if (!k) throw std::runtime_error("RSA key generation failed");
    return k;
}

// CN goes in as UTF-8, so non-ASCII names keep their letters.
void nome(X509_NAME *n, const QString &cn)
{
    X509_NAME_add_entry_by_txt(n, "C", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>("BR"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(n, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>("ICP-Brasil Teste"), -1, -1, 0);
    const QByteArray u = cn.toUtf8();
    X509_NAME_add_entry_by_txt(n, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(u.constData()), -1, -1, 0);
}

void periodo(X509 *x, const QDateTime &ini, const QDateTime &fim)
{
    // Times go in as seconds since the epoch, so both bounds are in UTC.
    ASN1_TIME_set(X509_getm_notBefore(x), time_t(ini.toSecsSinceEpoch()));
    ASN1_TIME_set(X509_getm_notAfter(x), time_t(fim.toSecsSinceEpoch()));
}

} // namespace

struct FabricaCertificados::Dados {
    EVP_PKEY *chaveCa = nullptr;
    EVP_PKEY *chaveEmpresa = nullptr;
    X509 *ca = nullptr;
    // The first serial taken from the counter is 1001; the CA itself uses 1.
    qint64 proximaSerie = 1000;
};

FabricaCertificados::FabricaCertificados() : d(new Dados)
{
    // The legacy provider holds the RC2 cipher used when cifraLegada is set; once any provider is
    // loaded explicitly, the default one is no longer loaded on its own, so it is loaded here too.
    OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER_load(nullptr, "default");
    d->chaveCa = novaChave();
    d->chaveEmpresa = novaChave();
    d->ca = X509_new();
    // The version value 2 means an X.509 v3 certificate, which is what allows extensions.
    X509_set_version(d->ca, 2);
    ASN1_INTEGER_set_int64(X509_get_serialNumber(d->ca), 1);
    nome(X509_get_subject_name(d->ca), QStringLiteral("AC TESTE TRAMEL"));
    X509_set_issuer_name(d->ca, X509_get_subject_name(d->ca));
    periodo(d->ca, QDateTime::currentDateTimeUtc().addYears(-5), QDateTime::currentDateTimeUtc().addYears(5));
    X509_set_pubkey(d->ca, d->chaveCa);
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, d->ca, d->ca, nullptr, nullptr, 0);
    // Marks the certificate as a CA, as a critical extension, so verifiers accept it as the issuer
    // of the others.
    X509_EXTENSION *bc = X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints, "critical,CA:TRUE");
    X509_add_ext(d->ca, bc, -1);
    X509_EXTENSION_free(bc);
    // Signing comes last, since the signature covers every field set above.
    X509_sign(d->ca, d->chaveCa, EVP_sha256());
}

FabricaCertificados::~FabricaCertificados()
{
    X509_free(d->ca);
    EVP_PKEY_free(d->chaveCa);
    EVP_PKEY_free(d->chaveEmpresa);
}

QByteArray FabricaCertificados::emitir(const OpcoesCertificado &o, QString *serie)
{
    X509 *x = X509_new();
    X509_set_version(x, 2);
    // A given serial is used as is and leaves the counter alone; asking for 0 twice in a row gives
    // 1001 and then 1002.
    const qint64 s = o.serie ? o.serie : ++d->proximaSerie;
    ASN1_INTEGER_set_int64(X509_get_serialNumber(x), s);
    nome(X509_get_subject_name(x), o.nomeComum);
    X509_set_issuer_name(x, X509_get_subject_name(d->ca));
    periodo(x, o.inicio, o.fim);
    X509_set_pubkey(x, d->chaveEmpresa);
    if (!o.cnpjOtherName.isEmpty()) {
        GENERAL_NAMES *nomes = sk_GENERAL_NAME_new_null();
        GENERAL_NAME *g = GENERAL_NAME_new();
        OTHERNAME *on = OTHERNAME_new();
        // The CNPJ goes into the subject alternative name as an otherName of this type, with its
        // value an octet string of the Latin-1 text.
        on->type_id = OBJ_txt2obj("2.16.76.1.3.3", 1);
        ASN1_OCTET_STRING *v = ASN1_OCTET_STRING_new();
        const QByteArray c = o.cnpjOtherName.toLatin1();
        ASN1_OCTET_STRING_set(v, reinterpret_cast<const unsigned char *>(c.constData()), int(c.size()));
        // The default value made by OTHERNAME_new is freed before being replaced.
        ASN1_TYPE_free(on->value);
        on->value = ASN1_TYPE_new();
        ASN1_TYPE_set(on->value, V_ASN1_OCTET_STRING, v);
        GENERAL_NAME_set0_value(g, GEN_OTHERNAME, on);
        sk_GENERAL_NAME_push(nomes, g);
        // The extension is encoded from nomes, so the stack is freed right after.
        X509_add1_ext_i2d(x, NID_subject_alt_name, nomes, 0, X509V3_ADD_DEFAULT);
        GENERAL_NAMES_free(nomes);
    }
    X509_sign(x, d->chaveCa, EVP_sha256());
    if (serie) {
        BIGNUM *bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(x), nullptr);
        char *hex = BN_bn2hex(bn);
        *serie = QString::fromLatin1(hex).toUpper();
        OPENSSL_free(hex);
        BN_free(bn);
    }
    STACK_OF(X509) *cadeia = sk_X509_new_null();
    // The chain only borrows the CA: sk_X509_free frees the stack, not the certificate, which
    // Dados still owns.
    sk_X509_push(cadeia, d->ca);
    const QByteArray senha = o.senha.toUtf8();
    // The legacy form uses triple DES for the key and 40-bit RC2 for the certificates, with 2048
    // iterations and one MAC iteration; zeros select OpenSSL's defaults.
    PKCS12 *p12 = o.cifraLegada
        ? PKCS12_create(senha.constData(), "teste", d->chaveEmpresa, x, cadeia, NID_pbe_WithSHA1And3_Key_TripleDES_CBC,
                        NID_pbe_WithSHA1And40BitRC2_CBC, 2048, 1, 0)
        : PKCS12_create(senha.constData(), "teste", d->chaveEmpresa, x, cadeia, 0, 0, 0, 0, 0);
    sk_X509_free(cadeia);
    X509_free(x);
    // This is thrown only after the chain and the certificate have been freed.
    if (!p12) throw std::runtime_error("PKCS12_create failed");
    unsigned char *der = nullptr;
    const int n = i2d_PKCS12(p12, &der);
    QByteArray r(reinterpret_cast<const char *>(der), n);
    OPENSSL_free(der);
    PKCS12_free(p12);
    return r;
}

namespace {

QByteArray lerBio(BIO *b)
{
    char *p = nullptr;
    const long n = BIO_get_mem_data(b, &p);
    // The bytes are copied into the QByteArray before the BIO that holds them is freed.
    QByteArray r(p, int(n));
    BIO_free(b);
    return r;
}

} // namespace

QByteArray FabricaCertificados::caPem() const
{
    BIO *b = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(b, d->ca);
    return lerBio(b);
}

void FabricaCertificados::emitirServidor(QByteArray *certificadoPem, QByteArray *chavePem)
{
    // Every call makes a new key; the company key is not used here.
    EVP_PKEY *k = novaChave();
    X509 *x = X509_new();
    X509_set_version(x, 2);
    ASN1_INTEGER_set_int64(X509_get_serialNumber(x), ++d->proximaSerie);
    nome(X509_get_subject_name(x), QStringLiteral("127.0.0.1"));
    X509_set_issuer_name(x, X509_get_subject_name(d->ca));
    periodo(x, QDateTime::currentDateTimeUtc().addDays(-1), QDateTime::currentDateTimeUtc().addYears(1));
    X509_set_pubkey(x, k);
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, d->ca, x, nullptr, nullptr, 0);
    // Names both the IP and localhost, so a client can check either host name.
    X509_EXTENSION *san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    X509_add_ext(x, san, -1);
    X509_EXTENSION_free(san);
    X509_EXTENSION *eku = X509V3_EXT_conf_nid(nullptr, &ctx, NID_ext_key_usage, "serverAuth");
    X509_add_ext(x, eku, -1);
    X509_EXTENSION_free(eku);
    X509_sign(x, d->chaveCa, EVP_sha256());
    BIO *bc = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bc, x);
    *certificadoPem = lerBio(bc);
    BIO *bk = BIO_new(BIO_s_mem());
    // The key is written without a cipher or password.
    PEM_write_bio_PrivateKey(bk, k, nullptr, nullptr, 0, nullptr, nullptr);
    *chavePem = lerBio(bk);
    X509_free(x);
    EVP_PKEY_free(k);
}

} // namespace tramel::testsupport
