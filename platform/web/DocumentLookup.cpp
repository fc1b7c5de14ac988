/*
 * Implements the CNPJ and CPF providers over one JSON document service. Each provider owns a
 * JsonService, which keeps the captcha session token, builds endpoint addresses, sends requests
 * through SyncHttp and turns each HTTP answer into a Reply with a status and a user message. A
 * lookup checks the typed document (and birth date) locally, then the captcha answer, then the
 * configuration, and only then posts the query and maps the reply's fields into a result; each
 * failure returns a value built by failure(). For a captcha service, fetchCaptcha must succeed
 * before a lookup, since only it stores the token that query sends.
 */
#include "platform/web/DocumentLookup.h"

#include "platform/text/Documents.h"
#include "platform/web/CepLookup.h"
#include "platform/web/SyncHttp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

namespace tramel::web {

namespace {

// Reads a field as trimmed, single-spaced text. A JSON number is truncated to an integer, so
// 12345.0 gives "12345". A bool, null, object, array or absent key gives an empty string.
QString text(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        return v.toString().simplified();
    if (v.isDouble())
        return QString::number(qint64(v.toDouble()));
    return {};
}

// Accepts "2020-05-01" or a timestamp such as "2020-05-01T10:00:00", of which only the first 10
// characters are parsed, then falls back to "01/05/2020"; anything else yields an invalid QDate.
QDate date(const QJsonObject &o, const char *key)
{
    const QString s = text(o, key);
    QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    if (!d.isValid())
        d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
    return d;
}

// A CNAE may arrive as plain text or as {"codigo","descricao"}. When one part is missing, the
// other is returned alone, without " - ", and both missing give an empty string.
QString cnaeText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString().simplified();
    if (!v.isObject())
        return {};
    const QString code = text(v.toObject(), "codigo");
    const QString description = text(v.toObject(), "descricao");
    if (code.isEmpty() || description.isEmpty())
        return code + description;
    return code + QStringLiteral(" - ") + description;
}

// A message of the service shown to the user: one line, bounded.
QString serviceMessage(const QString &raw)
{
    QString s = raw.simplified();
    // Longer messages keep their first 300 characters followed by "...", so the user sees at most
    // 303.
    if (s.size() > 300)
        s = s.left(300) + QStringLiteral("...");
    return s;
}

// What interpret() hands back: on Ok the parsed object, otherwise a status and a Portuguese
// message ready for the user, with object left empty.
struct Reply {
    LookupStatus status = LookupStatus::BadResponse;
    QString message;
    QJsonObject object;
};

// Our JSON document service, shared by the CNPJ and CPF providers.
class JsonService
{
public:
    // kind names both the query endpoint and the captcha "doc" parameter; label is only inserted
    // into messages.
    JsonService(const ServiceSettings &settings, QString kind, QString label)
        : m_settings(settings), m_kind(std::move(kind)), m_label(std::move(label)), m_http(settings)
    {
    }

    bool needsCaptcha() const { return m_settings.captcha; }
    bool configured() const { return m_settings.configured(); }
    bool hasSession() const { return !m_token.isEmpty(); }
    const QString &token() const { return m_token; }

    QString notConfigured() const
    {
        return QStringLiteral("Serviço de consulta de %1 não configurado.").arg(m_label);
    }

