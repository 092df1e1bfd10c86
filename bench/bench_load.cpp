// Many workstations at once on the measured month: 50 foremen, each on a
// connection of his own, save a shift's entries through the entry store with
// its hours upkeep (a few hundred saves each, one in ten a change that moves
// a row to another day, a pause of a quarter second on average between two
// saves, KORDEL_BENCH_LOAD_PAUSE_MS), while a clerk on another connection
// rebuilds the month's timesheets and opens the payroll again and again, a
// second apart (KORDEL_BENCH_LOAD_CLERK_PAUSE_MS).  Prints the
// saves' median and 99th percentile against one foreman saving alone, and
// checks afterwards that every row saved is there once with its last values
// and that every hours cell of the month is what a rebuild from the journal
// gives.  The rows it adds are deleted and the month rebuilt at the end.
//
// Qt SQL connections belong to the thread that made them: each workstation
// is a thread with its own data module under its own connection name.

#include "bench/benchsupport.h"
#include "core/datamodule.h"
#include "db/command.h"
#include "db/dataset.h"
#include "db/dberror.h"
#include "journal/entrystore.h"
#include "timesheets/groupsheetstore.h"
#include "timesheets/pieceworkstore.h"
#include "timesheets/shiftsheetstore.h"

#include <QApplication>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <latch>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {

constexpr int kForemen = 50;

struct Operation
{
    int id = 0;
    int product = 0;
    QString price;
};

struct Factory
{
    QList<Operation> operations;
    QList<int> workers;
    MonthPeriod month;
    QDate entryDay; // the day the entries are for
    QDate movedDay; // where a change moves a row
};

// What one workstation did: the time of each save and the rows as it left
// them, by id.
struct Workstation
{
    QList<double> saveMs;
    QHash<int, JournalEntry> rows;
    int refused = 0;
    QString error;
};

// Connections are made one at a time before any work starts: making one
// renews the prepared statements of every connection in the process.
QMutex connecting;

void connectAlone(DataModule &data)
{
    const QMutexLocker lock(&connecting);
    bench::connect(data);
}

// A foreman's shift: `saves` entries for his own workers, one in ten a
// change of an earlier entry (other hours and quantity, moved between two
// days); the colour marks his rows.
void foreman(int number, int saves, int pauseMs, const Factory &factory, Workstation &out, std::latch &ready,
             std::latch *start)
{
    // Foremen type at their own pace; the same pace every run.
    QRandomGenerator pace(quint32(number + 1));
    try {
        DataModule data(nullptr, u"load_%1"_s.arg(number));
        connectAlone(data);
        ready.count_down();
        if (start)
            start->wait();
        EntryStore store(data);
        QList<int> mine;
        for (qsizetype i = number % kForemen; i < factory.workers.size(); i += kForemen)
            mine << factory.workers[i];
        QList<int> ids;
        for (int k = 0; k < saves; ++k) {
            if (pauseMs > 0)
                QThread::msleep(ulong(pauseMs / 2 + int(pace.bounded(pauseMs + 1))));
            const bool change = k % 10 == 9 && !ids.isEmpty();
            JournalEntry entry;
            int rowId = 0;
            if (change) {
                rowId = ids[(k / 10) % ids.size()];
                entry = out.rows.value(rowId);
                entry.hours = 1 + (entry.hours + 3) % 8;
                entry.quantity += 1;
                entry.date = entry.date == factory.entryDay ? factory.movedDay : factory.entryDay;
            } else {
                const qsizetype n = ids.size();
                const int worker = mine[n % mine.size()];
                const Operation &op =
                    factory.operations[(n / mine.size() + number * 7) % factory.operations.size()];
                entry.worker = worker;
                entry.product = op.product;
                entry.operation = op.id;
                entry.price = *Decimal::parse(op.price);
                entry.quantity = 10 + k % 50;
                entry.defects = k % 3;
                entry.date = factory.entryDay;
                entry.shift = 1 + number % 3;
                entry.colour = 1000 + number;
                entry.hours = 1 + k % 8;
            }
            bool saved = false;
            const double ms = bench::elapsedMs([&] {
                if (store.checkDuplicate(entry, rowId).isRefused())
                    return;
                if (change) {
                    saved = store.change(rowId, entry).isPassed();
                } else {
                    const Checked<int> inserted = store.insert(entry);
                    rowId = inserted.value();
                    saved = inserted.isPassed();
                }
            });
            if (!saved) {
                ++out.refused;
                continue;
            }
            out.saveMs << ms;
            if (!change)
                ids << rowId;
            out.rows.insert(rowId, entry);
        }
    } catch (const DbError &e) {
        out.error = e.message();
    }
}

