/*
 * Builds WebLookupSettings from the [WEB] group of an INI file. A global proxy is read first; then
 * each service's prefixed keys overwrite the defaults already held in the struct, and its own
 * proxy keys override the global proxy field by field. Malformed numbers and flags fall back to
 * the prior value instead of failing. describe() renders the result with secrets masked.
 */
#include "platform/web/WebLookupSettings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QUrl>

namespace tramel::web {

namespace {

// QSettings turns a value with commas into a list; join it back so a
// password or address with a comma survives.
QString readText(const QSettings &ini, const QString &key, const QString &fallback)
{
    const QVariant v = ini.value(key);
    // An absent key keeps the fallback, but a key present with an empty value returns empty. For
    // CNPJ_URL that means not configured, while fromIni restores the default CEP address.
    if (!v.isValid())
        return fallback;
    if (v.metaType().id() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

int readInt(const QSettings &ini, const QString &key, int fallback, int min, int max)
{
    bool ok = false;
    const int n = readText(ini, key, QString()).trimmed().toInt(&ok);
    // Non-numeric or out-of-range text keeps the fallback: PROXY_PORT=0 or CNPJ_TIMEOUT=abc leaves
    // the previous value.
    return ok && n >= min && n <= max ? n : fallback;
}

bool readFlag(const QSettings &ini, const QString &key, bool fallback)
{
    // Upper-casing lets "s", "sim" and "não" match. Any other text, including an empty one, keeps
    // the fallback.
    const QString s = readText(ini, key, QString()).trimmed().toUpper();
    if (s == u"S" || s == u"1" || s == u"SIM" || s == u"TRUE")
        return true;
    if (s == u"N" || s == u"0" || s == u"NAO" || s == u"NÃO" || s == u"FALSE")
        return false;
    return fallback;
}

ProxySettings readProxy(const QSettings &ini, const QString &prefix, const ProxySettings &base)
{
    ProxySettings p;
    // Each field falls back to base separately, so CNPJ_PROXY_PORT alone changes only the port of
    // the global proxy, and only for CNPJ.
    p.host = readText(ini, prefix + QStringLiteral("PROXY_HOST"), base.host).trimmed();
    p.port = quint16(readInt(ini, prefix + QStringLiteral("PROXY_PORT"), base.port, 1, 65535));
    p.user = readText(ini, prefix + QStringLiteral("PROXY_USER"), base.user);
    p.password = readText(ini, prefix + QStringLiteral("PROXY_PASS"), base.password);
    return p;
}

void readService(const QSettings &ini, const QString &name, const ProxySettings &proxy, ServiceSettings &s)
{
    const QString p = name + QLatin1Char('_');
    s.url = readText(ini, p + QStringLiteral("URL"), s.url).trimmed();
    // The range caps the time limit at 600000 ms, that is, ten minutes.
    s.timeoutMs = readInt(ini, p + QStringLiteral("TIMEOUT"), s.timeoutMs, 1, 600000);
    s.captcha = readFlag(ini, p + QStringLiteral("CAPTCHA"), s.captcha);
    s.accessKey = readText(ini, p + QStringLiteral("CHAVE"), s.accessKey).trimmed();
    s.proxy = readProxy(ini, p, proxy);
}

QString describeService(const QString &name, const ServiceSettings &s)
{
    // RemovePassword hides any password embedded in the address itself.
    QString line = QStringLiteral("%1: url=%2 timeout=%3ms")
                       .arg(name, s.configured() ? QUrl(s.url).toDisplayString(QUrl::RemovePassword)
                                                  : QStringLiteral("(não configurado)"))
                       .arg(s.timeoutMs);
    // Captcha and key do not apply to the postal-code service, so its line leaves them out.
    if (name != u"CEP")
        line += QStringLiteral(" captcha=%1 chave=%2").arg(s.captcha ? u"S" : u"N",
                                                          s.accessKey.isEmpty() ? u"" : u"***");
    if (s.proxy.enabled())
        line += QStringLiteral(" proxy=%1:%2 usuario=%3 senha=%4")
                    .arg(s.proxy.host).arg(s.proxy.port)
                    .arg(s.proxy.user, s.proxy.password.isEmpty() ? QString() : QStringLiteral("***"));
    return line;
}

} // namespace

WebLookupSettings WebLookupSettings::fromIni(const QString &iniPath)
{
    WebLookupSettings w;
    if (!QFileInfo::exists(iniPath))
        return w;
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("WEB"));
    // The global proxy starts from the ProxySettings defaults (port 8080) and is the base for
    // every service's overrides.
    const ProxySettings proxy = readProxy(ini, QString(), ProxySettings{});
    readService(ini, QStringLiteral("CEP"), proxy, w.cep);
    readService(ini, QStringLiteral("CNPJ"), proxy, w.cnpj);
    readService(ini, QStringLiteral("CPF"), proxy, w.cpf);
    // The postal-code service never uses a captcha, whatever CEP_CAPTCHA says.
    w.cep.captcha = false;
    if (w.cep.url.isEmpty())
        w.cep.url = kDefaultCepUrl;
    return w;
}

QString WebLookupSettings::describe() const
{
    return describeService(QStringLiteral("CEP"), cep) + QLatin1Char('\n')
        + describeService(QStringLiteral("CNPJ"), cnpj) + QLatin1Char('\n')
        + describeService(QStringLiteral("CPF"), cpf);
}

} // namespace tramel::web
