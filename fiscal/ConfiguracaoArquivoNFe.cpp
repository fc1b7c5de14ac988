/*
 * Maps the NF-e settings INI to ArquivoNFe and back, and pushes a loaded ArquivoNFe into the NF-e
 * component and the web-service wait parameters. lerArquivoNFe starts from arquivoNFePadrao and
 * overrides each field from its INI key through small typed readers. gravarArquivoNFe first stores
 * the three passwords in the secret store and only then rewrites every key, leaving the password
 * keys empty. Option fields are stored as indexes into the opcoes lists, so those lists and the
 * bounds passed to lerIndice must agree. aplicarArquivoNFe validates the wait fields, may rewrite
 * empty ones in the struct, and calls configurar only when every check passes.
 */
#include "fiscal/ConfiguracaoArquivoNFe.h"

#include "platform/config/IniFile.h"
#include "platform/nfe/Segredos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tramel::fiscal {

using tramel::config::IniFile;

// Each entry's position is the integer stored in the INI. lerArquivoNFe bounds SSLLib by this
// list's length of 6, so adding or reordering entries changes what saved files mean and needs the
// matching bound updated.
QStringList opcoesSslLib()
{
    return {QStringLiteral("libNone"), QStringLiteral("libOpenSSL"), QStringLiteral("libCapicom"),
            QStringLiteral("libCapicomSoapProprio"), QStringLiteral("libWinCrypt"), QStringLiteral("libCustom")};
}
// Four entries, matching the CryptLib bound of 4 in lerArquivoNFe.
QStringList opcoesCryptLib()
{
    return {QStringLiteral("cryNone"), QStringLiteral("cryOpenSSL"), QStringLiteral("cryCapicom"),
            QStringLiteral("cryWinCrypt")};
}
// Five entries, matching the HttpLib bound of 5.
QStringList opcoesHttpLib()
{
    return {QStringLiteral("httpNone"), QStringLiteral("httpWinINet"), QStringLiteral("httpWinHttp"),
            QStringLiteral("httpOpenSSL"), QStringLiteral("httpIndy")};
}
// Five entries, matching the XmlSignLib bound of 5.
QStringList opcoesXmlSignLib()
{
    return {QStringLiteral("xsNone"), QStringLiteral("xsXmlSec"), QStringLiteral("xsMsXml"),
            QStringLiteral("xsMsXmlCapicom"), QStringLiteral("xsLibXml2")};
}
// Eight entries, matching the SSLType bound of 8.
QStringList opcoesSslType()
{
    return {QStringLiteral("LT_all"), QStringLiteral("LT_SSLv2"), QStringLiteral("LT_SSLv3"), QStringLiteral("LT_TLSv1"),
            QStringLiteral("LT_TLSv1_1"), QStringLiteral("LT_TLSv1_2"), QStringLiteral("LT_TLSv1_3"),
            QStringLiteral("LT_SSHv2")};
}
// Nine entries, matching the FormaEmissao bound of 9.
QStringList opcoesFormaEmissao()
{
    return {QStringLiteral("teNormal"), QStringLiteral("teContingencia"), QStringLiteral("teSCAN"),
            QStringLiteral("teDPEC"), QStringLiteral("teFSDA"), QStringLiteral("teSVCAN"), QStringLiteral("teSVCRS"),
            QStringLiteral("teSVCSP"), QStringLiteral("teOffLine")};
}
QStringList opcoesModeloDF() { return {QStringLiteral("moNFe"), QStringLiteral("moNFCe")}; }
// The entry at the stored index also names the schema subfolder: index 0 gives Schemas/ve200 in
// arquivoNFePadrao.
QStringList opcoesVersaoDF()
{
    return {QStringLiteral("ve200"), QStringLiteral("ve300"), QStringLiteral("ve310"), QStringLiteral("ve400")};
}
// Twenty-seven codes, split on single spaces and kept in the literal's order.
QStringList ufsDestino()
{
    return QStringLiteral("AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS RO RR SC SP SE TO")
        .split(QLatin1Char(' '));
}

