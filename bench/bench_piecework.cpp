// The month timesheets on the benchmark's big month: the piecework rebuild
// against the day-by-day algorithm and against its statements through
// libpq; the piecework window (Form27) in each mode, the timesheets by
// nomenclature group (Form31) and the payroll (Form30) opened and painted,
// each read against the same statement through libpq; the workbooks against
// libxlsxwriter writing the same cells and widths.

#include "../tests/timesheets/stepwiserebuild.h"
#include "bench/benchpq.h"
#include "bench/benchsupport.h"
#include "bench/benchxlsx.h"
#include "core/datamodule.h"
#include "db/command.h"
#include "db/dberror.h"
#include "db/transaction.h"
#include "timesheets/groupsheetwindow.h"
#include "timesheets/monthworkbooks.h"
#include "timesheets/pieceworkwindow.h"
#include "widgets/excelwriter.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <tuple>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {

// Answers true for any path and does nothing else. It is installed as ExcelWriter's file opener
// for the run, so nothing a workbook export hands to the opener gets opened.
class NoOpener : public FileOpener
{
public:
    bool open(const QString &) override { return true; }
};

// The month's hours rows without their ids.
QString monthRowsSql(const MonthPeriod &month)
{
    // Month and year are spliced in as plain numbers. Leaving the ids out lets the digest of the
    // day-by-day rebuild's rows equal the digest of the store's rebuild when only the contents
    // match.
    return u"select smena, w_id, i_type, i_night, id_nom, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, "
           "d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31 "
           "from accounts_dep.h_tabel where month=%1 and year=%2"_s.arg(month.month)
               .arg(month.year);
}

// A number cell as the client's sheets show it: hours with the decimals
// their text has ("0", "0.5" as "0.0"), money with at least two.
void number(bench::DirectSheet &out, int column, int row, const QVariant &value, bool money)
{
    const QString text = monthCellText(value);
    const qsizetype point = text.indexOf(u'.');
    // Counts the digits after the point. "12.5" has its point at 2 of 4 characters, so 1 decimal
    // and format "0.0". "7" has no point, so 0 decimals and format "0". As money they become
    // "0.00" for both, because of the two-decimal floor below.
    qsizetype decimals = point < 0 ? 0 : text.size() - point - 1;
    if (money)
        decimals = std::max<qsizetype>(decimals, 2);
    // Builds "0." followed by one '0' for each decimal, or a bare "0" when there are no decimals.
    const QByteArray format = decimals > 0 ? "0." + QByteArray(decimals, '0') : QByteArray("0");
    out.number(column, row, text, false, format.constData());
}

