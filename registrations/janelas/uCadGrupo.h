#pragma once
// Product groups (TB_GRUPO_PRODUTO). Every insert and edit marks the group
// as not yet exported (EXPORTADO "N").

#include "registrations/janelas/pattern/TfrmCadastroBase.h"

class TfrmCadGrupo : public tramel::registrations::TfrmCadastroBase
{
    Q_OBJECT
public:
    explicit TfrmCadGrupo(QWidget *parent = nullptr);
    ~TfrmCadGrupo() override;
    tramel::widgets::DBEdit *DBE_CODIGO = nullptr, *DBE_DESCRICAO = nullptr;

protected:
    void ValoresPadrao() override;
    void AoAlterar() override;
    void ExecutaPesquisa() override;
};

extern TfrmCadGrupo *frmCadGrupo;
