#pragma once
// Suppliers (TB_FORNECEDOR): knitting mills, dye houses and yarn sellers by
// category (1, 2, 3), with the CNPJ checks and the address by postal code.

#include "registrations/janelas/uCadPessoa.h"

class QToolButton;
namespace tramel::widgets { class DBLookupComboBox; class DBMemo; }

class TfrmCadfor : public tramel::registrations::TfrmCadPessoa
{
    Q_OBJECT
public:
    explicit TfrmCadfor(QWidget *parent = nullptr);
    ~TfrmCadfor() override;

    // The command text the form puts back on DM->cdsFornecedor when shown.
    static QString SqlFornecedor();

    bool SaiDocumento();
    bool SaiCepFornecedor();
    bool SaiEstado();
    void ConsultaCNPJ();

    tramel::widgets::DBEdit *edtCNPJ = nullptr, *edtNOME = nullptr, *edtDT_CADASTRO = nullptr,
                            *edtINS_EST = nullptr, *edtFANTASIA = nullptr, *edtTP_LOGRADOURO = nullptr,
                            *edtCONTATO = nullptr, *edtDDD = nullptr, *edtTELFONE = nullptr, *edtFAX = nullptr,
                            *edtEMAIL = nullptr, *edtSITE = nullptr,
                            *edtSITUACAO = nullptr, *edtDT_ABERTURA = nullptr, *edtCNAE_PRINCIPAL = nullptr;
    tramel::widgets::DBMemo *memoCNAE_SECUNDARIO = nullptr;
    tramel::widgets::DBLookupComboBox *cbCategoria = nullptr;
    QToolButton *btnConsultaCNPJ = nullptr;

protected:
    void AbreDados() override;
    void ValoresPadrao() override;
    bool ValidaGravacao() override;
    void ExecutaPesquisa() override;
    void AoFechar() override;
    void GerenciaBotoes() override;
};

extern TfrmCadfor *frmCadfor;
