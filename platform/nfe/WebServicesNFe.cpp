/*
 * Sends NF-e requests to the SEFAZ web services as SOAP 1.2 over HTTPS, authenticating with the
 * client certificate, and reads the replies back into a RetornoWS. EnderecosNFe loads service URLs
 * from a JSON file or a built-in resource. The URLs are keyed by authorizer, environment and
 * service, and a UF table maps each state to its authorizer. chamar loads those addresses on first
 * use and picks the URL. It wraps the message in an envelope and posts it through postar and
 * postarHttps, then unwraps the SOAP body and reads the return's fields. The public operations
 * (status, lot authorization with receipt polling, protocol query, events, number voiding) build
 * their request XML, call chamar and judge the cStat codes. They report progress through the
 * optional m_estado callback and can save each request, raw reply and return to a folder.
 */
#include "platform/nfe/WebServicesNFe.h"

#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/NFeXml.h"
#include "platform/nfe/Xml.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>
#include <libxml/tree.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace tramel::nfe {

namespace {

// SOAP 1.2 and 1.1 envelope namespaces: requests are always written in 1.2, while conteudoSoap
// accepts a reply in either.
const char *const kSoap12 = "http://www.w3.org/2003/05/soap-envelope";
const char *const kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";

// Drops a leading XML declaration so the document can be embedded inside another element, since a
// declaration may not appear mid-document; for example, "<?xml version="1.0"?> <NFe>…" becomes
// "<NFe>…". Input that starts with "<?xml" but has no "?>" is only trimmed.
QByteArray semDeclaracao(QByteArray xml)
{
    xml = xml.trimmed();
    if (xml.startsWith("<?xml")) {
        const qsizetype fim = xml.indexOf("?>");
        if (fim >= 0) xml = xml.mid(fim + 2).trimmed();
    }
    return xml;
}

// Copies a memory BIO's contents into a QByteArray and then frees the BIO, so the caller hands the
// BIO over and must not use it afterwards; postar uses this to turn OpenSSL PEM output into Qt
// certificate and key input.
QByteArray pem(BIO *bio)
{
    char *dados = nullptr;
    const long n = BIO_get_mem_data(bio, &dados);
    QByteArray r(dados, int(n));
    BIO_free(bio);
    return r;
}

// Local time as 17 digits (year, month, day, hour, minute, second, milliseconds); as a file-name
// prefix it makes saved files sort chronologically.
QString agoraNome() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")); }

// Skips text, comment and other non-element children, so the whitespace between tags does not
// count; returns null for a null node or when there is no element child.
xmlNode *primeiroFilho(xmlNode *n)
{
    for (xmlNode *c = n ? n->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) return c;
    return nullptr;
}

// Serializes a deep copy of the node as the root of a fresh temporary document, leaving the source
// tree untouched; xmlNodeDump writes only the node, so the result has no XML declaration. A null
// node gives an empty array, which callers read as "not found".
QByteArray elementoComoDocumento(xmlNode *n)
{
    if (!n) return QByteArray();
    xmlDocPtr nd = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr c = xmlDocCopyNode(n, nd, 1);
    xmlDocSetRootElement(nd, c);
    xmlBufferPtr buf = xmlBufferCreate();
    xmlNodeDump(buf, nd, c, 0, 0);
    QByteArray r(reinterpret_cast<const char *>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    xmlFreeDoc(nd);
    return r;
}

// Short local alias for textoElemento, used while reading reply fields.
QString texto(xmlNode *raiz, const char *nome) { return textoElemento(raiz, nome); }

// The reply's fields into r, from the document element down.
void lerCampos(const QByteArray &ret, RetornoWS *r)
{
    // An unparsable return leaves r as chamar reset it, with cStat empty, so chamar then reports
    // the missing cStat.
    XmlDoc doc = lerXml(ret, nullptr);
    if (!doc) return;
    xmlNode *raiz = xmlDocGetRootElement(doc.get());
    // The lot's own fields are read before those of protNFe / retEvento,
    // which repeat names (cStat, xMotivo).
    for (xmlNode *c = raiz->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        // c->name is the local name without any prefix, compared byte for byte; unknown children
        // are ignored, and a later duplicate overwrites an earlier one. For example, nRec at the
        // root and nRec inside infRec both fill recibo, and the one that comes last wins.
        const QByteArray n(reinterpret_cast<const char *>(c->name));
        xmlChar *v = xmlNodeGetContent(c);
        const QString t = QString::fromUtf8(reinterpret_cast<const char *>(v));
        xmlFree(v);
        if (n == "tpAmb") r->tpAmb = t;
        else if (n == "verAplic") r->verAplic = t;
        else if (n == "cStat") r->cStat = t;
        else if (n == "xMotivo") r->xMotivo = t;
        else if (n == "cUF") r->cUF = t;
        else if (n == "cMsg") r->cMsg = t;
        else if (n == "xMsg") r->xMsg = t;
        else if (n == "dhRecbto") r->dhRecbto = t;
        else if (n == "nRec") r->recibo = t;
        else if (n == "chNFe") r->chave = t;
        else if (n == "infRec") r->recibo = texto(c->children, "nRec");
        else if (n == "infInut") {
            // A voiding reply keeps its result inside infInut, so these values overwrite whatever
            // the root's direct children set.
            r->tpAmb = texto(c->children, "tpAmb");
            r->verAplic = texto(c->children, "verAplic");
            r->cStat = texto(c->children, "cStat");
            r->xMotivo = texto(c->children, "xMotivo");
            r->cUF = texto(c->children, "cUF");
            r->ano = texto(c->children, "ano");
            r->cnpj = texto(c->children, "CNPJ");
            r->modelo = texto(c->children, "mod");
            r->serie = texto(c->children, "serie");
            r->numeroInicial = texto(c->children, "nNFIni");
            r->numeroFinal = texto(c->children, "nNFFin");
            r->dhRecbto = texto(c->children, "dhRecbto");
            r->protocolo = texto(c->children, "nProt");
        }
    }
    // Only one protocol is taken: protNFe when found, otherwise retEvento; its fields go into the
    // *Protocolo members so that they do not clash with the lot's own cStat and xMotivo.
    xmlNode *prot = acharElemento(raiz->children, "protNFe");
    if (!prot) prot = acharElemento(raiz->children, "retEvento");
    if (prot) {
        // Kept as a standalone XML document so montarNfeProc can later join it to the signed note.
        r->protocoloXml = elementoComoDocumento(prot);
        r->cStatProtocolo = texto(prot->children, "cStat");
        r->xMotivoProtocolo = texto(prot->children, "xMotivo");
        const QString p = texto(prot->children, "nProt");
        // Protocol values replace the lot's values only when non-empty, so a missing tag does not
        // erase what the root gave. dhRegEvento is checked after dhRecbto, so for events the
        // registration time wins.
        if (!p.isEmpty()) r->protocolo = p;
        const QString ch = texto(prot->children, "chNFe");
        if (!ch.isEmpty()) r->chave = ch;
        const QString dh = texto(prot->children, "dhRecbto");
        if (!dh.isEmpty()) r->dhRecbto = dh;
        const QString dhr = texto(prot->children, "dhRegEvento");
        if (!dhr.isEmpty()) r->dhRecbto = dhr;
    }
    // For number voiding, the whole return document serves as the protocol XML, replacing any
    // protNFe or retEvento found above.
    if (xmlStrEqual(raiz->name, BAD_CAST "retInutNFe")) r->protocoloXml = ret;
}

// Joins a code and its reason for error messages; for example, ("999", "Falha") gives "999 -
// Falha".
QString motivo(const QString &cStat, const QString &xMotivo)
{
    return QStringLiteral("%1 - %2").arg(cStat, xMotivo);
}

} // namespace

// The same name is the service key in the JSON address file, the suffix of the WSDL namespace in
// the envelope, and part of the SOAP action; an out-of-range value gives an empty name, so
// endereco finds no address.
QString nomeServico(ServicoNFe s)
{
    switch (s) {
    case ServicoNFe::Autorizacao: return QStringLiteral("NFeAutorizacao4");
    case ServicoNFe::RetAutorizacao: return QStringLiteral("NFeRetAutorizacao4");
    case ServicoNFe::ConsultaProtocolo: return QStringLiteral("NFeConsultaProtocolo4");
    case ServicoNFe::StatusServico: return QStringLiteral("NFeStatusServico4");
    case ServicoNFe::RecepcaoEvento: return QStringLiteral("NFeRecepcaoEvento4");
    case ServicoNFe::Inutilizacao: return QStringLiteral("NFeInutilizacao4");
    }
    return QString();
}

// Operation name appended after a slash to form the SOAP action in chamar.
QString operacaoServico(ServicoNFe s)
{
    switch (s) {
    case ServicoNFe::Autorizacao: return QStringLiteral("nfeAutorizacaoLote");
    case ServicoNFe::RetAutorizacao: return QStringLiteral("nfeRetAutorizacaoLote");
    case ServicoNFe::ConsultaProtocolo: return QStringLiteral("nfeConsultaNF");
    case ServicoNFe::StatusServico: return QStringLiteral("nfeStatusServicoNF");
    case ServicoNFe::RecepcaoEvento: return QStringLiteral("nfeRecepcaoEvento");
    case ServicoNFe::Inutilizacao: return QStringLiteral("nfeInutilizacaoNF");
    }
    return QString();
}

// Progress text for the state callback; Ocioso maps to an empty string so the display can clear.
QString textoEstado(EstadoNFe e)
{
    switch (e) {
    case EstadoNFe::Ocioso: return QString();
    case EstadoNFe::StatusServico: return QStringLiteral("Verificando Status do servico...");
    case EstadoNFe::EnviandoNFe: return QStringLiteral("Enviando dados da NFe...");
    case EstadoNFe::RecebendoNFe: return QStringLiteral("Recebendo dados da NFe...");
    case EstadoNFe::Consultando: return QStringLiteral("Consultando NFe...");
    case EstadoNFe::Cancelando: return QStringLiteral("Enviando cancelamento de NFe...");
    case EstadoNFe::Inutilizando: return QStringLiteral("Enviando pedido de Inutilização...");
    case EstadoNFe::ConsultandoRecibo: return QStringLiteral("Consultando Recibo de Lote...");
    case EstadoNFe::ConsultandoCadastro: return QStringLiteral("Consultando Cadastro...");
    case EstadoNFe::EnviandoEmail: return QStringLiteral("Enviando Email...");
    case EstadoNFe::CartaCorrecao: return QStringLiteral("Enviando Carta de Correção...");
    case EstadoNFe::Evento: return QStringLiteral("Enviando Evento...");
    }
    return QString();
}

// ---------------------------------------------------------------- addresses

std::optional<EnderecosNFe> EnderecosNFe::carregar(const QString &arquivo, QString *erro)
{
    // An empty argument selects the Qt resource compiled into the program.
    const QString path = arquivo.isEmpty() ? QStringLiteral(":/nfe/webservices-nfe.json") : arquivo;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (erro) *erro = QStringLiteral("Arquivo de endereços dos web services não encontrado: \"%1\".")
                              .arg(QDir::toNativeSeparators(path));
        return std::nullopt;
    }
    // Rejects files over 1 MiB (1,048,576 bytes) before readAll loads the whole file into memory.
    if (f.size() > 1024 * 1024) {
        if (erro) *erro = QStringLiteral("Arquivo de endereços dos web services grande demais.");
        return std::nullopt;
    }
    return deJson(f.readAll(), erro);
}

