// The workbooks of the month sheets as a clerk prints and reads them: each
// sheet's file named after the sheet and its month, printed one page wide
// with its two header rows on every page and the page number in the
// footer, the timesheets across in landscape; names and marks as text,
// hours as numbers, money with two decimals shown.

#include "guitest.h"
#include "recordingopener.h"
#include "scriptedmessages.h"
#include "testdatabase.h"
#include "timesheets/groupsheetwindow.h"
#include "timesheets/pieceworkwindow.h"
#include "timesheets/shiftsheetwindow.h"
#include "widgets/excelwriter.h"
#include "xlsxbook.h"

#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {

// Exports each of eight month sheets of April 2025 to a workbook and reads the file back to check
// its print setup and cell formats. initTestCase fills the database and rebuilds the shift and
// piecework stores for the month, so every window reads rows that are already rebuilt; it must run
// before any data row. exportSheet builds the window that shows the sheet, prepares it for April,
// exports into the temporary folder and returns the caption left on the export button. ExcelWriter
// hands each written path to the recording opener instead of opening it, and printedAndFormatted
// takes the file from there and reads it with the external Python reader.
const QDate april(2025, 4, 1);

// Piecework, General, Household and Average must stay next to each other in this order:
// exportSheet turns them into an index into its array of piecework modes.
enum class Sheet {
    Shifts,
    Piecework,
    General,
    Household,
    Average,
    HouseholdByGroup,
    AverageByGroup,
    Payroll
};

} // namespace

class MonthWorkbooksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void printedAndFormatted_data();
    void printedAndFormatted();

private:
    // Runs "Excel" of the sheet; the caption it ends with.
    QString exportSheet(Sheet sheet);

    // Writes and rebuilds go through this database connection; every window is built on its data
    // module.
    test::TestDatabase m_db;
    // Collects any message box shown during an export; each row expects none.
    test::ScriptedMessages m_messages;
    // Stands in for the program that would open a finished workbook; it records the paths, one per
    // export.
    test::RecordingOpener m_opener;
    // Every export is written into this folder; it is removed with the test object.
    QTemporaryDir m_folder;
};

// April 2025: Ivanov worked shift 1 and household works by day in "Двери";
// Petrov shift 2 and average piecework by night in "Корпуса".  The journal
// rows earn 100.00 each, in "Двери".
void MonthWorkbooksTest::initTestCase()
{
    // Standard locations point at test folders, so exports and settings leave the user's own
    // folders alone.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(m_db.create(), qPrintable(m_db.error()));
    QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
    // Set once for the whole run; cleanupTestCase clears it again.
    ExcelWriter::setFileOpener(&m_opener);
    const int doors = m_db.addGroup(u"Двери"_s);
    const int bodies = m_db.addGroup(u"Корпуса"_s);
    const int operation = m_db.addOperation(m_db.addKind(u"Сборка"_s), m_db.addProduct(u"Д-1"_s, doors));
    const int ivanov = m_db.addWorker(u"Иванов И.И."_s);
    const int petrov = m_db.addWorker(u"Петров П.П."_s);
    m_db.addJournalRow(ivanov, operation, april.addDays(2), 1, 8);
    m_db.addJournalRow(petrov, operation, april.addDays(3), 2, 7);
    // Arguments run worker, kind key, night flag, group, day, hours and price; april.addDays(6) is
    // 7 April.
    m_db.addHousehold(ivanov, 7777, 0, doors, april.addDays(6), 4, u"150"_s);
    m_db.addHousehold(petrov, 7778, 1, bodies, april.addDays(7), 3, u"180.5"_s);
    const MonthPeriod month = MonthPeriod::containing(april);
    // The shift sheet rebuild returns nothing the test checks; only the piecework rebuild reports
    // a Check.
    ShiftSheetStore(m_db.data()).rebuild(month);
    QVERIFY(PieceworkStore(m_db.data()).rebuild(month).isPassed());
}

void MonthWorkbooksTest::cleanupTestCase()
{
    // Cleared so the static writer keeps no pointer to m_opener once the test object is destroyed.
    ExcelWriter::setFileOpener(nullptr);
}

