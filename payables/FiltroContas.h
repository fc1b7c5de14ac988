#pragma once
// The payables list's search: which filter combination the operator gave,
// the statement of the list for it and the three sums of open titles.
//
// Recognised combinations (anything else does nothing):
//   no client, no supplier, no period        every title
//   client                                    the client's titles
//   client + supplier                         ... whose supplier or remittance party is it
//   client + supplier + period                ... supplier, due date in the period
//   client + period                           ... due date in the period
// Every value is bound; the supplier-or-remittance test is parenthesised so
// it never lets in another client's titles.

#include <QDate>
#include <QString>
#include <QVariantList>

#include "platform/core/Decimal.h"

namespace tramel::payables {

struct FiltroContas {
    qint64 cliente = 0;       // 0: none
    qint64 fornecedor = 0;    // 0: none
    QDate inicio, fim;        // both null: no period
    bool periodoParcial = false; // only one of the two dates was typed
};

enum class Combinacao { Invalida, Todos, Cliente, ClienteFornecedor, ClienteFornecedorPeriodo, ClientePeriodo };

Combinacao combinacao(const FiltroContas &f);

// The list's select: every column of the table, the display names and
// DIAS_ATRASO, with the inner joins of the instalment lists.
QString sqlBaseContas();
// " WHERE ..." for the combination (empty for Todos), values appended to *valores.
QString condicaoContas(Combinacao c, const FiltroContas &f, QVariantList *valores);
// Base + condition + " ORDER BY CP.DT_VENCIMENTO" ("Todos os Títulos" loads without ordering).
QString sqlListaContas(Combinacao c, const FiltroContas &f, QVariantList *valores, bool ordenado = true);

struct SomasContas {
    Decimal aVencer{0, 2};   // open, due after today
    Decimal vencidos{0, 2};  // open, due before today
    Decimal venceHoje{0, 2}; // open, due today
};

// The three sums of the open titles of the combination, in one pass. Every
// title (Todos) is summed from the open amounts by due date that the
// database keeps (TB_CONTAS_PAGAR_ABERTO), not from the titles themselves.
bool somasContas(const QString &conexao, Combinacao c, const FiltroContas &f, const QDate &hoje, SomasContas *somas,
                 QString *erro = nullptr);

// Folds the open amounts' change rows into one row per due date. Another
// seat folding at the same time makes it fail, harmlessly.
bool dobraContasAbertas(const QString &conexao, QString *erro = nullptr);

} // namespace tramel::payables