std::optional<EnderecosNFe> EnderecosNFe::deJson(const QByteArray &json, QString *erro)
{
    QJsonParseError pe;
    const QJsonDocument d = QJsonDocument::fromJson(json, &pe);
    // The root must be an object whose "autorizadores" member is an object; "uf" and "svc" are
    // optional, and when missing they leave their maps empty.
    if (!d.isObject() || !d.object().value(QLatin1String("autorizadores")).isObject()) {
        if (erro) *erro = QStringLiteral("Arquivo de endereços dos web services inválido: %1").arg(pe.errorString());
        return std::nullopt;
    }
    EnderecosNFe e;
    const QJsonObject aut = d.object().value(QLatin1String("autorizadores")).toObject();
    // Three nested levels: authorizer, then environment (tpAmb as a string key such as "1"), then
    // service name, giving a URL. Authorizer keys are uppercased so autorizador's uppercase names
    // match, while environment and service keys stay as written. Non-object or non-string values
    // become empty, so they yield no address.
    for (auto a = aut.begin(); a != aut.end(); ++a) {
        const QJsonObject amb = a.value().toObject();
        for (auto t = amb.begin(); t != amb.end(); ++t) {
            const QJsonObject sv = t.value().toObject();
            for (auto s = sv.begin(); s != sv.end(); ++s)
                e.m_enderecos[a.key().toUpper()][t.key()][s.key()] = s.value().toString();
        }
    }
    const QJsonObject uf = d.object().value(QLatin1String("uf")).toObject();
    // State code to authorizer, both uppercased; for example, {"sp": "sp"} stores "SP" -> "SP".
    for (auto u = uf.begin(); u != uf.end(); ++u) e.m_uf.insert(u.key().toUpper(), u.value().toString().toUpper());
    const QJsonObject svc = d.object().value(QLatin1String("svc")).toObject();
    for (auto u = svc.begin(); u != svc.end(); ++u) e.m_svc.insert(u.key().toUpper(), u.value().toString().toUpper());
    return e;
}

