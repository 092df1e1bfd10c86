// Checking and closing a paid month: the check's line for every kind of
// difference, nothing left after the rebuilds, the totals stored at the
// close as the piecework timesheet shows them, a close racing the saves of
// several workstations, and reopening.

#include "books/productsstore.h"
#include "core/connectionstring.h"
#include "core/datamodule.h"
#include "core/journalrules.h"
#include "db/dberror.h"
#include "household/householdstore.h"
#include "journal/entrystore.h"
#include "journal/hoursupkeep.h"
#include "testdatabase.h"
#include "timesheets/monthcheckstore.h"
#include "timesheets/pieceworkstore.h"
#include "timesheets/shiftsheetstore.h"

#include <QtTest>
#include <atomic>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {
// MonthPeriod::of takes a zero-based month index: 2 gives March 2025, which the message below and
// the SQL bounds '2025-03-01'..'2025-04-01' used later agree with. Its `first` is the first day,
// and the helpers offset journal dates from it.
const MonthPeriod march = MonthPeriod::of(2, 2025);
// Every refusal check compares DbError::closedMonthRefusal() with this exact text, so any change
// to the database's wording breaks all of them at once.
const QString kClosed = u"Месяц Март 2025 закрыт, изменения запрещены."_s;
} // namespace

// The database is created once for the class, and init empties only the close records and the
// three month tables. Each test therefore builds its own month with makeMonth or makeCleanMonth
// and shares only the books and the four workers.
class MonthCheckTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The database must be created and then connected before any other m_db helper is used. On
    // failure the message comes from m_db.error().
    void initTestCase()
    {
        QVERIFY2(m_db.create(), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
        m_group = m_db.addGroup(u"Корпуса"_s);
        m_product = m_db.addProduct(u"КР-1"_s, m_group);
        m_operation = m_db.addOperation(m_db.addKind(u"Сборка"_s), m_product);
        m_ivanov = m_db.addWorker(u"Иванов И.И."_s);
        m_petrov = m_db.addWorker(u"Петров П.П."_s);
        m_sidorov = m_db.addWorker(u"Сидоров С.С."_s);
        m_gone = m_db.addWorker(u"Уволенный У.У."_s);
        // The fourth worker is added and then deleted from the person book. His id still works in
        // journal rows, which is how makeMonth gets a row naming a worker the book no longer has.
        m_db.exec(u"delete from accounts_dep.person where id=:id"_s, {{u"id"_s, m_gone}});
    }

    void init()
    {
        // Clearing month_close first reopens any month an earlier test left closed, for example
        // closeAndReopen or the close tests. Only then are the month tables emptied.
        m_db.exec(u"delete from accounts_dep.month_close"_s);
        // smena, fatigue and h_tabel hold the journal, the household records and the hours
        // timesheet; month() reads the same three tables.
        for (const char *table : {"smena", "fatigue", "h_tabel"})
            m_db.exec(u"delete from accounts_dep."_s + QLatin1StringView(table));
    }

    // One line for each kind of difference, with the worker, the row or
    // record, the day and both values.
    void linesOfEveryKind()
    {
        // makeMonth fills March with one case of every difference the check should report.
        makeMonth();
        MonthCheckStore store(m_db.data());
        store.check(march);
        // The whole list is compared in order. Each line is fio|line|day|in_sheet|in_records|what,
        // as lines() joins the fields, and an empty field is a null value. For example, Ivanov's
        // row has 4 on day 4 where the journal has 5, which gives "4|4|5". Ivanov's household row
        // on day 7 matches, so it gives no line.
        QCOMPARE(
            lines(store),
            QStringList({
                u"Иванов И.И.|Смена 1|4|4|5|Часы в табеле расходятся с записями"_s,
                u"Иванов И.И.|Смена 1|6|0||Часы в табеле расходятся с записями"_s,
                u"Иванов И.И.|Смена 1|3|8||Повтор строки в табеле"_s,
                u"Петров П.П.|Смена 2|10||6|Строки нет в табеле"_s,
                u"Петров П.П.|Смена 2|11||4|Строки нет в табеле"_s,
                u"Петров П.П.|Смена 2|12||2|Строки нет в табеле"_s,
                u"Петров П.П.|Хоз. работы, дн., группа 999999|9||2|Строки нет в табеле"_s,
                u"Петров П.П.|Журнал, смена 2, запись %1|11||4|Запись журнала: изделия нет в справочнике"_s
                    .arg(m_rows.value(u"no product"_s)),
                u"Петров П.П.|Журнал, смена 2, запись %1|12||2|Запись журнала: операции нет в справочнике"_s
                    .arg(m_rows.value(u"no operation"_s)),
                u"Петров П.П.|Хоз. работы, запись %1|9||1|Хоз. работы: нет номенклатурной группы"_s.arg(
                    m_rows.value(u"no group"_s)),
                u"Петров П.П.|Хоз. работы, запись %1|9||2|Хоз. работы: номенклатурной группы нет в "
                "справочнике"_s.arg(m_rows.value(u"group gone"_s)),
                u"Петров П.П.|Хоз. работы, запись %1|9||3|Хоз. работы: нет признака ночи"_s.arg(
                    m_rows.value(u"no night"_s)),
                u"Сидоров С.С.|Смена 3|1|5||Лишняя строка в табеле"_s,
                u"Сидоров С.С.|Смена 3||||Повтор строки в табеле"_s,
                u"Сидоров С.С.|Ср. сдельная, ноч., Корпуса|8||3|Строки нет в табеле"_s,
                u"Уволенный У.У.|Смена 1|5||7|Строки нет в табеле"_s,
                u"Уволенный У.У.|Журнал, смена 1, запись %1|5||7|Запись журнала: работника нет в "
                "справочнике"_s.arg(m_rows.value(u"gone"_s)),
            }));
    }

    // After both rebuilds the hours rows hold exactly what the check compares
    // them with: only the records no timesheet can show are still listed.
    void nothingLeftAfterTheRebuilds()
    {
        // The same month as in linesOfEveryKind, with the rebuild expected to fail first.
        makeMonth();
        MonthCheckStore store(m_db.data());
        // A record without its group or night flag stops the rebuild.
        QVERIFY(store.rebuild(march).isRefused());
        // This removes the "no group" and "no night" records that stop the rebuild. The "group
        // gone" record, which names group 999999, is kept, so its own line is still listed.
        m_db.exec(u"delete from accounts_dep.fatigue where id_nom is null or i_night is null"_s);
        // After a passing rebuild, the only lines left are about records that no timesheet row can
        // represent.
        QVERIFY(store.rebuild(march).isPassed());
        store.check(march);
        for (const QString &line : lines(store))
            QVERIFY2(line.contains(u"|Запись журнала: "_s) || line.contains(u"|Хоз. работы: "_s),
                     qPrintable(line));
        // With the records mended, nothing at all.
        m_db.exec(u"delete from accounts_dep.smena where id in (:a, :b, :c)"_s,
                  {{u"a"_s, m_rows.value(u"no product"_s)},
                   {u"b"_s, m_rows.value(u"no operation"_s)},
                   {u"c"_s, m_rows.value(u"gone"_s)}});
        // The three odd journal rows were deleted above. Here the household record is pointed at
        // the real group, so a fresh rebuild leaves nothing for the check to report.
        m_db.exec(u"update accounts_dep.fatigue set id_nom=:g where id_nom=999999"_s, {{u"g"_s, m_group}});
        QVERIFY(store.rebuild(march).isPassed());
        store.check(march);
        QCOMPARE(lines(store), QStringList());
    }

    // A journal row whose worker, product or operation is empty or names a
    // row its book does not have: a line for each thing it lacks, and the
    // close counts those lines as the check lists them.
    void journalRowsTheBooksLack_data()
    {
        // These are the reason texts the check writes, one per missing book entry.
        const QString worker = u"Запись журнала: работника нет в справочнике"_s;
        const QString product = u"Запись журнала: изделия нет в справочнике"_s;
        const QString operation = u"Запись журнала: операции нет в справочнике"_s;
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("reasons");
        QTest::newRow("no worker") << u"w_id=null"_s << QStringList{worker};
        QTest::newRow("no product") << u"i_id=null"_s << QStringList{product};
        QTest::newRow("no operation") << u"o_id=null"_s << QStringList{operation};
        // Product and operation are both missing, so two lines. The expected order matters,
        // because found is compared as a list.
        QTest::newRow("product and operation gone")
            << u"i_id=999999, o_id=7000"_s << QStringList{product, operation};
        // With every reference empty, the worker's reason comes after product and operation, in
        // the order the check lists them.
        QTest::newRow("all empty") << u"w_id=null, i_id=null, o_id=null"_s
                                   << QStringList{product, operation, worker};
        // "time=time" changes nothing but keeps the update statement valid, so a complete row must
        // produce no line of its own.
        QTest::newRow("all in the books") << u"time=time"_s << QStringList{};
    }

    void journalRowsTheBooksLack()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, reasons);
        // makeCleanMonth rebuilds, so only the row added next can differ.
        makeCleanMonth();
        // Petrov's row on day 21, shift 2, 3 hours, is added after the rebuild. The check
        // therefore also lists a missing hours row for it, which the filter below ignores.
        const int row = m_db.addJournalRow(m_petrov, m_operation, march.first.addDays(20), 2, 3);
        m_db.exec(u"update accounts_dep.smena set "_s + change + u" where id=:id"_s, {{u"id"_s, row}});
        MonthCheckStore store(m_db.data());
        store.check(march);
        QStringList found;
        for (const QString &line : lines(store)) {
            // The filter keeps only lines naming this journal record, which drops the
            // missing-hours-row line for the same entry. The last '|' section is the reason text.
            if (line.contains(u"|Журнал, смена 2, запись %1|"_s.arg(row)))
                found << line.section(u'|', -1);
        }
        QCOMPARE(found, reasons);
        // Passing the check's own count of differences as the accepted number shows that close
        // counts these lines exactly as check lists them.
        const Checked<int> closed =
            store.close(march, store.differences().recordCount(), u"Администратор"_s, u"ПК-1"_s);
        QVERIFY2(closed.isPassed(), qPrintable(closed.message()));
    }

    // Days past the end of a shorter month are cleared by the shift rebuild.
    void daysPastTheEndOfTheMonth()
    {
        // Index 3 is April, a 30-day month.
        const MonthPeriod april = MonthPeriod::of(3, 2025);
        m_db.addJournalRow(m_ivanov, m_operation, QDate(2025, 4, 30), 1, 8);
        // The d31 cell is written directly, because no rebuild would ever fill it for April.
        m_db.exec(
            u"insert into accounts_dep.h_tabel(w_id, smena, month, year, d30, d31) values (:w, 1, 4, 2025, 8, 3)"_s,
            {{u"w"_s, m_ivanov}});
        MonthCheckStore store(m_db.data());
        store.check(april);
        // Day 30 matches the journal's 8 hours. Day 31 has no day to match, so it is reported with
        // 3 in the sheet and nothing in the records.
        QCOMPARE(lines(store),
                 QStringList{u"Иванов И.И.|Смена 1|31|3||Часы в табеле расходятся с записями"_s});
    }

    // The close stores each worker's month as the piecework timesheet shows
    // it; a closed month whose records changed behind the rule (its triggers
    // switched off) shows each figure that moved.
    void closeStoresTheTimesheetsFigures()
    {
        makeCleanMonth();
        MonthCheckStore store(m_db.data());
        // With 0 accepted differences, the close passes only because the rebuilt month has none.
        const Checked<int> closed = store.close(march, 0, u"Администратор"_s, u"ПК-1"_s);
        QVERIFY2(closed.isPassed(), qPrintable(closed.message()));
        // The value equals the three workers with records in makeCleanMonth; closeAnEmptyMonth
        // gets 0.
        QCOMPARE(closed.value(), 3);

        // The timesheet's own lines: hours and earnings of the journal (mode
        // 9), of household works and average piecework by night flag (14, 15).
        QMap<int, QStringList> sheet;
        PieceworkStore piecework(m_db.data());
        // int(mode) is the number shown before the colon: 9 for the journal, 14 and 15 for
        // household and average piecework.
        for (PieceworkMode mode :
             {PieceworkMode::Piecework, PieceworkMode::Household, PieceworkMode::Average}) {
            piecework.openSheet(mode, march);
            Dataset &rows = piecework.sheet(mode);
            for (int row = 0; row < rows.recordCount(); ++row)
                sheet[rows.valueAt(row, u"id"_s).toInt()] << u"%1:%2"_s.arg(int(mode)).arg(
                    Decimal::fromVariant(rows.valueAt(row, u"f_price"_s)).toString(2));
        }
        // The lines are sorted as text, so "14:…" comes before "9:…".
        for (QStringList &lines : sheet)
            lines.sort();
        // Ivanov's two household records use different night flags, and each gives a line of its
        // own: 3 × 11.1115 = 33.3345 → 33.33, and 5 × 8.3329 = 41.6645 → 41.66.
        QCOMPARE(sheet.value(m_ivanov), QStringList({u"14:33.33"_s, u"14:41.66"_s, u"9:200.00"_s}));
        // 13 journal hours and 8 household; 33.33 + 41.66, where the sum
        // rounded at once would be 75.00.
        QCOMPARE(stored(m_ivanov), u"21|200.00|74.99|0.00"_s);
        // Kind 7778 is listed under mode 15: 3 × 4.1166 = 12.3498 → 12.35.
        QCOMPARE(sheet.value(m_petrov), QStringList({u"15:12.35"_s}));
        // stored() gives hours|piecework|household|average, so Petrov's 12.35 lands in the last
        // column.
        QCOMPARE(stored(m_petrov), u"3|0.00|0.00|12.35"_s);
        QCOMPARE(stored(m_sidorov), u"7|100.00|0.00|0.00"_s);

        // Right after the close, the check finds no difference and no change in the totals.
        store.check(march);
        QCOMPARE(lines(store), QStringList());
        // With the guard trigger off, the closed month's journal can be changed without a refusal.
        m_db.exec(u"alter table accounts_dep.smena disable trigger smena_month_guard"_s);
        // Sidorov's single row gains a piece and an hour. His hours go from 7 to 8 and his
        // piecework from 100.00 to 110.00, one more piece at 10, and both figures are reported
        // against the stored totals.
        m_db.exec(u"update accounts_dep.smena set kol_vo=kol_vo+1, time=time+1 where w_id=:w"_s,
                  {{u"w"_s, m_sidorov}});
        m_db.exec(u"alter table accounts_dep.smena enable trigger smena_month_guard"_s);
        store.check(march);
        QStringList totals;
        for (const QString &line : lines(store)) {
            if (line.endsWith(u"|Итоги месяца изменились после закрытия"_s))
                totals << line;
        }
        QCOMPARE(totals,
                 QStringList(
                     {u"Сидоров С.С.|Итог при закрытии: часы||7|8|Итоги месяца изменились после закрытия"_s,
                      u"Сидоров С.С.|Итог при закрытии: сделка||100.00|110.00|Итоги месяца изменились "
                      "после закрытия"_s}));
    }

    // A month without records closes with no worker's totals.
    void closeAnEmptyMonth()
    {
        // init has emptied the month tables, so March has no records at all.
        MonthCheckStore store(m_db.data());
        const Checked<int> closed = store.close(march, 0, u"Администратор"_s, u"ПК-1"_s);
        QVERIFY2(closed.isPassed(), qPrintable(closed.message()));
        QCOMPARE(closed.value(), 0);
        QVERIFY(store.state(march).closed);
        // The close row is written, but no per-worker totals are.
        QCOMPARE(m_db.count(u"accounts_dep.month_close_total"_s), 0);
    }

    // Refused while the differences are not those the administrator
    // accepted, and once closed; reopening keeps the close, and a second
    // close is a record of its own.
    void closeAndReopen()
    {
        // makeMonth leaves differences, so the check finds a positive count.
        makeMonth();
        MonthCheckStore store(m_db.data());
        QCOMPARE(store.state(march).text(), u"Месяц открыт."_s);
        store.check(march);
        const int found = store.differences().recordCount();
        QVERIFY(found > 0);
        // Accepting 0 while the check found `found` differences is refused. The message gives the
        // current count, and the month stays open.
        QCOMPARE(store.close(march, 0, u"Администратор"_s, u"ПК-1"_s).message(),
                 u"Пока месяц проверялся, его записи изменились: расхождений теперь %1. Месяц не закрыт; "
                 "проверьте его снова."_s.arg(found));
        QVERIFY(!store.state(march).closed);

        // Passing the count the check found lets the month close despite the differences.
        QVERIFY(store.close(march, found, u"Администратор"_s, u"ПК-1"_s).isPassed());
        MonthState state = store.state(march);
        QVERIFY(state.closed);
        QCOMPARE(state.closedRole, u"Администратор"_s);
        QCOMPARE(state.closedHost, u"ПК-1"_s);
        // closedAt is taken from the close itself and must be within two minutes of now.
        QVERIFY(qAbs(state.closedAt.secsTo(QDateTime::currentDateTime())) < 120);
        QCOMPARE(state.text(), u"Месяц закрыт с "_s + state.closedAt.toString(u"dd.MM.yyyy HH:mm"_s) +
                                   u" (Администратор, рабочее место ПК-1)."_s);
        // A second close of a closed month is refused with its own message, whichever workstation
        // asks.
        QCOMPARE(store.close(march, found, u"Администратор"_s, u"ПК-2"_s).message(),
                 u"Месяц Март 2025 уже закрыт."_s);
        // The rebuilds of a closed month are refused before anything else.
        try {
            // A rebuild of a closed month throws a DbError carrying the closed-month refusal,
            // instead of returning a refused Checked.
            store.rebuild(march);
            QFAIL("a closed month rebuilt");
        } catch (const DbError &error) {
            QCOMPARE(error.closedMonthRefusal(), kClosed);
        }

        // Reopening from another workstation records that host while keeping the original close's
        // host.
        QVERIFY(store.reopen(march, u"Администратор"_s, u"ПК-2"_s).isPassed());
        state = store.state(march);
        QVERIFY(!state.closed);
        QCOMPARE(state.reopenedHost, u"ПК-2"_s);
        QCOMPARE(state.closedHost, u"ПК-1"_s);
        QVERIFY(state.text().startsWith(u"Месяц открыт с "_s));
        QCOMPARE(store.reopen(march, u"Администратор"_s, u"ПК-2"_s).message(),
                 u"Месяц Март 2025 не закрыт."_s);
        // Once the month is open again, the rebuild is refused only because makeMonth's records
        // lack a group or night flag, as in nothingLeftAfterTheRebuilds.
        QVERIFY(store.rebuild(march).isRefused()); // open again: refused only for its records

        // Closing again adds a new month_close row. The month column stores 3 for March, one above
        // the MonthPeriod index.
        QVERIFY(store.close(march, found, u"Администратор"_s, u"ПК-3"_s).isPassed());
        QCOMPARE(m_db.count(u"accounts_dep.month_close where year=2025 and month=3"_s), 2);
        // Only the latest close lacks reopened_at, and stored() reads that close's totals.
        QCOMPARE(m_db.count(u"accounts_dep.month_close where reopened_at is null"_s), 1);
    }

    // Foremen save entries of the month from several workstations while the
    // administrator closes it: each save is either in the stored totals or
    // refused, and nothing changes the month afterwards.
    void closeRacingSaves()
    {
        // The clean month closes with 0 accepted only if nothing but the racing saves changes it.
        makeCleanMonth();
        MonthCheckStore store(m_db.data());
        store.check(march);
        QCOMPARE(store.differences().recordCount(), 0);
        const int before = m_db.count(u"accounts_dep.smena"_s);

        // These are shared between the threads. The counters are atomic, and errors is guarded by
        // errorsLock.
        constexpr int foremen = 4;
        std::atomic<bool> closing = false;
        std::atomic<int> saved = 0;
        std::atomic<int> refused = 0;
        QStringList errors;
        std::mutex errorsLock;
        std::vector<std::thread> threads;
        for (int f = 0; f < foremen; ++f) {
            threads.emplace_back([&, f] {
                const QString name = u"foreman%1"_s.arg(f);
                try {
                    // Each thread opens its own named connection, so the saves arrive as from
                    // separate workstations.
                    DataModule client(nullptr, name);
                    client.connectTo(connectionString(m_db.name(), test::TestDatabase::host()));
                    EntryStore entries(client);
                    // Saves go on until one is refused after the close began.
                    for (int n = 0; n < 100000; ++n) {
                        JournalEntry entry;
                        entry.worker = f % 2 ? m_ivanov : m_petrov;
                        entry.product = m_product;
                        entry.operation = m_operation;
                        entry.price = Decimal::fromInt(10);
                        entry.quantity = 1;
                        // (f·7 + n) mod 28 spreads each foreman's saves over days 1 to 28 of
                        // March.
                        entry.date = march.first.addDays((f * 7 + n) % 28);
                        entry.shift = 1 + f % 3;
                        entry.colour = f * 1000 + n; // never a duplicate
                        entry.hours = 1;
                        try {
                            if (entries.insert(entry).isPassed())
                                ++saved;
                        } catch (const DbError &error) {
                            // Any refusal other than the closed-month one is rethrown to the outer
                            // catch and ends up in errors.
                            if (error.closedMonthRefusal() != kClosed)
                                throw;
                            ++refused;
                            // The loop stops only on a refusal seen after closing is set;
                            // otherwise it runs up to 100000 saves.
                            if (closing)
                                break;
                        }
                    }
                } catch (const DbError &error) {
                    const std::lock_guard lock(errorsLock);
                    errors << error.message();
                }
            });
        }
        // The test waits for 40 saves in all so the close starts while saves are still in flight.
        while (saved < foremen * 10)
            QThread::msleep(1);
        closing = true;
        // Closing with 0 accepted also requires that no save lands between the close's check and
        // its totals.
        const Checked<int> closed = store.close(march, 0, u"Администратор"_s, u"ПК-1"_s);
        for (std::thread &thread : threads)
            thread.join();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QVERIFY2(closed.isPassed(), qPrintable(closed.message()));
        // Each foreman stops only after a refusal, so there are at least four.
        QVERIFY(refused >= foremen);
        // Only the saves that passed left a row; refused ones added nothing.
        QCOMPARE(m_db.count(u"accounts_dep.smena"_s), before + saved);
        // What the close stored is the month as it stands: every save before
        // it, none after.
        store.check(march);
        QCOMPARE(lines(store), QStringList());
        // The stored hours equal March's journal hours plus every household record's count, so the
        // close captured every save that landed before it.
        QCOMPARE(
            m_db.scalar(u"select sum(hours) from accounts_dep.month_close_total"_s).toInt(),
            m_db.scalar(u"select sum(time) from accounts_dep.smena where data >= '2025-03-01' and data < "
                        "'2025-04-01'"_s)
                    .toInt() +
                m_db.scalar(u"select sum(cnt) from accounts_dep.fatigue"_s).toInt());
    }

    // Every write of the client dated in a closed month is refused by the
    // database with the one message, and changes nothing; the same writes
    // in the open month after it pass.
    void clientWritesOfAClosedMonth_data()
    {
        // Each data row names one write. Every write dated in the closed March expects the
        // refusal; only the open-month row does not.
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("refused");
        for (const char *write :
             {"journal entry saved", "journal entry changed", "journal entry moved out",
              "journal entry moved in", "journal entry deleted", "journal entry re-timed",
              "journal entry accepted", "household record saved", "household record changed",
              "household record deleted", "average piecework", "hours upkeep", "shift rebuild",
              "household rebuild", "both rebuilds", "product deleted with its journal rows"})
            QTest::newRow(write) << QString::fromLatin1(write) << true;
        QTest::newRow("journal entry of the open month") << u"open month"_s << false;
    }
    void clientWritesOfAClosedMonth()
    {
        QFETCH(QString, write);
        QFETCH(bool, refused);
        makeCleanMonth();
        // The product gets its own operation and a zero-hour March journal row, so deleting it
        // with its rows touches the closed month.
        const int doomed = m_db.addProduct(u"КР-9"_s, m_group);
        const int doomedOperation = m_db.addOperation(m_db.addKind(u"Резка"_s), doomed);
        m_db.addJournalRow(m_ivanov, doomedOperation, QDate(2025, 3, 20), 1, 0);
        MonthCheckStore store(m_db.data());
        // The month is rebuilt before the close so that closing with 0 accepted differences
        // passes.
        QVERIFY(store.rebuild(march).isPassed());
        QVERIFY(store.close(march, 0, u"Администратор"_s, u"ПК-1"_s).isPassed());
        // This April row is the target for "moved in".
        const int april = m_db.addJournalRow(m_sidorov, m_operation, QDate(2025, 4, 2), 1, 4);
        // This is Ivanov's first March journal row, which the change, move, delete, re-time and
        // accept writes use.
        const int row =
            m_db.scalar(u"select min(id) from accounts_dep.smena where w_id=:w"_s, {{u"w"_s, m_ivanov}})
                .toInt();
        const int record =
            m_db.scalar(u"select min(id) from accounts_dep.fatigue where id_p=:w"_s, {{u"w"_s, m_ivanov}})
                .toInt();
        // This is March's fingerprint before the write. It must be unchanged afterwards whether
        // the write was refused or, for the open-month row, dated outside March.
        const QString before = month();

        DataModule &data = m_db.data();
        JournalEntry entry;
        entry.worker = m_ivanov;
        entry.product = m_product;
        entry.operation = m_operation;
        entry.price = Decimal::fromInt(10);
        entry.quantity = 2;
        entry.date = QDate(2025, 3, 12);
        entry.shift = 1;
        entry.hours = 3;
        HouseholdRecord household;
        household.worker = m_petrov;
        household.kind = 7777;
        household.group = m_group;
        household.date = QDate(2025, 3, 12);
        household.hours = 2;
        household.price = Decimal::fromInt(10);
        // The lambdas capture entry by reference, so a write that changes its date does so only
        // for its own data row; the whole test function runs again for each row.
        const QHash<QString, std::function<void()>> writes{
            {u"journal entry saved"_s, [&] { EntryStore(data).insert(entry); }},
            {u"journal entry changed"_s, [&] { EntryStore(data).change(row, entry); }},
            {u"journal entry moved out"_s,
             [&] {
                 // Moving a March row out to April is still a write to the closed month, because
                 // the row leaves it.
                 entry.date = QDate(2025, 4, 3);
                 EntryStore(data).change(row, entry);
             }},
            {u"journal entry moved in"_s, [&] { EntryStore(data).change(april, entry); }},
            {u"journal entry deleted"_s, [&] { EntryStore(data).remove(row); }},
            {u"journal entry re-timed"_s, [&] { EntryStore(data).changeHours(row, 2); }},
            {u"journal entry accepted"_s, [&] { journal::Acceptance(data).toggle(row, u"no"_s); }},
            {u"household record saved"_s, [&] { HouseholdStore(data).insert(household); }},
            {u"household record changed"_s, [&] { HouseholdStore(data).change(record, household); }},
            {u"household record deleted"_s, [&] { HouseholdStore(data).remove(record); }},
            {u"average piecework"_s, [&] { HouseholdStore(data).computeAveragePiecework(3, 2025); }},
            {u"hours upkeep"_s,
             [&] {
                 // Upserting Petrov's shift hours for 1 March is written against the closed month.
                 HoursUpkeep(data).shiftHours(m_petrov, 1, QDate(2025, 3, 1), HoursUpkeep::Mode::Upsert);
             }},
            {u"shift rebuild"_s, [&] { ShiftSheetStore(data).rebuild(march); }},
            {u"household rebuild"_s, [&] { PieceworkStore(data).rebuild(march); }},
            {u"both rebuilds"_s, [&] { store.rebuild(march); }},
            {u"product deleted with its journal rows"_s,
             [&] {
                 // The flags passed to remove are listed as {true, true, true}; this data row is
                 // named for deleting the product together with its journal rows, including the
                 // one in March.
                 ProductsStore(data).remove(doomed, {true, true, true});
             }},
            {u"open month"_s,
             [&] {
                 // Dated 12 April, the insert lands in the open month and leaves March's
                 // fingerprint alone.
                 entry.date = QDate(2025, 4, 12);
                 QVERIFY(EntryStore(data).insert(entry).isPassed());
             }},
        };
        // This fails clearly if a data row names a write with no matching lambda.
        QVERIFY(writes.contains(write));
        QString refusal;
        try {
            // A write that returns without throwing leaves refusal empty.
            writes.value(write)();
        } catch (const DbError &error) {
            // A DbError that is not the closed-month refusal gives an empty text, which fails with
            // the error's message.
            refusal = error.closedMonthRefusal();
            QVERIFY2(!refusal.isEmpty(), qPrintable(error.message()));
        }
        QCOMPARE(refusal, refused ? kClosed : QString());
        QCOMPARE(month(), before);
    }

