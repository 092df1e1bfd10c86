// The piecework timesheet window: its four sheets and totals over a small
// month, the rebuild of the month's household rows against the day-by-day
// algorithm, its refusals, and the workbook of each mode.

#include "core/connectionstring.h"
#include "core/datamodule.h"
#include "core/monthlock.h"
#include "correlatedsheets.h"
#include "db/command.h"
#include "db/dberror.h"
#include "db/transaction.h"
#include "guitest.h"
#include "journal/hoursupkeep.h"
#include "otherworkstation.h"
#include "recordingopener.h"
#include "scriptedmessages.h"
#include "stepwiserebuild.h"
#include "testdatabase.h"
#include "timesheets/monthchoosers.h"
#include "timesheets/pieceworkwindow.h"
#include "widgets/datagrid.h"
#include "widgets/excelwriter.h"
#include "xlsxbook.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <utility>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {

// Drives one shared piecework window and its store over a small April that the fixture
// deliberately damages. It compares the month's hours table after a rebuild, after a rebuild run
// twice and after changes committed concurrently from a second connection against what the
// stepwise day-by-day algorithm leaves. It then checks the four sheets' rows, totals, grid
// columns, refusals and exported workbooks. init clears the month records and reloads the fixture
// before every test, so each test starts from the same data. Each test that prepares the window
// ends with finish(), so the next test finds the grid restored and the sheet closed.
// MonthPeriod::of(3, 2025) is the month that the stepwise algorithm receives as 4, 2025: the row
// comparisons only hold if both rebuild the same month.
const QDate april(2025, 4, 1); // 30 days

// Day numbers start at 1: aprilDay(3) is 3 April, the same date as april.addDays(2), and fills
// column d3.
QDate aprilDay(int day)
{
    return april.addDays(day - 1);
}

} // namespace

class PieceworkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void sessionRunsWithoutJit();
    void rebuildLeavesTheRowsOfTheStepwiseAlgorithm();
    void rebuildTwiceGivesTheSameRows();
    void rebuildCountsTheUpkeepOfAnotherWorkstation();
    void rebuildCountsWhatIsWrittenBetweenItsParts_data();
    void rebuildCountsWhatIsWrittenBetweenItsParts();
    void rebuildRefusesRecordWithoutGroupOrNight_data();
    void rebuildRefusesRecordWithoutGroupOrNight();
    void rebuildWithoutYearIsRefused();
    void sheetsEqualTheCorrelatedStatements_data();
    void sheetsEqualTheCorrelatedStatements();
    void pieceworkSheet();
    void householdSheetsByNight_data();
    void householdSheetsByNight();
    void generalSheet();
    void totals_data();
    void totals();
    void modeColumnsAndClosing_data();
    void modeColumnsAndClosing();
    void workbookPerMode_data();
    void workbookPerMode();

private:
    void fixture();
    QStringList hoursRows() const;
    QString latestWorkbook() const;
    QString label(const QString &name) const;

    test::TestDatabase m_db;
    test::ScriptedMessages m_messages;
    test::RecordingOpener m_opener;
    QTemporaryDir m_folder;
    // A single window serves every test; it is built once the database exists and reset before the
    // file opener is cleared.
    std::unique_ptr<PieceworkWindow> m_window;

    int m_operation = 0;
    int m_groupA = 0;
    int m_groupB = 0;
    int m_ivanov = 0;  // two shifts, household work day and night
    int m_petrov = 0;  // one shift, average piecework in two groups
    int m_sidorov = 0; // night household work only, journal without shift row
    int m_orlov = 0;   // a shift row without journal hours
};

void PieceworkTest::initTestCase()
{
    QVERIFY2(m_db.create(), qPrintable(m_db.error()));
    QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
    QVERIFY(m_folder.isValid());
    // Exports hand their path to m_opener instead of opening the workbook.
    ExcelWriter::setFileOpener(&m_opener);
    m_groupA = m_db.addGroup(u"Корпуса"_s);
    m_groupB = m_db.addGroup(u"Двери"_s);
    const int product = m_db.addProduct(u"КР-1"_s, m_groupA);
    m_operation = m_db.addOperation(m_db.addKind(u"Сборка"_s), product);
    m_ivanov = m_db.addWorker(u"Иванов И.И."_s);
    m_petrov = m_db.addWorker(u"Петров П.П."_s);
    m_sidorov = m_db.addWorker(u"Сидоров С.С."_s);
    m_orlov = m_db.addWorker(u"О'Нил О.О."_s);
    m_window = std::make_unique<PieceworkWindow>(m_db.data());
    // Every export of the run goes into the temporary folder; workbookPerMode empties it before
    // its own export.
    m_window->setExportFolder(m_folder.path());
}

void PieceworkTest::cleanupTestCase()
{
    m_window.reset();
    ExcelWriter::setFileOpener(nullptr);
}

void PieceworkTest::init()
{
    m_messages.clear();
    // Removes both months' journal rows, household records and hours rows, so the next fixture
    // starts from nothing.
    m_db.clearMonthRecords();
    fixture();
}

