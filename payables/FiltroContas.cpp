#include "payables/FiltroContas.h"

#include "payables/Sql.h"
#include "platform/dataset/ClientDataSet.h"

namespace tramel::payables {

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
        return QString();
    case Combinacao::Cliente:
        *valores << f.cliente;
        return QStringLiteral(" WHERE CP.ID_CLIENTE = ?");
    case Combinacao::ClienteFornecedor:
        *valores << f.cliente << f.fornecedor << f.fornecedor;
        return QStringLiteral(" WHERE CP.ID_CLIENTE = ? AND (CP.ID_FORNECEDOR = ? OR CP.ID_FORN_REM = ?)");
    case Combinacao::ClienteFornecedorPeriodo:
        *valores << f.cliente << f.fornecedor << f.inicio << f.fim;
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

bool somasContas(const QString &conexao, Combinacao c, const FiltroContas &f, const QDate &hoje, SomasContas *somas,
                 QString *erro)
{
    *somas = SomasContas{};
    if (c == Combinacao::Invalida)
        return false;
    QVariantList valores{hoje, hoje, hoje};
    QString cond = condicaoContas(c, f, &valores);
    cond = cond.isEmpty() ? QStringLiteral(" WHERE CP.STATUS = 'A'") : cond + QStringLiteral(" AND CP.STATUS = 'A'");
    const QString sql = QStringLiteral(
        " SELECT SUM(CASE WHEN CP.DT_VENCIMENTO > ? THEN CP.VL_PARCELA ELSE 0 END),"
        " SUM(CASE WHEN CP.DT_VENCIMENTO < ? THEN CP.VL_PARCELA ELSE 0 END),"
        " SUM(CASE WHEN CP.DT_VENCIMENTO = ? THEN CP.VL_PARCELA ELSE 0 END)"
        " FROM TB_CONTAS_PAGAR CP") + cond;
    QList<Linha> rs;
    if (!linhas(conexao, sql, valores, &rs, erro))
        return false;
    auto valor = [&](int i) { return decimalDe(rs.isEmpty() ? QVariant() : rs.first().value(i)); };
    somas->aVencer = valor(0);
    somas->vencidos = valor(1);
    somas->venceHoje = valor(2);
    return true;
}

SomasContas somasDasLinhas(tramel::dataset::ClientDataSet *cds, const QDate &hoje)
{
    SomasContas s;
    if (!cds || !cds->active())
        return s;
    const int status = cds->fieldByName(QStringLiteral("STATUS")).index();
    const int vencimento = cds->fieldByName(QStringLiteral("DT_VENCIMENTO")).index();
    const int parcela = cds->fieldByName(QStringLiteral("VL_PARCELA")).index();
    // Exactly what the SUM statement counts: open titles with a due date and
    // an amount; NULLs add nothing.
    for (int r = 0; r < cds->recordCount(); ++r) {
        if (cds->rowValue(r, status).toString() != QLatin1String("A"))
            continue;
        const QDate venc = cds->rowValue(r, vencimento).toDate();
        const QVariant valor = cds->rowValue(r, parcela);
        if (!venc.isValid() || !valor.isValid())
            continue;
        Decimal &alvo = venc > hoje ? s.aVencer : venc < hoje ? s.vencidos : s.venceHoje;
        alvo = alvo + decimalDe(valor);
    }
    return s;
}

} // namespace tramel::payables
