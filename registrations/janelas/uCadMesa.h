#pragma once
// Restaurant tables of a store (TB_MESA): tables are only edited here, never
// created or deleted; the store is picked from a search. No close guard: a
// pending edit is dropped on close.

#include "registrations/janelas/pattern/TfrmCadastroBase.h"

namespace tramel::widgets { class DBComboBox; }

class TfrmCadMesa : public tramel::registrations::TfrmCadastroBase
{
    Q_OBJECT
public:
    explicit TfrmCadMesa(QWidget *parent = nullptr);
    ~TfrmCadMesa() override;
    tramel::widgets::DBEdit *DBE_CODIGO = nullptr, *DBE_NOME = nullptr, *DBE_LOJA = nullptr, *DBE_NOME_LOJA = nullptr;
    tramel::widgets::DBComboBox *CB_STATUS = nullptr;

    void Incluir() override;
    void Excluir() override;
    // Entering the store box: the store search.
    void EntraLoja();

protected:
    void AoAlterar() override;
    void ExecutaPesquisa() override;
    void AoFechar() override;
    bool GuardaFechamento() const override { return false; }
    bool eventFilter(QObject *o, QEvent *e) override;
};

extern TfrmCadMesa *frmCadMesa;
