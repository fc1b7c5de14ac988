#pragma once
// Thread-break notes: yarn lost at a knitting mill. Stored as knitting notes
// with NF_QUEBRA 'S' and consuming yarn balance the same way, without
// payables; every break note (open or finalized) is listed, a finalized one
// refuses every change. The dye house written on them is the setting
// TinturariaQuebra() (data/chains/Remessa.h).

#include "production/janelas/uRemessaProducao.h"

namespace tramel::production {

class TfrmQuebraFio : public TfrmRemessaProducao
{
    Q_OBJECT
public:
    explicit TfrmQuebraFio(QWidget *parent = nullptr);
    ~TfrmQuebraFio() override;
};

extern TfrmQuebraFio *frmQuebraFio;

} // namespace tramel::production
