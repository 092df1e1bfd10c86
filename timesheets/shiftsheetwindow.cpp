/*
 * Builds the window of the timesheet by shifts: three tabs, each holding a grid over one of the
 * store's shift sheets 1..3, with the rebuild and export buttons and a progress bar above the
 * first grid. The base window drives the month, and openMonth opens the store's three sheets for
 * it. The rebuild closes the month, runs the store's rebuild in steps and reads the month again.
 * Printing and the workbook both go through hoursSheet, which reads the month's hours per worker
 * from the store. Day cells are styled per shift from the day columns' marking and the hours they
 * hold.
 */
#include "timesheets/shiftsheetwindow.h"

#include "timesheets/hourssheetreport.h"
#include "widgets/datagrid.h"
#include "widgets/formkit.h"
#include "widgets/guarded.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kordel {
namespace {

// The number of grid columns before d1; it is passed to addDayColumns as the offset of the first
// day column.
constexpr int leadingColumns = 1; // the name
// Text colour of an empty day that is neither red-marked nor past the month's end.
const QColor silver(0xC0, 0xC0, 0xC0);
// Background of a day with more than 8 hours.
const QColor longDay(192, 220, 192);

// The grid's columns are the name, then d1..d31 centred and headed by their day numbers, then the
// month total summ, which makes 33 columns in all.
QList<GridColumn> sheetColumns()
{
    QList<GridColumn> columns;
    columns.append({u"fio"_s, u"Фамилия И. О."_s});
    for (int day = 1; day <= 31; ++day)
        columns.append({u"d"_s + QString::number(day), QString::number(day), Qt::AlignCenter});
    columns.append({u"summ"_s, u"Итого"_s, Qt::AlignCenter});
    return columns;
}

} // namespace

ShiftSheetWindow::ShiftSheetWindow(DataModule &dataModule, QWidget *parent)
    : MonthSheetWindow(dataModule, u"Form19"_s, {MonthChoice::Years::Fixed, u"Button4"_s, true}, parent),
      m_store(dataModule)
{
    setWindowTitle(u"Табель по времени (19)"_s);

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(u"PageControl1"_s);
    auto *rebuildButton = makeButton(u"Button1"_s, u"Перестроить"_s, this);
    auto *print = makeButton(u"Button6"_s, u"Печать"_s, this);
    QWidget *progress = addRebuildProgress();

    // The styler captures the shift, so each grid reads its own day columns and font.
    for (int shift = 1; shift <= 3; ++shift) {
        auto *page = new QWidget(tabs);
        page->setObjectName(u"TabSheet"_s + QString::number(shift));
        DataGrid *grid =
            makeGrid(u"DBGrid"_s + QString::number(shift), sheetColumns(), m_store.sheet(shift), page);
        m_grids[std::size_t(shift - 1)] = grid;
        addDayColumns(grid, grid->datasetModel(), leadingColumns, DayMarking::Shift, false);
        grid->datasetModel()->setStyler(
            [this, shift](const Dataset &dataset, int row, const GridColumn &column, int role) -> QVariant {
                // Columns whose field gives no day above 0, such as the name and the total, get no
                // styling.
                const int day = dayOfField(column.field);
                return day > 0 ? dayCellRole(shift, dataset, row, day, role) : QVariant();
            });
        auto *layout = new QVBoxLayout(page);
        // The buttons and the progress bar appear only on the first tab.
        if (shift == 1) {
            auto *top = new QHBoxLayout;
            top->addWidget(rebuildButton);
            top->addWidget(excelButton());
            top->addWidget(progress, 1);
            layout->addLayout(top);
        }
        layout->addWidget(grid, 1);
        tabs->addTab(page, u"Смена №"_s + QString::number(shift));
    }
    setMonthDatasets({&m_store.sheet(1), &m_store.sheet(2), &m_store.sheet(3)});

    QComboBox *month = months()->monthChooser();
    QComboBox *year = months()->yearChooser();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttonRow({month, year, refreshButton(), print}));
    setReadingOrder({tabs, rebuildButton, excelButton(), grid(1), grid(2), grid(3), month, year,
                     refreshButton(), print, exitButton()});
    resize(1100, 600);

    connect(rebuildButton, &QPushButton::clicked, this, &ShiftSheetWindow::rebuild);
    connect(print, &QPushButton::clicked, this, &ShiftSheetWindow::print);
}

