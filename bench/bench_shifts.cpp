// The timesheet by shifts on the big month: the rebuild against the
// day-by-day recomputation and against its own statements through libpq;
// Form19 opened and painted, and its read against libpq; the printed hours
// timesheet's first preview page and whole PDF; the workbook against
// libxlsxwriter writing the same cells and widths.

#include "../tests/timesheets/stepwiserebuild.h"
#include "bench/benchpq.h"
#include "bench/benchsupport.h"
#include "bench/benchxlsx.h"
#include "core/datamodule.h"
#include "db/command.h"
#include "db/dataset.h"
#include "db/dberror.h"
#include "timesheets/hourssheetreport.h"
#include "timesheets/shiftsheetstore.h"
#include "timesheets/shiftsheetwindow.h"
#include "widgets/excelwriter.h"
#include "widgets/report.h"
#include "widgets/reportpreview.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {

// The month's shift rows without their ids.
QString monthRowsSql(const MonthPeriod &p)
{
    return u"select smena, w_id, month, year, i_type, i_night, id_nom, d1, d2, d3, d4, d5, d6, d7, d8, d9, "
           "d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, "
           "d29, d30, d31 from accounts_dep.h_tabel where smena > 0 and month=%1 and year=%2"_s.arg(p.month)
               .arg(p.year);
}

// The printed hours timesheet written straight with libxlsxwriter: the
// cells and widths writeHoursSheet gives it.
void writeDirectly(const QString &file, const MonthPeriod &p, const QList<MonthHoursLine> &lines)
{
    bench::DirectSheet sheet(file);
    sheet.text(1, 1, monthNames().at(p.month - 1) + u' ' + QString::number(p.year), true, true);
    sheet.text(1, 2, u"Фамилия И.О."_s, false, true);
    for (int day = 1; day <= 31; ++day)
        sheet.number(day + 1, 2, QString::number(day), true);
    sheet.text(33, 2, u"Итого"_s, false, true);
    int row = 3;
    for (const MonthHoursLine &line : lines) {
        sheet.text(1, row, line.fio, true, false);
        for (int day = 0; day < 31; ++day) {
            if (line.days[std::size_t(day)])
                sheet.number(day + 2, row, QString::number(*line.days[std::size_t(day)]), false, "0");
        }
        sheet.number(33, row, QString::number(line.total()), false, "0");
        ++row;
    }
    sheet.close();
}

class NoOpener : public FileOpener
{
public:
    bool open(const QString &) override { return true; }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    bench::installPrintedMessages();
    DataModule data;
    bench::connect(data);
    bench::Pq pq;
    const QString connection = data.connectionName();
    const MonthPeriod p = MonthPeriod::containing(bench::benchMonth());
    ShiftSheetStore store(data);

    try {
        // The rebuild against the rows the day-by-day recomputation leaves,
        // at the first scale only: it takes half a minute there.
        std::optional<double> stepwiseMs;
        if (bench::scale() == 1) {
            stepwiseMs = bench::elapsedMs([&] { stepwise::rebuildShiftMonth(connection, p); });
            const QString stepwiseRows = bench::digest(connection, monthRowsSql(p));
            store.rebuild(p);
            bench::check(u"rebuild.shift.stepwise"_s,
                         bench::digest(connection, monthRowsSql(p)) == stepwiseRows,
                         u"the rebuild leaves the rows of the day-by-day recomputation"_s);
        }
        bench::compareWrite(pq, connection,
                            {u"rebuild.shift"_s, u"Form19 shift rebuild vs its statements through libpq"_s,
                             [&] { store.rebuild(p); }, monthRowsSql(p), bench::Target::underMs(1000), 5});
        if (stepwiseMs)
            bench::figure(u"rebuild.shift.stepwise"_s, u"Form19 day-by-day recomputation (1 run)"_s,
                          *stepwiseMs);

        // Form19 opened on the month and its first screen drawn.
        ShiftSheetWindow window(data);
        window.resize(1280, 800);
        const double openMs = bench::medianMs(5, [&] {
            window.hide();
            window.store().closeSheets();
            window.choose(p.month - 1, p.year);
            bench::showPainted(window);
        });
        bench::figure(u"window.form19"_s,
                      u"Form19 open with first screen (%1 rows in shift 1)"_s.arg(
                          window.store().sheet(1).recordCount()),
                      openMs, bench::Target::underMs(1000));
        window.hide();

        Dataset &sheet = window.store().sheet(1);
        bench::compareRead(pq, connection,
                           {u"read.form19"_s, u"Form19 read of shift 1 vs libpq"_s,
                            [&] {
                                sheet.close();
                                sheet.open();
                            },
                            [&] { return bench::rowsOf(sheet); }, false, bench::Target::ratioAtMost(1.5)});

        // "Печать": the month read and computed, the preview laid out and
        // its first page on screen.
        int pages = 0;
        const double firstPageMs = bench::medianMs(3, [&] {
            const report::Report shown = hoursSheetReport(p, store.monthHours(p));
            report::PreviewDialog preview(shown);
            bench::showPainted(preview);
            pages = preview.pageCount();
        });
        bench::figure(u"report.form15.first_page"_s, u"Form15 preview, first page (%1 pages)"_s.arg(pages),
                      firstPageMs, bench::Target::underMs(2000));
        QTemporaryDir folder;
        bool pdfWritten = true;
        const double pdfMs = bench::medianMs(3, [&] {
            pdfWritten = report::writePdf(hoursSheetReport(p, store.monthHours(p)),
                                          folder.filePath(u"form15.pdf"_s)) &&
                         pdfWritten;
        });
        bench::figure(u"report.form15.pdf"_s, u"Form15 whole PDF"_s, pdfMs);
        bench::check(u"report.form15.pdf"_s, pdfWritten, u"the PDF was written"_s);

        // The export against the same cells and widths written directly.
        NoOpener opener;
        ExcelWriter::setFileOpener(&opener);
        const QString exports = folder.filePath(u"client"_s);
        QDir().mkpath(exports);
        window.setExportFolder(exports);
        const QString direct = folder.filePath(u"direct.xlsx"_s);
        const auto [exportMs, directMs] = bench::alternate(
            3, [&] { window.exportToExcel(); }, [&] { writeDirectly(direct, p, store.monthHours(p)); });
        ExcelWriter::setFileOpener(nullptr);
        const QString difference = bench::compareWorkbooks(bench::newestWorkbook(exports), direct);
        bench::check(u"workbook.form19"_s, difference.isEmpty(), difference);
        bench::figure(u"workbook.form19"_s, u"Form19 workbook vs libxlsxwriter"_s, exportMs, {}, directMs);
    } catch (const DbError &e) {
        std::fprintf(stderr, "bench_shifts: %s\n", qPrintable(e.message()));
        return 1;
    }
    bench::check(u"shifts.messages"_s, bench::messagesShown() == 0, u"the windows told the user nothing"_s);
    return bench::failedChecks() ? 1 : 0;
}
