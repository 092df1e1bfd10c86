// The pay statements where the users open them: "Расчётные листки" of the
// reports window for its period, and "Расчётный листок" of the piecework
// timesheet's grid for the selected worker and the window's month, both
// built as the client builds them, through the modules.

#include "core/datamodule.h"
#include "fixture.h"
#include "guitest.h"
#include "modulehost.h"
#include "pdftext.h"
#include "reports/reportsmodule.h"
#include "reports/reportswindow.h"
#include "reports/statementstore.h"
#include "scriptedmessages.h"
#include "testdatabase.h"
#include "timesheets/pieceworkwindow.h"
#include "timesheets/timesheetsmodule.h"
#include "widgets/datagrid.h"
#include "widgets/report.h"

#include <QAction>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;
using namespace kordel::reports;

namespace {

const Period december{QDate(2024, 12, 1), QDate(2025, 1, 1)};
const QString decemberTitle = u"Расчётный листок за период с 01.12.2024 по 01.01.2025"_s;

// The client's modules over a test database: the reports before the
// timesheets, as the client creates them.
struct Modules
{
    explicit Modules(DataModule &data, const QString &roleCode, bool withReports = true) : host(data)
    {
        host.session().setRoleText(roleCode);
        if (withReports)
            reports.initialize(host.context());
        timesheets.initialize(host.context());
    }
    test::TestHost host;
    ReportsModule reports;
    TimesheetsModule timesheets;
};

// The names that begin a statement, page by page.
QStringList statementStarts(const QStringList &pages, const QString &title)
{
    QStringList starts;
    for (const QString &page : pages) {
        const QStringList lines = test::squeezedLines(page);
        if (lines.value(0) == title)
            starts << lines.value(1);
    }
    return starts;
}

QString totalLine(const QStringList &pages)
{
    for (const QString &page : pages) {
        for (const QString &line : test::squeezedLines(page)) {
            if (line.startsWith(u"Итого за период:"_s))
                return line;
        }
    }
    return {};
}

} // namespace

class TestStatementWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void reportsWindowPreviewsThePeriod();
    void pieceworkSheetShowsTheSelectedWorker_data();
    void pieceworkSheetShowsTheSelectedWorker();
    void pieceworkItemFollowsTheRole_data();
    void pieceworkItemFollowsTheRole();
    void noItemWithoutTheReports();
    void databaseErrorLeavesTheSheetUsable();
    void demoMonthFromBothPlaces();

private:
    // Runs `action`, which opens a preview, saves the preview as a PDF from
    // its own tool bar and returns the pages' text; empty when no preview
    // opened.
    QStringList previewedPages(const std::function<void()> &action);

    test::TestDatabase m_db;
    test::ReportFixture m_fixture;
    test::ScriptedMessages m_messages;
    QTemporaryDir m_dir;
    int m_saved = 0;
};

void TestStatementWindows::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(m_db.create(), qPrintable(m_db.error()));
    QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
    m_fixture.build(m_db);
    // December's timesheet lists the workers: shift rows for the journal's
    // workers, a household row for Сидоров, who has household work only.
    for (int worker : {m_fixture.ivanov, m_fixture.namesake, m_fixture.petrov})
        m_db.addHoursRow({worker, 12, 2024, 1, 0, 0, 0, {{3, 8}}});
    m_db.addHoursRow({m_fixture.sidorov, 12, 2024, 0, 7782, 0, 0, {{11, 5}}});
}

void TestStatementWindows::cleanupTestCase()
{
    report::setPdfPathChooser({});
}

void TestStatementWindows::init()
{
    m_messages.clear();
}

QStringList TestStatementWindows::previewedPages(const std::function<void()> &action)
{
    const QString path = m_dir.filePath(u"statement-%1.pdf"_s.arg(++m_saved));
    report::setPdfPathChooser([path](QWidget *, const QString &) { return path; });
    bool previewed = false;
    test::onModal(u"reportPreview"_s, [&](QDialog *dialog) {
        auto *save = dialog->findChild<QAction *>(u"savePdf"_s);
        QVERIFY(save);
        save->trigger();
        previewed = true;
    });
    action();
    report::setPdfPathChooser({});
    if (!previewed)
        return {};
    return test::pdfPages(path);
}

