/*
 * Runs the knitting-mill price table: a header that ties one knitting supplier to one company
 * group, with a detail level of priced articles below it, plus its search window and printed
 * report. The constructor builds the header boxes, two lookups that copy supplier and group
 * columns into the header record, and the article level with its buttons and exit hooks over
 * DM->dsItemPreco. Each article change passes through SaiCodigoArtigo or ListaArtigos, then
 * SalvarArtigo; artigoNaTabela keeps an article from appearing twice in one table. AbreDados
 * restores the header's declared select, so a search result does not outlive the window.
 */
#include "production/uPrecoMalharia.h"

#include <QPushButton>

#include "data/uDM.h"
#include "data/uPesquisa.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/FieldLink.h"
#include "production/RelPrecos.h"

// Points at the live window; the destructor clears it only if it still points at this one.
TfrmPrecoMalharia *frmPrecoMalharia = nullptr;

using namespace tramel::production;
using tramel::dataset::ClientDataSet;
namespace ui = tramel::ui;
namespace reg = tramel::registrations;
using namespace tramel::dataset::fd;

namespace {

reg::ConfigCadastro configMalharia()
{
    reg::ConfigCadastro c;
    c.caption = QStringLiteral("Tabela Preço-Malharia");
    c.titulo = QStringLiteral("TABELA PREÇO-MALHARIA");
    c.cds = DM->cdsPrecoMalharia;
    c.ds = DM->dsPrecoMalharia;
    c.campoChave = QStringLiteral("ID_PRECO_MALHARIA");
    c.tabelaChave = QStringLiteral("TB_PRECO_MALHARIA");
    c.perguntaExcluir = QStringLiteral("Deseja Excluir Este Registro ?");
    c.recusaExcluir = QStringLiteral("Registro Não Excluído");
    c.comGrade = false;
    return c;
}

// The header's select as declared, before any search replaced it.
QString &selectCabecalho()
{
    // Shared by every instance of the window and filled once, by the first constructor that sees
    // it empty.
    static QString sql;
    return sql;
}

const QString kSalveTabela = QStringLiteral("Favor Salve A Tabela Para Incluir Artigo.");

} // namespace

