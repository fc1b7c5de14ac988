#pragma once
// Knitting-mill invoices (TfrmRemessaProducao) and, with a few differences,
// thread-break notes (TfrmQuebraFio, uQuebraFio.h): note windows on
// TfrmNotaBase, whose items (one article each) draw kilograms from one yarn
// balance chosen in the floating panel P_SALDO_FIOS; knitting invoices also
// carry payable instalments.
//
// The rules live in production/SaldoFios: an item is written by
// GravaItemRemessa (balance checked again inside the saving transaction,
// yarn rebalanced, note totals recomputed) and deleted by ExcluiItemRemessa;
// the window reads the widgets, calls them and shows the outcome.

#include <QString>

#include "platform/core/Decimal.h"
#include "production/janelas/pattern/TfrmNotaBase.h"

class QLabel;
class QTabWidget;

namespace tramel::dataset { class ClientDataSet; class DataSource; }
namespace tramel::widgets { class DBEdit; class DBGrid; }

namespace tramel::production {

namespace textosMalharia {
inline const QString &kNotaFinalizada = textosNota::kNotaFinalizada;
inline const QString &kSemNotas = textosNota::kSemNotas;
inline const QString &kSalvarItem = textosNota::kSalvarItem;
inline const QString &kConfirmaAlteracao = textosNota::kConfirmaAlteracaoItem;
inline const QString &kNaoSalvo = textosNota::kNaoSalvo;
inline const QString &kErroGravar = textosNota::kErroGravarItem;
inline const QString &kExcluirItem = textosNota::kExcluirItem;
inline const QString &kNaoExcluido = textosNota::kItemNaoExcluido;
inline const QString &kComItens = textosNota::kNotaComItens;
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
inline const QString &kFinalizado = textosNota::kFinalizadaComSucesso;
inline const QString kSemPagamentos = QStringLiteral("Nota Sem Pagamentos Lançados");
} // namespace textosMalharia

class TfrmRemessaProducao : public TfrmNotaBase
{
    Q_OBJECT
public:
    explicit TfrmRemessaProducao(QWidget *parent = nullptr);
    ~TfrmRemessaProducao() override;

    // Kilograms the item being typed may take (set when a yarn row is
    // confirmed, or when an item is put in edit).
    tramel::Decimal SaldoDisponivel;
    // Open balance of the instalments (note value minus their sum).
    tramel::Decimal SaldoPagamento;

    // Header fields.
    tramel::widgets::DBEdit *edtNrNota = nullptr, *edtCodMalharia = nullptr, *edtMalharia = nullptr,
                            *edtEmissao = nullptr, *edtCodCliente = nullptr, *edtCliente = nullptr,
                            *edtVlNota = nullptr, *edtCodTint = nullptr, *edtTinturaria = nullptr,
                            *edtNrRemessa = nullptr, *edtTotalRolos = nullptr;
    // Item fields.
    tramel::widgets::DBEdit *edtArtigo = nullptr, *edtQuant = nullptr, *edtVlUnit = nullptr, *edtRolos = nullptr,
                            *edtTotal = nullptr, *edtNomeArtigo = nullptr;
    // The yarn-balance panel.
    QFrame *P_SALDO_FIOS = nullptr;
    tramel::widgets::DBGrid *gradeSaldo = nullptr;
    QPushButton *BB_CONFIRMAR = nullptr, *B_CANCELAR = nullptr;
    tramel::dataset::ClientDataSet *cdsSaldoFios = nullptr;
    // Instalments (knitting invoices only).
    tramel::dataset::ClientDataSet *cdsContasPagar = nullptr;

    bool quebra() const { return m_quebra; }
    tramel::dataset::ClientDataSet *itens() const { return cdsItem(); }
    bool itemEditando() const { return editandoItem(); }

    // Leaving the article code: the lookup, then the balance list.
    bool SaiArtigo();
    // The article search (restricted to the client's company group), then
    // the balance list; false when nothing was chosen.
    bool PesquisaArtigo();
    // The balance list for the item's article; false when refused.
    bool ListaSaldos();
    void ConfirmaFio();
    void CancelaFio();
    // Leaving "Quant": the balance check.
    bool SaiQuant();
    // Leaving "Vl.Unit": the invoiced total.
    bool SaiVlUnit();
    // Leaving " Total": the complement, then the save question; the item
    // is written by GravaItemRemessa.
    bool SalvaItem();
    bool SalvarItem() override { return SalvaItem(); }
    // Deletes through ExcluiItemRemessa (the yarn given back, the totals
    // recomputed, in one transaction).
    void ExcluirItem() override;
    // Reloads the instalments of the note and their total.
    void Somapagamentos() { RecarregaPagamentos(); }
    void RecarregaPagamentos() override;
    // The client check; false when the user chose not to continue.
    bool ChecaCliente();

protected:
    TfrmRemessaProducao(bool quebra, QWidget *parent);
    void ValoresPadraoNota() override;
    void ValoresPadraoItem() override;
    QWidget *PrimeiroCampoItem() const override;
    bool SomaTotal() override;
    bool ValidacoesFinalizar() override;
    void AbrePagamentos() override;
    void CarregaPagamentos() override;
    bool TemPagamentos() const override;
    bool ValidaGravacao() override;
    void ExecutaPesquisa() override;
    void AoFechar() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void monta();
    void montaItens();
    void montaSaldo();
    void montaPagar();
    // The item left edit: the balance list and the chosen yarn go with it.
    void fechaSaldos();
    void recarregaNota(qint64 idRemessa);
    qint64 chaveNota() const;
    qint64 inteiroCabecalho(const QString &campo) const;

    bool m_quebra = false;
    tramel::dataset::DataSource *m_dsSaldo = nullptr;
    tramel::dataset::DataSource *m_dsPagar = nullptr;
    bool m_salvandoItem = false;
    // The item field the code box is bound to.
    QString campoCodigo() const { return m_quebra ? QStringLiteral("ID_MATERIA") : QStringLiteral("ID_ARTIGO"); }
    // The article whose balance list is open.
    qint64 m_artigoLista = 0;
    // The code box's value when the item's yarn was chosen.
    qint64 m_codigoConfirmado = 0;
};

extern TfrmRemessaProducao *frmRemessaProducao;

} // namespace tramel::production
