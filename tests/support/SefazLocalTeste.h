#pragma once
// The local tax-authority service (sefaz-local) run by a test: its server
// certificate and the client CA come from a certificate factory, it
// listens on a free loopback port, and an address file points every
// authority at it (https://127.0.0.1:<port>/<authority>/<service>).

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tramel::testsupport {

class FabricaCertificados;

class SefazLocalTeste {
public:
    // Client certificates are accepted from `clientes`' CA; the server's
    // own certificate is issued by `servidor`'s CA (another factory makes
    // a server the client must refuse).
    SefazLocalTeste(FabricaCertificados &clientes, FabricaCertificados &servidor, const QString &pastaSchemas);
    explicit SefazLocalTeste(FabricaCertificados &fabrica, const QString &pastaSchemas)
        : SefazLocalTeste(fabrica, fabrica, pastaSchemas) {}
    ~SefazLocalTeste();

    bool iniciar(QString *erro);
    quint16 porta() const { return m_porta; }
    // The CA bundle a client trusts: the CA of the server's certificate.
    QString arquivoCa() const;
    // The address file: every authority of the built-in file at this service.
    QString arquivoEnderecos() const;
    // A console command; true when answered "OK".
    bool comando(const QString &linha);
    // The "REQ" lines logged so far.
    QStringList requisicoes();

private:
    void lerSaida();

    QTemporaryDir m_dir;
    QProcess m_processo;
    quint16 m_porta = 0;
    QStringList m_linhas;
    QByteArray m_pendente;
};

} // namespace tramel::testsupport
