#pragma once
// Services with their price (TB_SERVICO). The value is mandatory; Esc
// cancels the record being typed.

#include "registrations/janelas/pattern/TfrmCadastroBase.h"

class TfrmCadServicos : public tramel::registrations::TfrmCadastroBase
{
    Q_OBJECT
public:
    explicit TfrmCadServicos(QWidget *parent = nullptr);
    ~TfrmCadServicos() override;
    tramel::widgets::DBEdit *DBE_CODIGO = nullptr, *DBE_DESCRICAO = nullptr, *DBE_VALOR = nullptr;

protected:
    bool ValidaGravacao() override;
    void AposGravar(bool novo) override;
    void ExecutaPesquisa() override;
    void keyPressEvent(QKeyEvent *e) override;
};

extern TfrmCadServicos *frmCadServicos;
