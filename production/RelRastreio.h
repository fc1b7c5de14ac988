#pragma once
// The prints of the yarn trace and of the monthly yields, on the report
// engine (preview, printer and PDF paint the same Document).
//
//   trace    "RASTREIO DO FIO": the client and the document, where the yarn
//            went (indented tree with kilograms, what is still at the mill
//            or dye house, returned, loss and its percentage, the flag),
//            where it came from, the balance of every kilogram and the loss
//            of each stage
//   yields   "RENDIMENTO MALHARIA E TINTURARIA": the filters, the chart as
//            drawn by the window, and the table of the months (a month out
//            of the usual range marked "*")

#include <QImage>
#include <QString>

#include "platform/report/Document.h"
#include "production/Rastreio.h"
#include "production/Rendimento.h"

namespace tramel::production {

tramel::report::Document RelatorioRastreio(const Rastreio &rastreio, const QString &cliente);

// `filtros`: one line naming the group, mill and dye house; `grafico` may be null.
tramel::report::Document RelatorioRendimento(const Rendimentos &rendimentos, const QString &filtros,
                                             const QImage &grafico);

// The lines of the balance, as the window and the print show them.
struct LinhaBalanco {
    QString descricao;
    tramel::Decimal kg;
};
QList<LinhaBalanco> LinhasBalanco(const BalancoRastreio &b);

} // namespace tramel::production
