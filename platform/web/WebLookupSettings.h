#pragma once
// Addresses, time limits and proxy of the web lookups, read from section
// [WEB] of an INI file beside the executable.
//
// Keys (all optional):
//   CEP_URL        postal-code service; "{cep}" is replaced by the 8 digits.
//                  Without "{cep}" the address gets "<8 digits>/json/" appended.
//                  Default (also when the key is empty): https://viacep.com.br/ws/{cep}/json/
//   CEP_TIMEOUT    milliseconds, default 10000
//   CNPJ_URL       base address of the document service for CNPJ (see
//                  DocumentLookup.h for its protocol); empty = not configured
//   CNPJ_TIMEOUT   milliseconds, default 30000
//   CNPJ_CAPTCHA   "S" (default) the service asks for a captcha, "N" it does not
//   CNPJ_CHAVE     access key sent as "Authorization: Bearer <key>"; optional
//   CPF_URL, CPF_TIMEOUT, CPF_CAPTCHA, CPF_CHAVE   the same for CPF
//   PROXY_HOST, PROXY_PORT (default 8080), PROXY_USER, PROXY_PASS
//                  HTTP proxy for every service; no proxy when PROXY_HOST is empty.
//   CEP_PROXY_HOST, CNPJ_PROXY_PORT, ...  the same keys prefixed with a
//                  service name override the proxy for that service only.
// The proxy password and the access keys are never logged nor shown:
// describe() masks them.

#include <QString>

namespace tramel::web {

struct ProxySettings {
    QString host;       // empty: direct connection
    quint16 port = 8080;
    QString user;
    QString password;   // secret
    bool enabled() const { return !host.isEmpty(); }
};

struct ServiceSettings {
    QString url;        // empty: not configured
    int timeoutMs = 10000;
    bool captcha = true; // document services only
    QString accessKey;   // secret; document services only
    ProxySettings proxy;
    bool configured() const { return !url.trimmed().isEmpty(); }
};

struct WebLookupSettings {
    static inline const QString kDefaultCepUrl = QStringLiteral("https://viacep.com.br/ws/{cep}/json/");

    ServiceSettings cep{kDefaultCepUrl, 10000, false, {}, {}};
    ServiceSettings cnpj{QString(), 30000, true, {}, {}};
    ServiceSettings cpf{QString(), 30000, true, {}, {}};

    // Reads section WEB; a missing file or key keeps the default.
    static WebLookupSettings fromIni(const QString &iniPath);

    // One line per service for diagnostics, secrets replaced by "***".
    QString describe() const;
};

} // namespace tramel::web
