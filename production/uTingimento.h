#pragma once
// The dyeing invoice window: a dye house's invoice receiving programmed
// items (the panel of programmed articles, the colour change), its return
// and break notes, its payables page and the invoice mirror. Every rule
// lives in production/Tingimento; the window reads its boxes, calls the
// service and shows what it answers.

#include <QDialog>
#include <QHash>

#include "production/Tingimento.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace tramel::widgets { class DBGrid; }

class TfrmTingimento : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTingimento(QWidget *parent = nullptr);
    ~TfrmTingimento() override;

    QString Tipo, Tp_operacao, Tp_Retorno, Tp_Quebra;

    void Incluir();
    void Alterar();
    bool SaiTinturaria();
    bool SaiCliente();
    bool SaiRemessa();
    bool Gravar();
    void Cancelar();
    void Excluir();
    void Finalizar();
    void Imprimir();
    void Pesquisar();
    void IncluirItem();
    void AlterarItem();
    // The programmed items (of one article when given) in P_SALDO_FIOS:
    // the space bar in "Cód. Artigo", or a code typed there.
    bool AbreProgramados(qint64 artigo = 0);
    bool SaiArtigo();
    void ConfirmaProgramado(); // "&Confirmar" / Enter of P_SALDO_FIOS
    void AlterarCor();         // "&Alterar Cor"
    bool SaiPeso();
    bool SalvarItem();         // leaving " Total"
    void CancelarItem();
    void ExcluirItem();
    // Return notes (Quebra: break notes).
    void IncluirNota(tramel::production::TipoNotaTingimento tipo);
    void AlterarNota(tramel::production::TipoNotaTingimento tipo);
    bool SalvarNota(tramel::production::TipoNotaTingimento tipo); // leaving "Valor"
    void ExcluirNota(tramel::production::TipoNotaTingimento tipo);
    void VoltarNota(tramel::production::TipoNotaTingimento tipo);
    void AdicionarPagamento(); // "&Adicionar" of "Contas a Pagar": the instalment window
    void GerenciaBotoes();

    qint64 atual() const;

    // Escape closes the window as "Sai&r" does: never while a note is being typed.
    void reject() override;

    QLineEdit *edtCodigo, *edtNrNota, *edtTinturaria, *edtNomeTinturaria, *edtEmissao, *edtCliente, *edtNomeCliente,
        *edtVlNota, *edtRemessa, *edtTotalRolos;
    QLineEdit *edtArtigo, *edtPeso, *edtVlUnit, *edtTotal, *edtNomeArtigo;
    QLineEdit *edtNrRetorno, *edtQuantRetorno, *edtValorRetorno, *edtNrQuebra, *edtQuantQuebra, *edtValorQuebra;
    QPushButton *BB_NOVO, *BB_EDITAR, *BB_GRAVAR, *BB_CANCELAR, *BB_EXCLUIR, *BB_PESQUISAR, *BB_IMPRIMIR,
        *BB_CONCLUIR, *BB_SAIR;
    QPushButton *BB_INCLUIR, *BB_ALTERAR, *BB_EXC, *BB_CANC;
    QPushButton *BB_INCLUIR_RET, *BB_ALTERAR_RET, *BB_EXCLUIR_RET, *BB_SAIR_RET;
    QPushButton *BB_INCLUIR_QUEB, *BB_ALTERAR_QUEB, *BB_EXCLUIR_QUEB, *BB_VOLTAR;
    QPushButton *BB_ALTERAR_COR;
    QFrame *P_SALDO_FIOS, *P_NF_RETORNO, *P_NR_QUEBRA, *p_item, *PCUPOM;
    QTableWidget *gridProgramados;
    QTabWidget *PageControl1, *PageControl2;
    tramel::widgets::DBGrid *gridLancadas, *gridItens, *gridRetorno, *gridQuebra, *gridPagamentos;
    QLabel *lblNota;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void carregaAtual();
    void recarrega(qint64 manter);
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
    bool m_mostrado = false;
    QObject *m_pagamentos = nullptr;
};

extern TfrmTingimento *frmTingimento;
