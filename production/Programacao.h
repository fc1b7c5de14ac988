#pragma once
// Rules of the dye-house programming: lots, the finalized knitting invoices
// that still have rolls to program, the articles of an invoice with their
// roll and kilogram balances, the colour price of an item, and the saves
// that keep the programmed rolls of the invoice exact.
//
// Every save runs in one transaction on the data module's connection and
// re-reads the balances inside it (the knitting invoice's row is locked
// first), so two seats programming the same invoice can never together
// program more rolls than it has. Values are always bound.

#include <QDate>
#include <QList>
#include <QString>

#include "platform/core/Decimal.h"
#include "platform/dataset/Instrucoes.h"
#include "production/PrecoServico.h"

namespace tramel::production {

namespace textosPrg {
inline const QString kNotaFinalizada = QStringLiteral("Nota Já Finalizada.");
inline const QString kSemNota = QStringLiteral("Não Existe Notas Cadastradas para este Lançamento.");
inline const QString kNenhumaNota = QStringLiteral("Nenhum Registro Encontrado, Lançamento Será Cancelado");
inline const QString kClienteLote = QStringLiteral("Cliente Não Pode Ser Diferente Para Este Lote.");
inline const QString kTinturariaLote = QStringLiteral("Tinturaria Não Pode Ser Diferente Para Este Lote.");
inline const QString kInformarTinturaria = QStringLiteral("Favor Informar Tinturaria.");
inline const QString kInformarRemessa = QStringLiteral("Favor Informar Nº NF Remessa.");
inline const QString kInformarCliente = QStringLiteral("Favor Informar Cliente.");
inline const QString kEstampado = QStringLiteral("Favor Informar \"S\" ou \"N\" .");
inline const QString kRemessaIgualNota = QStringLiteral("Nº Nota Fiscal Remessa não pode ser igual ao Nº da Nota Fiscal");
inline const QString kObsLonga = QStringLiteral("Observação com mais de 200 caracteres. Reduza o texto.");
inline const QString kTransportadoraFrete = QStringLiteral("Transportadora Não Cadastrada na Tabela de Frete do Grupo do Cliente.");
inline const QString kNotaMalhariaInvalida = QStringLiteral("Nota Fiscal da Malharia Não Encontrada Para Este Cliente e Tinturaria.");
inline const QString kRolosZerados = QStringLiteral("Quantidade Rolos Não Pode Ser Zerada.");
inline const QString kRolosInteiros = QStringLiteral("Quantidade de Rolos Deve Ser um Número Inteiro Positivo.");
inline const QString kPesoInvalido = QStringLiteral("Peso Deve Ser Maior que Zero.");
inline const QString kSaldoArtigo = QStringLiteral("Quantidade de Rolos Informada maior que o Saldo Atual, Saldo de Rolos ");
inline const QString kSaldoProgramar = QStringLiteral("Quantida de Rolos Maior que o  Saldo a Programar.");
inline const QString kCodigoNaoEncontrado = QStringLiteral("Código Não Encontrado");
inline const QString kCorNaoEncontrada = QStringLiteral("Código Não Encontrado");
inline const QString kSemItens = QStringLiteral("Nenhum Item Lançado Para Este Lançamento. Impossivél Finalizar");
inline const QString kFinalizado = QStringLiteral("Registro Finalizado Com Sucesso");
inline const QString kExcluirComItens = QStringLiteral(
    "Impossivél Excluir Nota. Existe(m) Registro(s) Vinculado(s). Exclua o(s) Registro(s) Antes de Excluir a Nota. ");
inline const QString kItemRecebido = QStringLiteral(
    "Item Já Recebido em Nota Fiscal de Tingimento. Exclua o Recebimento Antes.");
inline const QString kFalhaGravar = QStringLiteral(
    "O Sistema não conseguiu gravar este Registro. Tente novamente ou contate o Suporte.");
} // namespace textosPrg

using tramel::dataset::Resultado;

// A finalized knitting invoice of a client and dye house with rolls left.
struct NotaParaProgramar {
    qint64 idRemessa = 0;
    qint64 idMalharia = 0;
    qint64 nrNotaFiscal = 0;
    qint64 nrNfRemessa = 0;
    QDate dtEmissao;
    tramel::Decimal vlNota;
    int totalRolos = 0;
    int qtProgramado = 0;
    int qtSaldoProgramar = 0;
    QString cliente, malharia, tinturaria;
};
QList<NotaParaProgramar> NotasParaProgramar(qint64 idCliente, qint64 idTinturaria);

// An article of a knitting invoice: what was knitted and what is left to
// program over every programming of that invoice.
struct ArtigoNota {
    qint64 idArtigo = 0;
    QString nomeArtigo, composicao;
    tramel::Decimal largura, gramatura;
    tramel::Decimal peso;       // kilograms invoiced
    tramel::Decimal rolos;      // rolls invoiced
    tramel::Decimal rolosProgramados;
    tramel::Decimal pesoProgramado;
    tramel::Decimal saldoRolos() const { return rolos - rolosProgramados; }
    tramel::Decimal saldoPeso() const { return peso - pesoProgramado; }
};
// `exceptoItem`: an item being altered, whose own rolls are not counted.
QList<ArtigoNota> ArtigosDaNota(qint64 idRemessa, qint64 exceptoItem = 0);

// Kilograms of `rolos` rolls of an article: its kilograms per roll times
// the rolls, to the gram; zero when the article has no rolls.
tramel::Decimal PesoDosRolos(const ArtigoNota &artigo, const tramel::Decimal &rolos);

// The colour price for an item: among the rows with that colour code, the
// one of the same article, else the lowest-keyed one; nullptr when none.
const PrecoCor *CorParaArtigo(const QList<PrecoCor> &precos, qint64 codigo, qint64 idArtigo);

// A new lot (MAX + 1), inserted at once.
Resultado NovoLote();

// The size of TB_PRG_TINTURARIA.OBS.
inline constexpr int kTamanhoObsPrg = 200;

struct CabecalhoPrg {
    qint64 idPrg = 0;          // 0: new programming
    qint64 idTinturaria = 0;
    qint64 idCliente = 0;
    qint64 idLote = 0;
    qint64 idRemessa = 0;      // the knitting invoice chosen
    qint64 nrNota = 0;         // its number
    qint64 nrNotaRemessa = 0;  // its shipment number
    QDate dtEmissao;
    tramel::Decimal vlNota;
    int qtPrgRolos = 0;        // written from the invoice's own rolls
    QString estampado = QStringLiteral("N");
    QString tipoEstampa;
    QString obs;
    qint64 idTransportadora = 0;
};
// Inserts or alters a programming's header after every check; the result's
// id is the programming's key.
Resultado GravaCabecalhoPrg(const CabecalhoPrg &c);
// The same checks without writing (the window asks before saving).
QString ValidaCabecalhoPrg(const CabecalhoPrg &c);

struct ItemPrg {
    qint64 idItemPrg = 0;      // 0: new item
    qint64 idPrg = 0;
    qint64 idArtigo = 0;
    qint64 idCores = 0;
    tramel::Decimal quant;     // rolls
    tramel::Decimal peso;      // kilograms
    tramel::Decimal vlUnit;
    QString codEstampa, codVariante;
};
// Saves an item, re-checking the article's and the invoice's roll balances,
// then keeps the programmed rolls and the programming's value.
Resultado GravaItemPrg(const ItemPrg &item);
Resultado ExcluiItemPrg(qint64 idItemPrg);
Resultado FinalizaPrg(qint64 idPrg);
Resultado ExcluiPrg(qint64 idPrg);

// Kilograms of the whole lot (the print's "PESO NF").
tramel::Decimal PesoDoLote(qint64 idLote);
// Kilograms of the knitting invoice not yet programmed by this programming.
tramel::Decimal PesoRestante(qint64 idPrg);
// A number as a plain text: no grouping, no trailing fraction zeros ("287,5").
QString TextoNumero(const tramel::Decimal &d);

} // namespace tramel::production
