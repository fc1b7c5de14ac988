#pragma once
// The stock query: products whose description begins with a text, with
// their group, stock, cost, what the purchase invoices brought in (all
// stores and states), what went out (entries minus stock) and the stock
// value. The text is bound (STARTING WITH, which the description's index
// serves); entries and outflows are empty for a product never bought.

#include <QString>

#include "platform/dataset/FieldDef.h"

namespace tramel::stock {

// The select of the query's chain, with its one parameter :TEXTO.
QString sqlConsultaEstoque();
// Its fields, labels and formats.
tramel::dataset::FieldDefs camposConsultaEstoque();

} // namespace tramel::stock
