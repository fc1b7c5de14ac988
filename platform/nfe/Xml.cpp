/*
 * Wraps libxml2 so that every read goes through one guarded path. iniciarXml() installs, once per
 * process, a loader that refuses remote resources and a handler that discards libxml2's own
 * messages. lerXml() calls it, checks the input for emptiness, size and any DTD, parses from
 * memory and turns failures into Portuguese messages. lerArquivoLimitado() and lerArquivoXml()
 * bring files under the same byte limit first. The remaining functions work on parsed trees or raw
 * text: serialising, escaping, depth-first element lookup, indenting and building a tree of
 * labels.
 */
#include "platform/nfe/Xml.h"

#include <QFile>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <mutex>

// Fails the build if the size limit is ever raised above what libxml2 accepts without
// XML_PARSE_HUGE, which lerXml never passes.
static_assert(tramel::nfe::kTamanhoMaximoXml <= XML_MAX_LOOKUP_LIMIT,
              "a document within the limit must be parseable without XML_PARSE_HUGE");

namespace tramel::nfe {

namespace {

xmlParserInputPtr carregadorLocal(const char *url, const char *id, xmlParserCtxtPtr ctxt)
{
    Q_UNUSED(id);
    if (!url)
        return nullptr;
    const QByteArray u(url);
    const bool remoto = u.contains("://") && !u.startsWith("file://");
    if (remoto) {
        // Refused: no resource is ever fetched over a network.
        return nullptr;
    }
    return xmlNewInputFromFile(ctxt, url);
}

// Generic error sink with an empty body, so libxml2's own messages never reach standard error;
// lerXml reads the error back from the parser context instead.
void silencio(void *, const char *, ...) {}

QString grandeDemais(const QString &oque)
{
    return QStringLiteral("%1 grande demais para um documento NF-e: o limite é de %2 MB.")
        .arg(oque)
        .arg(kTamanhoMaximoXml / (1000 * 1000));
}

} // namespace

void iniciarXml()
{
    static std::once_flag once;
    // call_once applies the three settings exactly once, even when several threads read XML at the
    // same time. lerXml calls this first, so no parse runs before the loader is in place.
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(carregadorLocal);
        xmlSetGenericErrorFunc(nullptr, silencio);
    });
}

void LiberaDoc::operator()(xmlDoc *d) const
{
    if (d) xmlFreeDoc(d);
}

XmlDoc lerXml(const QByteArray &bytes, QString *erro)
{
    iniciarXml();
    // Whitespace-only input counts as empty, so it gets this message rather than a parser error.
    if (bytes.trimmed().isEmpty()) {
        if (erro) *erro = QStringLiteral("Arquivo XML vazio.");
        return nullptr;
    }
    if (bytes.size() > kTamanhoMaximoXml) {
        if (erro) *erro = grandeDemais(QStringLiteral("XML"));
        return nullptr;
    }
    // No DTD of any kind: it is the only way to declare entities, and the
    // documents of the standard never carry one.
    if (bytes.contains("<!DOCTYPE") || bytes.contains("<!ENTITY")) {
        if (erro) *erro = QStringLiteral("XML recusado: declarações DTD ou entidades não são aceitas.");
        return nullptr;
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        if (erro) *erro = QStringLiteral("Memória insuficiente para ler o XML.");
        return nullptr;
    }
    // NONET keeps the parser off the network. NOERROR and NOWARNING keep reports off the output,
    // while the context still records the last error for the message below.
    const int opcoes = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // The int cast is exact because the size check above caps the input at 10,000,000 bytes.
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()), nullptr, nullptr, opcoes);
    if (!doc) {
        const xmlError *e = xmlCtxtGetLastError(ctxt);
        if (erro)
            *erro = QStringLiteral("XML inválido (linha %1): %2")
                        .arg(e ? e->line : 0)
                        .arg(e && e->message ? QString::fromUtf8(e->message).trimmed() : QStringLiteral("erro de sintaxe"));
        xmlFreeParserCtxt(ctxt);
        return nullptr;
    }
    xmlFreeParserCtxt(ctxt);
    // A second check, this time on the parsed tree: any internal or external subset is refused,
    // whatever byte spelling the declaration had.
    if (doc->intSubset || doc->extSubset) {
        xmlFreeDoc(doc);
        if (erro) *erro = QStringLiteral("XML recusado: declarações DTD ou entidades não são aceitas.");
        return nullptr;
    }
    return XmlDoc(doc);
}

