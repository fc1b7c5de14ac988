#pragma once
// The rules of a product's registration, apart from its window: the number
// within its group, the generated EAN-13 bar code and the check every bar
// code goes through, the tax type that a CST implies, the prices from a
// margin and back, the NCM's form, and the delete with its alternative codes.
//
// A product is the pair (group, number). Its generated bar code is "789" +
// the number in 7 digits + the group in 2 digits + the EAN-13 check digit; a
// number or group too large for its digits is refused, never cut.

#include <QList>
#include <QString>
#include <optional>

#include "platform/core/Decimal.h"
#include "platform/dataset/Instrucoes.h"

namespace tramel::registrations::produto {

// The highest number of the group plus one (1 for an empty group); 0 when
// the database refused (*erro says why).
qint64 proximoNumero(const QString &conexao, qint64 grupo, QString *erro = nullptr);

// The product's code as the registration writes it in CODIGO and, when
// left empty, in REFERENCIA: number + "-" + group ("1-3").
QString codigoProduto(qint64 numero, qint64 grupo);

struct CodigoGerado {
    QString codigo; // 13 digits; empty when refused
    QString erro;   // why it was refused
};
CodigoGerado codigoBarrasGerado(qint64 numero, qint64 grupo);

// Why a typed bar code cannot be kept ("" when it can): only digits, and a
// 13-digit code must carry its EAN-13 check digit.
QString recusaCodigoBarras(const QString &codigo);

// The product that already holds a bar code, as its main code or as an
// alternative one.
struct DonoCodigo {
    QString descricao;
    qint64 numero = 0;
    qint64 grupo = 0;
};
// Another product than (numero, grupo) holding `codigo` (pass 0, 0 for a
// product not saved yet); nullopt when none. *erro is set when the read failed.
std::optional<DonoCodigo> produtoComCodigo(const QString &conexao, const QString &codigo, qint64 numero,
                                           qint64 grupo, QString *erro = nullptr);
// "Cód.Barra Já Cadastrado Para o Produto." + line break + " " + description
// + "  Código " + number + "-" + group.
QString mensagemCodigoEmUso(const DonoCodigo &d);

// The tax-type list of the form, in its order.
struct ItemTipoAliquota {
    QString texto;   // as listed ("T- 18,00 % - Tributado")
    QString tipo;    // TIPO_ALIQ
    Decimal aliquota; // ALIQUOTA
};
const QList<ItemTipoAliquota> &itensTipoAliquota();
// The item that shows the stored values: "T" with 17 or 18 gives its "T"
// item, "F", "I", "S" and "N" their item; -1 for anything else.
int itemTipoAliquota(const QString &tipo, const Decimal &aliquota);
// The item a CST implies ("00" taxed at 18; "10", "30", "60" substitution;
// "40" exempt; "20", "41", "50", "51", "70", "90" not levied); -1 for a
// CST that implies nothing.
int itemDoCst(const QString &cst);

// Sale price from the cost and the margin in percent:
// cost x margin / 100 + cost, in cents.
Decimal precoPelaMargem(const Decimal &custo, const Decimal &margem);
// Margin in percent of a price over the cost: (price / cost - 1) x 100, in
// hundredths; nullopt for a zero cost (the margin is then left as it is).
std::optional<Decimal> margemPeloPreco(const Decimal &preco, const Decimal &custo);

// Why an NCM code cannot be kept ("" when it can): 8 digits.
QString recusaNcm(const QString &ncm);

// Deletes the product and its alternative codes in one transaction.
tramel::dataset::Resultado exclui(const QString &conexao, qint64 numero, qint64 grupo);

} // namespace tramel::registrations::produto
