/*
 * Reads and writes dyeing invoices (TB_TINGIMENTO), their received items and their return and loss
 * notes, all tied to finalized dye-house programmings with open balance. Each public function
 * opens its own read scope or transaction on the TDM connection and works through the Instrucoes
 * handle it is given. Writers check t.ok() at the end and turn the outcome into a Resultado.
 * leNota loads the header fields used for status and ownership checks. somaTotal recomputes the
 * header totals from the item rows and runs after each header or item change; item writes and
 * deletes also move the change in kilograms into TB_ITEM_PRG.QT_PRG.
 */
#include "production/Tingimento.h"

#include "payables/TotaisTingimento.h"
#include "platform/core/Format.h"
#include "data/uDM.h"
#include "platform/dataset/Instrucoes.h"

namespace tramel::production {

using tramel::Decimal;
using tramel::dataset::Instrucoes;
using tramel::dataset::decimalDe;
using tramel::dataset::emLeitura;
using tramel::dataset::emTransacao;
namespace tx = textosTing;

namespace {

// Programmed items that still have balance (SALDO_PRG > 0) for one dye house, client and shipment
// number, in programmings with status 'F'; ItensProgramados appends its ORDER BY.
// GravaCabecalhoTingimento repeats this WHERE in its count query, so a filter changed here should
// also be changed there.
const QString kSqlProgramados = QStringLiteral(
    "SELECT IP.ID_ITEM_PRG, IP.ID_ARTIGO, IP.ID_PRG_TINTURARIA, A.NOME_ARTIGO, IP.ID_CORES, C.DESCRICAO,"
    " IP.COD_ESTAMPA, IP.COD_VARIANTE, IP.VL_UNIT, P.NR_NOTA, P.NR_NOTA_REMESSA,"
    " IP.QUANT, IP.QT_PRG, IP.SALDO_PRG, IP.PESO"
    " FROM TB_ITEM_PRG IP"
    " JOIN TB_PRG_TINTURARIA P ON (P.ID_PRG_TINTURARIA = IP.ID_PRG_TINTURARIA)"
    " JOIN TB_ARTIGO A ON (A.ID_ARTIGO = IP.ID_ARTIGO)"
    " JOIN TB_CORES C ON (C.ID_CORES = IP.ID_CORES)"
    " WHERE IP.SALDO_PRG > 0 AND P.ID_FOR_TINTURARIA = ? AND P.ID_CLIENTE = ?"
    " AND P.STATUS = 'F' AND P.NR_NOTA_REMESSA = ?");

// Header fields of one invoice as read by leNota; when no row matched, existe stays false, status
// stays empty and every id stays zero.
struct Nota {
    bool existe = false;
    QString status;
    qint64 idTinturaria = 0, idCliente = 0, nrNotaFiscal = 0, nrNfTingimento = 0;
};

// Returns a default Nota when the id has no row. Status is trimmed, so a blank-padded value still
// compares equal to "F". Fields are read by column position, so the select list and the
// assignments below must change together.
Nota leNota(Instrucoes &t, qint64 id)
{
    Nota n;
    const auto r = t.linhas(QStringLiteral("SELECT T.STATUS, T.ID_FOR_TINGIMENTO, T.ID_CLIENTE, T.NR_NOTA_FISCAL,"
                                           " T.NR_NF_TINGIMENTO FROM TB_TINGIMENTO T WHERE T.ID_TINGIMENTO = ?"),
                            {id});
    if (r.isEmpty())
        return n;
    n.existe = true;
    n.status = r.first()[0].toString().trimmed();
    n.idTinturaria = r.first()[1].toLongLong();
    n.idCliente = r.first()[2].toLongLong();
    n.nrNotaFiscal = r.first()[3].toLongLong();
    n.nrNfTingimento = r.first()[4].toLongLong();
    return n;
}

// Recomputes the header totals of invoice id from its items, inside the caller's transaction, and
// reports nothing itself; callers read t.ok() afterwards. COALESCE keeps an invoice with no items
// at zero rather than NULL. The por-fora and NF totals come from CalculaTotaisTingimento, fed with
// the header's VL_NOTA, the summed VL_TOTAL and the summed VL_TOTAL_REAL.
void somaTotal(Instrucoes &t, qint64 id)
{
    const auto r = t.linhas(QStringLiteral("SELECT COALESCE(SUM(IR.VL_TOTAL), 0), COALESCE(SUM(IR.QT_ROLOS), 0),"
                                           " COALESCE(SUM(IR.VL_TOTAL_REAL), 0), COALESCE(SUM(IR.QUANT_FATURADO), 0),"
                                           " COALESCE(SUM(IR.PESO_PRG), 0), COALESCE(SUM(IR.QT_ROLOS_PRG), 0)"
                                           " FROM TB_ITEM_TINGIMENTO IR WHERE IR.ID_TINGIMENTO = ?"),
                            {id});
    // An aggregate without GROUP BY yields one row, so this return only leaves the header
    // untouched when no row came back.
    if (r.isEmpty())
        return;
    const auto &l = r.first();
    const Decimal vlNota = decimalDe(t.valor(QStringLiteral("SELECT T.VL_NOTA FROM TB_TINGIMENTO T WHERE T.ID_TINGIMENTO = ?"), {id}));
    const auto tot = tramel::payables::CalculaTotaisTingimento(vlNota, decimalDe(l[0]), decimalDe(l[2]));
    const Decimal porFora = tot.vlPorFora;
    const Decimal totalNf = tot.vlTotalNf;
    // QUANT_NF takes the summed PESO_PRG and QUANT_FATURADO the summed billed kilograms, both
    // rescaled to three decimals. QT_PROGRAMADO takes the summed QT_ROLOS_PRG and TOTAL_ROLOS the
    // summed QT_ROLOS.
    t.exec(QStringLiteral("UPDATE TB_TINGIMENTO SET TOTAL_ROLOS = ?, VL_POR_FORA = ?, VL_TOTAL_NF = ?, QUANT_NF = ?,"
                          " QT_PROGRAMADO = ?, QUANT_FATURADO = ? WHERE ID_TINGIMENTO = ?"),
           {l[1].toLongLong(), QVariant::fromValue(porFora), QVariant::fromValue(totalNf),
            QVariant::fromValue(decimalDe(l[4]).rescaled(3)), l[5].toLongLong(),
            QVariant::fromValue(decimalDe(l[3]).rescaled(3)), id});
}

} // namespace

// Runs kSqlProgramados in a read scope and copies each row, by column position, into an
// ItemProgramado in ID_ITEM_PRG order. When nothing matches, the list comes back empty. The 0 the
// lambda returns is not used here.
QList<ItemProgramado> ItensProgramados(qint64 idTinturaria, qint64 idCliente, qint64 nrNotaRemessa)
{
    QList<ItemProgramado> lista;
    emLeitura(TDM::connectionName(), [&](Instrucoes &t) {
        const auto r = t.linhas(kSqlProgramados + QStringLiteral(" ORDER BY IP.ID_ITEM_PRG"),
                                {idTinturaria, idCliente, nrNotaRemessa});
        for (const auto &l : r) {
            ItemProgramado i;
            i.idItemPrg = l[0].toLongLong();
            i.idArtigo = l[1].toLongLong();
            i.idPrg = l[2].toLongLong();
            i.nomeArtigo = l[3].toString();
            i.idCores = l[4].toLongLong();
            i.cor = l[5].toString();
            i.codEstampa = l[6].toString();
            i.codVariante = l[7].toString();
            i.vlUnit = decimalDe(l[8]);
            i.nrNota = l[9].toLongLong();
            i.nrNotaRemessa = l[10].toLongLong();
            i.quant = decimalDe(l[11]);
            i.qtPrg = decimalDe(l[12]);
            i.saldoPrg = decimalDe(l[13]);
            i.peso = decimalDe(l[14]);
            lista << i;
        }
        return 0;
    });
    return lista;
}

// Lists the distinct shipment numbers that still have at least one programmed item with balance
// for this dye house and client in a finalized programming, in ascending order. These are the
// values that GravaCabecalhoTingimento accepts as nrNfTingimento.
QList<qint64> RemessasComSaldo(qint64 idTinturaria, qint64 idCliente)
{
    QList<qint64> lista;
    emLeitura(TDM::connectionName(), [&](Instrucoes &t) {
        const auto r = t.linhas(QStringLiteral("SELECT P.NR_NOTA_REMESSA FROM TB_ITEM_PRG IP"
                                               " JOIN TB_PRG_TINTURARIA P ON (P.ID_PRG_TINTURARIA = IP.ID_PRG_TINTURARIA)"
                                               " WHERE IP.SALDO_PRG > 0 AND P.ID_FOR_TINTURARIA = ? AND P.ID_CLIENTE = ?"
                                               " AND P.STATUS = 'F' GROUP BY P.NR_NOTA_REMESSA ORDER BY 1"),
                                {idTinturaria, idCliente});
        for (const auto &l : r)
            lista << l[0].toLongLong();
        return 0;
    });
    return lista;
}

// Creates the header when idTingimento is 0 and otherwise updates it, all in one transaction. An
// existing header must be found and must not be finalized. Required fields are checked before any
// shipment lookup. On success the result carries the new or existing id.
Resultado GravaCabecalhoTingimento(const CabecalhoTingimento &c)
{
    return emTransacao(TDM::connectionName(), [&](Instrucoes &t) {
        Nota atual;
        if (c.idTingimento != 0) {
            atual = leNota(t, c.idTingimento);
            if (!atual.existe)
                return Resultado::falha(tx::kSemNota);
            if (atual.status == QLatin1String("F"))
                return Resultado::falha(tx::kNotaFinalizada);
        }
        // required fields before the shipment query
        if (c.idTinturaria <= 0)
            return Resultado::falha(tx::kInformarMalharia);
        if (c.idCliente <= 0)
            return Resultado::falha(tx::kInformarCliente);
        if (c.nrNfTingimento <= 0)
            return Resultado::falha(tx::kInformarRemessa);
        if (c.vlNota.isNegative())
            return Resultado::falha(tx::kValorInvalido);
        // The shipment is checked again only for a new header or when shipment, client or dye
        // house changed. For example, an edit that changes only vlNota skips the count, so it
        // still saves after the shipment's balance is used up.
        const bool mudouRemessa = c.idTingimento == 0 || atual.nrNfTingimento != c.nrNfTingimento
                                  || atual.idCliente != c.idCliente || atual.idTinturaria != c.idTinturaria;
        if (mudouRemessa) {
            const QVariant n = t.valor(QStringLiteral("SELECT COUNT(*) FROM TB_ITEM_PRG IP"
                                                      " JOIN TB_PRG_TINTURARIA P ON (P.ID_PRG_TINTURARIA = IP.ID_PRG_TINTURARIA)"
                                                      " WHERE IP.SALDO_PRG > 0 AND P.ID_FOR_TINTURARIA = ? AND P.ID_CLIENTE = ?"
                                                      " AND P.STATUS = 'F' AND P.NR_NOTA_REMESSA = ?"),
                                       {c.idTinturaria, c.idCliente, c.nrNfTingimento});
            if (n.toLongLong() == 0)
                return Resultado::falha(tx::kRemessaNaoEncontrada);
        }
        // An invalid date is stored as NULL rather than as a bound invalid QDate.
        const QVariant data = c.dtEmissao.isValid() ? QVariant(c.dtEmissao) : QVariant();
        qint64 id = c.idTingimento;
        if (id == 0) {
            // A new header starts with STATUS 'A' and zero quantities, totals and rolls. somaTotal
            // fills them in below. ID_FORN_TINT receives the same dye-house id as
            // ID_FOR_TINGIMENTO.
            id = t.proximaChave(QStringLiteral("TB_TINGIMENTO"), QStringLiteral("ID_TINGIMENTO"));
            t.exec(QStringLiteral("INSERT INTO TB_TINGIMENTO (ID_TINGIMENTO, ID_FOR_TINGIMENTO, STATUS, QUANT_NF,"
                                  " QUANT_FATURADO, QUANT_SALDO, ID_CLIENTE, DT_EMISSAO, NR_NOTA_FISCAL, VL_NOTA,"
                                  " VL_POR_FORA, VL_TOTAL_NF, ID_FORN_TINT, NR_NF_TINGIMENTO, TOTAL_ROLOS)"
                                  " VALUES (?, ?, 'A', 0, 0, 0, ?, ?, ?, ?, 0, 0, ?, ?, 0)"),
                   {id, c.idTinturaria, c.idCliente, data, c.nrNotaFiscal, QVariant::fromValue(c.vlNota),
                    c.idTinturaria, c.nrNfTingimento});
        } else {
            t.exec(QStringLiteral("UPDATE TB_TINGIMENTO SET ID_FOR_TINGIMENTO = ?, ID_FORN_TINT = ?, ID_CLIENTE = ?,"
                                  " DT_EMISSAO = ?, NR_NOTA_FISCAL = ?, VL_NOTA = ?, NR_NF_TINGIMENTO = ?"
                                  " WHERE ID_TINGIMENTO = ?"),
                   {c.idTinturaria, c.idTinturaria, c.idCliente, data, c.nrNotaFiscal, QVariant::fromValue(c.vlNota),
                    c.nrNfTingimento, id});
            // Items keep their own copies of the invoice number, client and dye house, so an
            // edited header rewrites them on every item of the invoice.
            t.exec(QStringLiteral("UPDATE TB_ITEM_TINGIMENTO SET NR_NOTA_FISCAL = ?, ID_CLIENTE = ?,"
                                  " ID_FORN_MALHARIA = ? WHERE ID_TINGIMENTO = ?"),
                   {c.nrNotaFiscal, c.idCliente, c.idTinturaria, id});
        }
        // Runs for edits too, because VL_NOTA may have changed and the por-fora and NF totals
        // depend on it.
        somaTotal(t, id);
        return t.ok() ? Resultado::sucesso(id) : Resultado::falha(tx::kFalhaGravar);
    });
}

// Inserts or updates one received item. Column-size checks run before any transaction opens.
// Inside the transaction the code checks invoice status, a positive weight, a non-negative price,
// item ownership and that the item belongs to the programming. Going over the balance is reported
// in excedeSaldo but not refused.
ResultadoRecebimento GravaItemTingimento(const RecebimentoItem &item)
{
    ResultadoRecebimento res;
    // The kilograms go in as typed (QUANT_FATURADO keeps four decimals) and
    // the total as its NUMERIC(18,3) holds it: a value the row cannot hold is
    // refused, never rounded nor let overflow.
    QString recusa = columnRefusal(item.quantFaturado, 18, 4, QStringLiteral("Peso"));
    if (recusa.isEmpty())
        recusa = columnRefusal(item.vlUnit, 18, 3, QStringLiteral("Vl.Unit"));
    Decimal total;
    if (recusa.isEmpty()) {
        try {
            // The total is computed at three decimals, e.g. 12.5 kg × 4.20 = 52.500. A
            // DecimalOverflow thrown here becomes a refusal message instead of escaping.
            total = item.quantFaturado.multiplied(item.vlUnit, 3);
            recusa = columnRefusal(total, 18, 3, QStringLiteral("Total"));
        } catch (const DecimalOverflow &) {
            recusa = QStringLiteral("O valor total do item é grande demais para o campo Total.");
        }
    }
    if (!recusa.isEmpty()) {
        // Overwrites only the Resultado base of res, so saldo and excedeSaldo keep their default
        // values on this early refusal.
        static_cast<Resultado &>(res) = Resultado::falha(recusa);
        return res;
    }
    const Resultado r = emTransacao(TDM::connectionName(), [&](Instrucoes &t) {
        // Reset first so that any failure before the balance is computed reports excedeSaldo as
        // false.
        res.excedeSaldo = false;
        const Nota n = leNota(t, item.idTingimento);
        if (!n.existe)
            return Resultado::falha(tx::kSemNota);
        if (n.status == QLatin1String("F"))
            return Resultado::falha(tx::kNotaFinalizada);
        if (item.quantFaturado <= Decimal())
            return Resultado::falha(tx::kPesoInvalido);
        if (item.vlUnit.isNegative())
            return Resultado::falha(tx::kValorInvalido);

        qint64 idItemPrg = item.idItemPrg;
        Decimal anterior;
        // When editing, the stored row must belong to this invoice. Its own ID_ITEM_PRG replaces
        // item.idItemPrg, and anterior keeps the old quantity so that only the difference moves
        // into QT_PRG.
        if (item.idItem != 0) {
            const auto atual = t.linhas(QStringLiteral("SELECT I.ID_ITEM_PRG, I.QUANT_FATURADO FROM TB_ITEM_TINGIMENTO I"
                                                       " WHERE I.ID_ITEM_TINGIMENTO = ? AND I.ID_TINGIMENTO = ?"),
                                        {item.idItem, item.idTingimento});
            if (atual.isEmpty())
                return Resultado::falha(tx::kItemNaoProgramado);
            idItemPrg = atual.first()[0].toLongLong();
            anterior = decimalDe(atual.first()[1]);
        }
        // The programmed item must belong to this invoice's dye house, client
        // and shipment number, in a finalized programming.
        const auto prg = t.linhas(QStringLiteral("SELECT IP.ID_ARTIGO, IP.ID_PRG_TINTURARIA, IP.QUANT, IP.PESO,"
                                                 " IP.ID_CORES, IP.SALDO_PRG FROM TB_ITEM_PRG IP"
                                                 " JOIN TB_PRG_TINTURARIA P ON (P.ID_PRG_TINTURARIA = IP.ID_PRG_TINTURARIA)"
                                                 " WHERE IP.ID_ITEM_PRG = ? AND P.ID_FOR_TINTURARIA = ? AND P.ID_CLIENTE = ?"
                                                 " AND P.NR_NOTA_REMESSA = ? AND P.STATUS = 'F'"),
                                  {idItemPrg, n.idTinturaria, n.idCliente, n.nrNfTingimento});
        // A failed query is reported as a write failure, not as an item missing from the
        // programming.
        if (!t.ok())
            return Resultado::falha(tx::kFalhaGravar);
        if (prg.isEmpty())
            return Resultado::falha(tx::kItemNaoProgramado);
        const auto &p = prg.first();
        // The balance is SALDO_PRG plus the item's previous quantity, which is zero for a new
        // item. Example: SALDO_PRG 100 with a previous quantity of 30 gives saldo 130. A new
        // quantity of 120 then leaves excedeSaldo false, and a quantity of 140 sets it true.
        res.saldo = decimalDe(p[5]) + anterior;
        res.excedeSaldo = item.quantFaturado > res.saldo;

        const Decimal qtd = item.quantFaturado;
        qint64 id = item.idItem;
        if (id == 0) {
            // A new item copies client, dye house, invoice and shipment numbers from the header.
            // It takes article, programming, weight and colour from the programmed item, with
            // rolls taken from IP.QUANT as a whole number. ID_PRODUCAO receives the invoice id. A
            // non-empty corAlterada is cut to 100 characters and an empty one becomes NULL.
            id = t.proximaChave(QStringLiteral("TB_ITEM_TINGIMENTO"), QStringLiteral("ID_ITEM_TINGIMENTO"));
            t.exec(QStringLiteral("INSERT INTO TB_ITEM_TINGIMENTO (ID_ITEM_TINGIMENTO, ID_TINGIMENTO, ID_ARTIGO,"
                                  " QUANT_FATURADO, VL_UNIT, VL_TOTAL, ID_CLIENTE, ID_FORN_MALHARIA, NR_NOTA_FISCAL,"
                                  " NR_NF_TINGIMENTO, ID_PRODUCAO, ID_ITEM_PRG, ID_PRG_TINTURARIA, COR_ALTERADA,"
                                  " QT_ROLOS_PRG, PESO_PRG, ID_CORES)"
                                  " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {id, item.idTingimento, p[0], QVariant::fromValue(qtd), QVariant::fromValue(item.vlUnit),
                    QVariant::fromValue(total), n.idCliente, n.idTinturaria, n.nrNotaFiscal, n.nrNfTingimento,
                    item.idTingimento, idItemPrg, p[1],
                    item.corAlterada.isEmpty() ? QVariant() : QVariant(item.corAlterada.left(100)),
                    decimalDe(p[2]).toInt64(), p[3], p[4]});
        } else {
            // An edit changes only quantity, price and totals. VL_TOTAL_REAL is recomputed from
            // the row's stored VL_UNIT_REAL, with NULL counted as zero.
            t.exec(QStringLiteral("UPDATE TB_ITEM_TINGIMENTO SET QUANT_FATURADO = ?, VL_UNIT = ?, VL_TOTAL = ?,"
                                  " VL_TOTAL_REAL = ? * COALESCE(VL_UNIT_REAL, 0) WHERE ID_ITEM_TINGIMENTO = ?"),
                   {QVariant::fromValue(qtd), QVariant::fromValue(item.vlUnit), QVariant::fromValue(total),
                    QVariant::fromValue(qtd), id});
        }
        // Example: an edit from 30 to 25 kg adds -5 to QT_PRG. A new item has anterior at zero, so
        // its whole quantity is added. No update runs when the quantity did not change.
        const Decimal delta = qtd - anterior;
        if (!delta.isZero())
            t.exec(QStringLiteral("UPDATE TB_ITEM_PRG SET QT_PRG = COALESCE(QT_PRG, 0) + ? WHERE ID_ITEM_PRG = ?"),
                   {QVariant::fromValue(delta.rescaled(3)), idItemPrg});
        somaTotal(t, item.idTingimento);
        return t.ok() ? Resultado::sucesso(id) : Resultado::falha(tx::kFalhaGravar);
    });
    static_cast<Resultado &>(res) = r;
    return res;
}

// Deletes one item unless its invoice is finalized. Its billed kilograms are subtracted from the
// programmed item's QT_PRG, and the invoice totals are then recomputed, all in one transaction.
Resultado ExcluiItemTingimento(qint64 idItem)
{
    return emTransacao(TDM::connectionName(), [&](Instrucoes &t) {
        const auto r = t.linhas(QStringLiteral("SELECT I.ID_TINGIMENTO, I.ID_ITEM_PRG, I.QUANT_FATURADO"
                                               " FROM TB_ITEM_TINGIMENTO I WHERE I.ID_ITEM_TINGIMENTO = ?"),
                                {idItem});
        if (r.isEmpty())
            return Resultado::falha(tx::kItemNaoProgramado);
        const qint64 idTing = r.first()[0].toLongLong();
        const Nota n = leNota(t, idTing);
        if (n.status == QLatin1String("F"))
            return Resultado::falha(tx::kNotaFinalizada);
        t.exec(QStringLiteral("DELETE FROM TB_ITEM_TINGIMENTO WHERE ID_ITEM_TINGIMENTO = ?"), {idItem});
        // the kilograms go back to the programmed item
        t.exec(QStringLiteral("UPDATE TB_ITEM_PRG SET QT_PRG = COALESCE(QT_PRG, 0) - ? WHERE ID_ITEM_PRG = ?"),
               {QVariant::fromValue(decimalDe(r.first()[2]).rescaled(3)), r.first()[1]});
        somaTotal(t, idTing);
        return t.ok() ? Resultado::sucesso(idItem) : Resultado::falha(tx::kFalhaGravar);
    });
}

// Deletes an open header only when it has no items, return notes or loss notes. The three counts
// are added in a single select against the one-row RDB$DATABASE table; any nonzero sum refuses the
// deletion.
Resultado ExcluiTingimento(qint64 idTingimento)
{
    return emTransacao(TDM::connectionName(), [&](Instrucoes &t) {
        const Nota n = leNota(t, idTingimento);
        if (!n.existe)
            return Resultado::falha(tx::kSemNota);
        if (n.status == QLatin1String("F"))
            return Resultado::falha(tx::kNotaFinalizada);
        const QVariant itens = t.valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM TB_ITEM_TINGIMENTO I WHERE I.ID_TINGIMENTO = ?)"
                                                      " + (SELECT COUNT(*) FROM TB_NOTA_RETORNO R WHERE R.ID_TINGIMENTO = ?)"
                                                      " + (SELECT COUNT(*) FROM TB_NOTA_QUEBRA Q WHERE Q.ID_TINGIMENTO = ?)"
                                                      " FROM RDB$DATABASE"),
                                       {idTingimento, idTingimento, idTingimento});
        if (itens.toLongLong() > 0)
            return Resultado::falha(tx::kExcluirComItens);
        t.exec(QStringLiteral("DELETE FROM TB_TINGIMENTO WHERE ID_TINGIMENTO = ?"), {idTingimento});
        return t.ok() ? Resultado::sucesso(idTingimento) : Resultado::falha(tx::kFalhaGravar);
    });
}

