#pragma once
// "Nota Fiscal Eletrônica - NF-e": composes the notes issued from the
// sales orders (store, order, client, CFOP, volumes, carrier, payment),
// numbers them on save, generates their items from the order, takes item
// discounts and surcharges, lists the notes issued, and sends a note to
// the tax authority with the settings of the NF-e settings file (signed,
// schema-valid, authorised, stored, its DANFE printed); queries, reprints,
// cancels and corrects notes, voids number ranges and validates files.
// The rules live in NotaFiscalServico and TransmissaoNFe.

#include "fiscal/ConfiguracaoArquivoNFe.h"
#include "fiscal/NotaFiscalServico.h"
#include "platform/nfe/ComponenteNFe.h"
#include "platform/nfe/WebServicesNFe.h"

#include <QDialog>
#include <QDateTime>
#include <QSqlDatabase>
#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

class TfrmNotaFiscalEletronica : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNotaFiscalEletronica(QWidget *parent = nullptr);

    QString sModo;   // "Insert" / "Edit" / empty

    // Note buttons
    QPushButton *btnIncluir, *btnAlterar, *btnSalvar, *btnCancelar, *btnExcluir, *btnPesquisar, *btnSair;
    // Item buttons
    QPushButton *btnGerarNFe, *btnExcluirItem, *btnDesconto, *btnAcrescimo, *btnExcluirRegistros, *btnTransportadora;
    QPushButton *btnAssinarEnviar;
    // Transmission buttons
    QPushButton *btnConsulta, *btnReimpressao, *btnCancelarNFe, *btnCartaCorrecao, *btnInutilizar, *btnValidar;
    // Corpo da Nota
    QLineEdit *edtNrNota, *edtSerie, *edtOrcamento, *edtCodCliente, *edtNomeCliente, *edtEndereco, *edtNumero,
        *edtBairro, *edtCidade, *edtUF, *edtCodMunicipio, *edtCep, *edtCnpjCpf, *edtRgIe, *edtCfop,
        *edtNaturezaOperacao, *edtQtVolumes, *edtEspecie, *edtSituacao, *edtChave, *edtProtocolo, *edtRecibo,
        *edtDataAutorizacao;
    QComboBox *cbEmpresa, *cbFormaPagamento;
    QDateEdit *dtEmissao, *dtSaida;
    QRadioButton *rbNormal, *rbDevolucao, *rbEntrada, *rbSaida;
    // Transporte
    QLineEdit *edtTranspCnpj, *edtTranspNome, *edtTranspIe, *edtTranspEndereco, *edtTranspCidade, *edtTranspUF,
        *edtPlaca, *edtUfPlaca, *edtRntc;
    QComboBox *cbFrete;
    QPushButton *btnPesquisarTransportadora, *btnGravarTransporte, *btnCancelarTransporte;
    // Informações Adicionias
    QPlainTextEdit *mmInfFisco, *mmInfContribuinte;
    // Dados NF-e
    QPlainTextEdit *mmDados;
    // Replies: the service's document, the whole web-service response, the
    // query tree and the reply XML as text.
    QPlainTextEdit *mmResposta, *mmRespostaWS, *mmXmlResposta;
    QTreeWidget *trvConsulta;

    QTabWidget *pgcNota;
    QTableWidget *grdItens, *grdNotas;
    QLabel *lblBaseIcms, *lblValorIcms, *lblBaseSt, *lblValorSt, *lblTotalProdutos, *lblTotalNota, *lblDesconto,
        *lblAcrescimo;

    // The note shown (0 when none).
    qint64 notaAtual() const { return m_idNota; }
    void selecionarNota(qint64 id);
    void GerenciaBotoes();

    // Item discount / surcharge: shows the confirmation and applies.
    void aplicarAjusteItem(bool desconto, const tramel::Decimal &valor);

private:
    QSqlDatabase db() const;
    void montarTela();
    // Reads the list again from its newest notes; older ones come as it scrolls.
    void carregarNotas();
    // Appends the next block of older notes to the list.
    void lerMaisNotas();
    void carregarNota();
    void carregarItens();
    void limparCampos();
    void incluir();
    void alterar();
    bool salvar();
    void cancelar();
    void excluir();
    void pesquisar();
    // Runs a change of the note's rows (`mudanca` fills the error): failed,
    // its message; done, the lists read again with the note selected.
    bool aplicarNaNota(const std::function<bool(QString *)> &mudanca);
    void gerarItens();
    void excluirItem();
    void excluirRegistros();
    void ajuste(bool desconto);
    void transportadora();
    void gravarTransporte();
    class Ocupado;
    void assinarEEnviar();
    bool prepararComponente(tramel::fiscal::ArquivoNFe *cfg, tramel::nfe::ComponenteNFe *comp,
                            tramel::fiscal::ParametrosWebService *ws);
    // What one operation on the service reads first: the settings file, the
    // component with its certificate, the transport parameters.
    struct Servico {
        tramel::fiscal::ArquivoNFe cfg;
        tramel::nfe::ComponenteNFe comp;
        tramel::fiscal::ParametrosWebService ws;
    };
    bool prepararComponente(Servico *s) { return prepararComponente(&s->cfg, &s->comp, &s->ws); }
    // Sends through the service by `envio` (an event, a voiding), the status
    // window following it and the replies shown with `emitente`; false (the
    // error shown) when it failed.
    bool enviarAoServico(Servico &s,
                         const std::function<bool(tramel::nfe::WebServicesNFe &, tramel::nfe::RetornoWS *, QString *)> &envio,
                         const QString &emitente, tramel::nfe::RetornoWS *r);
    // The justification of an event: at least 15 characters, or refused
    // before anything is sent (nothing when cancelled or refused).
    std::optional<QString> pedirJustificativa(const QString &titulo);
    void concluirAutorizacao(const tramel::fiscal::ArquivoNFe &cfg, const QByteArray &xmlEnviado,
                             const tramel::nfe::RetornoWS &r);
    void mostrarRespostas(const tramel::nfe::RetornoWS &r, const QString &emitente);
    void mostrarArvore(const QByteArray &xml);
    void dados(const QString &linha);
    void imprimirDanfe(const tramel::fiscal::ArquivoNFe &cfg, const QByteArray &xml, bool cancelada);
    std::optional<QString> escolherNFe(const tramel::fiscal::ArquivoNFe &cfg);
    void consultar();
    void reimprimir();
    void cancelarNFe();
    void cartaCorrecao();
    void inutilizar();
    void validar();
    void saiOrcamento();
    void saiCliente();
    void saiCfop();
    void pesquisarPedido();
    void pesquisarCfop();
    void pesquisarCliente();
    bool carregaCliente(qint64 id);
    bool eventFilter(QObject *o, QEvent *e) override;
    bool editando() const { return !sModo.isEmpty(); }
    tramel::fiscal::DadosNota daTela() const;

    qint64 m_idNota = 0;
    // Notes the list holds so far, and whether older ones remain unread.
    int m_notasLidas = 0;
    bool m_haMaisNotas = false;
    bool m_ocupado = false;
    QDateTime m_dtAutorizacao;   // of the note shown
    qint64 m_idPdv = 0, m_idCliente = 0, m_idVendedor = 0, m_idTransportadora = 0;
    QString m_tpCliente;
};
