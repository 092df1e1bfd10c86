#pragma once

#include "db/dataset.h"

#include <QDate>
#include <QString>
#include <array>
#include <memory>

namespace kordel {

class DataModule;

// The daily journal's queries: one per shift, Smena1..Smena3 and Smena4 for
// the overtime, each listing the rows of one date (parameter data) whose
// acceptance mark is not the hidden one (parameter ok).  The journal window
// shows them; the windows opened from it act on the current one
// (JournalContext::currentJournal()).
class JournalStore
{
public:
    static constexpr int kShifts = 4;

    explicit JournalStore(DataModule &dataModule);
    ~JournalStore();
    JournalStore(const JournalStore &) = delete;
    JournalStore &operator=(const JournalStore &) = delete;

    // The statement of a shift's journal, 1..4.
    static QString journalSql(int shift);

    // Smena1..Smena4.
    Dataset &shift(int shift) const;

    // The mark no shift lists; the login sets it for every role.
    void setHiddenMark(const QString &mark);
    // Every shift read afresh for `date`.  Throws DbError.
    void readDay(const QDate &date);
    // Every shift read again for its date.  Throws DbError.
    void reread();

private:
    std::array<std::unique_ptr<Dataset>, kShifts> m_shifts;
};

} // namespace kordel
