#pragma once
// The dye-house programming window: a lot of programmings, each taking the
// rolls of one finalized knitting invoice of a client and dye house by
// article and colour, printed as the programming sheet. Every rule lives in
// production/Programacao; the window reads its boxes, calls the service and
// shows what it answers.

#include <QDialog>

#include "production/Programacao.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace tramel::widgets { class DBGrid; }

class TfrmProgramacao : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmProgramacao(QWidget *parent = nullptr);
    ~TfrmProgramacao() override;

    QString Tipo;          // "Insert" / "Edit" / "" of the header
    QString Tp_operacao;   // "Insert" / "Edit" / "" of the item

    // Handlers (public so the tests drive them like the buttons).
    void Incluir();
    void MaisNotas();
    void Alterar();
    bool SaiCliente();
    bool SaiTinturaria();       // opens P_NOTAS_LANCADAS
    void ConfirmaNota();        // "&Confirmar" of P_NOTAS_LANCADAS
    bool SaiTransportadora();
    bool SaiEstampado();
    bool Gravar();              // header save (asks for the observation)
    bool ConfirmaObservacao();  // "&Confirmar" of P_OBSERVACAO
    void Cancelar();
    void Excluir();
    void Finalizar();
    void Imprimir();
    void Pesquisar();
    void IncluirItem();
    void AlterarItem();
    bool SaiArtigo();
    bool SaiCor();
    bool SaiRolos();
    bool SalvarItem();          // leaving "Peso"
    void CancelarItem();
    void ExcluirItem();
    void GerenciaBotoes();

    // The programming shown (0: none).
    qint64 atual() const;

    // Escape closes the window as "Sai&r" does: never while a note is being typed.
    void reject() override;

    QLineEdit *edtCodigo, *edtTinturaria, *edtNomeTinturaria, *edtNrNota, *edtEmissao, *edtEstampado,
        *edtTipoEstampa, *edtCliente, *edtNomeCliente, *edtRemessa, *edtTotalRolos, *edtVlNota, *edtLote,
        *edtTransportadora, *edtNomeTransportadora;
    QLineEdit *edtArtigo, *edtCodCor, *edtDescCor, *edtEstampa, *edtVariante, *edtVlUnit, *edtRolos, *edtPeso,
        *edtNomeArtigo;
    QPushButton *BB_NOVO, *BB_EDITAR, *BB_GRAVAR, *BB_CANCELAR, *BB_EXCLUIR, *BB_PESQUISAR, *BB_IMPRIMIR,
        *BB_FINALIZAR, *BB_SAIR, *BB_NOTAS;
    QPushButton *BB_INCLUIR, *BB_ALTERAR, *BB_EXC, *BB_CANC;
    QFrame *P_NOTAS_LANCADAS, *P_OBSERVACAO, *p_item, *PCUPOM;
    QTableWidget *gridNotas;
    QPlainTextEdit *memoObs;
    QTabWidget *PageControl1;
    tramel::widgets::DBGrid *gridLancadas, *gridItens;
    QLabel *lblNota;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void carregaAtual();
    void recarrega(qint64 manter);
    void limpaCabecalho();
    void limpaItem();
    void mostraItens();

    tramel::production::CabecalhoPrg m_cab;
    QList<tramel::production::NotaParaProgramar> m_notas;
    QList<tramel::production::ArtigoNota> m_artigos;
    QList<tramel::production::PrecoCor> m_cores;
    tramel::production::ItemPrg m_item;
    bool m_modoLote = false;
    qint64 m_loteCliente = 0, m_loteTinturaria = 0;
    bool m_mostrado = false;
};

extern TfrmProgramacao *frmProgramacao;
