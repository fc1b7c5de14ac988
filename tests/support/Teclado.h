#pragma once
// Driving a window as a user does: shown and active, boxes typed and left by
// the keyboard, rows clicked. The message boxes a MessageScript answers take
// the activation from the window while they are up, as real ones do.

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QtTest>

#include "platform/ui/Messages.h"

namespace tramel::test {

// Waits for the focus to settle on `w` (windows move it as boxes are left);
// what the window queued runs first, as it does before the user's next key.
inline bool focoEm(QWidget *w)
{
    QCoreApplication::processEvents();
    return QTest::qWaitFor([w] { return w->hasFocus(); }, 2000);
}

// "box in window", for failure messages.
inline QString focado()
{
    QWidget *w = QApplication::focusWidget();
    QWidget *a = QApplication::activeWindow();
    return (w ? w->objectName() : QStringLiteral("(nenhum)")) + QStringLiteral(" em ")
        + (a ? a->objectName() : QStringLiteral("(nenhuma)"));
}

// Another window comes up and takes the activation, then goes and gives it back.
inline void outraJanelaAtiva(QWidget *janela)
{
    {
        QWidget outra;
        outra.show();
        QApplication::setActiveWindow(&outra);
        QVERIFY(QTest::qWaitForWindowActive(&outra));
    }
    janela->activateWindow();
    QApplication::setActiveWindow(janela);
    QVERIFY(QTest::qWaitForWindowActive(janela));
}

// The window shown and active; every box the script answers takes the
// activation from it while it is up.
inline bool naTela(QWidget *janela, tramel::ui::MessageScript &m)
{
    janela->resize(1100, 1000);
    janela->show();
    if (!QTest::qWaitForWindowExposed(janela))
        return false;
    QApplication::setActiveWindow(janela);
    m.setHandler([janela](const tramel::ui::BoxRecord &) -> std::optional<tramel::ui::Answer> {
        outraJanelaAtiva(janela);
        return std::nullopt;
    });
    return true;
}

// Types into the box, which must get the focus, and leaves it with `tecla`.
inline bool digita(QLineEdit *e, const char *texto, Qt::Key tecla)
{
    if (!focoEm(e))
        return false;
    QTest::keyClicks(e, texto);
    QTest::keyClick(e, tecla);
    return true;
}

// Clicks a row of an item view on its cell of column `col`.
inline void clicaLinha(QAbstractItemView *v, int row, int col = 0)
{
    const QModelIndex i = v->model()->index(row, col);
    v->scrollTo(i);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
}

// Double-clicks a row as a mouse does: a click, then the second press that
// the system reports as a double click (QTest's double click alone sends
// only the latter, which a view takes for a plain press).
inline void duploCliqueLinha(QAbstractItemView *v, int row, int col = 0)
{
    const QModelIndex i = v->model()->index(row, col);
    v->scrollTo(i);
    const QPoint p = v->visualRect(i).center();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, p);
}

// The row of an item view whose column `col` shows `texto`; -1 when none.
inline int linhaCom(QAbstractItemView *v, int col, const QString &texto)
{
    for (int r = 0; r < v->model()->rowCount(); ++r)
        if (v->model()->index(r, col).data().toString() == texto)
            return r;
    return -1;
}

} // namespace tramel::test
