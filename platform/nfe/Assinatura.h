#pragma once
// The enveloped XML signature the NF-e standard asks for: inclusive C14N
// (2001-03-15), RSA-SHA1, SHA-1 digest, the reference by the signed
// element's Id, and the signer's certificate in X509Certificate. The
// Signature element goes right after the signed element, inside its
// parent, with no blanks or line breaks.

#include <QByteArray>
#include <QString>

namespace tramel::nfe {

class Certificado;

// Signs every element with this local name (infNFe, infEvento, infInut)
// in the document; the result is the serialised document with the XML
// declaration. Empty with *erro when the XML cannot be read, has no such
// element or the element has no Id.
QByteArray assinarXml(const QByteArray &xml, const char *elemento, const Certificado &cert, QString *erro);

// Verifies every Signature of the document (at least one) with the
// certificate it carries: the reference digest and the signature value.
// It does not judge the certificate's chain of trust.
bool verificarAssinatura(const QByteArray &xml, QString *erro);

} // namespace tramel::nfe
