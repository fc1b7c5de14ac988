/*
 * Traces textile production documents forward to where their material went and back to where it
 * came from, as flat lists of nodes. Rastreia first loads, through Dados, every yarn note,
 * knitting note, programming and dyeing invoice linked to the chosen document, using batched IN
 * queries. It then builds two Arvore instances over the same data, one for the destination tree
 * and one for the origin tree. Each tree is a list of NoRastreio in which a node points to its
 * parent by index and always comes after it. balanco and etapas sum the destination tree into
 * totals and per-stage losses. DocumentosRastreio lists a client's documents that can start a
 * trace.
 */
#include "production/Rastreio.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <functional>

#include "platform/core/Format.h"
#include "platform/dataset/Instrucoes.h"

namespace tramel::production {

using tramel::Decimal;
using tramel::dataset::Instrucoes;
using tramel::dataset::Linha;

namespace {

// Every kilogram value, share and running sum is kept at four decimal places.
constexpr int kEscala = 4;
constexpr int kLote = 500; // keys bound per IN list

// Starting sums at scale four keeps the scale of the totals built from them.
Decimal zero() { return Decimal(0, kEscala); }
Decimal kg(Instrucoes &t, const QVariant &v) { return t.decimal(v, kEscala); }
// A null or invalid date becomes an empty string, which limpa then drops from labels.
QString data(const QVariant &v) { return v.toDate().isValid() ? tramel::formatDate(v.toDate()) : QString(); }
QString nome(const QVariant &v) { return v.toString().trimmed(); }

// "NF Fio 501 - FIACAO - " without the parts that came out empty.
QString limpa(const QString &texto)
{
    // Blank parts are dropped wherever they fall, so "A -  - B" splits into "A", "", "B" and comes
    // back as "A - B".
    QStringList partes = texto.split(QStringLiteral(" - "));
    partes.removeIf([](const QString &p) { return p.trimmed().isEmpty(); });
    return partes.join(QStringLiteral(" - "));
}

// x * parte / todo at four places; zero when todo is zero.
Decimal proporcao(const Decimal &x, const Decimal &parte, const Decimal &todo)
{
    if (todo.isZero())
        return zero();
    // Multiplying at nine places before dividing keeps precision in the intermediate value. For
    // example, proporcao(10, 3, 7) gives 30 / 7 = 4.2857.
    return x.multiplied(parte, 9).divided(todo, kEscala);
}

// `total` shared among `pesos` in proportion, the last taking what rounding
// leaves, so the shares add up to it exactly.
QList<Decimal> reparte(const Decimal &total, const QList<Decimal> &pesos)
{
    // Empty pesos give an empty list. If every weight is zero, proporcao yields zero for each
    // share except the last, which takes the whole total.
    QList<Decimal> r;
    Decimal soma = zero(), dados = zero();
    for (const Decimal &p : pesos)
        soma += p;
    // With total 10 and weights 1, 1, 1, the shares are 3.3333, 3.3333 and 10 - 6.6666 = 3.3334.
    for (int i = 0; i < pesos.size(); ++i) {
        if (i == pesos.size() - 1) {
            r << (total - dados).rescaled(kEscala);
        } else {
            r << proporcao(total, pesos[i], soma);
            dados += r.last();
        }
    }
    return r;
}

Decimal percentual(const Decimal &parte, const Decimal &base)
{
    // A zero base gives 0.00 instead of dividing by zero.
    if (base.isZero())
        return Decimal(0, 2);
    // For example, parte 2.5 over base 10 gives 25.00.
    return parte.multiplied(Decimal(100, 0), 9).divided(base, 2);
}

// Reads `sql` (with "%1" where the IN list goes) for every key of `chaves`,
// in lists of kLote.
bool porChaves(Instrucoes &t, const QString &sql, const QList<qint64> &chaves,
               const std::function<void(const Linha &)> &cada)
{
    // 1200 keys run as three queries of 500, 500 and 200. Empty keys run no query and return true.
    // The first failing batch stops the rest and returns false. Callers in this file ignore that
    // result and rely on the later check of Instrucoes::ok.
    for (int i = 0; i < chaves.size(); i += kLote) {
        const int n = std::min(kLote, int(chaves.size()) - i);
        QStringList marcas;
        QVariantList valores;
        for (int j = 0; j < n; ++j) {
            marcas << QStringLiteral("?");
            valores << QVariant(qlonglong(chaves[i + j]));
        }
        // The placeholder %1 becomes "?, ?, ..." with one mark per key, and the callback returns
        // true so every row is visited.
        if (!t.cadaLinha(sql.arg(marcas.join(QStringLiteral(", "))), valores, [&](const Linha &l) {
                cada(l);
                return true;
            }))
            return false;
    }
    return true;
}

// Skips zero keys, which mark an absent link, and keys already loaded, so repeated reads only
// fetch new rows. Sorting gives the batches a fixed order.
template <class M> QList<qint64> chavesFaltando(const QSet<qint64> &quero, const M &tenho)
{
    QList<qint64> r;
    for (qint64 k : quero)
        if (k && !tenho.contains(k))
            r << k;
    std::sort(r.begin(), r.end());
    return r;
}

// The structs below mirror the query columns in order and are filled positionally from each Linha.
struct NotaFio { qint64 id = 0, nr = 0; QString fornecedor, data; };
struct ItemFio { qint64 id = 0, nota = 0; QString materia; Decimal fat; };
// quebra is true only when the NF_QUEBRA column is exactly "S".
struct NotaMalha { qint64 id = 0, nr = 0; QString malharia, data; bool quebra = false; };
struct ItemMalha { qint64 id = 0, nota = 0, artigo = 0; Decimal kg; };
// One consumption row: malha is the knitting item, fio is the yarn item, kg is the quantity.
struct Consumo { qint64 malha = 0, fio = 0; Decimal kg; };
// remessa is the knitting note the programming draws cloth from; zero means none.
struct Prg { qint64 id = 0, nr = 0, lote = 0, remessa = 0; QString tinturaria; };
struct ItemPrg { qint64 id = 0, prg = 0, artigo = 0; QString cor; Decimal peso; };
// retorno is the summed quantity of the invoice's return notes, and retornos is how many there
// are. total starts at zero and is filled by reparteRetornos.
struct NotaTing { qint64 id = 0, nr = 0; QString tinturaria, data; Decimal retorno, total; int retornos = 0; };
struct ItemTing { qint64 id = 0, nota = 0, prg = 0; Decimal kg; };

// Everything a trace needs, read once.
class Dados
{
public:
    // Holds a reference to the Instrucoes, so the Instrucoes must outlive this object.
    explicit Dados(Instrucoes &t) : m_t(t) {}

