#include "payables/FiltroContas.h"

#include "platform/dataset/Instrucoes.h"

namespace tramel::payables {

using tramel::dataset::decimalDe;
using tramel::dataset::Instrucoes;
using tramel::dataset::Linha;

// A supplier or a period only counts together with a client. For example, client 5 with no
// supplier and both dates gives ClientePeriodo, and supplier 3 with no client gives Invalida. A
// half-filled period is always Invalida.
Combinacao combinacao(const FiltroContas &f)
{
    if (f.periodoParcial)
        return Combinacao::Invalida;
    const bool periodo = f.inicio.isValid() && f.fim.isValid();
    if (f.cliente == 0)
        return f.fornecedor == 0 && !periodo ? Combinacao::Todos : Combinacao::Invalida;
    if (f.fornecedor == 0)
        return periodo ? Combinacao::ClientePeriodo : Combinacao::Cliente;
    return periodo ? Combinacao::ClienteFornecedorPeriodo : Combinacao::ClienteFornecedor;
}

QString sqlBaseContas()
{
    return QStringLiteral(
        "SELECT CP.ID_CONTAS_PAGAR, CP.ID_PRODUCAO, CP.ID_CLIENTE, CP.ID_PLANO_PAGAMENTO, CP.ID_USUARIO, CP.ID_LOJA,"
        " CP.ID_FORNECEDOR, CP.ID_FORN_REM, CP.DT_EMISSAO, CP.DT_VENCIMENTO, CP.DT_PAGAMENTO, CP.QT_DIAS,"
        " CP.QT_DIAS_ATRAZO, CP.QT_PARCELA, CP.NR_DOC, CP.VL_COMPRA, CP.VL_PARCELA, CP.NR_PARCELA, CP.STATUS,"
        " CP.NR_NOTA_FISCAL, CP.NR_NF_REMESSA, CP.TP_MOV, CP.ORIGEM, CP.VL_PAGO, CP.OBS,"
        " PP.DESCRICAO_PAGAMENTO, C.R_SOCIAL AS CLIENTE, F.NOME AS FORNECEDOR, FR.NOME AS FORN_REMESSA,"
        " U.NOME_USUARIO, L.R_SOCIAL AS EMPRESA, (current_date - CP.DT_VENCIMENTO) AS DIAS_ATRASO"
        " FROM TB_CONTAS_PAGAR CP"
        " JOIN TB_PLANO_PAGAMENTO PP ON (PP.ID_PLANO_PAGAMENTO = CP.ID_PLANO_PAGAMENTO)"
        " JOIN TB_CLIENTE C ON (C.ID_CLIENTE = CP.ID_CLIENTE)"
        " JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = CP.ID_FORNECEDOR)"
        " JOIN TB_FORNECEDOR FR ON (FR.ID_FORNECEDOR = CP.ID_FORN_REM)"
        " JOIN TB_USUARIO U ON (U.ID_USUARIO = CP.ID_USUARIO)"
        " JOIN TB_LOJAS L ON (L.ID_LOJA = CP.ID_LOJA)");
}

QString condicaoContas(Combinacao c, const FiltroContas &f, QVariantList *valores)
{
    switch (c) {
    case Combinacao::Invalida:
    case Combinacao::Todos:
        // There is no condition and no bind value for these two cases.
        return QString();
    case Combinacao::Cliente:
        *valores << f.cliente;
        return QStringLiteral(" WHERE CP.ID_CLIENTE = ?");
    case Combinacao::ClienteFornecedor:
        *valores << f.cliente << f.fornecedor << f.fornecedor;
        return QStringLiteral(" WHERE CP.ID_CLIENTE = ? AND (CP.ID_FORNECEDOR = ? OR CP.ID_FORN_REM = ?)");
    case Combinacao::ClienteFornecedorPeriodo:
        *valores << f.cliente << f.fornecedor << f.inicio << f.fim;
        // With a period, only CP.ID_FORNECEDOR is tested, and the dates bound are due dates.
        return QStringLiteral(" WHERE CP.ID_CLIENTE = ? AND CP.ID_FORNECEDOR = ?"
                              " AND CP.DT_VENCIMENTO BETWEEN ? AND ?");
    case Combinacao::ClientePeriodo:
        *valores << f.cliente << f.inicio << f.fim;
        return QStringLiteral(" WHERE CP.ID_CLIENTE = ? AND CP.DT_VENCIMENTO BETWEEN ? AND ?");
    }
    return QString();
}

QString sqlListaContas(Combinacao c, const FiltroContas &f, QVariantList *valores, bool ordenado)
{
    QString sql = sqlBaseContas() + condicaoContas(c, f, valores);
    if (ordenado)
        sql += QStringLiteral(" ORDER BY CP.DT_VENCIMENTO");
    return sql;
}

namespace {

// Rows of TB_CONTAS_PAGAR_ABERTO beyond one per due date that are left
// unfolded: each settlement adds two, so a fold comes every few hundred.
constexpr qint64 kFolgaAbertos = 1000;

// Every title: the open amounts by due date that the database keeps (and
// folds them when changes have piled up). Read in a snapshot: a fold that
// another seat commits meanwhile replaces rows by their sum, and a read
// committed scan could meet both.
bool somasAbertas(const QString &conexao, const QDate &hoje, SomasContas *somas, QString *erro)
{
    const QString sql = QStringLiteral(
        "SELECT SUM(CASE WHEN DT_VENCIMENTO > ? THEN VL_ABERTO ELSE 0 END),"
        " SUM(CASE WHEN DT_VENCIMENTO < ? THEN VL_ABERTO ELSE 0 END),"
        " SUM(CASE WHEN DT_VENCIMENTO = ? THEN VL_ABERTO ELSE 0 END),"
        " COUNT(*), COUNT(DISTINCT DT_VENCIMENTO)"
        " FROM TB_CONTAS_PAGAR_ABERTO");
    Instrucoes t(conexao, Instrucoes::Avulsas);
    t.setLeituraConsistente(true);
    QList<Linha> rs;
    if (!t.linhas(sql, {hoje, hoje, hoje}, &rs)) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    const Linha l = rs.value(0);
    somas->aVencer = decimalDe(l.value(0), 2);
    somas->vencidos = decimalDe(l.value(1), 2);
    somas->venceHoje = decimalDe(l.value(2), 2);
    // Folding starts when the rows exceed two per distinct due date plus kFolgaAbertos. For
    // example, 40 dates and 1081 rows gives 1081 > 1080, so a fold runs. Its outcome does not
    // change the sums already read or the true returned.
    if (l.value(3).toLongLong() > 2 * l.value(4).toLongLong() + kFolgaAbertos)
        dobraContasAbertas(conexao);
    return true;
}

} // namespace

bool dobraContasAbertas(const QString &conexao, QString *erro)
{
    Instrucoes t(conexao, Instrucoes::Avulsas);
    if (t.exec(QStringLiteral("EXECUTE PROCEDURE FOLD_CONTAS_PAGAR_ABERTO")))
        return true;
    if (erro)
        *erro = t.erro();
    return false;
}

bool somasContas(const QString &conexao, Combinacao c, const FiltroContas &f, const QDate &hoje, SomasContas *somas,
                 QString *erro)
{
    *somas = SomasContas{};
    if (c == Combinacao::Invalida)
        return false;
    if (c == Combinacao::Todos)
        return somasAbertas(conexao, hoje, somas, erro);
    // The three hoje values fill the CASE placeholders, which come before the condition's own
    // values.
    QVariantList valores{hoje, hoje, hoje};
    const QString sql = QStringLiteral(
        " SELECT SUM(CASE WHEN CP.DT_VENCIMENTO > ? THEN CP.VL_PARCELA ELSE 0 END),"
        " SUM(CASE WHEN CP.DT_VENCIMENTO < ? THEN CP.VL_PARCELA ELSE 0 END),"
        " SUM(CASE WHEN CP.DT_VENCIMENTO = ? THEN CP.VL_PARCELA ELSE 0 END)"
        " FROM TB_CONTAS_PAGAR CP") + condicaoContas(c, f, &valores) + QStringLiteral(" AND CP.STATUS = 'A'");
    Instrucoes t(conexao, Instrucoes::Avulsas);
    t.setLeituraConsistente(true);
    QList<Linha> rs;
    if (!t.linhas(sql, valores, &rs)) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    auto valor = [&](int i) { return decimalDe(rs.isEmpty() ? QVariant() : rs.first().value(i), 2); };
    somas->aVencer = valor(0);
    somas->vencidos = valor(1);
    somas->venceHoje = valor(2);
    return true;
}

} // namespace tramel::payables
