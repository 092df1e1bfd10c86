#pragma once

#include "db/dataset.h"
#include "timesheets/period.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace kordel {

class DataModule;

// One worker's line of the printed monthly hours timesheet: his hours of
// each day over all his rows of the month, whatever the shift or kind.
struct MonthHoursLine
{
    QString fio;
    std::array<std::optional<int>, 31> days{}; // empty: no hours recorded
    // The days' sum, empty days counted as 0.
    int total() const;
};

// The statements of the timesheet by shifts: the month's rows of each
// shift, the month rebuilt from the journal, and the month's hours per
// worker for the print and the export.
class ShiftSheetStore
{
public:
    explicit ShiftSheetStore(DataModule &dataModule);
    ~ShiftSheetStore();

    // H_Tabel_1..H_Tabel_3: the month's hours rows of shift 1..3 with each
    // worker's month total "summ"; a worker is listed once he has a journal
    // row in the month.
    Dataset &sheet(int shift) const;
    static QString sheetSql();
    // Binds the month to the three shifts and opens them in turn; throws
    // DbError, the shifts not yet read staying closed.
    void openSheets(const MonthPeriod &period);
    void closeSheets();

    // Called before each step of a rebuild, 1..rebuildSteps.
    using Progress = std::function<void(int step)>;
    static constexpr int rebuildSteps = 3;

    // Replaces the month's shift rows (shifts 1..4) with one row per worker
    // and shift of the month's journal, each day holding the sum of that
    // day's hours (empty when the worker has no journal row that day, or
    // only rows without hours).  Household rows (shift 0) stay.  One
    // transaction, holding the month against every hours upkeep; on error
    // nothing changes and DbError is thrown, also for a closed month.
    // Returns the rows written.
    int rebuild(const MonthPeriod &period, const Progress &progress = {});
    // The rebuild in its two parts, for a caller that runs them in its own
    // transaction: the month summed and every write planned without holding
    // the month, then, the caller holding it, the keys written since planned
    // again and the writes made.  After the last rebuild it finishes, the
    // caller forgets the month's record of workers written
    // (forgetMonthWritten).  Once the transaction is committed, the close
    // drops the rebuild's working tables, so that the month is not held
    // while they go, and returns the rows of the journal.
    void prepareRebuild(const MonthPeriod &period);
    void finishRebuild(const MonthPeriod &period);
    int closeRebuild();

    // One line per worker with hours rows in the month, by name.
    QList<MonthHoursLine> monthHours(const MonthPeriod &period);

    // The rebuild's statements in order, with the parameters :m, :y, :first
    // and :next (the first days of the month and of the next one): those
    // run before the month is held, those run holding it, and the drop of
    // the working tables, after the commit (and before a rebuild, of any
    // left over).
    struct RebuildStatements
    {
        QStringList beforeLock;
        QStringList underLock;
        QString done;
    };
    static RebuildStatements rebuildStatements();
    // The month's shift rows as the rebuild writes them, one per worker and
    // shift of the journal: smena, w_id, d1..d31; parameters :first and
    // :next.  The rebuild writes them, the month check compares with them.
    static QString shiftRowsSql();
    // The keys of the rows a rebuild saw whose rows were written, added or
    // taken away since: `now` selects the rows as they are (id, version, the
    // key columns), `seen` is the table of them as they were seen.  Both
    // rebuilds find what changed while they did not hold the month by it.
    static QString changedKeysSql(const QString &now, const QString &seen, const QStringList &keys);
    static QString monthHoursSql();

private:
    static Params rebuildParams(const MonthPeriod &period);

    DataModule &m_data;
    std::array<std::unique_ptr<Dataset>, 3> m_sheets;
};

} // namespace kordel
