/*
 * Builds the parts of the cash-takings query: it parses typed times, supplies the grouped select
 * with its field list, gives the minute bounds of a period and computes the operator's total over
 * any register and store.
 */
#include "payables/CaixaDiario.h"

#include <QRegularExpression>

namespace tramel::payables {

using namespace tramel::dataset::fd;

std::optional<QTime> horaDigitada(const QString &texto)
{
    // The pattern takes one or two hour digits, exactly two minute digits and blanks around them:
    // "7:05" gives 07:05, while "7:5" and "07h05" do not match.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})\\s*$"));
    const auto m = re.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    // "24:00" and "12:75" fit the pattern and are refused here.
    if (h > 23 || min > 59)
        return std::nullopt;
    return QTime(h, min);
}

QString sqlMovimentoCaixa()
{
    // Each row is one plan and form of payment for the day, register 1, store 1 and the user. The
    // outer join to TB_PDV still drops payments that have no sale row, because the HR_VENDA
    // conditions are never true on NULL.
    return QStringLiteral(
        "SELECT PV.DT_MOV, PV.CAIXA, PV.ID_USUARIO, P.ID_LOJA, TP.DESCRICAO_PAGAMENTO, "
        "FP.DESCRICAO_PAGAMENTO AS FORMA_PAGAMENTO, U.NOME_USUARIO, SUM(PV.VL_PAGAMENTO) AS VENDAS "
        "FROM TB_PAGAMENTO_PDV PV "
        "LEFT OUTER JOIN TB_PDV P ON (P.ID_PDV = PV.ID_PDV) "
        "LEFT OUTER JOIN TB_PLANO_PAGAMENTO TP ON (TP.ID_PLANO_PAGAMENTO = PV.ID_PLANO_PAGAMENTO) "
        "LEFT OUTER JOIN TB_FORMA_PAGAMENTO FP ON (FP.ID_FORMA_PAGAMENTO = PV.ID_FORMA_PAGAMENTO) "
        "LEFT OUTER JOIN TB_USUARIO U ON (U.ID_USUARIO = PV.ID_USUARIO) "
        "WHERE PV.CAIXA = 1 AND PV.DT_MOV = :DT_MOV AND PV.ID_LOJA = 1 AND PV.ID_USUARIO = :ID_USER "
        "AND P.HR_VENDA >= :HR_INI AND P.HR_VENDA <= :HR_FIN "
        "GROUP BY PV.DT_MOV, PV.CAIXA, PV.ID_USUARIO, U.NOME_USUARIO, TP.DESCRICAO_PAGAMENTO, FP.DESCRICAO_PAGAMENTO, "
        "P.ID_LOJA "
        "ORDER BY SUM(PV.VL_PAGAMENTO) DESC");
}

tramel::dataset::FieldDefs camposMovimentoCaixa()
{
    return {date("DT_MOV").label("Data Mov").mask("##/##/####"),
            integer("CAIXA").hidden(),
            integer("ID_USUARIO").hidden(),
            integer("ID_LOJA").hidden(),
            string("DESCRICAO_PAGAMENTO", 40).label("Descrição Pagamento"),
            string("FORMA_PAGAMENTO", 40).label("Forma Pagamento"),
            string("NOME_USUARIO", 30).label("Usuário"),
            money("VENDAS").label("Vendas")};
}

QTime limiteInicial(const PeriodoCaixa &p)
{
    return QTime(p.inicio.hour(), p.inicio.minute(), 0);
}

QTime limiteFinal(const PeriodoCaixa &p)
{
    // Example: an end of 17:30 gives 17:30:59.999, so a sale at 17:30:42 still falls inside the
    // period.
    return QTime(p.fim.hour(), p.fim.minute(), 59, 999);
}

tramel::Decimal totalOperador(const QString &conexao, const PeriodoCaixa &p, QString *erro)
{
    tramel::dataset::Instrucoes t(conexao, tramel::dataset::Instrucoes::Avulsas);
    // Unlike the grouped select, this total has no register or store condition.
    const QVariant v = t.valor(QStringLiteral("SELECT SUM(PV.VL_PAGAMENTO) FROM TB_PAGAMENTO_PDV PV "
                                              "LEFT OUTER JOIN TB_PDV P ON (P.ID_PDV = PV.ID_PDV) "
                                              "WHERE PV.DT_MOV = ? AND PV.ID_USUARIO = ? "
                                              "AND P.HR_VENDA >= ? AND P.HR_VENDA <= ?"),
                               {p.dia, p.usuario, limiteInicial(p), limiteFinal(p)});
    // On failure the error text goes to erro when one is given, and an empty Decimal is returned.
    if (!t.ok()) {
        if (erro)
            *erro = t.erro();
        return {};
    }
    return t.decimal(v, 2);
}

} // namespace tramel::payables
