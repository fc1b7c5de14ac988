/*
 * Serves the web tests on a loopback port chosen by the system. Each connection's bytes gather in
 * m_buffers until the blank line ending the headers and Content-Length bytes of body have arrived.
 * The request is then parsed, appended to requests and passed to handler, and the resulting
 * FakeResponse is written with Connection: close before the socket is disconnected. Set handler
 * and call start() before the code under test connects; base() reports port 0 until start()
 * succeeds.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the lookup tests: every request
// is recorded and answered by a handler; a handler may leave it unanswered.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <functional>

struct FakeRequest {
    QByteArray method;
    QUrl url;                          // path and query
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
};

struct FakeResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    bool hang = false;                 // never answer
};

class FakeHttpServer : public QObject
{
public:
    std::function<FakeResponse(const FakeRequest &)> handler;
    QList<FakeRequest> requests;

    bool start() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    FakeHttpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                // Parenting to the server, plus deleteLater on disconnect, keeps accepted sockets
                // from outliving it.
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

private:
    void onData(QTcpSocket *s)
    {
        QByteArray &buf = m_buffers[s];
        buf += s->readAll();
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        FakeRequest req;
        // Lines are split on LF, and trimmed() drops each CR. The first line gives the method and
        // the target path with its query.
        const QList<QByteArray> lines = buf.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        req.method = first.value(0);
        req.url = QUrl(QString::fromLatin1(first.value(1)));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // Lines with no colon, or that start with one, are skipped. A repeated header name
            // keeps its last value.
            if (colon > 0)
                req.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // A missing Content-Length reads as 0, so the request completes with an empty body.
        const qsizetype length = req.headers.value("content-length").toLongLong();
        if (buf.size() < end + 4 + length)
            return; // wait for the rest of the body
        req.body = buf.mid(end + 4, length);
        m_buffers.remove(s);
        requests.append(req);

        // Without a handler, every request gets 404 with an empty JSON object. A hanging response
        // leaves the socket open and unanswered.
        const FakeResponse r = handler ? handler(req) : FakeResponse{404, "{}"};
        if (r.hang)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\n";
        out += "Content-Type: " + r.contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        for (const auto &h : r.extraHeaders)
            out += h.first + ": " + h.second + "\r\n";
        out += "Connection: close\r\n\r\n" + r.body;
        s->write(out);
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
