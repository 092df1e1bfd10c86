#pragma once

#include "timesheets/shiftsheetstore.h"
#include "widgets/report.h"

namespace kordel {

// The printed monthly hours timesheet (Form15): A4 landscape, the period
// heading every page over the day numbers and "Итого", one line per worker
// with his hours of each day and the month's total.
report::Report hoursSheetReport(const MonthPeriod &period, const QList<MonthHoursLine> &lines);

// The same table as the timesheet by shifts exports it: the month ("Март
// 2025") in row 1, "Фамилия И.О.", the day numbers and "Итого" in row 2,
// then its lines, the days and totals as numbers.
report::Report hoursSheetWorkbook(report::Report sheet, const MonthPeriod &period);

} // namespace kordel
