/*
 * Declares the window as the registration base plus one description box, a search override and the
 * global instance pointer.
 */
#pragma once
// Payment forms (TB_FORMA_PAGAMENTO).

#include "registrations/janelas/pattern/TfrmCadastroBase.h"

class TfrmCadFormaPagto : public tramel::registrations::TfrmCadastroBase
{
    Q_OBJECT
public:
    explicit TfrmCadFormaPagto(QWidget *parent = nullptr);
    ~TfrmCadFormaPagto() override;
    tramel::widgets::DBEdit *DBE_DESCRICAO = nullptr;

protected:
    void ExecutaPesquisa() override;
};

extern TfrmCadFormaPagto *frmCadFormaPagto;
