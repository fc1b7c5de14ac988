// Chains of the knitting-mill and dye-house price tables.

#include "data/uDM.h"

using namespace tramel::dataset;
using namespace tramel::dataset::fd;

void TDM::declarePrecoChains()
{
}
