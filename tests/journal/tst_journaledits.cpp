// The journal's row actions: "Удалить" with the worker's day recomputed,
// "Копия" into the entry window, and "Изменить время" of a hanging
// distribution row through "Отработано (34)".

#include "app/mainwindow.h"
#include "books/booksmodule.h"
#include "core/datamodule.h"
#include "guitest.h"
#include "journal/entrywindow.h"
#include "journal/hoursdialog.h"
#include "journal/hoursupkeep.h"
#include "journal/journaledits.h"
#include "journal/journalmodule.h"
#include "modulehost.h"
#include "scriptedmessages.h"
#include "serveroutage.h"
#include "testdatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace kordel;
using kordel::test::button;

namespace {

// The fixed day of every journal row and of the main window's clock. dayCell reads column d5 of
// March 2025, which is this day's timesheet cell.
const QDate kToday(2025, 3, 5);

// A journal row of the worker under test: operation and hours.
struct Row
{
    // Besides 0, -1 picks the packing operation, and any other value is used as the operation id
    // as it is. The data rows label 7779 auxiliary and 7784 hanging.
    int operation; // 0: the ordinary operation of the fixture
    int hours;
};

} // namespace

// Registers Row with the meta-type system, which QTest::addColumn needs for a QList<Row> column.
Q_DECLARE_METATYPE(Row)

class JournalEditsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The database is created and connected before anything uses DataModule. A failure stops
        // the test case with the database's error text.
        QVERIFY2(m_db.create(), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
        DataModule &data = m_db.data();
        const int group = m_db.addGroup(u"Корпуса"_s);
        const int product = m_db.addProduct(u"КР-1"_s, group);
        m_assembly = m_db.addOperation(m_db.addKind(u"Сборка"_s), product);
        m_db.addNorm(m_assembly, 100, u"10"_s);
        m_packing = m_db.addOperation(m_db.addKind(u"Упаковка"_s), product);
        m_db.addNorm(m_packing, 100, u"3"_s);

        m_main = std::make_unique<MainWindow>(data);
        // Rows written with the mark "ta" are kept out of the shift journals.
        m_main->journals().setHiddenMark(u"ta"_s);
        // The clock always returns kToday, so the journal reads the day the rows are written on.
        m_main->setClock([] { return kToday; });
        m_host = std::make_unique<test::TestHost>(data, m_main.get(), m_main.get());
        m_books = std::make_unique<BooksModule>();
        // The books module is initialized first, because the journal module is built on it by
        // reference.
        m_books->initialize(m_host->context());
        m_windows = std::make_unique<JournalModule>(*m_books);
        m_windows->initialize(m_host->context());
        // These are non-owning pointers into the journal module's windows and are valid only while
        // m_windows lives.
        m_entry = &m_windows->entry();
        m_hours = &m_windows->hours();
        m_edits = &m_windows->edits();
    }

    void init()
    {
        // Cleared before each test, so message checks see only that test's questions and errors.
        m_messages.clear();
        m_main->setCurrentShift(1);
        m_main->activateJournal();
    }

    // Deleting a row recomputes its worker's day from the rows left; rows
    // of auxiliary workers leave the timesheet as it is.
    void deleteRecomputesTheDay_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        // Hours 4 and 3 make a day of 7. Deleting index 1, the 3-hour packing row, leaves 4.
        QTest::newRow("one of two rows") << QList<Row>{{0, 4}, {-1, 3}} << 1 << 7 << 4;
        // The day drops to 0, but its timesheet row stays, as the count of one below checks.
        QTest::newRow("the only row") << QList<Row>{{0, 8}} << 0 << 8 << 0;
        // The auxiliary row's 3 hours count in the 7 before, yet deleting it leaves the day at 7.
        QTest::newRow("auxiliary worker's row") << QList<Row>{{0, 4}, {7779, 3}} << 1 << 7 << 7;
        // Unlike the auxiliary row, the hanging row's 3 hours come off, so 7 becomes 4.
        QTest::newRow("hanging distribution row") << QList<Row>{{0, 4}, {7784, 3}} << 1 << 7 << 4;
    }
    void deleteRecomputesTheDay()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(int, deleted);
        QFETCH(int, before);
        QFETCH(int, after);
        // A new worker per data row keeps each case's timesheet apart from the others.
        const int worker = m_db.addWorker(u"Удалов У.У."_s);
        QList<int> ids;
        for (const Row &row : rows)
            ids << addRow(worker, row, 2);
        // The day is built by the same upkeep before the delete, so before and after are
        // comparable.
        HoursUpkeep(m_db.data()).shiftHours(worker, 2, kToday, HoursUpkeep::Mode::Upsert);
        QCOMPARE(dayCell(worker, 2), before);

        select(2, ids[deleted]);
        // The cursor position before the delete, used to check that the reread journal lands at
        // the same place.
        const int recNo = m_main->journals().shift(2).recNo();
        m_edits->deleteCurrent();
        QCOMPARE(m_messages.texts(), QStringList{u"Удалить позицию из списка?"_s});
        QCOMPARE(m_messages.shown.first().caption, u"Удаление"_s);
        QCOMPARE(m_messages.shown.first().icon, MessageIcon::Question);
        QCOMPARE(m_db.count(u"accounts_dep.smena where id=:id"_s, {{u"id"_s, ids[deleted]}}), 0);
        QCOMPARE(dayCell(worker, 2), after);
        // Recomputing updates the worker's single timesheet row rather than adding or dropping
        // one.
        QCOMPARE(m_db.count(u"accounts_dep.h_tabel where w_id=:w"_s, {{u"w"_s, worker}}), 1);
        // Read again, at the same place.
        Dataset &journal = m_main->journals().shift(2);
        QVERIFY(!journal.locate(u"id"_s, ids[deleted]));
        // When the deleted row was the last one, the position is clamped to the shorter record
        // count.
        QCOMPARE(journal.recNo(), std::min(recNo, journal.recordCount()));
    }

    void deleteAnsweredNoOrOnNothing()
    {
        const int worker = m_db.addWorker(u"Несогласный Н.Н."_s);
        const int id = addRow(worker, {0, 8}, 1);
        select(1, id);
        // The scripted question is answered No, so one message is shown and the row stays.
        m_messages.answers << false;
        m_edits->deleteCurrent();
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_db.count(u"accounts_dep.smena where id=:id"_s, {{u"id"_s, id}}), 1);

        // An empty journal asks nothing.
        m_messages.clear();
        // No test here writes to shift 4, so its journal is empty and has no current row.
        m_main->setCurrentShift(4);
        QVERIFY(m_main->journals().shift(4).isEmpty());
        m_edits->deleteCurrent();
        QVERIFY(m_messages.shown.isEmpty());
    }

    // "Удалить" with the server gone: the question, then one message; the
    // row is still there.
    void deleteWhileTheServerIsDown()
    {
        const int worker = m_db.addWorker(u"Отключённый О.О."_s);
        const int id = addRow(worker, {0, 8}, 1);
        select(1, id);
        {
            // The outage lasts only for this block, so the count below runs with the server back.
            test::ServerOutage outage(m_db);
            m_edits->deleteCurrent();
            QCOMPARE(m_messages.shown.size(), 2);
            QVERIFY(m_messages.shown[0].question);
            QCOMPARE(m_messages.shown[1].caption, u"Ошибка"_s);
        }
        QCOMPARE(m_db.count(u"accounts_dep.smena where id=:id"_s, {{u"id"_s, id}}), 1);
    }

    // The actions take the row selected in the shift on screen.
    void actionsFollowTheCurrentShift()
    {
        const int worker = m_db.addWorker(u"Сменный С.С."_s);
        // Both rows are hanging and sit in different shifts. Selecting shift 3 last puts it on
        // screen, while shift 1 keeps its own current row.
        const int first = addRow(worker, {7784, 5}, 1);
        const int third = addRow(worker, {7784, 5}, 3);
        select(1, first);
        select(3, third);
        m_edits->deleteCurrent();
        QCOMPARE(m_db.count(u"accounts_dep.smena where id=:id"_s, {{u"id"_s, third}}), 0);
        QCOMPARE(m_db.count(u"accounts_dep.smena where id=:id"_s, {{u"id"_s, first}}), 1);
    }

    // New hours of a hanging row: written, the day recomputed, the price kept.
    void changeTimeOfAHangingRow()
    {
        const int worker = m_db.addWorker(u"Навесной Н.Н."_s);
        // An ordinary 2-hour row plus the hanging 8 hours make a day of 10. Re-timing to 6 makes
        // it 2 + 6 = 8.
        addRow(worker, {0, 2}, 3);
        const int hanging = addRow(worker, {7784, 8}, 3);
        // Price 56 is set so the check below can show it survives the re-timing. It reads back as
        // "56.0000".
        m_db.exec(u"update accounts_dep.smena set cena=56, kol_vo=1, brak=0 where id=:id"_s,
                  {{u"id"_s, hanging}});
        HoursUpkeep(m_db.data()).shiftHours(worker, 3, kToday, HoursUpkeep::Mode::Upsert);
        QCOMPARE(dayCell(worker, 3), 10);
        select(3, hanging);
        // The cursor position before the edit. The same record must be current after the journal
        // is reread.
        const int recNo = m_main->journals().shift(3).recNo();

        const bool shown = inDialog([](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), u"Отработано (34)"_s);
            auto *hours = dialog->findChild<QLineEdit *>(u"Edit1"_s);
            QCOMPARE(hours->text(), u"8"_s);
            hours->setText(u"6"_s);
            button(dialog, u"Button1"_s)->click();
        });
        QVERIFY(shown);
        QCOMPARE(m_hours->workerId(), worker);
        QCOMPARE(m_db.scalar(u"select time || ' ' || cena from accounts_dep.smena where id=:id"_s,
                             {{u"id"_s, hanging}})
                     .toString(),
                 u"6 56.0000"_s);
        QCOMPARE(dayCell(worker, 3), 8);
        Dataset &journal = m_main->journals().shift(3);
        QCOMPARE(journal.recNo(), recNo);
        QCOMPARE(journal.intValue(u"time"_s), 6);
    }

    // An empty hours field is refused; the row keeps its hours.
    void changeTimeRefusesEmptyHours()
    {
        const int worker = m_db.addWorker(u"Пустой П.П."_s);
        const int hanging = addRow(worker, {7784, 8}, 1);
        select(1, hanging);
        const bool shown = inDialog([this](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(u"Edit1"_s)->clear();
            button(dialog, u"Button1"_s)->click();
            // Button1 with an empty field only shows the message and leaves the dialog open.
            // Button2 then closes it, and the row keeps its 8 hours.
            QCOMPARE(m_messages.texts(), QStringList{u"Время должно быть заполнено!"_s});
            QVERIFY(dialog->isVisible());
            button(dialog, u"Button2"_s)->click();
        });
        QVERIFY(shown);
        QCOMPARE(
            m_db.scalar(u"select time from accounts_dep.smena where id=:id"_s, {{u"id"_s, hanging}}).toInt(),
            8);
    }

    // New hours of more than the 24 of a day are refused: the window stays
    // open and the row and its day keep their hours.  A point typed is
    // dropped, so 24.01 arrives as 2401.
    void changeTimeHoursOfADay_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("24") << u"24"_s << true;
        QTest::newRow("25") << u"25"_s << false;
        QTest::newRow("24.01") << u"24.01"_s << false;
    }
    void changeTimeHoursOfADay()
    {
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        const int worker = m_db.addWorker(u"Суточный С.С."_s);
        // This is the worker's only row, so the day equals its hours: 8 before, and 24 once saved.
        const int hanging = addRow(worker, {7784, 8}, 2);
        HoursUpkeep(m_db.data()).shiftHours(worker, 2, kToday, HoursUpkeep::Mode::Upsert);
        select(2, hanging);
        bool stayedOpen = false;
        const bool shown = inDialog([&](QWidget *dialog) {
            auto *hours = dialog->findChild<QLineEdit *>(u"Edit1"_s);
            hours->clear();
            // Typed key by key rather than set with setText, so the field's own input handling
            // sees each character.
            QTest::keyClicks(hours, typed);
            button(dialog, u"Button1"_s)->click();
            // Read inside the timer, because inDialog rejects the dialog afterwards if it is still
            // open.
            stayedOpen = dialog->isVisible();
        });
        QVERIFY(shown);
        QCOMPARE(stayedOpen, !saved);
        QCOMPARE(m_messages.texts(),
                 saved ? QStringList() : QStringList{u"В сутках 24 часа: часов не может быть больше 24."_s});
        // With a single row, the row's hours and the day cell hold the same number.
        const int kept = saved ? 24 : 8;
        QCOMPARE(
            m_db.scalar(u"select time from accounts_dep.smena where id=:id"_s, {{u"id"_s, hanging}}).toInt(),
            kept);
        QCOMPARE(dayCell(worker, 2), kept);
    }

    // Only hanging rows are re-timed; on others nothing opens.
    void changeTimeOnOtherRowsOpensNothing_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("ordinary") << 0;
        QTest::newRow("auxiliary worker") << 7779;
    }
    void changeTimeOnOtherRowsOpensNothing()
    {
        QFETCH(int, operation);
        const int worker = m_db.addWorker(u"Обычный О.О."_s);
        select(1, addRow(worker, {operation, 8}, 1));
        // An ordinary or auxiliary row opens no dialog, so the steps never run and inDialog
        // returns false.
        QVERIFY(!inDialog([](QWidget *) {}));
        // With the empty shift 4 on screen there is no current row, and again nothing opens.
        m_main->setCurrentShift(4); // empty
        QVERIFY(!inDialog([](QWidget *) {}));
    }

    // "Копия" opens the entry window in copy mode for ordinary rows only.
    void copyOpensTheEntryWindow_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<bool>("opens");
        QTest::newRow("ordinary") << 0 << true;
        QTest::newRow("auxiliary worker") << 7779 << false;
        QTest::newRow("hanging") << 7784 << false;
    }
    void copyOpensTheEntryWindow()
    {
        QFETCH(int, operation);
        QFETCH(bool, opens);
        const int worker = m_db.addWorker(u"Копиев К.К."_s);
        select(1, addRow(worker, {operation, 8}, 1));
        // Stays Closed when the entry window never shows, which is what the refused cases expect.
        EntryWindow::Mode modeShown = EntryWindow::Closed;
        QString name;
        // Queued before copyCurrent, the zero timer fires once events run. That is inside the
        // window's own loop if it opens modally, or in qWait otherwise. It reads the mode and name
        // only from a visible window, then rejects it.
        QTimer::singleShot(0, m_entry, [&] {
            if (!m_entry->isVisible())
                return;
            modeShown = m_entry->mode();
            name = m_entry->findChild<QLineEdit *>(u"Edit1"_s)->text();
            m_entry->reject();
        });
        m_edits->copyCurrent();
        // Gives the timer its chance to fire when copyCurrent returned without blocking.
        QTest::qWait(10);
        QCOMPARE(modeShown, opens ? EntryWindow::CopyEntry : EntryWindow::Closed);
        QCOMPARE(name, opens ? u"Копиев К.К."_s : QString());
        // Rejecting the copy returns the window to Closed in every case.
        QCOMPARE(m_entry->mode(), EntryWindow::Closed);
    }

