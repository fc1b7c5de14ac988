#pragma once
// Unsigned XML of the NF-e events the program sends (cancellation 110111,
// correction letter 110110) inside their envEvento lot, and of the voiding
// of a number range (inutNFe 4.00). Sign them with assinarXml() on
// "infEvento" / "infInut".

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace tramel::nfe {

// The fixed conditions-of-use text of the correction letter, in the
// accentless form the layout accepts.
extern const char *const kCondicaoUsoCCe;

struct DadosEvento {
    qint64 lote = 1;         // idLote
    int cOrgao = 0;          // state code
    int tpAmb = 2;
    QString cnpj;            // author
    QString chave;           // 44 digits
    QDateTime dhEvento;      // with its UTC offset
    int sequencia = 1;       // nSeqEvento, 1..20
};

// Cancellation: the authorisation protocol and a justification of 15 to
// 255 characters.
QByteArray gerarEventoCancelamento(const DadosEvento &e, const QString &protocolo, const QString &justificativa,
                                   QString *erro);
// Correction letter: the correction text, 15 to 1000 characters.
QByteArray gerarCartaCorrecao(const DadosEvento &e, const QString &correcao, QString *erro);

struct DadosInutilizacao {
    int cUF = 0;
    int tpAmb = 2;
    int ano = 0;             // two or four digits
    QString cnpj;
    int modelo = 55;
    int serie = 0;
    int numeroInicial = 0;
    int numeroFinal = 0;
    QString justificativa;   // 15 to 255 characters
};
QByteArray gerarInutilizacao(const DadosInutilizacao &d, QString *erro);

} // namespace tramel::nfe
