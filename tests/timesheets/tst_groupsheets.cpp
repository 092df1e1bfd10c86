// The timesheets by nomenclature group (Form31) and the general payroll
// (Form30): rows, group footers and the workbooks with their group rows,
// "ИТОГО:" rows and final totals.

#include "core/datamodule.h"
#include "correlatedsheets.h"
#include "guitest.h"
#include "modulehost.h"
#include "recordingopener.h"
#include "scriptedmessages.h"
#include "testdatabase.h"
#include "timesheets/groupsheetwindow.h"
#include "timesheets/pieceworkstore.h"
#include "timesheets/pieceworkwindow.h"
#include "timesheets/timesheetsmodule.h"
#include "widgets/excelwriter.h"
#include "widgets/groupedgrid.h"
#include "xlsxbook.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {

// The month of the fixture records that init() makes.
const QDate may(2025, 5, 1);

} // namespace

// Qt Test runs the private slots in declaration order, calling init() before each one. All tests
// share the database, the two windows and the fixture ids made in initTestCase.
class GroupSheetsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void rowsByGroupThenName();
    void sheetsEqualTheCorrelatedStatements_data();
    void sheetsEqualTheCorrelatedStatements();
    void gridFootersSumTheGroupsEarnings();
    void windowsShowEveryColumn();
    void groupWorkbook();
    void emptyMonthWorkbooks_data();
    void emptyMonthWorkbooks();
    void payrollWithoutRegionalCoefficient_data();
    void payrollWithoutRegionalCoefficient();
    void payrollKeepsEveryLineAndEveryWorker();
    void payrollEqualsTheStatementThroughTheViews();
    void payrollDecemberEndsBeforeJanuary();
    void payrollWorkbook();
    void menuCommandsOpenTheirWindows_data();
    void menuCommandsOpenTheirWindows();

private:
    // Each cell of the first sheet by (row, column): its value as text.
    QMap<QPair<int, int>, QString> exported(const std::function<void()> &exportNow);
    // Payroll lines as "group name sum sum_all_12", in the window's order.
    QStringList payrollRows();

    // One database for the whole binary, created once in initTestCase.
    test::TestDatabase m_db;
    test::ScriptedMessages m_messages;
    // Installed as ExcelWriter's file opener for the whole run and removed in cleanupTestCase.
    test::RecordingOpener m_opener;
    // The export folder of both windows; exported() empties it before each export.
    QTemporaryDir m_folder;
    // Made once the database is connected; each test opens a month with prepare and ends with
    // finish.
    std::unique_ptr<GroupSheetWindow> m_groups;
    std::unique_ptr<PayrollWindow> m_payroll;

    int m_doors = 0;  // "Двери"
    int m_bodies = 0; // "Корпуса"
    int m_operation = 0;
    int m_ivanov = 0;
    int m_petrov = 0;
    int m_orlov = 0; // earnings in a group without an hours row there
};

void GroupSheetsTest::initTestCase()
{
    // create() and connect() must succeed in that order, and their messages are printed on
    // failure.
    QVERIFY2(m_db.create(), qPrintable(m_db.error()));
    QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
    QVERIFY(m_folder.isValid());
    ExcelWriter::setFileOpener(&m_opener);
    m_doors = m_db.addGroup(u"Двери"_s);
    m_bodies = m_db.addGroup(u"Корпуса"_s);
    // One operation of kind Сборка on product Д-1 in Двери. Each journal row addJournalRow adds on
    // it earns 100.
    m_operation = m_db.addOperation(m_db.addKind(u"Сборка"_s), m_db.addProduct(u"Д-1"_s, m_doors));
    m_ivanov = m_db.addWorker(u"Иванов И.И."_s);
    m_petrov = m_db.addWorker(u"Петров П.П."_s);
    m_orlov = m_db.addWorker(u"Орлов О.О."_s);
    m_groups = std::make_unique<GroupSheetWindow>(m_db.data());
    m_groups->setExportFolder(m_folder.path());
    m_payroll = std::make_unique<PayrollWindow>(m_db.data());
    m_payroll->setExportFolder(m_folder.path());
}

void GroupSheetsTest::cleanupTestCase()
{
    // The windows are released before the opener is cleared.
    m_groups.reset();
    m_payroll.reset();
    ExcelWriter::setFileOpener(nullptr);
}

