#pragma once

// A module built as the client builds it, without the journal window: a
// stand-in offers the journal's menus and commands, and a journal whose
// date, shift and dataset the test fixes.

#include "core/journalcontext.h"
#include "core/session.h"
#include "widgets/module.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>
#include <map>
#include <memory>

namespace kordel::test {

// The daily journal as the windows opened from it read it.
class FixedJournal : public JournalContext
{
public:
    int currentShift() const override { return shift; }
    QDate journalDate() const override { return date; }
    bool isDayOff() const override { return dayOff; }
    Dataset &currentJournal() override { return *journal; }
    QString roleText() const override { return role; }

    int shift = 1;
    QDate date;
    bool dayOff = false;
    Dataset *journal = nullptr;
    QString role;
};

class TestHost : public JournalHost
{
public:
    // The modules' windows get `parent` (none: each its own top-level window).
    explicit TestHost(DataModule &data, JournalContext *journal = nullptr, QWidget *parent = nullptr)
    {
        m_session.setJournal(journal ? journal : &m_journal);
        m_bar = new QMenuBar(&m_window);
        for (auto menu : {JournalMenu::Books, JournalMenu::Sheets, JournalMenu::Reports})
            m_menus[menu] = m_bar->addMenu(QString::number(int(menu)));
        for (int c = 0; c <= int(JournalCommand::Painting); ++c)
            m_commands[JournalCommand(c)] = new QAction(&m_window);
        m_context = std::make_unique<ModuleContext>(data, m_session, *this, parent);
    }

    ModuleContext &context() { return *m_context; }
    Session &session() { return m_session; }
    FixedJournal &journal() { return m_journal; }

    QWidget *menu(JournalMenu menu) const override
    {
        if (menu == JournalMenu::MenuBar)
            return m_bar;
        return m_menus.at(menu);
    }
    QObject *command(JournalCommand command) const override { return m_commands.at(command); }

    // A menu item a module added, found by its name.
    QAction *item(QAnyStringView name) const
    {
        for (QAction *action : m_window.findChildren<QAction *>()) {
            if (QAnyStringView::compare(action->objectName(), name) == 0)
                return action;
        }
        return nullptr;
    }
    void run(JournalCommand command) { m_commands.at(command)->trigger(); }

private:
    QWidget m_window;
    QMenuBar *m_bar = nullptr;
    std::map<JournalMenu, QMenu *> m_menus;
    std::map<JournalCommand, QAction *> m_commands;
    FixedJournal m_journal;
    Session m_session;
    std::unique_ptr<ModuleContext> m_context;
};

} // namespace kordel::test
