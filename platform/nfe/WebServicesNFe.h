#pragma once
// The NF-e web services of layout 4.00 over SOAP 1.2: authorisation of a
// lot with the polling of its receipt, protocol query, event reception,
// voiding and service status.
//
// TLS 1.2 or later, the company certificate as client certificate, the
// server checked against the CA bundle of the settings (never switched
// off). The addresses come from a data file (the built-in
// dados/webservices-nfe.json, or a file of the same shape named in the
// settings). What is sent is saved before sending and every reply that
// arrives is saved as it came, in the folder of the settings. Replies are
// read with lerXml() (no DTD, no entity, no network, a size limit).

#include "platform/nfe/Certificado.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace tramel::nfe {

enum class ServicoNFe { Autorizacao, RetAutorizacao, ConsultaProtocolo, StatusServico, RecepcaoEvento, Inutilizacao };

// The name of the service in the address file and its WSDL namespace
// ("NFeAutorizacao4"), and the SOAP action's operation ("nfeAutorizacaoLote").
QString nomeServico(ServicoNFe s);
QString operacaoServico(ServicoNFe s);
inline const char *const kNamespaceWsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/";

// What the transport is doing, for the status window.
enum class EstadoNFe {
    Ocioso, StatusServico, EnviandoNFe, RecebendoNFe, Consultando, Cancelando, Inutilizando, ConsultandoRecibo,
    ConsultandoCadastro, EnviandoEmail, CartaCorrecao, Evento
};
// The status window's text of each state (empty for Ocioso).
QString textoEstado(EstadoNFe e);

// Which authority answers: the state's own, or a contingency one.
enum class Contingencia { Nenhuma, SvcAn, SvcRs };

class EnderecosNFe {
public:
    // The built-in file when `arquivo` is empty; nullopt with *erro when the
    // file is missing or not of the expected shape.
    static std::optional<EnderecosNFe> carregar(const QString &arquivo, QString *erro);
    static std::optional<EnderecosNFe> deJson(const QByteArray &json, QString *erro);

    // The address of a service; empty with *erro when the file has none.
    QUrl endereco(const QString &uf, int tpAmb, Contingencia c, ServicoNFe s, QString *erro) const;
    // The authority that serves the state ("BA", "SVRS", "SVC-AN").
    QString autorizador(const QString &uf, Contingencia c) const;

private:
    QHash<QString, QHash<QString, QHash<QString, QString>>> m_enderecos; // authority > tpAmb > service
    QHash<QString, QString> m_uf, m_svc;
};

struct ConfiguracaoTransporte {
    QString uf = QStringLiteral("SP");
    int tpAmb = 2;
    Contingencia contingencia = Contingencia::Nenhuma;
    QString arquivoEnderecos;      // empty: the built-in file
    QString certificadosCA = QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
    QString proxyHost;
    int proxyPorta = 0;
    QString proxyUsuario, proxySenha;
    int timeOutMs = 5000;
    int aguardarMs = 0;            // before the first receipt query
    int tentativas = 5;            // receipt queries
    int intervaloMs = 0;           // between receipt queries
    bool salvar = true;
    QString pastaSalvar;           // requests and replies
};

// What a reply carries; the fields a service does not send stay empty.
struct RetornoWS {
    QString tpAmb, verAplic, cStat, xMotivo, cUF, cMsg, xMsg, dhRecbto;
    QString recibo;                // nRec
    QString protocolo;             // nProt
    QString chave;                 // chNFe
    QString cStatProtocolo, xMotivoProtocolo; // of protNFe / retEvento / infInut
    QString ano, cnpj, modelo, serie, numeroInicial, numeroFinal; // voiding
    QByteArray retorno;            // the reply document (retEnviNFe, retConsSitNFe...)
    QByteArray protocoloXml;       // protNFe, retEvento or retInutNFe as a document of its own
    QByteArray soap;               // the whole SOAP reply
};

class WebServicesNFe {
public:
    // The certificate must outlive the object.
    WebServicesNFe(ConfiguracaoTransporte cfg, const Certificado &certificado);

    const ConfiguracaoTransporte &configuracao() const { return m_cfg; }
    void aoMudarEstado(std::function<void(EstadoNFe)> f) { m_estado = std::move(f); }

    // One call: envelope, POST, the reply's document. False with *erro (in
    // Portuguese, for the user) on any fault of transport or reply. The
    // payload is saved as <nome>-ped.xml (or the given name) before sending
    // and the raw reply as <nome>-soap.xml.
    bool chamar(ServicoNFe s, const QByteArray &dados, const QString &nomeArquivo, RetornoWS *r, QString *erro);

    bool statusServico(RetornoWS *r, QString *erro);
    // Sends one signed NFe in a lot and polls its receipt until processed.
    // True only when the note was authorised (cStatProtocolo 100 or 150);
    // r then holds the protocol and protNFe. A rejection, a receipt never
    // processed and every fault give false with *erro.
    bool autorizar(const QByteArray &nfeAssinada, qint64 lote, RetornoWS *r, QString *erro);
    // Queries the receipt of a lot already sent.
    bool consultarRecibo(const QString &recibo, RetornoWS *r, QString *erro);
    // True when the service answered; r->cStat says what it knows.
    bool consultarProtocolo(const QString &chave, RetornoWS *r, QString *erro);
    // A signed envEvento; true only when the event was registered (135, 136, 155).
    bool enviarEvento(const QByteArray &envEvento, RetornoWS *r, QString *erro);
    // A signed inutNFe; true only when the voiding was granted (102).
    bool inutilizar(const QByteArray &inutNFe, RetornoWS *r, QString *erro);

private:
    bool postar(const QUrl &url, const QByteArray &corpo, const QString &acao, QByteArray *resposta, QString *erro);
    void estado(EstadoNFe e);
    void salvar(const QString &nome, const QByteArray &xml);

    ConfiguracaoTransporte m_cfg;
    const Certificado &m_certificado;
    std::optional<EnderecosNFe> m_enderecos;
    std::function<void(EstadoNFe)> m_estado;
};

// The SOAP 1.2 envelope of a payload (its XML declaration removed).
QByteArray envelopeSoap(ServicoNFe s, const QByteArray &dados);
// The document inside the reply's nfeResultMsg; empty with *erro for a SOAP
// fault, anything that is not a SOAP envelope, or an empty body.
QByteArray conteudoSoap(const QByteArray &soap, QString *erro);
// An element of a document (the first of that name) as a document of its
// own, its namespaces declared on it; empty when absent.
QByteArray extrairElemento(const QByteArray &xml, const char *nome);

// The authorised note: <nfeProc versao="4.00"> with the signed NFe and its
// protNFe. Refused when the protocol is not of this note (key) or its
// digest differs from the note's signature.
QByteArray montarNfeProc(const QByteArray &nfeAssinada, const QByteArray &protNFe, QString *erro);

} // namespace tramel::nfe
