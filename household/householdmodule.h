#pragma once

#include "widgets/module.h"

#include <memory>

namespace kordel {

class BooksModule;
class HouseholdEntryWindow;
class HouseholdJournalWindow;
class HouseholdStore;

// Household works and average piecework: the journal of a day's records
// (Form25) and its entry window (Form24), which picks from the workers and
// the nomenclature groups; opened by the daily journal's "Ср.сд./хоз. работы".
class HouseholdModule : public Module
{
public:
    explicit HouseholdModule(BooksModule &books);
    ~HouseholdModule() override;

    void initialize(ModuleContext &context) override;

    HouseholdStore &store() const { return *m_store; }
    HouseholdEntryWindow &entry() const { return *m_entry; }
    HouseholdJournalWindow &journal() const { return *m_journal; }

private:
    BooksModule &m_books;
    std::unique_ptr<HouseholdStore> m_store;
    std::unique_ptr<HouseholdEntryWindow> m_entry;
    std::unique_ptr<HouseholdJournalWindow> m_journal;
};

} // namespace kordel
