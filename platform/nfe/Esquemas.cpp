/*
 * Validates NF-e XML with libxml2 schemas read from the configured folder and renders each schema
 * error through the alert format. validar(xml) picks a schema file from the root element through
 * esquemaPara, then validar(xml, file) gets the parsed schema from a process-wide cache guarded by
 * a mutex, parses the document and runs libxml2 validation with aoErro collecting messages.
 * Warnings land in alertas and do not affect ok; errors decide ok, erro and erroCompleto.
 */
#include "platform/nfe/Esquemas.h"

#include "platform/nfe/Xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

namespace tramel::nfe {

namespace {

// Holds one parsed schema per path. Nothing here removes or frees an entry, so a schema file
// changed on disk is not reread while the process runs.
struct Cache {
    QMutex mutex;
    QHash<QString, xmlSchemaPtr> esquemas;
};

Cache &cache()
{
    static Cache c;
    return c;
}

// Per-validation sink handed to libxml2 as the callback context; formato points at the validator's
// own format string.
struct Coletor {
    const QString *formato;
    QStringList erros, alertas;
};

// Walks up through element ancestors and stops at the document node, giving the path from the
// root, e.g. "NFe/infNFe/det/prod/vProd", with no namespace prefixes.
QString caminho(xmlNode *n)
{
    QStringList partes;
    for (; n && n->type == XML_ELEMENT_NODE; n = n->parent)
        partes.prepend(QString::fromUtf8(reinterpret_cast<const char *>(n->name)));
    return partes.join(QLatin1Char('/'));
}

// Takes the nearest Id or nItem on the element or its ancestors, so an error on vProd inside det
// nItem="3" reports "item 3" rather than the Id of infNFe further up. Empty when neither is found
// or the node is null.
QString idDaParte(xmlNode *n)
{
    for (; n && n->type == XML_ELEMENT_NODE; n = n->parent) {
        const QString id = atributo(n, "Id");
        if (!id.isEmpty()) return id;
        const QString item = atributo(n, "nItem");
        if (!item.isEmpty()) return QStringLiteral("item %1").arg(item);
    }
    return QString();
}

void aoErro(void *ctx, xmlErrorPtr e)
{
    auto *c = static_cast<Coletor *>(ctx);
    // The node may be null or not an element; the tag is then empty and the description falls back
    // to the part id alone.
    xmlNode *n = static_cast<xmlNode *>(e->node);
    const QString tag = n && n->type == XML_ELEMENT_NODE ? QString::fromUtf8(reinterpret_cast<const char *>(n->name))
                                                         : QString();
    QString desc = tag;
    const QString id = idDaParte(n);
    if (!id.isEmpty()) desc = tag.isEmpty() ? id : QStringLiteral("%1 %2").arg(tag, id);
    const QString m = formatarAlerta(*c->formato, caminho(n), QString::number(e->line), tag, desc,
                                     QString::fromUtf8(e->message).trimmed());
    (e->level == XML_ERR_WARNING ? c->alertas : c->erros).append(m);
}

// The lookup and, on a miss, the parse both happen under the lock, so two threads asking for the
// same file parse it once. A missing file gets its own message before libxml2 is called.
xmlSchemaPtr esquema(const QString &path, QString *erro)
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    if (xmlSchemaPtr s = c.esquemas.value(path))
        return s;
    if (!QFileInfo::exists(path)) {
        *erro = QStringLiteral("Arquivo de schema não encontrado: \"%1\". Verifique a pasta dos schemas nas configurações.")
                    .arg(QDir::toNativeSeparators(path));
        return nullptr;
    }
    iniciarXml();
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(QFile::encodeName(path).constData());
    // Parser diagnostics are discarded; any parse failure surfaces only as the single generic
    // message below.
    xmlSchemaSetParserStructuredErrors(pc, [](void *, xmlErrorPtr) {}, nullptr);
    xmlSchemaPtr s = xmlSchemaParse(pc);
    xmlSchemaFreeParserCtxt(pc);
    if (!s) {
        *erro = QStringLiteral("Não foi possível ler o schema \"%1\".").arg(QDir::toNativeSeparators(path));
        return nullptr;
    }
    c.esquemas.insert(path, s);
    return s;
}

} // namespace

