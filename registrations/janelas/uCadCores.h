#pragma once
// Colours of the dye houses (TB_CORES): each dye house's own colour code is
// unique for that dye house.

#include "registrations/janelas/pattern/TfrmCadastroBase.h"

class TfrmCadCores : public tramel::registrations::TfrmCadastroBase
{
    Q_OBJECT
public:
    explicit TfrmCadCores(QWidget *parent = nullptr);
    ~TfrmCadCores() override;

    tramel::widgets::DBEdit *DBE_TINTURARIA = nullptr;      // "Cód. Tinturaria"
    tramel::widgets::DBEdit *DBE_NOME_TINTURARIA = nullptr; // "Tinturaria"
    tramel::widgets::DBEdit *DBE_CODIGO = nullptr;          // "Código" (CODIGO)
    tramel::widgets::DBEdit *DBE_DESCRICAO = nullptr;       // "Descrição da Cor"
    QString Campo;                                          // code before "Alterar"

    // Re-reads the shared supplier dataset with the dye houses only.
    static bool AbreTinturarias();

protected:
    void AbreDados() override;
    void AoAlterar() override;
    bool ValidaGravacao() override;
    void AposGravar(bool novo) override;
    void ExecutaPesquisa() override;

private:
    bool checaCodigo();
};

extern TfrmCadCores *frmCadCores;