    // Without captcha the call succeeds with a null image and sends no request.
    CaptchaResult fetchCaptcha()
    {
        CaptchaResult r;
        if (!needsCaptcha()) {
            r.ok = true;
            r.status = LookupStatus::Ok;
            return r;
        }
        if (!configured()) {
            r.status = LookupStatus::NotConfigured;
            r.errorMessage = notConfigured();
            return r;
        }
        // The old token is dropped before the request, so if this refresh fails, captchaProblem
        // reports an expired captcha instead of letting a stale session be sent.
        m_token.clear();
        QUrl url = endpoint(QStringLiteral("captcha"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("doc"), m_kind);
        url.setQuery(query);
        // The captcha reply carries no "ok" field in the protocol, so interpret must not demand
        // "ok": true here.
        const Reply reply = interpret(m_http.get(url), /*expectOk=*/false);
        if (reply.status != LookupStatus::Ok) {
            r.status = reply.status;
            r.errorMessage = reply.message;
            return r;
        }
        const QString token = text(reply.object, "token");
        // A missing or non-text "imagem" decodes to empty bytes, which QImage cannot load, so the
        // null check below catches it.
        const QByteArray bytes = QByteArray::fromBase64(reply.object.value(QLatin1String("imagem")).toString().toLatin1());
        const QImage image = QImage::fromData(bytes);
        if (token.isEmpty() || image.isNull()) {
            r.status = LookupStatus::BadResponse;
            r.errorMessage = QStringLiteral("O serviço de consulta de %1 devolveu um captcha inválido.").arg(m_label);
            return r;
        }
        // The token is stored only when both token and image are usable.
        m_token = token;
        r.ok = true;
        r.status = LookupStatus::Ok;
        r.image = image;
        r.imageBytes = bytes;
        return r;
    }

    // Checks the captcha answer; empty when the query may go on.
    std::pair<LookupStatus, QString> captchaProblem(const QString &captcha) const
    {
        if (!needsCaptcha())
            return {LookupStatus::Ok, QString()};
        if (captcha.trimmed().isEmpty())
            return {LookupStatus::CaptchaMissing, kCaptchaVazio};
        if (!hasSession())
            return {LookupStatus::Rejected,
                    QStringLiteral("Captcha expirado. Clique em \"Atualizar Captcha\" e tente novamente.")};
        return {LookupStatus::Ok, QString()};
    }

    Reply query(QJsonObject body, const QString &captcha)
    {
        // Token and answer are added only for captcha services; otherwise the body holds just the
        // document fields.
        if (needsCaptcha()) {
            body.insert(QStringLiteral("token"), m_token);
            body.insert(QStringLiteral("captcha"), captcha.trimmed());
        }
        return interpret(m_http.postJson(endpoint(m_kind), QJsonDocument(body).toJson(QJsonDocument::Compact)),
                         /*expectOk=*/true);
    }

private:
    QUrl endpoint(const QString &name) const
    {
        QString base = m_settings.url.trimmed();
        if (!base.endsWith(QLatin1Char('/')))
            base += QLatin1Char('/');
        return QUrl(base + name);
    }

    Reply interpret(const HttpAnswer &answer, bool expectOk) const
    {
        Reply r;
        r.status = answer.status;
        // Transport failures are answered first, since there is no body to read. Any other non-Ok
        // status from SyncHttp, such as an oversized answer, becomes BadResponse with the generic
        // message.
        switch (answer.status) {
        case LookupStatus::Timeout:
            r.message = QStringLiteral("O serviço de consulta de %1 não respondeu a tempo. Tente novamente.").arg(m_label);
            return r;
        case LookupStatus::NetworkError:
            r.message = QStringLiteral("Não foi possível conectar ao serviço de consulta de %1. "
                                       "Verifique a conexão com a internet.").arg(m_label);
            return r;
        case LookupStatus::Ok:
            break;
        default:
            r.status = LookupStatus::BadResponse;
            r.message = badResponse();
            return r;
        }

        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(answer.body, &parseError);
        const bool isObject = parseError.error == QJsonParseError::NoError && doc.isObject();
        const QJsonObject o = doc.object();
        const QString erro = isObject ? text(o, "erro") : QString();
        // A refusal is an object with "ok": false or with a non-empty text "erro"; either alone is
        // enough.
        const bool refused = isObject && (o.value(QLatin1String("ok")) == QJsonValue(false) || !erro.isEmpty());

        // Refusals are examined before the HTTP status, so a 4xx or 5xx carrying the service's own
        // message shows that message rather than a bare code. For example, 403 with
        // {"ok":false,"erro":"Captcha incorreto","codigo":"captcha"} gives Rejected and "Captcha
        // incorreto".
        if (refused) {
            r.status = text(o, "codigo") == u"nao_encontrado" ? LookupStatus::NotFound : LookupStatus::Rejected;
            r.message = erro.isEmpty()
                ? QStringLiteral("A consulta de %1 foi recusada pelo serviço.").arg(m_label)
                : serviceMessage(erro);
            return r;
        }
        // Only a 2xx answer without a refusal can go on; a 500 with an HTML page ends here as
        // HttpError.
        if (answer.httpStatus < 200 || answer.httpStatus > 299) {
            r.status = LookupStatus::HttpError;
            r.message = QStringLiteral("O serviço de consulta de %1 está indisponível (erro HTTP %2).")
                            .arg(m_label).arg(answer.httpStatus);
            return r;
        }
        // A 2xx body that is not a JSON object is BadResponse. A query body must also hold the
        // boolean true in "ok"; the string "true" does not count.
        if (!isObject || (expectOk && o.value(QLatin1String("ok")) != QJsonValue(true))) {
            r.status = LookupStatus::BadResponse;
            r.message = badResponse();
            return r;
        }
        r.status = LookupStatus::Ok;
        r.object = o;
        return r;
    }

    QString badResponse() const
    {
        return QStringLiteral("O serviço de consulta de %1 devolveu uma resposta inválida.").arg(m_label);
    }

    ServiceSettings m_settings;
    QString m_kind;
    QString m_label;
    SyncHttp m_http;
    // Session token from the last successful fetchCaptcha, sent with every query until the next
    // refresh.
    QString m_token;
};

// Builds a failed result: ok stays false from its default, and only status and message are set.
template <typename Result>
Result failure(LookupStatus status, const QString &message)
{
    Result r;
    r.status = status;
    r.errorMessage = message;
    return r;
}

class JsonCnpjLookup final : public CnpjLookup
{
public:
    explicit JsonCnpjLookup(const ServiceSettings &s) : m_service(s, QStringLiteral("cnpj"), QStringLiteral("CNPJ")) {}

