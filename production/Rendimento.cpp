/*
 * Computes the monthly yields of the knitting mill and the dye house and flags the months outside
 * the usual range. CalculaRendimentos lays out one entry per month and adds kilograms from the
 * shipment and dyeing queries into them. It then turns each month that has a base into a
 * percentage. Finally it builds a range from those percentages with FaixaUsualDe and marks each
 * month with ForaDoUsual.
 */
#include "production/Rendimento.h"

#include <algorithm>

#include "platform/dataset/Instrucoes.h"

namespace tramel::production {

using tramel::Decimal;
using tramel::dataset::Instrucoes;
using tramel::dataset::Linha;

namespace {

Decimal percentual(const Decimal &parte, const Decimal &base)
{
    // Multiplies first, keeping 9 decimals so the quotient loses no precision, then divides and
    // rounds to 2: 950 of 1000 gives 95.00. The callers here only pass a base above zero.
    return parte.multiplied(Decimal(100, 0), 9).divided(base, 2);
}

// The median of sorted values (the mean of the two middle ones when even).
Decimal mediana(const QList<Decimal> &v, int de, int ate)
{
    // Works on the half-open range [de, ate): with de 0 and ate 4 it averages v[1] and v[2]; with
    // ate 3 it returns v[1].
    const int n = ate - de;
    if (n % 2)
        return v[de + n / 2];
    return (v[de + n / 2 - 1] + v[de + n / 2]).divided(Decimal(2, 0), 3);
}

} // namespace

// The list is taken by value, so the sort leaves the caller's list alone. Q1 and Q3 are the
// medians of the lower and upper halves, with the middle value left out when n is odd, and the
// bounds lie 1.5 times their spread beyond them. For 90, 92, 94, 96, 98: q1 is 91, q3 is 97, the
// margin is 9, and the range runs from 82.00 to 106.00.
FaixaUsual FaixaUsualDe(QList<Decimal> valores)
{
    FaixaUsual f;
    // With fewer than four values, the range stays invalid.
    if (valores.size() < 4)
        return f;
    std::sort(valores.begin(), valores.end());
    const int n = int(valores.size());
    const Decimal q1 = mediana(valores, 0, n / 2);
    const Decimal q3 = mediana(valores, (n + 1) / 2, n);
    const Decimal margem = (q3 - q1).multiplied(Decimal(15, 1), 3);
    f.valida = true;
    f.minimo = (q1 - margem).rescaled(2);
    f.maximo = (q3 + margem).rescaled(2);
    return f;
}

bool ForaDoUsual(const FaixaUsual &faixa, const Decimal &rendimento)
{
    // Above 100 counts as out of range even when too few months gave a valid range.
    if (rendimento > Decimal(100, 0))
        return true;
    return faixa.valida && (rendimento < faixa.minimo || rendimento > faixa.maximo);
}

QString TextoMes(const QDate &mes) { return mes.toString(QStringLiteral("MM/yyyy")); }

Rendimentos CalculaRendimentos(const QString &conexao, const FiltroRendimento &filtro)
{
    Rendimentos r;
    // At least one month. For three months, the period covers the month of ate and the two before
    // it, from the first day of the first month to the last day of the last.
    const int meses = std::max(1, filtro.meses);
    const QDate ultimo = QDate(filtro.ate.year(), filtro.ate.month(), 1);
    const QDate primeiro = ultimo.addMonths(-(meses - 1));
    const QDate fim = ultimo.addMonths(1).addDays(-1);
    for (int i = 0; i < meses; ++i) {
        MesRendimento m;
        m.mes = primeiro.addMonths(i);
        r.meses << m;
    }
    // Month offset from primeiro, counted across years; rows that land outside 0..meses−1 are
    // skipped.
    auto indice = [&](const QDate &d) { return (d.year() - primeiro.year()) * 12 + d.month() - primeiro.month(); };

    Instrucoes t(conexao, Instrucoes::Avulsas);
    t.setLeituraConsistente(true);
    const QString grupo = filtro.grupo ? QStringLiteral(" AND C.ID_GRUPO_EMPRESA = ?") : QString();
    if (filtro.malharia) {
        QVariantList valores = {QVariant(qlonglong(filtro.malharia)), primeiro, fim};
        // The group key goes last, matching its placeholder after the date range.
        if (filtro.grupo)
            valores << QVariant(qlonglong(filtro.grupo));
        t.cadaLinha(QStringLiteral("SELECT R.DT_EMISSAO, R.NF_QUEBRA, SUM(IR.QUANT_FATURADO)"
                                   " FROM TB_REMESSA_PRODUCAO R"
                                   " JOIN TB_ITEM_REMESSA_PRODUCAO IR ON (IR.ID_REMESSA = R.ID_REMESSA)"
                                   " JOIN TB_CLIENTE C ON (C.ID_CLIENTE = R.ID_CLIENTE)"
                                   " WHERE R.ID_FOR_REMESSA = ? AND R.DT_EMISSAO BETWEEN ? AND ?")
                        + grupo + QStringLiteral(" GROUP BY R.DT_EMISSAO, R.NF_QUEBRA"),
                    valores, [&](const Linha &l) {
                        const int i = indice(l[0].toDate());
                        if (i < 0 || i >= meses)
                            return true;
                        const Decimal kg = t.decimal(l[2], 4);
                        r.meses[i].fio += kg;
                        // Rows flagged "S" in NF_QUEBRA count as yarn sent but not as knit cloth.
                        if (l[1].toString() != QLatin1String("S"))
                            r.meses[i].malha += kg;
                        return true;
                    });
    }
    if (filtro.tinturaria) {
        QVariantList valores = {QVariant(qlonglong(filtro.tinturaria)), primeiro, fim};
        if (filtro.grupo)
            valores << QVariant(qlonglong(filtro.grupo));
        // Only dyeings with a return note are read. Each adds its invoiced item weight as received
        // and its return quantities as returned.
        t.cadaLinha(QStringLiteral("SELECT T.DT_EMISSAO,"
                                   " (SELECT SUM(IT.QUANT_FATURADO) FROM TB_ITEM_TINGIMENTO IT WHERE IT.ID_TINGIMENTO = T.ID_TINGIMENTO),"
                                   " (SELECT SUM(NR.QUANT) FROM TB_NOTA_RETORNO NR WHERE NR.ID_TINGIMENTO = T.ID_TINGIMENTO)"
                                   " FROM TB_TINGIMENTO T"
                                   " JOIN TB_CLIENTE C ON (C.ID_CLIENTE = T.ID_CLIENTE)"
                                   " WHERE T.ID_FOR_TINGIMENTO = ? AND T.DT_EMISSAO BETWEEN ? AND ?")
                        + grupo
                        + QStringLiteral(" AND EXISTS (SELECT 1 FROM TB_NOTA_RETORNO NR WHERE NR.ID_TINGIMENTO = T.ID_TINGIMENTO)"),
                    valores, [&](const Linha &l) {
                        const int i = indice(l[0].toDate());
                        if (i < 0 || i >= meses)
                            return true;
                        r.meses[i].recebido += t.decimal(l[1], 4);
                        r.meses[i].retornado += t.decimal(l[2], 4);
                        return true;
                    });
    }
    // On an error, r.ok stays false and no yields or ranges are computed.
    if (!t.ok()) {
        r.erro = t.erro();
        return r;
    }
    QList<Decimal> malharia, tinturaria;
    for (MesRendimento &m : r.meses) {
        // Months without positive yarn or received weight get no yield, stay out of the range and
        // are never flagged.
        if (m.fio > Decimal()) {
            m.temMalharia = true;
            m.rendMalharia = percentual(m.malha, m.fio);
            malharia << m.rendMalharia;
        }
        if (m.recebido > Decimal()) {
            m.temTinturaria = true;
            m.rendTinturaria = percentual(m.retornado, m.recebido);
            tinturaria << m.rendTinturaria;
        }
    }
    r.faixaMalharia = FaixaUsualDe(malharia);
    r.faixaTinturaria = FaixaUsualDe(tinturaria);
    for (MesRendimento &m : r.meses) {
        m.foraMalharia = m.temMalharia && ForaDoUsual(r.faixaMalharia, m.rendMalharia);
        m.foraTinturaria = m.temTinturaria && ForaDoUsual(r.faixaTinturaria, m.rendTinturaria);
    }
    r.ok = true;
    return r;
}

} // namespace tramel::production
