/*
 * Declares two dialogs: the title list and the single-title editor. The list dialog holds the
 * titles chain `contas`, the search boxes and the mode text in tpMov. The editor is constructed
 * with a pointer to the list dialog that opens it. It carries one data-aware widget per title
 * column it exposes, along with save, cancel and delete actions and focus-exit handlers for
 * supplier, due date and movement type.
 */
#pragma once
// Title maintenance: a client's titles searched by supplier, document or
// value, and single titles typed in, changed or deleted by hand in the
// editor TfrmInsertEditContas.

#include <QDialog>

#include "platform/dataset/Chain.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QComboBox;

namespace tramel::widgets { class DBGrid; class DBEdit; class DBMemo; class DBText; class DBLookupComboBox; }

class TfrmManutencaoContasPagar : public QDialog {
    Q_OBJECT
public:
    explicit TfrmManutencaoContasPagar(QWidget *parent = nullptr);
    ~TfrmManutencaoContasPagar() override;

    void edtCliExit();
    void edtBuscaChange();
    void Incluir();
    void Alterar();

    QString tpMov; // "Insert" or "Edit" for the editor
    tramel::dataset::Chain contas; // cdsManutencao
    QLineEdit *edtCli, *edtBusca;
    QPushButton *btnPesqCliente, *BB_INCLUIR, *BB_ALTERAR, *BB_SAIR;
    QLabel *lblCliente;
    tramel::widgets::DBGrid *DBGrid1;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // Private opener behind the list dialog's public actions; it takes a mode text of the same
    // kind tpMov holds and reports success through its bool.
    bool abreEditor(const QString &modo);
};

class TfrmInsertEditContas : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInsertEditContas(TfrmManutencaoContasPagar *dono);
    ~TfrmInsertEditContas() override;

    void Salvar();
    void Cancelar();
    void Excluir();
    void FornecedorExit(bool remessa);
    void DataVencExit();
    // Unlike the other exit handlers, this one returns a bool, so callers can tell whether the
    // movement-type check passed.
    bool TipoMovExit();

    QLabel *L_TITULO;
    tramel::widgets::DBEdit *edtIdCliente, *edtIdFornecedor, *edtIdFornRem, *edtDtEmissao, *edtDtVencimento,
        *edtQtDias, *edtQtParcela, *edtNrDoc, *edtVlParcela, *edtNrParcela, *edtNrNotaFiscal, *edtNrNfRemessa,
        *edtTpMov;
    tramel::widgets::DBMemo *memoObs;
    tramel::widgets::DBLookupComboBox *cbPlano;
    tramel::widgets::DBText *txtCliente, *txtFornecedor, *txtFornRemessa;
    QPushButton *BB_SALVAR, *BB_CANCELAR, *BB_EXCLUIR;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    bool editando() const;
    // The list dialog handed to the constructor.
    TfrmManutencaoContasPagar *m_dono;
};

// Global handles to the open instances, declared alongside the window classes.
extern TfrmManutencaoContasPagar *frmManutencaoContasPagar;
extern TfrmInsertEditContas *frmInsertEditContas;