    bool needsCaptcha() const override { return m_service.needsCaptcha(); }
    CaptchaResult fetchCaptcha() override { return m_service.fetchCaptcha(); }

    CnpjResult lookup(const QString &cnpj, const QString &captcha) override
    {
        const QString digits = tramel::text::onlyDigits(cnpj);
        // The all-zero number is refused separately from the check-digit test.
        if (!tramel::text::cnpjValido(cnpj) || digits == QString(14, QLatin1Char('0')))
            return failure<CnpjResult>(LookupStatus::InvalidInput, QStringLiteral("CNPJ Inválido !!"));
        // The order of checks is local input, then captcha answer, then configuration. An invalid
        // CNPJ is therefore reported even when no address is set, and none of these failures sends
        // a request.
        if (const auto [status, message] = m_service.captchaProblem(captcha); status != LookupStatus::Ok)
            return failure<CnpjResult>(status, message);
        if (!m_service.configured())
            return failure<CnpjResult>(LookupStatus::NotConfigured, m_service.notConfigured());

        const Reply reply = m_service.query(QJsonObject{{QStringLiteral("cnpj"), digits}}, captcha);
        if (reply.status != LookupStatus::Ok)
            return failure<CnpjResult>(reply.status, reply.message);

        const QJsonObject &o = reply.object;
        CnpjResult r;
        r.cnpj = tramel::text::formatCnpj(digits);
        r.razaoSocial = text(o, "razao_social");
        // A reply without razao_social is treated as invalid even with "ok": true, so every ok
        // result has a non-empty name.
        if (r.razaoSocial.isEmpty())
            return failure<CnpjResult>(LookupStatus::BadResponse,
                                       QStringLiteral("O serviço de consulta de CNPJ devolveu uma resposta inválida."));
        r.fantasia = text(o, "nome_fantasia");
        const QString street = text(o, "logradouro");
        r.tipoLogradouro = text(o, "tipo_logradouro");
        // When the service gives the street type separately, the street is kept as is. Otherwise
        // the type is split off its front, so "Avenida Paulista" gives "Avenida" and "Paulista".
        if (r.tipoLogradouro.isEmpty()) {
            const StreetParts parts = splitTipoLogradouro(street);
            r.tipoLogradouro = parts.tipo;
            r.logradouro = parts.nome;
        } else {
            r.logradouro = street;
        }
        r.numero = text(o, "numero");
        r.complemento = text(o, "complemento");
        r.bairro = text(o, "bairro");
        r.municipio = text(o, "municipio");
        r.uf = text(o, "uf").toUpper();
        const QString cep = text(o, "cep");
        // A CEP with 8 digits is reformatted to "#####-###"; anything else is kept as the service
        // wrote it.
        r.cep = normalizeCep(cep).isEmpty() ? cep : normalizeCep(cep);
        r.codigoIbge = text(o, "ibge");
        r.email = text(o, "email").toLower();
        r.telefone = text(o, "telefone");
        r.situacao = text(o, "situacao");
        r.abertura = date(o, "data_abertura");
        r.cnaePrincipal = cnaeText(o.value(QLatin1String("cnae_principal")));
        // A missing or non-array field gives an empty list, and entries that yield empty text are
        // skipped.
        for (const QJsonValue &v : o.value(QLatin1String("cnaes_secundarios")).toArray()) {
            const QString line = cnaeText(v);
            if (!line.isEmpty())
                r.cnaesSecundarios.append(line);
        }
        r.ok = true;
        r.status = LookupStatus::Ok;
        return r;
    }

private:
    JsonService m_service;
};

class JsonCpfLookup final : public CpfLookup
{
public:
    explicit JsonCpfLookup(const ServiceSettings &s) : m_service(s, QStringLiteral("cpf"), QStringLiteral("CPF")) {}

