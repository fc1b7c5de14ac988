#pragma once
// "Status": a small borderless window centred on the main window that
// shows what the NF-e transport is doing; hidden when it is idle.

#include "platform/nfe/WebServicesNFe.h"

#include <QWidget>

class QLabel;

class TfrmStatus : public QWidget {
    Q_OBJECT
public:
    explicit TfrmStatus(QWidget *parent = nullptr);

    // The one status window, created again when it is missing.
    static TfrmStatus *instancia();

    // Shows the text of the state (hides it on Ocioso) and processes the
    // pending paint events so it is seen while the caller waits.
    void mostrar(tramel::nfe::EstadoNFe e);

    QLabel *lblTitulo, *lblStatus;
};
