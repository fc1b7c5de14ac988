/*
 * Provides helpers shared by the person and company forms. They cover web-lookup settings, field
 * reads and writes that tolerate a null dataset or a missing field, and municipality search by
 * state and name. They also handle CEP lookup, filling an address for each kind of caller,
 * searching for a duplicate document, and the list of states. Municipality search and duplicate
 * search both run queries through DM->cdsDinamica, which replaces whatever that dataset held.
 */
#include "registrations/uPessoasComum.h"

#include "platform/config/Settings.h"
#include "data/uDM.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/text/Accents.h"
#include "platform/text/Documents.h"
#include "platform/ui/Messages.h"

#include <QDir>

namespace tramel::registrations {

using tramel::dataset::ClientDataSet;
using tramel::dataset::Field;
using tramel::text::removeAcentos;
using tramel::web::CepResult;
using tramel::web::LookupStatus;

tramel::web::WebLookupSettings configuracaoWeb()
{
    // The settings are read from PAF_ECF.INI in the config folder on every call.
    return tramel::web::WebLookupSettings::fromIni(
        QDir(tramel::config::configDir()).filePath(QStringLiteral("PAF_ECF.INI")));
}

bool gravaTexto(ClientDataSet *cds, const QString &campo, const QString &valor)
{
    Field *f = cds ? cds->findField(campo) : nullptr;
    if (!f)
        return false;
    QString v = valor;
    // Text longer than a sized field is cut: "BAH" into a 2-character field becomes "BA". An empty
    // result is stored as NULL.
    if (f->size() > 0 && v.size() > f->size())
        v.truncate(f->size());
    return f->setValue(v.isEmpty() ? QVariant() : QVariant(v));
}

bool gravaValor(ClientDataSet *cds, const QString &campo, const QVariant &valor)
{
    // String values go through gravaTexto, so they get the same truncation and empty-to-NULL rule.
    if (valor.typeId() == QMetaType::QString)
        return gravaTexto(cds, campo, valor.toString());
    Field *f = cds ? cds->findField(campo) : nullptr;
    return f && f->setValue(valor);
}

QString lerTexto(ClientDataSet *cds, const QString &campo)
{
    Field *f = cds ? cds->findField(campo) : nullptr;
    return f ? f->asString() : QString();
}

Municipio municipioPorNome(const QString &uf, const QString &nome, const QString &codigoIbge)
{
    // The state is trimmed and uppercased before the query. An empty state, or no DM, gives an
    // empty Municipio.
    const QString estado = uf.trimmed().toUpper();
    if (!DM || estado.isEmpty())
        return {};
    if (!DM->AbreDinamica(QStringLiteral("SELECT M.CODIGO_MUNIC, M.NOME, M.UF, M.DDD FROM TB_MUNICIPIOS M "
                                         "WHERE M.UF = :UF"),
                          {estado}))
        return {};
    ClientDataSet *d = DM->cdsDinamica;
    Municipio porCodigo;
    for (d->first(); !d->eof(); d->next()) {
        const Municipio m{d->field(0).asString(), d->field(1).asString(), d->field(2).asString(),
                          d->field(3).asString()};
        // A name match returns at once. A match on the IBGE code is only kept as a fallback, and a
        // later row with the same code replaces an earlier one.
        if (!nome.trimmed().isEmpty() && tramel::text::mesmoNome(m.nome, nome))
            return m;
        if (!codigoIbge.isEmpty() && m.codigo == codigoIbge)
            porCodigo = m;
    }
    // Empty when neither the name nor the code matched any municipality of the state.
    return porCodigo;
}

ResultadoCep consultaCep(const QString &cep, CepResult *resultado)
{
    // A CEP without digits calls no service and shows no message.
    if (tramel::text::onlyDigits(cep).isEmpty())
        return ResultadoCep::Ignorado;
    tramel::web::CepLookup lookup(configuracaoWeb());
    const CepResult r = lookup.lookup(cep);
    if (!r.ok) {
        tramel::ui::showMessage(r.errorMessage);
        // The failure message is shown here. Callers only branch on the returned status.
        return r.status == LookupStatus::NotFound ? ResultadoCep::NaoEncontrado : ResultadoCep::Falhou;
    }
    // The output is written only on success and may be null.
    if (resultado)
        *resultado = r;
    return ResultadoCep::ComEstado;
}

namespace {

bool vazio(ClientDataSet *cds, const QString &campo) { return lerTexto(cds, campo).trimmed().isEmpty(); }

// Fills CODIGO_MUNIC and DDD from the record's state and city (empty when
// no municipality of that state has the name).
ResultadoCep fechaMunicipio(ClientDataSet *cds, const QString &campoUf, const QString &campoCidade,
                            const QString &ibge)
{
    // With no state, the municipality code and DDD are left as they were.
    const QString uf = lerTexto(cds, campoUf).trimmed();
    if (uf.isEmpty())
        return ResultadoCep::SemEstado;
    const Municipio m = municipioPorNome(uf, lerTexto(cds, campoCidade), ibge);
    // Both fields are written even when no municipality matched. The empty values become NULL, so
    // a code from an earlier city is cleared.
    gravaTexto(cds, QStringLiteral("CODIGO_MUNIC"), m.codigo);
    gravaTexto(cds, QStringLiteral("DDD"), m.ddd);
    return ResultadoCep::ComEstado;
}

} // namespace

// Clients have every address field overwritten, with accents removed from street, city and
// neighbourhood.
ResultadoCep preencheCepCliente(ClientDataSet *cds, const CepResult &r)
{
    gravaTexto(cds, QStringLiteral("CEP"), r.cep);
    gravaTexto(cds, QStringLiteral("ENDERECO"), removeAcentos(r.enderecoCompleto()));
    gravaTexto(cds, QStringLiteral("COMPLEMENTO"), r.complemento);
    gravaTexto(cds, QStringLiteral("CIDADE"), removeAcentos(r.municipio));
    gravaTexto(cds, QStringLiteral("UF"), r.uf);
    gravaTexto(cds, QStringLiteral("BAIRRO"), removeAcentos(r.bairro));
    return fechaMunicipio(cds, QStringLiteral("UF"), QStringLiteral("CIDADE"), r.codigoIbge);
}

// Suppliers keep a street, complement, neighbourhood or street type that is already filled. CEP,
// city and state are always replaced.
ResultadoCep preencheCepFornecedor(ClientDataSet *cds, const CepResult &r)
{
    if (vazio(cds, QStringLiteral("ENDERECO")))
        gravaTexto(cds, QStringLiteral("ENDERECO"), r.logradouro);
    if (vazio(cds, QStringLiteral("COMPLEMENTO")))
        gravaTexto(cds, QStringLiteral("COMPLEMENTO"), r.complemento);
    if (vazio(cds, QStringLiteral("BAIRRO")))
        gravaTexto(cds, QStringLiteral("BAIRRO"), r.bairro);
    if (vazio(cds, QStringLiteral("TP_LOGRADOURO")))
        gravaTexto(cds, QStringLiteral("TP_LOGRADOURO"), r.tipoLogradouro);
    gravaTexto(cds, QStringLiteral("CEP"), r.cep);
    gravaTexto(cds, QStringLiteral("CIDADE"), removeAcentos(r.municipio));
    gravaTexto(cds, QStringLiteral("UF"), r.uf);
    return fechaMunicipio(cds, QStringLiteral("UF"), QStringLiteral("CIDADE"), r.codigoIbge);
}

// Carriers keep city and state in CIDADE_1 and UF_1, so the municipality is resolved from those
// fields.
ResultadoCep preencheCepTransportadora(ClientDataSet *cds, const CepResult &r)
{
    if (vazio(cds, QStringLiteral("ENDERECO")))
        gravaTexto(cds, QStringLiteral("ENDERECO"), r.enderecoCompleto());
    if (vazio(cds, QStringLiteral("BAIRRO")))
        gravaTexto(cds, QStringLiteral("BAIRRO"), r.bairro);
    gravaTexto(cds, QStringLiteral("CEP"), r.cep);
    gravaTexto(cds, QStringLiteral("CIDADE_1"), removeAcentos(r.municipio));
    gravaTexto(cds, QStringLiteral("UF_1"), r.uf);
    return fechaMunicipio(cds, QStringLiteral("UF_1"), QStringLiteral("CIDADE_1"), r.codigoIbge);
}

// Representatives only get fields that are empty, and the city keeps its accents.
ResultadoCep preencheCepVendedor(ClientDataSet *cds, const CepResult &r)
{
    if (vazio(cds, QStringLiteral("ENDERECO")))
        gravaTexto(cds, QStringLiteral("ENDERECO"), removeAcentos(r.enderecoCompleto()));
    if (vazio(cds, QStringLiteral("COMPLEMENTO")))
        gravaTexto(cds, QStringLiteral("COMPLEMENTO"), r.complemento);
    if (vazio(cds, QStringLiteral("CIDADE")))
        gravaTexto(cds, QStringLiteral("CIDADE"), r.municipio);
    if (vazio(cds, QStringLiteral("BAIRRO")))
        gravaTexto(cds, QStringLiteral("BAIRRO"), r.bairro);
    if (vazio(cds, QStringLiteral("UF")))
        gravaTexto(cds, QStringLiteral("UF"), r.uf);
    // The municipality code was empty: it follows the city now in the record.
    const bool semCodigo = vazio(cds, QStringLiteral("CODIGO_MUNIC"));
    // With a code already present, no municipality search runs. The result only reports whether
    // the record has a state.
    if (!semCodigo)
        return lerTexto(cds, QStringLiteral("UF")).trimmed().isEmpty() ? ResultadoCep::SemEstado
                                                                        : ResultadoCep::ComEstado;
    return fechaMunicipio(cds, QStringLiteral("UF"), QStringLiteral("CIDADE"), r.codigoIbge);
}

QString mensagemDuplicado(const QString &titulo, const QString &codigo, const QString &nome)
{
    // The layout is the title, then a line of 40 spaces, then "Código <code> Nome : <name>".
    return titulo + QLatin1Char('\n') + QString(40, QLatin1Char(' ')) + QLatin1Char('\n') + QStringLiteral("Código ")
        + codigo + QStringLiteral(" Nome : ") + nome;
}

bool procuraDuplicado(const QString &sql, const QString &documento, QString *codigo, QString *nome)
{
    // The query gets the document as its single parameter. The first two columns of its first row
    // are taken as code and name.
    if (!DM || !DM->AbreDinamica(sql, {documento}) || DM->cdsDinamica->isEmpty())
        return false;
    if (codigo)
        *codigo = DM->cdsDinamica->field(0).asString();
    if (nome)
        *nome = DM->cdsDinamica->field(1).asString();
    return true;
}

QStringList siglasUF()
{
    // Holds the 27 state abbreviations in a fixed order, which is not alphabetical.
    return {QStringLiteral("BA"), QStringLiteral("MG"), QStringLiteral("ES"), QStringLiteral("RJ"),
            QStringLiteral("SE"), QStringLiteral("AL"), QStringLiteral("PE"), QStringLiteral("PB"),
            QStringLiteral("RN"), QStringLiteral("CE"), QStringLiteral("PI"), QStringLiteral("MA"),
            QStringLiteral("TO"), QStringLiteral("DF"), QStringLiteral("GO"), QStringLiteral("PA"),
            QStringLiteral("MT"), QStringLiteral("MS"), QStringLiteral("RO"), QStringLiteral("AC"),
            QStringLiteral("AM"), QStringLiteral("RR"), QStringLiteral("AP"), QStringLiteral("SP"),
            QStringLiteral("PR"), QStringLiteral("SC"), QStringLiteral("RS")};
}

} // namespace tramel::registrations
