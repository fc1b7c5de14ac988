/*
 * Builds and runs the NF-e configuration dialog, with tabs for the certificate, general, web
 * service, issuer, file, DANFe and email settings. The constructor builds the widgets and then
 * calls LerConfiguracao. That method reads the configuration file through a secrets vault, copies
 * it into the widgets with paraTela and applies it to m_componente and m_ws. Saving checks the
 * numeric fields, collects the widgets with daTela, writes the file with gravarArquivoNFe and
 * reads it back, so the screen and the components reflect what was stored. The certificate buttons
 * load a certificate from the fields as currently typed, using a local component, and show its
 * data. File-scope locations set through definirLocais are shared by every instance.
 */
#include "fiscal/janelas/uConfiguraArquivoNFe.h"

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "fiscal/janelas/uSelecionarCertificado.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/nfe/Segredos.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace tramel;
using namespace tramel::fiscal;
namespace ui = tramel::ui;

namespace {

// Shared by every dialog and set only through definirLocais. An empty g_arquivo or g_base makes
// arquivo() or pastaBase() fall back to a default, while g_segredos is returned as it stands.
QString g_arquivo, g_base, g_segredos;

// Creates a named line edit parented to pai; with senha set, the typed text is masked.
QLineEdit *campo(QWidget *pai, const char *nome, bool senha = false)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    if (senha) e->setEchoMode(QLineEdit::Password);
    return e;
}

QCheckBox *marca(QWidget *pai, const char *nome, const QString &texto)
{
    auto *c = new QCheckBox(texto, pai);
    c->setObjectName(QLatin1String(nome));
    return c;
}

QComboBox *lista(QWidget *pai, const char *nome, const QStringList &itens)
{
    auto *c = new QComboBox(pai);
    c->setObjectName(QLatin1String(nome));
    c->addItems(itens);
    return c;
}

QPushButton *botao(QWidget *pai, const char *nome, const QString &texto)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    return b;
}

// Puts a field and its button side by side with zero margins. The container is created without a
// parent and is adopted by the form layout row it is added to.
QWidget *comBotao(QLineEdit *e, QPushButton *b)
{
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(e);
    h->addWidget(b);
    return w;
}

// Wraps a page in a scroll area that resizes the page to its viewport, so a page taller than the
// fixed window scrolls instead of being cut off.
QWidget *rolavel(QWidget *conteudo)
{
    auto *s = new QScrollArea;
    s->setWidgetResizable(true);
    s->setWidget(conteudo);
    return s;
}

} // namespace

// The new locations take effect at the next arquivo(), pastaBase() or pastaSegredos() call.
// Dialogs that are already open therefore use them on their next read or save.
void TfrmConfiguraArquivoNFe::definirLocais(const QString &arq, const QString &base, const QString &segredos)
{
    g_arquivo = arq;
    g_base = base;
    g_segredos = segredos;
}

QString TfrmConfiguraArquivoNFe::arquivo() { return g_arquivo.isEmpty() ? caminhoArquivoNFe() : g_arquivo; }
// Starting folder for the file and folder pickers, and the base passed to lerArquivoNFe; it is the
// executable's folder when no base was set.
QString TfrmConfiguraArquivoNFe::pastaBase()
{
    return g_base.isEmpty() ? QCoreApplication::applicationDirPath() : g_base;
}
QString TfrmConfiguraArquivoNFe::pastaSegredos() { return g_segredos; }

