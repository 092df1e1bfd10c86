/*
 * Checks the report store and the worker and product report layouts against the fixture database
 * for December 2024. Each report line is flattened to a "letter|cell|cell" text, so whole reports
 * compare as string lists: against expected lists, against the rows of stored SQL statements,
 * against the same report fed batch by batch, and, once written as a PDF, against golden text
 * files. initTestCase creates, connects and fills the shared database that every other slot reads.
 * One slot adds February rows and leaves them; another inserts a household record and deletes it
 * again on every path.
 */
#include "core/datamodule.h"
#include "db/dberror.h"
#include "fixture.h"
#include "pdftext.h"
#include "reports/layouts.h"
#include "reports/reportstore.h"
#include "testdatabase.h"
#include "widgets/report.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace kordel;
using namespace kordel::reports;

namespace {

// The period is half-open: the first day of December up to, but not including, the first day of
// January.
const Period december{QDate(2024, 12, 1), QDate(2025, 1, 1)};

// A line as "<kind letter>|cell|cell|...".
QString text(const report::Line &line)
{
    // The letter is picked by the kind's integer value, so that value must stay below five. A line
    // whose kind has value 2 and cells "a", "b" becomes "D|a|b".
    static const char *letters = "RHDFE";
    return QChar::fromLatin1(letters[int(line.kind)]) + u'|' + line.cells.join(u'|');
}

// Keeps the report's line order, so comparing two lists also checks order and count.
QStringList texts(const report::Report &r)
{
    QStringList list;
    for (const report::Line &line : r.lines)
        list << text(line);
    return list;
}

// The PDF's text in the order it was painted, blanks squeezed: the pieces
// of a wrapped text follow each other, whatever is printed beside them.
QString paintedText(const QString &path)
{
    // "-raw" keeps the content stream's order, and "-" sends the text to standard output. A
    // timeout, a failed start or a non-zero exit yields an empty string, so every name check that
    // follows fails.
    QProcess process;
    process.start(u"pdftotext"_s, {u"-raw"_s, path, u"-"_s});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    // simplified() turns each run of whitespace, line breaks included, into one space.
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

// Builds the same text as text() from a letter and cells, so expected lines need no Line objects.
// Empty cells leave adjacent bars: L('F', {"a", {}, "b"}) gives "F|a||b".
QString L(char kind, const QStringList &cells)
{
    return QChar::fromLatin1(kind) + u'|' + cells.join(u'|');
}

// The worker detail report's footer table row.
QString money(const QString &caption, const QString &hours, const QString &with, const QString &without)
{
    // Cells two, three and five stay empty. For example, money("Сдел.", "10.00", "1000.00",
    // "833.33") gives "F|Сдел.|||10.00||1000.00|833.33".
    return L('F', {caption, {}, {}, hours, {}, with, without});
}

} // namespace

// QtTest runs the private slots in declaration order. Each slot with a _data companion runs once
// per row that companion adds. All slots share the one database, fixture and temporary directory.
class TestReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every other slot; if it fails, QtTest runs none of them.
    void initTestCase();

    void previousMonth_data();
    void previousMonth();
    void periodNames_data();
    void periodNames();
    void workerDetail();
    void kindFiltersOnlyDetailLines_data();
    void kindFiltersOnlyDetailLines();
    void workerWithoutHoursHasNoHourlyPrice();
    void workerSummary();
    void productReports();
    void statementsMatchTheStoredOnes_data();
    void statementsMatchTheStoredOnes();
    void householdWithoutJournalCountsOnlyInTotals();
    void streamedReportsMatchTheirRows_data();
    void streamedReportsMatchTheirRows();
    void householdOfNoWorkerDoesNotStopReports();
    void pdfMatchesGoldenText_data();
    void pdfMatchesGoldenText();
    void longReportRepeatsItsHead();
    void namesArePrintedWhole_data();
    void namesArePrintedWhole();

private:
    // Builds one of the four reports by name, by default over December and all product kinds.
    report::Report build(const QString &which, ProductKind kind = ProductKind::All,
                         const Period &period = december) const;
    // Runs a stored SQL statement with December bound to its parameters and returns its rows as
    // sorted text lists.
    QList<QStringList> rows(const QString &statement, int parameters) const;

    test::TestDatabase m_db;
    test::ReportFixture m_fixture;
    // Holds the PDFs the tests write; by default it is removed with the test object.
    QTemporaryDir m_dir;
};

void TestReports::initTestCase()
{
    // Creation must come before connecting. The error text shows why either step failed.
    QVERIFY2(m_db.create(), qPrintable(m_db.error()));
    QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
    m_fixture.build(m_db);
    test::LongNameFixture().build(m_db);
    QVERIFY(m_dir.isValid());
}

