/*
 * Writes an NF-e 4.00 note as unsigned XML, checks its totals against its items, and reads an NF-e
 * or nfeProc file back. gerarXmlNFe validates the issuer and key data, builds the key with
 * montarChave, then streams every group through an Escritor that appends escaped, cleaned and
 * number-formatted elements to one string. Problems found while writing go to a Checagem that
 * keeps the first message, so the call fails only after the whole note has been written.
 * conferirTotais runs apart and reports each total that differs from the sum of its items, and
 * carregarNFe parses a file, extracts summary fields and keeps the NFe element serialised on its
 * own.
 */
#include "platform/nfe/NFeXml.h"

#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/Xml.h"
#include "platform/text/Accents.h"

#include <libxml/tree.h>

namespace tramel::nfe {

namespace {

// Keeps only ASCII digits, so "12.345-6" gives "123456".
QString digitos(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out.append(c);
    return out;
}

// Decimals written with `min` to `max` places: trailing zeros beyond `min`
// are dropped (the value itself is never rounded below its own scale
// unless it has more than `max` places).
QString numero(const Decimal &d, int min, int max)
{
    // The scale is clamped to [min, max] first: a value with more than max places is rescaled down
    // to max, one with fewer is padded to min. Zeros past min are then chopped, so with 2 to 9
    // places "1.5000" gives "1.50" and 3 gives "3.00". Every caller passes a min of at least 2, so
    // a dot is present whenever scale exceeds min.
    int scale = qBound(min, d.scale(), max);
    QString s = d.rescaled(scale).toString();
    if (scale > min) {
        const qsizetype dot = s.indexOf(QLatin1Char('.'));
        while (s.size() - dot - 1 > min && s.endsWith(QLatin1Char('0')))
            s.chop(1);
    }
    return s;
}

// Appends XML to one growing QString; each abre needs its matching fecha in order, which the
// callers keep. Attribute text goes in as given, so callers escape it themselves.
class Escritor {
public:
    explicit Escritor(bool removerAcentos) : m_acentos(removerAcentos) { m_s.reserve(16384); }

    void abre(const char *tag, const QString &atributos = QString())
    {
        m_s += QLatin1Char('<');
        m_s += QLatin1String(tag);
        if (!atributos.isEmpty()) {
            m_s += QLatin1Char(' ');
            m_s += atributos;
        }
        m_s += QLatin1Char('>');
    }
    void fecha(const char *tag)
    {
        m_s += QLatin1String("</");
        m_s += QLatin1String(tag);
        m_s += QLatin1Char('>');
    }
    // Raw value (digits, codes, numbers): written as given.
    void valor(const char *tag, const QString &v)
    {
        abre(tag);
        m_s += escaparXml(v);
        fecha(tag);
    }
    void valor(const char *tag, int v) { valor(tag, QString::number(v)); }
    // Free text: cleaned as the layout asks.
    void texto(const char *tag, QStringView v, int max)
    {
        // The element is written even when the cleaned text is empty.
        valor(tag, limparTexto(v, m_acentos, max));
    }
    void textoOpc(const char *tag, QStringView v, int max)
    {
        const QString t = limparTexto(v, m_acentos, max);
        // The element is left out when nothing remains after cleaning, so a value of only spaces
        // counts as absent.
        if (!t.isEmpty()) valor(tag, t);
    }
    // Money always has exactly two places.
    void dinheiro(const char *tag, const Decimal &d) { valor(tag, numero(d, 2, 2)); }
    void dinheiroSeNaoZero(const char *tag, const Decimal &d)
    {
        if (!d.isZero()) dinheiro(tag, d);
    }
    // Rates use two to four places: 18 gives "18.00" and 0.50000 gives "0.50".
    void aliquota(const char *tag, const Decimal &d) { valor(tag, numero(d, 2, 4)); }

