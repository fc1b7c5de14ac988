/*
 * Plays the tax authority's side of the six NF-e services in memory. atender unpacks a SOAP
 * request, takes the operation from the namespace of nfeDadosMsg and hands its first element to
 * one handler. Each handler first runs conferir (schema, plus the signature where the message is
 * signed) and builds its answer as text. autorizacao stores authorized notes in m_notas and
 * batches in m_lotes; retAutorizacao and consulta read them, evento marks notes cancelled or
 * counts correction letters, and inutilizacao keeps number ranges in m_faixas. m_paralisado,
 * m_processando and m_rejeicao let a test steer the answers, and limpar resets only these three.
 */
#include "tests/support/sefaz_local/AutoridadeLocal.h"

#include "platform/nfe/Assinatura.h"
#include "platform/nfe/Esquemas.h"
#include "platform/nfe/NFeXml.h"
#include "platform/nfe/WebServicesNFe.h"
#include "platform/nfe/Xml.h"

#include <QDateTime>
#include <libxml/tree.h>

namespace tramel::sefazlocal {

using namespace tramel::nfe;

namespace {

const char *const kVerAplic = "SEFAZ-LOCAL-1.0";

// Only the value is escaped; the element name is written as given.
QString el(const char *nome, const QString &valor)
{
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(nome), escaparXml(valor));
}

QString ns() { return QString::fromLatin1(kNamespaceNFe); }

// A SOAP 1.2 Fault with the Sender code, for requests that cannot be read or that name an unknown
// service.
QByteArray falhaSoap(const QString &texto)
{
    return QStringLiteral("<soap:Fault xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Code><soap:Value>"
                          "soap:Sender</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang=\"pt-BR\">%1</soap:Text>"
                          "</soap:Reason></soap:Fault>")
        .arg(escaparXml(texto))
        .toUtf8();
}

} // namespace

AutoridadeLocal::AutoridadeLocal(QString pastaSchemas, int tpAmb, int cUF)
    : m_pastaSchemas(std::move(pastaSchemas)), m_tpAmb(tpAmb), m_cUF(cUF)
{
}

void AutoridadeLocal::limpar()
{
    // Notes, batches, ranges and both sequence counters are kept, so earlier authorizations still
    // count as duplicates after a reset.
    m_rejeicao = {};
    m_processando = 0;
    m_paralisado = false;
}

QString AutoridadeLocal::agora() const { return formatarDataHora(QDateTime::currentDateTime()); }

QString AutoridadeLocal::cabecalho() const
{
    return el("tpAmb", QString::number(m_tpAmb)) + el("verAplic", QString::fromLatin1(kVerAplic));
}

// With cUF 29 the first protocol is "1", "29", the year's last two digits, then "0000000001". The
// counter belongs to the object and is never reset.
QString AutoridadeLocal::novoProtocolo()
{
    // 1 + state + year + a sequence: 15 digits.
    return QStringLiteral("1%1%2%3")
        .arg(m_cUF, 2, 10, QLatin1Char('0'))
        .arg(QDate::currentDate().year() % 100, 2, 10, QLatin1Char('0'))
        .arg(++m_seqProtocolo, 10, 10, QLatin1Char('0'));
}

QPair<QString, QString> AutoridadeLocal::conferir(const QByteArray &dados, bool assinado, const char *cStatSchema) const
{
    // A schema failure answers with the caller's own cStat (225 for a batch, 215 for the other
    // messages) and at most 200 characters of the validator's message. The signature is checked
    // only after the schema passes.
    const ResultadoValidacao v = ValidadorEsquemas(m_pastaSchemas).validar(dados);
    if (!v.ok)
        return {QString::fromLatin1(cStatSchema),
                QStringLiteral("Rejeição: Falha no Schema XML [%1]").arg(v.erro.left(200))};
    QString erro;
    if (assinado && !verificarAssinatura(dados, &erro))
        return {QStringLiteral("297"), QStringLiteral("Rejeição: Assinatura difere do calculado")};
    // An empty pair means the message passed; every caller tests first.isEmpty().
    return {};
}

