#include "FbServer.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace tramel::test {

static const char *kRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
static const char *kServer = "/usr/sbin/firebird";
static const char *kSecurity = "/var/lib/firebird/3.0/system/security3.fdb";

FbServer::FbServer()
{
    // For example "t48213": the letter t followed by a number below 1000000.
    m_password = QStringLiteral("t%1").arg(QRandomGenerator::global()->generate() % 1000000);
}

FbServer::~FbServer()
{
    // Asks the server to end, and kills it if it has not ended after 5 seconds.
    if (m_proc.state() != QProcess::NotRunning) {
        m_proc.terminate();
        if (!m_proc.waitForFinished(5000)) {
            m_proc.kill();
            m_proc.waitForFinished(2000);
        }
    }
}

static int freePort()
{
    // Port 0 lets the system choose; the listener closes on return, leaving the port for the
    // server.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

bool FbServer::start(QString *error)
{
    if (!QFile::exists(QLatin1String(kServer)) || !QFile::exists(QLatin1String(kSecurity))) {
        *error = QStringLiteral("Firebird server not installed");
        return false;
    }
    const QDir root(m_dir.path());
    // These are links rather than copies, so the folder can act as the engine root named by
    // FIREBIRD.
    for (const char *entry : {"plugins", "intl", "lib", "UDF", "firebird.msg", "plugins.conf", "fbintl.conf"}) {
        QFile::link(QStringLiteral("%1/%2").arg(QLatin1String(kRoot), QLatin1String(entry)),
                    root.filePath(QLatin1String(entry)));
    }
    const QString sec = root.filePath(QStringLiteral("security3.fdb"));
    // A private copy, so the password change never touches the installed file.
    QFile::copy(QLatin1String(kSecurity), sec);
    QFile::setPermissions(sec, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    root.mkpath(QStringLiteral("lock"));
    m_port = freePort();
    {
        QFile conf(root.filePath(QStringLiteral("firebird.conf")));
        conf.open(QIODevice::WriteOnly);
        conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                                  "SecurityDatabase = %2\n").arg(m_port).arg(sec).toUtf8());
        QFile dbs(root.filePath(QStringLiteral("databases.conf")));
        dbs.open(QIODevice::WriteOnly);
        dbs.write(QStringLiteral("security.db = %1\n").arg(sec).toUtf8());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root.filePath(QStringLiteral("lock")));

    // The SYSDBA password of this private server, set through the embedded
    // engine on its own security database.
    QProcess isql;
    isql.setProcessEnvironment(env);
    // No server runs yet, so isql-fb opens the copied security database directly.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), sec});
    isql.write(QStringLiteral("CREATE OR ALTER USER SYSDBA PASSWORD '%1' USING PLUGIN Srp; COMMIT; EXIT;\n")
                   .arg(m_password).toUtf8());
    isql.closeWriteChannel();
    if (!isql.waitForFinished(30000) || isql.exitCode() != 0) {
        *error = QStringLiteral("cannot set the server password: ") + QString::fromLocal8Bit(isql.readAllStandardError());
        return false;
    }

    m_proc.setProcessEnvironment(env);
    // Merged channels let the error at the end of startProcess include what the server printed on
    // stderr.
    m_proc.setProcessChannelMode(QProcess::MergedChannels);
    return startProcess(error);
}

void FbServer::stop()
{
    if (m_proc.state() == QProcess::NotRunning)
        return;
    // The process is killed without first being asked to end; its environment stays set for
    // restart.
    m_proc.kill();
    m_proc.waitForFinished(5000);
}

bool FbServer::restart(QString *error)
{
    stop();
    return startProcess(error);
}

bool FbServer::startProcess(QString *error)
{
    m_proc.start(QLatin1String(kServer), {});
    if (!m_proc.waitForStarted(10000)) {
        *error = QStringLiteral("firebird did not start");
        return false;
    }
    // Makes up to 100 tries, each a 200 ms connect and a 100 ms pause, so about 30 seconds in all,
    // and ends early if the process exits.
    for (int i = 0; i < 100; ++i) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_port);
        if (s.waitForConnected(200))
            return true;
        if (m_proc.state() == QProcess::NotRunning)
            break;
        QThread::msleep(100);
    }
    *error = QStringLiteral("firebird did not listen: ") + QString::fromLocal8Bit(m_proc.readAll());
    return false;
}

QString FbServer::databaseString(const QString &fileName) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(QDir(m_dir.path()).filePath(fileName));
}

} // namespace tramel::test
