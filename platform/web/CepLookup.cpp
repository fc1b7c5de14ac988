/*
 * Resolves a typed CEP into an address. The input is normalized to eight digits, the service URL
 * is built from the configured address, and the body fetched through SyncHttp is checked at each
 * step: transport status, HTTP code, JSON shape, the service's error flag and the essential
 * fields. Each failure returns a CepResult carrying a status and a Portuguese message for the
 * user, while success fills the fields and splits the street type from the street name.
 */
#include "platform/web/CepLookup.h"

#include "platform/text/Accents.h"
#include "platform/text/Documents.h"
#include "platform/web/SyncHttp.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace tramel::web {

namespace {

// The words the first word of a street is compared against, through mesmoNome, to detect its type.
const char *const kStreetTypes[] = {
    "Aeroporto", "Alameda", "Área", "Avenida", "Beco", "Boulevard", "Caminho", "Campo",
    "Chácara", "Colônia", "Condomínio", "Conjunto", "Distrito", "Esplanada", "Estação",
    "Estrada", "Favela", "Fazenda", "Feira", "Ladeira", "Largo", "Loteamento", "Marginal",
    "Núcleo", "Parque", "Passagem", "Passarela", "Pátio", "Praça", "Praia", "Quadra",
    "Rodoanel", "Rodovia", "Rua", "Servidão", "Setor", "Sítio", "Travessa", "Trecho",
    "Trevo", "Vale", "Vereda", "Via", "Viaduto", "Viela", "Vila",
};

// Numbers become integer text with any fraction dropped; missing keys and other JSON types give an
// empty string.
QString text(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        return v.toString().trimmed();
    if (v.isDouble())
        return QString::number(qint64(v.toDouble()));
    return {};
}

CepResult failure(LookupStatus status, const QString &message)
{
    CepResult r;
    r.status = status;
    r.errorMessage = message;
    return r;
}

} // namespace

// Type and name joined by one space; when either is empty, the other is returned alone.
QString CepResult::enderecoCompleto() const
{
    if (tipoLogradouro.isEmpty())
        return logradouro;
    if (logradouro.isEmpty())
        return tipoLogradouro;
    return tipoLogradouro + QLatin1Char(' ') + logradouro;
}

StreetParts splitTipoLogradouro(const QString &street)
{
    const QString s = street.simplified();
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    // No blank means a single word or an empty text, which has no type to split off.
    if (blank <= 0)
        return {QString(), s};
    const QString first = s.left(blank);
    for (const char *type : kStreetTypes)
        if (tramel::text::mesmoNome(first, QString::fromUtf8(type)))
            return {first, s.mid(blank + 1)};
    return {QString(), s};
}

QString normalizeCep(const QString &typed)
{
    QString digits;
    // Only digits and the separators - . space _ are accepted; any other character makes the whole
    // input invalid.
    for (QChar c : typed) {
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            digits.append(c);
        else if (c != u'-' && c != u'.' && c != u' ' && c != u'_')
            return {};
    }
    if (digits.size() != 8)
        return {};
    // Example: "01310.100" yields the digits "01310100", which becomes "01310-100"; seven or nine
    // digits give an empty result.
    return digits.left(5) + QLatin1Char('-') + digits.mid(5);
}

CepLookup::CepLookup(const WebLookupSettings &settings)
    : m_settings(settings.cep)
    , m_http(std::make_unique<SyncHttp>(settings.cep))
{
}

CepLookup::~CepLookup() = default;

