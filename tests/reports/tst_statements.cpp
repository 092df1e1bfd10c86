/*
 * Checks the per-worker pay statements that StatementStore reads from a test database against the
 * figures the other windows compute, and checks the reports printed from them. An
 * anonymous-namespace Fixture fills one March of journal shift rows, household records, pay rows
 * and hours-timesheet rows. It then deletes a product, a group, an operation, a kind and a worker
 * and alters one code, so each statement has a case to explain. initTestCase creates and connects
 * the database and builds the fixture once. Every test then reads statements and compares figures,
 * difference lines, row marks, totals, name order, batched feeds or page starts, using text/texts
 * to turn report lines into bar-joined strings.
 */
#include "core/datamodule.h"
#include "pdftext.h"
#include "reports/statementreport.h"
#include "reports/statementstore.h"
#include "statementcheck.h"
#include "testdatabase.h"
#include "widgets/report.h"
#include "widgets/workbook.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;
using namespace kordel::reports;

namespace {

// The end date is the first of April: the April 1 row in the fixture falls outside the totals, and
// the statement title prints "по 01.04.2025". The report name in eachStatementOnPagesOfItsOwn
// shows the last day, 31.03.2025, instead.
const Period march{QDate(2025, 3, 1), QDate(2025, 4, 1)};

// A line as its non-empty cells joined by "|".
QString text(const report::Line &line)
{
    // Cells are trimmed and blank ones dropped, so an empty marks column leaves no trailing bar:
    // an accepted row ends at its sum, as in "…|8|1000.00".
    QStringList cells;
    for (const QString &cell : line.cells) {
        if (!cell.trimmed().isEmpty())
            cells << cell.trimmed();
    }
    // All expected strings in the tests are written in this joined form, so a change in trimming
    // or separator changes every comparison.
    return cells.join(u'|');
}

// One string per report line, in report order, including title and header lines.
QStringList texts(const report::Report &r)
{
    QStringList list;
    for (const report::Line &line : r.lines)
        list << text(line);
    return list;
}

// A March of the journal and the household records with a worker for each
// way the other windows count rows differently.
struct Fixture
{
    int plain = 0;     // Алексеев: every window lists him; sums that round apart
    int removed = 0;   // Борисов: rows of a deleted product, operation and kind,
                       // of a product without group, of a zero or missing price
    int household = 0; // Васильев: household records only, the month not rebuilt
    int paid = 0;      // Григорьев: auxiliary, brigade and painting pay rows only
    int leaver = 0;    // Дмитриев: gone from the worker book
    int average = 0;   // Егоров: average piecework, one price gone stale
    int blanks = 0;    // Жуков: blanks only
    int uncoded = 0;   // Зуев: the shared book no longer has his code
    // Both get the same name; namesake is added first, so its id is lower and it is expected first
    // in name order.
    int ivanov = 0, namesake = 0;

    // Kept after build because household records and hours rows refer to these two groups.
    int brackets = 0, angles = 0;

