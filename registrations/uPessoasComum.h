#pragma once
// Routines shared by the client, supplier, carrier and sales-representative
// forms and by the CNPJ/CPF lookup dialogs: writing texts cut to their
// column, the municipality of a name and state, the address of a postal
// code, the document checks and their messages. (The municipality picker,
// a search box, is EscolheMunicipio beside the people forms' base.)
//
// Every value reaches SQL as a bound parameter.

#include "platform/web/CepLookup.h"
#include "platform/web/WebLookupSettings.h"

#include <QString>
#include <QVariant>

namespace tramel::dataset { class ClientDataSet; }

namespace tramel::registrations {

// The web lookup settings of this seat: section [WEB] of PAF_ECF.INI.
tramel::web::WebLookupSettings configuracaoWeb();

// Writes a text into a field of the record being edited, cut to the
// field's size. False when the field is missing or refuses the value.
bool gravaTexto(tramel::dataset::ClientDataSet *cds, const QString &campo, const QString &valor);
// The same for any value (dates, numbers); an invalid QVariant clears it.
bool gravaValor(tramel::dataset::ClientDataSet *cds, const QString &campo, const QVariant &valor);
// The field's text ("" when missing or NULL).
QString lerTexto(tramel::dataset::ClientDataSet *cds, const QString &campo);

// A municipality of TB_MUNICIPIOS.
struct Municipio {
    QString codigo, nome, uf, ddd;
    bool valido() const { return !codigo.isEmpty(); }
};

// The municipality of a state whose name is the same as `nome` ignoring
// case, accents, apostrophe style and extra blanks ("DIAS D’ÁVILA" finds
// "DIAS D'AVILA"). Without a match, the municipality with `codigoIbge` in
// that state when one is given. Empty when none.
Municipio municipioPorNome(const QString &uf, const QString &nome, const QString &codigoIbge = QString());

// Outcome of an address completion by postal code.
enum class ResultadoCep {
    Ignorado,     // the box was empty: nothing asked
    ComEstado,    // fields filled; the state is known (lock the state box)
    SemEstado,    // fields filled; no state came back (open the state box)
    NaoEncontrado,// the service knows no such code: nothing changed
    Falhou,       // service down, slow, garbage or a bad code: message shown, nothing changed
};

// Asks the postal-code service for `cep`; on failure shows the service's
// message (a code that does not exist shows "CEP não encontrado.").
// `resultado` gets the address when the answer is ok.
ResultadoCep consultaCep(const QString &cep, tramel::web::CepResult *resultado);

// The fill rules of each form over the record being edited. Each returns
// ComEstado or SemEstado, and fills CODIGO_MUNIC (and DDD) from the record's
// state and city when the state is known.
ResultadoCep preencheCepCliente(tramel::dataset::ClientDataSet *cds, const tramel::web::CepResult &r);
ResultadoCep preencheCepFornecedor(tramel::dataset::ClientDataSet *cds, const tramel::web::CepResult &r);
ResultadoCep preencheCepTransportadora(tramel::dataset::ClientDataSet *cds, const tramel::web::CepResult &r);
ResultadoCep preencheCepVendedor(tramel::dataset::ClientDataSet *cds, const tramel::web::CepResult &r);

// Messages of the document checks.
inline const QString kNenhumNumero =
    QStringLiteral("Nenhum Número Informado. Caso Seja Nulo Preencher com Zeros.");
inline const QString kCnpjInvalido = QStringLiteral("CNPJ Inválido !!");
inline const QString kCpfInvalido = QStringLiteral("CPF Inválido !!");

// The duplicate message: title line, a line of spaces, "Código <key> Nome : <name>".
QString mensagemDuplicado(const QString &titulo, const QString &codigo, const QString &nome);

// Runs a duplicate query (one bound parameter: the document as typed) and
// gives the first row's key and name; false when there is none.
bool procuraDuplicado(const QString &sql, const QString &documento, QString *codigo, QString *nome);

// The state abbreviations of the state boxes, in their order.
QStringList siglasUF();

} // namespace tramel::registrations
