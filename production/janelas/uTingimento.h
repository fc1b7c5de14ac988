#pragma once
// The dyeing invoice window: a dye house's invoice receiving programmed
// items (the panel of programmed articles, the colour change), its return
// and break notes, its payables page and the invoice mirror. Every rule
// lives in production/Tingimento; the window reads its boxes, calls the
// service and shows what it answers.

#include <QHash>

#include "production/Tingimento.h"
#include "production/janelas/pattern/TfrmNotaServicoBase.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace tramel::widgets { class DBGrid; }

class TfrmTingimento : public tramel::production::TfrmNotaServicoBase
{
    Q_OBJECT
public:
    explicit TfrmTingimento(QWidget *parent = nullptr);
    ~TfrmTingimento() override;

    QString Tp_Retorno, Tp_Quebra;

    void Incluir() override;
    void Alterar() override;
    bool SaiTinturaria();
    bool SaiCliente();
    bool SaiRemessa();
    bool Gravar() override;
    void Cancelar() override;
    void Excluir() override;
    void IncluirItem() override;
    void AlterarItem() override;
    // The programmed items (of one article when given) in P_SALDO_FIOS:
    // the space bar in "Cód. Artigo", or a code typed there.
    bool AbreProgramados(qint64 artigo = 0);
    bool SaiArtigo();
    void ConfirmaProgramado(); // "&Confirmar" / Enter of P_SALDO_FIOS
    void AlterarCor();         // "&Alterar Cor"
    bool SaiPeso();
    bool SalvarItem();         // leaving " Total"
    void CancelarItem() override;
    // Return notes (Quebra: break notes).
    void IncluirNota(tramel::production::TipoNotaTingimento tipo);
    void AlterarNota(tramel::production::TipoNotaTingimento tipo);
    bool SalvarNota(tramel::production::TipoNotaTingimento tipo); // leaving "Valor"
    void ExcluirNota(tramel::production::TipoNotaTingimento tipo);
    void VoltarNota(tramel::production::TipoNotaTingimento tipo);
    void AdicionarPagamento(); // "&Adicionar" of "Contas a Pagar": the instalment window
    void GerenciaBotoes() override;

    QLineEdit *edtCodigo, *edtNrNota, *edtTinturaria, *edtNomeTinturaria, *edtEmissao, *edtCliente, *edtNomeCliente,
        *edtVlNota, *edtRemessa, *edtTotalRolos;
    QLineEdit *edtArtigo, *edtPeso, *edtVlUnit, *edtTotal, *edtNomeArtigo;
    QLineEdit *edtNrRetorno, *edtQuantRetorno, *edtValorRetorno, *edtNrQuebra, *edtQuantQuebra, *edtValorQuebra;
    QPushButton *BB_CONCLUIR;
    QPushButton *BB_INCLUIR_RET, *BB_ALTERAR_RET, *BB_EXCLUIR_RET, *BB_SAIR_RET;
    QPushButton *BB_INCLUIR_QUEB, *BB_ALTERAR_QUEB, *BB_EXCLUIR_QUEB, *BB_VOLTAR;
    QPushButton *BB_ALTERAR_COR;
    QFrame *P_SALDO_FIOS, *P_NF_RETORNO, *P_NR_QUEBRA;
    QTableWidget *gridProgramados;
    QTabWidget *PageControl2;
    tramel::widgets::DBGrid *gridItens, *gridRetorno, *gridQuebra, *gridPagamentos;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void carregaAtual() override;
    void aoMostrar() override;
    bool pendente() const override { return !Tipo.isEmpty() || !Tp_operacao.isEmpty(); }
    tramel::dataset::Resultado finaliza(qint64 id) override;
    tramel::dataset::Resultado excluiItem(qint64 idItem) override;
    tramel::report::Document documento(qint64 id) override;

private:
    void limpaItem();
    void recarregaPagamentos();
    void fechaProgramados();

    tramel::production::CabecalhoTingimento m_cab;
    tramel::production::RecebimentoItem m_item;
    QList<tramel::production::ItemProgramado> m_programados;
    tramel::Decimal m_saldo;
    qint64 m_artigoEscolhido = 0; // article of the programmed item picked
    QHash<qint64, QString> m_corAnterior; // programmed item -> its colour before a change
    qint64 m_notaEditada = 0;
    QObject *m_pagamentos = nullptr;
};

extern TfrmTingimento *frmTingimento;
