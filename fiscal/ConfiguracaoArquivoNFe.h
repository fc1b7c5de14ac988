#pragma once
// The NF-e settings file: an INI in the executable's folder named like the
// executable with ".ini", read and written in place (every other line
// keeps its bytes). Integer keys that select an option store the option's
// index; booleans are written "1"/"0" and read as "1"/"0" or
// "true"/"false"; the e-mail message is a hex binary stream.
//
// Passwords (certificate, proxy, e-mail) never go into the file: their
// keys stay empty and the values live in the user's secret store. A
// password still found in an old file is read once and moved on the next
// save.

#include "platform/nfe/ComponenteNFe.h"

#include <QString>
#include <QStringList>

namespace tramel::nfe {
class CofreSegredos;
}

namespace tramel::fiscal {

// The option lists of the settings window, by stored index.
QStringList opcoesSslLib();
QStringList opcoesCryptLib();
QStringList opcoesHttpLib();
QStringList opcoesXmlSignLib();
QStringList opcoesSslType();
QStringList opcoesFormaEmissao();
QStringList opcoesModeloDF();
QStringList opcoesVersaoDF();
QStringList ufsDestino();

struct ArquivoNFe {
    // Certificado
    int sslLib = 0, cryptLib = 0, httpLib = 0, xmlSignLib = 0;
    QString caminho, senha, numSerie;
    QString pastaCertificados;          // the certificate store folder
    // Geral
    bool atualizarXml = true, exibirErroSchema = true;
    QString formatoAlerta = QString::fromLatin1(nfe::kFormatoAlertaPadrao);
    int formaEmissao = 0, modeloDF = 0, versaoDF = 0;
    QString idToken, token;
    bool salvar = true, retirarAcentos = true;
    QString pathSalvar, pathSchemas;
    // WebService
    QString uf = QStringLiteral("SP");
    int ambiente = 0;                   // 0 production, 1 homologation
    bool visualizar = false, salvarSoap = false, ajustarAut = false;
    QString aguardar = QStringLiteral("0"), tentativas = QStringLiteral("5"), intervalo = QStringLiteral("0");
    int timeOut = 5000, sslType = 0;
    QString arquivoEnderecos;           // empty: the built-in web-service addresses
    QString certificadosCA = QStringLiteral("/etc/ssl/certs/ca-certificates.crt"); // trusted for the servers
    // Proxy
    QString proxyHost, proxyPorta, proxyUser, proxyPass;
    // Arquivos
    bool arqSalvar = false, pastaMensal = false, addLiteral = false, emissaoPathNFe = false,
         salvarPathEvento = false, separarPorCnpj = false, separarPorModelo = false;
    QString pathNFe, pathCan, pathCCe, pathInu, pathDPEC, pathEvento;
    QString pathPdf, pathXmlAutorizadas; // formerly fixed folders
    // Emitente
    QString cnpj, ie, razaoSocial, fantasia, fone, cep, logradouro, numero, complemento, bairro, codCidade, cidade,
        ufEmitente;
    // Email
    QString emailHost, emailPort, emailUser, emailPass, emailAssunto;
    bool emailSsl = false;
    QStringList emailMensagem;
    // DANFE
    int danfeTipo = 0;
    QString logoMarca;
};

// <executable folder>/<executable name>.ini
QString caminhoArquivoNFe();

// Defaults that depend on the executable's folder (`pastaBase`).
ArquivoNFe arquivoNFePadrao(const QString &pastaBase);

// Reads the file (a missing one gives every default; a value that cannot be
// read as its type gives its default). Passwords come from `cofre`.
ArquivoNFe lerArquivoNFe(const QString &path, const QString &pastaBase, const nfe::CofreSegredos &cofre);
// Writes every key in place; passwords go to `cofre` and their keys are
// written empty. False with *erro when either cannot be written.
bool gravarArquivoNFe(const QString &path, const ArquivoNFe &a, nfe::CofreSegredos &cofre, QString *erro);

// The web-service waits: "Aguardar" and "Intervalo" above 999 are
// milliseconds, other numbers seconds; empty fields keep the current
// values (which are written back).
struct ParametrosWebService {
    int aguardarMs = 0;
    int tentativas = 5;
    int intervaloMs = 0;
    int timeOut = 5000;
};

// Applies the settings to the component and the web-service parameters,
// in the order of the file. A non-numeric wait, attempts or interval stops
// here with its message (false), leaving the rest unapplied; a time-out
// outside 1000..999999 too.
bool aplicarArquivoNFe(ArquivoNFe &a, nfe::ComponenteNFe &componente, ParametrosWebService &ws, QString *erro);

// The secret store entry of a password of this settings file.
QString nomeSegredo(const QString &path, const QString &chave);

} // namespace tramel::fiscal