CepResult CepLookup::lookup(const QString &typed)
{
    const QString cep = normalizeCep(typed);
    if (cep.isEmpty())
        return failure(LookupStatus::InvalidInput, QStringLiteral("CEP inválido. Informe os 8 dígitos do CEP."));
    if (!m_settings.configured())
        return failure(LookupStatus::NotConfigured, QStringLiteral("Serviço de consulta de CEP não configurado."));

    const QString digits = QString(cep).remove(QLatin1Char('-'));
    QString address = m_settings.url.trimmed();
    // A "{cep}" placeholder receives the bare digits; without one, the digits and "/json/" are
    // appended, so a base ending in "/ws" becomes ".../ws/01310100/json/".
    if (address.contains(u"{cep}"))
        address.replace(QStringLiteral("{cep}"), digits);
    else
        address += (address.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + digits + QStringLiteral("/json/");
    const QUrl url(address);
    // A relative or malformed address is reported as a configuration problem, before any request
    // is made.
    if (!url.isValid() || url.scheme().isEmpty())
        return failure(LookupStatus::NotConfigured, QStringLiteral("Endereço do serviço de consulta de CEP inválido."));

    const HttpAnswer answer = m_http->get(url);
    switch (answer.status) {
    case LookupStatus::Timeout:
        return failure(LookupStatus::Timeout,
                       QStringLiteral("O serviço de consulta de CEP não respondeu a tempo. Tente novamente."));
    case LookupStatus::NetworkError:
        return failure(LookupStatus::NetworkError,
                       QStringLiteral("Não foi possível conectar ao serviço de consulta de CEP. Verifique a conexão com a internet."));
    case LookupStatus::BadResponse:
        return failure(LookupStatus::BadResponse,
                       QStringLiteral("O serviço de consulta de CEP devolveu uma resposta inválida."));
    // Any other status falls through to the HTTP code checks.
    default:
        break;
    }
    // Checked before the 2xx range so that 404 reads as an unknown CEP and not as an unavailable
    // service.
    if (answer.httpStatus == 404)
        return failure(LookupStatus::NotFound, QStringLiteral("CEP não encontrado."));
    if (answer.httpStatus < 200 || answer.httpStatus > 299)
        return failure(LookupStatus::HttpError,
                       QStringLiteral("O serviço de consulta de CEP está indisponível (erro HTTP %1).").arg(answer.httpStatus));

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return failure(LookupStatus::BadResponse,
                       QStringLiteral("O serviço de consulta de CEP devolveu uma resposta inválida."));
    const QJsonObject o = doc.object();

    const QJsonValue erro = o.value(QLatin1String("erro"));
    // The error flag is honoured both as a JSON boolean and as the string "true".
    if (erro.toBool() || erro.toString() == u"true")
        return failure(LookupStatus::NotFound, QStringLiteral("CEP não encontrado."));

    CepResult r;
    // The returned CEP is normalized again; a malformed one becomes empty and is rejected below.
    r.cep = normalizeCep(text(o, "cep"));
    r.uf = text(o, "uf").toUpper();
    r.municipio = text(o, "localidade");
    r.codigoIbge = text(o, "ibge");
    // An answer without the address essentials is not an address.
    const bool ufOk = r.uf.isEmpty() || (r.uf.size() == 2 && r.uf[0].isLetter() && r.uf[1].isLetter());
    const bool ibgeOk = r.codigoIbge.isEmpty()
        || (r.codigoIbge.size() == 7 && tramel::text::onlyDigits(r.codigoIbge) == r.codigoIbge);
    if (r.cep.isEmpty() || r.municipio.isEmpty() || !ufOk || !ibgeOk)
        return failure(LookupStatus::BadResponse,
                       QStringLiteral("O serviço de consulta de CEP devolveu uma resposta inválida."));

    const QString street = text(o, "logradouro");
    const QString givenType = text(o, "tipo_logradouro");
    if (!givenType.isEmpty()) {
        r.tipoLogradouro = givenType;
        // Example: type "Rua" with street "Rua Augusta" keeps "Augusta"; a street that is only
        // "Rua" has no space and is kept whole.
        r.logradouro = street;
        // Some services repeat the type in the street: do not write it twice.
        if (tramel::text::mesmoNome(street.section(QLatin1Char(' '), 0, 0), givenType)
            && street.contains(QLatin1Char(' ')))
            r.logradouro = street.section(QLatin1Char(' '), 1).trimmed();
    } else {
        // Without a type field, the type is taken from the first word of the street when it is a
        // known one.
        const StreetParts parts = splitTipoLogradouro(street);
        r.tipoLogradouro = parts.tipo;
        r.logradouro = parts.nome;
    }
    r.complemento = text(o, "complemento");
    r.bairro = text(o, "bairro");
    r.ok = true;
    r.status = LookupStatus::Ok;
    return r;
}

} // namespace tramel::web
