#pragma once
// The instalment windows of a note: the operator states how many
// instalments there will be and the window walks through them, pre-filling
// each one, until they are all saved. One window, three configurations:
// TfrmContasPagar (yarn notes), TfrmContasPagarMalharia (knitting notes)
// and TfrmContasPagarTingimento (dyeing notes).
//
// A note window opens it with AbreContasPagar():
//   tramel::payables::AberturaContasPagar a;
//   a.nota = {Origem::Malharia, idRemessa, idCliente, idMalharia, idMalharia,
//             dtEmissao, nrNotaFiscal, nrNotaFiscal, vlNota};
//   a.cabecalho = {{"Cód.Malharia", "12"}, {"Malharia", "MALHA SA"}, ...};
//   tramel::payables::AbreContasPagar(this, a);   // returns when it closes
// and then re-reads its own "Contas a Pagar" page.

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

#include "payables/PlanoParcelas.h"

class QGroupBox;
class QLabel;
class QFrame;
class QPushButton;

namespace tramel::dataset { class ClientDataSet; class DataSource; }
namespace tramel::widgets { class DBEdit; class DBGrid; }

namespace tramel::payables {

struct AberturaContasPagar {
    NotaPagavel nota;
    // The note's header as shown (label, text), in order.
    QList<QPair<QString, QString>> cabecalho;
    // F4: the complementary window of the note, when the caller has one.
    std::function<void()> aoF4;
};

// Opens the window of the note's origin modally, unless one is open.
// False when one was already open.
bool AbreContasPagar(QWidget *parent, const AberturaContasPagar &abertura);

struct ConfigContasPagar {
    QString caption;
    QString titulo;
    QString formatoValor;
    bool focoNaGradeComParcelas = false; // knitting window: the grid when titles exist
};
ConfigContasPagar configuracaoDe(Origem o);

class TfrmContasPagar : public QDialog
{
    Q_OBJECT
public:
    TfrmContasPagar(const AberturaContasPagar &abertura, QWidget *parent = nullptr);
    ~TfrmContasPagar() override;

    // Window state.
    QString Tipo;          // "Insert" / "Edit"
    int qtParcelas = 0;    // planned instalments of the run under way
    int Parcelas = 0;      // instalments saved when the current one started
    int iCont = 0;         // instalments inserted since the window opened
    bool Totais = false;   // verdict of the last totals check
    tramel::Decimal SaldoPagamento{0, 2};

    const AberturaContasPagar &abertura() const { return m_abertura; }
    tramel::dataset::ClientDataSet *cdsContasPagar = nullptr;
    tramel::dataset::DataSource *dsContasPagar = nullptr;

    // Handlers (public: tests drive them).
    void Abertura();
    bool SaiQuantParcelas();
    void BB_INCLUIRClick();
    void BB_ALTERARClick();
    void SaiDtEmissao();
    void SaiDtVencimento();
    void EntraVlParcela();
    bool SaiVlParcela();
    void BB_CANCELARClick();
    void BB_DELClick();
    void BB_EXCLUIRClick();
    void BB_SAIRClick();
    void SomaPagamentos();
    bool VerificaTotais();
    void GerenciaBotoes();
    bool editando() const;
    // No payment plan to write on the titles (none registered).
    bool semPlano() const;

    // Controls.
    tramel::widgets::DBEdit *DBEdit3 = nullptr; // "Quant Parcelas"
    tramel::widgets::DBGrid *DBGrid1 = nullptr;
    QFrame *P_PAGAMENTOS = nullptr;
    tramel::widgets::DBEdit *edtDtEmissao = nullptr, *edtDtVencimento = nullptr, *edtVlParcela = nullptr;
    QGroupBox *GB_SALDO = nullptr;
    QLabel *L_SALDO = nullptr;
    QPushButton *BB_INCLUIR = nullptr, *BB_ALTERAR = nullptr, *BB_EXCLUIR = nullptr, *BB_CANCELAR = nullptr,
                *BB_DEL = nullptr, *BB_SAIR = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    int quantInformada() const;
    bool grava(bool novo);
    void recarrega();
    AberturaContasPagar m_abertura;
    ConfigContasPagar m_cfg;
    bool m_aberto = false;
    bool m_salvando = false;
};

class TfrmContasPagarMalharia : public TfrmContasPagar
{
    Q_OBJECT
public:
    using TfrmContasPagar::TfrmContasPagar;
};

class TfrmContasPagarTingimento : public TfrmContasPagar
{
    Q_OBJECT
public:
    using TfrmContasPagar::TfrmContasPagar;
};

namespace textos {
inline const QString kInformeQuantidade = QStringLiteral("Favor Informar Quantidade de Parcelas.");
inline const QString kJaLancadas = QStringLiteral("Quantidade de Parcelas Informadas Já Lançadas.");
inline const QString kMaiorQuePlano =
    QStringLiteral("Quantidade de Parcelas Já Lançadas, Maior que Informado no Plano de Pagamento.");
inline const QString kConfirmaRegistro = QStringLiteral("Confirma Registro ?");
inline const QString kRegistroCancelado = QStringLiteral("Registro Cancelado.");
inline const QString kConcluidos = QStringLiteral("Lançamento(s) Concluido(s) com Sucesso.");
inline const QString kSomaDifere = QStringLiteral("A Soma das Parcelas Difere do Total da Nota Fiscal.");
inline const QString kExcluirUm = QStringLiteral("Deseja Excluir Este Registro ?");
inline const QString kUmNaoExcluido = QStringLiteral("Registro Não Excluído");
inline const QString kUmExcluido = QStringLiteral("Registro Excluído Com Sucesso.");
inline const QString kExcluirTodos = QStringLiteral("Deseja Excluir Este(s) Registro(s) ?");
inline const QString kTodosNaoExcluidos = QStringLiteral("Registro(s) Não Excluído(s)");
inline const QString kTodosExcluidos = QStringLiteral("Registro(s) Excluído(s) Com Sucesso.");
inline const QString kInformeValor = QStringLiteral("Favor Informar o Valor da Parcela.");
inline const QString kSemPlano = QStringLiteral(
    "Nenhum Plano de Pagamento Cadastrado. Cadastre um em Cadastros > Financeiro > \"Planos de Pagamento\" "
    "antes de lançar as parcelas.");
inline const QString kFalhaGravar =
    QStringLiteral("O Sistema não conseguiu gravar este Registro. Tente novamente ou contate o Suporte.");
} // namespace textos

} // namespace tramel::payables