TfrmPrecoMalharia::TfrmPrecoMalharia(QWidget *parent) : TfrmTabelaPrecoBase(configMalharia(), parent)
{
    setObjectName(QStringLiteral("frmPrecoMalharia"));
    frmPrecoMalharia = this;
    // Captured only on first construction, so a select already swapped by ExecutaPesquisa is never
    // stored as the declared one.
    if (selectCabecalho().isEmpty())
        selectCabecalho() = DM->cdsPrecoMalharia->commandText();

    edtCodMalharia = campo(QStringLiteral("Código-Malharia"), QStringLiteral("ID_MALHARIA"), QStringLiteral("edtCodMalharia"));
    // The trailing true marks boxes whose columns are filled by the lookups rather than typed.
    edtMalharia = campo(QStringLiteral("Malharia"), QStringLiteral("MALHARIA"), QStringLiteral("edtMalharia"), true);
    edtCnpj = campo(QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), QStringLiteral("edtCnpj"), true);
    edtInsEst = campo(QStringLiteral("Inscrição Estadual"), QStringLiteral("INS_EST"), QStringLiteral("edtInsEst"), true);
    edtCidade = campo(QStringLiteral("Cidade"), QStringLiteral("CIDADE_FORN"), QStringLiteral("edtCidade"), true);
    edtUf = campo(QStringLiteral("UF"), QStringLiteral("UF_FORN"), QStringLiteral("edtUf"), true);
    edtCodGrupo = campo(QStringLiteral("Código-Grupo"), QStringLiteral("ID_GRUPO_EMPRESA"), QStringLiteral("edtCodGrupo"));
    edtGrupo = campo(QStringLiteral("Grupo"), QStringLiteral("NOME_DO_GRUPO"), QStringLiteral("edtGrupo"), true);
    edtResponsavel = campo(QStringLiteral("Responsavél"), QStringLiteral("RESPONSAVEL"), QStringLiteral("edtResponsavel"), true);

    // Local list of knitting suppliers, filled on demand by the supplier lookup's abre.
    cdsMalharias = criaLista(QStringLiteral("Malharias"),
                             {integer("ID_FORNECEDOR").key().label("Código"), string("NOME", 50).label("Nome do Fornecedor"),
                              string("CNPJ", 18).label("CNPJ"), string("INS_EST", 14).label("Inscrição Estadual"),
                              string("CIDADE", 35).label("Cidade"), string("UF", 2).label("UF")});
    // Local list of the articles not yet priced in the current table, refilled by each
    // ListaArtigos call.
    cdsArtigosLivres = criaLista(QStringLiteral("ArtigosLivres"),
                                 {integer("ID_ARTIGO").key().label("Codigo"), string("NOME_ARTIGO", 30).label("Descrição"),
                                  numeric("LARGURA", 18, 3).format(QStringLiteral("###0.00")).label("Largura")});

    Lookup malharia;
    malharia.codigo = edtCodMalharia;
    malharia.referencia = [this] { return cdsMalharias; };
    malharia.abre = [this] {
        return abreLista(cdsMalharias,
                         QStringLiteral("SELECT F.ID_FORNECEDOR, F.NOME, F.CNPJ, F.INS_EST, M.NOME AS CIDADE, M.UF "
                                        "FROM TB_FORNECEDOR F LEFT OUTER JOIN TB_MUNICIPIOS M ON (M.CODIGO_MUNIC = F.CODIGO_MUNIC) "
                                        "WHERE F.ID_CATEGORIA = 1"),
                         {});
    };
    malharia.chaveReferencia = QStringLiteral("ID_FORNECEDOR");
    // Each pair copies a supplier-list column (left) into a header column (right) once a code is
    // matched.
    malharia.copias = {{QStringLiteral("ID_FORNECEDOR"), QStringLiteral("ID_MALHARIA")},
                       {QStringLiteral("NOME"), QStringLiteral("MALHARIA")},
                       {QStringLiteral("CNPJ"), QStringLiteral("CNPJ")},
                       {QStringLiteral("INS_EST"), QStringLiteral("INS_EST")},
                       {QStringLiteral("CIDADE"), QStringLiteral("CIDADE_FORN")},
                       {QStringLiteral("UF"), QStringLiteral("UF_FORN")}};
    malharia.naoEncontrado = textos::kFornecedorNaoEncontrado;
    malharia.pesquisa = [this] {
        return Pesquisa(cdsMalharias, {QStringLiteral("NOME"), QStringLiteral("ID_FORNECEDOR")},
                        {QStringLiteral("Nome do Fornecedor"), QStringLiteral("Código")}, {0, 0}, QString(), QString(),
                        QString(), QString(), QStringLiteral("Fornecedor"), QStringLiteral("Fornecedor"));
    };
    // After a supplier is resolved, focus moves on to the group code; after the group, to the save
    // button.
    malharia.proximo = edtCodGrupo;
    ligaLookup(malharia);

    Lookup grupo;
    grupo.codigo = edtCodGrupo;
    grupo.referencia = [] { return DM->cdsGrupoEmpresa; };
    grupo.abre = [] {
        // Closed before opening, so the group list is reread instead of reusing rows loaded
        // earlier.
        DM->cdsGrupoEmpresa->close();
        return DM->cdsGrupoEmpresa->open();
    };
    grupo.chaveReferencia = QStringLiteral("ID_GRUPO_EMPRESA");
    grupo.copias = {{QStringLiteral("ID_GRUPO_EMPRESA"), QStringLiteral("ID_GRUPO_EMPRESA")},
                    {QStringLiteral("NOME_DO_GRUPO"), QStringLiteral("NOME_DO_GRUPO")},
                    {QStringLiteral("RESPONSAVEL"), QStringLiteral("RESPONSAVEL")}};
    grupo.naoEncontrado = textos::kGrupoNaoEncontrado;
    grupo.pesquisa = [] {
        return Pesquisa(DM->cdsGrupoEmpresa, {QStringLiteral("NOME_DO_GRUPO"), QStringLiteral("ID_GRUPO_EMPRESA")},
                        {QStringLiteral("Nome do Grupo"), QStringLiteral("Código")}, {0, 0}, QString(), QString(),
                        QString(), QString(), QStringLiteral("Grupo Empresa"), QString());
    };
    grupo.proximo = BB_GRAVAR;
    ligaLookup(grupo);

    artigos = criaNivel(QStringLiteral("            ARTIGO"), DM->dsItemPreco,
                        {{QStringLiteral("ID_ARTIGO"), QStringLiteral("Código")},
                         {QStringLiteral("NOME_ARTIGO"), QStringLiteral("Artigo"), 40},
                         {QStringLiteral("VL_ARTIGO"), QStringLiteral("Valor")}},
                        {QStringLiteral("BB_NOVO2"), QStringLiteral("BB_ALTERAR2"), QStringLiteral("BB_CANCELAR2"),
                         QStringLiteral("BB_GRAVAR2"), QStringLiteral("BB_EXCLUIR2")},
                        QStringLiteral("pnlArtigo"), &gridArtigos);
    // Registered with the base so its level handling includes the article level.
    m_niveis << &artigos;
    BB_NOVO2 = artigos.incluir;
    BB_ALTERAR2 = artigos.alterar;
    BB_CANCELAR2 = artigos.cancelar;
    BB_GRAVAR2 = artigos.salvar;
    BB_EXCLUIR2 = artigos.excluir;
    edtCodArtigo = campoDetalhe(artigos, QStringLiteral("Código"), QStringLiteral("ID_ARTIGO"), QStringLiteral("edtCodArtigo"));
    edtNomeArtigo = campoDetalhe(artigos, QStringLiteral("Artigo"), QStringLiteral("NOME_ARTIGO"),
                                 QStringLiteral("edtNomeArtigo"), true);
    edtValor = campoDetalhe(artigos, QStringLiteral("Valor(R$)"), QStringLiteral("VL_ARTIGO"), QStringLiteral("edtValor"));
    edtLargura = campoDetalhe(artigos, QStringLiteral("Largura"), QStringLiteral("LARGURA"), QStringLiteral("edtLargura"), true);

    aoSairDetalhe(edtCodArtigo, [this] { return SaiCodigoArtigo(); });
    // The space bar in the article code opens the free-article list; on a pick the row is copied
    // and the cursor jumps to the price.
    aoEspaco(edtCodArtigo, &artigos, [this] {
        if (ListaArtigos()) {
            copiaArtigo(cdsArtigosLivres);
            focaDetalhe(edtValor);
        }
    });
    // Leaving the price saves the item only while the level is editing; otherwise the exit is
    // allowed as it is.
    aoSairDetalhe(edtValor, [this] { return !artigos.editando() || SalvarArtigo(); });

    connect(BB_NOVO2, &QPushButton::clicked, this, &TfrmPrecoMalharia::IncluirArtigo);
    connect(BB_ALTERAR2, &QPushButton::clicked, this, &TfrmPrecoMalharia::AlterarArtigo);
    connect(BB_CANCELAR2, &QPushButton::clicked, this, &TfrmPrecoMalharia::CancelarArtigo);
    connect(BB_GRAVAR2, &QPushButton::clicked, this, [this] { SalvarArtigo(); });
    connect(BB_EXCLUIR2, &QPushButton::clicked, this, &TfrmPrecoMalharia::ExcluirArtigo);
}

