/*
 * Builds the printed price tables of the knitting mill and of the dye house, and reads the colour
 * prices a dye-house table lists. Each report constructor copies the header fields of the table's
 * current record into report labels once, at construction. It then lays out a title band, column
 * headers and one detail line per record of the item dataset. The dye-house report also takes the
 * colours, fetched beforehand by CoresDaTabela, and prints them in a summary after the articles.
 */
#include "production/RelPrecos.h"

#include <QObject>

#include "data/uDM.h"
#include "platform/core/Format.h"
#include "platform/dataset/Chain.h"

namespace tramel::production {

using tramel::dataset::ClientDataSet;
using namespace tramel::report;

namespace {

// Returns an empty string when the dataset is missing, closed, has no record or lacks the field.
// Otherwise it returns the field's display text in the current record.
QString valorDe(ClientDataSet *cds, const char *campo)
{
    if (!cds || !cds->active() || cds->isEmpty())
        return QString();
    tramel::dataset::Field *f = cds->findField(QString::fromLatin1(campo));
    return f ? f->displayText() : QString();
}

// Footer shared by both reports: a rule across the full 190 width, the program text on the left
// and the credit text right-aligned.
void rodape(Report &r)
{
    r.pageFooter.height = 10;
    r.pageFooter.line({0, 1}, {190, 1});
    r.pageFooter.text({0, 2.5, 110, 5}, kRodapePrograma).italic().size(8);
    r.pageFooter.text({110, 2.5, 80, 5}, kRodapeCredito).italic().size(8).align(Align::Right);
}

// "Rótulo" at x, the label's value beside it.
void rotulado(Band &b, double x, double y, double wRotulo, const QString &rotulo, double wValor, const QString &label)
{
    b.text({x, y, wRotulo, 5}, rotulo).bold();
    b.label({x + wRotulo, y, wValor, 5}, label);
}

} // namespace

RelPrecoMalharia::RelPrecoMalharia(ClientDataSet *tabela, ClientDataSet *itens) : m_itens(itens)
{
    Report &r = report;
    r.page = PageSetup::a4(QPageLayout::Portrait, 10);
    r.title = QStringLiteral("TABELA PREÇO-MALHARIA");
    // Header values are read here, so a header record that changes after construction is not
    // reflected in the print.
    for (const char *c : {"MALHARIA", "CNPJ", "NOME_DO_GRUPO", "RESPONSAVEL"})
        r.setLabel(QString::fromLatin1(c), valorDe(tabela, c));
    rodape(r);

    // The detail band below repeats for each record of the items dataset held in m_itens.
    Section &s = r.addSection(&m_itens);
    s.title.height = 32;
    s.title.text({0, 0, 190, 8}, QStringLiteral("TABELA PREÇO-MALHARIA")).bold().size(14).align(Align::Center);
    rotulado(s.title, 0, 11, 22, QStringLiteral("Malharia :"), 100, QStringLiteral("MALHARIA"));
    rotulado(s.title, 125, 11, 18, QStringLiteral("C.N.P.J :"), 47, QStringLiteral("CNPJ"));
    rotulado(s.title, 0, 17, 22, QStringLiteral("Grupo :"), 100, QStringLiteral("NOME_DO_GRUPO"));
    rotulado(s.title, 125, 17, 27, QStringLiteral("Responsavél :"), 38, QStringLiteral("RESPONSAVEL"));
    s.title.text({0, 23, 23, 5}, QStringLiteral("Data/Hora :")).bold();
    s.title.printDateTime({23, 23, 60, 5}, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    s.title.line({0, 30}, {190, 30}, 0.4);

    s.columnHeader.height = 7;
    s.columnHeader.text({0, 1, 20, 5}, QStringLiteral("Código")).bold();
    s.columnHeader.text({22, 1, 100, 5}, QStringLiteral("Artigo")).bold();
    s.columnHeader.text({125, 1, 25, 5}, QStringLiteral("Largura")).bold().align(Align::Right);
    s.columnHeader.text({155, 1, 35, 5}, QStringLiteral("Valor(R$)")).bold().align(Align::Right);
    s.columnHeader.line({0, 6.5}, {190, 6.5});

    s.detail.height = 5;
    s.detail.field({0, 0, 20, 5}, QStringLiteral("ID_ARTIGO"));
    s.detail.field({22, 0, 100, 5}, QStringLiteral("NOME_ARTIGO"));
    s.detail.field({125, 0, 25, 5}, QStringLiteral("LARGURA"), QStringLiteral("###0.00")).align(Align::Right);
    // Widths print with two decimals and prices with three, both right-aligned under their
    // headings.
    s.detail.field({155, 0, 35, 5}, QStringLiteral("VL_ARTIGO"), QStringLiteral("###,###0.000")).align(Align::Right);
}

QList<CorTabela> CoresDaTabela(qint64 idPrecoTinturaria)
{
    QList<CorTabela> cores;
    // Without the data module there is no connection to query, so the list comes back empty. A
    // query that fails to open also yields an empty list.
    if (!DM)
        return cores;
    // dono is the local parent of the chain's objects, so they are destroyed together with it when
    // the function returns.
    QObject dono;
    const auto c = tramel::dataset::makeChain(
        &dono, TDM::connectionName(), QStringLiteral("CoresDaTabela"),
        QStringLiteral("SELECT C.CODIGO, C.DESCRICAO, CT.VALOR FROM TB_CORES_TINTURARIA CT"
                       " LEFT OUTER JOIN TB_CORES C ON (C.ID_CORES = CT.ID_CORES)"
                       " WHERE CT.ID_PRECO_TINTURARIA = :ID_PRECO_TINTURARIA ORDER BY CT.ID_CORES_TINTURARIA"));
    // The query has a single parameter, the table key, set by position before opening.
    c.cds->params().at(0).setValue(idPrecoTinturaria);
    if (!c.cds->open())
        return cores;
    // Rows come in ID_CORES_TINTURARIA order, the order in which the colours were entered into the
    // table.
    for (c.cds->first(); !c.cds->eof(); c.cds->next())
        cores << CorTabela{c.cds->field(0).asInteger(), c.cds->field(1).asString(), c.cds->field(2).asDecimal()};
    return cores;
}

RelPrecoTinturaria::RelPrecoTinturaria(ClientDataSet *tabela, ClientDataSet *artigos, const QList<CorTabela> &cores)
    : m_artigos(artigos)
{
    Report &r = report;
    r.page = PageSetup::a4(QPageLayout::Portrait, 10);
    r.title = QStringLiteral("Tabela de Preços");
    for (const char *c : {"DESCRICAO", "FORNECEDOR", "CNPJ", "TEL_FOR", "NOME_DO_GRUPO", "RESPONSAVEL"})
        r.setLabel(QString::fromLatin1(c), valorDe(tabela, c));
    QStringList codigos, descricoes, precos;
    // Each colour adds exactly one entry to each of the three lists, so the nth line of the code,
    // colour and price columns describes the same colour. For colours with codes 3 and 7, the code
    // label holds the two numbers on separate lines.
    for (const CorTabela &c : cores) {
        codigos << QString::number(c.codigo);
        descricoes << c.cor;
        // Each price is " R$ " followed by the value formatted with the two-decimal,
        // thousands-grouped mask.
        precos << QStringLiteral(" R$ ") + tramel::formatFloat(QStringLiteral("###,###0.00"), c.valor);
    }
    r.setLabel(QStringLiteral("CORES_CODIGO"), codigos.join(u'\n'));
    r.setLabel(QStringLiteral("CORES_COR"), descricoes.join(u'\n'));
    r.setLabel(QStringLiteral("CORES_PRECO"), precos.join(u'\n'));
    rodape(r);

    Section &s = r.addSection(&m_artigos);
    s.title.height = 32;
    s.title.text({0, 0, 60, 8}, QStringLiteral("Tabela de Preços")).bold().size(14);
    s.title.label({62, 0, 128, 8}, QStringLiteral("DESCRICAO")).bold().size(14);
    rotulado(s.title, 0, 11, 22, QStringLiteral("Tinturaria"), 100, QStringLiteral("FORNECEDOR"));
    rotulado(s.title, 125, 11, 18, QStringLiteral("C.N.P.J"), 47, QStringLiteral("CNPJ"));
    rotulado(s.title, 0, 17, 22, QStringLiteral("Telefone"), 100, QStringLiteral("TEL_FOR"));
    rotulado(s.title, 125, 17, 18, QStringLiteral("Grupo :"), 47, QStringLiteral("NOME_DO_GRUPO"));
    rotulado(s.title, 0, 23, 25, QStringLiteral("Responsavél"), 97, QStringLiteral("RESPONSAVEL"));
    s.title.text({125, 23, 23, 5}, QStringLiteral("Data/Hora :")).bold();
    s.title.printDateTime({148, 23, 42, 5}, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    s.title.line({0, 30}, {190, 30}, 0.4);

    s.columnHeader.height = 7;
    s.columnHeader.text({0, 1, 18, 5}, QStringLiteral("Código")).bold();
    s.columnHeader.text({20, 1, 70, 5}, QStringLiteral("Artigo")).bold();
    s.columnHeader.text({92, 1, 50, 5}, QStringLiteral("Composição")).bold();
    s.columnHeader.text({144, 1, 20, 5}, QStringLiteral("Larg")).bold().align(Align::Right);
    s.columnHeader.text({166, 1, 24, 5}, QStringLiteral("Gramatura")).bold().align(Align::Right);
    s.columnHeader.line({0, 6.5}, {190, 6.5});

    s.detail.height = 5;
    s.detail.field({0, 0, 18, 5}, QStringLiteral("ID_ARTIGO"));
    s.detail.field({20, 0, 70, 5}, QStringLiteral("NOME_ARTIGO"));
    s.detail.field({92, 0, 50, 5}, QStringLiteral("COMPOSICAO"));
    s.detail.field({144, 0, 20, 5}, QStringLiteral("LARGURA"), QStringLiteral("###0.00")).align(Align::Right);
    s.detail.field({166, 0, 24, 5}, QStringLiteral("GRAMATURA"), QStringLiteral("###0.000")).align(Align::Right);

    // The colours: three headings, then three columns one line per colour.
    s.summary.height = 10;
    s.summary.line({0, 2}, {190, 2});
    s.summary.text({0, 4, 25, 5}, QStringLiteral("CODIGO")).bold();
    s.summary.text({30, 4, 110, 5}, QStringLiteral("COR")).bold();
    s.summary.text({145, 4, 45, 5}, QStringLiteral("PREÇO")).bold();
    Band &lista = s.summary.addChild(5);
    // autoHeight lets the child band grow past its 5 units to fit one line per colour. With no
    // colours, the three labels are empty.
    lista.autoHeight = true;
    lista.label({0, 0, 25, 5}, QStringLiteral("CORES_CODIGO"));
    lista.label({30, 0, 110, 5}, QStringLiteral("CORES_COR"));
    lista.label({145, 0, 45, 5}, QStringLiteral("CORES_PRECO"));
}

} // namespace tramel::production
