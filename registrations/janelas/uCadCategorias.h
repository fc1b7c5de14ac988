#pragma once
// Supplier categories (TB_CATEGORIA). Keys 1, 2 and 3 carry fixed meanings
// in the production queries (knitting mill, dye house, yarn supplier).

#include "registrations/janelas/pattern/TfrmCadastroBase.h"

class TfrmCadCategorias : public tramel::registrations::TfrmCadastroBase
{
    Q_OBJECT
public:
    explicit TfrmCadCategorias(QWidget *parent = nullptr);
    ~TfrmCadCategorias() override;

    tramel::widgets::DBEdit *DBEdit1 = nullptr;  // key, read-only
    tramel::widgets::DBEdit *DBEdit2 = nullptr;  // name

protected:
    void ExecutaPesquisa() override;
};

extern TfrmCadCategorias *frmCadCategorias;
