/*
 * Computes a period closing by running a fixed series of read-only queries through one Instrucoes
 * and folding each result into a Fechamento. calcula resets the result, loads the yarn lines,
 * reads the kilograms invoiced with and without rolls, and builds the cost lines in order: dye
 * house services, freight, then one weighted dye programming line. It then totals them and reads
 * the returned cloth, break lines, billing notes and break notes. The first yarn line and the
 * first cost line anchor several figures: the billing filter, the knitting break percentage, the
 * lead time and the finished-cloth cost. calculaFechamento wraps this and turns a refused query
 * into the text of Instrucoes::erro.
 */
#include "payables/Fechamento.h"

#include "platform/dataset/Instrucoes.h"

namespace tramel::payables {

using tramel::dataset::decimalDe;
using tramel::dataset::Instrucoes;
using tramel::dataset::Linha;

namespace {

// Database text columns come back padded, so every name and label read here is trimmed.
QString texto(const QVariant &v) { return v.toString().trimmed(); }

} // namespace

std::optional<Decimal> Fechamento::percentualRetorno(int fio) const
{
    // An index outside fios, or a line with nothing invoiced, gives no value rather than a
    // division by zero.
    if (fio < 0 || fio >= fios.size() || fios.at(fio).quantFaturado.isZero())
        return std::nullopt;
    // Returned kilograms as a percentage of the chosen line's invoiced kilograms, rounded to 2
    // places. For example, 450.000 returned of 500.000 invoiced gives 90.00.
    return (retornado * Decimal(100, 0)).divided(fios.at(fio).quantFaturado, 2);
}

Decimal Fechamento::totalQuebra() const
{
    // The unit cost is the services' CUSTO sum plus the plain sum of yarn unit prices; neither
    // term is weighted by quantity.
    return retornado.multiplied(totalMateria + custoMateria, 2);
}

std::optional<Decimal> Fechamento::custoTotalMalhaAcabada() const
{
    // The divisor is the first cost line's quantity. That is the kilograms with rolls when any
    // service or freight line exists, otherwise the dye programming weight.
    if (servicos.isEmpty() || servicos.first().quant.isZero())
        return std::nullopt;
    return (total + compraMateriaTotal + totalQuebra()).divided(servicos.first().quant, 2);
}

namespace {

// The result is reset first so no figure from an earlier call survives. If a query fails, the
// function returns false at once and leaves *r holding only what was gathered up to that point.
bool calcula(Instrucoes &t, const FiltroFechamento &f, Fechamento *r)
{
    *r = Fechamento{};
    QList<Linha> rs;
    const QVariantList gp{f.grupo, f.inicio, f.fim};

    // Yarn lines of the group's yarn notes in the period (any dye house).
    if (!t.linhas(QStringLiteral(
                    "SELECT IR.ID_ITEM_PRODUCAO, IR.ID_PRODUCAO, IR.ID_MATERIA_PRIMA, IR.QUANT_FATURADO, IR.VL_UNIT,"
                    " IR.VL_TOTAL, IR.QUANT_PROD, RP.NR_NOTA_FISCAL, RP.NR_NF_REMESSA, RP.DT_EMISSAO,"
                    " C.R_SOCIAL, F.ID_FORNECEDOR, RP.ID_FORN_REM, F.NOME, MP.NOME_MATERIA"
                    " FROM TB_ITEM_PRODUCAO IR JOIN TB_PRODUCAO RP ON (RP.ID_PRODUCAO = IR.ID_PRODUCAO)"
                    " JOIN TB_CLIENTE C ON (C.ID_CLIENTE = RP.ID_CLIENTE)"
                    " JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = RP.ID_FORNCEDOR)"
                    " JOIN TB_MATERIA_PRIMA MP ON (MP.ID_MATERIA = IR.ID_MATERIA_PRIMA)"
                    " WHERE C.ID_GRUPO_EMPRESA = ? AND RP.DT_EMISSAO BETWEEN ? AND ?"
                    " ORDER BY RP.DT_EMISSAO, IR.ID_ITEM_PRODUCAO"),
                  gp, &rs))
        return false;
    for (const Linha &l : rs) {
        ItemFio i;
        i.idItem = l[0].toLongLong();
        i.idProducao = l[1].toLongLong();
        i.idMateria = l[2].toLongLong();
        i.quantFaturado = decimalDe(l[3], 3);
        i.vlUnit = decimalDe(l[4], 2);
        i.vlTotal = decimalDe(l[5], 2);
        i.quantProd = decimalDe(l[6], 3);
        i.nrNotaFiscal = l[7].toLongLong();
        i.nrNfRemessa = l[8].toLongLong();
        i.dtEmissao = l[9].toDate();
        i.cliente = texto(l[10]);
        i.idFornecedor = l[11].toLongLong();
        i.idFornRem = l[12].toLongLong();
        i.fornecedor = texto(l[13]);
        i.materia = texto(l[14]);
        // custoMateria adds up bare unit prices, while compraMateriaTotal adds price × produced
        // kilograms rounded to the cent.
        r->custoMateria += i.vlUnit;
        r->compraMateriaTotal += i.vlUnit.multiplied(i.quantProd, 2);
        r->fios << i;
    }

    // Kilograms invoiced by the mills for the group at this dye house: with
    // rolls (what the services are charged on) and in all.
    const QString somaMalha = QStringLiteral(
        "SELECT SUM(IR.QUANT_FATURADO) FROM TB_ITEM_REMESSA_PRODUCAO IR"
        " JOIN TB_REMESSA_PRODUCAO RP ON (RP.ID_REMESSA = IR.ID_REMESSA)"
        " JOIN TB_CLIENTE C ON (C.ID_CLIENTE = RP.ID_CLIENTE)"
        " WHERE C.ID_GRUPO_EMPRESA = ? AND RP.ID_FORN_TINT = ? AND RP.DT_EMISSAO BETWEEN ? AND ?");
    const QVariantList gtp{f.grupo, f.tinturaria, f.inicio, f.fim};
    // This is the same sum restricted to items with rolls; it binds the same four values because
    // the extra test follows the existing WHERE.
    if (!t.linhas(somaMalha + QStringLiteral(" AND IR.QT_ROLOS > 0"), gtp, &rs))
        return false;
    // With no row, rs.value(0).value(0) yields a default QVariant, and that is what reaches
    // decimalDe.
    const Decimal qRolos = decimalDe(rs.value(0).value(0), 3);
    if (!t.linhas(somaMalha, gtp, &rs))
        return false;
    const Decimal qTodos = decimalDe(rs.value(0).value(0), 3);

    // The dye house's services for the group.
    if (!t.linhas(QStringLiteral("SELECT ST.VALOR, S.DESCRICAO FROM TB_SERVICO_TINTURARIA ST"
                                 " JOIN TB_SERVICO S ON (S.ID_SERVICO = ST.ID_SERVICO)"
                                 " JOIN TB_PRECO_TINTURARIA P ON (P.ID_PRECO_TINTURARIA = ST.ID_PRECO_TINTURARIA)"
                                 " WHERE P.ID_GRUPO_EMPRESA = ? AND P.ID_FORNECEDOR = ?"
                                 " ORDER BY ST.ID_SERVICO_TINTURARIA"),
                  {f.grupo, f.tinturaria}, &rs))
        return false;
    for (const Linha &l : rs) {
        Servico s;
        s.valor = decimalDe(l[0], 4);
        s.descricao = texto(l[1]);
        // Service lines are charged on the kilograms with rolls, while custo is computed over all
        // kilograms.
        s.quant = qRolos;
        s.total = s.valor.multiplied(qRolos, 2);
        if (!qTodos.isZero())
            s.custo = s.valor.multiplied(qTodos, 4).divided(qTodos, 4);
        r->servicos << s;
    }
    // One freight line per carrier of the group.
    if (!t.linhas(QStringLiteral("SELECT F.VL_FRENTE, T.NOME_TRANSPORTADORA FROM TB_FRETE F"
                                 " JOIN TB_GRUPO_EMPRESA GE ON (GE.ID_GRUPO_EMPRESA = F.ID_GRUPO)"
                                 " JOIN TB_TRANSPORTADORA T ON (T.ID_TRANSPORTADORA = F.ID_TRANSPORTADORA)"
                                 " WHERE F.ID_GRUPO = ? ORDER BY F.ID_FRETE"),
                  {f.grupo}, &rs))
        return false;
    for (const Linha &l : rs) {
        Servico s;
        s.valor = decimalDe(l[0], 4);
        s.descricao = texto(l[1]);
        s.quant = qRolos;
        s.total = s.valor.multiplied(qRolos, 2);
        if (!qRolos.isZero())
            s.custo = s.valor.multiplied(qRolos, 4).divided(qRolos, 4);
        r->servicos << s;
    }
    // The dye programming: the weighted average price of the period.
    if (!t.linhas(QStringLiteral("SELECT SUM(IP.PESO * IP.VL_UNIT), SUM(IP.PESO), COUNT(*) FROM TB_ITEM_PRG IP"
                                 " JOIN TB_PRG_TINTURARIA PR ON (PR.ID_PRG_TINTURARIA = IP.ID_PRG_TINTURARIA)"
                                 " WHERE IP.ID_GRUPO_EMPRESA = ? AND PR.ID_FOR_TINTURARIA = ?"
                                 " AND PR.DT_EMISSAO BETWEEN ? AND ?"),
                  gtp, &rs))
        return false;
    // SUM is null when no programming matches, so the COUNT in the third column decides whether
    // the TINTURARIA line is added at all.
    if (!rs.isEmpty() && rs.first().value(2).toLongLong() > 0) {
        const Decimal valorPeso = decimalDe(rs.first()[0], 6);
        const Decimal peso = decimalDe(rs.first()[1], 3);
        Servico s;
        s.descricao = QStringLiteral("TINTURARIA");
        s.quant = peso;
        if (!peso.isZero()) {
            // The average price is Σ(weight × price) / Σweight. For example, 1250.50 over 100.000
            // kg gives 12.5050.
            s.valor = valorPeso.divided(peso, 4);
            s.custo = s.valor;
        }
        s.total = valorPeso.rescaled(2);
        r->servicos << s;
    }
    // The totals are taken only after all three kinds of cost line are in. A line without custo
    // adds to total but not to totalMateria.
    for (const Servico &s : r->servicos) {
        r->total += s.total;
        if (s.custo)
            r->totalMateria += *s.custo;
    }

    // Cloth returned by the dye house (by its key).
    if (!t.linhas(QStringLiteral("SELECT SUM(NR.QUANT) FROM TB_NOTA_RETORNO NR"
                                 " JOIN TB_TINGIMENTO T ON (T.ID_TINGIMENTO = NR.ID_TINGIMENTO)"
                                 " JOIN TB_CLIENTE C ON (C.ID_CLIENTE = NR.ID_CLIENTE)"
                                 " WHERE C.ID_GRUPO_EMPRESA = ? AND T.DT_EMISSAO BETWEEN ? AND ?"
                                 " AND NR.ID_FOR_TINGIMENTO = ?"),
                  {f.grupo, f.inicio, f.fim, f.tinturaria}, &rs))
        return false;
    r->retornado = decimalDe(rs.value(0).value(0), 3);

    // Knitting break lines (an item of exactly 52 kg is left out).
    if (!t.linhas(QStringLiteral("SELECT NQ.ID_REMESSA, NQ.QUANT_NF, NQ.VL_NOTA, NQ.NR_NOTA_FISCAL, IR.QUANT_FATURADO"
                                 " FROM TB_REMESSA_PRODUCAO NQ JOIN TB_ITEM_REMESSA_PRODUCAO IR ON (IR.ID_REMESSA = NQ.ID_REMESSA)"
                                 " JOIN TB_CLIENTE C ON (C.ID_CLIENTE = NQ.ID_CLIENTE)"
                                 " WHERE C.ID_GRUPO_EMPRESA = ? AND NQ.ID_FORN_TINT = ? AND IR.QUANT_FATURADO <> 52"
                                 " AND NQ.DT_EMISSAO BETWEEN ? AND ? AND NQ.NF_QUEBRA = 'S'"
                                 " GROUP BY NQ.ID_REMESSA, NQ.QUANT_NF, NQ.VL_NOTA, NQ.NR_NOTA_FISCAL, IR.QUANT_FATURADO"),
                  gtp, &rs))
        return false;
    // The column order differs from the struct's field order: key, then note number (column 3),
    // quantity (1), value (2), and invoiced kilograms (4).
    for (const Linha &l : rs)
        r->quebrasMalharia << QuebraMalharia{l[0].toLongLong(), l[3].toLongLong(), decimalDe(l[1], 3),
                                             decimalDe(l[2], 2), decimalDe(l[4], 3)};
    // Percentage by which the first yarn line's invoiced kilograms exceed the first cost line's
    // quantity. For example, 520 over 500 gives (1.04 − 1) × 100 = 4.00.
    if (!r->fios.isEmpty() && !r->servicos.isEmpty() && !r->servicos.first().quant.isZero())
        r->percentualQuebraMalharia =
            (r->fios.first().quantFaturado.divided(r->servicos.first().quant, 6) - Decimal(1, 0))
                .multiplied(Decimal(100, 0), 2);

    // Billing: the yarn notes (of the first yarn line's mill, or all of the
    // group when the period has none), the knitting notes and the programmings.
    QString sqlFio = QStringLiteral(
        "SELECT 'FIO', P.NR_NOTA_FISCAL, P.DT_EMISSAO, P.VL_NOTA, F.NOME FROM TB_PRODUCAO P"
        " JOIN TB_CLIENTE C ON (C.ID_CLIENTE = P.ID_CLIENTE) JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = P.ID_FORNCEDOR)"
        " WHERE C.ID_GRUPO_EMPRESA = ? AND P.DT_EMISSAO BETWEEN ? AND ?");
    QVariantList v = gp;
    // When the period has yarn lines, the yarn notes are narrowed to the first line's remittance
    // mill. This bind has to follow gp because its placeholder comes before those of the UNION
    // parts.
    if (!r->fios.isEmpty()) {
        sqlFio += QStringLiteral(" AND P.ID_FORN_REM = ?");
        v << r->fios.first().idFornRem;
    }
    // There are two groups of four values, one for the MALHARIA part and one for the TINTURARIA
    // part, in their placeholder order.
    v << f.grupo << f.inicio << f.fim << f.tinturaria << f.grupo << f.inicio << f.fim << f.tinturaria;
    if (!t.linhas(sqlFio
                    + QStringLiteral(
                        " UNION ALL SELECT 'MALHARIA', RP.NR_NOTA_FISCAL, RP.DT_EMISSAO, RP.VL_NOTA, F.NOME"
                        " FROM TB_REMESSA_PRODUCAO RP JOIN TB_CLIENTE C ON (C.ID_CLIENTE = RP.ID_CLIENTE)"
                        " JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = RP.ID_FOR_REMESSA)"
                        " WHERE C.ID_GRUPO_EMPRESA = ? AND RP.NF_QUEBRA = 'N' AND RP.DT_EMISSAO BETWEEN ? AND ?"
                        " AND RP.ID_FORN_TINT = ?"
                        " UNION ALL SELECT 'TINTURARIA', T.NR_NOTA_REMESSA, T.DT_EMISSAO, T.VL_NOTA, F.NOME"
                        " FROM TB_PRG_TINTURARIA T JOIN TB_CLIENTE C ON (C.ID_CLIENTE = T.ID_CLIENTE)"
                        " JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = T.ID_FOR_TINTURARIA)"
                        " WHERE C.ID_GRUPO_EMPRESA = ? AND T.DT_EMISSAO BETWEEN ? AND ? AND T.ID_FOR_TINTURARIA = ?"),
                  v, &rs))
        return false;
    // The label is in column 0 and the supplier name is in column 4.
    for (const Linha &l : rs)
        r->faturamento << NotaLista{texto(l[0]), texto(l[4]), l[1].toLongLong(), l[2].toDate(), decimalDe(l[3], 2)};

    // Break notes: the mills' break notes and the dye house's return notes.
    if (!t.linhas(QStringLiteral(
                    "SELECT 'MALHARIA', F.NOME, R.NR_NOTA_FISCAL, R.DT_EMISSAO, R.VL_NOTA FROM TB_REMESSA_PRODUCAO R"
                    " JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = R.ID_FOR_REMESSA)"
                    " JOIN TB_CLIENTE C ON (C.ID_CLIENTE = R.ID_CLIENTE)"
                    " WHERE C.ID_GRUPO_EMPRESA = ? AND R.DT_EMISSAO BETWEEN ? AND ? AND R.ID_FORN_TINT = ?"
                    " AND R.NF_QUEBRA = 'S'"
                    " UNION ALL SELECT 'TINTURARIA', F.NOME, NR.NR_NOTA_RETORNO, T.DT_EMISSAO, SUM(NR.VALOR)"
                    " FROM TB_NOTA_RETORNO NR JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = NR.ID_FOR_TINGIMENTO)"
                    " JOIN TB_TINGIMENTO T ON (T.ID_TINGIMENTO = NR.ID_TINGIMENTO)"
                    " JOIN TB_CLIENTE C ON (C.ID_CLIENTE = NR.ID_CLIENTE)"
                    " WHERE C.ID_GRUPO_EMPRESA = ? AND T.DT_EMISSAO BETWEEN ? AND ? AND NR.ID_FOR_TINT = ?"
                    " GROUP BY F.NOME, NR.NR_NOTA_RETORNO, T.DT_EMISSAO"),
                  {f.grupo, f.inicio, f.fim, f.tinturaria, f.grupo, f.inicio, f.fim, f.tinturaria}, &rs))
        return false;
    // Here the supplier name is in column 1, because this query orders its columns differently
    // from the billing query.
    for (const Linha &l : rs)
        r->notasQuebra << NotaLista{texto(l[0]), texto(l[1]), l[2].toLongLong(), l[3].toDate(), decimalDe(l[4], 2)};

    // daysTo is signed, so the lead time is negative when the first break note predates the first
    // yarn note. Without both dates there is no value.
    if (!r->fios.isEmpty() && !r->notasQuebra.isEmpty() && r->fios.first().dtEmissao.isValid()
        && r->notasQuebra.first().dtEmissao.isValid())
        r->leadTime = r->fios.first().dtEmissao.daysTo(r->notasQuebra.first().dtEmissao);
    return true;
}

} // namespace

bool calculaFechamento(const QString &cx, const FiltroFechamento &f, Fechamento *r, QString *erro)
{
    Instrucoes t(cx, Instrucoes::Avulsas);
    if (calcula(t, f, r))
        return true;
    // erro is optional, and a null pointer just drops the message.
    if (erro)
        *erro = t.erro();
    return false;
}

} // namespace tramel::payables