// May 2025, average piecework: Ivanov day and night in "Двери" and by day in
// "Корпуса", Petrov in "Двери", Orlov in "Корпуса" without an hours row;
// household works of Petrov at night.
void GroupSheetsTest::init()
{
    // Every test starts from the same month: no messages, and no timesheet, journal or household
    // rows.
    m_messages.clear();
    m_db.clearMonthRecords();
    // Kind 7778 records for May: Ivanov works 4 h at 100 on 2 May, 2 h at 130 at night on 3 May,
    // and 4 h at 110 in Корпуса on 4 May. The trailing comments give hours times price.
    m_db.addHousehold(m_ivanov, 7778, 0, m_doors, may.addDays(1), 4, u"100"_s);  // 400
    m_db.addHousehold(m_ivanov, 7778, 1, m_doors, may.addDays(2), 2, u"130"_s);  // 260
    m_db.addHousehold(m_ivanov, 7778, 0, m_bodies, may.addDays(3), 4, u"110"_s); // 440
    m_db.addHousehold(m_petrov, 7778, 0, m_doors, may.addDays(1), 3, u"90.5"_s); // 271.50
    m_db.addHousehold(m_orlov, 7778, 0, m_bodies, may.addDays(4), 5, u"80"_s);   // 400
    // A kind 7777 record, which the Average sheets leave out.
    m_db.addHousehold(m_petrov, 7777, 1, m_bodies, may.addDays(5), 6, u"150"_s); // 900
    PieceworkStore rows(m_db.data());
    // Rebuilds the timesheet from these records so the sheets have h_tabel rows to join.
    QVERIFY(rows.rebuild(MonthPeriod::containing(may)).isPassed());
    // After this delete, Orlov's 400 stays in fatigue and in the group sum, but he has no row in
    // the group sheet.
    m_db.exec(u"delete from accounts_dep.h_tabel where w_id=:o"_s, {{u"o"_s, m_orlov}});
}

QMap<QPair<int, int>, QString> GroupSheetsTest::exported(const std::function<void()> &exportNow)
{
    // The folder is emptied first, so one .xlsx file after the export is this export's file; any
    // other count returns an empty map.
    QDir(m_folder.path()).removeRecursively();
    QDir().mkpath(m_folder.path());
    exportNow();
    const QFileInfoList files = QDir(m_folder.path()).entryInfoList({u"*.xlsx"_s}, QDir::Files);
    if (files.size() != 1)
        return {};
    // The file is read back with openpyxl through the python script, not with the writer.
    const auto book = test::XlsxBook::read(QStringLiteral(KORDEL_PYTHON), QStringLiteral(KORDEL_READXLSX),
                                           files.first().absoluteFilePath());
    QMap<QPair<int, int>, QString> cells;
    // Only columns 1 to 40 of each row are read, and cells without a type are skipped.
    for (int row = 1; row <= book.lastRow(); ++row) {
        for (int column = 1; column <= 40; ++column) {
            const test::XlsxCell cell = book.cell(row, column);
            if (cell.type.isEmpty())
                continue;
            // Numbers get two decimals, and bold cells get " *" appended, e.g. a bold 931.5
            // becomes "931.50 *".
            QString text = cell.value.isDouble() ? QString::number(cell.value.toDouble(), 'f', 2)
                                                 : cell.value.toString();
            cells.insert({row, column}, cell.bold ? text + u" *"_s : text);
        }
    }
    return cells;
}