report::Report TestReports::build(const QString &which, ProductKind kind, const Period &period) const
{
    // The store reads through the test database's named connection.
    const ReportStore store(m_db.data().connectionName());
    // The worker reports as the window builds them, straight from the store.
    if (which == u"workers detail"_s)
        return workerDetailReport(store, period, kind);
    if (which == u"products detail"_s)
        return productDetailReport(store.productDetail(period, kind), period);
    if (which == u"workers"_s)
        return workerSummaryReport(store, period, kind);
    // Any other name, "products" included, gives the product summary.
    return productSummaryReport(store.productSummary(period, kind), period);
}

void TestReports::previousMonth_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // Each row gives the month before today's: from its first day to the first day of today's
    // month.
    QTest::newRow("January gives December before")
        << QDate(2025, 1, 15) << QDate(2024, 12, 1) << QDate(2025, 1, 1);
    QTest::newRow("March") << QDate(2025, 3, 15) << QDate(2025, 2, 1) << QDate(2025, 3, 1);
    // The first day of a month still counts as that month, so 1 January gives December.
    QTest::newRow("first day") << QDate(2025, 1, 1) << QDate(2024, 12, 1) << QDate(2025, 1, 1);
    QTest::newRow("last day") << QDate(2024, 12, 31) << QDate(2024, 11, 1) << QDate(2024, 12, 1);
}

void TestReports::previousMonth()
{
    QFETCH(QDate, today);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    const Period period = Period::previousMonth(today);
    QCOMPARE(period.from, from);
    QCOMPARE(period.to, to);
}

void TestReports::periodNames_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("name");
    // "по" is the first day after the period.
    QTest::newRow("a month") << QDate(2025, 3, 1) << QDate(2025, 4, 1) << u"01.03.2025–31.03.2025"_s;
    QTest::newRow("across the year") << QDate(2024, 12, 1) << QDate(2025, 1, 1) << u"01.12.2024–31.12.2024"_s;
    QTest::newRow("one day") << QDate(2025, 3, 5) << QDate(2025, 3, 6) << u"05.03.2025"_s;
    // The empty and reversed rows fix the names of periods with no days. In the reversed row the
    // second date is "to" itself, not the day before it.
    QTest::newRow("empty") << QDate(2025, 3, 5) << QDate(2025, 3, 5) << u"05.03.2025"_s;
    QTest::newRow("reversed") << QDate(2025, 3, 5) << QDate(2025, 3, 1) << u"05.03.2025–01.03.2025"_s;
}

// The period in the names of saved files: its first and last day.
void TestReports::periodNames()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, name);
    QCOMPARE(periodName(Period{from, to}), name);
    // Built with no rows, so the name depends only on the period.
    const report::Report r = productSummaryReport({}, Period{from, to});
    QCOMPARE(r.name, u"Отчет по продукции "_s + name);
}

