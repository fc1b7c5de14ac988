#pragma once
// The monthly yield of a knitting mill and of a dye house for a client
// group, over the last months (24 by default), and the months whose yield
// is out of the usual range.
//
//   knitting  cloth knitted / yarn consumed, over the mill's notes issued
//             in the month: the knitting items' kilograms over those plus
//             the mill's thread-break items (a knitting item consumes
//             exactly the kilograms it invoices, so the difference is what
//             the break notes say was lost)
//   dyeing    cloth returned / programmed cloth received, over the dye
//             house's invoices issued in the month that have return notes:
//             the return notes' kilograms over the invoice items' kilograms
//             (an invoice still without a return note is not a loss yet)
//
// A month without such notes has no figure. The usual range of a series is
// that of its own months with a figure: between the first quartile less one
// and a half times the spread between the quartiles and the third quartile
// plus as much (with at least four months; fewer give no range). A month
// outside it is marked, and so is a month that returned more than it
// received (a yield above 100 %), which is shown as it is, never clipped.
//
// Kilograms are exact decimals (four places), yields percentages with two.

#include <QDate>
#include <QList>
#include <QString>

#include "platform/core/Decimal.h"

namespace tramel::production {

struct FiltroRendimento {
    qint64 grupo = 0;       // client group; 0: every client
    qint64 malharia = 0;    // 0: no knitting figures
    qint64 tinturaria = 0;  // 0: no dyeing figures
    QDate ate;              // any day of the last month shown
    int meses = 24;
};

struct MesRendimento {
    QDate mes;                           // its first day
    tramel::Decimal fio{0, 4};           // yarn consumed (knitted + broken)
    tramel::Decimal malha{0, 4};         // cloth knitted
    bool temMalharia = false;
    tramel::Decimal rendMalharia{0, 2};  // malha / fio x 100
    bool foraMalharia = false;
    tramel::Decimal recebido{0, 4};      // programmed cloth received (invoices with returns)
    tramel::Decimal retornado{0, 4};     // cloth returned
    bool temTinturaria = false;
    tramel::Decimal rendTinturaria{0, 2}; // retornado / recebido x 100
    bool foraTinturaria = false;
};

struct FaixaUsual {
    bool valida = false;
    tramel::Decimal minimo{0, 2};
    tramel::Decimal maximo{0, 2};
};

struct Rendimentos {
    bool ok = false;
    QString erro;
    QList<MesRendimento> meses;          // oldest first, one per month
    FaixaUsual faixaMalharia, faixaTinturaria;
};

Rendimentos CalculaRendimentos(const QString &conexao, const FiltroRendimento &filtro);

// The usual range of the values (see above).
FaixaUsual FaixaUsualDe(QList<tramel::Decimal> valores);
// Whether a yield is marked: outside the range, or above 100 %.
bool ForaDoUsual(const FaixaUsual &faixa, const tramel::Decimal &rendimento);

// "03/2026"
QString TextoMes(const QDate &mes);

} // namespace tramel::production
