/*
 * Declares the payment-plan registration window on top of the shared registration base class. It
 * exposes four data-bound edit boxes and overrides only the search step, and a global pointer
 * holds the open instance.
 */
#pragma once
// Payment plans (TB_PLANO_PAGAMENTO): instalment count and spacing.

#include "registrations/janelas/pattern/TfrmCadastroBase.h"

class TfrmCadPlanosPagto : public tramel::registrations::TfrmCadastroBase
{
    Q_OBJECT
public:
    explicit TfrmCadPlanosPagto(QWidget *parent = nullptr);
    ~TfrmCadPlanosPagto() override;
    tramel::widgets::DBEdit *DBE_DESCRICAO = nullptr, *DBE_QT_PARCELAS = nullptr, *DBE_QT_DIAS_ENTRE = nullptr,
                            *DBE_QT_DIAS_PRIMEIRA = nullptr;

protected:
    void ExecutaPesquisa() override;
};

extern TfrmCadPlanosPagto *frmCadPlanosPagto;