// Recomputes one invoice's totals in its own transaction, for callers that are not already inside
// one.
Resultado SomaTotalTingimento(qint64 idTingimento)
{
    return emTransacao(TDM::connectionName(), [&](Instrucoes &t) {
        somaTotal(t, idTingimento);
        return t.ok() ? Resultado::sucesso(idTingimento) : Resultado::falha(tx::kFalhaGravar);
    });
}

// Finalizes an invoice only if it has items, at least one debit payable linked through ID_PRODUCAO
// with origin TINGIMENTO, and at least one return note. The checks run in that order, and the
// first one missing is the one reported. The already-finalized check comes last, so a finalized
// invoice with no items reports kSemItens. The update is limited to STATUS 'A'.
Resultado FinalizaTingimento(qint64 idTingimento)
{
    return emTransacao(TDM::connectionName(), [&](Instrucoes &t) {
        const Nota n = leNota(t, idTingimento);
        if (!n.existe)
            return Resultado::falha(tx::kSemNota);
        const auto conta = [&](const QString &sql) { return t.valor(sql, {idTingimento}).toLongLong(); };
        if (conta(QStringLiteral("SELECT COUNT(*) FROM TB_ITEM_TINGIMENTO I WHERE I.ID_TINGIMENTO = ?")) == 0)
            return Resultado::falha(tx::kSemItens);
        // this invoice's own instalments only
        if (conta(QStringLiteral("SELECT COUNT(*) FROM TB_CONTAS_PAGAR CP WHERE CP.ID_PRODUCAO = ?"
                                 " AND CP.ORIGEM = 'TINGIMENTO' AND CP.TP_MOV = 'D'")) == 0)
            return Resultado::falha(tx::kSemPagamento);
        if (conta(QStringLiteral("SELECT COUNT(*) FROM TB_NOTA_RETORNO R WHERE R.ID_TINGIMENTO = ?")) == 0)
            return Resultado::falha(tx::kSemRetorno);
        if (n.status == QLatin1String("F"))
            return Resultado::falha(tx::kNotaFinalizada);
        t.exec(QStringLiteral("UPDATE TB_TINGIMENTO SET STATUS = 'F' WHERE ID_TINGIMENTO = ? AND STATUS = 'A'"),
               {idTingimento});
        return t.ok() ? Resultado::sucesso(idTingimento, tx::kFinalizado) : Resultado::falha(tx::kFalhaGravar);
    });
}

