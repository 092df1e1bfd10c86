#include "widgets/restrictions.h"

#include "widgets/datagrid.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QWidget>

namespace kordel {
namespace {

// Marks what a role's rules disabled, so that the next login attempt of
// another role gives it back.
constexpr char restrictedProperty[] = "kordelRestricted";

void setAllowed(QObject *control, bool allowed)
{
    if (auto *menu = qobject_cast<QMenu *>(control))
        menu->menuAction()->setEnabled(allowed);
    else if (auto *action = qobject_cast<QAction *>(control))
        action->setEnabled(allowed);
    else if (auto *grid = qobject_cast<DataGrid *>(control))
        grid->setActionsRefused(!allowed); // still read and scrolled
    else if (auto *widget = qobject_cast<QWidget *>(control))
        widget->setEnabled(allowed);
    control->setProperty(restrictedProperty, !allowed);
}

// The controls of a window, not of the windows it owns (they are its
// children too, created with it as their parent).
void collectControls(QObject *parent, QObjectList &controls)
{
    for (QObject *child : parent->children()) {
        if (qobject_cast<QDialog *>(child))
            continue;
        controls << child;
        collectControls(child, controls);
    }
}

} // namespace

QStringList applyRestrictions(Role role, QWidget *window)
{
    if (!window)
        return {};
    QStringList missing;
    for (const names::Name name : disabledControls(role, window->objectName()))
        missing << QString(name);
    QObjectList controls;
    collectControls(window, controls);
    for (QObject *control : controls) {
        if (missing.removeOne(control->objectName()))
            setAllowed(control, false);
        else if (control->property(restrictedProperty).toBool())
            setAllowed(control, true);
    }
    Q_ASSERT_X(missing.isEmpty(), "applyRestrictions", qPrintable(missing.join(u", ")));
    return missing;
}

} // namespace kordel
