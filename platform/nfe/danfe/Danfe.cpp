/*
 * Renders NF-e documents as printable report pages, with coordinates in millimetres. gerarDanfe
 * parses the note with lerXml and looks fields up with the small t/el helpers and formatters. It
 * fills one Report: a page header on every page, a section title with recipient, taxes and
 * carrier, one detail row per det item from a MemoryData, and a summary with additional
 * information. After run() it can stamp CANCELADA on each page. gerarImpressaoCartaCorrecao builds
 * a single-band report from a correction-letter event and its reply.
 */
#include "platform/nfe/danfe/Danfe.h"

#include "platform/barcode/CodigoBarras.h"
#include "platform/core/Decimal.h"
#include "platform/core/Format.h"
#include "platform/nfe/Xml.h"
#include "platform/report/Report.h"

#include <QFontMetricsF>
#include <QTimeZone>
#include <libxml/tree.h>

namespace tramel::nfe {

using report::Align;
using report::Band;
using report::MemoryData;
using report::Report;

namespace {

// Both helpers search only below `de` (its children and their subtrees), never `de` itself. A null
// parent passes through as empty text or nullptr, so a chain such as el(dest, "enderDest") on a
// note without dest just prints blanks.
QString t(xmlNode *de, const char *nome) { return de ? textoElemento(de->children, nome) : QString(); }

xmlNode *el(xmlNode *de, const char *nome) { return de ? acharElemento(de->children, nome) : nullptr; }

// A decimal of the XML ("1234.5") printed the Brazilian way at `casas` decimals.
QString valor(const QString &xml, int casas = 2)
{
    bool ok = false;
    const Decimal d = Decimal::fromString(xml, &ok);
    // The mask is built from casas: 2 gives "#,##0.00", 3 gives "#,##0.000" and 0 gives "#,##0".
    // Text that is not a decimal, including an empty field, prints as zero with the same number of
    // places.
    const QString mascara = casas > 0 ? QStringLiteral("#,##0.") + QString(casas, QLatin1Char('0')) : QStringLiteral("#,##0");
    return formatFloat(mascara, ok ? d : Decimal::fromInt(0, casas));
}

QString documento(const QString &d)
{
    // 14 digits take the CNPJ mask, so "12345678000195" becomes "12.345.678/0001-95". 11 digits
    // take the CPF mask, so "12345678901" becomes "123.456.789-01". Any other length, empty
    // included, is returned unchanged.
    if (d.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5").arg(d.left(2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12));
    if (d.size() == 11) return QStringLiteral("%1.%2.%3-%4").arg(d.left(3), d.mid(3, 3), d.mid(6, 3), d.mid(9));
    return d;
}

QString dataHora(const QString &iso, bool hora = true)
{
    const QDateTime dt = QDateTime::fromString(iso, Qt::ISODate);
    // Text that is not an ISO date-time comes back unchanged, so an empty field stays empty.
    if (!dt.isValid()) return iso;
    // Printed as written, in the issuer's own offset.
    return dt.toString(hora ? QStringLiteral("dd/MM/yyyy HH:mm:ss") : QStringLiteral("dd/MM/yyyy"));
}

QString numeroNota(const QString &n)
{
    // The number is padded to nine digits and split in threes: "1234" becomes "000001234" and then
    // "000.001.234".
    const QString p = n.rightJustified(9, QLatin1Char('0'));
    return QStringLiteral("%1.%2.%3").arg(p.left(3), p.mid(3, 3), p.mid(6));
}

// A framed cell: a small caption at its top and the value below it.
void celula(Band &b, const QRectF &r, const QString &titulo, const QString &valor, Align a = Align::Left,
            double tamanho = 8, bool negrito = false)
{
    // The caption is 2.6 high at the top, at 5.5 pt. The value sits in a 4-high strip ending 0.2
    // above the bottom edge, so it rests on the cell's lower line whatever the cell's height.
    b.box(r, 0.2);
    b.text({r.x() + 0.8, r.y() + 0.3, r.width() - 1.6, 2.6}, titulo).size(5.5);
    b.text({r.x() + 0.8, r.y() + r.height() - 4.2, r.width() - 1.6, 4}, valor).size(tamanho).bold(negrito).align(a);
}

void tituloBloco(Band &b, double y, const QString &texto) { b.text({0, y, 120, 3.5}, texto).bold().size(7); }

// The bar code as filled boxes (vector bars), `altura` high, fitted to `largura`.
void codigoDeBarras(Band &b, const QRectF &r, const QString &chave)
{
    // The list alternates bar and space widths in modules, starting with a bar, which is why only
    // even indexes are filled.
    const QList<int> barras = barcode::code128Barras(chave);
    int modulos = 0;
    for (int w : barras) modulos += w;
    if (modulos == 0) return;
    // One module is the rectangle's width divided by the total module count, so the code stretches
    // to fill the width exactly.
    const double modulo = r.width() / modulos;
    double x = r.x();
    for (int i = 0; i < barras.size(); ++i) {
        if (i % 2 == 0) b.box({x, r.y(), barras[i] * modulo, r.height()}, 0, Qt::black);
        x += barras[i] * modulo;
    }
}

} // namespace

QString chaveFormatada(const QString &chave)
{
    QStringList g;
    // Splits the key into groups of four separated by blanks: a 44-digit key gives eleven groups,
    // and a shorter last group is kept as it is.
    for (int i = 0; i < chave.size(); i += 4) g << chave.mid(i, 4);
    return g.join(QLatin1Char(' '));
}

bool gerarDanfe(const QByteArray &xml, const OpcoesDanfe &op, report::Document *doc, QString *erro)
{
    XmlDoc d = lerXml(xml, erro);
    if (!d) return false;
    xmlNode *raiz = xmlDocGetRootElement(d.get());
    // The search starts at the root itself, so both a bare NFe and an nfeProc wrapping one are
    // accepted.
    xmlNode *inf = acharElemento(raiz, "infNFe");
    if (!inf) {
        if (erro) *erro = QStringLiteral("O arquivo não é uma NF-e.");
        return false;
    }
    // Drops the first three characters of Id, the "NFe" prefix the standard puts before the
    // 44-digit access key.
    const QString chave = atributo(inf, "Id").mid(3);
    xmlNode *ide = el(inf, "ide"), *emitente = el(inf, "emit"), *dest = el(inf, "dest"), *tot = el(inf, "ICMSTot"),
            *transp = el(inf, "transp"), *infAdic = el(inf, "infAdic");
    xmlNode *ender = el(emitente, "enderEmit"), *enderDest = el(dest, "enderDest");
    // Only an nfeProc carries infProt; without it the protocol cell reads SEM PROTOCOLO DE
    // AUTORIZAÇÃO.
    xmlNode *prot = acharElemento(raiz, "infProt");
    const QString nNF = numeroNota(t(ide, "nNF"));
    const QString serie = t(ide, "serie").rightJustified(3, QLatin1Char('0'));

    Report r;
    r.title = QStringLiteral("DANFE %1").arg(chave);
    r.page = report::PageSetup::a4(op.paisagem ? QPageLayout::Landscape : QPageLayout::Portrait, op.margemMm);
    const double W = r.page.printableWidth();

    // Every page: stub (first page only is usual, kept on all for simplicity
    // of cutting), issuer, DANFE box, key and bar code.
    Band &h = r.pageHeader;
    // 62 high: the receipt stub takes 0 to 12, a rule runs at 13.5, the three blocks take 15 to
    // 49, and two rows of cells follow below them.
    h.height = 62;
    h.box({0, 0, W - 40, 12}, 0.2);
    h.text({1, 0.5, W - 42, 6},
           QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS/SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADA AO LADO").arg(t(emitente, "xNome")))
        .size(6)
        .wrap();
    h.text({1, 7, 40, 4}, QStringLiteral("DATA DE RECEBIMENTO")).size(5.5);
    h.text({45, 7, W - 90, 4}, QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR")).size(5.5);
    h.box({W - 40, 0, 40, 12}, 0.2);
    h.text({W - 40, 1, 40, 4}, QStringLiteral("NF-e")).bold().align(Align::Center);
    h.text({W - 40, 5, 40, 3.5}, QStringLiteral("Nº %1").arg(nNF)).size(7).align(Align::Center);
    h.text({W - 40, 8.3, 40, 3.5}, QStringLiteral("Série %1").arg(serie)).size(7).align(Align::Center);
    h.line({0, 13.5}, {W, 13.5}, 0.1);

    const double y0 = 15;
    // For a printable width of 200, the issuer block is 80 wide and the DANFE box spans 80 to 112.
    // The key block takes the remaining 88, with a bar code 82 wide inside it.
    const double wEmit = W * 0.4, wDanfe = 32, xKey = wEmit + wDanfe, wKey = W - xKey;
    h.box({0, y0, wEmit, 34}, 0.2);
    double xTexto = 1;
    // With a logo, the issuer's name and address start at 22, to the right of the 20 by 20 image,
    // instead of at 1.
    if (!op.logo.isNull()) {
        h.image({1, y0 + 1, 20, 20}, op.logo);
        xTexto = 22;
    }
    h.text({xTexto, y0 + 1, wEmit - xTexto - 1, 10}, t(emitente, "xNome")).bold().size(9).wrap().align(Align::Center);
    h.text({xTexto, y0 + 12, wEmit - xTexto - 1, 20},
           QStringLiteral("%1, %2 %3\n%4 - %5 - %6\nCEP %7  Fone %8")
               .arg(t(ender, "xLgr"), t(ender, "nro"), t(ender, "xCpl"), t(ender, "xBairro"), t(ender, "xMun"),
                    t(ender, "UF"), t(ender, "CEP"), t(ender, "fone")))
        .size(7)
        .wrap()
        .align(Align::Center);
    h.box({wEmit, y0, wDanfe, 34}, 0.2);
    h.text({wEmit, y0 + 1, wDanfe, 6}, QStringLiteral("DANFE")).bold().size(13).align(Align::Center);
    h.text({wEmit + 1, y0 + 7, wDanfe - 2, 7}, QStringLiteral("Documento Auxiliar da Nota Fiscal Eletrônica")).size(6).wrap().align(Align::Center);
    h.text({wEmit + 2, y0 + 15, 20, 3.5}, QStringLiteral("0 - ENTRADA")).size(6);
    h.text({wEmit + 2, y0 + 18, 20, 3.5}, QStringLiteral("1 - SAÍDA")).size(6);
    h.box({wEmit + wDanfe - 9, y0 + 15, 6, 6}, 0.2);
    h.text({wEmit + wDanfe - 9, y0 + 15.5, 6, 5}, t(ide, "tpNF")).bold().size(10).align(Align::Center);
    h.text({wEmit, y0 + 23, wDanfe, 3.5}, QStringLiteral("Nº %1").arg(nNF)).bold().size(7.5).align(Align::Center);
    h.text({wEmit, y0 + 26.5, wDanfe, 3.5}, QStringLiteral("SÉRIE %1").arg(serie)).bold().size(7.5).align(Align::Center);
    h.pageNumber({wEmit, y0 + 30, wDanfe, 3.5}, QStringLiteral("FOLHA %1/%2")).size(7).align(Align::Center);
    h.box({xKey, y0, wKey, 34}, 0.2);
    codigoDeBarras(h, {xKey + 3, y0 + 1.5, wKey - 6, 12}, chave);
    h.text({xKey + 1, y0 + 14.5, wKey - 2, 2.6}, QStringLiteral("CHAVE DE ACESSO")).size(5.5);
    h.text({xKey + 1, y0 + 17, wKey - 2, 4}, chaveFormatada(chave)).bold().size(8).align(Align::Center);
    h.text({xKey + 1, y0 + 23, wKey - 2, 10},
           QStringLiteral("Consulta de autenticidade no portal nacional da NF-e www.nfe.fazenda.gov.br/portal "
                          "ou no site da Sefaz Autorizadora"))
        .size(7)
        .wrap()
        .align(Align::Center);
    const QString protocolo = prot ? QStringLiteral("%1 - %2").arg(t(prot, "nProt"), dataHora(t(prot, "dhRecbto")))
                                   : QStringLiteral("SEM PROTOCOLO DE AUTORIZAÇÃO");
    celula(h, {0, y0 + 34, W * 0.6, 7}, QStringLiteral("NATUREZA DA OPERAÇÃO"), t(ide, "natOp"));
    celula(h, {W * 0.6, y0 + 34, W * 0.4, 7}, QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"), protocolo, Align::Center);
    celula(h, {0, y0 + 41, W / 3, 7}, QStringLiteral("INSCRIÇÃO ESTADUAL"), t(emitente, "IE"));
    celula(h, {W / 3, y0 + 41, W / 3, 7}, QStringLiteral("INSCRIÇÃO ESTADUAL DO SUBST. TRIB."), t(emitente, "IEST"));
    celula(h, {2 * W / 3, y0 + 41, W / 3, 7}, QStringLiteral("CNPJ"), documento(t(emitente, "CNPJ")));

    // Items, one row each.
    MemoryData itens({QStringLiteral("cProd"), QStringLiteral("xProd"), QStringLiteral("NCM"), QStringLiteral("CST"),
                      QStringLiteral("CFOP"), QStringLiteral("uCom"), QStringLiteral("qCom"), QStringLiteral("vUnCom"),
                      QStringLiteral("vProd"), QStringLiteral("vBC"), QStringLiteral("vICMS"), QStringLiteral("pICMS")});
    for (xmlNode *n = inf->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE || !xmlStrEqual(n->name, BAD_CAST "det")) continue;
        xmlNode *prod = el(n, "prod");
        xmlNode *icms = el(n, "ICMS");
        // The ICMS group's element name varies, so the first element child is taken whatever its
        // name; any text or comment nodes before it are skipped.
        xmlNode *grupo = icms ? icms->children : nullptr;
        while (grupo && grupo->type != XML_ELEMENT_NODE) grupo = grupo->next;
        // The value is orig followed by CSOSN when present, else CST: orig "0" with CST "00" gives
        // "000", and with CSOSN "102" gives "0102".
        const QString cst = t(grupo, "orig") + (t(grupo, "CSOSN").isEmpty() ? t(grupo, "CST") : t(grupo, "CSOSN"));
        itens.addRow({t(prod, "cProd"), t(prod, "xProd"), t(prod, "NCM"), cst, t(prod, "CFOP"), t(prod, "uCom"),
                      valor(t(prod, "qCom"), op.casasQuantidade), valor(t(prod, "vUnCom"), op.casasValorUnitario),
                      valor(t(prod, "vProd")), valor(t(grupo, "vBC")), valor(t(grupo, "vICMS")), valor(t(grupo, "pICMS"))});
    }
    report::Section &s = r.addSection(&itens);
    s.emptyText.clear();

    // First page: recipient, taxes, carrier.
    Band &ti = s.title;
    // 64 high: recipient rows at 3.5, 10.5 and 17.5, taxes at 28.5 and 35.5, carrier at 46.5 and
    // 53.5, and the items heading at 61.
    ti.height = 64;
    tituloBloco(ti, 0, QStringLiteral("DESTINATÁRIO / REMETENTE"));
    const QString docDest = t(dest, "CNPJ").isEmpty() ? documento(t(dest, "CPF")) : documento(t(dest, "CNPJ"));
    celula(ti, {0, 3.5, W * 0.6, 7}, QStringLiteral("NOME / RAZÃO SOCIAL"), t(dest, "xNome"));
    celula(ti, {W * 0.6, 3.5, W * 0.25, 7}, QStringLiteral("CNPJ / CPF"), docDest);
    celula(ti, {W * 0.85, 3.5, W * 0.15, 7}, QStringLiteral("DATA DA EMISSÃO"), dataHora(t(ide, "dhEmi"), false));
    celula(ti, {0, 10.5, W * 0.5, 7}, QStringLiteral("ENDEREÇO"),
           QStringLiteral("%1, %2 %3").arg(t(enderDest, "xLgr"), t(enderDest, "nro"), t(enderDest, "xCpl")).trimmed());
    celula(ti, {W * 0.5, 10.5, W * 0.25, 7}, QStringLiteral("BAIRRO / DISTRITO"), t(enderDest, "xBairro"));
    celula(ti, {W * 0.75, 10.5, W * 0.1, 7}, QStringLiteral("CEP"), t(enderDest, "CEP"));
    celula(ti, {W * 0.85, 10.5, W * 0.15, 7}, QStringLiteral("DATA DA SAÍDA"), dataHora(t(ide, "dhSaiEnt"), false));
    celula(ti, {0, 17.5, W * 0.45, 7}, QStringLiteral("MUNICÍPIO"), t(enderDest, "xMun"));
    celula(ti, {W * 0.45, 17.5, W * 0.2, 7}, QStringLiteral("FONE / FAX"), t(enderDest, "fone"));
    celula(ti, {W * 0.65, 17.5, W * 0.05, 7}, QStringLiteral("UF"), t(enderDest, "UF"));
    celula(ti, {W * 0.7, 17.5, W * 0.3, 7}, QStringLiteral("INSCRIÇÃO ESTADUAL"), t(dest, "IE"));

    tituloBloco(ti, 25, QStringLiteral("CÁLCULO DO IMPOSTO"));
    const struct {
        const char *titulo, *campo;
    } impostos[] = {{"BASE DE CÁLC. DO ICMS", "vBC"}, {"VALOR DO ICMS", "vICMS"}, {"BASE DE CÁLC. ICMS S.T.", "vBCST"},
                    {"VALOR DO ICMS SUBST.", "vST"},  {"V. TOTAL PRODUTOS", "vProd"}, {"VALOR DO FRETE", "vFrete"},
                    {"VALOR DO SEGURO", "vSeg"},      {"DESCONTO", "vDesc"},     {"OUTRAS DESPESAS", "vOutro"},
                    {"VALOR TOTAL IPI", "vIPI"},      {"V. TOTAL DA NOTA", "vNF"}};
    // The eleven totals sit in a grid of sixths. The first five fill row 0, where the fifth
    // (products total) is 2 * W/6 wide so the row still ends at W. The other six fill row 1
    // exactly. Only the last one, the note total, is bold.
    const double wImp = W / 6;
    for (int i = 0; i < 11; ++i) {
        const int linha = i < 5 ? 0 : 1;
        const int coluna = i < 5 ? i : i - 5;
        const double largura = (i == 4) ? W - 4 * wImp : wImp;
        celula(ti, {coluna * wImp, 28.5 + linha * 7, largura, 7}, QString::fromUtf8(impostos[i].titulo),
               valor(t(tot, impostos[i].campo)), Align::Right, 8, i == 10);
    }

    tituloBloco(ti, 43, QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"));
    xmlNode *transporta = el(transp, "transporta");
    xmlNode *vol = el(transp, "vol");
    xmlNode *veic = el(transp, "reboque");
    static const QStringList fretes{QStringLiteral("0-Emitente"), QStringLiteral("1-Destinatário"),
                                    QStringLiteral("2-Terceiros")};
    // modFrete 0, 1 and 2 pick from the list, and any other number prints 9-Sem Frete. A missing
    // modFrete converts to 0 and so shows 0-Emitente.
    const int mod = t(transp, "modFrete").toInt();
    celula(ti, {0, 46.5, W * 0.35, 7}, QStringLiteral("NOME / RAZÃO SOCIAL"), t(transporta, "xNome"));
    celula(ti, {W * 0.35, 46.5, W * 0.15, 7}, QStringLiteral("FRETE POR CONTA"),
           mod >= 0 && mod < 3 ? fretes[mod] : QStringLiteral("9-Sem Frete"));
    celula(ti, {W * 0.5, 46.5, W * 0.15, 7}, QStringLiteral("PLACA DO VEÍCULO"), t(veic, "placa"));
    celula(ti, {W * 0.65, 46.5, W * 0.05, 7}, QStringLiteral("UF"), t(veic, "UF"));
    celula(ti, {W * 0.7, 46.5, W * 0.3, 7}, QStringLiteral("CNPJ / CPF"), documento(t(transporta, "CNPJ")));
    celula(ti, {0, 53.5, W * 0.4, 7}, QStringLiteral("ENDEREÇO"), t(transporta, "xEnder"));
    celula(ti, {W * 0.4, 53.5, W * 0.2, 7}, QStringLiteral("MUNICÍPIO"), t(transporta, "xMun"));
    celula(ti, {W * 0.6, 53.5, W * 0.1, 7}, QStringLiteral("QUANTIDADE"), t(vol, "qVol"));
    celula(ti, {W * 0.7, 53.5, W * 0.3, 7}, QStringLiteral("ESPÉCIE"), t(vol, "esp"));
    tituloBloco(ti, 61, QStringLiteral("DADOS DOS PRODUTOS / SERVIÇOS"));

    // Item columns: proportions of the width.
    const struct {
        const char *titulo, *campo;
        double parte;
        Align a;
    } colunas[] = {{"CÓDIGO", "cProd", 0.09, Align::Left},   {"DESCRIÇÃO", "xProd", 0.27, Align::Left},
                   {"NCM/SH", "NCM", 0.07, Align::Center},   {"CSOSN", "CST", 0.05, Align::Center},
                   {"CFOP", "CFOP", 0.05, Align::Center},    {"UN", "uCom", 0.04, Align::Center},
                   {"QUANT.", "qCom", 0.07, Align::Right},   {"V. UNIT.", "vUnCom", 0.08, Align::Right},
                   {"V. TOTAL", "vProd", 0.09, Align::Right}, {"BC ICMS", "vBC", 0.08, Align::Right},
                   {"V. ICMS", "vICMS", 0.06, Align::Right}, {"ALÍQ.", "pICMS", 0.05, Align::Right}};
    s.columnHeader.height = 5;
    s.detail.height = 4;
    s.detail.autoHeight = true;
    double x = 0;
    // The proportions add up to 1.00, so the twelve columns span W exactly. Each header box and
    // detail field share x and width, and each field is bound by name to the MemoryData column of
    // the same name.
    for (const auto &c : colunas) {
        const double w = c.parte * W;
        s.columnHeader.box({x, 0, w, 5}, 0.2);
        s.columnHeader.text({x + 0.5, 1, w - 1, 3}, QString::fromUtf8(c.titulo)).size(5.5).bold().align(Align::Center);
        // Only the description wraps; with autoHeight on, a long description makes its row taller
        // than the base 4.
        s.detail.field({x + 0.5, 0.3, w - 1, 3.5}, QString::fromLatin1(c.campo)).size(6.5).align(c.a).wrap(c.campo == std::string_view("xProd"));
        x += w;
    }
    s.detail.line({0, 4}, {W, 4}, 0.1);

    // Additional information after the items.
    s.summary.height = 30;
    s.summary.text({0, 1, 120, 3.5}, QStringLiteral("DADOS ADICIONAIS")).bold().size(7);
    QString adicionais = t(infAdic, "infCpl");
    const QString fisco = t(infAdic, "infAdFisco");
    // The order is: the tax authority's text first, then infCpl on a new line, then each obsCont
    // as "xCampo xTexto", then the homologation notice when tpAmb is 2. trimmed() removes the
    // leading newline left over when the first parts are empty.
    if (!fisco.isEmpty()) adicionais = fisco + (adicionais.isEmpty() ? QString() : QStringLiteral("\n") + adicionais);
    for (xmlNode *n = infAdic ? infAdic->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST "obsCont"))
            adicionais += QStringLiteral("\n%1 %2").arg(atributo(n, "xCampo"), t(n, "xTexto"));
    if (t(ide, "tpAmb") == QLatin1String("2"))
        adicionais += QStringLiteral("\nEMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
    // The cell is drawn with an empty value and the long text is laid over it separately, because
    // celula places only one 4-high value line.
    celula(s.summary, {0, 4.5, W * 0.7, 25}, QStringLiteral("INFORMAÇÕES COMPLEMENTARES"), QString());
    s.summary.text({1, 8, W * 0.7 - 2, 21}, adicionais.trimmed()).size(6.5).wrap();
    celula(s.summary, {W * 0.7, 4.5, W * 0.3, 25}, QStringLiteral("RESERVADO AO FISCO"), QString());

    // On failure res.error is passed on and *doc is left untouched.
    report::RunResult res = r.run();
    if (!res.ok()) {
        if (erro) *erro = res.error;
        return false;
    }
    *doc = res.document;
    // The stamp is added to the finished pages after run(), so it overlays every page however the
    // items were paginated.
    if (op.cancelada) {
        report::FontSpec f;
        f.pointSize = 72;
        f.bold = true;
        const int idx = doc->addFont(f);
        QFont qf = f.toQFont();
        qf.setPointSizeF(f.pointSize);
        // The text's advance is scaled by 25.4 / 72 into millimetres, the page's unit, and used as
        // the run's width.
        const double largura = QFontMetricsF(qf).horizontalAdvance(QStringLiteral("CANCELADA")) * 25.4 / 72.0;
        const QSizeF papel = doc->paperSize();
        for (int i = 0; i < doc->pageCount(); ++i) {
            report::TextRun run;
            // The band is 30 high across the whole sheet, centred on half the paper height; on A4
            // (297) it spans 133.5 to 163.5.
            run.rect = QRectF(0, papel.height() / 2 - 15, papel.width(), 30);
            run.text = QStringLiteral("CANCELADA");
            run.font = idx;
            run.align = Align::Center;
            run.color = qRgba(220, 0, 0, 255);
            run.width = largura;
            doc->pageRef(i).texts.append(run);
        }
    }
    return true;
}

bool gerarImpressaoCartaCorrecao(const QByteArray &evento, const QByteArray &retorno, report::Document *doc, QString *erro)
{
    // The reply is parsed only when the event parsed, so *erro keeps the first failure and a null
    // dr covers both cases.
    XmlDoc de = lerXml(evento, erro);
    XmlDoc dr = de ? lerXml(retorno, erro) : nullptr;
    if (!dr) return false;
    xmlNode *e = acharElemento(xmlDocGetRootElement(de.get()), "infEvento");
    xmlNode *ret = acharElemento(xmlDocGetRootElement(dr.get()), "infEvento");
    // Both documents must contain an infEvento. The event's gives the key, sequence, author and
    // texts; the reply's gives the protocol and status.
    if (!e || !ret) {
        if (erro) *erro = QStringLiteral("O arquivo não é um evento NF-e.");
        return false;
    }
    Report r;
    r.title = QStringLiteral("Carta de Correção %1").arg(t(e, "chNFe"));
    r.page = report::PageSetup::a4(QPageLayout::Portrait, 7);
    const double W = r.page.printableWidth();
    // The data source is empty, so the whole letter is the section's title band, which grows with
    // the correction text through autoHeight.
    MemoryData vazio;
    report::Section &s = r.addSection(&vazio);
    s.emptyText.clear();
    Band &b = s.title;
    b.height = 120;
    b.autoHeight = true;
    b.text({0, 0, W, 8}, QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA")).bold().size(14).align(Align::Center);
    celula(b, {0, 12, W * 0.7, 8}, QStringLiteral("CHAVE DE ACESSO DA NF-e"), chaveFormatada(t(e, "chNFe")));
    celula(b, {W * 0.7, 12, W * 0.3, 8}, QStringLiteral("SEQUÊNCIA DO EVENTO"), t(e, "nSeqEvento"));
    celula(b, {0, 20, W * 0.35, 8}, QStringLiteral("CNPJ DO AUTOR"), documento(t(e, "CNPJ")));
    celula(b, {W * 0.35, 20, W * 0.35, 8}, QStringLiteral("DATA E HORA DO EVENTO"), dataHora(t(e, "dhEvento")));
    celula(b, {W * 0.7, 20, W * 0.3, 8}, QStringLiteral("PROTOCOLO"), t(ret, "nProt"));
    celula(b, {0, 28, W, 8}, QStringLiteral("SITUAÇÃO"), QStringLiteral("%1 - %2").arg(t(ret, "cStat"), t(ret, "xMotivo")));
    b.text({0, 40, W, 4}, QStringLiteral("CORREÇÃO")).bold().size(8);
    b.text({0, 45, W, 30}, t(e, "xCorrecao")).size(9).wrap();
    b.text({0, 80, W, 4}, QStringLiteral("CONDIÇÕES DE USO")).bold().size(8);
    b.text({0, 85, W, 30}, t(e, "xCondUso")).size(7).wrap();
    report::RunResult res = r.run();
    if (!res.ok()) {
        if (erro) *erro = res.error;
        return false;
    }
    *doc = res.document;
    return true;
}

} // namespace tramel::nfe