// April 2025.  Journal rows earn (12 − 2) × 10 = 100.00 each.  The hours
// timesheet is damaged on purpose: stale cells, a household row of a key
// without records, a cell past the month's end.
void PieceworkTest::fixture()
{
    // Arguments are worker, operation, date, shift and hours; april.addDays(2) is 3 April.
    m_db.addJournalRow(m_ivanov, m_operation, april.addDays(2), 1, 8);
    m_db.addJournalRow(m_ivanov, m_operation, april.addDays(2), 1, 3); // same day, same shift: 11
    m_db.addJournalRow(m_ivanov, m_operation, april.addDays(3), 2, 4);
    m_db.addJournalRow(m_petrov, m_operation, april.addDays(2), 1, 7);
    m_db.addJournalRow(m_sidorov, m_operation, april.addDays(5), 3, 6);  // no shift row: none is made
    m_db.addJournalRow(m_ivanov, m_operation, QDate(2025, 3, 31), 1, 9); // another month

    // Arguments are worker, kind key, night flag, group, day, hours and price; a household row of
    // the hours table is keyed by worker, kind, night and group.
    m_db.addHousehold(m_ivanov, 7777, 0, m_groupA, aprilDay(3), 4, u"150"_s);
    m_db.addHousehold(m_ivanov, 7777, 0, m_groupA, aprilDay(3), 2, u"150"_s); // one key, one day: 6
    m_db.addHousehold(m_ivanov, 7777, 0, m_groupA, aprilDay(10), 5, u"150"_s);
    m_db.addHousehold(m_ivanov, 7782, 1, m_groupA, aprilDay(11), 8, u"180.5"_s);
    m_db.addHousehold(m_petrov, 7778, 0, m_groupB, aprilDay(3), 3, u"200"_s);
    m_db.addHousehold(m_petrov, 7778, 0, m_groupA, aprilDay(4), 5, u"210"_s);
    m_db.addHousehold(m_sidorov, 7783, 1, m_groupB, aprilDay(12), 6, u"120"_s);
    m_db.addHousehold(m_sidorov, 7783, 1, m_groupB, aprilDay(13), 6, u"120"_s);

    // A null value leaves the day's cell empty.
    const QVariant none;
    // Shift rows carry shift number, kind 0 and group 0; household rows carry shift 0 with a kind
    // key, a night flag and a group; only days 3, 4, 7 and 31 are given.
    auto row = [&](int worker, int month, int shift, int type, int night, int group, QVariant d3, QVariant d4,
                   QVariant d7, QVariant d31) {
        m_db.addHoursRow(
            {worker, month, 2025, shift, type, night, group, {{3, d3}, {4, d4}, {7, d7}, {31, d31}}});
    };
    row(m_ivanov, 4, 1, 0, 0, 0, 99, none, 8, 5); // stale d3 and d7; d31 past the end stays
    row(m_ivanov, 4, 2, 0, 0, 0, none, none, none, none);
    row(m_petrov, 4, 1, 0, 0, 0, 7, none, none, none);
    row(m_orlov, 4, 3, 0, 0, 0, none, 8, none, none);           // no journal hours at all
    row(m_ivanov, 4, 0, 7777, 0, m_groupA, 1, 1, 1, none);      // damaged household row
    row(m_orlov, 4, 0, 7777, 0, m_groupB, 4, none, none, none); // key without records
    row(m_ivanov, 3, 1, 0, 0, 0, none, none, 9, none);          // another month stays
    row(m_ivanov, 3, 0, 7777, 0, m_groupA, 3, none, none, none);
}

// Reads the whole hours table, both months, as one sorted line per row with "-" for an empty day,
// so two results compare equal only if every key and every cell match; an empty table gives a list
// of one empty string.
QStringList PieceworkTest::hoursRows() const
{
    QStringList cells;
    for (int day = 1; day <= 31; ++day)
        cells << u"coalesce(d%1::text, '-')"_s.arg(day);
    const QVariant rows = m_db.scalar(u"select string_agg(r, E'\\n' order by r) from (select concat_ws(' ', "
                                      u"w_id, month, year, smena, i_type, "
                                      "i_night, id_nom, "_s +
                                      cells.join(u", "_s) + u") as r from accounts_dep.h_tabel) x"_s);
    return rows.toString().split(u'\n');
}

QString PieceworkTest::label(const QString &name) const
{
    // Reads the text of the window's label that has the given object name.
    return m_window->findChild<QLabel *>(name)->text();
}

