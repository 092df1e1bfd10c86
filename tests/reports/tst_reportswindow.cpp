/*
 * Tests the reports window against a real test database that the fixture fills once. Each test
 * builds its window with makeWindow, which pins the date, collects presented reports in
 * m_presented instead of opening a preview, and points Excel output at a temporary folder with a
 * fixed save time. initTestCase routes ExcelWriter's file opening to a recorder. init empties the
 * recorded messages, opened files and presented reports before every test, so each count starts at
 * zero. Workbook tests read the saved file back with test::XlsxBook and compare its cells and
 * print settings with what the window wrote.
 */
#include "core/datamodule.h"
#include "fixture.h"
#include "guitest.h"
#include "recordingopener.h"
#include "reports/reportswindow.h"
#include "scriptedmessages.h"
#include "testdatabase.h"
#include "widgets/excelwriter.h"
#include "widgets/reportpreview.h"
#include "xlsxbook.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace kordel;
using namespace kordel::reports;

namespace {

// The six report buttons, in the order of the captions checked in opensWithLastMonth. Button5 is
// the exit button and is left out because it stays enabled for every role.
const QStringList reportButtons{u"Button1"_s, u"Button2"_s, u"Button3"_s,
                                u"Button4"_s, u"Button6"_s, u"Button7"_s};

// Fixed save time, so expected file names can end in "2025-01-15 10-30-00".
const QDateTime saveTime(QDate(2025, 1, 15), QTime(10, 30));

// A cell as a spreadsheet program shows it: a number with the decimals of
// its format ("0", "0.00"), a text as it is.
QString shown(const test::XlsxCell &cell)
{
    // Non-number cells give their value's text. A number gets as many decimals as its format has
    // zeros after the point: value 2.5 with format "0.00" captures "00" (length 2) and gives
    // "2.50". With format "0" there is no capture, the length is 0, and 100 gives "100".
    if (cell.type != u"number"_s)
        return cell.value.toString();
    static const QRegularExpression fixed(u"^0(?:\\.(0+))?$"_s);
    const QRegularExpressionMatch match = fixed.match(cell.format);
    if (!match.hasMatch())
        return u"a number in the format "_s + cell.format;
    return QString::number(cell.value.toDouble(), 'f', int(match.capturedLength(1)));
}

bool isPlainNumber(const QString &text)
{
    // An optional minus, no leading zeros except a lone 0, and an optional fraction. Texts such as
    // "007", "1,5" or "1 000" do not match, so they are not required to be number cells.
    static const QRegularExpression number(u"^-?(?:0|[1-9][0-9]*)(?:\\.[0-9]+)?$"_s);
    return number.match(text).hasMatch();
}

// How a saved workbook prints.
void verifyPrinting(const test::XlsxBook &book, const QString &titleRows)
{
    // Portrait A4, fitted one page wide with unlimited height (fitToHeight 0). The given title
    // rows repeat on each page, and the footer uses the spreadsheet codes &P and &N for page
    // number and page count.
    QCOMPARE(book.print.orientation, u"portrait"_s);
    QCOMPARE(book.print.paperSize, 9); // A4
    QVERIFY(book.print.fitToPage);
    QCOMPARE(book.print.fitToWidth, 1);
    QCOMPARE(book.print.fitToHeight, 0);
    QCOMPARE(book.print.titleRows, titleRows);
    QCOMPARE(book.print.footer, u"Стр. &P из &N"_s);
}

} // namespace

class TestReportsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void opensWithLastMonth();
    void roles_data();
    void roles();
    void kindIsKeptBetweenOpenings();
    void reportButtonsPresentTheirReports_data();
    void reportButtonsPresentTheirReports();
    void reportOpensInThePreview();
    void workerReportsAreReadIntoThePreview_data();
    void workerReportsAreReadIntoThePreview();
    void failedFirstBatchOpensNoPreview();
    void statementsOfEveryWorker_data();
    void statementsOfEveryWorker();
    void databaseErrorIsShownAndWindowStaysUsable();
    void excelSummary_data();
    void excelSummary();
    void printedReportWorkbooks_data();
    void printedReportWorkbooks();
    void escapeCloses();

