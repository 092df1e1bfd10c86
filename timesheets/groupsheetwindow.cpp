/*
 * Windows for two month sheets grouped by nomenclature group: the group timesheet of one kind and
 * the general payroll. GroupedSheetWindow builds the grouped grid and its layout, and owns the
 * GroupSheetStore that both windows open their datasets through. Each subclass sends openMonth to
 * its store's open call for the chosen period and builds its workbook from the same dataset the
 * grid shows.
 */
#include "timesheets/groupsheetwindow.h"

#include "timesheets/monthworkbooks.h"
#include "widgets/groupedgrid.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kordel {
namespace {

// The columns s_nom, fio and s_night come before the day columns, so addDayColumns inserts the
// days from this index on.
constexpr int groupLeadingColumns = 3;
// Index 34 is the three leading columns plus 31; it is passed in the grouping given to the grid.
constexpr int priceColumn = 34;

QList<GridColumn> groupSheetColumns()
{
    return workerGridColumns({{u"s_nom"_s, u"Номенкл. гр."_s, Qt::AlignLeft | Qt::AlignVCenter, true},
                              {u"fio"_s, u"Фамилия И.О."_s},
                              {u"s_night"_s, u"!"_s}});
}

QList<GridColumn> payrollColumns()
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {{u"fio"_s, u"Фамилия И.О."_s},
            {u"sum_all"_s, u"Сумма"_s, right, false, formats::money},
            {u"s_nom"_s, u"Номенкл. гр."_s, Qt::AlignLeft | Qt::AlignVCenter, true},
            {u"sum_all_12"_s, u"Сумма без РК"_s, right, false, formats::money}};
}

} // namespace

GroupedSheetWindow::GroupedSheetWindow(DataModule &dataModule, const QString &formName,
                                       const Controls &controls, QList<GridColumn> columns,
                                       GroupedModel::Grouping grouping, QWidget *parent)
    : MonthSheetWindow(dataModule, formName, controls, parent), m_store(dataModule)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The grid is created here, but each subclass binds its dataset and calls layOut.
    m_grid = new GroupedGrid(std::move(columns), std::move(grouping), this);
    m_grid->setObjectName(u"DBGridEh1"_s);
}

void GroupedSheetWindow::layOut(const QList<QWidget *> &controls)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttonRow(controls));
    // Tab goes from the grid through the given controls, in their order, to the exit button.
    setReadingOrder(QList<QWidget *>{m_grid} + controls + QList<QWidget *>{exitButton()});
}

GroupSheetWindow::GroupSheetWindow(DataModule &dataModule, QWidget *parent)
    : GroupedSheetWindow(dataModule, u"Form31"_s, {}, groupSheetColumns(), {0, 1, {priceColumn}}, parent)
{
    addDayColumns(grid(), grid()->datasetModel(), groupLeadingColumns, DayMarking::NomenclatureGroup);
    // Here m_kind still holds its default, Average, so this registers the average-piecework sheet.
    setMonthDatasets({&currentSheet()});
    layOut({months()->monthChooser(), months()->yearChooser(), refreshButton(), excelButton()});
    resize(1100, 560);
}

void GroupSheetWindow::prepare(GroupSheetKind kind, const QDate &reference)
{
    // m_kind is set first because currentSheet() picks its dataset by m_kind; setting it later
    // would rebind the grid to the previous kind's sheet.
    m_kind = kind;
    grid()->setDataset(&currentSheet());
    showSheet(currentSheet(), groupSheetName(kind) + u" (31)"_s, reference);
    // Column 2 is the "!" (s_night) column.
    grid()->giveColumnWidth(2, 50);
}

void GroupSheetWindow::openMonth(const MonthPeriod &period)
{
    store().openSheet(m_kind, period);
}

MonthWorkbook GroupSheetWindow::workbook()
{
    return {groupWorkbook(currentSheet(), m_kind, months()->title()), -1};
}

PayrollWindow::PayrollWindow(DataModule &dataModule, QWidget *parent)
    : GroupedSheetWindow(dataModule, u"Form30"_s, {MonthChoice::Years::Listed, u"Button1"_s, false},
                         payrollColumns(), {2, 0, {1, 3}}, parent)
{
    setWindowTitle(payrollSheetName() + u" (30)"_s);
    // The payroll has one dataset, so the grid is bound once, here, and not in prepare.
    grid()->setDataset(&payroll());
    setMonthDatasets({&payroll()});
    // The year stands before the month here: Tab takes them so.
    layOut({months()->yearChooser(), months()->monthChooser(), excelButton()});
    resize(640, 560);
}

void PayrollWindow::openMonth(const MonthPeriod &period)
{
    store().openPayroll(period);
}

MonthWorkbook PayrollWindow::workbook()
{
    return {payrollWorkbook(payroll(), months()->title()), -1};
}

} // namespace kordel
