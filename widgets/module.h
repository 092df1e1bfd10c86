#pragma once

#include "core/names.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QDate;
class QMenu;
class QObject;
class QWidget;

namespace kordel {

class DataModule;
class Session;

// The places of the daily journal's window where the subsystems hang their
// menu items: its menus and its menu bar.
enum class JournalMenu {
    Books,   // "Справочники"
    Sheets,  // "Табель"
    Reports, // "Отчеты"
    MenuBar, // the bar itself, after "Выход"
};

// The journal window's buttons and context items that open other
// subsystems' windows.
enum class JournalCommand {
    Add,        // "Добавить"
    Change,     // "Изменить"
    Delete,     // "Удалить"
    Copy,       // "Копия"
    ChangeTime, // "Изменить время"
    Household,  // "Ср.сд./хоз. работы"
    Brigade,    // "Бригада"
    Painting,   // "Покраска"
};

// What the daily journal's window offers the subsystems.  Null where the
// window lacks the place or the command.
class JournalHost
{
public:
    virtual ~JournalHost() = default;
    virtual QWidget *menu(JournalMenu menu) const = 0;
    // A QAction or a QAbstractButton.
    virtual QObject *command(JournalCommand command) const = 0;
};

// A worker's pay statement for a month, offered by the reports module to
// the windows of other subsystems that list workers (the piecework
// timesheet's context menu), which do not reach into the reports.
class WorkerStatements
{
public:
    virtual ~WorkerStatements() = default;
    // Whether the login's role may read pay statements.
    virtual bool mayShow() const = 0;
    // Computes the worker's statement for the calendar month of `month` and
    // previews it over `parent`; a database error is shown there.
    virtual void show(QWidget *parent, int workerId, const QDate &month) = 0;
};

// What a module is given when the client starts: the data, the session and
// the journal window to hang its commands on.
class ModuleContext
{
public:
    ModuleContext(DataModule &data, Session &session, JournalHost &host, QWidget *windowParent);

    DataModule &data() const { return m_data; }
    Session &session() const { return m_session; }
    // The parent of every window a module creates (the journal window).
    QWidget *windowParent() const { return m_parent; }

    // A menu item named `name` at the end of a journal menu or of a submenu
    // a module made there; `triggered` runs when it is chosen.
    QAction *addMenuItem(JournalMenu menu, names::Name name, const QString &text,
                         std::function<void()> triggered);
    QAction *addMenuItem(QMenu *menu, names::Name name, const QString &text, std::function<void()> triggered);
    // A submenu at the end of a journal menu.
    QMenu *addSubmenu(JournalMenu menu, names::Name name, const QString &text);
    // `run` runs when the journal's button or item is used.
    void onCommand(JournalCommand command, std::function<void()> run);

    // What one module offers the others: given by the module that owns it,
    // which the client creates before those that use it; null when no
    // module offers it.
    void offerStatements(WorkerStatements *statements) { m_statements = statements; }
    WorkerStatements *statements() const { return m_statements; }

    // The places and commands the modules asked for and the journal window
    // lacks: a fault of the program, asserted in a debug build and tested.
    const QStringList &missing() const { return m_missing; }

private:
    QWidget *place(JournalMenu menu);

    DataModule &m_data;
    Session &m_session;
    JournalHost &m_host;
    QPointer<QWidget> m_parent;
    QStringList m_missing;
    WorkerStatements *m_statements = nullptr;
};

// One subsystem of the client.  initialize() creates what the module owns
// (its stores and its windows, each once) and hangs its commands on the
// journal window; the module keeps them until the program ends.
class Module
{
public:
    virtual ~Module() = default;
    virtual void initialize(ModuleContext &context) = 0;
};

} // namespace kordel
