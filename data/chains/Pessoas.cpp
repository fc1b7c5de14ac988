// Chains of clients, suppliers, carriers and sales representatives.

#include "data/uDM.h"

using namespace tramel::dataset;
using namespace tramel::dataset::fd;

void TDM::declarePessoaChains()
{
}
