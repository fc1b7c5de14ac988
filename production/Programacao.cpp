/*
 * Carries out the dye-house programming rules on the data module's connection. Reads go through
 * emLeitura with lambdas that return 0. Saves go through emTransacao with lambdas that return a
 * Resultado, and every outcome depends on t.ok() after the writes. valida holds the header checks
 * and is shared by ValidaCabecalhoPrg, which only reads, and GravaCabecalhoPrg, which repeats the
 * checks inside its transaction. Item saves and deletes first lock the knitting invoice row with a
 * no-op UPDATE, re-read balances through artigos, write, and finish with atualizaTotais so the
 * programmed rolls and VL_NOTA match the items.
 */
#include "production/Programacao.h"

#include "platform/core/Format.h"
#include "data/uDM.h"
#include "platform/dataset/Instrucoes.h"

namespace tramel::production {

using tramel::Decimal;
using tramel::dataset::Instrucoes;
using tramel::dataset::decimalDe;
using tramel::dataset::emLeitura;
using tramel::dataset::emTransacao;
namespace tx = textosPrg;

namespace {

// Reads outside a save: nothing written.
QList<QVector<QVariant>> le(const QString &sql, const QVariantList &valores)
{
    QList<QVector<QVariant>> linhas;
    emLeitura(TDM::connectionName(), [&](Instrucoes &t) {
        linhas = t.linhas(sql, valores);
        return 0; // read only: never commit
    });
    return linhas;
}

// Snapshot of one TB_PRG_TINTURARIA row as lePrg reads it. When existe is false there was no row,
// and every other field keeps its default.
struct Programacao {
    bool existe = false;
    QString status;
    qint64 idCliente = 0, idTinturaria = 0, nrNota = 0, idLote = 0, idRemessa = 0, idGrupo = 0;
    QString estampado;
};

// Reads through the caller's Instrucoes, so inside a save the header is seen in the same
// transaction as the writes that follow.
Programacao lePrg(Instrucoes &t, qint64 idPrg)
{
    Programacao p;
    const auto r = t.linhas(QStringLiteral("SELECT P.STATUS, P.ID_CLIENTE, P.ID_FOR_TINTURARIA, P.NR_NOTA, P.ID_LOTE,"
                                           " P.ID_REMESSA, P.ID_GRUPO_EMPRESA, P.ESTAMPADO"
                                           " FROM TB_PRG_TINTURARIA P WHERE P.ID_PRG_TINTURARIA = ?"),
                            {idPrg});
    // No such programming: existe stays false, and most callers turn that into kSemNota.
    if (r.isEmpty())
        return p;
    const auto &l = r.first();
    p.existe = true;
    // STATUS and ESTAMPADO are trimmed, so a padded column value still compares equal to "F" or
    // "S".
    p.status = l[0].toString().trimmed();
    p.idCliente = l[1].toLongLong();
    p.idTinturaria = l[2].toLongLong();
    p.nrNota = l[3].toLongLong();
    p.idLote = l[4].toLongLong();
    p.idRemessa = l[5].toLongLong();
    p.idGrupo = l[6].toLongLong();
    p.estampado = l[7].toString().trimmed();
    return p;
}

// Recomputes the programmed rolls (programming and knitting invoice) and the
// programming's value.
void atualizaTotais(Instrucoes &t, const Programacao &p, qint64 idPrg)
{
    // The procedure takes client, dye house, note number and lot in that order, all taken from the
    // programming row read before the write.
    t.exec(QStringLiteral("EXECUTE PROCEDURE ATU_QTROLOS_TINTURARIA(?, ?, ?, ?)"),
           {p.idCliente, p.idTinturaria, p.nrNota, p.idLote});
    // VL_NOTA becomes the sum of PESO × VL_UNIT over the programming's items. For example, items
    // of 100 kg at 2.5 and 50 kg at 3 give 400. COALESCE sets 0 when no items are left.
    t.exec(QStringLiteral("UPDATE TB_PRG_TINTURARIA SET VL_NOTA ="
                          " (SELECT COALESCE(SUM(IP.PESO * IP.VL_UNIT), 0) FROM TB_ITEM_PRG IP"
                          "   WHERE IP.ID_PRG_TINTURARIA = ?)"
                          " WHERE ID_PRG_TINTURARIA = ?"),
           {idPrg, idPrg});
}

// The bound values follow the placeholders: exceptoItem for both subqueries, then the invoice.
// Leaving the item out of both sums means that, when an item is altered, its old rolls and
// kilograms count as free for it. Passing 0 leaves out only an item keyed 0.
QList<ArtigoNota> artigos(Instrucoes &t, qint64 idRemessa, qint64 exceptoItem)
{
    QList<ArtigoNota> lista;
    // Knitted per article, then what every programming of this invoice has
    // programmed of it (the item being altered left out).
    const auto r = t.linhas(
        QStringLiteral("SELECT IR.ID_ARTIGO, A.NOME_ARTIGO, A.COMPOSICAO, A.LARGURA, A.GRAMATURA,"
                       " SUM(IR.QUANT_FATURADO), SUM(IR.QT_ROLOS),"
                       " (SELECT COALESCE(SUM(I.QUANT), 0) FROM TB_ITEM_PRG I"
                       "   JOIN TB_PRG_TINTURARIA P ON (P.ID_PRG_TINTURARIA = I.ID_PRG_TINTURARIA)"
                       "  WHERE P.ID_REMESSA = IR.ID_REMESSA AND I.ID_ARTIGO = IR.ID_ARTIGO AND I.ID_ITEM_PRG <> ?),"
                       " (SELECT COALESCE(SUM(I.PESO), 0) FROM TB_ITEM_PRG I"
                       "   JOIN TB_PRG_TINTURARIA P ON (P.ID_PRG_TINTURARIA = I.ID_PRG_TINTURARIA)"
                       "  WHERE P.ID_REMESSA = IR.ID_REMESSA AND I.ID_ARTIGO = IR.ID_ARTIGO AND I.ID_ITEM_PRG <> ?)"
                       " FROM TB_ITEM_REMESSA_PRODUCAO IR"
                       " JOIN TB_ARTIGO A ON (A.ID_ARTIGO = IR.ID_ARTIGO)"
                       " WHERE IR.ID_REMESSA = ?"
                       " GROUP BY IR.ID_REMESSA, IR.ID_ARTIGO, A.NOME_ARTIGO, A.COMPOSICAO, A.LARGURA, A.GRAMATURA"
                       " ORDER BY IR.ID_ARTIGO"),
        {exceptoItem, exceptoItem, idRemessa});
    for (const auto &l : r) {
        ArtigoNota a;
        a.idArtigo = l[0].toLongLong();
        a.nomeArtigo = l[1].toString();
        a.composicao = l[2].toString();
        a.largura = decimalDe(l[3]);
        a.gramatura = decimalDe(l[4]);
        // Columns 5 to 8 are invoiced kilograms, invoiced rolls, rolls already programmed (from
        // QUANT) and kilograms already programmed (from PESO). ArtigoNota's balances subtract
        // these pairs.
        a.peso = decimalDe(l[5]);
        a.rolos = decimalDe(l[6]);
        a.rolosProgramados = decimalDe(l[7]);
        a.pesoProgramado = decimalDe(l[8]);
        lista << a;
    }
    return lista;
}

// For example, 287.500 becomes "287.5" and then "287,5", while 12.000 becomes "12." and then "12".
QString texto(const Decimal &d)
{
    // plain number: no grouping, no trailing fraction zeros
    QString s = d.toString();
    // Zeros are chopped only after a fraction point, so an integer such as "100" keeps its zeros.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    // A decimal comma replaces the point.
    return s.replace(u'.', u',');
}

} // namespace

// Only finalized invoices of this client and dye house with a positive QT_SALDO_PROGRAMAR are
// listed, oldest emission first, with the invoice key breaking ties. FF is the knitting mill that
// sent the invoice and FT is the dye house, which is how columns 10 and 11 map to malharia and
// tinturaria.
QList<NotaParaProgramar> NotasParaProgramar(qint64 idCliente, qint64 idTinturaria)
{
    QList<NotaParaProgramar> lista;
    const auto r = le(QStringLiteral("SELECT RP.ID_REMESSA, RP.ID_FOR_REMESSA, RP.NR_NOTA_FISCAL, RP.NR_NF_REMESSA,"
                                     " RP.DT_EMISSAO, RP.VL_NOTA, RP.TOTAL_ROLOS, RP.QT_PROGRAMADO,"
                                     " RP.QT_SALDO_PROGRAMAR, C.R_SOCIAL, FF.NOME, FT.NOME"
                                     " FROM TB_REMESSA_PRODUCAO RP"
                                     " JOIN TB_FORNECEDOR FF ON (FF.ID_FORNECEDOR = RP.ID_FOR_REMESSA)"
                                     " JOIN TB_FORNECEDOR FT ON (FT.ID_FORNECEDOR = RP.ID_FORN_TINT)"
                                     " JOIN TB_CLIENTE C ON (C.ID_CLIENTE = RP.ID_CLIENTE)"
                                     " WHERE C.ID_CLIENTE = ? AND FT.ID_FORNECEDOR = ?"
                                     " AND RP.STATUS = 'F' AND RP.QT_SALDO_PROGRAMAR > 0"
                                     " ORDER BY RP.DT_EMISSAO, RP.ID_REMESSA"),
                      {idCliente, idTinturaria});
    for (const auto &l : r) {
        NotaParaProgramar n;
        n.idRemessa = l[0].toLongLong();
        n.idMalharia = l[1].toLongLong();
        n.nrNotaFiscal = l[2].toLongLong();
        n.nrNfRemessa = l[3].toLongLong();
        n.dtEmissao = l[4].toDate();
        n.vlNota = decimalDe(l[5]);
        n.totalRolos = l[6].toInt();
        n.qtProgramado = l[7].toInt();
        n.qtSaldoProgramar = l[8].toInt();
        n.cliente = l[9].toString();
        n.malharia = l[10].toString();
        n.tinturaria = l[11].toString();
        lista << n;
    }
    return lista;
}

QList<ArtigoNota> ArtigosDaNota(qint64 idRemessa, qint64 exceptoItem)
{
    QList<ArtigoNota> lista;
    // Read mode: the lambda returns 0, so nothing is committed.
    emLeitura(TDM::connectionName(), [&](Instrucoes &t) {
        lista = artigos(t, idRemessa, exceptoItem);
        return 0;
    });
    return lista;
}

Decimal PesoDosRolos(const ArtigoNota &artigo, const Decimal &rolos)
{
    // This guard keeps the division below from running with a zero divisor.
    if (artigo.rolos.isZero())
        return Decimal(0, 3);
    // kilograms per roll times rolls, rounded once at the end
    const Decimal porRolo = artigo.peso.divided(artigo.rolos, 9);
    return porRolo.multiplied(rolos, 3);
}

// For example, with rows (code 7, article 3) then (code 7, article 5), article 5 gets the second
// row and article 9 gets the first. The pointer refers into `precos`.
const PrecoCor *CorParaArtigo(const QList<PrecoCor> &precos, qint64 codigo, qint64 idArtigo)
{
    // The list comes in key order, so the first match is the lowest key.
    const PrecoCor *primeiro = nullptr;
    for (const PrecoCor &p : precos) {
        if (p.codigo != codigo)
            continue;
        if (p.idArtigo == idArtigo)
            return &p;
        if (!primeiro)
            primeiro = &p;
    }
    return primeiro;
}

Resultado NovoLote()
{
    return emTransacao(TDM::connectionName(), [](Instrucoes &t) {
        // The key is taken and inserted in the same transaction. If the insert fails, the result
        // carries kFalhaGravar instead of the id.
        const qint64 id = t.proximaChave(QStringLiteral("TB_LOTE"), QStringLiteral("ID_LOTE"));
        t.exec(QStringLiteral("INSERT INTO TB_LOTE (ID_LOTE) VALUES (?)"), {id});
        return t.ok() ? Resultado::sucesso(id) : Resultado::falha(tx::kFalhaGravar);
    });
}

namespace {
// Returns the first refusal message in a fixed order, or an empty text when every check passes.
// The existence and finalized checks run only for an existing programming (idPrg ≠ 0), then the
// field checks, then the checks against the database.
QString valida(Instrucoes &t, const CabecalhoPrg &c)
{
    if (c.idPrg != 0) {
        const Programacao p = lePrg(t, c.idPrg);
        if (!p.existe)
            return tx::kSemNota;
        if (p.status == QLatin1String("F"))
            return tx::kNotaFinalizada;
    }
    if (c.idTinturaria <= 0)
        return tx::kInformarTinturaria;
    if (c.nrNotaRemessa <= 0 || c.idRemessa <= 0)
        return tx::kInformarRemessa;
    if (c.idCliente <= 0)
        return tx::kInformarCliente;
    if (c.estampado != QLatin1String("S") && c.estampado != QLatin1String("N"))
        return tx::kEstampado;
    // The programming's own note number must differ from the invoice's shipment number.
    if (c.nrNota == c.nrNotaRemessa)
        return tx::kRemessaIgualNota;
    if (c.obs.size() > kTamanhoObsPrg)
        return tx::kObsLonga;
    if (c.tipoEstampa.size() > 50)
        return tx::kEstampado;
    // The knitting invoice: finalized, of this client and dye house.
    const auto r = t.linhas(QStringLiteral("SELECT RP.STATUS FROM TB_REMESSA_PRODUCAO RP WHERE RP.ID_REMESSA = ?"
                                           " AND RP.ID_CLIENTE = ? AND RP.ID_FORN_TINT = ?"),
                            {c.idRemessa, c.idCliente, c.idTinturaria});
    // A missing row (wrong client or dye house, or no such invoice) and an invoice not yet
    // finalized give the same message.
    if (r.isEmpty() || r.first()[0].toString().trimmed() != QLatin1String("F"))
        return tx::kNotaMalhariaInvalida;
    // Every programming of a lot has the same client and dye house.
    if (c.idLote > 0) {
        // Other programmings of the lot must share this client and dye house. This programming's
        // own row is left out, so its stored values never block the change.
        const auto outros = t.linhas(QStringLiteral("SELECT P.ID_CLIENTE, P.ID_FOR_TINTURARIA FROM TB_PRG_TINTURARIA P"
                                                    " WHERE P.ID_LOTE = ? AND P.ID_PRG_TINTURARIA <> ?"),
                                     {c.idLote, c.idPrg});
        for (const auto &o : outros) {
            if (o[0].toLongLong() != c.idCliente)
                return tx::kClienteLote;
            if (o[1].toLongLong() != c.idTinturaria)
                return tx::kTinturariaLote;
        }
    }
    if (c.idTransportadora > 0) {
        // The carrier must have a TB_FRETE row for the client's company group. A count of 0
        // refuses the save.
        const QVariant n = t.valor(QStringLiteral("SELECT COUNT(*) FROM TB_FRETE F JOIN TB_CLIENTE C"
                                                  " ON (C.ID_GRUPO_EMPRESA = F.ID_GRUPO)"
                                                  " WHERE C.ID_CLIENTE = ? AND F.ID_TRANSPORTADORA = ?"),
                                   {c.idCliente, c.idTransportadora});
        if (n.toLongLong() == 0)
            return tx::kTransportadoraFrete;
    }
    // A query that failed along the way turns into kFalhaGravar instead of passing as valid.
    return t.ok() ? QString() : tx::kFalhaGravar;
}
} // namespace

// The same checks as a read only. Data can change before the save, which is why GravaCabecalhoPrg
// runs them again.
QString ValidaCabecalhoPrg(const CabecalhoPrg &c)
{
    QString msg;
    emLeitura(TDM::connectionName(), [&](Instrucoes &t) {
        msg = valida(t, c);
        return 0;
    });
    return msg;
}

Resultado GravaCabecalhoPrg(const CabecalhoPrg &c)
{
    return emTransacao(TDM::connectionName(), [&](Instrucoes &t) {
        // The checks run again inside the transaction, so the write depends on what this
        // transaction sees.
        const QString msg = valida(t, c);
        if (!msg.isEmpty())
            return Resultado::falha(msg);
        // The group comes from the client. It is stored on the header and, on alteration, pushed
        // down to the items.
        const QVariant grupo = t.valor(QStringLiteral("SELECT C.ID_GRUPO_EMPRESA FROM TB_CLIENTE C WHERE C.ID_CLIENTE = ?"),
                                       {c.idCliente});
        // the invoice's rolls, as the invoice has them
        const QVariant rolosNota = t.valor(QStringLiteral("SELECT COALESCE(RP.TOTAL_ROLOS, 0) FROM TB_REMESSA_PRODUCAO RP"
                                                          " WHERE RP.ID_REMESSA = ?"),
                                           {c.idRemessa});
        // An invalid QVariant binds as SQL NULL, so there is no carrier when the id is 0, no print
        // type unless estampado is "S", and no OBS when it is empty.
        const QVariant transp = c.idTransportadora > 0 ? QVariant(c.idTransportadora) : QVariant();
        const QVariant tipo = c.estampado == QLatin1String("S") ? QVariant(c.tipoEstampa) : QVariant();
        const QVariant obs = c.obs.isEmpty() ? QVariant() : QVariant(c.obs);
        qint64 id = c.idPrg;
        // A new programming starts with STATUS 'A' and QT_ROLOS 0. VL_NOTA starts from c.vlNota
        // until an item save recomputes it. NR_NOTA and NR_NOTA_MALHARIA both receive c.nrNota.
        if (id == 0) {
            id = t.proximaChave(QStringLiteral("TB_PRG_TINTURARIA"), QStringLiteral("ID_PRG_TINTURARIA"));
            t.exec(QStringLiteral("INSERT INTO TB_PRG_TINTURARIA (ID_PRG_TINTURARIA, ID_FOR_TINTURARIA, ID_CLIENTE,"
                                  " STATUS, QT_ROLOS, DT_EMISSAO, NR_NOTA, NR_NOTA_REMESSA, VL_NOTA, NR_NOTA_MALHARIA,"
                                  " ID_REMESSA, ID_GRUPO_EMPRESA, ESTAMPADO, TIPO_ESTAMPA, OBS, ID_LOTE, QT_PRG_ROLOS,"
                                  " ID_TRANSPORTADORA)"
                                  " VALUES (?, ?, ?, 'A', 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {id, c.idTinturaria, c.idCliente, c.dtEmissao.isValid() ? QVariant(c.dtEmissao) : QVariant(),
                    c.nrNota, c.nrNotaRemessa, QVariant::fromValue(c.vlNota), c.nrNota, c.idRemessa, grupo,
                    c.estampado, tipo, obs, c.idLote > 0 ? QVariant(c.idLote) : QVariant(), rolosNota, transp});
        } else {
            // On alteration STATUS, VL_NOTA, QT_ROLOS and ID_LOTE are not written, so this save
            // never changes an existing programming's lot.
            t.exec(QStringLiteral("UPDATE TB_PRG_TINTURARIA SET ID_FOR_TINTURARIA = ?, ID_CLIENTE = ?, DT_EMISSAO = ?,"
                                  " NR_NOTA = ?, NR_NOTA_REMESSA = ?, NR_NOTA_MALHARIA = ?, ID_REMESSA = ?,"
                                  " ID_GRUPO_EMPRESA = ?, ESTAMPADO = ?, TIPO_ESTAMPA = ?, OBS = ?,"
                                  " QT_PRG_ROLOS = ?, ID_TRANSPORTADORA = ?"
                                  " WHERE ID_PRG_TINTURARIA = ?"),
                   {c.idTinturaria, c.idCliente, c.dtEmissao.isValid() ? QVariant(c.dtEmissao) : QVariant(), c.nrNota,
                    c.nrNotaRemessa, c.nrNota, c.idRemessa, grupo, c.estampado, tipo, obs, rolosNota, transp, id});
            // items follow their programming's client and group
            t.exec(QStringLiteral("UPDATE TB_ITEM_PRG SET ID_CLIENTE = ?, ID_GRUPO_EMPRESA = ?"
                                  " WHERE ID_PRG_TINTURARIA = ?"),
                   {c.idCliente, grupo, id});
        }
        return t.ok() ? Resultado::sucesso(id) : Resultado::falha(tx::kFalhaGravar);
    });
}

// Steps run in a fixed order: programming state, ownership of an altered item, the values
// themselves, the colour, then the locked balance checks, the write and the totals. Any refusal
// returns before anything is written.
Resultado GravaItemPrg(const ItemPrg &item)
{
    return emTransacao(TDM::connectionName(), [&](Instrucoes &t) {
        const Programacao p = lePrg(t, item.idPrg);
        if (!p.existe)
            return Resultado::falha(tx::kSemNota);
        if (p.status == QLatin1String("F"))
            return Resultado::falha(tx::kNotaFinalizada);
        // An altered item must belong to item.idPrg. An unknown item reads as 0, which never
        // equals a real programming key.
        if (item.idItemPrg != 0) {
            const QVariant dono = t.valor(QStringLiteral("SELECT I.ID_PRG_TINTURARIA FROM TB_ITEM_PRG I WHERE I.ID_ITEM_PRG = ?"),
                                          {item.idItemPrg});
            if (dono.toLongLong() != item.idPrg)
                return Resultado::falha(tx::kCodigoNaoEncontrado);
        }
        if (item.quant.isZero())
            return Resultado::falha(tx::kRolosZerados);
        // Rolls must be whole. For example, 2.5 rescaled to 0 places no longer equals 2.5, so it
        // is refused, while 3.000 rescales to 3 and passes.
        if (item.quant.isNegative() || item.quant.rescaled(0) != item.quant)
            return Resultado::falha(tx::kRolosInteiros);
        if (item.peso <= Decimal())
            return Resultado::falha(tx::kPesoInvalido);
        // Kilograms and price go in as typed: what PESO or VL_UNIT
        // (NUMERIC(18,3)) cannot hold is refused, never rounded.
        for (const auto &[v, campo] : {std::pair{&item.quant, "Rolos"}, std::pair{&item.peso, "Peso"},
                                            std::pair{&item.vlUnit, "Vl.Unit"}}) {
            // A non-empty text from columnRefusal, which is given the field's label, refuses the
            // item with that text.
            const QString recusa = columnRefusal(*v, 18, 3, QString::fromLatin1(campo));
            if (!recusa.isEmpty())
                return Resultado::falha(recusa);
        }
        if (item.vlUnit.isNegative())
            return Resultado::falha(tx::kCorNaoEncontrada);
        if (item.codEstampa.size() > 30 || item.codVariante.size() > 30)
            return Resultado::falha(tx::kEstampado);
        // An invalid value means no TB_CORES row, and the item is refused.
        const QVariant cor = t.valor(QStringLiteral("SELECT C.ID_CORES FROM TB_CORES C WHERE C.ID_CORES = ?"), {item.idCores});
        if (!cor.isValid())
            return Resultado::falha(tx::kCorNaoEncontrada);

        // Lock the knitting invoice: programmings of it wait for each other.
        t.exec(QStringLiteral("UPDATE TB_REMESSA_PRODUCAO SET ID_REMESSA = ID_REMESSA WHERE ID_REMESSA = ?"),
               {p.idRemessa});
        // Balances are read only after the lock and with this item left out. As a result, each
        // article's saldoRolos is what is free for it, and saldoNota sums the balances of all the
        // invoice's articles.
        const auto arts = artigos(t, p.idRemessa, item.idItemPrg);
        const ArtigoNota *art = nullptr;
        Decimal saldoNota;
        for (const ArtigoNota &a : arts) {
            saldoNota += a.saldoRolos();
            if (a.idArtigo == item.idArtigo)
                art = &a;
        }
        // A failed read refuses before any balance is judged.
        if (!t.ok())
            return Resultado::falha(tx::kFalhaGravar);
        if (!art)
            return Resultado::falha(tx::kCodigoNaoEncontrado);
        // For example, if 20 rolls were invoiced and 12 are programmed elsewhere, 10 rolls are
        // refused with the message ending in "8".
        if (item.quant > art->saldoRolos())
            return Resultado::falha(tx::kSaldoArtigo + QString::number(art->saldoRolos().toInt64()));
        // This second check bounds the item by the whole invoice's balance, not only by its own
        // article's balance.
        if (item.quant > saldoNota)
            return Resultado::falha(tx::kSaldoProgramar);

        // Print and variant codes are stored only for a printed programming. Otherwise, or when a
        // code is empty, they are written as NULL.
        const bool estampado = p.estampado == QLatin1String("S");
        const QVariant est = estampado && !item.codEstampa.isEmpty() ? QVariant(item.codEstampa) : QVariant();
        const QVariant var = estampado && !item.codVariante.isEmpty() ? QVariant(item.codVariante) : QVariant();
        qint64 id = item.idItemPrg;
        // A new item takes client, group and lot from the programming and starts with QT_PRG 0. An
        // alteration leaves those three as they are.
        if (id == 0) {
            id = t.proximaChave(QStringLiteral("TB_ITEM_PRG"), QStringLiteral("ID_ITEM_PRG"));
            t.exec(QStringLiteral("INSERT INTO TB_ITEM_PRG (ID_ITEM_PRG, ID_PRG_TINTURARIA, ID_ARTIGO, ID_CLIENTE,"
                                  " ID_GRUPO_EMPRESA, ID_LOTE, ID_CORES, QUANT, PESO, COD_ESTAMPA, COD_VARIANTE,"
                                  " VL_UNIT, QT_PRG) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                   {id, item.idPrg, item.idArtigo, p.idCliente, p.idGrupo, p.idLote, item.idCores,
                    QVariant::fromValue(item.quant), QVariant::fromValue(item.peso), est, var,
                    QVariant::fromValue(item.vlUnit)});
        } else {
            t.exec(QStringLiteral("UPDATE TB_ITEM_PRG SET ID_ARTIGO = ?, ID_CORES = ?, QUANT = ?, PESO = ?,"
                                  " COD_ESTAMPA = ?, COD_VARIANTE = ?, VL_UNIT = ? WHERE ID_ITEM_PRG = ?"),
                   {item.idArtigo, item.idCores, QVariant::fromValue(item.quant), QVariant::fromValue(item.peso), est,
                    var, QVariant::fromValue(item.vlUnit), id});
        }
        // Totals are recomputed after the write, so the procedure and the SUM see the new or
        // changed item.
        atualizaTotais(t, p, item.idPrg);
        return t.ok() ? Resultado::sucesso(id) : Resultado::falha(tx::kFalhaGravar);
    });
}

// An item already received on a dyeing note (TB_ITEM_TINGIMENTO) cannot be deleted. Otherwise the
// invoice row is locked as in GravaItemPrg, the item is deleted and the totals are recomputed.
Resultado ExcluiItemPrg(qint64 idItemPrg)
{
    return emTransacao(TDM::connectionName(), [&](Instrucoes &t) {
        const QVariant prg = t.valor(QStringLiteral("SELECT I.ID_PRG_TINTURARIA FROM TB_ITEM_PRG I WHERE I.ID_ITEM_PRG = ?"),
                                     {idItemPrg});
        if (!prg.isValid())
            return Resultado::falha(tx::kCodigoNaoEncontrado);
        const Programacao p = lePrg(t, prg.toLongLong());
        if (p.status == QLatin1String("F"))
            return Resultado::falha(tx::kNotaFinalizada);
        const QVariant recebido = t.valor(QStringLiteral("SELECT COUNT(*) FROM TB_ITEM_TINGIMENTO T WHERE T.ID_ITEM_PRG = ?"),
                                          {idItemPrg});
        if (recebido.toLongLong() > 0)
            return Resultado::falha(tx::kItemRecebido);
        t.exec(QStringLiteral("UPDATE TB_REMESSA_PRODUCAO SET ID_REMESSA = ID_REMESSA WHERE ID_REMESSA = ?"),
               {p.idRemessa});
        t.exec(QStringLiteral("DELETE FROM TB_ITEM_PRG WHERE ID_ITEM_PRG = ?"), {idItemPrg});
        atualizaTotais(t, p, prg.toLongLong());
        return t.ok() ? Resultado::sucesso(idItemPrg) : Resultado::falha(tx::kFalhaGravar);
    });
}

// Checks run in this order: the programming exists, it has items, it is not yet finalized. The
// UPDATE changes only a row whose STATUS is still 'A'.
Resultado FinalizaPrg(qint64 idPrg)
{
    return emTransacao(TDM::connectionName(), [&](Instrucoes &t) {
        const Programacao p = lePrg(t, idPrg);
        if (!p.existe)
            return Resultado::falha(tx::kSemNota);
        const QVariant n = t.valor(QStringLiteral("SELECT COUNT(*) FROM TB_ITEM_PRG I WHERE I.ID_PRG_TINTURARIA = ?"), {idPrg});
        if (n.toLongLong() == 0)
            return Resultado::falha(tx::kSemItens);
        if (p.status == QLatin1String("F"))
            return Resultado::falha(tx::kNotaFinalizada);
        t.exec(QStringLiteral("UPDATE TB_PRG_TINTURARIA SET STATUS = 'F' WHERE ID_PRG_TINTURARIA = ? AND STATUS = 'A'"),
               {idPrg});
        return t.ok() ? Resultado::sucesso(idPrg, tx::kFinalizado) : Resultado::falha(tx::kFalhaGravar);
    });
}

// Deletion is refused for a finalized programming or one that still has items, so items must be
// removed first.
Resultado ExcluiPrg(qint64 idPrg)
{
    return emTransacao(TDM::connectionName(), [&](Instrucoes &t) {
        const Programacao p = lePrg(t, idPrg);
        if (!p.existe)
            return Resultado::falha(tx::kSemNota);
        if (p.status == QLatin1String("F"))
            return Resultado::falha(tx::kNotaFinalizada);
        const QVariant n = t.valor(QStringLiteral("SELECT COUNT(*) FROM TB_ITEM_PRG I WHERE I.ID_PRG_TINTURARIA = ?"), {idPrg});
        if (n.toLongLong() > 0)
            return Resultado::falha(tx::kExcluirComItens);
        t.exec(QStringLiteral("DELETE FROM TB_PRG_TINTURARIA WHERE ID_PRG_TINTURARIA = ?"), {idPrg});
        return t.ok() ? Resultado::sucesso(idPrg) : Resultado::falha(tx::kFalhaGravar);
    });
}

// Sums item kilograms over every programming of the lot, to three places. With no result row the
// answer is 0.000.
Decimal PesoDoLote(qint64 idLote)
{
    const auto r = le(QStringLiteral("SELECT SUM(IP.PESO) FROM TB_ITEM_PRG IP"
                                     " JOIN TB_PRG_TINTURARIA PR ON (PR.ID_PRG_TINTURARIA = IP.ID_PRG_TINTURARIA)"
                                     " WHERE PR.ID_LOTE = ?"),
                      {idLote});
    return r.isEmpty() ? Decimal(0, 3) : decimalDe(r.first()[0]).rescaled(3);
}

// Invoiced kilograms of the programming's invoice minus the kilograms of this programming's items
// only. For example, 500 invoiced and 320 programmed here give 180.000. An unknown programming
// yields 0.000.
Decimal PesoRestante(qint64 idPrg)
{
    const auto r = le(QStringLiteral("SELECT (SELECT COALESCE(SUM(IR.QUANT_FATURADO), 0) FROM TB_ITEM_REMESSA_PRODUCAO IR"
                                     "         WHERE IR.ID_REMESSA = P.ID_REMESSA),"
                                     " (SELECT COALESCE(SUM(I.PESO), 0) FROM TB_ITEM_PRG I"
                                     "   WHERE I.ID_PRG_TINTURARIA = P.ID_PRG_TINTURARIA)"
                                     " FROM TB_PRG_TINTURARIA P WHERE P.ID_PRG_TINTURARIA = ?"),
                      {idPrg});
    if (r.isEmpty())
        return Decimal(0, 3);
    return (decimalDe(r.first()[0]) - decimalDe(r.first()[1])).rescaled(3);
}

// Exposes the file-local formatter. See texto for the worked example.
QString TextoNumero(const Decimal &d) { return texto(d); }

} // namespace tramel::production