    bool needsCaptcha() const override { return m_service.needsCaptcha(); }
    CaptchaResult fetchCaptcha() override { return m_service.fetchCaptcha(); }

    CpfResult lookup(const QString &cpf, const QDate &nascimento, const QString &captcha) override
    {
        const QString digits = tramel::text::onlyDigits(cpf);
        if (!tramel::text::cpfValido(cpf) || digits == QString(11, QLatin1Char('0')))
            return failure<CpfResult>(LookupStatus::InvalidInput, QStringLiteral("CPF Inválido !!"));
        // A future birth date is refused locally, like a missing one.
        if (!nascimento.isValid() || nascimento > QDate::currentDate())
            return failure<CpfResult>(LookupStatus::InvalidInput, QStringLiteral("Informe a data de nascimento."));
        if (const auto [status, message] = m_service.captchaProblem(captcha); status != LookupStatus::Ok)
            return failure<CpfResult>(status, message);
        if (!m_service.configured())
            return failure<CpfResult>(LookupStatus::NotConfigured, m_service.notConfigured());

        const Reply reply = m_service.query(
            QJsonObject{{QStringLiteral("cpf"), digits},
                        {QStringLiteral("nascimento"), nascimento.toString(Qt::ISODate)}},
            captcha);
        if (reply.status != LookupStatus::Ok)
            return failure<CpfResult>(reply.status, reply.message);

        CpfResult r;
        r.cpf = tramel::text::formatCpf(digits);
        r.nome = text(reply.object, "nome");
        if (r.nome.isEmpty())
            return failure<CpfResult>(LookupStatus::BadResponse,
                                      QStringLiteral("O serviço de consulta de CPF devolveu uma resposta inválida."));
        r.nascimento = date(reply.object, "data_nascimento");
        // If the service gives no readable birth date, the typed one is kept.
        if (!r.nascimento.isValid())
            r.nascimento = nascimento;
        r.situacao = text(reply.object, "situacao");
        r.ok = true;
        r.status = LookupStatus::Ok;
        return r;
    }

private:
    JsonService m_service;
};

} // namespace

// The blank is added only when both parts exist, so a missing type or name leaves no stray space.
QString CnpjResult::enderecoCompleto() const
{
    if (tipoLogradouro.isEmpty())
        return logradouro;
    if (logradouro.isEmpty())
        return tipoLogradouro;
    return tipoLogradouro + QLatin1Char(' ') + logradouro;
}

// Each provider receives only its own service's block of settings, with that service's proxy, key
// and time limit.
std::unique_ptr<CnpjLookup> createCnpjLookup(const WebLookupSettings &settings)
{
    return std::make_unique<JsonCnpjLookup>(settings.cnpj);
}

std::unique_ptr<CpfLookup> createCpfLookup(const WebLookupSettings &settings)
{
    return std::make_unique<JsonCpfLookup>(settings.cpf);
}

} // namespace tramel::web
