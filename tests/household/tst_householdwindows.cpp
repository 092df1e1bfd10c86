// The household works journal (Form25) and its entry window (Form24) driven
// offscreen: the day-off rule, entry with prices and refusals, the sum that
// follows the hours, change, deletion and the average-piecework button.

#include "books/booksmodule.h"
#include "core/datamodule.h"
#include "guitest.h"
#include "household/householdentrywindow.h"
#include "household/householdjournalwindow.h"
#include "household/householdmodule.h"
#include "household/householdstore.h"
#include "modulehost.h"
#include "scriptedmessages.h"
#include "serveroutage.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;
using kordel::test::button;
using kordel::test::child;
using kordel::test::onModal;

namespace {

// Returns whatever pick the test has set, without asking the user. An empty group pick is how the
// refusals test enters no group.
class ScriptedPickers : public HouseholdPickers
{
public:
    std::optional<WorkerPick> worker() override { return workerPick; }
    std::optional<GroupPick> group() override { return groupPick; }
    std::optional<WorkerPick> workerPick;
    std::optional<GroupPick> groupPick;
};

// Calendar days of March 2025: the 8th is a Saturday, the 9th a Sunday and the 10th a Monday. Each
// falls in its own day cell, such as d10 for Monday.
const QDate kWednesday(2025, 3, 5);
const QDate kSaturday(2025, 3, 8);
const QDate kSunday(2025, 3, 9);
const QDate kMonday(2025, 3, 10);

} // namespace

class HouseholdWindowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One database and one set of modules is shared by all tests. The windows opened below are the
    // same objects each time.
    void initTestCase()
    {
        QVERIFY2(m_db.create(), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
        // Kind 7777 gets a norm price of 150, which the entry window shows and multiplies. Kind
        // 7783 loses its price, to drive the "no price" refusal.
        m_db.exec(u"update accounts_dep.norm set price=150 where o_id=7777"_s);
        m_db.exec(u"update accounts_dep.norm set price=null where o_id=7783"_s);
        m_group = m_db.addGroup(u"Тара"_s);
        DataModule &data = m_db.data();
        m_host = std::make_unique<test::TestHost>(data);
        m_books = std::make_unique<BooksModule>();
        m_books->initialize(m_host->context());
        // The household module is built on the initialized books module, so the books module must
        // be initialized first. The pickers are set on the entry window after initialization.
        m_windows = std::make_unique<HouseholdModule>(*m_books);
        m_windows->initialize(m_host->context());
        m_windows->entry().setPickers(&m_pickers);
    }

    // Clearing before each test means every check on shown messages counts only that test's own
    // messages.
    void init() { m_messages.clear(); }

    // Opening from the daily journal leaves the box alone; a date picked by
    // the user ticks it on weekends (bold on red) and clears it otherwise.
    void dayOffRule()
    {
        HouseholdJournalWindow &journal = m_windows->journal();
        auto *box = child<QCheckBox>(&journal, u"CBox1"_s);
        // The shared journal's box starts unticked, so the first check can show that the opener's
        // Sunday did not tick it.
        box->setChecked(false);
        // Set in the modal callback; checking it afterwards confirms the callback really ran.
        bool opened = false;
        onModal(u"Form25"_s, [&](QDialog *) {
            opened = true;
            QVERIFY(!box->isChecked()); // a Sunday, set by the opener
            QCOMPARE(journal.date(), kSunday);
            // Changing the date edit counts as a user pick. Saturday ticks the box and styles it
            // bold on red; Monday clears both the tick and the style.
            child<QDateEdit>(&journal, u"DTPcker1"_s)->setDate(kSaturday);
            QVERIFY(box->isChecked());
            QVERIFY(box->styleSheet().contains(u"font-weight: bold"_s));
            QVERIFY(box->styleSheet().contains(u"#ff0000"_s));
            child<QDateEdit>(&journal, u"DTPcker1"_s)->setDate(kMonday);
            QVERIFY(!box->isChecked());
            QVERIFY(box->styleSheet().isEmpty());
            box->setChecked(true); // by hand
            QVERIFY(journal.isDayOff());
        });
        journal.open(kSunday);
        QVERIFY(opened);
        // The box is reset because later tests reuse the same journal window.
        box->setChecked(false);
    }

    // New records priced from the kind's norm price; the list shows them.
    void newRecord_data()
    {
        QTest::addColumn<bool>("dayOff");
        QTest::addColumn<bool>("night");
        QTest::addColumn<QString>("price");
        QTest::newRow("working day") << false << false << u"150.0000"_s;
        QTest::newRow("day off with night") << true << true << u"360.0000"_s;
    }
    void newRecord()
    {
        QFETCH(bool, dayOff);
        QFETCH(bool, night);
        QFETCH(QString, price);
        const int worker = m_db.addWorker(u"Иванов И.И."_s);
        // Each run gets a new worker, and the pickers return that worker and group A when Button3
        // and Button4 are clicked.
        m_pickers.workerPick = WorkerPick{worker, u"Иванов И.И."_s, 0};
        m_pickers.groupPick = GroupPick{m_group, u"Тара"_s};
        HouseholdEntryWindow &entry = m_windows->entry();
        onModal(u"Form24"_s, [&](QDialog *window) {
            QCOMPARE(window->windowTitle(), u"Хоз. работы/среднесдельная (24)"_s);
            // The window opens with 0 hours and kind 7777 chosen, with its norm price of 150
            // shown.
            QCOMPARE(child<QLineEdit>(window, u"Edit6"_s)->text(), u"0"_s);
            QCOMPARE(child<QComboBox>(window, u"cb_type_work"_s)->currentData().toInt(), 7777);
            QCOMPARE(child<QLineEdit>(window, u"DBEdit1"_s)->text(), u"150"_s);
            QVERIFY(child<QCheckBox>(window, u"CBox1"_s)->isEnabled());
            button(window, u"Button3"_s)->click();
            button(window, u"Button4"_s)->click();
            QCOMPARE(child<QLineEdit>(window, u"Edit1"_s)->text(), u"Иванов И.И."_s);
            QCOMPARE(child<QLineEdit>(window, u"Edit2"_s)->text(), u"Тара"_s);
            auto *hours = child<QLineEdit>(window, u"Edit6"_s);
            hours->clear();
            QTest::keyClicks(hours, u"8"_s);
            // The sum follows each keystroke: 8 hours × 150 = 1200.
            QCOMPARE(child<QLineEdit>(window, u"DBEdit2"_s)->text(), u"1200"_s); // follows the hours
            child<QCheckBox>(window, u"CBox1"_s)->setChecked(night);
            button(window, u"Button1"_s)->click();
        });
        // The date, the day-off flag and the shift go in together. The 1 is stored as i_smena.
        // openNew returns true once the record is saved.
        QVERIFY(entry.openNew({kWednesday, dayOff, 1}));
        QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.lastText()));
        // Price, hours and the three flags are joined into one string, for example "360.0000 8
        // 111". The price is 150×2×1.2 on a day off at night.
        QCOMPARE(m_db.scalar(u"select price::text || ' ' || cnt || ' ' || i_holiday || i_night || i_smena "
                             "from accounts_dep.fatigue where id_p=:w"_s,
                             {{u"w"_s, worker}})
                     .toString(),
                 u"%1 8 %2%3%4"_s.arg(price).arg(int(dayOff)).arg(int(night)).arg(1));
        // The 8 hours land in d5, because 5 March is the record's date.
        QCOMPARE(m_db.scalar(u"select d5 from accounts_dep.h_tabel where w_id=:w and i_type=7777"_s,
                             {{u"w"_s, worker}})
                     .toInt(),
                 8);
    }

    // Refusals leave the window open and write nothing.
    void refusals_data()
    {
        // The rows fix the order of the checks: with no group and no hours, the "all fields"
        // message wins over the hours message.
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("no group, no hours")
            << false << u"0"_s << 7777 << u"Все поля должны быть заполнены!"_s;
        QTest::newRow("no hours") << true << u"0"_s << 7777 << u"Нужно завести количество!"_s;
        QTest::newRow("empty hours") << true << u""_s << 7777 << u"Нужно завести количество!"_s;
        QTest::newRow("kind without price")
            << true << u"8"_s << 7783 << u"У выбранной работы не задана цена!"_s;
        // A point typed is dropped: 24.01 arrives as 2401.
        for (const QString &hours : {u"25"_s, u"24.01"_s, u"999999999"_s})
            QTest::newRow(qPrintable(u"more than a day: "_s + hours))
                << true << hours << 7777 << u"В сутках 24 часа: часов не может быть больше 24."_s;
    }
    void refusals()
    {
        QFETCH(bool, group);
        QFETCH(QString, hours);
        QFETCH(int, kind);
        QFETCH(QString, message);
        const int worker = m_db.addWorker(u"Петров П.П."_s);
        m_pickers.workerPick = WorkerPick{worker, u"Петров П.П."_s, 0};
        // An empty group pick leaves the group unset.
        m_pickers.groupPick = group ? std::optional(GroupPick{m_group, u"Тара"_s}) : std::nullopt;
        bool stayedOpen = false;
        onModal(u"Form24"_s, [&](QDialog *window) {
            button(window, u"Button3"_s)->click();
            button(window, u"Button4"_s)->click();
            auto *kinds = child<QComboBox>(window, u"cb_type_work"_s);
            // findData selects the kind by its id. Kind 7783 has no norm price after initTestCase.
            kinds->setCurrentIndex(kinds->findData(kind));
            auto *typed = child<QLineEdit>(window, u"Edit6"_s);
            typed->clear();
            QTest::keyClicks(typed, hours);
            button(window, u"Button1"_s)->click();
            // Checked right after the click: a refused save leaves the dialog visible.
            stayedOpen = window->isVisible();
        });
        // openNew returns false when nothing was saved.
        QVERIFY(!m_windows->entry().openNew({kWednesday, false, 1}));
        QVERIFY(stayedOpen);
        // Exactly one message is shown per refusal, with the row's text.
        QCOMPARE(m_messages.texts(), QStringList{message});
        QCOMPARE(m_messages.shown.first().caption, u"Ошибка"_s);
        // Neither a record nor a timesheet row exists for the worker.
        QCOMPARE(m_db.count(u"accounts_dep.fatigue where id_p=:w"_s, {{u"w"_s, worker}}), 0);
        QCOMPARE(m_db.count(u"accounts_dep.h_tabel where w_id=:w"_s, {{u"w"_s, worker}}), 0);
    }

    // "Изменить" hands over the current record with its night flag locked;
    // the change re-prices it and moves its hours to the new group.
    void changeThroughTheJournal()
    {
        const int worker = m_db.addWorker(u"Яковлев Я.Я."_s);
        const qint64 other = m_db.addGroup(u"Уборка"_s);
        HouseholdRecord r;
        r.worker = worker;
        r.kind = 7777;
        r.group = m_group;
        r.date = kMonday;
        r.hours = 5;
        r.price = *Decimal::parse(u"99");
        r.night = true;
        // A night record with price 99 on Monday is made through the store, so the change must
        // reprice it.
        m_windows->store().insert(r);
        // Button4 in the entry window picks the second group.
        m_pickers.groupPick = GroupPick{int(other), u"Уборка"_s};

        HouseholdJournalWindow &journal = m_windows->journal();
        onModal(u"Form25"_s, [&](QDialog *) {
            // locate moves the journal's list to this worker's record, which the "Изменить" button
            // then hands over.
            QVERIFY(m_windows->store().list().locate(u"id_p"_s, worker));
            onModal(u"Form24"_s, [&](QDialog *window) {
                QCOMPARE(child<QLineEdit>(window, u"Edit1"_s)->text(), u"Яковлев Я.Я."_s);
                QCOMPARE(child<QLineEdit>(window, u"Edit2"_s)->text(), u"Тара"_s);
                QCOMPARE(child<QLineEdit>(window, u"Edit6"_s)->text(), u"5"_s);
                QVERIFY(child<QCheckBox>(window, u"CBox1"_s)->isChecked());
                QVERIFY(!child<QCheckBox>(window, u"CBox1"_s)->isEnabled());
                button(window, u"Button4"_s)->click();
                button(window, u"Button1"_s)->click();
            });
            // Button6 opens the entry window for the current record. The check after it shows the
            // list is back on the same record.
            button(&journal, u"Button6"_s)->click();
            QCOMPARE(m_windows->store().list().value(u"id_p"_s).toInt(), worker); // same record again
        });
        journal.open(kMonday);
        // The price becomes 150×1.2=180 (norm price with night), not the 99 stored before.
        QCOMPARE(
            m_db.scalar(u"select price::text from accounts_dep.fatigue where id_p=:w"_s, {{u"w"_s, worker}})
                .toString(),
            u"180.0000"_s);
        // Monday is the 10th. The old group's cell drops to 0 and the new group's cell gets the 5
        // hours.
        QCOMPARE(m_db.scalar(u"select string_agg(id_nom || ':' || d10, ',' order by id_nom) "
                             "from accounts_dep.h_tabel where w_id=:w"_s,
                             {{u"w"_s, worker}})
                     .toString(),
                 u"%1:0,%2:5"_s.arg(m_group).arg(other));
    }

    // "Удалить" asks first; No keeps the record, Yes removes it with its hours.
    void deleteAsksFirst()
    {
        const int worker = m_db.addWorker(u"Абрамов А.А."_s);
        HouseholdRecord r;
        r.worker = worker;
        r.kind = 7777;
        r.group = m_group;
        r.date = QDate(2025, 4, 1);
        r.hours = 7;
        r.price = *Decimal::parse(u"150");
        // April 1 fills d1, which is checked at the end.
        m_windows->store().insert(r);

        HouseholdJournalWindow &journal = m_windows->journal();
        onModal(u"Form25"_s, [&](QDialog *) {
            // The first question is answered No, so the record stays. Once the scripted No is used
            // up, the next click removes the record.
            m_messages.answers = {false};
            button(&journal, u"Button7"_s)->click();
            QCOMPARE(m_messages.shown.size(), 1);
            QCOMPARE(m_messages.shown.first().text, u"Удалить позицию из списка?"_s);
            QCOMPARE(m_messages.shown.first().caption, u"Удаление"_s);
            QCOMPARE(m_windows->store().list().recordCount(), 1);
            button(&journal, u"Button7"_s)->click();
            QCOMPARE(m_windows->store().list().recordCount(), 0);
            m_messages.clear();
            // With nothing in the list, delete asks nothing and edit opens no window, so the
            // journal stays the active modal widget.
            button(&journal, u"Button7"_s)->click(); // empty list: no question
            button(&journal, u"Button6"_s)->click(); // and no entry window
            QVERIFY(m_messages.shown.isEmpty());
            QCOMPARE(QApplication::activeModalWidget(), &journal);
        });
        journal.open(QDate(2025, 4, 1));
        // The removal also cleared the record's hours: d1 is back to 0.
        QCOMPARE(m_db.count(u"accounts_dep.fatigue where id_p=:w"_s, {{u"w"_s, worker}}), 0);
        QCOMPARE(
            m_db.scalar(u"select d1 from accounts_dep.h_tabel where w_id=:w"_s, {{u"w"_s, worker}}).toInt(),
            0);
    }

    // "Добавить" with the server gone: the entry window cannot read its
    // kinds and does not open; the user is told once.
    void addWhileTheServerIsDown()
    {
        HouseholdJournalWindow &journal = m_windows->journal();
        QString left;
        onModal(u"Form25"_s, [&](QDialog *) {
            // The outage lasts only until the end of this callback, so the journal can still be
            // closed and later tests find the server up.
            test::ServerOutage outage(m_db);
            // modalAfter reports which modal widget is active after the click. "Form25" means the
            // entry window never opened.
            left = test::modalAfter([&] { button(&journal, u"Button5"_s)->click(); });
            // The journal is closed by hand, because no dialog closes it here.
            journal.reject();
        });
        journal.open(kWednesday);
        QCOMPARE(left, u"Form25"_s);
        // The user sees one error message, not one per failed read.
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.shown.first().caption, u"Ошибка"_s);
    }

    // "Расчитать ср.сд." prices the month's average-piecework records and the
    // list shows the new price.
    void averageButton()
    {
        const int worker = m_db.addWorker(u"Борисов Б.Б."_s);
        const int operation =
            m_db.addOperation(m_db.addKind(u"Сборка"_s), m_db.addProduct(u"КР-1"_s, m_group));
        // The journal row earns 12.5×8=100 for 8 hours in May, so the rate is 12.5.
        m_db.exec(
            u"insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, time, ok) "
            "select :w, o.i_id, o.id, 12.5, 8, 0, '2025-05-06', 1, 8, 'no' from accounts_dep.oper o "
            "where o.id=:o"_s,
            {{u"w"_s, worker}, {u"o"_s, operation}});
        // A kind-7778 record in May with price 0 is the one the button reprices.
        m_db.exec(u"insert into accounts_dep.fatigue(id_p, id_o, id_nom, d_date, i_mnth, i_year, i_smena, "
                  u"cnt, price, "
                  "i_holiday, i_night) values (:w, 7778, :g, '2025-05-20', 5, 2025, 1, 8, 0, 0, 0)"_s,
                  {{u"w"_s, worker}, {u"g"_s, m_group}});
        HouseholdJournalWindow &journal = m_windows->journal();
        onModal(u"Form25"_s, [&](QDialog *) {
            // Button1 runs the average-piecework computation for the journal's month. The list is
            // reread, so it shows the new price at once.
            button(&journal, u"Button1"_s)->click();
            QCOMPARE(m_windows->store().list().decimal(u"price"_s).toString(), u"12.5"_s);
        });
        journal.open(QDate(2025, 5, 20));
        QVERIFY(m_messages.shown.isEmpty());
    }

private:
    test::TestDatabase m_db;
    // Records every message shown and replays the scripted answers. init() empties it before each
    // test.
    test::ScriptedMessages m_messages;
    std::unique_ptr<test::TestHost> m_host;
    std::unique_ptr<BooksModule> m_books;
    // Declared after the books module it refers to, so it is destroyed first. Both are declared
    // after the database, so they go before it.
    std::unique_ptr<HouseholdModule> m_windows;
    ScriptedPickers m_pickers;
    int m_group = 0;
};

// The tests drive widgets, so they need the full GUI application object.
QTEST_MAIN(HouseholdWindowsTest)
#include "tst_householdwindows.moc"
