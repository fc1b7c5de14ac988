/*
 * Runs the login dialog and the registration of the first administrator. An attempt starts from
 * Enter or from leaving the password field, from the INICIAR panel, or from closing while a name
 * is typed. Acessar blocks nested attempts, and tentaAcesso looks the name up in TB_USUARIO
 * through DM's dynamic dataset, checks the password and fills the owned TInformacoes before
 * accepting. Every failure adds to the static NrTentativas, which all instances share, and
 * reaching kMaxTentativas ends the program through encerra. The flags m_fechando, m_encerrou and
 * m_bSenha decide whether reject and closeEvent really close or start one more attempt, and
 * Prepara resets them before the dialog is reused.
 */
#include "uSenha.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

#include "app/AppControl.h"
#include "app/janelas/uMenu.h"
#include "data/uDM.h"
#include "data/uFuncoes.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"

// Cleared by the destructor only when it still points at the instance being destroyed.
TfrmSenha *frmSenha = nullptr;
// Nothing in this file resets it, so failures made in earlier operator switches count toward the
// same limit.
int TfrmSenha::NrTentativas = 0;

namespace ui = tramel::ui;

namespace {
// Shared by the hint of the login dialog and the hint of the registration dialog.
const QString kSenhaMaiuscula = QStringLiteral("As senhas são gravadas em letras MAIÚSCULAS.");

// Upper-cases what is typed, as the original field did.
class UpperValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Upper-cases the whole text in place and always answers Acceptable, so no input is refused;
    // only its case changes. For example, "maria" becomes "MARIA".
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};
} // namespace

// m_info is owned by the dialog and deleted in the destructor.
TfrmSenha::TfrmSenha(QWidget *parent) : QDialog(parent), m_info(new TInformacoes)
{
    setObjectName(QStringLiteral("frmSenha"));
    setWindowTitle(QStringLiteral("Login do sistema"));
    // Frameless, so there is no title bar; the dialog is left through Esc, the SAIR panel, a
    // successful login or closeEvent.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(1004, 495);
    // Styled by name only: dialogs opened from here must not inherit it.
    setStyleSheet(QStringLiteral("QDialog#frmSenha { background-color: #660066; }"
                                 " QLabel[tramelLogin=\"true\"] { color: white; }"));
    auto *v = new QVBoxLayout(this);
    auto *produto = new QLabel(QStringLiteral("Tramel  - Gerenciador de Produção Textil"), this);
    produto->setStyleSheet(QStringLiteral("font-size: 20pt; font-weight: bold;"));
    auto *titulo = new QLabel(QStringLiteral(" I D E N T I F I Q U E - S E"), this);
    titulo->setStyleSheet(QStringLiteral("font-size: 16pt;"));
    v->addWidget(produto, 0, Qt::AlignHCenter);
    v->addWidget(titulo, 0, Qt::AlignHCenter);
    auto *form = new QFormLayout;
    valorNome = new QLineEdit(this);
    valorNome->setObjectName(QStringLiteral("valorNome"));
    valorNome->setValidator(new UpperValidator(valorNome));
    valorNome->setMaxLength(30);
    // Unlike the registration fields, the password field gets no UpperValidator, so lower-case
    // letters stay as typed and the stored capitals would not match; lblDicaSenha warns about
    // this.
    ValorSenha = new QLineEdit(this);
    ValorSenha->setObjectName(QStringLiteral("ValorSenha"));
    ValorSenha->setEchoMode(QLineEdit::Password);
    ValorSenha->setMaxLength(100);
    auto *lblUsuario = new QLabel(QStringLiteral("Usuário"), this);
    auto *lblSenha = new QLabel(QStringLiteral("Senha"), this);
    // The property matches the stylesheet's QLabel[tramelLogin="true"] rule, so only these four
    // labels turn white.
    for (QLabel *l : {produto, titulo, lblUsuario, lblSenha})
        l->setProperty("tramelLogin", true);
    form->addRow(lblUsuario, valorNome);
    form->addRow(lblSenha, ValorSenha);
    lblDicaSenha = new QLabel(kSenhaMaiuscula + QStringLiteral(" Ative o Caps Lock."), this);
    lblDicaSenha->setObjectName(QStringLiteral("lblDicaSenha"));
    lblDicaSenha->setStyleSheet(QStringLiteral("color: yellow; font-weight: bold;"));
    form->addRow(QString(), lblDicaSenha);
    v->addLayout(form);
    // The hint is re-evaluated on every change of the password text.
    connect(ValorSenha, &QLineEdit::textChanged, this, &TfrmSenha::atualizaDicaSenha);
    auto *h = new QHBoxLayout;
    // Builds a clickable label; the dialog's eventFilter turns a mouse release on it into an
    // action, because a QLabel has no clicked signal.
    auto panel = [this](const QString &name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumSize(120, 40);
        l->setCursor(Qt::PointingHandCursor);
        l->setStyleSheet(QStringLiteral("background-color: #008080; font-weight: bold;"));
        l->installEventFilter(this);
        return l;
    };
    pnlIniciar = panel(QStringLiteral("pnlIniciar"), QStringLiteral("INICIAR"));
    pnlSair = panel(QStringLiteral("pnlSair"), QStringLiteral("SAIR"));
    h->addStretch();
    h->addWidget(pnlIniciar);
    h->addWidget(pnlSair);
    h->addStretch();
    v->addLayout(h);
    btnAcessar = new QPushButton(QStringLiteral("Acessar"), this);
    btnAcessar->setObjectName(QStringLiteral("btnAcessar"));
    // Not auto-default and hidden, so Enter never presses it and keyPressEvent alone handles
    // Enter; its clicked signal still runs Acessar.
    btnAcessar->setAutoDefault(false);
    btnAcessar->hide();
    connect(btnAcessar, &QPushButton::clicked, this, &TfrmSenha::Acessar);
    // Leaving the password field (which Enter does) tries the login.
    ValorSenha->installEventFilter(this);
}