QString PieceworkTest::latestWorkbook() const
{
    // Sorted newest first, so the first entry is the most recent export; an empty folder gives an
    // empty path.
    const QFileInfoList files = QDir(m_folder.path()).entryInfoList({u"*.xlsx"_s}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

// Compiling the month statements would cost the server more than running
// them; the client's session, also after a reconnect, has JIT off.
void PieceworkTest::sessionRunsWithoutJit()
{
    QCOMPARE(m_db.scalar(u"show jit"_s).toString(), u"off"_s);
    // The setting is checked again after the reconnect, so it has to be applied again to the new
    // session.
    QVERIFY(m_db.data().reconnect());
    QCOMPARE(m_db.scalar(u"show jit"_s).toString(), u"off"_s);
}

void PieceworkTest::rebuildLeavesTheRowsOfTheStepwiseAlgorithm()
{
    // The expected rows come from the stepwise algorithm run on the fixture; init then puts the
    // damaged fixture back for the store's own rebuild.
    stepwise::rebuildMonth(m_db.data().connectionName(), 4, 2025);
    const QStringList expected = hoursRows();
    init();
    const Check outcome = m_window->store().rebuild(MonthPeriod::of(3, 2025));
    QVERIFY2(outcome.isPassed(), qPrintable(outcome.message()));
    QCOMPARE(hoursRows(), expected);

    // What those rows are, spelled out for a few keys.
    auto cells = [&](const QString &where) {
        return m_db
            .scalar(u"select concat_ws(',', d3, d4, d7, d10, d11, d12, d13, d31) from accounts_dep.h_tabel "
                    "where month=4 and "_s +
                        where,
                    {{u"w"_s, m_ivanov}, {u"p"_s, m_petrov}, {u"s"_s, m_sidorov}, {u"o"_s, m_orlov}})
            .toString();
    };
    QCOMPARE(cells(u"w_id=:w and smena=1"_s), u"11,5"_s); // d3 journal, stale d7 gone, d31 kept
    QCOMPARE(cells(u"w_id=:w and smena=2"_s), u"4"_s);
    QCOMPARE(cells(u"w_id=:o and smena=3"_s), QString());    // no journal: every day empty
    // Kind 7777 of Ivanov in group A: 4 + 2 hours on 3 April and 5 on 10 April, while the damaged
    // 1s are gone.
    QCOMPARE(cells(u"w_id=:w and i_type=7777"_s), u"6,5"_s); // two records of one day add up
    QCOMPARE(cells(u"w_id=:w and i_type=7782 and i_night=1"_s), u"8"_s);
    QCOMPARE(cells(u"w_id=:s and i_type=7783 and i_night=1"_s), u"6,6"_s);
    QCOMPARE(
        m_db.count(u"accounts_dep.h_tabel where month=4 and w_id=:p and i_type=7778"_s, {{u"p"_s, m_petrov}}),
        2); // one row per group
    // Orlov's household row of a key without records is dropped.
    QCOMPARE(m_db.count(u"accounts_dep.h_tabel where month=4 and w_id=:o and smena=0"_s, {{u"o"_s, m_orlov}}),
             0);
    // Sidorov's journal hours create no shift row.
    QCOMPARE(
        m_db.count(u"accounts_dep.h_tabel where month=4 and w_id=:s and smena<>0"_s, {{u"s"_s, m_sidorov}}),
        0);
    // The two March rows are left as they were.
    QCOMPARE(m_db.count(u"accounts_dep.h_tabel where month=3"_s), 2);
}

void PieceworkTest::rebuildTwiceGivesTheSameRows()
{
    const MonthPeriod month = MonthPeriod::of(3, 2025);
    // Rebuilding an already rebuilt month must change nothing.
    QVERIFY(m_window->store().rebuild(month).isPassed());
    const QStringList once = hoursRows();
    QVERIFY(m_window->store().rebuild(month).isPassed());
    QCOMPARE(hoursRows(), once);
}

// Another workstation saves journal rows with their hours upkeep while the
// clerk rebuilds: the rebuild pivots the month without holding it, waits
// for the workstation and pivots again the rows it wrote, so the month ends
// as the day-by-day algorithm leaves the journal.
void PieceworkTest::rebuildCountsTheUpkeepOfAnotherWorkstation()
{
    // Ivanov's shift 2 journal row of 4 April, which the other workstation deletes.
    const int dropped =
        m_db.scalar(u"select id from accounts_dep.smena where w_id=:w and smena=2"_s, {{u"w"_s, m_ivanov}})
            .toInt();
    test::OtherWorkstation workstation(m_db, u"workstation"_s, [&](DataModule &client) {
        const QString name = client.connectionName();
        HoursUpkeep upkeep(client);
        // Adds a shift 1 row on 10 April earning (12 − 2) × 10 and taking 5 hours, and keeps its
        // hours row up to date as the journal screens do.
        sql::exec(name,
                  u"insert into accounts_dep.smena(w_id, o_id, i_id, cena, kol_vo, brak, data, smena, time, "
                  "ok) values (:w, :o, 0, 10, 12, 2, :d, 1, 5, 'no')"_s,
                  {{u"w"_s, m_ivanov}, {u"o"_s, m_operation}, {u"d"_s, aprilDay(10)}});
        upkeep.shiftHours(m_ivanov, 1, aprilDay(10), HoursUpkeep::Mode::Upsert);
        sql::exec(name, u"delete from accounts_dep.smena where id=:id"_s, {{u"id"_s, dropped}});
        // UpdateOnly after the delete leaves the shift 2 row with no hours on 4 April.
        upkeep.shiftHours(m_ivanov, 2, aprilDay(4), HoursUpkeep::Mode::UpdateOnly);
    });
    Check outcome = Check::passed();
    // The test requires that the rebuild reports it waited for the workstation, so the path that
    // pivots the other workstation's rows again is the one under test.
    const bool waited =
        workstation.whileHeld([&] { outcome = m_window->store().rebuild(MonthPeriod::of(3, 2025)); });
    QVERIFY2(workstation.error().isEmpty(), qPrintable(workstation.error()));
    QVERIFY2(outcome.isPassed(), qPrintable(outcome.message()));
    QVERIFY(waited);
    const QStringList rebuilt = hoursRows();
    stepwise::rebuildMonth(m_db.data().connectionName(), 4, 2025);
    QCOMPARE(rebuilt, hoursRows());
    // Shift 1 now reads 11 on day 3, nothing on day 4 and the new 5 on day 10; concat_ws drops the
    // empty d4, giving "11,5".
    QCOMPARE(m_db.scalar(u"select concat_ws(',', d3, d4, d10) from accounts_dep.h_tabel where month=4 and "
                         "w_id=:w and smena=1"_s,
                         {{u"w"_s, m_ivanov}})
                 .toString(),
             u"11,5"_s);
    // A result of -1 means d4 of shift 2 is empty after the deleted row.
    QCOMPARE(m_db.scalar(u"select coalesce(d4, -1) from accounts_dep.h_tabel where month=4 and w_id=:w and "
                         "smena=2"_s,
                         {{u"w"_s, m_ivanov}})
                 .toInt(),
             -1);
}

namespace {
// What another workstation commits after the rebuild pivoted the month and
// before it holds the month.
enum class Between {
    JournalRow,          // a journal row with its hours upkeep
    NewHouseholdKey,     // a record of a key without a row, with its upkeep
    MoreHouseholdHours,  // a record of a key with a row, without any upkeep
    LastRecordDeleted,   // the only record of a key, with its upkeep
    RecordMovedToGroup,  // a record moved to another group, with the upkeep of both keys
    RecordLosesItsGroup, // the rebuild is refused
};
} // namespace

void PieceworkTest::rebuildCountsWhatIsWrittenBetweenItsParts_data()
{
    QTest::addColumn<Between>("change");
    QTest::addColumn<bool>("whileSummed"); // or after, before the month is held
    // Each change runs twice: once committed right after the rebuild's first statement, once
    // committed after prepareRebuild and before the month is held.
    for (const bool whileSummed : {false, true}) {
        const char *when = whileSummed ? "while summed: " : "before held: ";
        QTest::addRow("%sjournal row", when) << Between::JournalRow << whileSummed;
        QTest::addRow("%srecord of a new key", when) << Between::NewHouseholdKey << whileSummed;
        QTest::addRow("%srecord without upkeep", when) << Between::MoreHouseholdHours << whileSummed;
        QTest::addRow("%slast record of a key deleted", when) << Between::LastRecordDeleted << whileSummed;
        QTest::addRow("%srecord moved to another group", when) << Between::RecordMovedToGroup << whileSummed;
        QTest::addRow("%srecord loses its group", when) << Between::RecordLosesItsGroup << whileSummed;
    }
}

void PieceworkTest::rebuildCountsWhatIsWrittenBetweenItsParts()
{
    QFETCH(Between, change);
    QFETCH(bool, whileSummed);
    const MonthPeriod month = MonthPeriod::of(3, 2025);
    const PieceworkStore &store = m_window->store();
    // The month first holds the rows the upkeep keeps, so any difference later comes from the
    // change alone.
    QVERIFY(store.rebuild(month).isPassed()); // the month's rows as the upkeep keeps them
    const QString name = u"workstation"_s;
    // A second connection under its own name, whose transaction commits independently of the
    // test's open transaction.
    DataModule client(nullptr, name);
    client.connectTo(connectionString(m_db.name(), test::TestDatabase::host()));
    HoursUpkeep upkeep(client);
    // Ivanov's record of 10 April: 5 hours of kind 7777 by day in group A.
    const int ivanovsFifth =
        m_db.scalar(u"select id from accounts_dep.fatigue where id_p=:w and d_date='2025-04-10'"_s,
                    {{u"w"_s, m_ivanov}})
            .toInt();
    // Adds an April 2025 record at price 100 with the given kind, night flag, group, day and
    // hours.
    const auto addRecord = [&](int worker, int kind, int night, int group, int day, int hours) {
        sql::exec(name,
                  u"insert into accounts_dep.fatigue(id_p, id_o, id_nom, d_date, i_mnth, i_year, cnt, price, "
                  "i_night) values (:p, :o, :g, :d, 4, 2025, :c, 100, :n)"_s,
                  {{u"p"_s, worker},
                   {u"o"_s, kind},
                   {u"g"_s, group},
                   {u"d"_s, aprilDay(day)},
                   {u"c"_s, hours},
                   {u"n"_s, night}});
    };

    // Each change is committed in one transaction of the other connection; RecordLosesItsGroup and
    // MoreHouseholdHours write no upkeep.
    const auto commitChange = [&] {
        Transaction other(name);
        switch (change) {
        case Between::JournalRow:
            sql::exec(
                name,
                u"insert into accounts_dep.smena(w_id, o_id, i_id, cena, kol_vo, brak, data, smena, time, "
                "ok) values (:w, :o, 0, 10, 12, 2, :d, 2, 5, 'no')"_s,
                {{u"w"_s, m_ivanov}, {u"o"_s, m_operation}, {u"d"_s, aprilDay(20)}});
            // UpdateOnly is enough because Ivanov already has a shift 2 row.
            QVERIFY(upkeep.shiftHours(m_ivanov, 2, aprilDay(20), HoursUpkeep::Mode::UpdateOnly).isPassed());
            break;
        case Between::NewHouseholdKey:
            addRecord(m_orlov, 7777, 1, m_groupB, 15, 7);
            // Upsert because Orlov has no row for night work of kind 7777 in group B.
            QVERIFY(upkeep.householdHours(m_orlov, 7777, 1, m_groupB, aprilDay(15), HoursUpkeep::Mode::Upsert)
                        .isPassed());
            break;
        case Between::MoreHouseholdHours:
            addRecord(m_ivanov, 7777, 0, m_groupA, 10, 2);
            break;
        case Between::LastRecordDeleted:
            sql::exec(name, u"delete from accounts_dep.fatigue where id_p=:w and id_o=7782"_s,
                      {{u"w"_s, m_ivanov}});
            QVERIFY(
                upkeep
                    .householdHours(m_ivanov, 7782, 1, m_groupA, aprilDay(11), HoursUpkeep::Mode::UpdateOnly)
                    .isPassed());
            break;
        case Between::RecordMovedToGroup:
            sql::exec(name, u"update accounts_dep.fatigue set id_nom=:g where id=:id"_s,
                      {{u"g"_s, m_groupB}, {u"id"_s, ivanovsFifth}});
            // The move takes hours out of group A and adds them to group B, so both keys are
            // brought up to date.
            for (const int group : {m_groupA, m_groupB})
                QVERIFY(
                    upkeep.householdHours(m_ivanov, 7777, 0, group, aprilDay(10), HoursUpkeep::Mode::Upsert)
                        .isPassed());
            break;
        case Between::RecordLosesItsGroup:
            sql::exec(name, u"update accounts_dep.fatigue set id_nom=null where id=:id"_s,
                      {{u"id"_s, ivanovsFifth}});
            break;
        }
        other.commit();
    };
    // The rebuild's parts run in this transaction of the test's connection; it is committed only
    // when the rebuild passes.
    Transaction transaction(m_db.data().connectionName());
    if (whileSummed) {
        // The rebuild's own statements, the change committed right after the
        // month's rows were read.
        bool committed = false;
        // Runs the statements that come before the lock with the month's number, year, first day
        // and next month's start; std::exchange returns false only on the first pass, so the
        // change commits once, right after the first statement.
        for (const QString &statement : PieceworkStore::rebuildStatements(month.days()).beforeLock) {
            sql::exec(
                m_db.data().connectionName(), statement,
                {{u"m"_s, month.month}, {u"y"_s, month.year}, {u"f"_s, month.first}, {u"n"_s, month.next}});
            if (!std::exchange(committed, true))
                commitChange();
        }
    } else {
        store.prepareRebuild(month);
        commitChange();
    }
    // The change is already committed when the month is held, which is the gap between the
    // rebuild's parts that the test aims at.
    holdMonth(m_db.data().connectionName(), month.month, month.year);
    const Check outcome = store.finishRebuild(month);
    if (change == Between::RecordLosesItsGroup) {
        QVERIFY(outcome.isRefused());
        QVERIFY2(outcome.message().contains(u"Иванов И.И."_s), qPrintable(outcome.message()));
        // The refusal names the worker and the date of the record that lost its group.
        QVERIFY2(outcome.message().contains(u"10.04.2025"_s), qPrintable(outcome.message()));
        return;
    }
    QVERIFY2(outcome.isPassed(), qPrintable(outcome.message()));
    transaction.commit();
    const QStringList rebuilt = hoursRows();
    stepwise::rebuildMonth(m_db.data().connectionName(), 4, 2025);
    QCOMPARE(rebuilt, hoursRows());
}

void PieceworkTest::rebuildRefusesRecordWithoutGroupOrNight_data()
{
    QTest::addColumn<QString>("column");
    QTest::newRow("no group") << u"id_nom"_s;
    QTest::newRow("no night flag") << u"i_night"_s;
}

void PieceworkTest::rebuildRefusesRecordWithoutGroupOrNight()
{
    QFETCH(QString, column);
    // Empties the group or the night flag of Sidorov's record of 13 April only.
    m_db.exec(u"update accounts_dep.fatigue set "_s + column +
                  u" = null where id_p=:s and d_date='2025-04-13'"_s,
              {{u"s"_s, m_sidorov}});
    const QStringList before = hoursRows();
    m_window->prepare(PieceworkMode::Household, april);
    m_window->rebuild();
    // Exactly one message, an error naming the worker and the day, and the hours table is left as
    // it was.
    QCOMPARE(m_messages.shown.size(), 1);
    QCOMPARE(m_messages.shown.first().caption, u"Ошибка"_s);
    QVERIFY2(m_messages.lastText().contains(u"Сидоров С.С."_s), qPrintable(m_messages.lastText()));
    QVERIFY2(m_messages.lastText().contains(u"13.04.2025"_s), qPrintable(m_messages.lastText()));
    QCOMPARE(hoursRows(), before);
    QVERIFY(m_window->currentSheet().isOpen()); // the sheet is shown again
    m_window->finish();
}

void PieceworkTest::rebuildWithoutYearIsRefused()
{
    const QStringList before = hoursRows();
    m_window->prepare(PieceworkMode::Piecework, april);
    // A year of 0 has to be refused before anything is written.
    m_window->findChild<YearLookup *>(u"cb_year"_s)->setYear(0);
    m_window->rebuild();
    QCOMPARE(m_messages.shown.size(), 1);
    QVERIFY(m_messages.lastText().contains(u"год"_s));
    QCOMPARE(hoursRows(), before);
    m_window->finish();
}

void PieceworkTest::sheetsEqualTheCorrelatedStatements_data()
{
    QTest::addColumn<int>("mode");
    // The numbers are the PieceworkMode values whose window captions modeColumnsAndClosing_data
    // lists.
    QTest::newRow("9") << 9;
    QTest::newRow("17") << 17;
    QTest::newRow("14") << 14;
    QTest::newRow("15") << 15;
}

// The sheets sum each month once and join; the same statements written with
// a subquery per figure return the same rows.
void PieceworkTest::sheetsEqualTheCorrelatedStatements()
{
    QFETCH(int, mode);
    // Night work of no hours, and a shift row without journal records.
    m_db.addHousehold(m_petrov, 7778, 1, m_groupA, aprilDay(20), 0, u"99"_s);
    // The rebuild runs before the next row is added, so Sidorov's shift row with 3 hours on day 9
    // survives as a row without journal records.
    QVERIFY(m_window->store().rebuild(MonthPeriod::of(3, 2025)).isPassed());
    m_db.addHoursRow({m_sidorov, 4, 2025, 2, 0, 0, 0, {{9, 3}}});
    const PieceworkStore &store = m_window->store();
    store.openSheet(PieceworkMode(mode), MonthPeriod::of(3, 2025));
    const Dataset &sheet = store.sheet(PieceworkMode(mode));
    Dataset reference(m_db.data().connectionName(), u"reference"_s,
                      correlated::pieceworkSheet(PieceworkMode(mode)));
    correlated::openLike(reference, sheet);
    // A reference without rows would make the comparison pass trivially.
    QVERIFY(reference.recordCount() > 0);
    // Rows are read by the reference's field names, and then the column counts are compared, so
    // the sheet cannot carry extra fields either.
    QCOMPARE(correlated::rows(sheet, reference.fieldNames()),
             correlated::rows(reference, reference.fieldNames()));
    QCOMPARE(sheet.fieldNames().size(), reference.fieldNames().size());
}

void PieceworkTest::pieceworkSheet()
{
    QVERIFY(m_window->store().rebuild(MonthPeriod::of(3, 2025)).isPassed());
    m_window->prepare(PieceworkMode::Piecework, april);
    const Dataset &sheet = m_window->currentSheet();
    // Sidorov is missing because he has no shift row; O'Нил sorts between Иванов and Петров.
    QCOMPARE(sheet.recordCount(), 3); // workers with shift rows, by name
    QCOMPARE(sheet.valueAt(0, u"fio"_s).toString(), u"Иванов И.И."_s);
    QCOMPARE(sheet.valueAt(1, u"fio"_s).toString(), u"О'Нил О.О."_s);
    QCOMPARE(sheet.valueAt(2, u"fio"_s).toString(), u"Петров П.П."_s);
    // Ivanov: 11 + 4 hours in two shifts, three rows of 100.00.
    QCOMPARE(sheet.valueAt(0, u"d3"_s).toInt(), 11);
    QCOMPARE(sheet.valueAt(0, u"d4"_s).toInt(), 4);
    QCOMPARE(sheet.valueAt(0, u"i_time"_s).toInt(), 15);
    // Three April journal rows of 100.00; 300.00 over 15 hours gives the 20.00 rate.
    QCOMPARE(Decimal::fromVariant(sheet.valueAt(0, u"f_price"_s)).toString(2), u"300.00"_s);
    QCOMPARE(Decimal::fromVariant(sheet.valueAt(0, u"average_price"_s)).toString(2), u"20.00"_s);
    // No journal hours: rate 0.
    QVERIFY(sheet.valueAt(1, u"i_time"_s).isNull());
    QCOMPARE(Decimal::fromVariant(sheet.valueAt(1, u"average_price"_s)).toString(2), u"0.00"_s);
    QCOMPARE(Decimal::fromVariant(sheet.valueAt(2, u"average_price"_s)).toString(2), u"14.29"_s); // 100 / 7
    m_window->finish();
}

void PieceworkTest::householdSheetsByNight_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("rows");
    // fio, s_night, i_time, f_price, average_price
    QTest::newRow("household works") << int(PieceworkMode::Household)
                                     << QStringList{u"Иванов И.И. дн. 11 1650.00 150.00"_s,
                                                    u"Иванов И.И. ноч. 8 1444.00 180.50"_s,
                                                    u"Сидоров С.С. ноч. 12 1440.00 120.00"_s};
    // Petrov's kind 7778 rows fall in the average sheet: 3 × 200 + 5 × 210 = 1650.00 over 8 hours,
    // which is 206.25 an hour.
    QTest::newRow("average piecework")
        << int(PieceworkMode::Average) << QStringList{u"Петров П.П. дн. 8 1650.00 206.25"_s};
}

void PieceworkTest::householdSheetsByNight()
{
    QFETCH(int, mode);
    QFETCH(QStringList, rows);
    QVERIFY(m_window->store().rebuild(MonthPeriod::of(3, 2025)).isPassed());
    m_window->prepare(PieceworkMode(mode), april);
    const Dataset &sheet = m_window->currentSheet();
    QStringList seen;
    for (int row = 0; row < sheet.recordCount(); ++row) {
        QStringList fields{sheet.valueAt(row, u"fio"_s).toString(),
                           sheet.valueAt(row, u"s_night"_s).toString(),
                           sheet.valueAt(row, u"i_time"_s).toString()};
        for (const QString &money : {u"f_price"_s, u"average_price"_s})
            fields << Decimal::fromVariant(sheet.valueAt(row, money)).toString(2);
        seen << fields.join(u' ');
    }
    // A worker's day and night rows come in the server's order.
    seen.sort();
    QCOMPARE(seen, rows);
    m_window->finish();
}

void PieceworkTest::generalSheet()
{
    QVERIFY(m_window->store().rebuild(MonthPeriod::of(3, 2025)).isPassed());
    m_window->prepare(PieceworkMode::General, april);
    Dataset &sheet = m_window->currentSheet();
    QVERIFY(sheet.locate(u"fio"_s, u"Иванов И.И."_s));
    // Journal 15 h and 300.00; household 19 h and 3094.00; the days add up
    // every row of the worker.
    QCOMPARE(sheet.intValue(u"i_time"_s), 34);
    QCOMPARE(sheet.decimal(u"f_price"_s).toString(2), u"3394.00"_s);
    // Day 3 adds 11 journal hours to 6 household hours.
    QCOMPARE(sheet.intValue(u"d3"_s), 17);
    QVERIFY(sheet.locate(u"fio"_s, u"Сидоров С.С."_s));
    QCOMPARE(sheet.intValue(u"i_time"_s), 18); // 6 journal hours without a shift row count too
    // 100.00 from the journal plus 12 × 120 from the night records.
    QCOMPARE(sheet.decimal(u"f_price"_s).toString(2), u"1540.00"_s);
    m_window->finish();
}

void PieceworkTest::totals_data()
{
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QStringList>("expected"); // price8, price7, price, all_price
    // price is the journal (five April rows of 100.00), price7 the household sheet (1650 + 1444 +
    // 1440), price8 the average sheet (Petrov's 1650), and all_price their sum, 6684.00.
    QTest::newRow("both parts") << QString()
                                << QStringList{u"1650.00"_s, u"4534.00"_s, u"500.00"_s, u"6684.00"_s};
    QTest::newRow("no household records")
        << u"accounts_dep.fatigue"_s << QStringList{QString(), QString(), u"500.00"_s, u"500.00"_s};
    QTest::newRow("no journal") << u"accounts_dep.smena"_s
                                << QStringList{u"1650.00"_s, u"4534.00"_s, QString(), u"6184.00"_s};
}

void PieceworkTest::totals()
{
    QFETCH(QString, remove);
    QFETCH(QStringList, expected);
    // Deletes the whole table, both months; init refills it before the next test.
    if (!remove.isEmpty())
        m_db.exec(u"delete from "_s + remove);
    // Rows without earnings are left out of the totals.
    m_db.addHousehold(m_orlov, 7777, 0, m_groupA, aprilDay(20), 0, u"500"_s);
    m_window->prepare(PieceworkMode::Piecework, april);
    QCOMPARE((QStringList{label(u"price8"_s), label(u"price7"_s), label(u"price"_s), label(u"all_price"_s)}),
             expected);
    // A month change reloads them.
    m_window->findChild<QComboBox *>(u"ComboBox1"_s)->setCurrentIndex(1);
    // In the month chosen here there are no earnings: the total shows 0.00 while the journal part
    // stays empty.
    QCOMPARE(label(u"all_price"_s), u"0.00"_s);
    QCOMPARE(label(u"price"_s), QString());
    m_window->finish();
}

void PieceworkTest::modeColumnsAndClosing_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("nightShown");
    QTest::addColumn<bool>("rateShown");
    QTest::newRow("9") << 9 << u"Табель сделка (27)"_s << false << true;
    QTest::newRow("17") << 17 << u"Общий табель (27)"_s << false << false;
    QTest::newRow("14") << 14 << u"Табель хоз. работы (27)"_s << true << true;
    QTest::newRow("15") << 15 << u"Табель ср. сдельная (27)"_s << true << true;
}