void GroupSheetsTest::rowsByGroupThenName()
{
    m_groups->prepare(GroupSheetKind::Average, may);
    QCOMPARE(m_groups->windowTitle(), u"Табель по ном. гр. ср. сдельная (31)"_s);
    Dataset &sheet = m_groups->currentSheet();
    QStringList rows;
    for (int row = 0; row < sheet.recordCount(); ++row)
        rows << QStringList{sheet.valueAt(row, u"s_nom"_s).toString(),
                            sheet.valueAt(row, u"fio"_s).toString(),
                            sheet.valueAt(row, u"s_night"_s).toString(),
                            Decimal::fromVariant(sheet.valueAt(row, u"f_price"_s)).toString(2),
                            Decimal::fromVariant(sheet.valueAt(row, u"average_price"_s)).toString(2)}
                    .join(u' ');
    // Ivanov's rate by day is that of all his day records, whatever the
    // group: (400 + 440) / 8.
    QCOMPARE(rows.mid(0, 2).join(u';').count(u"Иванов"_s), 2);
    rows.sort(); // day and night rows of a worker come in the server's order
    // Besides Ivanov's day rate, the night rate 130.00 comes from one record, and Petrov's rate is
    // 271.50 / 3 = 90.50.
    QCOMPARE(rows, (QStringList{
                       u"Двери Иванов И.И. дн. 400.00 105.00"_s, u"Двери Иванов И.И. ноч. 260.00 130.00"_s,
                       u"Двери Петров П.П. дн. 271.50 90.50"_s, u"Корпуса Иванов И.И. дн. 440.00 105.00"_s}));
    m_groups->finish();

    // In the household sheet, only Petrov's kind 7777 night record in Корпуса gives a row.
    m_groups->prepare(GroupSheetKind::Household, may);
    QCOMPARE(m_groups->windowTitle(), u"Табель по ном. гр. хоз. работы (31)"_s);
    QCOMPARE(m_groups->currentSheet().recordCount(), 1);
    QCOMPARE(m_groups->currentSheet().text(u"s_night"_s), u"ноч."_s);
    m_groups->finish();
}

void GroupSheetsTest::sheetsEqualTheCorrelatedStatements_data()
{
    QTest::addColumn<GroupSheetKind>("kind");
    // The row names are the kind numbers the sheets count.
    QTest::newRow("7777") << GroupSheetKind::Household;
    QTest::newRow("7778") << GroupSheetKind::Average;
}

// The sheets sum each month once and join; the same statements written with
// a subquery per figure return the same rows.
void GroupSheetsTest::sheetsEqualTheCorrelatedStatements()
{
    QFETCH(GroupSheetKind, kind);
    // Extra records: Ivanov kind 7777 by day in Двери, and Orlov kind 7783 at night in Двери.
    m_db.addHousehold(m_ivanov, 7777, 0, m_doors, may.addDays(7), 3, u"70"_s);
    m_db.addHousehold(m_orlov, 7783, 1, m_doors, may.addDays(8), 2, u"75"_s);
    // The rebuild gives Orlov's 7783 record an hours row; deleting the record afterwards leaves
    // that row with no earnings behind it.
    QVERIFY(PieceworkStore(m_db.data()).rebuild(MonthPeriod::containing(may)).isPassed());
    m_db.exec(u"delete from accounts_dep.fatigue where id_p=:o and id_o=7783"_s, {{u"o"_s, m_orlov}});
    GroupSheetStore store(m_db.data());
    store.openSheet(kind, MonthPeriod::containing(may));
    const Dataset &sheet = store.sheet(kind);
    // The correlated statement for the same kind, on the same connection.
    Dataset reference(m_db.data().connectionName(), u"reference"_s, correlated::groupSheet(kind));
    correlated::openLike(reference, sheet);
    QVERIFY(reference.recordCount() > 0);
    // Both results are compared over the reference's fields, each reduced to sorted text lines.
    QCOMPARE(correlated::rows(sheet, reference.fieldNames()),
             correlated::rows(reference, reference.fieldNames()));
}

void GroupSheetsTest::gridFootersSumTheGroupsEarnings()
{
    m_groups->prepare(GroupSheetKind::Average, may);
    const GroupedModel *model = m_groups->grid()->groupedModel();
    // Two groups, with Двери first.
    QCOMPARE(model->groupCount(), 2);
    QCOMPARE(model->groupTitle(0), u"Двери"_s);
    // Column 34 sums per group: Двери 400 + 260 + 271.50 = 931.50, and Корпуса 440 from its one
    // row.
    QCOMPARE(model->groupSum(0, 34).toString(2), u"931.50"_s);
    QCOMPARE(model->groupSum(1, 34).toString(2), u"440.00"_s);
    // The last model row is a footer titled ИТОГО: whose column 34 equals the last group's sum.
    const int footer = model->rowCount() - 1;
    QCOMPARE(model->index(footer, 1).data().toString(), u"ИТОГО:"_s);
    QCOMPARE(model->index(footer, 34).data().toString(), u"440.00"_s);
    QCOMPARE(m_groups->grid()->model()->headerData(2, Qt::Horizontal).toString(), u"!"_s);
    QVERIFY(m_groups->grid()->isColumnHidden(0));
    m_groups->finish();
}

