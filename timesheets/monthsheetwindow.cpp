/*
 * Base dialog of the month sheet windows: the month and year choosers, Excel, exit and optional
 * refresh buttons, the datasets tied to the chosen month, the day-column markers, a rebuild
 * progress bar and the Excel export. A chooser change reaches monthChanged() and then readMonth(),
 * which closes every month dataset, lets the subclass open the new month through openMonth() and
 * marks the day columns. showMonthOf() sets the choosers silently and then reads the years and the
 * month itself. Export writes the subclass's workbook() and counts its rows on the Excel button.
 */
#include "timesheets/monthsheetwindow.h"

#include "core/datamodule.h"
#include "core/outcome.h"
#include "db/dataset.h"
#include "widgets/datasetmodel.h"
#include "widgets/excelwriter.h"
#include "widgets/formkit.h"
#include "widgets/guarded.h"
#include "widgets/messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace kordel {
namespace {

// The sheet rows above the lines: the month and the column captions.
constexpr int headRows = 2;

// The "Excel (n из M)" caption of the export button while the rows are
// written.  Drawn at most every 50 ms, so that drawing does not slow the
// export down; the last count is always shown.
class ExportProgress
{
public:
    ExportProgress(QPushButton *button, QString ofText) : m_button(button), m_of(std::move(ofText))
    {
        // The caption starts at 0 of the total before any row is written.
        m_button->setText(u"Excel (0"_s + m_of);
        m_clock.start();
    }

    void rowsWritten(qsizetype count, bool last)
    {
        // With 1000 rows, the caption is redrawn about every 50 ms, and once more for row 1000.
        if (!last && m_clock.elapsed() < 50)
            return;
        m_button->setText(u"Excel ("_s + QString::number(count) + m_of);
        // The caption is drawn; the user's input waits for the export.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_clock.restart();
    }

private:
    QPushButton *m_button;
    QString m_of;
    QElapsedTimer m_clock;
};

} // namespace

// With n leading columns, day d lands at column n + d - 1, as DayColumns::columnOf() assumes.
QList<GridColumn> workerGridColumns(QList<GridColumn> leading)
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    QList<GridColumn> columns = std::move(leading);
    for (int day = 1; day <= 31; ++day)
        columns.append({u"d"_s + QString::number(day), QString::number(day), right, false, formats::number});
    columns.append({u"f_price"_s, u"Итого (р.)"_s, right, false, formats::money});
    columns.append({u"i_time"_s, u"Итого (ч.)"_s, right, false, formats::number});
    columns.append({u"average_price"_s, u"Час (р.)"_s, right, false, formats::money});
    return columns;
}

MonthSheetWindow::MonthSheetWindow(DataModule &data, const QString &formName, const Controls &controls,
                                   QWidget *parent)
    : QDialog(parent), m_data(data)
{
    setObjectName(formName);
    m_months = new MonthChoice(controls.years, this);
    // Without refresh m_refresh stays null, which the connect below checks.
    if (controls.refresh)
        m_refresh = makeButton(u"Button5"_s, u"Обновить"_s, this);
    m_excel = makeButton(u"Button2"_s, u"Excel"_s, this);
    m_exit = makeButton(controls.exit, u"Выход"_s, this);

    connect(m_months, &MonthChoice::chosen, this, &MonthSheetWindow::monthChanged);
    if (m_refresh)
        connect(m_refresh, &QPushButton::clicked, this, &MonthSheetWindow::refresh);
    connect(m_excel, &QPushButton::clicked, this, &MonthSheetWindow::exportToExcel);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
}

MonthSheetWindow::~MonthSheetWindow() = default;

MonthPeriod MonthSheetWindow::period() const
{
    return m_months->period();
}

void MonthSheetWindow::addDayColumns(QTableView *grid, DatasetModel *model, int leading, DayMarking marking,
                                     bool colourCells)
{
    // Owned here and marked again by every readMonth().
    m_days.push_back(std::make_unique<DayColumns>(grid, model, leading, marking));
    if (colourCells)
        m_days.back()->colourCells();
}

QProgressBar *MonthSheetWindow::addRebuildProgress()
{
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"PB"_s);
    // Steps are counted from 1, as the rebuild progress callbacks give them.
    m_progress->setMinimum(1);
    // Shown only while runRebuild() runs.
    m_progress->hide();
    return m_progress;
}