private:
    // Every window built here shares the test's presenter list, opener and temporary folder, so
    // init must have cleared them first.
    std::unique_ptr<ReportsWindow> makeWindow();

    test::TestDatabase m_db;
    test::ReportFixture m_fixture;
    test::ScriptedMessages m_messages;
    test::RecordingOpener m_opener;
    QTemporaryDir m_dir;
    // Reports handed to the presenter, in click order; init clears them.
    QList<report::Report> m_presented;
};

void TestReportsWindow::initTestCase()
{
    // Keeps standard paths on test locations for the whole run.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(m_db.create(), qPrintable(m_db.error()));
    QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
    m_fixture.build(m_db);
    // From here on, saved workbooks are recorded in m_opener rather than opened. cleanupTestCase
    // removes the opener again.
    ExcelWriter::setFileOpener(&m_opener);
}

void TestReportsWindow::cleanupTestCase()
{
    ExcelWriter::setFileOpener(nullptr);
}

void TestReportsWindow::init()
{
    m_messages.clear();
    m_opener.clear();
    m_presented.clear();
}

std::unique_ptr<ReportsWindow> TestReportsWindow::makeWindow()
{
    auto window = std::make_unique<ReportsWindow>(m_db.data());
    // With today pinned to 15 January 2025, the window's default period is December 2024: from 1
    // December to 1 January, the first day of the current month.
    window->setClock([] { return QDate(2025, 1, 15); });
    window->setPresenter([this](const report::Report &r) { m_presented << r; });
    window->excelWriter().setOutputFolder(m_dir.filePath(u"books"_s));
    window->excelWriter().setSaveTime(saveTime);
    return window;
}

void TestReportsWindow::opensWithLastMonth()
{
    auto window = makeWindow();
    window->prepare();
    QCOMPARE(window->windowTitle(), u"Отчеты (18)"_s);
    QCOMPARE(test::child<QDateEdit>(window.get(), u"DTPicker1"_s)->date(), QDate(2024, 12, 1));
    QCOMPARE(test::child<QDateEdit>(window.get(), u"DTPicker2"_s)->date(), QDate(2025, 1, 1));
    QCOMPARE(test::child<QGroupBox>(window.get(), u"RadioGroup1"_s)->title(), u"Вид продукции"_s);
    QCOMPARE(test::child<QGroupBox>(window.get(), u"GroupBox1"_s)->title(), u"Период отбора"_s);
    // A window that has never had a kind set starts with All.
    QCOMPARE(window->kind(), ProductKind::All);
    // Button6 reads "Excel (0 из 0)" until an export has run; excelSummary checks the caption
    // after one.
    const QStringList captions{
        u"Детальный отчет по рабочим"_s, u"Отчет по продукции"_s, u"Детальный отчет по продукции"_s,
        u"Отчет по рабочим"_s,           u"Excel (0 из 0)"_s,     u"Расчётные листки"_s};
    for (int i = 0; i < reportButtons.size(); ++i)
        QCOMPARE(test::button(window.get(), reportButtons[i])->text(), captions[i]);
    QCOMPARE(test::button(window.get(), u"Button5"_s)->text(), u"Выход"_s);
}

void TestReportsWindow::roles_data()
{
    // kindFree is whether the product-kind group can be changed. kind is the kind after prepare,
    // given that Blanks was set first. The warehouse row therefore shows prepare forcing Finished
    // and locking the group.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<bool>("kindFree");
    QTest::addColumn<int>("kind");
    QTest::newRow("administrator") << u"4927"_s << reportButtons << true << int(ProductKind::Blanks);
    QTest::newRow("payroll office") << u"plutar"_s << reportButtons << true << int(ProductKind::Blanks);
    QTest::newRow("foremen") << u"wendrix"_s << QStringList{u"Button3"_s} << true << int(ProductKind::Blanks);
    QTest::newRow("warehouse") << u"torvu"_s << QStringList{u"Button3"_s} << false
                               << int(ProductKind::Finished);
}

void TestReportsWindow::roles()
{
    QFETCH(QString, code);
    QFETCH(QStringList, enabled);
    QFETCH(bool, kindFree);
    QFETCH(int, kind);
    auto window = makeWindow();
    window->setKind(ProductKind::Blanks);
    // Replaces the window's role lookup with one that maps the row's code through roleForCode.
    window->setRoleSource([code] { return roleForCode(code); });
    window->prepare();
    for (const QString &name : reportButtons)
        QCOMPARE(test::button(window.get(), name)->isEnabled(), enabled.contains(name));
    // The exit button and the period group stay usable for every role.
    QVERIFY(test::button(window.get(), u"Button5"_s)->isEnabled());
    QCOMPARE(test::child<QGroupBox>(window.get(), u"RadioGroup1"_s)->isEnabled(), kindFree);
    QCOMPARE(int(window->kind()), kind);
    QVERIFY(test::child<QGroupBox>(window.get(), u"GroupBox1"_s)->isEnabled());
}