TfrmPrecoMalharia::~TfrmPrecoMalharia()
{
    if (frmPrecoMalharia == this)
        frmPrecoMalharia = nullptr;
}

void TfrmPrecoMalharia::AbreDados()
{
    ClientDataSet *c = DM->cdsPrecoMalharia;
    c->close();
    // Restores the select saved at construction, undoing any replacement a search made.
    c->setCommandText(selectCabecalho());
    // The items are opened only when not yet active, and before the header is reopened.
    if (!DM->cdsItemPreco->active())
        DM->cdsItemPreco->open();
    c->open();
}

void TfrmPrecoMalharia::GerenciaBotoes2()
{
    // Skips until the constructor has assigned the article buttons.
    if (BB_NOVO2)
        GerenciaNivel(artigos);
}

bool TfrmPrecoMalharia::ValidaGravacao()
{
    ClientDataSet *c = DM->cdsPrecoMalharia;
    // An empty name alongside a code means the lookup did not resolve the supplier, so both are
    // required.
    if (c->fieldByName(QStringLiteral("ID_MALHARIA")).isNull()
        || c->fieldByName(QStringLiteral("MALHARIA")).asString().isEmpty()) {
        reg::AvisoAtencao(textos::kFornecedorNaoEncontrado);
        foca(edtCodMalharia);
        return false;
    }
    if (c->fieldByName(QStringLiteral("ID_GRUPO_EMPRESA")).isNull()
        || c->fieldByName(QStringLiteral("NOME_DO_GRUPO")).asString().isEmpty()) {
        reg::AvisoAtencao(textos::kGrupoNaoEncontrado);
        foca(edtCodGrupo);
        return false;
    }
    return true;
}

bool TfrmPrecoMalharia::PodeExcluir()
{
    // Deletion is refused while any article row references this table.
    if (conta(QStringLiteral("SELECT COUNT(*) FROM TB_ITEM_PRECO_MALHARIA WHERE ID_PRECO_MALHARIA = :ID"),
              {chaveTabela()})
        > 0) {
        ui::showMessage(textos::kComArtigos);
        return false;
    }
    return true;
}

