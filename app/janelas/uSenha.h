#pragma once
// The login dialog "Login do sistema".

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

struct TInformacoes;

class TfrmSenha : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSenha(QWidget *parent = nullptr);
    ~TfrmSenha() override;

    // Failed attempts over the whole run (operator switches included).
    static int NrTentativas;
    static constexpr int kMaxTentativas = 3;

    // A login attempt with what is typed. True when a password was accepted
    // (the dialog then closes and `info` holds the operator).
    bool Acessar();
    // Clears the fields before the dialog is shown again.
    void Prepara();
    // When no operator exists: registers the first one, of level 0.
    // False when the person gave up.
    bool CadastraPrimeiroUsuario();

    bool senhaAceita() const { return m_bSenha; }
    const TInformacoes &informacoes() const;
    bool encerrou() const { return m_encerrou; }

    // Closing by any means other than a successful login (Esc, the title bar).
    void reject() override;

    // The hint under the password: shown while the password holds lower-case
    // letters or Caps Lock is not known to be on (passwords are kept in
    // capital letters and compared exactly).
    QLabel *lblDicaSenha = nullptr;
    void atualizaDicaSenha();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void falha(const QString &texto);
    bool tentaAcesso();
    void encerra();

    QLineEdit *valorNome, *ValorSenha;
    QLabel *pnlIniciar, *pnlSair;
    QPushButton *btnAcessar;
    bool m_bSenha = false;
    bool m_encerrou = false;
    bool m_fechando = false;
    bool m_capsLigado = false; // learnt from the letters typed
    bool m_tentando = false;   // a login attempt is running (its focus moves start none)
    TInformacoes *m_info;
};

// Registration of the first operator of a new database (level 0).
class TfrmPrimeiroUsuario : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrimeiroUsuario(QWidget *parent = nullptr);
    // Checks the fields and saves the operator; false (with a message) when
    // something is missing or the save failed.
    bool Gravar();
    // Cancelling closes the program: asks first ("No" closes).
    void reject() override;

    QLineEdit *edtNome, *edtSenha, *edtConfirma;
    QLabel *lblSenhaMaiuscula = nullptr;
};

extern TfrmSenha *frmSenha;