bool AutoridadeLocal::atender(const QByteArray &soap, const QString &cnpjCliente, Resposta *r)
{
    QString erro;
    XmlDoc doc = lerXml(soap, &erro);
    xmlNode *raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    xmlNode *msg = raiz ? acharElemento(raiz->children, "nfeDadosMsg") : nullptr;
    // A request without nfeDadosMsg, or with it outside a namespace, gets a fault. The fault
    // carries the parser's error when the XML did not parse, otherwise a fixed message.
    if (!msg || !msg->ns) {
        r->xml = falhaSoap(doc ? QStringLiteral("Mensagem sem nfeDadosMsg.") : erro);
        r->cStat = QStringLiteral("fault");
        return false;
    }
    // The operation is the namespace URI after the kNamespaceWsdl prefix, so a namespace ending in
    // NFeStatusServico4 selects status.
    r->operacao = QString::fromUtf8(reinterpret_cast<const char *>(msg->ns->href))
                      .mid(int(qstrlen(kNamespaceWsdl)));
    // The first element child of nfeDadosMsg is copied into a document of its own and serialized.
    // The handlers then validate and verify it without the SOAP envelope. The array is empty when
    // there is no such child.
    const QByteArray dados = [&] {
        for (xmlNode *c = msg->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE) {
                xmlDocPtr nd = xmlNewDoc(BAD_CAST "1.0");
                xmlNodePtr cp = xmlDocCopyNode(c, nd, 1);
                xmlDocSetRootElement(nd, cp);
                const QByteArray b = gravarXml(nd);
                xmlFreeDoc(nd);
                return b;
            }
        return QByteArray();
    }();
    const QString op = r->operacao;
    if (op == QLatin1String("NFeAutorizacao4")) r->xml = autorizacao(dados, cnpjCliente, &r->cStat);
    else if (op == QLatin1String("NFeRetAutorizacao4")) r->xml = retAutorizacao(dados, &r->cStat);
    else if (op == QLatin1String("NFeConsultaProtocolo4")) r->xml = consulta(dados, &r->cStat);
    else if (op == QLatin1String("NFeStatusServico4")) r->xml = status(dados, &r->cStat);
    else if (op == QLatin1String("NFeRecepcaoEvento4")) r->xml = evento(dados, cnpjCliente, &r->cStat);
    else if (op == QLatin1String("NFeInutilizacao4")) r->xml = inutilizacao(dados, cnpjCliente, &r->cStat);
    else {
        r->xml = falhaSoap(QStringLiteral("Serviço desconhecido: %1").arg(op));
        r->cStat = QStringLiteral("fault");
        return false;
    }
    // true means a handler answered, whatever its cStat; false comes only with a fault, whose
    // cStat is "fault".
    return true;
}

