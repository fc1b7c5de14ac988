/*
 * Produces signed NF-e documents: it builds the XML of a note, a cancellation, a correction letter
 * or an inutilização, signs it with the configured certificate, validates it against the schemas,
 * and saves files. The certificate is loaded on the first signing and cached in m_certificado
 * until configurar clears it. Every generator fills a DocumentoAssinado and goes through
 * assinarEValidar, which checks that the certificate belongs to the issuer before signing.
 */
#include "platform/nfe/ComponenteNFe.h"

#include "platform/core/Format.h"
#include "platform/nfe/Assinatura.h"
#include "platform/nfe/NFeXml.h"
#include "platform/nfe/Xml.h"

#include <QDir>
#include <QSaveFile>

namespace tramel::nfe {

QString versaoLayout(int indice)
{
    // Maps the configuration's layout index to the version string written into the XML. Indices
    // outside 0 to 3 give "?".
    switch (indice) {
    case 0: return QStringLiteral("2.00");
    case 1: return QStringLiteral("3.00");
    case 2: return QStringLiteral("3.10");
    case 3: return QStringLiteral("4.00");
    default: return QStringLiteral("?");
    }
}

ComponenteNFe::ComponenteNFe(ConfiguracaoNFe cfg) : m_cfg(std::move(cfg)) {}

void ComponenteNFe::configurar(const ConfiguracaoNFe &cfg)
{
    // The cached certificate is dropped because the new configuration may name another file,
    // serial or password. It is loaded again on the next signing.
    m_certificado.reset();
    m_cfg = cfg;
}

bool ComponenteNFe::carregarCertificado(QString *erro)
{
    m_certificado.reset();
    std::optional<Certificado> c;
    // An explicit file takes precedence over a serial number. In the folder, only the configured
    // password is tried, plus the empty one that the folder walk always adds.
    if (!m_cfg.arquivoCertificado.trimmed().isEmpty()) {
        c = Certificado::deArquivo(m_cfg.arquivoCertificado, m_cfg.senhaCertificado, erro);
    } else if (!m_cfg.numeroSerie.trimmed().isEmpty()) {
        c = certificadoPorSerie(m_cfg.pastaCertificados, {m_cfg.senhaCertificado}, m_cfg.numeroSerie, erro);
    } else {
        if (erro) *erro = QStringLiteral("Nenhum certificado digital configurado.");
        return false;
    }
    if (!c)
        return false;
    // An expired or not-yet-valid certificate is never cached, so each signing tries the load
    // again.
    if (c->vencido()) {
        if (erro)
            *erro = QStringLiteral("Certificado digital vencido em %1.")
                        .arg(c->validoAte().date().toString(QStringLiteral("dd/MM/yyyy")));
        return false;
    }
    m_certificado = c;
    return true;
}

bool ComponenteNFe::assinarEValidar(const QByteArray &xml, const char *elemento, const QString &cnpjEmitente,
                                    DocumentoAssinado *doc, QString *erro)
{
    if (!m_certificado && !carregarCertificado(erro))
        return false;
    // The issuer check runs before every signing, not only at load time, because each document may
    // carry a different CNPJ.
    if (!certificadoDoEmitente(*m_certificado, cnpjEmitente, erro))
        return false;
    const QByteArray assinado = assinarXml(xml, elemento, *m_certificado, erro);
    if (assinado.isEmpty())
        return false;
    doc->xml = assinado;
    // The signed XML stays in doc even when validation fails, so the caller can see what was
    // rejected.
    doc->validacao = validar(assinado);
    if (!doc->validacao.ok) {
        if (erro) *erro = doc->validacao.erro;
        return false;
    }
    return true;
}

bool ComponenteNFe::gerarNFe(const NotaFiscal &nota, DocumentoAssinado *doc, QString *erro)
{
    OpcoesXml op;
    op.versao = versaoLayout(m_cfg.indiceVersao);
    op.removerAcentos = m_cfg.removerAcentos;
    const NFeGerada g = gerarXmlNFe(nota, op, erro);
    if (g.xml.isEmpty())
        return false;
    // The key is stored before the totals check, so a refused note still reports its key.
    doc->chave = g.chave;
    // The authority rejects totals that differ from the items: refused here,
    // before signing, as validation alerts.
    const QList<DivergenciaTotal> divergencias = conferirTotais(nota);
    if (!divergencias.isEmpty()) {
        // validacao is reset so that nothing from an earlier use of doc remains. The first alert
        // becomes erro, and all alerts joined by newlines become erroCompleto.
        doc->validacao = {};
        QStringList alertas;
        for (const DivergenciaTotal &d : divergencias) {
            const QString msg =
                d.estouro ? QStringLiteral("A soma dos itens do total %1 (%2) excede o limite de valor").arg(d.campo, d.descricao)
                          : QStringLiteral("O total %1 (%2) da nota é %3, mas a soma dos itens é %4")
                                .arg(d.campo, d.descricao, formatFloat(QStringLiteral("R$ ###,##0.00"), d.total),
                                     formatFloat(QStringLiteral("R$ ###,##0.00"), d.somaItens));
            // Each alert uses the configured format, with the field's ICMSTot path and an
            // identifier made of the field name, "NFe" and the note key.
            alertas.append(formatarAlerta(m_cfg.formatoAlerta, QStringLiteral("NFe/infNFe/total/ICMSTot/") + d.campo,
                                          d.id, d.campo, d.campo + QStringLiteral(" NFe") + g.chave, msg));
        }
        doc->validacao.erro = alertas.first();
        doc->validacao.erroCompleto = alertas.join(QLatin1Char('\n'));
        if (erro) *erro = doc->validacao.erro;
        return false;
    }
    return assinarEValidar(g.xml, "infNFe", nota.emitente.cnpj, doc, erro);
}

bool ComponenteNFe::gerarCancelamento(const DadosEvento &e, const QString &protocolo, const QString &justificativa,
                                      DocumentoAssinado *doc, QString *erro)
{
    const QByteArray xml = gerarEventoCancelamento(e, protocolo, justificativa, erro);
    // The key is set even when generation fails. gerarInutilizacao does not touch doc->chave.
    doc->chave = e.chave;
    return !xml.isEmpty() && assinarEValidar(xml, "infEvento", e.cnpj, doc, erro);
}

bool ComponenteNFe::gerarCartaCorrecao(const DadosEvento &e, const QString &correcao, DocumentoAssinado *doc,
                                       QString *erro)
{
    const QByteArray xml = tramel::nfe::gerarCartaCorrecao(e, correcao, erro);
    doc->chave = e.chave;
    return !xml.isEmpty() && assinarEValidar(xml, "infEvento", e.cnpj, doc, erro);
}

bool ComponenteNFe::gerarInutilizacao(const DadosInutilizacao &d, DocumentoAssinado *doc, QString *erro)
{
    const QByteArray xml = tramel::nfe::gerarInutilizacao(d, erro);
    return !xml.isEmpty() && assinarEValidar(xml, "infInut", d.cnpj, doc, erro);
}

ResultadoValidacao ComponenteNFe::validar(const QByteArray &xml) const
{
    // A new validator is built on each call from the schema folder and the alert format.
    return ValidadorEsquemas(m_cfg.pastaSchemas, m_cfg.formatoAlerta).validar(xml);
}

ResultadoValidacao ComponenteNFe::validarArquivo(const QString &path) const
{
    QByteArray xml;
    ResultadoValidacao r;
    // A read failure puts the same text in both messages and skips validation.
    if (!lerArquivoLimitado(path, &xml, &r.erro)) {
        r.erroCompleto = r.erro;
        return r;
    }
    return validar(xml);
}

bool ComponenteNFe::salvarArquivo(const QString &pasta, const QString &nome, const QByteArray &xml, QString *path,
                                  QString *erro)
{
    // Names with a slash, a backslash or a leading dot (".." included) are refused, so the file
    // always lands directly inside pasta.
    if (nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\')) || nome.startsWith(QLatin1Char('.'))) {
        if (erro) *erro = QStringLiteral("Nome de arquivo inválido: \"%1\".").arg(nome);
        return false;
    }
    // mkpath also succeeds when the folder already exists, and creates any missing parents.
    if (!QDir().mkpath(pasta)) {
        if (erro) *erro = QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(QDir::toNativeSeparators(pasta));
        return false;
    }
    const QString p = QDir(pasta).filePath(nome);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves an earlier file intact.
    QSaveFile f(p);
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size() || !f.commit()) {
        if (erro) *erro = QStringLiteral("Não foi possível gravar \"%1\": %2").arg(QDir::toNativeSeparators(p), f.errorString());
        return false;
    }
    if (path) *path = p;
    return true;
}

} // namespace tramel::nfe
