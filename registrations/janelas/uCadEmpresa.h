#pragma once
// The company's own establishments (stores, TB_LOJAS). Its menu item is
// hidden; the form works when opened by class name.

#include "registrations/janelas/pattern/TfrmCadastroBase.h"

class QPushButton;

class TfrmCadEmpresa : public tramel::registrations::TfrmCadastroBase
{
    Q_OBJECT
public:
    explicit TfrmCadEmpresa(QWidget *parent = nullptr);
    ~TfrmCadEmpresa() override;

    tramel::widgets::DBEdit *DBE_CNPJ = nullptr, *DBE_R_SOCIAL = nullptr, *DBE_DT_CADASTRO = nullptr,
                            *DBE_INS_EST = nullptr, *DBE_FANTASIA = nullptr, *DBE_CEP = nullptr,
                            *DBE_ENDERECO = nullptr, *DBE_COMPLEMENTO = nullptr, *DBE_NUMERO = nullptr,
                            *DBE_BAIRRO = nullptr, *DBE_UF = nullptr, *DBE_MUNICIPIO = nullptr,
                            *DBE_CONTATO = nullptr, *DBE_CPF_CONTATO = nullptr, *DBE_TELEFONE = nullptr,
                            *DBE_FAX = nullptr, *DBE_EMAIL = nullptr, *DBE_SITUACAO = nullptr,
                            *DBE_DT_ABERTURA = nullptr, *DBE_CNAE_PRINCIPAL = nullptr, *DBE_CNAE_SECUNDARIO = nullptr;

    QPushButton *BB_CNPJ = nullptr;   // the CNPJ lookup

    // Completes the address from the postal code (leaving "CEP").
    void BuscaCep();
    // The CNPJ lookup of the document service, for this record.
    void ConsultaCnpj();

protected:
    void AbreDados() override;
    void ValoresPadrao() override;
    void ExecutaPesquisa() override;

private:
    bool checaCnpj();
    bool checaCpfContato();
    // Leaving the state box: a valid state whose municipality is missing or
    // of another state opens the municipality picker.
    bool SaiEstado();
};

extern TfrmCadEmpresa *frmCadEmpresa;
