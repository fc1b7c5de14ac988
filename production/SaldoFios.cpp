/*
 * Carries out the yarn-balance services over a named Firebird connection. Each public function
 * opens a Sessao, which is one transaction whose statements come from a per-thread, per-connection
 * cache, runs its SQL with bound values and commits; when it does not commit, the work is
 * abandoned. The writes GravaItemRemessa and ExcluiItemRemessa go further: lock the pair's yarn
 * rows, check the balance in that same transaction, write the item, recompute the note totals and
 * commit. A commit failing with a repeatable error code starts the whole attempt over in a new
 * Sessao, up to kTentativas times, with a growing pause between attempts.
 */
#include "production/SaldoFios.h"

#include <QSet>
#include <QThread>
#include <QVector>

#include <unordered_map>

#include "platform/core/Format.h"
#include "platform/dataset/Chaves.h"
#include "platform/dataset/FbClient.h"

namespace tramel::production {

namespace fb = tramel::dataset::fb;
using tramel::Decimal;

namespace {

constexpr long kDeadlock = 335544336;        // update conflict or deadlock
constexpr long kLockConflict = 335544345;    // lock wait timed out
constexpr long kUniqueViolation = 335544665; // two seats took the same new key
// Attempts made by the write loops. With pausa the waits are 5, 15, 25 … 75 ms, and pausa also
// runs after the eighth failure, so a seat can wait 320 ms in all before giving up.
constexpr int kTentativas = 8;

using Linha = QVector<QVariant>;

// The statements of these services, prepared once per connection and run
// again in later transactions: the balance lookup runs on every article
// typed, and preparing its procedure call and its six-table read each time
// cost about as much as running them. A connection belongs to the thread
// that opened it, so each thread keeps its own; the cache starts over by
// itself when the connection's attachment changes (reopened).
fb::StatementCache &preparadas(const QString &conexao)
{
    // Never destroyed: the statements go with their attachments, and at the
    // process's end the client library may already be shut down.
    thread_local auto *porConexao = new std::unordered_map<QString, fb::StatementCache>;
    // operator[] creates an empty cache the first time this thread sees a connection name.
    return (*porConexao)[conexao];
}

// One transaction on a connection; rolled back unless commit() is called.
class Sessao
{
public:
    // If the attachment cannot be had, m_tr stays null and m_ok false, so every later call returns
    // false without touching m_tr.
    explicit Sessao(const QString &conexao, bool leitura = false) : m_preparadas(preparadas(conexao))
    {
        unsigned int db = 0;
        if (!fb::attachment(conexao, &db, &m_err))
            return;
        m_tr = std::make_unique<fb::Transaction>(db);
        // leitura asks for a read-only transaction; m_ok mirrors whether it started.
        m_ok = m_tr->start(leitura, &m_err);
    }
    bool ok() const { return m_ok; }
    const fb::Error &erro() const { return m_err; }

    // Once the session has failed, every later statement is skipped. Callers can therefore chain
    // statements and look only at commit() or ok() at the end.
    bool executa(const QString &sql, const QList<QVariant> &valores)
    {
        if (!m_ok)
            return false;
        fb::Statement *st = m_preparadas.prepared(*m_tr, sql, &m_err);
        if (!st || !st->execute(valores, &m_err))
            return falha();
        return true;
    }

    bool consulta(const QString &sql, const QList<QVariant> &valores, QList<Linha> *linhas)
    {
        if (!m_ok)
            return false;
        fb::Statement *st = m_preparadas.prepared(*m_tr, sql, &m_err);
        if (!st || !st->execute(valores, &m_err))
            return falha();
        Linha l;
        int r;
        // fetch gives 1 per row; any other value ends the loop, and a negative one counts as
        // failure, though rows already appended stay in linhas.
        while ((r = st->fetch(l, &m_err)) == 1)
            linhas->append(l);
        if (r < 0)
            return falha();
        return true;
    }

    // First column of the first row (invalid when there is none).
    QVariant escalar(const QString &sql, const QList<QVariant> &valores)
    {
        QList<Linha> ls;
        // Failure also yields an invalid value, so callers tell "no row" from failure through
        // ok().
        if (!consulta(sql, valores, &ls) || ls.isEmpty() || ls.first().isEmpty())
            return {};
        return ls.first().first();
    }