bool lerArquivoLimitado(const QString &path, QByteArray *bytes, QString *erro)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (erro) *erro = QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(path, f.errorString());
        return false;
    }
    if (f.size() > kTamanhoMaximoXml) {
        if (erro) *erro = grandeDemais(QStringLiteral("Arquivo \"%1\"").arg(path));
        return false;
    }
    // Read no more than the limit allows, even from a file that grows meanwhile.
    *bytes = f.read(kTamanhoMaximoXml + 1);
    // Reading limit + 1 bytes tells a file that grew past the limit apart from one that is exactly
    // at it. If 10,000,001 bytes come back the file is refused, and the buffer is cleared so no
    // partial content reaches the caller.
    if (bytes->size() > kTamanhoMaximoXml) {
        bytes->clear();
        if (erro) *erro = grandeDemais(QStringLiteral("Arquivo \"%1\"").arg(path));
        return false;
    }
    return true;
}

XmlDoc lerArquivoXml(const QString &path, QString *erro)
{
    QByteArray bytes;
    if (!lerArquivoLimitado(path, &bytes, erro))
        return nullptr;
    return lerXml(bytes, erro);
}

QByteArray gravarXml(xmlDoc *doc)
{
    xmlChar *mem = nullptr;
    int size = 0;
    // Format 0 adds no indentation. libxml2 allocates mem, which is copied into out and then
    // freed.
    xmlDocDumpFormatMemoryEnc(doc, &mem, &size, "UTF-8", 0);
    QByteArray out(reinterpret_cast<const char *>(mem), size);
    xmlFree(mem);
    // The declaration goes on its own line; nothing else is added.
    if (out.endsWith('\n'))
        out.chop(1);
    return out;
}

QString escaparXml(QStringView text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

xmlNode *acharElemento(xmlNode *de, const char *nome)
{
    // Pre-order walk: each element is tested, then its subtree, before the next sibling, so the
    // first match in document order wins. Names are compared without their namespace. The walk
    // covers `de`, its following siblings and all their descendants.
    for (xmlNode *n = de; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(n->name, BAD_CAST nome))
            return n;
        if (xmlNode *f = acharElemento(n->children, nome))
            return f;
    }
    return nullptr;
}

QString textoElemento(xmlNode *de, const char *nome)
{
    xmlNode *n = acharElemento(de, nome);
    if (!n)
        return QString();
    // xmlNodeGetContent joins the text of all descendants, so an element with child elements
    // yields their text run together.
    xmlChar *t = xmlNodeGetContent(n);
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(t));
    xmlFree(t);
    return s;
}

QString atributo(xmlNode *no, const char *nome)
{
    if (!no)
        return QString();
    xmlChar *v = xmlGetProp(no, BAD_CAST nome);
    const QString s = v ? QString::fromUtf8(reinterpret_cast<const char *>(v)) : QString();
    xmlFree(v);
    return s;
}

QString xmlIndentado(const QByteArray &bytes, QString *erro)
{
    XmlDoc doc = lerXml(bytes, erro);
    if (!doc) return QString();
    xmlChar *mem = nullptr;
    int size = 0;
    // Format 1 makes libxml2 indent the output; trimmed() drops the newline it ends with.
    xmlDocDumpFormatMemoryEnc(doc.get(), &mem, &size, "UTF-8", 1);
    const QString r = QString::fromUtf8(reinterpret_cast<const char *>(mem), size).trimmed();
    xmlFree(mem);
    return r;
}

QByteArray semAssinaturas(QByteArray xml)
{
    for (;;) {
        // A plain text search from the start on each pass, with no parsing. The loop ends as soon
        // as either marker is missing.
        const qsizetype ini = xml.indexOf("<Signature");
        if (ini < 0) return xml;
        const qsizetype fim = xml.indexOf("</Signature>", ini);
        if (fim < 0) return xml;
        xml.remove(ini, fim + qsizetype(qstrlen("</Signature>")) - ini);
    }
}

namespace {

void montarNo(xmlNode *n, NoXml *destino)
{
    for (; n; n = n->next) {
        NoXml no;
        // The parser keeps whitespace between elements, so indentation appears here as text labels
        // made of a blank and that whitespace. Other node types, such as processing instructions,
        // are skipped.
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE || n->type == XML_COMMENT_NODE)
            no.rotulo = QLatin1Char(' ') + QString::fromUtf8(reinterpret_cast<const char *>(n->content));
        else if (n->type == XML_ELEMENT_NODE) {
            no.rotulo = QLatin1Char(' ') + QString::fromUtf8(reinterpret_cast<const char *>(n->name));
            montarNo(n->children, &no);
        } else
            continue;
        destino->filhos.append(no);
    }
}

} // namespace

NoXml arvoreXml(const QByteArray &bytes, QString *erro)
{
    NoXml raiz;
    XmlDoc doc = lerXml(bytes, erro);
    // A failed read returns a node with an empty label and no children.
    if (!doc) return raiz;
    xmlNode *r = xmlDocGetRootElement(doc.get());
    raiz.rotulo = QLatin1Char(' ') + QString::fromUtf8(reinterpret_cast<const char *>(r->name));
    montarNo(r->children, &raiz);
    return raiz;
}

} // namespace tramel::nfe