    // QMap keeps each collection in ascending id order. The tree builders and reparteRetornos
    // depend on that order.
    QMap<qint64, NotaFio> notasFio;
    QMap<qint64, ItemFio> itensFio;
    QMap<qint64, NotaMalha> notasMalha;
    QMap<qint64, ItemMalha> itensMalha;
    QList<Consumo> consumos;
    QMap<qint64, Prg> prgs;
    QMap<qint64, ItemPrg> itensPrg;
    QMap<qint64, NotaTing> notasTing;
    QMap<qint64, ItemTing> itensTing;
    QHash<qint64, QString> artigos;
    QHash<qint64, Decimal> retornoItem;   // dyeing item: its share of the return notes

    bool ok() const { return m_t.ok(); }

    // Only ids not yet loaded are queried. A missing supplier leaves an empty name because of the
    // LEFT JOIN.
    void leNotasFio(const QSet<qint64> &ids)
    {
        porChaves(m_t, QStringLiteral("SELECT P.ID_PRODUCAO, P.NR_NOTA_FISCAL, F.NOME, P.DT_EMISSAO FROM TB_PRODUCAO P"
                                      " LEFT JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = P.ID_FORNCEDOR)"
                                      " WHERE P.ID_PRODUCAO IN (%1)"),
                  chavesFaltando(ids, notasFio), [&](const Linha &l) {
                      NotaFio n{l[0].toLongLong(), l[1].toLongLong(), nome(l[2]), data(l[3])};
                      notasFio.insert(n.id, n);
                  });
    }
    // The items of yarn notes (all of them) or some yarn items by key.
    void leItensFio(const QSet<qint64> &ids, bool porNota)
    {
        // With porNota, every item of the given notes is read again and replaces any earlier copy.
        // Otherwise only yarn item keys not yet loaded are fetched.
        const QString onde = porNota ? QStringLiteral("IP.ID_PRODUCAO") : QStringLiteral("IP.ID_ITEM_PRODUCAO");
        QList<qint64> chaves = porNota ? QList<qint64>(ids.begin(), ids.end()) : chavesFaltando(ids, itensFio);
        std::sort(chaves.begin(), chaves.end());
        // The two-argument arg puts a literal "%1" back in place of %1 and puts the column name in
        // place of %2, leaving the IN placeholder for porChaves.
        porChaves(m_t, QStringLiteral("SELECT IP.ID_ITEM_PRODUCAO, IP.ID_PRODUCAO, M.NOME_MATERIA, IP.QUANT_FATURADO"
                                      " FROM TB_ITEM_PRODUCAO IP"
                                      " LEFT JOIN TB_MATERIA_PRIMA M ON (M.ID_MATERIA = IP.ID_MATERIA_PRIMA)"
                                      " WHERE %2 IN (%1)").arg(QStringLiteral("%1"), onde),
                  chaves, [&](const Linha &l) {
                      ItemFio i{l[0].toLongLong(), l[1].toLongLong(), nome(l[2]), kg(m_t, l[3])};
                      itensFio.insert(i.id, i);
                  });
    }
    // Both consumption readers pass rows through adicionaConsumo, so a row reached from the yarn
    // side and again from the knitting side is stored once.
    void leConsumoDosFios(const QList<qint64> &itensFioIds)
    {
        porChaves(m_t, QStringLiteral("SELECT CF.ID_ITEM_REMESSA, CF.ID_ITEM_PRODUCAO, CF.QUANT FROM TB_CONSUMO_FIO CF"
                                      " WHERE CF.ID_ITEM_PRODUCAO IN (%1)"),
                  itensFioIds, [&](const Linha &l) { adicionaConsumo(l); });
    }
    void leConsumoDasMalhas(const QList<qint64> &itensMalhaIds)
    {
        porChaves(m_t, QStringLiteral("SELECT CF.ID_ITEM_REMESSA, CF.ID_ITEM_PRODUCAO, CF.QUANT FROM TB_CONSUMO_FIO CF"
                                      " WHERE CF.ID_ITEM_REMESSA IN (%1)"),
                  itensMalhaIds, [&](const Linha &l) { adicionaConsumo(l); });
    }
    // Knitting notes with all their items.
    void leNotasMalha(const QSet<qint64> &ids)
    {
        // The same key list drives both queries, so items are read only for notes read for the
        // first time here.
        const QList<qint64> chaves = chavesFaltando(ids, notasMalha);
        porChaves(m_t, QStringLiteral("SELECT R.ID_REMESSA, R.NR_NOTA_FISCAL, F.NOME, R.DT_EMISSAO, R.NF_QUEBRA"
                                      " FROM TB_REMESSA_PRODUCAO R"
                                      " LEFT JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = R.ID_FOR_REMESSA)"
                                      " WHERE R.ID_REMESSA IN (%1)"),
                  chaves, [&](const Linha &l) {
                      NotaMalha n{l[0].toLongLong(), l[1].toLongLong(), nome(l[2]), data(l[3]),
                                  l[4].toString() == QLatin1String("S")};
                      notasMalha.insert(n.id, n);
                  });
        porChaves(m_t, QStringLiteral("SELECT IR.ID_ITEM_REMESSA, IR.ID_REMESSA, IR.ID_ARTIGO, IR.QUANT_FATURADO"
                                      " FROM TB_ITEM_REMESSA_PRODUCAO IR WHERE IR.ID_REMESSA IN (%1)"),
                  chaves, [&](const Linha &l) {
                      ItemMalha i{l[0].toLongLong(), l[1].toLongLong(), l[2].toLongLong(), kg(m_t, l[3])};
                      itensMalha.insert(i.id, i);
                      // Articles are gathered here and in lePrgs, then resolved to names in one
                      // pass by leArtigos.
                      artigosQuero.insert(i.artigo);
                  });
    }
    // coluna is put into the SQL text as a column name, while the key values are bound as
    // parameters.
    void lePrgs(const QString &coluna, const QList<qint64> &chaves)
    {
        QList<qint64> novas;
        porChaves(m_t, QStringLiteral("SELECT P.ID_PRG_TINTURARIA, P.NR_NOTA, P.ID_LOTE, P.ID_REMESSA, F.NOME"
                                      " FROM TB_PRG_TINTURARIA P"
                                      " LEFT JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = P.ID_FOR_TINTURARIA)"
                                      " WHERE P.%2 IN (%1)").arg(QStringLiteral("%1"), coluna),
                  chaves, [&](const Linha &l) {
                      Prg p{l[0].toLongLong(), l[1].toLongLong(), l[2].toLongLong(), l[3].toLongLong(), nome(l[4])};
                      // Only programmings seen for the first time get their items read. A
                      // programming reached first by lot or invoice and later by knitting note is
                      // therefore not read twice.
                      if (!prgs.contains(p.id))
                          novas << p.id;
                      prgs.insert(p.id, p);
                  });
        std::sort(novas.begin(), novas.end());
        porChaves(m_t, QStringLiteral("SELECT I.ID_ITEM_PRG, I.ID_PRG_TINTURARIA, I.ID_ARTIGO, C.DESCRICAO, I.PESO"
                                      " FROM TB_ITEM_PRG I LEFT JOIN TB_CORES C ON (C.ID_CORES = I.ID_CORES)"
                                      " WHERE I.ID_PRG_TINTURARIA IN (%1)"),
                  novas, [&](const Linha &l) {
                      ItemPrg i{l[0].toLongLong(), l[1].toLongLong(), l[2].toLongLong(), nome(l[3]), kg(m_t, l[4])};
                      itensPrg.insert(i.id, i);
                      artigosQuero.insert(i.artigo);
                  });
    }
    // Dyeing items of programmed items, their invoices with every item of
    // each and the kilograms of their return and break notes.
    void leTingimentoDosPrg()
    {
        // Needs the lePrgs calls done first. Any dyeing invoice holding one of these programmed
        // items is then read whole, including items of other programmings.
        QList<qint64> chaves = itensPrg.keys();
        QSet<qint64> notas;
        porChaves(m_t, QStringLiteral("SELECT IT.ID_TINGIMENTO FROM TB_ITEM_TINGIMENTO IT WHERE IT.ID_ITEM_PRG IN (%1)"),
                  chaves, [&](const Linha &l) { notas.insert(l[0].toLongLong()); });
        leNotasTing(notas);
    }
    void leNotasTing(const QSet<qint64> &ids)
    {
        const QList<qint64> chaves = chavesFaltando(ids, notasTing);
        // When an invoice has no return notes, the SUM subquery is null and the COUNT is 0.
        // tingimentoDestino tests that count.
        porChaves(m_t, QStringLiteral("SELECT T.ID_TINGIMENTO, T.NR_NOTA_FISCAL, F.NOME, T.DT_EMISSAO,"
                                      " (SELECT SUM(NR.QUANT) FROM TB_NOTA_RETORNO NR WHERE NR.ID_TINGIMENTO = T.ID_TINGIMENTO),"
                                      " (SELECT COUNT(*) FROM TB_NOTA_RETORNO NR WHERE NR.ID_TINGIMENTO = T.ID_TINGIMENTO)"
                                      " FROM TB_TINGIMENTO T"
                                      " LEFT JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = T.ID_FOR_TINGIMENTO)"
                                      " WHERE T.ID_TINGIMENTO IN (%1)"),
                  chaves, [&](const Linha &l) {
                      NotaTing n{l[0].toLongLong(), l[1].toLongLong(), nome(l[2]), data(l[3]), kg(m_t, l[4]), zero(),
                                 l[5].toInt()};
                      notasTing.insert(n.id, n);
                  });
        porChaves(m_t, QStringLiteral("SELECT IT.ID_ITEM_TINGIMENTO, IT.ID_TINGIMENTO, IT.ID_ITEM_PRG, IT.QUANT_FATURADO"
                                      " FROM TB_ITEM_TINGIMENTO IT WHERE IT.ID_TINGIMENTO IN (%1)"),
                  chaves, [&](const Linha &l) {
                      ItemTing i{l[0].toLongLong(), l[1].toLongLong(), l[2].toLongLong(), kg(m_t, l[3])};
                      itensTing.insert(i.id, i);
                  });
    }
    void leArtigos()
    {
        // Must run after the knitting notes and programmings are read, since they fill
        // artigosQuero.
        porChaves(m_t, QStringLiteral("SELECT A.ID_ARTIGO, A.NOME_ARTIGO FROM TB_ARTIGO A WHERE A.ID_ARTIGO IN (%1)"),
                  chavesFaltando(artigosQuero, artigos),
                  [&](const Linha &l) { artigos.insert(l[0].toLongLong(), nome(l[1])); });
    }
    // Each invoice's return notes shared among its items by kilograms.
    void reparteRetornos()
    {
        // Groups the dyeing items by invoice. Each list comes out in ascending item id because
        // itensTing is a QMap.
        QMap<qint64, QList<qint64>> porNota;
        for (const ItemTing &i : itensTing)
            porNota[i.nota] << i.id;   // keys come in order
        for (auto it = porNota.cbegin(); it != porNota.cend(); ++it) {
            NotaTing &n = notasTing[it.key()];
            QList<Decimal> pesos;
            for (qint64 id : it.value()) {
                pesos << itensTing[id].kg;
                // total accumulates on each call, so this method is meant to run once, after every
                // dyeing read.
                n.total += itensTing[id].kg;
            }
            // For example, a return of 95 shared over items of 60 and 40 kg gives 57.0000 and
            // 38.0000.
            const QList<Decimal> partes = reparte(n.retorno, pesos);
            for (int i = 0; i < partes.size(); ++i)
                retornoItem.insert(it.value()[i], partes[i]);
        }
    }

