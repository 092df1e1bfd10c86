/*
 * Connects the distribution window to the daily journal. initialize() builds one
 * DistributionWindow over the session's journal and the books module's workers list, and maps the
 * journal's Brigade and Painting commands to it. Each command runs the window modally with its
 * kind, and the journal's current dataset is read again only after the window returns.
 */
#include "brigade/brigademodule.h"

#include "books/booksmodule.h"
#include "brigade/distributionwindow.h"
#include "core/journalcontext.h"
#include "core/session.h"
#include "widgets/guarded.h"

namespace kordel {

BrigadeModule::BrigadeModule(BooksModule &books) : m_books(books) {}
BrigadeModule::~BrigadeModule() = default;

void BrigadeModule::initialize(ModuleContext &context)
{
    m_journal = context.session().journal();
    m_window = std::make_unique<DistributionWindow>(context.data(), *m_journal, m_books.workers(),
                                                    context.windowParent());
    context.onCommand(JournalCommand::Brigade, [this] { openBrigade(); });
    context.onCommand(JournalCommand::Painting, [this] { openPainting(); });
}

void BrigadeModule::openBrigade()
{
    m_window->open(Distribution::Brigade);
    rereadJournal();
}

void BrigadeModule::openPainting()
{
    m_window->open(Distribution::Painting);
    rereadJournal();
}

void BrigadeModule::rereadJournal()
{
    Dataset &journal = m_journal->currentJournal();
    // An empty journal has no current record, so it is reopened at 0; otherwise it is reopened at
    // the record it stood on. guarded() reports any failure against the window's parent.
    if (journal.isOpen())
        guarded(m_window->parentWidget(), [&] { journal.reopenAt(journal.isEmpty() ? 0 : journal.recNo()); });
}

} // namespace kordel