private:
    // A month with a difference of every kind, the names of its odd rows in
    // m_rows.
    void makeMonth()
    {
        // m_rows maps names like "no product" to row ids, which the expected lines and later
        // repairs use.
        m_rows.clear();
        const QDate d1 = march.first;
        // The day is 1-based within March, and the operation is always the shared one.
        auto journal = [&](int worker, int day, int shift, int hours) {
            return m_db.addJournalRow(worker, m_operation, d1.addDays(day - 1), shift, hours);
        };
        // This inserts a household record directly and returns its id, so it can write a null or
        // unknown group.
        auto household = [&](int worker, int kind, int night, const QVariant &group, int day, int hours) {
            return m_db
                .scalar(
                    u"insert into accounts_dep.fatigue(id_p, id_o, id_nom, d_date, i_mnth, i_year, i_smena, "
                    u"cnt, "
                    "price, i_holiday, i_night) values (:w, :k, :g, :d, 3, 2025, 1, :h, 10, 0, :n) returning id"_s,
                    {{u"w"_s, worker},
                     {u"k"_s, kind},
                     {u"g"_s, group},
                     {u"d"_s, d1.addDays(day - 1)},
                     {u"h"_s, hours},
                     {u"n"_s, night}})
                .toInt();
        };
        // Kind 0 with a shift number is a shift row; shift 0 with a kind is a household row, as
        // used below.
        auto hours = [&](int worker, int shift, int kind, int night, int group, const QString &cells) {
            // cells: "day=hours,..."
            QStringList columns{u"w_id"_s,   u"smena"_s, u"i_type"_s, u"i_night"_s,
                                u"id_nom"_s, u"month"_s, u"year"_s};
            QStringList values{QString::number(worker),
                               QString::number(shift),
                               QString::number(kind),
                               QString::number(night),
                               QString::number(group),
                               u"3"_s,
                               u"2025"_s};
            for (const QString &cell : cells.split(u',', Qt::SkipEmptyParts)) {
                // A cell like "3=8" becomes column d3 with value 8. An empty cells string adds no
                // day columns.
                columns << u"d"_s + cell.section(u'=', 0, 0);
                values << cell.section(u'=', 1);
            }
            // The values are joined into the SQL text itself, which the integers and the
            // "day=hours" pairs used here allow.
            m_db.exec(u"insert into accounts_dep.h_tabel("_s + columns.join(u',') + u") values ("_s +
                      values.join(u',') + u')');
        };

        journal(m_ivanov, 3, 1, 8);
        journal(m_ivanov, 4, 1, 5);
        // Day 4 has 4 where the journal has 5. Day 6 has 0 where the journal has nothing.
        hours(m_ivanov, 1, 0, 0, 0, u"3=8,4=4,6=0"_s); // day 4 short, day 6 zero where empty
        // A second row for the same worker, shift and kind is reported as a repeat.
        hours(m_ivanov, 1, 0, 0, 0, u"3=8"_s);         // a second row of the same key
        household(m_ivanov, 7777, 0, m_group, 7, 4);
        // This row matches the household record on day 7 and must give no line.
        hours(m_ivanov, 0, 7777, 0, m_group, u"7=4"_s); // as it should be

        // Days 10 to 12 of shift 2 have no hours row. The two rows altered below still count
        // toward those days.
        journal(m_petrov, 10, 2, 6); // no hours row at all
        m_rows[u"no product"_s] = journal(m_petrov, 11, 2, 4);
        m_db.exec(u"update accounts_dep.smena set i_id=999999 where id=:id"_s,
                  {{u"id"_s, m_rows[u"no product"_s]}});
        m_rows[u"no operation"_s] = journal(m_petrov, 12, 2, 2);
        m_db.exec(u"update accounts_dep.smena set o_id=7000 where id=:id"_s,
                  {{u"id"_s, m_rows[u"no operation"_s]}});
        // A null int QVariant writes a null id_nom.
        m_rows[u"no group"_s] = household(m_petrov, 7777, 0, QVariant(QMetaType::fromType<int>()), 9, 1);
        // 999999 is used as a group id the book does not have.
        m_rows[u"group gone"_s] = household(m_petrov, 7777, 0, 999999, 9, 2);
        // The record is inserted with a night flag and then given a null one.
        m_rows[u"no night"_s] = household(m_petrov, 7777, 0, m_group, 9, 3);
        m_db.exec(u"update accounts_dep.fatigue set i_night=null where id=:id"_s,
                  {{u"id"_s, m_rows[u"no night"_s]}});

        // Sidorov's day 1 has no journal row, so it is an extra row.
        hours(m_sidorov, 3, 0, 0, 0, u"1=5"_s); // no journal for it
        // This second row has no day cells, so its repeat line has an empty day and values.
        hours(m_sidorov, 3, 0, 0, 0, u""_s);    // an empty second row
        // Kind 7778 with the night flag shows as average piecework, night, under the group's name.
        household(m_sidorov, 7778, 1, m_group, 8, 3);

        // The deleted worker's row also has no hours row, so it gives two lines.
        m_rows[u"gone"_s] = journal(m_gone, 5, 1, 7);
    }

    // A month the rebuilds leave as it is: journal rows at 10 a piece (12
    // pieces, 2 rejected), household records by night flag.
    void makeCleanMonth()
    {
        const QDate d1 = march.first;
        // Ivanov's two journal rows, 8 and 5 hours, give the 13 journal hours of the close test;
        // Sidorov's gives 7.
        m_db.addJournalRow(m_ivanov, m_operation, d1, 1, 8);
        m_db.addJournalRow(m_ivanov, m_operation, d1.addDays(1), 2, 5);
        m_db.addJournalRow(m_sidorov, m_operation, d1.addDays(2), 1, 7);
        // The price is bound as text and cast to numeric in the SQL, keeping its four decimals.
        auto household = [&](int worker, int kind, int night, int day, int hours, const char *price) {
            m_db.exec(
                u"insert into accounts_dep.fatigue(id_p, id_o, id_nom, d_date, i_mnth, i_year, i_smena, cnt, "
                "price, i_holiday, i_night) values (:w, :k, :g, :d, 3, 2025, 1, :h, :p::numeric, 0, :n)"_s,
                {{u"w"_s, worker},
                 {u"k"_s, kind},
                 {u"g"_s, m_group},
                 {u"d"_s, d1.addDays(day - 1)},
                 {u"h"_s, hours},
                 {u"p"_s, QString::fromLatin1(price)},
                 {u"n"_s, night}});
        };
        // Each night flag's money is rounded on its own, as the timesheet's lines.
        household(m_ivanov, 7777, 0, 4, 3, "11.1115"); // 33.3345
        // 5 × 8.3329 = 41.6645. Kinds 7777 and 7782 both show under household works.
        household(m_ivanov, 7782, 1, 5, 5, "8.3329");  // 41.6645
        // 3 × 4.1166 = 12.3498, which the close stores as 12.35 average piecework.
        household(m_petrov, 7778, 0, 6, 3, "4.1166");
        // The rebuild brings the hours rows in line with these records, so a check finds nothing.
        QVERIFY(MonthCheckStore(m_db.data()).rebuild(march).isPassed());
    }

    QString stored(int worker) const
    {
        // Only the close with no reopened_at is read, so after a reopen and a second close,
        // stored() gives the latest totals.
        return m_db
            .scalar(
                u"select t.hours || '|' || t.piecework || '|' || t.household || '|' || t.average "
                "from accounts_dep.month_close_total t join accounts_dep.month_close c on c.id = t.close_id "
                "where c.reopened_at is null and t.w_id = :w"_s,
                {{u"w"_s, worker}})
            .toString();
    }

    // Every row of March in the journal, the household records and the
    // hours timesheet.
    QString month() const
    {
        // The three tables' March rows are hashed in id order. coalesce makes an empty table hash
        // as an empty string, so an empty month still gives a stable value.
        return m_db
            .scalar(
                u"select md5((select coalesce(string_agg(s::text, '|' order by s.id), '') from "
                "accounts_dep.smena s where s.data < '2025-04-01') || (select coalesce(string_agg(f::text, "
                "'|' "
                "order by f.id), '') from accounts_dep.fatigue f where f.d_date < '2025-04-01') || "
                "(select coalesce(string_agg(h::text, '|' order by h.id), '') from accounts_dep.h_tabel h "
                "where h.month = 3))"_s)
            .toString();
    }

    // Each difference row becomes fio|line|day|in_sheet|in_records|what; a null field becomes an
    // empty string, which the expected lines rely on.
    static QStringList lines(MonthCheckStore &store)
    {
        Dataset &rows = store.differences();
        QStringList out;
        for (int row = 0; row < rows.recordCount(); ++row) {
            QStringList fields;
            for (const char *field : {"fio", "line", "day", "in_sheet", "in_records", "what"}) {
                const QVariant value = rows.valueAt(row, QString::fromLatin1(field));
                fields << (value.isNull() ? QString() : value.toString());
            }
            out << fields.join(u'|');
        }
        return out;
    }

    test::TestDatabase m_db;
    int m_group = 0, m_product = 0, m_operation = 0;
    int m_ivanov = 0, m_petrov = 0, m_sidorov = 0, m_gone = 0;
    // This holds makeMonth's odd row ids by name. makeMonth clears it, and later tests read it for
    // the current month only.
    QHash<QString, int> m_rows;
};

QTEST_MAIN(MonthCheckTest)
#include "tst_monthcheck.moc"