void TfrmPrecoMalharia::ExecutaPesquisa()
{
    // The search window stores its result in DM->cdsPrecoMalharia through CDS, replacing its
    // select; AbreDados later puts the declared one back.
    TfrmPesquisaPadrao f(this);
    f.TB_PESQUISA = QStringLiteral("Preço-Malharia");
    f.CDS = DM->cdsPrecoMalharia;
    f.Tabela = QStringLiteral("TB_PRECO_MALHARIA PM");
    f.CampoBusca = QStringLiteral("F.NOME");
    f.CampoBusca2 = QStringLiteral("GE.nome_do_grupo");
    f.CampoChave = QStringLiteral("F.NOME");
    f.LegendaGrouBox = QStringLiteral("Consulta de Preço-Malharia");
    f.Sql = QStringLiteral(" SELECT  PM.ID_PRECO_MALHARIA, PM.ID_CLIENTE, PM.ID_MALHARIA, PM.id_grupo_empresa, C.R_SOCIAL, "
                           " C.CNPJ_CPF, C.INSC_RG, M.NOME AS CIDADE_CLI, M.UF   AS UF_CLI, F.NOME AS MALHARIA, F.CNPJ, "
                           " F.INS_EST, MM.NOME AS CIDADE_FORN, MM.UF AS UF_FORN, GE.nome_do_grupo, GE.responsavel ");
    f.setColuna(0, QStringLiteral("Malharia"), QStringLiteral("MALHARIA"), 400);
    f.setColuna(1, QStringLiteral("Grupo Cliente"), QStringLiteral("NOME_DO_GRUPO"), 200);
    ui::execModal(&f);
}

// ---------------------------------------------------------------- articles

bool TfrmPrecoMalharia::artigoNaTabela(qint64 idArtigo)
{
    ClientDataSet *i = DM->cdsItemPreco;
    // When the item row has no ID_ITEM_PRECO yet (a new row), 0 is bound instead.
    QVariant atual = i->fieldByName(QStringLiteral("ID_ITEM_PRECO")).value();
    // Counts rows of this table with the same article other than the current item, so an edited
    // item does not collide with itself; for example, editing item 7 that holds article 12 counts
    // only other rows holding 12.
    return conta(QStringLiteral("SELECT COUNT(*) FROM TB_ITEM_PRECO_MALHARIA IP WHERE IP.ID_PRECO_MALHARIA = :TABELA "
                                "AND IP.ID_ARTIGO = :ARTIGO AND IP.ID_ITEM_PRECO <> :ITEM"),
                 {chaveTabela(), idArtigo, atual.isValid() ? atual : QVariant(qint64(0))})
        > 0;
}

bool TfrmPrecoMalharia::ListaArtigos()
{
    // The NOT EXISTS leaves only articles this table lacks; its :ID_ARTIGO parameter receives the
    // table key, not an article code.
    if (!abreLista(cdsArtigosLivres,
                   QStringLiteral("SELECT\n A.ID_ARTIGO,\n A.NOME_ARTIGO,\n A.LARGURA\nFROM TB_ARTIGO A\n"
                                  "WHERE NOT EXISTS(SELECT IP.ID_ARTIGO FROM TB_ITEM_PRECO_MALHARIA IP\n"
                                  "                 WHERE IP.ID_ARTIGO = A.ID_ARTIGO AND IP.ID_PRECO_MALHARIA = :ID_ARTIGO)"),
                   {chaveTabela()}))
        return false;
    const bool ok = Pesquisa(cdsArtigosLivres, {QStringLiteral("NOME_ARTIGO"), QStringLiteral("ID_ARTIGO")},
                             {QStringLiteral("Descrição"), QStringLiteral("Codigo")}, {0, 0}, QString(), QString(),
                             QString(), QString(), QStringLiteral("Artigo"), QStringLiteral("Artigo"));
    // True only when the user confirmed a choice and the list had rows, so callers may copy from
    // the list's current record.
    return ok && !cdsArtigosLivres->isEmpty();
}

void TfrmPrecoMalharia::copiaArtigo(ClientDataSet *origem)
{
    ClientDataSet *i = DM->cdsItemPreco;
    for (const char *c : {"ID_ARTIGO", "NOME_ARTIGO", "LARGURA"})
        i->fieldByName(QString::fromLatin1(c)).setValue(origem->fieldByName(QString::fromLatin1(c)).value());
    // Refreshes the code box so it shows the value just written to the record.
    edtCodArtigo->refresh();
}

void TfrmPrecoMalharia::IncluirArtigo()
{
    // A new article needs a saved header that is not being edited and no article already open.
    if (artigos.editando() || editando() || !temTabela()) {
        ui::showMessage(kSalveTabela);
        return;
    }
    if (!IniciaNivel(artigos))
        return;
    focaDetalhe(edtCodArtigo);
    // Entering the code opens the list at once.
    if (ListaArtigos())
        copiaArtigo(cdsArtigosLivres);
}