    // Must run once, before any test reads statements. All shift rows and records are written
    // before the deletions at the end, so those rows keep ids that no longer resolve.
    void build(const test::TestDatabase &db)
    {
        brackets = db.addGroup(u"Кронштейны"_s);
        angles = db.addGroup(u"Уголки"_s);
        // Deleted at the end, which leaves the product orphan without a group.
        const int dropped = db.addGroup(u"Снятая группа"_s);
        const int bracket = db.addProduct(u"КР-1"_s, brackets);
        const int angle = db.addProduct(u"УГ-5"_s, angles);
        const int orphan = db.addProduct(u"ОС-9"_s, dropped);
        // Deleted at the end, so Борисов's row on it becomes a row of a deleted product.
        const int gone = db.addProduct(u"СТ-3"_s, brackets);
        const int welding = db.addKind(u"Сварка"_s);
        const int painting = db.addKind(u"Покраска"_s);
        const int cutting = db.addKind(u"Рубка"_s);
        const int weldBracket = db.addOperation(welding, bracket, 0);
        const int paintBracket = db.addOperation(painting, bracket, 1);
        const int weldAngle = db.addOperation(welding, angle, 0);
        const int weldOrphan = db.addOperation(welding, orphan, 0);
        const int weldGone = db.addOperation(welding, gone, 0);
        // Its kind cutting is deleted at the end, giving a row of a deleted kind.
        const int cutBracket = db.addOperation(cutting, bracket, 0);
        // Deleted at the end, giving a row of a deleted operation; it still exists when Борисов's
        // row is inserted, so that row is written.
        const int grindAngle = db.addOperation(welding, angle, 1);

        plain = db.addWorker(u"Алексеев А.А."_s);
        removed = db.addWorker(u"Борисов Б.Б."_s);
        household = db.addWorker(u"Васильев В.В."_s);
        paid = db.addWorker(u"Григорьев Г.Г."_s);
        leaver = db.addWorker(u"Дмитриев Д.Д."_s);
        average = db.addWorker(u"Егоров Е.Е."_s);
        blanks = db.addWorker(u"Жуков Ж.Ж."_s);
        uncoded = db.addWorker(u"Зуев З.З."_s);
        namesake = db.addWorker(u"Иванов И.И."_s);
        ivanov = db.addWorker(u"Иванов И.И."_s);

        // Sums of four decimals: the lines, the products and the month round
        // apart by a kopeck.
        // Entered out of order: listed by date, shift and entry.
        row(db, plain, paintBracket, {3, 6}, 10, 1, u"2.5"_s, 2, u"ta"_s, 7);
        // 100 pieces at 10 is 1000.00 over 8 hours; ok "ok" gives no mark.
        row(db, plain, weldBracket, {3, 3}, 100, 0, u"10"_s, 8, u"ok"_s);
        // 3 × 0.0025 = 0.0075, shown as 0.01; ok "no" is marked "не принята".
        row(db, plain, weldBracket, {3, 4}, 3, 0, u"0.0025"_s, 1, u"no"_s);
        // A null ok is marked "не видна в журнале".
        row(db, plain, weldBracket, {3, 5}, 3, 0, u"0.0025"_s, 1, {});
        // Ok "да" gives no mark in the expected output. With the others this makes 1000 + 3 ×
        // 0.0075 + 22.5 = 1022.5225 in total.
        row(db, plain, weldAngle, {3, 5}, 3, 0, u"0.0025"_s, 1, u"да"_s);
        // Outside the month.
        row(db, plain, weldBracket, {2, 28}, 500, 0, u"1"_s, 8, u"ok"_s);
        // With 28 February this brackets the month; neither 500.00 appears in any March total.
        row(db, plain, weldBracket, {4, 1}, 500, 0, u"1"_s, 8, u"ok"_s);
        // Kind 7777 with a night flag of 0 and then 1 gives one day and one night line of 0.005
        // each. Rounded by day and night this is 0.01 + 0.01 = 0.02, while one sum rounds to 0.01.
        record(db, plain, 7777, brackets, {3, 10}, 1, u"0.005"_s, 0);
        record(db, plain, 7777, brackets, {3, 11}, 1, u"0.005"_s, 1);

        // 10 × 1 = 10.00 and 1 hour, which is the amount the deleted-product differences expect.
        row(db, removed, weldGone, {3, 3}, 10, 0, u"1"_s, 1, u"ok"_s);
        // 10 × 2 = 20.00, dropped by the payroll as a product without a group.
        row(db, removed, weldOrphan, {3, 4}, 10, 0, u"2"_s, 2, u"ok"_s);
        // 10 × 3 = 30.00 and 3 hours, dropped by the report as a deleted operation.
        row(db, removed, grindAngle, {3, 5}, 10, 0, u"3"_s, 3, u"ok"_s);
        // 10 × 4 = 40.00 and 4 hours, dropped by the report as a deleted kind.
        row(db, removed, cutBracket, {3, 6}, 10, 0, u"4"_s, 4, u"ok"_s);
        // A zero price gives a zero sum and no mark.
        row(db, removed, weldBracket, {3, 7}, 5, 0, u"0"_s, 1, u"ok"_s);
        // Rejects with no pieces are marked "не в итоге «Сделка:»".
        row(db, removed, weldBracket, {3, 8}, 0, 2, u"5"_s, 1, u"ok"_s);
        // A null price binds a null and is marked "нет суммы".
        row(db, removed, weldBracket, {3, 9}, 5, 0, {}, 1, u"ok"_s);

        // These two records make up the day part, 5 × 20 + 2 × 10 = 120.00 over 7 hours. Since
        // Васильев has no hours rows, the household timesheet lacks exactly that amount.
        record(db, household, 7782, angles, {3, 12}, 5, u"20"_s, 0);
        // A group of 0 writes a null group: −20.00 in the payroll and the mark "без группы".
        record(db, household, 7777, 0, {3, 13}, 2, u"10"_s, 0);
        // A night flag of −1 writes a null flag, 3 × 10 = 30.00, marked "без признака дн./ноч.".
        record(db, household, 7777, angles, {3, 14}, 3, u"10"_s, -1);
        // Kind welding here is a work kind other than the household ones, 1 × 7 = 7.00. With the
        // record above it gives the report's −37.00 over 4 hours.
        record(db, household, welding, angles, {3, 15}, 1, u"7"_s, 0);

        // Pay rows as the entry and the distribution write them.
        payRow(db, paid, 7779, bracket, {3, 3}, u"35"_s, 4);
        // Code 7781 is passed as both operation and product; the statement is expected to name
        // both columns "Подсобный рабочий".
        payRow(db, paid, 7781, 7781, {3, 4}, u"560"_s, 8);
        // 35 + 560 + 960 = 1555.00 over 4 + 8 + 8 = 20 hours, which the piecework timesheet lacks
        // because Григорьев gets no hours row.
        payRow(db, paid, 7780, 7780, {3, 5}, u"960"_s, 8);

        // His worker row is deleted at the end, so the payroll lacks this 10.00.
        row(db, leaver, weldAngle, {3, 3}, 10, 0, u"1"_s, 1, u"ok"_s);

        // 100 hours here keeps the average-piecework figures of Егоров apart from the other
        // workers'.
        row(db, average, weldBracket, {3, 3}, 100, 0, u"10"_s, 100, u"ok"_s);
        // Day and night records of kind 7778 appear as average-piecework lines; the night one on
        // 18 March carries no mark.
        record(db, average, 7778, brackets, {3, 17}, 8, u"10"_s, 0);
        record(db, average, 7778, brackets, {3, 18}, 4, u"12"_s, 1);
        record(db, average, 7778, brackets, {3, 19}, 2, u"5"_s, 0, 1); // stale: 20.00 now
        // Kinds 7777 and 7782 at 1 hour × 100 each make up the day household figure shown "в 2
        // строках, по видам работ": 2 hours, 200.00.
        record(db, average, 7777, brackets, {3, 20}, 1, u"100"_s, 0);
        record(db, average, 7782, brackets, {3, 21}, 1, u"100"_s, 0);

        // A painting row. Under ProductKind::Blanks, Алексеев's four welding rows are reported as
        // not shown, so painting rows are what that filter keeps.
        row(db, blanks, paintBracket, {3, 3}, 10, 0, u"3"_s, 2, u"ok"_s);
        // His shared-book code is prefixed with '9' at the end, so the report can no longer find
        // him by code: −10.00 and −1 hour.
        row(db, uncoded, weldAngle, {3, 3}, 10, 0, u"1"_s, 1, u"ok"_s);
        // Different days and piece counts keep the two namesakes' rows distinguishable.
        row(db, namesake, weldAngle, {3, 4}, 1, 0, u"1"_s, 1, u"ok"_s);
        row(db, ivanov, weldAngle, {3, 5}, 2, 0, u"1"_s, 1, u"ok"_s);

        // The hours timesheet as the upkeep leaves it; Васильев's month was
        // not rebuilt, pay rows make no hours rows.
        for (int worker : {plain, removed, leaver, average, blanks, uncoded, namesake, ivanov})
            hoursRow(db, worker, 0, 0, 0);
        // Household hours rows that match the kinds, night flags and group of Алексеев's and
        // Егоров's records.
        hoursRow(db, plain, 7777, 0, brackets);
        hoursRow(db, plain, 7777, 1, brackets);
        hoursRow(db, average, 7778, 0, brackets);
        hoursRow(db, average, 7778, 1, brackets);
        hoursRow(db, average, 7777, 0, brackets);
        hoursRow(db, average, 7782, 0, brackets);

        // What was deleted after the rows were written.
        db.exec(u"delete from cmn_gds_and_srv.gds_and_srv where id = :id"_s, {{u"id"_s, gone}});
        db.exec(u"delete from cmn_classifier.item where id = :id"_s, {{u"id"_s, dropped}});
        db.exec(u"delete from accounts_dep.oper where id = :id"_s, {{u"id"_s, grindAngle}});
        db.exec(u"delete from accounts_dep.vid_oper where id = :id"_s, {{u"id"_s, cutting}});
        db.exec(u"delete from accounts_dep.person where id = :id"_s, {{u"id"_s, leaver}});
        // Prefixing the code keeps the person row but breaks the lookup by the old code.
        db.exec(u"update cmn_contractor.person set s_code = '9' || s_code where id = :id"_s,
                {{u"id"_s, uncoded}});
    }

