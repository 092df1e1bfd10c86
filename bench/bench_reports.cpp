// The four period reports of the reports window (Form18) over the measured
// month: each computed and its first preview page shown (the worker reports
// as the preview reads them, batch by batch, with the whole read after); the
// detailed report's whole PDF; each statement of the reports read through
// the client against the same statement through libpq.

#include "bench/benchpq.h"
#include "bench/benchsupport.h"
#include "core/datamodule.h"
#include "db/dberror.h"
#include "reports/layouts.h"
#include "reports/reportstore.h"
#include "widgets/report.h"
#include "widgets/reportpreview.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace kordel;
using namespace kordel::reports;

namespace {

// Integers compare as their plain decimal text.
QString text(int value)
{
    return QString::number(value);
}

QString text(const Decimal &value)
{
    // Decimals go through canonicalText, so a value the store parsed and the text libpq returns
    // can be compared as strings.
    return bench::canonicalText(value.toString());
}

// The report's name without its period.
QString nameOf(const report::Report &computed)
{
    // For example, "X за период ..." becomes "X". A title without that phrase comes back whole,
    // only trimmed.
    return computed.title.section(u" за период"_s, 0, 0).trimmed();
}

// One text cell per field, in a fixed order. The batched and single-statement rows of the same
// report can then be compared row for row.
bench::Rows rowsOf(const QList<WorkerDetailRow> &rows)
{
    bench::Rows out;
    for (const WorkerDetailRow &r : rows) {
        out << QStringList{text(r.workerId),
                           r.fio,
                           r.marka,
                           r.vid,
                           text(r.naimen),
                           text(r.color),
                           text(r.hours),
                           text(r.quantity),
                           text(r.rejects),
                           text(r.amount),
                           text(r.household),
                           text(r.householdNight),
                           text(r.average),
                           text(r.averageNight),
                           text(r.householdHours),
                           text(r.householdNightHours),
                           text(r.averageHours),
                           text(r.averageNightHours)};
    }
    return out;
}

// Product detail rows carry no worker id. Their first cells are the nomenclature, marka and vid
// texts.
bench::Rows rowsOf(const QList<ProductDetailRow> &rows)
{
    bench::Rows out;
    for (const ProductDetailRow &r : rows) {
        out << QStringList{r.nom,           r.marka,        r.vid,
                           text(r.naimen),  text(r.color),  text(r.quantity),
                           text(r.rejects), text(r.amount), text(r.boxes)};
    }
    return out;
}

bench::Rows rowsOf(const QList<WorkerSummaryRow> &rows)
{
    bench::Rows out;
    for (const WorkerSummaryRow &r : rows) {
        out << QStringList{text(r.workerId),
                           r.fio,
                           r.nom,
                           r.vid,
                           text(r.naimen),
                           text(r.color),
                           text(r.quantity),
                           text(r.amount),
                           text(r.household),
                           text(r.average),
                           text(r.allOwn)};
    }
    return out;
}

// Product summary rows have six cells, with boxes last.
bench::Rows rowsOf(const QList<ProductSummaryRow> &rows)
{
    bench::Rows out;
    for (const ProductSummaryRow &r : rows)
        out << QStringList{r.nom, r.vid, text(r.naimen), text(r.color), text(r.quantity), text(r.boxes)};
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::installPrintedMessages();
    DataModule data;
    bench::connect(data);
    bench::Pq pq;
    const QString connection = data.connectionName();
    const QDate first = bench::benchMonth();
    // From the first day of the bench month up to the first day of the next month.
    const Period period{first, first.addMonths(1)};
    const ReportStore store(connection);
    // Every product kind, in both the reports and the statements.
    const ProductKind all = ProductKind::All;

    try {
        // One report button: how to compute its report, and for the worker reports a feed the
        // preview reads from.
        struct Printed
        {
            QString id;
            std::function<report::Report()> compute;
            // A report the preview reads while it is shown.
            std::function<std::unique_ptr<report::Feed>()> feed = {};
        };
        // Worker detail must stay first, because the PDF figure computes printed.first().
        const QList<Printed> printed{
            {u"worker_detail"_s, [&] { return workerDetailReport(store, period, all); },
             [&] { return workerDetailFeed(store, period, all); }},
            {u"product_detail"_s,
             [&] { return productDetailReport(store.productDetail(period, all), period); }},
            {u"worker_summary"_s, [&] { return workerSummaryReport(store, period, all); },
             [&] { return workerSummaryFeed(store, period, all); }},
            {u"product_summary"_s,
             [&] { return productSummaryReport(store.productSummary(period, all), period); }},
        };
        QString detailedName;
        for (const Printed &one : printed) {
            // Only reports with a feed take this path. The others fall through to the one-shot
            // compute below.
            if (one.feed) {
                // What a worker report's button does: the first workers'
                // rows read and laid out, the preview's first page painted;
                // then the rest read into the preview while it is shown.
                QList<double> firstPages, wholes;
                qsizetype lines = 0;
                int pages = 0, firstPageCount = 0;
                QString name;
                bool same = true;
                // Three runs. Each run takes both the first-page time and the whole-read time from
                // one clock started before the dialog exists.
                for (int run = 0; run < 3; ++run) {
                    QElapsedTimer clock;
                    clock.start();
                    // A fresh feed and dialog every run, so no run reuses rows an earlier one
                    // read.
                    report::PreviewDialog preview(one.feed());
                    preview.resize(1000, 800);
                    preview.show();
                    // Layout and paint only: the reading goes on from the
                    // event loop after this.
                    QCoreApplication::sendPostedEvents();
                    (void)preview.grab();
                    // Nanoseconds to milliseconds.
                    firstPages << double(clock.nsecsElapsed()) / 1e6;
                    firstPageCount = preview.pageCount();
                    // Spins the event loop until the feed stops reading. The grab after it paints
                    // the final state.
                    while (preview.isReading())
                        QApplication::processEvents();
                    (void)preview.grab();
                    wholes << double(clock.nsecsElapsed()) / 1e6;
                    // Holds only if every one of the three runs ended with the whole report read.
                    same = same && preview.isComplete();
                    // Lines, pages and name come from the last run.
                    lines = preview.report().lines.size();
                    pages = preview.pageCount();
                    name = nameOf(preview.report());
                }
                bench::check(u"report."_s + one.id + u".whole_read"_s, same,
                             u"the preview read the whole report"_s);
                bench::figure(u"report."_s + one.id + u".first_page"_s,
                              u"%1: preview, first page (%2 of %3 pages in; %4 lines in all)"_s.arg(name)
                                  .arg(firstPageCount)
                                  .arg(pages)
                                  .arg(lines),
                              bench::median(firstPages), bench::Target::underMs(2000));
                bench::figure(u"report."_s + one.id + u".whole_read"_s,
                              u"%1: whole report read into the preview (%2 pages)"_s.arg(name).arg(pages),
                              bench::median(wholes));
                // Kept to label the PDF figure. It stays empty if no feed report has the
                // worker_detail id.
                if (one.id == u"worker_detail"_s)
                    detailedName = name;
                // Skips the compute path for feed reports.
                continue;
            }
            // What a report button does: the rows read and computed, the
            // preview laid out and its first page on screen.
            report::Report computed;
            int pages = 0;
            // The compute is inside the timing, so each sample covers reading the rows, laying out
            // and painting the first page.
            const double firstPage = bench::medianMs(3, [&] {
                computed = one.compute();
                report::PreviewDialog preview(computed);
                preview.resize(1000, 800);
                bench::showPainted(preview);
                pages = preview.pageCount();
            });
            bench::figure(u"report."_s + one.id + u".first_page"_s,
                          u"%1: preview, first page (%2 lines, %3 pages)"_s.arg(nameOf(computed))
                              .arg(computed.lines.size())
                              .arg(pages),
                          firstPage, bench::Target::underMs(2000));
        }

        QTemporaryDir dir;
        const QString path = dir.filePath(u"report.pdf"_s);
        bool written = true;
        // Three timed writes. written stays true only if every write succeeds, because a failure's
        // false is kept by the && with the earlier value.
        const double pdf = bench::medianMs(
            3, [&] { written = report::writePdf(printed.first().compute(), path) && written; });
        bench::check(u"report.worker_detail.pdf"_s, written, u"the PDF was written"_s);
        bench::figure(u"report.worker_detail.pdf"_s,
                      u"%1: whole PDF, rows read and computed"_s.arg(detailedName), pdf,
                      bench::Target::underMs(10000));

        // The statements, each against libpq; the store's rows must all be
        // in the statement's rows.
        QList<WorkerDetailRow> workerDetail;
        QList<ProductDetailRow> productDetail;
        QList<WorkerSummaryRow> workerSummary;
        QList<ProductSummaryRow> productSummary;
        HouseholdTotals totals;
        const QList<bench::ReadComparison> reads{
            {u"read.report.worker_detail"_s,
             u"worker detail report statement vs libpq"_s,
             [&] { workerDetail = store.workerDetail(period, all); },
             [&] { return rowsOf(workerDetail); },
             true,
             {},
             3},
            {u"read.report.product_detail"_s,
             u"product detail report statement vs libpq"_s,
             [&] { productDetail = store.productDetail(period, all); },
             [&] { return rowsOf(productDetail); },
             true,
             {},
             3},
            {u"read.report.worker_summary"_s,
             u"worker report statement vs libpq"_s,
             [&] { workerSummary = store.workerSummary(period, all); },
             [&] { return rowsOf(workerSummary); },
             true,
             {},
             3},
            {u"read.report.product_summary"_s,
             u"product report statement vs libpq"_s,
             [&] { productSummary = store.productSummary(period, all); },
             [&] { return rowsOf(productSummary); },
             true,
             {},
             3},
            {u"read.report.household_totals"_s,
             u"household totals statement vs libpq"_s,
             [&] { totals = store.householdTotals(period); },
             [&] {
                 // The household totals become a single row of two cells.
                 return bench::Rows{{text(totals.household), text(totals.average)}};
             },
             true,
             {},
             3},
        };
        // These reads also fill workerDetail and workerSummary, which the batch checks below use
        // as their reference. So they must run first.
        for (const bench::ReadComparison &read : reads)
            bench::compareRead(pq, connection, read);

        // The worker reports read batch by batch, as the preview reads
        // them: the same rows as the period's one statement, in its order.
        const WorkerBatches batches;
        const QList<int> workers = store.reportWorkers(period);
        // Walks the worker list with one first-size batch, then later-size batches. For example,
        // with 20 and 50 and 130 workers it reads 0–20, 20–70, 70–120 and 120–130, since mid stops
        // at the end. An empty list reads nothing.
        auto eachBatch = [&](const std::function<void(const QList<int> &)> &read) {
            for (qsizetype at = 0; at < workers.size();) {
                const qsizetype size = at == 0 ? batches.first : batches.later;
                read(workers.mid(at, size));
                at += size;
            }
        };
        QList<WorkerDetailRow> detailBatched;
        eachBatch([&](const QList<int> &batch) {
            // The callback appends each row as it arrives, so detailBatched ends up with the
            // batches' rows in batch order.
            store.workerDetail(period, all, batch, [&](const WorkerDetailRow &r) { detailBatched << r; });
        });
        // The batched rows must match the single statement's rows and their order, not just the
        // same set.
        const QString detailDifference = bench::compareRows(rowsOf(detailBatched), rowsOf(workerDetail));
        bench::check(u"read.report.worker_detail.batches"_s, detailDifference.isEmpty(),
                     detailDifference.isEmpty() ? u"%1 rows"_s.arg(detailBatched.size()) : detailDifference);
        QList<WorkerSummaryRow> summaryBatched;
        eachBatch([&](const QList<int> &batch) {
            store.workerSummary(period, all, batch, [&](const WorkerSummaryRow &r) { summaryBatched << r; });
        });
        const QString summaryDifference = bench::compareRows(rowsOf(summaryBatched), rowsOf(workerSummary));
        bench::check(u"read.report.worker_summary.batches"_s, summaryDifference.isEmpty(),
                     summaryDifference.isEmpty() ? u"%1 rows"_s.arg(summaryBatched.size())
                                                 : summaryDifference);

        // The statements of the first page, each against libpq: the
        // workers in the report's order, a first batch's rows.
        QList<int> listed;
        // The first batch as the preview reads it. It is shorter, or empty, when the period has
        // fewer workers.
        const QList<int> firstBatch = workers.mid(0, batches.first);
        QList<WorkerDetailRow> detailFirst;
        QList<WorkerSummaryRow> summaryFirst;
        const QList<bench::ReadComparison> batchReads{
            {u"read.report.workers"_s,
             u"worker reports' workers statement vs libpq"_s,
             [&] { listed = store.reportWorkers(period); },
             [&] {
                 bench::Rows rows;
                 for (const int id : std::as_const(listed))
                     rows << QStringList{text(id)};
                 return rows;
             },
             false,
             {},
             3},
            {u"read.report.worker_detail.first_batch"_s,
             u"worker detail report, first batch statement vs libpq"_s,
             [&] {
                 // Cleared on every run because the callback only appends. Without this, repeated
                 // runs would pile up rows.
                 detailFirst.clear();
                 store.workerDetail(period, all, firstBatch,
                                    [&](const WorkerDetailRow &r) { detailFirst << r; });
             },
             [&] { return rowsOf(detailFirst); },
             true,
             {},
             3},
            {u"read.report.worker_summary.first_batch"_s,
             u"worker report, first batch statement vs libpq"_s,
             [&] {
                 summaryFirst.clear();
                 store.workerSummary(period, all, firstBatch,
                                     [&](const WorkerSummaryRow &r) { summaryFirst << r; });
             },
             [&] { return rowsOf(summaryFirst); },
             true,
             {},
             3},
        };
        for (const bench::ReadComparison &read : batchReads)
            bench::compareRead(pq, connection, read);
    } catch (const DbError &e) {
        std::fprintf(stderr, "bench_reports: %s\n", qPrintable(e.message()));
        return 1;
    }
    // Checked after the try block, so it covers every preview shown above.
    bench::check(u"reports.messages"_s, bench::messagesShown() == 0, u"the previews told the user nothing"_s);
    return bench::failedChecks() ? 1 : 0;
}
