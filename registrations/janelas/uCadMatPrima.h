/*
 * Declares the raw-material form on the pattern base: three bound boxes, overrides of the save
 * validation and the search, and a global pointer to the form.
 */
#pragma once
// Raw materials (yarns, TB_MATERIA_PRIMA) with their elastane flag.

#include "registrations/janelas/pattern/TfrmCadastroBase.h"

class TfrmCadMatPrima : public tramel::registrations::TfrmCadastroBase
{
    Q_OBJECT
public:
    explicit TfrmCadMatPrima(QWidget *parent = nullptr);
    ~TfrmCadMatPrima() override;

    tramel::widgets::DBEdit *DBE_CODIGO = nullptr;
    tramel::widgets::DBEdit *DBE_NOME = nullptr;
    tramel::widgets::DBEdit *DBE_ELASTANO = nullptr;

protected:
    bool ValidaGravacao() override;
    void ExecutaPesquisa() override;
};

extern TfrmCadMatPrima *frmCadMatPrima;
