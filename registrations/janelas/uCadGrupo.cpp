/*
 * Edits product groups on DM->cdsGrupoProduto through the registration base. There is an ID box
 * created with campo's trailing true and a description box, and the grid shows both. ValoresPadrao
 * and AoAlterar write the same EXPORTADO value, so a new row and an edited row both need exporting
 * again. Search runs over the description.
 */
#include "registrations/janelas/uCadGrupo.h"

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DBEdit.h"

// Set by the constructor and cleared by the destructor only while it still points at this
// instance.
TfrmCadGrupo *frmCadGrupo = nullptr;

using namespace tramel::registrations;

static ConfigCadastro configGrupo()
{
    ConfigCadastro c;
    c.caption = QStringLiteral("Cadastro de Grupo de Produto");
    c.titulo = QStringLiteral("CADASTRO DE GRUPO PRODUTO");
    c.cds = DM->cdsGrupoProduto;
    c.ds = DM->dsGrupoProduto;
    c.campoChave = QStringLiteral("ID_GRUPO_PRODUTO");
    c.tabelaChave = QStringLiteral("TB_GRUPO_PRODUTO");
    c.perguntaExcluir = QStringLiteral("Deseja Excluir Este Grupo ?");
    c.recusaExcluir = QStringLiteral("Grupo Não Excluído");
    return c;
}

TfrmCadGrupo::TfrmCadGrupo(QWidget *parent) : TfrmCadastroBase(configGrupo(), parent)
{
    setObjectName(QStringLiteral("frmCadGrupo"));
    frmCadGrupo = this;
    DBE_CODIGO = campo(QStringLiteral("Cód. Grupo"), QStringLiteral("ID_GRUPO_PRODUTO"), QStringLiteral("DBE_CODIGO"), true);
    DBE_DESCRICAO = campo(QStringLiteral("Descrição do Grupo Produto"), QStringLiteral("DESCRICAO"),
                          QStringLiteral("DBE_DESCRICAO"));
    setColunas({{QStringLiteral("ID_GRUPO_PRODUTO")}, {QStringLiteral("DESCRICAO")}});
}

TfrmCadGrupo::~TfrmCadGrupo()
{
    if (frmCadGrupo == this)
        frmCadGrupo = nullptr;
}

void TfrmCadGrupo::ValoresPadrao()
{
    // New rows start with EXPORTADO "N".
    cds()->fieldByName(QStringLiteral("EXPORTADO")).setValue(QStringLiteral("N"));
}

void TfrmCadGrupo::AoAlterar()
{
    // Any edit resets EXPORTADO to "N", even for a group already marked otherwise.
    cds()->fieldByName(QStringLiteral("EXPORTADO")).setValue(QStringLiteral("N"));
}

void TfrmCadGrupo::ExecutaPesquisa()
{
    Pesquisa(DM->cdsGrupoProduto, {QStringLiteral("DESCRICAO")}, {}, {20}, {}, {}, {}, {},
             QStringLiteral("Grupo Produto"), QStringLiteral("Grupo Produto"));
}
