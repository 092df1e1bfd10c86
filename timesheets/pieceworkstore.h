#pragma once

#include "core/outcome.h"
#include "db/dataset.h"
#include "db/decimal.h"
#include "timesheets/period.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kordel {

class DataModule;

// The modes of the piecework timesheet window, its Tag.
enum class PieceworkMode {
    Piecework = 9,  // journal hours and earnings
    Household = 14, // household works by worker and day/night
    Average = 15,   // average piecework by worker and day/night
    General = 17,   // journal plus household records
};

// The month's statements of the piecework timesheet, its totals, and the
// rebuild of the month's household rows of the hours timesheet.
class PieceworkStore
{
public:
    explicit PieceworkStore(DataModule &dataModule);
    ~PieceworkStore();

    // H_Tabel0, H_Tabel_all, H_Tabel7777 or H_Tabel7778.
    Dataset &sheet(PieceworkMode mode) const;
    static QString sheetSql(PieceworkMode mode);
    // Closes the sheet, binds the month and opens it; throws DbError.
    void openSheet(PieceworkMode mode, const MonthPeriod &period) const;

    // The totals panel; a part the month has no records of is empty, except
    // "Итого:", which counts a missing part as 0.
    struct Totals
    {
        std::optional<Decimal> average;   // price8, "Ср. сдел.:"
        std::optional<Decimal> household; // price7, "Хоз. работы:"
        std::optional<Decimal> piecework; // price, "Сделка:"
        std::optional<Decimal> all;       // all_price, "Итого:"
    };
    Totals totals(const MonthPeriod &period) const;

    // Refused for a month without a year, which no rebuild can take.
    static Check checkMonth(const MonthPeriod &period);
    // The month's household rows (shift 0) made again from the household
    // records, and the day cells of the month's shift rows taken again from
    // the journal; shift rows are not created.  One transaction holding the
    // month against the hours upkeep.  Refused, changing nothing, for a
    // month without a year or with a household record that has no row to go
    // to.  Throws DbError, also for a closed month.
    Check rebuild(const MonthPeriod &period) const;
    // The rebuild in its two parts, for a caller that runs them in its own
    // transaction: the month pivoted and every write planned without holding
    // the month, then, the caller holding it, the keys written since planned
    // again and the writes made (refused, writing nothing, for a household
    // record without group or night flag).  The month has a year.  After
    // the last rebuild it finishes, the caller forgets the month's record of
    // workers written (forgetMonthWritten).  Once the transaction is
    // committed, the close drops the rebuild's working tables, so that the
    // month is not held while they go.
    void prepareRebuild(const MonthPeriod &period) const;
    Check finishRebuild(const MonthPeriod &period) const;
    void closeRebuild() const;

    // The rebuild's statements for a month of `days` days, in their order,
    // with the parameters :m, :y (month, year), :f, :n (first day, first day
    // of the next month): those run before the month is held, those run
    // holding it, and the drop of the working tables, after the commit (and
    // before a rebuild, of any left over).
    struct RebuildStatements
    {
        QStringList beforeLock;
        QStringList underLock;
        QString done;
    };
    static RebuildStatements rebuildStatements(int days);
    // The month's household rows as the rebuild writes them: id_o, id_p,
    // i_night, id_nom, d1..dN for a month of `days` days; parameters :f and
    // :n.  The rebuild writes them, the month check compares with them.
    static QString householdRowsSql(int days);

private:
    // householdRowsSql of the records the condition (on fatigue f) picks.
    static QString householdRows(int days, const QString &condition);

    DataModule &m_data;
    std::unique_ptr<Dataset> m_sheets[4];
};

} // namespace kordel
