#pragma once

#include "core/names.h"

#include <QList>
#include <QString>
#include <optional>

namespace kordel {

enum class Role { None, Administrator, Payroll, Foremen, Warehouse };

// The role of a login code: blanks at both ends ignored, letters compared
// exactly.
Role roleForCode(const QString &typed);

// What a role may not use in a window, by the controls' names.  Every rule
// of every role is here and nowhere else; a refused login (Role::None) is
// restricted too.
QList<names::Name> disabledControls(Role role, QStringView windowName);
// The role as a close of a month records it ("Администратор"); empty for a
// refused login.
QString roleCaption(Role role);
// The acceptance mark the daily journal never lists: the login sets it as
// the journal queries' filter for every role.
QString journalHiddenMark();
// A double-click on the daily journal toggles a row's acceptance, except
// for the foremen.
bool mayToggleAcceptance(Role role);
// Pay statements, wherever a window offers them: the roles the reports
// window lets use "Расчётные листки".
bool mayReadStatements(Role role);

// The product kind a role's reports are fixed to (index of the kind choice).
std::optional<int> fixedReportKind(Role role);

} // namespace kordel
