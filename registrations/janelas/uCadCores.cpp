/*
 * Maintains colour records (TB_CORES), each tied to a supplier, through the generic registration
 * base that configCores sets up on DM->cdsCores. The constructor builds the edit boxes. It links
 * the supplier-code box to DM->cdsFornecedor, which AbreTinturarias first narrows to category 2
 * rows, so a chosen supplier copies its ID and NOME into the colour row. Leaving the code box runs
 * checaCodigo, which looks for the same code under the same supplier. Campo, filled by AoAlterar,
 * lets an edit skip that query when the code is unchanged. Leaving the description box saves.
 */
#include "registrations/janelas/uCadCores.h"

#include <QPushButton>

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"

// Set by the constructor and cleared by the destructor only while it still points at that same
// instance.
TfrmCadCores *frmCadCores = nullptr;

using namespace tramel::registrations;
namespace ui = tramel::ui;

namespace {
// The alias TINTURARIAA is the one name shared by the name box, the grid column and the lookup's
// copy target. The LEFT OUTER JOIN keeps colours with no matching supplier, showing a null name.
const QString kSelectCores = QStringLiteral(
    " SELECT C.ID_CORES, C.ID_FORNECEDOR, C.CODIGO, C.DESCRICAO, F.NOME AS TINTURARIAA  FROM TB_CORES C "
    " LEFT OUTER JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = C.ID_FORNECEDOR) ");

ConfigCadastro configCores()
{
    ConfigCadastro c;
    c.caption = QStringLiteral("Cadastro de Cores");
    c.titulo = QStringLiteral("CADASTRO DE CORES");
    c.cds = DM->cdsCores;
    c.ds = DM->dsCores;
    c.campoChave = QStringLiteral("ID_CORES");
    c.campoTitulo = QStringLiteral("CODIGO");
    c.tabelaChave = QStringLiteral("TB_CORES");
    c.perguntaExcluir = QStringLiteral("Deseja Excluir Este Grupo ?");
    c.recusaExcluir = QStringLiteral("Grupo Não Excluído");
    return c;
}
} // namespace

bool TfrmCadCores::AbreTinturarias()
{
    auto *f = DM->cdsFornecedor;
    QString sql = f->commandText();
    // Example: "SELECT ... FROM TB_FORNECEDOR F WHERE F.ID_CATEGORIA = 1" is cut at " WHERE " (any
    // case), so the append below yields one WHERE clause. Without the cut, each call would stack
    // another WHERE. Anything after the WHERE is dropped as well.
    const int w = sql.indexOf(QStringLiteral(" WHERE "), 0, Qt::CaseInsensitive);
    if (w >= 0)
        sql.truncate(w);
    // The dataset is closed before its command text changes, so the open below runs the new query.
    f->close();
    f->setCommandText(sql + QStringLiteral(" WHERE F.ID_CATEGORIA = 2"));
    return f->open();
}

TfrmCadCores::TfrmCadCores(QWidget *parent) : TfrmCadastroBase(configCores(), parent)
{
    setObjectName(QStringLiteral("frmCadCores"));
    frmCadCores = this;
    DBE_TINTURARIA = campo(QStringLiteral("Cód. Tinturaria"), QStringLiteral("ID_FORNECEDOR"), QStringLiteral("DBE_TINTURARIA"));
    DBE_NOME_TINTURARIA =
        campo(QStringLiteral("Tinturaria"), QStringLiteral("TINTURARIAA"), QStringLiteral("DBE_NOME_TINTURARIA"), true);
    DBE_CODIGO = campo(QStringLiteral("Código"), QStringLiteral("CODIGO"), QStringLiteral("DBE_CODIGO"));
    DBE_DESCRICAO = campo(QStringLiteral("Descrição da Cor"), QStringLiteral("DESCRICAO"), QStringLiteral("DBE_DESCRICAO"));
    setColunas({{QStringLiteral("CODIGO")}, {QStringLiteral("DESCRICAO")}, {QStringLiteral("TINTURARIAA")}});

    Lookup t;
    t.codigo = DBE_TINTURARIA;
    // A lambda, so DM->cdsFornecedor is read each time the lookup runs rather than once here.
    t.referencia = [] { return DM->cdsFornecedor; };
    t.abre = &TfrmCadCores::AbreTinturarias;
    t.chaveReferencia = QStringLiteral("ID_FORNECEDOR");
    // Pairs are supplier field then colour field: the supplier's NOME lands in TINTURARIAA, the
    // column the read-only name box shows.
    t.copias = {{QStringLiteral("ID_FORNECEDOR"), QStringLiteral("ID_FORNECEDOR")},
                {QStringLiteral("NOME"), QStringLiteral("TINTURARIAA")}};
    t.naoEncontrado = QStringLiteral("Tituraria Não Encontrada");
    t.pesquisa = [] {
        return Pesquisa(DM->cdsFornecedor, {QStringLiteral("NOME"), QStringLiteral("ID_FORNECEDOR")},
                        {QStringLiteral("Nome do Fornecedor"), QStringLiteral("Código")}, {0, 0}, {}, {}, {}, {},
                        QStringLiteral("Fornecedor"), QStringLiteral("Fornecedor"));
    };
    t.proximo = DBE_CODIGO;
    ligaLookup(t);
    // checaCodigo returns true on every path, so a duplicate is handled by cancelling the record,
    // not by holding the focus.
    aoSair(DBE_CODIGO, [this] { return checaCodigo(); });
    // Leaving the description saves.
    aoSair(DBE_DESCRICAO, [this] {
        Salvar();
        return true;
    });
}

