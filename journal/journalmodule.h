#pragma once

#include "widgets/module.h"

#include <memory>

namespace kordel {

class BooksModule;
class EntryWindow;
class HoursDialog;
class JournalEdits;

// The daily journal's own rows: the entry window (Form11), which picks from
// the workers and the price list, the hours of a hanging row (Form34), and
// the journal's delete, copy and re-time actions.
class JournalModule : public Module
{
public:
    explicit JournalModule(BooksModule &books);
    ~JournalModule() override;

    void initialize(ModuleContext &context) override;

    EntryWindow &entry() const;
    HoursDialog &hours() const;
    JournalEdits &edits() const;

private:
    struct Windows;
    BooksModule &m_books;
    std::unique_ptr<Windows> m_windows;
};

} // namespace kordel
