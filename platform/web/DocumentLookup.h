#pragma once
// Company (CNPJ) and person (CPF) registration lookups.
//
// Flow for a service that needs a captcha (needsCaptcha() true):
//   1. fetchCaptcha(): a new captcha image; the provider keeps the session
//      (token and cookies) for the next query. Call it again to refresh.
//   2. lookup(document, [birth date,] typed answer).
// A provider without captcha (needsCaptcha() false) is queried directly;
// its fetchCaptcha() answers ok with a null image and sends nothing.
// Every call is synchronous for the caller and returns errors as values.
//
// Protocol of our configured document service (settings CNPJ_URL / CPF_URL,
// base address B; all bodies UTF-8 JSON; an access key, when configured,
// goes in "Authorization: Bearer <key>"):
//   GET  B/captcha?doc=cnpj|cpf
//        -> {"token": "<session>", "imagem": "<base64 of a PNG or JPEG>"}
//   POST B/cnpj  {"cnpj": "<14 digits>", "token": "...", "captcha": "..."}
//        -> {"ok": true, "cnpj", "razao_social", "nome_fantasia",
//            "tipo_logradouro" (optional), "logradouro", "numero", "complemento",
//            "bairro", "municipio", "uf", "cep", "ibge" (optional), "email",
//            "telefone", "situacao", "data_abertura" ("AAAA-MM-DD" or "DD/MM/AAAA"),
//            "cnae_principal": {"codigo", "descricao"} or text,
//            "cnaes_secundarios": [{"codigo", "descricao"} or text, ...]}
//   POST B/cpf   {"cpf": "<11 digits>", "nascimento": "AAAA-MM-DD", "token", "captcha"}
//        -> {"ok": true, "cpf", "nome", "data_nascimento", "situacao"}
//   Without captcha, "token" and "captcha" are left out.
//   A refusal, with any HTTP status: {"ok": false, "erro": "<message for the user>",
//        "codigo": "captcha" | "nao_encontrado" | ...}; "nao_encontrado" gives
//        LookupStatus::NotFound, any other LookupStatus::Rejected.

#include "platform/web/LookupStatus.h"
#include "platform/web/WebLookupSettings.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>

namespace tramel::web {

// Text shown when the captcha box is empty.
inline const QString kCaptchaVazio = QStringLiteral("É necessário digitar o captcha.");

struct CaptchaResult {
    bool ok = false;
    LookupStatus status = LookupStatus::BadResponse;
    QString errorMessage;
    QImage image;          // null for providers without captcha
    QByteArray imageBytes; // the encoded picture as received
};

struct CnpjResult {
    bool ok = false;
    LookupStatus status = LookupStatus::BadResponse;
    QString errorMessage;

    QString cnpj;            // "##.###.###/####-##"
    QString razaoSocial;
    QString fantasia;
    QString tipoLogradouro;  // "Rua", "Avenida"... or empty
    QString logradouro;      // street name without its type
    QString numero;
    QString complemento;
    QString bairro;
    QString municipio;       // as the service writes it
    QString uf;
    QString cep;             // "#####-###" when the service gave 8 digits
    QString codigoIbge;      // when the service gives it
    QString email;
    QString telefone;
    QString situacao;        // "ATIVA", "BAIXADA"...
    QDate abertura;
    QString cnaePrincipal;   // "1311-1/00 - Preparação e fiação de fibras de algodão"
    QStringList cnaesSecundarios; // one "code - description" per line

    QString enderecoCompleto() const; // type + " " + street
};

struct CpfResult {
    bool ok = false;
    LookupStatus status = LookupStatus::BadResponse;
    QString errorMessage;

    QString cpf;             // "###.###.###-##"
    QString nome;
    QDate nascimento;
    QString situacao;        // "REGULAR"...
};

class CnpjLookup
{
public:
    virtual ~CnpjLookup() = default;
    virtual bool needsCaptcha() const = 0;
    virtual CaptchaResult fetchCaptcha() = 0;
    // `cnpj` masked or bare; it must pass the check digits (zeros are refused).
    virtual CnpjResult lookup(const QString &cnpj, const QString &captcha) = 0;
};

class CpfLookup
{
public:
    virtual ~CpfLookup() = default;
    virtual bool needsCaptcha() const = 0;
    virtual CaptchaResult fetchCaptcha() = 0;
    // `cpf` masked or bare, valid check digits; a valid birth date is required.
    virtual CpfResult lookup(const QString &cpf, const QDate &nascimento, const QString &captcha) = 0;
};

// Providers for our configured service (settings.cnpj / settings.cpf).
// Never null: without an address every call answers NotConfigured.
std::unique_ptr<CnpjLookup> createCnpjLookup(const WebLookupSettings &settings);
std::unique_ptr<CpfLookup> createCpfLookup(const WebLookupSettings &settings);

} // namespace tramel::web
