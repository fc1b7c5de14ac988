#pragma once
// The dye-house programming window: a lot of programmings, each taking the
// rolls of one finalized knitting invoice of a client and dye house by
// article and colour, printed as the programming sheet. Every rule lives in
// production/Programacao; the window reads its boxes, calls the service and
// shows what it answers.

#include "production/Programacao.h"
#include "production/janelas/pattern/TfrmNotaServicoBase.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace tramel::widgets { class DBGrid; }

class TfrmProgramacao : public tramel::production::TfrmNotaServicoBase
{
    Q_OBJECT
public:
    explicit TfrmProgramacao(QWidget *parent = nullptr);
    ~TfrmProgramacao() override;

    // Handlers (public so the tests drive them like the buttons).
    void Incluir() override;
    void MaisNotas();
    void Alterar() override;
    bool SaiCliente();
    bool SaiTinturaria();       // opens P_NOTAS_LANCADAS
    void ConfirmaNota();        // "&Confirmar" of P_NOTAS_LANCADAS
    bool SaiTransportadora();
    bool SaiEstampado();
    bool Gravar() override;     // header save (asks for the observation)
    bool ConfirmaObservacao();  // "&Confirmar" of P_OBSERVACAO
    void Cancelar() override;
    void Excluir() override;
    void IncluirItem() override;
    void AlterarItem() override;
    bool SaiArtigo();
    bool SaiCor();
    bool SaiRolos();
    bool SalvarItem();          // leaving "Peso"
    void CancelarItem() override;
    void GerenciaBotoes() override;

    QLineEdit *edtCodigo, *edtTinturaria, *edtNomeTinturaria, *edtNrNota, *edtEmissao, *edtEstampado,
        *edtTipoEstampa, *edtCliente, *edtNomeCliente, *edtRemessa, *edtTotalRolos, *edtVlNota, *edtLote,
        *edtTransportadora, *edtNomeTransportadora;
    QLineEdit *edtArtigo, *edtCodCor, *edtDescCor, *edtEstampa, *edtVariante, *edtVlUnit, *edtRolos, *edtPeso,
        *edtNomeArtigo;
    QPushButton *BB_FINALIZAR, *BB_NOTAS;
    QFrame *P_NOTAS_LANCADAS, *P_OBSERVACAO;
    QTableWidget *gridNotas;
    QPlainTextEdit *memoObs;
    tramel::widgets::DBGrid *gridItens;

protected:
    void carregaAtual() override;
    tramel::dataset::Resultado finaliza(qint64 id) override;
    tramel::dataset::Resultado excluiItem(qint64 idItem) override;
    tramel::report::Document documento(qint64 id) override;

private:
    void limpaCabecalho();
    void limpaItem();

    tramel::production::CabecalhoPrg m_cab;
    QList<tramel::production::NotaParaProgramar> m_notas;
    QList<tramel::production::ArtigoNota> m_artigos;
    QList<tramel::production::PrecoCor> m_cores;
    tramel::production::ItemPrg m_item;
    bool m_modoLote = false;
    qint64 m_loteCliente = 0, m_loteTinturaria = 0;
};

extern TfrmProgramacao *frmProgramacao;
