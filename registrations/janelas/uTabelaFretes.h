#pragma once
// Freight table (TB_FRETE): the value agreed with a carrier for a company
// group. Group and carrier are code-and-name lookups.

#include "registrations/janelas/pattern/TfrmCadastroBase.h"

class TfrmTabelaFretes : public tramel::registrations::TfrmCadastroBase
{
    Q_OBJECT
public:
    explicit TfrmTabelaFretes(QWidget *parent = nullptr);
    ~TfrmTabelaFretes() override;

    tramel::widgets::DBEdit *DBE_GRUPO = nullptr, *DBE_NOME_GRUPO = nullptr, *DBE_TRANSPORTADORA = nullptr,
                            *DBE_NOME_TRANSPORTADORA = nullptr, *DBE_VL_FRENTE = nullptr;

protected:
    void ExecutaPesquisa() override;
};

extern TfrmTabelaFretes *frmTabelaFretes;
