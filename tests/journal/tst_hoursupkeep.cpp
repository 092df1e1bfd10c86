// The hours upkeep: one worker's hours of one day recomputed into the day
// cell of the month's timesheet row, for shift rows and household rows, and
// safe when several clients keep the same row at once.

#include "core/connectionstring.h"
#include "core/datamodule.h"
#include "db/dberror.h"
#include "db/transaction.h"
#include "journal/hoursupkeep.h"
#include "testdatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <latch>
#include <limits>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
using namespace kordel;
using Mode = HoursUpkeep::Mode;

// A journal row of the worker under test.
struct Entry
{
    int shift;
    QDate date;
    int hours;
};
// Registering Entry lets QTest keep a QList<Entry> as a data column in shiftKeys_data.
Q_DECLARE_METATYPE(Entry)

class HoursUpkeepTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // One database is made for all the tests. Each test adds its own worker, and sheet filters
        // by worker, so rows left by earlier tests do not mix in.
        QVERIFY2(m_db.create(), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
        const int group = m_db.addGroup(u"Корпуса"_s);
        // The single operation that every shift journal row below uses.
        m_operation = m_db.addOperation(m_db.addKind(u"Сборка"_s), m_db.addProduct(u"КР-1"_s, group));
    }

    void firstAndSecondEntryOfADay()
    {
        HoursUpkeep upkeep(m_db.data());
        const int worker = m_db.addWorker(u"Иванов И.И."_s);
        const QDate day(2025, 3, 5);
        m_db.addJournalRow(worker, m_operation, day, 1, 8);
        // The first upsert creates the month row with 8 hours on day 5.
        upkeep.shiftHours(worker, 1, day, Mode::Upsert);
        QCOMPARE(sheet(worker), QStringList{u"smena 1 kind 0 night 0 nom 0 3.2025: d5=8"_s});

        m_db.addJournalRow(worker, m_operation, day, 1, 3);
        // The second upsert gives the same row the day's total, 8 + 3 = 11, with no second row
        // created.
        upkeep.shiftHours(worker, 1, day, Mode::Upsert);
        QCOMPARE(sheet(worker), QStringList{u"smena 1 kind 0 night 0 nom 0 3.2025: d5=11"_s});
    }

    // Journal rows (shift, date, hours) and the upkeep run for each of them
    // in turn; the month rows they leave.
    void shiftKeys_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QStringList>("expected");
        // 31 January and 1 February fall in different month rows, even though they are consecutive
        // days.
        QTest::newRow("month end and next month's first day")
            << QList<Entry>{{1, QDate(2025, 1, 31), 7}, {1, QDate(2025, 2, 1), 5}}
            << QStringList{u"smena 1 kind 0 night 0 nom 0 1.2025: d31=7"_s,
                           u"smena 1 kind 0 night 0 nom 0 2.2025: d1=5"_s};
        // Different shifts on one day keep separate rows.
        QTest::newRow("two shifts of one day")
            << QList<Entry>{{1, QDate(2025, 3, 5), 8}, {4, QDate(2025, 3, 5), 2}}
            << QStringList{u"smena 1 kind 0 night 0 nom 0 3.2025: d5=8"_s,
                           u"smena 4 kind 0 night 0 nom 0 3.2025: d5=2"_s};
        // The same shift and month share one row, which holds two day cells.
        QTest::newRow("two days of one month")
            << QList<Entry>{{2, QDate(2024, 12, 2), 4}, {2, QDate(2024, 12, 3), 6}}
            << QStringList{u"smena 2 kind 0 night 0 nom 0 12.2024: d2=4 d3=6"_s};
    }
    void shiftKeys()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(QStringList, expected);
        HoursUpkeep upkeep(m_db.data());
        const int worker = m_db.addWorker(u"Петров П.П."_s);
        for (const Entry &e : entries) {
            m_db.addJournalRow(worker, m_operation, e.date, e.shift, e.hours);
            upkeep.shiftHours(worker, e.shift, e.date, Mode::Upsert);
        }
        QCOMPARE(sheet(worker), expected);
    }

    void updateOnlyNeverInserts()
    {
        HoursUpkeep upkeep(m_db.data());
        const int worker = m_db.addWorker(u"Сидоров С.С."_s);
        m_db.addJournalRow(worker, m_operation, QDate(2025, 3, 5), 1, 8);
        // UpdateOnly finds no month row, so none is made even though a journal row exists.
        upkeep.shiftHours(worker, 1, QDate(2025, 3, 5), Mode::UpdateOnly);
        QCOMPARE(sheet(worker), QStringList());
    }

    // Deleting a day's rows one by one: the cell follows the rest, and the
    // last deletion leaves 0 in a row that still holds other days.
    void deletionsRecomputeTheDay()
    {
        HoursUpkeep upkeep(m_db.data());
        const int worker = m_db.addWorker(u"Кузнецов К.К."_s);
        const QDate day(2025, 3, 5);
        const int four = m_db.addJournalRow(worker, m_operation, day, 2, 4);
        const int three = m_db.addJournalRow(worker, m_operation, day, 2, 3);
        m_db.addJournalRow(worker, m_operation, day.addDays(1), 2, 6);
        // Day 5 sums 4 + 3 = 7, and day 6 holds 6 in the same row.
        upkeep.shiftHours(worker, 2, day, Mode::Upsert);
        upkeep.shiftHours(worker, 2, day.addDays(1), Mode::Upsert);
        QCOMPARE(sheet(worker), QStringList{u"smena 2 kind 0 night 0 nom 0 3.2025: d5=7 d6=6"_s});

        m_db.exec(u"delete from accounts_dep.smena where id=:id"_s, {{u"id"_s, three}});
        upkeep.shiftHours(worker, 2, day, Mode::UpdateOnly);
        QCOMPARE(sheet(worker), QStringList{u"smena 2 kind 0 night 0 nom 0 3.2025: d5=4 d6=6"_s});

        m_db.exec(u"delete from accounts_dep.smena where id=:id"_s, {{u"id"_s, four}});
        // With the last row of day 5 deleted, the cell becomes 0 rather than null, because the row
        // still holds day 6.
        upkeep.shiftHours(worker, 2, day, Mode::UpdateOnly);
        QCOMPARE(sheet(worker), QStringList{u"smena 2 kind 0 night 0 nom 0 3.2025: d5=0 d6=6"_s});
    }

    // Every journal row of the day counts, whatever its operation or mark:
    // auxiliary workers' rows too.
    void everyRowOfTheDayCounts()
    {
        HoursUpkeep upkeep(m_db.data());
        const int worker = m_db.addWorker(u"Орлов О.О."_s);
        const QDate day(2025, 3, 5);
        m_db.addJournalRow(worker, 7779, day, 1, 4, u"no"_s);
        m_db.addJournalRow(worker, m_operation, day, 1, 2, u"ok"_s);
        m_db.addJournalRow(worker, m_operation, day, 1, 1, u"ta"_s);
        upkeep.shiftHours(worker, 1, day, Mode::Upsert);
        // The day totals 4 + 2 + 1 = 7 across different operations and marks.
        QCOMPARE(sheet(worker), QStringList{u"smena 1 kind 0 night 0 nom 0 3.2025: d5=7"_s});
    }

    void householdKeys()
    {
        HoursUpkeep upkeep(m_db.data());
        const int worker = m_db.addWorker(u"Волков В.В."_s);
        const qint64 groupA = m_db.addGroup(u"Тара"_s);
        const qint64 groupB = m_db.addGroup(u"Уборка"_s);
        const QDate day(2025, 3, 5);
        // Household rows are keyed by kind, group and night flag. Group A at night 0 sums 5 + 2 =
        // 7.
        addHousehold(worker, 7777, groupA, day, 5, 0);
        addHousehold(worker, 7777, groupA, day, 2, 0);
        addHousehold(worker, 7777, groupB, day, 3, 0);
        addHousehold(worker, 7777, groupA, day, 4, 1);
        addHousehold(worker, 7778, groupA, day, 6, 0);
        upkeep.householdHours(worker, 7777, 0, groupA, day, Mode::Upsert);
        upkeep.householdHours(worker, 7777, 0, groupB, day, Mode::Upsert);
        upkeep.householdHours(worker, 7777, 1, groupA, day, Mode::Upsert);
        upkeep.householdHours(worker, 7778, 0, groupA, day, Mode::UpdateOnly); // no row yet: none made
        QStringList expected{
            u"smena 0 kind 7777 night 0 nom %1 3.2025: d5=7"_s.arg(groupA),
            u"smena 0 kind 7777 night 0 nom %1 3.2025: d5=3"_s.arg(groupB),
            u"smena 0 kind 7777 night 1 nom %1 3.2025: d5=4"_s.arg(groupA),
        };
        // Sorted because sheet returns its lines sorted.
        expected.sort();
        QCOMPARE(sheet(worker), expected);

        // Once group B has no household rows left, UpdateOnly recomputes its existing cell to 0.
        m_db.exec(u"delete from accounts_dep.fatigue where id_p=:w and id_nom=:g"_s,
                  {{u"w"_s, worker}, {u"g"_s, groupB}});
        upkeep.householdHours(worker, 7777, 0, groupB, day, Mode::UpdateOnly);
        QVERIFY(sheet(worker).contains(u"smena 0 kind 7777 night 0 nom %1 3.2025: d5=0"_s.arg(groupB)));
    }

    // The upkeep joins the caller's transaction: a write rolled back takes
    // its hours with it.
    void joinsTheCallersTransaction()
    {
        HoursUpkeep upkeep(m_db.data());
        const int worker = m_db.addWorker(u"Зайцев З.З."_s);
        const QDate day(2025, 3, 5);
        {
            // Transaction on the same connection the upkeep uses. It is destroyed at the brace
            // without commit.
            Transaction outer(m_db.data().connectionName());
            m_db.addJournalRow(worker, m_operation, day, 3, 8);
            upkeep.shiftHours(worker, 3, day, Mode::Upsert);
            // no commit
        }
        // Both the journal row and the timesheet row are gone, so the upkeep's write was part of
        // the uncommitted transaction.
        QCOMPARE(m_db.count(u"accounts_dep.smena where w_id=:w"_s, {{u"w"_s, worker}}), 0);
        QCOMPARE(sheet(worker), QStringList());
    }

    // A day's sum is kept exact as long as the integer cell holds it; a sum
    // it cannot hold is refused, and the caller's write goes with it: the
    // cell keeps what it had, no row appears, no transaction stays open.
    void daySumsThatDoNotFitTheCell_data()
    {
        QTest::addColumn<bool>("household");
        QTest::addColumn<QList<int>>("records");
        QTest::addColumn<bool>("rowBefore"); // the month's row holds 5 in the day's cell
        QTest::addColumn<bool>("fits");
        // most is 2,147,483,647, the largest value a 32-bit integer cell can hold.
        constexpr int most = std::numeric_limits<int>::max();
        // 3 × 999,999,999 = 2,999,999,997, which exceeds most. Two of them, 1,999,999,998, still
        // fit.
        QTest::newRow("household: three records of 999,999,999")
            << true << QList<int>{999999999, 999999999, 999999999} << true << false;
        QTest::newRow("household: two records of 999,999,999")
            << true << QList<int>{999999999, 999999999} << true << true;
        QTest::newRow("household: over the cell, no row yet")
            << true << QList<int>{most, 1} << false << false;
        // (most − 24) + 24 is exactly most, so it fits. With most − 23, the sum is most + 1 and is
        // refused.
        QTest::newRow("shift: the cell's largest number")
            << false << QList<int>{most - 24, 24} << true << true;
        QTest::newRow("shift: one hour more") << false << QList<int>{most - 23, 24} << true << false;
        // most + most + 2 = 2^32, which wraps to 0 in 32 bits. Its refusal shows the sum is
        // checked before it is narrowed.
        QTest::newRow("shift: a sum that wraps to 0 in 32 bits")
            << false << QList<int>{most, most, 2} << true << false;
        // With no month row before, a refused sum must not leave a new row behind.
        QTest::newRow("shift: over the cell, no row yet") << false << QList<int>{most, 1} << false << false;
    }
    void daySumsThatDoNotFitTheCell()
    {
        QFETCH(bool, household);
        QFETCH(QList<int>, records);
        QFETCH(bool, rowBefore);
        QFETCH(bool, fits);
        HoursUpkeep upkeep(m_db.data());
        const int worker = m_db.addWorker(u"Переполнов П.П."_s);
        const qint64 group = household ? m_db.addGroup(u"Склад"_s) : 0;
        const QDate day(2025, 3, 5);
        // A month row holding 5 on day 5, so a refusal can be seen to keep the old value.
        if (rowBefore) {
            m_db.exec(u"insert into accounts_dep.h_tabel(w_id, smena, i_type, id_nom, month, year, d5) "
                      "values (:w, :s, :t, :g, 3, 2025, 5)"_s,
                      {{u"w"_s, worker},
                       {u"s"_s, household ? 0 : 1},
                       {u"t"_s, household ? 7777 : 0},
                       {u"g"_s, group}});
        }
        const QStringList before = sheet(worker);

        Check kept = Check::passed();
        {
            Transaction write(m_db.data().connectionName());
            for (const int hours : records) {
                if (household)
                    addHousehold(worker, 7777, group, day, hours, 0);
                else
                    m_db.addJournalRow(worker, m_operation, day, 1, hours);
            }
            // The upkeep runs inside the write transaction, after the detail rows are inserted.
            kept = household ? upkeep.householdHours(worker, 7777, 0, group, day, Mode::Upsert)
                             : upkeep.shiftHours(worker, 1, day, Mode::Upsert);
            // Commit only on success. Otherwise the Transaction leaves the block uncommitted, and
            // the detail rows are checked to be gone.
            if (kept.isPassed())
                write.commit();
        }
        QVERIFY(!inTransaction());
        const QString detailRows =
            household ? u"accounts_dep.fatigue where id_p=:w"_s : u"accounts_dep.smena where w_id=:w"_s;
        if (fits) {
            QVERIFY2(kept.isPassed(), qPrintable(kept.message()));
            // Summed as qint64 so the expected value does not overflow itself.
            qint64 sum = 0;
            for (const int hours : records)
                sum += hours;
            QCOMPARE(m_db.scalar(u"select d5 from accounts_dep.h_tabel where w_id=:w"_s, {{u"w"_s, worker}})
                         .toLongLong(),
                     sum);
            QCOMPARE(m_db.count(detailRows, {{u"w"_s, worker}}), records.size());
        } else {
            QCOMPARE(kept.message(), HoursUpkeep::cellOverflowMessage());
            QCOMPARE(sheet(worker), before);
            QCOMPARE(m_db.count(detailRows, {{u"w"_s, worker}}), 0);
        }
    }

    // The many-day recomputation is one statement: a day the cell cannot
    // hold makes the server refuse it, and no cell of any day changes.
    void manyDaysRefuseASumTheCellCannotHold()
    {
        HoursUpkeep upkeep(m_db.data());
        const int worker = m_db.addWorker(u"Многоднев М.М."_s);
        const QDate day(2025, 3, 5);
        m_db.addJournalRow(worker, m_operation, day, 1, 8);
        m_db.addJournalRow(worker, m_operation, day.addDays(1), 1, 6);
        // After these two upserts the cells are d5=8 and d6=6.
        QVERIFY(upkeep.shiftHours(worker, 1, day, Mode::Upsert).isPassed());
        QVERIFY(upkeep.shiftHours(worker, 1, day.addDays(1), Mode::Upsert).isPassed());
        // The journal changes without any upkeep: day 5 now totals 5, and day 6 gets max added to
        // its 6, which the cell cannot hold.
        m_db.exec(u"update accounts_dep.smena set time=5 where w_id=:w and data=:d"_s,
                  {{u"w"_s, worker}, {u"d"_s, day}});
        m_db.addJournalRow(worker, m_operation, day.addDays(1), 1, std::numeric_limits<int>::max());
        // The whole list is refused with a DbError, not just the day that overflows.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 upkeep.shiftDaysUpdateOnly({{worker, 1, day}, {worker, 1, day.addDays(1)}}));
        QVERIFY(!inTransaction());
        // Day 5 still shows 8, not 5, so the day that would have fit was not written either.
        QCOMPARE(sheet(worker), QStringList{u"smena 1 kind 0 night 0 nom 0 3.2025: d5=8 d6=6"_s});
    }

    // Several clients keeping the same new row at once: one row, with the
    // day's whole sum.
    void concurrentClientsMakeOneRow()
    {
        // Clients add 1 to 6 hours, so the single row must hold 21.
        constexpr int clients = 6;
        const int worker = m_db.addWorker(u"Быстров Б.Б."_s);
        const QDate day(2025, 4, 10);
        for (int i = 0; i < clients; ++i)
            m_db.addJournalRow(worker, m_operation, day, 2, 1 + i);

        const QString database = m_db.name();
        std::latch connected(clients);
        std::mutex serial;
        QStringList errors;
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i) {
            // Each thread captures the latch, mutex and error list by reference, and its own index
            // by value.
            threads.emplace_back([&, i] {
                const QString name = u"client%1"_s.arg(i);
                try {
                    // Each thread opens its own connection, named client0 to client5.
                    DataModule client(nullptr, name);
                    client.connectTo(connectionString(database, test::TestDatabase::host()));
                    {
                        // Transaction's bookkeeping of nesting is made for the
                        // client's one thread: each connection's entry is
                        // made here one at a time, before the race.
                        std::lock_guard lock(serial);
                        Transaction warmUp(name);
                        warmUp.commit();
                    }
                    // No client upserts until all of them are connected, so the six upserts race.
                    connected.arrive_and_wait();
                    HoursUpkeep(client).shiftHours(worker, 2, day, Mode::Upsert);
                } catch (const DbError &e) {
                    std::lock_guard lock(serial);
                    // Errors are collected under the mutex and checked only after every thread has
                    // joined.
                    errors << e.message();
                }
            });
        }
        for (auto &t : threads)
            t.join();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(sheet(worker), QStringList{u"smena 2 kind 0 night 0 nom 0 4.2025: d10=21"_s});
    }

