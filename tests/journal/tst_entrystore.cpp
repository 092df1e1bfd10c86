// The entry store's rules without the window: the duplicate test of a
// journal row, the hours a row and a day may hold, and the texts the entry
// window shows for an operation.

#include "core/datamodule.h"
#include "db/decimal.h"
#include "journal/entrystore.h"
#include "scriptedmessages.h"
#include "testdatabase.h"

#include <QtTest>
#include <limits>

using namespace Qt::StringLiterals;
using namespace kordel;

class EntryStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_db.create(), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
        m_worker = m_db.addWorker(u"Иванов И.И."_s);
        const int product = m_db.addProduct(u"КР-1"_s, m_db.addGroup(u"Корпуса"_s));
        m_operation = m_db.addOperation(m_db.addKind(u"Сборка"_s), product);
        m_product = product;
    }

    // A row of the same worker, operation, product, date, shift and colour
    // refuses the entry; the row being changed does not refuse itself.
    void duplicate_data()
    {
        QTest::addColumn<int>("shift");
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("dayOffset");
        QTest::addColumn<bool>("exceptItself");
        QTest::addColumn<bool>("refused");
        QTest::newRow("the same row") << 1 << 0 << 0 << false << true;
        QTest::newRow("the row itself, changed") << 1 << 0 << 0 << true << false;
        QTest::newRow("another colour") << 1 << 5 << 0 << false << false;
        QTest::newRow("another shift") << 2 << 0 << 0 << false << false;
        QTest::newRow("another day") << 1 << 0 << 1 << false << false;
    }
    void duplicate()
    {
        QFETCH(int, shift);
        QFETCH(int, colour);
        QFETCH(int, dayOffset);
        QFETCH(bool, exceptItself);
        QFETCH(bool, refused);
        m_db.exec(u"delete from accounts_dep.smena"_s);
        test::ScriptedMessages messages;
        EntryStore store(m_db.data());
        JournalEntry entry;
        entry.worker = m_worker;
        entry.product = m_product;
        entry.operation = m_operation;
        entry.price = *Decimal::parse(u"10"_s);
        entry.quantity = 5;
        entry.date = QDate(2025, 3, 10);
        entry.shift = 1;
        entry.hours = 8;
        const int written = store.insert(entry).value();

        JournalEntry other = entry;
        other.shift = shift;
        other.colour = colour;
        other.date = entry.date.addDays(dayOffset);
        const Check check = store.checkDuplicate(other, exceptItself ? written : 0);
        QCOMPARE(check.isRefused(), refused);
        QCOMPARE(check.message(), refused ? u"Позиция с такими параметрами уже заведена!"_s : QString());
        QVERIFY(messages.shown.isEmpty());
    }

    // A row holds at most the 24 hours of a day, and the worker's day cell
    // the exact sum of his rows; a write that would break either is refused
    // and leaves the rows and the cell as they were, with no transaction
    // left open.  `others` are the hours of the worker's other rows of the
    // day, written before by other software.
    void hoursOfADay_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("hours"); // the row's hours after the action
        QTest::addColumn<QList<int>>("others");
        QTest::addColumn<QString>("refusal");
        const QString day = u"В сутках 24 часа: часов не может быть больше 24."_s;
        const QString cell = HoursUpkeep::cellOverflowMessage();
        constexpr int most = std::numeric_limits<int>::max();
        const QList<int> none;
        const QList<int> nearlyFull{999999999, most - 999999999 - 15}; // room for 15 hours

        QTest::newRow("insert 24") << u"insert"_s << 24 << none << QString();
        QTest::newRow("insert 25") << u"insert"_s << 25 << none << day;
        QTest::newRow("change to 24") << u"change"_s << 24 << none << QString();
        QTest::newRow("change to 25") << u"change"_s << 25 << none << day;
        QTest::newRow("re-time to 24") << u"retime"_s << 24 << none << QString();
        QTest::newRow("re-time to 25") << u"retime"_s << 25 << none << day;
        QTest::newRow("re-time to 999999999") << u"retime"_s << 999999999 << none << day;

        QTest::newRow("insert up to the cell's largest sum") << u"insert"_s << 15 << nearlyFull << QString();
        QTest::newRow("insert past the cell") << u"insert"_s << 16 << nearlyFull << cell;
        QTest::newRow("change up to the cell's largest sum") << u"change"_s << 15 << nearlyFull << QString();
        QTest::newRow("change past the cell") << u"change"_s << 16 << nearlyFull << cell;
        QTest::newRow("re-time past the cell") << u"retime"_s << 24 << nearlyFull << cell;
        QTest::newRow("delete from a day the cell cannot hold")
            << u"remove"_s << 0 << QList<int>{most, most} << cell;
    }
    void hoursOfADay()
    {
        QFETCH(QString, action);
        QFETCH(int, hours);
        QFETCH(QList<int>, others);
        QFETCH(QString, refusal);
        EntryStore store(m_db.data());
        const int worker = m_db.addWorker(u"Часов Ч.Ч."_s);
        JournalEntry entry;
        entry.worker = worker;
        entry.product = m_product;
        entry.operation = m_operation;
        entry.price = *Decimal::parse(u"10"_s);
        entry.quantity = 5;
        entry.date = QDate(2025, 3, 12);
        entry.shift = 2;
        entry.hours = 8;
        int row = 0;
        if (action != u"insert"_s) {
            const Checked<int> first = store.insert(entry);
            QVERIFY(first.isPassed());
            row = first.value();
        }
        for (const int h : others)
            m_db.addJournalRow(worker, m_operation, entry.date, entry.shift, h);
        const QString before = state(worker, entry.date);

        Check check = Check::passed();
        JournalEntry changed = entry;
        changed.hours = hours;
        if (action == u"insert"_s) {
            const Checked<int> inserted = store.insert(changed);
            check = inserted;
            QCOMPARE(inserted.value() == 0, check.isRefused());
        } else if (action == u"change"_s) {
            check = store.change(row, changed);
        } else if (action == u"retime"_s) {
            check = store.changeHours(row, hours);
        } else {
            check = store.remove(row);
        }
        QCOMPARE(check.message(), refusal);
        QVERIFY(!inTransaction());
        if (check.isRefused()) {
            QCOMPARE(state(worker, entry.date), before);
        } else {
            qint64 sum = action == u"remove"_s ? 0 : hours;
            for (const int h : others)
                sum += h;
            QCOMPARE(m_db.scalar(u"select d12 from accounts_dep.h_tabel where w_id=:w and smena=2"_s,
                                 {{u"w"_s, worker}})
                         .toLongLong(),
                     sum);
        }

        // The connection is as good as before: the next save goes through.
        JournalEntry next = entry;
        next.date = entry.date.addDays(1);
        QVERIFY(store.insert(next).isPassed());
        QCOMPARE(m_db.count(u"accounts_dep.smena where w_id=:w and data=:d"_s,
                            {{u"w"_s, worker}, {u"d"_s, next.date}}),
                 1);
    }

    void operationTexts()
    {
        QCOMPARE(EntryStore::operationText(u" КР-1 "_s, u"Покраска "_s, 1), u"КР-1; Покраска; Заготовки"_s);
        QCOMPARE(EntryStore::operationText(u"КР-1"_s, u"Сборка"_s, 0), u"КР-1; Сборка; Готовая продукция"_s);
        QVERIFY(EntryStore::isPainting(u"КР-1; краска; Заготовки"_s));
        QVERIFY(!EntryStore::isPainting(u"КР-1; Сборка; Заготовки"_s));
    }

private:
    // The worker's rows of the day (hours each) and his timesheet rows.
    QString state(int worker, const QDate &date) const
    {
        return m_db
            .scalar(
                u"select coalesce((select string_agg(id || ':' || time, ' ' order by id) "
                "from accounts_dep.smena where w_id=:w and data=:d), '') || ' | ' || "
                "coalesce((select string_agg(smena || ':' || coalesce(d12::text, '-'), ' ' order by smena) "
                "from accounts_dep.h_tabel where w_id=:w), '')"_s,
                {{u"w"_s, worker}, {u"d"_s, date}})
            .toString();
    }

    // A transaction left open on the client's connection would hold a
    // transaction id once anything was written.
    bool inTransaction() const
    {
        return !m_db.scalar(u"select pg_current_xact_id_if_assigned() is null"_s).toBool();
    }

    test::TestDatabase m_db;
    int m_worker = 0;
    int m_product = 0;
    int m_operation = 0;
};

QTEST_MAIN(EntryStoreTest)
#include "tst_entrystore.moc"