// The sums at the right end read without scrolling sideways.
void GroupSheetsTest::windowsShowEveryColumn()
{
    // Shows the window, waits until it is exposed and reads whether the horizontal scroll bar is
    // visible. A window that is never exposed also fails.
    const auto everyColumnShown = [](QDialog *window, QTableView *grid) {
        window->show();
        const bool exposed = QTest::qWaitForWindowExposed(window);
        const bool scrolls = grid->horizontalScrollBar()->isVisible();
        window->hide();
        return exposed && !scrolls;
    };
    m_groups->prepare(GroupSheetKind::Average, may);
    QVERIFY(everyColumnShown(m_groups.get(), m_groups->grid()));
    m_groups->finish();
    m_payroll->prepare(may);
    QVERIFY(everyColumnShown(m_payroll.get(), m_payroll->grid()));
    m_payroll->finish();
}

void GroupSheetsTest::groupWorkbook()
{
    m_groups->prepare(GroupSheetKind::Average, may);
    const auto cells = exported([&] { m_groups->exportToExcel(); });
    QCOMPARE(cells.value({1, 1}), u"Май 2025 *"_s);
    QCOMPARE(cells.value({2, 1}), u"СР. СДЕЛЬНАЯ *"_s);
    QCOMPARE(cells.value({2, 2}), u"Фамилия И.О. *"_s);
    QCOMPARE(cells.value({2, 4}), u"1.00 *"_s);
    QCOMPARE(cells.value({2, 37}), u"Час (р.) *"_s);
    // Row 1 holds the month, row 2 the sheet title and the headers, and row 3 the first group.
    QCOMPARE(cells.value({3, 1}), u"Двери *"_s);
    // Rows 4..6: the group's three rows; then its total, the next group, its
    // row, its total (Orlov's earnings included), the final total.
    QCOMPARE(cells.value({6, 2}), u"Петров П.П."_s);
    // Column 36 holds the earnings, and day n is in column n + 3, so day 2 is column 5.
    QCOMPARE(cells.value({6, 36}), u"271.50"_s);
    QCOMPARE(cells.value({6, 5}), u"3.00"_s); // day 2
    QCOMPARE(cells.value({7, 2}), u"ИТОГО: *"_s);
    QCOMPARE(cells.value({7, 36}), u"931.50 *"_s);
    QCOMPARE(cells.value({8, 1}), u"Корпуса *"_s);
    QCOMPARE(cells.value({9, 3}), u"дн."_s);
    QCOMPARE(cells.value({10, 2}), u"ИТОГО: *"_s);
    // 840.00 = Ivanov's 440 + Orlov's 400, and the final 1771.50 = 931.50 + 840.00.
    QCOMPARE(cells.value({10, 36}), u"840.00 *"_s);
    QCOMPARE(cells.value({11, 1}), u"ИТОГО: *"_s);
    QCOMPARE(cells.value({11, 36}), u"1771.50 *"_s);
    // Nothing follows the final total.
    QVERIFY(!cells.contains({12, 1}));
    QVERIFY(m_groups->findChild<QPushButton *>(u"Button2"_s)->text().endsWith(u" из ...)"_s));
    m_groups->finish();
}

void GroupSheetsTest::emptyMonthWorkbooks_data()
{
    QTest::addColumn<bool>("payroll");
    QTest::newRow("by group") << false;
    QTest::newRow("payroll") << true;
}

void GroupSheetsTest::emptyMonthWorkbooks()
{
    QFETCH(bool, payroll);
    // June 2025 has no records after init.
    const QDate june(2025, 6, 1);
    QMap<QPair<int, int>, QString> cells;
    if (payroll) {
        m_payroll->prepare(june);
        cells = exported([&] { m_payroll->exportToExcel(); });
        m_payroll->finish();
    } else {
        m_groups->prepare(GroupSheetKind::Household, june);
        cells = exported([&] { m_groups->exportToExcel(); });
        m_groups->finish();
    }
    // An empty month exports without showing any message.
    QVERIFY(m_messages.shown.isEmpty());
    // The sum column is 3 in the payroll and 36 in the group sheet. Row 3 holds a total row and
    // row 4 the final total, both 0.00.
    const int sumColumn = payroll ? 3 : 36;
    QCOMPARE(cells.value({1, 1}), u"Июнь 2025 *"_s);
    QCOMPARE(cells.value({3, 2}), u"ИТОГО: *"_s);
    QCOMPARE(cells.value({3, sumColumn}), u"0.00 *"_s);
    QCOMPARE(cells.value({4, 1}), u"ИТОГО: *"_s);
    QCOMPARE(cells.value({4, sumColumn}), u"0.00 *"_s);
    // The payroll's second sum column also holds 0.00.
    if (payroll)
        QCOMPARE(cells.value({4, 4}), u"0.00 *"_s);
}