TfrmCadCores::~TfrmCadCores()
{
    if (frmCadCores == this)
        frmCadCores = nullptr;
}

void TfrmCadCores::AbreDados()
{
    reabreCom(kSelectCores);
}

void TfrmCadCores::AoAlterar()
{
    // Keeps the code as it was when editing began; checaCodigo compares against it.
    Campo = cds()->fieldByName(QStringLiteral("CODIGO")).asString();
}

// The colour code must be new for this dye house.
bool TfrmCadCores::checaCodigo()
{
    auto *c = cds();
    const QString codigo = c->fieldByName(QStringLiteral("CODIGO")).asString();
    // Example: editing a colour with Campo "10" and the code still "10" gives false, so no query
    // runs. Changing it to "11" gives true. An empty code never queries.
    const bool verifica = Tipo == QLatin1String("Insert") || (Tipo == QLatin1String("Edit") && codigo != Campo);
    if (verifica && !codigo.isEmpty()) {
        DM->AbreDinamica(QStringLiteral(" SELECT C.CODIGO,  C.DESCRICAO,  C.ID_FORNECEDOR  FROM TB_CORES C "
                                        " WHERE C.CODIGO = :CODIGO AND C.ID_FORNECEDOR = :ID_FORNECEDOR"),
                         {c->fieldByName(QStringLiteral("CODIGO")).value(),
                          c->fieldByName(QStringLiteral("ID_FORNECEDOR")).value()});
        // Any row with this code and supplier counts as taken. The message is shown and Cancelar
        // discards the pending insert or edit.
        if (DM->cdsDinamica->active() && !DM->cdsDinamica->isEmpty()) {
            ui::showMessage(QStringLiteral("Código de Cor Já Cadastrado Para Essa Tinturaria."));
            Cancelar();
            return true;
        }
    }
    // Reached both when no check was needed and when no duplicate was found.
    foca(DBE_DESCRICAO);
    return true;
}

bool TfrmCadCores::ValidaGravacao()
{
    auto *c = cds();
    // The code is only tested for null, while the description must have text left after trimming.
    if (c->fieldByName(QStringLiteral("CODIGO")).isNull()) {
        ui::showMessage(QStringLiteral("Favor Informar Código"));
        foca(DBE_CODIGO);
        return false;
    }
    if (c->fieldByName(QStringLiteral("DESCRICAO")).asString().trimmed().isEmpty()) {
        ui::showMessage(QStringLiteral("Favor Informar Descrição da Cor"));
        foca(DBE_DESCRICAO);
        return false;
    }
    return true;
}

void TfrmCadCores::AposGravar(bool novo)
{
    // Only after a new record, focus goes to the new-record button so the next colour can follow
    // at once.
    if (novo)
        foca(BB_NOVO);
}

void TfrmCadCores::ExecutaPesquisa()
{
    Pesquisa(DM->cdsCores, {QStringLiteral("DESCRICAO")}, {}, {0}, {}, {}, {}, {}, QStringLiteral("Cores"), {});
}