// A contingency mode overrides the state: SvcAn and SvcRs name fixed authorizers, and otherwise
// the state is looked up case-insensitively. An unknown state gives an empty name.
QString EnderecosNFe::autorizador(const QString &uf, Contingencia c) const
{
    switch (c) {
    case Contingencia::SvcAn: return QStringLiteral("SVC-AN");
    case Contingencia::SvcRs: return QStringLiteral("SVC-RS");
    case Contingencia::Nenhuma: break;
    }
    return m_uf.value(uf.toUpper());
}

// For example, uf "sp", tpAmb 2, Nenhuma and StatusServico look up m_uf["SP"], then
// m_enderecos[that]["2"]["NFeStatusServico4"]. A miss at any level gives an empty QUrl plus a
// message; any tpAmb other than 1 is described as homologação in that message.
QUrl EnderecosNFe::endereco(const QString &uf, int tpAmb, Contingencia c, ServicoNFe s, QString *erro) const
{
    const QString a = autorizador(uf, c);
    const QString url = a.isEmpty() ? QString()
                                    : m_enderecos.value(a).value(QString::number(tpAmb)).value(nomeServico(s));
    if (url.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("Não há endereço do serviço %1 para a UF %2 (%3, ambiente de %4) no arquivo de endereços.")
                        .arg(nomeServico(s), uf, a.isEmpty() ? QStringLiteral("autorizador desconhecido") : a,
                             tpAmb == 1 ? QStringLiteral("produção") : QStringLiteral("homologação"));
        return QUrl();
    }
    return QUrl(url);
}

// ---------------------------------------------------------------- SOAP

QByteArray envelopeSoap(ServicoNFe s, const QByteArray &dados)
{
    // The payload goes inside nfeDadosMsg, whose namespace is kNamespaceWsdl followed by the
    // service name. It is inserted as raw bytes without escaping, so it must already be
    // well-formed XML; only its declaration is removed.
    QByteArray r = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                   "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                   "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=\"";
    r += kSoap12;
    r += "\"><soap12:Body><nfeDadosMsg xmlns=\"";
    r += kNamespaceWsdl;
    r += nomeServico(s).toLatin1();
    r += "\">";
    r += semDeclaracao(dados);
    r += "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
    return r;
}

// Unwraps a SOAP reply. The root must be Envelope in either SOAP namespace. Inside Body, the first
// element is either a Fault or the operation's message wrapper, and the wrapper's first element is
// the returned document. Every failure returns an empty array and sets *erro.
QByteArray conteudoSoap(const QByteArray &soap, QString *erro)
{
    QString e;
    XmlDoc doc = lerXml(soap, &e);
    if (!doc) {
        if (erro) *erro = QStringLiteral("Resposta da SEFAZ ilegível: %1").arg(e);
        return QByteArray();
    }
    xmlNode *raiz = xmlDocGetRootElement(doc.get());
    const bool envelope = xmlStrEqual(raiz->name, BAD_CAST "Envelope") && raiz->ns
        && (xmlStrEqual(raiz->ns->href, BAD_CAST kSoap12) || xmlStrEqual(raiz->ns->href, BAD_CAST kSoap11));
    if (!envelope) {
        if (erro) *erro = QStringLiteral("A SEFAZ respondeu um documento que não é SOAP (%1).")
                              .arg(QString::fromUtf8(reinterpret_cast<const char *>(raiz->name)));
        return QByteArray();
    }
    xmlNode *corpo = acharElemento(raiz->children, "Body");
    xmlNode *msg = primeiroFilho(corpo);
    // SOAP 1.2 puts the fault text under Reason/Text, and SOAP 1.1 in faultstring; they are tried
    // in that order.
    if (msg && xmlStrEqual(msg->name, BAD_CAST "Fault")) {
        QString t = textoElemento(msg->children, "Text");
        if (t.isEmpty()) t = textoElemento(msg->children, "faultstring");
        if (erro) *erro = QStringLiteral("A SEFAZ respondeu com uma falha SOAP: %1").arg(t);
        return QByteArray();
    }
    xmlNode *ret = primeiroFilho(msg);
    if (!ret) {
        if (erro) *erro = QStringLiteral("A SEFAZ respondeu um envelope SOAP sem retorno.");
        return QByteArray();
    }
    // The return is serialized on its own, without a declaration, ready for lerCampos and for
    // saving.
    return elementoComoDocumento(ret);
}