private:
    int addRow(int worker, const Row &row, int shift)
    {
        // Maps the Row code to an operation id: 0 gives assembly, -1 gives packing, and anything
        // else is used as given.
        const int operation = row.operation == 0    ? m_assembly
                              : row.operation == -1 ? m_packing
                                                    : row.operation;
        return m_db.addJournalRow(worker, operation, kToday, shift, row.hours);
    }

    void select(int shift, int id)
    {
        m_main->setCurrentShift(shift);
        // Rereads the journals so rows added since the last read can be located and made current.
        m_main->refresh();
        QVERIFY(m_main->journals().shift(shift).locate(u"id"_s, id));
    }

    // Runs "Изменить время" and `steps` on Form34 if it opens; true when it did.
    bool inDialog(const std::function<void(QWidget *)> &steps)
    {
        bool shown = false;
        // Queued before changeTime. If the dialog opens modally, the timer fires inside its loop,
        // where the active modal widget is m_hours. Otherwise it fires during qWait, does not find
        // m_hours as the modal widget, and leaves shown false.
        QTimer::singleShot(0, m_hours, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (dialog != m_hours)
                return;
            shown = true;
            steps(dialog);
            // Rejected if the steps left it open, so changeTime returns and the test can go on.
            if (dialog->isVisible())
                m_hours->reject();
        });
        m_edits->changeTime();
        QTest::qWait(10);
        return shown;
    }

    int dayCell(int worker, int shift) const
    {
        // Column d5 of month 3, year 2025 is kToday's cell. With no timesheet row, the empty
        // result reads as 0.
        return m_db
            .scalar(
                u"select d5 from accounts_dep.h_tabel where w_id=:w and smena=:s and month=3 and year=2025"_s,
                {{u"w"_s, worker}, {u"s"_s, shift}})
            .toInt();
    }

    // Declared first so it is destroyed last, after the windows and modules that use its
    // DataModule. Likewise m_windows is destroyed before m_books, which it refers to.
    test::TestDatabase m_db;
    test::ScriptedMessages m_messages;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<test::TestHost> m_host;
    std::unique_ptr<BooksModule> m_books;
    std::unique_ptr<JournalModule> m_windows;
    EntryWindow *m_entry = nullptr;
    HoursDialog *m_hours = nullptr;
    JournalEdits *m_edits = nullptr;
    int m_assembly = 0;
    int m_packing = 0;
};

QTEST_MAIN(JournalEditsTest)
#include "tst_journaledits.moc"
