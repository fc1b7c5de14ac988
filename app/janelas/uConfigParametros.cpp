/*
 * Edits the [SERVIDOR] section of PAF_ECF.INI in the configuration folder: database path,
 * read-only user name and password, till, price table, store, logo, printer and export folder.
 * Values are read into the fields once, on first show. They are written back only after the
 * operator confirms and the three numeric fields parse. Leaving the dialog by Fechar, Esc, the
 * close box or a declined confirmation goes through Sair. Sair ends the whole program while DM
 * still marks the setup as "N"; a successful save sets that mark to "S" first.
 */
#include "uConfigParametros.h"

#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppControl.h"
#include "platform/config/IniFile.h"
#include "platform/config/Settings.h"
#include "data/uDM.h"
#include "platform/ui/Messages.h"

// Global handle to the open dialog; the destructor clears it when it points here, since the dialog
// deletes itself on close.
TfrmConfigParametros *frmConfigParametros = nullptr;

namespace ui = tramel::ui;

static const QString kSecao = QStringLiteral("SERVIDOR");

TfrmConfigParametros::TfrmConfigParametros(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConfigParametros"));
    setWindowTitle(QStringLiteral("Configuração de Parametros"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *group = new QGroupBox(QStringLiteral("Confiruções de Inicialização do Sistema"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    // Strong focus lets showEvent put the focus on the group box rather than on the first field.
    group->setFocusPolicy(Qt::StrongFocus);
    auto *form = new QFormLayout(group);
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    edtDados = edit("edtDados");
    edtUserName = edit("edtUserName");
    // User name and password are shown but not editable, so Grava normally finds them unchanged
    // and leaves their bytes alone.
    edtUserName->setReadOnly(true);
    edtPass = edit("edtPass");
    edtPass->setReadOnly(true);
    edtPass->setEchoMode(QLineEdit::Password);
    edtCaixa = edit("edtCaixa");
    edtTabelaPreco = edit("edtTabelaPreco");
    edtLoja = edit("edtLoja");
    edtLogo = edit("edtLogo");
    edtImpressoa = edit("edtImpressoa");
    edtEporta = edit("edtEporta");
    btnLogo = new QPushButton(QStringLiteral("..."), this);
    btnLogo->setObjectName(QStringLiteral("btnLogo"));
    btnExporta = new QPushButton(QStringLiteral("..."), this);
    btnExporta->setObjectName(QStringLiteral("btnExporta"));
    // Pairs a field with its browse button in one row widget with zero margins.
    auto withButton = [this](QLineEdit *e, QPushButton *b) {
        auto *w = new QWidget(this);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(e);
        h->addWidget(b);
        return w;
    };
    form->addRow(QStringLiteral("Caminho banco de Dados:"), edtDados);
    form->addRow(QStringLiteral("Nome de Usuario"), edtUserName);
    form->addRow(QStringLiteral("Senha"), edtPass);
    form->addRow(QStringLiteral("Caixa Loja"), edtCaixa);
    form->addRow(QStringLiteral("Tabela Preço"), edtTabelaPreco);
    form->addRow(QStringLiteral("Código da Loja"), edtLoja);
    form->addRow(QStringLiteral("Caminho Logo Marca da Empresa"), withButton(edtLogo, btnLogo));
    form->addRow(QStringLiteral("Local Impressora Instalada"), edtImpressoa);
    form->addRow(QStringLiteral("Pasta de Exportação para o PDV"), withButton(edtEporta, btnExporta));

    btnConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    // With auto-default off, pressing Enter in a field does not trigger any of these buttons.
    for (QPushButton *b : {btnConfirmar, btnFechar, btnLogo, btnExporta})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnConfirmar);
    buttons->addWidget(btnFechar);
    auto *main = new QVBoxLayout(this);
    main->addWidget(group);
    main->addLayout(buttons);
    // The width is at least 560 and the height is the hint's; for example, a hint of 480×300 gives
    // a fixed 560×300.
    setFixedSize(sizeHint().expandedTo(QSize(560, 0)));

    connect(btnConfirmar, &QPushButton::clicked, this, &TfrmConfigParametros::BtnConfirmarClick);
    connect(btnFechar, &QPushButton::clicked, this, &TfrmConfigParametros::BtnFecharClick);
    connect(btnLogo, &QPushButton::clicked, this, &TfrmConfigParametros::BtnLogoClick);
    connect(btnExporta, &QPushButton::clicked, this, &TfrmConfigParametros::BtnExportaClick);
}

TfrmConfigParametros::~TfrmConfigParametros()
{
    if (frmConfigParametros == this)
        frmConfigParametros = nullptr;
}

QString TfrmConfigParametros::iniPath() const
{
    return QDir(tramel::config::configDir()).filePath(QStringLiteral("PAF_ECF.INI"));
}

void TfrmConfigParametros::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Loading only once keeps a second show from overwriting what the operator typed.
    if (!m_loaded)
        CarregaArquivo();
    // Relies on the object name GroupBox1 set in the constructor; findChild returns null without
    // it.
    findChild<QGroupBox *>(QStringLiteral("GroupBox1"))->setFocus();
}

void TfrmConfigParametros::CarregaArquivo()
{
    m_loaded = true;
    const tramel::config::IniFile ini(iniPath());
    sDados = ini.readString(kSecao, QStringLiteral("DADOS"));
    sUserName = ini.readString(kSecao, QStringLiteral("User_Name"));
    sPassWord = ini.readString(kSecao, QStringLiteral("PASSWORD"));
    // A missing key reads as 1 for till, price table and store.
    sCaixa = ini.readInteger(kSecao, QStringLiteral("CAIXA"), 1);
    sTabelaPreco = ini.readInteger(kSecao, QStringLiteral("TABELA_PRECO"), 1);
    sLoja = ini.readInteger(kSecao, QStringLiteral("LOJA"), 1);
    sLogo = ini.readString(kSecao, QStringLiteral("LOGO"));
    sImpressora = ini.readString(kSecao, QStringLiteral("IMPRESSORA"));
    sExporta = ini.readString(kSecao, QStringLiteral("EXPORTA"));
    edtDados->setText(sDados);
    edtUserName->setText(sUserName);
    edtPass->setText(sPassWord);
    edtCaixa->setText(QString::number(sCaixa));
    edtTabelaPreco->setText(QString::number(sTabelaPreco));
    edtLoja->setText(QString::number(sLoja));
    edtLogo->setText(sLogo);
    edtImpressoa->setText(sImpressora);
    edtEporta->setText(sExporta);
}

void TfrmConfigParametros::BtnLogoClick()
{
    // Cancelling the chooser leaves the field as it was.
    if (const auto f = ui::chooseOpenFile(QStringLiteral("Logo Marca da Empresa"), edtLogo->text(),
                                          QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp *.gif);;"
                                                         "Todos os arquivos (*)")))
        edtLogo->setText(QDir::toNativeSeparators(*f));
}

