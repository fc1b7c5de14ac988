#pragma once
// The main window.

#include <QMainWindow>

class TfrmMenu : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMenu(QWidget *parent = nullptr);
    // Brings the window to the front, restoring it when hidden or minimised.
    void bringToFront();
};

extern TfrmMenu *frmMenu;
