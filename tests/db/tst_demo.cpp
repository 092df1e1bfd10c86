// The demo data: it loads onto a fresh schema, gives every window something
// to show for today and this month whatever the day, its hours timesheet
// agrees with the records it was made from, and its rows look like the
// client's.

#include "core/datamodule.h"
#include "db/dataset.h"
#include "journal/journalstore.h"
#include "testdatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;

class DemoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Made today and on the days that catch a calendar rule out: days off,
    // and first days of a month when the month has nothing before today.
    void everyDayHasSomethingToShow_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::newRow("today") << QDate::currentDate();
        QTest::newRow("Wednesday") << QDate(2026, 12, 9);
        QTest::newRow("Saturday") << QDate(2026, 12, 12);
        QTest::newRow("Sunday") << QDate(2026, 12, 13);
        QTest::newRow("Sunday the 1st") << QDate(2026, 3, 1);
        QTest::newRow("Monday the 1st") << QDate(2026, 6, 1);
        QTest::newRow("Friday the 1st of January") << QDate(2027, 1, 1);
    }
    void everyDayHasSomethingToShow()
    {
        QFETCH(QDate, today);
        QVERIFY2(m_db.create(true, today), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
        const QStringList problems = missingRecords(today) + hoursAtOdds() + undistributedJournal(today) +
                                     stampsUnlikeTheClients(today);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; "_s)));
    }

private:
    // What every window needs to have something to show on the day.
    QStringList missingRecords(const QDate &today) const
    {
        const QString thisMonth = u" and data >= date_trunc('month', :today::date)"_s;
        const QString fatigueThisMonth = u" and d_date >= date_trunc('month', :today::date)"_s;
        QStringList fromWheres{
            u"accounts_dep.smena where o_id = 7784 and data = :today::date"_s,
            u"accounts_dep.smena where o_id = 7781"_s + thisMonth,
            u"accounts_dep.smena where o_id = 7780"_s + thisMonth,
            u"accounts_dep.smena where o_id = 7784 and time <> 8"_s,
            u"accounts_dep.h_tabel where smena = 0 and i_type <> 0"_s,
            u"accounts_dep.smena where ok = 'no' and data = :today::date"_s,
            u"accounts_dep.smena where ok in ('ok', 'да')"_s,
        };
        for (const int kind : {7777, 7778, 7782, 7783})
            fromWheres << u"accounts_dep.fatigue where id_o = %1"_s.arg(kind) + fatigueThisMonth;
        QStringList missing;
        for (const QString &fromWhere : std::as_const(fromWheres))
            if (m_db.count(fromWhere, {{u"today"_s, today}}) == 0)
                missing << u"none of "_s + fromWhere;
        return missing;
    }

    // Every day cell of the hours timesheet is the sum of the day's records.
    QStringList hoursAtOdds() const
    {
        const QString cells = u"(select h.w_id, h.smena, h.i_type, h.i_night, h.id_nom, "
                              "make_date(h.year, h.month, d.day) as day, "
                              "(to_jsonb(h) ->> ('d' || d.day))::integer as hours "
                              "from accounts_dep.h_tabel h cross join generate_series(1, 31) d(day) "
                              "where d.day <= extract(day from (make_date(h.year, h.month, 1) + "
                              "interval '1 month' - interval '1 day'))) c"_s;
        const int shiftMismatches =
            m_db.scalar(u"select count(*) from "_s + cells +
                        u" where c.smena between 1 and 4 and coalesce(c.hours, 0) <> coalesce((select "
                        u"sum(s.time) "
                        "from accounts_dep.smena s where s.w_id = c.w_id and s.smena = c.smena "
                        "and s.data = c.day), 0)"_s)
                .toInt();
        const int householdMismatches =
            m_db.scalar(u"select count(*) from "_s + cells +
                        u" where c.smena = 0 and coalesce(c.hours, 0) <> coalesce((select sum(f.cnt) "
                        "from accounts_dep.fatigue f where f.id_p = c.w_id and f.id_o = c.i_type "
                        "and f.i_night = c.i_night and f.id_nom = c.id_nom and f.d_date = c.day), 0)"_s)
                .toInt();
        QStringList odds;
        if (shiftMismatches != 0)
            odds << u"%1 shift day cells differ from the journal"_s.arg(shiftMismatches);
        if (householdMismatches != 0)
            odds << u"%1 household day cells differ from the records"_s.arg(householdMismatches);
        return odds;
    }

    // The entry stamp "Заведен" as the client writes it: the day the row was
    // entered, no time of day (only an auxiliary worker's row carries the
    // server's time), not before the day of the work nor after today.
    QStringList stampsUnlikeTheClients(const QDate &today) const
    {
        const Params day{{u"today"_s, today}};
        QStringList odd;
        const int timed =
            m_db.count(u"accounts_dep.smena where o_id <> 7779 and vvod <> date_trunc('day', vvod)"_s);
        if (timed != 0)
            odd << u"%1 journal rows entered with a time of day"_s.arg(timed);
        const int outside = m_db.count(
            u"accounts_dep.smena where vvod is null or vvod::date < data or vvod > :today::date"_s, day);
        if (outside != 0)
            odd << u"%1 journal rows entered before their day or after today"_s.arg(outside);
        return odd;
    }

    // The day's journal of shift 1, as the main window reads it, lists the
    // paid workers' records.
    QStringList undistributedJournal(const QDate &today) const
    {
        JournalStore journals(m_db.data());
        Dataset &journal = journals.shift(1);
        journal.setParam(u"ok"_s, u"ta"_s);
        journal.setParam(u"data"_s, today);
        journal.open();
        QStringList operations;
        for (int row = 0; row < journal.recordCount(); ++row)
            operations << journal.valueAt(row, u"vid"_s).toString();
        journal.close();
        QStringList missing;
        for (const QString &kind : {u"Навеска"_s, u"Подсобный рабочий"_s, u"Оператор покраски"_s})
            if (!operations.contains(kind))
                missing << u"no "_s + kind + u" in the journal of shift 1"_s;
        return missing;
    }

    test::TestDatabase m_db;
};

QTEST_MAIN(DemoTest)
#include "tst_demo.moc"