// Changes a programmed item's colour only to a colour whose ID_FORNECEDOR is the programming's dye
// house, and sets the item's STATUS back to 'A'. A database error returns the database's own
// message. Any row count other than one is reported as colour not found.
Resultado AlteraCorItemPrg(qint64 idItemPrg, qint64 idCores)
{
    return emTransacao(TDM::connectionName(), [&](Instrucoes &t) {
        // the new colour must be one of the programming's dye house
        const QVariant n = t.valor(QStringLiteral("SELECT COUNT(*) FROM TB_ITEM_PRG I"
                                                  " JOIN TB_PRG_TINTURARIA P ON (P.ID_PRG_TINTURARIA = I.ID_PRG_TINTURARIA)"
                                                  " JOIN TB_CORES C ON (C.ID_FORNECEDOR = P.ID_FOR_TINTURARIA)"
                                                  " WHERE I.ID_ITEM_PRG = ? AND C.ID_CORES = ?"),
                                   {idItemPrg, idCores});
        if (n.toLongLong() == 0)
            return Resultado::falha(tx::kCorNaoEncontrada);
        qint64 linhas = 0;
        t.exec(QStringLiteral("UPDATE TB_ITEM_PRG I SET I.ID_CORES = ?, I.STATUS = 'A' WHERE I.ID_ITEM_PRG = ?"),
               {idCores, idItemPrg}, &linhas);
        if (!t.ok())
            return Resultado::falha(t.erro());
        return linhas == 1 ? Resultado::sucesso(idItemPrg, tx::kCorAlterada) : Resultado::falha(tx::kCorNaoEncontrada);
    });
}

