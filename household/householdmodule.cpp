/*
 * Builds the household store and its two windows when initialize is called, wiring the entry
 * window to the books' workers and groups, and hooks the daily journal's household command to open
 * the journal on that journal's date. The three accessors dereference objects that exist only
 * after initialize.
 */
#include "household/householdmodule.h"

#include "books/booksmodule.h"
#include "core/journalcontext.h"
#include "core/session.h"
#include "household/householdentrywindow.h"
#include "household/householdjournalwindow.h"
#include "household/householdstore.h"

namespace kordel {

HouseholdModule::HouseholdModule(BooksModule &books) : m_books(books) {}
HouseholdModule::~HouseholdModule() = default;

void HouseholdModule::initialize(ModuleContext &context)
{
    QWidget *parent = context.windowParent();
    m_store = std::make_unique<HouseholdStore>(context.data());
    m_entry = std::make_unique<HouseholdEntryWindow>(*m_store, m_books.workers(), m_books.groups(), parent);
    // Created after the entry window it refers to; because of the members' declaration order it is
    // also destroyed first.
    m_journal = std::make_unique<HouseholdJournalWindow>(*m_store, *m_entry, parent);
    JournalContext &dailyJournal = *context.session().journal();
    // The daily journal's date is read each time the command runs, not at initialization.
    context.onCommand(JournalCommand::Household,
                      [this, &dailyJournal] { m_journal->open(dailyJournal.journalDate()); });
}

} // namespace kordel