// The piecework workbook written straight with libxlsxwriter: the cells
// and widths the window's export gives it.
void writeDirectly(const Dataset &sheet, const QString &title, const QString &path, bool withNight,
                   bool withRate)
{
    // The layout is: column 1 the name, 2 the night mark, 3 to 33 days 1 to 31 (day d in column
    // 2+d), 34 hours, 35 money, 36 the hourly rate. Row 1 is the title, row 2 the captions, and
    // the data starts in row 3.
    bench::DirectSheet out(path);
    // The month is text; the captions are plain bold cells, as the client's
    // report layer writes them.
    out.text(1, 1, title, true, true);
    out.text(1, 2, u"Фамилия И.О."_s, false, true);
    for (int day = 1; day <= 31; ++day)
        out.value(2 + day, 2, QString::number(day), true);
    out.text(34, 2, u"Итого (ч.)"_s, false, true);
    out.text(35, 2, u"Итого (р.)"_s, false, true);
    if (withRate)
        out.text(36, 2, u"Час (р.)"_s, false, true);
    // Slot 0 stays unused, so a day number indexes the array directly.
    int dayField[32] = {};
    // fieldIndex gives a negative index when the sheet has no dN field. The loop below then leaves
    // that day's cell empty instead of reading a missing column.
    for (int day = 1; day <= 31; ++day)
        dayField[day] = sheet.fieldIndex(u"d"_s + QString::number(day));
    const int fio = sheet.fieldIndex(u"fio"_s);
    const int night = sheet.fieldIndex(u"s_night"_s);
    const int hours = sheet.fieldIndex(u"i_time"_s);
    const int money = sheet.fieldIndex(u"f_price"_s);
    const int rate = sheet.fieldIndex(u"average_price"_s);
    for (int row = 0; row < sheet.recordCount(); ++row) {
        // Data rows begin under the title and caption rows, so record 0 goes on sheet row 3.
        const int line = 3 + row;
        out.text(1, line, sheet.valueAt(row, fio).toString(), true, false);
        if (withNight)
            out.text(2, line, sheet.valueAt(row, night).toString(), true, false);
        for (int day = 1; day <= 31; ++day) {
            if (dayField[day] >= 0)
                number(out, 2 + day, line, sheet.valueAt(row, dayField[day]), false);
        }
        number(out, 34, line, sheet.valueAt(row, hours), false);
        number(out, 35, line, sheet.valueAt(row, money), true);
        if (withRate)
            number(out, 36, line, sheet.valueAt(row, rate), true);
    }
    // The workbook must be finished here before compareWorkbooks reads it against the client's
    // export.
    out.close();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Pairs with messagesShown at the end. The piecework.messages check fails if any window showed
    // the user a message during the run.
    bench::installPrintedMessages();
    DataModule data;
    bench::connect(data);
    bench::Pq pq;
    const QString connection = data.connectionName();
    const QDate first = bench::benchMonth();
    // Unlike the month-close bench, which measures the month before, this takes the month that
    // contains the bench date.
    const MonthPeriod month = MonthPeriod::containing(first);
    NoOpener opener;
    // Reset to nullptr after the try block, before the local NoOpener goes out of scope.
    ExcelWriter::setFileOpener(&opener);
    // The temporary folder holds both the client's exports and the direct workbook, and it is
    // removed when main returns.
    QTemporaryDir folder;
    const QString exports = folder.filePath(u"client"_s);
    // The client's exports get their own subfolder. That way newestWorkbook only ever picks a
    // client export and never direct.xlsx, which sits in the folder root.
    QDir().mkpath(exports);

    try {
        PieceworkWindow piecework(data);
        piecework.resize(1280, 800);
        piecework.setExportFolder(exports);

        // The rebuild first: it also makes the month's household rows the
        // other figures read.  Against the day-by-day algorithm at the first
        // scale only, where it takes seconds.
        std::optional<double> stepwiseMs;
        // At the first scale only, because the day-by-day algorithm takes seconds there and longer
        // at larger scales.
        if (bench::scale() == 1) {
            stepwiseMs = bench::elapsedMs([&] {
                // Committed, so the day-by-day rows stay in the database for the digest taken
                // right after.
                Transaction transaction(connection);
                stepwise::rebuildMonth(connection, month.month, month.year);
                transaction.commit();
            });
            // The digest of the day-by-day result is taken before the store's rebuild replaces the
            // rows. The rebuild then has to reproduce them exactly.
            const QString stepwiseRows = bench::digest(connection, monthRowsSql(month));
            piecework.store().rebuild(month);
            bench::check(u"rebuild.piecework.stepwise"_s,
                         bench::digest(connection, monthRowsSql(month)) == stepwiseRows,
                         u"the rebuild leaves the rows of the day-by-day algorithm"_s);
        }
        // This also leaves the month's household rows in place, which the window, workbook and
        // payroll figures below read.
        bench::compareWrite(pq, connection,
                            {u"rebuild.piecework"_s,
                             u"Form27 piecework rebuild vs its statements through libpq"_s,
                             [&] { piecework.store().rebuild(month); }, monthRowsSql(month),
                             bench::Target::underMs(1000), 5});
        // Reported as one untimed-against-target run, next to the store's rebuild figure.
        if (stepwiseMs)
            bench::figure(u"rebuild.piecework.stepwise"_s, u"Form27 day-by-day rebuild (1 run)"_s,
                          *stepwiseMs);

        // Each mode comes with the number that names its figures, such as window.form27.9 for
        // piecework.
        for (const auto &[mode, name] :
             {std::pair{PieceworkMode::Piecework, u"9"_s}, std::pair{PieceworkMode::General, u"17"_s},
              std::pair{PieceworkMode::Household, u"14"_s}, std::pair{PieceworkMode::Average, u"15"_s}}) {
            // Each timed run first hides and finishes the window, so every sample starts from a
            // closed window rather than one already showing the mode.
            const double open = bench::medianMs(5, [&] {
                piecework.hide();
                piecework.finish();
                piecework.prepare(mode, first);
                bench::showPainted(piecework);
            });
            bench::figure(u"window.form27."_s + name,
                          u"Form27 mode %1 open with totals and first screen (%2 rows)"_s.arg(name).arg(
                              piecework.currentSheet().recordCount()),
                          open, bench::Target::underMs(1000));
            // The window is closed again so the read comparison opens the store's sheet on its
            // own, without the window holding it.
            piecework.hide();
            piecework.finish();
            // A reference to the dataset that openSheet fills. rowsOf reads it after each open
            // made by compareRead.
            Dataset &sheet = piecework.store().sheet(mode);
            // mode is captured through an init-capture, so the lambda holds a copy of the loop's
            // binding.
            bench::compareRead(pq, connection,
                               {u"read.form27."_s + name, u"Form27 mode %1 read vs libpq"_s.arg(name),
                                [&, mode = mode] { piecework.store().openSheet(mode, month); },
                                [&] { return bench::rowsOf(sheet); }, false,
                                bench::Target::ratioAtMost(1.5)});
            // Closed after the comparison so the next mode starts with this sheet shut.
            sheet.close();
        }

        // Piecework adds the hourly rate column. Household adds both the night mark and the rate,
        // matching what each export writes.
        for (const auto &[mode, withNight, withRate] : {std::tuple{PieceworkMode::Piecework, false, true},
                                                        std::tuple{PieceworkMode::Household, true, true}}) {
            // Plain copies of the bindings, for the reference lambda below to capture.
            const bool night = withNight, rate = withRate;
            piecework.prepare(mode, first);
            const QString direct = folder.filePath(u"direct.xlsx"_s);
            const QString title = monthNames().at(month.month - 1) + u' ' + QString::number(month.year);
            // Three alternating rounds of the client's export and the direct libxlsxwriter write
            // of the same shown sheet. The times are compared without a target.
            const auto [client, reference] = bench::alternate(
                3, [&] { piecework.exportToExcel(); },
                [&] { writeDirectly(piecework.currentSheet(), title, direct, night, rate); });
            // The figure id uses the mode's numeric value, not the form number used for the window
            // figures.
            const QString id = u"workbook.form27.%1"_s.arg(int(mode));
            // Any difference in cells or widths between the newest client export and the direct
            // file fails the check, with the difference as its message.
            const QString difference = bench::compareWorkbooks(bench::newestWorkbook(exports), direct);
            bench::check(id, difference.isEmpty(), difference);
            bench::figure(id, u"Form27 mode %1 workbook vs libxlsxwriter"_s.arg(int(mode)), client, {},
                          reference);
            piecework.finish();
        }

        GroupSheetWindow groups(data);
        groups.resize(1280, 800);
        groups.setExportFolder(exports);
        // The Form31 loop follows the same hide, finish, prepare, paint pattern as Form27, in two
        // kinds.
        for (const GroupSheetKind kind : {GroupSheetKind::Household, GroupSheetKind::Average}) {
            const double open = bench::medianMs(5, [&] {
                groups.hide();
                groups.finish();
                groups.prepare(kind, first);
                bench::showPainted(groups);
            });
            bench::figure(u"window.form31.%1"_s.arg(int(kind)),
                          u"Form31 mode %1 open with first screen (%2 rows)"_s.arg(int(kind)).arg(
                              groups.currentSheet().recordCount()),
                          open, bench::Target::underMs(1000));
            groups.hide();
            // The export is timed three times with the window hidden, and no target is set.
            bench::figure(u"workbook.form31.%1"_s.arg(int(kind)), u"Form31 mode %1 workbook"_s.arg(int(kind)),
                          bench::medianMs(3, [&] { groups.exportToExcel(); }));
            groups.finish();
        }
        // A separate store, so the Form31 and Form30 reads are measured without any window.
        GroupSheetStore groupStore(data);
        for (const GroupSheetKind kind : {GroupSheetKind::Household, GroupSheetKind::Average}) {
            bench::compareRead(pq, connection,
                               {u"read.form31.%1"_s.arg(int(kind)),
                                u"Form31 mode %1 read vs libpq"_s.arg(int(kind)),
                                [&, kind] { groupStore.openSheet(kind, month); },
                                [&, kind] { return bench::rowsOf(groupStore.sheet(kind)); }, false,
                                bench::Target::ratioAtMost(1.5)});
        }

        PayrollWindow payroll(data);
        payroll.resize(1280, 800);
        payroll.setExportFolder(exports);
        // The payroll window is timed like the others: closed, prepared for the bench month, and
        // shown painted, five times.
        const double payrollOpen = bench::medianMs(5, [&] {
            payroll.hide();
            payroll.finish();
            payroll.prepare(first);
            bench::showPainted(payroll);
        });
        bench::figure(
            u"window.form30"_s,
            u"Form30 payroll open with first screen (%1 rows)"_s.arg(payroll.payroll().recordCount()),
            payrollOpen, bench::Target::underMs(1000));
        payroll.hide();
        bench::figure(u"workbook.form30"_s, u"Form30 payroll workbook"_s,
                      bench::medianMs(3, [&] { payroll.exportToExcel(); }));
        payroll.finish();
        // The payroll is read through the group store's openPayroll, not through the window just
        // measured.
        bench::compareRead(
            pq, connection,
            {u"read.form30"_s, u"Form30 payroll read vs libpq"_s, [&] { groupStore.openPayroll(month); },
             [&] { return bench::rowsOf(groupStore.payroll()); }, false, bench::Target::ratioAtMost(1.5)});
    } catch (const DbError &error) {
        std::fprintf(stderr, "bench_piecework: %s\n", qPrintable(error.message()));
        return 1;
    }
    // Removed before the NoOpener on the stack is destroyed.
    ExcelWriter::setFileOpener(nullptr);
    bench::check(u"piecework.messages"_s, bench::messagesShown() == 0,
                 u"the windows told the user nothing"_s);
    // Nonzero when any check above failed, including the messages check.
    return bench::failedChecks() ? 1 : 0;
}
