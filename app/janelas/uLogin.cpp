/*
 * Builds the operator registration window on the shared registration-form base. The constructor
 * adds the bound fields, two unbound password boxes, a level group and a store lookup. The base
 * then calls the overridden hooks when a record is started, edited, saved, searched or closed.
 * Both password boxes are emptied on start, edit and after save, so ValidaGravacao only accepts a
 * password typed for that save; it stores the hash in SENHA and sets CAIXA from NIVEL.
 * criaFrmLogin is the factory the menu registers under "TfrmLogin".
 */
#include "app/janelas/uLogin.h"

#include <QLabel>
#include <QLineEdit>

#include "data/uDM.h"
#include "data/uFuncoes.h"
#include "data/janelas/uPesquisa.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBRadioGroup.h"

// Set by the constructor and cleared by the destructor only while it still points at this
// instance, so destroying an older window does not clear a newer one.
TfrmLogin *frmLogin = nullptr;

using namespace tramel::registrations;
using tramel::widgets::DBEdit;
namespace ui = tramel::ui;

namespace {
// Runs before the base constructor, since its result is the base's argument, so DM must already
// exist. It wires TB_USUARIO through DM->cdsUsuario and its data source, with ID_USUARIO as key.
ConfigCadastro configLogin()
{
    ConfigCadastro c;
    c.caption = QStringLiteral("Cadastro de Usuários");
    c.titulo = QStringLiteral("CADASTRO DE USUÁRIOS");
    c.cds = DM->cdsUsuario;
    c.ds = DM->dsUsuario;
    c.campoChave = QStringLiteral("ID_USUARIO");
    c.tabelaChave = QStringLiteral("TB_USUARIO");
    c.perguntaExcluir = QStringLiteral("Deseja Realmente Excluir Este Registro");
    c.recusaExcluir = QStringLiteral("Registro não Confirmado");
    return c;
}
} // namespace

QDialog *criaFrmLogin(QWidget *parent)
{
    return new TfrmLogin(parent);
}

TfrmLogin::TfrmLogin(QWidget *parent) : TfrmCadastroBase(configLogin(), parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    frmLogin = this;
    DBE_CODIGO = campo(QStringLiteral("Código"), QStringLiteral("ID_USUARIO"), QStringLiteral("DBE_CODIGO"), true);
    DBE_USUARIO = campo(QStringLiteral("Usuário"), QStringLiteral("NOME_USUARIO"), QStringLiteral("DBE_USUARIO"));
    // Both password boxes are made here with the same upper-case entry, masked echo and
    // 30-character limit, so "Senha" and "Confirmar Senha" fold case alike and compare equal when
    // typed alike. They are not bound to a field.
    auto senha = [this](const QString &rotulo, const QString &nome) {
        auto *e = new DBEdit(PCUPOM);
        e->setObjectName(nome);
        e->setCharCase(tramel::widgets::CharCase::Upper);
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(30);
        adicionaLinha(PCUPOM, rotulo, e);
        return e;
    };
    DBE_SENHA = senha(QStringLiteral("Senha"), QStringLiteral("DBE_SENHA"));
    ME_SENHA = senha(QStringLiteral("Confirmar Senha"), QStringLiteral("ME_SENHA"));
    auto *maiusculas = new QLabel(QStringLiteral("As senhas são gravadas em letras MAIÚSCULAS: no login, digite-as "
                                                 "em maiúsculas (Caps Lock)."),
                                  PCUPOM);
    maiusculas->setObjectName(QStringLiteral("lblSenhaMaiuscula"));
    maiusculas->setWordWrap(true);
    adicionaLinha(PCUPOM, QString(), maiusculas);
    DBE_LOJA = campo(QStringLiteral("Cód.Loja"), QStringLiteral("ID_LOJA"), QStringLiteral("DBE_LOJA"));
    DBE_NOME_LOJA = campo(QStringLiteral("Loja Associado"), QStringLiteral("R_SOCIAL"), QStringLiteral("DBE_NOME_LOJA"), true);
    RG_NIVEL = new tramel::widgets::DBRadioGroup(QStringLiteral("Nível de Acesso"), PCUPOM);
    RG_NIVEL->setObjectName(QStringLiteral("RG_NIVEL"));
    // The texts map in order to the stored NIVEL values 0 to 5. ValidaGravacao turns value 4
    // ("Usuário de Caixa") into CAIXA "S".
    RG_NIVEL->setItems({QStringLiteral("Administrador"), QStringLiteral("Avancado"), QStringLiteral("Vendas"),
                        QStringLiteral("Outros"), QStringLiteral("Usuário de Caixa"), QStringLiteral("Depósito(Estoque)")},
                       {0, 1, 2, 3, 4, 5});
    RG_NIVEL->setColumns(2);
    RG_NIVEL->bind(DM->dsUsuario, QStringLiteral("NIVEL"));
    adicionaLinha(PCUPOM, QString(), RG_NIVEL);

    // CAIXA is shown but never edited directly; it is derived from NIVEL at each save.
    setColunas({{QStringLiteral("ID_USUARIO")}, {QStringLiteral("NOME_USUARIO")}, {QStringLiteral("ID_LOJA")},
                {QStringLiteral("R_SOCIAL")}, {QStringLiteral("CAIXA")}});
    grid->setRowPainter(tramel::widgets::painters::stripedRows());
    grid->setTitleSort(true);

    // The store: Space searches; a typed code is looked up on leaving.
    Lookup loja;
    loja.codigo = DBE_LOJA;
    // Given as lambdas, so the dataset is fetched and opened when the lookup runs, not when the
    // form is built.
    loja.referencia = [] { return DM->cdsEmpresa; };
    loja.abre = [] { return AbreTodasLojas(); };
    loja.chaveReferencia = QStringLiteral("ID_LOJA");
    loja.copias = {{QStringLiteral("ID_LOJA"), QStringLiteral("ID_LOJA")}, {QStringLiteral("FANTASIA"), QStringLiteral("R_SOCIAL")}};
    // The warning is the shared banner plus lines padded to 37 characters, so the box keeps one
    // width.
    loja.linhasAviso = {textos::kBannerAtencao, QString(37, u' '), QStringLiteral("   Loja não Encontrada               "),
                        QString(37, u' ')};
    loja.pesquisa = [] {
        return Pesquisa(DM->cdsEmpresa, {QStringLiteral("FANTASIA"), QStringLiteral("ID_LOJA")}, {}, {35, 10}, {}, {}, {},
                        {}, QStringLiteral("Loja"), {});
    };
    // A typed code that is not found shows the warning above instead of opening the search.
    loja.pesquisaSeNaoAchar = false;
    loja.proximo = DBE_SENHA;
    ligaLookup(loja);
    // Back to "Senha" only while it is empty: with the password typed, Tab
    // goes on to "Nível de Acesso".
    aoSair(DBE_LOJA, [this, loja]() mutable {
        loja.proximo = DBE_SENHA->text().isEmpty() ? DBE_SENHA : nullptr;
        return BuscaCodigo(loja);
    });
}

