/*
 * Keeps one frameless tool window with a title and a status line, created on demand. mostrar puts
 * the text for a transport state in the status line and centres the window over the active window,
 * or else over the primary screen's available area, or else over a fixed 800x600 area. It then
 * shows the window and lets the pending non-input events run.
 */
#include "fiscal/janelas/uStatus.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

TfrmStatus::TfrmStatus(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmStatus"));
    setFixedSize(481, 45);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(8, 4, 8, 4);
    lblTitulo = new QLabel(QStringLiteral("Status ......."), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    l->addWidget(lblTitulo);
    l->addWidget(lblStatus);
}

TfrmStatus *TfrmStatus::instancia()
{
    // The QPointer becomes null when the window is deleted, so the next call builds a new window
    // instead of returning a dangling pointer.
    static QPointer<TfrmStatus> unica;
    if (!unica) unica = new TfrmStatus;
    return unica;
}

void TfrmStatus::mostrar(tramel::nfe::EstadoNFe e)
{
    const QString texto = tramel::nfe::textoEstado(e);
    if (texto.isEmpty()) {
        hide();
        return;
    }
    lblStatus->setText(texto);
    QWidget *principal = QApplication::activeWindow();
    // The window itself is skipped because after raise() it can be the active window, and centring
    // on its own frame would leave it where it is.
    const QRect area = principal && principal != this ? principal->frameGeometry()
                       : QApplication::primaryScreen()   ? QApplication::primaryScreen()->availableGeometry()
                                                         : QRect(0, 0, 800, 600);
    move(area.center() - rect().center());
    show();
    raise();
    // User input is excluded, so clicks and keys wait while the caller blocks on the transport;
    // only painting and similar events run.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
