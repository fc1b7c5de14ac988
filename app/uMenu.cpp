/*
 * Builds a bare main window: its title and a centred label both show the application title, and
 * bringToFront restores and raises it.
 */
#include "uMenu.h"

#include <QLabel>

#include "app/Settings.h"

TfrmMenu *frmMenu = nullptr;

TfrmMenu::TfrmMenu(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(QString::fromUtf8(tramel::app::kAppTitle));
    auto *label = new QLabel(QString::fromUtf8(tramel::app::kAppTitle), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(1024, 700);
}

void TfrmMenu::bringToFront()
{
    if (!isVisible() || isMinimized())
        showNormal();
    raise();
    activateWindow();
}