TfrmLogin::~TfrmLogin()
{
    if (frmLogin == this)
        frmLogin = nullptr;
}

void TfrmLogin::limpaSenhas()
{
    DBE_SENHA->clear();
    ME_SENHA->clear();
}

void TfrmLogin::ValoresPadrao()
{
    // No level is chosen for the operator: the save asks for one, so nobody
    // becomes an administrator by leaving the group untouched.
    limpaSenhas();
}

// Entering edit mode empties both boxes, so any change to an operator needs the password typed and
// confirmed again.
void TfrmLogin::AoAlterar()
{
    limpaSenhas();
}

// The checks run in order: a blank name cancels silently, then a missing level, then an empty or
// mismatched password. Each failure returns false to refuse the save. Example: level 4 with "ABC"
// typed in both boxes stores the hash of "ABC" and CAIXA "S"; any other level gives "N".
bool TfrmLogin::ValidaGravacao()
{
    auto *c = cds();
    if (c->fieldByName(QStringLiteral("NOME_USUARIO")).asString().trimmed().isEmpty()) {
        // A nameless operator is dropped without a word.
        Cancelar();
        limpaSenhas();
        return false;
    }
    if (c->fieldByName(QStringLiteral("NIVEL")).isNull()) {
        ui::showMessage(QStringLiteral("Favor Informar o Nível de Acesso."));
        foca(RG_NIVEL);
        return false;
    }
    const QString senha = DBE_SENHA->text();
    if (senha.isEmpty() || ME_SENHA->text() != senha) {
        ui::showMessage(QStringLiteral("Senha não confere."));
        foca(DBE_SENHA);
        return false;
    }
    // Only the hash reaches the record; the typed text stays in the unbound boxes until AposGravar
    // empties them.
    c->fieldByName(QStringLiteral("SENHA")).setValue(tramel::senha::gera(senha));
    c->fieldByName(QStringLiteral("CAIXA"))
        .setValue(c->fieldByName(QStringLiteral("NIVEL")).asInteger() == 4 ? QStringLiteral("S") : QStringLiteral("N"));
    return true;
}

void TfrmLogin::AposGravar(bool)
{
    limpaSenhas();
}

void TfrmLogin::ExecutaPesquisa()
{
    // Searches the users by NOME_USUARIO in a 40-wide column, with "LOGIN" as both title and key.
    Pesquisa(DM->cdsUsuario, {QStringLiteral("NOME_USUARIO")}, {}, {40}, {}, {}, {}, {}, QStringLiteral("LOGIN"),
             QStringLiteral("LOGIN"));
}

void TfrmLogin::AoFechar()
{
    // Closes the shared user dataset of the data module when the window closes.
    DM->cdsUsuario->close();
}
