/*
 * Builds the two dye-house prints on the report engine. Each constructor first calls corpo, which
 * sets the page and footer and creates the section whose title band, column header, detail and
 * summary are filled afterwards. It then reads one header row by key into report labels through
 * cabecalho and loads the item rows into its MemoryData through itens. Finally it lays out framed
 * boxes, the item columns and a summary. The bands only name labels, and their text comes from
 * setLabel, so a key with no row prints blank boxes while m_encontrada records the miss.
 */
#include "production/RelTinturaria.h"

#include "platform/core/Format.h"
#include "production/Programacao.h"
#include "production/RelPrecos.h"
#include "data/uDM.h"
#include "platform/dataset/Instrucoes.h"

#include <array>

namespace tramel::production {

using tramel::Decimal;
using tramel::dataset::Instrucoes;
using tramel::dataset::decimalDe;
using tramel::dataset::emLeitura;
using tramel::dataset::emTransacao;
using namespace tramel::report;

namespace {

// Runs one query inside emLeitura on TDM's connection and copies the rows out; callers here treat
// an empty list as no row found.
QList<QVector<QVariant>> le(const QString &sql, const QVariantList &valores)
{
    QList<QVector<QVariant>> linhas;
    emLeitura(TDM::connectionName(), [&](Instrucoes &t) {
        linhas = t.linhas(sql, valores);
        return 0;
    });
    return linhas;
}

// Turns a column value into label text: Decimal through formatValue with no format, dates through
// formatDate, anything else trimmed so surrounding blanks never reach the print.
QString txt(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return formatValue(v, QString());
    if (v.typeId() == QMetaType::QDate)
        return formatDate(v.toDate());
    return v.toString().trimmed();
}

// A 10 mm footer with a rule across the printable width at 1 mm, the program text on the left and
// the credit right-aligned in the last 120 mm, both in 8 pt italics.
void rodape(Report &r, double largura)
{
    r.pageFooter.height = 10;
    r.pageFooter.line({0, 1}, {largura, 1});
    r.pageFooter.text({0, 2.5, 150, 5}, kRodapePrograma).italic().size(8);
    r.pageFooter.text({largura - 120, 2.5, 120, 5}, kRodapeCredito).italic().size(8).align(Align::Right);
}

// A framed box: caption on top-left, the label's value beside it.
void caixa(Band &b, double x, double y, double w, const QString &rotulo, const QString &label, bool negrito = false)
{
    // The caption takes 45% of the box, capped at 32 mm: a 140 mm box gets 32 mm and a 30 mm box
    // 13.5 mm. The label fills the rest, less 1 mm on each side.
    b.box({x, y, w, 7});
    const double wr = qMin(w * 0.45, 32.0);
    b.text({x + 1, y + 1, wr, 5}, rotulo).bold().size(8);
    b.label({x + 1 + wr, y + 1, w - wr - 2, 5}, label).bold(negrito);
}

// The header row of the note with key `id` (blanks when there is none),
// every value a label of the report under `nomes`.
QVector<QVariant> cabecalho(Report &r, const QString &sql, qint64 id, const QStringList &nomes, bool *encontrada)
{
    // The query must select at least as many columns as there are names, in the same order, since
    // h[i] feeds the label nomes[i].
    const auto linhas = le(sql, {id});
    *encontrada = !linhas.isEmpty();
    // With no row, h holds nomes.size() null values, so every label becomes empty and callers
    // reading h get nulls, which toInt and toLongLong turn into 0.
    const QVector<QVariant> h = *encontrada ? linhas.first() : QVector<QVariant>(nomes.size());
    for (int i = 0; i < nomes.size(); ++i)
        r.setLabel(nomes[i], txt(h[i]));
    return h;
}

void itens(MemoryData &m, const QString &sql, qint64 id)
{
    // Rows are added as they come, so the SELECT's column order must match the column names the
    // constructors give the MemoryData.
    for (const auto &l : le(sql, {id}))
        m.addRow(QVariantList(l.begin(), l.end()));
}

// A4 landscape, the footer, one section over `itens` whose title band is
// `altura` mm high and starts with `titulo` in large type.
Section &corpo(Report &r, MemoryData *itens, const QString &titulo, double altura)
{
    r.page = PageSetup::a4(QPageLayout::Landscape, 10);
    r.title = titulo;
    // Read after the page is set, so the footer and title span the landscape width inside the
    // margins.
    const double largura = r.page.printableWidth();
    rodape(r, largura);
    Section &s = r.addSection(itens);
    s.emptyText.clear();
    s.title.height = altura;
    s.title.text({0, 0, largura, 9}, titulo).bold().size(16).align(Align::Center);
    return s;
}

// The items' table: a framed header of captions over one row per item.
struct Coluna {
    const char *titulo;
    const char *campo;
    double x, w;
    Align a;
    const char *fmt;
};
void colunas(Section &s, double largura, std::initializer_list<Coluna> cols)
{
    s.columnHeader.height = 7;
    s.columnHeader.box({0, 0, largura, 7});
    s.detail.height = 5;
    for (const Coluna &c : cols) {
        // Caption and field are inset 0.5 mm inside each column, leaving a 1 mm gap between
        // neighbours. Captions are read as UTF-8 for their accents; field names and formats are
        // read as Latin-1.
        s.columnHeader.text({c.x + 0.5, 1, c.w - 1, 5}, QString::fromUtf8(c.titulo)).bold().size(8).align(c.a);
        s.detail.field({c.x + 0.5, 0, c.w - 1, 5}, QString::fromLatin1(c.campo), QString::fromLatin1(c.fmt)).size(8).align(c.a);
    }
}


// A person's block of a title, three rows from `y`: name (bold), CNPJ/CPF
// and registration; address, number, complement and district; city and
// state. `campos` names the nine labels in that order.
void blocoPessoa(Band &t, double y, double W, const QString &titulo, const std::array<const char *, 9> &campos)
{
    // Rows sit 7 mm apart, so a block spans 21 mm from y. The third row ends at x 140, leaving
    // that strip free for boxes the caller adds.
    const auto c = [&](int i) { return QString::fromLatin1(campos[i]); };
    caixa(t, 0, y, 140, titulo, c(0), true);
    caixa(t, 140, y, 70, QStringLiteral("CNPJ/CPF:"), c(1));
    caixa(t, 210, y, W - 210, QStringLiteral("Insc.Est-RG"), c(2));
    caixa(t, 0, y + 7, 110, QStringLiteral("Endereço"), c(3));
    caixa(t, 110, y + 7, 30, QStringLiteral("Número"), c(4));
    caixa(t, 140, y + 7, 70, QStringLiteral("Complemento"), c(5));
    caixa(t, 210, y + 7, W - 210, QStringLiteral("Bairro :"), c(6));
    caixa(t, 0, y + 14, 110, QStringLiteral("Cidade"), c(7));
    caixa(t, 110, y + 14, 30, QStringLiteral("UF"), c(8));
}
} // namespace

QString RelProgramacao::linhaSaldo(int qtRolos, int qtPrgRolos, const QString &kgRestantes)
{
    // A remainder is reported only when some rolls are counted and fewer than programmed: 30 of 50
    // gives "20 ROLOS NO TOTAL DE <kg> KG". Zero, equal or more rolls all give the "NÃO RESTAM"
    // line.
    if (qtRolos > 0 && qtRolos < qtPrgRolos)
        return QStringLiteral(" RESTAM SALDO DESTA NOTA À PROGRAMAR DE  ") + QString::number(qtPrgRolos - qtRolos)
               + QStringLiteral(" ROLOS NO TOTAL DE ") + kgRestantes + QStringLiteral(" KG");
    return QStringLiteral(" NÃO RESTAM SALDO DESTA NOTA À PROGRAMAR ");
}

// The twelve item column names follow the item SELECT below, column by column.
RelProgramacao::RelProgramacao(qint64 idPrg)
    : m_itens({QStringLiteral("COD_COR"), QStringLiteral("NOME_ARTIGO"), QStringLiteral("COMPOSICAO"),
               QStringLiteral("QUANT"), QStringLiteral("PESO"), QStringLiteral("LARGURA"), QStringLiteral("GRAMATURA"),
               QStringLiteral("COD_ESTAMPA"), QStringLiteral("COD_VARIANTE"), QStringLiteral("FELPAR"),
               QStringLiteral("TUBULAR"), QStringLiteral("CORTA_AUREOLAS")})
{
    Report &r = report;
    Section &s = corpo(r, &m_itens, QStringLiteral("PLANILHA DE PROGRAMAÇÃO "), 52);
    const double W = r.page.printableWidth(); // 277 mm

    // The eighteen selected columns pair with the eighteen label names in order. h keeps the raw
    // values, so ESTAMPADO is read at 2, TIPO_ESTAMPA at 3, QT_ROLOS at 9, ID_LOTE at 15 and
    // QT_PRG_ROLOS at 17.
    const QVector<QVariant> h = cabecalho(
        r,
        QStringLiteral("SELECT C.R_SOCIAL, T.NOME_TRANSPORTADORA, RP.ESTAMPADO, RP.TIPO_ESTAMPA, C.CNPJ_CPF,"
                                       " C.INSC_RG, C.ENDERECO, C.NUMERO, RP.NR_NOTA, RP.QT_ROLOS, RP.DT_EMISSAO,"
                                       " C.COMPLEMENTO, C.BAIRRO, M.NOME, M.UF, RP.ID_LOTE, RP.OBS, RP.QT_PRG_ROLOS"
                                       " FROM TB_PRG_TINTURARIA RP"
                                       " LEFT OUTER JOIN TB_TRANSPORTADORA T ON (T.ID_TRANSPORTADORA = RP.ID_TRANSPORTADORA)"
                                       " JOIN TB_CLIENTE C ON (C.ID_CLIENTE = RP.ID_CLIENTE)"
                                       " LEFT OUTER JOIN TB_MUNICIPIOS M ON (M.CODIGO_MUNIC = C.CODIGO_MUNIC)"
                                       " WHERE RP.ID_PRG_TINTURARIA = ?"),
        idPrg,
        {"CLIENTE", "NOME_TRANSPORTADORA", "ESTAMPADO", "TIPO_ESTAMPA", "CNPJ_CPF", "INSC_RG", "ENDERECO", "NUMERO",
         "NR_NOTA", "QT_ROLOS", "DT_EMISSAO", "COMPLEMENTO", "BAIRRO", "CIDADE", "UF", "ID_LOTE", "OBS", "QT_PRG_ROLOS"},
        &m_encontrada);
    // Only "S" marks printed cloth; any other value, blank included, shows "SEM ESTAMPA" in place
    // of the print type.
    const bool estampado = txt(h[2]) == QLatin1String("S");
    r.setLabel(QStringLiteral("TIPO"), estampado ? txt(h[3]) : QStringLiteral("SEM ESTAMPA"));
    // PESO_LOTE feeds both the "PESO NF" box and the summary's weight. With no row found, the lot
    // key read here is 0.
    const Decimal pesoLote = PesoDoLote(h[15].toLongLong());
    r.setLabel(QStringLiteral("PESO_LOTE"), formatFloat(QStringLiteral("###,###0.000"), pesoLote));
    // Null roll counts read as 0, which always yields the "NÃO RESTAM" line.
    r.setLabel(QStringLiteral("SALDO"),
               linhaSaldo(h[9].toInt(), h[17].toInt(), TextoNumero(PesoRestante(idPrg))));

    itens(m_itens, QStringLiteral("SELECT CC.CODIGO || ' - ' || CC.DESCRICAO, A.NOME_ARTIGO, A.COMPOSICAO, IP.QUANT,"
                                         " IP.PESO, A.LARGURA, A.GRAMATURA, IP.COD_ESTAMPA, IP.COD_VARIANTE, A.FELPAR,"
                                         " A.TUBULAR, A.CORTA_AUREOLAS"
                                         " FROM TB_ITEM_PRG IP"
                                         " JOIN TB_ARTIGO A ON (A.ID_ARTIGO = IP.ID_ARTIGO)"
                                         " JOIN TB_CORES CC ON (CC.ID_CORES = IP.ID_CORES)"
                                         " WHERE IP.ID_PRG_TINTURARIA = ? ORDER BY IP.ID_ITEM_PRG"),
          idPrg);

    // Five rows of 7 mm boxes, at 11, 18, 25, 32 and 39 mm, fill the band down to 46 mm below the
    // 9 mm title. The last box of each row stretches to W.
    Band &t = s.title;
    caixa(t, 0, 11, 140, QStringLiteral("Cliente :"), QStringLiteral("CLIENTE"), true);
    caixa(t, 140, 11, 80, QStringLiteral("Transportadora"), QStringLiteral("NOME_TRANSPORTADORA"));
    caixa(t, 220, 11, W - 220, QStringLiteral("Tipo Estampa"), QStringLiteral("TIPO"));
    caixa(t, 0, 18, 70, QStringLiteral("CNPJ/CPF:"), QStringLiteral("CNPJ_CPF"));
    caixa(t, 70, 18, 70, QStringLiteral("Insc.Est-RG"), QStringLiteral("INSC_RG"));
    caixa(t, 140, 18, 80, QStringLiteral("PESO NF"), QStringLiteral("PESO_LOTE"));
    caixa(t, 0, 25, 140, QStringLiteral("Endereço"), QStringLiteral("ENDERECO"));
    caixa(t, 140, 25, 40, QStringLiteral("Número"), QStringLiteral("NUMERO"));
    caixa(t, 180, 25, 50, QStringLiteral("Nota Fiscal"), QStringLiteral("NR_NOTA"));
    caixa(t, 230, 25, W - 230, QStringLiteral("QUANTIDADE"), QStringLiteral("QT_ROLOS"));
    caixa(t, 0, 32, 90, QStringLiteral("Data Emissão :"), QStringLiteral("DT_EMISSAO"));
    caixa(t, 90, 32, 90, QStringLiteral("Complemento"), QStringLiteral("COMPLEMENTO"));
    caixa(t, 180, 32, W - 180, QStringLiteral("Bairro :"), QStringLiteral("BAIRRO"));
    caixa(t, 0, 39, 110, QStringLiteral("Cidade"), QStringLiteral("CIDADE"));
    caixa(t, 110, 39, 30, QStringLiteral("UF"), QStringLiteral("UF"));
    caixa(t, 140, 39, 40, QStringLiteral("Lote"), QStringLiteral("ID_LOTE"));
    // The print-time box is drawn by hand instead of through caixa, because printDateTime takes
    // the place of a label.
    t.box({180, 39, W - 180, 7});
    t.text({181, 40, 45, 5}, QStringLiteral("Data/ Hora Impressão :")).bold().size(8);
    t.printDateTime({227, 40, W - 228, 5}, QStringLiteral("dd/MM/yyyy hh:mm:ss"));

    // Columns run edge to edge: the last one starts at 260 and is 17 mm wide, so it ends at W.
    colunas(s, W, {
        {"Código/Cor", "COD_COR", 0, 40, Align::Left, ""},
        {"Descrição Artigo", "NOME_ARTIGO", 40, 45, Align::Left, ""},
        {"Composição", "COMPOSICAO", 85, 37, Align::Left, ""},
        {"Peças", "QUANT", 122, 14, Align::Center, "###,###0"},
        {"Peso", "PESO", 136, 22, Align::Right, "###,###0.000"},
        {"Largura", "LARGURA", 158, 15, Align::Right, "###0.00"},
        {"Gramatura", "GRAMATURA", 173, 18, Align::Right, "###0.00"},
        {"Estampa", "COD_ESTAMPA", 191, 19, Align::Left, ""},
        {"Variante", "COD_VARIANTE", 210, 19, Align::Left, ""},
        {"Felpar", "FELPAR", 229, 15, Align::Center, ""},
        {"Tubular", "TUBULAR", 244, 16, Align::Center, ""},
        {"Corta Aur", "CORTA_AUREOLAS", 260, 17, Align::Center, ""},
    });

    // The summary repeats header labels rather than summing the item rows: rolls come from
    // QT_ROLOS and weight from PESO_LOTE. The observation wraps within a 10 mm box, and the
    // balance line sits below it at 22 mm.
    Band &f = s.summary;
    f.height = 30;
    f.line({0, 1}, {W, 1});
    f.text({0, 3, 25, 5}, QStringLiteral("Total Rolos")).bold();
    f.label({25, 3, 25, 5}, QStringLiteral("QT_ROLOS"));
    f.text({60, 3, 25, 5}, QStringLiteral("Peso Total")).bold();
    f.label({85, 3, 35, 5}, QStringLiteral("PESO_LOTE"));
    f.text({0, 10, 25, 5}, QStringLiteral("Observação")).bold();
    f.label({25, 10, W - 25, 10}, QStringLiteral("OBS")).wrap();
    f.label({0, 22, W, 6}, QStringLiteral("SALDO")).bold();
}

// Seven item column names, in the order of the item SELECT.
RelTingimento::RelTingimento(qint64 idTingimento)
    : m_itens({QStringLiteral("ID_ARTIGO"), QStringLiteral("NOME_ARTIGO"), QStringLiteral("NOME_COR"),
               QStringLiteral("QT_ROLOS"), QStringLiteral("QUANT_FATURADO"), QStringLiteral("VL_UNIT"),
               QStringLiteral("VL_TOTAL")})
{
    Report &r = report;
    Section &s = corpo(r, &m_itens, QStringLiteral("ESPELHO DA NOTA FISCAL  -   TINGIMENTO"), 56);
    const double W = r.page.printableWidth();

    // Twenty-three columns, each paired with the label name at the same place: the client at 0–8,
    // the dye house at 9–17, then invoice number, rolls, issue date, value and invoiced weight at
    // 18–22.
    const QVector<QVariant> h = cabecalho(
        r,
        QStringLiteral("SELECT C.R_SOCIAL, C.CNPJ_CPF, C.INSC_RG, C.ENDERECO, C.NUMERO, C.COMPLEMENTO,"
                                       " C.BAIRRO, M.NOME, M.UF, FT.NOME, FT.CNPJ, FT.INS_EST, FT.ENDERECO, FT.NUMERO,"
                                       " FT.COMPLEMENTO, FT.BAIRRO, MT.NOME, MT.UF, RP.NR_NOTA_FISCAL, RP.TOTAL_ROLOS,"
                                       " RP.DT_EMISSAO, RP.VL_NOTA, RP.QUANT_FATURADO"
                                       " FROM TB_TINGIMENTO RP"
                                       " JOIN TB_FORNECEDOR FT ON (FT.ID_FORNECEDOR = RP.ID_FORN_TINT)"
                                       " JOIN TB_CLIENTE C ON (C.ID_CLIENTE = RP.ID_CLIENTE)"
                                       " LEFT OUTER JOIN TB_MUNICIPIOS M ON (M.CODIGO_MUNIC = C.CODIGO_MUNIC)"
                                       " LEFT OUTER JOIN TB_MUNICIPIOS MT ON (MT.CODIGO_MUNIC = FT.CODIGO_MUNIC)"
                                       " WHERE RP.ID_TINGIMENTO = ?"),
        idTingimento,
        {"CLIENTE", "CNPJ_CPF", "INSC_RG", "ENDERECO", "NUMERO", "COMPLEMENTO", "BAIRRO", "CIDADE", "UF", "TITURARIA",
         "CNPJ_TINT", "INSC_TINT", "END_TINT", "NUMERO_TINT", "COMP_TINT", "BAIRRO_TINT", "CIDADE_TINT", "UF_TINT",
         "NR_NOTA_FISCAL", "TOTAL_ROLOS", "DT_EMISSAO", "VL_NOTA", "QUANT_FATURADO"},
        &m_encontrada);
    // These three labels are set again after cabecalho so they carry fixed formats: value to 2
    // decimals, weight to 3, rolls as a whole number.
    r.setLabel(QStringLiteral("VL_NOTA"), formatFloat(QStringLiteral("###,###0.00"), Decimal(h[21].value<Decimal>())));
    r.setLabel(QStringLiteral("QUANT_FATURADO"),
               formatFloat(QStringLiteral("###,###0.000"), Decimal(h[22].value<Decimal>())));
    r.setLabel(QStringLiteral("TOTAL_ROLOS"), QString::number(h[19].toLongLong()));

    itens(m_itens, QStringLiteral("SELECT I.ID_ARTIGO, A.NOME_ARTIGO, CC.DESCRICAO, I.QT_ROLOS, I.QUANT_FATURADO,"
                                         " I.VL_UNIT, I.VL_TOTAL FROM TB_ITEM_TINGIMENTO I"
                                         " LEFT OUTER JOIN TB_ARTIGO A ON (A.ID_ARTIGO = I.ID_ARTIGO)"
                                         " LEFT OUTER JOIN TB_CORES CC ON (CC.ID_CORES = I.ID_CORES)"
                                         " WHERE I.ID_TINGIMENTO = ? ORDER BY I.ID_ITEM_TINGIMENTO"),
          idTingimento);

    Band &t = s.title;
    // The client block spans 11 to 32 mm and the dye-house block 32 to 53 mm, inside the 56 mm
    // title band.
    blocoPessoa(t, 11, W, QStringLiteral("Cliente :"),
                {"CLIENTE", "CNPJ_CPF", "INSC_RG", "ENDERECO", "NUMERO", "COMPLEMENTO", "BAIRRO", "CIDADE", "UF"});
    blocoPessoa(t, 32, W, QStringLiteral("Tinturaria"),
                {"TITURARIA", "CNPJ_TINT", "INSC_TINT", "END_TINT", "NUMERO_TINT", "COMP_TINT", "BAIRRO_TINT",
                 "CIDADE_TINT", "UF_TINT"});
    // The dye-house block's third row stops at 140 mm, so the invoice boxes on that row, at 46 mm,
    // run from 140 to W.
    caixa(t, 140, 46, 35, QStringLiteral("Nota Fiscal"), QStringLiteral("NR_NOTA_FISCAL"));
    caixa(t, 175, 46, 30, QStringLiteral("QT ROLOS"), QStringLiteral("TOTAL_ROLOS"));
    caixa(t, 205, 46, 36, QStringLiteral("Data Emi :"), QStringLiteral("DT_EMISSAO"));
    caixa(t, 241, 46, W - 241, QStringLiteral("Vl. Nota"), QStringLiteral("VL_NOTA"));
    // The print time sits in the top-left corner, beside the centred title.
    t.text({0, 1, 45, 5}, QStringLiteral("Data/Hota Impressão :")).bold().size(8);
    t.printDateTime({0, 5, 45, 5}, QStringLiteral("dd/MM/yyyy hh:mm:ss")).size(8);

    colunas(s, W, {
        {"Cód Artigo", "ID_ARTIGO", 0, 22, Align::Left, ""},
        {"Descrição Artigo", "NOME_ARTIGO", 22, 80, Align::Left, ""},
        {"Cor", "NOME_COR", 102, 60, Align::Left, ""},
        {"Qt Rolos", "QT_ROLOS", 162, 20, Align::Right, ""},
        {"Peso", "QUANT_FATURADO", 182, 30, Align::Right, "###,###0.000"},
        {"Vl. Unit", "VL_UNIT", 212, 30, Align::Right, "###,###0.000"},
        {"Vl. Total", "VL_TOTAL", 242, 35, Align::Right, "###,###0.00"},
    });
    Band &f = s.summary;
    f.height = 14;
    f.line({0, 1}, {W, 1});
    // These labels line up with the Qt Rolos and Peso columns, using the same inset as colunas: x
    // 162 + 0.5 and 182 + 0.5, widths 20 − 1 and 30 − 1. Both values come from the invoice header,
    // not from a sum of the rows.
    f.label({162.5, 2, 19, 5}, QStringLiteral("TOTAL_ROLOS")).align(Align::Right);
    f.label({182.5, 2, 29, 5}, QStringLiteral("QUANT_FATURADO")).align(Align::Right);
    f.text({0, 8, 50, 5}, QStringLiteral("Total Peso Tingimento")).bold();
    f.label({50, 8, 40, 5}, QStringLiteral("QUANT_FATURADO"));
}

} // namespace tramel::production