struct Clerk
{
    QList<double> shiftRebuildMs, pieceworkRebuildMs, payrollMs;
    QString error;
};

// The month rebuilt and the payroll opened, over and over, until every
// foreman is done; at least once.
void clerk(const Factory &factory, int pauseMs, Clerk &out, std::latch &ready, std::latch &start,
           const std::atomic<int> &foremenLeft)
{
    try {
        DataModule data(nullptr, u"load_clerk"_s);
        connectAlone(data);
        ready.count_down();
        start.wait();
        ShiftSheetStore shifts(data);
        PieceworkStore piecework(data);
        GroupSheetStore payroll(data);
        do {
            out.shiftRebuildMs << bench::elapsedMs([&] { shifts.rebuild(factory.month); });
            out.pieceworkRebuildMs << bench::elapsedMs([&] { piecework.rebuild(factory.month); });
            out.payrollMs << bench::elapsedMs([&] { payroll.openPayroll(factory.month); });
            payroll.payroll().close();
            for (int waited = 0; waited < pauseMs && foremenLeft.load() > 0; waited += 50)
                QThread::msleep(50);
        } while (foremenLeft.load() > 0);
    } catch (const DbError &e) {
        out.error = e.message();
    }
}

QString valuesOf(const JournalEntry &e)
{
    return QStringList{QString::number(e.worker),    QString::number(e.product),
                       QString::number(e.operation), bench::canonicalText(e.price.rounded(4).toString()),
                       QString::number(e.quantity),  QString::number(e.defects),
                       e.date.toString(Qt::ISODate), QString::number(e.shift),
                       QString::number(e.colour),    QString::number(e.hours)}
        .join(u'|');
}

// The month's shift rows of the hours timesheet that differ from what the
// journal gives, both ways, and the keys held by more than one row.
struct HoursCheck
{
    int missing = 0; // a worker and shift whose hours the timesheet lacks or has otherwise
    int wrong = 0;   // a timesheet row no rebuild would write
    int doubled = 0; // a worker and shift on two rows
};

