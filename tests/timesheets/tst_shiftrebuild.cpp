// The month rebuild of the shift rows of the hours timesheet: the same rows
// and day cells as recomputing the month one worker, shift and day at a
// time, safe against the hours upkeep of other workstations, and all or
// nothing.

#include "core/datamodule.h"
#include "core/monthlock.h"
#include "db/command.h"
#include "db/dberror.h"
#include "db/transaction.h"
#include "journal/hoursupkeep.h"
#include "otherworkstation.h"
#include "stepwiserebuild.h"
#include "testdatabase.h"
#include "timesheets/shiftsheetstore.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {
// What another workstation changes while a rebuild runs.
enum class Change { NewKey, MoreHours, LastRowDeleted, MovedFromKeyWithoutRow };
// When it commits: while the rebuild waits for the month, after the rebuild
// summed the month and before it asks for it, or after the rebuild read the
// month's rows and before it summed the journal.
enum class Commit { WhileWaiting, BeforeTheMonthIsHeld, WhileTheMonthIsSummed };
} // namespace

class ShiftRebuildTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_db.create(), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
        m_operation = m_db.addOperation(m_db.addKind(u"Сборка"_s),
                                        m_db.addProduct(u"КР-1"_s, m_db.addGroup(u"Корпуса"_s)));
        m_aux = m_db.addOperation(m_db.addKind(u"Подсобные"_s),
                                  m_db.addProduct(u"КР-2"_s, m_db.addGroup(u"Тара"_s)));
    }

    void init() { m_db.clearMonthRecords(); }

    // Months of every length, with the journal of the months around them.
    void sameAsRowByRow_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::newRow("February of a leap year") << 2 << 2024;
        QTest::newRow("February of a common year") << 2 << 2023;
        QTest::newRow("April, 30 days") << 4 << 2025;
        QTest::newRow("December, the next month in the next year") << 12 << 2024;
    }
    void sameAsRowByRow()
    {
        QFETCH(int, month);
        QFETCH(int, year);
        const MonthPeriod p = MonthPeriod::of(month - 1, year);
        const Fixture f = makeFixture(p);

        seedEarlierRows(f, p);
        stepwise::rebuildShiftMonth(connection(), p);
        const QStringList expected = sheet();

        seedEarlierRows(f, p);
        const int written = ShiftSheetStore(m_db.data()).rebuild(p);
        const QStringList rebuilt = sheet();
        QCOMPARE(rebuilt, expected);

        // What the comparison stands on, spelt out.
        const QString m = u" %1.%2:"_s.arg(month).arg(year);
        QCOMPARE(written, 5);
        QVERIFY(rebuilt.contains(key(f.ivanov, 1, m) + u" d1=8 d2=7"_s));
        QVERIFY(rebuilt.contains(key(f.ivanov, 4, m) + u" d2=2"_s));
        // Only empty hours on day 3: the row is there, the day is not.
        QVERIFY(rebuilt.contains(key(f.petrov, 2, m) + u" d%1=6"_s.arg(p.days())));
        QVERIFY(rebuilt.contains(key(f.petrov, 3, m)));
        // Shift 4 alone still makes a row.
        QVERIFY(rebuilt.contains(key(f.orlov, 4, m) + u" d5=3"_s));
        // No journal rows in the month: the shift row goes, the household row stays.
        QVERIFY(!rebuilt.join(u'\n').contains(key(f.sidorov, 1, m)));
        QVERIFY(rebuilt.contains(u"w%1 smena 0 kind 7777 night 0 nom 5%2 d4=6"_s.arg(f.sidorov).arg(m)));
        // Other months are left alone.
        QVERIFY(rebuilt.contains(key(f.sidorov, 1, u" %1.%2:"_s.arg(p.next.month()).arg(p.next.year())) +
                                 u" d1=9"_s));
    }

    void rebuildingTwiceGivesTheSameRows()
    {
        const MonthPeriod p = MonthPeriod::of(2, 2025);
        const Fixture f = makeFixture(p);
        seedEarlierRows(f, p);
        ShiftSheetStore store(m_db.data());
        store.rebuild(p);
        const QStringList once = sheet();
        store.rebuild(p);
        QCOMPARE(sheet(), once);
    }

    // A failing statement takes the whole rebuild back: the month keeps the
    // rows it had.
    void failureLeavesThePreviousRows()
    {
        const MonthPeriod p = MonthPeriod::of(2, 2025);
        const Fixture f = makeFixture(p);
        seedEarlierRows(f, p);
        const QStringList before = sheet();
        m_db.exec(u"create function pg_temp.refuse() returns trigger language plpgsql as "
                  "'begin raise exception ''табель занят''; end'"_s);
        m_db.exec(u"create trigger refuse before insert on accounts_dep.h_tabel "
                  "for each row execute function pg_temp.refuse()"_s);
        QString message;
        try {
            ShiftSheetStore(m_db.data()).rebuild(p);
        } catch (const DbError &e) {
            message = e.message();
        }
        m_db.exec(u"drop trigger refuse on accounts_dep.h_tabel"_s);
        QVERIFY2(message.contains(u"табель занят"_s), qPrintable(message));
        QCOMPARE(sheet(), before);
        QCOMPARE(m_db.scalar(u"select 1"_s).toInt(), 1); // the connection is still usable
    }

    // What another workstation does in one transaction with its hours
    // upkeep while a rebuild runs: the rebuild sums the month without
    // holding it, waits for the workstation and then sums again the keys it
    // wrote, so the month ends as the day-by-day recomputation of the
    // journal leaves it.
    void upkeepOfAnotherWorkstationDuringARebuild_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<Commit>("commit");
        const std::pair<Commit, const char *> commits[] = {
            {Commit::WhileWaiting, "rebuild waits: "},
            {Commit::BeforeTheMonthIsHeld, "committed before the month is held: "},
            {Commit::WhileTheMonthIsSummed, "committed while the month is summed: "}};
        for (const auto &[commit, when] : commits) {
            QTest::addRow("%sa key the month has no row for", when) << Change::NewKey << commit;
            QTest::addRow("%smore hours on a key with a row", when) << Change::MoreHours << commit;
            QTest::addRow("%sthe last journal row of a key deleted", when)
                << Change::LastRowDeleted << commit;
            QTest::addRow("%smoved from a key that lost its row", when)
                << Change::MovedFromKeyWithoutRow << commit;
        }
    }
    void upkeepOfAnotherWorkstationDuringARebuild()
    {
        QFETCH(Change, change);
        QFETCH(Commit, commit);
        const MonthPeriod p = MonthPeriod::of(2, 2025);
        const int worker = m_db.addWorker(u"Смирнов С.С."_s);
        const int moved = m_db.addJournalRow(worker, m_operation, p.first, 2, 8);
        const int other = m_db.addWorker(u"Козлов К.К."_s);
        m_db.addJournalRow(other, m_operation, p.first.addDays(3), 1, 6);
        ShiftSheetStore store(m_db.data());
        store.rebuild(p);
        if (change == Change::NewKey)
            m_db.exec(u"delete from accounts_dep.h_tabel where w_id=:w"_s, {{u"w"_s, worker}});
        if (change == Change::MovedFromKeyWithoutRow)
            m_db.exec(u"delete from accounts_dep.h_tabel where w_id=:w and smena=2"_s, {{u"w"_s, worker}});

        test::OtherWorkstation workstation(m_db, u"other"_s, [&](DataModule &client) {
            const QString name = client.connectionName();
            HoursUpkeep upkeep(client);
            const QDate day = p.first.addDays(9);
            const auto add = [&](int shift) {
                sql::exec(name,
                          u"insert into accounts_dep.smena(w_id, o_id, i_id, cena, kol_vo, brak, data, "
                          "smena, time, ok) values (:w, :o, 0, 1, 1, 0, :d, :s, 5, 'no')"_s,
                          {{u"w"_s, worker}, {u"o"_s, m_operation}, {u"d"_s, day}, {u"s"_s, shift}});
                upkeep.shiftHours(worker, shift, day, HoursUpkeep::Mode::Upsert);
            };
            switch (change) {
            case Change::NewKey:
            case Change::MoreHours:
                add(2);
                break;
            case Change::LastRowDeleted:
            case Change::MovedFromKeyWithoutRow:
                sql::exec(name, u"delete from accounts_dep.smena where id=:id"_s, {{u"id"_s, moved}});
                upkeep.shiftHours(worker, 2, p.first, HoursUpkeep::Mode::UpdateOnly);
                if (change == Change::MovedFromKeyWithoutRow)
                    add(1);
                break;
            }
        });
        if (commit == Commit::BeforeTheMonthIsHeld) {
            store.rebuild(p, [&](int step) {
                if (step == 2) // summed, the month not yet held
                    workstation.run();
            });
            QVERIFY(workstation.committed());
        } else if (commit == Commit::WhileTheMonthIsSummed) {
            // The rebuild's own statements, the workstation committing right
            // after the month's rows were read.
            const ShiftSheetStore::RebuildStatements statements = ShiftSheetStore::rebuildStatements();
            const Params params{
                {u"m"_s, p.month}, {u"y"_s, p.year}, {u"first"_s, p.first}, {u"next"_s, p.next}};
            Transaction transaction(connection());
            for (const QString &statement : statements.beforeLock) {
                sql::exec(connection(), statement, params);
                if (!workstation.committed())
                    workstation.run();
            }
            holdMonth(connection(), p.month, p.year);
            for (const QString &statement : statements.underLock)
                sql::exec(connection(), statement, params);
            sql::exec(connection(), statements.done);
            transaction.commit();
        } else {
            QVERIFY(workstation.whileHeld([&] { store.rebuild(p); }));
        }
        QVERIFY2(workstation.error().isEmpty(), qPrintable(workstation.error()));
        const QStringList rebuilt = sheet();
        stepwise::rebuildShiftMonth(connection(), p);
        QCOMPARE(rebuilt, sheet());
        const QString journal = rebuilt.join(u'\n');
        QVERIFY(rebuilt.contains(key(other, 1, u" 3.2025:"_s) + u" d4=6"_s));
        switch (change) {
        case Change::NewKey:
        case Change::MoreHours:
            QVERIFY(rebuilt.contains(key(worker, 2, u" 3.2025:"_s) + u" d1=8 d10=5"_s));
            break;
        case Change::LastRowDeleted:
            QVERIFY(!journal.contains(key(worker, 2, u" 3.2025:"_s)));
            break;
        case Change::MovedFromKeyWithoutRow:
            QVERIFY(!journal.contains(key(worker, 2, u" 3.2025:"_s)));
            QVERIFY(rebuilt.contains(key(worker, 1, u" 3.2025:"_s) + u" d10=5"_s));
            break;
        }
    }

    // Another clerk rebuilds the month, start to end, while this rebuild
    // plans, after a workstation wrote: it forgets nothing of the month's
    // record of workers written that this rebuild, planned before the
    // write, needs to plan that worker again.  Otherwise it would write the
    // cells it planned and lose the workstation's hours.
    void anotherRebuildMeanwhileLeavesWhatThisOneNeeds()
    {
        const MonthPeriod p = MonthPeriod::of(2, 2025);
        const int worker = m_db.addWorker(u"Смирнов С.С."_s);
        m_db.addJournalRow(worker, m_operation, p.first, 2, 8);
        ShiftSheetStore store(m_db.data());
        store.rebuild(p);
        // A cell this rebuild plans to mend; the workstation mends it too,
        // so the other clerk has nothing to write.
        m_db.exec(u"update accounts_dep.h_tabel set d1 = 1 where w_id=:w"_s, {{u"w"_s, worker}});

        Transaction transaction(connection());
        store.prepareRebuild(p);
        test::OtherWorkstation foreman(m_db, u"foreman"_s, [&](DataModule &client) {
            sql::exec(
                client.connectionName(),
                u"insert into accounts_dep.smena(w_id, o_id, i_id, cena, kol_vo, brak, data, smena, time, "
                "ok) values (:w, :o, 0, 1, 1, 0, :d, 2, 5, 'no')"_s,
                {{u"w"_s, worker}, {u"o"_s, m_operation}, {u"d"_s, p.first}});
            HoursUpkeep(client).shiftHours(worker, 2, p.first, HoursUpkeep::Mode::Upsert);
        });
        foreman.run();
        test::OtherWorkstation clerk(m_db, u"clerk"_s,
                                     [&](DataModule &client) { ShiftSheetStore(client).rebuild(p); });
        clerk.run();
        QVERIFY2(foreman.error().isEmpty() && clerk.error().isEmpty(),
                 qPrintable(foreman.error() + clerk.error()));
        holdMonth(connection(), p.month, p.year);
        store.finishRebuild(p);
        forgetMonthWritten(connection(), p.month, p.year);
        transaction.commit();
        store.closeRebuild();

        QVERIFY(sheet().contains(key(worker, 2, u" 3.2025:"_s) + u" d1=13"_s));
        // Alone, a rebuild forgets the month's record.
        store.rebuild(p);
        store.rebuild(p);
        QCOMPARE(m_db.count(u"accounts_dep.month_written where year = 2025 and month = 3"_s), 0);
    }

