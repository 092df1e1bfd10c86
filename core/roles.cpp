/*
 * Maps a typed login code to a Role, and from that role works out what each window disables, the
 * caption a month close records, and a few permission questions. disabledControls is the one table
 * of restrictions. mayReadStatements asks that table instead of keeping its own rule, so changing
 * the reports window's list also changes who may read pay statements in other windows.
 */
#include "core/roles.h"

#include "core/vocabulary.h"

using namespace Qt::StringLiterals;

namespace kordel {

Role roleForCode(const QString &typed)
{
    const QString code = typed.trimmed();
    // The code is trimmed first, so blanks around it are ignored. Letters must match exactly, so a
    // code typed in another letter case falls through to Role::None.
    if (code == u"61730482"_s || code == u"4927"_s)
        return Role::Administrator;
    if (code == u"plutar"_s)
        return Role::Payroll;
    if (code == u"wendrix"_s)
        return Role::Foremen;
    if (code == u"torvu"_s)
        return Role::Warehouse;
    return Role::None;
}

QList<names::Name> disabledControls(Role role, QStringView windowName)
{
    // Every Role value has its own case below, so a journal window always returns from inside this
    // switch.
    if (windowName == names::journal::Window) {
        namespace j = names::journal;
        switch (role) {
        case Role::Administrator:
            return {};
        case Role::None:
            // The "Табель" menu follows every attempt, refused ones included.
            return {j::SheetsMenu};
        case Role::Payroll:
            // The payroll office reads and scrolls the journal and changes
            // nothing in it.
            return {j::Add,    j::Change,  j::Delete, j::Shift1,    j::Shift2,     j::Shift3, j::Overtime,
                    j::DayOff, j::Refresh, j::Grid,   j::BooksMenu, j::SheetsMenu, j::Date};
        case Role::Foremen:
            return {j::Change, j::Delete, j::BooksMenu, j::SheetsMenu};
        case Role::Warehouse:
            return {j::Add, j::Change, j::Delete, j::BooksMenu, j::SheetsMenu};
        }
    }
    // Reports window: everything but the detailed product report; the pay
    // statements are the payroll office's.
    if (windowName == names::reports::Window && (role == Role::Foremen || role == Role::Warehouse)) {
        namespace r = names::reports;
        // Foremen and the warehouse both lose the detailed summaries and the statements. Only the
        // warehouse also loses the kind choice, because fixedReportKind fixes its reports to one
        // kind.
        QList<names::Name> controls{r::WorkerDetail, r::ProductSummary, r::WorkerSummary, r::SummaryWorkbook,
                                    r::Statements};
        if (role == Role::Warehouse)
            controls << r::Kind;
        return controls;
    }
    // Only the administrator closes a paid month and opens it again.
    if (windowName == names::monthClose::Window && role != Role::Administrator)
        return {names::monthClose::Close, names::monthClose::Reopen};
    return {};
}

QString roleCaption(Role role)
{
    switch (role) {
    case Role::Administrator:
        return u"Администратор"_s;
    case Role::Payroll:
        return u"Бухгалтерия"_s;
    case Role::Foremen:
        return u"Мастера"_s;
    case Role::Warehouse:
        return u"Склад"_s;
    case Role::None:
        break;
    }
    return {};
}

QString journalHiddenMark()
{
    return vocabulary::MarkForemen;
}

bool mayToggleAcceptance(Role role)
{
    return role != Role::Foremen;
}

bool mayReadStatements(Role role)
{
    // For example, Role::Payroll has no reports rule, so its list is empty and the answer is true.
    // Role::Foremen's list contains Statements, so the answer is false.
    return !disabledControls(role, QString(names::reports::Window)).contains(names::reports::Statements);
}

std::optional<int> fixedReportKind(Role role)
{
    // This index belongs to the same kind choice that disabledControls disables for the warehouse,
    // so the user cannot move it off this kind.
    if (role == Role::Warehouse)
        return 1; // "Готовая продукция"
    return std::nullopt;
}

} // namespace kordel