QStringList GroupSheetsTest::payrollRows()
{
    Dataset &rows = m_payroll->payroll();
    QStringList lines;
    for (int row = 0; row < rows.recordCount(); ++row)
        lines << QStringList{rows.valueAt(row, u"s_nom"_s).toString(), rows.valueAt(row, u"fio"_s).toString(),
                             Decimal::fromVariant(rows.valueAt(row, u"sum_all"_s)).toString(2),
                             Decimal::fromVariant(rows.valueAt(row, u"sum_all_12"_s)).toString(2)}
                     .join(u' ');
    return lines;
}

void GroupSheetsTest::payrollWithoutRegionalCoefficient_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("withoutCoefficient");
    // sum_all / 1.2 to two places: 120 gives 100.00, 100 gives 83.33, and 0.01 gives 0.01, since
    // 0.00833 rounds up.
    QTest::newRow("120.00") << u"120"_s << u"100.00"_s;
    QTest::newRow("100.00") << u"100"_s << u"83.33"_s;
    QTest::newRow("0.01") << u"0.01"_s << u"0.01"_s;
}

void GroupSheetsTest::payrollWithoutRegionalCoefficient()
{
    QFETCH(QString, price);
    QFETCH(QString, withoutCoefficient);
    // July has no other records, so the single 1 h record at the price gives the only payroll
    // line.
    const QDate july(2025, 7, 10);
    m_db.addHousehold(m_petrov, 7777, 0, m_doors, july, 1, price);
    m_payroll->prepare(july);
    QCOMPARE(payrollRows().size(), 1);
    // The line must end with the amount without the coefficient.
    QVERIFY2(payrollRows().first().endsWith(u' ' + withoutCoefficient), qPrintable(payrollRows().first()));
    m_payroll->finish();
}

void GroupSheetsTest::payrollKeepsEveryLineAndEveryWorker()
{
    // The same day sum in the same group from the journal and from the
    // household records; and a second worker of the same name.
    const int namesake = m_db.addWorker(u"Петров П.П."_s);
    // Petrov in Двери: 271.50 from init + 100 from the journal + 100 household = 471.50, which
    // needs both equal day sums of 100 on 10 May to be kept. 471.50 / 1.2 = 392.92.
    m_db.addJournalRow(m_petrov, m_operation, may.addDays(9), 1, 8);            // 100.00 in "Двери"
    m_db.addHousehold(m_petrov, 7777, 0, m_doors, may.addDays(9), 1, u"100"_s); // 100.00 in "Двери"
    // The namesake works 2 h at 50 = 100.00.
    m_db.addHousehold(namesake, 7777, 0, m_doors, may.addDays(9), 2, u"50"_s);  // 100.00
    m_payroll->prepare(may);
    QCOMPARE(m_payroll->windowTitle(), u"Общий табель ЗП (30)"_s);
    const QStringList rows = payrollRows();
    // The namesake gets a line of his own despite the same name.
    QCOMPARE(rows,
             (QStringList{u"Двери Иванов И.И. 660.00 550.00"_s, u"Двери Петров П.П. 471.50 392.92"_s,
                          u"Двери Петров П.П. 100.00 83.33"_s, u"Корпуса Иванов И.И. 440.00 366.67"_s,
                          u"Корпуса Орлов О.О. 400.00 333.33"_s, u"Корпуса Петров П.П. 900.00 750.00"_s}));
    const GroupedModel *model = m_payroll->grid()->groupedModel();
    QCOMPARE(model->groupCount(), 2);
    // Двери totals: 660 + 471.50 + 100 = 1231.50 in column 1, and 550 + 392.92 + 83.33 = 1026.25
    // in column 3.
    QCOMPARE(model->groupSum(0, 1).toString(2), u"1231.50"_s);
    QCOMPARE(model->groupSum(0, 3).toString(2), u"1026.25"_s);
    m_payroll->finish();
}

