#pragma once
// The NF-e document component the fiscal windows drive: it holds the
// settings in effect, loads the signing certificate and turns notes,
// events and voidings into signed XML validated against the schema
// folder, and saves them. No transport here.

#include "platform/nfe/Certificado.h"
#include "platform/nfe/Esquemas.h"
#include "platform/nfe/Eventos.h"
#include "platform/nfe/NFe.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tramel::nfe {

// Layout versions by the stored index: 0 "2.00", 1 "3.00", 2 "3.10", 3 "4.00".
QString versaoLayout(int indice);

struct ConfiguracaoNFe {
    // Certificate: a PKCS#12 file and its password, or the serial number
    // of one in the store folder (opened with the same password).
    QString arquivoCertificado;
    QString senhaCertificado;
    QString numeroSerie;
    QString pastaCertificados;

    int indiceVersao = 3;
    bool exibirErroSchema = true;
    bool removerAcentos = true;
    QString formatoAlerta = QString::fromLatin1(kFormatoAlertaPadrao);
    int tpAmb = 1;                 // 1 production, 2 homologation
    QString uf = QStringLiteral("SP");

    bool salvar = true;
    QString pastaSalvar;           // files sent and received
    QString pastaSchemas;
    QString pastaNFe;              // authorised notes (pastaSalvar when empty)
    QString pastaEvento;
    QString pastaInutilizacao;
};

struct DocumentoAssinado {
    QByteArray xml;                // with the XML declaration
    QString chave;                 // NF-e: the access key; events: the note's key
    ResultadoValidacao validacao;
};

class ComponenteNFe {
public:
    explicit ComponenteNFe(ConfiguracaoNFe cfg = {});

    const ConfiguracaoNFe &configuracao() const { return m_cfg; }
    // New settings release the loaded certificate.
    void configurar(const ConfiguracaoNFe &cfg);

    // Loads the certificate the settings name; refuses a missing, unreadable
    // or expired one with a clear message.
    bool carregarCertificado(QString *erro);
    const std::optional<Certificado> &certificado() const { return m_certificado; }

    // Builds, signs and validates. False with *erro when the note cannot be
    // written, when a total differs from the sum of its items or the note
    // fails the schemas (doc->validacao then holds the formatted alerts), or
    // when it cannot be signed. Nothing is signed with a certificate that is
    // not the issuer's: every document is refused before signing unless the
    // certificate's CNPJ has the root of the issuer's (or the author's).
    bool gerarNFe(const NotaFiscal &nota, DocumentoAssinado *doc, QString *erro);
    bool gerarCancelamento(const DadosEvento &e, const QString &protocolo, const QString &justificativa,
                           DocumentoAssinado *doc, QString *erro);
    bool gerarCartaCorrecao(const DadosEvento &e, const QString &correcao, DocumentoAssinado *doc, QString *erro);
    bool gerarInutilizacao(const DadosInutilizacao &d, DocumentoAssinado *doc, QString *erro);

    // Validates any supported document against the schema folder.
    ResultadoValidacao validar(const QByteArray &xml) const;
    // Validates a chosen file, read within the limit of every XML the
    // component takes (kTamanhoMaximoXml).
    ResultadoValidacao validarArquivo(const QString &path) const;

    // Writes `nome` into the folder (created when missing); the path in *path.
    static bool salvarArquivo(const QString &pasta, const QString &nome, const QByteArray &xml, QString *path,
                              QString *erro);

private:
    bool assinarEValidar(const QByteArray &xml, const char *elemento, const QString &cnpjEmitente,
                         DocumentoAssinado *doc, QString *erro);

    ConfiguracaoNFe m_cfg;
    std::optional<Certificado> m_certificado;
};

} // namespace tramel::nfe