QHBoxLayout *MonthSheetWindow::buttonRow(const QList<QWidget *> &left) const
{
    auto *row = new QHBoxLayout;
    // The progress bar takes the spare width; the exit button is pushed to the right by the
    // stretch.
    for (QWidget *control : left)
        row->addWidget(control, control == m_progress ? 1 : 0);
    row->addStretch();
    row->addWidget(m_exit);
    return row;
}

void MonthSheetWindow::setReadingOrder(const QList<QWidget *> &controls)
{
    // Each control tabs to the next: a to b, then b to c.
    for (qsizetype i = 1; i < controls.size(); ++i)
        setTabOrder(controls[i - 1], controls[i]);
}

void MonthSheetWindow::runModal()
{
    exec();
    // The month's datasets are closed once the dialog ends.
    finish();
}

void MonthSheetWindow::finish()
{
    closeMonth();
}

void MonthSheetWindow::closeMonth()
{
    for (Dataset *dataset : std::as_const(m_monthDatasets))
        dataset->close();
}

void MonthSheetWindow::showMonthOf(const QDate &reference)
{
    m_months->showMonthOf(reference);
    guarded(this, [&] {
        // Years are reread before the month is, so a lookup shows the year of `reference` if it
        // has rows.
        m_months->reloadYears(m_data.connectionName());
        readMonth();
    });
}

void MonthSheetWindow::showSheet(Dataset &sheet, const QString &caption, const QDate &reference)
{
    setWindowTitle(caption);
    setMonthDatasets({&sheet});
    showMonthOf(reference);
}

void MonthSheetWindow::monthChanged()
{
    guarded(this, [&] { readMonth(); });
}

void MonthSheetWindow::readMonth()
{
    closeMonth();
    const MonthPeriod month = period();
    // An invalid first day leaves the month's datasets closed and the columns unmarked.
    if (!month.first.isValid())
        return;
    openMonth(month);
    for (const auto &days : m_days)
        days->mark(month);
}

void MonthSheetWindow::reread()
{
    readMonth();
}

void MonthSheetWindow::refresh()
{
    guarded(this, [&] { reread(); });
}

bool MonthSheetWindow::runRebuild(int steps, const std::function<Check(const Step &)> &rebuild)
{
    Q_ASSERT(m_progress);
    // At least one step, so the range never collapses: 0 steps give 1..1.
    m_progress->setRange(1, std::max(1, steps));
    m_progress->setValue(1);
    m_progress->show();
    Check outcome = Check::passed();
    bool ran = false;
    {
        BusyCursor busy;
        // The bar is hidden when the block ends, whether the rebuild passed, was refused or threw.
        const auto hideProgress = qScopeGuard([this] { m_progress->hide(); });
        // The outcome is shown only if guarded() reports the rebuild ran, and only after the busy
        // cursor is gone.
        ran = guarded(this, [&] {
            outcome = rebuild([this](int step) {
                m_progress->setValue(step);
                // The rebuild runs without returning to the event loop, so the bar is drawn at
                // once.
                m_progress->repaint();
            });
        });
    }
    if (ran)
        messages::passes(this, outcome);
    return ran;
}

void MonthSheetWindow::exportToExcel()
{
    guarded(this, [&] {
        BusyCursor busy;
        const MonthWorkbook book = workbook();
        Q_ASSERT(book.sheet.title.isEmpty() && !book.sheet.pageHeader.isEmpty());
        ExcelWriter writer(this);
        writer.setSubject(m_months->title());
        if (!m_exportFolder.isEmpty())
            writer.setOutputFolder(m_exportFolder);
        // The caption counts the rows under the header up to the last
        // detail line; the totals after it are not counted.
        const report::LineTable &lines = book.sheet.lines;
        // Totals after the last detail line are not counted: ten lines ending in two totals give
        // 8; no detail lines give 0, and the caption stays at 0.
        qsizetype counted = lines.size();
        while (counted > 0 && lines.kind(counted - 1) != report::LineKind::Detail)
            --counted;
        ExportProgress progress(m_excel,
                                u" из "_s + (book.total < 0 ? u"..."_s : QString::number(book.total)) + u')');
        report::exportXlsx(book.sheet, writer, [&](int row) {
            const int written = row - headRows;
            if (written >= 1 && written <= counted)
                progress.rowsWritten(written, written == counted);
        });
    });
}

void MonthSheetWindow::resetExcelCaption()
{
    // Puts back the plain caption that an export leaves showing a count.
    m_excel->setText(u"Excel"_s);
}

} // namespace kordel