void ShiftSheetWindow::choose(int monthIndex, int year)
{
    // The index is clamped so an out-of-range item still gives a real month: -1 gives January and
    // 12 gives December.
    showMonthOf(QDate(year, qBound(0, monthIndex, 11) + 1, 1));
}

void ShiftSheetWindow::openMonth(const MonthPeriod &period)
{
    m_store.openSheets(period);
}

void ShiftSheetWindow::rebuild()
{
    const MonthPeriod p = period();
    // The sheets are closed before the rebuild rewrites their rows.
    closeMonth();
    // The store's rebuild calls the step callback for steps 1..rebuildSteps. A DbError is not
    // caught here and leaves the lambda to runRebuild, so a call that returns counts as passed.
    const bool rebuilt = runRebuild(ShiftSheetStore::rebuildSteps, [&](const Step &step) {
        m_store.rebuild(p, step);
        return Check::passed();
    });
    // After a failure the month's earlier rows are still there: show them,
    // unless the server is gone, which the user has just been told.
    if (rebuilt || !isConnectionDown())
        monthChanged();
}

report::Report ShiftSheetWindow::hoursSheet()
{
    BusyCursor busy;
    const MonthPeriod p = period();
    return hoursSheetReport(p, m_store.monthHours(p));
}

void ShiftSheetWindow::print()
{
    guarded(this, [&] {
        const report::Report sheet = hoursSheet();
        if (m_previewer)
            m_previewer(sheet, this);
        else
            report::preview(sheet, this);
    });
}

MonthWorkbook ShiftSheetWindow::workbook()
{
    // The total is set from the sheet's line count after the sheet is built.
    MonthWorkbook book{hoursSheetWorkbook(hoursSheet(), period()), 0};
    book.total = int(book.sheet.lines.size());
    return book;
}

void ShiftSheetWindow::showEvent(QShowEvent *event)
{
    // The export caption is reset on every show, before the base window handles the event.
    resetExcelCaption();
    MonthSheetWindow::showEvent(event);
}

QVariant ShiftSheetWindow::dayCellRole(int shift, const Dataset &dataset, int row, int day, int role) const
{
    const DayColumns &days = dayColumns(shift - 1);
    const QVariant cell = dataset.valueAt(row, u"d"_s + QString::number(day));
    // An empty cell counts as 0 hours.
    const int hours = cell.isNull() ? 0 : cell.toInt();
    // This is the colour the day marking gives the column, and it is invalid when the marking
    // gives none. Red days keep their red for every hour count.
    QVariant marked = days.cellForeground(days.columnOf(day));
    const bool red = marked.isValid() && marked.value<QColor>() == QColor(Qt::red);
    switch (role) {
    case Qt::FontRole:
        // Days of 8 hours or more are shown in bold in the grid's font, so 8 and 11 are bold while
        // 7 is not.
        if (hours >= 8) {
            QFont bold = m_grids[std::size_t(shift - 1)]->font();
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        // A zero or empty day is grey, unless it is red-marked or lies past the month's end with a
        // marked colour.
        if (hours == 0) {
            if (days.period().isPastEnd(day) && marked.isValid())
                return marked; // the background colour: nothing to see past the end
            return red ? marked : QVariant(silver);
        }
        // Exactly 8 hours uses the default colour unless the day is red.
        if (hours == 8)
            return red ? marked : QVariant();
        return marked;
    case Qt::BackgroundRole:
        // Any count above 8 gets the pale green background, for example 9 or 12.
        return hours > 8 ? QVariant(longDay) : QVariant();
    default:
        return {};
    }
}

} // namespace kordel
