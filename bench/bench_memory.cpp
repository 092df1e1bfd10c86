// Peak resident memory of the client with one window or one report's
// preview open on the measured month, a process each:
//
//   bench_memory journal|form19|form27-9|form27-17|form27-14|form27-15|
//                form31-7777|form31-7778|form30|form15|report-worker-detail|
//                report-product-detail|report-worker-summary|report-product-summary
//
// The window is opened as its menu command opens it, shown and painted; a
// report is previewed as its button does (the worker reports read batch by
// batch, to their end), and the preview scrolled to its last page, which
// must be reachable.

#include "app/mainwindow.h"
#include "bench/benchsupport.h"
#include "core/datamodule.h"
#include "db/dberror.h"
#include "reports/layouts.h"
#include "reports/reportstore.h"
#include "timesheets/groupsheetwindow.h"
#include "timesheets/hourssheetreport.h"
#include "timesheets/pieceworkwindow.h"
#include "timesheets/shiftsheetstore.h"
#include "timesheets/shiftsheetwindow.h"
#include "widgets/report.h"
#include "widgets/reportpreview.h"

#include <QApplication>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {

// The preview of a report, shown, then at its last page.
void preview(const QString &name, report::PreviewDialog &dialog)
{
    dialog.resize(1000, 800);
    bench::showPainted(dialog);
    // A report read batch by batch is read to its end, as the user's
    // preview does while it is open.
    while (dialog.isReading())
        QApplication::processEvents();
    const int pages = dialog.pageCount();
    dialog.showPage(pages);
    bench::showPainted(dialog);
    bench::targetMet(u"memory."_s + name + u".last_page"_s,
                     u"the preview of %1 reaches its last page"_s.arg(name), dialog.currentPage() == pages,
                     u"page %1 of %2 in view"_s.arg(dialog.currentPage()).arg(pages));
    bench::memoryFigure(u"memory."_s + name,
                        u"peak memory with the preview of %1 open (%2 pages)"_s.arg(name).arg(pages),
                        bench::peakResidentMb(), bench::Target::underMb(200));
}

void preview(const QString &name, const report::Report &computed)
{
    report::PreviewDialog dialog(computed);
    preview(name, dialog);
}

// A report as its button previews it: read batch by batch.
void preview(const QString &name, std::unique_ptr<report::Feed> feed)
{
    report::PreviewDialog dialog(std::move(feed));
    preview(name, dialog);
}

void window(const QString &name, QWidget &shown)
{
    shown.resize(1280, 800);
    bench::showPainted(shown);
    bench::memoryFigure(u"memory."_s + name, u"peak memory with "_s + name + u" open"_s,
                        bench::peakResidentMb(), bench::Target::underMb(200));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::installPrintedMessages();
    const QString what = app.arguments().value(1);
    DataModule data;
    bench::connect(data);
    const QDate first = bench::benchMonth();
    const MonthPeriod month = MonthPeriod::containing(first);
    const reports::Period period{first, first.addMonths(1)};
    const reports::ReportStore store(data.connectionName());
    const reports::ProductKind all = reports::ProductKind::All;

    try {
        if (what == u"journal"_s) {
            MainWindow journal(data);
            journal.journals().setHiddenMark(u"x"_s);
            journal.setClock([first] { return first.addDays(11); });
            journal.activateJournal();
            window(u"Form1"_s, journal);
        } else if (what == u"form19"_s) {
            ShiftSheetWindow sheet(data);
            sheet.choose(month.month - 1, month.year);
            window(u"Form19"_s, sheet);
        } else if (what.startsWith(u"form27-"_s)) {
            PieceworkWindow piecework(data);
            piecework.prepare(PieceworkMode(what.mid(7).toInt()), first);
            window(u"Form27 mode "_s + what.mid(7), piecework);
        } else if (what.startsWith(u"form31-"_s)) {
            GroupSheetWindow groups(data);
            groups.prepare(GroupSheetKind(what.mid(7).toInt()), first);
            window(u"Form31 mode "_s + what.mid(7), groups);
        } else if (what == u"form30"_s) {
            PayrollWindow payroll(data);
            payroll.prepare(first);
            window(u"Form30"_s, payroll);
        } else if (what == u"form15"_s) {
            ShiftSheetStore hours(data);
            preview(u"Form15"_s, hoursSheetReport(month, hours.monthHours(month)));
        } else if (what == u"report-worker-detail"_s) {
            preview(u"worker_detail"_s, reports::workerDetailFeed(store, period, all));
        } else if (what == u"report-product-detail"_s) {
            preview(u"product_detail"_s,
                    reports::productDetailReport(store.productDetail(period, all), period));
        } else if (what == u"report-worker-summary"_s) {
            preview(u"worker_summary"_s, reports::workerSummaryFeed(store, period, all));
        } else if (what == u"report-product-summary"_s) {
            preview(u"product_summary"_s,
                    reports::productSummaryReport(store.productSummary(period, all), period));
        } else {
            std::fprintf(stderr, "bench_memory: unknown figure '%s'\n", qPrintable(what));
            return 2;
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "bench_memory: %s\n", qPrintable(e.message()));
        return 1;
    }
    bench::check(u"memory."_s + what + u".messages"_s, bench::messagesShown() == 0,
                 u"the window told the user nothing"_s);
    return bench::failedChecks() ? 1 : 0;
}