void TfrmPrecoMalharia::AlterarArtigo()
{
    if (editando() || !AlteraNivel(artigos))
        return;
    // Offers a replacement article first; whether or not one is picked, the price box gets the
    // focus.
    if (ListaArtigos())
        copiaArtigo(cdsArtigosLivres);
    focaDetalhe(edtValor);
}

bool TfrmPrecoMalharia::SaiCodigoArtigo()
{
    if (!artigos.editando())
        return true;
    // Pushes the typed text into the record before it is read back.
    edtCodArtigo->commit();
    ClientDataSet *i = DM->cdsItemPreco;
    const QString texto = edtCodArtigo->text().trimmed();
    // An empty code cancels the whole item and lets focus leave, since there is nothing to look
    // up.
    if (texto.isEmpty()) {
        ui::showMessage(textos::kNenhumCodigo);
        CancelarArtigo();
        return true;
    }
    bool ok = false;
    // Text that is not a whole number leaves ok false and falls through to the not-found path.
    const qint64 codigo = texto.toLongLong(&ok);
    ClientDataSet *a = DM->cdsArtigo;
    // Reopened so the locate runs against current article data.
    a->close();
    a->open();
    // Accepted only when the code parses, exists in the article table and is not already in this
    // price table.
    if (ok && a->locate(QStringLiteral("ID_ARTIGO"), codigo) && !artigoNaTabela(codigo)) {
        copiaArtigo(a);
        focaDetalhe(edtValor);
        return true;
    }
    ui::showMessage(textos::kCodigoNaoEncontrado);
    // After a rejected code the free-article list is offered as the way out; choosing from it
    // accepts the item.
    if (ListaArtigos()) {
        copiaArtigo(cdsArtigosLivres);
        focaDetalhe(edtValor);
        return true;
    }
    // Nothing picked: the article columns are wiped and focus stays on the code, keeping the user
    // in the box.
    for (const char *c : {"ID_ARTIGO", "NOME_ARTIGO", "LARGURA"})
        i->fieldByName(QString::fromLatin1(c)).clear();
    edtCodArtigo->refresh();
    focaDetalhe(edtCodArtigo);
    return false;
}

bool TfrmPrecoMalharia::SalvarArtigo()
{
    ClientDataSet *i = DM->cdsItemPreco;
    if (!artigos.editando())
        return false;
    // Moves the boxes' values into the item record; if that fails, nothing is checked or saved.
    if (!tramel::widgets::FieldLink::updateRecord(i))
        return false;
    const qint64 idArtigo = i->fieldByName(QStringLiteral("ID_ARTIGO")).asInteger();
    // Both the code and the copied name must be present, which means a lookup or list pick filled
    // the row.
    if (i->fieldByName(QStringLiteral("ID_ARTIGO")).isNull() || i->fieldByName(QStringLiteral("NOME_ARTIGO")).asString().isEmpty()) {
        ui::showMessage(textos::kNenhumCodigo);
        focaDetalhe(edtCodArtigo);
        return false;
    }
    // Rechecked at save time because the code may have changed after it was first accepted.
    if (artigoNaTabela(idArtigo)) {
        ui::showMessage(textos::kCodigoNaoEncontrado);
        focaDetalhe(edtCodArtigo);
        return false;
    }
    // Only new rows receive the link to the header key; edited rows already carry it.
    if (i->state() == ClientDataSet::State::Insert) {
        i->fieldByName(QStringLiteral("ID_PRECO_MALHARIA")).setValue(chaveTabela());
        i->fieldByName(QStringLiteral("ID_ARTIGO")).setValue(idArtigo);
    }
    // Writes the row into TB_ITEM_PRECO_MALHARIA, keyed by ID_ITEM_PRECO.
    return GravaNivel(artigos, QStringLiteral("TB_ITEM_PRECO_MALHARIA"),
                      QStringLiteral("ID_ITEM_PRECO"));
}

void TfrmPrecoMalharia::CancelarArtigo()
{
    CancelaNivel(artigos);
}

void TfrmPrecoMalharia::ExcluirArtigo()
{
    ExcluiNivel(artigos);
}

tramel::report::RunResult TfrmPrecoMalharia::Relatorio()
{
    // Prints from the header and item data sets as they stand at this moment.
    RelPrecoMalharia rel(DM->cdsPrecoMalharia, DM->cdsItemPreco);
    // A clock set on the window replaces the report's own.
    if (relogio)
        rel.report.clock = relogio;
    return rel.run();
}