// The payroll sums each month's lines once, in kopecks, and joins the names
// on the columns' own types; the statement through the earnings views, summed
// by day, returns the same rows: lines rounded half a kopeck up one by one,
// several lines a day, a record without a price, goods that are no product,
// a record of a worker id no worker has.
void GroupSheetsTest::payrollEqualsTheStatementThroughTheViews()
{
    // Journal rows on this operation are rewritten to 3 pieces at 0.1235, i.e. 0.3705 a line:
    // three lines on 4 May and one on 5 May.
    const int halves = m_db.addOperation(m_db.addKind(u"Покраска"_s), m_db.addProduct(u"К-2"_s, m_bodies));
    const int goods = m_db.addOperation(m_db.addKind(u"Склад"_s), m_db.addProduct(u"Т-3"_s, m_bodies));
    // The goods' measure id becomes 5 instead of the 6 that addProduct sets.
    m_db.exec(u"update cmn_gds_and_srv.gds_and_srv set id_msm_bs = 5 where id = "
              "(select i_id from accounts_dep.oper where id = :o)"_s,
              {{u"o"_s, goods}});
    for (const int day : {3, 3, 3, 4}) {
        const int row = m_db.addJournalRow(m_ivanov, halves, may.addDays(day), 1, 2);
        m_db.exec(u"update accounts_dep.smena set kol_vo = 3, brak = 0, cena = 0.1235 where id = :id"_s,
                  {{u"id"_s, row}});
    }
    m_db.addJournalRow(m_petrov, goods, may.addDays(3), 2, 4);
    m_db.addJournalRow(m_orlov, m_operation, may.addDays(6), 1, 8);
    m_db.addJournalRow(m_orlov, m_operation, may.addDays(6), 2, 3);
    // Two household lines on the same day, each ending on half a kopeck: 3 × 33.335 = 100.005 and
    // 1 × 0.005 = 0.005.
    m_db.addHousehold(m_petrov, 7777, 0, m_doors, may.addDays(6), 3, u"33.335"_s);
    m_db.addHousehold(m_petrov, 7777, 0, m_doors, may.addDays(6), 1, u"0.005"_s);
    // A record whose price is then set to null.
    const int unpriced = m_db.addHousehold(m_orlov, 7777, 0, m_bodies, may.addDays(2), 3, u"10"_s);
    m_db.exec(u"update accounts_dep.fatigue set price = null where id = :id"_s, {{u"id"_s, unpriced}});
    const int stranger = m_db.addHousehold(m_orlov, 7777, 0, m_bodies, may.addDays(2), 3, u"10"_s);
    // A worker id of 5000000000 that no person has, beyond the 32-bit integer range.
    m_db.exec(u"update accounts_dep.fatigue set id_p = 5000000000 where id = :id"_s, {{u"id"_s, stranger}});

    GroupSheetStore store(m_db.data());
    store.openPayroll(MonthPeriod::containing(may));
    const Dataset &payroll = store.payroll();
    Dataset reference(m_db.data().connectionName(), u"reference"_s, correlated::payroll());
    correlated::openLike(reference, payroll);
    QVERIFY(reference.recordCount() > 3);
    QCOMPARE(correlated::rows(payroll, reference.fieldNames()),
             correlated::rows(reference, reference.fieldNames()));
}

void GroupSheetsTest::payrollDecemberEndsBeforeJanuary()
{
    // The records on 1 and 31 December count, while those on 1 January and 30 November do not: 10
    // + 20 = 30, and 30 / 1.2 = 25.00.
    m_db.addHousehold(m_ivanov, 7777, 0, m_doors, QDate(2024, 12, 1), 1, u"10"_s);
    m_db.addHousehold(m_ivanov, 7777, 0, m_doors, QDate(2024, 12, 31), 1, u"20"_s);
    m_db.addHousehold(m_ivanov, 7777, 0, m_doors, QDate(2025, 1, 1), 1, u"40"_s);
    m_db.addHousehold(m_ivanov, 7777, 0, m_doors, QDate(2024, 11, 30), 1, u"80"_s);
    // Any day of December selects the month.
    m_payroll->prepare(QDate(2024, 12, 15));
    QCOMPARE(payrollRows(), QStringList{u"Двери Иванов И.И. 30.00 25.00"_s});
    m_payroll->finish();
}