QByteArray AutoridadeLocal::autorizacao(const QByteArray &dados, const QString &cnpjCliente, QString *cStat)
{
    auto recusa = [&](const QString &c, const QString &m) {
        *cStat = c;
        return (QStringLiteral("<retEnviNFe xmlns=\"%1\" versao=\"4.00\">").arg(ns()) + cabecalho() + el("cStat", c)
                + el("xMotivo", m) + el("cUF", QString::number(m_cUF)) + el("dhRecbto", agora())
                + QStringLiteral("</retEnviNFe>"))
            .toUtf8();
    };
    // A paused service refuses the whole batch before any validation.
    if (m_paralisado) return recusa(QStringLiteral("108"), QStringLiteral("Serviço Paralisado Momentaneamente (curto prazo)"));
    // The whole batch is checked against the schema and its signature; a schema failure answers
    // 225 and a bad signature 297.
    const auto [c, m] = conferir(dados, true, "225");
    if (!c.isEmpty()) return recusa(c, m);
    XmlDoc doc = lerXml(dados, nullptr);
    xmlNode *raiz = xmlDocGetRootElement(doc.get());
    const QString dh = agora();
    Lote lote;
    lote.dhRecbto = dh;
    // The batch takes the current m_processando as the number of retAutorizacao queries that
    // answer 105 before it shows as processed. With 2, the first two queries get 105 and the third
    // gets 104.
    lote.pendentes = m_processando;
    for (xmlNode *n = raiz->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE || !xmlStrEqual(n->name, BAD_CAST "NFe")) continue;
        xmlNode *inf = acharElemento(n->children, "infNFe");
        // The key is the Id attribute without its first three characters.
        const QString chave = atributo(inf, "Id").mid(3);
        const QString digVal = textoElemento(n->children, "DigestValue");
        xmlNode *emitente = acharElemento(inf->children, "emit");
        const QString cnpjEmit = textoElemento(emitente ? emitente->children : nullptr, "CNPJ");
        const QString tpAmb = textoElemento(inf->children, "tpAmb");
        QString cs, xm, prot;
        // Checks run in this order, and the first that fails decides: environment, CNPJ base
        // (first eight characters of the client's and the issuer's CNPJ), duplicate key, a
        // rejection set by the test, and only then authorization.
        if (tpAmb != QString::number(m_tpAmb)) {
            cs = QStringLiteral("252");
            xm = QStringLiteral("Rejeição: Ambiente informado diverge do Ambiente de recebimento");
        } else if (cnpjCliente.left(8) != cnpjEmit.left(8)) {
            cs = QStringLiteral("213");
            xm = QStringLiteral("Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital");
        } else if (m_notas.contains(chave)) {
            cs = QStringLiteral("204");
            xm = QStringLiteral("Rejeição: Duplicidade de NF-e [nProt:%1]").arg(m_notas.value(chave).protocolo);
        } else if (!m_rejeicao.first.isEmpty()) {
            // A rejection set by the test applies to one note only and is cleared once used.
            cs = m_rejeicao.first;
            xm = m_rejeicao.second;
            m_rejeicao = {};
        } else {
            cs = QStringLiteral("100");
            xm = QStringLiteral("Autorizado o uso da NF-e");
            prot = novoProtocolo();
        }
        QString p = QStringLiteral("<protNFe versao=\"4.00\"><infProt>") + cabecalho() + el("chNFe", chave)
                    + el("dhRecbto", dh);
        if (!prot.isEmpty()) p += el("nProt", prot);
        p += el("digVal", digVal) + el("cStat", cs) + el("xMotivo", xm) + QStringLiteral("</infProt></protNFe>");
        lote.protocolos.append(p.toUtf8());
        // Only authorized notes are stored, so a rejected key can be sent again and judged afresh.
        if (!prot.isEmpty()) {
            Nota nota;
            nota.protocolo = prot;
            nota.dhRecbto = dh;
            nota.digVal = digVal;
            nota.protNFe = p.toUtf8();
            m_notas.insert(chave, nota);
        }
    }
    // The receipt is the two-digit state code followed by a 13-digit sequence: with cUF 29 the
    // first is 290000000000001.
    const QString recibo = QStringLiteral("%1%2").arg(m_cUF, 2, 10, QLatin1Char('0')).arg(++m_seqRecibo, 13, 10, QLatin1Char('0'));
    m_lotes.insert(recibo, lote);
    *cStat = QStringLiteral("103");
    return (QStringLiteral("<retEnviNFe xmlns=\"%1\" versao=\"4.00\">").arg(ns()) + cabecalho()
            + el("cStat", QStringLiteral("103")) + el("xMotivo", QStringLiteral("Lote recebido com sucesso"))
            + el("cUF", QString::number(m_cUF)) + el("dhRecbto", dh) + QStringLiteral("<infRec>") + el("nRec", recibo)
            + el("tMed", QStringLiteral("1")) + QStringLiteral("</infRec></retEnviNFe>"))
        .toUtf8();
}

QByteArray AutoridadeLocal::retAutorizacao(const QByteArray &dados, QString *cStat)
{
    const auto [c, m] = conferir(dados, false, "215");
    XmlDoc doc = lerXml(dados, nullptr);
    // The receipt is read even when the schema failed, so the answer still echoes what was sent.
    const QString recibo = doc ? textoElemento(xmlDocGetRootElement(doc.get()), "nRec") : QString();
    QString cs = c, xm = m;
    QByteArray prots;
    if (cs.isEmpty()) {
        auto it = m_lotes.find(recibo);
        if (it == m_lotes.end()) {
            cs = QStringLiteral("106");
            xm = QStringLiteral("Lote não localizado");
        } else if (it->pendentes > 0) {
            --it->pendentes;
            cs = QStringLiteral("105");
            xm = QStringLiteral("Lote em processamento");
        } else {
            cs = QStringLiteral("104");
            xm = QStringLiteral("Lote processado");
            // The batch stays stored after it is processed, so asking again returns the same
            // protocols.
            for (const QByteArray &p : it->protocolos) prots += p;
        }
    }
    *cStat = cs;
    return (QStringLiteral("<retConsReciNFe xmlns=\"%1\" versao=\"4.00\">").arg(ns()) + cabecalho() + el("nRec", recibo)
            + el("cStat", cs) + el("xMotivo", xm) + el("cUF", QString::number(m_cUF)) + el("dhRecbto", agora()))
               .toUtf8()
        + prots + "</retConsReciNFe>";
}