    bool acentos() const { return m_acentos; }
    QString &str() { return m_s; }

private:
    QString m_s;
    bool m_acentos;
};

// Keeps only the first problem; later calls do nothing once erro is set, so the message names the
// earliest failure in writing order.
struct Checagem {
    QString erro;
    void negativo(const Decimal &d, const QString &campo)
    {
        if (erro.isEmpty() && d.isNegative())
            erro = QStringLiteral("Valor negativo em %1: %2").arg(campo, d.toString());
    }
    void exige(bool cond, const QString &msg)
    {
        if (erro.isEmpty() && !cond) erro = msg;
    }
};

// xLgr, xBairro and xMun are written even when empty, while xCpl, xPais and the phone are left out
// when blank.
void endereco(Escritor &w, const char *tag, const Endereco &e, bool exigeCep)
{
    w.abre(tag);
    w.texto("xLgr", e.logradouro, 60);
    w.texto("nro", e.numero.trimmed().isEmpty() ? QStringLiteral("S/N") : e.numero, 60);
    w.textoOpc("xCpl", e.complemento, 60);
    w.texto("xBairro", e.bairro, 60);
    w.valor("cMun", digitos(e.codigoMunicipio));
    w.texto("xMun", e.municipio, 60);
    w.valor("UF", e.uf.trimmed().toUpper());
    const QString cep = digitos(e.cep);
    // CEP is forced for the issuer, even empty, and written for the recipient only when it has
    // digits.
    if (exigeCep || !cep.isEmpty()) w.valor("CEP", cep);
    if (!e.codigoPais.isEmpty()) w.valor("cPais", e.codigoPais);
    w.textoOpc("xPais", e.pais, 60);
    const QString fone = digitos(e.fone);
    // Phones with fewer than 6 digits are dropped; longer ones are cut to their first 14 digits.
    if (fone.size() >= 6) w.valor("fone", fone.left(14));
    w.fecha(tag);
}

void documento(Escritor &w, const QString &doc)
{
    const QString d = digitos(doc);
    // Exactly 11 digits gives CPF; any other count, including none, is written as CNPJ.
    w.valor(d.size() == 11 ? "CPF" : "CNPJ", d);
}

void icms(Escritor &w, const IcmsSimples &i, Checagem &c)
{
    // The CSOSN picks both the group name and its fields: 102, 103, 300 and 400 share ICMSSN102
    // and 202 and 203 share ICMSSN202, while the ICMSSN102 and ICMSSN500 groups carry only orig
    // and CSOSN.
    const QString cs = i.csosn.trimmed();
    auto st = [&](bool fcp) {
        Q_UNUSED(fcp);
        w.valor("modBCST", i.modBCST);
        if (i.pMVAST) w.aliquota("pMVAST", *i.pMVAST);
        if (i.pRedBCST) w.aliquota("pRedBCST", *i.pRedBCST);
        w.dinheiro("vBCST", i.vBCST);
        w.aliquota("pICMSST", i.pICMSST);
        w.dinheiro("vICMSST", i.vICMSST);
        // Only the ST base and value are checked for a negative sign.
        c.negativo(i.vBCST, QStringLiteral("vBCST"));
        c.negativo(i.vICMSST, QStringLiteral("vICMSST"));
    };
    auto credito = [&] {
        w.aliquota("pCredSN", i.pCredSN);
        w.dinheiro("vCredICMSSN", i.vCredICMSSN);
    };
    const char *grupo = nullptr;
    if (cs == QLatin1String("101")) grupo = "ICMSSN101";
    else if (cs == QLatin1String("102") || cs == QLatin1String("103") || cs == QLatin1String("300")
             || cs == QLatin1String("400")) grupo = "ICMSSN102";
    else if (cs == QLatin1String("201")) grupo = "ICMSSN201";
    else if (cs == QLatin1String("202") || cs == QLatin1String("203")) grupo = "ICMSSN202";
    else if (cs == QLatin1String("500")) grupo = "ICMSSN500";
    else if (cs == QLatin1String("900")) grupo = "ICMSSN900";
    // An unknown CSOSN records an error and writes no ICMS element; the recorded error then fails
    // the note.
    if (!grupo) {
        c.exige(false, QStringLiteral("CSOSN inválido no item: \"%1\"").arg(cs));
        return;
    }
    w.abre("ICMS");
    w.abre(grupo);
    w.valor("orig", i.origem);
    w.valor("CSOSN", cs);
    if (cs == QLatin1String("101")) {
        credito();
    } else if (cs == QLatin1String("201")) {
        st(true);
        credito();
    } else if (cs == QLatin1String("202") || cs == QLatin1String("203")) {
        st(true);
    } else if (cs == QLatin1String("900")) {
        // 900 is the only group with its own ICMS fields; pRedBC is left out when zero, and the
        // credit pair appears only when either value is nonzero.
        w.valor("modBC", i.modBC);
        w.dinheiro("vBC", i.vBC);
        if (!i.pRedBC.isZero()) w.aliquota("pRedBC", i.pRedBC);
        w.aliquota("pICMS", i.pICMS);
        w.dinheiro("vICMS", i.vICMS);
        st(true);
        if (!i.pCredSN.isZero() || !i.vCredICMSSN.isZero()) credito();
    }
    w.fecha(grupo);
    w.fecha("ICMS");
}

void contribuicao(Escritor &w, const char *tag, const char *tagAliq, const char *tagValor,
                  const Contribuicao &p, Checagem &c)
{
    const QString cst = p.cst.trimmed();
    // The size tests below keep only two-character codes: "4" and "050" are refused although toInt
    // reads them as 4 and 50.
    const int n = cst.toInt();
    const QString t = QLatin1String(tag);
    w.abre(tag);
    if (cst == QLatin1String("01") || cst == QLatin1String("02")) {
        // The group name is the tag plus a suffix, e.g. PISAliq; g holds the bytes used by both
        // abre and fecha.
        const QByteArray g = (t + QLatin1String("Aliq")).toLatin1();
        w.abre(g.constData());
        w.valor("CST", cst);
        w.dinheiro("vBC", p.vBC);
        w.aliquota(tagAliq, p.aliquota);
        w.dinheiro(tagValor, p.valor);
        w.fecha(g.constData());
    } else if (n >= 4 && n <= 9 && cst.size() == 2) {
        const QByteArray g = (t + QLatin1String("NT")).toLatin1();
        w.abre(g.constData());
        w.valor("CST", cst);
        w.fecha(g.constData());
    } else if (n >= 49 && n <= 99 && cst.size() == 2) {
        // Reached for 49 to 99; codes 10 to 48 match no branch and fall to the error below.
        const QByteArray g = (t + QLatin1String("Outr")).toLatin1();
        w.abre(g.constData());
        w.valor("CST", cst);
        w.dinheiro("vBC", p.vBC);
        w.aliquota(tagAliq, p.aliquota);
        w.dinheiro(tagValor, p.valor);
        w.fecha(g.constData());
    } else {
        // On an invalid CST the PIS or COFINS element is written empty, and the recorded error
        // fails the note.
        c.exige(false, QStringLiteral("CST de %1 inválido no item: \"%2\"").arg(t, cst));
    }
    w.fecha(tag);
}

} // namespace

QString limparTexto(QStringView text, bool removerAcentos, int max)
{
    // Accent removal runs first, so the character filter below sees its output.
    QString s = removerAcentos ? text::removeAcentos(text) : text.toString();
    QString out;
    out.reserve(s.size());
    bool branco = false;
    for (QChar c : s) {
        ushort u = c.unicode();
        // Control characters and whitespace runs become one pending space, emitted only before the
        // next kept character, so leading and trailing blanks vanish: "  Rua \t das  Flores "
        // gives "Rua das Flores".
        if (u < 0x20 || c.isSpace()) {
            branco = !out.isEmpty();
            continue;
        }
        switch (u) {
        // Typographic single quotes, acute and grave marks become an apostrophe, curly double
        // quotes a plain quote, and en and em dashes a hyphen.
        case 0x2018: case 0x2019: case 0x00B4: case 0x0060: c = QLatin1Char('\''); break;
        case 0x201C: case 0x201D: c = QLatin1Char('"'); break;
        case 0x2013: case 0x2014: c = QLatin1Char('-'); break;
        default:
            if (u > 0xFF) continue;                 // outside what the layout accepts
            // With accent removal on, the remaining Latin-1 characters above 0x7F are dropped
            // except º and ª, which become o and a; with it off they are kept.
            if (removerAcentos && u >= 0x80) {
                if (u == 0xBA) c = QLatin1Char('o');       // º
                else if (u == 0xAA) c = QLatin1Char('a');  // ª
                else continue;
            }
        }
        if (branco) {
            out.append(QLatin1Char(' '));
            branco = false;
        }
        out.append(c);
    }
    // The cut comes after cleaning and is followed by a trim, so the result can be shorter than
    // max when the cut falls just after a space.
    if (max > 0 && out.size() > max)
        out = out.left(max).trimmed();
    return out;
}

QString formatarDataHora(const QDateTime &dt)
{
    // The offset in seconds is split into hours and minutes: -10800 gives "-03:00" and 0 gives
    // "+00:00". Date and time are printed in dt's own time spec.
    const int off = dt.offsetFromUtc();
    const int a = qAbs(off) / 60;
    return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
         + QStringLiteral("%1%2:%3")
               .arg(off < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(a / 60, 2, 10, QLatin1Char('0'))
               .arg(a % 60, 2, 10, QLatin1Char('0'));
}

NFeGerada gerarXmlNFe(const NotaFiscal &n, const OpcoesXml &opcoes, QString *erro)
{
    auto falha = [&](const QString &m) {
        if (erro) *erro = m;
        return NFeGerada{};
    };
    // The structural checks all run before anything is written, so bad issuer or key data fails at
    // once with one message.
    if (opcoes.versao != QLatin1String(kVersaoLayout))
        return falha(QStringLiteral("Versão de layout \"%1\" não suportada: apenas a versão 4.00 é gerada.")
                         .arg(opcoes.versao));
    if (n.itens.isEmpty())
        return falha(QStringLiteral("A nota não tem itens."));
    if (n.itens.size() > 990)
        return falha(QStringLiteral("A nota tem mais de 990 itens."));
    if (!n.ide.dhEmi.isValid())
        return falha(QStringLiteral("Data de emissão não informada."));
    if (n.ide.modelo != 55 && n.ide.modelo != 65)
        return falha(QStringLiteral("Modelo de documento inválido: %1").arg(n.ide.modelo));
    const QString cnpjEmit = digitos(n.emitente.cnpj);
    if (cnpjEmit.size() != 14)
        return falha(QStringLiteral("CNPJ do emitente inválido: \"%1\"").arg(n.emitente.cnpj));
    if (n.dest) {
        const QString d = digitos(n.dest->cnpjCpf);
        if (d.size() != 11 && d.size() != 14)
            return falha(QStringLiteral("CNPJ/CPF do destinatário inválido: \"%1\"").arg(n.dest->cnpjCpf));
    }

    // The state code is the issuer's: the first two digits of its
    // municipality, and of the municipality of the taxable event.
    const QString cMunEmit = digitos(n.emitente.endereco.codigoMunicipio);
    // A result of 0 is treated as an invalid municipality code and refused before the comparison
    // with cUF.
    if (codigoUfDoMunicipio(cMunEmit) == 0)
        return falha(QStringLiteral("Código do município do emitente inválido: \"%1\".")
                         .arg(n.emitente.endereco.codigoMunicipio));
    if (codigoUfDoMunicipio(cMunEmit) != n.ide.cUF)
        return falha(QStringLiteral("O código da UF da nota (cUF %1) não corresponde ao município do emitente (%2).")
                         .arg(n.ide.cUF)
                         .arg(cMunEmit));
    // cUF has to agree three ways: with the issuer's municipality, with the issuer's UF
    // abbreviation and, when given, with cMunFG.
    if (codigoUf(n.emitente.endereco.uf) != n.ide.cUF)
        return falha(QStringLiteral("A UF do emitente (\"%1\") não corresponde ao código da UF da nota (cUF %2).")
                         .arg(n.emitente.endereco.uf.trimmed(), QString::number(n.ide.cUF)));
    if (!digitos(n.ide.cMunFG).isEmpty() && codigoUfDoMunicipio(digitos(n.ide.cMunFG)) != n.ide.cUF)
        return falha(QStringLiteral("O município do fato gerador (%1) não pertence à UF do emitente (cUF %2).")
                         .arg(digitos(n.ide.cMunFG))
                         .arg(n.ide.cUF));
    if (!codigoNumericoAceito(n.ide.cNF, n.ide.nNF))
        return falha(QStringLiteral("Código numérico da chave de acesso (cNF %1) não aceito para a nota %2: ele não pode "
                                    "ser o número da nota nem uma sequência como 11111111 ou 12345678.")
                         .arg(n.ide.cNF, 8, 10, QLatin1Char('0'))
                         .arg(n.ide.nNF));

    PartesChave p;
    p.cUF = n.ide.cUF;
    p.emissao = n.ide.dhEmi.date();
    p.cnpj = cnpjEmit;
    p.modelo = n.ide.modelo;
    p.serie = n.ide.serie;
    p.numero = n.ide.nNF;
    p.tpEmis = n.ide.tpEmis;
    p.codigo = n.ide.cNF;
    QString erroChave;
    // montarChave gives an empty key and its own reason when the parts cannot form one; the key's
    // last character is written below as cDV.
    const QString chave = montarChave(p, &erroChave);
    if (chave.isEmpty())
        return falha(erroChave);

    Checagem c;
    Escritor w(opcoes.removerAcentos);
    w.abre("NFe", QStringLiteral("xmlns=\"%1\"").arg(QLatin1String(kNamespaceNFe)));
    // The Id is "NFe" followed by the key; carregarNFe strips that prefix back off.
    w.abre("infNFe", QStringLiteral("versao=\"4.00\" Id=\"NFe%1\"").arg(chave));

    // ide
    const Identificacao &i = n.ide;
    w.abre("ide");
    w.valor("cUF", i.cUF);
    // cNF always has 8 digits with leading zeros: 1234 gives "00001234".
    w.valor("cNF", QStringLiteral("%1").arg(i.cNF, 8, 10, QLatin1Char('0')));
    w.texto("natOp", i.natOp, 60);
    w.valor("mod", i.modelo);
    w.valor("serie", i.serie);
    w.valor("nNF", i.nNF);
    w.valor("dhEmi", formatarDataHora(i.dhEmi));
    if (i.dhSaiEnt && i.dhSaiEnt->isValid()) w.valor("dhSaiEnt", formatarDataHora(*i.dhSaiEnt));
    w.valor("tpNF", i.tpNF);
    w.valor("idDest", i.idDest);
    w.valor("cMunFG", digitos(i.cMunFG));
    w.valor("tpImp", i.tpImp);
    w.valor("tpEmis", i.tpEmis);
    w.valor("cDV", chave.right(1));
    w.valor("tpAmb", i.tpAmb);
    w.valor("finNFe", i.finNFe);
    w.valor("indFinal", i.indFinal);
    w.valor("indPres", i.indPres);
    w.valor("procEmi", i.procEmi);
    w.texto("verProc", i.verProc, 20);
    // Contingency issue: when and why it began.
    if (i.tpEmis != 1 && i.dhCont.isValid()) {
        // Written only when tpEmis is not 1 and dhCont is valid; xJust goes with it, cut to 256
        // characters.
        w.valor("dhCont", formatarDataHora(i.dhCont));
        w.texto("xJust", i.xJust, 256);
    }
    w.fecha("ide");

    // emit
    w.abre("emit");
    w.valor("CNPJ", cnpjEmit);
    w.texto("xNome", n.emitente.nome, 60);
    w.textoOpc("xFant", n.emitente.fantasia, 60);
    endereco(w, "enderEmit", n.emitente.endereco, true);
    // "ISENTO" in any letter case, with surrounding spaces, is written as ISENTO; any other IE
    // keeps only its digits.
    const QString ie = n.emitente.ie.trimmed().toUpper() == QLatin1String("ISENTO") ? QStringLiteral("ISENTO")
                                                                               : digitos(n.emitente.ie);
    w.valor("IE", ie);
    if (!digitos(n.emitente.iest).isEmpty()) w.valor("IEST", digitos(n.emitente.iest));
    // CNAE is written only together with an IM, never alone.
    if (!n.emitente.im.trimmed().isEmpty()) {
        w.texto("IM", n.emitente.im, 15);
        if (!digitos(n.emitente.cnae).isEmpty()) w.valor("CNAE", digitos(n.emitente.cnae));
    }
    w.valor("CRT", n.emitente.crt);
    w.fecha("emit");

    // dest
    if (n.dest) {
        const Destinatario &d = *n.dest;
        w.abre("dest");
        documento(w, d.cnpjCpf);
        // The standard's fixed recipient name for homologation notes.
        w.texto("xNome",
                i.tpAmb == 2 ? QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL") : d.nome,
                60);
        endereco(w, "enderDest", d.endereco, false);
        w.valor("indIEDest", d.indIEDest);
        // IE appears only for indIEDest 1; when it has no digits the error is recorded and an
        // empty IE is written, and the note fails.
        if (d.indIEDest == 1) {
            const QString ied = digitos(d.ie);
            c.exige(!ied.isEmpty(), QStringLiteral("Inscrição estadual do destinatário contribuinte não informada."));
            w.valor("IE", ied);
        }
        const QString im = d.im.trimmed();
        // "NULL" in any letter case counts as no IM.
        if (!im.isEmpty() && im.compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0)
            w.texto("IM", im, 15);
        w.textoOpc("email", d.email, 60);
        w.fecha("dest");
    }

    // autXml entries go through documento, which checks no digit count.
    for (const QString &a : n.autXml) {
        w.abre("autXML");
        documento(w, a);
        w.fecha("autXML");
    }

    // det
    for (int k = 0; k < n.itens.size(); ++k) {
        const Item &it = n.itens[k];
        const QString campo = QStringLiteral("item %1").arg(k + 1);
        // Quantity must be strictly positive; unit value, product value, discount and other costs
        // must only be non-negative.
        c.exige(it.quantidade > Decimal(0, 0), QStringLiteral("Quantidade inválida no %1.").arg(campo));
        c.negativo(it.valorUnitario, campo);
        c.negativo(it.valorProduto, campo);
        c.negativo(it.desconto, campo);
        c.negativo(it.outros, campo);
        c.exige(!limparTexto(it.cfop, false).isEmpty(), QStringLiteral("CFOP não informado no %1.").arg(campo));
        w.abre("det", QStringLiteral("nItem=\"%1\"").arg(k + 1));
        w.abre("prod");
        // A blank product code falls back to the item's 1-based number.
        w.texto("cProd", it.codigo.trimmed().isEmpty() ? QString::number(k + 1) : it.codigo, 60);
        w.valor("cEAN", it.ean.isEmpty() ? QStringLiteral("SEM GTIN") : it.ean);
        w.texto("xProd", it.descricao, 120);
        const QString ncm = digitos(it.ncm);
        // An NCM with no digits is written as "00".
        w.valor("NCM", ncm.isEmpty() ? QStringLiteral("00") : ncm);
        if (!digitos(it.cest).isEmpty()) w.valor("CEST", digitos(it.cest));
        w.valor("CFOP", digitos(it.cfop));
        w.texto("uCom", it.unidade, 6);
        // Quantities are fixed at four places, so 2 gives "2.0000".
        w.valor("qCom", numero(it.quantidade, 4, 4));
        const QString vUn = numero(it.valorUnitario, 2, 9);
        w.valor("vUnCom", vUn);
        w.dinheiro("vProd", it.valorProduto);
        w.valor("cEANTrib", it.ean.isEmpty() ? QStringLiteral("SEM GTIN") : it.ean);
        w.texto("uTrib", it.unidade, 6);
        w.valor("qTrib", numero(it.quantidade, 4, 4));
        // Without a taxable unit value the commercial one is reused as the same string.
        w.valor("vUnTrib", it.valorUnitarioTributavel ? numero(*it.valorUnitarioTributavel, 2, 9) : vUn);
        w.dinheiroSeNaoZero("vFrete", it.frete);
        w.dinheiroSeNaoZero("vSeg", it.seguro);
        w.dinheiroSeNaoZero("vDesc", it.desconto);
        w.dinheiroSeNaoZero("vOutro", it.outros);
        w.valor("indTot", 1);
        w.fecha("prod");
        w.abre("imposto");
        icms(w, it.icms, c);
        contribuicao(w, "PIS", "pPIS", "vPIS", it.pis, c);
        contribuicao(w, "COFINS", "pCOFINS", "vCOFINS", it.cofins, c);
        w.fecha("imposto");
        w.textoOpc("infAdProd", it.infAdProd, 500);
        w.fecha("det");
    }

    // total
    const Totais &t = n.total;
    // Each total is checked for a negative sign here; whether the totals match the items is left
    // to conferirTotais.
    for (const Decimal *d : {&t.vBC, &t.vICMS, &t.vBCST, &t.vST, &t.vProd, &t.vFrete, &t.vSeg, &t.vDesc,
                             &t.vII, &t.vIPI, &t.vPIS, &t.vCOFINS, &t.vOutro, &t.vNF})
        c.negativo(*d, QStringLiteral("totais da nota"));
    // Fields with no counterpart in Totais are written as 0.00.
    const Decimal zero(0, 2);
    w.abre("total");
    w.abre("ICMSTot");
    w.dinheiro("vBC", t.vBC);
    w.dinheiro("vICMS", t.vICMS);
    w.dinheiro("vICMSDeson", zero);
    w.dinheiro("vFCP", zero);
    w.dinheiro("vBCST", t.vBCST);
    w.dinheiro("vST", t.vST);
    w.dinheiro("vFCPST", zero);
    w.dinheiro("vFCPSTRet", zero);
    w.dinheiro("vProd", t.vProd);
    w.dinheiro("vFrete", t.vFrete);
    w.dinheiro("vSeg", t.vSeg);
    w.dinheiro("vDesc", t.vDesc);
    w.dinheiro("vII", t.vII);
    w.dinheiro("vIPI", t.vIPI);
    w.dinheiro("vIPIDevol", zero);
    w.dinheiro("vPIS", t.vPIS);
    w.dinheiro("vCOFINS", t.vCOFINS);
    w.dinheiro("vOutro", t.vOutro);
    w.dinheiro("vNF", t.vNF);
    w.fecha("ICMSTot");
    w.fecha("total");

    // transp
    const Transporte &tr = n.transp;
    w.abre("transp");
    w.valor("modFrete", tr.modFrete);
    // The carrier group is written only when a carrier is present and modFrete is not 9; with
    // modFrete 9 the carrier is ignored.
    if (tr.transportadora && tr.modFrete != 9) {
        const Transportadora &ta = *tr.transportadora;
        w.abre("transporta");
        if (!digitos(ta.cnpjCpf).isEmpty()) documento(w, ta.cnpjCpf);
        w.textoOpc("xNome", ta.nome, 60);
        const QString iet = ta.ie.trimmed().toUpper() == QLatin1String("ISENTO") ? QStringLiteral("ISENTO")
                                                                                 : digitos(ta.ie);
        if (!iet.isEmpty()) w.valor("IE", iet);
        w.textoOpc("xEnder", ta.endereco, 60);
        w.textoOpc("xMun", ta.municipio, 60);
        if (!ta.uf.trimmed().isEmpty()) w.valor("UF", ta.uf.trimmed().toUpper());
        w.fecha("transporta");
    }
    for (const Reboque &r : tr.reboques) {
        w.abre("reboque");
        // The plate keeps only ASCII letters and digits, uppercased: "abc-1d23" gives "ABC1D23".
        QString placa;
        for (QChar ch : r.placa.toUpper())
            if (ch.isLetterOrNumber() && ch.unicode() < 0x80) placa.append(ch);
        w.valor("placa", placa);
        w.valor("UF", r.uf.trimmed().toUpper());
        w.textoOpc("RNTC", r.rntc, 20);
        w.fecha("reboque");
    }
    for (const Volume &v : tr.volumes) {
        w.abre("vol");
        if (v.quantidade) w.valor("qVol", QString::number(*v.quantidade));
        w.textoOpc("esp", v.especie, 60);
        w.textoOpc("marca", v.marca, 60);
        w.textoOpc("nVol", v.numeracao, 60);
        if (v.pesoLiquido) w.valor("pesoL", numero(*v.pesoLiquido, 3, 3));
        if (v.pesoBruto) w.valor("pesoB", numero(*v.pesoBruto, 3, 3));
        w.fecha("vol");
    }
    w.fecha("transp");

    // pag
    c.exige(!n.pagamentos.isEmpty(), QStringLiteral("A nota não tem forma de pagamento."));
    // With no payments the error is already recorded, yet an empty pag element is still written
    // before the note fails.
    w.abre("pag");
    for (const Pagamento &pg : n.pagamentos) {
        c.negativo(pg.vPag, QStringLiteral("pagamento"));
        w.abre("detPag");
        if (pg.indPag) w.valor("indPag", *pg.indPag);
        w.valor("tPag", pg.tPag);
        w.dinheiro("vPag", pg.vPag);
        w.fecha("detPag");
    }
    if (!n.troco.isZero()) w.dinheiro("vTroco", n.troco);
    w.fecha("pag");

    // infAdic
    const QString fisco = limparTexto(n.infAdFisco, opcoes.removerAcentos, 2000);
    const QString cpl = limparTexto(n.infCpl, opcoes.removerAcentos, 5000);
    bool temObs = false;
    // An observation counts only when its text survives cleaning; empty ones are skipped both here
    // and when writing.
    for (const ObservacaoContribuinte &o : n.obsCont)
        temObs = temObs || !limparTexto(o.texto, opcoes.removerAcentos).isEmpty();
    // infAdic appears only when at least one of its parts has content.
    if (!fisco.isEmpty() || !cpl.isEmpty() || temObs) {
        w.abre("infAdic");
        if (!fisco.isEmpty()) w.valor("infAdFisco", fisco);
        if (!cpl.isEmpty()) w.valor("infCpl", cpl);
        for (const ObservacaoContribuinte &o : n.obsCont) {
            const QString tx = limparTexto(o.texto, opcoes.removerAcentos, 60);
            if (tx.isEmpty()) continue;
            // xCampo is an attribute, so its cleaned text, always accent-free and at most 20
            // characters, is escaped here because abre writes attributes as given.
            w.abre("obsCont", QStringLiteral("xCampo=\"%1\"").arg(escaparXml(limparTexto(o.campo, true, 20))));
            w.valor("xTexto", tx);
            w.fecha("obsCont");
        }
        w.fecha("infAdic");
    }

    w.fecha("infNFe");
    w.fecha("NFe");
    // The first error found while writing wins; otherwise the XML goes out as UTF-8 without a
    // declaration, together with the key.
    if (!c.erro.isEmpty())
        return falha(c.erro);
    return NFeGerada{w.str().toUtf8(), chave};
}

// Compares thirteen totals, W03 to W15, with the sum of the matching item values, both rescaled to
// two places; vII and vIPI are compared with zero because items have no such field. Only differing
// or overflowing fields are returned, so an empty list means every checked total matches. Example:
// items with vProd 10.00 and 5.50 against a total of 15.00 give one entry with total 15.00 and
// somaItens 15.50.
QList<DivergenciaTotal> conferirTotais(const NotaFiscal &n)
{
    struct Conferencia {
        const char *campo, *id, *descricao;
        Decimal Totais::*total;
        Decimal (*doItem)(const Item &);
    };
    const auto nada = [](const Item &) { return Decimal(0, 2); };
    const Conferencia campos[] = {
        {"vBC", "W03", "Base de cálculo do ICMS", &Totais::vBC, [](const Item &i) { return i.icms.vBC; }},
        {"vICMS", "W04", "Valor do ICMS", &Totais::vICMS, [](const Item &i) { return i.icms.vICMS; }},
        {"vBCST", "W05", "Base de cálculo do ICMS ST", &Totais::vBCST, [](const Item &i) { return i.icms.vBCST; }},
        {"vST", "W06", "Valor do ICMS ST", &Totais::vST, [](const Item &i) { return i.icms.vICMSST; }},
        {"vProd", "W07", "Valor dos produtos", &Totais::vProd, [](const Item &i) { return i.valorProduto; }},
        {"vFrete", "W08", "Valor do frete", &Totais::vFrete, [](const Item &i) { return i.frete; }},
        {"vSeg", "W09", "Valor do seguro", &Totais::vSeg, [](const Item &i) { return i.seguro; }},
        {"vDesc", "W10", "Valor do desconto", &Totais::vDesc, [](const Item &i) { return i.desconto; }},
        {"vII", "W11", "Valor do II", &Totais::vII, nada},
        {"vIPI", "W12", "Valor do IPI", &Totais::vIPI, nada},
        {"vPIS", "W13", "Valor do PIS", &Totais::vPIS, [](const Item &i) { return i.pis.valor; }},
        {"vCOFINS", "W14", "Valor da COFINS", &Totais::vCOFINS, [](const Item &i) { return i.cofins.valor; }},
        {"vOutro", "W15", "Outras despesas acessórias", &Totais::vOutro, [](const Item &i) { return i.outros; }},
    };
    QList<DivergenciaTotal> r;
    for (const Conferencia &c : campos) {
        DivergenciaTotal d;
        d.campo = QLatin1String(c.campo);
        d.id = QLatin1String(c.id);
        d.descricao = QString::fromUtf8(c.descricao);
        // A DecimalOverflow while rescaling or summing marks the field as overflowing, and it is
        // reported whatever the comparison would give.
        try {
            d.total = (n.total.*c.total).rescaled(2);
            Decimal soma(0, 2);
            for (const Item &i : n.itens)
                soma += c.doItem(i).rescaled(2);
            d.somaItens = soma;
        } catch (const DecimalOverflow &) {
            d.estouro = true;
        }
        if (d.estouro || d.total != d.somaItens)
            r.append(d);
    }
    return r;
}

// The result is built in a local copy and *out is assigned only on success.
bool carregarNFe(const QByteArray &bytes, NFeCarregada *out, QString *erro)
{
    XmlDoc doc = lerXml(bytes, erro);
    if (!doc)
        return false;
    xmlNode *raiz = xmlDocGetRootElement(doc.get());
    auto falha = [&](const QString &m) {
        if (erro) *erro = m;
        return false;
    };
    if (!raiz)
        return falha(QStringLiteral("Arquivo XML sem conteúdo."));
    const QByteArray nomeRaiz(reinterpret_cast<const char *>(raiz->name));
    xmlNode *nfe = nullptr;
    NFeCarregada r;
    r.xmlOriginal = bytes;
    // Accepts a bare NFe or an nfeProc; only the latter sets processada and fills nProt, cStat and
    // xMotivo when infProt is found.
    if (nomeRaiz == "NFe") {
        nfe = raiz;
    } else if (nomeRaiz == "nfeProc") {
        r.processada = true;
        nfe = acharElemento(raiz->children, "NFe");
        if (xmlNode *prot = acharElemento(raiz->children, "infProt")) {
            r.protocolo = textoElemento(prot->children, "nProt");
            r.cStat = textoElemento(prot->children, "cStat");
            r.xMotivo = textoElemento(prot->children, "xMotivo");
        }
    } else {
        return falha(QStringLiteral("O arquivo não é uma NF-e: elemento raiz \"%1\".").arg(QString::fromUtf8(nomeRaiz)));
    }
    if (!nfe)
        return falha(QStringLiteral("O arquivo não contém o elemento NFe."));
    // NFe must be in the NF-e namespace and infNFe must carry version 4.00.
    if (!nfe->ns || !xmlStrEqual(nfe->ns->href, BAD_CAST kNamespaceNFe))
        return falha(QStringLiteral("O elemento NFe não está no namespace da NF-e."));
    xmlNode *inf = acharElemento(nfe->children, "infNFe");
    if (!inf)
        return falha(QStringLiteral("O arquivo não contém o elemento infNFe."));
    r.versao = atributo(inf, "versao");
    if (r.versao != QLatin1String(kVersaoLayout))
        return falha(QStringLiteral("Versão de layout \"%1\" não suportada: apenas a versão 4.00 é lida.").arg(r.versao));
    const QString id = atributo(inf, "Id");
    // The Id's "NFe" prefix is dropped; what remains must pass chaveValida.
    r.chave = id.startsWith(QLatin1String("NFe")) ? id.mid(3) : id;
    if (!chaveValida(r.chave))
        return falha(QStringLiteral("Chave de acesso inválida: \"%1\".").arg(r.chave));

    xmlNode *ide = acharElemento(inf->children, "ide");
    xmlNode *noEmit = acharElemento(inf->children, "emit");
    xmlNode *dest = acharElemento(inf->children, "dest");
    // When ICMSTot is not found, valorNota keeps its default.
    xmlNode *tot = acharElemento(inf->children, "ICMSTot");
    if (!ide || !noEmit)
        return falha(QStringLiteral("NF-e incompleta: faltam os grupos ide ou emit."));
    r.modelo = textoElemento(ide->children, "mod").toInt();
    r.serie = textoElemento(ide->children, "serie").toInt();
    r.numero = textoElemento(ide->children, "nNF").toInt();
    r.tpAmb = textoElemento(ide->children, "tpAmb").toInt();
    // dhEmi is read as ISO with its offset; an unreadable value gives an invalid QDateTime rather
    // than an error.
    r.dhEmi = QDateTime::fromString(textoElemento(ide->children, "dhEmi"), Qt::ISODate);
    r.cnpjEmitente = textoElemento(noEmit->children, "CNPJ");
    r.nomeEmitente = textoElemento(noEmit->children, "xNome");
    r.ufEmitente = textoElemento(noEmit->children, "UF");
    if (dest) {
        r.documentoDestinatario = textoElemento(dest->children, "CNPJ");
        if (r.documentoDestinatario.isEmpty()) r.documentoDestinatario = textoElemento(dest->children, "CPF");
        r.nomeDestinatario = textoElemento(dest->children, "xNome");
    }
    if (tot) r.valorNota = Decimal::fromString(textoElemento(tot->children, "vNF"));
    // Items are counted as det elements directly under infNFe.
    for (xmlNode *k = inf->children; k; k = k->next)
        if (k->type == XML_ELEMENT_NODE && xmlStrEqual(k->name, BAD_CAST "det")) ++r.itens;

    // The NFe element on its own, as it was signed.
    // The default namespace is declared on NFe itself first, so the copy
    // needs no reconciliation (which would add prefixes and break the
    // signature).
    bool declarado = false;
    for (xmlNs *d = nfe->nsDef; d; d = d->next)
        declarado = declarado || (!d->prefix && xmlStrEqual(d->href, BAD_CAST kNamespaceNFe));
    // Adding the declaration changes only the parsed tree; the input bytes kept in xmlOriginal
    // stay as read.
    if (!declarado)
        xmlSetNs(nfe, xmlNewNs(nfe, BAD_CAST kNamespaceNFe, nullptr));
    xmlDocPtr so = xmlNewDoc(BAD_CAST "1.0");
    // A deep copy into a fresh document, so the serialised NFe carries no nfeProc wrapper or
    // protocol.
    xmlNode *copia = xmlDocCopyNode(nfe, so, 1);
    xmlDocSetRootElement(so, copia);
    XmlDoc soDoc(so);
    r.xmlNFe = gravarXml(so);
    *out = r;
    return true;
}

// Reading goes through lerArquivoLimitado, so the size limit applies before parsing, and a read
// failure leaves the reader's message in *erro.
bool carregarArquivoNFe(const QString &path, NFeCarregada *out, QString *erro)
{
    QByteArray bytes;
    return lerArquivoLimitado(path, &bytes, erro) && carregarNFe(bytes, out, erro);
}

} // namespace tramel::nfe
