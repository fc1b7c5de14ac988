#pragma once
// Settlement of payable titles. Each call is one transaction: the title
// (or every title of a batch) is checked, settled and its remainder
// inserted together, or nothing is written at all.
//
// A title is settled only while it is open and still holds the value the
// operator saw (`vlParcelaVisto`); when another seat settled or changed it
// meanwhile the whole call is rolled back and reports a save failure.
//
// Single title: an amount at or above the title's value settles it in full
// (VL_PAGO keeps the amount as typed, QT_DIAS_ATRAZO the days past due);
// below it the title is settled with the amount and a new open title holds
// the rest (NR_DOC + "S", same due date, an observation naming the settled
// document).
//
// Batch: the titles are walked in the given order with the amount paid; a
// title fully covered is settled with its value; the title the money runs
// out in is settled with what was left for it, a new open title holds its
// uncovered part, and the batch stops there. When the money is used up
// exactly, the titles after it stay open.

#include <QDate>
#include <QList>
#include <QString>

#include "platform/core/Decimal.h"

namespace tramel::payables {

namespace textos {
inline const QString kValorInvalido = QStringLiteral("Favor Informar um Valor Válido.");
inline const QString kJaBaixado = QStringLiteral("Título Já Baixado!");
inline const QString kValorMaior = QStringLiteral("Valor Informado Maior Que o Valor Selecionado");
inline const QString kNadaSelecionado = QStringLiteral("Nenhum Registro Selecionado");
inline const QString kFalhaGravar =
    QStringLiteral("O Sistema não conseguiu gravar este Registro. Tente novamente ou contate o Suporte.");
inline const QString kObsParcial = QStringLiteral(" Título Referente Baixa Parcial Doc ");
} // namespace textos

// The size of TB_CONTAS_PAGAR.OBS: the batch panel's observation box takes
// no more, and a longer text is refused before anything is written.
inline constexpr int kTamanhoObs = 255;

struct TituloBaixa {
    qint64 id = 0;
    Decimal vlParcelaVisto{0, 2}; // the value the operator saw
};

struct ResultadoBaixa {
    bool ok = false;
    QString erro;              // the message to show when !ok
    bool parcial = false;
    Decimal vlPago{0, 2};
    qint64 idRestante = 0;     // the new open title (partial)
    QString nrDocRestante;
    Decimal vlRestante{0, 2};
};

// One title, full or partial, paid `valor` on `dtPagamento`.
ResultadoBaixa baixaTitulo(const QString &conexao, const TituloBaixa &titulo, const Decimal &valor,
                           const QDate &dtPagamento);

struct ItemLote {
    qint64 id = 0;
    QString nrDoc;
    Decimal vlParcela{0, 2};
    Decimal vlPago{0, 2};
    bool parcial = false;
    qint64 idRestante = 0;
    QString nrDocRestante;
    Decimal vlRestante{0, 2};
};

struct ResultadoLote {
    bool ok = false;
    QString erro;
    Decimal total{0, 2};        // the selection's total
    QList<ItemLote> itens;      // the titles settled, in order
};

// Several titles (in list order) paid `valor` today, with `obs` as observation.
ResultadoLote baixaLote(const QString &conexao, const QList<TituloBaixa> &titulos, const Decimal &valor,
                        const QString &obs, const QDate &hoje);

// NR_DOC of the remainder of a partial settlement (kept to 15 characters).
QString nrDocRestante(const QString &nrDoc);

} // namespace tramel::payables