QString caminhoArquivoNFe()
{
    // The executable's folder plus its name without the last suffix: /opt/app/prog.bin gives
    // /opt/app/prog.ini.
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return exe.absoluteDir().filePath(exe.completeBaseName() + QStringLiteral(".ini"));
}

namespace {

QString pasta(const QString &base, const QString &rel)
{
    // Joins rel onto base and converts to the platform's separators, so on Windows C:\app with
    // Schemas/ve200 gives C:\app\Schemas\ve200.
    return QDir::toNativeSeparators(QDir(base).filePath(rel));
}

// Accepts true or false in any case, and integers where non-zero is true, after trimming. A
// missing key or any other text, such as yes, gives def. Example: " TRUE " reads true, "2" true
// and "0" false.
bool lerBool(const IniFile &ini, const char *s, const char *k, bool def)
{
    const auto v = ini.value(QLatin1String(s), QLatin1String(k));
    if (!v) return def;
    const QString t = v->trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? n != 0 : def;
}

QString lerTexto(const IniFile &ini, const char *s, const char *k, const QString &def = QString())
{
    return ini.readString(QLatin1String(s), QLatin1String(k), def);
}

int lerInt(const IniFile &ini, const char *s, const char *k, int def)
{
    return ini.readInteger(QLatin1String(s), QLatin1String(k), def);
}

// Index keys out of their list read as the default.
int lerIndice(const IniFile &ini, const char *s, const char *k, int def, int tamanho)
{
    const int v = lerInt(ini, s, k, def);
    // Example: SSLLib=7 with tamanho 6, or SSLLib=-1, falls back to def, so an index outside the
    // list is replaced by def and not kept.
    return v >= 0 && v < tamanho ? v : def;
}

void gravar(IniFile &ini, const char *s, const char *k, const QString &v)
{
    ini.writeString(QLatin1String(s), QLatin1String(k), v);
}
void gravar(IniFile &ini, const char *s, const char *k, bool v)
{
    // Booleans are written as 1 or 0, which lerBool reads back through its integer branch.
    gravar(ini, s, k, v ? QStringLiteral("1") : QStringLiteral("0"));
}
void gravar(IniFile &ini, const char *s, const char *k, int v) { gravar(ini, s, k, QString::number(v)); }

// The memo's lines as one stream (CR LF between lines) in hex.
QString linhasParaHex(const QStringList &linhas)
{
    // An empty list gives an empty value, which hexParaLinhas reads back as an empty list.
    if (linhas.isEmpty()) return QString();
    // Every line, including the last, ends with CR LF before UTF-8 encoding and upper-case hex, so
    // {"a","b"} is stored as the hex of a CR LF b CR LF.
    return QString::fromLatin1(linhas.join(QStringLiteral("\r\n")).append(QStringLiteral("\r\n")).toUtf8().toHex().toUpper());
}

QStringList hexParaLinhas(const QString &hex)
{
    const QByteArray h = hex.trimmed().toLatin1();
    // Odd length or any non-hex character makes the value unreadable, and the result is an empty
    // list instead of a partly decoded one.
    if (h.isEmpty() || h.size() % 2) return {};
    for (char c : h)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
    QString texto = QString::fromUtf8(QByteArray::fromHex(h));
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Drops the one trailing newline that linhasParaHex appends, so a list round-trips without
    // gaining an empty last line: a CR LF b CR LF becomes a and b.
    if (texto.endsWith(QLatin1Char('\n'))) texto.chop(1);
    return texto.split(QLatin1Char('\n'));
}

QString segredo(const IniFile &ini, const nfe::CofreSegredos &cofre, const QString &path, const char *s, const char *k)
{
    // An old file may still hold the password in the clear: it is used
    // until the next save moves it.
    const QString noArquivo = lerTexto(ini, s, k);
    if (!noArquivo.isEmpty()) return noArquivo;
    // The store entry name is the file's absolute path, a bar, and Section/Key, for example
    // /opt/app/prog.ini|Proxy/Pass. As a result, two settings files keep separate passwords.
    return cofre.ler(nomeSegredo(path, QStringLiteral("%1/%2").arg(QLatin1String(s), QLatin1String(k))));
}

} // namespace

