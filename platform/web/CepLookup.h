#pragma once
// Address by postal code (CEP).
//
// The configured service answers GET <url with the 8 digits> with a JSON
// object: cep, logradouro, complemento, bairro, localidade, uf, ibge (and
// optionally tipo_logradouro); {"erro": true} means the CEP does not exist.
//
//   CepLookup lookup(WebLookupSettings::fromIni(iniPath));
//   const CepResult r = lookup.lookup(ui->cep->text());
//   if (r.ok) ... else if (r.status != LookupStatus::NotFound) showError(r.errorMessage);

#include "platform/web/LookupStatus.h"
#include "platform/web/WebLookupSettings.h"

#include <QString>
#include <memory>

namespace tramel::web {

struct CepResult {
    bool ok = false;
    LookupStatus status = LookupStatus::BadResponse;
    QString errorMessage;   // Portuguese, for the user; empty when ok

    QString cep;            // "#####-###"
    QString tipoLogradouro; // "Rua", "Avenida"... (empty when the street has no known type)
    QString logradouro;     // street name without its type
    QString complemento;
    QString bairro;
    QString municipio;      // as the service writes it (accents kept)
    QString uf;             // two letters, upper case
    QString codigoIbge;     // 7 digits, or empty

    // Type and name joined by one blank: "Rua Chile".
    QString enderecoCompleto() const;
};

// Splits a known street type off the front of a street: "Avenida Sete de
// Setembro" -> {"Avenida", "Sete de Setembro"}. A street without a known
// type (or made of the type alone) gives {"", street}.
struct StreetParts { QString tipo; QString nome; };
StreetParts splitTipoLogradouro(const QString &street);

// "#####-###" when the text holds exactly 8 digits and nothing but digits,
// '.', '-' and blanks; empty otherwise.
QString normalizeCep(const QString &typed);

class CepLookup
{
public:
    explicit CepLookup(const WebLookupSettings &settings);
    ~CepLookup();

    // Synchronous for the caller (a local event loop runs until the answer
    // or the time limit). The typed CEP is checked before any request.
    CepResult lookup(const QString &cep);

private:
    ServiceSettings m_settings;
    std::unique_ptr<class SyncHttp> m_http;
};

} // namespace tramel::web