TfrmSenha::~TfrmSenha()
{
    delete m_info;
    if (frmSenha == this)
        frmSenha = nullptr;
}

const TInformacoes &TfrmSenha::informacoes() const { return *m_info; }

// NrTentativas is not reset here, so the attempt limit covers the whole run.
void TfrmSenha::Prepara()
{
    m_bSenha = false;
    m_encerrou = false;
    m_fechando = false;
    // Clears an Accepted result left by the previous login, so closeEvent does not treat the
    // reused dialog as already accepted.
    setResult(QDialog::Rejected);
    valorNome->clear();
    ValorSenha->clear();
    valorNome->setFocus();
}

void TfrmSenha::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    valorNome->setFocus();
}

// m_fechando is set first so that closeEvent accepts the close. The base QDialog::reject is called
// directly rather than the override, so the exit rules are not run again. The main window is then
// closed and the program is asked to end.
void TfrmSenha::encerra()
{
    m_encerrou = true;
    m_fechando = true;
    QDialog::reject();
    if (frmMenu)
        frmMenu->close();
    tramel::app::encerrarAplicacao();
}

void TfrmSenha::falha(const QString &texto)
{
    ui::messageBox(texto, QStringLiteral("Atenção"), ui::Icon::Warning);
    // With kMaxTentativas = 3, the counter goes 0→1 and 1→2 and focus returns to the name field;
    // at 2→3 the limit message is shown and the program ends.
    ++NrTentativas;
    if (NrTentativas >= kMaxTentativas) {
        ui::messageBox(QStringLiteral("Número de tentativas ultrapassadas"), windowTitle(), ui::Icon::Warning);
        encerra();
        return;
    }
    valorNome->setFocus();
}

bool TfrmSenha::Acessar()
{
    // After encerra no attempt runs. While an attempt is running, the focus moves it causes (a
    // message box taking focus) do not start a nested one.
    if (m_encerrou || m_tentando)
        return false;
    m_tentando = true;
    const bool ok = tentaAcesso();
    m_tentando = false;
    return ok;
}

bool TfrmSenha::tentaAcesso()
{
    // Cleared first, so a failed attempt never leaves an earlier success standing.
    m_bSenha = false;
    const QString nome = valorNome->text();
    // An empty name counts as a failed attempt like any other.
    if (nome.isEmpty()) {
        falha(QStringLiteral("É necessário informar um usuário."));
        return false;
    }
    // If the query cannot be opened, no attempt is counted; focus simply goes back to the name
    // field.
    if (!DM->AbreDinamica(QStringLiteral("SELECT * FROM TB_USUARIO WHERE NOME_USUARIO = :NOME"), {nome})) {
        valorNome->setFocus();
        return false;
    }
    auto *cds = DM->cdsDinamica;
    if (cds->isEmpty()) {
        falha(QStringLiteral("Usuário não cadastrado/autorizado."));
        return false;
    }
    // The typed text is compared as typed against the stored SENHA value.
    if (!tramel::senha::confere(ValorSenha->text(), cds->fieldByName(QStringLiteral("SENHA")).asString())) {
        falha(QStringLiteral("Senha inválida, tente novamente."));
        return false;
    }
    m_bSenha = true;
    m_info->nm_Usuario = cds->fieldByName(QStringLiteral("NOME_USUARIO")).asString();
    m_info->id_Usuario = int(cds->fieldByName(QStringLiteral("ID_USUARIO")).asInteger());
    // An operator without a stored level gets none (never the administrator's).
    const auto &nivel = cds->fieldByName(QStringLiteral("NIVEL"));
    // A NULL level gives -1, while a stored 0 stays 0, so a missing level never reads as 0.
    m_info->Nivel = nivel.isNull() ? -1 : int(nivel.asInteger());
    const auto &loja = cds->fieldByName(QStringLiteral("ID_LOJA"));
    // ID_LOJA 7 becomes "7", and a NULL store gives an empty string.
    m_info->lojaCredenciada = loja.isNull() ? QString() : QString::number(loja.asInteger());
    // Set before accept so that the focus-out this close causes starts no attempt and closeEvent
    // lets the close through.
    m_fechando = true;
    accept();
    return true;
}