QString nomeSegredo(const QString &path, const QString &chave)
{
    // A relative path is made absolute against the current directory. A relative path used from
    // different working directories would therefore name different entries.
    return QFileInfo(path).absoluteFilePath() + QLatin1Char('|') + chave;
}

ArquivoNFe arquivoNFePadrao(const QString &base)
{
    // Only the folders depend on base; every other field keeps its in-class default. pathSchemas
    // uses versaoDF's default index 0, giving base/Schemas/ve200.
    ArquivoNFe a;
    a.pathSalvar = pasta(base, QStringLiteral("Logs"));
    a.pathSchemas = pasta(base, QStringLiteral("Schemas/") + opcoesVersaoDF().value(a.versaoDF));
    a.pastaCertificados = pasta(base, QStringLiteral("Certificados"));
#ifdef Q_OS_WIN
    // On Windows the PDF and authorized-XML folders are fixed absolute paths. Elsewhere they sit
    // under base, and the XML one gets a trailing separator.
    a.pathPdf = QStringLiteral("C:\\Sintegra\\Aplicativo\\Schemas\\PDF");
    a.pathXmlAutorizadas = QStringLiteral("C:\\Sintegra\\Aplicativo\\Schemas\\XML\\");
#else
    a.pathPdf = pasta(base, QStringLiteral("Schemas/PDF"));
    a.pathXmlAutorizadas = pasta(base, QStringLiteral("Schemas/XML")) + QLatin1Char('/');
#endif
    return a;
}