QByteArray AutoridadeLocal::consulta(const QByteArray &dados, QString *cStat)
{
    const auto [c, m] = conferir(dados, false, "215");
    XmlDoc doc = lerXml(dados, nullptr);
    const QString chave = doc ? textoElemento(xmlDocGetRootElement(doc.get()), "chNFe") : QString();
    QString cs = c, xm = m;
    QByteArray prot;
    if (cs.isEmpty()) {
        auto it = m_notas.find(chave);
        if (it == m_notas.end()) {
            cs = QStringLiteral("217");
            xm = QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ");
        } else {
            // A cancelled note answers 101 but still carries the protNFe of its authorization.
            cs = it->cancelada ? QStringLiteral("101") : QStringLiteral("100");
            xm = it->cancelada ? QStringLiteral("Cancelamento de NF-e homologado")
                               : QStringLiteral("Autorizado o uso da NF-e");
            prot = it->protNFe;
        }
    }
    *cStat = cs;
    return (QStringLiteral("<retConsSitNFe xmlns=\"%1\" versao=\"4.00\">").arg(ns()) + cabecalho() + el("cStat", cs)
            + el("xMotivo", xm) + el("cUF", QString::number(m_cUF)) + el("dhRecbto", agora()) + el("chNFe", chave))
               .toUtf8()
        + prot + "</retConsSitNFe>";
}

QByteArray AutoridadeLocal::status(const QByteArray &dados, QString *cStat)
{
    auto [cs, xm] = conferir(dados, false, "215");
    if (cs.isEmpty()) {
        // m_paralisado affects only this status answer and autorizacao; the other services keep
        // answering.
        cs = m_paralisado ? QStringLiteral("108") : QStringLiteral("107");
        xm = m_paralisado ? QStringLiteral("Serviço Paralisado Momentaneamente (curto prazo)")
                          : QStringLiteral("Serviço em Operação");
    }
    *cStat = cs;
    return (QStringLiteral("<retConsStatServ xmlns=\"%1\" versao=\"4.00\">").arg(ns()) + cabecalho() + el("cStat", cs)
            + el("xMotivo", xm) + el("cUF", QString::number(m_cUF)) + el("dhRecbto", agora())
            + el("tMed", QStringLiteral("1")) + QStringLiteral("</retConsStatServ>"))
        .toUtf8();
}

QByteArray AutoridadeLocal::evento(const QByteArray &dados, const QString &cnpjCliente, QString *cStat)
{
    XmlDoc doc = lerXml(dados, nullptr);
    xmlNode *raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    // idLote is read before validation, so even a schema rejection echoes it.
    const QString idLote = raiz ? textoElemento(raiz, "idLote") : QString();
    auto lote = [&](const QString &cs, const QString &xm, const QString &ret) {
        *cStat = cs;
        return (QStringLiteral("<retEnvEvento xmlns=\"%1\" versao=\"1.00\">").arg(ns()) + el("idLote", idLote)
                + cabecalho() + el("cOrgao", QString::number(m_cUF)) + el("cStat", cs) + el("xMotivo", xm) + ret
                + QStringLiteral("</retEnvEvento>"))
            .toUtf8();
    };
    // Events must be signed; a schema failure answers 215.
    const auto [c, m] = conferir(dados, true, "215");
    if (!c.isEmpty()) return lote(c, m, QString());
    const QString chave = textoElemento(raiz, "chNFe");
    const QString tipo = textoElemento(raiz, "tpEvento");
    const QString seq = textoElemento(raiz, "nSeqEvento");
    const QString autor = textoElemento(acharElemento(raiz->children, "infEvento"), "CNPJ");
    QString cs, xm, prot;
    auto it = m_notas.find(chave);
    // The author's CNPJ base is checked before the note is looked up, so a foreign author gets 213
    // even for an unknown key.
    if (autor.left(8) != cnpjCliente.left(8)) {
        cs = QStringLiteral("213");
        xm = QStringLiteral("Rejeição: CNPJ-Base do Autor difere do CNPJ-Base do Certificado Digital");
    } else if (it == m_notas.end()) {
        cs = QStringLiteral("217");
        xm = QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ");
    } else if (it->cancelada) {
        cs = QStringLiteral("218");
        xm = QStringLiteral("Rejeição: NF-e já está cancelada na base de dados da SEFAZ");
    } else if (tipo == QLatin1String("110111") && textoElemento(raiz, "nProt") != it->protocolo) {
        cs = QStringLiteral("222");
        xm = QStringLiteral("Rejeição: Protocolo de Autorização de Uso difere do cadastrado");
    } else if (tipo == QLatin1String("110110") && seq.toInt() <= it->cartas) {
        cs = QStringLiteral("573");
        xm = QStringLiteral("Rejeição: Duplicidade de Evento");
    } else {
        cs = QStringLiteral("135");
        xm = QStringLiteral("Evento registrado e vinculado a NF-e");
        prot = novoProtocolo();
        // Any type other than 110111 counts as a correction letter, here and in xEvento below.
        if (tipo == QLatin1String("110111")) it->cancelada = true;
        else it->cartas = seq.toInt();
    }
    QString ret = QStringLiteral("<retEvento versao=\"1.00\"><infEvento>") + cabecalho()
                  + el("cOrgao", QString::number(m_cUF)) + el("cStat", cs) + el("xMotivo", xm) + el("chNFe", chave)
                  + el("tpEvento", tipo)
                  + el("xEvento", tipo == QLatin1String("110111") ? QStringLiteral("Cancelamento registrado")
                                                                  : QStringLiteral("Carta de Correção registrada"))
                  + el("nSeqEvento", seq) + el("dhRegEvento", agora());
    if (!prot.isEmpty()) ret += el("nProt", prot);
    ret += QStringLiteral("</infEvento></retEvento>");
    const QByteArray r = lote(QStringLiteral("128"), QStringLiteral("Lote de Evento Processado"), ret);
    *cStat = QStringLiteral("128/") + cs;
    return r;
}