QString MonthWorkbooksTest::exportSheet(Sheet sheet)
{
    // The export runs between prepare() and finish(); the caption is read after finish(), because
    // that is the text the export left on the button.
    auto run = [&](MonthSheetWindow &window) {
        window.setExportFolder(m_folder.path());
        window.exportToExcel();
        window.finish();
        return test::button(&window, u"Button2"_s)->text();
    };
    switch (sheet) {
    case Sheet::Shifts: {
        ShiftSheetWindow window(m_db.data());
        window.prepare(april);
        return run(window);
    }
    case Sheet::Piecework:
    case Sheet::General:
    case Sheet::Household:
    case Sheet::Average: {
        // Listed in the order of the Sheet enumerators from Piecework to Average.
        const PieceworkMode modes[] = {PieceworkMode::Piecework, PieceworkMode::General,
                                       PieceworkMode::Household, PieceworkMode::Average};
        PieceworkWindow window(m_db.data());
        // For example, Sheet::Household is 3 and Sheet::Piecework is 1, so index 2 picks
        // PieceworkMode::Household.
        window.prepare(modes[int(sheet) - int(Sheet::Piecework)], april);
        return run(window);
    }
    case Sheet::HouseholdByGroup:
    case Sheet::AverageByGroup: {
        GroupSheetWindow window(m_db.data());
        window.prepare(sheet == Sheet::HouseholdByGroup ? GroupSheetKind::Household : GroupSheetKind::Average,
                       april);
        return run(window);
    }
    case Sheet::Payroll: {
        PayrollWindow window(m_db.data());
        window.prepare(april);
        return run(window);
    }
    }
    // Reached only by a value outside the enum; the empty caption then fails the comparison.
    return {};
}

void MonthWorkbooksTest::printedAndFormatted_data()
{
    QTest::addColumn<Sheet>("sheet");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<QString>("caption");
    // "row,column format" of cells: "@" text, "0" whole numbers, "0.00"
    // money; "-" for no cell at all.
    QTest::addColumn<QStringList>("formats");

    const QString landscape = u"landscape"_s;
    // Row 3 is the first data row, under the two title rows that the print setup repeats on every
    // page.
    QTest::newRow("by shifts") << Sheet::Shifts << u"Табель по сменам Апрель 2025"_s << landscape
                               << u"Excel (2 из 2)"_s
                               << QStringList{u"3,1 @"_s, u"3,4 0"_s, u"3,8 0"_s, u"3,33 0"_s, u"4,1 @"_s};
    QTest::newRow("piecework") << Sheet::Piecework << u"Табель сделка Апрель 2025"_s << landscape
                               << u"Excel (2 из 2)"_s
                               << QStringList{u"3,1 @"_s,  u"3,2 -"_s,     u"3,5 0"_s,
                                              u"3,34 0"_s, u"3,35 0.00"_s, u"3,36 0.00"_s};
    QTest::newRow("general") << Sheet::General << u"Общий табель Апрель 2025"_s << landscape
                             << u"Excel (2 из 2)"_s << QStringList{u"3,1 @"_s,     u"3,9 0"_s,  u"3,34 0"_s,
                                                                   u"3,35 0.00"_s, u"3,36 -"_s, u"2,36 -"_s};
    QTest::newRow("household works by worker")
        << Sheet::Household << u"Табель хоз. работы Апрель 2025"_s << landscape << u"Excel (1 из 1)"_s
        << QStringList{u"3,1 @"_s, u"3,2 @"_s, u"3,9 0"_s, u"3,34 0"_s, u"3,35 0.00"_s, u"3,36 0.00"_s};
    QTest::newRow("average piecework by worker")
        << Sheet::Average << u"Табель ср. сдельная Апрель 2025"_s << landscape << u"Excel (1 из 1)"_s
        << QStringList{u"3,2 @"_s, u"3,10 0"_s, u"3,35 0.00"_s, u"3,36 0.00"_s};
    QTest::newRow("household works by group")
        << Sheet::HouseholdByGroup << u"Табель по ном. гр. хоз. работы Апрель 2025"_s << landscape
        << u"Excel (2 из ...)"_s
        << QStringList{u"3,1 @"_s,     u"4,2 @"_s, u"4,3 @"_s,     u"4,10 0"_s, u"4,35 0"_s,   u"4,36 0.00"_s,
                       u"4,37 0.00"_s, u"5,2 @"_s, u"5,36 0.00"_s, u"6,1 @"_s,  u"6,36 0.00"_s};
    QTest::newRow("average piecework by group")
        << Sheet::AverageByGroup << u"Табель по ном. гр. ср. сдельная Апрель 2025"_s << landscape
        << u"Excel (2 из ...)"_s << QStringList{u"3,1 @"_s, u"4,11 0"_s, u"4,36 0.00"_s, u"6,36 0.00"_s};
    // Four columns read down the page.
    QTest::newRow("payroll") << Sheet::Payroll << u"Общий табель ЗП Апрель 2025"_s << u"portrait"_s
                             << u"Excel (6 из ...)"_s
                             << QStringList{u"3,1 @"_s,     u"4,2 @"_s, u"4,3 0.00"_s, u"4,4 0.00"_s,
                                            u"6,3 0.00"_s,  u"7,1 @"_s, u"8,3 0.00"_s, u"10,1 @"_s,
                                            u"10,4 0.00"_s, u"11,1 -"_s};
}