void TestReports::workerDetail()
{
    const report::Report r = build(u"workers detail"_s);
    // Unlike the file name, the title prints "по" with the day after the period: 01.01.2025, not
    // 31.12.2024.
    QCOMPARE(r.title, u"   Детальный отчет по рабочим за период с 01.12.2024 по 01.01.2025"_s);
    QCOMPARE(r.orientation, QPageLayout::Portrait);
    const QStringList captions{u"Часы"_s, u"Сумма с р/к (р.)"_s, u"Сумма без р/к (р.)"_s};
    // The footer table's head row, with its captions in the columns money() fills.
    const QString table = L('F', {{}, {}, {}, captions[0], {}, captions[1], captions[2]});
    const QString head = u"Часы|Брак|Количество|Сумма"_s;
    // Each "without" figure is the "with" figure divided by 1.2, worked out from the total and not
    // added from rounded parts. Ivanov's Итого is 1220.00 / 1.2 = 1016.67, while 83.33 + 100.00 +
    // 833.33 adds to 1016.66. His hours are 8 + 4 + 10 = 22.00. The hourly price is piecework
    // money over piecework hours: Petrov's 89.17 / 10 gives 8.92. The report's end lines add up as
    // 1099.17 + 230.00 + 120.00 = 1449.17.
    const QStringList expected{
        // 10 hours for 1000.00: 100.00 an hour, 83.33 without the coefficient.
        u"H|Иванов И.И.|||"_s + head,
        L('D', {u"КР-1"_s, u"Сварка"_s, u"Готовая продукция"_s, u"10"_s, u"0"_s, u"100"_s, u"1000.00"_s}),
        L('F', {u"Всего:"_s, {}, {}, {}, u"0"_s, u"100"_s, u"1000.00"_s}),
        table,
        money(u"Хоз. раб. (дн.)"_s, u"8"_s, u"100.00"_s, u"83.33"_s),
        money(u"Хоз. раб. (нч.)"_s, u"0"_s, u"0.00"_s, u"0.00"_s),
        money(u"Ср. сд. (дн.)"_s, u"0"_s, u"0.00"_s, u"0.00"_s),
        money(u"Ср. сд. (нч.)"_s, u"4"_s, u"120.00"_s, u"100.00"_s),
        money(u"Сдел."_s, u"10.00"_s, u"1000.00"_s, u"833.33"_s),
        money(u"Итого:"_s, u"22.00"_s, u"1220.00"_s, u"1016.67"_s),
        money(u"Цена ср. сд. за 1 ч.:"_s, {}, u"100.00"_s, u"83.33"_s),
        // A namesake is a worker of his own, with his own figures.
        u"H|Иванов И.И.|||"_s + head,
        L('D', {u"УГ-5"_s, u"Сварка"_s, u"Готовая продукция"_s, u"1"_s, u"0"_s, u"5"_s, u"10.00"_s}),
        L('F', {u"Всего:"_s, {}, {}, {}, u"0"_s, u"5"_s, u"10.00"_s}),
        table,
        money(u"Хоз. раб. (дн.)"_s, u"0"_s, u"0.00"_s, u"0.00"_s),
        money(u"Хоз. раб. (нч.)"_s, u"0"_s, u"0.00"_s, u"0.00"_s),
        money(u"Ср. сд. (дн.)"_s, u"0"_s, u"0.00"_s, u"0.00"_s),
        money(u"Ср. сд. (нч.)"_s, u"0"_s, u"0.00"_s, u"0.00"_s),
        money(u"Сдел."_s, u"1.00"_s, u"10.00"_s, u"8.33"_s),
        money(u"Итого:"_s, u"1.00"_s, u"10.00"_s, u"8.33"_s),
        money(u"Цена ср. сд. за 1 ч.:"_s, {}, u"10.00"_s, u"8.33"_s),
        u"H|Петров П.П.|||"_s + head,
        L('D', {u"КР-1"_s, u"Покраска"_s, u"Заготовки"_s, u"4"_s, u"1"_s, u"10"_s, u"22.50"_s}),
        L('D', {u"УГ-5"_s, u"Сварка"_s, u"Готовая продукция"_s, u"6"_s, u"0"_s, u"20"_s, u"66.67"_s}),
        L('F', {u"Всего:"_s, {}, {}, {}, u"1"_s, u"30"_s, u"89.17"_s}),
        table,
        money(u"Хоз. раб. (дн.)"_s, u"2"_s, u"30.00"_s, u"25.00"_s),
        money(u"Хоз. раб. (нч.)"_s, u"0"_s, u"0.00"_s, u"0.00"_s),
        money(u"Ср. сд. (дн.)"_s, u"0"_s, u"0.00"_s, u"0.00"_s),
        money(u"Ср. сд. (нч.)"_s, u"0"_s, u"0.00"_s, u"0.00"_s),
        money(u"Сдел."_s, u"10.00"_s, u"89.17"_s, u"74.31"_s),
        money(u"Итого:"_s, u"12.00"_s, u"119.17"_s, u"99.31"_s),
        money(u"Цена ср. сд. за 1 ч.:"_s, {}, u"8.92"_s, u"7.43"_s),
        // The rows of 30 November and of 1 January are in no total.
        L('E', {u"Итого по отчету:"_s, {}, {}, {}, {}, u"135"_s, u"1099.17"_s}),
        L('E', {u"Хоз.р.:"_s, {}, {}, {}, {}, u"230.00"_s, u"191.67"_s}),
        L('E', {u"Ср.сд.:"_s, {}, {}, {}, {}, u"120.00"_s, u"100.00"_s}),
        L('E', {u"Итого:"_s, {}, {}, {}, {}, u"1449.17"_s, u"1207.64"_s}),
    };
    // Comparing line by line up to the shorter list makes a failure name the first differing line.
    // The size check then catches extra or missing lines.
    const QStringList actual = texts(r);
    for (int i = 0; i < std::min(actual.size(), expected.size()); ++i)
        QCOMPARE(actual[i], expected[i]);
    QCOMPARE(actual.size(), expected.size());
}

void TestReports::kindFiltersOnlyDetailLines_data()
{
    // The kind is passed as an int and cast back to ProductKind.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("details");
    QTest::newRow("blanks") << int(ProductKind::Blanks)
                            << QStringList{u"D|КР-1|Покраска|Заготовки|4|1|10|22.50"_s};
    QTest::newRow("finished") << int(ProductKind::Finished)
                              << QStringList{u"D|КР-1|Сварка|Готовая продукция|10|0|100|1000.00"_s,
                                             u"D|УГ-5|Сварка|Готовая продукция|1|0|5|10.00"_s,
                                             u"D|УГ-5|Сварка|Готовая продукция|6|0|20|66.67"_s};
}

