#pragma once
// The rules of the local tax-authority service: it takes the payload of a
// SOAP request, validates it against the official schemas, verifies its
// signature and answers as the authority does (lot received, in process,
// authorised with protocol, rejections with their codes, events
// registered, numbers voided, status). Everything it has authorised lives
// in memory for the life of the process.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace tramel::sefazlocal {

struct Resposta {
    QByteArray xml;        // the reply document, without declaration
    QString operacao;      // the WSDL service name answered
    QString cStat;         // the main code, for the log
};

class AutoridadeLocal {
public:
    AutoridadeLocal(QString pastaSchemas, int tpAmb, int cUF);

    // A whole SOAP request; `cnpjCliente` is the CNPJ of the client
    // certificate (empty when it has none). False (a SOAP fault in
    // r->xml) when the request is not a SOAP envelope of a known service.
    bool atender(const QByteArray &soap, const QString &cnpjCliente, Resposta *r);

    // Control, from the console.
    void rejeitarProxima(const QString &cStat, const QString &xMotivo) { m_rejeicao = {cStat, xMotivo}; }
    void processandoPor(int consultas) { m_processando = consultas; }
    void paralisar(bool p) { m_paralisado = p; }
    void limpar();

private:
    struct Nota {
        QString protocolo, dhRecbto, digVal;
        bool cancelada = false;
        int cartas = 0;
        QByteArray protNFe;
    };
    struct Lote {
        QList<QByteArray> protocolos;
        int pendentes = 0;
        QString dhRecbto;
    };
    struct Faixa {
        QString cnpj;
        int ano = 0, modelo = 0, serie = 0, ini = 0, fim = 0;
    };

    QByteArray autorizacao(const QByteArray &dados, const QString &cnpjCliente, QString *cStat);
    QByteArray retAutorizacao(const QByteArray &dados, QString *cStat);
    QByteArray consulta(const QByteArray &dados, QString *cStat);
    QByteArray status(const QByteArray &dados, QString *cStat);
    QByteArray evento(const QByteArray &dados, const QString &cnpjCliente, QString *cStat);
    QByteArray inutilizacao(const QByteArray &dados, const QString &cnpjCliente, QString *cStat);
    // Schema and signature; empty when valid, else {cStat, xMotivo}.
    QPair<QString, QString> conferir(const QByteArray &dados, bool assinado, const char *cStatSchema) const;
    QString novoProtocolo();
    QString agora() const;
    QString cabecalho() const; // tpAmb and verAplic

    QString m_pastaSchemas;
    int m_tpAmb, m_cUF;
    qint64 m_seqProtocolo = 0, m_seqRecibo = 0;
    QHash<QString, Nota> m_notas;
    QHash<QString, Lote> m_lotes;
    QList<Faixa> m_faixas;
    QPair<QString, QString> m_rejeicao;
    int m_processando = 0;
    bool m_paralisado = false;
};

} // namespace tramel::sefazlocal
