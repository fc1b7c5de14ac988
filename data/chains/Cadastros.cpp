// Chains of articles, raw materials, colours, finishes, freight, payment forms and plans, services, tables and product groups.

#include "data/uDM.h"

using namespace tramel::dataset;
using namespace tramel::dataset::fd;

void TDM::declareCadastroChains()
{
}