ArquivoNFe lerArquivoNFe(const QString &path, const QString &base, const nfe::CofreSegredos &cofre)
{
    const IniFile ini(path);
    // A missing file still yields a usable struct, because each reader falls back to the default
    // passed in. For paths, that default is the value arquivoNFePadrao has just set.
    ArquivoNFe a = arquivoNFePadrao(base);
    // Each bound here is the length of the matching opcoes list.
    a.sslLib = lerIndice(ini, "Certificado", "SSLLib", 0, 6);
    a.cryptLib = lerIndice(ini, "Certificado", "CryptLib", 0, 4);
    a.httpLib = lerIndice(ini, "Certificado", "HttpLib", 0, 5);
    a.xmlSignLib = lerIndice(ini, "Certificado", "XmlSignLib", 0, 5);
    a.caminho = lerTexto(ini, "Certificado", "Caminho");
    a.senha = segredo(ini, cofre, path, "Certificado", "Senha");
    a.numSerie = lerTexto(ini, "Certificado", "NumSerie");
    a.pastaCertificados = lerTexto(ini, "Certificado", "PastaCertificados", a.pastaCertificados);

    a.atualizarXml = lerBool(ini, "Geral", "AtualizarXML", true);
    a.exibirErroSchema = lerBool(ini, "Geral", "ExibirErroSchema", true);
    a.formatoAlerta = lerTexto(ini, "Geral", "FormatoAlerta", a.formatoAlerta);
    a.formaEmissao = lerIndice(ini, "Geral", "FormaEmissao", 0, 9);
    a.modeloDF = lerIndice(ini, "Geral", "ModeloDF", 0, 2);
    a.versaoDF = lerIndice(ini, "Geral", "VersaoDF", 0, 4);
    a.idToken = lerTexto(ini, "Geral", "IdToken");
    a.token = lerTexto(ini, "Geral", "Token");
    a.salvar = lerBool(ini, "Geral", "Salvar", true);
    a.retirarAcentos = lerBool(ini, "Geral", "RetirarAcentos", true);
    a.pathSalvar = lerTexto(ini, "Geral", "PathSalvar", a.pathSalvar);
    // The default is rebuilt after VersaoDF is read. A file with VersaoDF=3 and no PathSchemas
    // therefore gets base/Schemas/ve400 instead of the ve200 default.
    a.pathSchemas = lerTexto(ini, "Geral", "PathSchemas",
                             pasta(base, QStringLiteral("Schemas/") + opcoesVersaoDF().value(a.versaoDF)));

    a.uf = lerTexto(ini, "WebService", "UF", QStringLiteral("SP"));
    a.ambiente = lerIndice(ini, "WebService", "Ambiente", 0, 2);
    a.visualizar = lerBool(ini, "WebService", "Visualizar", false);
    a.salvarSoap = lerBool(ini, "WebService", "SalvarSOAP", false);
    a.ajustarAut = lerBool(ini, "WebService", "AjustarAut", false);
    // Waits, attempts and interval stay as text here. aplicarArquivoNFe parses them and reports
    // any value that is not a number.
    a.aguardar = lerTexto(ini, "WebService", "Aguardar", QStringLiteral("0"));
    a.tentativas = lerTexto(ini, "WebService", "Tentativas", QStringLiteral("5"));
    a.intervalo = lerTexto(ini, "WebService", "Intervalo", QStringLiteral("0"));
    // TimeOut is read without a range check; the 1000..999999 range is enforced only in
    // aplicarArquivoNFe.
    a.timeOut = lerInt(ini, "WebService", "TimeOut", 5000);
    a.sslType = lerIndice(ini, "WebService", "SSLType", 0, 8);
    a.arquivoEnderecos = lerTexto(ini, "WebService", "ArquivoEnderecos");
    a.certificadosCA = lerTexto(ini, "WebService", "CertificadosCA", a.certificadosCA);

    a.proxyHost = lerTexto(ini, "Proxy", "Host");
    a.proxyPorta = lerTexto(ini, "Proxy", "Porta");
    a.proxyUser = lerTexto(ini, "Proxy", "User");
    a.proxyPass = segredo(ini, cofre, path, "Proxy", "Pass");

    a.arqSalvar = lerBool(ini, "Arquivos", "Salvar", false);
    a.pastaMensal = lerBool(ini, "Arquivos", "PastaMensal", false);
    a.addLiteral = lerBool(ini, "Arquivos", "AddLiteral", false);
    a.emissaoPathNFe = lerBool(ini, "Arquivos", "EmissaoPathNFe", false);
    a.salvarPathEvento = lerBool(ini, "Arquivos", "SalvarPathEvento", false);
    a.separarPorCnpj = lerBool(ini, "Arquivos", "SepararPorCNPJ", false);
    a.separarPorModelo = lerBool(ini, "Arquivos", "SepararPorModelo", false);
    a.pathNFe = lerTexto(ini, "Arquivos", "PathNFe");
    a.pathCan = lerTexto(ini, "Arquivos", "PathCan");
    a.pathCCe = lerTexto(ini, "Arquivos", "PathCCe");
    a.pathInu = lerTexto(ini, "Arquivos", "PathInu");
    a.pathDPEC = lerTexto(ini, "Arquivos", "PathDPEC");
    a.pathEvento = lerTexto(ini, "Arquivos", "PathEvento");
    a.pathPdf = lerTexto(ini, "Arquivos", "PathPDF", a.pathPdf);
    a.pathXmlAutorizadas = lerTexto(ini, "Arquivos", "PathXMLAutorizadas", a.pathXmlAutorizadas);

    a.cnpj = lerTexto(ini, "Emitente", "CNPJ");
    a.ie = lerTexto(ini, "Emitente", "IE");
    a.razaoSocial = lerTexto(ini, "Emitente", "RazaoSocial");
    a.fantasia = lerTexto(ini, "Emitente", "Fantasia");
    a.fone = lerTexto(ini, "Emitente", "Fone");
    a.cep = lerTexto(ini, "Emitente", "CEP");
    a.logradouro = lerTexto(ini, "Emitente", "Logradouro");
    a.numero = lerTexto(ini, "Emitente", "Numero");
    a.complemento = lerTexto(ini, "Emitente", "Complemento");
    a.bairro = lerTexto(ini, "Emitente", "Bairro");
    a.codCidade = lerTexto(ini, "Emitente", "CodCidade");
    a.cidade = lerTexto(ini, "Emitente", "Cidade");
    a.ufEmitente = lerTexto(ini, "Emitente", "UF");

    a.emailHost = lerTexto(ini, "Email", "Host");
    a.emailPort = lerTexto(ini, "Email", "Port");
    a.emailUser = lerTexto(ini, "Email", "User");
    a.emailPass = segredo(ini, cofre, path, "Email", "Pass");
    a.emailAssunto = lerTexto(ini, "Email", "Assunto");
    a.emailSsl = lerBool(ini, "Email", "SSL", false);
    // A malformed hex value gives an empty message rather than an error.
    a.emailMensagem = hexParaLinhas(lerTexto(ini, "Email", "Mensagem"));

    a.danfeTipo = lerIndice(ini, "DANFE", "Tipo", 0, 2);
    a.logoMarca = lerTexto(ini, "DANFE", "LogoMarca");
    return a;
}