    QSet<qint64> artigosQuero;

private:
    // Deduplicates on the pair (knitting item, yarn item). The first row read is kept, and a later
    // row for the same pair is dropped even if its quantity differs.
    void adicionaConsumo(const Linha &l)
    {
        Consumo c{l[0].toLongLong(), l[1].toLongLong(), kg(m_t, l[2])};
        const QPair<qint64, qint64> chave(c.malha, c.fio);
        if (m_consumoVisto.contains(chave))
            return;
        m_consumoVisto.insert(chave);
        consumos << c;
    }
    Instrucoes &m_t;
    QSet<QPair<qint64, qint64>> m_consumoVisto;
};

// Builds the trees over the data read.
class Arvore
{
public:
    // Builds lookup indexes once, so the tree builders never rescan the raw collections. m_malhaDe
    // sums all items that share a knitting note and article.
    Arvore(const Dados &d) : m_d(d)
    {
        for (const ItemMalha &i : d.itensMalha)
            m_malhaDe[{i.nota, i.artigo}] += i.kg;
        for (const Consumo &c : d.consumos) {
            m_consumoDoFio[c.fio] << c;
            const ItemMalha i = d.itensMalha.value(c.malha);
            // Consumption is indexed by the knitting note and article of its item, which is the
            // level at which cloth is tracked and programmed.
            m_consumoDaMalha[{i.nota, i.artigo}] << c;
        }
        for (const ItemPrg &p : d.itensPrg) {
            const Prg g = d.prgs.value(p.prg);
            // A programmed item is linked to the cloth of its programming's knitting note that has
            // the same article.
            m_prgDaMalha[{g.remessa, p.artigo}] << p.id;
            m_itensDoPrg[p.prg] << p.id;
        }
        for (const ItemTing &i : d.itensTing) {
            m_tingDoPrg[i.prg] << i.id;
            m_itensDaNota[i.nota] << i.id;
        }
    }

