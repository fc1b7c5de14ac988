#include "platform/nfe/ChaveAcesso.h"

namespace tramel::nfe {

int digitoModulo11(QStringView digits)
{
    if (digits.isEmpty())
        return -1;
    int soma = 0, peso = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const QChar c = digits[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        soma += (c.unicode() - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

QString montarChave(const PartesChave &p, QString *erro)
{
    auto falha = [&](const QString &m) {
        if (erro) *erro = m;
        return QString();
    };
    QString cnpj;
    for (QChar c : p.cnpj)
        if (c.isDigit()) cnpj.append(c);
    if (cnpj.size() == 11)
        cnpj = cnpj.rightJustified(14, QLatin1Char('0'));
    if (p.cUF < 11 || p.cUF > 99)
        return falha(QStringLiteral("Código da UF inválido na chave de acesso: %1").arg(p.cUF));
    if (!p.emissao.isValid())
        return falha(QStringLiteral("Data de emissão inválida na chave de acesso"));
    if (cnpj.size() != 14)
        return falha(QStringLiteral("CNPJ do emitente inválido na chave de acesso: \"%1\"").arg(p.cnpj));
    if (p.modelo < 0 || p.modelo > 99)
        return falha(QStringLiteral("Modelo inválido na chave de acesso: %1").arg(p.modelo));
    if (p.serie < 0 || p.serie > 999)
        return falha(QStringLiteral("Série inválida na chave de acesso: %1").arg(p.serie));
    if (p.numero < 1 || p.numero > 999999999)
        return falha(QStringLiteral("Número inválido na chave de acesso: %1").arg(p.numero));
    if (p.tpEmis < 1 || p.tpEmis > 9)
        return falha(QStringLiteral("Tipo de emissão inválido na chave de acesso: %1").arg(p.tpEmis));
    if (p.codigo < 0 || p.codigo > 99999999)
        return falha(QStringLiteral("Código numérico inválido na chave de acesso: %1").arg(p.codigo));
    const QChar z = QLatin1Char('0');
    QString base = QStringLiteral("%1%2%3%4%5%6%7%8%9")
                       .arg(p.cUF, 2, 10, z)
                       .arg(p.emissao.year() % 100, 2, 10, z)
                       .arg(p.emissao.month(), 2, 10, z)
                       .arg(cnpj)
                       .arg(p.modelo, 2, 10, z)
                       .arg(p.serie, 3, 10, z)
                       .arg(p.numero, 9, 10, z)
                       .arg(p.tpEmis)
                       .arg(p.codigo, 8, 10, z);
    return base + QString::number(digitoModulo11(base));
}

bool chaveValida(QStringView chave)
{
    if (chave.size() != 44)
        return false;
    const int dv = digitoModulo11(chave.left(43));
    return dv >= 0 && chave[43] == QLatin1Char(char('0' + dv));
}

int codigoNumerico(int numero, int serie)
{
    // A fixed mix of the number and series kept to 8 digits and never equal
    // to the number itself.
    quint64 x = quint64(numero) * 2654435761u + quint64(serie) * 40503u + 12345u;
    int c = int(x % 100000000u);
    if (c == numero)
        c = (c + 1) % 100000000;
    return c;
}

} // namespace tramel::nfe
