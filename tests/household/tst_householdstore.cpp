// The household records' statements against the test database: prices,
// the timesheet rows kept in step on insert, change and delete (all or
// nothing), and the month's average-piecework rate.

#include "core/datamodule.h"
#include "db/dberror.h"
#include "db/transaction.h"
#include "household/householdstore.h"
#include "journal/hoursupkeep.h"
#include "testdatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {

// Parses a decimal literal and dereferences the result without checking it, so every caller passes
// only literals that parse.
Decimal dec(const QString &text)
{
    return *Decimal::parse(text);
}

// Its month and year become the records' i_mnth 3 and i_year 2025, and its day fills the sheet's
// d5 cell that the expected rows below name.
const QDate kDay(2025, 3, 5); // a Wednesday

} // namespace

// All tests share one test database, created once in initTestCase. Each test makes its own
// workers, and the sheet and count checks filter by worker, so rows that earlier tests leave
// behind do not leak into later checks.
class HouseholdStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order matters: the database must exist and be connected before groups are added, and the
    // store is built on the connected data module. QVERIFY2 stops the whole run with the
    // database's error text if either step fails.
    void initTestCase()
    {
        QVERIFY2(m_db.create(), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
        m_groupA = m_db.addGroup(u"Тара"_s);
        m_groupB = m_db.addGroup(u"Уборка"_s);
        m_store = std::make_unique<HouseholdStore>(m_db.data());
    }

    // The expected prices follow from the rows. A day off doubles the norm and night multiplies it
    // by 1.2. So 150 becomes 300 or 180, and with both 150×2×1.2=360. 125.5×1.2=150.6, and
    // 0.1235×2×1.2=0.29640, kept to four places as 0.2964.
    void finalPrice_data()
    {
        QTest::addColumn<QString>("norm");
        QTest::addColumn<bool>("dayOff");
        QTest::addColumn<bool>("night");
        QTest::addColumn<QString>("expected");
        QTest::newRow("working day") << u"150"_s << false << false << u"150"_s;
        QTest::newRow("day off") << u"150"_s << true << false << u"300"_s;
        QTest::newRow("night") << u"150"_s << false << true << u"180"_s;
        QTest::newRow("day off with night") << u"150"_s << true << true << u"360"_s;
        QTest::newRow("fraction") << u"125.5"_s << false << true << u"150.6"_s;
        QTest::newRow("four places kept") << u"0.1235"_s << true << true << u"0.2964"_s;
    }
    // finalPrice is static and is checked without the database. Decimal's text form drops trailing
    // zeros, as the expected "150" and "150.6" show.
    void finalPrice()
    {
        QFETCH(QString, norm);
        QFETCH(bool, dayOff);
        QFETCH(bool, night);
        QFETCH(QString, expected);
        QCOMPARE(HouseholdStore::finalPrice(dec(norm), dayOff, night).toString(), expected);
    }

    // Records of one key on one day add up in one cell; another group or
    // night flag makes another row; the stored price is the one given.
    void insertKeepsTheDayCells()
    {
        const int worker = m_db.addWorker(u"Волков В.В."_s);
        // A first record of 8 hours on kDay creates one sheet row, with the night flag 0 and only
        // d5 set.
        m_store->insert(record(worker, 7777, m_groupA, 8, u"150"_s));
        QCOMPARE(sheet(worker), QStringList{row(7777, 0, m_groupA, u"d5=8"_s)});
        // Same worker, kind, group and night flag as the first record, so its 3 hours go into the
        // same cell, 8+3=11. The group-B record below makes a separate row.
        m_store->insert(record(worker, 7777, m_groupA, 3, u"150"_s));
        m_store->insert(record(worker, 7777, m_groupB, 2, u"150"_s));
        HouseholdRecord night = record(worker, 7777, m_groupA, 4, u"180"_s);
        night.night = true;
        // The night record carries the price 180 as given. The check below reads that same value
        // back rather than one computed from the night flag.
        m_store->insert(night);
        QCOMPARE(sheet(worker), sorted({row(7777, 0, m_groupA, u"d5=11"_s), row(7777, 0, m_groupB, u"d5=2"_s),
                                        row(7777, 1, m_groupA, u"d5=4"_s)}));
        // price::text gives four decimal places, so the stored price reads 180.0000.
        QCOMPARE(m_db.scalar(u"select price::text from accounts_dep.fatigue where id_p=:w and i_night=1"_s,
                             {{u"w"_s, worker}})
                     .toString(),
                 u"180.0000"_s);
        // Month and year are packed into one number: 3×10000+2025=32025, which confirms they come
        // from kDay.
        QCOMPARE(m_db.scalar(u"select i_mnth*10000+i_year from accounts_dep.fatigue where id_p=:w limit 1"_s,
                             {{u"w"_s, worker}})
                     .toInt(),
                 32025);
    }

    // Deleting: the only record of a key leaves 0, one of two leaves the
    // other's hours; other days and other groups stay as they were.
    void deleteRecomputesTheKey()
    {
        const int worker = m_db.addWorker(u"Орлов О.О."_s);
        // Two records on day 5 (5 and 2 hours), one on day 6 and one in group B are made, so each
        // removal below can be checked against what stays.
        const int five = m_store->insert(record(worker, 7782, m_groupA, 5, u"10"_s)).value();
        const int two = m_store->insert(record(worker, 7782, m_groupA, 2, u"10"_s)).value();
        HouseholdRecord nextDay = record(worker, 7782, m_groupA, 6, u"10"_s);
        nextDay.date = kDay.addDays(1);
        m_store->insert(nextDay);
        const int other = m_store->insert(record(worker, 7782, m_groupB, 4, u"10"_s)).value();

        // Removing the 5-hour record recomputes d5 from the key's remaining records: 2. The day-6
        // cell and the group-B row are not touched.
        m_store->remove(five);
        QCOMPARE(sheet(worker),
                 sorted({row(7782, 0, m_groupA, u"d5=2 d6=6"_s), row(7782, 0, m_groupB, u"d5=4"_s)}));
        // With no records left for the key on day 5, the cell becomes 0 rather than null, and the
        // row itself remains.
        m_store->remove(two);
        QCOMPARE(sheet(worker),
                 sorted({row(7782, 0, m_groupA, u"d5=0 d6=6"_s), row(7782, 0, m_groupB, u"d5=4"_s)}));
        // The group-B row also stays, with d5=0, after its only record is removed.
        m_store->remove(other);
        QCOMPARE(sheet(worker),
                 sorted({row(7782, 0, m_groupA, u"d5=0 d6=6"_s), row(7782, 0, m_groupB, u"d5=0"_s)}));
    }

    // A change of worker, kind or group takes the hours away from the key
    // the record left, as well as adding them to the new one.
    void changeRecomputesBothKeys_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("group") << u"group"_s;
        QTest::newRow("kind") << u"kind"_s;
        QTest::newRow("worker") << u"worker"_s;
    }
    void changeRecomputesBothKeys()
    {
        QFETCH(QString, what);
        // A second worker exists so that the "worker" case has a key to move the hours to.
        const int worker = m_db.addWorker(u"Сидоров С.С."_s);
        const int other = m_db.addWorker(u"Петров П.П."_s);
        m_store->insert(record(worker, 7777, m_groupA, 3, u"10"_s));
        // The old key starts with 3+5=8 hours on day 5. The change below must leave only the 3
        // hours there.
        const int id = m_store->insert(record(worker, 7777, m_groupA, 5, u"10"_s)).value();

        // The changed record has 6 hours, so the new key's cell reads 6, not 5.
        HouseholdRecord changed = record(worker, 7777, m_groupA, 6, u"10"_s);
        if (what == u"group"_s)
            changed.group = m_groupB;
        else if (what == u"kind"_s)
            changed.kind = 7783;
        else
            changed.worker = other;
        changed.date = kDay.addDays(10); // ignored: a change keeps the record's day
        m_store->change(id, changed);

        // The old key always keeps the untouched 3-hour record. For "worker" the moved hours
        // appear on the other worker's sheet. Otherwise they appear as a second row on this
        // worker's sheet, under the new kind or group and still in d5, because the day does not
        // change.
        QStringList expected{row(7777, 0, m_groupA, u"d5=3"_s)};
        if (what == u"worker"_s)
            QCOMPARE(sheet(other), QStringList{row(7777, 0, m_groupA, u"d5=6"_s)});
        else
            expected << row(changed.kind, 0, changed.group, u"d5=6"_s);
        QCOMPARE(sheet(worker), sorted(expected));
    }

    // A failing upkeep takes the record's write with it, on every path.
    void writeAndUpkeepStandOrFallTogether()
    {
        const int worker = m_db.addWorker(u"Зайцев З.З."_s);
        // This record is made before the trigger exists, so it succeeds and gives change and
        // remove a target.
        const int id = m_store->insert(record(worker, 7777, m_groupA, 4, u"10"_s)).value();
        // The plpgsql function raises an exception. The doubled quotes escape the quotes inside
        // the single-quoted function body.
        m_db.exec(u"create function public.refuse_hours() returns trigger language plpgsql as "
                  "'begin raise exception ''timesheet closed''; end'"_s);
        // The trigger fires before every insert or update of a timesheet row, so any timesheet
        // upkeep fails from here on.
        m_db.exec(u"create trigger refuse before update or insert on accounts_dep.h_tabel "
                  "for each row execute function public.refuse_hours()"_s);
        // Insert, change and remove each reach the timesheet and throw DbError. None of them
        // returns a refusal.
        QVERIFY_THROWS_EXCEPTION(DbError, m_store->insert(record(worker, 7777, m_groupA, 2, u"10"_s)));
        QVERIFY_THROWS_EXCEPTION(DbError, m_store->change(id, record(worker, 7777, m_groupB, 9, u"10"_s)));
        QVERIFY_THROWS_EXCEPTION(DbError, m_store->remove(id));
        // The trigger is dropped before the checks and before later tests, which write timesheet
        // rows.
        m_db.exec(u"drop trigger refuse on accounts_dep.h_tabel"_s);

        // Still exactly one record: the failed insert left none behind.
        QCOMPARE(m_db.count(u"accounts_dep.fatigue where id_p=:w"_s, {{u"w"_s, worker}}), 1);
        // Hours and group are packed into one number: 4×1000000+groupA. This shows the failed
        // change to 9 hours in group B did not persist, and that the failed remove kept the
        // record.
        QCOMPARE(m_db.scalar(u"select cnt*1000000+id_nom from accounts_dep.fatigue where id=:id"_s,
                             {{u"id"_s, id}})
                     .toLongLong(),
                 4 * 1000000 + m_groupA);
        // The cell still holds the original 4 hours, so the failed calls did not write to the
        // timesheet either.
        QCOMPARE(sheet(worker), QStringList{row(7777, 0, m_groupA, u"d5=4"_s)});
    }

    // A record holds at most the 24 hours of a day, and the day cell the
    // exact sum of the key's records; a write that would break either is
    // refused and leaves records and cell as they were, with no transaction
    // left open.  `others` are records of the same key and day written
    // before by other software; the edited record had 8 hours.
    void hoursOfADay_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("hours"); // the record's hours after the action
        QTest::addColumn<QList<int>>("others");
        QTest::addColumn<QString>("refusal");
        // The expected text of the day-limit refusal. The store must produce this exact text.
        const QString day = u"В сутках 24 часа: часов не может быть больше 24."_s;
        const QString cell = HoursUpkeep::cellOverflowMessage();
        const QList<int> none;
        // Two others sum to 1999999998, which the cell accepts even with 24 more (2000000022).
        // Three others sum to 2999999997, which the cell refuses. Deleting the edited record
        // beside three is still refused, because the remaining sum alone is 2999999997.
        const QList<int> two{999999999, 999999999};
        const QList<int> three{999999999, 999999999, 999999999};

        // Exactly 24 hours is the largest value a single record may hold.
        QTest::newRow("insert 24") << u"insert"_s << 24 << none << QString();
        QTest::newRow("insert 25") << u"insert"_s << 25 << none << day;
        QTest::newRow("insert 999999999") << u"insert"_s << 999999999 << none << day;
        QTest::newRow("change to 24") << u"change"_s << 24 << none << QString();
        QTest::newRow("change to 25") << u"change"_s << 25 << none << day;
        QTest::newRow("insert beside two of 999999999") << u"insert"_s << 24 << two << QString();
        QTest::newRow("insert beside three of 999999999") << u"insert"_s << 1 << three << cell;
        QTest::newRow("change beside three of 999999999") << u"change"_s << 1 << three << cell;
        QTest::newRow("delete beside three of 999999999") << u"remove"_s << 0 << three << cell;
        QTest::newRow("delete beside two of 999999999") << u"remove"_s << 0 << two << QString();
    }
    void hoursOfADay()
    {
        QFETCH(QString, action);
        QFETCH(int, hours);
        QFETCH(QList<int>, others);
        QFETCH(QString, refusal);
        const int worker = m_db.addWorker(u"Часов Ч.Ч."_s);
        int id = 0;
        // For change and remove, a first 8-hour record is made through the store. For insert, id
        // stays 0 and is never used.
        if (action != u"insert"_s) {
            const Checked<int> first = m_store->insert(record(worker, 7777, m_groupA, 8, u"10"_s));
            QVERIFY(first.isPassed());
            id = first.value();
        }
        // The others are written straight into the record table, bypassing the store, so the
        // timesheet cell does not include them yet. The success check at the end only holds if the
        // store recomputes the cell from all of the key's records.
        for (const int h : others) {
            m_db.exec(
                u"insert into accounts_dep.fatigue(id_p, id_o, id_nom, d_date, i_mnth, i_year, i_smena, "
                "cnt, price, i_holiday, i_night) values (:p, 7777, :g, :d, 3, 2025, 1, :c, 10, 0, 0)"_s,
                {{u"p"_s, worker}, {u"g"_s, m_groupA}, {u"d"_s, kDay}, {u"c"_s, h}});
        }
        // string_agg lists each record's id and hours in id order. coalesce turns "no records"
        // into an empty string, so the before and after snapshots can be compared as text.
        const QString records = u"select coalesce(string_agg(id || ':' || cnt, ' ' order by id), '') "
                                "from accounts_dep.fatigue where id_p=:w"_s;
        const QString recordsBefore = m_db.scalar(records, {{u"w"_s, worker}}).toString();
        const QStringList sheetBefore = sheet(worker);

        // Each branch replaces this value with the action's outcome. The passed start is never
        // compared as is.
        Check check = Check::passed();
        if (action == u"insert"_s) {
            const Checked<int> inserted = m_store->insert(record(worker, 7777, m_groupA, hours, u"10"_s));
            check = inserted;
            // An insert returns id 0 exactly when it is refused, and a nonzero id when it passes.
            QCOMPARE(inserted.value() == 0, check.isRefused());
        } else if (action == u"change"_s) {
            check = m_store->change(id, record(worker, 7777, m_groupA, hours, u"10"_s));
        } else {
            check = m_store->remove(id);
        }
        // A passing action has an empty message, matching the empty refusal in the passing rows.
        QCOMPARE(check.message(), refusal);
        // pg_current_xact_id_if_assigned() is null when the current transaction has no ID
        // assigned, so no write is left pending on this connection.
        QVERIFY(m_db.scalar(u"select pg_current_xact_id_if_assigned() is null"_s).toBool());
        if (check.isRefused()) {
            // On refusal, both the records and the sheet match the snapshots taken before the
            // action.
            QCOMPARE(m_db.scalar(records, {{u"w"_s, worker}}).toString(), recordsBefore);
            QCOMPARE(sheet(worker), sheetBefore);
        } else {
            // The expected total is summed as qint64. For remove, hours is 0, so only the others
            // count. For example, 24+999999999×2=2000000022.
            qint64 sum = hours;
            for (const int h : others)
                sum += h;
            QCOMPARE(m_db.scalar(u"select d5 from accounts_dep.h_tabel where w_id=:w"_s, {{u"w"_s, worker}})
                         .toLongLong(),
                     sum);
        }
        // The connection is as good as before: the next save goes through.
        HouseholdRecord next = record(worker, 7782, m_groupB, 2, u"10"_s);
        // A different key (kind 7782, group B) gives a fresh row, which the contains check below
        // can find.
        QVERIFY(m_store->insert(next).isPassed());
        QVERIFY(sheet(worker).contains(row(7782, 0, m_groupB, u"d5=2"_s)));
    }

    // Earnings of 1000 for 100 hours: the record's own night and day-off
    // factors apply; other kinds keep their prices; no hours give 0.
    void averagePieceworkRate()
    {
        // The idle worker has a journal row with no hours, so their rate divides by zero hours and
        // must come out as 0.
        const int worker = m_db.addWorker(u"Кузнецов К.К."_s);
        const int idle = m_db.addWorker(u"Лебедев Л.Л."_s);
        // The product belongs to group A. The operation ties a new kind to that product, and the
        // journal rows take their item from it.
        const int product = m_db.addProduct(u"КР-1"_s, m_groupA);
        const int operation = m_db.addOperation(m_db.addKind(u"Сборка"_s), product);
        // 2 × (30 − 5) × 10 = 500 for 40 + 10 hours, in June 2025.
        journalRow(worker, operation, QDate(2025, 6, 2), u"10"_s, 30, 5, 40);
        // Earnings are (quantity − defects) × price. The two rows give 25×10 twice, for 500 over
        // 50 hours. With the 500 for 50 hours below, that makes 1000 for 100 hours, so the rate is
        // 10.
        journalRow(worker, operation, QDate(2025, 6, 30), u"10"_s, 30, 5, 10);
        journalRow(worker, operation, QDate(2025, 6, 15), u"0.5"_s, 1000, 0, 50); // 500 for 50
        // The July and May rows have a price of 100. They would move the rate well away from 10 if
        // they were counted.
        journalRow(worker, operation, QDate(2025, 7, 1), u"100"_s, 10, 0, 1);     // next month
        journalRow(worker, operation, QDate(2025, 5, 31), u"100"_s, 10, 0, 1);    // last month
        // An idle worker's journal row without hours.
        journalRow(idle, operation, QDate(2025, 6, 3), u"100"_s, 10, 0, 0);

        const QDate june(2025, 6, 10);
        // All four factor combinations use kind 7778 in June. Their starting price of 1 must be
        // overwritten: 10, 10×1.2=12, 10×2=20, 10×2×1.2=24.
        const int plain = fatigue(worker, 7778, june, u"1"_s, 0, 0);
        const int night = fatigue(worker, 7778, june, u"1"_s, 0, 1);
        const int dayOff = fatigue(worker, 7778, june, u"1"_s, 1, 0);
        const int both = fatigue(worker, 7778, june, u"1"_s, 1, 1);
        // Kind 7777 in June is outside the computation, so its price 150 stays.
        const int household = fatigue(worker, 7777, june, u"150"_s, 0, 0);
        const int idleRecord = fatigue(idle, 7778, june, u"77"_s, 0, 0);
        // This worker has no journal rows at all, so their record gets 0.
        const int nobody = fatigue(m_db.addWorker(u"Новиков Н.Н."_s), 7778, june, u"55"_s, 0, 0);
        // A record in July is outside the month asked for, so its price 3 stays.
        const int july = fatigue(worker, 7778, QDate(2025, 7, 1), u"3"_s, 0, 0);

        // The return value is the number of records priced: the four factor records, the idle
        // worker's and the worker without rows, 6 in all.
        QCOMPARE(m_store->computeAveragePiecework(6, 2025), 6);
        QCOMPARE(price(plain), u"10.0000"_s);
        QCOMPARE(price(night), u"12.0000"_s);
        QCOMPARE(price(dayOff), u"20.0000"_s);
        QCOMPARE(price(both), u"24.0000"_s);
        QCOMPARE(price(household), u"150.0000"_s);
        QCOMPARE(price(idleRecord), u"0.0000"_s);
        QCOMPARE(price(nobody), u"0.0000"_s);
        QCOMPARE(price(july), u"3.0000"_s);
    }

    // February of a leap year: the 29th counts, March 1st and January 31st
    // do not; the quotient is rounded to two places.
    void leapFebruaryBounds()
    {
        const int worker = m_db.addWorker(u"Фёдоров Ф.Ф."_s);
        const int operation =
            m_db.addOperation(m_db.addKind(u"Резка"_s), m_db.addProduct(u"КР-2"_s, m_groupA));
        // Each February row earns 10×10=100 for 3 hours.
        journalRow(worker, operation, QDate(2024, 2, 1), u"10"_s, 10, 0, 3);  // 100 for 3 h
        journalRow(worker, operation, QDate(2024, 2, 29), u"10"_s, 10, 0, 3); // 100 for 3 h
        // The rows on 1 March and 31 January have a price of 1000. If either bound let them in,
        // the result would move far from 33.33.
        journalRow(worker, operation, QDate(2024, 3, 1), u"1000"_s, 1, 0, 1);
        journalRow(worker, operation, QDate(2024, 1, 31), u"1000"_s, 1, 0, 1);
        const int record = fatigue(worker, 7778, QDate(2024, 2, 15), u"1"_s, 0, 0);
        m_store->computeAveragePiecework(2, 2024);
        // 200/6=33.333…, rounded to two places is 33.33, and the four-place column shows it as
        // 33.3300.
        QCOMPARE(price(record), u"33.3300"_s); // 200 / 6
    }

    // The month summed once per worker gives, to the last digit, what the
    // per-record statement over the journal joined with the products gives:
    // fractional prices, rejects, rows without hours, rows outside the
    // month, workers without rows, every combination of the factors.
    void sameAsPerRecordStatement()
    {
        const int product = m_db.addProduct(u"КР-9"_s, m_groupA);
        // The reference statement below joins the product table with no condition. A second
        // product makes every journal row appear twice there, which scales earnings and hours
        // alike.
        m_db.addProduct(u"КР-10"_s, m_groupA); // more products, more joined rows
        const int operation = m_db.addOperation(m_db.addKind(u"Шлифовка"_s), product);
        QList<int> workers;
        for (int i = 0; i < 12; ++i)
            workers << m_db.addWorker(u"Работник %1"_s.arg(i));
        // The generate_series ranges below span these two ids. The journal covers first to last−1,
        // so the last worker has no journal rows.
        const Params ids{{u"first"_s, workers.first()}, {u"last"_s, workers.last()}, {u"o"_s, operation}};
        // A fixed seed makes random() repeat, so the generated journal is the same on each run.
        m_db.exec(u"select setseed(0.42)"_s);
        // 11 workers × 15 rows each are generated. Dates run from 25 August to 9 October, so some
        // fall outside September. Hours run from 0 to 9, so some rows have none. Prices have four
        // places, and defects run from 0 to 3.
        m_db.exec(u"insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                  "time, ok) select w, o.i_id, o.id, round((random()*50)::numeric, 4), (random()*40)::int, "
                  "(random()*3)::int, date '2025-08-25' + (random()*45)::int, 1, 0, (random()*9)::int, 'no' "
                  "from generate_series(:first::int, :last::int - 1) w, generate_series(1, 15) k, "
                  "accounts_dep.oper o where o.id=:o"_s,
                  ids);
        // Every worker gets all four holiday/night combinations: 12×2×2=48 records of kind 7778 in
        // September, each starting at price 0.
        m_db.exec(
            u"insert into accounts_dep.fatigue(id_p, id_o, id_nom, d_date, i_mnth, i_year, i_smena, cnt, "
            "price, i_holiday, i_night) select w, 7778, 1, date '2025-09-10', 9, 2025, 1, 8, 0, h, n "
            "from generate_series(:first::int, :last::int) w, generate_series(0, 1) h, "
            "generate_series(0, 1) n"_s,
            ids);

        const auto prices = [&] {
            QStringList list;
            // The query runs on the store's own connection, so it also sees the reference update
            // while the transaction below is still open.
            QSqlQuery query(QSqlDatabase::database(m_db.data().connectionName()));
            query.exec(u"select id || ':' || price::text from accounts_dep.fatigue where i_mnth=9 and "
                       "i_year=2025 order by id"_s);
            while (query.next())
                list << query.value(0).toString();
            return list;
        };
        QStringList expected;
        {
            // The reference prices are read inside this transaction, before it ends, so the table
            // returns to its starting prices for the store's own run.
            Transaction reference(m_db.data().connectionName());
            m_db.exec(
                u"UPDATE accounts_dep.fatigue f SET price=coalesce((select case when "
                "coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else  "
                "coalesce(sum((s.kol_vo-s.brak)*((s.cena+"
                "s.cena*f.i_night*0.2)*(case when f.i_holiday = 0 then 1 else 2 end)))/sum(time),0)::numeric("
                "10,2) end as price  from accounts_dep.smena s, accounts_dep.izdel gas, accounts_dep.person "
                "p "
                "where  s.data<=date '2025-09-30' and s.data>=date '2025-09-01' and p.id=s.w_id and "
                "p.id=f.id_p group by p.id order by fio),0) where i_mnth = 9 and i_year = 2025 and id_o =7778"_s);
            expected = prices();
        } // rolled back
        QCOMPARE(expected.size(), 48);
        // The reference changed at least some prices, so the final equality is not met by the
        // untouched table.
        QVERIFY(prices() != expected);
        // The store prices all 48 September records of kind 7778 and reports that count.
        QCOMPARE(m_store->computeAveragePiecework(9, 2025), 48);
        QCOMPARE(prices(), expected);
    }