    // Nodes are appended depth-first, so a node always follows its parent. Callers keep indexes
    // rather than references because appending may move elements.
    QList<NoRastreio> nos;

    // The heads of the trees: a yarn note, a knitting note, a lot.
    int noNotaFio(qint64 idNota)
    {
        const NotaFio n = m_d.notasFio.value(idNota);
        return novo(TipoNo::NotaFio, idNota, -1, QStringLiteral("NF Fio %1 - %2 - %3").arg(n.nr).arg(n.fornecedor, n.data));
    }
    // ultimo is the note date for a head node, or the article name when the node sits under a yarn
    // item.
    static QString rotuloMalha(const NotaMalha &n, const QString &ultimo)
    {
        return QStringLiteral("%1 %2 - %3 - %4")
            .arg(n.quebra ? QStringLiteral("NF Quebra") : QStringLiteral("NF Malharia"))
            .arg(n.nr)
            .arg(n.malharia, ultimo);
    }
    int noNotaMalha(qint64 idNota)
    {
        const NotaMalha n = m_d.notasMalha.value(idNota);
        return novo(TipoNo::NotaMalharia, idNota, -1, rotuloMalha(n, n.data));
    }
    // The articles of a knitting note, each once, in the order of its items.
    QList<qint64> artigosDaNota(qint64 idNota) const
    {
        // A linear scan of every knitting item. Ascending item id decides the order of the
        // articles.
        QList<qint64> artigos;
        for (const ItemMalha &im : m_d.itensMalha)
            if (im.nota == idNota && !artigos.contains(im.artigo))
                artigos << im.artigo;
        return artigos;
    }
    int noLote(qint64 lote) { return novo(TipoNo::Lote, lote, -1, QStringLiteral("Lote %1").arg(lote)); }
    int noProgramacao(const Prg &g, int pai)
    {
        return novo(TipoNo::Programacao, g.id, pai,
                    QStringLiteral("Programação %1 - NF Malharia %2 - %3").arg(g.id).arg(g.nr).arg(g.tinturaria));
    }

    // --- where it went ---

    void notaFioDestino(qint64 idNota)
    {
        // somaFilhos runs after all item subtrees exist, so the head totals its direct item nodes.
        const int i = noNotaFio(idNota);
        for (const ItemFio &f : m_d.itensFio)
            if (f.nota == idNota)
                itemFioDestino(f, i);
        somaFilhos(i);
    }

    void itemFioDestino(const ItemFio &f, int pai)
    {
        // Groups what this yarn item fed into by (knitting note, article). Consumption into break
        // notes becomes loss nodes, and the rest becomes cloth nodes followed further down.
        const int i = novo(TipoNo::ItemFio, f.id, pai, f.materia);
        nos[i].kg = f.fat;
        // What each knitting note and article took from this yarn item.
        QMap<QPair<qint64, qint64>, Decimal> porMalha;
        Decimal consumido = zero();
        for (const Consumo &c : m_consumoDoFio.value(f.id)) {
            const ItemMalha im = m_d.itensMalha.value(c.malha);
            porMalha[{im.nota, im.artigo}] += c.kg;
            consumido += c.kg;
        }
        Decimal quebra = zero();
        for (auto it = porMalha.cbegin(); it != porMalha.cend(); ++it) {
            if (m_d.notasMalha.value(it.key().first).quebra) {
                quebraNo(it.key().first, it.value(), i, true);
                quebra += it.value();
            } else {
                malhaDestino(it.key().first, it.key().second, it.value(), i, true);
            }
        }
        // For example, with 100 invoiced, 80 consumed into cloth and 5 into a break note: consumed
        // is 85, 15 is still in hand, the loss is 5, and the percentage is 5 / 85 = 5.88.
        nos[i].emPoder = f.fat - consumido;
        nos[i].perda = quebra;
        nos[i].temPerda = true;
        nos[i].percentual = percentual(quebra, consumido);
        marca(i, QStringLiteral("Consumido além do faturado"));
    }

    void quebraNo(qint64 nota, const Decimal &quant, int pai, bool comNota)
    {
        const NotaMalha n = m_d.notasMalha.value(nota);
        const int i = novo(TipoNo::Quebra, nota, pai,
                           comNota ? QStringLiteral("NF Quebra %1 - %2").arg(n.nr).arg(n.malharia)
                                   : QStringLiteral("Quebra de fio"));
        nos[i].kg = quant;
        nos[i].perda = quant;
        nos[i].temPerda = true;
        // A break node is entirely loss, so its percentage is 100.00, or 0.00 when it has no
        // quantity.
        nos[i].percentual = quant.isZero() ? Decimal(0, 2) : Decimal(10000, 2);
    }

