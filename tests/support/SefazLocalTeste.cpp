/*
 * Runs the sefaz-local program as a child process and talks to it line by line. The constructor
 * writes its certificate files into the temporary folder and sets the command line. iniciar starts
 * the program and waits for the "PORTA " line, and comando and requisicoes later send console
 * commands and read its log. All standard output goes through lerSaida into m_linhas, which the
 * three readers search. arquivoEnderecos needs the port, so it belongs after iniciar.
 */
#include "tests/support/SefazLocalTeste.h"

#include "tests/support/CertificadosTeste.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace tramel::testsupport {

namespace {

void gravar(const QString &path, const QByteArray &b)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(b);
}

} // namespace

SefazLocalTeste::SefazLocalTeste(FabricaCertificados &clientes, FabricaCertificados &servidor,
                                 const QString &pastaSchemas)
{
    QByteArray cert, chave;
    servidor.emitirServidor(&cert, &chave);
    gravar(m_dir.filePath(QStringLiteral("servidor.pem")), cert);
    gravar(m_dir.filePath(QStringLiteral("servidor.key")), chave);
    gravar(m_dir.filePath(QStringLiteral("clientes-ca.pem")), clientes.caPem());
    gravar(m_dir.filePath(QStringLiteral("servidor-ca.pem")), servidor.caPem());
    m_processo.setProgram(QStringLiteral(TRAMEL_SEFAZ_LOCAL));
    m_processo.setArguments({QStringLiteral("--certificado"), m_dir.filePath(QStringLiteral("servidor.pem")),
                             QStringLiteral("--chave"), m_dir.filePath(QStringLiteral("servidor.key")),
                             QStringLiteral("--ca"), m_dir.filePath(QStringLiteral("clientes-ca.pem")),
                             QStringLiteral("--schemas"), pastaSchemas});
    // Separate channels keep standard error out of the line parsing; iniciar reads it only for its
    // failure message.
    m_processo.setProcessChannelMode(QProcess::SeparateChannels);
}

SefazLocalTeste::~SefazLocalTeste()
{
    if (m_processo.state() == QProcess::NotRunning) return;
    // Closing its input is the first way to stop it; terminate follows only if it has not ended
    // within five seconds.
    m_processo.closeWriteChannel(); // the service ends at the end of its input
    if (!m_processo.waitForFinished(5000)) {
        m_processo.terminate();
        m_processo.waitForFinished(5000);
    }
}

void SefazLocalTeste::lerSaida()
{
    // Output can arrive cut mid-line, so the tail after the last newline waits in m_pendente for
    // the next read: "PORTA 4433\nRE" adds "PORTA 4433" and keeps "RE".
    m_pendente += m_processo.readAllStandardOutput();
    qsizetype fim;
    while ((fim = m_pendente.indexOf('\n')) >= 0) {
        m_linhas << QString::fromUtf8(m_pendente.left(fim));
        m_pendente.remove(0, fim + 1);
    }
}

bool SefazLocalTeste::iniciar(QString *erro)
{
    m_processo.start();
    if (!m_processo.waitForStarted(10000)) {
        *erro = QStringLiteral("sefaz-local não iniciou: ") + m_processo.errorString();
        return false;
    }
    QDeadlineTimer prazo(20000);
    while (!prazo.hasExpired()) {
        lerSaida();
        for (const QString &l : std::as_const(m_linhas))
            if (l.startsWith(QLatin1String("PORTA "))) {
                // mid(6) drops the six characters of "PORTA ". Text that is not a number gives 0,
                // and then false comes back without *erro being set.
                m_porta = quint16(l.mid(6).toUInt());
                return m_porta != 0;
            }
        // Each wait asks for the time left, but never less than 1 ms. A failed wait (timeout or
        // the process gone) ends the loop and falls through to the error carrying standard error.
        if (!m_processo.waitForReadyRead(int(qMax<qint64>(1, prazo.remainingTime())))) break;
    }
    *erro = QStringLiteral("sefaz-local não informou a porta: ") + QString::fromUtf8(m_processo.readAllStandardError());
    return false;
}

QString SefazLocalTeste::arquivoCa() const { return m_dir.filePath(QStringLiteral("servidor-ca.pem")); }

QString SefazLocalTeste::arquivoEnderecos() const
{
    // Although the method is const, each call rewrites enderecos.json from the built-in list with
    // the current port.
    const QString path = m_dir.filePath(QStringLiteral("enderecos.json"));
    QFile embutido(QStringLiteral(":/nfe/webservices-nfe.json"));
    embutido.open(QIODevice::ReadOnly);
    QJsonObject raiz = QJsonDocument::fromJson(embutido.readAll()).object();
    QJsonObject aut = raiz.value(QLatin1String("autorizadores")).toObject();
    static const QStringList servicos{QStringLiteral("NFeAutorizacao4"),      QStringLiteral("NFeRetAutorizacao4"),
                                      QStringLiteral("NFeConsultaProtocolo4"), QStringLiteral("NFeStatusServico4"),
                                      QStringLiteral("NFeRecepcaoEvento4"),    QStringLiteral("NFeInutilizacao4")};
    // Every authority keeps its key, but its entries become environments "1" and "2". Both map the
    // six services to this port, with the authority key in lower case in the path.
    for (const QString &a : aut.keys()) {
        QJsonObject ambientes;
        for (const char *amb : {"1", "2"}) {
            QJsonObject s;
            for (const QString &sv : servicos)
                s.insert(sv, QStringLiteral("https://127.0.0.1:%1/%2/%3").arg(m_porta).arg(a.toLower(), sv));
            ambientes.insert(QLatin1String(amb), s);
        }
        aut.insert(a, ambientes);
    }
    raiz.insert(QStringLiteral("autorizadores"), aut);
    gravar(path, QJsonDocument(raiz).toJson());
    return path;
}

bool SefazLocalTeste::comando(const QString &linha)
{
    lerSaida();
    // Only lines that arrive after the command are searched, so an answer left from an earlier
    // command is not taken for this one.
    const qsizetype antes = m_linhas.size();
    m_processo.write(linha.toUtf8() + '\n');
    m_processo.waitForBytesWritten(5000);
    QDeadlineTimer prazo(10000);
    while (!prazo.hasExpired()) {
        for (qsizetype i = antes; i < m_linhas.size(); ++i)
            if (m_linhas[i] == QLatin1String("OK")) {
                // The matched "OK" is removed so a later comando cannot match it again; an "ERRO"
                // line stays in m_linhas.
                m_linhas.removeAt(i);
                return true;
            } else if (m_linhas[i].startsWith(QLatin1String("ERRO")))
                return false;
        m_processo.waitForReadyRead(100);
        lerSaida();
    }
    return false;
}

QStringList SefazLocalTeste::requisicoes()
{
    // Waits up to 50 ms for output still in flight. "REQ" lines are never removed, so each call
    // returns every request since the start.
    m_processo.waitForReadyRead(50);
    lerSaida();
    QStringList r;
    for (const QString &l : std::as_const(m_linhas))
        if (l.startsWith(QLatin1String("REQ "))) r << l;
    return r;
}

} // namespace tramel::testsupport
