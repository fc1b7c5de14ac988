/*
 * Keeps one copy running per user and session. A lock file decides which copy is first, and that
 * copy listens on a local socket named by the key. A later copy connects to that socket and writes
 * RAISE or PING. The first copy emits raiseRequested on RAISE and hangs up on either message.
 */
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace tramel::app {

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent), m_key(key.isEmpty() ? defaultKey() : key)
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server.nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                // A PING only shows that a server answers; either message ends with the hang-up
                // the client waits for.
                if (s->readAll().contains("RAISE"))
                    emit raiseRequested();
                s->disconnectFromServer();
            });
        }
    });
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

QString SingleInstance::defaultKey()
{
    QByteArray session = qgetenv("XDG_SESSION_ID");
    if (session.isEmpty())
        session = qgetenv("WAYLAND_DISPLAY");
    if (session.isEmpty())
        session = qgetenv("DISPLAY");
    const QByteArray user = qgetenv("USER") + "|" + QDir::homePath().toUtf8();
    // SHA-1 in hex is 40 characters; keeping 16 gives a key of "tramel-" plus 16 hex digits, 23
    // characters in all.
    const QByteArray h = QCryptographicHash::hash(user + "|" + session, QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("tramel-") + QString::fromLatin1(h);
}

bool SingleInstance::reachRunning(bool raise)
{
    QLocalSocket s;
    s.connectToServer(m_key);
    if (!s.waitForConnected(500))
        return false;
    s.write(raise ? "RAISE\n" : "PING\n");
    s.waitForBytesWritten(1000);
    s.waitForDisconnected(1000);
    return true;
}

bool SingleInstance::requestRaise()
{
    return reachRunning(true);
}

bool SingleInstance::acquire()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    m_lock = std::make_unique<QLockFile>(QDir(dir).filePath(m_key + QStringLiteral(".lock")));
    m_lock->setStaleLockTime(0);
    // The lock decides who is first, even when two copies start together;
    // the socket is only how the second reaches the first.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (m_lock->tryLock(100)) {
            QLocalServer::removeServer(m_key);   // a socket left by a crashed copy
            // Only this user's processes may connect to the socket.
            m_server.setSocketOptions(QLocalServer::UserAccessOption);
            m_server.listen(m_key);
            return true;
        }
        // The lock is held and a server answers, so another copy runs. If none answers yet, it may
        // still be starting, so the loop retries, at most 20 rounds.
        if (reachRunning(false))
            return false;
        QThread::msleep(100);
    }
    return false;
}

} // namespace tramel::app
