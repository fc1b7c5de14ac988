/*
 * Registration form for freight values, one row per company group and carrier, built on the shared
 * registration base from configFretes. Two code lookups fill the group and carrier names from
 * DM->cdsGrupoEmpresa and DM->cdsTransportadora. Each lookup opens its reference dataset on
 * demand, offers a search window and moves focus to the next field. Leaving the value field moves
 * focus to Gravar. ExecutaPesquisa opens the generic search over TB_FRETE together with the group
 * and carrier names.
 */
#include "registrations/janelas/uTabelaFretes.h"

#include <QPushButton>

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/ui/FormRegistry.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DBEdit.h"

TfrmTabelaFretes *frmTabelaFretes = nullptr;

using namespace tramel::registrations;
using tramel::dataset::ClientDataSet;

// Reads DM directly, so the data module must exist before the form is built. The record key is
// ID_FRETE in TB_FRETE.
static ConfigCadastro configFretes()
{
    ConfigCadastro c;
    c.caption = QStringLiteral("Cadastro de Grupo de Empresas");
    c.titulo = QStringLiteral("TABELA DE FRETES");
    c.cds = DM->cdsTabelaFretes;
    c.ds = DM->dsTabelaFretes;
    c.campoChave = QStringLiteral("ID_FRETE");
    c.tabelaChave = QStringLiteral("TB_FRETE");
    c.perguntaExcluir = QStringLiteral("Deseja Excluir Este Grupo ?");
    c.recusaExcluir = QStringLiteral("Grupo Não Excluído");
    return c;
}

TfrmTabelaFretes::TfrmTabelaFretes(QWidget *parent) : TfrmCadastroBase(configFretes(), parent)
{
    setObjectName(QStringLiteral("frmTabelaFretes"));
    // The global always follows the newest instance, and the destructor clears it only while it
    // still points here.
    frmTabelaFretes = this;
    DBE_GRUPO = campo(QStringLiteral("Cód. Grupo"), QStringLiteral("ID_GRUPO"), QStringLiteral("DBE_GRUPO"));
    DBE_NOME_GRUPO =
        campo(QStringLiteral("Descrição do Grupo"), QStringLiteral("NOME_DO_GRUPO"), QStringLiteral("DBE_NOME_GRUPO"), true);
    DBE_TRANSPORTADORA =
        campo(QStringLiteral("Cód. Transp"), QStringLiteral("ID_TRANSPORTADORA"), QStringLiteral("DBE_TRANSPORTADORA"));
    DBE_NOME_TRANSPORTADORA = campo(QStringLiteral("Transportadora"), QStringLiteral("NOME_TRANSPORTADORA"),
                                    QStringLiteral("DBE_NOME_TRANSPORTADORA"), true);
    DBE_VL_FRENTE = campo(QStringLiteral("Vl. Frete"), QStringLiteral("VL_FRENTE"), QStringLiteral("DBE_VL_FRENTE"));
    // Grid columns in display order, named by field.
    setColunas({{QStringLiteral("ID_FRETE")}, {QStringLiteral("ID_GRUPO")}, {QStringLiteral("NOME_DO_GRUPO")},
                {QStringLiteral("ID_TRANSPORTADORA")}, {QStringLiteral("NOME_TRANSPORTADORA")}, {QStringLiteral("VL_FRENTE")}});

    Lookup g;
    g.codigo = DBE_GRUPO;
    g.referencia = [] { return DM->cdsGrupoEmpresa; };
    // Reports whether the group dataset can be used, opening it only when it is not already
    // active.
    g.abre = [] { return DM->cdsGrupoEmpresa->active() || DM->cdsGrupoEmpresa->open(); };
    g.chaveReferencia = QStringLiteral("ID_GRUPO_EMPRESA");
    // Each pair is a field of the group dataset followed by the freight field it fills, so
    // ID_GRUPO_EMPRESA, the reference key, lands in ID_GRUPO.
    g.copias = {{QStringLiteral("ID_GRUPO_EMPRESA"), QStringLiteral("ID_GRUPO")},
                {QStringLiteral("NOME_DO_GRUPO"), QStringLiteral("NOME_DO_GRUPO")}};
    g.naoEncontrado = QStringLiteral("Grupo Não Encontrado");
    g.pesquisa = [] {
        // Search window over the group dataset, listing name and code under the title Grupo
        // Empresa.
        return Pesquisa(DM->cdsGrupoEmpresa, {QStringLiteral("NOME_DO_GRUPO"), QStringLiteral("ID_GRUPO_EMPRESA")},
                        {QStringLiteral("Nome do Grupo"), QStringLiteral("Código")}, {0, 0}, {}, {}, {}, {},
                        QStringLiteral("Grupo Empresa"), {});
    };
    // After a group is resolved, focus moves on to the carrier code.
    g.proximo = DBE_TRANSPORTADORA;
    g.vazioNaoEncontrado = true;
    ligaLookup(g);

    // The carriers are whatever rows DM->cdsTransportadora holds.
    Lookup t;
    t.codigo = DBE_TRANSPORTADORA;
    t.referencia = [] { return DM->cdsTransportadora; };
    t.abre = [] {
        auto *c = DM->cdsTransportadora;
        // Unlike the group lookup, this one also checks for a null carrier dataset and reports it
        // as not usable instead of dereferencing it.
        return c && (c->active() || c->open());
    };
    t.chaveReferencia = QStringLiteral("ID_TRANSPORTADORA");
    // Code and name are copied into fields of the same names in the freight record.
    t.copias = {{QStringLiteral("ID_TRANSPORTADORA"), QStringLiteral("ID_TRANSPORTADORA")},
                {QStringLiteral("NOME_TRANSPORTADORA"), QStringLiteral("NOME_TRANSPORTADORA")}};
    t.naoEncontrado = QStringLiteral("Transportadora Não Encontrada");
    t.pesquisa = [] {
        return Pesquisa(DM->cdsTransportadora, {QStringLiteral("NOME_TRANSPORTADORA"), QStringLiteral("ID_TRANSPORTADORA")},
                        {QStringLiteral("Nome da Transportadora"), QStringLiteral("Código")}, {0, 0}, {}, {}, {}, {},
                        QStringLiteral("Transportadora"), {});
    };
    t.proximo = DBE_VL_FRENTE;
    t.vazioNaoEncontrado = true;
    ligaLookup(t);
    // Leaving the freight value sends focus straight to Gravar, which closes the group, carrier
    // and value entry sequence.
    aoSair(DBE_VL_FRENTE, [this] {
        foca(BB_GRAVAR);
        return true;
    });
}

