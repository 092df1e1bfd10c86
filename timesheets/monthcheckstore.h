#pragma once

#include "core/outcome.h"
#include "db/dataset.h"
#include "timesheets/period.h"
#include "timesheets/shiftsheetstore.h"

#include <QDateTime>
#include <QString>

namespace kordel {

class DataModule;

// Whether a month is closed, as its last close says.
struct MonthState
{
    bool closed = false;
    // The last close and its reopening; invalid when there was none.
    QDateTime closedAt;
    QString closedRole;
    QString closedHost;
    QDateTime reopenedAt;
    QString reopenedRole;
    QString reopenedHost;

    // "Месяц закрыт с 05.04.2025 14:30 (Администратор, рабочее место СКЛАД-2)."
    QString text() const;
};

// A paid month checked against its records, rebuilt, closed and opened
// again.
//
// The check lists, one line each, every hours cell of the month that the
// rebuilds of the shift and piecework timesheets would change (their own
// statements give what they would write), every hours row they would add or
// remove, the journal rows and household records no timesheet can show, and
// for a closed month every figure of a worker's month that is no longer the
// one stored when it was closed.
//
// A closed month is kept by the database itself (db/month_close.sql): every
// write dated in it is refused, from this client or any other software.
// The close holds the month's lock exclusively, so a save of another
// workstation either is committed before the close reads the month (and is
// in its totals) or waits and is refused.
class MonthCheckStore
{
public:
    explicit MonthCheckStore(DataModule &dataModule);

    // MonthCheck: fio, w_id, line (which hours row or record), day (empty
    // for a whole row or record), in_sheet (what the timesheet holds, or the
    // figure stored at the close), in_records (what the records give, or the
    // figure now), what (the kind of difference); by worker, row and day.
    Dataset &differences() { return m_differences; }
    // Reads the month's differences into differences(); throws DbError.
    void check(const MonthPeriod &period);

    // Throws DbError.
    MonthState state(const MonthPeriod &period) const;

    // Both rebuilds of the month in one transaction: the household rows,
    // then the shift rows.  Refused, with nothing changed, as the piecework
    // rebuild refuses; throws DbError, also for a closed month.  `progress`
    // is called before each step, 1..rebuildSteps.
    static constexpr int rebuildSteps = 1 + ShiftSheetStore::rebuildSteps;
    Check rebuild(const MonthPeriod &period, const ShiftSheetStore::Progress &progress = {});

    // Closes the month, recording the role and the workstation, with every
    // worker's month totals as they stand.  `acceptedDifferences` is how
    // many differences the administrator was shown and accepted (0 when
    // none): the close is refused when the month, read under its lock, has
    // another number of them, and when it is closed already.  Returns the
    // workers whose totals were stored.  Throws DbError.
    Checked<int> close(const MonthPeriod &period, int acceptedDifferences, const QString &role,
                       const QString &host);
    // Opens a closed month again; the close keeps who opened it and when.
    // Refused for a month that is not closed.  Throws DbError.
    Check reopen(const MonthPeriod &period, const QString &role, const QString &host);

    // The differences of a month of `days` days, with the parameters of
    // monthParams().
    static QString differencesSql(int days);
    // Each worker's month: w_id, hours (journal and household records),
    // piecework, household (household works) and average (average
    // piecework), the money rounded as the piecework timesheet shows it;
    // parameters :first, :next, :kinds and :avg.
    static QString totalsSql();
    static Params monthParams(const MonthPeriod &period);

private:
    // "with ... lines as (...)": every line of the check, unnamed and
    // unordered, the journal rows the books lack something for only with
    // `journalRecords`; differencesSql() names and orders them.
    static QString linesSql(int days, bool journalRecords);
    // The close's query: the number of the check's lines in "lines" and each
    // worker's totals as text (w, h, p, f, a), one row when there are none.
    static QString closeSql(int days);

    DataModule &m_data;
    Dataset m_differences;
};

} // namespace kordel