    // `parte` kilograms of the cloth of (nota, artigo).
    void malhaDestino(qint64 nota, qint64 artigo, const Decimal &parte, int pai, bool comNota)
    {
        const NotaMalha n = m_d.notasMalha.value(nota);
        const QString art = m_d.artigos.value(artigo);
        const int i = novo(TipoNo::Malharia, nota, pai,
                           comNota ? QStringLiteral("NF Malharia %1 - %2 - %3").arg(n.nr).arg(n.malharia, art) : art);
        nos[i].kg = parte;
        const Decimal todo = m_malhaDe.value({nota, artigo});
        Decimal programado = zero();
        for (qint64 p : m_prgDaMalha.value({nota, artigo})) {
            // Each programmed weight is scaled to this yarn's part of the cloth. For example, with
            // 200 kg of cloth, 50 of it from this yarn, and 120 programmed, the share is 30 and 20
            // remains unprogrammed.
            const Decimal sp = proporcao(m_d.itensPrg[p].peso, parte, todo);
            programadoDestino(p, sp, i, true);
            programado += sp;
        }
        nos[i].emPoder = parte - programado;
        marca(i, QStringLiteral("Programado além do produzido"));
    }

    void programadoDestino(qint64 idItem, const Decimal &parte, int pai, bool comPrg)
    {
        const ItemPrg p = m_d.itensPrg.value(idItem);
        const Prg g = m_d.prgs.value(p.prg);
        const QString cor = QStringLiteral("%1 - %2").arg(m_d.artigos.value(p.artigo), p.cor);
        const int i = novo(TipoNo::Programado, idItem, pai,
                           comPrg ? QStringLiteral("Programação %1 (Lote %2) - %3").arg(g.id).arg(g.lote).arg(cor) : cor);
        nos[i].kg = parte;
        Decimal recebido = zero();
        for (qint64 t : m_tingDoPrg.value(idItem)) {
            // Dyeing items are scaled by parte over the programmed weight. A zero programmed
            // weight gives zero shares through proporcao.
            const Decimal st = proporcao(m_d.itensTing[t].kg, parte, p.peso);
            tingimentoDestino(t, st, i, true);
            recebido += st;
        }
        nos[i].emPoder = parte - recebido;
        marca(i, QStringLiteral("Recebido além do programado"));
    }

    void tingimentoDestino(qint64 idItem, const Decimal &parte, int pai, bool comNota)
    {
        const ItemTing it = m_d.itensTing.value(idItem);
        const NotaTing n = m_d.notasTing.value(it.nota);
        QString texto;
        if (comNota) {
            texto = QStringLiteral("NF Tingimento %1 - %2 - %3").arg(n.nr).arg(n.tinturaria, n.data);
        } else {
            const ItemPrg p = m_d.itensPrg.value(it.prg);
            texto = QStringLiteral("%1 - %2 (Programação %3)").arg(m_d.artigos.value(p.artigo), p.cor).arg(p.prg);
        }
        const int i = novo(TipoNo::Tingimento, idItem, pai, texto);
        nos[i].kg = parte;
        // Without any return note, nothing is returned yet and no loss is computed, so temPerda
        // stays untouched.
        if (n.retornos == 0) {
            nos[i].emPoder = parte;
            nos[i].aviso = QStringLiteral("Aguardando nota de retorno");
            return;
        }
        // The item's share of the return is scaled by parte over the item's kilograms. For
        // example, a 60 kg item with a 57 kg share traced for 30 kg gives 28.5 returned, a loss of
        // 1.5, and 5.00%.
        nos[i].retornado = proporcao(m_d.retornoItem.value(idItem), parte, it.kg);
        nos[i].perda = parte - nos[i].retornado;
        nos[i].temPerda = true;
        nos[i].percentual = percentual(nos[i].perda, parte);
        if (nos[i].perda.isNegative()) {
            nos[i].ganho = true;
            nos[i].aviso = QStringLiteral("Retornou mais do que recebeu");
        }
    }

    // Articles of a break note become loss nodes with their full cloth weight and are not followed
    // further.
    void notaMalhaDestino(qint64 idNota)
    {
        const NotaMalha n = m_d.notasMalha.value(idNota);
        const int i = noNotaMalha(idNota);
        for (qint64 a : artigosDaNota(idNota)) {
            if (n.quebra)
                quebraNo(idNota, m_malhaDe.value({idNota, a}), i, false);
            else
                malhaDestino(idNota, a, m_malhaDe.value({idNota, a}), i, false);
        }
        somaFilhos(i);
    }

    void loteDestino(qint64 lote)
    {
        const int i = noLote(lote);
        // d.prgs can hold programmings of other lots reached through shared knitting notes, so the
        // lot must be filtered here.
        for (const Prg &g : m_d.prgs)
            if (g.lote == lote) {
                const int j = noProgramacao(g, i);
                for (qint64 p : m_itensDoPrg.value(g.id))
                    programadoDestino(p, m_d.itensPrg[p].peso, j, false);
                somaFilhos(j);
            }
        somaFilhos(i);
    }

    void notaTingDestino(qint64 idNota)
    {
        const NotaTing n = m_d.notasTing.value(idNota);
        const int i = novo(TipoNo::NotaTingimento, idNota, -1,
                           QStringLiteral("NF Tingimento %1 - %2 - %3").arg(n.nr).arg(n.tinturaria, n.data));
        // Each invoice item is traced with its whole invoiced weight.
        for (qint64 t : m_itensDaNota.value(idNota))
            tingimentoDestino(t, m_d.itensTing[t].kg, i, false);
        somaFilhos(i);
    }

    // --- where it came from ---

    void notaFioOrigem(qint64 idNota)
    {
        // A yarn note begins the chain, so its origin is just its items. The head's kilograms are
        // summed directly instead of through somaFilhos.
        const int i = noNotaFio(idNota);
        for (const ItemFio &f : m_d.itensFio)
            if (f.nota == idNota) {
                const int j = novo(TipoNo::ItemFio, f.id, i, f.materia);
                nos[j].kg = f.fat;
                nos[i].kg += f.fat;
            }
    }

