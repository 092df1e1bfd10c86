/*
 * Builds and runs the daily journal dialog: a date, a day-off box, four shift radio buttons and a
 * grid showing one shift's dataset from the journal store. Picking a date, pressing Enter in the
 * date field, refreshing or coming back from another program window rereads through the store,
 * each read wrapped in guarded. Subsystems reach the menus, buttons and actions through menu() and
 * command() and attach their own windows there. showShift is the only place that sets m_shift and
 * the grid's dataset, so the two always agree.
 */
#include "app/mainwindow.h"

#include "core/datamodule.h"
#include "core/names.h"
#include "core/vocabulary.h"
#include "widgets/datagrid.h"
#include "widgets/formkit.h"
#include "widgets/guarded.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kordel {
namespace {

// Colours of the OK column's text: green for an accepted mark, red for any other.
const QColor kGreen(0x00, 0x80, 0x00);
const QColor kRed(0xff, 0x00, 0x00);

// Grid columns in display order: field, header, and for some an alignment, a flag and a number or
// money format.
QList<GridColumn> journalColumns()
{
    const auto centred = Qt::AlignCenter;
    return {
        {u"fio"_s, u"Фамилия И.О."_s},
        {u"marka"_s, u"Марка изделия"_s},
        {u"vid"_s, u"Операция"_s},
        {u"nmn"_s, u"Вид"_s},
        {u"color"_s, u"Цвет"_s, centred},
        {u"time"_s, u"Часы"_s},
        {u"kol_vo"_s, u"Кол-во"_s, Qt::AlignLeft | Qt::AlignVCenter, false, formats::number},
        {u"brak"_s, u"Брак"_s},
        {u"summa"_s, u"Итого (р.)"_s, Qt::AlignLeft | Qt::AlignVCenter, false, formats::money},
        {u"prize"_s, u"Премия (%)"_s, Qt::AlignLeft | Qt::AlignVCenter, true, formats::number},
        {u"ok"_s, u"OK"_s, centred},
        {u"vvod"_s, u"Заведен"_s, centred},
    };
}

} // namespace

MainWindow::MainWindow(DataModule &dataModule, QWidget *parent)
    : QDialog(parent), m_data(dataModule), m_journals(dataModule), m_acceptance(dataModule),
      m_today([] { return QDate::currentDate(); })
{
    setObjectName(names::journal::Window);
    setWindowTitle(u"Табель"_s);
    buildControls();
    buildMenus();
    m_session.setJournal(this);
    // Gives the grid a dataset before any radio button is checked, matching m_shift's default; the
    // first checking, through setCurrentShift, then emits toggled.
    showShift(1);
    // Every change of the application's focus window reaches focusMoved, including a change to no
    // window at all.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &MainWindow::focusMoved);
    resize(1160, 640);
    setFixedSize(size());
}

