/*
 * Stores and edits fiscal notes and their items in TB_NOTA_FISCAL and TB_ITEM_NOTA_FISCAL, and
 * builds an nfe::NotaFiscal from a stored note. incluirNota creates a note, gerarItens fills it
 * from its order's items through stored procedures, the item functions adjust or remove rows, and
 * montarNotaFiscal reads the result. Each item change is followed by SOMA_TOTAL_NOTA_FISCAL inside
 * the same Transacao, so header totals commit together with the rows. A note that notaAutorizada
 * reports as authorized refuses deletes and adjustments. Queries go through consulta, which binds
 * by position and leaves error checks to the caller.
 */
#include "fiscal/NotaFiscalServico.h"

#include "platform/dataset/Chaves.h"
#include "platform/nfe/ChaveAcesso.h"
#include "platform/text/Documents.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QVariant>

namespace tramel::fiscal {

namespace {

// One transaction for a save that writes several rows: rolled back unless
// committed.
class Transacao {
public:
    // The transaction begins at construction. If beginning fails, iniciada is false and the
    // destructor does nothing.
    explicit Transacao(QSqlDatabase db) : m_db(db) { m_ok = m_db.transaction(); }
    ~Transacao()
    {
        // Rolls back when the scope ends without a successful commit, so each early return undoes
        // the rows written so far. A commit that fails also ends up here.
        if (m_ok && !m_feito) m_db.rollback();
    }
    bool iniciada() const { return m_ok; }
    bool confirmar()
    {
        m_feito = m_db.commit();
        return m_feito;
    }

private:
    QSqlDatabase m_db;
    bool m_ok = false;
    bool m_feito = false;
};

bool falha(QString *erro, const QString &m)
{
    if (erro) *erro = m;
    return false;
}

QSqlQuery consulta(QSqlDatabase db, const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q(db);
    // Numeric columns are fetched at high precision, so money reaches dec as text rather than as a
    // double. Binds are positional, in the order of the ? marks. Errors are not returned; callers
    // check lastError or next().
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(sql);
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    q.exec();
    return q;
}

// 0, an empty string or an invalid date means "not given" and is bound as a typed NULL. For
// example, idPdv 0 is stored as NULL instead of as a key of 0.
QVariant nuloSeZero(qint64 v) { return v ? QVariant(v) : QVariant(QMetaType(QMetaType::LongLong)); }
QVariant nuloSeVazio(const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }
QVariant data(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }

// Parses the column's text, and scale is a minimum rather than a cap. "12.5" gives 12.50, "1.2345"
// keeps 1.2345, and NULL or unparsable text gives 0 at the given scale.
Decimal dec(const QVariant &v, int scale = 2)
{
    if (v.isNull()) return Decimal(0, scale);
    bool ok = false;
    const Decimal d = Decimal::fromString(v.toString().trimmed(), &ok);
    return ok ? d.rescaled(qMax(scale, d.scale())) : Decimal(0, scale);
}

QString txt(const QSqlQuery &q, const char *col) { return q.value(QLatin1String(col)).toString().trimmed(); }

QString erroSql(const QSqlQuery &q) { return q.lastError().text(); }

} // namespace

bool incluirNota(QSqlDatabase db, DadosNota &d, QString *erro)
{
    const QString msg = QString::fromUtf8(kMsgErroGravarNota);
    // The store is required because the note number sequence is kept per store.
    if (d.idLoja <= 0)
        return falha(erro, QStringLiteral("Favor Informar a Empresa da Nota."));
    // The key, the number and the insert share one transaction; any return after this point rolls
    // back.
    Transacao t(db);
    if (!t.iniciada())
        return falha(erro, msg);
    const qint64 id = tramel::dataset::novaChave(db.connectionName(), QStringLiteral("TB_NOTA_FISCAL"),
                                                 QStringLiteral("ID_NOTA_FISCAL"));
    if (id <= 0)
        return falha(erro, msg);
    // The next number is the store's largest plus one. A store with no notes gets NULL from MAX,
    // which reads as 0, so its first note is number 1.
    QSqlQuery q = consulta(db, QStringLiteral("SELECT MAX(NR_NOTA_FISCAL) FROM TB_NOTA_FISCAL WHERE ID_LOJA = ?"), {d.idLoja});
    if (!q.next())
        return falha(erro, msg);
    const qint64 nr = q.value(0).toLongLong() + 1;
    q = consulta(db,
                 QStringLiteral("INSERT INTO TB_NOTA_FISCAL (ID_NOTA_FISCAL, ID_LOJA, NR_NOTA_FISCAL, N_SERIE, ID_PDV, "
                                "ID_CLIENTE, CODIGO_MUNIC, ID_VENDEDOR, ID_CFOP, CFOP, ID_TIPO_PAGAMENTO, "
                                "ID_TRANSPORTADORA, TP_FRETE, PLACA, UF_PLACA, RNTC, QT_VOL, ESPECIE, DT_EMISSAO, "
                                "DT_SAIDA, VL_TOTAL_DESC, SITUACAO, INF_ADIC_FISCO, INF_ADIC_CONTRIBUINTE) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {id, d.idLoja, nr, d.serie, nuloSeZero(d.idPdv), nuloSeZero(d.idCliente), nuloSeVazio(d.codigoMunic),
                  nuloSeZero(d.idVendedor), nuloSeZero(d.idCfop), nuloSeVazio(d.cfop), nuloSeZero(d.idTipoPagamento),
                  nuloSeZero(d.idTransportadora), nuloSeVazio(d.tpFrete), nuloSeVazio(d.placa),
                  nuloSeVazio(d.ufPlaca), nuloSeVazio(d.rntc), nuloSeVazio(d.qtVol), nuloSeVazio(d.especie),
                  data(d.dtEmissao), data(d.dtSaida), d.vlTotalDesc.toString(), d.situacao,
                  nuloSeVazio(d.infAdicFisco), nuloSeVazio(d.infAdicContribuinte)});
    // An insert error and a failed commit report the same generic message. d receives the key and
    // the number only after a successful commit.
    if (q.lastError().isValid() || !t.confirmar())
        return falha(erro, msg);
    d.idNotaFiscal = id;
    d.nrNotaFiscal = nr;
    return true;
}

bool alterarNota(QSqlDatabase db, const DadosNota &d, QString *erro)
{
    // A single-statement update without a transaction. Exactly one affected row is required, so an
    // unknown ID_NOTA_FISCAL fails. NR_NOTA_FISCAL, the discount total and SITUACAO are not
    // changed here.
    QSqlQuery q = consulta(
        db,
        QStringLiteral("UPDATE TB_NOTA_FISCAL SET ID_LOJA = ?, N_SERIE = ?, ID_PDV = ?, ID_CLIENTE = ?, CODIGO_MUNIC = ?, "
                       "ID_VENDEDOR = ?, ID_CFOP = ?, CFOP = ?, ID_TIPO_PAGAMENTO = ?, ID_TRANSPORTADORA = ?, "
                       "TP_FRETE = ?, PLACA = ?, UF_PLACA = ?, RNTC = ?, QT_VOL = ?, ESPECIE = ?, DT_EMISSAO = ?, "
                       "DT_SAIDA = ?, INF_ADIC_FISCO = ?, INF_ADIC_CONTRIBUINTE = ? WHERE ID_NOTA_FISCAL = ?"),
        {d.idLoja, d.serie, nuloSeZero(d.idPdv), nuloSeZero(d.idCliente), nuloSeVazio(d.codigoMunic),
         nuloSeZero(d.idVendedor), nuloSeZero(d.idCfop), nuloSeVazio(d.cfop), nuloSeZero(d.idTipoPagamento),
         nuloSeZero(d.idTransportadora), nuloSeVazio(d.tpFrete), nuloSeVazio(d.placa), nuloSeVazio(d.ufPlaca),
         nuloSeVazio(d.rntc), nuloSeVazio(d.qtVol), nuloSeVazio(d.especie), data(d.dtEmissao), data(d.dtSaida),
         nuloSeVazio(d.infAdicFisco), nuloSeVazio(d.infAdicContribuinte), d.idNotaFiscal});
    if (q.lastError().isValid() || q.numRowsAffected() != 1)
        return falha(erro, QString::fromUtf8(kMsgErroGravarNota));
    return true;
}

bool notaAutorizada(QSqlDatabase db, qint64 idNota)
{
    QSqlQuery q = consulta(db,
                           QStringLiteral("SELECT SITUACAO, STATUS, PROTOCOLO_AUTORIZACAO FROM TB_NOTA_FISCAL "
                                          "WHERE ID_NOTA_FISCAL = ?"),
                           {idNota});
    if (!q.next())
        return false;
    // Any one of three marks counts: SITUACAO Autorizada, STATUS S, or a non-empty authorization
    // protocol. A missing note or a failed query reads as not authorized.
    return q.value(0).toString().trimmed() == QLatin1String("Autorizada") || q.value(1).toString().trimmed() == QLatin1String("S")
        || !q.value(2).toString().trimmed().isEmpty();
}

int contarItens(QSqlDatabase db, qint64 idNota)
{
    QSqlQuery q = consulta(db, QStringLiteral("SELECT COUNT(*) FROM TB_ITEM_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ?"), {idNota});
    // A failed query also gives 0.
    return q.next() ? q.value(0).toInt() : 0;
}

bool excluirNota(QSqlDatabase db, qint64 idNota, QString *erro)
{
    // Checked before the transaction starts.
    if (notaAutorizada(db, idNota))
        return falha(erro, QString::fromUtf8(kMsgExclusaoNegada));
    Transacao t(db);
    // Items are deleted before the note row, in one transaction, so either both go or neither
    // does.
    QSqlQuery a = consulta(db, QStringLiteral("DELETE FROM TB_ITEM_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ?"), {idNota});
    if (a.lastError().isValid())
        return falha(erro, erroSql(a));
    QSqlQuery b = consulta(db, QStringLiteral("DELETE FROM TB_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ?"), {idNota});
    if (b.lastError().isValid())
        return falha(erro, erroSql(b));
    if (!t.confirmar())
        return falha(erro, db.lastError().text());
    return true;
}

namespace {

// Holds only the fields the stored procedures need. Through the LEFT JOINs in lerCabecalho, uf,
// tpCliente and documento stay empty when the note has no client or the client's municipality is
// not found.
struct CabecalhoNota {
    qint64 idPdv = 0, idCliente = 0, idLoja = 0;
    QString uf, tpCliente, documento;
};

bool lerCabecalho(QSqlDatabase db, qint64 idNota, CabecalhoNota *c)
{
    QSqlQuery q = consulta(db,
                           QStringLiteral("SELECT N.ID_PDV, N.ID_CLIENTE, N.ID_LOJA, M.UF, C.TP_CLIENTE, C.CNPJ_CPF "
                                          "FROM TB_NOTA_FISCAL N LEFT JOIN TB_CLIENTE C ON C.ID_CLIENTE = N.ID_CLIENTE "
                                          "LEFT JOIN TB_MUNICIPIOS M ON M.CODIGO_MUNIC = C.CODIGO_MUNIC "
                                          "WHERE N.ID_NOTA_FISCAL = ?"),
                           {idNota});
    // False only when the note row itself is missing; NULL keys read as 0.
    if (!q.next())
        return false;
    c->idPdv = q.value(0).toLongLong();
    c->idCliente = q.value(1).toLongLong();
    c->idLoja = q.value(2).toLongLong();
    c->uf = q.value(3).toString().trimmed();
    c->tpCliente = q.value(4).toString().trimmed();
    c->documento = q.value(5).toString().trimmed();
    return true;
}

bool somar(QSqlDatabase db, qint64 idNota, const CabecalhoNota &c, QString *erro)
{
    // tpCliente is passed as 1 for Juridica and 0 otherwise, and an order key of 0 is passed as
    // NULL.
    QSqlQuery q = consulta(db, QStringLiteral("EXECUTE PROCEDURE SOMA_TOTAL_NOTA_FISCAL(?, ?, ?, ?)"),
                           {idNota, nuloSeZero(c.idPdv), c.uf,
                            c.tpCliente == QLatin1String("Juridica") ? QStringLiteral("1") : QStringLiteral("0")});
    if (q.lastError().isValid())
        return falha(erro, erroSql(q));
    return true;
}

} // namespace

bool gerarItens(QSqlDatabase db, qint64 idNota, QString *erro)
{
    CabecalhoNota c;
    // The preconditions are checked in order, each with its own message: the note exists, has no
    // items yet, names an order, the order has items, and the client's document has digits.
    if (idNota <= 0 || !lerCabecalho(db, idNota, &c))
        return falha(erro, QStringLiteral("Não Exite Nota Para Gerar."));
    if (contarItens(db, idNota) > 0)
        return falha(erro, QStringLiteral("Nota Fiscal Já Foi Gerada."));
    if (c.idPdv <= 0)
        return falha(erro, QStringLiteral("Favor Informar Pedido"));
    QSqlQuery n = consulta(db, QStringLiteral("SELECT COUNT(*) FROM TB_ITEM_PDV WHERE ID_PDV = ?"), {c.idPdv});
    if (!n.next() || n.value(0).toInt() == 0)
        return falha(erro, QStringLiteral("O Pedido %1 Não Tem Itens.").arg(c.idPdv));
    if (!text::temDigitos(c.documento))
        return falha(erro, QStringLiteral("Cliente Sem CPF/CNPJ. Corrija o Cadastro do Cliente."));
    // Inserting the items and computing the totals commit together; a failure in either rolls both
    // back.
    Transacao t(db);
    QSqlQuery q = consulta(db, QStringLiteral("EXECUTE PROCEDURE INC_ITEM_NOTA_FISCAL(?, ?, ?, ?, ?, ?, ?)"),
                           {idNota, c.idPdv, c.idCliente, c.uf, c.tpCliente, 1, c.idLoja});
    if (q.lastError().isValid())
        return falha(erro, erroSql(q));
    QSqlQuery s = consulta(db, QStringLiteral("EXECUTE PROCEDURE SOMA_TOTAL_NOTA_FISCAL(?, ?, ?, ?)"),
                           {idNota, c.idPdv, c.uf, c.tpCliente});
    if (s.lastError().isValid())
        return falha(erro, erroSql(s));
    if (!t.confirmar())
        return falha(erro, db.lastError().text());
    return true;
}

bool recalcularTotais(QSqlDatabase db, qint64 idNota, QString *erro)
{
    CabecalhoNota c;
    if (!lerCabecalho(db, idNota, &c))
        return falha(erro, QStringLiteral("Não Exite Nota Para Gerar."));
    return somar(db, idNota, c, erro);
}

bool ajustarItem(QSqlDatabase db, qint64 idItem, const Decimal *desconto, const Decimal *acrescimo, QString *erro)
{
    QSqlQuery q = consulta(db, QStringLiteral("SELECT ID_NOTA_FISCAL, VL_TOTAL FROM TB_ITEM_NOTA_FISCAL WHERE ID_ITEM_NOTA_FISCAL = ?"),
                           {idItem});
    if (!q.next())
        return falha(erro, QStringLiteral("Nenhum Registro Encontrado"));
    const qint64 idNota = q.value(0).toLongLong();
    const Decimal total = dec(q.value(1));
    if (notaAutorizada(db, idNota))
        return falha(erro, QStringLiteral("Nota Fiscal Já Autorizada. Operação Negada"));
    // When desconto is non-null it is the value set and acrescimo is ignored. With only acrescimo,
    // the surcharge is set; with both null, the surcharge is set to 0. Negative values are
    // refused, and so is a discount above the item total, for example 60 on an item of 50.00.
    if ((desconto && desconto->isNegative()) || (acrescimo && acrescimo->isNegative()))
        return falha(erro, QStringLiteral("Valor Inválido."));
    if (desconto && *desconto > total)
        return falha(erro, QStringLiteral("Desconto Maior que o Valor do Item."));
    CabecalhoNota c;
    // Read before the transaction so that somar gets the order, state and client type of the
    // item's note.
    lerCabecalho(db, idNota, &c);
    Transacao t(db);
    // Amounts are bound as text at two decimal places, so the database receives the decimal value
    // rather than a double.
    QSqlQuery u = desconto
        ? consulta(db, QStringLiteral("UPDATE TB_ITEM_NOTA_FISCAL SET VL_TOTAL_DESC_ITEM = ? WHERE ID_ITEM_NOTA_FISCAL = ?"),
                   {desconto->rescaled(2).toString(), idItem})
        : consulta(db, QStringLiteral("UPDATE TB_ITEM_NOTA_FISCAL SET VALOR_ACRESCIMO = ? WHERE ID_ITEM_NOTA_FISCAL = ?"),
                   {acrescimo ? acrescimo->rescaled(2).toString() : QStringLiteral("0"), idItem});
    if (u.lastError().isValid())
        return falha(erro, erroSql(u));
    if (!somar(db, idNota, c, erro))
        return false;
    // True only when the commit succeeds; otherwise the database's last error becomes the message.
    return t.confirmar() || falha(erro, db.lastError().text());
}

bool excluirItens(QSqlDatabase db, qint64 idNota, QString *erro)
{
    if (notaAutorizada(db, idNota))
        return falha(erro, QString::fromUtf8(kMsgExclusaoNegada));
    CabecalhoNota c;
    lerCabecalho(db, idNota, &c);
    Transacao t(db);
    // The procedure receives only the note key. Totals are recomputed in the same transaction so
    // the header does not keep the old sums.
    QSqlQuery q = consulta(db, QStringLiteral("EXECUTE PROCEDURE DEL_ITEM_NOTA_FISCAL(?)"), {idNota});
    if (q.lastError().isValid())
        return falha(erro, erroSql(q));
    if (!somar(db, idNota, c, erro))
        return false;
    return t.confirmar() || falha(erro, db.lastError().text());
}

bool excluirItem(QSqlDatabase db, qint64 idItem, QString *erro)
{
    // Looks up the item's note first, so the authorization check and the recomputation apply to
    // that note.
    QSqlQuery q = consulta(db, QStringLiteral("SELECT ID_NOTA_FISCAL FROM TB_ITEM_NOTA_FISCAL WHERE ID_ITEM_NOTA_FISCAL = ?"), {idItem});
    if (!q.next())
        return falha(erro, QStringLiteral("Nenhum Registro Encontrado"));
    const qint64 idNota = q.value(0).toLongLong();
    if (notaAutorizada(db, idNota))
        return falha(erro, QString::fromUtf8(kMsgExclusaoNegada));
    CabecalhoNota c;
    lerCabecalho(db, idNota, &c);
    Transacao t(db);
    QSqlQuery d = consulta(db, QStringLiteral("DELETE FROM TB_ITEM_NOTA_FISCAL WHERE ID_ITEM_NOTA_FISCAL = ?"), {idItem});
    if (d.lastError().isValid())
        return falha(erro, erroSql(d));
    if (!somar(db, idNota, c, erro))
        return false;
    return t.confirmar() || falha(erro, db.lastError().text());
}

namespace {

// Draws the note's cNF and keeps it with the note; when another seat kept
// one first, that one is taken.
bool guardarCodigoNumerico(QSqlDatabase db, qint64 idNota, int nNF, int *cNF, QString *erro)
{
    const QString msg = QStringLiteral("Não Foi Possível Gravar o Código da Chave de Acesso da Nota. Tente Novamente.");
    QString erroSorteio;
    const int sorteado = nfe::sortearCodigoNumerico(nNF, &erroSorteio);
    // A negative draw is an error, and its text is passed on as the message.
    if (sorteado < 0)
        return falha(erro, erroSorteio);
    // Fills the column only while it is NULL, so when two seats draw at the same time the first
    // write stays. The read below decides the outcome.
    consulta(db, QStringLiteral("UPDATE TB_NOTA_FISCAL SET CODIGO_NUMERICO = ? WHERE ID_NOTA_FISCAL = ? "
                                "AND CODIGO_NUMERICO IS NULL"),
             {sorteado, idNota});
    // Re-reads the column so the caller gets whichever code is now stored. If it is still NULL,
    // neither write took effect.
    QSqlQuery q = consulta(db, QStringLiteral("SELECT CODIGO_NUMERICO FROM TB_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ?"), {idNota});
    if (!q.next() || q.value(0).isNull())
        return falha(erro, msg);
    *cNF = q.value(0).toInt();
    return true;
}

} // namespace

bool montarNotaFiscal(QSqlDatabase db, qint64 idNota, const OpcoesEmissao &op, nfe::NotaFiscal *out, QString *erro)
{
    // One query reads the note with its client, store, both municipalities and carrier; a second
    // reads the items. Only the code drawing writes to the database.
    QSqlQuery q = consulta(
        db,
        QStringLiteral(
            "SELECT N.*, C.R_SOCIAL AS C_NOME, C.ENDERECO AS C_END, C.NUMERO AS C_NUM, C.COMPLEMENTO AS C_CPL, "
            "C.BAIRRO AS C_BAIRRO, C.CEP AS C_CEP, C.CNPJ_CPF AS C_DOC, C.INSC_RG AS C_IE, C.TP_CLIENTE AS C_TIPO, "
            "C.CODIGO_MUNIC AS C_MUN, MC.NOME AS C_CIDADE, MC.UF AS C_UF, "
            "L.CNPJ AS L_CNPJ, L.INS_EST AS L_IE, L.R_SOCIAL AS L_NOME, L.FANTASIA AS L_FANT, L.ENDERECO AS L_END, "
            "L.NUMERO AS L_NUM, L.COMPLEMENTO AS L_CPL, L.BAIRRO AS L_BAIRRO, L.CEP AS L_CEP, "
            "L.TELEFONE AS L_FONE, L.CODIGO_MUNIC AS L_MUN, ML.NOME AS L_CIDADE, ML.UF AS L_UF, "
            "T.CNPJ AS T_CNPJ, T.NOME_TRANSPORTADORA AS T_NOME, T.IE AS T_IE, T.ENDERECO AS T_END, "
            "T.CIDADE AS T_CIDADE, T.UF AS T_UF "
            "FROM TB_NOTA_FISCAL N "
            "LEFT JOIN TB_CLIENTE C ON C.ID_CLIENTE = N.ID_CLIENTE "
            "LEFT JOIN TB_MUNICIPIOS MC ON MC.CODIGO_MUNIC = C.CODIGO_MUNIC "
            "LEFT JOIN TB_LOJAS L ON L.ID_LOJA = N.ID_LOJA "
            "LEFT JOIN TB_MUNICIPIOS ML ON ML.CODIGO_MUNIC = L.CODIGO_MUNIC "
            "LEFT JOIN TB_TRANSPORTADORA T ON T.ID_TRANSPORTADORA = N.ID_TRANSPORTADORA "
            "WHERE N.ID_NOTA_FISCAL = ?"),
        {idNota});
    if (!q.next())
        return falha(erro, QStringLiteral("Não Exite Nota Para Gerar."));
    const QString tipo = txt(q, "C_TIPO");
    const QString ufCliente = txt(q, "C_UF");
    // Any client type other than Juridica counts as a person. ICMS values are filled only for a
    // person whose municipality is in BA.
    const bool fisica = tipo != QLatin1String("Juridica");
    const bool bahia = ufCliente == QLatin1String("BA");
    const bool comIcms = fisica && bahia;
    const QString ieCliente = txt(q, "C_IE");
    if (!text::temDigitos(txt(q, "C_DOC")))
        return falha(erro, QStringLiteral("Cliente Sem CPF/CNPJ. Corrija o Cadastro do Cliente."));

    // A valid op.agora fixes the clock, so the same note builds with the same times.
    const QDateTime agora = op.agora.isValid() ? op.agora : QDateTime::currentDateTime();
    nfe::NotaFiscal n;
    // The issuer's state: the first two digits of the store's municipality.
    n.ide.cUF = nfe::codigoUfDoMunicipio(txt(q, "L_MUN"));
    // 0 means no state came from the store's municipality code. The build stops here, before any
    // code is drawn.
    if (n.ide.cUF == 0)
        return falha(erro, QStringLiteral("Código do Município da Empresa Emitente Inválido ou Não Informado (\"%1\"). "
                                          "Corrija o Cadastro da Empresa.")
                               .arg(txt(q, "L_MUN")));
    const QString cnpjLoja = txt(q, "L_CNPJ");
    n.ide.natOp = txt(q, "CFOP");
    n.ide.modelo = 55;
    n.ide.serie = txt(q, "N_SERIE").toInt();
    n.ide.nNF = q.value(QStringLiteral("NR_NOTA_FISCAL")).toInt();
    const QVariant codigo = q.value(QStringLiteral("CODIGO_NUMERICO"));
    // The cNF is drawn once per note and then stored. A later build reuses it, so the access key
    // stays the same between attempts.
    n.ide.cNF = codigo.isNull() ? -1 : codigo.toInt();
    if (n.ide.cNF < 0 && !guardarCodigoNumerico(db, idNota, n.ide.nNF, &n.ide.cNF, erro))
        return false;
    const QDate emissao = q.value(QStringLiteral("DT_EMISSAO")).toDate();
    // The date comes from DT_EMISSAO, or today when it is empty, combined with the current time
    // and time zone.
    n.ide.dhEmi = QDateTime(emissao.isValid() ? emissao : agora.date(), agora.time(), agora.timeZone());
    n.ide.dhSaiEnt = agora;
    n.ide.tpNF = op.tpNF;
    // 1 when the client is in BA, 2 otherwise.
    n.ide.idDest = bahia ? 1 : 2;
    n.ide.cMunFG = txt(q, "L_MUN");
    n.ide.tpImp = 1;
    n.ide.tpEmis = op.tpEmis;
    n.ide.dhCont = op.dhCont;
    n.ide.xJust = op.xJust;
    n.ide.tpAmb = op.tpAmb;
    // 4 for a return, 1 otherwise.
    n.ide.finNFe = op.devolucao ? 4 : 1;
    n.ide.indPres = 1;
    n.ide.procEmi = 0;
    n.ide.verProc = QStringLiteral("VarnelCDV");

    n.emitente.cnpj = cnpjLoja;
    n.emitente.ie = txt(q, "L_IE");
    n.emitente.nome = txt(q, "L_NOME");
    n.emitente.fantasia = txt(q, "L_FANT");
    n.emitente.endereco = {txt(q, "L_END"), txt(q, "L_NUM"), txt(q, "L_CPL"), txt(q, "L_BAIRRO"), txt(q, "L_MUN"),
                           txt(q, "L_CIDADE"), txt(q, "L_UF"), txt(q, "L_CEP"), QStringLiteral("1058"),
                           QStringLiteral("BRASIL"), txt(q, "L_FONE")};
    n.emitente.crt = 1;

    nfe::Destinatario d;
    d.cnpjCpf = txt(q, "C_DOC");
    d.nome = txt(q, "C_NOME");
    d.endereco = {txt(q, "C_END"), txt(q, "C_NUM"), txt(q, "C_CPL"), txt(q, "C_BAIRRO"), txt(q, "C_MUN"),
                  txt(q, "C_CIDADE"), ufCliente, txt(q, "C_CEP"), QStringLiteral("1058"), QStringLiteral("BRASIL"),
                  QString()};
    const bool temIe = text::temDigitos(ieCliente);
    // Company: indIEDest is 1 with an IE, otherwise 2 in BA and 9 elsewhere, and indFinal is
    // always 0. Person: indIEDest 2 with indFinal 0 in BA, and indIEDest 9 with indFinal 1
    // elsewhere.
    if (!fisica) {
        d.indIEDest = temIe ? 1 : (bahia ? 2 : 9);
        n.ide.indFinal = 0;
    } else {
        d.indIEDest = bahia ? 2 : 9;
        n.ide.indFinal = bahia ? 0 : 1;
    }
    d.ie = ieCliente;
    n.dest = d;
    // A CNPJ authorized to download the XML is added only when op gives a non-blank one.
    if (!op.cnpjAutXml.trimmed().isEmpty())
        n.autXml.append(op.cnpjAutXml);

    // The item order follows ITEM, then the item key when ITEM values are equal.
    QSqlQuery it = consulta(
        db,
        QStringLiteral("SELECT I.*, P.DESCRICAO, P.REFERENCIA, P.NCM FROM TB_ITEM_NOTA_FISCAL I "
                       "LEFT JOIN TB_PRODUTO P ON P.ID_PRODUTO = I.ID_PRODUTO AND P.ID_GRUPO_PRODUTO = I.ID_GRUPO_PRODUTO "
                       "WHERE I.ID_NOTA_FISCAL = ? ORDER BY I.ITEM, I.ID_ITEM_NOTA_FISCAL"),
        {idNota});
    static const QStringList csosns = {QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103"),
                                       QStringLiteral("201"), QStringLiteral("202"), QStringLiteral("203"),
                                       QStringLiteral("500")};
    while (it.next()) {
        nfe::Item i;
        i.codigo = txt(it, "REFERENCIA");
        i.descricao = txt(it, "DESCRICAO");
        i.ncm = txt(it, "NCM");
        i.cfop = txt(it, "CFOP");
        i.unidade = txt(it, "UNIDADE");
        // Quantity keeps at least three decimal places, and money at least two.
        i.quantidade = dec(it.value(QStringLiteral("QUANT")), 3);
        i.valorUnitario = dec(it.value(QStringLiteral("VL_UNI")));
        i.valorProduto = dec(it.value(QStringLiteral("VL_TOTAL")));
        bool ok = false;
        // The unit taxable value is the line total over the quantity at nine places: 10.00 over
        // 3.000 gives 3.333333333. When the division reports failure, the field keeps its default.
        const Decimal unTrib = i.valorProduto.divided(i.quantidade, 9, &ok);
        if (ok) i.valorUnitarioTributavel = unTrib;
        i.desconto = dec(it.value(QStringLiteral("VL_TOTAL_DESC_ITEM")));
        i.outros = dec(it.value(QStringLiteral("VALOR_ACRESCIMO")));
        i.cest = QStringLiteral("2805900");
        i.icms.origem = 0;
        const QString cst = txt(it, "CST");
        // A CST outside the list above, including an empty one, is emitted as 102.
        i.icms.csosn = csosns.contains(cst) ? cst : QStringLiteral("102");
        i.icms.modBC = 3;
        i.icms.modBCST = 4;
        if (comIcms) {
            const Decimal aliq = dec(it.value(QStringLiteral("ALIQ_ICMS")));
            i.icms.vBC = i.valorProduto;
            i.icms.pICMS = aliq;
            // The ICMS value is the total times the rate over 100: 100.00 at 18.00 gives
            // 1800.0000, then 18.00.
            i.icms.vICMS = i.valorProduto.multiplied(aliq, 4).divided(Decimal(100, 0), 2);
            i.icms.pMVAST = Decimal(20, 0);
            i.icms.vBCST = dec(it.value(QStringLiteral("BC_ICMS_ST")));
            i.icms.pICMSST = aliq;
            i.icms.vICMSST = dec(it.value(QStringLiteral("VL_ICMS_ST")));
        } else {
            i.icms.pMVAST = Decimal(0, 2);
        }
        i.pis.cst = QStringLiteral("49");
        i.cofins.cst = QStringLiteral("49");
        n.itens.append(i);
    }
    // Checked after a code may already have been stored, so a note without items still keeps its
    // cNF.
    if (n.itens.isEmpty())
        return falha(erro, QStringLiteral("A Nota Não Tem Itens. Gere os Itens Antes de Emitir."));

    // Totals come from the header columns as the last SOMA_TOTAL_NOTA_FISCAL left them, not from
    // summing the items here.
    n.total.vProd = dec(q.value(QStringLiteral("VL_TOTAL_PRODUTO")));
    n.total.vDesc = dec(q.value(QStringLiteral("VL_TOTAL_DESC")));
    n.total.vOutro = dec(q.value(QStringLiteral("VL_ACRESCIMO")));
    n.total.vNF = dec(q.value(QStringLiteral("VL_TOTAL_NOTA")));
    if (comIcms) {
        n.total.vBC = n.total.vProd;
        n.total.vICMS = dec(q.value(QStringLiteral("VL_ICMS")));
        n.total.vBCST = dec(q.value(QStringLiteral("BC_VL_ICMS_ST")));
        n.total.vST = dec(q.value(QStringLiteral("VL_ICMS_ST")));
    }

    const QString frete = txt(q, "TP_FRETE");
    // Maps the stored text to a freight code; anything else, including empty, gives 9. The carrier
    // is sent only when the code is not 9.
    n.transp.modFrete = frete == QLatin1String("Emitente")       ? 0
                      : frete == QStringLiteral("Destinatário") ? 1
                      : frete == QLatin1String("Terceiros")      ? 2
                                                                 : 9;
    if (n.transp.modFrete != 9)
        n.transp.transportadora = nfe::Transportadora{txt(q, "T_CNPJ"), txt(q, "T_NOME"), txt(q, "T_IE"),
                                                      txt(q, "T_END"), txt(q, "T_CIDADE"), txt(q, "T_UF")};
    // The vehicle is sent only when a plate is stored.
    if (!txt(q, "PLACA").isEmpty())
        n.transp.reboques.append({txt(q, "PLACA"), txt(q, "UF_PLACA"), txt(q, "RNTC")});
    nfe::Volume v;
    // Only the digits count: "12 cx" gives 12.
    v.quantidade = text::onlyDigits(txt(q, "QT_VOL")).toLongLong();
    v.especie = txt(q, "ESPECIE");
    n.transp.volumes.append(v);

    nfe::Pagamento p;
    p.indPag = 0;
    // A return is sent with tPag 90 and a zero amount. Otherwise, payment plan key 1 pays the note
    // total with 01, keys 2 to 4 pay it with 03, and any other key, including none, gives 01 with
    // 0.
    if (op.devolucao) {
        p.tPag = QStringLiteral("90");
        p.vPag = Decimal(0, 2);
    } else {
        const qint64 plano = q.value(QStringLiteral("ID_TIPO_PAGAMENTO")).toLongLong();
        if (plano == 1) {
            p.tPag = QStringLiteral("01");
            p.vPag = n.total.vNF;
        } else if (plano >= 2 && plano <= 4) {
            p.tPag = QStringLiteral("03");
            p.vPag = n.total.vNF;
        } else {
            p.tPag = QStringLiteral("01");
            p.vPag = Decimal(0, 2);
        }
    }
    n.pagamentos.append(p);
    n.infAdFisco = txt(q, "INF_ADIC_FISCO");
    const QString contrib = txt(q, "INF_ADIC_CONTRIBUINTE");
    if (!contrib.isEmpty())
        n.obsCont.append({QStringLiteral(":"), contrib});
    *out = n;
    return true;
}

} // namespace tramel::fiscal
