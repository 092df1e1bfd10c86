// Checking and closing a paid month on the big factory: the check of the
// measured month (every cell the rebuilds would change, the records no
// timesheet can show), its close with every worker's totals, and what the
// closed-month rule on the journal costs a thousand journal entries saved
// through the entry store.  Every close and every entry is rolled back, so
// the database stays as generated.

#include "bench/benchsupport.h"
#include "core/datamodule.h"
#include "db/command.h"
#include "db/dberror.h"
#include "db/transaction.h"
#include "journal/entrystore.h"
#include "timesheets/monthcheckstore.h"

#include <QApplication>
#include <QDate>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace kordel;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    DataModule data;
    bench::connect(data);
    const QString connection = data.connectionName();
    const QDate first = bench::benchMonth();
    const MonthPeriod month = MonthPeriod::of(first.month() - 1, first.year());

    try {
        MonthCheckStore store(data);
        int found = 0;
        const double checkMs = bench::medianMs(5, [&] {
            store.check(month);
            found = store.differences().recordCount();
        });
        bench::note(u"differences in %1: %2"_s.arg(first.toString(u"MM.yyyy"_s)).arg(found));
        bench::figure(u"monthclose.check"_s, u"Form40 check of the month"_s, checkMs,
                      bench::Target::underMs(1000));

        int workers = 0;
        bool closed = true;
        const double closeMs = bench::medianMs(5, [&] {
            Transaction run(connection); // rolled back
            const Checked<int> close = store.close(month, found, u"Администратор"_s, u"bench"_s);
            closed = closed && close.isPassed();
            workers = close.isPassed() ? close.value() : 0;
        });
        const int journalWorkers =
            sql::scalar(
                connection,
                u"select count(distinct w_id) from accounts_dep.smena where data >= :f and data < :n"_s,
                {{u"f"_s, month.first}, {u"n"_s, month.next}})
                .toInt();
        bench::check(u"monthclose.close.rows"_s, closed && workers >= journalWorkers && journalWorkers > 0,
                     u"%1 workers' totals stored, %2 with journal rows"_s.arg(workers).arg(journalWorkers));
        bench::figure(u"monthclose.close"_s, u"Form40 close of the month with every worker's totals"_s,
                      closeMs, bench::Target::underMs(1000));
        {
            // The totals the close stored are those the check compares a
            // closed month with, worker by worker.
            Transaction run(connection); // rolled back
            store.close(month, found, u"Администратор"_s, u"bench"_s);
            const Params params = MonthCheckStore::monthParams(month);
            const int unequal =
                sql::scalar(
                    connection,
                    u"select count(*) from (select t.* from accounts_dep.month_close_total t "
                    "join accounts_dep.month_close c on c.id = t.close_id where c.year = :y and "
                    "c.month = :m and c.reopened_at is null) s full join ("_s +
                        MonthCheckStore::totalsSql() +
                        u") n on n.w_id = s.w_id where (s.hours, s.piecework, s.household, s.average) "
                        "is distinct from (n.hours, n.piecework, n.household, n.average)"_s,
                    params)
                    .toInt();
            bench::check(u"monthclose.close.totals"_s, unequal == 0,
                         u"%1 workers' stored totals differ from the month's"_s.arg(unequal));
        }

        // A thousand entries of the month's workers, products and operations
        // on its days, saved as the entry window saves them (the hours upkeep
        // included), with the closed-month rule and without it.
        Dataset sample(
            connection, u"sample"_s,
            u"select w_id, i_id, o_id from accounts_dep.smena where data >= :f and data < :n "
            "and w_id is not null and i_id is not null and o_id is not null order by id limit 1000"_s);
        sample.setParam(u"f"_s, month.first);
        sample.setParam(u"n"_s, month.next);
        sample.open();
        const int samples = sample.recordCount();
        EntryStore entries(data);
        int colour = 900000;
        int saved = 0;
        const auto thousandEntries = [&](bool rule) {
            Transaction run(connection); // rolled back
            if (!rule) {
                for (const char *table : {"smena", "h_tabel"})
                    sql::exec(connection, u"alter table accounts_dep.%1 disable trigger %1_month_guard"_s.arg(
                                              QLatin1StringView(table)));
            }
            saved = 0;
            for (int n = 0; n < 1000; ++n) {
                JournalEntry entry;
                entry.worker = sample.valueAt(n % samples, u"w_id"_s).toInt();
                entry.product = sample.valueAt(n % samples, u"i_id"_s).toInt();
                entry.operation = sample.valueAt(n % samples, u"o_id"_s).toInt();
                entry.price = Decimal::fromInt(10);
                entry.quantity = 1;
                entry.date = month.first.addDays(n % month.days());
                entry.shift = 1 + n % 3;
                entry.colour = ++colour; // never a duplicate
                entry.hours = 1;
                if (entries.insert(entry).isPassed())
                    ++saved;
            }
        };
        if (samples > 0) {
            const auto [withRule, withoutRule] = bench::alternate(
                3, [&] { thousandEntries(true); }, [&] { thousandEntries(false); });
            bench::check(u"monthclose.inserts.rows"_s, saved == 1000,
                         u"%1 of 1000 entries saved"_s.arg(saved));
            bench::figure(u"monthclose.inserts"_s,
                          u"1000 journal entries with the closed-month rule vs without it"_s, withRule,
                          bench::Target::ratioAtMost(1.10), withoutRule);
        } else {
            bench::check(u"monthclose.inserts.rows"_s, false, u"no journal rows in the month"_s);
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "bench_monthclose: %s\n", qPrintable(e.message()));
        return 1;
    }
    return bench::failedChecks() ? 1 : 0;
}
