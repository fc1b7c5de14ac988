/*
 * Declares the payment form and payment plan registration windows, both on the shared registration
 * base with a description field. The plan window adds installment count and spacing fields. Each
 * overrides ExecutaPesquisa and has a global instance pointer.
 */
#pragma once
// Payment forms (TB_FORMA_PAGAMENTO) and payment plans (TB_PLANO_PAGAMENTO).

#include "registrations/pattern/TfrmCadastroBase.h"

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

// Set by each constructor and cleared by the destructor only while still pointing at that
// instance.
extern TfrmCadFormaPagto *frmCadFormaPagto;
extern TfrmCadPlanosPagto *frmCadPlanosPagto;
