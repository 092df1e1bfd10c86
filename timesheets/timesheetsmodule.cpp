/*
 * Creates the timesheet windows under the context's window parent and adds their entries to the
 * journal's Sheets menu. Each entry prepares its window and then runs it modally. The shift
 * timesheet is prepared with the journal's date, and the piecework, group and payroll windows with
 * today's date. One piecework window serves four entries by mode, and one group window serves two
 * by kind under the household and average submenus.
 */
#include "timesheets/timesheetsmodule.h"

#include "core/journalcontext.h"
#include "core/session.h"
#include "timesheets/groupsheetwindow.h"
#include "timesheets/pieceworkwindow.h"
#include "timesheets/shiftsheetwindow.h"

#include <QDate>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace kordel {

TimesheetsModule::TimesheetsModule() = default;
TimesheetsModule::~TimesheetsModule() = default;

void TimesheetsModule::initialize(ModuleContext &context)
{
    QWidget *parent = context.windowParent();
    m_shifts = std::make_unique<ShiftSheetWindow>(context.data(), parent);
    m_piecework = std::make_unique<PieceworkWindow>(context.data(), parent);
    m_groups = std::make_unique<GroupSheetWindow>(context.data(), parent);
    m_payroll = std::make_unique<PayrollWindow>(context.data(), parent);

    namespace n = names::timesheets;
    const auto sheets = JournalMenu::Sheets;
    // These factories bind a mode or kind into each menu action, so one window serves several
    // entries and the date is taken only when the entry is chosen.
    auto piecework = [this](PieceworkMode mode) {
        return [this, mode] {
            m_piecework->prepare(mode, QDate::currentDate());
            m_piecework->runModal();
        };
    };
    auto groups = [this](GroupSheetKind kind) {
        return [this, kind] {
            m_groups->prepare(kind, QDate::currentDate());
            m_groups->runModal();
        };
    };
    context.addMenuItem(sheets, n::Piecework, u"Табель сделка"_s, piecework(PieceworkMode::Piecework));
    // The session must have a journal when the module is initialized, because the pointer is
    // dereferenced here. It is captured by reference, so the shift entry reads the journal's date
    // at the moment it is chosen.
    JournalContext &journal = *context.session().journal();
    context.addMenuItem(sheets, n::Shifts, u"Табель по сменам"_s, [this, &journal] {
        m_shifts->prepare(journal.journalDate());
        m_shifts->runModal();
    });
    QMenu *household = context.addSubmenu(sheets, n::HouseholdMenu, u"Табель хоз. работ"_s);
    context.addMenuItem(household, n::HouseholdByPerson, u"По людям"_s, piecework(PieceworkMode::Household));
    context.addMenuItem(household, n::HouseholdByGroup, u"По номенклатуре"_s,
                        groups(GroupSheetKind::Household));
    QMenu *average = context.addSubmenu(sheets, n::AverageMenu, u"Табель ср. сдельная"_s);
    context.addMenuItem(average, n::AverageByPerson, u"По людям"_s, piecework(PieceworkMode::Average));
    context.addMenuItem(average, n::AverageByGroup, u"По номенклатуре"_s, groups(GroupSheetKind::Average));
    context.addMenuItem(sheets, n::General, u"Общий табель"_s, piecework(PieceworkMode::General));
    context.addMenuItem(sheets, n::Payroll, u"Общий табель ЗП"_s, [this] {
        m_payroll->prepare(QDate::currentDate());
        m_payroll->runModal();
    });
}

} // namespace kordel
