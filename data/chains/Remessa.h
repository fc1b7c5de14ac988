#pragma once
// The chains of the knitting-mill and thread-break notes, declared on DM
// under the stems "RemessaProducao", "ItemRemessa" (detail on ID_REMESSA),
// "Quebra" and "ItemQuebra" (DM->chain(stem), DM->findDataSet("cds...")),
// and the dye house written on every thread-break note.

#include <QtGlobal>

class TDM;

void declaraCadeiasRemessa(TDM *dm);

// [PRODUCAO] TINTURARIA_QUEBRA of PAF_ECF.INI (default 7).
qint64 TinturariaQuebra();
void setTinturariaQuebra(qint64 idFornecedor);
