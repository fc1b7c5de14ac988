#pragma once
// Clients (TB_CLIENTE): person type with the CPF/CNPJ mask switched per
// record, the document checks, the address by postal code, the city by
// state, the mandatory company group, and CLIENTE.TXT after each save.

#include "registrations/janelas/uCadPessoa.h"

class QGroupBox;
class QLabel;
class QToolButton;
namespace tramel::widgets { class DBMemo; }

class TfrmCadCliente : public tramel::registrations::TfrmCadPessoa
{
    Q_OBJECT
public:
    explicit TfrmCadCliente(QWidget *parent = nullptr);
    ~TfrmCadCliente() override;

    // Labels of the identification group from the person type.
    void AtualizaRotulos();
    // The document lookup button: CNPJ for "Juridica", CPF otherwise.
    void ConsultaDocumento();
    // "Eviar Todos": CLIENTE.TXT with every client of the dataset.
    void EnviarTodos();

    // Exit checks (the tests call them through SaiCampo()).
    bool SaiTipoPessoa();
    bool SaiDocumento();
    bool SaiCepCliente();
    bool SaiEstado();

    tramel::widgets::DBComboBox *cbTipoPessoa = nullptr;
    tramel::widgets::DBEdit *edtCNPJ_CPF = nullptr, *edtR_SOCIAL = nullptr, *edtINSC_RG = nullptr,
                            *edtATIVO = nullptr, *edtBLOQUEIO = nullptr, *edtFANTASIA = nullptr,
                            *edtDT_NASCIMENTO = nullptr, *edtEMAIL = nullptr, *edtID_GRUPO_EMPRESA = nullptr,
                            *edtNOME_DO_GRUPO = nullptr, *edtPONTO_REF = nullptr,
                            *edtDT_CADASTRO = nullptr, *edtDT_ULT_COMPRA = nullptr, *edtSPC = nullptr;
    tramel::widgets::DBMemo *memoINFORMACOES = nullptr;
    QToolButton *btnConsultaDocumento = nullptr, *btnGrupo = nullptr;
    QPushButton *btnEnviarTodos = nullptr;
    QLabel *lblDocumento = nullptr, *lblNome = nullptr, *lblInscRg = nullptr, *lblFantasia = nullptr;
    QFrame *pnlIdentificacao = nullptr, *pnlInformacoes = nullptr, *pnlDatas = nullptr;

protected:
    void AbreDados() override;
    void ValoresPadrao() override;
    void AoAlterar() override;
    bool ValidaGravacao() override;
    void AposSalvar(bool novo) override;
    void ExecutaPesquisa() override;
    void AoFechar() override;

private:
    bool PesquisaGrupo();
    QString m_sql;
};

extern TfrmCadCliente *frmCadCliente;
