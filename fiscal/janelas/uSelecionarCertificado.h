#pragma once
// The certificate chooser: the certificates of the store folder that carry
// a CNPJ, one row each; OK hands back the serial of the selected row.

#include "platform/nfe/Certificado.h"

#include <QDialog>

class QTableWidget;
class QPushButton;

class TfrSelecionarCertificado : public QDialog {
    Q_OBJECT
public:
    TfrSelecionarCertificado(const QList<tramel::nfe::InfoCertificado> &certificados, QWidget *parent = nullptr);

    // The serial of the selected row (empty for the empty row).
    QString numeroSerie() const;

    QTableWidget *StringGrid1 = nullptr;
    QPushButton *BitBtn1 = nullptr;   // OK
    QPushButton *BitBtn2 = nullptr;   // Cancel
};
