/*
 * Builds the unsigned XML of the cancellation and correction-letter events and of a number-range
 * voiding. The two event builders run checarEvento on the shared DadosEvento fields, check and
 * clean their own text, then hand the detEvento content to envelope, which wraps it in envEvento,
 * evento and infEvento with the Id the signature will reference. Voiding checks its fields and
 * writes inutNFe directly. Each failure returns an empty QByteArray and sets *erro when it is
 * given.
 */
#include "platform/nfe/Eventos.h"

#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/NFeXml.h"
#include "platform/nfe/Xml.h"

namespace tramel::nfe {

const char *const kCondicaoUsoCCe =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de 1970 "
    "e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o erro nao "
    "esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de calculo, "
    "aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de dados "
    "cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";

namespace {

QString digitos(QStringView s)
{
    QString o;
    for (QChar c : s)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) o.append(c);
    return o;
}

// The value is XML-escaped; the tag is written as given.
QString el(const char *tag, const QString &v)
{
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), escaparXml(v));
}

// Format checks only: the key through chaveValida, an author document of 14 (CNPJ) or 11 (CPF)
// digits once other characters are removed, nSeqEvento 1 to 20, a lot id of at most 15 digits, a
// valid date and a two-digit cOrgao. The first failing check sets the message.
bool checarEvento(const DadosEvento &e, QString *erro)
{
    auto falha = [&](const QString &m) {
        if (erro) *erro = m;
        return false;
    };
    if (!chaveValida(e.chave))
        return falha(QStringLiteral("Chave de acesso inválida: \"%1\".").arg(e.chave));
    const QString cnpj = digitos(e.cnpj);
    if (cnpj.size() != 14 && cnpj.size() != 11)
        return falha(QStringLiteral("CNPJ do autor do evento inválido: \"%1\".").arg(e.cnpj));
    if (e.sequencia < 1 || e.sequencia > 20)
        return falha(QStringLiteral("Sequencial do evento deve ser de 1 a 20."));
    if (e.lote < 1 || e.lote > 999999999999999LL)
        return falha(QStringLiteral("Identificador do lote inválido."));
    if (!e.dhEvento.isValid())
        return falha(QStringLiteral("Data do evento não informada."));
    if (e.cOrgao < 11 || e.cOrgao > 99)
        return falha(QStringLiteral("Órgão do evento inválido: %1.").arg(e.cOrgao));
    return true;
}

QByteArray envelope(const DadosEvento &e, const char *tipo, const QString &detalhe)
{
    const QString cnpj = digitos(e.cnpj);
    // The Id is "ID", the six-digit event type, the key and the sequence padded to two digits, so
    // sequence 3 ends in "03".
    const QString id = QStringLiteral("ID%1%2%3").arg(QLatin1String(tipo), e.chave).arg(e.sequencia, 2, 10, QLatin1Char('0'));
    QString s = QStringLiteral("<envEvento xmlns=\"%1\" versao=\"1.00\">").arg(QLatin1String(kNamespaceNFe));
    s += el("idLote", QString::number(e.lote));
    s += QStringLiteral("<evento versao=\"1.00\"><infEvento Id=\"%1\">").arg(id);
    s += el("cOrgao", QString::number(e.cOrgao));
    s += el("tpAmb", QString::number(e.tpAmb));
    // 11 digits means a CPF; checarEvento lets only 11 or 14 through.
    s += el(cnpj.size() == 11 ? "CPF" : "CNPJ", cnpj);
    s += el("chNFe", e.chave);
    s += el("dhEvento", formatarDataHora(e.dhEvento));
    s += el("tpEvento", QLatin1String(tipo));
    s += el("nSeqEvento", QString::number(e.sequencia));
    s += el("verEvento", QStringLiteral("1.00"));
    s += QStringLiteral("<detEvento versao=\"1.00\">") + detalhe + QStringLiteral("</detEvento>");
    s += QStringLiteral("</infEvento></evento></envEvento>");
    return s.toUtf8();
}

} // namespace

QByteArray gerarEventoCancelamento(const DadosEvento &e, const QString &protocolo, const QString &justificativa,
                                   QString *erro)
{
    if (!checarEvento(e, erro))
        return QByteArray();
    const QString prot = digitos(protocolo);
    // The protocol must be exactly 15 digits with nothing else but surrounding spaces: "
    // 123456789012345 " passes, while a dash or an inner space makes the digit string differ from
    // the trimmed input and fails.
    if (prot.size() != 15 || prot != protocolo.trimmed()) {
        if (erro) *erro = QStringLiteral("Protocolo de autorização inválido: \"%1\".").arg(protocolo);
        return QByteArray();
    }
    // Cleaning here always removes accents and runs before the length check, so collapsed
    // whitespace does not count toward the 15-character minimum; text over 255 is cut rather than
    // refused.
    const QString just = limparTexto(justificativa, true, 255);
    if (just.size() < 15) {
        if (erro) *erro = QStringLiteral("A justificativa deve ter de 15 a 255 caracteres.");
        return QByteArray();
    }
    return envelope(e, "110111", el("descEvento", QStringLiteral("Cancelamento")) + el("nProt", prot) + el("xJust", just));
}

