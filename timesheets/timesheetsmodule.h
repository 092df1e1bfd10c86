#pragma once

#include "widgets/module.h"

#include <memory>

namespace kordel {

namespace names::timesheets {
inline constexpr Name Piecework{"N9"};                  // "Табель сделка"
inline constexpr Name Shifts{"N13"};                    // "Табель по сменам"
inline constexpr Name HouseholdMenu{"HouseholdSheets"}; // "Табель хоз. работ"
inline constexpr Name HouseholdByPerson{"N20"};         // "По людям"
inline constexpr Name HouseholdByGroup{"N22"};          // "По номенклатуре"
inline constexpr Name AverageMenu{"AverageSheets"};     // "Табель ср. сдельная"
inline constexpr Name AverageByPerson{"N18"};           // "По людям"
inline constexpr Name AverageByGroup{"N19"};            // "По номенклатуре"
inline constexpr Name General{"N17"};                   // "Общий табель"
inline constexpr Name Payroll{"N23"};                   // "Общий табель ЗП"
inline constexpr Name MonthClose{"N40"};                // "Проверка и закрытие месяца"
// The context menu of the piecework timesheet's grid (Form27).
inline constexpr Name Statement{"NStatement"}; // "Расчётный листок"
} // namespace names::timesheets

class GroupSheetWindow;
class MonthCloseWindow;
class PayrollWindow;
class PieceworkWindow;
class ShiftSheetWindow;

// The monthly timesheets of the "Табель" menu: by shifts (Form19, the month
// of the journal's date), piecework in its four modes (Form27), household
// and average piecework by nomenclature group (Form31) and the general
// payroll (Form30), each of the current month; and the check and close of
// a paid month (Form40), the month before the current one.  The piecework
// sheet shows the selected worker's pay statement where a module offers them.
class TimesheetsModule : public Module
{
public:
    TimesheetsModule();
    ~TimesheetsModule() override;

    void initialize(ModuleContext &context) override;

    ShiftSheetWindow &shifts() const { return *m_shifts; }
    PieceworkWindow &piecework() const { return *m_piecework; }
    GroupSheetWindow &groups() const { return *m_groups; }
    PayrollWindow &payroll() const { return *m_payroll; }
    MonthCloseWindow &monthClose() const { return *m_monthClose; }

private:
    std::unique_ptr<ShiftSheetWindow> m_shifts;
    std::unique_ptr<PieceworkWindow> m_piecework;
    std::unique_ptr<GroupSheetWindow> m_groups;
    std::unique_ptr<PayrollWindow> m_payroll;
    std::unique_ptr<MonthCloseWindow> m_monthClose;
};

} // namespace kordel