// "Расчётные листки": every worker of the period on pages of his own, in
// name order with the namesakes apart, each with his period's total.
void TestStatementWindows::reportsWindowPreviewsThePeriod()
{
    Modules modules(m_db.data(), u"plutar"_s);
    ReportsWindow &window = modules.reports.window();
    window.setClock([] { return QDate(2025, 1, 15); });
    window.prepare();
    QCOMPARE(window.period().from, december.from);
    QVERIFY(test::button(&window, u"Button7"_s)->isEnabled());

    const QStringList pages = previewedPages([&] { test::button(&window, u"Button7"_s)->click(); });
    QVERIFY2(!pages.isEmpty(), "no preview");
    QVERIFY(m_messages.shown.isEmpty());
    const QStringList expected{u"Иванов И.И. (№ %1)"_s.arg(m_fixture.ivanov),
                               u"Иванов И.И. (№ %1)"_s.arg(m_fixture.namesake), u"Петров П.П."_s,
                               u"Сидоров С.С."_s};
    QCOMPARE(statementStarts(pages, decemberTitle), expected);
    // Петров's pages hold his journal rows of the period and nothing of the
    // rows on either side of it.
    const StatementStore store(m_db.data().connectionName());
    const Statement petrov = store.statement(december, m_fixture.petrov);
    QString petrovText;
    for (const QString &page : pages) {
        if (test::squeezedLines(page).value(1) == u"Петров П.П."_s || !petrovText.isEmpty()) {
            if (!petrovText.isEmpty() && test::squeezedLines(page).value(0) == decemberTitle)
                break;
            petrovText += page;
        }
    }
    QVERIFY(petrovText.contains(u"Сдельная работа"_s));
    QVERIFY(petrovText.contains(u"05.12.2024"_s));
    QVERIFY(petrovText.contains(u"31.12.2024"_s));
    QVERIFY(!petrovText.contains(u"30.11.2024"_s));
    QVERIFY(!petrovText.contains(QRegularExpression(u"\\b999\\b"_s)));
    QVERIFY2(totalLine({petrovText}).contains(petrov.total.money.toString(2)),
             qPrintable(totalLine({petrovText})));
}

void TestStatementWindows::pieceworkSheetShowsTheSelectedWorker_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("worker");
    QTest::newRow("piecework, Петров") << int(PieceworkMode::Piecework) << u"petrov"_s;
    QTest::newRow("piecework, Иванов's namesake") << int(PieceworkMode::Piecework) << u"namesake"_s;
    QTest::newRow("general, Сидоров") << int(PieceworkMode::General) << u"sidorov"_s;
    QTest::newRow("household, Сидоров") << int(PieceworkMode::Household) << u"sidorov"_s;
}

// "Расчётный листок" of the grid: the statement of the worker whose row is
// selected, for the month the window shows, whatever the mode.
void TestStatementWindows::pieceworkSheetShowsTheSelectedWorker()
{
    QFETCH(int, mode);
    QFETCH(QString, worker);
    const QHash<QString, int> ids{{u"petrov"_s, m_fixture.petrov},
                                  {u"namesake"_s, m_fixture.namesake},
                                  {u"sidorov"_s, m_fixture.sidorov}};
    const int id = ids.value(worker);
    Modules modules(m_db.data(), u"4927"_s);
    PieceworkWindow &sheet = modules.timesheets.piecework();
    sheet.prepare(PieceworkMode(mode), QDate(2024, 12, 20));
    QAction *item = sheet.statementAction();
    QVERIFY(item);
    QCOMPARE(item->objectName(), u"NStatement"_s);
    QCOMPARE(item->text(), u"Расчётный листок"_s);
    QVERIFY(item->isEnabled());
    QVERIFY(sheet.grid()->actions().contains(item));
    QVERIFY(sheet.currentSheet().locate(u"id"_s, id));

    const QStringList pages = previewedPages([&] { item->trigger(); });
    sheet.finish();
    QVERIFY2(!pages.isEmpty(), "no preview");
    QVERIFY(m_messages.shown.isEmpty());
    const Statement expected = StatementStore(m_db.data().connectionName()).statement(december, id);
    QCOMPARE(statementStarts(pages, decemberTitle), QStringList{statementName(expected)});
    QVERIFY2(totalLine(pages).contains(expected.total.money.toString(2)), qPrintable(totalLine(pages)));
    QVERIFY(expected.total.rows > 0);
}

void TestStatementWindows::pieceworkItemFollowsTheRole_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("administrator") << u"4927"_s << true;
    QTest::newRow("payroll office") << u"plutar"_s << true;
    QTest::newRow("foremen") << u"wendrix"_s << false;
    QTest::newRow("warehouse") << u"torvu"_s << false;
}

