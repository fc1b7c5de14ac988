/*
 * Builds the thread-break window on TfrmRemessaProducao with its flag set to true, and tracks the
 * live instance in frmQuebraFio.
 */
#include "production/janelas/uQuebraFio.h"

namespace tramel::production {

TfrmQuebraFio *frmQuebraFio = nullptr;

TfrmQuebraFio::TfrmQuebraFio(QWidget *parent) : TfrmRemessaProducao(true, parent)
{
    frmQuebraFio = this;
}

TfrmQuebraFio::~TfrmQuebraFio()
{
    if (frmQuebraFio == this)
        frmQuebraFio = nullptr;
}

} // namespace tramel::production