    // `quant` kilograms of the cloth of (nota, artigo), back to its yarn.
    void malhaOrigem(qint64 nota, qint64 artigo, const Decimal &quant, int pai, bool comNota)
    {
        const NotaMalha n = m_d.notasMalha.value(nota);
        const QString art = m_d.artigos.value(artigo);
        const int i = novo(n.quebra ? TipoNo::Quebra : TipoNo::Malharia, nota, pai,
                           comNota ? rotuloMalha(n, art) : art);
        nos[i].kg = quant;
        // Consumption is grouped per yarn item, and quant is shared by those weights. For example,
        // 30 kg from 60 consumed of yarn A and 40 of yarn B gives 18 and 12. Without consumption
        // the node has no children.
        QMap<qint64, Decimal> porFio;
        for (const Consumo &c : m_consumoDaMalha.value({nota, artigo}))
            porFio[c.fio] += c.kg;
        QList<Decimal> pesos = porFio.values();
        const QList<Decimal> partes = reparte(quant, pesos);
        int k = 0;
        // porFio.values() follows the same ascending key order as this loop, so partes[k] belongs
        // to the k-th yarn item.
        for (auto it = porFio.cbegin(); it != porFio.cend(); ++it, ++k) {
            const ItemFio f = m_d.itensFio.value(it.key());
            const NotaFio nf = m_d.notasFio.value(f.nota);
            const int j = novo(TipoNo::ItemFio, f.id, i,
                               QStringLiteral("NF Fio %1 - %2 - %3").arg(nf.nr).arg(nf.fornecedor, f.materia));
            nos[j].kg = partes[k];
        }
    }

    void notaMalhaOrigem(qint64 idNota)
    {
        const int i = noNotaMalha(idNota);
        for (qint64 a : artigosDaNota(idNota)) {
            malhaOrigem(idNota, a, m_malhaDe.value({idNota, a}), i, false);
            nos[i].kg += m_malhaDe.value({idNota, a});
        }
    }

    void programadoOrigem(qint64 idItem, const Decimal &quant, int pai, const QString &texto)
    {
        const ItemPrg p = m_d.itensPrg.value(idItem);
        const Prg g = m_d.prgs.value(p.prg);
        const int i = novo(TipoNo::Programado, idItem, pai, texto);
        nos[i].kg = quant;
        // A programming without a knitting note gets no parent cloth node.
        if (g.remessa)
            malhaOrigem(g.remessa, p.artigo, quant, i, true);
    }

    void loteOrigem(qint64 lote)
    {
        const int i = noLote(lote);
        for (const Prg &g : m_d.prgs)
            if (g.lote == lote) {
                const int j = noProgramacao(g, i);
                for (qint64 p : m_itensDoPrg.value(g.id)) {
                    const ItemPrg ip = m_d.itensPrg[p];
                    programadoOrigem(p, ip.peso, j, QStringLiteral("%1 - %2").arg(m_d.artigos.value(ip.artigo), ip.cor));
                    nos[j].kg += ip.peso;
                }
                // The programming node's kilograms are complete only after its loop, so they are
                // added to the lot afterwards.
                nos[i].kg += nos[j].kg;
            }
    }

    void notaTingOrigem(qint64 idNota)
    {
        const NotaTing n = m_d.notasTing.value(idNota);
        const int i = novo(TipoNo::NotaTingimento, idNota, -1,
                           QStringLiteral("NF Tingimento %1 - %2 - %3").arg(n.nr).arg(n.tinturaria, n.data));
        // Each dyeing item is followed back through its programmed item, using the item's invoiced
        // kilograms.
        for (qint64 t : m_itensDaNota.value(idNota)) {
            const ItemTing it = m_d.itensTing[t];
            const ItemPrg p = m_d.itensPrg.value(it.prg);
            const Prg g = m_d.prgs.value(p.prg);
            programadoOrigem(it.prg, it.kg, i,
                             QStringLiteral("Programação %1 (Lote %2) - %3 - %4")
                                 .arg(g.id)
                                 .arg(g.lote)
                                 .arg(m_d.artigos.value(p.artigo), p.cor));
            nos[i].kg += it.kg;
        }
    }

private:
    int novo(TipoNo tipo, qint64 id, int pai, const QString &texto)
    {
        NoRastreio n;
        n.tipo = tipo;
        n.id = id;
        n.pai = pai;
        // Roots sit at level zero. A parent index must already exist in nos.
        n.nivel = pai < 0 ? 0 : nos[pai].nivel + 1;
        n.texto = limpa(texto);
        nos << n;
        return int(nos.size()) - 1;
    }
    // Marks a node as a gain, with the given warning, when more left it than entered it.
    void marca(int i, const QString &aviso)
    {
        if (nos[i].emPoder.isNegative()) {
            nos[i].ganho = true;
            nos[i].aviso = aviso;
        }
    }
    // A grouping node: the sums of its direct children.
    void somaFilhos(int i)
    {
        Decimal entrada = zero();
        bool perde = false;
        for (int j = i + 1; j < nos.size(); ++j) {
            if (nos[j].pai != i)
                continue;
            nos[i].kg += nos[j].kg;
            nos[i].emPoder += nos[j].emPoder;
            nos[i].retornado += nos[j].retornado;
            nos[i].perda += nos[j].perda;
            if (nos[j].temPerda) {
                perde = true;
                // For a yarn item, the input against its loss is what was consumed, its kilograms
                // minus what is still in hand; other nodes use their kilograms. For example, 100
                // invoiced with 15 in hand counts 85.
                entrada += nos[j].tipo == TipoNo::ItemFio ? nos[j].kg - nos[j].emPoder : nos[j].kg;
            }
            nos[i].ganho = nos[i].ganho || nos[j].ganho;
        }
        nos[i].temPerda = perde;
        nos[i].percentual = percentual(nos[i].perda, entrada);
    }

