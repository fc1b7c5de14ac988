/*
 * Records the tax authority's answer on a note, finds the authorised XML of a note on disk, and
 * turns the settings file into transport settings. The two record functions each run one
 * conditional UPDATE inside dataset::emTransacao and judge the outcome by the affected-row count,
 * so a state that has already moved is refused rather than overwritten. acharXmlAutorizado builds
 * on pastaDoMes, then falls back to scanning every month folder.
 */
#include "fiscal/TransmissaoNFe.h"

#include <QDir>
#include <QFileInfo>

namespace tramel::fiscal {

using dataset::Instrucoes;
using dataset::Resultado;

Resultado registrarAutorizacao(const QString &conexao, qint64 idNota, const QString &chave, const QString &protocolo,
                               const QString &recibo, const QDateTime &quando)
{
    // The WHERE clause lets only a note without a protocol change. n counts the changed rows, so a
    // missing note and a second authorisation both give 0 and fail, and the first protocol stays.
    return dataset::emTransacao(
        conexao,
        [&](Instrucoes &t) {
            qint64 n = 0;
            if (!t.exec(QStringLiteral("UPDATE TB_NOTA_FISCAL SET SITUACAO = ?, CHAVE_NFE = ?, PROTOCOLO_AUTORIZACAO = ?, "
                                       "RECIBO = ?, DT_AUTORIZACAO = ?, STATUS = ? WHERE ID_NOTA_FISCAL = ? AND "
                                       "(PROTOCOLO_AUTORIZACAO IS NULL OR PROTOCOLO_AUTORIZACAO = '')"),
                        {QStringLiteral("Autorizada"), chave, protocolo, recibo, quando, QStringLiteral("S"), idNota}, &n))
                return Resultado::falha(kFalhaGravarNota);
            if (n != 1)
                return Resultado::falha(QStringLiteral("A nota não foi encontrada ou já tem protocolo de autorização."));
            return Resultado::sucesso(idNota);
        },
        kFalhaGravarNota);
}

Resultado registrarCancelamento(const QString &conexao, qint64 idNota)
{
    return dataset::emTransacao(
        conexao,
        [&](Instrucoes &t) {
            qint64 n = 0;
            // The SITUACAO condition means only an "Autorizada" note becomes "Cancelada". A
            // repeated cancel changes no row and is refused.
            if (!t.exec(QStringLiteral("UPDATE TB_NOTA_FISCAL SET SITUACAO = ? WHERE ID_NOTA_FISCAL = ? AND SITUACAO = ?"),
                        {QStringLiteral("Cancelada"), idNota, QStringLiteral("Autorizada")}, &n))
                return Resultado::falha(kFalhaGravarNota);
            if (n != 1) return Resultado::falha(QStringLiteral("A nota não está autorizada."));
            return Resultado::sucesso(idNota);
        },
        kFalhaGravarNota);
}

QString pastaDoMes(const QString &pastaAutorizadas, const QDate &quando)
{
    // "yyyyMM" gives six digits, the year and then the zero-padded month, which is the shape the
    // scan in acharXmlAutorizado matches.
    return QDir(pastaAutorizadas).filePath(quando.toString(QStringLiteral("yyyyMM")));
}

QString acharXmlAutorizado(const QString &pastaAutorizadas, const QString &chave, const QDateTime &autorizacao)
{
    const QString nome = chave + QStringLiteral("-nfe.xml");
    // An invalid authorisation time skips the direct lookup and goes straight to the scan.
    if (autorizacao.isValid()) {
        const QString p = QDir(pastaDoMes(pastaAutorizadas, autorizacao.date())).filePath(nome);
        if (QFileInfo::exists(p)) return p;
    }
    const QDir base(pastaAutorizadas);
    // Only directories named with six digits are listed. Because yyyyMM names sort by time, the
    // reversed name order checks the newest month first, and the first hit wins.
    const QStringList meses = base.entryList({QStringLiteral("[0-9][0-9][0-9][0-9][0-9][0-9]")}, QDir::Dirs, QDir::Name | QDir::Reversed);
    for (const QString &m : meses) {
        const QString p = base.filePath(m + QLatin1Char('/') + nome);
        if (QFileInfo::exists(p)) return p;
    }
    return QString();
}

nfe::ConfiguracaoTransporte configuracaoTransporte(const ArquivoNFe &a, const ParametrosWebService &ws)
{
    nfe::ConfiguracaoTransporte t;
    t.uf = a.uf;
    // Settings-file ambiente 1 becomes tpAmb 2, and every other value becomes 1.
    t.tpAmb = a.ambiente == 1 ? 2 : 1;
    // Forma de emissão: teSVCAN (5) and teSVCRS (6) go to the contingency authorities.
    t.contingencia = a.formaEmissao == 5   ? nfe::Contingencia::SvcAn
                     : a.formaEmissao == 6 ? nfe::Contingencia::SvcRs
                                           : nfe::Contingencia::Nenhuma;
    // An empty path keeps the default that ConfiguracaoTransporte already holds.
    if (!a.arquivoEnderecos.isEmpty()) t.arquivoEnderecos = a.arquivoEnderecos;
    if (!a.certificadosCA.isEmpty()) t.certificadosCA = a.certificadosCA;
    t.proxyHost = a.proxyHost;
    // Empty or non-numeric port text becomes 0 through toInt.
    t.proxyPorta = a.proxyPorta.toInt();
    t.proxyUsuario = a.proxyUser;
    t.proxySenha = a.proxyPass;
    t.timeOutMs = ws.timeOut;
    t.aguardarMs = ws.aguardarMs;
    t.tentativas = ws.tentativas;
    t.intervaloMs = ws.intervaloMs;
    t.salvar = a.salvar;
    t.pastaSalvar = a.pathSalvar;
    return t;
}

} // namespace tramel::fiscal
