// The NF-e window driven headless: a note composed from an order, saved,
// its items generated and discounted, guarded when authorised, signed with
// the settings file in effect and sent to the local tax-authority service.

#include "data/uDM.h"
#include "fiscal/janelas/uConfiguraArquivoNFe.h"
#include "fiscal/janelas/uNotaFiscalEletronica.h"
#include "fiscal/TransmissaoNFe.h"
#include "fiscal/janelas/uStatus.h"
#include "platform/config/Settings.h"
#include "platform/nfe/Assinatura.h"
#include "platform/nfe/ComponenteNFe.h"
#include "platform/nfe/NFeXml.h"
#include "platform/nfe/WebServicesNFe.h"
#include "platform/nfe/danfe/Danfe.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/NotaExemplo.h"
#include "tests/support/SefazLocalTeste.h"
#include "tests/support/Teclado.h"
#include "tests/support/TestDb.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include "platform/dataset/ClientDataSet.h"
#include <QProcess>
#include <QTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace tramel;
namespace ui = tramel::ui;

namespace {

using tramel::testsupport::pastaSchemas;

} // namespace

// What the tests against the local service set up (see ligarServico).
struct NotaNoServico {
    // Members are destroyed in reverse order, so the window goes first, then the service, the
    // factory and finally the message script.
    ui::MessageScript msgs;
    // One factory produces both the local service's material and the company's pfx, through
    // iniciarSefaz and certificadoDe.
    testsupport::FabricaCertificados fab;
    std::unique_ptr<testsupport::SefazLocalTeste> sefaz;
    std::unique_ptr<TfrmNotaFiscalEletronica> janela;
};

// init gives every slot a new config folder, a new database with PAF_ECF.INI pointing at it, the
// DM data module, a second connection for checks and seed rows: store 1, two payment plans, client
// 1, product 1, finished order 10 and open order 11. cleanup undoes these steps in reverse.
class TstNotaFiscalJanela : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> cfg, base;
    QSqlDatabase sql;
    QStringList dialogos;   // the modal windows the code under test opened
    int formaEmissao = 0;   // of the settings the next configurar() saves

    // Runs on the "verifica" connection, not through DM.
    bool exec(const QString &s, const QVariantList &b = {}) { return test::exec(sql, s, b); }

    // A new note for order 10 in store 1, saved.
    void compor(TfrmNotaFiscalEletronica &f, ui::MessageScript &msgs)
    {
        // Incluir enters "Insert" mode with series 1 and an outgoing note preset.
        f.btnIncluir->click();
        QCOMPARE(f.sModo, QStringLiteral("Insert"));
        QCOMPARE(f.edtSerie->text(), QStringLiteral("1"));
        QVERIFY(f.rbSaida->isChecked());
        f.cbEmpresa->setCurrentIndex(f.cbEmpresa->findData(1));
        f.edtOrcamento->setText(QStringLiteral("10"));
        // setText does not emit editingFinished, so it is emitted by hand. The order lookup fills
        // the client, the UF and payment plan 2 from TB_PAGAMENTO_PDV.
        emit f.edtOrcamento->editingFinished();
        QCOMPARE(f.edtNomeCliente->text(), QStringLiteral("CONFECCOES ARAUJO SA"));
        QCOMPARE(f.edtUF->text(), QStringLiteral("SP"));
        QCOMPARE(f.cbFormaPagamento->currentData().toInt(), 2);
        f.edtCfop->setText(QStringLiteral("6102"));
        emit f.edtCfop->editingFinished();
        f.edtQtVolumes->setText(QStringLiteral("2"));
        f.edtEspecie->setText(QStringLiteral("ROLOS"));
        f.btnSalvar->click();
        // A successful save leaves insert mode. On failure the collected messages are printed.
        QVERIFY2(f.sModo.isEmpty(), qPrintable(msgs.texts().join('|')));
        QVERIFY(f.notaAtual() > 0);
    }

    // The settings window saves a certificate (a file, or a serial number
    // of the certificate folder) with homologation, layout 4.00 and the
    // schema and save folders.
    void configurar(const QString &arquivo, const QString &serie, const QString &pasta, ui::MessageScript &msgs,
                    testsupport::SefazLocalTeste *sefaz = nullptr)
    {
        // Cleared so the empty check below only sees messages from this save.
        msgs.clear();
        TfrmConfiguraArquivoNFe s;
        // Only against the local service: UF BA, its CA file and address file, the folders for
        // authorised XML and PDFs, and the emission form taken from formaEmissao.
        if (sefaz) {
            s.cbUF->setCurrentIndex(s.cbUF->findText(QStringLiteral("BA")));
            s.edtCertificadosCA->setText(sefaz->arquivoCa());
            s.edtArquivoEnderecos->setText(sefaz->arquivoEnderecos());
            s.edtPathXMLAutorizadas->setText(base->filePath(QStringLiteral("autorizadas")));
            s.edtPathPDF->setText(base->filePath(QStringLiteral("pdf")));
            s.cbFormaEmissao->setCurrentIndex(formaEmissao);
        }
        s.edtCaminho->setText(arquivo);
        s.edtNumSerie->setText(serie);
        if (!pasta.isEmpty())
            s.edtPastaCertificados->setText(pasta);
        s.edtSenha->setText(QStringLiteral("1234"));
        s.cbVersaoDF->setCurrentIndex(3);
        s.rgHomologacao->setChecked(true);
        s.edtPathSchemas->setText(pastaSchemas());
        // The logs folder is base/xml, which xmlGravados lists.
        s.edtPathLogs->setText(base->filePath(QStringLiteral("xml")));
        s.btnSalvarConfig->click();
        QVERIFY2(msgs.records().isEmpty(), qPrintable(msgs.texts().join('|')));
    }

    // The issuer's certificate file (CNPJ 11.222.333/0001-81, password 1234).
    QString certificadoDaEmpresa()
    {
        // Writes the factory's default certificate to base/empresa.pfx and returns an empty path
        // when the file cannot be opened.
        testsupport::FabricaCertificados fab;
        const QString pfx = base->filePath(QStringLiteral("empresa.pfx"));
        QFile c(pfx);
        if (!c.open(QIODevice::WriteOnly))
            return QString();
        c.write(fab.emitir({}));
        return pfx;
    }

    // Only *.xml names in the logs folder, so an empty list means nothing was written there.
    QStringList xmlGravados() const
    {
        return QDir(base->filePath(QStringLiteral("xml"))).entryList({QStringLiteral("*.xml")});
    }

