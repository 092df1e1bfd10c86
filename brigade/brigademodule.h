#pragma once

#include "widgets/module.h"

#include <memory>

namespace kordel {

class BooksModule;
class DistributionWindow;
class JournalContext;

// Brigade, painting and hanging pay: the distribution window (Form33) with
// its operation pick (Form134) and average-piecework pick (Form135), opened
// by the daily journal's "Бригада" and "Покраска".
class BrigadeModule : public Module
{
public:
    explicit BrigadeModule(BooksModule &books);
    ~BrigadeModule() override;

    void initialize(ModuleContext &context) override;

    // "Бригада" and "Покраска".  When the window returns, the journal's
    // current shift is read again at its record.
    void openBrigade();
    void openPainting();

    DistributionWindow &window() const { return *m_window; }

private:
    void rereadJournal();

    BooksModule &m_books;
    JournalContext *m_journal = nullptr;
    std::unique_ptr<DistributionWindow> m_window;
};

} // namespace kordel