QString formatarAlerta(const QString &formato, const QString &tagNivel, const QString &id, const QString &tag,
                       const QString &descricao, const QString &msg)
{
    QString m = formato.isEmpty() ? QString::fromLatin1(kFormatoAlertaPadrao) : formato;
    m.replace(QLatin1String("%TAGNIVEL%"), tagNivel)
        .replace(QLatin1String("%ID%"), id)
        .replace(QLatin1String("%TAG%"), tag)
        .replace(QLatin1String("%DESCRICAO%"), descricao)
        .replace(QLatin1String("%MSG%"), msg);
    return m;
}

ValidadorEsquemas::ValidadorEsquemas(QString pasta, QString formatoAlerta)
    : m_pasta(std::move(pasta)), m_formato(formatoAlerta.isEmpty() ? QString::fromLatin1(kFormatoAlertaPadrao)
                                                                   : std::move(formatoAlerta))
{
}

bool ValidadorEsquemas::disponivel() const
{
    // Only the note schema is checked; other schema files are found missing only when that
    // document type is validated.
    return QFileInfo::exists(QDir(m_pasta).filePath(QStringLiteral("nfe_v4.00.xsd")));
}

QString ValidadorEsquemas::esquemaPara(const QByteArray &xml, QString *erro)
{
    XmlDoc doc = lerXml(xml, erro);
    if (!doc)
        return QString();
    xmlNode *raiz = xmlDocGetRootElement(doc.get());
    const QByteArray nome(reinterpret_cast<const char *>(raiz->name));
    if (nome == "NFe") return QStringLiteral("nfe_v4.00.xsd");
    if (nome == "nfeProc") return QStringLiteral("procNFe_v4.00.xsd");
    if (nome == "enviNFe") return QStringLiteral("enviNFe_v4.00.xsd");
    if (nome == "inutNFe") return QStringLiteral("inutNFe_v4.00.xsd");
    if (nome == "consReciNFe") return QStringLiteral("consReciNFe_v4.00.xsd");
    if (nome == "consSitNFe") return QStringLiteral("consSitNFe_v4.00.xsd");
    if (nome == "consStatServ") return QStringLiteral("consStatServ_v4.00.xsd");
    // Events share the envEvento root, so tpEvento chooses the cancellation (110111) or correction
    // letter (110110) schema, and any other type gets the generic event schema.
    if (nome == "envEvento") {
        const QString tipo = textoElemento(raiz->children, "tpEvento");
        if (tipo == QLatin1String("110111")) return QStringLiteral("envEventoCancNFe_v1.00.xsd");
        if (tipo == QLatin1String("110110")) return QStringLiteral("envCCe_v1.00.xsd");
        return QStringLiteral("envEvento_v1.00.xsd");
    }
    if (erro) *erro = QStringLiteral("Documento \"%1\" sem schema conhecido.").arg(QString::fromUtf8(nome));
    return QString();
}

ResultadoValidacao ValidadorEsquemas::validar(const QByteArray &xml) const
{
    ResultadoValidacao r;
    const QString arquivo = esquemaPara(xml, &r.erro);
    if (arquivo.isEmpty()) {
        r.erroCompleto = r.erro;
        return r;
    }
    return validar(xml, arquivo);
}

ResultadoValidacao ValidadorEsquemas::validar(const QByteArray &xml, const QString &arquivoEsquema) const
{
    ResultadoValidacao r;
    // The document is parsed only once the schema is loaded; either failure leaves ok false with
    // erro and erroCompleto equal.
    xmlSchemaPtr s = esquema(QDir(m_pasta).absoluteFilePath(arquivoEsquema), &r.erro);
    XmlDoc doc = s ? lerXml(xml, &r.erro) : nullptr;
    if (!doc) {
        r.erroCompleto = r.erro;
        return r;
    }
    Coletor col{&m_formato, {}, {}};
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(s);
    xmlSchemaSetValidStructuredErrors(vc, aoErro, &col);
    // xmlSchemaValidateDoc gives 0 when valid, a positive count of errors, or -1 on an internal
    // failure.
    const int res = xmlSchemaValidateDoc(vc, doc.get());
    xmlSchemaFreeValidCtxt(vc);
    r.alertas = col.alertas;
    r.ok = res == 0 && col.erros.isEmpty();
    if (!r.ok) {
        // A nonzero result with no collected error still needs a message, so one is made from the
        // return code.
        if (col.erros.isEmpty())
            col.erros.append(QStringLiteral("Falha interna na validação (código %1).").arg(res));
        r.erro = col.erros.first();
        r.erroCompleto = col.erros.join(QLatin1Char('\n'));
    }
    return r;
}

} // namespace tramel::nfe