    // The product id is taken from the operation by a select, so an operation id with no row
    // inserts nothing. Shift is always 1 and prize 0; a null price or ok is bound as a typed null
    // text. Colour 7 on Алексеев's painting row prints as "Покраска (RAL: 7)".
    static void row(const test::TestDatabase &db, int worker, int operation, std::pair<int, int> day,
                    int pieces, int rejects, const QString &price, int hours, const QString &ok,
                    int colour = 0)
    {
        db.exec(u"insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                "time, ok, prize) select :w, o.i_id, o.id, :p::numeric, :q, :r, :d, 1, :c, :t, :ok, 0 "
                "from accounts_dep.oper o where o.id = :o"_s,
                {{u"w"_s, worker},
                 {u"o"_s, operation},
                 {u"p"_s, price.isNull() ? sql::nullText() : QVariant(price)},
                 {u"q"_s, pieces},
                 {u"r"_s, rejects},
                 {u"d"_s, QDate(2025, day.first, day.second)},
                 {u"c"_s, colour},
                 {u"t"_s, hours},
                 {u"ok"_s, ok.isNull() ? sql::nullText() : QVariant(ok)}});
    }

    // Writes one piece at the given pay as price, so the sum equals the pay. Ok is always 'no', so
    // each such row is marked "не принята". The code is used as the operation id and, except for
    // 7779, as the colour too.
    static void payRow(const test::TestDatabase &db, int worker, int code, int product,
                       std::pair<int, int> day, const QString &pay, int hours)
    {
        db.exec(u"insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                "time, ok, prize) values (:w, :i, :o, :p::numeric, 1, 0, :d, 1, :c, :t, 'no', 0)"_s,
                {{u"w"_s, worker},
                 {u"i"_s, product},
                 {u"o"_s, code},
                 {u"p"_s, pay},
                 {u"d"_s, QDate(2025, day.first, day.second)},
                 {u"c"_s, code == 7779 ? 0 : code},
                 {u"t"_s, hours}});
    }

    // A group of 0 writes none; a night flag below 0 writes none.
    static void record(const test::TestDatabase &db, int worker, int kind, int group, std::pair<int, int> day,
                       int hours, const QString &price, int night, int holiday = 0)
    {
        // Month and year columns are taken from this date, so they always agree with d_date.
        const QDate date(2025, day.first, day.second);
        db.exec(u"insert into accounts_dep.fatigue(id_p, id_o, id_nom, d_date, i_mnth, i_year, cnt, price, "
                "i_holiday, i_night) values (:w, :k, :g, :d, :m, :y, :h, :p::numeric, :hd, :n)"_s,
                {{u"w"_s, worker},
                 {u"k"_s, kind},
                 {u"g"_s, group > 0 ? QVariant(group) : sql::nullInt()},
                 {u"d"_s, date},
                 {u"m"_s, date.month()},
                 {u"y"_s, date.year()},
                 {u"h"_s, hours},
                 {u"p"_s, price},
                 {u"hd"_s, holiday},
                 {u"n"_s, night >= 0 ? QVariant(night) : sql::nullInt()}});
    }

    // Month 3 of 2025 and d3 = 8 are fixed, so these rows only describe March. Shift is 1 for kind
    // 0 and 0 for every other kind.
    static void hoursRow(const test::TestDatabase &db, int worker, int kind, int night, int group)
    {
        db.exec(u"insert into accounts_dep.h_tabel(w_id, month, year, smena, i_type, i_night, id_nom, d3) "
                "values (:w, 3, 2025, :s, :k, :n, :g, 8)"_s,
                {{u"w"_s, worker},
                 {u"s"_s, kind == 0 ? 1 : 0},
                 {u"k"_s, kind},
                 {u"n"_s, night},
                 {u"g"_s, group}});
    }
};

} // namespace