void MainWindow::buildControls()
{
    namespace n = names::journal;
    auto *layout = new QVBoxLayout(this);

    auto *strip = new QHBoxLayout;
    m_dayOff = new QCheckBox(u"Выходной"_s, this);
    m_dayOff->setObjectName(n::DayOff);
    m_dayOff->setAutoFillBackground(true);
    connect(m_dayOff, &QCheckBox::toggled, this, &MainWindow::markDayOff);
    strip->addWidget(m_dayOff);

    m_date = new QDateEdit(this);
    m_date->setObjectName(n::Date);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(u"dd.MM.yyyy"_s);
    // Filtered so that Enter in the date field rereads like a pick in the calendar (see
    // eventFilter).
    m_date->installEventFilter(this);
    // Both a click and an activation in the popup calendar lead to chooseDate, so a single pick
    // may reread more than once.
    connect(m_date->calendarWidget(), &QCalendarWidget::clicked, this, &MainWindow::chooseDate);
    connect(m_date->calendarWidget(), &QCalendarWidget::activated, this, &MainWindow::chooseDate);
    strip->addWidget(m_date);

    const QStringList shiftTexts{u"Смена №1"_s, u"Смена №2"_s, u"Смена №3"_s, u"Переработка"_s};
    const std::array<names::Name, 4> shiftNames{n::Shift1, n::Shift2, n::Shift3, n::Overtime};
    for (int i = 0; i < 4; ++i) {
        auto *radio = new QRadioButton(shiftTexts[i], this);
        radio->setObjectName(shiftNames[std::size_t(i)]);
        // Only the button turned on acts; the one turned off also emits toggled(false) and is
        // ignored. Button i shows shift i + 1, so Переработка is shift 4.
        connect(radio, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                showShift(i + 1);
        });
        m_shiftButtons[std::size_t(i)] = radio;
        strip->addWidget(radio);
    }
    strip->addStretch();
    layout->addLayout(strip);

    m_grid = new DataGrid(journalColumns(), this);
    m_grid->setObjectName(n::Grid);
    // Styles only the ok column: a bold font, with green or red text by the row's mark. Other
    // columns and roles get an empty QVariant, which leaves the grid's defaults.
    m_grid->datasetModel()->setStyler([](const Dataset &ds, int row, const GridColumn &column, int role) {
        if (column.field != u"ok"_s)
            return QVariant();
        const QString mark = ds.valueAt(row, u"ok"_s).toString();
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return QVariant(bold);
        }
        if (role == Qt::ForegroundRole)
            return QVariant(vocabulary::isAccepted(mark) ? kGreen : kRed);
        return QVariant();
    });
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &MainWindow::toggleAcceptance);
    // The grid's right-click menu lists its actions; the one added here is handed out through
    // command(ChangeTime).
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_changeTime = new QAction(u"Изменить время"_s, m_grid);
    m_changeTime->setObjectName(n::ChangeTime);
    m_grid->addAction(m_changeTime);
    layout->addWidget(m_grid, 1);

    auto *bottom = new QHBoxLayout;
    m_add = makeButton(n::Add, u"Добавить"_s, this);
    // A right-click on Добавить offers Копия, handed out through command(Copy).
    m_add->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_copy = new QAction(u"Копия"_s, m_add);
    m_copy->setObjectName(n::Copy);
    m_add->addAction(m_copy);
    bottom->addWidget(m_add);
    m_change = makeButton(n::Change, u"Изменить"_s, this);
    bottom->addWidget(m_change);
    m_delete = makeButton(n::Delete, u"Удалить"_s, this);
    bottom->addWidget(m_delete);
    m_brigade = makeButton(n::Brigade, u"Бригада"_s, this);
    bottom->addWidget(m_brigade);
    m_painting = makeButton(n::Painting, u"Покраска"_s, this);
    bottom->addWidget(m_painting);
    bottom->addStretch();
    auto *refreshButton = makeButton(n::Refresh, u"Обновить"_s, this);
    connect(refreshButton, &QPushButton::clicked, this, &MainWindow::refresh);
    bottom->addWidget(refreshButton);
    m_household = makeButton(n::Household, u"Ср.сд./хоз. работы"_s, this);
    bottom->addWidget(m_household);
    auto *exitButton = makeButton(n::Exit, u"Выход"_s, this);
    // Rejecting ends exec(), which gives control back to whatever ran this window modally.
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(exitButton);
    layout->addLayout(bottom);
}

void MainWindow::buildMenus()
{
    namespace n = names::journal;
    m_menuBar = new QMenuBar(this);
    // Set as the layout's menu bar, so it sits above the control strip instead of being one more
    // row in the column.
    layout()->setMenuBar(m_menuBar);

    // The subsystems add their items (core/names.h, widgets/module.h).
    m_booksMenu = m_menuBar->addMenu(u"Справочники"_s);
    m_booksMenu->setObjectName(n::BooksMenu);
    m_sheetsMenu = m_menuBar->addMenu(u"Табель"_s);
    m_sheetsMenu->setObjectName(n::SheetsMenu);
    m_reportsMenu = m_menuBar->addMenu(u"Отчеты"_s);
    m_reportsMenu->setObjectName(n::ReportsMenu);

    // A bare action on the bar itself, which rejects the window just as the Выход button does.
    QAction *exitItem = m_menuBar->addAction(u"Выход"_s);
    exitItem->setObjectName(n::ExitItem);
    connect(exitItem, &QAction::triggered, this, &QDialog::reject);
}

// The hooks where subsystems hang their items; the nullptr after the switch covers a value outside
// the enum's cases.
QWidget *MainWindow::menu(JournalMenu menu) const
{
    switch (menu) {
    case JournalMenu::Books:
        return m_booksMenu;
    case JournalMenu::Sheets:
        return m_sheetsMenu;
    case JournalMenu::Reports:
        return m_reportsMenu;
    case JournalMenu::MenuBar:
        return m_menuBar;
    }
    return nullptr;
}

