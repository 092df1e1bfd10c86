/*
 * Shows the piecework sheet for the mode a menu command chose. prepare() sets the mode, hides the
 * columns that mode does not use, binds the grid to the store's sheet for that mode and shows the
 * month. openMonth() opens that sheet and fills the four totals labels from
 * PieceworkStore::totals. rebuild() checks the month, closes it, runs the store's one-transaction
 * rebuild under the progress runner and, only on success, reopens the sheet. finish() undoes
 * prepare()'s grid changes so the next command starts from the defaults.
 */
#include "timesheets/pieceworkwindow.h"

#include "core/datamodule.h"
#include "timesheets/monthworkbooks.h"
#include "widgets/datagrid.h"
#include "widgets/formkit.h"
#include "widgets/guarded.h"
#include "widgets/messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kordel {
namespace {

// The fio and s_night columns come before the day columns, so day 1 is grid column 2.
constexpr int pieceworkLeadingColumns = 2;
// The s_night column, shown only in the Household and Average modes, whose rows are split by day
// and night.
constexpr int nightColumn = 1;
// Hidden only in General mode; every other mode shows it.
constexpr int rateColumn = 35;

// Base width of the name column; the Household and Average modes get 208, which finish() also
// restores.
int nameWidth(PieceworkMode mode)
{
    switch (mode) {
    case PieceworkMode::Piecework:
        return 238;
    case PieceworkMode::General:
        return 304;
    default:
        return 208;
    }
}

// A part the month has no records of shows as empty text rather than 0.00.
QString decimalText(const std::optional<Decimal> &value)
{
    return value ? value->toString(2) : QString();
}

} // namespace

PieceworkWindow::PieceworkWindow(DataModule &dataModule, QWidget *parent)
    : MonthSheetWindow(dataModule, u"Form27"_s, {}, parent), m_store(dataModule)
{
    setWindowTitle(pieceworkSheetName(m_mode) + u" (27)"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    m_grid = new DataGrid(workerGridColumns({{u"fio"_s, u"Фамилия И. О."_s}, {u"s_night"_s, u" "_s}}), this);
    m_grid->setObjectName(u"DBGrid"_s);
    addDayColumns(m_grid, m_grid->datasetModel(), pieceworkLeadingColumns, DayMarking::Piecework);
    // At construction m_mode is still Piecework, so this registers that mode's sheet; prepare()
    // later rebinds the grid to the sheet of the chosen mode.
    setMonthDatasets({&currentSheet()});

    auto valueLabel = [this](const QString &name) {
        auto *label = new QLabel(this);
        label->setObjectName(name);
        label->setMinimumWidth(90);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    m_average = valueLabel(u"price8"_s);
    m_household = valueLabel(u"price7"_s);
    m_piecework = valueLabel(u"price"_s);
    m_all = valueLabel(u"all_price"_s);
    auto *rebuildButton = makeButton(u"Button3"_s, u"Перестроить"_s, this);

    auto *totals = new QHBoxLayout;
    totals->addWidget(new QLabel(u"Ср. сдел.:"_s, this));
    totals->addWidget(m_average);
    totals->addWidget(new QLabel(u"Хоз. работы:"_s, this));
    totals->addWidget(m_household);
    totals->addWidget(new QLabel(u"Сделка:"_s, this));
    totals->addWidget(m_piecework);
    totals->addWidget(new QLabel(u"Итого:"_s, this));
    totals->addWidget(m_all);
    totals->addStretch();
    totals->addWidget(months()->monthChooser());
    totals->addWidget(months()->yearChooser());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(totals);
    layout->addLayout(buttonRow({rebuildButton, refreshButton(), excelButton(), addRebuildProgress()}));
    setReadingOrder({m_grid, months()->monthChooser(), months()->yearChooser(), rebuildButton,
                     refreshButton(), excelButton(), exitButton()});
    resize(1100, 560);

    connect(rebuildButton, &QPushButton::clicked, this, &PieceworkWindow::rebuild);
}

PieceworkWindow::~PieceworkWindow() = default;

void PieceworkWindow::prepare(PieceworkMode mode, const QDate &reference)
{
    m_mode = mode;
    const bool byNight = mode == PieceworkMode::Household || mode == PieceworkMode::Average;
    m_grid->setColumnHidden(nightColumn, !byNight);
    // General mode's sheet shows no rate column.
    m_grid->setColumnHidden(rateColumn, mode == PieceworkMode::General);
    m_grid->setDataset(&currentSheet());
    showSheet(currentSheet(), pieceworkSheetName(mode) + u" (27)"_s, reference);
    // The name column's width of the mode, widened for the days the month
    // lacks, which are hidden.
    const int pastEnd = 31 - period().days();
    // For February with 28 days, pastEnd is 3, so Piecework's name column gets 238 + 60 = 298
    // pixels.
    m_grid->giveColumnWidth(0, nameWidth(mode) + 20 * pastEnd);
}

void PieceworkWindow::finish()
{
    // Undoes prepare(): the width and both column flags go back to their defaults, so the next
    // mode starts from a known grid.
    m_grid->setColumnWidth(0, 208);
    m_grid->setColumnHidden(nightColumn, false);
    m_grid->setColumnHidden(rateColumn, false);
    MonthSheetWindow::finish();
}

void PieceworkWindow::openMonth(const MonthPeriod &period)
{
    m_store.openSheet(m_mode, period);
    showTotals(period);
}

void PieceworkWindow::showTotals(const MonthPeriod &period)
{
    // The labels are cleared first, so if totals() throws they stay empty instead of showing the
    // previous month.
    for (QLabel *label : {m_average, m_household, m_piecework, m_all})
        label->clear();
    const PieceworkStore::Totals totals = m_store.totals(period);
    m_average->setText(decimalText(totals.average));
    m_household->setText(decimalText(totals.household));
    m_piecework->setText(decimalText(totals.piecework));
    m_all->setText(decimalText(totals.all));
}

void PieceworkWindow::rebuild()
{
    const MonthPeriod month = period();
    // A month without a year is refused here, before anything is closed.
    if (!messages::passes(this, PieceworkStore::checkMonth(month)))
        return;
    // The sheet stays closed while the month's rows are rewritten, and is reopened only if the run
    // succeeds.
    closeMonth();
    const bool ran = runRebuild(month.days(), [&](const Step &step) {
        const Check outcome = m_store.rebuild(month);
        // The store's rebuild has no progress of its own, so the bar jumps to its full count of
        // month.days() once the rebuild returns.
        step(month.days());
        return outcome;
    });
    // A rebuild stopped by an error leaves the sheet closed.
    if (ran) {
        guarded(this, [&] {
            // The year list is reloaded before the sheet is reopened, because a rebuild can add a
            // month's rows.
            months()->reloadYears(data().connectionName());
            m_store.openSheet(m_mode, month);
            dayColumns().mark(month);
        });
    }
}

void PieceworkWindow::reread()
{
    Dataset &sheet = currentSheet();
    // The record position is saved before the reopen and restored after it. With no valid month
    // chosen, nothing is reopened.
    const int recNo = sheet.recNo();
    if (!period().first.isValid())
        return;
    m_store.openSheet(m_mode, period());
    sheet.setRecNo(recNo);
}

MonthWorkbook PieceworkWindow::workbook()
{
    const Dataset &sheet = currentSheet();
    // The record count is passed alongside the workbook.
    return {pieceworkWorkbook(sheet, m_mode, months()->title()), sheet.recordCount()};
}

void PieceworkWindow::done(int result)
{
    resetExcelCaption();
    MonthSheetWindow::done(result);
}

} // namespace kordel
