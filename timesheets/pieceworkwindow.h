#pragma once

#include "timesheets/monthsheetwindow.h"
#include "timesheets/pieceworkstore.h"

#include <QDate>

class QLabel;

namespace kordel {

class DataGrid;

// The piecework timesheet (Form27) in the mode its menu command chose: one
// row per worker (or worker and day/night) with the hours of each day, the
// month's hours, earnings and hourly rate; the month's totals; the rebuild of
// the month's household rows; the workbook of the sheet.
class PieceworkWindow : public MonthSheetWindow
{
    Q_OBJECT

public:
    explicit PieceworkWindow(DataModule &dataModule, QWidget *parent = nullptr);
    ~PieceworkWindow() override;

    // A menu command's preparation: the mode's sheet for the month of
    // `reference`; finish() puts the grid back after the modal run.
    void prepare(PieceworkMode mode, const QDate &reference);
    void finish() override;

    PieceworkMode mode() const { return m_mode; }
    PieceworkStore &store() { return m_store; }
    DataGrid *grid() const { return m_grid; }
    Dataset &currentSheet() const { return m_store.sheet(m_mode); }

    void rebuild(); // "Перестроить"

    void done(int result) override;

protected:
    void openMonth(const MonthPeriod &period) override;
    void reread() override;
    MonthWorkbook workbook() override;

private:
    void showTotals(const MonthPeriod &period);

    PieceworkStore m_store;
    PieceworkMode m_mode = PieceworkMode::Piecework;

    DataGrid *m_grid = nullptr;
    QLabel *m_average = nullptr;
    QLabel *m_household = nullptr;
    QLabel *m_piecework = nullptr;
    QLabel *m_all = nullptr;
};

} // namespace kordel