bool gravarArquivoNFe(const QString &path, const ArquivoNFe &a, nfe::CofreSegredos &cofre, QString *erro)
{
    // The secrets first: a file is never left pointing at a password that
    // was not stored.
    const struct {
        const char *chave;
        const QString *valor;
    } segredos[] = {{"Certificado/Senha", &a.senha}, {"Proxy/Pass", &a.proxyPass}, {"Email/Pass", &a.emailPass}};
    // A failed store returns before the INI is opened, so the file is not rewritten. Empty
    // passwords are passed to the store as well.
    for (const auto &s : segredos)
        if (!cofre.gravar(nomeSegredo(path, QLatin1String(s.chave)), *s.valor, erro))
            return false;

    IniFile ini(path);
    gravar(ini, "Certificado", "SSLLib", a.sslLib);
    gravar(ini, "Certificado", "CryptLib", a.cryptLib);
    gravar(ini, "Certificado", "HttpLib", a.httpLib);
    gravar(ini, "Certificado", "XmlSignLib", a.xmlSignLib);
    gravar(ini, "Certificado", "Caminho", a.caminho);
    // The key is written empty so that segredo falls through to the store on the next read; this
    // is how a plain-text password from an old file moves out.
    gravar(ini, "Certificado", "Senha", QString());
    gravar(ini, "Certificado", "NumSerie", a.numSerie);
    gravar(ini, "Certificado", "PastaCertificados", a.pastaCertificados);

    gravar(ini, "Geral", "AtualizarXML", a.atualizarXml);
    gravar(ini, "Geral", "ExibirErroSchema", a.exibirErroSchema);
    gravar(ini, "Geral", "FormatoAlerta", a.formatoAlerta);
    gravar(ini, "Geral", "FormaEmissao", a.formaEmissao);
    gravar(ini, "Geral", "ModeloDF", a.modeloDF);
    gravar(ini, "Geral", "VersaoDF", a.versaoDF);
    gravar(ini, "Geral", "IdToken", a.idToken);
    gravar(ini, "Geral", "Token", a.token);
    gravar(ini, "Geral", "Salvar", a.salvar);
    gravar(ini, "Geral", "RetirarAcentos", a.retirarAcentos);
    gravar(ini, "Geral", "PathSalvar", a.pathSalvar);
    gravar(ini, "Geral", "PathSchemas", a.pathSchemas);

    gravar(ini, "WebService", "UF", a.uf);
    gravar(ini, "WebService", "Ambiente", a.ambiente);
    gravar(ini, "WebService", "Visualizar", a.visualizar);
    gravar(ini, "WebService", "SalvarSOAP", a.salvarSoap);
    gravar(ini, "WebService", "AjustarAut", a.ajustarAut);
    gravar(ini, "WebService", "Aguardar", a.aguardar);
    gravar(ini, "WebService", "Tentativas", a.tentativas);
    gravar(ini, "WebService", "Intervalo", a.intervalo);
    gravar(ini, "WebService", "TimeOut", a.timeOut);
    gravar(ini, "WebService", "SSLType", a.sslType);
    gravar(ini, "WebService", "ArquivoEnderecos", a.arquivoEnderecos);
    gravar(ini, "WebService", "CertificadosCA", a.certificadosCA);

    gravar(ini, "Proxy", "Host", a.proxyHost);
    gravar(ini, "Proxy", "Porta", a.proxyPorta);
    gravar(ini, "Proxy", "User", a.proxyUser);
    gravar(ini, "Proxy", "Pass", QString());

    gravar(ini, "Arquivos", "Salvar", a.arqSalvar);
    gravar(ini, "Arquivos", "PastaMensal", a.pastaMensal);
    gravar(ini, "Arquivos", "AddLiteral", a.addLiteral);
    gravar(ini, "Arquivos", "EmissaoPathNFe", a.emissaoPathNFe);
    gravar(ini, "Arquivos", "SalvarPathEvento", a.salvarPathEvento);
    gravar(ini, "Arquivos", "SepararPorCNPJ", a.separarPorCnpj);
    gravar(ini, "Arquivos", "SepararPorModelo", a.separarPorModelo);
    gravar(ini, "Arquivos", "PathNFe", a.pathNFe);
    gravar(ini, "Arquivos", "PathCan", a.pathCan);
    gravar(ini, "Arquivos", "PathCCe", a.pathCCe);
    gravar(ini, "Arquivos", "PathInu", a.pathInu);
    gravar(ini, "Arquivos", "PathDPEC", a.pathDPEC);
    gravar(ini, "Arquivos", "PathEvento", a.pathEvento);
    gravar(ini, "Arquivos", "PathPDF", a.pathPdf);
    gravar(ini, "Arquivos", "PathXMLAutorizadas", a.pathXmlAutorizadas);

    gravar(ini, "Emitente", "CNPJ", a.cnpj);
    gravar(ini, "Emitente", "IE", a.ie);
    gravar(ini, "Emitente", "RazaoSocial", a.razaoSocial);
    gravar(ini, "Emitente", "Fantasia", a.fantasia);
    gravar(ini, "Emitente", "Fone", a.fone);
    gravar(ini, "Emitente", "CEP", a.cep);
    gravar(ini, "Emitente", "Logradouro", a.logradouro);
    gravar(ini, "Emitente", "Numero", a.numero);
    gravar(ini, "Emitente", "Complemento", a.complemento);
    gravar(ini, "Emitente", "Bairro", a.bairro);
    gravar(ini, "Emitente", "CodCidade", a.codCidade);
    gravar(ini, "Emitente", "Cidade", a.cidade);
    gravar(ini, "Emitente", "UF", a.ufEmitente);

    gravar(ini, "Email", "Host", a.emailHost);
    gravar(ini, "Email", "Port", a.emailPort);
    gravar(ini, "Email", "User", a.emailUser);
    gravar(ini, "Email", "Pass", QString());
    gravar(ini, "Email", "Assunto", a.emailAssunto);
    gravar(ini, "Email", "SSL", a.emailSsl);
    // The message is kept as one hex value so its line breaks survive the one-line-per-key INI
    // format.
    gravar(ini, "Email", "Mensagem", linhasParaHex(a.emailMensagem));

    gravar(ini, "DANFE", "Tipo", a.danfeTipo);
    gravar(ini, "DANFE", "LogoMarca", a.logoMarca);
    // Nothing reaches the disk before save. If save fails, the secrets stored above stay stored.
    return ini.save(erro);
}