void GroupSheetsTest::payrollWorkbook()
{
    m_payroll->prepare(may);
    const auto cells = exported([&] { m_payroll->exportToExcel(); });
    // The expected cells, in row and then column order: Двери 931.50 = 660 + 271.50, Корпуса
    // 1740.00 = 440 + 400 + 900, final 2671.50; and without the coefficient 776.25 = 550 + 226.25.
    const QStringList expected{u"1,1 Май 2025 *"_s,
                               u"2,1 Общая ЗП *"_s,
                               u"2,2 Фамилия И.О. *"_s,
                               u"2,3 Сумма (р.) *"_s,
                               u"2,4 Сумма без РК (р.) *"_s,
                               u"3,1 Двери *"_s,
                               u"4,2 Иванов И.И."_s,
                               u"4,3 660.00"_s,
                               u"4,4 550.00"_s,
                               u"5,2 Петров П.П."_s,
                               u"5,3 271.50"_s,
                               u"5,4 226.25"_s,
                               u"6,2 ИТОГО: *"_s,
                               u"6,3 931.50 *"_s,
                               u"6,4 776.25 *"_s,
                               u"7,1 Корпуса *"_s,
                               u"8,2 Иванов И.И."_s,
                               u"8,3 440.00"_s,
                               u"8,4 366.67"_s,
                               u"9,2 Орлов О.О."_s,
                               u"9,3 400.00"_s,
                               u"9,4 333.33"_s,
                               u"10,2 Петров П.П."_s,
                               u"10,3 900.00"_s,
                               u"10,4 750.00"_s,
                               u"11,2 ИТОГО: *"_s,
                               u"11,3 1740.00 *"_s,
                               u"11,4 1450.00 *"_s,
                               u"12,1 ИТОГО: *"_s,
                               u"12,3 2671.50 *"_s,
                               u"12,4 2226.25 *"_s};
    QStringList seen;
    // QMap visits the (row, column) keys in order, and the expected list follows that order.
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        seen << u"%1,%2 %3"_s.arg(it.key().first).arg(it.key().second).arg(it.value());
    QCOMPARE(seen, expected);
    m_payroll->finish();
}

void GroupSheetsTest::menuCommandsOpenTheirWindows_data()
{
    // item is the menu command's name, window the name onModal waits for, and caption the dialog's
    // expected title.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::newRow("N9") << u"N9"_s << u"Form27"_s << u"Табель сделка (27)"_s;
    QTest::newRow("N17") << u"N17"_s << u"Form27"_s << u"Общий табель (27)"_s;
    QTest::newRow("N18") << u"N18"_s << u"Form27"_s << u"Табель ср. сдельная (27)"_s;
    QTest::newRow("N20") << u"N20"_s << u"Form27"_s << u"Табель хоз. работы (27)"_s;
    QTest::newRow("N19") << u"N19"_s << u"Form31"_s << u"Табель по ном. гр. ср. сдельная (31)"_s;
    QTest::newRow("N22") << u"N22"_s << u"Form31"_s << u"Табель по ном. гр. хоз. работы (31)"_s;
    QTest::newRow("N23") << u"N23"_s << u"Form30"_s << u"Общий табель ЗП (30)"_s;
}

// Each command opens its window for the current month, which is closed with
// Escape.
void GroupSheetsTest::menuCommandsOpenTheirWindows()
{
    QFETCH(QString, item);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    // A host for the database's module, where the timesheets module registers its commands.
    test::TestHost host(m_db.data());
    TimesheetsModule sheets;
    sheets.initialize(host.context());
    QString seenCaption;
    QString seenMonth;
    // When the modal dialog opens, records its title and month, then closes it with Escape so
    // trigger() returns.
    test::onModal(window, [&](QDialog *dialog) {
        seenCaption = dialog->windowTitle();
        seenMonth = dialog->findChild<QComboBox *>(u"ComboBox1"_s)->currentText();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    host.item(item)->trigger();
    QCOMPARE(seenCaption, caption);
    // The month combo box must show the current month's name.
    QCOMPARE(seenMonth, monthNames().at(QDate::currentDate().month() - 1));
    QVERIFY(m_messages.shown.isEmpty());
}

QTEST_MAIN(GroupSheetsTest)
#include "tst_groupsheets.moc"
