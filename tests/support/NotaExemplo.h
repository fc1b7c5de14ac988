/*
 * Builds one NotaFiscal in memory from fixed values; the caller chooses only the item count and
 * the note number. The loop fills each item, cycles through seven CSOSN codes, and keeps running
 * sums that become the totals, so vProd, vDesc, vBCST and vNF agree with the items. The single
 * payment is then set to vNF, so payment and note total match. Nothing is read from disk or the
 * clock, so two calls with the same arguments give the same note.
 */
#pragma once
// A complete, internally consistent NF-e for tests and benchmarks: a
// Simples Nacional issuer in Bahia selling `itens` items (mixing the
// CSOSN groups) with a discount and a surcharge, to a company elsewhere.

#include "platform/nfe/NFe.h"

#include <QStringList>
#include <QTimeZone>

namespace tramel::testsupport {

inline nfe::NotaFiscal notaExemplo(int itens = 3, int numero = 1234)
{
    using tramel::Decimal;
    nfe::NotaFiscal n;
    // A fixed offset of minus three hours with no daylight rule, so emission and exit times come
    // out the same on any machine.
    const QTimeZone bahia(-3 * 3600);
    n.ide.cUF = 29;
    n.ide.cNF = 38471925;
    n.ide.natOp = QStringLiteral("Venda de mercadoria adquirida – São Paulo");
    n.ide.serie = 1;
    n.ide.nNF = numero;
    n.ide.dhEmi = QDateTime(QDate(2026, 11, 5), QTime(10, 20, 30), bahia);
    n.ide.dhSaiEnt = QDateTime(QDate(2026, 11, 5), QTime(11, 0, 0), bahia);
    n.ide.idDest = 2;
    n.ide.cMunFG = QStringLiteral("2927408");
    n.ide.tpAmb = 2;
    n.ide.verProc = QStringLiteral("Tramel 1.0");

    n.emitente.cnpj = QStringLiteral("11.222.333/0001-81");
    n.emitente.nome = QStringLiteral("Malhas Conceição & Filhos Ltda");
    n.emitente.fantasia = QStringLiteral("Conceição Malhas");
    n.emitente.endereco = {QStringLiteral("Rua da Graça"), QStringLiteral("120"), QString(), QStringLiteral("Centro"),
                       QStringLiteral("2927408"), QStringLiteral("Salvador"), QStringLiteral("ba"),
                       QStringLiteral("40.010-000"), QStringLiteral("1058"), QStringLiteral("BRASIL"),
                       QStringLiteral("(71) 3333-4444")};
    n.emitente.ie = QStringLiteral("12.345.678");

    nfe::Destinatario d;
    d.cnpjCpf = QStringLiteral("45.723.174/0001-10");
    d.nome = QStringLiteral("Confecções Araújo S/A");
    d.endereco = {QStringLiteral("Av. Paulista"), QStringLiteral("1000"), QStringLiteral("Sala 5"),
                  QStringLiteral("Bela Vista"), QStringLiteral("3550308"), QStringLiteral("São Paulo"),
                  QStringLiteral("SP"), QStringLiteral("01310-100"), QStringLiteral("1058"), QStringLiteral("BRASIL"),
                  QString()};
    d.indIEDest = 1;
    d.ie = QStringLiteral("110.042.490.114");
    d.im = QStringLiteral("NULL");
    n.dest = d;
    n.autXml = {QStringLiteral("13.937.073/0001-56")};

    // Item i takes csosns[i % 7]. With the default three items the codes are 102, 101 and 201;
    // seven or more items cover every code.
    const char *csosns[] = {"102", "101", "201", "202", "500", "900", "103"};
    Decimal soma(0, 2), descontos(0, 2), basesSt(0, 2);
    for (int i = 0; i < itens; ++i) {
        nfe::Item it;
        it.codigo = QStringLiteral("REF-%1").arg(i + 1);
        it.descricao = QStringLiteral("Malha Piquet Algodão nº %1").arg(i + 1);
        it.ncm = QStringLiteral("6006.22.00");
        it.cest = QStringLiteral("28.059.00");
        it.cfop = QStringLiteral("6102");
        it.unidade = QStringLiteral("KG");
        // Quantity and price step by 0.010 kg and 0.01 per item. The first item is 12.500 kg at
        // 39.90, so its valorProduto is 498.75 at two decimals.
        it.quantidade = Decimal(12500 + i * 10, 3);           // 12.500 kg ...
        it.valorUnitario = Decimal(3990 + i, 2);              // 39.90 ...
        it.valorProduto = it.quantidade.multiplied(it.valorUnitario, 2);
        // With three items only the second (i = 1) carries the 1.00 discount, so vDesc is 1.00.
        it.desconto = Decimal(i % 2 ? 100 : 0, 2);            // 1.00 on every other item
        it.outros = Decimal(i == 0 ? 250 : 0, 2);             // 2.50 on the first
        it.icms.csosn = QString::fromLatin1(csosns[i % 7]);
        // Only codes in this list get an ST base. With three items that is item 3 (CSOSN 201); the
        // others keep vBCST at zero.
        const bool st = QStringList{QStringLiteral("201"), QStringLiteral("202"), QStringLiteral("203"), QStringLiteral("900")}
                                .contains(it.icms.csosn);
        it.icms.pCredSN = Decimal(125, 2);
        // The SN credit is 1.25% of the product value: 498.75 × 0.0125 = 6.234375, kept at two
        // decimals as 6.23.
        it.icms.vCredICMSSN = it.valorProduto.multiplied(Decimal(125, 4), 2);
        it.icms.pMVAST = Decimal(20, 0);
        // The ST base is the product value times 1.2, matching the 20% MVA set just above.
        it.icms.vBCST = st ? it.valorProduto.multiplied(Decimal(12, 1), 2) : Decimal(0, 2);
        it.icms.pICMSST = Decimal(18, 0);
        it.icms.vICMSST = Decimal(0, 2);
        it.pis.cst = QStringLiteral("49");
        it.cofins.cst = QStringLiteral("49");
        soma += it.valorProduto;
        descontos += it.desconto;
        basesSt += it.icms.vBCST;
        n.itens.append(it);
    }
    n.total.vProd = soma;
    n.total.vDesc = descontos;
    // The surcharge total is fixed at 2.50, the value only the first item carries in outros.
    n.total.vOutro = Decimal(250, 2);
    n.total.vBCST = basesSt;
    // vNF = products − discounts + surcharge; with three items that is vProd − 1.00 + 2.50.
    n.total.vNF = soma - descontos + n.total.vOutro;

    n.transp.modFrete = 0;
    n.transp.transportadora = nfe::Transportadora{QStringLiteral("04.252.011/0001-10"), QStringLiteral("Transportes Ágil"),
                                                  QStringLiteral("ISENTO"), QStringLiteral("Rua A, 1"),
                                                  QStringLiteral("Feira de Santana"), QStringLiteral("BA")};
    n.transp.reboques.append({QStringLiteral("ABC-1234"), QStringLiteral("BA"), QStringLiteral("12345678")});
    nfe::Volume v;
    v.quantidade = 3;
    v.especie = QStringLiteral("Rolos");
    n.transp.volumes.append(v);

    nfe::Pagamento p;
    p.tPag = QStringLiteral("03");
    p.vPag = n.total.vNF;
    n.pagamentos.append(p);
    n.infAdFisco = QStringLiteral("Documento emitido por ME ou EPP optante pelo Simples Nacional");
    n.obsCont.append({QStringLiteral(":"), QStringLiteral("Pedido 77 – entrega imediata")});
    return n;
}

} // namespace tramel::testsupport