HoursCheck checkHours(const QString &connection, const MonthPeriod &month)
{
    QStringList actual, expected;
    for (int day = 1; day <= 31; ++day) {
        actual << u"coalesce(d%1, 0)"_s.arg(day);
        expected << u"coalesce(sum(time) filter (where data = :first::date + %1), 0)"_s.arg(day - 1);
    }
    const QString zero = u"array_fill(0, array[31])"_s;
    const QString sets =
        u"with actual as (select w_id, smena, array["_s + actual.join(u", "_s) +
        u"] as days from accounts_dep.h_tabel where month=:m and year=:y and smena>0),\n"
        "expected as (select w_id, smena, array["_s +
        expected.join(u", "_s) +
        u"]::int[] as days from accounts_dep.smena where data >= :first::date and data < :next::date "
        "and smena>0 and w_id is not null group by w_id, smena),\n"
        "a as (select * from actual where days <> "_s +
        zero + u"), e as (select * from expected where days <> "_s + zero + u")\n"_s;
    const Params params{
        {u"m"_s, month.month}, {u"y"_s, month.year}, {u"first"_s, month.first}, {u"next"_s, month.next}};
    HoursCheck result;
    result.missing =
        sql::scalar(connection,
                    sets + u"select count(*) from (select * from e except all select * from a) x"_s, params)
            .toInt();
    result.wrong =
        sql::scalar(connection,
                    sets + u"select count(*) from (select * from a except all select * from e) x"_s, params)
            .toInt();
    result.doubled =
        sql::scalar(connection,
                    u"select count(*) from (select w_id, smena from accounts_dep.h_tabel where month=:m "
                    "and year=:y and smena>0 group by w_id, smena having count(*) > 1) x"_s,
                    params)
            .toInt();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    DataModule data(nullptr, u"load_main"_s);
    bench::connect(data);
    const QString connection = data.connectionName();
    const int saves = qEnvironmentVariableIntValue("KORDEL_BENCH_LOAD_SAVES") > 0
                          ? qEnvironmentVariableIntValue("KORDEL_BENCH_LOAD_SAVES")
                          : 200;
    const int pauseMs = qEnvironmentVariableIsSet("KORDEL_BENCH_LOAD_PAUSE_MS")
                            ? qEnvironmentVariableIntValue("KORDEL_BENCH_LOAD_PAUSE_MS")
                            : 250;
    const int clerkPauseMs = qEnvironmentVariableIsSet("KORDEL_BENCH_LOAD_CLERK_PAUSE_MS")
                                 ? qEnvironmentVariableIntValue("KORDEL_BENCH_LOAD_CLERK_PAUSE_MS")
                                 : 1000;

    Factory factory;
    factory.month = MonthPeriod::containing(bench::benchMonth());
    factory.entryDay = factory.month.last;
    factory.movedDay = factory.month.last.addDays(-3);
    int before = 0;
    QString earlierRows;
    const QString earlierSql =
        u"select * from accounts_dep.smena where data >= '%1' and data < '%2' and id <= %3"_s;
    try {
        Dataset ops(
            connection, u"ops"_s,
            u"select o.id, o.i_id, min(n.price)::numeric as price from accounts_dep.oper o "
            "join accounts_dep.norm n on n.o_id = o.id where o.id < 7776 group by o.id, o.i_id order by o.id"_s);
        ops.open();
        for (int row = 0; row < ops.recordCount(); ++row)
            factory.operations.append(
                {ops.valueAt(row, 0).toInt(), ops.valueAt(row, 1).toInt(), ops.valueAt(row, 2).toString()});
        Dataset workers(connection, u"workers"_s, u"select id from accounts_dep.person order by id"_s);
        workers.open();
        for (int row = 0; row < workers.recordCount(); ++row)
            factory.workers << workers.valueAt(row, 0).toInt();
        before = sql::scalar(connection, u"select coalesce(max(id), 0) from accounts_dep.smena"_s).toInt();
        earlierRows = bench::digest(connection, earlierSql
                                                    .arg(factory.month.first.toString(Qt::ISODate),
                                                         factory.month.next.toString(Qt::ISODate))
                                                    .arg(before));
    } catch (const DbError &e) {
        std::fprintf(stderr, "bench_load: %s\n", qPrintable(e.message()));
        return 1;
    }
    if (factory.operations.isEmpty() || factory.workers.size() < kForemen) {
        std::fprintf(stderr, "bench_load: the factory has no operations or too few workers\n");
        return 1;
    }

    // One foreman alone: the measure of a save.
    Workstation alone;
    {
        std::latch ready(1);
        std::unique_ptr<QThread> thread(
            QThread::create([&] { foreman(kForemen, saves, 0, factory, alone, ready, nullptr); }));
        thread->start();
        thread->wait();
    }

    // Fifty foremen and the clerk, all connected before anyone starts.
    std::vector<Workstation> stations(kForemen);
    Clerk office;
    std::latch ready(kForemen + 1);
    std::latch start(1);
    std::atomic<int> foremenLeft = kForemen;
    QList<QThread *> threads;
    for (int f = 0; f < kForemen; ++f) {
        threads << QThread::create([&, f] {
            foreman(f, saves, pauseMs, factory, stations[f], ready, &start);
            --foremenLeft;
        });
    }
    threads << QThread::create([&] { clerk(factory, clerkPauseMs, office, ready, start, foremenLeft); });
    for (QThread *thread : threads)
        thread->start();
    ready.wait();
    const double loadMs = bench::elapsedMs([&] {
        start.count_down();
        for (QThread *thread : threads)
            thread->wait();
    });
    qDeleteAll(threads);

    QList<double> all;
    QStringList errors;
    int refused = alone.refused;
    QHash<int, JournalEntry> saved = alone.rows;
    if (!alone.error.isEmpty())
        errors << u"alone: "_s + alone.error;
    for (int f = 0; f < kForemen; ++f) {
        all += stations[f].saveMs;
        refused += stations[f].refused;
        for (auto it = stations[f].rows.cbegin(); it != stations[f].rows.cend(); ++it)
            saved.insert(it.key(), it.value());
        if (!stations[f].error.isEmpty())
            errors << u"foreman %1: "_s.arg(f) + stations[f].error;
    }
    if (!office.error.isEmpty())
        errors << u"clerk: "_s + office.error;
    bench::check(u"load.errors"_s, errors.isEmpty() && refused == 0,
                 errors.isEmpty() ? u"%1 saves refused"_s.arg(refused) : errors.join(u"; "_s));

    const double single = bench::median(alone.saveMs);
    double heldMs = 0;
    for (double ms : office.shiftRebuildMs + office.pieceworkRebuildMs)
        heldMs += ms;
    bench::note(
        u"load: %1 foremen x %2 saves, %3 ms apart on average, in %4 s; the clerk rebuilt the month %5 "
        "times, holding it %6% of the time"_s.arg(kForemen)
            .arg(saves)
            .arg(pauseMs)
            .arg(loadMs / 1000, 0, 'f', 1)
            .arg(office.shiftRebuildMs.size())
            .arg(loadMs > 0 ? 100 * heldMs / loadMs : 0, 0, 'f', 0));
    bench::figure(u"load.single.median"_s, u"load: one connection alone, median save"_s, single);
    bench::figure(u"load.median"_s, u"load: 50 connections, median save vs one alone"_s, bench::median(all),
                  {}, single);
    bench::figure(u"load.p99"_s, u"load: 50 connections, 99th percentile save vs one alone's median"_s,
                  bench::percentile(all, 0.99), bench::Target::ratioAtMost(10), single);
    bench::figure(u"load.max"_s, u"load: 50 connections, slowest save"_s, bench::percentile(all, 1.0));
    bench::figure(u"load.clerk.shift_rebuild"_s, u"load: the clerk's shift rebuild under load (median)"_s,
                  bench::median(office.shiftRebuildMs));
    bench::figure(u"load.clerk.piecework_rebuild"_s,
                  u"load: the clerk's piecework rebuild under load (median)"_s,
                  bench::median(office.pieceworkRebuildMs));
    bench::figure(u"load.clerk.payroll"_s, u"load: the clerk's payroll read under load (median)"_s,
                  bench::median(office.payrollMs));

    int status = 0;
    try {
        // Every row saved is there once, as its workstation left it, and
        // nothing else was added.
        Dataset rows(connection, u"saved"_s,
                     u"select id, w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time "
                     "from accounts_dep.smena where id > :before order by id"_s);
        rows.setParam(u"before"_s, before);
        rows.open();
        int lost = 0, extra = 0, differing = 0;
        QSet<int> seen;
        for (int row = 0; row < rows.recordCount(); ++row) {
            const int id = rows.valueAt(row, 0).toInt();
            seen.insert(id);
            if (!saved.contains(id)) {
                ++extra;
                continue;
            }
            JournalEntry e;
            e.worker = rows.valueAt(row, 1).toInt();
            e.product = rows.valueAt(row, 2).toInt();
            e.operation = rows.valueAt(row, 3).toInt();
            e.price = Decimal::fromVariant(rows.valueAt(row, 4));
            e.quantity = rows.valueAt(row, 5).toInt();
            e.defects = rows.valueAt(row, 6).toInt();
            e.date = rows.valueAt(row, 7).toDate();
            e.shift = rows.valueAt(row, 8).toInt();
            e.colour = rows.valueAt(row, 9).toInt();
            e.hours = rows.valueAt(row, 10).toInt();
            if (valuesOf(e) != valuesOf(saved.value(id)))
                ++differing;
        }
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            lost += seen.contains(it.key()) ? 0 : 1;
        bench::check(
            u"load.rows"_s, lost == 0 && extra == 0 && differing == 0,
            u"%1 rows saved: %2 lost, %3 doubled or unknown, %4 with other values"_s.arg(saved.size())
                .arg(lost)
                .arg(extra)
                .arg(differing));
        const QString earlierNow =
            bench::digest(connection, earlierSql
                                          .arg(factory.month.first.toString(Qt::ISODate),
                                               factory.month.next.toString(Qt::ISODate))
                                          .arg(before));
        bench::check(u"load.earlier_rows"_s, earlierNow == earlierRows,
                     u"the month's earlier rows untouched"_s);

        const HoursCheck hours = checkHours(connection, factory.month);
        bench::check(
            u"load.hours"_s, hours.missing == 0 && hours.wrong == 0 && hours.doubled == 0,
            u"hours rows against a rebuild from the journal: %1 lost or short, %2 wrong, %3 doubled"_s
                .arg(hours.missing)
                .arg(hours.wrong)
                .arg(hours.doubled));

        // The month as it was for whatever runs next.
        sql::exec(connection, u"delete from accounts_dep.smena where id > :before"_s,
                  {{u"before"_s, before}});
        ShiftSheetStore(data).rebuild(factory.month);
        PieceworkStore(data).rebuild(factory.month);
    } catch (const DbError &e) {
        std::fprintf(stderr, "bench_load: %s\n", qPrintable(e.message()));
        status = 1;
    }
    return status || bench::failedChecks() ? 1 : 0;
}