// The roles the reports window lets use "Расчётные листки" and no others,
// the role of the login asked on every opening of the sheet.
void TestStatementWindows::pieceworkItemFollowsTheRole()
{
    QFETCH(QString, code);
    QFETCH(bool, allowed);
    Modules modules(m_db.data(), u"4927"_s);
    PieceworkWindow &sheet = modules.timesheets.piecework();
    modules.host.session().setRoleText(code);
    sheet.prepare(PieceworkMode::Piecework, QDate(2024, 12, 20));
    QVERIFY(sheet.currentSheet().locate(u"id"_s, m_fixture.petrov));
    QCOMPARE(sheet.statementAction()->isEnabled(), allowed);
    if (!allowed) {
        // Even asked directly, nothing opens.
        QCOMPARE(test::modalAfter([&] { QVERIFY(!sheet.showStatement()); }), u"none"_s);
    }
    sheet.finish();
}

// The timesheets on their own (no module offers statements): no item.
void TestStatementWindows::noItemWithoutTheReports()
{
    Modules modules(m_db.data(), u"4927"_s, false);
    PieceworkWindow &sheet = modules.timesheets.piecework();
    sheet.prepare(PieceworkMode::Piecework, QDate(2024, 12, 20));
    QVERIFY(!sheet.statementAction());
    QVERIFY(!sheet.showStatement());
    sheet.finish();
}

// A database error while the statement is computed is told over the sheet,
// which stays usable.
void TestStatementWindows::databaseErrorLeavesTheSheetUsable()
{
    Modules modules(m_db.data(), u"4927"_s);
    PieceworkWindow &sheet = modules.timesheets.piecework();
    sheet.prepare(PieceworkMode::Piecework, QDate(2024, 12, 20));
    QVERIFY(sheet.currentSheet().locate(u"id"_s, m_fixture.petrov));
    m_db.exec(u"alter table accounts_dep.vid_oper rename to vid_oper_away"_s);
    const QString seen = test::modalAfter([&] { sheet.statementAction()->trigger(); });
    m_db.exec(u"alter table accounts_dep.vid_oper_away rename to vid_oper"_s);
    QCOMPARE(seen, u"none"_s);
    QCOMPARE(m_messages.shown.size(), 1);
    QVERIFY(m_messages.shown.first().text.contains(u"vid_oper"_s));
    const QStringList pages = previewedPages([&] { sheet.statementAction()->trigger(); });
    QCOMPARE(statementStarts(pages, decemberTitle), QStringList{u"Петров П.П."_s});
    sheet.finish();
}

// The demo database, its current month: "Расчётные листки" shows every
// worker with rows in the month, and the piecework timesheet shows each
// worker it lists his own.
void TestStatementWindows::demoMonthFromBothPlaces()
{
    test::TestDatabase demo(m_db.name() + u"_demo"_s);
    const QDate today(2025, 3, 20);
    QVERIFY2(demo.create(true, today), qPrintable(demo.error()));
    QVERIFY2(demo.connect(), qPrintable(demo.error()));
    const Period month{QDate(2025, 3, 1), QDate(2025, 4, 1)};
    const QString title = u"Расчётный листок за период с 01.03.2025 по 01.04.2025"_s;
    const StatementStore store(demo.data().connectionName());
    QStringList expected;
    for (const Statement &s : store.statements(month, ProductKind::All))
        expected << statementName(s);
    const int workers = test::workersOfPeriod(demo, month.from, month.to);
    QVERIFY(workers > 20);
    QCOMPARE(int(expected.size()), workers);

    Modules modules(demo.data(), u"plutar"_s);
    ReportsWindow &window = modules.reports.window();
    window.setClock([today] { return today; });
    window.prepare();
    window.setPeriod(month);
    const QStringList pages = previewedPages([&] { test::button(&window, u"Button7"_s)->click(); });
    QCOMPARE(statementStarts(pages, title), expected);

    // Every worker the general timesheet lists (every worker of the month's
    // timesheet), one after the other.
    PieceworkWindow &sheet = modules.timesheets.piecework();
    sheet.prepare(PieceworkMode::General, today);
    Dataset &rows = sheet.currentSheet();
    QVERIFY(rows.recordCount() >= workers);
    for (int row = 1; row <= rows.recordCount(); ++row) {
        rows.setRecNo(row);
        const int id = rows.value(u"id"_s).toInt();
        const QStringList one = previewedPages([&] { sheet.statementAction()->trigger(); });
        const Statement s = store.statement(month, id);
        QCOMPARE(statementStarts(one, title), QStringList{statementName(s)});
        QVERIFY2(totalLine(one).contains(s.total.money.toString(2)), qPrintable(totalLine(one)));
    }
    sheet.finish();
    QVERIFY(m_messages.shown.isEmpty());
}

QTEST_MAIN(TestStatementWindows)
#include "tst_statementwindows.moc"