void TestReports::kindFiltersOnlyDetailLines()
{
    QFETCH(int, kind);
    QFETCH(QStringList, details);
    // The kind filter is checked only on the detail lines, the ones starting "D|"; the other lines
    // are checked separately below.
    const QStringList lines = texts(build(u"workers detail"_s, ProductKind(kind)));
    QStringList actualDetails;
    for (const QString &line : lines) {
        if (line.startsWith(u"D|"_s))
            actualDetails << line;
    }
    QCOMPARE(actualDetails, details);
    // Petrov's household work stays whatever the kind; the report's
    // household totals too.
    QVERIFY(lines.contains(money(u"Хоз. раб. (дн.)"_s, u"2"_s, u"30.00"_s, u"25.00"_s)));
    QVERIFY(lines.contains(L('E', {u"Хоз.р.:"_s, {}, {}, {}, {}, u"230.00"_s, u"191.67"_s})));
    QVERIFY(lines.contains(L('E', {u"Ср.сд.:"_s, {}, {}, {}, {}, u"120.00"_s, u"100.00"_s})));

    // The same in the per-worker report.
    const QStringList summary = texts(build(u"workers"_s, ProductKind(kind)));
    // The summary's end lines have two cells fewer than the detail report's.
    QVERIFY(summary.contains(L('E', {u"Хоз.р.:"_s, {}, {}, u"230.00"_s, u"191.67"_s})));
}

void TestReports::workerWithoutHoursHasNoHourlyPrice()
{
    // Piecework booked without hours: the hourly price is left empty
    // instead of a division by zero.
    WorkerDetailRow row;
    // The row has money and pieces but zero hours.
    row.workerId = 1;
    row.fio = u"Без часов"_s;
    row.amount = *Decimal::parse(u"50.00"_s);
    row.quantity = Decimal::fromInt(5);
    // The empty braces are the household totals, left default.
    const QStringList lines = texts(workerDetailReport({row}, {}, december));
    QVERIFY(lines.contains(money(u"Цена ср. сд. за 1 ч.:"_s, {}, {}, {})));
    // 50.00 / 1.2 = 41.67, with the hours printed as 0.00.
    QVERIFY(lines.contains(money(u"Сдел."_s, u"0.00"_s, u"50.00"_s, u"41.67"_s)));
    // An empty month still ends with the report's totals.
    const QStringList empty = texts(workerDetailReport({}, {}, december));
    // With no rows the report keeps only the four end lines that close the full report, and the
    // grand total is zero.
    QCOMPARE(empty.size(), 4);
    QCOMPARE(empty.last(), L('E', {u"Итого:"_s, {}, {}, {}, {}, u"0.00"_s, u"0.00"_s}));
}

void TestReports::workerSummary()
{
    const report::Report r = build(u"workers"_s);
    QCOMPARE(r.title, u"   Отчет по рабочим за период с 01.12.2024 по 01.01.2025"_s);
    // Group sums carry three decimals, and "Всего по работнику" carries two. A worker's household
    // money goes to one group's footer only: Ivanov's 100 and 120 raise Кронштейны to 1000 + 100 +
    // 120 = 1220.000, and Petrov's 30 raises Уголки to 66.670 + 30 = 96.670. "Всего по работнику"
    // leaves household money out: 22.50 + 66.67 = 89.17. The summary shows good pieces only, so
    // Petrov's 10 pieces with 1 reject become 9.
    const QStringList expected{
        L('H', {u"Иванов И.И."_s, {}, {}, {}, u"Сумма без Р/К"_s}),
        u"H|Кронштейны"_s,
        L('D', {u"Готовая продукция"_s, u"Сварка"_s, u"100"_s, u"1000.000"_s}),
        // The group's own household money: 8 x 12.5 and 4 x 30.
        L('F', {u"Хоз.р.: 100   Ср. сд.: 120"_s, {}, u"100"_s, u"1000.000"_s, u"833.333"_s}),
        L('F', {u"Итого:"_s, {}, {}, u"1220.000"_s, u"1016.667"_s}),
        L('F', {u"Всего по работнику:"_s, {}, {}, u"1000.00"_s, u"833.33"_s}),
        L('F', {u"С хоз. работами:"_s, {}, {}, u"1220.000"_s, u"1016.667"_s}),
        L('H', {u"Иванов И.И."_s, {}, {}, {}, u"Сумма без Р/К"_s}),
        u"H|Уголки"_s,
        L('D', {u"Готовая продукция"_s, u"Сварка"_s, u"5"_s, u"10.000"_s}),
        L('F', {u"Хоз.р.: 0   Ср. сд.: 0"_s, {}, u"5"_s, u"10.000"_s, u"8.333"_s}),
        L('F', {u"Итого:"_s, {}, {}, u"10.000"_s, u"8.333"_s}),
        L('F', {u"Всего по работнику:"_s, {}, {}, u"10.00"_s, u"8.33"_s}),
        L('F', {u"С хоз. работами:"_s, {}, {}, u"10.000"_s, u"8.333"_s}),
        L('H', {u"Петров П.П."_s, {}, {}, {}, u"Сумма без Р/К"_s}),
        u"H|Кронштейны"_s,
        L('D', {u"Заготовки"_s, u"Покраска"_s, u"9"_s, u"22.500"_s}),
        L('F', {u"Хоз.р.: 0   Ср. сд.: 0"_s, {}, u"9"_s, u"22.500"_s, u"18.750"_s}),
        L('F', {u"Итого:"_s, {}, {}, u"22.500"_s, u"18.750"_s}),
        u"H|Уголки"_s,
        L('D', {u"Готовая продукция"_s, u"Сварка"_s, u"20"_s, u"66.670"_s}),
        L('F', {u"Хоз.р.: 30   Ср. сд.: 0"_s, {}, u"20"_s, u"66.670"_s, u"55.558"_s}),
        L('F', {u"Итого:"_s, {}, {}, u"96.670"_s, u"80.558"_s}),
        L('F', {u"Всего по работнику:"_s, {}, {}, u"89.17"_s, u"74.31"_s}),
        L('F', {u"С хоз. работами:"_s, {}, {}, u"119.170"_s, u"99.308"_s}),
        L('E', {u"Сдел.:"_s, {}, {}, u"1099.17"_s, u"915.98"_s}),
        L('E', {u"Хоз.р.:"_s, {}, {}, u"230.00"_s, u"191.67"_s}),
        L('E', {u"Ср.сд.:"_s, {}, {}, u"120.00"_s, u"100.00"_s}),
        L('E', {u"Итого:"_s, {}, {}, u"1449.17"_s, u"1207.64"_s}),
    };
    const QStringList actual = texts(r);
    for (int i = 0; i < std::min(actual.size(), expected.size()); ++i)
        QCOMPARE(actual[i], expected[i]);
    QCOMPARE(actual.size(), expected.size());
}

