#pragma once
// A cash operator's takings of one day between two times of day: the point-
// of-sale payments (TB_PAGAMENTO_PDV) of register 1 and store 1 by plan and
// form, largest first, and the operator's total over every register and
// store. A sale belongs to the window by its sale time (TB_PDV.HR_VENDA):
// from the start minute to the end of the end minute ("00:00" to "23:59" is
// the whole day); a payment whose sale record is missing has no time and
// never matches.
//
// Times are typed "hh:mm"; "24:00", "12:75" and anything that is not a time
// of day are refused.

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

#include "platform/core/Decimal.h"
#include "platform/dataset/FieldDef.h"
#include "platform/dataset/Instrucoes.h"

namespace tramel::payables {

inline const QString kHoraInvalida = QStringLiteral("Hora Inválida !");

// "hh:mm" (blanks or '_' of a mask count as missing digits) as a time of
// day; nullopt when it is not one.
std::optional<QTime> horaDigitada(const QString &texto);

struct PeriodoCaixa {
    QDate dia;
    qint64 usuario = 0;
    QTime inicio, fim; // minutes; fim counts up to its last second
};

// The takings' select (parameters :DT_MOV, :ID_USER, :HR_INI, :HR_FIN) and
// its fields; bind the values of parametrosMovimento in that order.
QString sqlMovimentoCaixa();
tramel::dataset::FieldDefs camposMovimentoCaixa();
// Start and end bounds of the select for a period (end = its last instant).
QTime limiteInicial(const PeriodoCaixa &p);
QTime limiteFinal(const PeriodoCaixa &p);

// The operator's total of the period over every register and store.
tramel::Decimal totalOperador(const QString &conexao, const PeriodoCaixa &p, QString *erro = nullptr);

} // namespace tramel::payables
