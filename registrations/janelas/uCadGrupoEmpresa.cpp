/*
 * Edits company groups on DM->cdsGrupoEmpresa through the registration base. The fields are name,
 * registration date, person in charge, phone and e-mail, with the name box first. ValoresPadrao
 * stamps the current date and time on new rows. ExecutaPesquisa opens the standard search form
 * over TB_GRUPO_EMPRESA with three columns.
 */
#include "registrations/janelas/uCadGrupoEmpresa.h"

#include <QDateTime>

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/FormRegistry.h"
#include "platform/widgets/DBEdit.h"

// Set by the constructor and cleared by the destructor only while it still points at this
// instance.
TfrmCadGrupoEmpresa *frmCadGrupoEmpresa = nullptr;

using namespace tramel::registrations;

static ConfigCadastro configGrupoEmpresa()
{
    ConfigCadastro c;
    c.caption = QStringLiteral("Cadastro de Grupo de Empresas");
    c.titulo = QStringLiteral("CADASTRO DE GRUPO EMPRESAS");
    c.cds = DM->cdsGrupoEmpresa;
    c.ds = DM->dsGrupoEmpresa;
    c.campoChave = QStringLiteral("ID_GRUPO_EMPRESA");
    c.tabelaChave = QStringLiteral("TB_GRUPO_EMPRESA");
    c.perguntaExcluir = QStringLiteral("Deseja Excluir Este Grupo ?");
    c.recusaExcluir = QStringLiteral("Grupo Não Excluído");
    return c;
}

TfrmCadGrupoEmpresa::TfrmCadGrupoEmpresa(QWidget *parent) : TfrmCadastroBase(configGrupoEmpresa(), parent)
{
    setObjectName(QStringLiteral("frmCadGrupoEmpresa"));
    frmCadGrupoEmpresa = this;
    DBE_CODIGO = campo(QStringLiteral("Cód. Grupo"), QStringLiteral("ID_GRUPO_EMPRESA"), QStringLiteral("DBE_CODIGO"), true);
    DBE_NOME = campo(QStringLiteral("Descrição do Grupo"), QStringLiteral("NOME_DO_GRUPO"), QStringLiteral("DBE_NOME"));
    DBE_DT_CADASTRO = campo(QStringLiteral("Data Cadastro"), QStringLiteral("DT_CADASTRO"), QStringLiteral("DBE_DT_CADASTRO"));
    DBE_RESPONSAVEL = campo(QStringLiteral("Responsavél"), QStringLiteral("RESPONSAVEL"), QStringLiteral("DBE_RESPONSAVEL"));
    DBE_FONE = campo(QStringLiteral("Telefone"), QStringLiteral("FONE"), QStringLiteral("DBE_FONE"));
    DBE_EMAIL = campo(QStringLiteral("e-mail"), QStringLiteral("EMAIL"), QStringLiteral("DBE_EMAIL"));
    // Normal case keeps the e-mail as typed.
    DBE_EMAIL->setCharCase(tramel::widgets::CharCase::Normal);
    // The registration date comes filled in: Tab goes from the name straight
    // to the person in charge, and a click still reaches the date to change it.
    DBE_DT_CADASTRO->setFocusPolicy(Qt::ClickFocus);
    // The name box, not the read-only ID, is where a new record starts.
    setPrimeiroCampo(DBE_NOME);
    setColunas({{QStringLiteral("ID_GRUPO_EMPRESA")}, {QStringLiteral("DT_CADASTRO")}, {QStringLiteral("NOME_DO_GRUPO")},
                {QStringLiteral("RESPONSAVEL")}, {QStringLiteral("EMAIL")}, {QStringLiteral("FONE")}});
}

TfrmCadGrupoEmpresa::~TfrmCadGrupoEmpresa()
{
    if (frmCadGrupoEmpresa == this)
        frmCadGrupoEmpresa = nullptr;
}

void TfrmCadGrupoEmpresa::ValoresPadrao()
{
    // Unlike the other forms, this stamps the full date and time, not only the date.
    cds()->fieldByName(QStringLiteral("DT_CADASTRO")).setValue(QDateTime::currentDateTime());
}

void TfrmCadGrupoEmpresa::ExecutaPesquisa()
{
    TfrmPesquisaPadrao f(this);
    f.TB_PESQUISA = QStringLiteral("Grupo Empresa");
    f.CDS = DM->cdsGrupoEmpresa;
    // The alias GP must match the prefixes of the search fields below and the GP.* of Sql.
    f.Tabela = QStringLiteral("TB_GRUPO_EMPRESA GP ");
    f.CampoBusca = QStringLiteral("GP.NOME_DO_GRUPO");
    f.CampoBusca2 = QStringLiteral("GP.RESPONSAVEL");
    // The search looks in the group name and the person in charge, and uses GP.EMAIL as the key
    // field.
    f.CampoChave = QStringLiteral("GP.EMAIL");
    f.LegendaGrouBox = QStringLiteral("Consulta de Grupo Empresa");
    // GP.* brings every column of the group table, so the three grid columns below can name any of
    // them.
    f.Sql = QStringLiteral(" SELECT GP.* ");
    f.setColuna(0, QStringLiteral("Nome Grupo"), QStringLiteral("NOME_DO_GRUPO"), 200);
    f.setColuna(1, QStringLiteral("Resposavél"), QStringLiteral("RESPONSAVEL"), 200);
    f.setColuna(2, QStringLiteral("e-mail"), QStringLiteral("EMAIL"), 200);
    tramel::ui::execModal(&f);
}