void PieceworkTest::modeColumnsAndClosing()
{
    QFETCH(int, mode);
    QFETCH(QString, caption);
    QFETCH(bool, nightShown);
    QFETCH(bool, rateShown);
    QVERIFY(m_window->store().rebuild(MonthPeriod::of(3, 2025)).isPassed());
    m_window->prepare(PieceworkMode(mode), april);
    DataGrid *grid = m_window->grid();
    QCOMPARE(m_window->windowTitle(), caption);
    QCOMPARE(grid->objectName(), u"DBGrid"_s);
    // Grid column 1 holds the night flag and column 35 the hourly rate.
    QCOMPARE(grid->isColumnHidden(1), !nightShown);
    QCOMPARE(grid->isColumnHidden(35), !rateShown);
    QCOMPARE(grid->model()->headerData(33, Qt::Horizontal).toString(), u"Итого (р.)"_s);
    QCOMPARE(grid->model()->headerData(34, Qt::Horizontal).toString(), u"Итого (ч.)"_s);
    // Day d sits in grid column d + 1, so column 32 is day 31, which April does not have.
    QVERIFY(grid->isColumnHidden(32));  // day 31 of April
    QVERIFY(!grid->isColumnHidden(31)); // day 30
    // Column 6 is day 5; 5 April 2025 is a Saturday, and its cells are drawn in red.
    QCOMPARE(grid->model()->index(0, 6).data(Qt::ForegroundRole).value<QColor>(),
             QColor(Qt::red)); // Saturday the 5th
    QCOMPARE(m_window->findChild<YearLookup *>(u"cb_year"_s)->currentText(), u"2025"_s);
    QCOMPARE(m_window->findChild<QComboBox *>(u"ComboBox1"_s)->currentText(), u"Апрель"_s);

    // Every column reads without scrolling sideways, in whichever mode the
    // window was opened before.  Escape closes the window; the grid is put
    // back for the next command.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(!grid->horizontalScrollBar()->isVisible());
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!m_window->isVisible());
    m_window->finish();
    // finish() shows the night and rate columns again and closes the sheet, whatever mode was
    // open.
    QVERIFY(!grid->isColumnHidden(1));
    QVERIFY(!grid->isColumnHidden(35));
    QVERIFY(!m_window->currentSheet().isOpen());
}