TfrmTabelaFretes::~TfrmTabelaFretes()
{
    if (frmTabelaFretes == this)
        frmTabelaFretes = nullptr;
}

void TfrmTabelaFretes::ExecutaPesquisa()
{
    // Local modal search window; execModal blocks until it closes, and f is destroyed when this
    // method returns.
    TfrmPesquisaPadrao f(this);
    f.setWindowTitle(QStringLiteral("Pesquisa : Consulta de Tabela Frete"));
    f.TB_PESQUISA = QStringLiteral("Frete");
    f.CDS = DM->cdsTabelaFretes;
    f.Tabela = QStringLiteral("TB_FRETE F ");
    // The search fields are the group name and carrier name under the aliases GE and T, next to
    // the freight table aliased as F in Tabela.
    f.CampoBusca = QStringLiteral("GE.NOME_DO_GRUPO");
    f.CampoBusca2 = QStringLiteral("T.NOME_TRANSPORTADORA");
    f.CampoChave = QStringLiteral("F.VL_FRENTE");
    f.LegendaGrouBox = QStringLiteral("Consulta de Tabela Frete");
    // Column list for the search, mixing freight columns from F with the joined group and carrier
    // names.
    f.Sql = QStringLiteral(" SELECT F.ID_FRETE, F.ID_GRUPO, F.ID_TRANSPORTADORA, F.VL_FRENTE, GE.NOME_DO_GRUPO, "
                           "T.NOME_TRANSPORTADORA ");
    // Three visible columns, each with width 200: group name, carrier and value.
    f.setColuna(0, QStringLiteral("Nome Grupo"), QStringLiteral("NOME_DO_GRUPO"), 200);
    f.setColuna(1, QStringLiteral("Transportadora"), QStringLiteral("NOME_TRANSPORTADORA"), 200);
    f.setColuna(2, QStringLiteral("Valor R$"), QStringLiteral("VL_FRENTE"), 200);
    tramel::ui::execModal(&f);
}
