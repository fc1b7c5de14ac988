// sefaz-local: a tax-authority service on 127.0.0.1 for tests and
// demonstration. HTTPS with a required client certificate of the given CA;
// SOAP 1.2 requests of the NF-e 4.00 services, answered by AutoridadeLocal.
//
//   sefaz-local --certificado servidor.pem --chave servidor.key --ca ca.pem
//               --schemas <pasta PL_009_V4> [--porta 0] [--ambiente 2] [--cuf 29]
//
// It prints "PORTA <n>" once listening and one line per request
// ("REQ <path> <service> <cStat>"). Commands read from standard input, one
// per line, each answered "OK" (or "ERRO ..."):
//   atraso <ms>                     the next reply comes that late
//   falha queda|lixo|html|perder [depois <n>]
//                                   the next request (or the one after n
//                                   more) ends the connection in the middle
//                                   of the reply, gets bytes that are not
//                                   XML, an HTML error page, or is processed
//                                   with its reply never sent
//   processando <n>                 the next lots answer "in process" n times
//   rejeitar <cStat> <xMotivo>      the next note is rejected so
//   paralisar | operar              the service status
//   limpar                          drops every pending command

#include "tests/support/sefaz_local/AutoridadeLocal.h"

#include "platform/nfe/Certificado.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

using tramel::sefazlocal::AutoridadeLocal;
using tramel::sefazlocal::Resposta;

namespace {

struct Falha {
    QString modo;       // queda, lixo, html, perder
    int depois = 0;
};

// Servidor reads one HTTP request per TLS connection and hands its body to AutoridadeLocal. It
// wraps the reply in a SOAP 1.2 envelope, then applies whatever delay or fault the console has
// armed.
class Servidor : public QObject {
public:
    Servidor(AutoridadeLocal &a) : m_autoridade(a) {}

    bool iniciar(const QSslConfiguration &ssl, quint16 porta)
    {
        m_servidor.setSslConfiguration(ssl);
        // The signal can fire once for several queued sockets, so this loop drains every pending
        // connection each time.
        connect(&m_servidor, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *s = m_servidor.nextPendingConnection()) aceitar(static_cast<QSslSocket *>(s));
        });
        // Listens on loopback only. With porta 0 the system picks a free port, which porta() then
        // reports.
        return m_servidor.listen(QHostAddress::LocalHost, porta);
    }
    quint16 porta() const { return m_servidor.serverPort(); }

    // An empty result for a blank line lets main print nothing. A known command with the wrong
    // number of words falls through to "ERRO comando desconhecido".
    QString comando(const QString &linha)
    {
        const QStringList p = linha.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (p.isEmpty()) return QString();
        const QString c = p.first();
        // A non-numeric value gives 0, which means no delay.
        if (c == QLatin1String("atraso") && p.size() == 2) m_atrasoMs = p[1].toInt();
        else if (c == QLatin1String("falha") && p.size() >= 2) {
            static const QStringList modos{QStringLiteral("queda"), QStringLiteral("lixo"), QStringLiteral("html"),
                                           QStringLiteral("perder")};
            if (!modos.contains(p[1])) return QStringLiteral("ERRO modo desconhecido");
            // Only the four-word form sets a count, taken from the fourth word, so "falha lixo
            // depois" arms with depois 0. A new falha replaces any one still armed.
            m_falha = {p[1], p.size() == 4 ? p[3].toInt() : 0};
        } else if (c == QLatin1String("processando") && p.size() == 2) m_autoridade.processandoPor(p[1].toInt());
        else if (c == QLatin1String("rejeitar") && p.size() >= 3)
            m_autoridade.rejeitarProxima(p[1], p.mid(2).join(QLatin1Char(' ')));
        else if (c == QLatin1String("paralisar")) m_autoridade.paralisar(true);
        else if (c == QLatin1String("operar")) m_autoridade.paralisar(false);
        else if (c == QLatin1String("limpar")) {
            // Besides resetting the authority, this also drops the fault and the delay held here.
            m_autoridade.limpar();
            m_falha = {};
            m_atrasoMs = 0;
        } else
            return QStringLiteral("ERRO comando desconhecido");
        return QStringLiteral("OK");
    }

