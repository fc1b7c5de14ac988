/*
 * Signs XML with enveloped XML-DSig and checks such signatures. assinarXml canonicalizes each
 * element of the given name, digests it with SHA-1 and builds a Signature as its next sibling. It
 * then canonicalizes the SignedInfo in place, signs it with RSA-SHA1 through OpenSSL and embeds
 * the certificate. verificarAssinatura registers every Id attribute as an XML ID and has xmlsec
 * verify each Signature with the key from the certificate it carries.
 */
#include "platform/nfe/Assinatura.h"

#include "platform/nfe/Certificado.h"
#include "platform/nfe/Xml.h"

#include <QList>
#include <functional>
#include <libxml/c14n.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <xmlsec/crypto.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

namespace tramel::nfe {

namespace {

const char *const kDsig = "http://www.w3.org/2000/09/xmldsig#";

// True when alvo is n itself or one of its ancestors.
bool dentroDe(xmlNode *n, xmlNode *alvo)
{
    for (; n; n = n->parent)
        if (n == alvo) return true;
    return false;
}

// Used as the node filter of xmlC14NExecute, so only alvo's subtree is written, with the
// namespaces in scope rendered on its top element.
int visivel(void *alvo, xmlNodePtr node, xmlNodePtr parent)
{
    // Namespace nodes come with their element in `parent`; attributes and
    // everything else find it by walking up.
    xmlNode *n = node->type == XML_NAMESPACE_DECL ? parent : node;
    return dentroDe(n, static_cast<xmlNode *>(alvo)) ? 1 : 0;
}

// Inclusive C14N 1.0 without comments; the buffer is closed on both paths, and false means the
// canonicalization failed.
bool c14n(xmlDoc *doc, xmlNode *alvo, QByteArray *out)
{
    xmlOutputBufferPtr buf = xmlAllocOutputBuffer(nullptr);
    if (!buf)
        return false;
    const int r = xmlC14NExecute(doc, visivel, alvo, XML_C14N_1_0, nullptr, 0, buf);
    if (r < 0) {
        xmlOutputBufferClose(buf);
        return false;
    }
    const xmlChar *c = xmlOutputBufferGetContent(buf);
    const size_t n = xmlOutputBufferGetSize(buf);
    *out = QByteArray(reinterpret_cast<const char *>(c), qsizetype(n));
    xmlOutputBufferClose(buf);
    return true;
}

xmlNode *filho(xmlNode *pai, xmlNs *ns, const char *nome, const char *algoritmo = nullptr)
{
    xmlNode *n = xmlNewChild(pai, ns, BAD_CAST nome, nullptr);
    if (algoritmo) xmlNewProp(n, BAD_CAST "Algorithm", BAD_CAST algoritmo);
    return n;
}

// Depth-first over de and its siblings; a matching element is not searched inside, so one nested
// in another of the same name is not collected.
void coletar(xmlNode *de, const char *nome, QList<xmlNode *> *out)
{
    for (xmlNode *n = de; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (xmlStrEqual(n->name, BAD_CAST nome)) out->append(n);
        else coletar(n->children, nome, out);
    }
}

// Runs once per process even when called from several threads; only verificarAssinatura calls it.
void iniciarXmlSec()
{
    static std::once_flag once;
    std::call_once(once, [] {
        iniciarXml();
        xmlSecInit();
        xmlSecCryptoAppInit(nullptr);
        xmlSecCryptoInit();
    });
}

} // namespace

// Failure gives an empty array with the reason in *erro when erro is given.
QByteArray assinarXml(const QByteArray &xml, const char *elemento, const Certificado &cert, QString *erro)
{
    auto falha = [&](const QString &m) {
        if (erro) *erro = m;
        return QByteArray();
    };
    XmlDoc doc = lerXml(xml, erro);
    if (!doc)
        return QByteArray();
    QList<xmlNode *> alvos;
    coletar(xmlDocGetRootElement(doc.get()), elemento, &alvos);
    if (alvos.isEmpty())
        return falha(QStringLiteral("Elemento %1 não encontrado para assinar.").arg(QLatin1String(elemento)));
    const QByteArray certB64 = cert.certificadoBase64();

    for (xmlNode *alvo : alvos) {
        // The Reference points to the element by its Id: Id NFe1 gives URI #NFe1.
        const QString id = atributo(alvo, "Id");
        if (id.isEmpty())
            return falha(QStringLiteral("O elemento %1 não tem o atributo Id.").arg(QLatin1String(elemento)));
        QByteArray canon;
        if (!c14n(doc.get(), alvo, &canon))
            return falha(QStringLiteral("Falha ao canonizar o elemento %1.").arg(QLatin1String(elemento)));
        // The 20-byte SHA-1 digest of the canonical element is stored as Base64 in DigestValue.
        unsigned char dig[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const unsigned char *>(canon.constData()), size_t(canon.size()), dig);
        const QByteArray digest = QByteArray(reinterpret_cast<const char *>(dig), SHA_DIGEST_LENGTH).toBase64();

        // The prefix-less namespace declared on Signature puts it and every child made with ns in
        // the XML-DSig namespace without a prefix.
        xmlNode *sig = xmlNewDocNode(doc.get(), nullptr, BAD_CAST "Signature", nullptr);
        xmlNs *ns = xmlNewNs(sig, BAD_CAST kDsig, nullptr);
        xmlSetNs(sig, ns);
        xmlAddNextSibling(alvo, sig);
        xmlNode *si = filho(sig, ns, "SignedInfo");
        filho(si, ns, "CanonicalizationMethod", "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
        filho(si, ns, "SignatureMethod", "http://www.w3.org/2000/09/xmldsig#rsa-sha1");
        xmlNode *ref = filho(si, ns, "Reference");
        xmlNewProp(ref, BAD_CAST "URI", BAD_CAST ("#" + id.toUtf8()).constData());
        xmlNode *trs = filho(ref, ns, "Transforms");
        filho(trs, ns, "Transform", "http://www.w3.org/2000/09/xmldsig#enveloped-signature");
        filho(trs, ns, "Transform", "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
        filho(ref, ns, "DigestMethod", "http://www.w3.org/2000/09/xmldsig#sha1");
        xmlNewTextChild(ref, ns, BAD_CAST "DigestValue", BAD_CAST digest.constData());

        // SignedInfo is canonicalized after it is in the document, so the inherited namespace
        // declaration appears in its canonical form as a verifier will compute it.
        QByteArray canonSi;
        if (!c14n(doc.get(), si, &canonSi))
            return falha(QStringLiteral("Falha ao canonizar SignedInfo."));
        // EVP_DigestSign is called twice: with no buffer it gives the largest length in tam, then
        // it writes the signature and sets tam to the real length, which the resize below applies.
        EVP_MD_CTX *md = EVP_MD_CTX_new();
        size_t tam = 0;
        bool ok = EVP_DigestSignInit(md, nullptr, EVP_sha1(), nullptr, cert.chave()) == 1
                  && EVP_DigestSign(md, nullptr, &tam, reinterpret_cast<const unsigned char *>(canonSi.constData()),
                                    size_t(canonSi.size())) == 1;
        QByteArray valor(qsizetype(tam), '\0');
        ok = ok && EVP_DigestSign(md, reinterpret_cast<unsigned char *>(valor.data()), &tam,
                                  reinterpret_cast<const unsigned char *>(canonSi.constData()),
                                  size_t(canonSi.size())) == 1;
        EVP_MD_CTX_free(md);
        if (!ok)
            return falha(QStringLiteral("Falha ao assinar com a chave do certificado (a chave deve ser RSA)."));
        valor.resize(qsizetype(tam));
        xmlNewTextChild(sig, ns, BAD_CAST "SignatureValue", BAD_CAST valor.toBase64().constData());
        xmlNode *ki = filho(sig, ns, "KeyInfo");
        xmlNode *xd = filho(ki, ns, "X509Data");
        xmlNewTextChild(xd, ns, BAD_CAST "X509Certificate", BAD_CAST certB64.constData());
    }
    // Serialized once, after every element has its Signature.
    return gravarXml(doc.get());
}

bool verificarAssinatura(const QByteArray &xml, QString *erro)
{
    iniciarXmlSec();
    auto falha = [&](const QString &m) {
        if (erro) *erro = m;
        return false;
    };
    XmlDoc doc = lerXml(xml, erro);
    if (!doc)
        return false;
    QList<xmlNode *> assinaturas;
    coletar(xmlDocGetRootElement(doc.get()), "Signature", &assinaturas);
    if (assinaturas.isEmpty())
        return falha(QStringLiteral("Documento sem assinatura."));
    // Every Id attribute is made an XML ID so the references resolve.
    QList<xmlNode *> todos;
    // Only the first element with a given Id value is registered; the references in the signatures
    // resolve through these IDs.
    std::function<void(xmlNode *)> marcar = [&](xmlNode *n) {
        for (; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            if (xmlAttr *a = xmlHasProp(n, BAD_CAST "Id")) {
                xmlChar *v = xmlNodeListGetString(doc.get(), a->children, 1);
                if (v && !xmlGetID(doc.get(), v)) xmlAddID(nullptr, doc.get(), v, a);
                xmlFree(v);
            }
            marcar(n->children);
        }
    };
    marcar(xmlDocGetRootElement(doc.get()));

    for (xmlNode *sig : assinaturas) {
        // A Signature must be in the XML-DSig namespace; a same-named element in another namespace
        // fails the whole check.
        if (!sig->ns || !xmlStrEqual(sig->ns->href, BAD_CAST kDsig))
            return falha(QStringLiteral("Elemento Signature fora do namespace XML-DSig."));
        // The key comes from the certificate carried inside this Signature.
        const QByteArray b64 = textoElemento(sig->children, "X509Certificate").toLatin1();
        const QByteArray der = QByteArray::fromBase64(b64);
        if (der.isEmpty())
            return falha(QStringLiteral("Assinatura sem o certificado X509."));
        xmlSecKeyPtr chave = xmlSecCryptoAppKeyLoadMemory(reinterpret_cast<const xmlSecByte *>(der.constData()),
                                                          static_cast<xmlSecSize>(der.size()), xmlSecKeyDataFormatCertDer,
                                                          nullptr, nullptr, nullptr);
        if (!chave)
            return falha(QStringLiteral("Certificado da assinatura ilegível."));
        xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
        // The key belongs to ctx from here and is freed by xmlSecDSigCtxDestroy.
        ctx->signKey = chave;
        const int r = xmlSecDSigCtxVerify(ctx, sig);
        // Verify returning 0 only means processing ran; the status says whether digest and
        // signature matched. The first failing signature ends the check.
        const bool ok = r == 0 && ctx->status == xmlSecDSigStatusSucceeded;
        xmlSecDSigCtxDestroy(ctx);
        if (!ok)
            return falha(QStringLiteral("Assinatura digital inválida: o documento foi alterado depois de assinado."));
    }
    return true;
}

} // namespace tramel::nfe
