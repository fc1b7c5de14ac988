/*
 * Runs one GET or POST at a time through a QNetworkAccessManager owned by the object. The caller
 * is blocked in a local event loop until the reply finishes, the time limit aborts it, or its size
 * passes kMaxBody. The outcome is folded into an HttpAnswer holding the transport status, the HTTP
 * code and the body. Because the manager lives as long as the object, cookies set by the captcha
 * request go back with the following query.
 */
#include "platform/web/SyncHttp.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace tramel::web {

SyncHttp::SyncHttp(const ServiceSettings &settings)
    : m_settings(settings)
{
    // Without a configured host, NoProxy is set explicitly, so no application-wide proxy applies.
    if (m_settings.proxy.enabled())
        m_manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, m_settings.proxy.host,
                                         m_settings.proxy.port, m_settings.proxy.user,
                                         m_settings.proxy.password));
    else
        m_manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    // Redirects are followed automatically, except from HTTPS to HTTP.
    m_manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

HttpAnswer SyncHttp::get(const QUrl &url)
{
    return run(url, nullptr);
}

HttpAnswer SyncHttp::postJson(const QUrl &url, const QByteArray &body)
{
    return run(url, &body);
}

HttpAnswer SyncHttp::run(const QUrl &url, const QByteArray *body)
{
    HttpAnswer answer;
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json, image/png;q=0.9, */*;q=0.5");
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Tramel"));
    if (!m_settings.accessKey.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + m_settings.accessKey.toUtf8());

    QNetworkReply *reply = nullptr;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        reply = m_manager.post(request, *body);
    } else {
        reply = m_manager.get(request);
    }

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    bool tooBig = false;
    // Aborting makes the reply finish, so the loop quits through the finished connection; timedOut
    // records why it finished.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        // The total size may be unknown, so only bytes already received count. tooBig keeps the
        // abort from being repeated.
        if (received > kMaxBody && !tooBig) {
            tooBig = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(m_settings.timeoutMs);
    // A reply that has already finished will not emit finished again, and exec would then wait for
    // the timer.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    // A missing status attribute reads as 0, which marks the case of no HTTP answer at all.
    answer.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (timedOut) {
        answer.status = LookupStatus::Timeout;
    } else if (tooBig) {
        answer.status = LookupStatus::BadResponse;
    } else if (answer.httpStatus == 0) {
        // No HTTP answer at all: connection refused, DNS, proxy, TLS...
        answer.status = LookupStatus::NetworkError;
        answer.networkError = reply->errorString();
    } else {
        // An HTTP answer, whatever its status: the caller reads the body
        // (error statuses may carry the service's message).
        answer.body = reply->readAll();
        // The same limit is applied to what was actually read.
        if (answer.body.size() > kMaxBody) {
            answer.body.clear();
            answer.status = LookupStatus::BadResponse;
        }
    }
    // The reply belongs to the manager; deleteLater frees it once control returns to an event
    // loop, after its data has been copied into answer.
    reply->deleteLater();
    return answer;
}

} // namespace tramel::web
