#pragma once
// The printed period closing (QR_FECHAMENTO): the yarn notes, the costs with
// their summaries, the billing and the break notes of a computed closing.
// The figures come from the closing itself; `fio` is the yarn line chosen in
// the window (its unit price, yield and heading are printed).

#include <QHash>

#include "payables/Fechamento.h"
#include "platform/report/Report.h"

namespace tramel::payables {

// The texts of the labels of the print (RLL_CUSTO, RLL_SALDO, ...).
QHash<QString, QString> rotulosFechamento(const Fechamento &f, int fio);

// "segunda-feira, 1 de abril de 2024".
QString dataPorExtenso(const QDate &d);

class RelFechamento {
public:
    RelFechamento(const Fechamento &f, int fio);
    RelFechamento(const RelFechamento &) = delete;
    RelFechamento &operator=(const RelFechamento &) = delete;

    tramel::report::MemoryData fios, servicos, faturamento, quebras;
    tramel::report::Report report;
    tramel::report::RunResult run() const { return report.run(); }
};

} // namespace tramel::payables
