#pragma once
// The data of one NF-e (model 55, layout 4.00) as the builder writes it.
// Texts are taken as typed: the builder removes accents, trims, keeps only
// digits in documents and postal codes, and formats every number the way
// the layout asks for. Money and quantities are exact decimals.

#include "platform/core/Decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace tramel::nfe {

struct Endereco {
    QString logradouro;   // xLgr
    QString numero;       // nro
    QString complemento;  // xCpl (left out when empty)
    QString bairro;       // xBairro
    QString codigoMunicipio; // cMun, 7 digits
    QString municipio;    // xMun
    QString uf;           // UF
    QString cep;          // CEP (digits only are written; left out when empty)
    QString codigoPais = QStringLiteral("1058");
    QString pais = QStringLiteral("BRASIL");
    QString fone;         // digits only; left out when empty
};

struct Identificacao {
    int cUF = 0;               // state of the issuer (IBGE code)
    int cNF = 0;               // 8-digit random code of the key
    QString natOp;
    int modelo = 55;
    int serie = 1;
    int nNF = 0;
    QDateTime dhEmi;           // written with its UTC offset
    std::optional<QDateTime> dhSaiEnt;
    int tpNF = 1;              // 0 entrada, 1 saida
    int idDest = 1;            // 1 internal, 2 interstate, 3 abroad
    QString cMunFG;
    int tpImp = 1;
    int tpEmis = 1;            // 1 normal, 6 SVC-AN, 7 SVC-RS
    QDateTime dhCont;          // contingency (tpEmis other than 1): when it began
    QString xJust;             // and why (15 to 256 characters)
    int tpAmb = 2;             // 1 production, 2 homologation
    int finNFe = 1;            // 1 normal ... 4 return of goods
    int indFinal = 0;
    int indPres = 1;
    int procEmi = 0;
    QString verProc;
};

struct Emitente {
    QString cnpj;
    QString nome;
    QString fantasia;
    Endereco endereco;
    QString ie;
    QString iest, im, cnae;     // written only when filled (IM and CNAE together)
    int crt = 1;                // 1 Simples Nacional
};

struct Destinatario {
    QString cnpjCpf;            // 14 digits CNPJ, 11 digits CPF
    QString nome;
    Endereco endereco;
    int indIEDest = 9;          // 1 taxpayer, 2 exempt, 9 non-taxpayer
    QString ie;                 // written only for indIEDest 1
    QString im;                 // written only when filled
    QString email;
};

// ICMS of a Simples Nacional item; the group written follows the CSOSN
// and carries only its own fields.
struct IcmsSimples {
    int origem = 0;
    QString csosn = QStringLiteral("102");
    Decimal pCredSN, vCredICMSSN;                 // 101, 201, 900
    int modBC = 3;                                // 900
    Decimal vBC, pRedBC, pICMS, vICMS;            // 900
    int modBCST = 4;                              // 201, 202, 203, 900
    std::optional<Decimal> pMVAST, pRedBCST;      // optional in the ST groups
    Decimal vBCST, pICMSST, vICMSST;              // 201, 202, 203, 900
};

// PIS and COFINS: CST 01/02 with rate, 04 to 09 not taxed, 49 to 99 others.
struct Contribuicao {
    QString cst = QStringLiteral("99");
    Decimal vBC, aliquota, valor;
};

struct Item {
    QString codigo;              // cProd
    QString ean = QStringLiteral("SEM GTIN"); // cEAN and cEANTrib
    QString descricao;           // xProd
    QString ncm;
    QString cest;                // left out when empty
    QString cfop;
    QString unidade;             // uCom and uTrib
    Decimal quantidade;          // qCom and qTrib
    Decimal valorUnitario;       // vUnCom
    std::optional<Decimal> valorUnitarioTributavel; // vUnTrib (vUnCom when absent)
    Decimal valorProduto;        // vProd
    Decimal frete, seguro, desconto, outros; // written when not zero
    IcmsSimples icms;
    Contribuicao pis, cofins;
    QString infAdProd;
};

struct Totais {
    Decimal vBC, vICMS, vBCST, vST;
    Decimal vProd, vFrete, vSeg, vDesc, vII, vIPI, vPIS, vCOFINS, vOutro, vNF;
};

struct Transportadora {
    QString cnpjCpf, nome, ie, endereco, municipio, uf;
};

struct Reboque {
    QString placa, uf, rntc;
};

struct Volume {
    std::optional<qint64> quantidade;
    QString especie, marca, numeracao;
    std::optional<Decimal> pesoLiquido, pesoBruto;
};

struct Transporte {
    int modFrete = 9;            // 0 issuer, 1 recipient, 2 third party, 9 none
    std::optional<Transportadora> transportadora;
    QList<Reboque> reboques;
    QList<Volume> volumes;
};

struct Pagamento {
    std::optional<int> indPag;   // 0 cash, 1 term
    QString tPag = QStringLiteral("01");
    Decimal vPag;
};

struct ObservacaoContribuinte {
    QString campo, texto;
};

struct NotaFiscal {
    Identificacao ide;
    Emitente emitente;
    std::optional<Destinatario> dest;
    QStringList autXml;          // CNPJs (or CPFs) allowed to download the XML
    QList<Item> itens;
    Totais total;
    Transporte transp;
    QList<Pagamento> pagamentos;
    Decimal troco;
    QString infAdFisco, infCpl;
    QList<ObservacaoContribuinte> obsCont;
};

} // namespace tramel::nfe
