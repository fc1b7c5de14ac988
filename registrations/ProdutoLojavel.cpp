/*
 * Builds PRODUTOS.TXT records from a product dataset. produtoAtual gathers the current row's
 * fields plus the store stock, read with a query of its own; linhaProduto lays them into fixed
 * columns; the two export functions pass the current product or every row to gravaArquivoLojavel.
 * The store comes from the seat's DM->LOJA.
 */
#include "registrations/ProdutoLojavel.h"

#include "data/uDM.h"
#include "platform/core/Format.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Instrucoes.h"
#include "registrations/uExportaLojavel.h"

namespace tramel::registrations {

using tramel::dataset::ClientDataSet;
using tramel::text::FixedWidthLine;
using tramel::text::WriteResult;

namespace {

// The value shown with `formato` without its separators.
QString semSeparadores(const QString &formato, const Decimal &v)
{
    // Both separators are removed, so the digits come out the same whichever one the format
    // writes: 12.5 with "0.000" gives "12,500" or "12.500", and either becomes "12500".
    QString s = tramel::formatFloat(formato, v);
    s.remove(QLatin1Char('.'));
    s.remove(QLatin1Char(','));
    return s;
}

// A situation code as a number ("049" -> "000049"); blanks when it is not one.
QString situacao(const QString &codigo)
{
    bool ok = false;
    const int n = codigo.trimmed().toInt(&ok);
    // A code that is not a number, such as "" or "AB", becomes six spaces rather than zeros.
    return ok ? QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')) : QString(6, QLatin1Char(' '));
}

QString texto(ClientDataSet *cds, const char *nome)
{
    tramel::dataset::Field *f = cds->findField(QString::fromLatin1(nome));
    return f ? f->asString() : QString();
}

Decimal decimal(ClientDataSet *cds, const char *nome)
{
    tramel::dataset::Field *f = cds->findField(QString::fromLatin1(nome));
    // A missing or null field gives a default Decimal instead of failing.
    return f && !f->isNull() ? f->asDecimal() : Decimal();
}

int lojaDaEstacao()
{
    bool ok = false;
    const int l = DM ? DM->LOJA.trimmed().toInt(&ok) : 0;
    // With no data module, a non-numeric LOJA, or one of 0 or less, the store falls back to 1.
    return ok && l > 0 ? l : 1;
}

} // namespace

QByteArray linhaProduto(const ProdutoLojavel &p)
{
    // The widths add up to kLarguraProduto, 657, so changing one column shifts every later one and
    // the total must be kept. The COFINS situation fills two consecutive 6-column fields.
    FixedWidthLine l;
    l.text(p.codigo, 20)
        .text(p.cdBarra, 20)
        .text(p.descricao, 40)
        .spaces(20)
        .text(p.unidade, 4)
        .number(semSeparadores(QStringLiteral("###,###0.000"), p.vendaAtacado), 12)
        .text(u"000000", 6)
        .text(p.tipoAliquota, 1)
        .number(semSeparadores(QStringLiteral("###,###0.00"), p.aliquota), 4)
        .spaces(65)
        .text(u"NNNNN", 5)
        .text(p.grupo, 6)
        .spaces(150)
        .text(p.ncm, 20)
        .spaces(137)
        .text(u"S", 20)
        .spaces(40)
        .text(u"0", 6)
        .text(situacao(p.codIpi), 6)
        .text(u"0", 6)
        .text(u"0", 6)
        .text(u"0", 6)
        .text(u"0", 6)
        .text(situacao(p.codCofins), 6)
        .text(situacao(p.codCofins), 6)
        .text(u"N", 1)
        .number(semSeparadores(QStringLiteral("0.000"), p.estoqueLoja), 12)
        .text(u"0", 3)
        .spaces(7)
        .text(u"S", 1)
        .spaces(9)
        .text(p.balanca, 1)
        .text(u"0", 5);
    return l.line();
}

ProdutoLojavel produtoAtual(ClientDataSet *cds, const QString &conexao, int loja)
{
    ProdutoLojavel p;
    p.codigo = texto(cds, "CODIGO");
    p.cdBarra = texto(cds, "CD_BARRA");
    p.descricao = texto(cds, "DESCRICAO");
    p.unidade = texto(cds, "UNIDADE");
    p.vendaAtacado = decimal(cds, "VL_VENDA_ATAC");
    p.tipoAliquota = texto(cds, "TIPO_ALIQ");
    p.aliquota = decimal(cds, "ALIQUOTA");
    p.grupo = texto(cds, "ID_GRUPO_PRODUTO");
    p.ncm = texto(cds, "NCM");
    p.codIpi = texto(cds, "COD_IPI");
    p.codCofins = texto(cds, "COD_COFINS");
    p.balanca = texto(cds, "BALANCA");
    tramel::dataset::Instrucoes t(conexao, tramel::dataset::Instrucoes::Avulsas);
    const QVariant q = t.valor(QStringLiteral("SELECT E.QT_ESTOQUE FROM TB_ESTOQUE_LOJA E WHERE E.ID_LOJA = ? "
                                              "AND E.ID_PRODUTO = ? AND E.ID_GRUPO_PRODUTO = ?"),
                               {loja, cds->fieldByName(QStringLiteral("ID_PRODUTO")).value(),
                                cds->fieldByName(QStringLiteral("ID_GRUPO_PRODUTO")).value()});
    // A failed stock read exports zero stock rather than stopping the record.
    p.estoqueLoja = t.ok() ? t.decimal(q, 3) : Decimal();
    return p;
}

WriteResult exportaProdutoAtual(ClientDataSet *cds, const QString &exporta)
{
    return gravaArquivoLojavel(exporta, kArquivoProdutos,
                               linhaProduto(produtoAtual(cds, TDM::connectionName(), lojaDaEstacao())));
}

WriteResult exportaTodosProdutos(ClientDataSet *cds, const QString &exporta)
{
    QByteArray all;
    const int loja = lojaDaEstacao();
    // Controls are detached while the cursor walks every record and reattached before the file is
    // written; the dataset is left past its last record.
    cds->disableControls();
    cds->first();
    while (!cds->eof()) {
        // Each product runs its own stock query on the data module's connection.
        all += linhaProduto(produtoAtual(cds, TDM::connectionName(), loja));
        cds->next();
    }
    cds->enableControls();
    return gravaArquivoLojavel(exporta, kArquivoProdutos, all);
}

} // namespace tramel::registrations
