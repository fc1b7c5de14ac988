#pragma once
// The reactivation windows: one class, configured per kind of document
// (TfrmReativaProducao, TfrmReativaRemessa, TfrmReativaPrgTinturaria). A
// finalized document is found by its number, or picked from the list of
// finalized ones, and goes back to open; nothing else changes.

#include <QDialog>

#include "production/Reativacao.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TfrmReativa : public QDialog
{
    Q_OBJECT
public:
    TfrmReativa(tramel::production::TipoReativacao tipo, QWidget *parent = nullptr);

    // "&Pesquisar": the typed number, or the list when it names nothing.
    bool Pesquisar();
    // The space bar in the search edit: the list at once.
    bool Lista();
    // "Reativar Nota Fiscal".
    bool Reativar();

    qint64 documento() const { return m_doc.id; }

    QLabel *lblTitulo;
    QLineEdit *edtPesquisa;
    QPushButton *BB_PESQUISAR, *SB_REATIVAR;
    QTableWidget *gridItens;
    QLabel *lblCabecalho;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void carrega(const tramel::production::DocumentoReativar &d);
    void limpa();
    tramel::production::TipoReativacao m_tipo;
    tramel::production::DocumentoReativar m_doc;
};