void MonthWorkbooksTest::printedAndFormatted()
{
    QFETCH(Sheet, sheet);
    QFETCH(QString, file);
    QFETCH(QString, orientation);
    QFETCH(QString, caption);
    QFETCH(QStringList, formats);
    // Cleared so that the single path required below belongs to this row's export.
    m_opener.opened.clear();
    QCOMPARE(exportSheet(sheet), caption);
    // An export that ends in an error or a warning would leave a message here.
    QVERIFY(m_messages.shown.isEmpty());
    QCOMPARE(m_opener.opened.size(), 1);
    // "<sheet> <month> <year> <date> <time>.xlsx"
    const QString name = QFileInfo(m_opener.opened.first()).fileName();
    // The file name must start with the sheet's name and month, followed by a space, and end in
    // the workbook extension.
    QVERIFY2(name.startsWith(file + u' ') && name.endsWith(u".xlsx"_s), qPrintable(name));
    // Everything after the sheet's part may hold only digits, spaces, dots, hyphens and the
    // letters of the extension.
    QVERIFY2(!name.mid(file.size()).contains(QRegularExpression(u"[^0-9 .xls-]"_s)), qPrintable(name));

    // Both the interpreter and the reader script come from build definitions; a failure comes back
    // in book.error rather than as an exception.
    const auto book = test::XlsxBook::read(QStringLiteral(KORDEL_PYTHON), QStringLiteral(KORDEL_READXLSX),
                                           m_opener.opened.first());
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.print.orientation, orientation);
    QCOMPARE(book.print.paperSize, 9); // A4
    QVERIFY(book.print.fitToPage);
    // Together with the next check this means one page wide and any number of pages tall, since 0
    // leaves the height unlimited.
    QCOMPARE(book.print.fitToWidth, 1);
    QCOMPARE(book.print.fitToHeight, 0);
    // Rows 1 and 2 repeat at the top of every printed page.
    QCOMPARE(book.print.titleRows, u"1:2"_s);
    // &P is the spreadsheet footer code for the current page number.
    QVERIFY2(book.print.footer.contains(u"&P"_s), qPrintable(book.print.footer));

    for (const QString &expected : std::as_const(formats)) {
        // For "3,35 0.00": the text before the comma gives row 3, the text between comma and space
        // gives column 35, and the text after the space gives format 0.00.
        const int row = expected.section(u',', 0, 0).toInt();
        const int column = expected.section(u',', 1).section(u' ', 0, 0).toInt();
        const QString format = expected.section(u' ', 1);
        const test::XlsxCell cell = book.cell(row, column);
        // A cell without a type was never written, so it compares as "-".
        const QString seen = cell.type.isEmpty() ? u"-"_s : cell.format;
        // On failure the message also shows the format found and the cell's text, which helps to
        // locate the shifted column.
        QVERIFY2(seen == format, qPrintable(expected + u": "_s + seen + u' ' + book.text(row, column)));
        // Numbers of a number format are stored as numbers; text stays text.
        if (format == u"0"_s || format == u"0.00"_s)
            QCOMPARE(cell.type, u"number"_s);
        else if (format == u"@"_s)
            QCOMPARE(cell.type, u"string"_s);
    }
}

QTEST_MAIN(MonthWorkbooksTest)
#include "tst_monthworkbooks.moc"
