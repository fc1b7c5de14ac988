#pragma once
// Operator registration "Cadastro de Usuários" (TB_USUARIO through
// DM->cdsUsuario), on the registration-form pattern.
//
// Passwords are stored as salted slow hashes (tramel::senha::gera), so the
// "Senha" box never shows what is stored: a new operator and every change
// of an operator need the password typed in "Senha" and "Confirmar Senha".

#include "registrations/janelas/pattern/TfrmCadastroBase.h"

class QLineEdit;
namespace tramel::widgets { class DBRadioGroup; }

class TfrmLogin : public tramel::registrations::TfrmCadastroBase
{
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *parent = nullptr);
    ~TfrmLogin() override;

    tramel::widgets::DBEdit *DBE_CODIGO = nullptr;
    tramel::widgets::DBEdit *DBE_USUARIO = nullptr;
    tramel::widgets::DBEdit *DBE_SENHA = nullptr;      // not bound: the hash is never shown
    tramel::widgets::DBEdit *ME_SENHA = nullptr;       // "Confirmar Senha"
    tramel::widgets::DBEdit *DBE_LOJA = nullptr;       // "Cód.Loja"
    tramel::widgets::DBEdit *DBE_NOME_LOJA = nullptr;  // "Loja Associado"
    tramel::widgets::DBRadioGroup *RG_NIVEL = nullptr; // "Nível de Acesso"

protected:
    void ValoresPadrao() override;
    void AoAlterar() override;
    bool ValidaGravacao() override;
    void AposGravar(bool novo) override;
    void ExecutaPesquisa() override;
    void AoFechar() override;

private:
    void limpaSenhas();
};

extern TfrmLogin *frmLogin;

// The window registry's factory for "TfrmLogin".
QDialog *criaFrmLogin(QWidget *parent);
