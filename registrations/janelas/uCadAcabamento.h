/*
 * Declares the finish registration form, its two data-bound edits and its search override, plus
 * the global pointer to the live instance.
 */
#pragma once
// Finishes (TB_ACABAMENTO).

#include "registrations/janelas/pattern/TfrmCadastroBase.h"

class TfrmCadAcabamento : public tramel::registrations::TfrmCadastroBase
{
    Q_OBJECT
public:
    explicit TfrmCadAcabamento(QWidget *parent = nullptr);
    ~TfrmCadAcabamento() override;

    tramel::widgets::DBEdit *DBE_CODIGO = nullptr;
    tramel::widgets::DBEdit *DBE_NOME = nullptr;

protected:
    void ExecutaPesquisa() override;
};

extern TfrmCadAcabamento *frmCadAcabamento;