void TestReportsWindow::kindIsKeptBetweenOpenings()
{
    auto window = makeWindow();
    window->prepare();
    // Selecting RadioGroup1_2 sets the kind to Blanks, as checked after the second prepare.
    test::child<QRadioButton>(window.get(), u"RadioGroup1_2"_s)->click();
    // A different period is set before the second prepare to show that prepare resets the period,
    // while the kind survives.
    window->setPeriod(Period{QDate(2020, 5, 1), QDate(2020, 7, 1)});
    window->prepare();
    QCOMPARE(window->kind(), ProductKind::Blanks);
    // The period is set again on every opening.
    QCOMPARE(window->period().from, QDate(2024, 12, 1));
    QCOMPARE(window->period().to, QDate(2025, 1, 1));
}

void TestReportsWindow::reportButtonsPresentTheirReports_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    // Titles begin with three spaces; printedReportWorkbooks compares the trimmed title with the
    // workbook's first cell.
    QTest::newRow("Button1") << u"Button1"_s
                             << u"   Детальный отчет по рабочим за период с 01.12.2024 по 01.01.2025"_s;
    QTest::newRow("Button3") << u"Button3"_s
                             << u"   Детальный отчет по продукции за период с 01.12.2024 по 01.01.2025"_s;
    QTest::newRow("Button4") << u"Button4"_s << u"   Отчет по рабочим за период с 01.12.2024 по 01.01.2025"_s;
    QTest::newRow("Button2") << u"Button2"_s
                             << u"   Отчет по продукции за период с 01.12.2024 по 01.01.2025"_s;
}

void TestReportsWindow::reportButtonsPresentTheirReports()
{
    QFETCH(QString, button);
    QFETCH(QString, title);
    auto window = makeWindow();
    window->prepare();
    // Blanks are chosen before the click, so each of these reports must reduce to the single blank
    // row of the fixture.
    test::child<QRadioButton>(window.get(), u"RadioGroup1_2"_s)->click();
    test::button(window.get(), button)->click();
    QCOMPARE(m_presented.size(), 1);
    const report::Report &r = m_presented.first();
    QCOMPARE(r.title, title);
    QCOMPARE(r.orientation, QPageLayout::Portrait);
    // Blanks only: the painting of brackets is the one blank row.
    int details = 0;
    for (const report::Line &line : r.lines) {
        if (line.kind == report::LineKind::Detail) {
            ++details;
            QVERIFY(line.cells.contains(u"Заготовки"_s));
        }
    }
    QCOMPARE(details, 1);
    // A successful report shows no message.
    QVERIFY(m_messages.shown.isEmpty());
}

void TestReportsWindow::reportOpensInThePreview()
{
    // This window has no presenter, so the click opens the real preview. modalAfter returns the
    // name of the modal dialog that appeared, or "none".
    ReportsWindow window(m_db.data());
    window.setClock([] { return QDate(2025, 1, 15); });
    window.prepare();
    const QString seen = test::modalAfter([&] { test::button(&window, u"Button3"_s)->click(); });
    QCOMPARE(seen, u"reportPreview"_s);
}

void TestReportsWindow::workerReportsAreReadIntoThePreview_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Button1") << u"Button1"_s;
    QTest::newRow("Button4") << u"Button4"_s;
}