QByteArray gerarCartaCorrecao(const DadosEvento &e, const QString &correcao, QString *erro)
{
    if (!checarEvento(e, erro))
        return QByteArray();
    // Same rule with a 1000 limit: longer text is cut, only text shorter than 15 after cleaning is
    // refused.
    const QString txt = limparTexto(correcao, true, 1000);
    if (txt.size() < 15) {
        if (erro) *erro = QStringLiteral("A correção deve ter de 15 a 1000 caracteres.");
        return QByteArray();
    }
    // The fixed conditions text is added as it stands, after the correction.
    return envelope(e, "110110",
                    el("descEvento", QStringLiteral("Carta de Correcao")) + el("xCorrecao", txt)
                        + el("xCondUso", QString::fromLatin1(kCondicaoUsoCCe)));
}

QByteArray gerarInutilizacao(const DadosInutilizacao &d, QString *erro)
{
    auto falha = [&](const QString &m) {
        if (erro) *erro = m;
        return QByteArray();
    };
    const QString cnpj = digitos(d.cnpj);
    // Voiding takes only a 14-digit CNPJ; there is no CPF form.
    if (cnpj.size() != 14)
        return falha(QStringLiteral("CNPJ do emitente inválido para a inutilização: \"%1\".").arg(d.cnpj));
    // Both forms give the two digits written: 2024 and 24 both give 24. The check accepts 0 to 99
    // or 2000 to 2099.
    const int ano = d.ano % 100;
    if (d.ano < 0 || (d.ano >= 100 && (d.ano < 2000 || d.ano > 2099)))
        return falha(QStringLiteral("Ano inválido: %1.").arg(d.ano));
    if (d.modelo != 55 && d.modelo != 65)
        return falha(QStringLiteral("Modelo inválido: %1.").arg(d.modelo));
    if (d.serie < 0 || d.serie > 999)
        return falha(QStringLiteral("Série inválida: %1.").arg(d.serie));
    // Capping numeroFinal at 999999999 keeps both numbers within the nine digits the Id pads to,
    // since the initial one cannot exceed the final.
    if (d.numeroInicial < 1 || d.numeroFinal > 999999999 || d.numeroFinal < d.numeroInicial)
        return falha(QStringLiteral("Faixa de numeração inválida: %1 a %2.").arg(d.numeroInicial).arg(d.numeroFinal));
    if (d.cUF < 11 || d.cUF > 99)
        return falha(QStringLiteral("Código da UF inválido: %1.").arg(d.cUF));
    const QString just = limparTexto(d.justificativa, true, 255);
    if (just.size() < 15)
        return falha(QStringLiteral("A justificativa deve ter de 15 a 255 caracteres."));
    const QChar z = QLatin1Char('0');
    // Fixed widths give a 43-character Id, e.g. cUF 35, year 24, the CNPJ, model 55, series 1 as
    // "001", and numbers 1 and 10 as "000000001" and "000000010".
    const QString id = QStringLiteral("ID%1%2%3%4%5%6%7")
                           .arg(d.cUF, 2, 10, z)
                           .arg(ano, 2, 10, z)
                           .arg(cnpj)
                           .arg(d.modelo, 2, 10, z)
                           .arg(d.serie, 3, 10, z)
                           .arg(d.numeroInicial, 9, 10, z)
                           .arg(d.numeroFinal, 9, 10, z);
    QString s = QStringLiteral("<inutNFe xmlns=\"%1\" versao=\"4.00\"><infInut Id=\"%2\">")
                    .arg(QLatin1String(kNamespaceNFe), id);
    s += el("tpAmb", QString::number(d.tpAmb));
    s += el("xServ", QStringLiteral("INUTILIZAR"));
    s += el("cUF", QString::number(d.cUF));
    s += el("ano", QStringLiteral("%1").arg(ano, 2, 10, z));
    s += el("CNPJ", cnpj);
    s += el("mod", QString::number(d.modelo));
    s += el("serie", QString::number(d.serie));
    s += el("nNFIni", QString::number(d.numeroInicial));
    s += el("nNFFin", QString::number(d.numeroFinal));
    s += el("xJust", just);
    s += QStringLiteral("</infInut></inutNFe>");
    return s.toUtf8();
}

} // namespace tramel::nfe