private:
    // Every record here falls on kDay. The price text is parsed with dec.
    HouseholdRecord record(int worker, int kind, qint64 group, int hours, const QString &price) const
    {
        HouseholdRecord r;
        r.worker = worker;
        r.kind = kind;
        r.group = group;
        r.date = kDay;
        r.hours = hours;
        r.price = dec(price);
        return r;
    }

    // The item id is taken from the operation's own row, so item and operation always match. The
    // insert selects from oper, so an unknown operation id inserts nothing.
    void journalRow(int worker, int operation, const QDate &date, const QString &price, int quantity,
                    int defects, int hours)
    {
        m_db.exec(
            u"insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, "
            "vvod, ok) select :w, o.i_id, o.id, :c::numeric, :q, :b, :d::date, 1, 0, :t, now(), 'no' "
            "from accounts_dep.oper o where o.id=:o"_s,
            {{u"w"_s, worker},
             {u"o"_s, operation},
             {u"c"_s, price},
             {u"q"_s, quantity},
             {u"b"_s, defects},
             {u"d"_s, date},
             {u"t"_s, hours}});
    }

    // Month and year are derived from the date. Hours are always 8, the shift 1 and the group A.
    // The new record's id is returned.
    int fatigue(int worker, int kind, const QDate &date, const QString &price, int holiday, int night)
    {
        return m_db
            .scalar(
                u"insert into accounts_dep.fatigue(id_p, id_o, id_nom, d_date, i_mnth, i_year, i_smena, cnt, "
                "price, i_holiday, i_night) values (:p, :o, :g, :d::date, :m, :y, 1, 8, :pr::numeric, :h, "
                ":n) "
                "returning id"_s,
                {{u"p"_s, worker},
                 {u"o"_s, kind},
                 {u"g"_s, m_groupA},
                 {u"d"_s, date},
                 {u"m"_s, date.month()},
                 {u"y"_s, date.year()},
                 {u"pr"_s, price},
                 {u"h"_s, holiday},
                 {u"n"_s, night}})
            .toInt();
    }

    // Returns the price as database text, with four decimal places, for example "10.0000".
    QString price(int record) const
    {
        return m_db
            .scalar(u"select price::text from accounts_dep.fatigue where id=:id"_s, {{u"id"_s, record}})
            .toString();
    }

    // Takes the list by value so callers can pass a brace list. The result compares equal to
    // sheet(), which sorts the same way.
    static QStringList sorted(QStringList rows)
    {
        rows.sort();
        return rows;
    }

    // The month is fixed at 3.2025 because every store record is written on kDay.
    QString row(int kind, int night, qint64 group, const QString &cells) const
    {
        return u"kind %1 night %2 nom %3 3.2025: %4"_s.arg(kind).arg(night).arg(group).arg(cells);
    }

    // The worker's household timesheet rows, one line each with the key and
    // the day cells that are not null, sorted.
    QStringList sheet(int worker) const
    {
        // The failure is reported through qFatal, because QVERIFY returns without a value and
        // cannot be used in a function that returns a list.
        QSqlQuery query(QSqlDatabase::database(m_db.data().connectionName()));
        query.prepare(u"select * from accounts_dep.h_tabel where w_id=:w"_s);
        query.bindValue(u":w"_s, worker);
        if (!query.exec())
            qFatal("%s", qPrintable(query.lastError().text()));
        QStringList rows;
        while (query.next()) {
            QStringList cells;
            for (int day = 1; day <= 31; ++day) {
                // HoursUpkeep::dayColumn supplies the column name for each day. Null cells are
                // skipped, but a cell set to 0 is listed as "dN=0".
                const QVariant cell = query.value(HoursUpkeep::dayColumn(day));
                if (!cell.isNull())
                    cells << u"d%1=%2"_s.arg(day).arg(cell.toInt());
            }
            rows << u"kind %1 night %2 nom %3 %4.%5: %6"_s.arg(
                query.value(u"i_type"_s).toString(), query.value(u"i_night"_s).toString(),
                query.value(u"id_nom"_s).toString(), query.value(u"month"_s).toString(),
                query.value(u"year"_s).toString(), cells.join(u' '));
        }
        rows.sort();
        return rows;
    }

    // Declared before the store, so the store is destroyed first. The group ids are set once in
    // initTestCase.
    test::TestDatabase m_db;
    std::unique_ptr<HouseholdStore> m_store;
    qint64 m_groupA = 0;
    qint64 m_groupB = 0;
};

// The test uses no widgets, so a non-GUI application object is enough.
QTEST_GUILESS_MAIN(HouseholdStoreTest)
#include "tst_householdstore.moc"