private slots:
    void init()
    {
        cfg = std::make_unique<QTemporaryDir>();
        base = std::make_unique<QTemporaryDir>();
        // The config folder is where PAF_ECF.INI is written below.
        config::setConfigDir(cfg->path());
        const auto params = test::freshDatabase(*base);
        QFile f(QDir(cfg->path()).filePath(QStringLiteral("PAF_ECF.INI")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(("[SERVIDOR]\r\nDADOS=" + params.database + "\r\nUser_Name=SYSDBA\r\n").toUtf8());
        // Closed before DataModuleCreate runs, so the file's contents are on disk by then.
        f.close();
        DM = new TDM;
        QVERIFY(DM->DataModuleCreate());
        // A separate named connection for checks. cleanup drops the handle before removeDatabase.
        sql = test::open(params, QStringLiteral("verifica"));
        TfrmConfiguraArquivoNFe::definirLocais(base->filePath(QStringLiteral("tramel.ini")), base->path(),
                                               base->filePath(QStringLiteral("segredos")));
        dialogos.clear();
        formaEmissao = 0;
        // The default hook records the class name of each modal dialog into dialogos.
        ui::FormRegistry::setExecHook([this](QDialog *d) { dialogos << QString::fromLatin1(d->metaObject()->className()); });
        // Store 1 gets CNPJ 11.222.333/0001-81, the same as the factory's default certificate, and
        // a Bahia municipality.
        QVERIFY(exec(QStringLiteral("UPDATE TB_LOJAS SET R_SOCIAL = 'MALHAS TESTE LTDA', CNPJ = '11.222.333/0001-81', "
                                    "INS_EST = '12345678', ENDERECO = 'RUA DA GRACA', NUMERO = '120', BAIRRO = 'CENTRO', "
                                    "CEP = '40010-000', CODIGO_MUNIC = '2927408' WHERE ID_LOJA = 1")));
        QVERIFY(exec(QStringLiteral("INSERT INTO TB_PLANO_PAGAMENTO (ID_PLANO_PAGAMENTO, DESCRICAO_PAGAMENTO) VALUES (1, 'A VISTA')")));
        QVERIFY(exec(QStringLiteral("INSERT INTO TB_PLANO_PAGAMENTO (ID_PLANO_PAGAMENTO, DESCRICAO_PAGAMENTO) VALUES (2, 'CARTAO')")));
        QVERIFY(exec(QStringLiteral("INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, TP_CLIENTE, CNPJ_CPF, INSC_RG, R_SOCIAL, "
                                    "ENDERECO, NUMERO, BAIRRO, CEP) VALUES (1, '3550308', 'Juridica', '45.723.174/0001-10', "
                                    "'110042490114', 'CONFECCOES ARAUJO SA', 'AV PAULISTA', '1000', 'BELA VISTA', '01310-100')")));
        // The product carries CFOP 5102 and 6102 and rates 18 and 12. compor types 6102 for the
        // São Paulo client.
        QVERIFY(exec(QStringLiteral("INSERT INTO TB_PRODUTO (ID_PRODUTO, ID_GRUPO_PRODUTO, DESCRICAO, UNIDADE, REFERENCIA, NCM, "
                                    "CFOP_BA, CFOP_OUTROS, ALIQUOTA, ALIQUOTA_OUTROS, COD_CSOSN) VALUES "
                                    "(1, 1, 'MALHA PIQUET', 'KG', 'MP-1', '60062200', 5102, 6102, 18, 12, '102')")));
        // Order 10 is finished ('F') with a 5.00 discount. Its items are 12.345 × 39.90 = 492.57
        // and 2 × 39.90 = 79.80, total 572.37.
        QVERIFY(exec(QStringLiteral("INSERT INTO TB_PDV (ID_PDV, ID_CLIENTE, ID_LOJA, STATUS, VL_DESC) VALUES (10, 1, 1, 'F', 5.00)")));
        QVERIFY(exec(QStringLiteral("INSERT INTO TB_ITEM_PDV VALUES (1, 10, 1, 1, 1, 12.345, 39.90, 492.57)")));
        QVERIFY(exec(QStringLiteral("INSERT INTO TB_ITEM_PDV VALUES (2, 10, 1, 1, 2, 2.000, 39.90, 79.80)")));
        QVERIFY(exec(QStringLiteral("INSERT INTO TB_PAGAMENTO_PDV (ID_PAGAMENTO_PDV, ID_PDV, ID_PLANO_PAGAMENTO) VALUES (1, 10, 2)")));
        // Order 11 is still open ('A'), so typing it fails the lookup and the search must leave it
        // out.
        QVERIFY(exec(QStringLiteral("INSERT INTO TB_PDV (ID_PDV, ID_CLIENTE, ID_LOJA, STATUS) VALUES (11, 1, 1, 'A')")));
    }
    void cleanup()
    {
        ui::FormRegistry::setExecHook({});
        TfrmConfiguraArquivoNFe::definirLocais({}, {}, {});
        // The handle is released before removeDatabase, since Qt warns when a connection is
        // removed while still in use. DM and the temporary folders go after it.
        sql = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("verifica"));
        delete DM;
        DM = nullptr;
        config::setConfigDir(QString());
        base.reset();
        cfg.reset();
    }

    void comporGerarEDescontar()
    {
        ui::MessageScript msgs;
        TfrmNotaFiscalEletronica f;
        // A new window can only add. Save stays off until a note is being edited.
        QVERIFY(f.btnIncluir->isEnabled());
        QVERIFY(!f.btnSalvar->isEnabled());

        // Save refuses a note without order; an order not finished is not found.
        f.btnIncluir->click();
        f.btnSalvar->click();
        // The message has a line of 26 spaces between its two texts.
        QCOMPARE(msgs.lastText(), QStringLiteral("    A T E N Ç Ã O  !!!!!! \n%1\n  Favor Informar Pedido").arg(QString(26, QLatin1Char(' '))));
        // The miss opens the order search, which offers finished orders only.
        QStringList buscas;
        int linhas = -1;
        ui::FormRegistry::setExecHook([&](QDialog *d) {
            buscas << QString::fromLatin1(d->metaObject()->className());
            // Counts the search table's rows: 1 means only the finished order 10 is offered.
            if (auto *t = d->findChild<QTableView *>()) linhas = t->model()->rowCount();
            // Rejected, so the field stays empty after the miss.
            d->done(QDialog::Rejected);
        });
        f.edtOrcamento->setText(QStringLiteral("11"));
        emit f.edtOrcamento->editingFinished();
        QVERIFY(msgs.lastText().contains(QStringLiteral("   Pedido não Encontrado             \n   Ou não Faturado")));
        QVERIFY(f.edtOrcamento->text().isEmpty());
        QCOMPARE(buscas, QStringList{QStringLiteral("TFD_PESQUISA")});
        QCOMPARE(linhas, 1);
        // Space picks an order there (the only one) and brings its client.
        ui::FormRegistry::setExecHook([](QDialog *d) { d->done(QDialog::Accepted); });
        // Accepting with no repositioning takes the only row, order 10.
        QTest::keyClick(f.edtOrcamento, Qt::Key_Space);
        QCOMPARE(f.edtOrcamento->text(), QStringLiteral("10"));
        QCOMPARE(f.edtNomeCliente->text(), QStringLiteral("CONFECCOES ARAUJO SA"));
        ui::FormRegistry::setExecHook([](QDialog *d) {
            // The hook positions cdsCfop on 6102 before accepting, and the field then shows that
            // code.
            d->done(DM->cdsCfop->locate(QStringLiteral("CFCOD"), 6102) ? QDialog::Accepted : QDialog::Rejected);
        });
        QTest::keyClick(f.edtCfop, Qt::Key_Space);
        QCOMPARE(f.edtCfop->text(), QStringLiteral("6102"));
        QVERIFY(f.edtNaturezaOperacao->text().startsWith(QStringLiteral("6102 - ")));
        // The client: an unknown code (or letters) says so and opens the
        // client search; Space opens it too, and a choice brings the client.
        buscas.clear();
        ui::FormRegistry::setExecHook([&](QDialog *d) {
            buscas << QString::fromLatin1(d->metaObject()->className());
            d->done(QDialog::Rejected);
        });
        // An unknown number and text with letters and a quote get the same answer: the message, an
        // emptied field, and one search each.
        for (const QString &codigo : {QStringLiteral("99"), QStringLiteral("1A'")}) {
            f.edtCodCliente->setText(codigo);
            emit f.edtCodCliente->editingFinished();
            QVERIFY(msgs.lastText().contains(QStringLiteral("   Cliente não Encontrado")));
            QVERIFY(f.edtCodCliente->text().isEmpty());
        }
        QCOMPARE(buscas, (QStringList{QStringLiteral("TFD_PESQUISA"), QStringLiteral("TFD_PESQUISA")}));
        // The name is cleared so the check after Space proves the client was brought back.
        f.edtNomeCliente->clear();
        ui::FormRegistry::setExecHook([](QDialog *d) {
            d->done(DM->cdsCliente->locate(QStringLiteral("ID_CLIENTE"), 1) ? QDialog::Accepted : QDialog::Rejected);
        });
        QTest::keyClick(f.edtCodCliente, Qt::Key_Space);
        QCOMPARE(f.edtCodCliente->text(), QStringLiteral("1"));
        QCOMPARE(f.edtNomeCliente->text(), QStringLiteral("CONFECCOES ARAUJO SA"));
        QCOMPARE(f.edtCep->text(), QStringLiteral("01310-100"));
        ui::FormRegistry::setExecHook({});
        // Cancel discards the insert before the real composition.
        f.btnCancelar->click();

        compor(f, msgs);
        // The first note of series 1 gets number 1.
        QCOMPARE(f.edtNrNota->text(), QStringLiteral("1"));
        QCOMPARE(f.grdNotas->rowCount(), 1);
        // "&Pesquisar" finds it again.
        const qint64 nota = f.notaAtual();
        // Selects row 0. The accepted search then brings back the same note.
        f.selecionarNota(0);
        ui::FormRegistry::setExecHook([](QDialog *d) { d->done(QDialog::Accepted); });
        f.btnPesquisar->click();
        ui::FormRegistry::setExecHook({});
        QCOMPARE(f.notaAtual(), nota);
        // Column 8 is the state, and notes being typed are shown in light grey.
        QCOMPARE(f.grdNotas->item(0, 8)->text(), QStringLiteral("Em Digitacao"));
        QCOMPARE(f.grdNotas->item(0, 8)->foreground().color(), QColor(Qt::lightGray));
        QVERIFY(f.btnGerarNFe->isEnabled());
        QVERIFY(!f.btnAssinarEnviar->isEnabled());

        // Generating creates one item per order item. Totals: 572.37 − 5.00 = 567.37, and
        // generating cannot be repeated.
        f.btnGerarNFe->click();
        QCOMPARE(msgs.lastText(), QStringLiteral("Nota Fiscal Gerada com Sucesso "));
        QCOMPARE(f.grdItens->rowCount(), 2);
        QVERIFY(!f.btnGerarNFe->isEnabled());
        QVERIFY(f.btnAssinarEnviar->isEnabled());
        QCOMPARE(f.lblTotalProdutos->text(), QStringLiteral("572,37"));
        QCOMPARE(f.lblDesconto->text(), QStringLiteral("5,00"));
        QCOMPARE(f.lblTotalNota->text(), QStringLiteral("567,37"));

        // A discount on the second item replaces its share of the order discount
        // (0.70 of the 5.00): 4.30 + 1.50; then one refused by "No".
        f.grdItens->setCurrentCell(1, 0);
        // The queued answers are consumed in order: the amount typed, then Yes to the
        // confirmation.
        msgs.answerInput(QStringLiteral("1,50"));
        msgs.answer(ui::Answer::Yes);
        f.btnDesconto->click();
        QCOMPARE(msgs.lastText(), QStringLiteral("Desconto Realizado Com Sucesso"));
        QCOMPARE(f.lblTotalNota->text(), QStringLiteral("566,57"));
        msgs.answerInput(QStringLiteral("3,00"));
        // No at the confirmation leaves the total at 566.57.
        msgs.answer(ui::Answer::No);
        f.btnDesconto->click();
        QCOMPARE(msgs.lastText(), QStringLiteral("Desconto Cancelado"));
        QCOMPARE(f.lblTotalNota->text(), QStringLiteral("566,57"));

        // Authorised: discounts and deletions refused.
        QVERIFY(exec(QStringLiteral("UPDATE TB_NOTA_FISCAL SET SITUACAO = 'Autorizada', STATUS = 'S', PROTOCOLO_AUTORIZACAO = '129260000012345'")));
        // The state is changed straight in the database, so the note is selected again to reload
        // it.
        f.selecionarNota(f.notaAtual());
        f.btnDesconto->click();
        QCOMPARE(msgs.lastText(), QStringLiteral("Nota Fiscal Já Autorizada. Operação Negada"));
        // Yes is queued so that a confirmation, if asked, would accept; the refusal then comes
        // from the authorised state.
        msgs.answer(ui::Answer::Yes);
        f.btnExcluir->click();
        QCOMPARE(msgs.lastText(), QStringLiteral("Nota Fiscal Já Autorizada. Exclusão Negada"));
        f.btnAssinarEnviar->click();
        QCOMPARE(msgs.lastText(), QStringLiteral("Nota Fiscal Já Assinada e Enviada"));
        // The refusals left both items in place.
        QCOMPARE(test::scalar(sql, QStringLiteral("SELECT COUNT(*) FROM TB_ITEM_NOTA_FISCAL")).toInt(), 2);

        // Back to typing: deleted with its items.
        QVERIFY(exec(QStringLiteral("UPDATE TB_NOTA_FISCAL SET SITUACAO = 'Em Digitacao', STATUS = NULL, PROTOCOLO_AUTORIZACAO = NULL")));
        f.selecionarNota(f.notaAtual());
        msgs.answer(ui::Answer::Yes);
        f.btnExcluir->click();
        QCOMPARE(test::scalar(sql, QStringLiteral("SELECT COUNT(*) FROM TB_NOTA_FISCAL")).toInt(), 0);
        QCOMPARE(test::scalar(sql, QStringLiteral("SELECT COUNT(*) FROM TB_ITEM_NOTA_FISCAL")).toInt(), 0);
        // After deleting, no note is current.
        QCOMPARE(f.notaAtual(), qint64(0));
    }

    // The local tax-authority service with the company's certificate
    // factory; the settings point at it.
    std::unique_ptr<testsupport::SefazLocalTeste> iniciarSefaz(testsupport::FabricaCertificados &fab)
    {
        // The service validates against the same schema folder the settings point at.
        auto s = std::make_unique<testsupport::SefazLocalTeste>(fab, pastaSchemas());
        QString erro;
        if (!s->iniciar(&erro)) {
            // Returns null with a warning, and ligarServico turns that into a failure.
            qWarning() << erro;
            return nullptr;
        }
        return s;
    }

    // Like certificadoDaEmpresa, but the pfx is issued by the given factory, the same one the
    // service was started with.
    QString certificadoDe(testsupport::FabricaCertificados &fab)
    {
        const QString pfx = base->filePath(QStringLiteral("empresa.pfx"));
        QFile c(pfx);
        if (!c.open(QIODevice::WriteOnly)) return QString();
        c.write(fab.emitir({}));
        return pfx;
    }

    // The local service and the settings pointing at it, the company's
    // certificate written from its factory; then, for abrirNota, a window on
    // screen with a note typed, saved and generated. False when skipped (no
    // schemas) or failed: the test returns.
    bool ligarServico(NotaNoServico &n)
    {
        if (!nfe::ValidadorEsquemas(pastaSchemas()).disponivel()) {
            // qSkip does not return by itself, so the false result makes every caller return at
            // once.
            QTest::qSkip(qPrintable(QStringLiteral("Schemas NF-e 4.00 ausentes em %1 (defina TRAMEL_NFE_SCHEMAS)")
                                        .arg(pastaSchemas())),
                         __FILE__, __LINE__);
            return false;
        }
        n.sefaz = iniciarSefaz(n.fab);
        if (!n.sefaz) {
            // Same pattern: the failure is recorded and the caller returns on false.
            QTest::qFail("o serviço local não iniciou", __FILE__, __LINE__);
            return false;
        }
        // With an empty serial and folder, the pfx file is the certificate used.
        configurar(certificadoDe(n.fab), QString(), QString(), n.msgs, n.sefaz.get());
        return true;
    }
    bool abrirNota(NotaNoServico &n)
    {
        if (!ligarServico(n))
            return false;
        n.janela = std::make_unique<TfrmNotaFiscalEletronica>();
        // The window must be on screen, and naTela is given the message script.
        if (!test::naTela(n.janela.get(), n.msgs)) {
            QTest::qFail("a janela não abriu", __FILE__, __LINE__);
            return false;
        }
        compor(*n.janela, n.msgs);
        // Generating the items leaves the note ready for signing and sending.
        QTest::mouseClick(n.janela->btnGerarNFe, Qt::LeftButton);
        return true;
    }

    // Values of the first row, or an empty list when the query fails or finds nothing. value() on
    // an empty list gives an invalid QVariant, so the checks fail instead of crashing.
    QVariantList umaLinha(const QString &select)
    {
        QSqlQuery q(sql);
        QVariantList r;
        if (q.exec(select) && q.next())
            for (int i = 0; i < q.record().count(); ++i) r << q.value(i);
        return r;
    }

    // Reads SITUACAO without a WHERE, so the tests keep a single note in the table.
    QString situacao() { return test::scalar(sql, QStringLiteral("SELECT SITUACAO FROM TB_NOTA_FISCAL")).toString(); }

    // A note sent from the window: signed, sent over TLS, authorised; the
    // protocol stored with the note and the nfeProc in the month folder.
    void notaAutorizadaPelaSefaz()
    {
        NotaNoServico cenario;
        if (!abrirNota(cenario)) return; // skipped or failed, as it said
        // References into the scenario, not copies.
        auto &[msgs, fab, sefaz, janela] = cenario;
        TfrmNotaFiscalEletronica &f = *janela;
        // A return note, which the XML later shows as finNFe 4.
        f.rbDevolucao->setChecked(true);
        msgs.clear();
        QVERIFY(sefaz->comando(QStringLiteral("processando 1")));
        QTest::mouseClick(f.btnAssinarEnviar, Qt::LeftButton);
        QVERIFY2(msgs.records().isEmpty(), qPrintable(msgs.texts().join('|')));

        const QVariantList linha = umaLinha(QStringLiteral("SELECT SITUACAO, STATUS, CHAVE_NFE, PROTOCOLO_AUTORIZACAO, RECIBO, "
                                                         "DT_AUTORIZACAO FROM TB_NOTA_FISCAL"));
        QCOMPARE(linha.value(0).toString(), QStringLiteral("Autorizada"));
        QCOMPARE(linha.value(1).toString(), QStringLiteral("S"));
        const QString chave = linha.value(2).toString();
        // A 44-digit key and a 15-digit protocol.
        QCOMPARE(chave.size(), 44);
        QCOMPARE(linha.value(3).toString().size(), 15);
        QVERIFY(!linha.value(4).toString().isEmpty());
        QCOMPARE(f.edtProtocolo->text(), linha.value(3).toString());
        const QDateTime quando = linha.value(5).toDateTime();
        // The nfeProc lies in the authorised folder under the yyyyMM of DT_AUTORIZACAO, named
        // after the key.
        const QString proc = base->filePath(QStringLiteral("autorizadas/") + quando.toString(QStringLiteral("yyyyMM")) + '/'
                                            + chave + QStringLiteral("-nfe.xml"));
        nfe::NFeCarregada n;
        QString erro;
        QVERIFY2(nfe::carregarArquivoNFe(proc, &n, &erro), qPrintable(erro));
        QVERIFY(n.processada);
        QCOMPARE(n.protocolo, linha.value(3).toString());
        // The stored XML keeps a valid signature and still passes the schemas.
        QVERIFY(nfe::verificarAssinatura(n.xmlOriginal, &erro));
        QVERIFY(n.xmlOriginal.contains("<finNFe>4</finNFe>"));
        QVERIFY(nfe::ValidadorEsquemas(pastaSchemas()).validar(n.xmlOriginal).ok);
        const QString log = f.mmDados->toPlainText();
        // The sending log lists the environment, the service's application version and cStat 104.
        QVERIFY2(log.contains(QStringLiteral("Envio NFe\ntpAmb: 2\nverAplic: SEFAZ-LOCAL-1.0\ncStat: 104\n")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("Protocolo: ") + linha.value(3).toString()));
        QVERIFY(f.mmResposta->toPlainText().contains(QStringLiteral("<retConsReciNFe")));
        QVERIFY(f.mmXmlResposta->isReadOnly());
        QVERIFY(f.mmXmlResposta->toPlainText().contains(QStringLiteral("nfeResultMsg")));
        QVERIFY(QFile::exists(base->filePath(QStringLiteral("temp.xml"))));
        // The DANFE: previewed, and its PDF in the PDF folder.
        QCOMPARE(dialogos, QStringList{QStringLiteral("tramel::report::PreviewDialog")});
        const QString pdf = base->filePath(QStringLiteral("pdf/") + chave + QStringLiteral("-nfe.pdf"));
        QVERIFY(QFile::exists(pdf));
        // The text of the PDF is checked only where pdftotext is installed.
        if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
            QVERIFY(p.waitForFinished(30000));
            const QString texto = QString::fromUtf8(p.readAllStandardOutput());
            QVERIFY2(texto.contains(nfe::chaveFormatada(chave)), qPrintable(texto));
            QVERIFY(texto.contains(QStringLiteral("Nº 000.000.001")));
            QVERIFY(texto.contains(linha.value(3).toString()));
            QVERIFY(texto.contains(f.lblTotalNota->text()));
        }

        // Sent once only: a second click is refused before anything goes out.
        const int pedidos = int(sefaz->requisicoes().size());
        msgs.clear();
        QTest::mouseClick(f.btnAssinarEnviar, Qt::LeftButton);
        QCOMPARE(msgs.lastText(), QStringLiteral("Nota Fiscal Já Assinada e Enviada"));
        QCOMPARE(int(sefaz->requisicoes().size()), pedidos);
    }

    // A rejection, and a service down: the note as it was, what was sent kept.
    void rejeicaoEFalhaDeixamANota()
    {
        NotaNoServico cenario;
        if (!abrirNota(cenario)) return; // skipped or failed, as it said
        auto &[msgs, fab, sefaz, janela] = cenario;
        TfrmNotaFiscalEletronica &f = *janela;
        msgs.clear();
        // The rejection code and text are queued on the service before the click.
        QVERIFY(sefaz->comando(QStringLiteral("rejeitar 778 Rejeição: Informado NCM inexistente")));
        // While the service takes its time: every button off, the status shown.
        QVERIFY(sefaz->comando(QStringLiteral("atraso 1500")));
        bool algumLigado = true, statusVisivel = false;
        QString statusTexto;
        // The timer fires at 700 ms, inside the 1500 ms delay, so the send must keep the event
        // loop running. The flags start at failing values, so a timer that never fires fails the
        // checks.
        QTimer::singleShot(700, &f, [&] {
            algumLigado = false;
            for (QPushButton *b : f.findChildren<QPushButton *>()) algumLigado = algumLigado || b->isEnabled();
            statusVisivel = TfrmStatus::instancia()->isVisible();
            statusTexto = TfrmStatus::instancia()->lblStatus->text();
        });
        QTest::mouseClick(f.btnAssinarEnviar, Qt::LeftButton);
        QVERIFY(!algumLigado);
        QVERIFY(statusVisivel);
        QCOMPARE(statusTexto, QStringLiteral("Enviando dados da NFe..."));
        // The status window is hidden again once the send returns.
        QVERIFY(!TfrmStatus::instancia()->isVisible());
        QVERIFY2(msgs.lastText().contains(QStringLiteral("778 - Rejeição: Informado NCM inexistente")), qPrintable(msgs.lastText()));
        QCOMPARE(situacao(), QStringLiteral("Em Digitacao"));
        QVERIFY(test::scalar(sql, QStringLiteral("SELECT PROTOCOLO_AUTORIZACAO FROM TB_NOTA_FISCAL")).isNull());
        // The lot request written before the rejection stays in the logs folder.
        QVERIFY(!QDir(base->filePath(QStringLiteral("xml"))).entryList({QStringLiteral("*-lot-ped.xml")}).isEmpty());
        // After a rejection, sending is allowed again.
        QVERIFY(f.btnAssinarEnviar->isEnabled());

        msgs.clear();
        QVERIFY(sefaz->comando(QStringLiteral("falha html")));
        QTest::mouseClick(f.btnAssinarEnviar, Qt::LeftButton);
        // A service that answers with an HTML page is reported as an error page, and the note
        // stays in typing.
        QVERIFY2(msgs.lastText().contains(QStringLiteral("página de erro")), qPrintable(msgs.lastText()));
        QCOMPARE(situacao(), QStringLiteral("Em Digitacao"));
    }

    // The authority authorised but its reply was lost: the next send asks
    // by the key first and stores the protocol, without sending again.
    void respostaPerdidaRecuperadaPelaConsulta()
    {
        NotaNoServico cenario;
        if (!abrirNota(cenario)) return; // skipped or failed, as it said
        auto &[msgs, fab, sefaz, janela] = cenario;
        TfrmNotaFiscalEletronica &f = *janela;
        msgs.clear();
        QVERIFY(sefaz->comando(QStringLiteral("falha perder")));
        QTest::mouseClick(f.btnAssinarEnviar, Qt::LeftButton);
        // The lost reply is reported as an interrupted send, and the note stays in typing.
        QVERIFY2(msgs.lastText().contains(QStringLiteral("interrompida")), qPrintable(msgs.lastText()));
        QCOMPARE(situacao(), QStringLiteral("Em Digitacao"));

        msgs.clear();
        QTest::mouseClick(f.btnAssinarEnviar, Qt::LeftButton);
        // The second send reports nothing. It queries by key, stores the protocol, and sends no
        // second authorisation request.
        QVERIFY2(msgs.records().isEmpty(), qPrintable(msgs.texts().join('|')));
        QCOMPARE(situacao(), QStringLiteral("Autorizada"));
        const QStringList pedidos = sefaz->requisicoes();
        QCOMPARE(pedidos.filter(QStringLiteral("NFeAutorizacao4")).size(), 1);
        // The last request is the protocol query, answered with 100.
        QVERIFY(pedidos.last().contains(QStringLiteral("NFeConsultaProtocolo4 100")));
        QVERIFY(f.mmDados->toPlainText().contains(QStringLiteral("a SEFAZ já autorizou esta nota")));
    }

    // The database refuses the authorised note: the save-failure message,
    // key and protocol in "Dados NF-e", the nfeProc kept; the next send
    // finds the note authorised by its key and stores it.
    void gravacaoQueFalhaFicaPendente()
    {
        NotaNoServico cenario;
        // Only the service is set up here, and the window is built below, after the trigger
        // exists.
        if (!ligarServico(cenario)) return; // skipped or failed, as it said
        auto &[msgs, fab, sefaz, janela] = cenario;
        QVERIFY(exec(QStringLiteral("CREATE EXCEPTION E_TESTE_NOTA 'recusada'")));
        // The trigger fires only when an update sets Autorizada, so saving and generating still go
        // through.
        QVERIFY(exec(QStringLiteral("CREATE TRIGGER T_TESTE_NOTA FOR TB_NOTA_FISCAL BEFORE UPDATE AS BEGIN "
                                    "IF (NEW.SITUACAO = 'Autorizada') THEN EXCEPTION E_TESTE_NOTA; END")));
        TfrmNotaFiscalEletronica f;
        QVERIFY(test::naTela(&f, msgs));
        compor(f, msgs);
        QTest::mouseClick(f.btnGerarNFe, Qt::LeftButton);
        msgs.clear();
        QTest::mouseClick(f.btnAssinarEnviar, Qt::LeftButton);
        QCOMPARE(msgs.lastText(), fiscal::kFalhaGravarNota);
        QCOMPARE(situacao(), QStringLiteral("Em Digitacao"));
        const QString log = f.mmDados->toPlainText();
        // Keeps only whole lines of "Protocolo: " followed by 15 digits.
        const QStringList protocolos = log.split('\n').filter(QRegularExpression(QStringLiteral("^Protocolo: \\d{15}$")));
        QVERIFY2(!protocolos.isEmpty(), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("Gravação pendente")));
        // Exactly one nfeProc sits in the current month's folder even though the database refused
        // it.
        QCOMPARE(QDir(base->filePath(QStringLiteral("autorizadas/") + QDate::currentDate().toString(QStringLiteral("yyyyMM"))))
                     .entryList({QStringLiteral("*-nfe.xml")}).size(), 1);

        QVERIFY(exec(QStringLiteral("DROP TRIGGER T_TESTE_NOTA")));
        msgs.clear();
        QTest::mouseClick(f.btnAssinarEnviar, Qt::LeftButton);
        QVERIFY2(msgs.records().isEmpty(), qPrintable(msgs.texts().join('|')));
        QCOMPARE(situacao(), QStringLiteral("Autorizada"));
        // The stored protocol is the last one logged.
        QCOMPARE(QStringLiteral("Protocolo: ") + f.edtProtocolo->text(), protocolos.last());
        // Still one authorisation request: the pending note was recovered, not sent again.
        QCOMPARE(sefaz->requisicoes().filter(QStringLiteral("NFeAutorizacao4")).size(), 1);
    }

    // A note authorised, then queried, corrected and, after its month has
    // passed, cancelled; justifications too short are refused first.
    void consultaCartaECancelamentoDeMesAnterior()
    {
        NotaNoServico cenario;
        if (!abrirNota(cenario)) return; // skipped or failed, as it said
        auto &[msgs, fab, sefaz, janela] = cenario;
        TfrmNotaFiscalEletronica &f = *janela;
        QTest::mouseClick(f.btnAssinarEnviar, Qt::LeftButton);
        QCOMPARE(situacao(), QStringLiteral("Autorizada"));
        const QString chave = f.edtChave->text();
        const QString protocolo = f.edtProtocolo->text();
        // The nfeProc folder is named after the current month.
        const QString mes = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
        const QString proc = base->filePath(QStringLiteral("autorizadas/%1/%2-nfe.xml").arg(mes, chave));
        QVERIFY(QFile::exists(proc));

        // Query: the protocol in a box, the reply as a tree without signatures.
        msgs.clear();
        // The queued path answers the file dialog the query opens, and the file dialog is the
        // first record.
        msgs.answerInput(proc);
        QTest::mouseClick(f.btnConsulta, Qt::LeftButton);
        QCOMPARE(msgs.records().first().kind, ui::BoxRecord::FileDialog);
        QCOMPARE(msgs.records().first().caption, QStringLiteral("Selecione a NFE"));
        QCOMPARE(msgs.lastText(), protocolo);
        QCOMPARE(f.pgcNota->currentWidget(), static_cast<QWidget *>(f.trvConsulta));
        // Node texts start with a space. Signature nodes are left out of the tree.
        QCOMPARE(f.trvConsulta->topLevelItem(0)->text(0), QStringLiteral(" retConsSitNFe"));
        QVERIFY(!f.trvConsulta->findItems(QStringLiteral(" protNFe"), Qt::MatchRecursive).isEmpty());
        QVERIFY(f.trvConsulta->findItems(QStringLiteral(" Signature"), Qt::MatchRecursive).isEmpty());

        // Reprint: the chosen file's DANFE, previewed.
        dialogos.clear();
        msgs.clear();
        msgs.answerInput(proc);
        QTest::mouseClick(f.btnReimpressao, Qt::LeftButton);
        QCOMPARE(dialogos, QStringList{QStringLiteral("tramel::report::PreviewDialog")});

        // Correction letter: a text too short goes nowhere; then sequence 1.
        const int antes = int(sefaz->requisicoes().size());
        msgs.clear();
        // Two inputs: the sequence and the text. "curta" has 5 characters, under the 15 minimum,
        // so no request is made.
        msgs.answerInput(QStringLiteral("1"));
        msgs.answerInput(QStringLiteral("curta"));
        QTest::mouseClick(f.btnCartaCorrecao, Qt::LeftButton);
        QVERIFY2(msgs.lastText().contains(QStringLiteral("15 a 1000")), qPrintable(msgs.lastText()));
        QCOMPARE(int(sefaz->requisicoes().size()), antes);
        msgs.clear();
        dialogos.clear();
        msgs.answerInput(QStringLiteral("1"));
        msgs.answerInput(QStringLiteral("Correcao do endereco de entrega do cliente"));
        QTest::mouseClick(f.btnCartaCorrecao, Qt::LeftButton);
        // cStat 135 in the reply, and the letter is previewed.
        QVERIFY2(f.mmResposta->toPlainText().contains(QStringLiteral("<cStat>135</cStat>")), qPrintable(msgs.texts().join('|')));
        QCOMPARE(dialogos, QStringList{QStringLiteral("tramel::report::PreviewDialog")});

        // A month later: the XML lives in the folder of its month.
        const QDateTime mesPassado = QDateTime::currentDateTime().addMonths(-1);
        const QString pastaAntiga = base->filePath(QStringLiteral("autorizadas/") + mesPassado.toString(QStringLiteral("yyyyMM")));
        QVERIFY(QDir().mkpath(pastaAntiga));
        // The file is moved to the previous month's folder and DT_AUTORIZACAO set to match, so
        // cancelling must locate the XML by that date.
        QVERIFY(QFile::rename(proc, pastaAntiga + '/' + chave + QStringLiteral("-nfe.xml")));
        QVERIFY(exec(QStringLiteral("UPDATE TB_NOTA_FISCAL SET DT_AUTORIZACAO = ?"), {mesPassado}));
        f.selecionarNota(f.notaAtual());
        msgs.clear();
        msgs.answer(ui::Answer::Yes);
        msgs.answerInput(QStringLiteral("1"));
        // "curta demais" has 12 characters, under the 15 minimum for a cancellation.
        msgs.answerInput(QStringLiteral("curta demais"));
        QTest::mouseClick(f.btnCancelarNFe, Qt::LeftButton);
        QVERIFY2(msgs.lastText().contains(QStringLiteral("15 a 255")), qPrintable(msgs.texts().join('|')));
        QCOMPARE(situacao(), QStringLiteral("Autorizada"));
        msgs.clear();
        msgs.answer(ui::Answer::Yes);
        msgs.answerInput(QStringLiteral("1"));
        msgs.answerInput(QStringLiteral("Pedido cancelado pelo cliente"));
        QTest::mouseClick(f.btnCancelarNFe, Qt::LeftButton);
        // The first message is the confirmation with the note's number and client.
        QCOMPARE(msgs.texts().first(), QStringLiteral("Por Favor Conferir os Dada Nota Para Cancelamento \nNº da NF-e  1 Cliente CONFECCOES ARAUJO SA"));
        QCOMPARE(situacao(), QStringLiteral("Cancelada"));
        QVERIFY(QFile::exists(base->filePath(QStringLiteral("pdf/") + chave + QStringLiteral("-can.pdf"))));
        // The last request is the event call, answered with 128 and 135.
        QVERIFY(sefaz->requisicoes().last().contains(QStringLiteral("NFeRecepcaoEvento4 128/135")));

        // Cancelled: a second cancellation is refused before anything is asked.
        msgs.clear();
        QTest::mouseClick(f.btnCancelarNFe, Qt::LeftButton);
        // Once cancelled, the note is refused as not authorised before any question is asked.
        QCOMPARE(msgs.lastText(), QStringLiteral("Nota Fiscal Não Foi Autorizada, Impossivél Realizar o Cancelamento. Por Favor Verifique"));
    }

    // A number range voided, and files validated against the schemas.
    void inutilizacaoEValidacao()
    {
        NotaNoServico cenario;
        if (!ligarServico(cenario)) return; // skipped or failed, as it said
        auto &[msgs, fab, sefaz, janela] = cenario;
        {
            // The scope destroys the settings window after saving the emitter CNPJ.
            TfrmConfiguraArquivoNFe s;
            s.edtEmitCNPJ->setText(QStringLiteral("11222333000181"));
            s.btnSalvarConfig->click();
        }
        TfrmNotaFiscalEletronica f;
        QVERIFY(test::naTela(&f, msgs));
        msgs.clear();
        // Answers in order: year, model, series, first number, last number, justification.
        for (const char *v : {"2026", "55", "1", "20", "25", "Numeracao pulada por falha no sistema"})
            msgs.answerInput(QString::fromLatin1(v));
        QTest::mouseClick(f.btnInutilizar, Qt::LeftButton);
        const QString log = f.mmDados->toPlainText();
        QVERIFY2(log.contains(QStringLiteral("Inutilização\ntpAmb: 2\n")), qPrintable(log + msgs.texts().join('|')));
        QVERIFY(log.contains(QStringLiteral("cStat: 102")));
        QVERIFY(log.contains(QStringLiteral("NumeroInicial: 20\nNumeroFinal: 25\n")));
        // The reply page is brought to the front.
        QCOMPARE(f.pgcNota->currentWidget(), static_cast<QWidget *>(f.mmResposta));

        // The same range again: the authority's refusal, shown.
        msgs.clear();
        // Number 22 lies inside the range already voided, and the authority refuses with 256.
        for (const char *v : {"2026", "55", "1", "22", "22", "Numeracao pulada por falha no sistema"})
            msgs.answerInput(QString::fromLatin1(v));
        QTest::mouseClick(f.btnInutilizar, Qt::LeftButton);
        QVERIFY2(msgs.lastText().contains(QStringLiteral("256")), qPrintable(msgs.lastText()));

        // Validation: a signed note is valid; a changed one shows its errors.
        nfe::ConfiguracaoNFe c;
        c.arquivoCertificado = base->filePath(QStringLiteral("empresa.pfx"));
        c.senhaCertificado = QStringLiteral("1234");
        c.pastaSchemas = pastaSchemas();
        // A component built straight from a configuration, using the pfx written by ligarServico.
        nfe::ComponenteNFe comp(c);
        nfe::DocumentoAssinado doc;
        QString erro;
        QVERIFY2(comp.gerarNFe(testsupport::notaExemplo(2), &doc, &erro), qPrintable(erro));
        const QString bom = base->filePath(QStringLiteral("boa-nfe.xml"));
        const QString ruim = base->filePath(QStringLiteral("ruim-nfe.xml"));
        // The bad copy differs only in the model, 99 instead of 55.
        for (const auto &[path, bytes] : {std::pair{bom, doc.xml}, std::pair{ruim, QByteArray(doc.xml).replace("<mod>55</mod>", "<mod>99</mod>")}}) {
            QFile a(path);
            QVERIFY(a.open(QIODevice::WriteOnly));
            a.write(bytes);
        }
        msgs.clear();
        msgs.answerInput(bom);
        QTest::mouseClick(f.btnValidar, Qt::LeftButton);
        QCOMPARE(msgs.lastText(), QStringLiteral("Nota Fiscal Eletrônica Valida"));
        msgs.clear();
        msgs.answerInput(ruim);
        QTest::mouseClick(f.btnValidar, Qt::LeftButton);
        QVERIFY2(f.mmDados->toPlainText().contains(QStringLiteral("Erro Completo: Campo:mod")), qPrintable(f.mmDados->toPlainText()));
    }

    // "Forma de Emissão" SVC-AN in the settings: the note goes to SVC-AN.
    void contingenciaSvcAn()
    {
        formaEmissao = 5; // teSVCAN
        NotaNoServico cenario;
        if (!abrirNota(cenario)) return;
        auto &[msgs, fab, sefaz, janela] = cenario;
        TfrmNotaFiscalEletronica &f = *janela;
        QTest::mouseClick(f.btnAssinarEnviar, Qt::LeftButton);
        QCOMPARE(situacao(), QStringLiteral("Autorizada"));
        const QStringList pedidos = sefaz->requisicoes();
        QVERIFY(!pedidos.isEmpty());
        // Every request went to a path under /svc-an/.
        for (const QString &p : pedidos) QVERIFY2(p.startsWith(QStringLiteral("REQ /svc-an/")), qPrintable(p));
        // Issued in contingency: tpEmis 6 in the key and the XML, with when and why.
        const QString chave = f.edtChave->text();
        // Index 34 of the 44-digit key is tpEmis, after cUF 2, AAMM 4, CNPJ 14, mod 2, serie 3 and
        // nNF 9 digits.
        QCOMPARE(chave.mid(34, 1), QStringLiteral("6"));
        QFile proc(base->filePath(QStringLiteral("autorizadas/%1/%2-nfe.xml").arg(QDate::currentDate().toString(QStringLiteral("yyyyMM")), chave)));
        QVERIFY(proc.open(QIODevice::ReadOnly));
        const QByteArray xml = proc.readAll();
        QVERIFY(xml.contains("<tpEmis>6</tpEmis>"));
        QVERIFY(xml.contains("<dhCont>") && xml.contains("<xJust>"));
    }

    // A certificate that cannot be the issuer's: the window shows the
    // refusal, not a success, and nothing is written.
    void certificadoQueNaoEDoEmitente()
    {
        if (!nfe::ValidadorEsquemas(pastaSchemas()).disponivel())
            QSKIP(qPrintable(QStringLiteral("Schemas NF-e 4.00 ausentes em %1 (defina TRAMEL_NFE_SCHEMAS)").arg(pastaSchemas())));
        ui::MessageScript msgs;
        testsupport::FabricaCertificados fab;
        const QString pasta = base->filePath(QStringLiteral("certificados"));
        QVERIFY(QDir().mkpath(pasta));
        testsupport::OpcoesCertificado outra;
        // The other certificate carries the client's CNPJ, not the issuer's.
        outra.nomeComum = QStringLiteral("CONFECCOES ARAUJO SA:45723174000110");
        outra.cnpjOtherName = QStringLiteral("45723174000110");
        testsupport::OpcoesCertificado pessoa;
        pessoa.nomeComum = QStringLiteral("FULANO DE TAL");
        pessoa.cnpjOtherName.clear();
        QString serieOutra, seriePessoa;
        const QString pfxOutra = QDir(pasta).filePath(QStringLiteral("outra.pfx"));
        const QString pfxPessoa = QDir(pasta).filePath(QStringLiteral("pessoa.pfx"));
        for (const auto &[path, bytes] : {std::pair{pfxOutra, fab.emitir(outra, &serieOutra)},
                                          std::pair{pfxPessoa, fab.emitir(pessoa, &seriePessoa)}}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        TfrmNotaFiscalEletronica f;
        QVERIFY(test::naTela(&f, msgs));
        compor(f, msgs);
        QTest::mouseClick(f.btnGerarNFe, Qt::LeftButton);
        QCOMPARE(msgs.lastText(), QStringLiteral("Nota Fiscal Gerada com Sucesso "));

        struct Caso {
            QString arquivo, serie, cnpjCertificado;
        };
        // Each certificate is tried as a file and by its serial in the folder.
        const QList<Caso> casos = {{pfxOutra, QString(), QStringLiteral("45.723.174/0001-10")},
                                   {QString(), serieOutra, QStringLiteral("45.723.174/0001-10")},
                                   {pfxPessoa, QString(), QStringLiteral("não contém CNPJ")},
                                   {QString(), seriePessoa, QStringLiteral("não contém CNPJ")}};
        for (const Caso &c : casos) {
            // Each case saves the settings again before sending.
            configurar(c.arquivo, c.serie, pasta, msgs);
            QTest::mouseClick(f.btnAssinarEnviar, Qt::LeftButton);
            const QString texto = msgs.lastText();
            QVERIFY2(!texto.startsWith(QStringLiteral("NF-e assinada")), qPrintable(texto));
            // The refusal names the issuer's CNPJ and the certificate's CNPJ, or says the
            // certificate has none.
            QVERIFY2(texto.contains(QStringLiteral("11.222.333/0001-81")) && texto.contains(c.cnpjCertificado), qPrintable(texto));
            QVERIFY(xmlGravados().isEmpty());
            msgs.clear();
        }
    }

    // Totals that differ from the items: the window shows the component's
    // alert and writes nothing.
    void totaisDiferentesDosItens()
    {
        if (!nfe::ValidadorEsquemas(pastaSchemas()).disponivel())
            QSKIP(qPrintable(QStringLiteral("Schemas NF-e 4.00 ausentes em %1 (defina TRAMEL_NFE_SCHEMAS)").arg(pastaSchemas())));
        ui::MessageScript msgs;
        // No service here: the refusal comes before anything is sent.
        configurar(certificadoDaEmpresa(), QString(), QString(), msgs);
        TfrmNotaFiscalEletronica f;
        QVERIFY(test::naTela(&f, msgs));
        compor(f, msgs);
        QTest::mouseClick(f.btnGerarNFe, Qt::LeftButton);
        QCOMPARE(msgs.lastText(), QStringLiteral("Nota Fiscal Gerada com Sucesso "));
        // Only the note's totals change, while the items stay as generated, so vOutro reads 3,00
        // on the note against 0,00 from the items.
        QVERIFY(exec(QStringLiteral("UPDATE TB_NOTA_FISCAL SET VL_ACRESCIMO = 3.00, VL_TOTAL_NOTA = VL_TOTAL_NOTA + 3.00")));
        QTest::mouseClick(f.btnAssinarEnviar, Qt::LeftButton);
        const QString texto = msgs.lastText();
        QVERIFY2(texto.contains(QStringLiteral("vOutro")) && texto.contains(QStringLiteral("R$ 3,00"))
                     && texto.contains(QStringLiteral("R$ 0,00")),
                 qPrintable(texto));
        // The same text is logged with an "Erro: " prefix.
        QVERIFY2(f.mmDados->toPlainText().contains(QStringLiteral("Erro: ") + texto), qPrintable(f.mmDados->toPlainText()));
        QVERIFY(xmlGravados().isEmpty());
    }
    // The list opens with the newest notes and reads older ones as it is
    // scrolled to its end: each block once, in order, none twice.
    void listaLeNotasAoRolar()
    {
        // Notes 1 to 450, even ones authorised and odd ones cancelled.
        QVERIFY(exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 450) DO BEGIN "
                                    "INSERT INTO TB_NOTA_FISCAL (ID_NOTA_FISCAL, ID_LOJA, NR_NOTA_FISCAL, N_SERIE, ID_CLIENTE, "
                                    "SITUACAO) VALUES (:I, 1, :I, '1', 1, IIF(MOD(:I, 2) = 0, 'Autorizada', 'Cancelada')); "
                                    "I = I + 1; END END")));
        // A note still without a state stays out of the list.
        QVERIFY(exec(QStringLiteral("INSERT INTO TB_NOTA_FISCAL (ID_NOTA_FISCAL, ID_LOJA, NR_NOTA_FISCAL, N_SERIE) "
                                    "VALUES (451, 1, 451, '1')")));
        ui::MessageScript msgs;
        TfrmNotaFiscalEletronica f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.pgcNota->setCurrentWidget(f.grdNotas);
        // The first block holds 200 rows, with the newest note, 450, current at row 0.
        QCOMPARE(f.grdNotas->rowCount(), 200);
        QCOMPARE(f.notaAtual(), 450);
        QCOMPARE(f.grdNotas->currentRow(), 0);
        // Lets the table lay out so the scroll bar gets its range.
        QCoreApplication::processEvents();
        QScrollBar *barra = f.grdNotas->verticalScrollBar();
        // Each scroll to the end reads one more block: 200 more up to 400, then the last 50 up to
        // 450. After that nothing more is read.
        for (const int esperadas : {400, 450, 450}) {
            barra->setValue(barra->maximum());
            QCoreApplication::processEvents();
            QCOMPARE(f.grdNotas->rowCount(), esperadas);
        }
        // Row r holds note 450 − r: descending, with no gaps and no repeats.
        for (int r = 0; r < f.grdNotas->rowCount(); ++r)
            QCOMPARE(f.grdNotas->item(r, 1)->text().toInt(), 450 - r);
        // Row 449 is note 1, which is odd, so it is cancelled.
        QCOMPARE(f.grdNotas->item(449, 8)->text(), QStringLiteral("Cancelada"));
        // An older note already read is found in the list.
        f.selecionarNota(3);
        QCOMPARE(f.notaAtual(), 3);
        // Note 3 is found at row 450 − 3 = 447.
        QCOMPARE(f.grdNotas->currentRow(), 447);
    }
};

QTEST_MAIN(TstNotaFiscalJanela)
#include "tst_notafiscaljanela.moc"