// Without a presenter a worker report opens in the preview as it is read;
// once read, the preview holds the report the presenter is given whole.
void TestReportsWindow::workerReportsAreReadIntoThePreview()
{
    QFETCH(QString, button);
    auto window = makeWindow();
    window->prepare();
    test::button(window.get(), button)->click();
    QCOMPARE(m_presented.size(), 1);
    // takeFirst leaves m_presented empty and keeps the presented report to compare with the
    // preview's.
    const report::Report whole = m_presented.takeFirst();

    // Clearing the presenter makes the next click open the preview. The handler is registered
    // before that click so it runs when the dialog appears.
    window->setPresenter({});
    QStringList seen, expected;
    for (const report::Line &line : whole.lines)
        expected << line.cells.join(u'|');
    test::onModal(u"reportPreview"_s, [&](QDialog *dialog) {
        auto *preview = qobject_cast<report::PreviewDialog *>(dialog);
        QVERIFY(preview);
        // The preview fills as rows are read, so the test waits until it reports completion before
        // reading its lines.
        QTRY_VERIFY(preview->isComplete());
        for (const report::Line &line : preview->report().lines)
            seen << line.cells.join(u'|');
    });
    test::button(window.get(), button)->click();
    // Makes sure the comparison covers a report of more than ten lines, not a near-empty one.
    QVERIFY(whole.lines.size() > 10);
    QCOMPARE(seen, expected);
    QVERIFY(m_messages.shown.isEmpty());
}

// The first workers' rows are read before the preview opens: when the
// database refuses them the user is told and no preview opens.
void TestReportsWindow::failedFirstBatchOpensNoPreview()
{
    ReportsWindow window(m_db.data());
    window.setClock([] { return QDate(2025, 1, 15); });
    window.prepare();
    // Renaming vid_oper makes the report's queries on it fail. The name is restored before any
    // assertion, because a failed QCOMPARE returns at once and would leave the table renamed for
    // later tests.
    m_db.exec(u"alter table accounts_dep.vid_oper rename to vid_oper_away"_s);
    const QString seen = test::modalAfter([&] { test::button(&window, u"Button4"_s)->click(); });
    m_db.exec(u"alter table accounts_dep.vid_oper_away rename to vid_oper"_s);
    // "none" means no modal dialog opened.
    QCOMPARE(seen, u"none"_s);
    QCOMPARE(m_messages.shown.size(), 1);
    QVERIFY(m_messages.lastText().contains(u"vid_oper"_s));
    // The override cursor set while reading is removed again after the failure.
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TestReportsWindow::statementsOfEveryWorker_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("workers");
    // %1 and %2 are filled with the fixture's ids for the two namesakes, so the expected names
    // match the window's "(№ id)" suffix.
    QTest::newRow("all") << int(ProductKind::All)
                         << QStringList{u"Иванов И.И. (№ %1)"_s, u"Иванов И.И. (№ %2)"_s, u"Петров П.П."_s,
                                        u"Сидоров С.С."_s};
    // Blanks: Петров's painting; Иванов and Сидоров by their household
    // records; Иванов's namesake has neither.
    QTest::newRow("blanks") << int(ProductKind::Blanks)
                            << QStringList{u"Иванов И.И. (№ %1)"_s, u"Петров П.П."_s, u"Сидоров С.С."_s};
}

// "Расчётные листки": a statement for every worker with rows in the period,
// in name order, namesakes apart, each beginning a page.
void TestReportsWindow::statementsOfEveryWorker()
{
    QFETCH(int, kind);
    QFETCH(QStringList, workers);
    for (QString &name : workers)
        name.replace(u"%1"_s, QString::number(m_fixture.ivanov))
            .replace(u"%2"_s, QString::number(m_fixture.namesake));
    auto window = makeWindow();
    window->prepare();
    window->setKind(ProductKind(kind));
    test::button(window.get(), u"Button7"_s)->click();
    QCOMPARE(m_presented.size(), 1);
    QVERIFY(m_messages.shown.isEmpty());
    const report::Report &r = m_presented.first();
    // The name gives the period's last day (31.12.2024), while each statement heading gives the
    // exclusive end (01.01.2025).
    QCOMPARE(r.name, u"Расчётные листки 01.12.2024–31.12.2024"_s);
    QCOMPARE(r.orientation, QPageLayout::Landscape);
    QStringList started;
    for (qsizetype i = 0; i < r.lines.size(); ++i) {
        // Each line that starts a page holds the heading. The next line's first cell is that
        // worker's name; the names are collected in order and compared with the expected list.
        if (r.lines.newPage(i)) {
            QCOMPARE(r.lines.cell(i, 0), u"Расчётный листок за период с 01.12.2024 по 01.01.2025"_s);
            started << r.lines.cell(i + 1, 0).toString();
        }
    }
    QCOMPARE(started, workers);
}

