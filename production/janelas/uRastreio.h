#pragma once
// The yarn trace window: a client, the kind of document and the document,
// and where its kilograms went and came from, with what is still at the
// mill or the dye house and the loss of each stage; printable and
// exportable to PDF through the report preview.

#include <QDialog>

#include "production/Rastreio.h"
#include "platform/report/Document.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

class TfrmRastreio : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRastreio(QWidget *parent = nullptr);
    ~TfrmRastreio() override;

    void edtClienteExit();
    // Lists the client's documents of the chosen kind.
    void CarregaDocumentos();
    void Rastrear();
    tramel::report::Document Documento() const;
    void Imprimir();
    const tramel::production::Rastreio &rastreio() const { return m_rastreio; }

    QLineEdit *edtCliente;
    QLabel *lblCliente;
    QPushButton *btnPesqCliente;
    QComboBox *cbTipo, *cbDocumento;
    QPushButton *BB_RASTREAR, *BB_IMPRIMIR, *BB_SAIR;
    QTabWidget *pcArvores;
    QTreeWidget *tvDestino, *tvOrigem;
    QTableWidget *tbBalanco, *tbEtapas;

private:
    void mostra();
    qint64 m_cliente = 0;
    tramel::production::Rastreio m_rastreio;
};

extern TfrmRastreio *frmRastreio;