    // A new key from the table's generator, drawn in this transaction.
    qint64 novaChave(const QString &tabela, const QString &coluna)
    {
        if (!m_ok)
            return 0;
        // The key helper reports through m_err.message only. A key of zero or less marks the
        // session failed, so the statements after it and the commit are skipped.
        const qint64 id = tramel::dataset::novaChave(*m_tr, tabela, coluna, &m_err.message);
        if (id <= 0)
            m_ok = false;
        return id;
    }

    bool commit()
    {
        if (!m_ok)
            return false;
        // A failed commit also fails the session and leaves its error in m_err, where repetivel
        // and saldoRecusado look at it.
        return m_ok = m_tr->commit(&m_err);
    }

private:
    // A failed statement is prepared afresh next time, in case what failed
    // was the kept statement itself.
    bool falha()
    {
        // This drops every kept statement of this connection on this thread, not only the one that
        // failed.
        m_preparadas.clear();
        return m_ok = false;
    }

    fb::StatementCache &m_preparadas;
    std::unique_ptr<fb::Transaction> m_tr;
    fb::Error m_err;
    bool m_ok = false;
};

// A Decimal variant is returned as it is, and null or invalid gives a default Decimal. Any other
// type goes through toLongLong and Decimal::fromInt.
Decimal dec(const QVariant &v)
{
    if (v.canConvert<Decimal>() && v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    if (v.isNull() || !v.isValid())
        return Decimal();
    return Decimal::fromInt(v.toLongLong());
}

QVariant valor(const Decimal &d) { return QVariant::fromValue(d); }
// A zero key binds as SQL NULL: an `= ?` comparison never matches it, and an insert stores NULL.
QVariant chave(qint64 id) { return id ? QVariant(qlonglong(id)) : QVariant(); }

// The error codes after which the whole transaction is worth running again from the start.
bool repetivel(const fb::Error &e)
{
    return e.gdsCode == kDeadlock || e.gdsCode == kLockConflict || e.gdsCode == kUniqueViolation;
}

// The database's balance refusal is recognised by its exception or constraint name appearing in
// the message text.
bool saldoRecusado(const fb::Error &e)
{
    return e.message.contains(QLatin1String("E_SALDO_FIOS")) || e.message.contains(QLatin1String("CK_ITEM_PRODUCAO_SALDO"));
}

// The pair's balance seen by this transaction.
const char *kSaldoPar = "SELECT COALESCE(SUM(IP.QUANT_FATURADO), 0) - COALESCE(SUM(IP.QUANT_PROD), 0)"
                        " FROM TB_ITEM_PRODUCAO IP WHERE IP.ID_PRODUCAO = ? AND IP.ID_MATERIA_PRIMA = ?";
// What the item being altered already draws on the pair. That amount is already counted in the
// pair's QUANT_PROD, so it is added back. Example: 100 kg invoiced, 80 consumed of which this item
// takes 30, gives 20 + 30 = 50 kg for the altered item.
const char *kProprioNoPar = "SELECT COALESCE(SUM(IR.QUANT_FATURADO), 0) FROM TB_ITEM_REMESSA_PRODUCAO IR"
                            " WHERE IR.ID_ITEM_REMESSA = ? AND IR.ID_PRODUCAO = ? AND IR.ID_MATERIA = ?";

Decimal saldoDisponivel(Sessao &s, qint64 idProducao, qint64 idMateria, qint64 idItemRemessa)
{
    // A failed read returns a default Decimal here; callers decide by s.ok() whether to trust the
    // figure.
    Decimal saldo = dec(s.escalar(QString::fromLatin1(kSaldoPar), {chave(idProducao), chave(idMateria)}));
    if (idItemRemessa)
        saldo += dec(s.escalar(QString::fromLatin1(kProprioNoPar),
                               {chave(idItemRemessa), chave(idProducao), chave(idMateria)}));
    return saldo;
}

// VL_TOTAL_NF is set by a second statement, reading the sums the first one wrote to the row.
// Because of the &&, it runs only when the first succeeded.
bool somaTotal(Sessao &s, qint64 idRemessa)
{
    return s.executa(QStringLiteral(
               "UPDATE TB_REMESSA_PRODUCAO RP SET"
               " VL_NOTA = (SELECT COALESCE(SUM(IR.VL_TOTAL), 0) FROM TB_ITEM_REMESSA_PRODUCAO IR WHERE IR.ID_REMESSA = RP.ID_REMESSA),"
               " TOTAL_ROLOS = (SELECT COALESCE(SUM(IR.QT_ROLOS), 0) FROM TB_ITEM_REMESSA_PRODUCAO IR WHERE IR.ID_REMESSA = RP.ID_REMESSA),"
               " VL_POR_FORA = (SELECT COALESCE(SUM(IR.VL_TOTAL_REAL), 0) FROM TB_ITEM_REMESSA_PRODUCAO IR WHERE IR.ID_REMESSA = RP.ID_REMESSA)"
               " WHERE RP.ID_REMESSA = ?"),
                      {chave(idRemessa)})
           && s.executa(QStringLiteral("UPDATE TB_REMESSA_PRODUCAO SET VL_TOTAL_NF = COALESCE(VL_NOTA, 0) + COALESCE(VL_POR_FORA, 0)"
                                       " WHERE ID_REMESSA = ?"),
                        {chave(idRemessa)});
}

// Locks the yarn rows of a pair for this transaction (a seat holding them
// makes us wait; when it commits first the statement fails as an update
// conflict and the caller starts over, seeing its work).
bool travaPar(Sessao &s, qint64 idProducao, qint64 idMateria)
{
    // A no-op update that writes each row and so takes its lock. A pair with no rows locks nothing
    // and still succeeds.
    return s.executa(QStringLiteral("UPDATE TB_ITEM_PRODUCAO SET QUANT_PROD = QUANT_PROD"
                                    " WHERE ID_PRODUCAO = ? AND ID_MATERIA_PRIMA = ?"),
                     {chave(idProducao), chave(idMateria)});
}

// 5 ms on the first retry, then 10 ms more per attempt.
void pausa(int tentativa) { QThread::msleep(5 + 10 * tentativa); }

} // namespace

bool PreparaSaldosFios(const QString &conexao, qint64 idCliente, qint64 idArtigo, qint64 idMalharia, QString *erro)
{
    // The procedure writes only the connection's own temporary rows, which a
    // read-only transaction may do; its commit then costs no write.
    Sessao s(conexao, true);
    const bool ok = s.executa(QStringLiteral("EXECUTE PROCEDURE VERICIA_SALDO_FIOS (?, ?, ?)"),
                              {chave(idCliente), chave(idArtigo), chave(idMalharia)})
                    && s.commit();
    // The message is copied only on failure; erro is left untouched otherwise.
    if (!ok && erro)
        *erro = s.erro().message;
    return ok;
}

// The text keeps named placeholders, for a window that binds them by name. :ID_FORN, when present,
// precedes :ID_CLIENTE, which fixes the order of positional values in SaldosFios.
QString SqlSaldosFios(bool soCliente)
{
    QString sql = QStringLiteral(
        " SELECT D.ID_PRODUCAO, P.NR_NOTA_FISCAL, P.NR_NF_REMESSA, D.ID_MATERIA_PRIMA, M.NOME_MATERIA, "
        " D.QUANT_FATURADO, D.ID_FORNCEDOR, F.NOME, D.ID_CLIENTE, C.R_SOCIAL, D.ID_ARTIGO, A.NOME_ARTIGO,"
        " D.QUANT_PROD, D.SALDO, D.QT_ARTIGO FROM DINAMICA_FIOS D "
        " LEFT OUTER JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = D.ID_FORNCEDOR) "
        " LEFT OUTER JOIN TB_CLIENTE C ON (C.ID_CLIENTE = D.ID_CLIENTE) "
        " LEFT OUTER JOIN TB_ARTIGO A ON (A.ID_ARTIGO = D.ID_ARTIGO) "
        " LEFT OUTER JOIN TB_MATERIA_PRIMA M ON (M.ID_MATERIA = D.ID_MATERIA_PRIMA)"
        " LEFT OUTER JOIN TB_PRODUCAO P ON (P.ID_PRODUCAO = D.ID_PRODUCAO) "
        " WHERE D.SALDO > 0 ");
    if (!soCliente)
        sql += QStringLiteral(" AND D.ID_FORNCEDOR = :ID_FORN");
    sql += QStringLiteral(" AND D.ID_CLIENTE = :ID_CLIENTE ORDER BY D.ID_PRODUCAO, D.ID_MATERIA_PRIMA");
    return sql;
}

QList<SaldoFio> SaldosFios(const QString &conexao, qint64 idCliente, qint64 idArtigo, qint64 idMalharia,
                           bool soCliente, QString *erro)
{
    QList<SaldoFio> lista;
    QString sql = SqlSaldosFios(soCliente);
    QList<QVariant> valores;
    // Positional values must follow the placeholder order in the text: the mill first, then the
    // client.
    if (!soCliente) {
        sql.replace(QLatin1String(":ID_FORN"), QLatin1String("?"));
        valores << chave(idMalharia);
    }
    sql.replace(QLatin1String(":ID_CLIENTE"), QLatin1String("?"));
    valores << chave(idCliente);
    // The procedure and the read in one read-only transaction (see above).
    Sessao s(conexao, true);
    QList<Linha> ls;
    if (!s.executa(QStringLiteral("EXECUTE PROCEDURE VERICIA_SALDO_FIOS (?, ?, ?)"),
                   {chave(idCliente), chave(idArtigo), chave(idMalharia)})
        || !s.consulta(sql, valores, &ls) || !s.commit()) {
        if (erro)
            *erro = s.erro().message;
        return lista;
    }
    // Columns are read by position, in the order of the SELECT in SqlSaldosFios, and names are
    // trimmed of surrounding spaces.
    for (const Linha &l : ls) {
        SaldoFio f;
        f.idProducao = l.value(0).toLongLong();
        f.nrNotaFiscal = l.value(1).toLongLong();
        f.nrNfRemessa = l.value(2).toLongLong();
        f.idMateriaPrima = l.value(3).toLongLong();
        f.nomeMateria = l.value(4).toString().trimmed();
        f.quantFaturado = dec(l.value(5));
        f.idFornecedor = l.value(6).toLongLong();
        f.fornecedor = l.value(7).toString().trimmed();
        f.idCliente = l.value(8).toLongLong();
        f.cliente = l.value(9).toString().trimmed();
        f.idArtigo = l.value(10).toLongLong();
        f.nomeArtigo = l.value(11).toString().trimmed();
        f.quantProd = dec(l.value(12));
        f.saldo = dec(l.value(13));
        f.qtArtigo = l.value(14).toInt();
        lista << f;
    }
    return lista;
}

int MateriasComSaldo(const QList<SaldoFio> &linhas)
{
    // A set, so that two yarn notes of the same raw material count once.
    QSet<qint64> materias;
    for (const SaldoFio &f : linhas)
        if (f.saldo > Decimal())
            materias.insert(f.idMateriaPrima);
    return int(materias.size());
}

QString MensagemComposicao(int materiasComSaldo, int qtArtigo)
{
    // Example: balance found for 2 materials of an article made of 3 gives "… Apenas Em 2 dos 3
    // …". A count of 0, or 3 or more, gives an empty text.
    if (materiasComSaldo == 0 || materiasComSaldo >= qtArtigo)
        return {};
    return QStringLiteral("O Sistema Localizou Saldo Apenas Em %1 dos %2 Informados no Artigo")
        .arg(materiasComSaldo)
        .arg(qtArtigo);
}

Decimal SaldoDisponivel(const QString &conexao, qint64 idProducao, qint64 idMateria, qint64 idItemRemessa, bool *ok)
{
    // Read-only and never committed; ok reports whether both reads succeeded.
    Sessao s(conexao, true);
    const Decimal saldo = saldoDisponivel(s, idProducao, idMateria, idItemRemessa);
    if (ok)
        *ok = s.ok();
    return saldo;
}

QString MensagemSaldoIndisponivel(const Decimal &saldo)
{
    return QStringLiteral("Saldo de Fio Para a Quantidade Informada Indisponivél.\r Saldo Disponivél  : '%1'")
        .arg(tramel::formatFloat(QStringLiteral("###,###0.000"), saldo));
}

Decimal ComplementoMalharia(const Decimal &quant, const Decimal &vlUnitReal, const Decimal &vlTotal)
{
    // Without a table price there is nothing owed beyond the invoice.
    if (vlUnitReal.isZero())
        return Decimal(0, 3);
    // Example: 10 kg at a table price of 2.500 invoiced for 20.000 gives 25.000 − 20.000 = 5.000.
    // An invoice above the table price makes the result negative.
    return (quant.multiplied(vlUnitReal, 3) - vlTotal).rescaled(3);
}

QString RecusaItemRemessa(const ItemRemessa &item)
{
    // The columns of TB_ITEM_REMESSA_PRODUCAO: kilograms NUMERIC(18,4),
    // prices and totals NUMERIC(18,3).
    struct Coluna { const Decimal *valor; int escala; const char *campo; };
    // Columns are checked in this order, and only the first refusal found is returned.
    for (const Coluna &c : {Coluna{&item.quantFaturado, 4, "Quant"}, Coluna{&item.vlUnit, 3, "Vl.Unit"},
                            Coluna{&item.vlTotal, 3, "Total"}, Coluna{&item.vlUnitReal, 3, "Vl.Unit Real"},
                            Coluna{&item.vlTotalReal, 3, "Vl.Total Real"}}) {
        const QString recusa = tramel::columnRefusal(*c.valor, 18, c.escala, QString::fromLatin1(c.campo));
        if (!recusa.isEmpty())
            return recusa;
    }
    return {};
}

QString TotaisItemRemessa(ItemRemessa *item)
{
    // The kilograms and prices are checked first: a product of values that
    // do not fit is not worth computing (nor could it always be held).
    ItemRemessa digitado = *item;
    // The totals are zeroed in the copy, so the stale totals about to be recomputed cannot cause a
    // refusal.
    digitado.vlTotal = digitado.vlTotalReal = Decimal();
    if (QString recusa = RecusaItemRemessa(digitado); !recusa.isEmpty())
        return recusa;
    try {
        item->vlTotal = item->quantFaturado.multiplied(item->vlUnit, 3);
    } catch (const DecimalOverflow &) {
        return QStringLiteral("O valor total do item é grande demais para o campo Total.");
    }
    try {
        item->vlTotalReal = ComplementoMalharia(item->quantFaturado, item->vlUnitReal, item->vlTotal);
    } catch (const DecimalOverflow &) {
        return QStringLiteral("O complemento do item é grande demais para o campo Vl.Total Real.");
    }
    // The computed totals are checked against their columns too, e.g. a complement with more than
    // the column's digits.
    return RecusaItemRemessa(*item);
}

ResultadoItem GravaItemRemessa(const QString &conexao, const ItemRemessa &item)
{
    ResultadoItem r;
    // Kilograms are stored as typed, with the column's four decimals: a
    // value the row cannot hold is refused, never rounded nor let overflow.
    if (const QString recusa = RecusaItemRemessa(item); !recusa.isEmpty()) {
        r.situacao = ResultadoItem::Recusado;
        r.erro = recusa;
        return r;
    }
    const Decimal quant = item.quantFaturado;
    if (quant.isNegative()) {
        r.erro = QStringLiteral("Quantidade inválida.");
        return r;
    }
    for (int tentativa = 0; tentativa < kTentativas; ++tentativa) {
        // Each attempt gets a new transaction. After any failed step the remaining steps are
        // skipped, and the outcome is read at commit().
        Sessao s(conexao);
        // Where the item drew before an alteration: that yarn is locked too.
        qint64 idItem = item.idItemRemessa;
        if (idItem) {
            QList<Linha> antes;
            s.consulta(QStringLiteral("SELECT ID_PRODUCAO, ID_MATERIA FROM TB_ITEM_REMESSA_PRODUCAO WHERE ID_ITEM_REMESSA = ?"),
                       {chave(idItem)}, &antes);
            // Only a successful read that found no row means the item is gone. A failed read falls
            // through to the commit, which then fails and is handled below.
            if (s.ok() && antes.isEmpty()) {
                r.erro = QStringLiteral("Item inexistente.");
                return r;
            }
            if (s.ok()) {
                const qint64 prodAntes = antes.first().value(0).toLongLong();
                const qint64 matAntes = antes.first().value(1).toLongLong();
                // The old pair is locked only when it differs from the new one. An item that drew
                // on no yarn note (prodAntes 0) locks nothing.
                if (prodAntes && (prodAntes != item.idProducao || matAntes != item.idMateria))
                    travaPar(s, prodAntes, matAntes);
            }
        }
        // An item with no yarn note skips both the lock and the balance check.
        if (item.idProducao)
            travaPar(s, item.idProducao, item.idMateria);
        if (s.ok() && item.idProducao) {
            const Decimal saldo = saldoDisponivel(s, item.idProducao, item.idMateria, idItem);
            // The comparison is strict: a quantity equal to the balance is accepted. Returning
            // here abandons the transaction.
            if (s.ok() && quant > saldo) {
                r.situacao = ResultadoItem::SaldoInsuficiente;
                r.saldo = saldo;
                return r;
            }
        }
        // A new key is drawn only after the balance has passed, and never for an existing item.
        if (s.ok() && !idItem)
            idItem = s.novaChave(QStringLiteral("TB_ITEM_REMESSA_PRODUCAO"), QStringLiteral("ID_ITEM_REMESSA"));
        // Both statements bind this list in the same order. The key comes last, serving as the
        // WHERE of the UPDATE and the last column of the INSERT.
        const QList<QVariant> valores = {
            chave(item.idRemessa),    chave(item.idArtigo),      valor(quant),
            valor(item.vlUnit),       valor(item.vlTotal),       chave(item.idCliente),
            chave(item.idFornecedor), chave(item.idMateria),     chave(item.idFornMalharia),
            chave(item.nrNotaFiscal), chave(item.nrNfRemessa),   chave(item.idProducao),
            valor(item.vlUnitReal),   valor(item.vlTotalReal),   QVariant(qlonglong(item.qtRolos)),
            chave(idItem)};
        // The choice follows item.idItemRemessa, not idItem, because idItem also holds the key
        // just drawn for a new item.
        if (item.idItemRemessa)
            s.executa(QStringLiteral("UPDATE TB_ITEM_REMESSA_PRODUCAO SET ID_REMESSA = ?, ID_ARTIGO = ?, QUANT_FATURADO = ?,"
                                     " VL_UNIT = ?, VL_TOTAL = ?, ID_CLIENTE = ?, ID_FORNECEDOR = ?, ID_MATERIA = ?,"
                                     " ID_FORN_MALHARIA = ?, NR_NOTA_FISCAL = ?, NR_NF_REMESSA = ?, ID_PRODUCAO = ?,"
                                     " VL_UNIT_REAL = ?, VL_TOTAL_REAL = ?, QT_ROLOS = ? WHERE ID_ITEM_REMESSA = ?"),
                      valores);
        else
            s.executa(QStringLiteral("INSERT INTO TB_ITEM_REMESSA_PRODUCAO (ID_REMESSA, ID_ARTIGO, QUANT_FATURADO,"
                                     " VL_UNIT, VL_TOTAL, ID_CLIENTE, ID_FORNECEDOR, ID_MATERIA, ID_FORN_MALHARIA,"
                                     " NR_NOTA_FISCAL, NR_NF_REMESSA, ID_PRODUCAO, VL_UNIT_REAL, VL_TOTAL_REAL, QT_ROLOS,"
                                     " ID_ITEM_REMESSA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      valores);
        // The totals are recomputed in the same transaction, so the note's totals are never
        // committed without the item.
        somaTotal(s, item.idRemessa);
        if (s.commit()) {
            r.situacao = ResultadoItem::Gravado;
            r.idItemRemessa = idItem;
            return r;
        }
        // This is checked before repetivel. The balance is then read in a separate read-only
        // session, with item.idItemRemessa, which is 0 for a new item.
        if (saldoRecusado(s.erro())) {
            // The database's own check (the read above saw more yarn).
            r.situacao = ResultadoItem::SaldoInsuficiente;
            r.saldo = SaldoDisponivel(conexao, item.idProducao, item.idMateria, item.idItemRemessa);
            return r;
        }
        if (!repetivel(s.erro())) {
            r.erro = s.erro().message;
            return r;
        }
        pausa(tentativa);
    }
    // Reached only when every attempt ended in a repeatable error.
    r.erro = QStringLiteral("O registro está em uso por outra estação. Tente novamente.");
    return r;
}

ResultadoItem ExcluiItemRemessa(const QString &conexao, qint64 idItemRemessa)
{
    ResultadoItem r;
    for (int tentativa = 0; tentativa < kTentativas; ++tentativa) {
        Sessao s(conexao);
        // The note's key is read first, because once the row is deleted its totals could not be
        // found from the item.
        const QVariant idRemessa = s.escalar(
            QStringLiteral("SELECT ID_REMESSA FROM TB_ITEM_REMESSA_PRODUCAO WHERE ID_ITEM_REMESSA = ?"), {chave(idItemRemessa)});
        if (s.ok() && !idRemessa.isValid()) {
            r.erro = QStringLiteral("Item inexistente.");
            return r;
        }
        s.executa(QStringLiteral("DELETE FROM TB_ITEM_REMESSA_PRODUCAO WHERE ID_ITEM_REMESSA = ?"), {chave(idItemRemessa)});
        // If the read failed, idRemessa is invalid and gives 0, but the session has already
        // failed, so this is skipped.
        somaTotal(s, idRemessa.toLongLong());
        if (s.commit()) {
            r.situacao = ResultadoItem::Gravado;
            r.idItemRemessa = idItemRemessa;
            return r;
        }
        if (!repetivel(s.erro())) {
            r.erro = s.erro().message;
            return r;
        }
        pausa(tentativa);
    }
    r.erro = QStringLiteral("O registro está em uso por outra estação. Tente novamente.");
    return r;
}

bool SomaTotalRemessa(const QString &conexao, qint64 idRemessa, QString *erro)
{
    Sessao s(conexao);
    const bool ok = somaTotal(s, idRemessa) && s.commit();
    if (!ok && erro)
        *erro = s.erro().message;
    return ok;
}

bool AtualizaSaldoFios(const QString &conexao, qint64 idProducao, qint64 idMateria, QString *erro)
{
    Sessao s(conexao);
    // Only the raw material (second argument) and the yarn note (fifth) are bound; the other
    // arguments go as NULL.
    const bool ok = s.executa(QStringLiteral("EXECUTE PROCEDURE ATU_SALDO_FIOS (NULL, ?, NULL, NULL, ?)"),
                              {chave(idMateria), chave(idProducao)})
                    && s.commit();
    if (!ok && erro)
        *erro = s.erro().message;
    return ok;
}

Decimal ConsumoItemFio(const QString &conexao, qint64 idItemProducao)
{
    Sessao s(conexao, true);
    // A missing item or a failed read gives a default Decimal. The read-only session is never
    // committed.
    return dec(s.escalar(QStringLiteral("SELECT COALESCE(QUANT_PROD, 0) FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = ?"),
                         {chave(idItemProducao)}));
}

QString RecusaExclusaoItemFio(const QString &conexao, qint64 idItemProducao)
{
    // Any consumption above zero blocks the deletion.
    if (ConsumoItemFio(conexao, idItemProducao) > Decimal())
        return QStringLiteral("   Fio Consumido em Nota de Malharia    ");
    return {};
}

QString RecusaAlteracaoItemFio(const QString &conexao, qint64 idItemProducao, const Decimal &novaQuant,
                               qint64 novaMateria)
{
    Sessao s(conexao, true);
    QList<Linha> ls;
    s.consulta(QStringLiteral("SELECT COALESCE(QUANT_PROD, 0), ID_MATERIA_PRIMA FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = ?"),
               {chave(idItemProducao)}, &ls);
    // No row gives no refusal.
    if (ls.isEmpty())
        return {};
    const Decimal consumido = dec(ls.first().value(0));
    if (consumido.isZero())
        return {};
    // A change of raw material is refused whenever anything is consumed. Otherwise the quantity
    // may go down to exactly the consumed amount: with 40 consumed, 39.9 is refused and 40 is
    // accepted.
    if (ls.first().value(1).toLongLong() != novaMateria)
        return QStringLiteral("   Fio Consumido em Nota de Malharia    ");
    if (novaQuant < consumido)
        return QStringLiteral("   Quant Menor que o Fio Consumido: '%1'")
            .arg(tramel::formatFloat(QStringLiteral("###,###0.000"), consumido));
    return {};
}

} // namespace tramel::production