// Refresh and Exit are not offered here, since this window wires them itself.
QObject *MainWindow::command(JournalCommand command) const
{
    switch (command) {
    case JournalCommand::Add:
        return m_add;
    case JournalCommand::Change:
        return m_change;
    case JournalCommand::Delete:
        return m_delete;
    case JournalCommand::Copy:
        return m_copy;
    case JournalCommand::ChangeTime:
        return m_changeTime;
    case JournalCommand::Household:
        return m_household;
    case JournalCommand::Brigade:
        return m_brigade;
    case JournalCommand::Painting:
        return m_painting;
    }
    return nullptr;
}

// Requires shift 1..4. When the button is already checked, setChecked would emit nothing, so the
// shift is shown directly; otherwise checking it emits toggled, whose handler calls showShift. For
// example, setCurrentShift(1) while shift 1 is checked still points the grid at shift 1's dataset
// again.
void MainWindow::setCurrentShift(int shift)
{
    Q_ASSERT(shift >= 1 && shift <= 4);
    if (m_shiftButtons[shift - 1]->isChecked())
        showShift(shift);
    else
        m_shiftButtons[shift - 1]->setChecked(true);
}

QDate MainWindow::journalDate() const
{
    return m_date->date();
}

bool MainWindow::isDayOff() const
{
    return m_dayOff->isChecked();
}

Dataset &MainWindow::currentJournal()
{
    return m_journals.shift(m_shift);
}

void MainWindow::showShift(int shift)
{
    m_shift = shift;
    // The grid is given the store's dataset by address, not a copy.
    m_grid->setDataset(&m_journals.shift(shift));
    // Only the shown shift's button gets the green bold style; the other three lose any style they
    // had.
    for (int i = 0; i < 4; ++i) {
        m_shiftButtons[i]->setStyleSheet(i == shift - 1 ? u"QRadioButton { background-color: #008000; "
                                                          "font-weight: bold; }"_s
                                                        : QString());
    }
}

void MainWindow::markDayOff(bool ticked)
{
    m_dayOff->setStyleSheet(ticked ? u"QCheckBox { background-color: #ff0000; font-weight: bold; }"_s
                                   : QString());
}

void MainWindow::readAllShifts()
{
    // Reads all shifts of the date, so switching shift later only repoints the grid and reads
    // nothing.
    m_journals.readDay(m_date->date());
}

void MainWindow::activateJournal()
{
    // Every activation goes back to today and drops a date chosen earlier. A weekend ticks
    // Выходной, but a weekday leaves the box as it was.
    const QDate today = m_today();
    m_date->setDate(today);
    if (journal::isWeekend(today))
        m_dayOff->setChecked(true);
    guarded(this, [this] { readAllShifts(); });
}

void MainWindow::chooseDate(const QDate &date)
{
    // setDate alone does not reread, since nothing is connected to dateChanged, hence the explicit
    // read below.
    m_date->setDate(date);
    {
        // Scoped so the busy cursor is restored before the check box and focus change.
        BusyCursor busy;
        guarded(this, [this] { readAllShifts(); });
    }
    // Unlike activateJournal, here a weekday unticks Выходной.
    m_dayOff->setChecked(journal::isWeekend(date));
    m_grid->setFocus();
}

void MainWindow::refresh()
{
    BusyCursor busy;
    guarded(this, [this] { m_journals.reread(); });
}

void MainWindow::toggleAcceptance()
{
    // The role check comes first; an empty journal has no current row to toggle.
    if (!mayToggleAcceptance(m_session.role()))
        return;
    Dataset &journal = currentJournal();
    if (journal.isEmpty())
        return;
    guarded(this, [&journal, this] {
        // The record number is saved before close() and used to reopen at the same position once
        // the toggle is stored.
        const int recNo = journal.recNo();
        // The row's id and its present mark go to the toggle; after reopening, the grid shows the
        // mark as stored.
        m_acceptance.toggle(journal.intValue(u"id"_s), journal.text(u"ok"_s));
        journal.close();
        journal.reopenAt(recNo);
    });
}

// The journal is read afresh when the user comes back to it from another
// window of the program, not when the whole program regains the focus from
// another application.
void MainWindow::focusMoved(QWindow *now)
{
    // For example, focus moving from another program window to this one finds m_lastFocus set to
    // that window and rereads. m_lastFocus is null on the first activation and after that window
    // was destroyed, so neither case rereads.
    if (now && now == windowHandle() && m_lastFocus && m_lastFocus != now)
        activateJournal();
    m_lastFocus = now;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Return and Enter in the date field are consumed, so they reach neither the field nor the
    // dialog.
    if (watched == m_date && event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseDate(m_date->date());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kordel