// Saves a return note or a loss note; the type chooses the table, key column and number column.
// Those names are fixed literals placed with arg(), and all values are bound as parameters. The
// invoice must exist, but its status is not checked. An update also requires that the note belongs
// to that invoice.
Resultado GravaNotaTingimento(const NotaTingimento &nota)
{
    const bool retorno = nota.tipo == TipoNotaTingimento::Retorno;
    const QString tabela = retorno ? QStringLiteral("TB_NOTA_RETORNO") : QStringLiteral("TB_NOTA_QUEBRA");
    const QString chave = retorno ? QStringLiteral("ID_NOTA_RETORNO") : QStringLiteral("ID_NOTA_QUEBRA");
    const QString numero = retorno ? QStringLiteral("NR_NOTA_RETORNO") : QStringLiteral("NR_NOTA_QUEBRA");
    return emTransacao(TDM::connectionName(), [&](Instrucoes &t) {
        const Nota n = leNota(t, nota.idTingimento);
        if (!n.existe)
            return Resultado::falha(tx::kSemNota);
        if (nota.nrNota <= 0)
            return Resultado::falha(tx::kNumeroNota);
        if (nota.quant <= Decimal())
            return Resultado::falha(tx::kPesoInvalido);
        if (nota.valor.isNegative())
            return Resultado::falha(tx::kValorInvalido);
        qint64 id = nota.idNota;
        if (id == 0) {
            id = t.proximaChave(tabela, chave);
            t.exec(QStringLiteral("INSERT INTO %1 (%2, ID_TINGIMENTO, ID_FOR_TINGIMENTO, ID_FOR_TINT, ID_CLIENTE,"
                                  " QUANT, VALOR, %3) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                       .arg(tabela, chave, numero),
                   {id, nota.idTingimento, n.idTinturaria, n.idTinturaria, n.idCliente,
                    QVariant::fromValue(nota.quant), QVariant::fromValue(nota.valor), nota.nrNota});
        } else {
            t.exec(QStringLiteral("UPDATE %1 SET QUANT = ?, VALOR = ?, %3 = ? WHERE %2 = ? AND ID_TINGIMENTO = ?")
                       .arg(tabela, chave, numero),
                   {QVariant::fromValue(nota.quant), QVariant::fromValue(nota.valor), nota.nrNota, id,
                    nota.idTingimento});
        }
        return t.ok() ? Resultado::sucesso(id) : Resultado::falha(tx::kErroGravarNota);
    });
}

// Deletes a return or loss note by its id alone, without reading the invoice or its status.
Resultado ExcluiNotaTingimento(TipoNotaTingimento tipo, qint64 idNota)
{
    const bool retorno = tipo == TipoNotaTingimento::Retorno;
    return emTransacao(TDM::connectionName(), [&](Instrucoes &t) {
        t.exec(retorno ? QStringLiteral("DELETE FROM TB_NOTA_RETORNO WHERE ID_NOTA_RETORNO = ?")
                       : QStringLiteral("DELETE FROM TB_NOTA_QUEBRA WHERE ID_NOTA_QUEBRA = ?"),
               {idNota});
        return t.ok() ? Resultado::sucesso(idNota) : Resultado::falha(tx::kFalhaGravar);
    });
}

} // namespace tramel::production
