#pragma once

#include "core/vocabulary.h"
#include "db/dataset.h"
#include "timesheets/period.h"

#include <memory>

namespace kordel {

class DataModule;

// The kinds of household sheets, the mode of the timesheet by nomenclature
// group: household works or average piecework.
enum class GroupSheetKind {
    Household = vocabulary::HouseholdWork,  // the household kinds 7777, 7782 and 7783
    Average = vocabulary::AveragePiecework, // the average-piecework kind 7778
};

// The kinds of household records (fatigue.id_o, h_tabel.i_type) a sheet of
// the kind reads, as the array parameter the statements take ("{7778}").
QString recordKinds(GroupSheetKind kind);

// The month's household-work or average-piecework timesheet by
// nomenclature group, and the general payroll by group.
class GroupSheetStore
{
public:
    explicit GroupSheetStore(DataModule &dataModule);
    ~GroupSheetStore();

    // H_Tabel_7777 or H_Tabel_7778.
    Dataset &sheet(GroupSheetKind kind) const;
    static QString sheetSql();
    void openSheet(GroupSheetKind kind, const MonthPeriod &period) const;

    // H_Tabel: each worker's earnings of the month by group, from the journal
    // and the household records, with and without the regional coefficient.
    Dataset &payroll() const { return *m_payroll; }
    static QString payrollSql();
    void openPayroll(const MonthPeriod &period) const;

private:
    std::unique_ptr<Dataset> m_household;
    std::unique_ptr<Dataset> m_average;
    std::unique_ptr<Dataset> m_payroll;
    QString m_connectionName;
};

} // namespace kordel
