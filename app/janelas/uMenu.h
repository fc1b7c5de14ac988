#pragma once
// The main window: the main menu, the shortcut tiles, the operator and store
// panels, the clock and the operator switch.

#include <QDate>
#include <QHash>
#include <QMainWindow>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QTimer;

#include "data/uSessao.h"

class TfrmMenu : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMenu(QWidget *parent = nullptr);
    ~TfrmMenu() override;

    TInformacoes recInformacoes;
    bool bSenha = false;
    // The search box's state (bPesquisa, sNovo...) is EstadoPesquisa, data/janelas/uPesquisa.h.

    // Login or operator switch: shows the login dialog, then applies it.
    void NovoAcesso();
    // Applies an operator's access level to the main menus.
    void AplicaNivel(int nivel);
    // Fills the operator and store panels and the caption after a login.
    void AplicaOperador();

    // Brings the window to the front, restoring it when hidden or minimised.
    void bringToFront();
    // Places the login window in the free middle of the main window, between
    // the shortcut tiles and the operator panels, never over the tiles.
    void posicionaLogin(QWidget *login) const;

    // A top-level menu by its title ("&Cadastros"), nullptr when none.
    QMenu *menu(const QString &title) const;
    // The action of a menu item by its path ("&Cadastros/&Produto/Artigo").
    QAction *item(const QString &path) const;
    // The texts of the status bar's panels.
    QString statusPanel(int i) const;
    // The window class a tile opens, by the tile's caption.
    QString tileTarget(const QString &caption) const;
    // Whether the menu item at `path` can be reached: it and every menu
    // above it are visible. A tile opens its window only then.
    bool itemAcessivel(const QString &path) const;

    // "Quarta-feira,12/03/2025"
    static QString DataDia(const QDate &d);
    // "05 de março de 2025"
    static QString DataExtenso(const QDate &d);
    // Runs the first-show rule at once (tests); normally on the first show.
    void PrimeiroAcesso();
    // Starts the operator switch (F5, "LogOff de :", the panel's picture).
    void TrocaUsuario() { NovoAcesso(); }
    // Restores every tile and the switch panel to their own colours.
    void RestauraCores();
    // Paints one tile (or the switch panel) as hovered.
    void RealcaPainel(QFrame *panel);

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildMenu();
    void buildPanels();
    void tick();
    void openForm(const QString &className);
    QFrame *makeTile(const QString &caption, const QColor &color, const QString &target, const QString &menuPath);
    // Shows the tiles whose menu item is reachable, hides the others.
    void AtualizaAtalhos();

    QHash<QString, QMenu *> m_menus;            // by title
    QHash<QString, QAction *> m_items;          // by path
    QHash<QFrame *, QColor> m_panelColors;      // tiles and the switch panel
    QHash<QString, QString> m_tileTargets;      // caption -> window class
    QHash<QFrame *, QString> m_tileMenus;       // tile -> path of the menu item it stands for
    QList<QLabel *> m_status;
    QLabel *L_USUARIO = nullptr, *L_EMPRESA = nullptr, *L_HORA_WIN10 = nullptr, *l_data_dia = nullptr;
    QTimer *m_clock = nullptr;
    bool m_firstShow = true;
};

extern TfrmMenu *frmMenu;
