/*
 * Builds the journal's windows when the module is initialized and routes the journal commands to
 * them: Add and Change go to the entry window, while Delete, Copy and ChangeTime go to the row
 * actions.
 */
#include "journal/journalmodule.h"

#include "books/booksmodule.h"
#include "core/session.h"
#include "journal/entrywindow.h"
#include "journal/hoursdialog.h"
#include "journal/journaledits.h"

namespace kordel {

struct JournalModule::Windows
{
    // JournalEdits takes references to entry and hours, so those two members are declared, and
    // therefore constructed, before it.
    Windows(DataModule &data, JournalContext &journal, BooksModule &books, QWidget *parent)
        : entry(data, journal, books.workers(), books.prices(), parent), hours(data, parent),
          edits(data, journal, entry, hours, parent)
    {}

    EntryWindow entry; // Form11
    HoursDialog hours; // Form34
    JournalEdits edits;
};

JournalModule::JournalModule(BooksModule &books) : m_books(books) {}
JournalModule::~JournalModule() = default;

void JournalModule::initialize(ModuleContext &context)
{
    m_windows = std::make_unique<Windows>(context.data(), *context.session().journal(), m_books,
                                          context.windowParent());
    Windows &w = *m_windows;
    // The lambdas keep a reference to the Windows, which stays valid while m_windows holds it.
    context.onCommand(JournalCommand::Add, [&w] { w.entry.openNew(); });
    context.onCommand(JournalCommand::Change, [&w] { w.entry.openChange(); });
    context.onCommand(JournalCommand::Delete, [&w] { w.edits.deleteCurrent(); });
    context.onCommand(JournalCommand::Copy, [&w] { w.edits.copyCurrent(); });
    context.onCommand(JournalCommand::ChangeTime, [&w] { w.edits.changeTime(); });
}

// The accessors dereference m_windows, so they work only after initialize().
EntryWindow &JournalModule::entry() const
{
    return m_windows->entry;
}

HoursDialog &JournalModule::hours() const
{
    return m_windows->hours;
}

JournalEdits &JournalModule::edits() const
{
    return m_windows->edits;
}

} // namespace kordel
