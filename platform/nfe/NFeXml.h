#pragma once
// Writes the XML of an NF-e of layout 4.00 from the data model, and reads
// an issued NF-e (bare NFe or nfeProc with its protocol) back.
//
// The XML has no blanks between tags, accents removed (when asked), only
// digits in documents, postal codes and phone numbers, money with two
// decimals, quantities with four, unit values with up to nine, rates with
// two, dates with their UTC offset. The key (Id "NFe" + 44 digits) is
// computed from the note; cDV is its check digit.

#include "platform/nfe/NFe.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tramel::nfe {

inline const char *const kNamespaceNFe = "http://www.portalfiscal.inf.br/nfe";
inline const char *const kVersaoLayout = "4.00";

struct OpcoesXml {
    QString versao = QStringLiteral("4.00"); // only 4.00 is written
    bool removerAcentos = true;
};

struct NFeGerada {
    QByteArray xml;   // <NFe xmlns=...><infNFe ...>...</infNFe></NFe>, no declaration
    QString chave;    // the 44 digits
};

// The XML, or an empty result with *erro for a note that cannot be written
// (other layout version, missing or negative values, bad documents).
NFeGerada gerarXmlNFe(const NotaFiscal &nota, const OpcoesXml &opcoes, QString *erro);

// A total of ICMSTot that differs from the sum of the items.
struct DivergenciaTotal {
    QString campo;       // the total's tag: "vOutro"
    QString id;          // its field id in the layout: "W15"
    QString descricao;   // what it is, for the user: "Outras despesas acessórias"
    Decimal total;       // as the note carries it
    Decimal somaItens;   // the sum of the items' values
    bool estouro = false; // the sum exceeds what a value can hold
};

// Compares each total of ICMSTot that has a per-item counterpart with the
// sum of that value over the items, both taken as written (money with two
// decimals): vBC, vICMS, vBCST, vST, vProd, vFrete, vSeg, vDesc, vII, vIPI,
// vPIS, vCOFINS and vOutro. The model has no item II nor IPI, so those two
// totals must be zero. Every item counts (indTot 1). Empty when they agree;
// the authority rejects a note whose totals differ from its items.
QList<DivergenciaTotal> conferirTotais(const NotaFiscal &nota);

// Text as written into the XML: accents removed when asked, characters the
// layout does not accept replaced, runs of blanks and line breaks made one
// blank, trimmed, cut to `max` characters (0: no limit).
QString limparTexto(QStringView text, bool removerAcentos, int max = 0);

// An issued note loaded from a file: the signed NFe (and the protocol when
// the file is an nfeProc), with the fields the windows show.
struct NFeCarregada {
    QByteArray xmlNFe;      // the NFe element as a document of its own
    QByteArray xmlOriginal; // the file as read
    bool processada = false; // nfeProc
    QString chave;
    QString protocolo;      // nProt of protNFe, when present
    QString cStat, xMotivo; // of protNFe
    QString versao;
    int modelo = 0, serie = 0, numero = 0;
    int tpAmb = 0;
    QDateTime dhEmi;
    QString cnpjEmitente, nomeEmitente, ufEmitente;
    QString documentoDestinatario, nomeDestinatario;
    Decimal valorNota;
    int itens = 0;
};

// Loads an NFe or nfeProc file; false with *erro for anything else
// (another root, a DTD, a key that fails its check digit, a version other
// than 4.00).
bool carregarNFe(const QByteArray &bytes, NFeCarregada *out, QString *erro);
bool carregarArquivoNFe(const QString &path, NFeCarregada *out, QString *erro);

// dhEmi form: 2026-12-13T10:20:30-03:00
QString formatarDataHora(const QDateTime &dt);

} // namespace tramel::nfe
