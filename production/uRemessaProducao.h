#pragma once
// Knitting-mill invoices (TfrmRemessaProducao) and, with a few differences,
// thread-break notes (TfrmQuebraFio, uQuebraFio.h): a header of the note,
// its items (one article each, drawing kilograms from one yarn balance
// chosen in the floating panel P_SALDO_FIOS) and, for knitting invoices,
// the payable instalments.
//
// The rules live in production/SaldoFios: an item is written by
// GravaItemRemessa (balance checked again inside the saving transaction,
// yarn rebalanced, note totals recomputed) and deleted by ExcluiItemRemessa;
// the window reads the widgets, calls them and shows the outcome.

#include <QString>

#include "platform/core/Decimal.h"
#include "registrations/pattern/TfrmCadastroBase.h"

class QLabel;
class QTabWidget;

namespace tramel::dataset { class ClientDataSet; class DataSource; }
namespace tramel::widgets { class DBEdit; class DBGrid; }

namespace tramel::production {

namespace textosMalharia {
inline const QString kNotaFinalizada = QStringLiteral("Nota Já Finalizada.");
inline const QString kSemNotas = QStringLiteral("Não Existe Notas Cadastradas para este Lançamento.");
inline const QString kSalvarItem = QStringLiteral("Deseja Salvar este Registro?");
inline const QString kConfirmaAlteracao = QStringLiteral("Confirma Alteração deste Registro?");
inline const QString kNaoSalvo = QStringLiteral("Registro não salvo");
inline const QString kErroGravar = QStringLiteral("Erro ao Gravar Registro. Consulte o Suporte! ");
inline const QString kExcluirItem = QStringLiteral("Deseja Realmente Excluir. S/N ?");
inline const QString kNaoExcluido = QStringLiteral("Registro não Excluído");
inline const QString kComItens = QStringLiteral(
    "Impossivél Excluir Nota. Existe(m) Registro(s) Vinculado(s). Exclua o(s) Registro(s) Antes de Excluir a Nota. ");
inline const QString kSemSaldoCliente =
    QStringLiteral("Não Exite(m) Saldo(s) de Fio(s) Lançado(s) Para o Cliente Selecionado.");
inline const QString kContinuar = QStringLiteral("Deseja Continuar?");
inline const QString kNovaQuantidade = QStringLiteral("Deseja Informar Nova Quantidade ?");
inline const QString kRemessaIgual = QStringLiteral("Nº Nota Fiscal Remessa não pode ser igual ao Nº da Nota Fiscal");
inline const QString kFinalizarSemItens = QStringLiteral("Impossível Finalizar Nota. Não Exite(m) Iten(s) Lançado(s).");
inline const QString kFinalizarSemPagamentos =
    QStringLiteral("Impossível Finalizar Nota. Não Exite(m) Pagamento(s) Lançado(s).");
inline const QString kFinalizarValorMenor = QStringLiteral(
    "Impossível Finalizar Nota. Não Exite(m) Pagamento(s) Lançado(s) Com o Valor Menor que o Total da Nota.");
inline const QString kFinalizado = QStringLiteral("Registro Finalizado Com Sucesso");
inline const QString kSemPagamentos = QStringLiteral("Nota Sem Pagamentos Lançados");
} // namespace textosMalharia

class TfrmRemessaProducao : public tramel::registrations::TfrmCadastroBase
{
    Q_OBJECT
public:
    explicit TfrmRemessaProducao(QWidget *parent = nullptr);
    ~TfrmRemessaProducao() override;

    // Item edit mode: "Insert" or "Edit".
    QString Tp_operacao;
    // Kilograms the item being typed may take (set when a yarn row is confirmed).
    tramel::Decimal SaldoDisponivel;
    // Open balance of the instalments (note value minus their sum).
    tramel::Decimal SaldoPagamento;