void TfrmConfigParametros::BtnExportaClick()
{
    // The files are written as this text followed directly by their names,
    // so the folder is stored with its trailing separator.
    if (auto d = ui::chooseDirectory(QStringLiteral("Pasta de Exportação"), edtEporta->text())) {
        QString folder = QDir::toNativeSeparators(*d);
        if (!folder.endsWith(QDir::separator()))
            folder += QDir::separator();
        edtEporta->setText(folder);
    }
}

bool TfrmConfigParametros::Grava()
{
    bool okCaixa = false, okTabela = false, okLoja = false;
    // Each number is trimmed before parsing: " 12 " gives 12, while "12a" or an empty field fails
    // and nothing is written.
    const int caixa = edtCaixa->text().trimmed().toInt(&okCaixa);
    const int tabela = edtTabelaPreco->text().trimmed().toInt(&okTabela);
    const int loja = edtLoja->text().trimmed().toInt(&okLoja);
    if (!okCaixa || !okTabela || !okLoja)
        return false;   // nothing written
    sDados = edtDados->text();
    sUserName = edtUserName->text();
    sPassWord = edtPass->text();
    sCaixa = caixa;
    sTabelaPreco = tabela;
    sLoja = loja;
    sLogo = edtLogo->text();
    sImpressora = edtImpressoa->text();
    sExporta = edtEporta->text();
    // The member copies are updated before the file is opened, so they change even if the save
    // fails.
    tramel::config::IniFile ini(iniPath());
    // A key is written when missing or changed: one that keeps its value
    // keeps its bytes too (a read-only user name or password with a byte the
    // code page has no character for must not come back different).
    auto grava = [&](const QString &chave, const QString &valor) {
        const auto atual = ini.value(kSecao, chave);
        // value returns nothing for a missing key; either that or a different text triggers the
        // write.
        if (!atual || *atual != valor)
            ini.writeString(kSecao, chave, valor);
    };
    grava(QStringLiteral("DADOS"), sDados);
    grava(QStringLiteral("User_Name"), sUserName);
    grava(QStringLiteral("PASSWORD"), sPassWord);
    grava(QStringLiteral("CAIXA"), QString::number(sCaixa));
    grava(QStringLiteral("TABELA_PRECO"), QString::number(sTabelaPreco));
    grava(QStringLiteral("LOJA"), QString::number(sLoja));
    grava(QStringLiteral("LOGO"), sLogo);
    grava(QStringLiteral("IMPRESSORA"), sImpressora);
    grava(QStringLiteral("EXPORTA"), sExporta);
    // Marks the file as configured on every successful confirmation.
    grava(QStringLiteral("CONFIGURADO"), QStringLiteral("S"));
    // The result is the save's, so a write error reaches the caller as false.
    return ini.save();
}

void TfrmConfigParametros::BtnConfirmarClick()
{
    // Declining the confirmation still runs Sair, which can end the program when it is not yet
    // configured.
    if (!ui::confirm(QStringLiteral("Deseja Realmente Salvar as Informações Alteradas?"))) {
        ui::messageBox(QStringLiteral("Alteração Cancelada!"), windowTitle(), ui::Icon::Error);
        Sair();
        return;
    }
    if (!Grava()) {
        ui::messageBox(QStringLiteral("Erro ao gravar arquivo de configuração!"), windowTitle(), ui::Icon::Error);
        return;
    }
    // Updating the in-memory mark keeps later exits through Sair from ending the program.
    if (DM)
        DM->CONFIGURADO = QStringLiteral("S");
    ui::messageBox(QStringLiteral("Arquivo Gravado com sucesso!"), windowTitle(), ui::Icon::Information);
    // Restores the parent's top-level window from a maximized or minimized state.
    if (parentWidget())
        parentWidget()->window()->showNormal();
    // accept bypasses Sair; with WA_DeleteOnClose the dialog is then destroyed.
    accept();
}

void TfrmConfigParametros::BtnFecharClick()
{
    Sair();
}

void TfrmConfigParametros::reject()
{
    // Esc and the window's close button reach reject, so they too pass through Sair.
    Sair();
}

void TfrmConfigParametros::Sair()
{
    // Only the exact text "N" ends the program; any other mark, or no DM, just closes the dialog.
    if (DM && DM->CONFIGURADO == QLatin1String("N"))
        tramel::app::encerrarAplicacao();
    // The dialog still closes after encerrarAplicacao returns.
    QDialog::reject();
}