// Returns the element named nome as a standalone document: the root itself when it has that name,
// otherwise the match acharElemento finds under it. It returns empty when the input does not parse
// or nothing matches.
QByteArray extrairElemento(const QByteArray &xml, const char *nome)
{
    XmlDoc doc = lerXml(xml, nullptr);
    if (!doc) return QByteArray();
    xmlNode *raiz = xmlDocGetRootElement(doc.get());
    return elementoComoDocumento(xmlStrEqual(raiz->name, BAD_CAST nome) ? raiz : acharElemento(raiz->children, nome));
}

QByteArray montarNfeProc(const QByteArray &nfeAssinada, const QByteArray &protNFe, QString *erro)
{
    // Accepts either a bare NFe or a document containing one, such as an existing nfeProc.
    const QByteArray nfe = extrairElemento(nfeAssinada, "NFe");
    XmlDoc dn = lerXml(nfe, erro);
    // The protocol is parsed only when the note parsed, so either failure stops here with *erro
    // set by lerXml.
    XmlDoc dp = dn ? lerXml(protNFe, erro) : nullptr;
    if (!dp) return QByteArray();
    xmlNode *rn = xmlDocGetRootElement(dn.get());
    xmlNode *rp = xmlDocGetRootElement(dp.get());
    // The Id attribute with its first three characters dropped: "NFe" followed by the 44-digit key
    // leaves the key. An empty result, caused by a missing infNFe or Id, is refused below.
    const QString chaveNota = atributo(acharElemento(rn, "infNFe"), "Id").mid(3);
    const QString chaveProt = textoElemento(rp, "chNFe");
    if (chaveNota.isEmpty() || chaveNota != chaveProt) {
        if (erro) *erro = QStringLiteral("O protocolo (chave %1) não é da nota %2.").arg(chaveProt, chaveNota);
        return QByteArray();
    }
    // The protocol's digVal must equal the note's signature DigestValue, so a protocol issued for
    // a differently signed version of the same key is refused; a protocol without digVal skips
    // this check.
    const QString digNota = textoElemento(rn, "DigestValue");
    const QString digProt = textoElemento(rp, "digVal");
    if (!digProt.isEmpty() && digProt != digNota) {
        if (erro) *erro = QStringLiteral("O protocolo da chave %1 é de outro XML da nota (digest %2, o arquivo tem %3).")
                              .arg(chaveNota, digProt, digNota);
        return QByteArray();
    }
    // The NFe is inserted as extracted (elementoComoDocumento writes no declaration), and the
    // protocol with its declaration stripped, so the output has exactly one declaration.
    QByteArray r = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" xmlns=\"";
    r += kNamespaceNFe;
    r += "\">";
    r += nfe;
    r += semDeclaracao(protNFe);
    r += "</nfeProc>";
    return r;
}

// ---------------------------------------------------------------- transport

// One HTTPS POST on its own connection ("Connection: close"), read to the
// end of its body. Written on the socket rather than through
// QNetworkAccessManager because that one sends a request again by itself
// when a connection closes before any reply, and an NF-e lot must never be
// sent twice without the program knowing.
struct RespostaHttp {
    // cabecalhoCompleto is set once the blank line after the headers arrives; completa once the
    // whole body has been read; grandeDemais when the raw bytes passed the limit; estourouTempo
    // when the overall timer fired.
    bool cabecalhoCompleto = false, completa = false, grandeDemais = false, estourouTempo = false;
    int status = 0;
    QString tipo;
    QByteArray corpo;
    QStringList errosSsl;
    // Only the first socket error is kept; houveErroSocket tells a real error apart from this
    // default value.
    QAbstractSocket::SocketError erroSocket = QAbstractSocket::UnknownSocketError;
    bool houveErroSocket = false;
    QString textoErroSocket;
};