private:
    // Each socket gets its own heap buffer, which is freed when the socket is destroyed. The
    // socket itself is deleted once the peer disconnects.
    void aceitar(QSslSocket *s)
    {
        auto *buffer = new QByteArray;
        connect(s, &QObject::destroyed, this, [buffer] { delete buffer; });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        // Accumulates bytes until the headers and Content-Length bytes of body are present. It
        // then serves exactly that one request.
        auto ler = [this, s, buffer] {
            *buffer += s->readAll();
            // A request growing past 12 million bytes aborts the connection.
            if (buffer->size() > 12 * 1000 * 1000) {
                s->abort();
                return;
            }
            const qsizetype fimCab = buffer->indexOf("\r\n\r\n");
            if (fimCab < 0) return;
            const QByteArray cab = buffer->left(fimCab);
            qsizetype tamanho = 0;
            for (const QByteArray &l : cab.split('\n'))
                if (l.toLower().startsWith("content-length:")) tamanho = l.mid(15).trimmed().toLongLong();
            // For example, with headers ending at offset 100 and a Content-Length of 50, the
            // buffer needs 154 bytes before the request is handled.
            if (buffer->size() < fimCab + 4 + tamanho) return;
            // The path is the second word of the request line. For "POST /ws/NFeAutorizacao4
            // HTTP/1.1" it is "/ws/NFeAutorizacao4".
            const QByteArray caminho = cab.left(cab.indexOf('\r')).split(' ').value(1);
            const QByteArray corpo = buffer->mid(fimCab + 4, tamanho);
            buffer->clear();
            // Later bytes on this connection are ignored, matching the "Connection: close" reply.
            disconnect(s, &QSslSocket::readyRead, nullptr, nullptr);
            atender(s, caminho, corpo);
        };
        connect(s, &QSslSocket::readyRead, this, ler);
        // Data may already be buffered before readyRead is connected, so it is read at once.
        if (s->bytesAvailable()) ler();
    }

    void atender(QSslSocket *s, const QByteArray &caminho, const QByteArray &corpo)
    {
        const QSslCertificate cc = s->peerCertificate();
        // The CNPJ stays empty when the client presented no certificate.
        const QString cnpj = cc.isNull() ? QString() : tramel::nfe::cnpjDoCertificado(static_cast<X509 *>(cc.handle()));
        Resposta r;
        // The authority processes the request before any fault is applied. Under "perder", its
        // state changes even though the client never sees the reply.
        const bool ok = m_autoridade.atender(corpo, cnpj, &r);
        Falha f;
        // Each request decrements depois until it reaches 0. The next request then takes the
        // fault, and it is disarmed.
        if (!m_falha.modo.isEmpty()) {
            if (m_falha.depois == 0) {
                f = m_falha;
                m_falha = {};
            } else
                --m_falha.depois;
        }
        // The " falha=" suffix appears only when a fault fired on this request.
        std::printf("REQ %s %s %s%s\n", caminho.constData(), qPrintable(r.operacao), qPrintable(r.cStat),
                    f.modo.isEmpty() ? "" : qPrintable(QStringLiteral(" falha=") + f.modo));
        std::fflush(stdout);
        QByteArray corpoResp = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                               "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>";
        // On success the reply goes inside nfeResultMsg, namespaced by the operation. On failure
        // r.xml already holds the SOAP fault and goes straight into the Body.
        if (ok)
            corpoResp += "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/" + r.operacao.toUtf8() + "\">"
                         + r.xml + "</nfeResultMsg>";
        else
            corpoResp += r.xml;
        corpoResp += "</soap:Body></soap:Envelope>";
        QByteArray status = ok ? "200 OK" : "500 Internal Server Error";
        QByteArray tipo = "application/soap+xml; charset=utf-8";
        // "lixo" keeps the status and content type but replaces the body with 25 raw bytes.
        if (f.modo == QLatin1String("lixo")) corpoResp = QByteArray("\x01\x02garbage\xff\xfe{ nao e xml", 25);
        if (f.modo == QLatin1String("html")) {
            status = "500 Internal Server Error";
            tipo = "text/html; charset=utf-8";
            corpoResp = "<html><head><title>Erro</title></head><body><h1>Erro interno do servidor</h1></body></html>";
        }
        // Content-Length is taken from the final body. Under "queda", the client is therefore
        // promised the full length but receives only half.
        const QByteArray cab = "HTTP/1.1 " + status + "\r\nContent-Type: " + tipo + "\r\nContent-Length: "
                               + QByteArray::number(corpoResp.size()) + "\r\nConnection: close\r\n\r\n";
        const QString modo = f.modo;
        // Everything is captured by value so the reply can be sent later, from the timer.
        auto enviar = [s, cab, corpoResp, modo] {
            if (modo == QLatin1String("perder")) {
                s->abort();
                return;
            }
            if (modo == QLatin1String("queda")) {
                // For example, a 400-byte body sends the header plus its first 200 bytes.
                s->write(cab + corpoResp.left(corpoResp.size() / 2));
                s->flush();
                s->disconnectFromHost();
                return;
            }
            s->write(cab + corpoResp);
            s->disconnectFromHost();
        };
        // The delay applies to this reply only and is cleared at once.
        const int atraso = m_atrasoMs;
        m_atrasoMs = 0;
        // The timer uses the socket as its context, so it is dropped if the socket is destroyed
        // first.
        if (atraso > 0) QTimer::singleShot(atraso, s, enviar);
        else enviar();
    }

    AutoridadeLocal &m_autoridade;
    QSslServer m_servidor;
    Falha m_falha;
    int m_atrasoMs = 0;
};