namespace {

bool inteiro(const QString &campo, const QString &texto, int *out, QString *erro)
{
    bool ok = false;
    // Trimmed integer parse; on failure the message quotes the text and names the field.
    const int v = texto.trimmed().toInt(&ok);
    if (!ok) {
        if (erro) *erro = QStringLiteral("'%1' não é um valor inteiro válido (%2).").arg(texto, campo);
        return false;
    }
    *out = v;
    return true;
}

} // namespace

bool aplicarArquivoNFe(ArquivoNFe &a, nfe::ComponenteNFe &componente, ParametrosWebService &ws, QString *erro)
{
    // Works on a copy of the component's current configuration, so fields not set below keep their
    // values. The copy goes back to the component only through configurar at the end.
    nfe::ConfiguracaoNFe c = componente.configuracao();
    // 1-3: certificate (the loaded one is released), libraries, general.
    c.arquivoCertificado = a.caminho;
    c.senhaCertificado = a.senha;
    c.numeroSerie = a.numSerie;
    c.pastaCertificados = a.pastaCertificados;
    c.exibirErroSchema = a.exibirErroSchema;
    c.removerAcentos = a.retirarAcentos;
    c.formatoAlerta = a.formatoAlerta;
    c.indiceVersao = a.versaoDF;
    c.salvar = a.salvar;
    // 4: web services.
    c.uf = a.uf;
    // Index 1 of ambiente becomes tpAmb 2, and any other index becomes tpAmb 1.
    c.tpAmb = a.ambiente == 1 ? 2 : 1;
    // Empty text is replaced by the current value in ms, which writes it back into a. Otherwise
    // numbers above 999 are ms and the rest are seconds: "3" gives 3000 ms, "1500" gives 1500 ms
    // and "999" gives 999000 ms.
    auto espera = [&](const QString &campo, QString &texto, int &ms) {
        if (texto.trimmed().isEmpty()) {
            texto = QString::number(ms);
            return true;
        }
        int v = 0;
        if (!inteiro(campo, texto, &v, erro)) return false;
        ms = v > 999 ? v : v * 1000;
        return true;
    };
    if (!espera(QStringLiteral("Aguardar"), a.aguardar, ws.aguardarMs))
        return false;
    // Attempts have no unit. An empty field writes the current count back into a; otherwise the
    // text must parse as an integer and is used as it is.
    if (a.tentativas.trimmed().isEmpty())
        a.tentativas = QString::number(ws.tentativas);
    else if (!inteiro(QStringLiteral("Tentativas"), a.tentativas, &ws.tentativas, erro))
        return false;
    // A failure here returns before configurar, but ws.aguardarMs and ws.tentativas, already
    // assigned above, keep their new values.
    if (!espera(QStringLiteral("Intervalo"), a.intervalo, ws.intervaloMs))
        return false;
    // Checked after the waits, so a bad time-out is reported only when all three wait fields
    // parsed.
    if (a.timeOut < 1000 || a.timeOut > 999999) {
        if (erro) *erro = QStringLiteral("TimeOut deve ficar entre 1000 e 999999.");
        return false;
    }
    ws.timeOut = a.timeOut;
    // 5: files. The schema folder and the folders given to the component.
    c.pastaSalvar = a.pathSalvar;
    c.pastaSchemas = a.pathSchemas;
    c.pastaNFe = a.pathNFe;
    c.pastaInutilizacao = a.pathInu;
    c.pastaEvento = a.pathEvento;
    // The only point where the component changes; every early return above leaves it as it was.
    componente.configurar(c);
    return true;
}

} // namespace tramel::fiscal
