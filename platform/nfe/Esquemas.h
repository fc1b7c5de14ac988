#pragma once
// Validation against the official schema package, read from the
// configured schema folder. Schemas are parsed once per file and kept for
// the life of the process.
//
// Messages follow the configured alert format, whose placeholders are
// %TAGNIVEL% (the element's path from the root), %ID% (its line, or its
// field id in the layout for the component's own checks),
// %TAG% (its name), %DESCRICAO% (its name and the Id of the document
// part it belongs to) and %MSG% (the schema error).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tramel::nfe {

inline const char *const kFormatoAlertaPadrao = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";

// One message in an alert format. Schema errors give %ID% the line of the
// element; the component's own checks give it the field id of the layout
// ("W15"). An empty format takes kFormatoAlertaPadrao.
QString formatarAlerta(const QString &formato, const QString &tagNivel, const QString &id, const QString &tag,
                       const QString &descricao, const QString &msg);

struct ResultadoValidacao {
    bool ok = false;
    QString erro;          // the first error, formatted
    QString erroCompleto;  // every error, one per line
    QStringList alertas;   // warnings, formatted
};

class ValidadorEsquemas {
public:
    explicit ValidadorEsquemas(QString pasta, QString formatoAlerta = QString::fromLatin1(kFormatoAlertaPadrao));

    const QString &pasta() const { return m_pasta; }

    // True when the folder holds the NF-e 4.00 schemas.
    bool disponivel() const;

    // Validates against the schema that fits the root element: NFe,
    // nfeProc, enviNFe, envEvento (cancellation, correction letter or
    // generic event), inutNFe and the queries consReciNFe, consSitNFe and
    // consStatServ.
    ResultadoValidacao validar(const QByteArray &xml) const;
    // Validates against one schema file of the folder.
    ResultadoValidacao validar(const QByteArray &xml, const QString &arquivoEsquema) const;

    // The schema file used for a document, or empty with *erro.
    static QString esquemaPara(const QByteArray &xml, QString *erro);

private:
    QString m_pasta;
    QString m_formato;
};

} // namespace tramel::nfe