// montarTela must run before LerConfiguracao, because reading fills widgets that must already
// exist. With WA_DeleteOnClose off, closing does not delete the dialog.
TfrmConfiguraArquivoNFe::TfrmConfiguraArquivoNFe(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConfiguraArquivoNFe"));
    setWindowTitle(QStringLiteral("Configuração Arquivo NF-e"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    montarTela();
    LerConfiguracao();
}

void TfrmConfiguraArquivoNFe::montarTela()
{
    setFixedSize(288 * 2, 541);   // the fields of each page scroll within the fixed window
    // PageControl1 holds PageControl2, whose tabs are the settings pages, plus the DANFe and Email
    // tabs.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl2 = new QTabWidget;
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    PageControl1->addTab(PageControl2, QStringLiteral("Configurações"));

    // Certificado
    auto *cert = new QWidget;
    auto *fc = new QFormLayout(cert);
    // These combo boxes are read and written by index in paraTela and daTela. The order of each
    // opcoes list therefore has to match the numbers stored in the configuration file.
    cbSSLLib = lista(cert, "cbSSLLib", opcoesSslLib());
    cbCryptLib = lista(cert, "cbCryptLib", opcoesCryptLib());
    cbHttpLib = lista(cert, "cbHttpLib", opcoesHttpLib());
    cbXmlSignLib = lista(cert, "cbXmlSignLib", opcoesXmlSignLib());
    fc->addRow(QStringLiteral("SSLLib"), cbSSLLib);
    fc->addRow(QStringLiteral("CryptLib"), cbCryptLib);
    fc->addRow(QStringLiteral("HttpLib"), cbHttpLib);
    fc->addRow(QStringLiteral("XMLSignLib"), cbXmlSignLib);
    edtCaminho = campo(cert, "edtCaminho");
    sbtnCaminhoCert = botao(cert, "sbtnCaminhoCert", QStringLiteral("..."));
    fc->addRow(QStringLiteral("Caminho"), comBotao(edtCaminho, sbtnCaminhoCert));
    edtSenha = campo(cert, "edtSenha", true);
    fc->addRow(QStringLiteral("Senha"), edtSenha);
    edtNumSerie = campo(cert, "edtNumSerie");
    sbtnNumSerie = botao(cert, "sbtnNumSerie", QStringLiteral("..."));
    fc->addRow(QStringLiteral("Número de Série"), comBotao(edtNumSerie, sbtnNumSerie));
    edtPastaCertificados = campo(cert, "edtPastaCertificados");
    sbtnPastaCertificados = botao(cert, "sbtnPastaCertificados", QStringLiteral("..."));
    fc->addRow(QStringLiteral("Pasta dos Certificados"), comBotao(edtPastaCertificados, sbtnPastaCertificados));
    btnDataValidade = botao(cert, "btnDataValidade", QStringLiteral("Data de Validade"));
    btnNumSerie = botao(cert, "btnNumSerie", QStringLiteral("Num.Série"));
    btnSubjectName = botao(cert, "btnSubjectName", QStringLiteral("Subject Name"));
    btnCNPJ = botao(cert, "btnCNPJ", QStringLiteral("CNPJ"));
    btnIssuerName = botao(cert, "btnIssuerName", QStringLiteral("Issuer Name"));
    // Each info button gets a row of its own with no label; they are wired to certificate lookups
    // at the end of this method.
    for (QPushButton *b : {btnDataValidade, btnNumSerie, btnSubjectName, btnCNPJ, btnIssuerName})
        fc->addRow(b);
    PageControl2->addTab(rolavel(cert), QStringLiteral("Certificado"));

    // Geral
    auto *geral = new QWidget;
    auto *fg = new QFormLayout(geral);
    ckAtualizarXML = marca(geral, "ckAtualizarXML", QStringLiteral("Atualizar XML"));
    ckExibirErroSchema = marca(geral, "ckExibirErroSchema", QStringLiteral("Exibir Erro Schema"));
    fg->addRow(ckAtualizarXML);
    fg->addRow(ckExibirErroSchema);
    edtFormatoAlerta = campo(geral, "edtFormatoAlerta");
    fg->addRow(QStringLiteral("Formato Alerta"), edtFormatoAlerta);
    cbFormaEmissao = lista(geral, "cbFormaEmissao", opcoesFormaEmissao());
    cbModeloDF = lista(geral, "cbModeloDF", opcoesModeloDF());
    cbVersaoDF = lista(geral, "cbVersaoDF", opcoesVersaoDF());
    fg->addRow(QStringLiteral("Forma de Emissão"), cbFormaEmissao);
    fg->addRow(QStringLiteral("Modelo Documento Fiscal"), cbModeloDF);
    fg->addRow(QStringLiteral("Versão Documento Fiscal"), cbVersaoDF);
    edtIdToken = campo(geral, "edtIdToken");
    edtToken = campo(geral, "edtToken");
    fg->addRow(QStringLiteral("IdToken/IdCSC"), edtIdToken);
    fg->addRow(QStringLiteral("Token/CSC"), edtToken);
    ckSalvar = marca(geral, "ckSalvar", QStringLiteral("Salvar Arquivos de Envio e Resposta"));
    ckRetirarAcentos = marca(geral, "ckRetirarAcentos", QStringLiteral("Retirar Acentos dos XMLs enviados"));
    fg->addRow(ckSalvar);
    fg->addRow(ckRetirarAcentos);
    edtPathLogs = campo(geral, "edtPathLogs");
    sbtnPathSalvar = botao(geral, "sbtnPathSalvar", QStringLiteral("..."));
    fg->addRow(QString(), comBotao(edtPathLogs, sbtnPathSalvar));
    edtPathSchemas = campo(geral, "edtPathSchemas");
    sbtnPathSchemas = botao(geral, "sbtnPathSchemas", QStringLiteral("..."));
    fg->addRow(QStringLiteral("Diretórios com os arquivos XSD(Schemas)"), comBotao(edtPathSchemas, sbtnPathSchemas));
    PageControl2->addTab(rolavel(geral), QStringLiteral("Geral"));

    // WebService
    auto *ws = new QWidget;
    auto *fw = new QFormLayout(ws);
    // The UF is stored as text rather than as an index; paraTela finds its position in
    // ufsDestino().
    cbUF = lista(ws, "cbUF", ufsDestino());
    fw->addRow(QStringLiteral("Selecione UF de Destino:"), cbUF);
    // Both radio buttons share one group box, so Qt lets at most one be checked: Produção means
    // ambiente 0 and Homologação means 1.
    auto *amb = new QGroupBox(QStringLiteral("Selecione o Ambiente de Destino"), ws);
    amb->setObjectName(QStringLiteral("rgTipoAmb"));
    auto *la = new QVBoxLayout(amb);
    rgProducao = new QRadioButton(QStringLiteral("Produção"), amb);
    rgProducao->setObjectName(QStringLiteral("rgProducao"));
    rgHomologacao = new QRadioButton(QStringLiteral("Homologação"), amb);
    rgHomologacao->setObjectName(QStringLiteral("rgHomologacao"));
    la->addWidget(rgProducao);
    la->addWidget(rgHomologacao);
    fw->addRow(amb);
    ckVisualizar = marca(ws, "ckVisualizar", QStringLiteral("Visualizar Mensagem"));
    cbxSalvarSOAP = marca(ws, "cbxSalvarSOAP", QStringLiteral("Salvar envelope SOAP"));
    cbxAjustarAut = marca(ws, "cbxAjustarAut", QStringLiteral("Ajustar Automaticamente prop. \"Aguardar\""));
    fw->addRow(ckVisualizar);
    fw->addRow(cbxSalvarSOAP);
    fw->addRow(cbxAjustarAut);
    edtAguardar = campo(ws, "edtAguardar");
    edtTentativas = campo(ws, "edtTentativas");
    edtIntervalo = campo(ws, "edtIntervalo");
    fw->addRow(QStringLiteral("Aguardar"), edtAguardar);
    fw->addRow(QStringLiteral("Tentativas"), edtTentativas);
    fw->addRow(QStringLiteral("Intervalo"), edtIntervalo);
    seTimeOut = new QSpinBox(ws);
    seTimeOut->setObjectName(QStringLiteral("seTimeOut"));
    // QSpinBox clamps values to this range, so a stored timeout of 500 is shown as 1000 and is
    // saved back as 1000.
    seTimeOut->setRange(1000, 999999);
    fw->addRow(QStringLiteral("TimeOut"), seTimeOut);
    cbSSLType = lista(ws, "cbSSLType", opcoesSslType());
    fw->addRow(QStringLiteral("SSLType"), cbSSLType);
    edtCertificadosCA = campo(ws, "edtCertificadosCA");
    edtArquivoEnderecos = campo(ws, "edtArquivoEnderecos");
    fw->addRow(QStringLiteral("Certificados das Autoridades (CA)"), edtCertificadosCA);
    fw->addRow(QStringLiteral("Arquivo de Endereços"), edtArquivoEnderecos);
    edtProxyHost = campo(ws, "edtProxyHost");
    edtProxyPorta = campo(ws, "edtProxyPorta");
    edtProxyUser = campo(ws, "edtProxyUser");
    edtProxySenha = campo(ws, "edtProxySenha", true);
    fw->addRow(QStringLiteral("Host"), edtProxyHost);
    fw->addRow(QStringLiteral("Porta"), edtProxyPorta);
    fw->addRow(QStringLiteral("Usuário"), edtProxyUser);
    fw->addRow(QStringLiteral("Senha"), edtProxySenha);
    PageControl2->addTab(rolavel(ws), QStringLiteral("WebService"));

    // Emitente
    auto *em = new QWidget;
    auto *fe = new QFormLayout(em);
    // Each entry holds the address of the member to fill, the object name and the label. The loop
    // creates each line edit and stores it through that address, in table order.
    const struct {
        QLineEdit **e;
        const char *nome;
        const char *rotulo;
    } emitente[] = {{&edtEmitCNPJ, "edtEmitCNPJ", "CNPJ"}, {&edtEmitIE, "edtEmitIE", "Insc.Est."},
                    {&edtEmitRazao, "edtEmitRazao", "Razão Social"}, {&edtEmitFantasia, "edtEmitFantasia", "Fantasia"},
                    {&edtEmitFone, "edtEmitFone", "Fone"}, {&edtEmitCEP, "edtEmitCEP", "CEP"},
                    {&edtEmitLogradouro, "edtEmitLogradouro", "Logradouro"}, {&edtEmitNumero, "edtEmitNumero", "Número"},
                    {&edtEmitComp, "edtEmitComp", "Complemento"}, {&edtEmitBairro, "edtEmitBairro", "Bairro"},
                    {&edtEmitCodCidade, "edtEmitCodCidade", "Cód. Cidade "}, {&edtEmitCidade, "edtEmitCidade", "Cidade"},
                    {&edtEmitUF, "edtEmitUF", "UF"}};
    for (const auto &c : emitente) {
        *c.e = campo(em, c.nome);
        // The labels are narrow literals that contain accented letters, so they are decoded as
        // UTF-8.
        fe->addRow(QString::fromUtf8(c.rotulo), *c.e);
    }
    btnConsultarEmpresas = botao(em, "btnConsultarEmpresas", QStringLiteral("Consultar Empresas"));
    fe->addRow(btnConsultarEmpresas);
    PageControl2->addTab(rolavel(em), QStringLiteral("Emitente"));

    // Arquivos
    auto *arq = new QWidget;
    auto *fa = new QFormLayout(arq);
    cbxSalvarArqs = marca(arq, "cbxSalvarArqs", QStringLiteral("Salvar Arquivos em Pastas Separadas"));
    cbxPastaMensal = marca(arq, "cbxPastaMensal", QStringLiteral("Criar Pastas Mensalmente"));
    cbxAdicionaLiteral = marca(arq, "cbxAdicionaLiteral", QStringLiteral("Adicionar Literal no nome das pastas"));
    cbxEmissaoPathNFe = marca(arq, "cbxEmissaoPathNFe", QStringLiteral("Salvar NFe pelo campo Data de Emissão"));
    cbxSalvaPathEvento = marca(arq, "cbxSalvaPathEvento", QStringLiteral("Salvar Arqs de Eventos"));
    cbxSepararPorCNPJ = marca(arq, "cbxSepararPorCNPJ", QStringLiteral("Separar Arqs pelo CNPJ do Certificado"));
    cbxSepararPorModelo = marca(arq, "cbxSepararPorModelo", QStringLiteral("Separar Arqs pelo Modelo do Documento"));
    for (QCheckBox *c : {cbxSalvarArqs, cbxPastaMensal, cbxAdicionaLiteral, cbxEmissaoPathNFe, cbxSalvaPathEvento,
                         cbxSepararPorCNPJ, cbxSepararPorModelo})
        fa->addRow(c);
    // The same table layout as emitente, but every folder field also gets a "..." button that
    // opens a folder picker.
    const struct {
        QLineEdit **e;
        const char *nome;
        const char *rotulo;
    } pastas[] = {{&edtPathNFe, "edtPathNFe", "Pasta Arquivos NFe"},
                  {&edtPathCan, "edtPathCan", "Pasta Arquivos Cancelamento"},
                  {&edtPathCCe, "edtPathCCe", "Pasta Arquivos CC-e - Carta de Correção"},
                  {&edtPathInu, "edtPathInu", "Pasta Arquivos Inutilização"},
                  {&edtPathDPEC, "edtPathDPEC", "Pasta Arquivos DPEC"},
                  {&edtPathEvento, "edtPathEvento", "Pasta Arquivos Evento"},
                  {&edtPathPDF, "edtPathPDF", "Pasta Arquivos PDF (DANFE)"},
                  {&edtPathXMLAutorizadas, "edtPathXMLAutorizadas", "Pasta XML Autorizados"}};
    for (const auto &p : pastas) {
        *p.e = campo(arq, p.nome);
        // The button name is "sbtn" followed by the field name without its three-letter prefix.
        // For example, "edtPathNFe" becomes "PathNFe" and then "sbtnPathNFe".
        auto *b = botao(arq, (QByteArray("sbtn") + QByteArray(p.nome).mid(3)).constData(), QStringLiteral("..."));
        QLineEdit *e = *p.e;
        // The field pointer is copied into the lambda, so each button keeps pointing at its own
        // field after the loop moves on.
        connect(b, &QPushButton::clicked, this, [this, e] { escolherPasta(e); });
        fa->addRow(QString::fromUtf8(p.rotulo), comBotao(e, b));
    }
    PageControl2->addTab(rolavel(arq), QStringLiteral("Arquivos"));

    // DANFe
    auto *danfe = new QWidget;
    auto *fd = new QFormLayout(danfe);
    auto *tipo = new QGroupBox(QStringLiteral("DANFE"), danfe);
    tipo->setObjectName(QStringLiteral("rgTipoDanfe"));
    auto *lt = new QVBoxLayout(tipo);
    rgRetrato = new QRadioButton(QStringLiteral("Retrato"), tipo);
    rgRetrato->setObjectName(QStringLiteral("rgRetrato"));
    rgPaisagem = new QRadioButton(QStringLiteral("Paisagem"), tipo);
    rgPaisagem->setObjectName(QStringLiteral("rgPaisagem"));
    lt->addWidget(rgRetrato);
    lt->addWidget(rgPaisagem);
    fd->addRow(tipo);
    edtLogoMarca = campo(danfe, "edtLogoMarca");
    sbtnLogoMarca = botao(danfe, "sbtnLogoMarca", QStringLiteral("..."));
    fd->addRow(QStringLiteral("Logo Marca"), comBotao(edtLogoMarca, sbtnLogoMarca));
    // Added to the outer tab control directly, without a scroll area.
    PageControl1->addTab(danfe, QStringLiteral("DANFe"));

    // Email
    auto *mail = new QWidget;
    auto *fm = new QFormLayout(mail);
    edtSmtpHost = campo(mail, "edtSmtpHost");
    edtSmtpPort = campo(mail, "edtSmtpPort");
    edtSmtpUser = campo(mail, "edtSmtpUser");
    edtSmtpPass = campo(mail, "edtSmtpPass", true);
    edtEmailAssunto = campo(mail, "edtEmailAssunto");
    fm->addRow(QStringLiteral("Servidor SMTP"), edtSmtpHost);
    fm->addRow(QStringLiteral("Porta"), edtSmtpPort);
    fm->addRow(QStringLiteral("Usuário"), edtSmtpUser);
    fm->addRow(QStringLiteral("Senha"), edtSmtpPass);
    fm->addRow(QStringLiteral("Assunto do email enviado"), edtEmailAssunto);
    cbEmailSSL = marca(mail, "cbEmailSSL", QStringLiteral("SMTP exige conexão segura"));
    fm->addRow(cbEmailSSL);
    mmEmailMsg = new QPlainTextEdit(mail);
    mmEmailMsg->setObjectName(QStringLiteral("mmEmailMsg"));
    fm->addRow(QStringLiteral("Mensagem do Email"), mmEmailMsg);
    PageControl1->addTab(rolavel(mail), QStringLiteral("Email"));

    btnSalvarConfig = botao(this, "btnSalvarConfig", QStringLiteral("Salvar Configurações"));
    auto *l = new QVBoxLayout(this);
    l->addWidget(PageControl1);
    l->addWidget(btnSalvarConfig);

    // The result of GravarConfiguracao is ignored here; failures are reported by the method
    // itself.
    connect(btnSalvarConfig, &QPushButton::clicked, this, [this] { GravarConfiguracao(); });
    connect(sbtnPathSalvar, &QPushButton::clicked, this, [this] { escolherPasta(edtPathLogs); });
    connect(sbtnPathSchemas, &QPushButton::clicked, this, [this] { escolherPasta(edtPathSchemas); });
    connect(sbtnPastaCertificados, &QPushButton::clicked, this, [this] { escolherPasta(edtPastaCertificados); });
    // Enabling the SSL type list depends on the HTTP library selected, so every change of that
    // selection re-checks it.
    connect(cbHttpLib, &QComboBox::currentIndexChanged, this, [this] { atualizarSslType(); });
    connect(sbtnCaminhoCert, &QPushButton::clicked, this, [this] {
        // The field changes only when the picker returns a file. The path is shown with native
        // separators.
        const auto f = ui::chooseOpenFile(QStringLiteral("Selecione o Certificado"), pastaBase(),
                                          QStringLiteral("Arquivos PFX (*.pfx);;Todos os Arquivos (*.*)"));
        if (f) edtCaminho->setText(QDir::toNativeSeparators(*f));
    });
    connect(sbtnLogoMarca, &QPushButton::clicked, this, [this] {
        const auto f = ui::chooseOpenFile(QStringLiteral("Selecione o Logo"), pastaBase(),
                                          QStringLiteral("Arquivos BMP (*.bmp);;Todos os Arquivos (*.*)"));
        if (f) edtLogoMarca->setText(QDir::toNativeSeparators(*f));
    });
    connect(sbtnNumSerie, &QPushButton::clicked, this, [this] { escolherCertificado(); });
    connect(btnConsultarEmpresas, &QPushButton::clicked, this, [this] { consultarEmpresas(); });

    // Wires one certificate info button. On each click, carregarCertificado loads the certificate
    // from the fields as typed, not as saved, and the lambda builds the text to show. If loading
    // fails, carregarCertificado has already shown its error and nothing more is displayed.
    auto info = [this](QPushButton *b, std::function<QString(const nfe::Certificado &)> texto) {
        connect(b, &QPushButton::clicked, this, [this, texto] {
            std::optional<nfe::Certificado> c;
            if (carregarCertificado(&c)) ui::showMessage(texto(*c));
        });
    };
    info(btnDataValidade, [](const nfe::Certificado &c) {
        // The expiry is moved to local time before its date is taken. For example, 01:00 UTC at
        // UTC−3 is 22:00 of the previous day, so that earlier day is shown.
        return c.validoAte().toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    });
    info(btnNumSerie, [](const nfe::Certificado &c) { return c.numeroSerie(); });
    info(btnSubjectName, [](const nfe::Certificado &c) {
        return c.subjectName() + QStringLiteral("\n\nRazão Social: ") + c.razaoSocial();
    });
    info(btnCNPJ, [](const nfe::Certificado &c) { return c.cnpj(); });
    info(btnIssuerName, [](const nfe::Certificado &c) {
        return c.issuerName() + QStringLiteral("\n\nCertificadora: ") + c.certificadora();
    });
}

// Copies every setting of a into its widget; combo boxes take the stored numbers directly as
// indices.
void TfrmConfiguraArquivoNFe::paraTela(const ArquivoNFe &a)
{
    cbSSLLib->setCurrentIndex(a.sslLib);
    cbCryptLib->setCurrentIndex(a.cryptLib);
    cbHttpLib->setCurrentIndex(a.httpLib);
    cbXmlSignLib->setCurrentIndex(a.xmlSignLib);
    edtCaminho->setText(a.caminho);
    edtSenha->setText(a.senha);
    edtNumSerie->setText(a.numSerie);
    edtPastaCertificados->setText(a.pastaCertificados);
    ckAtualizarXML->setChecked(a.atualizarXml);
    ckExibirErroSchema->setChecked(a.exibirErroSchema);
    edtFormatoAlerta->setText(a.formatoAlerta);
    cbFormaEmissao->setCurrentIndex(a.formaEmissao);
    cbModeloDF->setCurrentIndex(a.modeloDF);
    cbVersaoDF->setCurrentIndex(a.versaoDF);
    edtIdToken->setText(a.idToken);
    edtToken->setText(a.token);
    ckSalvar->setChecked(a.salvar);
    ckRetirarAcentos->setChecked(a.retirarAcentos);
    edtPathLogs->setText(a.pathSalvar);
    edtPathSchemas->setText(a.pathSchemas);
    cbUF->setCurrentIndex(ufsDestino().indexOf(a.uf));   // -1: nothing selected
    // Any ambiente other than 0 or 1 leaves both radio buttons unchecked.
    rgProducao->setChecked(a.ambiente == 0);
    rgHomologacao->setChecked(a.ambiente == 1);
    ckVisualizar->setChecked(a.visualizar);
    cbxSalvarSOAP->setChecked(a.salvarSoap);
    cbxAjustarAut->setChecked(a.ajustarAut);
    edtAguardar->setText(a.aguardar);
    edtTentativas->setText(a.tentativas);
    edtIntervalo->setText(a.intervalo);
    seTimeOut->setValue(a.timeOut);
    cbSSLType->setCurrentIndex(a.sslType);
    edtCertificadosCA->setText(a.certificadosCA);
    edtArquivoEnderecos->setText(a.arquivoEnderecos);
    edtProxyHost->setText(a.proxyHost);
    edtProxyPorta->setText(a.proxyPorta);
    edtProxyUser->setText(a.proxyUser);
    edtProxySenha->setText(a.proxyPass);
    cbxSalvarArqs->setChecked(a.arqSalvar);
    cbxPastaMensal->setChecked(a.pastaMensal);
    cbxAdicionaLiteral->setChecked(a.addLiteral);
    cbxEmissaoPathNFe->setChecked(a.emissaoPathNFe);
    cbxSalvaPathEvento->setChecked(a.salvarPathEvento);
    cbxSepararPorCNPJ->setChecked(a.separarPorCnpj);
    cbxSepararPorModelo->setChecked(a.separarPorModelo);
    edtPathNFe->setText(a.pathNFe);
    edtPathCan->setText(a.pathCan);
    edtPathCCe->setText(a.pathCCe);
    edtPathInu->setText(a.pathInu);
    edtPathDPEC->setText(a.pathDPEC);
    edtPathEvento->setText(a.pathEvento);
    edtPathPDF->setText(a.pathPdf);
    edtPathXMLAutorizadas->setText(a.pathXmlAutorizadas);
    edtEmitCNPJ->setText(a.cnpj);
    edtEmitIE->setText(a.ie);
    edtEmitRazao->setText(a.razaoSocial);
    edtEmitFantasia->setText(a.fantasia);
    edtEmitFone->setText(a.fone);
    edtEmitCEP->setText(a.cep);
    edtEmitLogradouro->setText(a.logradouro);
    edtEmitNumero->setText(a.numero);
    edtEmitComp->setText(a.complemento);
    edtEmitBairro->setText(a.bairro);
    edtEmitCodCidade->setText(a.codCidade);
    edtEmitCidade->setText(a.cidade);
    edtEmitUF->setText(a.ufEmitente);
    edtSmtpHost->setText(a.emailHost);
    edtSmtpPort->setText(a.emailPort);
    edtSmtpUser->setText(a.emailUser);
    edtSmtpPass->setText(a.emailPass);
    edtEmailAssunto->setText(a.emailAssunto);
    cbEmailSSL->setChecked(a.emailSsl);
    // Message lines are joined with newlines here and split again in daTela.
    mmEmailMsg->setPlainText(a.emailMensagem.join(QLatin1Char('\n')));
    rgRetrato->setChecked(a.danfeTipo == 0);
    rgPaisagem->setChecked(a.danfeTipo == 1);
    edtLogoMarca->setText(a.logoMarca);
    // Called explicitly because setCurrentIndex emits no change signal when the HTTP library index
    // is already the stored one, so the connected update would not run.
    atualizarSslType();
}

// Builds a fresh ArquivoNFe from the widgets alone; nothing is read from the file. A UF left at
// index -1 yields empty text.
ArquivoNFe TfrmConfiguraArquivoNFe::daTela() const
{
    ArquivoNFe a;
    a.sslLib = cbSSLLib->currentIndex();
    a.cryptLib = cbCryptLib->currentIndex();
    a.httpLib = cbHttpLib->currentIndex();
    a.xmlSignLib = cbXmlSignLib->currentIndex();
    a.caminho = edtCaminho->text();
    a.senha = edtSenha->text();
    a.numSerie = edtNumSerie->text();
    a.pastaCertificados = edtPastaCertificados->text();
    a.atualizarXml = ckAtualizarXML->isChecked();
    a.exibirErroSchema = ckExibirErroSchema->isChecked();
    a.formatoAlerta = edtFormatoAlerta->text();
    a.formaEmissao = cbFormaEmissao->currentIndex();
    a.modeloDF = cbModeloDF->currentIndex();
    a.versaoDF = cbVersaoDF->currentIndex();
    a.idToken = edtIdToken->text();
    a.token = edtToken->text();
    a.salvar = ckSalvar->isChecked();
    a.retirarAcentos = ckRetirarAcentos->isChecked();
    a.pathSalvar = edtPathLogs->text();
    a.pathSchemas = edtPathSchemas->text();
    a.uf = cbUF->currentText();
    // Any state other than Homologação checked, including neither button checked, is stored as 0
    // (Produção).
    a.ambiente = rgHomologacao->isChecked() ? 1 : 0;
    a.visualizar = ckVisualizar->isChecked();
    a.salvarSoap = cbxSalvarSOAP->isChecked();
    a.ajustarAut = cbxAjustarAut->isChecked();
    a.aguardar = edtAguardar->text();
    a.tentativas = edtTentativas->text();
    a.intervalo = edtIntervalo->text();
    a.timeOut = seTimeOut->value();
    a.sslType = cbSSLType->currentIndex();
    // Only these two paths are trimmed; the other text fields are taken exactly as typed.
    a.certificadosCA = edtCertificadosCA->text().trimmed();
    a.arquivoEnderecos = edtArquivoEnderecos->text().trimmed();
    a.proxyHost = edtProxyHost->text();
    a.proxyPorta = edtProxyPorta->text();
    a.proxyUser = edtProxyUser->text();
    a.proxyPass = edtProxySenha->text();
    a.arqSalvar = cbxSalvarArqs->isChecked();
    a.pastaMensal = cbxPastaMensal->isChecked();
    a.addLiteral = cbxAdicionaLiteral->isChecked();
    a.emissaoPathNFe = cbxEmissaoPathNFe->isChecked();
    a.salvarPathEvento = cbxSalvaPathEvento->isChecked();
    a.separarPorCnpj = cbxSepararPorCNPJ->isChecked();
    a.separarPorModelo = cbxSepararPorModelo->isChecked();
    a.pathNFe = edtPathNFe->text();
    a.pathCan = edtPathCan->text();
    a.pathCCe = edtPathCCe->text();
    a.pathInu = edtPathInu->text();
    a.pathDPEC = edtPathDPEC->text();
    a.pathEvento = edtPathEvento->text();
    a.pathPdf = edtPathPDF->text();
    a.pathXmlAutorizadas = edtPathXMLAutorizadas->text();
    a.cnpj = edtEmitCNPJ->text();
    a.ie = edtEmitIE->text();
    a.razaoSocial = edtEmitRazao->text();
    a.fantasia = edtEmitFantasia->text();
    a.fone = edtEmitFone->text();
    a.cep = edtEmitCEP->text();
    a.logradouro = edtEmitLogradouro->text();
    a.numero = edtEmitNumero->text();
    a.complemento = edtEmitComp->text();
    a.bairro = edtEmitBairro->text();
    a.codCidade = edtEmitCodCidade->text();
    a.cidade = edtEmitCidade->text();
    a.ufEmitente = edtEmitUF->text();
    a.emailHost = edtSmtpHost->text();
    a.emailPort = edtSmtpPort->text();
    a.emailUser = edtSmtpUser->text();
    a.emailPass = edtSmtpPass->text();
    a.emailAssunto = edtEmailAssunto->text();
    a.emailSsl = cbEmailSSL->isChecked();
    const QString msg = mmEmailMsg->toPlainText();
    // An empty memo becomes an empty list, because splitting an empty string would give one empty
    // line. For example, "a\nb" gives two lines.
    a.emailMensagem = msg.isEmpty() ? QStringList() : msg.split(QLatin1Char('\n'));
    a.danfeTipo = rgPaisagem->isChecked() ? 1 : 0;
    a.logoMarca = edtLogoMarca->text();
    return a;
}

bool TfrmConfiguraArquivoNFe::LerConfiguracao()
{
    // The screen is filled before the settings are applied, so it shows the file's values even
    // when applying fails. Afterwards only the wait fields are refreshed from a.
    const nfe::CofreSegredos cofre(pastaSegredos());
    ArquivoNFe a = lerArquivoNFe(arquivo(), pastaBase(), cofre);
    paraTela(a);
    QString erro;
    const bool ok = aplicarArquivoNFe(a, m_componente, m_ws, &erro);
    // Empty waits and attempts take the current values, shown back.
    edtAguardar->setText(a.aguardar);
    edtTentativas->setText(a.tentativas);
    edtIntervalo->setText(a.intervalo);
    // The error is shown after the screen has been filled; the false result reaches
    // GravarConfiguracao's caller.
    if (!ok) ui::showError(erro);
    return ok;
}

// Validates the fields, writes the file, then reloads it. The reload applies the saved settings to
// the components and shows the values as they were read back.
bool TfrmConfiguraArquivoNFe::GravarConfiguracao()
{
    // Waits, attempts and intervals are whole numbers (or empty).
    for (QLineEdit *e : {edtAguardar, edtTentativas, edtIntervalo}) {
        bool ok = false;
        // For example, "12" and " 12 " pass because of the trimming, an empty field passes, and
        // "1.5" fails. A number too large for an int also fails, because toInt reports failure on
        // overflow.
        e->text().trimmed().toInt(&ok);
        if (!e->text().trimmed().isEmpty() && !ok) {
            // Stops at the first bad field and focuses it; nothing is written.
            ui::messageBox(QStringLiteral("Informe um número inteiro."), QStringLiteral("Atenção"), ui::Icon::Warning);
            e->setFocus();
            return false;
        }
    }
    nfe::CofreSegredos cofre(pastaSegredos());
    QString erro;
    if (!gravarArquivoNFe(arquivo(), daTela(), cofre, &erro)) {
        ui::showError(QStringLiteral("Não foi possível gravar as configurações: %1").arg(erro));
        return false;
    }
    // The save reports success only if reading the file back and applying it also succeed.
    return LerConfiguracao();
}

// Uses a local component seeded with m_componente's configuration and replaces only the four
// certificate fields with what is typed. Only that local component is configured and loaded here.
// On failure it shows the error and leaves *c as it was.
bool TfrmConfiguraArquivoNFe::carregarCertificado(std::optional<nfe::Certificado> *c)
{
    nfe::ComponenteNFe comp(m_componente.configuracao());
    nfe::ConfiguracaoNFe cfg = comp.configuracao();
    cfg.arquivoCertificado = edtCaminho->text();
    cfg.senhaCertificado = edtSenha->text();
    cfg.numeroSerie = edtNumSerie->text();
    cfg.pastaCertificados = edtPastaCertificados->text();
    comp.configurar(cfg);
    QString erro;
    if (!comp.carregarCertificado(&erro)) {
        ui::showError(erro);
        return false;
    }
    *c = comp.certificado();
    return true;
}

// Starts from the field's folder, or from pastaBase() when the field is blank. The field changes
// only when a folder is returned, and it is shown with native separators.
void TfrmConfiguraArquivoNFe::escolherPasta(QLineEdit *campo)
{
    const QString inicio = campo->text().trimmed().isEmpty() ? pastaBase() : campo->text();
    const auto d = ui::chooseDirectory(QStringLiteral("Selecione a Pasta"), inicio);
    if (d) campo->setText(QDir::toNativeSeparators(*d));
}

void TfrmConfiguraArquivoNFe::escolherCertificado()
{
    QStringList avisos;
    // Lists the certificates in the folder as typed, trying the typed password.
    const auto lista = nfe::listarCertificados(edtPastaCertificados->text(), {edtSenha->text()}, &avisos);
    auto *f = new TfrSelecionarCertificado(lista, this);
    // The serial number is copied only when the selection is accepted. The dialog is deleted right
    // after in either case.
    if (ui::execModal(f) == QDialog::Accepted)
        edtNumSerie->setText(f->numeroSerie());
    delete f;
}

void TfrmConfiguraArquivoNFe::consultarEmpresas()
{
    // Returns without doing anything when the data module or its company dataset is missing.
    if (!DM || !DM->cdsEmpresa)
        return;
    auto *cds = DM->cdsEmpresa;
    if (!cds->active()) cds->open();
    // The user searches companies by R_SOCIAL or FANTASIA. The issuer fields below are then
    // overwritten from whichever record is current when Pesquisa returns.
    Pesquisa(cds, {QStringLiteral("R_SOCIAL"), QStringLiteral("FANTASIA")}, {}, {0, 0}, QString(), QString(), QString(),
             QString(), QStringLiteral("Empresa"), QString());
    auto v = [cds](const char *f) { return cds->fieldByName(QLatin1String(f)).asString(); };
    edtEmitCNPJ->setText(v("CNPJ"));
    edtEmitIE->setText(v("INS_EST"));
    edtEmitRazao->setText(v("R_SOCIAL"));
    edtEmitFantasia->setText(v("FANTASIA"));
    edtEmitFone->setText(v("TELEFONE"));
    edtEmitCEP->setText(v("CEP"));
    edtEmitLogradouro->setText(v("ENDERECO"));
    edtEmitNumero->setText(v("NUMERO"));
    edtEmitComp->setText(v("COMPLEMENTO"));
    edtEmitBairro->setText(v("BAIRRO"));
    edtEmitCodCidade->setText(v("CODIGO_MUNIC"));
    // CIDADE and UF are copied only when the dataset has those fields, and otherwise the edits
    // keep their text. The other fields are read without such a check.
    if (cds->findField(QStringLiteral("CIDADE"))) edtEmitCidade->setText(v("CIDADE"));
    if (cds->findField(QStringLiteral("UF"))) edtEmitUF->setText(v("UF"));
}

void TfrmConfiguraArquivoNFe::atualizarSslType()
{
    const int h = cbHttpLib->currentIndex();
    // The SSL type list is enabled only for HTTP library indices 2 and 3; index 0, for example,
    // disables it. A disabled list is still read and saved by daTela.
    cbSSLType->setEnabled(h == 2 || h == 3);
}