QByteArray AutoridadeLocal::inutilizacao(const QByteArray &dados, const QString &cnpjCliente, QString *cStat)
{
    XmlDoc doc = lerXml(dados, nullptr);
    xmlNode *raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    // Checked with its signature. The fields below are read even if that check failed, so the
    // answer echoes them.
    auto [cs, xm] = conferir(dados, true, "215");
    Faixa f;
    if (raiz) {
        f.cnpj = textoElemento(raiz, "CNPJ");
        f.ano = textoElemento(raiz, "ano").toInt();
        f.modelo = textoElemento(raiz, "mod").toInt();
        f.serie = textoElemento(raiz, "serie").toInt();
        f.ini = textoElemento(raiz, "nNFIni").toInt();
        f.fim = textoElemento(raiz, "nNFFin").toInt();
    }
    QString prot;
    if (cs.isEmpty()) {
        bool sobrepoe = false;
        // Two ranges of the same CNPJ, year, model and series overlap when each starts no later
        // than the other ends: 10–20 and 15–30 overlap, while 10–20 and 21–30 do not.
        for (const Faixa &o : m_faixas)
            sobrepoe = sobrepoe
                       || (o.cnpj == f.cnpj && o.ano == f.ano && o.modelo == f.modelo && o.serie == f.serie
                           && o.ini <= f.fim && f.ini <= o.fim);
        // Both checks are computed, but a CNPJ base mismatch is reported ahead of an overlap.
        if (f.cnpj.left(8) != cnpjCliente.left(8)) {
            cs = QStringLiteral("213");
            xm = QStringLiteral("Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital");
        } else if (sobrepoe) {
            cs = QStringLiteral("256");
            xm = QStringLiteral("Rejeição: Uma NF-e da faixa já está inutilizada na Base de dados da SEFAZ");
        } else {
            cs = QStringLiteral("102");
            xm = QStringLiteral("Inutilização de número homologado");
            prot = novoProtocolo();
            // Only accepted ranges are kept, so a refused range can be asked for again.
            m_faixas.append(f);
        }
    }
    *cStat = cs;
    QString s = QStringLiteral("<retInutNFe xmlns=\"%1\" versao=\"4.00\"><infInut>").arg(ns()) + cabecalho()
                + el("cStat", cs) + el("xMotivo", xm) + el("cUF", QString::number(m_cUF));
    if (raiz) {
        // The year is padded to two digits: 5 becomes "05".
        s += el("ano", QStringLiteral("%1").arg(f.ano, 2, 10, QLatin1Char('0'))) + el("CNPJ", f.cnpj)
             + el("mod", QString::number(f.modelo)) + el("serie", QString::number(f.serie))
             + el("nNFIni", QString::number(f.ini)) + el("nNFFin", QString::number(f.fim));
    }
    s += el("dhRecbto", agora());
    if (!prot.isEmpty()) s += el("nProt", prot);
    s += QStringLiteral("</infInut></retInutNFe>");
    return s.toUtf8();
}

} // namespace tramel::sefazlocal