void PieceworkTest::workbookPerMode_data()
{
    modeColumnsAndClosing_data();
}

void PieceworkTest::workbookPerMode()
{
    QFETCH(int, mode);
    QFETCH(bool, nightShown);
    QFETCH(bool, rateShown);
    QVERIFY(m_window->store().rebuild(MonthPeriod::of(3, 2025)).isPassed());
    m_window->prepare(PieceworkMode(mode), april);
    const Dataset &sheet = m_window->currentSheet();
    const int rows = sheet.recordCount();
    // The folder is emptied so that latestWorkbook can only find this export.
    QDir(m_folder.path()).removeRecursively();
    QDir().mkpath(m_folder.path());
    m_window->exportToExcel();
    // Both counts in the caption equal the sheet's row count once the export has finished.
    QCOMPARE(m_window->findChild<QPushButton *>(u"Button2"_s)->text(), u"Excel (%1 из %1)"_s.arg(rows));
    const auto book = test::XlsxBook::read(QStringLiteral(KORDEL_PYTHON), QStringLiteral(KORDEL_READXLSX),
                                           latestWorkbook());
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    auto value = [&](int row, int column) { return book.cell(row, column).value.toVariant(); };

    // Row 1 holds the bold month title, row 2 the headings, and data starts on row 3.
    QCOMPARE(value(1, 1).toString(), u"Апрель 2025"_s);
    QVERIFY(book.cell(1, 1).bold);
    QCOMPARE(value(2, 1).toString(), u"Фамилия И.О."_s);
    // Day d is workbook column d + 2, from day 1 in column 3 to day 31 in column 33, even in a
    // 30-day month.
    QCOMPARE(value(2, 3).toInt(), 1);
    QCOMPARE(value(2, 33).toInt(), 31);
    // The workbook puts hours before money, the reverse of the grid's total columns.
    QCOMPARE(value(2, 34).toString(), u"Итого (ч.)"_s);
    QCOMPARE(value(2, 35).toString(), u"Итого (р.)"_s);
    // Without a rate the heading cell stays empty.
    QCOMPARE(value(2, 36).toString(), rateShown ? u"Час (р.)"_s : QString());
    for (int row = 0; row < rows; ++row) {
        const int line = 3 + row;
        QCOMPARE(value(line, 1).toString(), sheet.valueAt(row, u"fio"_s).toString());
        QCOMPARE(value(line, 2).toString(),
                 nightShown ? sheet.valueAt(row, u"s_night"_s).toString() : QString());
        const QVariant earnings = sheet.valueAt(row, u"f_price"_s);
        if (earnings.isNull()) {
            QVERIFY(book.cell(line, 35).type.isEmpty()); // an empty value writes nothing
        } else {
            QCOMPARE(book.cell(line, 35).type, u"number"_s);
            QCOMPARE(Decimal::fromVariant(value(line, 35)).toString(2),
                     Decimal::fromVariant(earnings).toString(2));
        }
        const QVariant day3 = sheet.valueAt(row, u"d3"_s);
        QCOMPARE(value(line, 2 + 3).toString(), day3.isNull() ? QString() : day3.toString());
        QVERIFY(!book.cell(line, 1).bold);
    }
    // The row after the last worker must hold nothing.
    QVERIFY(book.cell(3 + rows, 1).type.isEmpty());
    m_window->finish();
}

QTEST_MAIN(PieceworkTest)
#include "tst_piecework.moc"
