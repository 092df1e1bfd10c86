// The timesheet by shifts (Form19): the month's periods, the three shift
// grids and how their day cells are drawn, the rebuild from the window, the
// printed monthly hours timesheet and its workbook.

#include "core/datamodule.h"
#include "core/journalcontext.h"
#include "guitest.h"
#include "modulehost.h"
#include "recordingopener.h"
#include "scriptedmessages.h"
#include "serveroutage.h"
#include "testdatabase.h"
#include "timesheets/hourssheetreport.h"
#include "timesheets/shiftsheetwindow.h"
#include "timesheets/timesheetsmodule.h"
#include "widgets/datagrid.h"
#include "widgets/excelwriter.h"
#include "widgets/report.h"
#include "xlsxbook.h"

#include <QComboBox>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {

// Foreground the window gives a day cell holding 0 or nothing on a working day, as the dayCells
// rows expect.
const QColor silver(0xC0, 0xC0, 0xC0);
// Background of a day cell holding more than 8 hours.
const QColor longDay(192, 220, 192);

} // namespace

class ShiftSheetWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Qt's test mode points the standard locations at test folders, so the window's files stay
        // out of the user's real ones.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(m_db.create(), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
        m_operation = m_db.addOperation(m_db.addKind(u"Сборка"_s),
                                        m_db.addProduct(u"КР-1"_s, m_db.addGroup(u"Корпуса"_s)));
        // The window's workbooks go to m_opener instead of being opened; exportMonth reads the
        // path it records. cleanupTestCase clears the opener before m_opener is destroyed with the
        // test object.
        ExcelWriter::setFileOpener(&m_opener);
    }
    void cleanupTestCase() { ExcelWriter::setFileOpener(nullptr); }

    void init()
    {
        // Each test starts with no recorded messages or opened files, so counts such as
        // m_messages.shown.size() == 1 refer to that test alone.
        m_db.clearMonthRecords();
        m_messages.clear();
        m_opener.opened.clear();
    }

    // Each row gives the month's next first day, last day, label and weekend days. For June 2024,
    // which starts on a Saturday, days 1, 2, 29 and 30 are weekend and day 31 is past the end.
    void periods_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("next");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QList<int>>("weekend");
        QTest::newRow("December: the next month in the next year")
            << 12 << 2024 << QDate(2025, 1, 1) << QDate(2024, 12, 31) << u"Декабрь 2024 г."_s
            << QList<int>{1, 7, 8, 14, 15, 21, 22, 28, 29};
        QTest::newRow("February of a leap year")
            << 2 << 2024 << QDate(2024, 3, 1) << QDate(2024, 2, 29) << u"Февраль 2024 г."_s
            << QList<int>{3, 4, 10, 11, 17, 18, 24, 25};
        QTest::newRow("February of a common year")
            << 2 << 2023 << QDate(2023, 3, 1) << QDate(2023, 2, 28) << u"Февраль 2023 г."_s
            << QList<int>{4, 5, 11, 12, 18, 19, 25, 26};
        QTest::newRow("a month starting on Saturday")
            << 6 << 2024 << QDate(2024, 7, 1) << QDate(2024, 6, 30) << u"Июнь 2024 г."_s
            << QList<int>{1, 2, 8, 9, 15, 16, 22, 23, 29, 30};
    }
    void periods()
    {
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(QDate, next);
        QFETCH(QDate, last);
        QFETCH(QString, label);
        QFETCH(QList<int>, weekend);
        // MonthPeriod::of takes a zero-based month, so December 2024 is of(11, 2024), while
        // p.first is built from the calendar month.
        const MonthPeriod p = MonthPeriod::of(month - 1, year);
        QCOMPARE(p.first, QDate(year, month, 1));
        QCOMPARE(p.next, next);
        QCOMPARE(p.last, last);
        QCOMPARE(p.label(), label);
        QList<int> marked;
        // All 31 days are checked, also those past the end. Those are never weekend: in February
        // 2024 a 31st would fall on a Saturday, yet the list stops at 25.
        for (int day = 1; day <= 31; ++day) {
            if (p.isWeekend(day))
                marked << day;
            QCOMPARE(p.isPastEnd(day), day > last.day());
        }
        QCOMPARE(marked, weekend);
    }

    // June 2024 starts on a Saturday and has 30 days.
    void dayCells_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QVariant>("hours");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QVariant>("foreground");
        QTest::addColumn<QVariant>("background");
        // An empty QVariant converts to an invalid QColor, equal to what a role with no value
        // gives, so "none" means the role is not set.
        const QVariant none;
        const QVariant red = QColor(Qt::red);
        // June 3, 2024 is a Monday, a working day; days 1 and 2 are the weekend.
        QTest::newRow("0 on a working day is silver")
            << 3 << QVariant(0) << false << QVariant(silver) << none;
        QTest::newRow("empty counts as 0") << 4 << QVariant() << false << QVariant(silver) << none;
        QTest::newRow("0 on a weekend stays red") << 1 << QVariant(0) << false << red << none;
        QTest::newRow("8 is bold") << 5 << QVariant(8) << true << none << none;
        QTest::newRow("8 on a weekend is bold and red") << 2 << QVariant(8) << true << red << none;
        QTest::newRow("above 8 is bold on green") << 6 << QVariant(10) << true << none << QVariant(longDay);
        QTest::newRow("below 8 as it is") << 7 << QVariant(5) << false << none << none;
        // Past the end the digits are drawn in the grid's own Base colour, which the test sets to
        // #010203 so it can be recognised.
        QTest::newRow("past the end: the background colour")
            << 31 << QVariant() << false << QVariant(QColor(u"#010203"_s)) << none;
    }
    void dayCells()
    {
        QFETCH(int, day);
        QFETCH(QVariant, hours);
        QFETCH(bool, bold);
        QFETCH(QVariant, foreground);
        QFETCH(QVariant, background);
        const int worker = m_db.addWorker(u"Иванов И.И."_s);
        // Without a journal row in the month the worker is not listed, and the hours row below
        // would not show.
        m_db.addJournalRow(worker, m_operation, QDate(2024, 6, 3), 1, 1);
        // Fields are worker, calendar month, year, shift, kind, night, nom and day cells; this row
        // fills only the day under test.
        m_db.addHoursRow({worker, 6, 2024, 1, 0, 0, 0, {{day, hours}}});

        ShiftSheetWindow window(m_db.data());
        // The palette is set before choose(), so the model draws past-end cells in this colour.
        QPalette palette = window.grid(1)->palette();
        palette.setColor(QPalette::Base, QColor(u"#010203"_s));
        window.grid(1)->setPalette(palette);
        window.choose(5, 2024);
        const QAbstractItemModel *model = window.grid(1)->model();
        QCOMPARE(model->rowCount(), 1);
        // Column 0 is the name, columns 1 to 31 are days 1 to 31, and column 32 is the total.
        const QModelIndex cell = model->index(0, day);
        QCOMPARE(cell.data(Qt::FontRole).value<QFont>().bold(), bold);
        QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(), foreground.value<QColor>());
        QCOMPARE(cell.data(Qt::BackgroundRole).value<QColor>(), background.value<QColor>());
        // The name and the total are drawn plainly.
        QVERIFY(!model->index(0, 0).data(Qt::ForegroundRole).isValid());
        QVERIFY(!model->index(0, 32).data(Qt::BackgroundRole).isValid());
    }

    // The shift tabs list a worker once he has a journal row in the month;
    // the choosers read the month again at once.
    void shiftsAndChoosers()
    {
        const int ivanov = m_db.addWorker(u"Иванов И.И."_s);
        const int petrov = m_db.addWorker(u"Петров П.П."_s);
        m_db.addJournalRow(ivanov, m_operation, QDate(2025, 3, 3), 1, 8);
        m_db.addJournalRow(ivanov, m_operation, QDate(2025, 3, 4), 3, 4);
        m_db.addJournalRow(petrov, m_operation, QDate(2025, 3, 31), 1, 10);
        m_db.addJournalRow(petrov, m_operation, QDate(2025, 4, 1), 2, 7);
        ShiftSheetStore store(m_db.data());
        // March and April 2025, indices 2 and 3, are rebuilt, so both months have timesheet rows
        // to show.
        store.rebuild(MonthPeriod::of(2, 2025));
        store.rebuild(MonthPeriod::of(3, 2025));

        ShiftSheetWindow window(m_db.data());
        window.choose(2, 2025);
        QCOMPARE(test::gridColumn(&window, 0), (QStringList{u"Иванов И.И."_s, u"Петров П.П."_s}));
        // Column 3 is day 3: Ivanov's 8 hours, nothing for Petrov.
        QCOMPARE(test::gridColumn(&window, 3), (QStringList{u"8"_s, QString()}));
        QCOMPARE(test::gridColumn(&window, 31), (QStringList{QString(), u"10"_s}));
        // Grid 1 shows shift 1 only, so Ivanov's total is 8; his 4 hours in shift 3 are listed in
        // grid 3.
        QCOMPARE(test::gridColumn(&window, 32), (QStringList{u"8"_s, u"10"_s}));
        QCOMPARE(window.grid(2)->model()->rowCount(), 0);
        QCOMPARE(window.grid(3)->model()->rowCount(), 1);

        auto *month = test::child<QComboBox>(&window, u"ComboBox1"_s);
        // Index 3 is April. Grid 1 empties and grid 2 shows Petrov's 1 April shift, read at once
        // without another call to choose().
        month->setCurrentIndex(3);
        QCOMPARE(test::gridColumn(&window, 0), QStringList());
        QCOMPARE(window.grid(2)->model()->rowCount(), 1);
        auto *year = test::child<QComboBox>(&window, u"ComboBox2"_s);
        // The year list runs from 2007 to the year after the current one.
        QCOMPARE(year->itemText(0), u"2007"_s);
        QCOMPARE(year->itemText(year->count() - 1), QString::number(QDate::currentDate().year() + 1));
        year->setCurrentIndex(year->findText(u"2024"_s));
        // April 2024 has no rows, so the year chooser alone rereads the month.
        QCOMPARE(window.grid(2)->model()->rowCount(), 0);
    }

    // "Табель по сменам" opens on the journal's month, not today's, also in
    // a year the list did not hold; Escape closes the window and the shifts
    // are closed with it.
    void opensOnTheJournalsMonth_data()
    {
        QTest::addColumn<QDate>("journalDate");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::newRow("a listed year") << QDate(2019, 11, 20) << u"Ноябрь"_s << u"2019"_s;
        QTest::newRow("before the list") << QDate(2005, 2, 10) << u"Февраль"_s << u"2005"_s;
    }
    void opensOnTheJournalsMonth()
    {
        QFETCH(QDate, journalDate);
        QFETCH(QString, month);
        QFETCH(QString, year);
        test::TestHost host(m_db.data());
        // The window must open on this date's month, not on today's.
        host.journal().date = journalDate;
        TimesheetsModule windows;
        windows.initialize(host.context());
        QString shownMonth, shownYear, firstYear;
        // The handler is registered before the trigger, so it is ready when the Form19 dialog
        // appears modally; it reads the choosers and closes the dialog with Escape.
        test::onModal(u"Form19"_s, [&](QDialog *dialog) {
            auto *years = test::child<QComboBox>(dialog, u"ComboBox2"_s);
            shownMonth = test::child<QComboBox>(dialog, u"ComboBox1"_s)->currentText();
            shownYear = years->currentText();
            firstYear = years->itemText(0);
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        host.item(names::timesheets::Shifts)->trigger();
        QCOMPARE(shownMonth, month);
        QCOMPARE(shownYear, year);
        // Years are four-digit strings, so qMin compares them like numbers: for 2005 the list
        // starts at 2005, otherwise at 2007.
        QCOMPARE(firstYear, qMin(year, u"2007"_s));
        QVERIFY(!windows.shifts().isVisible());
        // Closing the window also closes shift 1's sheet.
        QVERIFY(!windows.shifts().store().sheet(1).isOpen());
    }

    void rebuildFromTheWindow()
    {
        const int worker = m_db.addWorker(u"Орлов О.О."_s);
        m_db.addJournalRow(worker, m_operation, QDate(2025, 3, 5), 2, 6);
        ShiftSheetWindow window(m_db.data());
        window.choose(2, 2025);
        // Before Button1 there are no timesheet rows for March, only the journal row.
        QCOMPARE(window.grid(2)->model()->rowCount(), 0);
        test::button(&window, u"Button1"_s)->click();
        QCOMPARE(window.grid(2)->model()->rowCount(), 1);
        // Column 5 is day 5, where the journal row's 6 hours land.
        QCOMPARE(window.grid(2)->model()->index(0, 5).data().toString(), u"6"_s);
        QVERIFY(test::child<QProgressBar>(&window, u"PB"_s)->isHidden());
        QVERIFY(m_messages.shown.isEmpty());

        // A refused rebuild shows the server's message; the rows stay shown.
        // The rebuild writes only what changed: a new journal row gives it a
        // row to insert.
        m_db.addJournalRow(worker, m_operation, QDate(2025, 3, 6), 1, 4);
        // The trigger makes any insert into h_tabel fail with the server's message; it is dropped
        // right after the click, so later rebuilds insert normally.
        m_db.exec(u"create function pg_temp.refuse() returns trigger language plpgsql as "
                  "'begin raise exception ''табель занят''; end'"_s);
        m_db.exec(u"create trigger refuse before insert on accounts_dep.h_tabel "
                  "for each row execute function pg_temp.refuse()"_s);
        test::button(&window, u"Button1"_s)->click();
        m_db.exec(u"drop trigger refuse on accounts_dep.h_tabel"_s);
        QCOMPARE(m_messages.shown.size(), 1);
        QVERIFY2(m_messages.lastText().contains(u"табель занят"_s), qPrintable(m_messages.lastText()));
        // The refused rebuild leaves the grid as it was: still one row, day 5 still 6.
        QCOMPARE(window.grid(2)->model()->rowCount(), 1);
        QCOMPARE(window.grid(2)->model()->index(0, 5).data().toString(), u"6"_s);
    }

    // "Перестроить" while the server is down: one click, one message; the
    // next click, with the server back, reads the month again.
    void rebuildWhileTheServerIsDown()
    {
        const int worker = m_db.addWorker(u"Гусев Г.Г."_s);
        m_db.addJournalRow(worker, m_operation, QDate(2025, 3, 5), 1, 7);
        // The month is rebuilt before the outage, so grid 1 has a row whose survival the failed
        // click can show.
        ShiftSheetStore(m_db.data()).rebuild(MonthPeriod::of(2, 2025));
        ShiftSheetWindow window(m_db.data());
        window.choose(2, 2025);
        QCOMPARE(window.grid(1)->model()->rowCount(), 1);
        {
            // The outage lasts until end() or the end of this block.
            test::ServerOutage outage(m_db);
            test::button(&window, u"Button1"_s)->click();
            QCOMPARE(m_messages.shown.size(), 1);
            QCOMPARE(m_messages.shown[0].caption, u"Ошибка"_s);
            QVERIFY(test::child<QProgressBar>(&window, u"PB"_s)->isHidden());
            // After the failed click the progress bar is hidden and the window and Button5 are
            // enabled again, so the user can retry.
            QVERIFY(window.isEnabled() && test::button(&window, u"Button5"_s)->isEnabled());

            outage.end();
            test::button(&window, u"Button5"_s)->click();
            // The count stays 1: the read after the outage adds no message.
            QCOMPARE(m_messages.shown.size(), 1);
            QCOMPARE(window.grid(1)->model()->rowCount(), 1);
            QCOMPARE(window.grid(1)->model()->index(0, 5).data().toString(), u"7"_s);
        }
    }

    // The printed timesheet: every row of the worker's month summed by day,
    // whatever the shift or kind; namesakes keep their own lines.
    void printedTimesheet()
    {
        const int ivanov = m_db.addWorker(u"Иванов И.И."_s);
        const int namesake = m_db.addWorker(u"Иванов И.И."_s);
        const int orlov = m_db.addWorker(u"Орлов О.О."_s);
        auto row = [&](int worker, int shift, int kind, int d1, int d2) {
            m_db.addHoursRow({worker, 4, 2025, shift, kind, 0, 0, {{1, d1}, {2, d2}}});
        };
        // Ivanov's day 1 sums to 8 + 2 + 1 = 11 and his day 2 to 4 + 0 + 0 = 4, total 15, across
        // shifts 1 and 4 and kind 7777.
        row(ivanov, 1, 0, 8, 4);
        row(ivanov, 4, 0, 2, 0);
        row(ivanov, 0, 7777, 1, 0);
        // The namesake has his own worker id, so his 3 + 3 = 6 is not added to Ivanov's line.
        row(namesake, 2, 0, 3, 3);
        // A row on day 30 checks the last day of April.
        m_db.addHoursRow({orlov, 4, 2025, 3, 0, 0, 0, {{30, 12}}});
        row(orlov, 1, 0, 5, 5);
        // Orlov's shift-1 row moves to May, so the April timesheet shows only his 12 hours on day
        // 30.
        m_db.exec(u"update accounts_dep.h_tabel set month=5 where w_id=:w and smena=1"_s, {{u"w"_s, orlov}});

        ShiftSheetWindow window(m_db.data());
        window.choose(3, 2025);
        report::Report shown;
        // The previewer keeps the report here instead of showing it.
        window.setPreviewer([&](const report::Report &r, QWidget *) { shown = r; });
        test::button(&window, u"Button6"_s)->click();

        QCOMPARE(shown.pageHeader, u"Апрель 2025 г."_s);
        QCOMPARE(shown.orientation, QPageLayout::Landscape);
        // 33 columns, name, 31 days and total, even for 30-day April.
        QCOMPARE(shown.columns.size(), 33);
        QCOMPARE(shown.columns.at(1).caption, u"1"_s);
        QCOMPARE(shown.columns.at(31).caption, u"31"_s);
        QCOMPARE(shown.columns.at(32).caption, u"Итого"_s);
        QStringList lines;
        for (const report::Line &line : shown.lines) {
            QCOMPARE(line.cells.size(), 33);
            QStringList filled{line.cells.at(0)};
            for (int day = 1; day <= 31; ++day)
                if (!line.cells.at(day).isEmpty())
                    filled << u"%1:%2"_s.arg(day).arg(line.cells.at(day));
            // Each line becomes "name day:hours ... = total", keeping only days with a value.
            lines << filled.join(u' ') + u" = "_s + line.cells.at(32);
        }
        QCOMPARE(lines, (QStringList{u"Иванов И.И. 1:11 2:4 = 15"_s, u"Иванов И.И. 1:3 2:3 = 6"_s,
                                     u"Орлов О.О. 30:12 = 12"_s}));
    }

    void exportOfAMonth()
    {
        // The apostrophe checks that the name reaches the workbook unchanged as a string cell.
        const int ivanov = m_db.addWorker(u"О'Нил И.И."_s);
        m_db.addHoursRow({ivanov, 1, 2025, 1, 0, 0, 0, {{1, 8}, {31, 3}}});
        // After the export the button's caption shows rows written out of rows found.
        const QStringList texts = exportMonth(0, 2025, u"Excel (1 из 1)"_s);
        QVERIFY(texts.contains(u"1,1 Январь 2025 string bold"_s));
        QVERIFY(texts.contains(u"2,1 Фамилия И.О. string bold"_s));
        // Row 2 holds the header: column 2 is day 1, so day d sits in column d + 1 and the total
        // in column 33.
        QVERIFY(texts.contains(u"2,2 1 number bold"_s));
        QVERIFY(texts.contains(u"2,33 Итого string bold"_s));
        QVERIFY(texts.contains(u"3,1 О'Нил И.И. string"_s));
        QVERIFY(texts.contains(u"3,2 8 number"_s));
        QVERIFY(texts.contains(u"3,32 3 number"_s));
        // 8 on day 1 plus 3 on day 31 give the total of 11.
        QVERIFY(texts.contains(u"3,33 11 number"_s));
        // Row 3 has four cells: the name, days 1 and 31, and the total.
        QCOMPARE(texts.filter(QRegularExpression(u"^3,"_s)).size(), 4); // empty days write nothing
    }

    void exportOfAnEmptyMonth()
    {
        const QStringList texts = exportMonth(1, 2025, u"Excel (0 из 0)"_s);
        for (const QString &text : texts)
            QVERIFY2(text.startsWith(u"1,"_s) || text.startsWith(u"2,"_s), qPrintable(text));
        // With no rows only the title (1 cell) and the header (33 cells) are written: 34.
        QCOMPARE(texts.size(), 34);
    }

private:
    // The cells of the month's workbook as "row,column value type[ bold]".
    QStringList exportMonth(int monthIndex, int year, const QString &caption)
    {
        // The folder is removed when this function returns, so the workbook is read before then.
        QTemporaryDir folder;
        ShiftSheetWindow window(m_db.data());
        window.setExportFolder(folder.path());
        window.choose(monthIndex, year);
        window.show();
        QPushButton *excel = test::button(&window, u"Button2"_s);
        excel->click();
        // QCOMPARE returns from the function it is in; inside a void lambda it fails the test yet
        // lets this QStringList function go on.
        [&] { QCOMPARE(excel->text(), caption); }();
        window.hide();
        // Showing the window again is the next activation, which gives the button back its plain
        // caption.
        window.show(); // the next activation
        [&] { QCOMPARE(excel->text(), u"Excel"_s); }();
        [&] { QCOMPARE(m_opener.opened.size(), 1); }();
        // If no file was opened, the failure is already recorded and there is nothing to read.
        if (m_opener.opened.isEmpty())
            return {};
        // The workbook is read by an external script whose interpreter and path come from the
        // build's macros.
        const auto book = test::XlsxBook::read(QStringLiteral(KORDEL_PYTHON), QStringLiteral(KORDEL_READXLSX),
                                               m_opener.opened.first());
        QStringList texts;
        for (int row = 1; row <= book.lastRow(); ++row) {
            // Columns up to 40, past column 33, so a stray cell beyond the total would be listed.
            for (int column = 1; column <= 40; ++column) {
                const test::XlsxCell cell = book.cell(row, column);
                // An empty type means no cell was written there.
                if (!cell.type.isEmpty())
                    texts << u"%1,%2 %3 %4%5"_s.arg(row).arg(column).arg(book.text(row, column), cell.type,
                                                                         cell.bold ? u" bold"_s : QString());
            }
        }
        return texts;
    }

    test::TestDatabase m_db;
    test::ScriptedMessages m_messages;
    test::RecordingOpener m_opener;
    int m_operation = 0;
};

QTEST_MAIN(ShiftSheetWindowTest)
#include "tst_shiftsheetwindow.moc"