// All tests read the one database built in initTestCase and never write to it, so their order does
// not matter.
class TestStatements : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void everyFigureIsTheWindowsOwn_data();
    void everyFigureIsTheWindowsOwn();
    void differencesSayWhy_data();
    void differencesSayWhy();
    void rowsCarryWhatTheWindowsMakeOfThem_data();
    void rowsCarryWhatTheWindowsMakeOfThem();
    void totalsRoundAsTheTimesheets();
    void workersInNameOrderNamesakesApart();
    void oneWorkerIsHisStatementAmongAll();
    void statementsReadInBatchesAreThoseOfAll_data();
    void statementsReadInBatchesAreThoseOfAll();
    void eachStatementOnPagesOfItsOwn();

private:
    // Returns a pointer into the given list, valid only while that list lives, or null when the
    // worker has no statement.
    const Statement *of(const QList<Statement> &all, int worker) const;

    // Created and filled once, shared by every test.
    test::TestDatabase m_db;
    Fixture m_f;
    // Holds the PDF written by eachStatementOnPagesOfItsOwn and is removed with the test object.
    QTemporaryDir m_dir;
};

// QVERIFY2 returns on failure, so the fixture is never built on a database that failed to create
// or connect.
void TestStatements::initTestCase()
{
    QVERIFY2(m_db.create(), qPrintable(m_db.error()));
    QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
    m_f.build(m_db);
    QVERIFY(m_dir.isValid());
}

// Linear search; the first statement with that worker id wins.
const Statement *TestStatements::of(const QList<Statement> &all, int worker) const
{
    for (const Statement &s : all) {
        if (s.workerId == worker)
            return &s;
    }
    return nullptr;
}

void TestStatements::everyFigureIsTheWindowsOwn_data()
{
    QTest::addColumn<Period>("period");
    QTest::addColumn<ProductKind>("kind");
    QTest::newRow("month, all kinds") << march << ProductKind::All;
    QTest::newRow("month, blanks") << march << ProductKind::Blanks;
    QTest::newRow("month, finished products") << march << ProductKind::Finished;
    // 4 to 18 March: a part of a month, for which the timesheets give no figures.
    QTest::newRow("part of a month") << Period{QDate(2025, 3, 4), QDate(2025, 3, 18)} << ProductKind::All;
}

// What each statement says another window shows for the worker is what
// that window computes, worker by worker, and the totals panel is the sum
// of the statements' shares.
void TestStatements::everyFigureIsTheWindowsOwn()
{
    QFETCH(Period, period);
    QFETCH(ProductKind, kind);
    const StatementStore store(m_db.data().connectionName());
    const QList<Statement> statements = store.statements(period, kind);
    QVERIFY(!statements.isEmpty());
    // Computes, for each window on its own, what it shows per worker for the same period and kind,
    // so the statements can be checked against them.
    const auto windows = test::WindowFigures::read(m_db.data(), period, kind);
    const QStringList mismatches = windows.mismatches(statements);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u'\n')));

    // A whole month gives more than two figures per statement. A part of a month gives exactly one
    // figure per statement, since the timesheets only cover whole months.
    int figures = 0;
    for (const Statement &s : statements)
        figures += int(s.figures.size());
    // The timesheets' figures for a whole month only.
    QVERIFY(isWholeMonth(period) ? figures > int(statements.size()) * 2 : figures == int(statements.size()));
}

