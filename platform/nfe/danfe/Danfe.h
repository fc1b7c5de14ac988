#pragma once
// The DANFE, the printed representation of an authorised NF-e, laid out on
// the report engine after the standard's blocks: receipt stub, issuer,
// "DANFE" with entry/exit, number, series and sheet, the access key as a
// Code-128C bar code with its digits, the authorisation protocol,
// recipient, tax calculation, carrier and volumes, items (continued on the
// following pages under the repeated header) and additional information.
// Portrait or landscape, with the company logo, and a "CANCELADA" mark
// across every page of a cancelled note. Also the print of a correction
// letter.

#include "platform/report/Document.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace tramel::nfe {

struct OpcoesDanfe {
    bool paisagem = false;
    QImage logo;                 // null: no logo
    bool cancelada = false;
    double margemMm = 7;         // all four margins
    int casasQuantidade = 2;     // quantities and unit values printed with these decimals
    int casasValorUnitario = 2;
};

// The DANFE of an nfeProc (or a bare NFe, without protocol). False with
// *erro for a document that is not an NF-e.
bool gerarDanfe(const QByteArray &xml, const OpcoesDanfe &opcoes, report::Document *doc, QString *erro);

// The correction letter: the note's key, the event's sequence, time and
// protocol, and the correction text with the conditions of use. `evento`
// is the signed envEvento (or evento) and `retorno` the retEvento.
bool gerarImpressaoCartaCorrecao(const QByteArray &evento, const QByteArray &retorno, report::Document *doc,
                                 QString *erro);

// "3526 1111 2223 3300 ..." : the key in groups of four digits.
QString chaveFormatada(const QString &chave);

} // namespace tramel::nfe
