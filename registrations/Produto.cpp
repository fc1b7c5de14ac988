/*
 * Holds the product-registration rules that need no window: numbering within a group, the
 * generated and the typed EAN-13 bar codes, the search for another product holding a code, the
 * tax-type list and its choice by CST, margin and price arithmetic, and the delete. Database work
 * goes through Instrucoes on a named connection. The reading functions report a refused statement
 * through *erro together with a neutral result (0 or nullopt), so a caller must check *erro to
 * tell "none found" from "read failed".
 */
#include "registrations/Produto.h"

#include "platform/barcode/CodigoBarras.h"

namespace tramel::registrations::produto {

using tramel::dataset::Instrucoes;
using tramel::dataset::Resultado;

namespace {
// True only for a non-empty string of the digits 0-9, so an empty bar code or NCM is refused.
bool soDigitos(const QString &s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return !s.isEmpty();
}
} // namespace

qint64 proximoNumero(const QString &conexao, qint64 grupo, QString *erro)
{
    Instrucoes t(conexao, Instrucoes::Avulsas);
    const QVariant v = t.valor(QStringLiteral("SELECT MAX(ID_PRODUTO) FROM TB_PRODUTO WHERE ID_GRUPO_PRODUTO = ?"),
                               {grupo});
    if (!t.ok()) {
        if (erro)
            *erro = t.erro();
        return 0;
    }
    // MAX over an empty group is NULL, so an empty group gives 1; a group whose highest number is
    // 41 gives 42.
    return (v.isNull() ? 0 : v.toLongLong()) + 1;
}

QString codigoProduto(qint64 numero, qint64 grupo)
{
    return QString::number(numero) + QLatin1Char('-') + QString::number(grupo);
}

CodigoGerado codigoBarrasGerado(qint64 numero, qint64 grupo)
{
    // The ranges are checked before padding, so an 8-digit number is refused instead of cut.
    // Example: number 42 in group 3 gives "789" + "0000042" + "03", twelve digits, and
    // ean13WithCheckDigit supplies the thirteenth.
    if (numero < 1 || numero > 9999999)
        return {{}, QStringLiteral("O número do produto (%1) não cabe nos 7 dígitos do código de barras.").arg(numero)};
    if (grupo < 0 || grupo > 99)
        return {{}, QStringLiteral("O grupo do produto (%1) não cabe nos 2 dígitos do código de barras.").arg(grupo)};
    const QString dados = QStringLiteral("789") + QStringLiteral("%1").arg(numero, 7, 10, QLatin1Char('0'))
        + QStringLiteral("%1").arg(grupo, 2, 10, QLatin1Char('0'));
    return {tramel::barcode::ean13WithCheckDigit(dados), {}};
}

QString recusaCodigoBarras(const QString &codigo)
{
    if (!soDigitos(codigo))
        return QStringLiteral("O Cód.Barra deve ter somente dígitos.");
    // Digit strings of any other length pass; only a 13-digit code has its check digit tested.
    if (codigo.size() == 13 && !tramel::barcode::ean13Valid(codigo))
        return QStringLiteral("O dígito verificador do Cód.Barra não confere.");
    return {};
}

std::optional<DonoCodigo> produtoComCodigo(const QString &conexao, const QString &codigo, qint64 numero,
                                           qint64 grupo, QString *erro)
{
    Instrucoes t(conexao, Instrucoes::Avulsas);
    // The first branch finds the code as another product's CD_BARRA, the second as an alternative
    // code in TB_BARRAS. Both leave out the pair (numero, grupo), so a product may keep its own
    // code.
    const auto l = t.linhas(
        QStringLiteral("SELECT P.DESCRICAO, P.ID_PRODUTO, P.ID_GRUPO_PRODUTO FROM TB_PRODUTO P "
                       "WHERE P.CD_BARRA = CAST(? AS VARCHAR(20)) AND NOT (P.ID_PRODUTO = ? AND P.ID_GRUPO_PRODUTO = ?) "
                       "UNION ALL "
                       "SELECT P.DESCRICAO, P.ID_PRODUTO, P.ID_GRUPO_PRODUTO FROM TB_BARRAS B "
                       "JOIN TB_PRODUTO P ON (P.ID_PRODUTO = B.ID_PRODUTO AND P.ID_GRUPO_PRODUTO = B.ID_GRUPO_PRODUTO) "
                       "WHERE B.CODBARRAS = CAST(? AS VARCHAR(20)) AND NOT (B.ID_PRODUTO = ? AND B.ID_GRUPO_PRODUTO = ?)"),
        {codigo, numero, grupo, codigo, numero, grupo});
    if (!t.ok()) {
        if (erro)
            *erro = t.erro();
        return std::nullopt;
    }
    if (l.isEmpty())
        return std::nullopt;
    // When several products hold the code, only the first row returned is reported.
    return DonoCodigo{l.first().value(0).toString(), l.first().value(1).toLongLong(), l.first().value(2).toLongLong()};
}

QString mensagemCodigoEmUso(const DonoCodigo &d)
{
    return QStringLiteral("Cód.Barra Já Cadastrado Para o Produto.\n ") + d.descricao + QStringLiteral("  Código ")
        + codigoProduto(d.numero, d.grupo);
}

const QList<ItemTipoAliquota> &itensTipoAliquota()
{
    static const QList<ItemTipoAliquota> itens = {
        {QStringLiteral("T- 17,00 % - Tributado"), QStringLiteral("T"), Decimal(1700, 2)},
        {QStringLiteral("T- 18,00 % - Tributado"), QStringLiteral("T"), Decimal(1800, 2)},
        {QStringLiteral("I -  Isento"), QStringLiteral("I"), Decimal(0, 2)},
        {QStringLiteral("S - Tributado no ISS"), QStringLiteral("S"), Decimal(0, 2)},
        {QStringLiteral("F - Substituição - Substituição"), QStringLiteral("F"), Decimal(0, 2)},
        {QStringLiteral("N - Não Incidência - Não Incidência"), QStringLiteral("N"), Decimal(0, 2)},
    };
    return itens;
}

int itemTipoAliquota(const QString &tipo, const Decimal &aliquota)
{
    const auto &itens = itensTipoAliquota();
    // For "T", type and rate must both match, because the list holds two "T" items; the other
    // types ignore the rate.
    if (tipo == QLatin1String("T")) {
        for (int i = 0; i < itens.size(); ++i)
            if (itens[i].tipo == tipo && itens[i].aliquota == aliquota)
                return i;
        return -1;
    }
    for (int i = 0; i < itens.size(); ++i)
        if (itens[i].tipo == tipo)
            return i;
    return -1;
}

int itemDoCst(const QString &cst)
{
    // Trimmed first, so a CST read from a padded column still matches.
    const QString c = cst.trimmed();
    if (c == QLatin1String("00"))
        return itemTipoAliquota(QStringLiteral("T"), Decimal(18, 0));
    if (c == QLatin1String("10") || c == QLatin1String("30") || c == QLatin1String("60"))
        return itemTipoAliquota(QStringLiteral("F"), {});
    if (c == QLatin1String("40"))
        return itemTipoAliquota(QStringLiteral("I"), {});
    for (const char *n : {"20", "41", "50", "51", "70", "90"})
        if (c == QLatin1String(n))
            return itemTipoAliquota(QStringLiteral("N"), {});
    return -1;
}

Decimal precoPelaMargem(const Decimal &custo, const Decimal &margem)
{
    // Example: cost 10.00 and margin 25 give 10 x 25 = 250, then / 100 = 2.5, then + 10 = 12.50.
    // The steps keep 6 decimals and only the result is rounded to cents.
    return (custo.multiplied(margem, 6).divided(Decimal(100, 0), 6) + custo).rescaled(2);
}

std::optional<Decimal> margemPeloPreco(const Decimal &preco, const Decimal &custo)
{
    if (custo.isZero())
        return std::nullopt;
    bool ok = true;
    // Example: price 12.50 over cost 10.00 gives 1.25; minus 1 is 0.25, times 100 is 25.00. A
    // division that Decimal reports as failed gives nullopt, as a zero cost does.
    const Decimal q = preco.divided(custo, 9, &ok);
    if (!ok)
        return std::nullopt;
    return ((q - Decimal(1, 0)).multiplied(Decimal(100, 0), 9)).rescaled(2);
}

QString recusaNcm(const QString &ncm)
{
    if (ncm.size() != 8 || !soDigitos(ncm))
        return QStringLiteral("O NCM deve ter 8 dígitos.");
    return {};
}

Resultado exclui(const QString &conexao, qint64 numero, qint64 grupo)
{
    return tramel::dataset::emTransacao(conexao, [&](Instrucoes &t) {
        // The alternative codes go first. The row count of the product delete then decides whether
        // the product existed.
        t.exec(QStringLiteral("DELETE FROM TB_BARRAS WHERE ID_PRODUTO = ? AND ID_GRUPO_PRODUTO = ?"), {numero, grupo});
        qint64 n = 0;
        t.exec(QStringLiteral("DELETE FROM TB_PRODUTO WHERE ID_PRODUTO = ? AND ID_GRUPO_PRODUTO = ?"), {numero, grupo},
               &n);
        // Only when the statements ran and no product row was deleted does this report "Produto
        // não encontrado."
        if (t.ok() && n == 0)
            return Resultado::falha(QStringLiteral("Produto não encontrado."));
        return Resultado::sucesso();
    });
}

} // namespace tramel::registrations::produto