void TestStatements::differencesSayWhy_data()
{
    // Expected text of a difference, its money as a two-decimal string and its hours; hours stay 0
    // where the figure is not in hours.
    QTest::addColumn<int>("worker");
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("money");
    QTest::addColumn<qint64>("hours");

    // Rounding each product and operation gives 1022.53 against 1022.52 as one sum, hence +0.01.
    QTest::newRow("journal's rounding by product")
        << m_f.plain << u"Детальный отчет по рабочим, «Итого:»"_s
        << u"округление: по каждому изделию и операции"_s << u"0.01"_s << qint64(0);
    QTest::newRow("payroll rounds every record")
        << m_f.plain << u"Общий табель ЗП (30)"_s << u"округление: каждая запись до копеек"_s << u"0.01"_s
        << qint64(0);
    // Алексеев's two household records of 0.005 round once to 0.01, against 0.02 by day and night,
    // hence −0.01.
    QTest::newRow("general sheet rounds the household records once")
        << m_f.plain << u"Общий табель (27)"_s << u"округление: хоз. работы и ср. сдельная одной суммой"_s
        << u"-0.01"_s << qint64(0);
    QTest::newRow("payroll: deleted product")
        << m_f.removed << u"Общий табель ЗП (30)"_s << u"без строк удалённых изделий (1)"_s << u"-10.00"_s
        << qint64(0);
    QTest::newRow("payroll: product without group")
        << m_f.removed << u"Общий табель ЗП (30)"_s << u"без строк изделий без номенклатурной группы (1)"_s
        << u"-20.00"_s << qint64(0);
    // The payroll rows above carry 0 hours, while the report's rows carry the removed row's hours,
    // here 1.
    QTest::newRow("report: deleted product")
        << m_f.removed << u"Детальный отчет по рабочим, «Итого:»"_s << u"без строк удалённых изделий (1)"_s
        << u"-10.00"_s << qint64(-1);
    QTest::newRow("report: deleted operation")
        << m_f.removed << u"Детальный отчет по рабочим, «Итого:»"_s << u"без строк удалённых операций (1)"_s
        << u"-30.00"_s << qint64(-3);
    QTest::newRow("report: deleted kind")
        << m_f.removed << u"Детальный отчет по рабочим, «Итого:»"_s
        << u"без строк удалённых видов операций (1)"_s << u"-40.00"_s << qint64(-4);
    // Both rows for Васильев's missing hours row expect the same −120.00 and −7 as his day
    // records.
    QTest::newRow("household timesheet not rebuilt")
        << m_f.household << u"Табель хоз. работы (27), дн."_s
        << u"нет строки в табеле часов (табель не перестроен): работник не показан"_s << u"-120.00"_s
        << qint64(-7);
    QTest::newRow("payroll: household record without group")
        << m_f.household << u"Общий табель ЗП (30)"_s << u"без хоз. записей без номенклатурной группы (1)"_s
        << u"-20.00"_s << qint64(0);
    QTest::newRow("report: records without night flag or of another kind")
        << m_f.household << u"Детальный отчет по рабочим, «Итого:»"_s
        << u"без хоз. записей без признака дн./ноч. или другого вида работ (2)"_s << u"-37.00"_s
        << qint64(-4);
    QTest::newRow("report: household only")
        << m_f.household << u"Детальный отчет по рабочим, «Итого:»"_s
        << u"нет строк журнала за период: работник не показан"_s << u"-120.00"_s << qint64(-7);
    // Sum of Григорьев's three pay rows: 35 + 560 + 960, over 4 + 8 + 8 hours.
    QTest::newRow("pay rows make no shift row")
        << m_f.paid << u"Табель сделка (27)"_s << u"нет строки смены в табеле часов: работник не показан"_s
        << u"-1555.00"_s << qint64(-20);
    QTest::newRow("gone from the worker book")
        << m_f.leaver << u"Общий табель ЗП (30)"_s << u"нет в книге работников: работник не показан"_s
        << u"-10.00"_s << qint64(0);
    QTest::newRow("not found by code")
        << m_f.uncoded << u"Детальный отчет по рабочим, «Итого:»"_s
        << u"не найден по коду в общем справочнике лиц: работник не показан"_s << u"-10.00"_s << qint64(-1);
}

// Each way a window counts differently is a line of its own on the
// statement, with what it takes or adds.
void TestStatements::differencesSayWhy()
{
    QFETCH(int, worker);
    QFETCH(QString, figure);
    QFETCH(QString, why);
    QFETCH(QString, money);
    QFETCH(qint64, hours);
    // Always the March statements of all kinds, which is where the fixture puts each case.
    const QList<Statement> all =
        StatementStore(m_db.data().connectionName()).statements(march, ProductKind::All);
    const Statement *s = of(all, worker);
    QVERIFY(s);
    const Figure *found = nullptr;
    // No break: if two figures shared a caption, the last one would be checked.
    for (const Figure &f : s->figures) {
        if (f.caption == figure)
            found = &f;
    }
    QVERIFY2(found, qPrintable(figure));
    QStringList told;
    for (const Difference &d : found->differences) {
        told << d.text;
        // Texts are matched exactly, including the count in parentheses.
        if (d.text == why) {
            QCOMPARE(d.money.toString(2), money);
            QCOMPARE(d.hours, hours);
            // And printed as a line of its own under the figure.
            const QStringList lines = texts(statementReport(*s));
            // Only a positive amount gets a "+"; a negative one already carries its minus from
            // toString.
            const QString sign = d.money > Decimal() ? u"+"_s : QString();
            // The hours cell is left out when zero or when the figure has no hours. For a deleted
            // operation the line reads "…(1)|-3|-30.00".
            const QString hoursText = hours == 0 || !found->hasHours
                                          ? QString()
                                          : (hours > 0 ? u"+"_s : QString()) + QString::number(hours) + u'|';
            QVERIFY2(lines.contains(why + u'|' + hoursText + sign + money), qPrintable(lines.join(u'\n')));
            // Passes on the first matching difference; reaching the end fails with every text the
            // figure did give.
            return;
        }
    }
    QFAIL(qPrintable(u"not told; told: "_s + told.join(u"; "_s)));
}

