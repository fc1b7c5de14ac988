#pragma once
// "Configuração Arquivo NF-e": edits the NF-e settings file. It reads the
// file when created, writes it only on "Salvar Configurações" (then reads
// it again and applies it to the component), and discards changes on close.

#include "fiscal/ConfiguracaoArquivoNFe.h"
#include "platform/nfe/ComponenteNFe.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

class TfrmConfiguraArquivoNFe : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfiguraArquivoNFe(QWidget *parent = nullptr);

    // Where the settings, the executable's folder and the secret store are
    // (tests point them at temporary folders before creating the window).
    static void definirLocais(const QString &arquivo, const QString &pastaBase, const QString &pastaSegredos);
    static QString arquivo();
    static QString pastaBase();
    static QString pastaSegredos();

    // Reads the file into the fields and applies it; false (after the
    // message) when a wait, attempts or interval is not a number.
    bool LerConfiguracao();
    // Validates, writes every key and reads the file again.
    bool GravarConfiguracao();

    const tramel::nfe::ComponenteNFe &componente() const { return m_componente; }
    const tramel::fiscal::ParametrosWebService &webService() const { return m_ws; }

    // Certificado
    QComboBox *cbSSLLib, *cbCryptLib, *cbHttpLib, *cbXmlSignLib;
    QLineEdit *edtCaminho, *edtSenha, *edtNumSerie, *edtPastaCertificados;
    QPushButton *sbtnCaminhoCert, *sbtnNumSerie, *sbtnPastaCertificados;
    QPushButton *btnDataValidade, *btnNumSerie, *btnSubjectName, *btnCNPJ, *btnIssuerName;
    // Geral
    QCheckBox *ckAtualizarXML, *ckExibirErroSchema, *ckSalvar, *ckRetirarAcentos;
    QLineEdit *edtFormatoAlerta, *edtIdToken, *edtToken, *edtPathLogs, *edtPathSchemas;
    QComboBox *cbFormaEmissao, *cbModeloDF, *cbVersaoDF;
    QPushButton *sbtnPathSalvar, *sbtnPathSchemas;
    // WebService
    QComboBox *cbUF, *cbSSLType;
    QRadioButton *rgProducao, *rgHomologacao;
    QCheckBox *ckVisualizar, *cbxSalvarSOAP, *cbxAjustarAut;
    QLineEdit *edtAguardar, *edtTentativas, *edtIntervalo;
    QLineEdit *edtCertificadosCA, *edtArquivoEnderecos;
    QSpinBox *seTimeOut;
    QLineEdit *edtProxyHost, *edtProxyPorta, *edtProxyUser, *edtProxySenha;
    // Emitente
    QLineEdit *edtEmitCNPJ, *edtEmitIE, *edtEmitRazao, *edtEmitFantasia, *edtEmitFone, *edtEmitCEP,
        *edtEmitLogradouro, *edtEmitNumero, *edtEmitComp, *edtEmitBairro, *edtEmitCodCidade, *edtEmitCidade,
        *edtEmitUF;
    QPushButton *btnConsultarEmpresas;
    // Arquivos
    QCheckBox *cbxSalvarArqs, *cbxPastaMensal, *cbxAdicionaLiteral, *cbxEmissaoPathNFe, *cbxSalvaPathEvento,
        *cbxSepararPorCNPJ, *cbxSepararPorModelo;
    QLineEdit *edtPathNFe, *edtPathCan, *edtPathCCe, *edtPathInu, *edtPathDPEC, *edtPathEvento, *edtPathPDF,
        *edtPathXMLAutorizadas;
    // DANFe
    QRadioButton *rgRetrato, *rgPaisagem;
    QLineEdit *edtLogoMarca;
    QPushButton *sbtnLogoMarca;
    // Email
    QLineEdit *edtSmtpHost, *edtSmtpPort, *edtSmtpUser, *edtSmtpPass, *edtEmailAssunto;
    QCheckBox *cbEmailSSL;
    QPlainTextEdit *mmEmailMsg;

    QTabWidget *PageControl1, *PageControl2;
    QPushButton *btnSalvarConfig;

private:
    void montarTela();
    void paraTela(const tramel::fiscal::ArquivoNFe &a);
    tramel::fiscal::ArquivoNFe daTela() const;
    bool carregarCertificado(std::optional<tramel::nfe::Certificado> *c);
    void escolherPasta(QLineEdit *campo);
    void escolherCertificado();
    void consultarEmpresas();
    void atualizarSslType();

    tramel::nfe::ComponenteNFe m_componente;
    tramel::fiscal::ParametrosWebService m_ws;
};
