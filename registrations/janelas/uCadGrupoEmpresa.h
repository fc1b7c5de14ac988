/*
 * Declares a registration form built on the shared pattern base. It overrides the default values
 * and the search, exposes its six bound edit boxes as public members, and declares a global
 * pointer to the form.
 */
#pragma once
// Groups of client companies (TB_GRUPO_EMPRESA): prices and freight are
// held per group.

#include "registrations/janelas/pattern/TfrmCadastroBase.h"

class TfrmCadGrupoEmpresa : public tramel::registrations::TfrmCadastroBase
{
    Q_OBJECT
public:
    explicit TfrmCadGrupoEmpresa(QWidget *parent = nullptr);
    ~TfrmCadGrupoEmpresa() override;

    tramel::widgets::DBEdit *DBE_CODIGO = nullptr, *DBE_NOME = nullptr, *DBE_DT_CADASTRO = nullptr,
                            *DBE_RESPONSAVEL = nullptr, *DBE_FONE = nullptr, *DBE_EMAIL = nullptr;

protected:
    void ValoresPadrao() override;
    void ExecutaPesquisa() override;
};

extern TfrmCadGrupoEmpresa *frmCadGrupoEmpresa;