void TestStatements::rowsCarryWhatTheWindowsMakeOfThem_data()
{
    QTest::addColumn<int>("worker");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("marks");

    QTest::newRow("accepted") << m_f.plain << QDate(2025, 3, 3) << QString();
    QTest::newRow("not accepted") << m_f.plain << QDate(2025, 3, 4) << u"не принята"_s;
    QTest::newRow("hidden from the journal") << m_f.plain << QDate(2025, 3, 6) << u"не видна в журнале"_s;
    QTest::newRow("deleted product") << m_f.removed << QDate(2025, 3, 3) << u"изделие удалено"_s;
    QTest::newRow("product without group") << m_f.removed << QDate(2025, 3, 4) << u"изделие без группы"_s;
    QTest::newRow("deleted operation") << m_f.removed << QDate(2025, 3, 5) << u"операция удалена"_s;
    QTest::newRow("deleted kind") << m_f.removed << QDate(2025, 3, 6) << u"вид операции удалён"_s;
    QTest::newRow("zero price, zero sum") << m_f.removed << QDate(2025, 3, 7) << QString();
    QTest::newRow("rejects without pieces") << m_f.removed << QDate(2025, 3, 8) << u"не в итоге «Сделка:»"_s;
    QTest::newRow("no price") << m_f.removed << QDate(2025, 3, 9) << u"нет суммы"_s;
    QTest::newRow("record without group") << m_f.household << QDate(2025, 3, 13) << u"без группы"_s;
    QTest::newRow("record without night flag")
        << m_f.household << QDate(2025, 3, 14) << u"без признака дн./ноч."_s;
    QTest::newRow("record of another kind") << m_f.household << QDate(2025, 3, 15) << u"другой вид работ"_s;
    // The 18 March night record of kind 7778, whose price still agrees with the journal.
    QTest::newRow("average price as computed") << m_f.average << QDate(2025, 3, 18) << QString();
    QTest::newRow("average price gone stale")
        << m_f.average << QDate(2025, 3, 19) << u"цена по журналу: 20.00"_s;
}

void TestStatements::rowsCarryWhatTheWindowsMakeOfThem()
{
    QFETCH(int, worker);
    QFETCH(QDate, date);
    QFETCH(QString, marks);
    const QList<Statement> all =
        StatementStore(m_db.data().connectionName()).statements(march, ProductKind::All);
    const Statement *s = of(all, worker);
    QVERIFY(s);
    QStringList found;
    // Work lines are gathered before household and average lines, and only the first line of the
    // day is compared. Each data row therefore picks a day on which the first line is the one it
    // checks.
    for (const WorkLine &line : s->work) {
        if (line.row.date == date)
            found << line.marks;
    }
    for (const QList<HouseholdLine> *lines : {&s->household, &s->average}) {
        for (const HouseholdLine &line : *lines) {
            if (line.row.date == date)
                found << line.marks;
        }
    }
    QVERIFY2(!found.isEmpty(), "no line of that day");
    QCOMPARE(found.first(), marks);
}

