// The database's own rule on a closed month: every write of a journal row,
// household record or hours row dated in it is refused, whoever sends it,
// with the text the client shows as it is; the month's lock is the one the
// client takes, so a write and a close never interleave.

#include "core/datamodule.h"
#include "core/monthlock.h"
#include "db/dberror.h"
#include "db/transaction.h"
#include "otherworkstation.h"
#include "scriptedmessages.h"
#include "testdatabase.h"
#include "timesheets/period.h"
#include "widgets/guarded.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {
const QString kClosed = u"Месяц Март 2025 закрыт, изменения запрещены."_s;
} // namespace

class ClosedMonthTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_db.create(), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
        m_worker = m_db.addWorker(u"Закрытов З.З."_s);
        m_operation = m_db.addOperation(m_db.addKind(u"Сборка"_s),
                                        m_db.addProduct(u"КР-1"_s, m_db.addGroup(u"Корпуса"_s)));
    }

    // Rows in March (to be closed) and April (open) of each table.
    void init()
    {
        m_db.exec(u"delete from accounts_dep.month_close"_s);
        m_db.exec(u"delete from accounts_dep.smena"_s);
        m_db.exec(u"delete from accounts_dep.fatigue"_s);
        m_db.exec(u"delete from accounts_dep.h_tabel"_s);
        for (const QDate day : {QDate(2025, 3, 31), QDate(2025, 4, 1)}) {
            const Params p{{u"w"_s, m_worker}, {u"d"_s, day}, {u"m"_s, day.month()}};
            m_db.addJournalRow(m_worker, m_operation, day, 1, 8);
            m_db.exec(
                u"insert into accounts_dep.fatigue(id_p, id_o, id_nom, d_date, i_mnth, i_year, i_smena, "
                "cnt, price, i_holiday, i_night) values (:w, 7777, 1, :d, :m, 2025, 1, 4, 10, 0, 0)"_s,
                p);
            m_db.exec(
                u"insert into accounts_dep.h_tabel(w_id, smena, month, year, d1) values (:w, 1, :m, 2025, 8)"_s,
                p);
        }
        m_db.exec(u"insert into accounts_dep.month_close(year, month, closed_role, closed_host) "
                  "values (2025, 3, 'Администратор', 'test')"_s);
    }

    // Writes into March, out of it, and into it from April are refused with
    // the client's text and leave every row as it was; April stays open, and
    // so does March once reopened.
    void writesOfAClosedMonth_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("refused");
        auto journal = [](const char *set) -> QString {
            return u"update accounts_dep.smena set "_s + QLatin1StringView(set);
        };
        QTest::newRow("journal row added") << u"insert into accounts_dep.smena(w_id, data, smena, time, ok) "
                                              "values (1, '2025-03-05', 2, 4, 'no')"_s
                                           << true;
        QTest::newRow("journal row accepted") << journal("ok='ok' where data='2025-03-31'") << true;
        QTest::newRow("journal row re-timed") << journal("time=3 where data='2025-03-31'") << true;
        QTest::newRow("journal row moved out")
            << journal("data='2025-04-02' where data='2025-03-31'") << true;
        QTest::newRow("journal row moved in") << journal("data='2025-03-30' where data='2025-04-01'") << true;
        QTest::newRow("journal row deleted")
            << u"delete from accounts_dep.smena where data='2025-03-31'"_s << true;
        QTest::newRow("journal emptied") << u"truncate accounts_dep.smena"_s << true;
        QTest::newRow("journal row of an open month")
            << journal("ok='ok', data='2025-04-30' where data='2025-04-01'") << false;
        QTest::newRow("household record added")
            << u"insert into accounts_dep.fatigue(id_p, id_o, id_nom, d_date, i_mnth, i_year, cnt, price) "
               "values (1, 7778, 1, '2025-03-10', 3, 2025, 8, 1)"_s
            << true;
        QTest::newRow("household record priced")
            << u"update accounts_dep.fatigue set price=20 where i_mnth=3"_s << true;
        QTest::newRow("household record moved out")
            << u"update accounts_dep.fatigue set d_date='2025-04-03', i_mnth=4 where i_mnth=3"_s << true;
        QTest::newRow("household record moved in")
            << u"update accounts_dep.fatigue set d_date='2025-03-03', i_mnth=3 where i_mnth=4"_s << true;
        // The average-piecework rate goes by the month the record names.
        QTest::newRow("household record naming the closed month")
            << u"insert into accounts_dep.fatigue(id_p, id_o, id_nom, d_date, i_mnth, i_year, cnt, price) "
               "values (1, 7778, 1, '2025-04-10', 3, 2025, 8, 1)"_s
            << true;
        QTest::newRow("household record deleted")
            << u"delete from accounts_dep.fatigue where i_mnth=3"_s << true;
        QTest::newRow("household records emptied") << u"truncate accounts_dep.fatigue"_s << true;
        QTest::newRow("household record of an open month")
            << u"update accounts_dep.fatigue set cnt=5 where i_mnth=4"_s << false;
        QTest::newRow("hours row added")
            << u"insert into accounts_dep.h_tabel(w_id, smena, month, year, d2) values (1, 2, 3, 2025, 1)"_s
            << true;
        QTest::newRow("hours cell changed")
            << u"update accounts_dep.h_tabel set d1=9 where month=3"_s << true;
        QTest::newRow("hours row moved out")
            << u"update accounts_dep.h_tabel set month=5 where month=3"_s << true;
        QTest::newRow("hours row moved in")
            << u"update accounts_dep.h_tabel set month=3 where month=4"_s << true;
        QTest::newRow("hours row deleted") << u"delete from accounts_dep.h_tabel where month=3"_s << true;
        QTest::newRow("hours emptied") << u"truncate accounts_dep.h_tabel"_s << true;
        QTest::newRow("hours row of an open month")
            << u"update accounts_dep.h_tabel set d1=9 where month=4"_s << false;
    }
    void writesOfAClosedMonth()
    {
        QFETCH(QString, statement);
        QFETCH(bool, refused);
        const QString before = snapshot();
        QString refusal;
        try {
            m_db.exec(statement);
        } catch (const DbError &error) {
            refusal = error.closedMonthRefusal();
            QVERIFY2(!refusal.isEmpty(), qPrintable(error.message()));
        }
        QCOMPARE(refusal, refused ? kClosed : QString());
        if (refused) {
            QCOMPARE(snapshot(), before);
            // Reopened, the same write goes through.
            m_db.exec(
                u"update accounts_dep.month_close set reopened_at=now(), reopened_role='Администратор', "
                "reopened_host='test'"_s);
            m_db.exec(statement);
            QVERIFY(snapshot() != before);
        }
    }

    // A window shows the refusal as it shows a store's: the text alone,
    // caption "Ошибка", and the window goes on.
    void windowShowsTheRefusalAlone()
    {
        test::ScriptedMessages messages;
        QWidget window;
        QVERIFY(!guarded(&window, [&] {
            Transaction transaction(m_db.data().connectionName());
            m_db.exec(u"delete from accounts_dep.smena"_s);
            transaction.commit();
        }));
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.lastText(), kClosed);
        QCOMPARE(messages.shown.last().caption, u"Ошибка"_s);
        QCOMPARE(int(messages.shown.last().icon), int(MessageIcon::Error));
        QCOMPARE(m_db.count(u"accounts_dep.smena"_s), 2);
        // Other database errors keep the driver's message.
        messages.clear();
        QVERIFY(!guarded(&window, [&] { m_db.exec(u"select 1/0"_s); }));
        QVERIFY2(messages.lastText().contains(u"division by zero"_s), qPrintable(messages.lastText()));
    }

    // The month is named as the month choosers name it, in every month.
    void everyMonthNamedAsTheChoosersDo()
    {
        for (int month = 1; month <= 12; ++month) {
            m_db.exec(u"insert into accounts_dep.month_close(year, month, closed_role, closed_host) "
                      "values (2024, :m, 'Администратор', 'test') on conflict do nothing"_s,
                      {{u"m"_s, month}});
            QString refusal;
            try {
                m_db.exec(
                    u"insert into accounts_dep.h_tabel(w_id, smena, month, year) values (1, 1, :m, 2024)"_s,
                    {{u"m"_s, month}});
            } catch (const DbError &error) {
                refusal = error.closedMonthRefusal();
            }
            QCOMPARE(refusal,
                     u"Месяц "_s + monthNames().at(month - 1) + u" 2024 закрыт, изменения запрещены."_s);
        }
    }

    // The rule shares the month's lock the client takes: a write waits while
    // another workstation holds the month, and one that waited for a close
    // sees the close and is refused.
    void writeThatWaitedForACloseIsRefused()
    {
        m_db.exec(u"delete from accounts_dep.month_close"_s);
        QCOMPARE(m_db.scalar(u"select accounts_dep.month_lock_key(2025, 3)"_s).toLongLong(),
                 monthLockKey(3, 2025));
        test::OtherWorkstation closer(
            m_db, u"closer"_s, [](DataModule &client) { holdMonth(client.connectionName(), 3, 2025); },
            [](DataModule &client) {
                sql::exec(client.connectionName(),
                          u"insert into accounts_dep.month_close(year, month, closed_role, closed_host) "
                          "values (2025, 3, 'Администратор', 'closer')"_s);
            });
        QString refusal;
        const bool waited = closer.whileHeld([&] {
            try {
                m_db.exec(u"update accounts_dep.smena set time=1 where data='2025-03-31'"_s);
            } catch (const DbError &e) {
                refusal = e.closedMonthRefusal();
            }
        });
        QVERIFY2(closer.error().isEmpty(), qPrintable(closer.error()));
        QVERIFY(waited);
        QCOMPARE(refusal, kClosed);
        QCOMPARE(m_db.count(u"accounts_dep.smena where time=8"_s), 2);
    }

    // A month found open is checked once a transaction; a close in the same
    // transaction is still seen by its next write, and the next
    // transaction checks again.
    void closeWithinTheWritingTransactionIsSeen()
    {
        m_db.exec(u"delete from accounts_dep.month_close"_s);
        const QString connection = m_db.data().connectionName();
        QString refusal;
        {
            Transaction transaction(connection);
            m_db.exec(u"update accounts_dep.smena set time=7 where data='2025-03-31'"_s);
            m_db.exec(u"update accounts_dep.h_tabel set d1=7 where month=3"_s);
            m_db.exec(u"insert into accounts_dep.month_close(year, month, closed_role, closed_host) "
                      "values (2025, 3, 'Администратор', 'test')"_s);
            try {
                m_db.exec(u"update accounts_dep.smena set time=6 where data='2025-03-31'"_s);
            } catch (const DbError &e) {
                refusal = e.closedMonthRefusal();
            }
        }
        QCOMPARE(refusal, kClosed);
        // Rolled back: open again, and written in a transaction of its own.
        m_db.exec(u"update accounts_dep.smena set time=6 where data='2025-03-31'"_s);
        m_db.exec(u"insert into accounts_dep.month_close(year, month, closed_role, closed_host) "
                  "values (2025, 3, 'Администратор', 'test')"_s);
        refusal.clear();
        try {
            m_db.exec(u"update accounts_dep.h_tabel set d1=5 where month=3"_s);
        } catch (const DbError &e) {
            refusal = e.closedMonthRefusal();
        }
        QCOMPARE(refusal, kClosed);
        QCOMPARE(m_db.count(u"accounts_dep.smena where time=6"_s), 1);
    }

private:
    QString snapshot() const
    {
        return m_db
            .scalar(u"select concat_ws('|', (select string_agg(concat_ws(',', id, data, time, ok), ';' order "
                    u"by id) "
                    "from accounts_dep.smena), (select string_agg(concat_ws(',', id, d_date, i_mnth, cnt, "
                    "price), ';' "
                    "order by id) from accounts_dep.fatigue), (select string_agg(concat_ws(',', id, month, "
                    "smena, d1, "
                    "d2), ';' order by id) from accounts_dep.h_tabel))"_s)
            .toString();
    }

    test::TestDatabase m_db;
    int m_worker = 0;
    int m_operation = 0;
};

QTEST_MAIN(ClosedMonthTest)
#include "tst_closedmonth.moc"
