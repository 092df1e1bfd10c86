#pragma once

#include "core/roles.h"

#include <QStringList>

class QWidget;

namespace kordel {

// Disables the controls the role may not use in a window (core/roles.h);
// top menus are disabled through their menu action.  A grid stays
// readable: it only refuses double-clicks and its context menu.  Returns
// the names of the rules that the window lacks, which is a fault of the
// window (asserted in a debug build).
QStringList applyRestrictions(Role role, QWidget *window);

} // namespace kordel