    const Dados &m_d;
    QMap<QPair<qint64, qint64>, Decimal> m_malhaDe;            // cloth knitted of (note, article)
    // Consumption rows keyed by yarn item.
    QHash<qint64, QList<Consumo>> m_consumoDoFio;
    QMap<QPair<qint64, qint64>, QList<Consumo>> m_consumoDaMalha;
    QMap<QPair<qint64, qint64>, QList<qint64>> m_prgDaMalha;   // programmed items of (note, article)
    // Programmed item ids of each programming, then dyeing item ids of each programmed item, then
    // dyeing item ids of each invoice.
    QMap<qint64, QList<qint64>> m_itensDoPrg;
    QMap<qint64, QList<qint64>> m_tingDoPrg;
    QMap<qint64, QList<qint64>> m_itensDaNota;
};

// Sums every node of the destination tree by type. Heads and programming nodes add nothing; their
// children carry the amounts.
BalancoRastreio balanco(const QList<NoRastreio> &nos)
{
    BalancoRastreio b;
    for (const NoRastreio &n : nos) {
        switch (n.tipo) {
        case TipoNo::ItemFio:
            b.fioFaturado += n.kg;
            b.naMalharia += n.emPoder;
            break;
        case TipoNo::Quebra:
            b.quebraMalharia += n.kg;
            break;
        case TipoNo::Malharia:
            b.malha += n.kg;
            b.aguardandoProgramacao += n.emPoder;
            break;
        case TipoNo::Programado:
            b.programado += n.kg;
            b.aReceber += n.emPoder;
            break;
        case TipoNo::Tingimento:
            b.tingido += n.kg;
            b.aguardandoRetorno += n.emPoder;
            b.retornado += n.retornado;
            b.perdaTinturaria += n.perda;
            break;
        default:
            break;
        }
    }
    return b;
}

QList<PerdaEtapa> etapas(const BalancoRastreio &b)
{
    PerdaEtapa m;
    m.etapa = QStringLiteral("Malharia");
    // The knitting input counts the cloth and the break quantity together, so the break is lost
    // out of that combined weight.
    m.entrada = b.malha + b.quebraMalharia;
    m.saida = b.malha;
    m.perda = b.quebraMalharia;
    m.percentual = percentual(m.perda, m.entrada);
    PerdaEtapa t;
    t.etapa = QStringLiteral("Tinturaria");
    // Only dyed kilograms that already have return notes count as dyeing input. For example, 100
    // dyed with 40 awaiting, 57 returned and a loss of 3 gives an input of 60 and a loss of 5.00%.
    t.entrada = b.tingido - b.aguardandoRetorno;
    t.saida = b.retornado;
    t.perda = b.perdaTinturaria;
    t.percentual = percentual(t.perda, t.entrada);
    t.ganho = t.perda.isNegative();
    return {m, t};
}

} // namespace

// Runs one query per document kind for the client, newest first. Lots are listed with their
// earliest programming date. On failure the error is copied only when erro is given, and whatever
// rows were read are still returned.
QList<DocumentoRastreio> DocumentosRastreio(const QString &conexao, qint64 idCliente, OrigemRastreio tipo, QString *erro)
{
    QList<DocumentoRastreio> lista;
    Instrucoes t(conexao, Instrucoes::Avulsas);
    const QVariantList cliente = {QVariant(qlonglong(idCliente))};
    auto adiciona = [&](qint64 id, const QString &texto) { lista << DocumentoRastreio{tipo, id, limpa(texto)}; };
    switch (tipo) {
    case OrigemRastreio::NotaFio:
        t.cadaLinha(QStringLiteral("SELECT P.ID_PRODUCAO, P.NR_NOTA_FISCAL, F.NOME, P.DT_EMISSAO FROM TB_PRODUCAO P"
                                   " LEFT JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = P.ID_FORNCEDOR)"
                                   " WHERE P.ID_CLIENTE = ? ORDER BY P.DT_EMISSAO DESC, P.ID_PRODUCAO DESC"),
                    cliente, [&](const Linha &l) {
                        adiciona(l[0].toLongLong(), QStringLiteral("NF Fio %1 - %2 - %3").arg(l[1].toLongLong()).arg(nome(l[2]), data(l[3])));
                        return true;
                    });
        break;
    case OrigemRastreio::NotaMalharia:
        t.cadaLinha(QStringLiteral("SELECT R.ID_REMESSA, R.NR_NOTA_FISCAL, F.NOME, R.DT_EMISSAO, R.NF_QUEBRA"
                                   " FROM TB_REMESSA_PRODUCAO R"
                                   " LEFT JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = R.ID_FOR_REMESSA)"
                                   " WHERE R.ID_CLIENTE = ? ORDER BY R.DT_EMISSAO DESC, R.ID_REMESSA DESC"),
                    cliente, [&](const Linha &l) {
                        adiciona(l[0].toLongLong(), QStringLiteral("%1 %2 - %3 - %4")
                                                        .arg(l[4].toString() == QLatin1String("S") ? QStringLiteral("NF Quebra")
                                                                                                   : QStringLiteral("NF Malharia"))
                                                        .arg(l[1].toLongLong())
                                                        .arg(nome(l[2]), data(l[3])));
                        return true;
                    });
        break;
    case OrigemRastreio::Tingimento:
        t.cadaLinha(QStringLiteral("SELECT T.ID_TINGIMENTO, T.NR_NOTA_FISCAL, F.NOME, T.DT_EMISSAO FROM TB_TINGIMENTO T"
                                   " LEFT JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = T.ID_FOR_TINGIMENTO)"
                                   " WHERE T.ID_CLIENTE = ? ORDER BY T.DT_EMISSAO DESC, T.ID_TINGIMENTO DESC"),
                    cliente, [&](const Linha &l) {
                        adiciona(l[0].toLongLong(),
                                 QStringLiteral("NF Tingimento %1 - %2 - %3").arg(l[1].toLongLong()).arg(nome(l[2]), data(l[3])));
                        return true;
                    });
        break;
    case OrigemRastreio::Lote:
        t.cadaLinha(QStringLiteral("SELECT P.ID_LOTE, MIN(P.DT_EMISSAO) FROM TB_PRG_TINTURARIA P"
                                   " WHERE P.ID_CLIENTE = ? AND P.ID_LOTE IS NOT NULL GROUP BY P.ID_LOTE ORDER BY P.ID_LOTE DESC"),
                    cliente, [&](const Linha &l) {
                        adiciona(l[0].toLongLong(), QStringLiteral("Lote %1 - %2").arg(l[0].toLongLong()).arg(data(l[1])));
                        return true;
                    });
        break;
    }
    if (!t.ok() && erro)
        *erro = t.erro();
    return lista;
}

Rastreio Rastreia(const QString &conexao, OrigemRastreio tipo, qint64 id)
{
    Rastreio r;
    Instrucoes t(conexao, Instrucoes::Avulsas);
    // Every read for a trace goes through this one Instrucoes, and the Dados below reads through
    // it.
    t.setLeituraConsistente(true);
    Dados d(t);

    // The knitting notes the document touches, read whole; from them the
    // yarn above and the programmings and dyeing below.
    QSet<qint64> notasMalha;
    switch (tipo) {
    case OrigemRastreio::NotaFio: {
        // From a yarn note: its items, their consumption, then the knitting notes of the consumed
        // items.
        d.leNotasFio({id});
        d.leItensFio({id}, true);
        d.leConsumoDosFios(d.itensFio.keys());
        QList<qint64> itens;
        for (const Consumo &c : d.consumos)
            itens << c.malha;
        std::sort(itens.begin(), itens.end());
        // Duplicates are removed because several yarn items can feed the same knitting item.
        itens.erase(std::unique(itens.begin(), itens.end()), itens.end());
        porChaves(t, QStringLiteral("SELECT DISTINCT IR.ID_REMESSA FROM TB_ITEM_REMESSA_PRODUCAO IR WHERE IR.ID_ITEM_REMESSA IN (%1)"),
                  itens, [&](const Linha &l) { notasMalha.insert(l[0].toLongLong()); });
        break;
    }
    case OrigemRastreio::NotaMalharia:
        notasMalha.insert(id);
        break;
    case OrigemRastreio::Tingimento:
        // From a dyeing invoice: its items lead to programmed items, and those lead to their
        // programmings.
        d.leNotasTing({id});
        {
            QList<qint64> prgItens;
            for (const ItemTing &i : d.itensTing)
                prgItens << i.prg;
            QSet<qint64> prgs;
            porChaves(t, QStringLiteral("SELECT DISTINCT I.ID_PRG_TINTURARIA FROM TB_ITEM_PRG I WHERE I.ID_ITEM_PRG IN (%1)"),
                      prgItens, [&](const Linha &l) { prgs.insert(l[0].toLongLong()); });
            QList<qint64> lp(prgs.begin(), prgs.end());
            std::sort(lp.begin(), lp.end());
            d.lePrgs(QStringLiteral("ID_PRG_TINTURARIA"), lp);
        }
        break;
    case OrigemRastreio::Lote:
        d.lePrgs(QStringLiteral("ID_LOTE"), {id});
        break;
    }
    // Whatever the start, every knitting note that a programming draws from joins the set.
    for (const Prg &g : d.prgs)
        if (g.remessa)
            notasMalha.insert(g.remessa);
    d.leNotasMalha(notasMalha);
    // Only this kind can be checked before the remaining reads, because its note is read right
    // here.
    if (tipo == OrigemRastreio::NotaMalharia && !d.notasMalha.contains(id)) {
        r.erro = t.ok() ? QStringLiteral("Nota não encontrada.") : t.erro();
        return r;
    }
    QList<qint64> remessas = d.notasMalha.keys();
    // The order matters. Programmings need the knitting notes, dyeing needs programmed items, and
    // yarn needs consumption. Returns are shared only once every dyeing item is loaded.
    d.lePrgs(QStringLiteral("ID_REMESSA"), remessas);
    d.leTingimentoDosPrg();
    d.leConsumoDasMalhas(d.itensMalha.keys());
    QSet<qint64> fios;
    for (const Consumo &c : d.consumos)
        fios.insert(c.fio);
    d.leItensFio(fios, false);
    QSet<qint64> notasFio;
    for (const ItemFio &f : d.itensFio)
        notasFio.insert(f.nota);
    d.leNotasFio(notasFio);
    d.leArtigos();
    d.reparteRetornos();
    // Batch results are ignored during reading, so any read error is caught once here, before any
    // tree is built.
    if (!t.ok()) {
        r.erro = t.erro();
        return r;
    }

    // Both trees share the same Dados but keep separate node lists.
    Arvore destino(d), origem(d);
    switch (tipo) {
    case OrigemRastreio::NotaFio:
        if (!d.notasFio.contains(id)) {
            r.erro = QStringLiteral("Nota não encontrada.");
            return r;
        }
        destino.notaFioDestino(id);
        origem.notaFioOrigem(id);
        break;
    case OrigemRastreio::NotaMalharia:
        destino.notaMalhaDestino(id);
        origem.notaMalhaOrigem(id);
        break;
    case OrigemRastreio::Tingimento:
        if (!d.notasTing.contains(id)) {
            r.erro = QStringLiteral("Nota não encontrada.");
            return r;
        }
        destino.notaTingDestino(id);
        origem.notaTingOrigem(id);
        break;
    case OrigemRastreio::Lote:
        // An empty set of programmings means the lot was not found.
        if (d.prgs.isEmpty()) {
            r.erro = QStringLiteral("Lote não encontrado.");
            return r;
        }
        destino.loteDestino(id);
        origem.loteOrigem(id);
        break;
    }
    r.destino = destino.nos;
    r.origem = origem.nos;
    // The title is the label of the first destination node, which is the head.
    r.titulo = r.destino.isEmpty() ? QString() : r.destino.first().texto;
    // The balance and the stages come only from the destination tree.
    r.balanco = balanco(r.destino);
    r.etapas = etapas(r.balanco);
    r.ok = true;
    return r;
}

// Kilograms are formatted with three decimals and percentages with two, followed by a percent
// sign.
QString TextoKg(const Decimal &kg) { return tramel::formatFloat(QStringLiteral("###,###0.000"), kg); }

QString TextoPercentual(const Decimal &p) { return tramel::formatFloat(QStringLiteral("###,##0.00"), p) + QStringLiteral(" %"); }

} // namespace tramel::production
