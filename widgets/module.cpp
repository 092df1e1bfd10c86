/*
 * Modules get a ModuleContext through which they hang menu items, submenus and command handlers on
 * the journal window that a JournalHost supplies. Each lookup that the host answers with null is
 * recorded in missing() under a readable name and asserted in a debug build. In a release build
 * the module still gets its action or submenu, parented to the window parent instead, but it is
 * not shown.
 */
#include "widgets/module.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace kordel {
namespace {

QString placeName(JournalMenu menu)
{
    switch (menu) {
    case JournalMenu::Books:
        return u"JournalMenu::Books"_s;
    case JournalMenu::Sheets:
        return u"JournalMenu::Sheets"_s;
    case JournalMenu::Reports:
        return u"JournalMenu::Reports"_s;
    case JournalMenu::MenuBar:
        return u"JournalMenu::MenuBar"_s;
    }
    return {};
}

QString commandName(JournalCommand command)
{
    // The enum's number stands for the command: Add gives "JournalCommand 0".
    return u"JournalCommand "_s + QString::number(int(command));
}

} // namespace

ModuleContext::ModuleContext(DataModule &data, Session &session, JournalHost &host, QWidget *windowParent)
    : m_data(data), m_session(session), m_host(host), m_parent(windowParent)
{}

QWidget *ModuleContext::place(JournalMenu menu)
{
    QWidget *widget = m_host.menu(menu);
    if (!widget) {
        m_missing << placeName(menu);
        Q_ASSERT_X(false, "ModuleContext", qPrintable(placeName(menu)));
    }
    return widget;
}

QAction *ModuleContext::addMenuItem(JournalMenu menu, names::Name name, const QString &text,
                                    std::function<void()> triggered)
{
    QWidget *container = place(menu);
    // Without the menu, the action is parented to the window parent, so it is still owned and
    // returned, but it is never added to a widget.
    auto *action = new QAction(text, container ? container : m_parent.data());
    action->setObjectName(name);
    if (container)
        container->addAction(action);
    // The action is the context of the connection, so the handler is dropped when the action is
    // destroyed.
    QObject::connect(action, &QAction::triggered, action, std::move(triggered));
    return action;
}

QAction *ModuleContext::addMenuItem(QMenu *menu, names::Name name, const QString &text,
                                    std::function<void()> triggered)
{
    auto *action = menu->addAction(text);
    action->setObjectName(name);
    QObject::connect(action, &QAction::triggered, action, std::move(triggered));
    return action;
}

QMenu *ModuleContext::addSubmenu(JournalMenu menu, names::Name name, const QString &text)
{
    QWidget *container = place(menu);
    auto *submenu = new QMenu(text, container ? container : m_parent.data());
    submenu->setObjectName(name);
    if (container)
        container->addAction(submenu->menuAction());
    return submenu;
}

void ModuleContext::onCommand(JournalCommand command, std::function<void()> run)
{
    // The host may return either kind of control, and each is connected through its own signal.
    // Anything else, null included, is recorded as missing.
    QObject *control = m_host.command(command);
    if (auto *action = qobject_cast<QAction *>(control)) {
        QObject::connect(action, &QAction::triggered, action, std::move(run));
    } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        QObject::connect(button, &QAbstractButton::clicked, button, std::move(run));
    } else {
        m_missing << commandName(command);
        Q_ASSERT_X(false, "ModuleContext", qPrintable(commandName(command)));
    }
}

} // namespace kordel