// An unreadable path yields an empty array, so the certificate or key built from it is null and
// main reports the usage error.
QByteArray lerArquivo(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Serviço local da SEFAZ para testes e demonstração."));
    p.addHelpOption();
    p.addOption({QStringLiteral("certificado"), QStringLiteral("Certificado do servidor (PEM)."), QStringLiteral("arquivo")});
    p.addOption({QStringLiteral("chave"), QStringLiteral("Chave privada do servidor (PEM)."), QStringLiteral("arquivo")});
    p.addOption({QStringLiteral("ca"), QStringLiteral("AC dos certificados de cliente aceitos (PEM)."), QStringLiteral("arquivo")});
    p.addOption({QStringLiteral("schemas"), QStringLiteral("Pasta dos schemas NF-e 4.00."), QStringLiteral("pasta")});
    p.addOption({QStringLiteral("porta"), QStringLiteral("Porta (0: uma livre)."), QStringLiteral("n"), QStringLiteral("0")});
    p.addOption({QStringLiteral("ambiente"), QStringLiteral("1 produção, 2 homologação."), QStringLiteral("n"), QStringLiteral("2")});
    p.addOption({QStringLiteral("cuf"), QStringLiteral("Código da UF do autorizador."), QStringLiteral("n"), QStringLiteral("29")});
    p.process(app);

    const QSslCertificate cert(lerArquivo(p.value(QStringLiteral("certificado"))), QSsl::Pem);
    // The private key is read as RSA in PEM form.
    const QSslKey chave(lerArquivo(p.value(QStringLiteral("chave"))), QSsl::Rsa, QSsl::Pem);
    // fromPath accepts every certificate in the file, so several CAs can be trusted.
    const QList<QSslCertificate> cas = QSslCertificate::fromPath(p.value(QStringLiteral("ca")), QSsl::Pem);
    // Exit status 2 means bad arguments; 1 means the port could not be opened.
    if (cert.isNull() || chave.isNull() || cas.isEmpty() || p.value(QStringLiteral("schemas")).isEmpty()) {
        std::fprintf(stderr, "sefaz-local: informe --certificado, --chave, --ca e --schemas válidos.\n");
        return 2;
    }
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(cert);
    ssl.setPrivateKey(chave);
    ssl.setCaCertificates(cas);
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    // VerifyPeer makes the handshake require a client certificate issued by one of the given CAs.
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);

    AutoridadeLocal autoridade(p.value(QStringLiteral("schemas")), p.value(QStringLiteral("ambiente")).toInt(),
                               p.value(QStringLiteral("cuf")).toInt());
    Servidor servidor(autoridade);
    if (!servidor.iniciar(ssl, quint16(p.value(QStringLiteral("porta")).toUInt()))) {
        std::fprintf(stderr, "sefaz-local: não foi possível escutar em 127.0.0.1.\n");
        return 1;
    }
    // Printed only after listen succeeds, so a test can read the real port before connecting.
    std::printf("PORTA %u\n", unsigned(servidor.porta()));
    std::fflush(stdout);

    // Standard input is watched by the event loop, and each activation reads whatever bytes are
    // available.
    QSocketNotifier entrada(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pendente;
    QObject::connect(&entrada, &QSocketNotifier::activated, &app, [&] {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        // End of input or a read error stops the server.
        if (n <= 0) {
            app.quit(); // the console (or the test) went away
            return;
        }
        pendente.append(buf, n);
        qsizetype fim;
        // Only complete lines are run as commands. A trailing partial line waits in pendente for
        // more bytes.
        while ((fim = pendente.indexOf('\n')) >= 0) {
            const QString linha = QString::fromUtf8(pendente.left(fim));
            pendente.remove(0, fim + 1);
            const QString r = servidor.comando(linha);
            if (!r.isEmpty()) {
                std::printf("%s\n", qPrintable(r));
                std::fflush(stdout);
            }
        }
    });
    return app.exec();
}
