/*
 * A list window over the store's kind dataset, opened from the menu to maintain kinds or modally
 * to pick one. openFromMenu and pick each set the mode, reset the result, open the dataset, show
 * the window with exec and close the dataset afterwards. pick also applies the pick filter before
 * the window is shown and switches it off after, and it returns m_result, which changeOrPick fills
 * only in pick mode. Adding and changing go through the shared KindEditWindow, which reopens the
 * list itself. Deleting checks, asks, removes and reopens the list.
 */
#include "books/kindswindow.h"

#include "books/kindeditwindow.h"
#include "books/kindsstore.h"
#include "widgets/datagrid.h"
#include "widgets/filteredit.h"
#include "widgets/formkit.h"
#include "widgets/guarded.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kordel {
KindsWindow::KindsWindow(KindsStore &store, KindEditWindow &editWindow, QWidget *parent)
    : ListWindow(parent), m_store(store), m_edit(editWindow)
{
    setObjectName(u"Form8"_s);
    setWindowTitle(u"Виды операций (8)"_s);

    auto *layout = new QVBoxLayout(this);
    // Never shown: clearing it for a pick sets the list's filter.
    FilterEdit *filter = addFilter(u"Edit1"_s, FilterEdit::Keys::ConsumeKeyDown, m_store.kinds());
    filter->setVisible(false);
    layout->addWidget(filter);

    DataGrid *list = addGrid(u"DBGrid1"_s, {{u"vid"_s, u"Операции"_s}}, m_store.kinds());
    layout->addWidget(list);

    m_add = makeButton(u"Button1"_s, u"Добавить"_s, this);
    m_change = makeButton(u"Button2"_s, u"Изменить"_s, this);
    m_delete = makeButton(u"Button3"_s, u"Удалить"_s, this);
    m_exit = makeButton(u"Button4"_s, u"Выход"_s, this);
    layout->addLayout(buttonRow({m_add, m_change, m_delete}, m_exit));

    setModeButtons(m_change, {m_add, m_delete});
    connect(filter, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_store.setPickFilter(text); });
    connect(list, &DataGrid::rowDoubleClicked, this, &KindsWindow::changeOrPick);
    connect(m_add, &QPushButton::clicked, this, &KindsWindow::addKind);
    connect(m_change, &QPushButton::clicked, this, &KindsWindow::changeOrPick);
    connect(m_delete, &QPushButton::clicked, this, &KindsWindow::deleteKind);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 480);
}

void KindsWindow::openFromMenu()
{
    m_mode = MenuMode;
    // Cleared so a result from an earlier pick is never returned again.
    m_result.reset();
    // The menu shows reserved kinds too, so any filter left from a pick is dropped.
    m_store.switchFilterOff();
    // When the dataset cannot be opened, the window is not shown.
    if (!guarded(this, [this] { m_store.kinds().open(); }))
        return;
    enterMode(ListMode::Menu);
    m_change->setEnabled(true);
    showModal();
    m_store.kinds().close();
}

std::optional<KindPick> KindsWindow::pick()
{
    m_mode = PickMode;
    m_result.reset();
    if (!guarded(this, [this] { m_store.kinds().open(); }))
        return std::nullopt;
    enterMode(ListMode::Pick);
    m_change->setEnabled(true);
    // Clearing the field sets the pick filter, even when it was empty.
    filterField()->clear();
    // Applied directly with the empty text, so the pick list starts with every ordinary kind
    // whatever the field held before.
    m_store.setPickFilter(filterField()->text());
    showModal();
    // Left as the menu lists it: every kind.
    m_store.switchFilterOff();
    m_store.kinds().close();
    return m_result;
}

void KindsWindow::showModal()
{
    grid()->setFocus();
    exec();
}

void KindsWindow::addKind()
{
    m_edit.prepareNew();
    m_edit.exec();
}

void KindsWindow::changeOrPick()
{
    Dataset &list = m_store.kinds();
    if (!list.hasCurrent())
        return;
    const int id = list.intValue(u"id"_s);
    // Locked kinds are ignored silently, so in pick mode a household kind can never be handed back
    // either.
    if (KindsStore::isLockedForChange(id))
        return;
    const QString name = list.text(u"vid"_s).trimmed();
    if (m_mode == PickMode) {
        // accept() ends the exec in showModal; pick then returns this value.
        m_result = KindPick{id, name};
        accept();
        return;
    }
    m_edit.prepareChange(id, name);
    m_edit.exec();
}

void KindsWindow::deleteKind()
{
    Dataset &list = m_store.kinds();
    if (!list.hasCurrent())
        return;
    const int id = list.intValue(u"id"_s);
    if (KindsStore::isLockedForDelete(id))
        return;
    guarded(this, [&] {
        if (!messages::passes(this, m_store.checkDelete(id)))
            return;
        if (!messages::askDelete(this, u"Удалить вид операции?"_s))
            return;
        const Check removed = m_store.remove(id);
        // Reopened before the result is shown, so the grid reflects the table even when the delete
        // was refused.
        list.open();
        messages::passes(this, removed);
    });
}

} // namespace kordel
