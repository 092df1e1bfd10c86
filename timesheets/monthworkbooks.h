#pragma once

#include "timesheets/groupsheetstore.h"
#include "timesheets/pieceworkstore.h"
#include "widgets/report.h"

namespace kordel {

class Dataset;

// The workbooks of the month sheets as the report layer writes them: the
// month (`month`, "Март 2025") in row 1, the column captions in row 2 and a
// line per row of the month's dataset from row 3, in the columns the sheets
// have always had.  Names and day/night marks are text, hours numbers,
// earnings and rates money.  Printed one page wide with the two header rows
// on every page; the timesheets of 31 days across in landscape.

// A field's text as the sheets write it: whole numbers as they are, decimals
// without trailing zeros, nothing for an empty value.
QString monthCellText(const QVariant &value);

// What the piecework sheet of a mode is called: "Табель сделка", "Общий
// табель", "Табель хоз. работы", "Табель ср. сдельная".
QString pieceworkSheetName(PieceworkMode mode);
// "Табель по ном. гр. хоз. работы", "Табель по ном. гр. ср. сдельная".
QString groupSheetName(GroupSheetKind kind);
// "Общий табель ЗП".
QString payrollSheetName();

// Form27: "Фамилия И.О.", the day/night mark (household works and average
// piecework only, without caption), the days 1..31, "Итого (ч.)", "Итого
// (р.)" and "Час (р.)" (not in the general timesheet).
report::Report pieceworkWorkbook(const Dataset &sheet, PieceworkMode mode, const QString &month);

// Form31 and Form30, grouped by nomenclature group: the group's name before
// its rows (column 1), "ИТОГО:" after them (column 2) with the group's
// totals, and "ИТОГО:" (column 1) with the grand totals at the end.
// Form31: the kind ("ХОЗ. РАБОТЫ", "СР. СДЕЛЬНАЯ") over the groups, the
// name, the mark, the days, hours, earnings and rate; a group's total is its
// earnings of the month, of all its workers.
report::Report groupWorkbook(const Dataset &sheet, GroupSheetKind kind, const QString &month);
// Form30: "Общая ЗП" over the groups, the name, the amount and the amount
// without the regional coefficient, each summed per group.
report::Report payrollWorkbook(const Dataset &payroll, const QString &month);

} // namespace kordel