private:
    void addHousehold(int worker, int kind, qint64 group, const QDate &day, int hours, int night)
    {
        // Month and year are stored next to the date. The shift, price and holiday flag are fixed
        // values.
        m_db.exec(
            u"insert into accounts_dep.fatigue(id_p, id_o, id_nom, d_date, i_mnth, i_year, i_smena, cnt, "
            "price, i_holiday, i_night) values (:p, :o, :g, :d::date, :m, :y, 1, :c, 10, 0, :n)"_s,
            {{u"p"_s, worker},
             {u"o"_s, kind},
             {u"g"_s, group},
             {u"d"_s, day},
             {u"m"_s, day.month()},
             {u"y"_s, day.year()},
             {u"c"_s, hours},
             {u"n"_s, night}});
    }

    // A transaction left open on the client's connection would hold a
    // transaction id once anything was written.
    bool inTransaction() const
    {
        // In PostgreSQL, pg_current_xact_id_if_assigned returns null until the current transaction
        // has been given an id.
        return !m_db.scalar(u"select pg_current_xact_id_if_assigned() is null"_s).toBool();
    }

    // The worker's timesheet rows, one line each with the key and the day
    // cells that are not null, sorted.
    QStringList sheet(int worker) const
    {
        QSqlQuery query(QSqlDatabase::database(m_db.data().connectionName()));
        query.prepare(u"select * from accounts_dep.h_tabel where w_id=:w"_s);
        query.bindValue(u":w"_s, worker);
        // A failed query stops the run instead of comparing an empty sheet.
        if (!query.exec())
            qFatal("%s", qPrintable(query.lastError().text()));
        QStringList rows;
        while (query.next()) {
            QString line = u"smena %1 kind %2 night %3 nom %4 %5.%6:"_s.arg(
                query.value(u"smena"_s).toString(), query.value(u"i_type"_s).toString(),
                query.value(u"i_night"_s).toString(), query.value(u"id_nom"_s).toString(),
                query.value(u"month"_s).toString(), query.value(u"year"_s).toString());
            // Every day column from 1 to 31 is read by the name dayColumn gives it, and only
            // non-null cells are listed.
            for (int day = 1; day <= 31; ++day) {
                const QVariant cell = query.value(HoursUpkeep::dayColumn(day));
                if (!cell.isNull())
                    line += u" d%1=%2"_s.arg(day).arg(cell.toString());
            }
            rows << line;
        }
        // Sorted so comparisons do not depend on the order the server returns rows in.
        rows.sort();
        return rows;
    }

    test::TestDatabase m_db;
    int m_operation = 0;
};

QTEST_MAIN(HoursUpkeepTest)
#include "tst_hoursupkeep.moc"
