#pragma once
// libxml2 behind a small safe surface. Every document the component reads
// goes through lerXml(): a document with a DTD (and so any entity
// declaration, internal or external) is refused before parsing, the parser
// never touches the network, and the process-wide loader of external
// resources refuses everything that is not a local file (schemas include
// their siblings by relative path).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <memory>

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

namespace tramel::nfe {

// Initialises libxml2 once (thread-safe) and installs the local-only loader.
void iniciarXml();

struct LiberaDoc {
    void operator()(xmlDoc *d) const;
};
using XmlDoc = std::unique_ptr<xmlDoc, LiberaDoc>;

// The largest XML document the component takes, from a file or from memory,
// whatever it does with it (load, validate, sign): 10 MB, a multiple of
// the largest signed NF-e, and no more than libxml2 parses without its
// "huge" option (XML_MAX_LOOKUP_LIMIT), which stays off.
inline constexpr qint64 kTamanhoMaximoXml = 10 * 1000 * 1000;

// Parses the bytes; nullptr with *erro (in Portuguese, for the user) on a DTD,
// malformed XML, an empty input or one larger than kTamanhoMaximoXml.
XmlDoc lerXml(const QByteArray &bytes, QString *erro);
// Reads a whole file of at most kTamanhoMaximoXml bytes (the size is checked
// before reading); false with *erro otherwise.
bool lerArquivoLimitado(const QString &path, QByteArray *bytes, QString *erro);
// Reads and parses a file, within the same limit.
XmlDoc lerArquivoXml(const QString &path, QString *erro);

// Serialises a document as UTF-8 with the XML declaration and no added blanks.
QByteArray gravarXml(xmlDoc *doc);

// Escapes &, <, >, " for text and attribute content.
QString escaparXml(QStringView text);

// The first element of the given local name in document order, from `de`.
xmlNode *acharElemento(xmlNode *de, const char *nome);
// The text of the first such element, or empty.
QString textoElemento(xmlNode *de, const char *nome);
QString atributo(xmlNode *no, const char *nome);

// The document indented for reading (through lerXml: the same refusals);
// empty with *erro when it cannot be read.
QString xmlIndentado(const QByteArray &bytes, QString *erro = nullptr);

// Cuts every Signature element out of the text (from "<Signature" to the
// next "</Signature>", inclusive), until none is left.
QByteArray semAssinaturas(QByteArray xml);

// A document as a tree of labels: an element's label is a blank and its
// name, a text, CDATA or comment node's a blank and its text; children in
// document order.
struct NoXml {
    QString rotulo;
    QList<NoXml> filhos;
};
// The tree of a document (nullopt-like: empty label with *erro when it
// cannot be read).
NoXml arvoreXml(const QByteArray &bytes, QString *erro = nullptr);

} // namespace tramel::nfe
