/*
 * Builds four buttons that take no focus; each click calls press with the button's index. The
 * buttons are enabled from the dataset's state and cursor position. refresh runs after each move
 * and whenever the link reports a data or state change.
 */
#include "platform/widgets/DBNavigator.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace tramel::widgets {

DBNavigator::DBNavigator(QWidget *parent) : QWidget(parent)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    // Glyphs and tooltips are indexed in Button order, so loop index i maps to First, Prior, Next
    // and Last.
    const QString glyphs[4] = {QStringLiteral("|◀"), QStringLiteral("◀"), QStringLiteral("▶"), QStringLiteral("▶|")};
    const QString tips[4] = {QStringLiteral("Primeiro"), QStringLiteral("Anterior"), QStringLiteral("Próximo"),
                             QStringLiteral("Último")};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton(this);
        b->setText(glyphs[i]);
        b->setToolTip(tips[i]);
        // Taking no focus means a click leaves the keyboard focus where it was in the window.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
        lay->addWidget(b);
        m_buttons[i] = b;
        connect(b, &QToolButton::clicked, this, [this, i] { press(Button(i)); });
    }
    connect(&m_link, &FieldLink::dataChanged, this, &DBNavigator::refresh);
    connect(&m_link, &FieldLink::stateChanged, this, &DBNavigator::refresh);
    refresh();
}

void DBNavigator::setDataSource(DataSource *source)
{
    m_link.setDataSource(source);
    refresh();
}

void DBNavigator::refresh()
{
    ClientDataSet *ds = m_link.dataSet();
    // Buttons are enabled only in Browse state on a non-empty dataset, so insert or edit disables
    // all four. recNo is 1-based: on record 1 of 5 only Next and Last are enabled, on 5 of 5 only
    // First and Prior, and on a single record none.
    const bool browse = ds && ds->state() == ClientDataSet::State::Browse && !ds->isEmpty();
    const bool back = browse && ds->recNo() > 1;
    const bool forward = browse && ds->recNo() < ds->recordCount();
    m_buttons[First]->setEnabled(back);
    m_buttons[Prior]->setEnabled(back);
    m_buttons[Next]->setEnabled(forward);
    m_buttons[Last]->setEnabled(forward);
}

void DBNavigator::press(Button b)
{
    ClientDataSet *ds = m_link.dataSet();
    if (!ds) return;
    switch (b) {
    case First: ds->first(); break;
    case Prior: ds->prior(); break;
    case Next: ds->next(); break;
    case Last: ds->last(); break;
    }
    // The buttons are re-evaluated before clicked is sent, so the window reacts to the new record
    // with the buttons already updated.
    refresh();
    emit clicked(b);
}

} // namespace tramel::widgets
