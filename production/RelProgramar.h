#pragma once
// The programming follow-up report: knitted cloth invoiced by the mills, per
// shipment note and raw material, with the weight already programmed for
// dyeing and the weight still to programme, per dye house.
//
// Filters (group code, dye house) choose the listing's condition and the layout:
//   both             QR_GERAL       one block, the three totals of the search
//   none             QR_AGRUPADO    by dye house, every programming in the summary
//   dye house only   QR_TINTURARIA  by dye house, that dye house in the summary
//   group only       QR_GRUPO       by dye house within the group, the group in the summary
// A knitting-invoice item joins each dye house that programmed its shipment
// note once, however many programmings that dye house has of it, and the
// totals count every item once.

#include <QString>
#include <QVariantList>

#include <functional>

#include "platform/core/Decimal.h"
#include "platform/report/Report.h"

namespace tramel::production {

struct FiltroProgramar {
    qint64 grupo = 0;       // 0: none
    qint64 tinturaria = 0;  // 0: none
    QString nomeTinturaria; // the drop-down's text
};

enum class LayoutProgramar { Geral, Agrupado, Tinturaria, Grupo };
LayoutProgramar layoutProgramar(const FiltroProgramar &f);

// The listing statement for the filters ('?' values appended).
QString sqlProgramar(const FiltroProgramar &f, QVariantList *valores);

struct TotaisProgramar {
    Decimal quantNf{0, 3};     // invoiced by the mills
    Decimal programado{0, 3};  // programmed for dyeing
    Decimal semProgramar() const { return quantNf - programado; }
};
// The totals of the search (the both-filters footer); false and *erro when
// the database refused.
bool totaisProgramar(const QString &conexao, const FiltroProgramar &f, TotaisProgramar *t, QString *erro = nullptr);

// Weight of the programmings (any status) of a group and / or a dye house
// (0: not restricted), whether or not their knitting invoice is listed.
struct CondicaoPeso {
    qint64 grupo = 0;
    qint64 tinturaria = 0;
};
Decimal pesoProgramado(const QString &conexao, const CondicaoPeso &c);

class RelProgramar {
public:
    using Pesos = std::function<Decimal(const CondicaoPeso &)>;
    // `rows` the listing; `totais` those of the search (both-filters layout).
    RelProgramar(tramel::report::ReportData *rows, const FiltroProgramar &filtro, const TotaisProgramar &totais,
                 Pesos pesos);
    RelProgramar(const RelProgramar &) = delete;
    RelProgramar &operator=(const RelProgramar &) = delete;

    LayoutProgramar layout;
    tramel::report::Report report;
    tramel::report::RunResult run() const { return report.run(); }
};

} // namespace tramel::production
