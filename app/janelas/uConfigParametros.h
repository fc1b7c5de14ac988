#pragma once
// "Configuração de Parametros": edits the keys of PAF_ECF.INI.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmConfigParametros : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfigParametros(QWidget *parent = nullptr);
    ~TfrmConfigParametros() override;

    // Reads the file into the fields (done when shown; public for tests).
    void CarregaArquivo();
    void BtnConfirmarClick();
    void BtnFecharClick();
    void BtnLogoClick();
    void BtnExportaClick();

    QString iniPath() const;

protected:
    void showEvent(QShowEvent *e) override;
    void reject() override;   // Esc and the title bar's close: as "& Fechar"

private:
    // Writes the file; false when a number is invalid or writing fails.
    bool Grava();
    // Leaves the editor: ends the program while the seat is not configured.
    void Sair();

    QLineEdit *edtDados, *edtUserName, *edtPass, *edtCaixa, *edtTabelaPreco, *edtLoja, *edtLogo,
        *edtImpressoa, *edtEporta;
    QPushButton *btnConfirmar, *btnFechar, *btnLogo, *btnExporta;
    // The values as read and written.
    QString sDados, sUserName, sPassWord, sLogo, sImpressora, sExporta;
    int sCaixa = 1, sTabelaPreco = 1, sLoja = 1;
    bool m_loaded = false;
};

extern TfrmConfigParametros *frmConfigParametros;