void TfrmSenha::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter moves to the next field; in the password field that is a login attempt.
        if (ValorSenha->hasFocus())
            Acessar();
        else
            ValorSenha->setFocus();
        return;   // the Enter itself is swallowed
    }
    if (e->key() == Qt::Key_Escape) {
        // Goes through the reject override, so Esc follows the same closing rules as the title
        // bar.
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmSenha::atualizaDicaSenha()
{
    const QString t = ValorSenha->text();
    // "abc" shows the hint. "ABC" shows it while Caps Lock has not been seen to be on. "ABC" typed
    // with Caps Lock seen on hides it.
    lblDicaSenha->setVisible(t != t.toUpper() || !m_capsLigado);
}

bool TfrmSenha::eventFilter(QObject *o, QEvent *e)
{
    if (o == ValorSenha && e->type() == QEvent::KeyPress) {
        // A letter tells the Caps Lock state: capital without Shift (or small
        // with it) means it is on.
        auto *k = static_cast<QKeyEvent *>(e);
        const QString t = k->text();
        // Only a single character that has distinct upper and lower forms can tell the Caps Lock
        // state. 'A' without Shift gives true != false, so on. 'a' with Shift gives false != true,
        // so on. 'A' with Shift gives off.
        if (t.size() == 1 && t.at(0).isLetter() && t.at(0).toUpper() != t.at(0).toLower()) {
            const bool shift = k->modifiers().testFlag(Qt::ShiftModifier);
            m_capsLigado = t.at(0).isUpper() != shift;
            atualizaDicaSenha();
        }
    }
    if (o == ValorSenha && e->type() == QEvent::FocusOut) {
        // Every way of leaving the password field (Tab, Shift+Tab, a click
        // elsewhere) is a login attempt, as Enter is; moves made by an
        // attempt itself and window switches are not.
        const auto r = static_cast<QFocusEvent *>(e)->reason();
        // Skips focus losses while an attempt runs, while the dialog is closing or hidden, and
        // when another window or a popup takes focus.
        if (!m_tentando && !m_fechando && isVisible() && r != Qt::ActiveWindowFocusReason
            && r != Qt::PopupFocusReason) {
            // Deferred until the focus change has finished. The lambda checks again because by
            // then the dialog may have closed or a login may have succeeded.
            QTimer::singleShot(0, this, [this] {
                if (!m_fechando && !m_bSenha && isVisible())
                    Acessar();
            });
        }
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        if (o == pnlIniciar) {
            Acessar();
            // Returning true consumes the release, so the label does nothing else with it.
            return true;
        }
        if (o == pnlSair) {
            encerra();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TfrmSenha::reject()
{
    // Closing by any means other than a successful login.
    if (m_fechando) {
        QDialog::reject();
        return;
    }
    // At the limit, any close ends the program.
    if (NrTentativas >= kMaxTentativas) {
        encerra();
        return;
    }
    // With a name typed, a close that has not logged in becomes an attempt instead; after an
    // accepted password it closes for real.
    if (!valorNome->text().isEmpty()) {
        if (!m_bSenha)
            Acessar();
        else
            QDialog::reject();
        return;
    }
    // With no name, the operator chooses between ending the program and going back to the name
    // field.
    if (ui::confirm(QStringLiteral("Voce não informou um usuário, deseja encerrar a pliacação."))) {
        encerra();
        return;
    }
    valorNome->setFocus();
}

void TfrmSenha::closeEvent(QCloseEvent *e)
{
    // Accepted when the code is closing or the login succeeded. Any other close, such as Alt+F4,
    // is ignored and routed through reject.
    if (m_fechando || result() == QDialog::Accepted) {
        e->accept();
        return;
    }
    e->ignore();
    reject();
}

bool TfrmSenha::CadastraPrimeiroUsuario()
{
    ui::messageBox(QStringLiteral("Nenhum usuário cadastrado. Cadastre o primeiro usuário, que será o Administrador do sistema."),
                   windowTitle(), ui::Icon::Information);
    // Parented to the login dialog's parent and run modally; true only when Gravar succeeded and
    // the dialog was accepted.
    TfrmPrimeiroUsuario dlg(parentWidget());
    return ui::execModal(&dlg) == QDialog::Accepted;
}

TfrmPrimeiroUsuario::TfrmPrimeiroUsuario(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrimeiroUsuario"));
    setWindowTitle(QStringLiteral("Cadastro do Administrador"));
    auto *form = new QFormLayout(this);
    edtNome = new QLineEdit(this);
    edtNome->setObjectName(QStringLiteral("edtNome"));
    // All three fields are upper-cased here, so the stored password is in capitals, as the login
    // hint expects.
    edtNome->setValidator(new UpperValidator(edtNome));
    edtNome->setMaxLength(30);
    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    edtSenha->setValidator(new UpperValidator(edtSenha));
    edtSenha->setMaxLength(100);
    edtConfirma = new QLineEdit(this);
    edtConfirma->setObjectName(QStringLiteral("edtConfirma"));
    edtConfirma->setEchoMode(QLineEdit::Password);
    edtConfirma->setValidator(new UpperValidator(edtConfirma));
    edtConfirma->setMaxLength(100);
    form->addRow(QStringLiteral("Usuário"), edtNome);
    form->addRow(QStringLiteral("Senha"), edtSenha);
    form->addRow(QStringLiteral("Confirmar Senha"), edtConfirma);
    lblSenhaMaiuscula = new QLabel(kSenhaMaiuscula + QStringLiteral(" O que for digitado fica em maiúsculas."),
                                   this);
    lblSenhaMaiuscula->setObjectName(QStringLiteral("lblSenhaMaiuscula"));
    lblSenhaMaiuscula->setWordWrap(true);
    form->addRow(lblSenhaMaiuscula);
    auto *bb = new QDialogButtonBox(this);
    auto *ok = bb->addButton(QStringLiteral("&Salvar"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnSalvar"));
    bb->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancelar"));
    form->addRow(bb);
    // Accepts only after Gravar succeeds; otherwise the dialog stays open with the message Gravar
    // showed.
    connect(bb, &QDialogButtonBox::accepted, this, [this] {
        if (Gravar())
            accept();
    });
    // Cancel goes through the reject override and its question.
    connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfrmPrimeiroUsuario::reject()
{
    // Yes keeps the dialog open on the name field; No closes it as rejected.
    if (ui::messageBox(QStringLiteral("Sem um administrador cadastrado o sistema será fechado.\n"
                                      "Deseja cadastrar o administrador agora?"),
                       windowTitle(), ui::Icon::Question, ui::Buttons::YesNo)
        == ui::Answer::Yes) {
        edtNome->setFocus();
        return;
    }
    QDialog::reject();
}

bool TfrmPrimeiroUsuario::Gravar()
{
    // Only the name is trimmed, so "  ANA " becomes "ANA"; the passwords are compared and stored
    // untrimmed.
    const QString nome = edtNome->text().trimmed();
    if (nome.isEmpty()) {
        ui::messageBox(QStringLiteral("É necessário informar um usuário."), QStringLiteral("Atenção"), ui::Icon::Warning);
        edtNome->setFocus();
        return false;
    }
    if (edtSenha->text().isEmpty() || edtSenha->text() != edtConfirma->text()) {
        ui::showMessage(QStringLiteral("Senha não confere."));
        edtSenha->setFocus();
        return false;
    }
    auto *cds = DM->cdsUsuario;
    // Reopened to read the current rows before deciding whether an operator already exists.
    cds->close();
    // A failed open returns false with no message from this method.
    if (!cds->open())
        return false;
    // Returns true without inserting anything, so the dialog closes and the login goes on.
    if (!cds->isEmpty()) {
        // Another seat registered one meanwhile: the normal login applies.
        return true;
    }
    // A key of 0 or below is treated as a failed save.
    const qint64 id = DM->NovaChave(QStringLiteral("TB_USUARIO"), QStringLiteral("ID_USUARIO"));
    // One statement with every column bound: the administrator's level is
    // stored as 0, never left NULL.
    if (id <= 0
        || !DM->ExecutaDinamica(QStringLiteral("INSERT INTO TB_USUARIO (ID_USUARIO, NOME_USUARIO, SENHA, NIVEL, CAIXA) "
                                               "VALUES (:ID, :NOME, :SENHA, :NIVEL, :CAIXA)"),
                                {id, nome, tramel::senha::gera(edtSenha->text()), 0, QStringLiteral("N")})) {
        ui::showMessage(QStringLiteral("O Sistema não conseguiu gravar este Registro. Tente novamente ou contate o Suporte."));
        return false;
    }
    // Reopened so that cdsUsuario holds the new row.
    cds->close();
    cds->open();
    return true;
}
