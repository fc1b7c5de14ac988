#pragma once
// Signing certificates: PKCS#12 files read with OpenSSL (the legacy
// ciphers of files exported by other systems included), the data the
// windows list (serial, company, CNPJ, expiry, issuer) and a folder of
// such files acting as the certificate store.
//
// The CNPJ comes from the ICP-Brasil otherName 2.16.76.1.3.3 of the
// subject alternative names, else from a "NAME:14digits" common name.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

namespace tramel::nfe {

class Certificado {
public:
    // From the bytes of a PKCS#12 file; nullopt with *erro for a file that is
    // not PKCS#12, a wrong password or a file without key and certificate.
    static std::optional<Certificado> dePkcs12(const QByteArray &pfx, const QString &senha, QString *erro);
    static std::optional<Certificado> deArquivo(const QString &path, const QString &senha, QString *erro);

    QString numeroSerie() const;      // hexadecimal, upper case
    QString subjectName() const;      // one line, RFC 2253
    QString issuerName() const;
    QString razaoSocial() const;      // common name before ":"
    QString cnpj() const;             // 14 digits, or empty
    QString certificadora() const;    // issuer's common name
    QDateTime validoDesde() const;    // UTC
    QDateTime validoAte() const;      // UTC
    bool vencido(const QDateTime &agora = QDateTime::currentDateTimeUtc()) const;

    // Base64 of the DER certificate, as X509Certificate carries it.
    QByteArray certificadoBase64() const;
    EVP_PKEY *chave() const { return m_chave.get(); }
    X509 *x509() const { return m_cert.get(); }

private:
    std::shared_ptr<EVP_PKEY> m_chave;
    std::shared_ptr<X509> m_cert;
};

// CNPJ of a certificate (otherName first, then the common name), or empty.
QString cnpjDoCertificado(X509 *cert);

// Whether the certificate can sign for the issuer with this CNPJ: it holds
// a CNPJ, and every CNPJ it holds (otherName and common name) has the
// issuer's root, the first 8 digits that name the company whatever the
// branch. False with *erro naming both numbers otherwise.
bool certificadoDoEmitente(const Certificado &c, const QString &cnpjEmitente, QString *erro);

struct InfoCertificado {
    QString arquivo;
    QString numeroSerie;
    QString razaoSocial;
    QString cnpj;
    QDate validade;
    QString certificadora;
};

// The certificate store: a folder of .pfx / .p12 files. Each file is
// opened with the first of the given passwords that works; files that
// cannot be opened, and certificates without a CNPJ, are left out (with a
// line in *avisos for the former). Sorted by company name.
QList<InfoCertificado> listarCertificados(const QString &pasta, const QStringList &senhas,
                                          QStringList *avisos = nullptr);

// The certificate of the store with this serial number.
std::optional<Certificado> certificadoPorSerie(const QString &pasta, const QStringList &senhas,
                                               const QString &numeroSerie, QString *erro);

} // namespace tramel::nfe
