// The daily journal window: date and day-off rules, shifts, the colours of
// the acceptance marks and acceptance by double-click.

#include "app/mainwindow.h"
#include "core/datamodule.h"
#include "core/journalrules.h"
#include "scriptedmessages.h"
#include "testdatabase.h"
#include "widgets/datagrid.h"
#include "widgets/restrictions.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {
// A name long enough that a column sized only to "Иванов И.И." cannot show it whole.
// columnWidthsFollowTheShift relies on this.
const QString kLongName = u"Константинопольский-Щербаков Александр Владимирович"_s;

// The journal window as the login leaves it: every mark listed but the hidden one.
class Journal : public MainWindow
{
public:
    // Tests build Journal rather than MainWindow, so every window starts with the "ta" mark
    // hidden, as it does after a login.
    explicit Journal(DataModule &dataModule) : MainWindow(dataModule) { journals().setHiddenMark(u"ta"_s); }
};
} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Builds the fixture once for the whole class: one group, product, kind and operation, plus a
    // short-named and a long-named worker. The ids are kept for the journal rows each test adds.
    void initTestCase()
    {
        QVERIFY2(m_db.create(), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
        const int group = m_db.addGroup(u"Корпуса"_s);
        m_operation = m_db.addOperation(m_db.addKind(u"Сборка"_s), m_db.addProduct(u"КР-1"_s, group));
        m_worker = m_db.addWorker(u"Иванов И.И."_s);
        m_longWorker = m_db.addWorker(kLongName);
    }

    // m_messages lives as long as the class, so clearing it before each test makes every isEmpty
    // check count only that test's boxes.
    void init() { m_messages.clear(); }

    void dayOffFollowsTheDate_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("ticked");
        // 8 and 9 March 2025 fall on a Saturday and a Sunday, and 11 March on a Tuesday.
        QTest::newRow("Saturday") << QDate(2025, 3, 8) << true;
        QTest::newRow("Sunday") << QDate(2025, 3, 9) << true;
        QTest::newRow("Tuesday") << QDate(2025, 3, 11) << false;
    }
    void dayOffFollowsTheDate()
    {
        QFETCH(QDate, today);
        QFETCH(bool, ticked);
        Journal window(m_db.data());
        // The clock decides what "today" is, so the result does not depend on the real date.
        // activateJournal reads the clock.
        window.setClock([today] { return today; });
        window.activateJournal();
        QCOMPARE(window.journalDate(), today);
        QCOMPARE(window.isDayOff(), ticked);
        auto *box = window.findChild<QCheckBox *>(u"CBox1"_s);
        // A day off is both ticked and marked red: #ff0000 appears in CBox1's style sheet.
        QCOMPARE(box->styleSheet().contains(u"#ff0000"_s), ticked);
    }

    void dateChoiceAndReturnToToday()
    {
        Journal window(m_db.data());
        const QDate tuesday(2025, 3, 11);
        window.setClock([tuesday] { return tuesday; });
        window.activateJournal();
        // chooseDate works out the day-off state for the chosen date, not for today: Sunday ticks
        // it and Monday clears it.
        window.chooseDate(QDate(2025, 3, 9)); // Sunday
        QVERIFY(window.isDayOff());
        window.chooseDate(QDate(2025, 3, 10)); // Monday
        QVERIFY(!window.isDayOff());
        // The chosen date also becomes the "data" parameter of the shift datasets. Here it is
        // checked on shift 4; after reactivation it is checked on shift 2.
        QCOMPARE(window.journals().shift(4).param(u"data"_s).toDate(), QDate(2025, 3, 10));
        // Coming back from any other window shows today again.
        window.activateJournal();
        QCOMPARE(window.journalDate(), tuesday);
        QCOMPARE(window.journals().shift(2).param(u"data"_s).toDate(), tuesday);
        QVERIFY(m_messages.shown.isEmpty());
    }

    // Back from another window of the program: today again.  Back from
    // another application: the chosen date stays.
    void activationOnlyFromOwnWindows()
    {
        Journal window(m_db.data());
        const QDate tuesday(2025, 3, 11);
        window.setClock([tuesday] { return tuesday; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));

        window.chooseDate(QDate(2025, 3, 3));
        // A null focus window stands for focus passing to another application. Coming back from it
        // keeps 3 March.
        Q_EMIT qApp->focusWindowChanged(nullptr); // another application
        Q_EMIT qApp->focusWindowChanged(window.windowHandle());
        QCOMPARE(window.journalDate(), QDate(2025, 3, 3));

        // Focus passes through other, a window of this process, before coming back, so the journal
        // returns to the clock's Tuesday.
        Q_EMIT qApp->focusWindowChanged(other.windowHandle()); // a window of ours
        Q_EMIT qApp->focusWindowChanged(window.windowHandle());
        QCOMPARE(window.journalDate(), tuesday);
    }

    void shiftButtons()
    {
        Journal window(m_db.data());
        auto *grid = window.findChild<DataGrid *>(u"DBGrid2"_s);
        // Clicking RadioButton3 makes shift 3 current and points the grid at that shift's dataset.
        // Only the chosen button is styled green (#008000); the others have empty style sheets.
        window.findChild<QRadioButton *>(u"RadioButton3"_s)->click();
        QCOMPARE(window.currentShift(), 3);
        QCOMPARE(grid->dataset(), &window.journals().shift(3));
        QVERIFY(window.findChild<QRadioButton *>(u"RadioButton3"_s)->styleSheet().contains(u"#008000"_s));
        QVERIFY(window.findChild<QRadioButton *>(u"RadioButton1"_s)->styleSheet().isEmpty());
        // setCurrentShift switches the grid's dataset just as clicking a button does.
        window.setCurrentShift(4);
        QCOMPARE(grid->dataset(), &window.journals().shift(4));
    }

    // Each row gives the role, the row's mark before acting, and the marks after the first and the
    // second toggle. The administrator switches "no" and "ok" back and forth. The older mark "да"
    // becomes "no" first, then "ok". Foremen change nothing, and the warehouse accepts like the
    // administrator.
    void acceptanceToggles_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("afterSecond");
        QTest::newRow("entered row accepted, then back") << u"4927"_s << u"no"_s << u"ok"_s << u"no"_s;
        QTest::newRow("legacy mark becomes no") << u"4927"_s << u"да"_s << u"no"_s << u"ok"_s;
        QTest::newRow("foremen change nothing") << u"wendrix"_s << u"no"_s << u"no"_s << u"no"_s;
        QTest::newRow("warehouse accepts") << u"torvu"_s << u"no"_s << u"ok"_s << u"no"_s;
    }
    void acceptanceToggles()
    {
        QFETCH(QString, role);
        QFETCH(QString, mark);
        const QDate day(2025, 6, 2);
        // Emptying smena first means only this test's rows are in the journal. An accepted row is
        // added on the same day and shift, so the toggle must act on the located row and leave the
        // other alone.
        m_db.exec(u"delete from accounts_dep.smena"_s);
        m_db.addJournalRow(m_worker, m_operation, day, 2, 8, u"ok"_s);
        const int row = m_db.addJournalRow(m_worker, m_operation, day, 2, 4, mark, 1);

        Journal window(m_db.data());
        window.setClock([day] { return day; });
        window.setRoleText(role);
        window.setCurrentShift(2);
        window.activateJournal();
        Dataset &journal = window.journals().shift(2);
        // locate puts the cursor on the row under test, because toggleAcceptance acts on the
        // current record.
        QVERIFY(journal.locate(u"id"_s, row));
        const int recNo = journal.recNo();

        // Reads the mark straight from the table, so the check sees what was written to the
        // database, not what the dataset holds.
        auto markOf = [this, row] {
            return m_db.scalar(u"select ok from accounts_dep.smena where id=:id"_s, {{u"id"_s, row}})
                .toString();
        };
        window.toggleAcceptance();
        QTEST(markOf(), "after");
        QCOMPARE(journal.recNo(), recNo); // back on the same place
        window.toggleAcceptance();
        QTEST(markOf(), "afterSecond");
        QVERIFY(m_messages.shown.isEmpty());
    }

    // Three rows carry the marks "ok", "да" and "no". The first two are drawn green (0,0x80,0) and
    // "no" red, all in bold.
    void marksColoured()
    {
        const QDate day(2025, 6, 3);
        m_db.exec(u"delete from accounts_dep.smena"_s);
        m_db.addJournalRow(m_worker, m_operation, day, 1, 8, u"ok"_s, 1);
        m_db.addJournalRow(m_worker, m_operation, day, 1, 8, u"да"_s, 2);
        m_db.addJournalRow(m_worker, m_operation, day, 1, 8, u"no"_s, 3);
        Journal window(m_db.data());
        window.setClock([day] { return day; });
        window.activateJournal();
        auto *model = window.findChild<DataGrid *>(u"DBGrid2"_s)->model();
        QCOMPARE(model->rowCount(), 3);
        // Column 10 is the mark column. The header check catches a column shift before the colours
        // are compared.
        const int okColumn = 10;
        QCOMPARE(model->headerData(okColumn, Qt::Horizontal).toString(), u"OK"_s);
        const QList<QColor> expected{QColor(0, 0x80, 0), QColor(0, 0x80, 0), QColor(0xff, 0, 0)};
        for (int row = 0; row < 3; ++row) {
            const QModelIndex cell = model->index(row, okColumn);
            QCOMPARE(model->data(cell, Qt::ForegroundRole).value<QColor>(), expected[row]);
            QVERIFY(model->data(cell, Qt::FontRole).value<QFont>().bold());
        }
        // Column 8, the amount, is shown with two decimals. Column 6 holds the quantity.
        QCOMPARE(model->data(model->index(0, 8)).toString(), u"100.00"_s);
        QCOMPARE(model->data(model->index(0, 6)).toString(), u"12"_s);
    }

    // Each shift's journal has its columns sized to its own rows: a long name
    // in a later shift is not cut to the width of shift 1's names.
    void columnWidthsFollowTheShift_data()
    {
        QTest::addColumn<int>("shift");
        QTest::newRow("shift 2") << 2;
        QTest::newRow("shift 3") << 3;
        QTest::newRow("overtime") << 4;
    }
    // The short name is in shift 1 and the long name in the chosen shift. Column 0 is narrower
    // than the long name on shift 1, at least as wide on the chosen shift, and narrow again back
    // on shift 1. This proves widths are worked out per shift, not kept from the first one.
    void columnWidthsFollowTheShift()
    {
        QFETCH(int, shift);
        const QDate day(2025, 6, 4);
        m_db.exec(u"delete from accounts_dep.smena"_s);
        m_db.addJournalRow(m_worker, m_operation, day, 1, 8);
        m_db.addJournalRow(m_longWorker, m_operation, day, shift, 8);
        Journal window(m_db.data());
        window.setClock([day] { return day; });
        window.activateJournal();
        auto *grid = window.findChild<DataGrid *>(u"DBGrid2"_s);
        // Measured with the grid's own font, so the comparison uses the same metrics the grid
        // sizes its columns by.
        const int longName = grid->fontMetrics().horizontalAdvance(kLongName);
        QVERIFY(grid->columnWidth(0) < longName);
        window.setCurrentShift(shift);
        QVERIFY2(grid->columnWidth(0) >= longName,
                 qPrintable(u"%1 < %2"_s.arg(grid->columnWidth(0)).arg(longName)));
        window.setCurrentShift(1);
        QVERIFY(grid->columnWidth(0) < longName);
    }

    void journalAlignment_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<Qt::Alignment>("alignment");
        const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        QTest::newRow("name") << 0 << left;
        QTest::newRow("product") << 1 << left;
        QTest::newRow("kind") << 3 << left;
        QTest::newRow("colour") << 4 << Qt::Alignment(Qt::AlignCenter);
        QTest::newRow("hours") << 5 << right;
        QTest::newRow("quantity") << 6 << right;
        QTest::newRow("rejects") << 7 << right;
        QTest::newRow("amount") << 8 << right;
        QTest::newRow("mark") << 10 << Qt::Alignment(Qt::AlignCenter);
        QTest::newRow("entered") << 11 << Qt::Alignment(Qt::AlignCenter);
    }
    void journalAlignment()
    {
        QFETCH(int, column);
        const QDate day(2025, 6, 5);
        m_db.exec(u"delete from accounts_dep.smena"_s);
        m_db.addJournalRow(m_worker, m_operation, day, 1, 8);
        Journal window(m_db.data());
        window.setClock([day] { return day; });
        window.activateJournal();
        auto *model = window.findChild<DataGrid *>(u"DBGrid2"_s)->model();
        QCOMPARE(model->rowCount(), 1);
        // The alignment comes back as an int in TextAlignmentRole and is turned into flags before
        // comparing.
        QTEST(Qt::Alignment(model->index(0, column).data(Qt::TextAlignmentRole).toInt()), "alignment");
    }

    // The payroll office reads the journal: not greyed out, scrolled and
    // selected, but a double-click accepts nothing and no menu opens.
    void payrollReadsTheJournal()
    {
        const QDate day(2025, 6, 6);
        m_db.exec(u"delete from accounts_dep.smena"_s);
        // Forty rows are more than the grid shows at once, so the scroll bar gets a positive
        // maximum and scrolling is really tested.
        for (int i = 0; i < 40; ++i)
            m_db.addJournalRow(m_worker, m_operation, day, 1, 8, u"no"_s, i);
        Journal window(m_db.data());
        window.setClock([day] { return day; });
        window.setRoleText(u"plutar"_s);
        // Restrictions are applied here directly, as a login with the payroll code would apply
        // them.
        applyRestrictions(Role::Payroll, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateJournal();

        auto *grid = window.findChild<DataGrid *>(u"DBGrid2"_s);
        QVERIFY(grid->isEnabled());
        QVERIFY(grid->actionsRefused());
        QCOMPARE(grid->contextMenuPolicy(), Qt::PreventContextMenu);
        QVERIFY(grid->verticalScrollBar()->isEnabled());
        QVERIFY(grid->verticalScrollBar()->maximum() > 0);
        grid->scrollToBottom();
        const QModelIndex last = grid->model()->index(grid->model()->rowCount() - 1, 0);
        const QPoint point = grid->visualRect(last).center();
        // Clicking the last visible row after scrolling moves the dataset cursor. With 40 rows,
        // the last one has recNo 40, so selection still works for this role.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, point);
        QCOMPARE(window.journals().shift(1).recNo(), 40);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, point);
        // After the double-click all 40 rows are still "no" and no box appeared, so nothing was
        // accepted.
        QCOMPARE(m_db.count(u"accounts_dep.smena where ok = 'no'"_s), 40);
        QVERIFY(m_messages.shown.isEmpty());
    }

    void reportPeriod()
    {
        // previousMonth of 15 January 2025 runs from 1 December 2024 up to 1 January 2025, so the
        // end is the first day of the given month. From 31 March it starts on 1 February.
        const auto january = journal::previousMonth(QDate(2025, 1, 15));
        QCOMPARE(january.from, QDate(2024, 12, 1));
        QCOMPARE(january.to, QDate(2025, 1, 1));
        QCOMPARE(journal::previousMonth(QDate(2025, 3, 31)).from, QDate(2025, 2, 1));
    }

private:
    test::TestDatabase m_db;
    test::ScriptedMessages m_messages;
    // Ids filled in by initTestCase; each test passes them to addJournalRow.
    int m_operation = 0;
    int m_worker = 0;
    int m_longWorker = 0;
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
