#pragma once

#include "core/outcome.h"
#include "db/command.h"
#include "db/dataset.h"
#include "db/decimal.h"
#include "journal/hoursupkeep.h"

#include <QDate>
#include <QString>
#include <optional>

namespace kordel {

class DataModule;

// The three kinds of distribution: the coefficient of the reference hourly
// earnings and the operation code the pay is written under.
enum class Distribution { Brigade, Painting, Hanging };

namespace distribution {

Decimal coefficient(Distribution kind); // 0.7, 1.2, 0.4
// vocabulary::Brigade, vocabulary::Painting, vocabulary::Hanging
int code(Distribution kind);

// a ÷ b rounded to `scale` places, exact halves to the even neighbour.
// b must not be zero.
Decimal divideHalfEven(const Decimal &a, const Decimal &b, int scale);
Decimal roundHalfEven(const Decimal &value, int scale);

struct Pay
{
    Decimal rate; // money per hour: total money ÷ total hours × coefficient
    Decimal pay;  // hours worked × the same unrounded ratio
};
// Nothing when the list holds no hours.
std::optional<Pay> compute(const Decimal &totalMoney, const Decimal &totalHours, int hoursWorked,
                           Distribution kind);

} // namespace distribution

// One row of a distribution list: a reference worker's hourly earnings.
struct ReferenceRow
{
    int worker = 0;
    int kind = 0; // operation kind, or 0 when not split by operation
    Decimal rate; // money per hour, two places
    Decimal hours;
};

// The distribution list of one paid worker (accounts_dep.painting_temp) and
// the pay written from it.
//
// A list belongs to the workstation that picked its paid worker: the pick
// takes a session advisory lock on him, held until the list is let go (the
// window closes) or the connection ends.  Another workstation picking the
// same worker meanwhile is refused and the list stays untouched.
//
// A lost connection lets the lock go, and another workstation may take the
// worker and fill his list meanwhile.  So every action on a held list first
// makes sure (holdsList()) that this workstation still holds it, and holds it
// as it last read or wrote it; otherwise the action is refused and the list
// is let go with its rows left to the other workstation.
class DistributionStore
{
public:
    explicit DistributionStore(DataModule &dataModule);
    ~DistributionStore();
    DistributionStore(const DistributionStore &) = delete;
    DistributionStore &operator=(const DistributionStore &) = delete;

    Dataset &list() { return m_list; }     // "painting_temp": w_fio, id_p, id, f_time, f_count, vid
    Dataset &totals() { return m_totals; } // "painting_temp_sum": id_p, f_count, f_time

    // Takes the paid worker's list: refused with listTakenMessage() when
    // another workstation holds it.  Rows left over from earlier are
    // cleared; the list held before (another worker's) is let go as
    // release() does.  The worker held already starts afresh, when this
    // workstation holds him still or can take him again; otherwise he is
    // let go (paidWorker() is 0) and his rows stay.  Throws DbError.
    Check take(int paidWorker);
    // What the user is told when another workstation holds the list.
    static QString listTakenMessage();
    // Clears the held list and lets it go; nothing when none is held.  A
    // list that is no longer this workstation's is let go with its rows
    // left alone.  Throws DbError.
    void release();
    int paidWorker() const { return m_paidWorker; }

    // Whether this workstation still holds the paid worker's list unchanged:
    // the lock is held (or taken again after a lost connection, when nobody
    // else has it) and the rows are those this workstation last read or
    // wrote.  Refused with listTakenMessage() otherwise, and then the list
    // is let go with its rows untouched (paidWorker() is 0, the lists are
    // closed).  Throws DbError.
    Check holdsList();

    // The actions on the held list: each is refused as holdsList() refuses,
    // with nothing done.
    Check reopen(); // closes and reads both lists again
    Check add(const ReferenceRow &row);
    Check removeRow(int rowId);

    // The list's total money and hours; nothing when the list is empty.
    struct Totals
    {
        Decimal money;
        Decimal hours;
    };
    std::optional<Totals> currentTotals() const;

    // One journal row for the paid worker: product, operation and colour the
    // kind's code, price the pay, quantity 1, the hours worked; for hanging
    // also the worker's hours of the day.  The list is cleared in the same
    // transaction.
    //
    // Refused, with nothing written, as holdsList() refuses, or when the
    // list's totals are not those the pay was computed from (`paidFrom`):
    // the worker stays held then, for the list to be read again.  Throws
    // DbError.
    Check save(Distribution kind, const Decimal &pay, int hoursWorked, const QDate &date, int shift,
               const Totals &paidFrom);

private:
    void clearRows(int paidWorker);
    bool holdsLock();
    QString rowsNow();
    void letGo(bool unlock);
    static qint64 lockKey(int paidWorker);

    DataModule &m_data;
    HoursUpkeep m_upkeep;
    Dataset m_list;
    Dataset m_totals;
    Command m_delete; // DelSmena
    Command m_insert; // ins_person
    Command m_write;  // SmenaIU
    int m_paidWorker = 0;
    // The held list's rows as this workstation last read or wrote them
    // (rowsNow()).
    QString m_seen;
};

} // namespace kordel