namespace {

// Decodes a chunked body; false while it is incomplete.
bool decodificarChunked(const QByteArray &bruto, QByteArray *corpo)
{
    // Cleared first because the caller decodes again from the start after every read. Each chunk
    // is a hex size line (any extension after ';' is ignored), then the data, then CRLF; for
    // example, "5\r\nhello\r\n0\r\n" gives "hello" and true. It returns true at the zero-size
    // chunk without waiting for trailers.
    corpo->clear();
    qsizetype pos = 0;
    for (;;) {
        const qsizetype fimLinha = bruto.indexOf("\r\n", pos);
        if (fimLinha < 0) return false;
        bool ok = false;
        const qint64 tamanho = bruto.mid(pos, fimLinha - pos).split(';').value(0).trimmed().toLongLong(&ok, 16);
        if (!ok || tamanho < 0) return false;
        pos = fimLinha + 2;
        if (tamanho == 0) return true;
        // The chunk's data and its closing CRLF must both have arrived; otherwise it waits for
        // more input.
        if (bruto.size() < pos + tamanho + 2) return false;
        corpo->append(bruto.mid(pos, tamanho));
        pos += tamanho + 2;
    }
}

// Runs its own event loop until one of these happens: the body is complete, the size limit is
// passed, a socket error other than a remote close occurs, the peer disconnects, or the timer
// fires. Only then does it return, so the call blocks while still processing other non-input
// events.
RespostaHttp postarHttps(const QUrl &url, const QByteArray &corpo, const QByteArray &tipoConteudo,
                         const QSslConfiguration &ssl, const QNetworkProxy &proxy, int timeOutMs)
{
    RespostaHttp r;
    QSslSocket sock;
    sock.setSslConfiguration(ssl);
    // The server certificate is checked against the URL's host even when the connection goes
    // through a proxy.
    sock.setPeerVerifyName(url.host());
    sock.setProxy(proxy);
    QByteArray bruto;
    qint64 tamanho = -1;
    bool chunked = false;
    qsizetype inicioCorpo = -1;
    QEventLoop loop;
    QTimer limite;
    limite.setSingleShot(true);
    // Cap on the raw bytes received: the XML limit plus 64 KiB of room for headers and chunk
    // framing.
    const qint64 maximo = kTamanhoMaximoXml + 64 * 1024;

    // Headers are parsed once; afterwards each call re-examines the whole body received so far,
    // from inicioCorpo.
    auto analisar = [&] {
        if (!r.cabecalhoCompleto) {
            const qsizetype fim = bruto.indexOf("\r\n\r\n");
            if (fim < 0) return;
            r.cabecalhoCompleto = true;
            inicioCorpo = fim + 4;
            const QList<QByteArray> linhas = bruto.left(fim).split('\n');
            // The status comes from the second space-separated token of the first line; for
            // example, "HTTP/1.1 500 Internal Server Error" gives 500. Lines are split on '\n',
            // and trimmed() removes the trailing '\r' from names and values.
            r.status = linhas.value(0).split(' ').value(1).toInt();
            for (const QByteArray &l : linhas) {
                const qsizetype dp = l.indexOf(':');
                if (dp < 0) continue;
                const QByteArray nome = l.left(dp).trimmed().toLower();
                const QByteArray valor = l.mid(dp + 1).trimmed();
                // Header names are matched case-insensitively; a repeated header keeps its last
                // value.
                if (nome == "content-length") tamanho = valor.toLongLong();
                else if (nome == "content-type") r.tipo = QString::fromLatin1(valor);
                else if (nome == "transfer-encoding") chunked = valor.toLower().contains("chunked");
            }
        }
        const QByteArray resto = bruto.mid(inicioCorpo);
        if (chunked) r.completa = decodificarChunked(resto, &r.corpo);
        else if (tamanho >= 0 && resto.size() >= tamanho) {
            r.corpo = resto.left(tamanho);
            r.completa = true;
        }
        if (r.completa) loop.quit();
    };
    // The request is written only once the TLS handshake has finished. Path and query are sent
    // percent-encoded, and Host carries a port only when the URL names one.
    QObject::connect(&sock, &QSslSocket::encrypted, &loop, [&] {
        QByteArray alvo = url.path(QUrl::FullyEncoded).toLatin1();
        if (alvo.isEmpty()) alvo = "/";
        if (url.hasQuery()) alvo += '?' + url.query(QUrl::FullyEncoded).toLatin1();
        QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
        if (url.port() > 0) host += ':' + QByteArray::number(url.port());
        sock.write("POST " + alvo + " HTTP/1.1\r\nHost: " + host + "\r\nContent-Type: " + tipoConteudo
                   + "\r\nContent-Length: " + QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo);
    });
    // Size is checked before parsing, so an oversized reply is cut off without being decoded.
    QObject::connect(&sock, &QSslSocket::readyRead, &loop, [&] {
        bruto += sock.readAll();
        if (bruto.size() > maximo) {
            r.grandeDemais = true;
            sock.abort();
            loop.quit();
            return;
        }
        analisar();
    });
    // SSL errors are only recorded and never ignored, so the handshake fails, errorOccurred ends
    // the loop, and postar reports these messages.
    QObject::connect(&sock, &QSslSocket::sslErrors, &loop, [&](const QList<QSslError> &es) {
        for (const QSslError &e : es) r.errosSsl << e.errorString();
    });
    QObject::connect(&sock, &QAbstractSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError e) {
        if (!r.houveErroSocket) {
            r.houveErroSocket = true;
            r.erroSocket = e;
            r.textoErroSocket = sock.errorString();
        }
        // A remote close does not end the loop, because with "Connection: close" the server
        // closing after the body is normal; the disconnected handler then settles the reply.
        if (e != QAbstractSocket::RemoteHostClosedError) loop.quit();
    });
    QObject::connect(&sock, &QAbstractSocket::disconnected, &loop, [&] {
        // Without a length, the body ends with the connection.
        if (r.cabecalhoCompleto && !chunked && tamanho < 0) {
            r.corpo = bruto.mid(inicioCorpo);
            r.completa = true;
        }
        loop.quit();
    });
    // A single deadline covers the whole exchange (connect, handshake, send and receive), not each
    // read.
    QObject::connect(&limite, &QTimer::timeout, &loop, [&] {
        r.estourouTempo = true;
        loop.quit();
    });
    limite.start(timeOutMs);
    sock.connectToHostEncrypted(url.host(), quint16(url.port(443)));
    // Excluding user input keeps the interface from starting another action during the request,
    // while socket and timer events still run.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    limite.stop();
    // When the loop quit because of an error or disconnection, bytes may still sit in the socket
    // buffer unread, so they are drained and parsed once more.
    if (!r.completa && !r.grandeDemais && sock.bytesAvailable()) {
        bruto += sock.readAll();
        analisar();
    }
    sock.abort();
    return r;
}

} // namespace

// Only stores the configuration and certificate; the address file is loaded lazily by chamar.
WebServicesNFe::WebServicesNFe(ConfiguracaoTransporte cfg, const Certificado &certificado)
    : m_cfg(std::move(cfg)), m_certificado(certificado)
{
}

void WebServicesNFe::estado(EstadoNFe e)
{
    // The progress callback is optional; without one, state changes are simply not reported.
    if (m_estado) m_estado(e);
}

void WebServicesNFe::salvar(const QString &nome, const QByteArray &xml)
{
    // Does nothing unless saving is enabled and a folder is set; a file that cannot be opened is
    // skipped without an error.
    if (!m_cfg.salvar || m_cfg.pastaSalvar.isEmpty()) return;
    QDir().mkpath(m_cfg.pastaSalvar);
    QFile f(QDir(m_cfg.pastaSalvar).filePath(nome));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(xml);
}

