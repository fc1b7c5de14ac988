#pragma once
// The complementary-payables window: one class, configured per kind of note
// (TfrmContasPagarComplementar for yarn notes, TfrmConPagComplementarMalharia
// for knitting notes, TfrmConPagComplementarTingimento for dyeing notes).
// The operator sets the items' real values and splits the note's
// complementary value into "F" instalments, one per "D" instalment; every
// rule is in payables/Complementar.

#include <QDialog>

#include "payables/Complementar.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QFrame;

class TfrmContasPagarComplementar : public QDialog
{
    Q_OBJECT
public:
    TfrmContasPagarComplementar(tramel::payables::MembroComplementar membro, qint64 idNota, QWidget *parent = nullptr);

    QString Tipo;
    int qtParcelas = 0;
    int iCont = 0;
    tramel::Decimal SaldoPagamento;

    void Incluir();
    void Alterar();
    bool Salvar();          // leaving "Vl Parcela"
    void Cancelar();
    void Excluir();         // "E&xcluir": every "F" title of the note
    void DelItem();         // "Del Item": the current "F" title
    void EditarItem(int linha);   // double-click in the items grid
    bool SalvarValorReal();       // leaving "Vl.Unit Real"
    void Recarrega();

    QLabel *lblTotalNota, *lblTotalComplementar, *lblTotalGeral, *L_SALDO;
    QGroupBox *GB_SALDO;
    QTableWidget *gridD, *DBGrid2, *gridF;
    QFrame *p_item, *P_PAGAMENTOS;
    QLineEdit *DBEdit12, *edtEmissao, *edtVencimento, *edtVlParcela;
    QPushButton *BB_INCLUIR, *BB_ALTERAR, *BB_EXCLUIR, *BB_CANCELAR, *BB_DEL, *BB_SAIR;

private:
    void GerenciaBotoes();
    void SomaPagamentos();
    qint64 parcelaD() const;
    qint64 parcelaF() const;

    tramel::payables::MembroComplementar m_membro;
    qint64 m_nota;
    qint64 m_itemEditado = 0;
    QList<qint64> m_idsD, m_idsF, m_idsItens;
};

namespace tramel::payables {
// Registers the three windows; each opens for the note current in its note
// window's dataset (yarn, knitting or dyeing).
void registraComplementares();

// F4 of an instalment window: opens the complementary window of the note
// current in its note window (never a second one), or says why it may not.
// False when nothing opened.
bool AbreComplementar(QWidget *parent, MembroComplementar m, qint64 idNota, qint64 idItemAtual = 0);
} // namespace tramel::payables
