#pragma once
// DBNavigator: first, prior, next and last buttons over a data source.
// "First"/"Prior" are enabled when the cursor is past the first record,
// "Next"/"Last" when it is before the last one; all four are disabled on a
// closed or empty dataset and while a record is being inserted or edited
// (moving would post a record that its window has not saved: the window's
// own Salvar/Cancelar decide). clicked(button) is sent after each move so a
// window can update what depends on the record (labels, detail totals).

#include "platform/widgets/FieldLink.h"

#include <QWidget>

class QToolButton;

namespace tramel::widgets {

class DBNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last };
    Q_ENUM(Button)

    explicit DBNavigator(QWidget *parent = nullptr);
    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_link.dataSource(); }
    QToolButton *button(Button b) const { return m_buttons[b]; }
    void refresh();

signals:
    void clicked(tramel::widgets::DBNavigator::Button button);

private:
    void press(Button b);

    FieldLink m_link;
    QToolButton *m_buttons[4] = {};
};

} // namespace tramel::widgets