void TestReportsWindow::databaseErrorIsShownAndWindowStaysUsable()
{
    auto window = makeWindow();
    window->prepare();
    // Same break as in failedFirstBatchOpensNoPreview: the table is restored straight after the
    // click, before any check.
    m_db.exec(u"alter table accounts_dep.vid_oper rename to vid_oper_away"_s);
    test::button(window.get(), u"Button1"_s)->click();
    m_db.exec(u"alter table accounts_dep.vid_oper_away rename to vid_oper"_s);
    QCOMPARE(m_presented.size(), 0);
    QCOMPARE(m_messages.shown.size(), 1);
    QVERIFY(m_messages.lastText().contains(u"vid_oper"_s));
    // The next try works.
    test::button(window.get(), u"Button1"_s)->click();
    QCOMPARE(m_presented.size(), 1);
}

void TestReportsWindow::excelSummary_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("rows");
    // The caption's first number is the sheet row written last.
    QTest::newRow("finished products") << int(ProductKind::Finished) << u"Excel (4 из 3)"_s
                                       << QStringList{u"Кронштейны|Сварка|Готовая продукция|100|100"_s,
                                                      u"Уголки|Сварка|Готовая продукция|2.5|5"_s,
                                                      u"Уголки|Сварка (цвет: 7)|Готовая продукция|10|20"_s};
    // With the painting row of blanks added, there are four data rows below the header, so the
    // last row is 5: "5 из 4". In both rows the second number equals the number of data rows
    // listed.
    QTest::newRow("all") << int(ProductKind::All) << u"Excel (5 из 4)"_s
                         << QStringList{u"Кронштейны|Покраска (грунт)|Заготовки|9|9"_s,
                                        u"Кронштейны|Сварка|Готовая продукция|100|100"_s,
                                        u"Уголки|Сварка|Готовая продукция|2.5|5"_s,
                                        u"Уголки|Сварка (цвет: 7)|Готовая продукция|10|20"_s};
}

// The product summary workbook: named after the report and its period,
// the cells the window always wrote, names as text, boxes and pieces as
// numbers shown as written, printed one page wide with the captions on
// every page.
void TestReportsWindow::excelSummary()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QStringList, rows);
    auto window = makeWindow();
    window->prepare();
    window->setKind(ProductKind(kind));
    // Each data row writes into its own folder named by the data tag. Both runs produce the same
    // file name because the save time is fixed.
    window->excelWriter().setOutputFolder(m_dir.filePath(QString::fromUtf8(QTest::currentDataTag())));
    test::button(window.get(), u"Button6"_s)->click();
    QCOMPARE(test::button(window.get(), u"Button6"_s)->text(), caption);
    QCOMPARE(m_opener.opened.size(), 1);
    QVERIFY(m_messages.shown.isEmpty());
    // The file name is the report name, its period with the inclusive last day, and the save time.
    QCOMPARE(QFileInfo(m_opener.opened.first()).fileName(),
             u"Отчет по продукции 01.12.2024–31.12.2024 2025-01-15 10-30-00.xlsx"_s);

    const auto book = test::XlsxBook::read(QString::fromUtf8(KORDEL_PYTHON),
                                           QString::fromUtf8(KORDEL_READXLSX), m_opener.opened.first());
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    // "1:1" repeats the caption row on every printed page.
    verifyPrinting(book, u"1:1"_s);
    const QStringList captions{u"Наименование"_s, u"Операция"_s, u"Вид продукции"_s, u"Коробки"_s,
                               u"Кол-во"_s};
    for (int c = 1; c <= 5; ++c) {
        QCOMPARE(book.text(1, c), captions[c - 1]);
        QVERIFY(book.cell(1, c).bold);
    }
    // The header row plus one row per expected data row.
    QCOMPARE(book.lastRow(), rows.size() + 1);
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (int c = 1; c <= 5; ++c)
            cells << shown(book.cell(r + 2, c));
        QCOMPARE(cells.join(u'|'), rows[r]);
        // Names, operations and kinds are stored with the text format "@". Boxes are only required
        // to be numbers, while pieces must also carry the whole-number format "0".
        for (int c = 1; c <= 3; ++c)
            QCOMPARE(book.cell(r + 2, c).format, u"@"_s);
        QCOMPARE(book.cell(r + 2, 4).type, u"number"_s);
        QCOMPARE(book.cell(r + 2, 5).type, u"number"_s);
        QCOMPARE(book.cell(r + 2, 5).format, u"0"_s);
    }
}