// Checks run in order before any network traffic: HTTPS scheme, certificate and key present,
// certificate not expired, CA bundle not empty. Each failure returns false with its message.
bool WebServicesNFe::postar(const QUrl &url, const QByteArray &corpo, const QString &acao, QByteArray *resposta,
                            QString *erro)
{
    auto falha = [&](const QString &m) {
        if (erro) *erro = m;
        return false;
    };
    if (url.scheme() != QLatin1String("https"))
        return falha(QStringLiteral("Endereço do web service sem HTTPS recusado: %1").arg(url.toString()));
    if (!m_certificado.x509() || !m_certificado.chave())
        return falha(QStringLiteral("Certificado digital não carregado."));
    if (m_certificado.vencido())
        return falha(QStringLiteral("O certificado digital venceu em %1: a SEFAZ recusa a conexão. Instale um certificado válido.")
                         .arg(m_certificado.validoAte().toLocalTime().toString(QStringLiteral("dd/MM/yyyy"))));
    // setCaCertificates replaces the default roots, so only certificates read from this path are
    // trusted for the SEFAZ server.
    const QList<QSslCertificate> cas = QSslCertificate::fromPath(m_cfg.certificadosCA, QSsl::Pem);
    if (cas.isEmpty())
        return falha(QStringLiteral("Nenhum certificado de autoridade certificadora em \"%1\": sem ele o servidor da SEFAZ não pode ser verificado.")
                         .arg(QDir::toNativeSeparators(m_cfg.certificadosCA)));
    // The certificate and key are held as OpenSSL objects and reach Qt as PEM text; an EC key is
    // declared as Ec, and any other key type as Rsa.
    BIO *bc = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bc, m_certificado.x509());
    BIO *bk = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bk, m_certificado.chave(), nullptr, nullptr, 0, nullptr, nullptr);
    const QSsl::KeyAlgorithm alg = EVP_PKEY_base_id(m_certificado.chave()) == EVP_PKEY_EC ? QSsl::Ec : QSsl::Rsa;

    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    ssl.setLocalCertificate(QSslCertificate(pem(bc), QSsl::Pem));
    ssl.setPrivateKey(QSslKey(pem(bk), alg, QSsl::Pem));
    ssl.setCaCertificates(cas);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // An HTTP proxy with the configured credentials is used only when a proxy host is set;
    // otherwise the connection is direct.
    const QNetworkProxy proxy = m_cfg.proxyHost.isEmpty()
        ? QNetworkProxy(QNetworkProxy::NoProxy)
        : QNetworkProxy(QNetworkProxy::HttpProxy, m_cfg.proxyHost, quint16(m_cfg.proxyPorta), m_cfg.proxyUsuario,
                        m_cfg.proxySenha);

    // SOAP 1.2 carries the action as a parameter of the content type rather than in a separate
    // header.
    const RespostaHttp h = postarHttps(url, corpo, "application/soap+xml; charset=utf-8; action=\"" + acao.toLatin1() + '"',
                                       ssl, proxy, m_cfg.timeOutMs);
    *resposta = h.corpo;
    const QString servidor = url.host();
    // The body is handed out before these checks, so chamar can save whatever arrived even on
    // failure. The checks are ordered: timeout, size, SSL errors, incomplete reply, then error
    // page; the first match decides the message.
    if (h.estourouTempo)
        return falha(QStringLiteral("A SEFAZ (%1) não respondeu em %2 segundos. Nada foi alterado na nota; tente novamente mais tarde.")
                         .arg(servidor)
                         .arg(m_cfg.timeOutMs / 1000.0, 0, 'f', 1));
    if (h.grandeDemais)
        return falha(QStringLiteral("A resposta da SEFAZ passou do limite de %1 MB e foi recusada.")
                         .arg(kTamanhoMaximoXml / (1000 * 1000)));
    if (!h.errosSsl.isEmpty())
        return falha(QStringLiteral("O servidor da SEFAZ (%1) não foi reconhecido como seguro: %2. A conexão foi recusada.")
                         .arg(servidor, h.errosSsl.join(QStringLiteral("; "))));
    // An incomplete reply is classified as a handshake failure, an unreachable host or proxy,
    // another socket error, or, for a remote close or no error, an interruption.
    if (!h.completa) {
        if (h.houveErroSocket && h.erroSocket == QAbstractSocket::SslHandshakeFailedError)
            return falha(QStringLiteral("Falha na conexão segura com a SEFAZ (%1): %2").arg(servidor, h.textoErroSocket));
        if (h.houveErroSocket && (h.erroSocket == QAbstractSocket::ConnectionRefusedError
                                  || h.erroSocket == QAbstractSocket::HostNotFoundError
                                  || h.erroSocket == QAbstractSocket::ProxyConnectionRefusedError
                                  || h.erroSocket == QAbstractSocket::ProxyNotFoundError))
            return falha(QStringLiteral("A SEFAZ (%1) não está acessível: %2").arg(servidor, h.textoErroSocket));
        if (h.houveErroSocket && h.erroSocket != QAbstractSocket::RemoteHostClosedError)
            return falha(QStringLiteral("Falha de comunicação com a SEFAZ (%1): %2").arg(servidor, h.textoErroSocket));
        return falha(QStringLiteral("A conexão com a SEFAZ (%1) foi interrompida antes do fim da resposta.").arg(servidor));
    }
    // An HTML reply is refused whatever its status. A status of 300 or above is refused only when
    // the type is not XML, so a SOAP Fault sent with status 500 and an XML type still reaches
    // conteudoSoap.
    if (h.tipo.contains(QLatin1String("text/html"), Qt::CaseInsensitive)
        || (h.status >= 300 && !h.tipo.contains(QLatin1String("xml"), Qt::CaseInsensitive)))
        return falha(QStringLiteral("A SEFAZ (%1) respondeu com uma página de erro (HTTP %2) em vez do XML esperado.")
                         .arg(servidor)
                         .arg(h.status));
    return true;
}

