#pragma once
// One HTTP request run to completion for a synchronous caller: a local
// event loop spins until the answer, an error or the time limit. Because
// the loop processes every event of the thread, a server living in the same
// thread (as in the tests) is served while the caller waits.

#include "platform/web/LookupStatus.h"
#include "platform/web/WebLookupSettings.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

namespace tramel::web {

struct HttpAnswer {
    LookupStatus status = LookupStatus::Ok; // Ok, Timeout, NetworkError or BadResponse (too big)
    int httpStatus = 0;                     // 0 when no HTTP answer came
    QByteArray body;
    QString networkError;                   // Qt's text, for diagnostics only
};

class SyncHttp
{
public:
    explicit SyncHttp(const ServiceSettings &settings);

    // GET or POST (when `body` is given, sent as application/json).
    HttpAnswer get(const QUrl &url);
    HttpAnswer postJson(const QUrl &url, const QByteArray &body);

    // Answers larger than this are refused as BadResponse.
    static constexpr qint64 kMaxBody = 2 * 1024 * 1024;

private:
    HttpAnswer run(const QUrl &url, const QByteArray *body);

    ServiceSettings m_settings;
    QNetworkAccessManager m_manager; // keeps session cookies between requests
};

} // namespace tramel::web