void TestReports::productReports()
{
    // Detail rows keep rejected pieces in their counts.
    const QStringList detail = texts(build(u"products detail"_s));
    // Rejects count in the detailed report's pieces and boxes.
    QVERIFY(detail.contains(
        L('D', {u"КР-1"_s, u"Покраска"_s, u"1"_s, u"Заготовки"_s, u"1"_s, u"10"_s, u"10"_s, u"22.500"_s})));
    QVERIFY(detail.contains(L('D', {u"УГ-5"_s, u"Сварка"_s, u"7"_s, u"Готовая продукция"_s, u"0"_s, u"10"_s,
                                    u"20"_s, u"66.666"_s})));
    QVERIFY(detail.contains(L('F', {u"Всего:"_s, {}, {}, {}, u"1"_s, u"110.00"_s, u"110"_s, u"1022.50"_s})));
    QCOMPARE(detail.last(), L('E', {u"Итого:"_s, {}, {}, {}, u"1"_s, u"122.50"_s, u"135"_s, u"1099.17"_s}));

    const report::Report summary = build(u"products"_s);
    QCOMPARE(summary.title, u"   Отчет по продукции за период с 01.12.2024 по 01.01.2025"_s);
    const QStringList lines = texts(summary);
    // Good pieces only; the colour texts of the printed report.
    QVERIFY(lines.contains(L('D', {u"Заготовки"_s, u"Покраска"_s, u" (грунт)"_s, u"9"_s, u"9"_s})));
    QVERIFY(lines.contains(L('D', {u"Готовая продукция"_s, u"Сварка"_s, u" (RAL: 7)"_s, u"10"_s, u"20"_s})));
    QVERIFY(lines.contains(L('D', {u"Готовая продукция"_s, u"Сварка"_s, u" "_s, u"100"_s, u"100"_s})));
    // The 134 is the detail report's 135 less its one reject.
    QCOMPARE(lines.last(), L('E', {u"Итого:"_s, {}, {}, u"122"_s, u"134"_s}));
}

QList<QStringList> TestReports::rows(const QString &statement, int parameters) const
{
    QSqlQuery query(QSqlDatabase::database(m_db.data().connectionName()));
    // A statement that fails to prepare gives no rows, which cannot equal the store's non-empty
    // list.
    if (!query.prepare(statement)) {
        qWarning() << query.lastError().text();
        return {};
    }
    // Odd parameters get the period's start and even ones its end: :data1 is 1 December, :data2 is
    // 1 January, :data3 is 1 December again, and so on.
    for (int i = 1; i <= parameters; ++i)
        query.bindValue(u":data"_s + QString::number(i), i % 2 ? december.from : december.to);
    if (!query.exec())
        qWarning() << query.lastError().text();
    QList<QStringList> result;
    while (query.next()) {
        QStringList row;
        for (int c = 0; c < query.record().count(); ++c) {
            const QVariant value = query.value(c);
            // Numbers pass through Decimal, so they print like the store's figures; NULL becomes
            // an empty string.
            row << (value.isNull() ? QString() : Decimal::fromVariant(value).toString());
            // A text column converts to "0". When the raw text does not start with a digit, the
            // raw text is kept, so names survive while a true zero stays "0".
            if (row.last() == u"0"_s && !value.toString().isEmpty() && !value.toString().front().isDigit())
                row.last() = value.toString();
        }
        result << row;
    }
    // Sorting makes the statement's row order irrelevant; the caller sorts its own list the same
    // way.
    std::sort(result.begin(), result.end());
    return result;
}