// Resets r first so that no stale fields from an earlier call survive. A failed address load is
// not cached, so the next call tries the file again.
bool WebServicesNFe::chamar(ServicoNFe s, const QByteArray &dados, const QString &nomeArquivo, RetornoWS *r,
                            QString *erro)
{
    *r = RetornoWS();
    if (!m_enderecos) {
        m_enderecos = EnderecosNFe::carregar(m_cfg.arquivoEnderecos, erro);
        if (!m_enderecos) return false;
    }
    const QUrl url = m_enderecos->endereco(m_cfg.uf, m_cfg.tpAmb, m_cfg.contingencia, s, erro);
    if (url.isEmpty()) return false;
    // Saved files share one base name, given by the caller or made from a timestamp and the
    // service name, with the suffixes -ped, -soap and -ret.
    const QString nome = nomeArquivo.isEmpty() ? agoraNome() + QLatin1Char('-') + nomeServico(s) : nomeArquivo;
    // The request is saved before sending, so it is on disk even when the post fails.
    salvar(nome + QStringLiteral("-ped.xml"), dados);
    const QString acao = QString::fromLatin1(kNamespaceWsdl) + nomeServico(s) + QLatin1Char('/') + operacaoServico(s);
    QByteArray resposta;
    const bool ok = postar(url, envelopeSoap(s, dados), acao, &resposta, erro);
    // The raw reply is saved even when postar failed, as long as some body arrived.
    if (!resposta.isEmpty()) salvar(nome + QStringLiteral("-soap.xml"), resposta);
    if (!ok) return false;
    r->soap = resposta;
    // An empty return means unwrapping failed, and conteudoSoap has already set *erro.
    r->retorno = conteudoSoap(resposta, erro);
    if (r->retorno.isEmpty()) return false;
    salvar(nome + QStringLiteral("-ret.xml"), r->retorno);
    lerCampos(r->retorno, r);
    // A reply without cStat cannot be judged by the callers, so it counts as a failure.
    if (r->cStat.isEmpty()) {
        if (erro) *erro = QStringLiteral("A resposta da SEFAZ não traz o código de situação (cStat).");
        return false;
    }
    return true;
}

bool WebServicesNFe::statusServico(RetornoWS *r, QString *erro)
{
    estado(EstadoNFe::StatusServico);
    // The UF is converted with codigoUf for the cUF element, and tpAmb comes from the
    // configuration.
    const int cUF = codigoUf(m_cfg.uf);
    const QByteArray dados = QStringLiteral("<consStatServ xmlns=\"%1\" versao=\"4.00\"><tpAmb>%2</tpAmb><cUF>%3</cUF>"
                                            "<xServ>STATUS</xServ></consStatServ>")
                                 .arg(QString::fromLatin1(kNamespaceNFe))
                                 .arg(m_cfg.tpAmb)
                                 .arg(cUF)
                                 .toUtf8();
    const bool ok = chamar(ServicoNFe::StatusServico, dados, agoraNome() + QStringLiteral("-sta"), r, erro);
    estado(EstadoNFe::Ocioso);
    // A transport success whose cStat is anything but 107 becomes a failure carrying the SEFAZ
    // code and reason; the state has already been reset to Ocioso either way.
    if (ok && r->cStat != QLatin1String("107")) {
        if (erro) *erro = QStringLiteral("Serviço da SEFAZ fora de operação: %1").arg(motivo(r->cStat, r->xMotivo));
        return false;
    }
    return ok;
}

// Sets no state itself; autorizar reports ConsultandoRecibo around it. The receipt is escaped
// because it is placed inside XML text.
bool WebServicesNFe::consultarRecibo(const QString &recibo, RetornoWS *r, QString *erro)
{
    const QByteArray dados = QStringLiteral("<consReciNFe xmlns=\"%1\" versao=\"4.00\"><tpAmb>%2</tpAmb>"
                                            "<nRec>%3</nRec></consReciNFe>")
                                 .arg(QString::fromLatin1(kNamespaceNFe))
                                 .arg(m_cfg.tpAmb)
                                 .arg(escaparXml(recibo))
                                 .toUtf8();
    return chamar(ServicoNFe::RetAutorizacao, dados, recibo + QStringLiteral("-rec"), r, erro);
}

