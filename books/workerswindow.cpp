/*
 * Shows the worker list with a name filter, either from the menu to keep the book or as a modal
 * pick that returns a WorkerPick. Both openings first open the Workers dataset and stop when that
 * fails, then run modally through showModal and close the dataset afterwards. changeOrPick serves
 * both the button and a double-click: in menu mode it opens the worker card and reopens the list
 * at the same record; in the pick modes it fills m_result, asking the hours for an auxiliary
 * worker. The m_picked flag decides whether the window is accepted.
 */
#include "books/workerswindow.h"

#include "books/hoursprompt.h"
#include "books/workereditwindow.h"
#include "books/workersstore.h"
#include "widgets/datagrid.h"
#include "widgets/filteredit.h"
#include "widgets/formkit.h"
#include "widgets/guarded.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kordel {
WorkersWindow::WorkersWindow(WorkersStore &store, WorkerEditWindow &editWindow, HoursPrompt &hoursPrompt,
                             QWidget *parent)
    : ListWindow(parent), m_store(store), m_edit(editWindow), m_hours(hoursPrompt)
{
    setObjectName(u"Form5"_s);
    setWindowTitle(u"Список рабочих"_s);

    auto *layout = new QVBoxLayout(this);
    m_filter = addFilter(u"Edit1"_s, FilterEdit::Keys::ConsumeKeyDown, m_store.workers());
    layout->addWidget(m_filter);

    m_grid = addGrid(u"DBGrid1"_s, {{u"fio"_s, u"ФИО"_s}, {u"s_staffpos_hl"_s, u"Должность"_s}},
                     m_store.workers());
    layout->addWidget(m_grid);

    m_add = makeButton(u"Button1"_s, u"Добавить"_s, this);
    m_change = makeButton(u"Button2"_s, u"Изменить"_s, this);
    m_delete = makeButton(u"Button3"_s, u"Удалить"_s, this);
    m_exit = makeButton(u"Button4"_s, u"Выход"_s, this);
    layout->addLayout(buttonRow({m_add, m_change, m_delete}, m_exit));

    // "Добавить" follows the pick mode on its own (see pick()).
    setModeButtons(m_change, {m_delete});
    connect(m_filter, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &WorkersWindow::changeOrPick);
    connect(m_add, &QPushButton::clicked, this, &WorkersWindow::addWorker);
    connect(m_change, &QPushButton::clicked, this, &WorkersWindow::changeOrPick);
    connect(m_delete, &QPushButton::clicked, this, &WorkersWindow::deleteWorker);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 480);
}

void WorkersWindow::applyFilter()
{
    // The store's filter follows the field's current text.
    m_store.setNameFilter(m_filter->text());
}

void WorkersWindow::openFromMenu()
{
    m_mode = MenuMode;
    m_result.reset();
    if (!guarded(this, [this] { m_store.workers().open(); }))
        return;
    enterMode(ListMode::Menu);
    // A menu opening enables both buttons again, undoing what an earlier pick may have disabled.
    m_change->setEnabled(true);
    m_add->setEnabled(true);
    // The list follows the field, which keeps the text typed last time (a
    // pick clears it).
    applyFilter();
    showModal();
    m_store.workers().close();
}

std::optional<WorkerPick> WorkersWindow::pick(Mode mode)
{
    m_mode = mode;
    m_result.reset();
    if (!guarded(this, [this] { m_store.workers().open(); }))
        return std::nullopt;
    enterMode(ListMode::Pick);
    m_change->setEnabled(true);
    // An auxiliary worker pick leaves "Добавить" as the last opening set it.
    if (mode != AuxiliaryWorker)
        m_add->setEnabled(false);
    m_filter->setEnabled(true);
    // The field is cleared so each pick starts with the whole list.
    m_filter->clear();
    applyFilter();
    showModal();
    m_store.workers().close();
    // m_result stays empty when the window was closed without a choice.
    return m_result;
}

void WorkersWindow::showModal()
{
    // m_picked is reset for each run, since only changeOrPick sets it.
    m_picked = false;
    m_filter->setFocus();
    exec();
}

void WorkersWindow::addWorker()
{
    if (!guarded(this, [this] { m_edit.prepareNew(); }))
        return;
    m_edit.exec();
    // The list is reopened after the card closes, whether or not it wrote anything.
    guarded(this, [this] { m_store.workers().open(); });
}

void WorkersWindow::changeOrPick()
{
    // Set before the checks; any failure or a cancelled prompt below sets it back to false, so the
    // window does not close.
    m_picked = true;
    Dataset &list = m_store.workers();
    if (!list.hasCurrent())
        return;
    // The record number is kept so that the list can reopen at the same row after the card closes.
    const int recNo = list.recNo();
    const int id = list.intValue(u"id"_s);
    const QString name = list.text(u"fio"_s).trimmed();
    const QString position = list.text(u"s_staffpos_hl"_s);

    if (m_mode == MenuMode) {
        if (!guarded(this, [&] { m_edit.prepareChange(id, name, position); })) {
            m_picked = false;
            return;
        }
        m_edit.exec();
        guarded(this, [&] { list.reopenAt(recNo); });
    } else {
        // Hours stay 0 unless this is an auxiliary worker pick, where the prompt supplies them.
        WorkerPick chosen{id, name, 0};
        if (m_mode == AuxiliaryWorker) {
            const std::optional<int> hours = m_hours.ask(name);
            if (hours)
                chosen.hours = *hours;
            else
                m_picked = false;
        }
        if (m_picked)
            m_result = chosen;
    }
    // After a change from the menu the list closes as well; a cancelled
    // hours prompt keeps it open for another choice.
    if (m_picked)
        accept();
}

void WorkersWindow::deleteWorker()
{
    Dataset &list = m_store.workers();
    if (!list.hasCurrent())
        return;
    if (!messages::askDelete(this, u"Удалить работника?"_s))
        return;
    const int recNo = list.recNo();
    const int id = list.intValue(u"id"_s);
    guarded(this, [&] {
        m_store.remove(id);
        // The list is read again at the old record number so the cursor stays near the deleted
        // row.
        list.reopenAt(recNo);
    });
}

} // namespace kordel
