/*
 * Builds the pieces that the client's windows share: named buttons, the bottom rows of buttons, a
 * list window's filter field and grid bound to a Dataset, the centring of a window, and the
 * re-reading of a list after an edit. Each builder sets the object name before it returns the
 * widget.
 */
#include "widgets/formkit.h"

#include "widgets/datagrid.h"
#include "widgets/guarded.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRect>
#include <utility>

namespace kordel {

QPushButton *makeButton(const QString &name, const QString &text, QWidget *parent, ButtonRole role)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    // A plain button has autoDefault turned off, because a QPushButton in a dialog otherwise
    // becomes the default button while it has focus, and Enter would then press it.
    if (role == ButtonRole::Default)
        button->setDefault(true);
    else
        button->setAutoDefault(false);
    return button;
}

QHBoxLayout *dialogButtons(QPushButton *accept, QPushButton *cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(accept);
    row->addWidget(cancel);
    return row;
}

QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> left, QPushButton *right)
{
    auto *row = new QHBoxLayout;
    for (QPushButton *button : left)
        row->addWidget(button);
    row->addStretch();
    if (right)
        row->addWidget(right);
    return row;
}

FilterEdit *makeFilter(const QString &name, FilterEdit::Keys keys, Dataset &list, QWidget *parent)
{
    auto *filter = new FilterEdit(keys, parent);
    filter->setObjectName(name);
    filter->setDataset(&list);
    return filter;
}

DataGrid *makeGrid(const QString &name, QList<GridColumn> columns, Dataset &list, QWidget *parent)
{
    auto *grid = new DataGrid(std::move(columns), parent);
    grid->setObjectName(name);
    grid->setDataset(&list);
    return grid;
}

void centreOver(QWidget *window, const QRect &area)
{
    // WA_Resized is set once anything has resized the window, so a size set before showing is
    // kept. Only a hidden window that nothing has resized is fitted to its layout.
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

void reopenAfter(QWidget *window, Dataset &list, const std::function<bool()> &edit)
{
    // The record number is read before the edit runs, because the edit may move or change the
    // list. reopenAt runs only when edit() reports that it wrote.
    const int recNo = list.recNo();
    if (edit())
        guarded(window, [&] { list.reopenAt(recNo); });
}

} // namespace kordel