bool WebServicesNFe::autorizar(const QByteArray &nfeAssinada, qint64 lote, RetornoWS *r, QString *erro)
{
    // Destructor guard: every return path resets the state to Ocioso.
    struct Fim {
        WebServicesNFe *w;
        ~Fim() { w->estado(EstadoNFe::Ocioso); }
    } fim{this};
    estado(EstadoNFe::EnviandoNFe);
    // The lot asks for indSinc 0, and the code then expects a receipt (cStat 103) and polls for
    // the result.
    QByteArray dados = QStringLiteral("<enviNFe xmlns=\"%1\" versao=\"4.00\"><idLote>%2</idLote><indSinc>0</indSinc>")
                           .arg(QString::fromLatin1(kNamespaceNFe))
                           .arg(lote)
                           .toUtf8();
    // The NFe element is extracted from the signed input, so the lot carries exactly one note; if
    // none is found, nothing is inserted.
    dados += semDeclaracao(extrairElemento(nfeAssinada, "NFe"));
    dados += "</enviNFe>";
    if (!chamar(ServicoNFe::Autorizacao, dados, QString::number(lote) + QStringLiteral("-lot"), r, erro))
        return false;
    if (r->cStat != QLatin1String("103")) {
        if (erro) *erro = QStringLiteral("Lote recusado pela SEFAZ: %1").arg(motivo(r->cStat, r->xMotivo));
        return false;
    }
    // The receipt and the lot reply are kept because consultarRecibo resets r on each query.
    const QString recibo = r->recibo;
    const RetornoWS envio = *r;
    estado(EstadoNFe::RecebendoNFe);
    auto esperar = [](int ms) {
        if (ms <= 0) return;
        QEventLoop l;
        QTimer::singleShot(ms, &l, &QEventLoop::quit);
        l.exec(QEventLoop::ExcludeUserInputEvents);
    };
    // First an initial wait, then up to max(1, tentativas) queries with intervaloMs between them;
    // for example, tentativas 3 queries after aguardarMs, after aguardarMs + intervaloMs and after
    // aguardarMs + 2·intervaloMs.
    esperar(m_cfg.aguardarMs);
    for (int i = 0; i < qMax(1, m_cfg.tentativas); ++i) {
        if (i > 0) esperar(m_cfg.intervaloMs);
        estado(EstadoNFe::ConsultandoRecibo);
        if (!consultarRecibo(recibo, r, erro)) {
            // The receipt is put back into r so the caller can still query the lot later.
            r->recibo = recibo;
            return false;
        }
        r->recibo = recibo;
        // A 105 on the last attempt leaves the loop and falls through to the still-processing
        // message below.
        if (r->cStat == QLatin1String("105")) continue; // in process
        if (r->cStat != QLatin1String("104")) {
            if (erro) *erro = QStringLiteral("Lote %1 recusado pela SEFAZ: %2").arg(recibo, motivo(r->cStat, r->xMotivo));
            return false;
        }
        // The lot was processed: 100 or 150 in the protocol means authorized, and any other
        // protocol code is reported as a rejection.
        if (r->cStatProtocolo == QLatin1String("100") || r->cStatProtocolo == QLatin1String("150"))
            return true;
        if (erro) *erro = QStringLiteral("NF-e rejeitada pela SEFAZ: %1").arg(motivo(r->cStatProtocolo, r->xMotivoProtocolo));
        return false;
    }
    Q_UNUSED(envio);
    if (erro)
        *erro = QStringLiteral("O lote %1 (recibo %2) ainda está em processamento na SEFAZ depois de %3 consultas. "
                               "A nota não foi alterada; consulte-a mais tarde pela chave antes de enviá-la de novo.")
                    .arg(lote)
                    .arg(recibo)
                    .arg(qMax(1, m_cfg.tentativas));
    return false;
}

bool WebServicesNFe::consultarProtocolo(const QString &chave, RetornoWS *r, QString *erro)
{
    estado(EstadoNFe::Consultando);
    const QByteArray dados = QStringLiteral("<consSitNFe xmlns=\"%1\" versao=\"4.00\"><tpAmb>%2</tpAmb>"
                                            "<xServ>CONSULTAR</xServ><chNFe>%3</chNFe></consSitNFe>")
                                 .arg(QString::fromLatin1(kNamespaceNFe))
                                 .arg(m_cfg.tpAmb)
                                 .arg(escaparXml(chave))
                                 .toUtf8();
    // Files are named after the access key; the state returns to Ocioso whether or not the call
    // succeeded.
    const bool ok = chamar(ServicoNFe::ConsultaProtocolo, dados, chave + QStringLiteral("-sit"), r, erro);
    estado(EstadoNFe::Ocioso);
    return ok;
}

bool WebServicesNFe::enviarEvento(const QByteArray &envEvento, RetornoWS *r, QString *erro)
{
    // The event is parsed first only to build the file name from chNFe, tpEvento and nSeqEvento; a
    // parse failure returns before any state is reported.
    XmlDoc d = lerXml(envEvento, erro);
    if (!d) return false;
    xmlNode *raiz = xmlDocGetRootElement(d.get());
    const QString tipo = textoElemento(raiz, "tpEvento");
    const QString nome = textoElemento(raiz, "chNFe") + tipo + textoElemento(raiz, "nSeqEvento") + QStringLiteral("-eve");
    // tpEvento 110111 shows Cancelando, 110110 shows CartaCorrecao, and any other type shows the
    // generic Evento state.
    estado(tipo == QLatin1String("110111")   ? EstadoNFe::Cancelando
           : tipo == QLatin1String("110110") ? EstadoNFe::CartaCorrecao
                                             : EstadoNFe::Evento);
    bool ok = chamar(ServicoNFe::RecepcaoEvento, envEvento, nome, r, erro);
    estado(EstadoNFe::Ocioso);
    if (!ok) return false;
    // Two levels are checked: the lot reply must be 128, then the event's own code (read from
    // retEvento by lerCampos) must be one of those listed below.
    if (r->cStat != QLatin1String("128")) {
        if (erro) *erro = QStringLiteral("Lote de evento recusado pela SEFAZ: %1").arg(motivo(r->cStat, r->xMotivo));
        return false;
    }
    static const QStringList registrado{QStringLiteral("135"), QStringLiteral("136"), QStringLiteral("155")};
    if (!registrado.contains(r->cStatProtocolo)) {
        if (erro) *erro = QStringLiteral("Evento rejeitado pela SEFAZ: %1").arg(motivo(r->cStatProtocolo, r->xMotivoProtocolo));
        return false;
    }
    return true;
}

bool WebServicesNFe::inutilizar(const QByteArray &inutNFe, RetornoWS *r, QString *erro)
{
    XmlDoc d = lerXml(inutNFe, erro);
    if (!d) return false;
    // The infInut Id names the saved files; without it, the name is just "-inu".
    const QString id = atributo(acharElemento(xmlDocGetRootElement(d.get()), "infInut"), "Id");
    estado(EstadoNFe::Inutilizando);
    const bool ok = chamar(ServicoNFe::Inutilizacao, inutNFe, id + QStringLiteral("-inu"), r, erro);
    estado(EstadoNFe::Ocioso);
    if (!ok) return false;
    // Only 102 counts as voided; lerCampos has already filled r from infInut and kept the whole
    // return as protocoloXml.
    if (r->cStat != QLatin1String("102")) {
        if (erro) *erro = QStringLiteral("Inutilização rejeitada pela SEFAZ: %1").arg(motivo(r->cStat, r->xMotivo));
        return false;
    }
    return true;
}

} // namespace tramel::nfe