// The piecework is one sum rounded, as the piecework timesheet has it; the
// household records are rounded by day and night, as the household
// timesheet and the detailed report have them; where the lines' own sums
// add up to something else, the statement says so.
void TestStatements::totalsRoundAsTheTimesheets()
{
    const QList<Statement> all =
        StatementStore(m_db.data().connectionName()).statements(march, ProductKind::All);
    // The statement is dereferenced without a null check; Алексеев always has one in March.
    const QStringList plain = texts(statementReport(*of(all, m_f.plain)));
    QCOMPARE(plain.first(), u"Расчётный листок за период с 01.03.2025 по 01.04.2025"_s);
    QCOMPARE(plain[1], u"Алексеев А.А."_s);
    // The period total adds the parts: 13 + 2 = 15 hours, 1022.52 + 0.02 = 1022.54 and 852.10 +
    // 0.02 = 852.12.
    const QStringList expected{
        u"Сдельная работа"_s,
        u"Дата|Смена|Изделие|Операция|Кол-во|Брак|Цена|Часы|Сумма|Отметки"_s,
        u"03.03.2025|1|КР-1|Сварка|100|0|10|8|1000.00"_s,
        u"04.03.2025|1|КР-1|Сварка|3|0|0.0025|1|0.01|не принята"_s,
        u"05.03.2025|1|КР-1|Сварка|3|0|0.0025|1|0.01|не видна в журнале"_s,
        u"05.03.2025|1|УГ-5|Сварка|3|0|0.0025|1|0.01"_s,
        u"06.03.2025|1|КР-1|Покраска (RAL: 7)|10|1|2.5|2|22.50|не видна в журнале"_s,
        // 1022.5225 as one sum; 1022.52 ÷ 1.2.
        u"Итого:|13|1022.52|852.10"_s,
        u"Сумма строк (итог округлён одной суммой):|1022.53"_s,
        u"Хозяйственные работы"_s,
        u"Дата|Дн./ноч.|Номенклатура|Работа|Вых.|Цена|Часы|Сумма|Отметки"_s,
        u"10.03.2025|дн.|Кронштейны|Хоз. работы|0.005|1|0.01"_s,
        u"11.03.2025|ноч.|Кронштейны|Хоз. работы|0.005|1|0.01"_s,
        u"Итого:|2|0.02|0.02"_s,
        u"в т. ч. дн.:|1|0.01"_s,
        u"в т. ч. ноч.:|1|0.01"_s,
        u"Итоги|Часы|с р/к (р.)|без р/к (р.)"_s,
        u"Сдельная работа|13|1022.52|852.10"_s,
        u"Хозяйственные работы|2|0.02|0.02"_s,
        u"Среднесдельная оплата|0|0.00|0.00"_s,
        u"Итого за период:|15|1022.54|852.12"_s,
        // 1022.5225 / 13 and / 15.6.
        u"Цена ср. сд. за 1 ч.:|78.66|65.55"_s,
        u"Сверка|Час (р.)|Часы|Сумма (р.)"_s,
        u"Табель сделка (27)|78.66|13|1022.52"_s,
    };
    // value() yields an empty string past the end, so a short report fails the comparison instead
    // of reading out of range.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(plain.value(i + 2), expected[i]);

    // Household records no household timesheet lists are a part of their own.
    const QStringList household = texts(statementReport(*of(all, m_f.household)));
    // 5 + 2 + 3 + 1 = 11 hours and 100 + 20 + 30 + 7 = 157.00, which ÷ 1.2 gives 130.83.
    QVERIFY2(household.contains(u"Итого:|11|157.00|130.83"_s), qPrintable(household.join(u'\n')));
    QVERIFY(household.contains(u"в т. ч. дн.:|7|120.00"_s));
    QVERIFY(household.contains(u"в т. ч. без признака дн./ноч. или другого вида работ:|4|37.00"_s));
    // The brigade, painting and auxiliary pay rows are named as the kinds book names them.
    const QStringList paid = texts(statementReport(*of(all, m_f.paid)));
    // The 7779 row keeps the product КР-1 it was written with; the other two are named in both
    // columns.
    QVERIFY2(paid.contains(u"03.03.2025|1|КР-1|Подсобные работы|1|0|35|4|35.00|не принята"_s),
             qPrintable(paid.join(u'\n')));
    QVERIFY(paid.contains(u"04.03.2025|1|Подсобный рабочий|Подсобный рабочий|1|0|560|8|560.00|не принята"_s));
    QVERIFY(paid.contains(u"05.03.2025|1|Оператор покраски|Оператор покраски|1|0|960|8|960.00|не принята"_s));
    // A figure shown on a row of each kind says so.
    const QStringList average = texts(statementReport(*of(all, m_f.average)));
    // Егоров's day figure sums the 7777 and 7782 rows: 2 hours at 100.00 is 200.00.
    QVERIFY2(average.contains(u"Табель хоз. работы (27), дн.|100.00|2|200.00|в 2 строках, по видам работ"_s),
             qPrintable(average.join(u'\n')));

    // Blanks only: the other rows are counted, not shown.
    const QList<Statement> blanks =
        StatementStore(m_db.data().connectionName()).statements(march, ProductKind::Blanks);
    // Иванов's only row is a welding row, so under Blanks he gets no statement at all.
    QVERIFY(!of(blanks, m_f.ivanov));
    const QStringList blankPlain = texts(statementReport(*of(blanks, m_f.plain)));
    // Алексеев's four welding rows: 8 + 1 + 1 + 1 = 11 hours and 1000 + 3 × 0.0075 = 1000.0225,
    // shown as 1000.02.
    QVERIFY2(blankPlain.contains(u"Не показаны строки другого вида продукции: 4|11|1000.02"_s),
             qPrintable(blankPlain.join(u'\n')));
}

// Name order, namesakes apart by their number; a worker no longer in the
// worker book still has his statement under the shared book's name.
void TestStatements::workersInNameOrderNamesakesApart()
{
    const QList<Statement> all =
        StatementStore(m_db.data().connectionName()).statements(march, ProductKind::All);
    QStringList names;
    for (const Statement &s : all)
        names << statementName(s);
    // Namesakes get their worker number appended, in id order, so namesake comes before ivanov.
    const QString first = u"Иванов И.И. (№ "_s + QString::number(m_f.namesake) + u')';
    const QString second = u"Иванов И.И. (№ "_s + QString::number(m_f.ivanov) + u')';
    // Дмитриев is still listed although his worker row was deleted.
    QCOMPARE(names, (QStringList{u"Алексеев А.А."_s, u"Борисов Б.Б."_s, u"Васильев В.В."_s,
                                 u"Григорьев Г.Г."_s, u"Дмитриев Д.Д."_s, u"Егоров Е.Е."_s, u"Жуков Ж.Ж."_s,
                                 u"Зуев З.З."_s, first, second}));
}

