#pragma once
// Sales representatives (TB_VENDEDOR): CPF checks, the store they belong
// to, the address by postal code, and VENDEDOR.TXT after each save.

#include "registrations/janelas/uCadPessoa.h"

class QPushButton;
class QToolButton;

class TfrmCadVendedor : public tramel::registrations::TfrmCadPessoa
{
    Q_OBJECT
public:
    explicit TfrmCadVendedor(QWidget *parent = nullptr);
    ~TfrmCadVendedor() override;

    bool SaiDocumento();
    bool SaiCepVendedor();
    bool SaiEstado();
    void ConsultaCPF();
    // "Enviar Todos": VENDEDOR.TXT with every representative of the dataset.
    void EnviarTodos();

    tramel::widgets::DBEdit *edtCPF = nullptr, *edtNOME = nullptr, *edtRG = nullptr, *edtATIVO = nullptr,
                            *edtEMAIL = nullptr, *edtID_LOJA = nullptr, *edtNOME_LOJA = nullptr,
                            *edtVL_COMISSAO = nullptr, *edtDT_CADASTRO = nullptr,
                            *edtDT_NASCIMENTO = nullptr;
    QToolButton *btnConsultaCPF = nullptr;
    QPushButton *btnEnviarTodos = nullptr;
    QFrame *pnlIdentificacao = nullptr, *pnlDatas = nullptr;

protected:
    void AbreDados() override;
    void ValoresPadrao() override;
    void AposSalvar(bool novo) override;
    void ExecutaPesquisa() override;

private:
    bool PesquisaLoja();
};

extern TfrmCadVendedor *frmCadVendedor;
