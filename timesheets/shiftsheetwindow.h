#pragma once

#include "timesheets/monthsheetwindow.h"
#include "timesheets/shiftsheetstore.h"

#include <array>
#include <functional>

class QTabWidget;

namespace kordel {

class DataGrid;

// The timesheet by shifts (Form19): the month's hours rows of shifts 1..3,
// one tab each, rebuilt from the journal on demand, printed as the monthly
// hours timesheet and exported to a workbook.
class ShiftSheetWindow : public MonthSheetWindow
{
    Q_OBJECT

public:
    explicit ShiftSheetWindow(DataModule &dataModule, QWidget *parent = nullptr);

    // "Табель по сменам": the month of `date`, the journal's; the shifts
    // are closed again after the modal run.
    void prepare(const QDate &date) { showMonthOf(date); }
    // Chooses the month (item index 0..11) and year and reads the month.
    void choose(int monthIndex, int year);

    void rebuild(); // "Перестроить"
    void print();   // "Печать"

    // Shows a report; report::preview unless replaced (tests).
    using Previewer = std::function<void(const report::Report &, QWidget *)>;
    void setPreviewer(Previewer previewer) { m_previewer = std::move(previewer); }

    ShiftSheetStore &store() { return m_store; }
    DataGrid *grid(int shift) const { return m_grids.at(std::size_t(shift - 1)); }

protected:
    void openMonth(const MonthPeriod &period) override;
    MonthWorkbook workbook() override;
    void showEvent(QShowEvent *event) override;

private:
    // The month's hours per worker as the printed timesheet has them.
    report::Report hoursSheet();
    QVariant dayCellRole(int shift, const Dataset &dataset, int row, int day, int role) const;

    ShiftSheetStore m_store;
    std::array<DataGrid *, 3> m_grids{};
    Previewer m_previewer;
};

} // namespace kordel
