#pragma once
// Carriers (TB_TRANSPORTADORA), with the CNPJ checks and the address by
// postal code. Closing is never refused: a pending change is dropped when
// the form is next opened.

#include "registrations/janelas/uCadPessoa.h"

class QToolButton;

class TfrmCadTransportadora : public tramel::registrations::TfrmCadPessoa
{
    Q_OBJECT
public:
    explicit TfrmCadTransportadora(QWidget *parent = nullptr);
    ~TfrmCadTransportadora() override;

    bool SaiDocumento();
    bool SaiCepTransportadora();
    bool SaiEstado();
    void ConsultaCNPJ();

    QFrame *P_DADOS = nullptr;
    tramel::widgets::DBEdit *edtCNPJ = nullptr, *edtIE = nullptr, *edtNOME_TRANSPORTADORA = nullptr,
                            *edtDDD = nullptr;
    QToolButton *btnConsultaCNPJ = nullptr;

protected:
    void ValoresPadrao() override;
    void ExecutaPesquisa() override;
    bool GuardaFechamento() const override { return false; }
};

extern TfrmCadTransportadora *frmCadTransportadora;