void TestReportsWindow::printedReportWorkbooks_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::newRow("Button1") << u"Button1"_s << u"Детальный отчет по рабочим"_s;
    QTest::newRow("Button3") << u"Button3"_s << u"Детальный отчет по продукции"_s;
    QTest::newRow("Button4") << u"Button4"_s << u"Отчет по рабочим"_s;
    QTest::newRow("Button2") << u"Button2"_s << u"Отчет по продукции"_s;
}

// A printed report saved as a workbook ("Сохранить в Excel" of its
// preview): named after the report and its period, printed one page wide
// with the captions on every page and numbered pages; every line in its
// row, the figures numbers shown as printed ("#0.00", "#0.000").
void TestReportsWindow::printedReportWorkbooks()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    auto window = makeWindow();
    window->prepare();
    test::button(window.get(), button)->click();
    QCOMPARE(m_presented.size(), 1);
    const report::Report &r = m_presented.first();

    // A separate writer with its own folder per button and the same fixed save time, so each file
    // name is predictable and does not collide.
    ExcelWriter writer;
    writer.setOutputFolder(m_dir.filePath(u"printed "_s + button));
    writer.setSaveTime(saveTime);
    // exportXlsx returns true on success; the saved file reaches m_opener through the opener set
    // in initTestCase.
    QVERIFY(report::exportXlsx(r, writer));
    QCOMPARE(m_opener.opened.size(), 1);
    QVERIFY(m_messages.shown.isEmpty());
    QCOMPARE(QFileInfo(m_opener.opened.first()).fileName(),
             name + u" 01.12.2024–31.12.2024 2025-01-15 10-30-00.xlsx"_s);

    const auto book = test::XlsxBook::read(QString::fromUtf8(KORDEL_PYTHON),
                                           QString::fromUtf8(KORDEL_READXLSX), m_opener.opened.first());
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    // Row 1 holds the title and row 2 the column captions, so "2:2" repeats the captions on every
    // page.
    verifyPrinting(book, u"2:2"_s);
    QCOMPARE(book.text(1, 1), r.title.trimmed());
    for (int c = 0; c < r.columns.size(); ++c)
        QCOMPARE(book.text(2, c + 1), r.columns[c].caption);
    int money = 0;
    for (qsizetype i = 0; i < r.lines.size(); ++i) {
        const int row = int(i) + 3;
        const report::Line line = r.lines.at(i);
        for (int c = 0; c < r.columns.size(); ++c) {
            // A line with fewer cells than columns must leave the rest of its row empty. Texts are
            // compared trimmed, as the workbook stores them.
            const QString text = c < line.cells.size() ? line.cells[c].trimmed() : QString();
            const test::XlsxCell cell = book.cell(row, c + 1);
            const QString where = u"row "_s + QString::number(row) + u", column "_s + QString::number(c + 1);
            QVERIFY2(shown(cell) == text, qPrintable(where + u": "_s + shown(cell) + u" for "_s + text));
            // A text that reads as a plain number must be stored as a number cell, not as text.
            if (isPlainNumber(text))
                QVERIFY2(cell.type == u"number"_s, qPrintable(where));
            // Counts money-column cells written with the two-decimal format.
            if (r.columns[c].kind == CellKind::Money && cell.format == u"0.00"_s)
                ++money;
        }
    }
    // The totals in money, "#0.00" on paper, are "0.00" in the workbook.
    const bool hasMoney = std::any_of(r.columns.begin(), r.columns.end(),
                                      [](const report::Column &c) { return c.kind == CellKind::Money; });
    // At least one such cell must exist exactly when the report has a money column.
    QCOMPARE(money > 0, hasMoney);
    // Every report line takes one row below the title and caption rows.
    QCOMPARE(book.lastRow(), int(r.lines.size()) + 2);
}

void TestReportsWindow::escapeCloses()
{
    auto window = makeWindow();
    window->prepare();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Escape must hide the window; QTRY_VERIFY waits for that to happen.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!window->isVisible());

    // Shown again to check that the exit button also hides it.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    test::button(window.get(), u"Button5"_s)->click();
    QTRY_VERIFY(!window->isVisible());
}

QTEST_MAIN(TestReportsWindow)
#include "tst_reportswindow.moc"