    // Header fields.
    tramel::widgets::DBEdit *edtNrNota = nullptr, *edtCodMalharia = nullptr, *edtMalharia = nullptr,
                            *edtEmissao = nullptr, *edtCodCliente = nullptr, *edtCliente = nullptr,
                            *edtVlNota = nullptr, *edtCodTint = nullptr, *edtTinturaria = nullptr,
                            *edtNrRemessa = nullptr, *edtTotalRolos = nullptr;
    QPushButton *BB_CONCLUIR = nullptr;
    // Items.
    QTabWidget *pgItens = nullptr;
    tramel::widgets::DBGrid *gradeItens = nullptr;
    QPushButton *BB_INCLUIR = nullptr, *BB_ALTERAR = nullptr, *BB_SALVAR = nullptr, *BB_CANC = nullptr,
                *BB_EXC = nullptr;
    QFrame *p_item = nullptr;
    tramel::widgets::DBEdit *edtArtigo = nullptr, *edtQuant = nullptr, *edtVlUnit = nullptr, *edtRolos = nullptr,
                            *edtTotal = nullptr, *edtNomeArtigo = nullptr;
    // The yarn-balance panel.
    QFrame *P_SALDO_FIOS = nullptr;
    tramel::widgets::DBGrid *gradeSaldo = nullptr;
    QPushButton *BB_CONFIRMAR = nullptr, *B_CANCELAR = nullptr;
    tramel::dataset::ClientDataSet *cdsSaldoFios = nullptr;
    // Instalments (knitting invoices only).
    tramel::dataset::ClientDataSet *cdsContasPagar = nullptr;
    tramel::widgets::DBGrid *gradePagar = nullptr;
    QLabel *L_SALDO = nullptr, *L_AVISO = nullptr;
    QPushButton *BB_INC_PAG = nullptr;

    bool quebra() const { return m_quebra; }
    tramel::dataset::ClientDataSet *itens() const { return m_itens; }
    bool itemEditando() const;
    bool finalizada() const;

    // Item actions (public so tests drive them like the buttons).
    void GerenciaBotoes() override;
    void Alterar() override;
    void IncluirItem();
    void AlterarItem();
    void CancelarItem();
    void ExcluirItem();
    // Leaving the article code: the lookup, then the balance list.
    bool SaiArtigo();
    // The balance list for the item's article; false when refused.
    bool ListaSaldos();
    void ConfirmaFio();
    void CancelaFio();
    // Leaving "Quant": the balance check.
    bool SaiQuant();
    // Leaving "Vl.Unit": the invoiced total.
    bool SaiVlUnit();
    // Leaving " Total": the complement, then the save question.
    bool SalvaItem();
    void Finalizar();
    void AdicionarPagamento();
    // Reloads the instalments of the note and their total.
    void Somapagamentos();
    // The client check; false when the user chose not to continue.
    bool ChecaCliente();

protected:
    TfrmRemessaProducao(bool quebra, QWidget *parent);
    void AbreDados() override;
    void ValoresPadrao() override;
    bool ValidaGravacao() override;
    void AposGravar(bool novo) override;
    bool PodeExcluir() override;
    void ExecutaPesquisa() override;
    bool emEdicao(QWidget *w) const override;
    bool registroPendente() const override;
    void AoFechar() override;

private:
    void monta();
    void montaItens();
    void montaSaldo();
    void montaPagar();
    void recarregaNota(qint64 idRemessa);
    bool recusaFinalizada();
    qint64 chaveNota() const;
    qint64 inteiroCabecalho(const QString &campo) const;

    bool m_quebra = false;
    tramel::dataset::ClientDataSet *m_itens = nullptr;
    tramel::dataset::DataSource *m_dsItens = nullptr;
    tramel::dataset::DataSource *m_dsSaldo = nullptr;
    tramel::dataset::DataSource *m_dsPagar = nullptr;
    bool m_salvandoItem = false;
    // The article whose balance list is open or whose yarn was confirmed.
    qint64 m_artigoLista = 0;
};

extern TfrmRemessaProducao *frmRemessaProducao;

} // namespace tramel::production