void TestReports::statementsMatchTheStoredOnes_data()
{
    QTest::addColumn<QString>("report");
    QTest::newRow("workers detail") << u"workers detail"_s;
    QTest::newRow("workers") << u"workers"_s;
}

// The reports read the household figures once per worker; the result must
// be the one of the statements that read them once per row.
void TestReports::statementsMatchTheStoredOnes()
{
    QFETCH(QString, report);
    const ReportStore store(m_db.data().connectionName());
    QList<QStringList> mine;
    QList<QStringList> stored;
    // Formats the store's figures with the same Decimal text that rows() produces, so both sides
    // compare as plain strings.
    auto t = [](const Decimal &d) { return d.toString(); };
    if (report == u"workers detail"_s) {
        for (const WorkerDetailRow &r : store.workerDetail(december, ProductKind::All))
            mine << QStringList{r.fio,
                                r.marka,
                                r.vid,
                                QString::number(r.naimen),
                                t(r.hours),
                                t(r.quantity),
                                t(r.rejects),
                                t(r.amount),
                                QString::number(r.color),
                                t(r.household),
                                t(r.householdNight),
                                t(r.average),
                                t(r.averageNight),
                                t(r.householdHours),
                                t(r.householdNightHours),
                                t(r.averageHours),
                                t(r.averageNightHours)};
        QFile file(QStringLiteral(KORDEL_SOURCE_DIR "/tests/reports/data/w_report.sql"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        stored = rows(QString::fromUtf8(file.readAll()), 22);
        // The stored statement's all-worker sums are the last two columns.
        for (QStringList &row : stored) {
            // The check runs on every row: each one must carry the same all-worker sums, 120 and
            // then 230 just before it. These equal the household totals checked in
            // householdWithoutJournalCountsOnlyInTotals.
            QCOMPARE(row.takeLast(), u"120"_s);
            QCOMPARE(row.takeLast(), u"230"_s);
            row.removeAt(9); // the bonus sum, which the report never prints
        }
    } else {
        for (const WorkerSummaryRow &r : store.workerSummary(december, ProductKind::All))
            mine << QStringList{r.fio,
                                t(r.quantity),
                                r.vid,
                                t(r.amount),
                                r.nom,
                                QString::number(r.naimen),
                                QString::number(r.color),
                                t(r.household),
                                t(r.average),
                                t(r.allOwn)};
        QFile file(QStringLiteral(KORDEL_SOURCE_DIR "/tests/reports/data/t_report.sql"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The summary statement has no bonus column, so only the two sums are taken off.
        stored = rows(QString::fromUtf8(file.readAll()), 12);
        for (QStringList &row : stored) {
            QCOMPARE(row.takeLast(), u"120"_s);
            QCOMPARE(row.takeLast(), u"230"_s);
        }
    }
    std::sort(mine.begin(), mine.end());
    // Without this check, an empty store list would pass against an empty statement result.
    QVERIFY(!mine.isEmpty());
    QCOMPARE(mine, stored);
}

void TestReports::householdWithoutJournalCountsOnlyInTotals()
{
    // Sidorov has household work and no journal rows.
    for (const QString &which : {u"workers detail"_s, u"workers"_s}) {
        const report::Report r = build(which);
        // Neither report may name him anywhere, in any cell.
        for (const report::Line &line : r.lines)
            QVERIFY2(!line.cells.join(u' ').contains(u"Сидоров"_s), qPrintable(which));
    }
    const ReportStore store(m_db.data().connectionName());
    const HouseholdTotals all = store.householdTotals(december);
    QCOMPARE(all.household.toString(2), u"230.00"_s); // 100 + 30 of the listed workers, 100 of Sidorov
    QCOMPARE(all.average.toString(2), u"120.00"_s);
}

void TestReports::streamedReportsMatchTheirRows_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("later");
    // Two reports times three kinds times three batchings give eighteen rows, named like "workers
    // 2 by 1,2" with the kind's integer value.
    for (const QString &report : {u"workers detail"_s, u"workers"_s}) {
        for (const ProductKind kind : {ProductKind::All, ProductKind::Finished, ProductKind::Blanks}) {
            // As the window reads it (one batch here), and a worker or two
            // at a time: the namesakes and Петров fall into batches apart.
            for (const auto &[first, later] : {std::pair(40, 600), std::pair(1, 1), std::pair(1, 2)})
                QTest::newRow(
                    qPrintable(u"%1 %2 by %3,%4"_s.arg(report).arg(int(kind)).arg(first).arg(later)))
                    << report << int(kind) << first << later;
        }
    }
}

// The window builds a worker report batch by batch of workers, worker by
// worker; it must print what the report of all the rows read by one
// statement prints, line by line.
void TestReports::streamedReportsMatchTheirRows()
{
    QFETCH(QString, report);
    QFETCH(int, kind);
    QFETCH(int, first);
    QFETCH(int, later);
    const ReportStore store(m_db.data().connectionName());
    const ProductKind k = ProductKind(kind);
    const HouseholdTotals all = store.householdTotals(december);
    const bool detail = report == u"workers detail"_s;
    // The reference report is built from all rows read in one go, with the same household totals
    // the feed uses.
    const report::Report fromRows =
        detail ? workerDetailReport(store.workerDetail(december, k), all, december)
               : workerSummaryReport(store.workerSummary(december, k), all, december);
    // The first number is the size of the first batch of workers; the second is the size of each
    // later one.
    const WorkerBatches batches{first, later};
    const std::unique_ptr<report::Feed> feed = detail ? workerDetailFeed(store, december, k, batches)
                                                      : workerSummaryFeed(store, december, k, batches);
    // The head carries the title and name but no lines yet.
    report::Report streamed = feed->head();
    QVERIFY(streamed.lines.isEmpty());
    // Each next() call appends one batch and returns true while another batch is left. steps
    // counts the calls: batches of 1 and 1 over three workers return true, true, false, which
    // gives 3.
    int steps = 1;
    while (feed->next(streamed))
        ++steps;
    // Once finished, the feed keeps returning false and adds nothing, which the text comparison
    // below confirms.
    QVERIFY(!feed->next(streamed));
    // More than ten lines makes sure two near-empty reports cannot pass by matching.
    QVERIFY(fromRows.lines.size() > 10);
    QCOMPARE(texts(streamed), texts(fromRows));
    QCOMPARE(streamed.title, fromRows.title);
    QCOMPARE(streamed.name, fromRows.name);
    // Three journal workers: a step per batch of them.
    QCOMPARE(steps, first == 1 ? (later == 1 ? 3 : 2) : 1);
}

// A household record whose person is no journal worker (an id past the
// integers the journal keeps) is in no worker's figures and stops nothing.
void TestReports::householdOfNoWorkerDoesNotStopReports()
{
    const report::Report detailBefore = build(u"workers detail"_s);
    const report::Report summaryBefore = build(u"workers"_s);
    // The record adds 8 at 10, that is 80, to the household money of no listed worker.
    m_db.exec(u"insert into accounts_dep.fatigue(id_p, id_o, id_nom, d_date, i_mnth, i_year, cnt, price) "
              u"values (99999999999, 7777, 0, '2024-12-10', 12, 2024, 8, 10)"_s);
    report::Report detail, summary;
    try {
        detail = build(u"workers detail"_s);
        summary = build(u"workers"_s);
    } catch (const DbError &e) {
        m_db.exec(u"delete from accounts_dep.fatigue where id_p = 99999999999"_s);
        QFAIL(qPrintable(e.message()));
    }
    m_db.exec(u"delete from accounts_dep.fatigue where id_p = 99999999999"_s);
    // Only the report's household total takes it in.
    auto workers = [](const report::Report &r) {
        QStringList lines = texts(r);
        while (!lines.isEmpty() && lines.constLast().startsWith(u'E'))
            lines.removeLast();
        return lines;
    };
    QCOMPARE(workers(detail), workers(detailBefore));
    QCOMPARE(workers(summary), workers(summaryBefore));
    // 230.00 + 80 = 310.00, and 310.00 / 1.2 = 258.33.
    QVERIFY(texts(detail).contains(L('E', {u"Хоз.р.:"_s, {}, {}, {}, {}, u"310.00"_s, u"258.33"_s})));
}

void TestReports::pdfMatchesGoldenText_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("golden");
    QTest::newRow("workers detail") << u"workers detail"_s << u"workers_detail.txt"_s;
    QTest::newRow("products detail") << u"products detail"_s << u"products_detail.txt"_s;
    QTest::newRow("workers") << u"workers"_s << u"workers.txt"_s;
    QTest::newRow("products") << u"products"_s << u"products.txt"_s;
}

void TestReports::pdfMatchesGoldenText()
{
    QFETCH(QString, report);
    QFETCH(QString, golden);
    const report::Report r = build(report);
    const QString path = m_dir.filePath(golden + u".pdf"_s);
    // Every report must fit one portrait A4 page of 595 x 842 points.
    QVERIFY(report::writePdf(r, path));
    QCOMPARE(test::pdfPageCount(path), 1);
    QCOMPARE(test::pdfPageSize(path), u"595 x 842"_s);
    // Pages are joined with form feeds, so the golden text also records where pages break.
    const QString text = test::pdfPages(path).join(u'\f');
    QVERIFY(text.contains(r.title.trimmed()));
    QVERIFY(text.contains(u"Страница 1 из 1"_s));

    const QString goldenPath = QStringLiteral(KORDEL_SOURCE_DIR "/tests/reports/data/") + golden;
    // With KORDEL_UPDATE_GOLDEN set, the current text overwrites the golden file in the source
    // tree before it is read, so the comparison then passes by itself.
    if (qEnvironmentVariableIsSet("KORDEL_UPDATE_GOLDEN")) {
        QFile out(goldenPath);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
    }
    QFile file(goldenPath);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(goldenPath));
    const QString expected = QString::fromUtf8(file.readAll());
    // Compares line by line and then the counts, so a failure names the first differing line.
    const QStringList actualLines = text.split(u'\n'), expectedLines = expected.split(u'\n');
    for (int i = 0; i < std::min(actualLines.size(), expectedLines.size()); ++i)
        QCOMPARE(actualLines[i], expectedLines[i]);
    QCOMPARE(actualLines.size(), expectedLines.size());
}

void TestReports::longReportRepeatsItsHead()
{
    // February 2025: forty workers of three rows each, several pages.
    const int group = m_db.addGroup(u"Швеллеры"_s);
    const int product = m_db.addProduct(u"ШВ-10"_s, group);
    const int kind = m_db.addKind(u"Резка"_s);
    const int operation = m_db.addOperation(kind, product, 0);
    // Two-digit numbers keep each name distinct as a substring: "Работник 01" does not occur
    // inside "Работник 10".
    for (int w = 0; w < 40; ++w) {
        const int worker = m_db.addWorker(u"Работник "_s + QString::number(w).rightJustified(2, u'0'));
        for (int d = 1; d <= 3; ++d)
            test::ReportFixture::row(m_db, worker, operation, QDate(2025, 2, d), 10, 0, u"1.5"_s, 8, d);
    }
    // These rows are dated in February, outside the December and March periods the other slots
    // build, and they stay in the database.
    const Period february{QDate(2025, 2, 1), QDate(2025, 3, 1)};
    const ReportStore store(m_db.data().connectionName());
    const report::Report r = workerDetailReport(store.workerDetail(february, ProductKind::All),
                                                store.householdTotals(february), february);
    const QString path = m_dir.filePath(u"long.pdf"_s);
    QVERIFY(report::writePdf(r, path));
    const int count = test::pdfPageCount(path);
    QVERIFY(count > 3);
    const QStringList pages = test::pdfPages(path);
    QCOMPARE(pages.size(), count);
    for (int p = 0; p < count; ++p) {
        const QStringList lines = test::squeezedLines(pages[p]);
        // Only the first page starts with the title, but every page repeats the column head and
        // ends with its page number out of the total.
        QCOMPARE(lines.first() == u"Детальный отчет по рабочим за период с 01.02.2025 по 01.03.2025"_s,
                 p == 0);
        QVERIFY(lines.contains(u"Изделие Операция Вид продукции Часы Брак Количество Сумма"_s));
        QCOMPARE(lines.last(), u"Страница "_s + QString::number(p + 1) + u" из "_s + QString::number(count));
    }
    // Every worker's totals, and the report's at the end.
    const QString all = pages.join(u'\n');
    for (int w = 0; w < 40; ++w)
        QVERIFY(all.contains(u"Работник "_s + QString::number(w).rightJustified(2, u'0')));
    // Exactly one hourly price line per worker shows that no worker's footer is lost or repeated
    // at a page break.
    QCOMPARE(all.count(u"Цена ср. сд. за 1 ч.:"_s), 40);
    const QStringList last = test::squeezedLines(pages.last());
    // 40 workers × 3 rows × 10 gives 1200, and 1200 × 1.5 gives 1800.00; 1800.00 / 1.2 gives the
    // 1500.00 below.
    QVERIFY(last.contains(u"Итого по отчету: 1200 1800.00"_s));
    QVERIFY(last.contains(u"Итого: 1800.00 1500.00"_s));
}

void TestReports::namesArePrintedWhole_data()
{
    // Each report lists only the kinds of names it prints.
    const test::LongNameFixture names;
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("workers detail") << u"workers detail"_s << names.workers + names.products + names.kinds;
    QTest::newRow("products detail") << u"products detail"_s << names.groups + names.products + names.kinds;
    QTest::newRow("workers") << u"workers"_s << names.workers + names.groups + names.kinds;
    QTest::newRow("products") << u"products"_s << names.groups + names.kinds;
}

// Names of forty letters are printed whole, never cut with an ellipsis:
// on their line, or wrapped onto further lines of their row.
void TestReports::namesArePrintedWhole()
{
    QFETCH(QString, report);
    QFETCH(QStringList, names);
    // The long names are checked in the March 2025 report.
    const report::Report r = build(report, ProductKind::All, Period{QDate(2025, 3, 1), QDate(2025, 4, 1)});
    const QString path = m_dir.filePath(report + u" long names.pdf"_s);
    QVERIFY(report::writePdf(r, path));
    const QStringList pages = test::pdfPages(path);
    QVERIFY(!pages.isEmpty());
    const QString all = pages.join(u'\f');
    // Both the single ellipsis character and three dots count as a cut.
    QVERIFY2(!all.contains(u'…') && !all.contains(u"..."_s), qPrintable(all));
    // Two names side by side do not fit one line of a portrait page: the
    // pieces of a wrapped name are printed one after the other.
    const QString painted = paintedText(path);
    for (const QString &name : std::as_const(names))
        QVERIFY2(painted.contains(name), qPrintable(name + u"\n\n"_s + all));
}

// Creates the application object and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