void TestStatements::statementsReadInBatchesAreThoseOfAll_data()
{
    QTest::addColumn<Period>("period");
    QTest::addColumn<ProductKind>("kind");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("later");
    // Each pair is the size of the first batch and of every later one; 40 reads all workers in one
    // batch.
    for (const auto &[first, later] : {std::pair(1, 1), std::pair(2, 3), std::pair(40, 1000)}) {
        const QString batches = u" by %1,%2"_s.arg(first).arg(later);
        QTest::newRow(qPrintable(u"month"_s + batches)) << march << ProductKind::All << first << later;
        QTest::newRow(qPrintable(u"blanks"_s + batches)) << march << ProductKind::Blanks << first << later;
        QTest::newRow(qPrintable(u"part of a month"_s + batches))
            << Period{QDate(2025, 3, 4), QDate(2025, 3, 18)} << ProductKind::All << first << later;
    }
}

// "Расчётные листки" read a batch of workers at a time are the statements
// of all the workers read at once, line by line, in the same order.
void TestStatements::statementsReadInBatchesAreThoseOfAll()
{
    QFETCH(Period, period);
    QFETCH(ProductKind, kind);
    QFETCH(int, first);
    QFETCH(int, later);
    const StatementStore store(m_db.data().connectionName());
    // The reference: all statements read at once and printed as one report.
    const report::Report all = statementsReport(store.statements(period, kind), period);
    const std::unique_ptr<report::Feed> feed = statementsFeed(store, period, kind, first, later);
    // The head holds the report's opening part; each next() call appends the following batch and
    // returns false once nothing is left.
    report::Report batched = feed->head();
    int steps = 1;
    while (feed->next(batched))
        ++steps;
    // Guards against two trivially equal reports.
    QVERIFY(all.lines.size() > 50);
    QCOMPARE(texts(batched), texts(all));
    for (qsizetype i = 0; i < all.lines.size(); ++i)
        QCOMPARE(batched.lines.newPage(i), all.lines.newPage(i));
    QCOMPARE(batched.name, all.name);
    QCOMPARE(batched.orientation, all.orientation);
    // A first batch under 10 must take more than one step, while a first batch of 40 must take
    // exactly one.
    QCOMPARE(steps > 1, first < 10);
}

// The statement from the piecework timesheet is the same as the worker's
// among all, computed by the same statements limited to him.
void TestStatements::oneWorkerIsHisStatementAmongAll()
{
    const StatementStore store(m_db.data().connectionName());
    const QList<Statement> all = store.statements(march, ProductKind::All);
    for (const Statement &s : all)
        QCOMPARE(texts(statementReport(store.statement(march, s.workerId))), texts(statementReport(s)));
    // A worker with nothing in the period has a statement with nothing in
    // it, which still says where the timesheets list him.
    const Statement empty = store.statement(Period{QDate(2025, 5, 1), QDate(2025, 6, 1)}, m_f.plain);
    QCOMPARE(statementName(empty), u"Алексеев А.А."_s);
    QVERIFY(empty.work.isEmpty() && empty.household.isEmpty() && empty.average.isEmpty());
    QCOMPARE(empty.total.money, Decimal());
    const QStringList lines = texts(statementReport(empty));
    QVERIFY2(lines.contains(u"Итого за период:|0|0.00|0.00"_s), qPrintable(lines.join(u'\n')));
    // Even with nothing in the period, the statement says where the timesheets do not list the
    // worker.
    QVERIFY(lines.contains(u"Общий табель (27)|не показан"_s));
    // An id with no worker is named by its number alone.
    QCOMPARE(statementName(store.statement(march, 999999)), u"№ 999999"_s);
}

// Each statement begins a page: on paper after its title, in the workbook
// at a page break.
void TestStatements::eachStatementOnPagesOfItsOwn()
{
    const QList<Statement> all =
        StatementStore(m_db.data().connectionName()).statements(march, ProductKind::All);
    const report::Report r = statementsReport(all, march);
    // The name shows the last day of the period, while the title shows the exclusive end date.
    QCOMPARE(r.name, u"Расчётные листки 01.03.2025–31.03.2025"_s);
    const QString path = m_dir.filePath(u"statements.pdf"_s);
    QVERIFY(report::writePdf(r, path));
    // KORDEL_KEEP_PDF=<folder> keeps a copy to look at.
    if (const QString keep = qEnvironmentVariable("KORDEL_KEEP_PDF"); !keep.isEmpty())
        QFile::copy(path, keep + u"/statements.pdf"_s);
    // Text of each PDF page, one string per page.
    const QStringList pages = test::pdfPages(path);
    QStringList starts;
    for (const QString &page : pages) {
        const QStringList lines = test::squeezedLines(page);
        // A page that opens with the title starts a statement; the next line holds the worker's
        // name. Any other page must still hold more than one line, which rules out blank pages.
        if (lines.value(0) == u"Расчётный листок за период с 01.03.2025 по 01.04.2025"_s)
            starts << lines.value(1);
        else
            QVERIFY2(lines.size() > 1, "an empty page");
    }
    QStringList names;
    for (const Statement &s : all)
        names << statementName(s);
    // Statement starts must follow the statements in the same order, one each, so no two
    // statements share a page.
    QCOMPARE(starts, names);

    Workbook book;
    QVERIFY(report::writeSheet(book, r));
    // The first statement opens the sheet, so one break falls before each later statement.
    QCOMPARE(book.sheets().first()->pageBreakCount(), int(all.size()) - 1);
}

// Supplies main(), which runs every private slot of TestStatements.
QTEST_MAIN(TestStatements)
#include "tst_statements.moc"
