#pragma once

#include "core/outcome.h"
#include "timesheets/monthchoosers.h"
#include "widgets/report.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>
#include <vector>

class QHBoxLayout;
class QProgressBar;
class QPushButton;
class QTableView;

namespace kordel {

class DataModule;
class Dataset;
class DatasetModel;
struct GridColumn;

// The grid columns of a sheet by worker: `leading`, the days "1".."31"
// (d1..d31), then "Итого (р.)", "Итого (ч.)" and "Час (р.)".
QList<GridColumn> workerGridColumns(QList<GridColumn> leading);

// What "Excel" of a month sheet writes: one sheet, the month in its first
// row (the report's page header), the column captions in the second and the
// lines from the third; header rows printed on every page.
struct MonthWorkbook
{
    report::Report sheet;
    // M of the caption "Excel (n из M)", the rows counted; -1 shows "...",
    // for sheets whose group rows are not known before they are written.
    int total = -1;
};

// What the month sheets share, as ListWindow for the books: the month and
// year choice, "Обновить", "Excel" with its progress caption "Excel (n из
// M)", "Выход", the marking of the day columns, the month read on every
// change of month or year, and the menu command's modal run over the month.
// A sheet names the datasets it shows (setMonthDatasets), reads its month
// into them (openMonth) and describes its workbook (workbook); its grids and
// buttons of its own it lays out with the base's controls.
class MonthSheetWindow : public QDialog
{
    Q_OBJECT

public:
    ~MonthSheetWindow() override;

    MonthPeriod period() const;
    // Where "Excel" saves its workbooks; empty means the writer's own folder.
    void setExportFolder(const QString &folder) { m_exportFolder = folder; }

    void monthChanged();  // the month or the year was chosen: the month is read
    void refresh();       // "Обновить"
    void exportToExcel(); // "Excel"

    // What a menu command does after preparing the window: shows it
    // modally, then finish().
    void runModal();
    // After the modal run: the month's datasets closed.
    virtual void finish();

protected:
    struct Controls
    {
        MonthChoice::Years years = MonthChoice::Years::Listed;
        QString exit = QStringLiteral("Button1"); // the name of "Выход"
        bool refresh = true;                      // with "Обновить" (Button5)
    };
    MonthSheetWindow(DataModule &data, const QString &formName, const Controls &controls, QWidget *parent);

    DataModule &data() const { return m_data; }
    MonthChoice *months() const { return m_months; }
    QPushButton *refreshButton() const { return m_refresh; } // nullptr without
    QPushButton *excelButton() const { return m_excel; }
    QPushButton *exitButton() const { return m_exit; }

    // The day columns of a grid, marked for every month read.
    void addDayColumns(QTableView *grid, DatasetModel *model, int leading, DayMarking marking,
                       bool colourCells = true);
    DayColumns &dayColumns(int grid = 0) const { return *m_days.at(std::size_t(grid)); }
    // The progress bar "PB" of a rebuild, hidden until one runs.
    QProgressBar *addRebuildProgress();
    // A row of controls: `left` in order, a stretch, then "Выход".
    QHBoxLayout *buttonRow(const QList<QWidget *> &left) const;
    // Tab takes the controls in this order.
    void setReadingOrder(const QList<QWidget *> &controls);

    // The datasets the month is read into, closed with it.
    void setMonthDatasets(QList<Dataset *> datasets) { m_monthDatasets = std::move(datasets); }
    void closeMonth();

    // The month of `reference` chosen, the years read and the month read:
    // what a menu command does before it shows the window.
    void showMonthOf(const QDate &reference);
    // The same for a window of several sheets: `sheet` under `caption`.
    void showSheet(Dataset &sheet, const QString &caption, const QDate &reference);

    // "Перестроить": `rebuild` runs under a busy cursor with the progress
    // bar going from 1 to `steps`; a refusal it returns is shown.  False when
    // it failed, which has been shown too.
    using Step = std::function<void(int step)>;
    bool runRebuild(int steps, const std::function<Check(const Step &step)> &rebuild);

    // Reads the month into the month's datasets; throws DbError.
    virtual void openMonth(const MonthPeriod &period) = 0;
    // "Обновить": the month read again.  Throws DbError.
    virtual void reread();
    // The sheet of the month shown, as the workbook has it.  Throws DbError.
    virtual MonthWorkbook workbook() = 0;

    // "Excel" shows its own caption again.
    void resetExcelCaption();

private:
    void readMonth();

    DataModule &m_data;
    MonthChoice *m_months = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_excel = nullptr;
    QPushButton *m_exit = nullptr;
    QProgressBar *m_progress = nullptr;
    std::vector<std::unique_ptr<DayColumns>> m_days;
    QList<Dataset *> m_monthDatasets;
    QString m_exportFolder;
};

} // namespace kordel
