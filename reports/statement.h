#pragma once

#include "db/decimal.h"
#include "reports/reportstore.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace kordel::reports {

// A worker's pay statement: every journal row and household record of the
// period, the totals as the timesheets round them, and how each figure the
// other windows show for the worker follows from them.

// One journal row of the worker, with what the other statements can find of
// it: they join the product, its group, the operation and its kind, and
// drop the row where one is missing.
struct WorkRow
{
    int id = 0;
    QDate date;
    int shift = 0;
    int productId = 0;   // smena.i_id
    int operationId = 0; // smena.o_id
    QString product;     // the product's mark; empty when the product is gone
    QString kind;        // the operation kind's name; empty when gone
    int naimen = -1;     // the operation's product kind; -1 when it is gone
    int color = 0;
    std::optional<int> pieces, rejects, hours;
    std::optional<Decimal> price;
    std::optional<QString> mark; // the acceptance mark; none when null
    bool productKnown = false;
    bool groupKnown = false; // the product's nomenclature group exists
    bool operationKnown = false;
    bool kindKnown = false;

    // (pieces − rejects) × price, exact; none when a part is missing, as
    // the database's sums leave such a row out.
    std::optional<Decimal> amount() const;
};

// One household record (household works or average piecework).
struct HouseholdRow
{
    int id = 0;
    QDate date;
    int kind = 0;               // fatigue.id_o
    QString kindName;           // empty when the kind is gone
    std::optional<int> groupId; // fatigue.id_nom
    QString group;              // the nomenclature group's name
    bool groupKnown = false;
    std::optional<int> night;   // 0 day, 1 night
    std::optional<int> holiday; // 0 working day, else a day off
    std::optional<int> hours;
    std::optional<Decimal> price;
    int month = 0; // i_mnth, i_year: the average-piecework price is
    int year = 0;  // recomputed for the records of a month by them

    // hours × price, exact; none when a part is missing.
    std::optional<Decimal> amount() const;
};

// Where the windows that list workers find this one in the month.
struct WorkerPresence
{
    bool sharedById = false;   // the shared person book by id (the timesheets)
    bool sharedByCode = false; // by code read as a number (the journal, the reports)
    bool inBook = false;       // the worker book (the general payroll)
    bool shiftRow = false;     // a shift row of the month in the hours timesheet
    bool anyRow = false;       // any row of the month there
    // Rows of the month there by kind: [household works, average piecework]
    // [day, night]; a worker's figure of a night flag shows on each.
    int householdRows[2][2] = {};
};

// What the store reads of one worker.
struct StatementSource
{
    int workerId = 0;
    QString name;          // empty when no book names him
    bool namesake = false; // another worker has the same name
    WorkerPresence presence;
    QList<WorkRow> work; // by date, shift and entry
    QList<HouseholdRow> household;
};

// Hours and money, as a total or a part of one.
struct Amount
{
    qint64 hours = 0;
    Decimal money;
    int rows = 0;
};

// A line of the statement: a row, its sum to the kopeck and why the other
// windows count it differently ("; "-separated), empty when they do not.
struct WorkLine
{
    WorkRow row;
    std::optional<Decimal> sum;
    QString marks;
};

struct HouseholdLine
{
    HouseholdRow row;
    std::optional<Decimal> sum;
    QString marks;
};

// A section's total and the parts that are rounded each on its own (day,
// night, the records no timesheet of them lists).
struct Section
{
    Amount total;
    Decimal linesMoney; // the lines' sums added up
    struct Part
    {
        QString caption;
        Amount amount;
    };
    QList<Part> parts;
};

// One reason a figure of another window differs from the statement: what
// it has more (positive) or less (negative) than the statement, and why.
struct Difference
{
    QString text;
    qint64 hours = 0;
    Decimal money;
};

// A figure another window shows for the worker.  The statement's own
// figure plus the differences gives it exactly.
struct Figure
{
    QString caption;
    bool listed = true; // false: the window does not list the worker
    bool hasHours = true;
    qint64 hours = 0;
    Decimal money;
    std::optional<Decimal> rate; // the hourly rate it shows
    // The statement's own figure it answers to, and what makes the two
    // differ: base plus the differences is the figure.
    Amount base;
    QList<Difference> differences;
    // The rows of the window that show it: the household timesheets show a
    // worker's figure of a night flag on the row of every kind.
    int rows = 1;
};

struct Statement
{
    int workerId = 0;
    QString name;
    bool namesake = false;
    Period period;

    QList<WorkLine> work;
    QList<HouseholdLine> household; // household works
    QList<HouseholdLine> average;   // average piecework
    // Journal rows of another product kind than the one asked, not shown.
    Amount hidden;

    Section workTotal, householdTotal, averageTotal;
    Amount total;
    // The piecework money per hour, with and without the coefficient; none
    // without piecework hours.
    std::optional<Decimal> rate, rateWithout;

    QList<Figure> figures;

    // The worker's exact shares of the month's totals panel of the piecework
    // timesheet ("Сделка:", "Хоз. работы:", "Ср. сдел.:", "Итого:"), which
    // counts only positive prices and quantities and rounds over all workers.
    Decimal panelPiecework, panelHousehold, panelAverage, panelAll;
};

// The period is one calendar month: the timesheets' figures apply.
bool isWholeMonth(const Period &period);

// The statement of one worker; the product kind limits the journal rows
// shown, as in the other reports.
Statement composeStatement(const StatementSource &source, const Period &period, ProductKind kind);

// "№ 17" for a worker no book names; the name followed by the number for
// one of namesakes.
QString statementName(const Statement &statement);

} // namespace kordel::reports
