#pragma once
// Test certificates made at run time with OpenSSL: a test CA and company
// certificates issued by it, exported as PKCS#12. Nothing is kept on disk
// unless the test writes it.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>

namespace tramel::testsupport {

struct OpcoesCertificado {
    QString nomeComum = QStringLiteral("EMPRESA TESTE LTDA:11222333000181");
    QString cnpjOtherName = QStringLiteral("11222333000181"); // empty: no ICP-Brasil otherName
    QDateTime inicio = QDateTime::currentDateTimeUtc().addDays(-1);
    QDateTime fim = QDateTime::currentDateTimeUtc().addYears(1);
    QString senha = QStringLiteral("1234");
    bool cifraLegada = false;   // RC2-40 / 3DES as older exports do
    qint64 serie = 0;           // 0: a fresh one
};

class FabricaCertificados {
public:
    FabricaCertificados();
    ~FabricaCertificados();

    // PKCS#12 bytes; *serie gets the serial number in upper-case hex.
    QByteArray emitir(const OpcoesCertificado &o, QString *serie = nullptr);
    // The CA's certificate, PEM.
    QByteArray caPem() const;
    // A TLS server certificate for 127.0.0.1 (and localhost) issued by the
    // CA, with its own key: both PEM.
    void emitirServidor(QByteArray *certificadoPem, QByteArray *chavePem);

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};

// The official NF-e schema folder: TRAMEL_NFE_SCHEMAS, else the one kept in
// the shared folder beside the source tree.
inline QString pastaSchemas()
{
    const QString env = qEnvironmentVariable("TRAMEL_NFE_SCHEMAS");
    if (!env.isEmpty())
        return env;
    return qEnvironmentVariable("TRAMEL_SOURCE_DIR") + QStringLiteral("/../shared/nfe-schemas/PL_009_V4");
}

} // namespace tramel::testsupport