private:
    struct Fixture
    {
        int ivanov = 0, petrov = 0, orlov = 0, sidorov = 0, kuznetsov = 0;
    };

    QString connection() const { return m_db.data().connectionName(); }

    static QString key(int worker, int shift, const QString &month)
    {
        return u"w%1 smena %2 kind 0 night 0 nom 0%3"_s.arg(worker).arg(shift).arg(month);
    }

    // Several workers and shifts, shift 4, empty days, a day of empty hours,
    // the last day of the month and the days either side of it.
    Fixture makeFixture(const MonthPeriod &p)
    {
        Fixture f;
        f.ivanov = m_db.addWorker(u"Иванов И.И."_s);
        f.petrov = m_db.addWorker(u"Петров П.П."_s);
        f.orlov = m_db.addWorker(u"Орлов О.О."_s);
        f.sidorov = m_db.addWorker(u"Сидоров С.С."_s);
        f.kuznetsov = m_db.addWorker(u"Кузнецов К.К."_s);
        const QDate d1 = p.first;
        m_db.addJournalRow(f.ivanov, m_operation, d1, 1, 5);
        m_db.addJournalRow(f.ivanov, m_aux, d1, 1, 3, u"ok"_s);
        m_db.addJournalRow(f.ivanov, m_operation, d1.addDays(1), 1, 7);
        m_db.addJournalRow(f.ivanov, m_operation, d1.addDays(1), 4, 2);
        m_db.addJournalRow(f.petrov, m_operation, p.last, 2, 6);
        const int empty = m_db.addJournalRow(f.petrov, m_operation, d1.addDays(2), 3, 0);
        const int empty2 = m_db.addJournalRow(f.petrov, m_operation, d1.addDays(2), 3, 0);
        m_db.exec(u"update accounts_dep.smena set time=null where id in (:a, :b)"_s,
                  {{u"a"_s, empty}, {u"b"_s, empty2}});
        m_db.addJournalRow(f.orlov, m_operation, d1.addDays(4), 4, 3);
        // Outside the month: the day before and the first day of the next.
        m_db.addJournalRow(f.kuznetsov, m_operation, d1.addDays(-1), 1, 4);
        m_db.addJournalRow(f.sidorov, m_operation, p.next, 1, 9);
        return f;
    }

    // The month's rows as an earlier rebuild and the upkeep left them, some
    // now wrong, and rows of other months.
    void seedEarlierRows(const Fixture &f, const MonthPeriod &p)
    {
        m_db.exec(u"delete from accounts_dep.h_tabel"_s);
        auto row = [&](int worker, int shift, int month, int year, const QMap<int, QVariant> &days) {
            m_db.addHoursRow({worker, month, year, shift, 0, 0, 0, days});
        };
        row(f.ivanov, 1, p.month, p.year, {{1, 1}, {2, 1}, {31, 11}});
        row(f.ivanov, 1, p.month, p.year, {{1, 2}, {2, 2}}); // a duplicate from an old race
        row(f.ivanov, 2, p.month, p.year, {{1, 8}});
        row(f.sidorov, 1, p.month, p.year, {{1, 8}, {2, 8}, {31, 8}});
        row(f.sidorov, 1, p.next.month(), p.next.year(), {{1, 9}});
        m_db.addHoursRow({f.sidorov, p.month, p.year, 0, 7777, 0, 5, {{4, 6}}});
    }

    // Every timesheet row, one line each with its key and the day cells
    // that are not empty, sorted; the row ids are left out.
    QStringList sheet() const
    {
        QSqlQuery query(QSqlDatabase::database(connection()));
        if (!query.exec(u"select * from accounts_dep.h_tabel"_s))
            qFatal("%s", qPrintable(query.lastError().text()));
        QStringList rows;
        while (query.next()) {
            QString line = u"w%1 smena %2 kind %3 night %4 nom %5 %6.%7:"_s.arg(
                query.value(u"w_id"_s).toString(), query.value(u"smena"_s).toString(),
                query.value(u"i_type"_s).toString(), query.value(u"i_night"_s).toString(),
                query.value(u"id_nom"_s).toString(), query.value(u"month"_s).toString(),
                query.value(u"year"_s).toString());
            for (int day = 1; day <= 31; ++day) {
                const QVariant cell = query.value(HoursUpkeep::dayColumn(day));
                if (!cell.isNull())
                    line += u" d%1=%2"_s.arg(day).arg(cell.toString());
            }
            rows << line;
        }
        rows.sort();
        return rows;
    }

    test::TestDatabase m_db;
    int m_operation = 0;
    int m_aux = 0;
};

QTEST_MAIN(ShiftRebuildTest)
#include "tst_shiftrebuild.moc"
