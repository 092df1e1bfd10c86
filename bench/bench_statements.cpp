// The pay statements of the reports window (Form18, "Расчётные листки") and
// of the piecework timesheet's context menu over the measured month: one
// worker's statement computed and shown, every worker's read into the
// preview (its first page, then the whole), the whole PDF; where the time goes; and every
// worker's statement reconciled with the windows whose figures it explains.

#include "bench/benchsupport.h"
#include "core/datamodule.h"
#include "db/command.h"
#include "db/dberror.h"
#include "db/transaction.h"
#include "reports/statementreport.h"
#include "reports/statementstore.h"
#include "statementcheck.h"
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

// Flattens a report to one string per line, its cells joined with '|', so two reports can be
// compared line for line by their cell text alone.
QStringList texts(const report::Report &r)
{
    QStringList lines;
    for (const report::Line &line : r.lines)
        lines << line.cells.join(u'|');
    return lines;
}

// The preview of a feed as "Расчётные листки" opens it: the first
// workers' statements read, laid out and the first page painted; then the
// rest read into the preview while it is shown.
struct FeedRun
{
    // Median milliseconds from building the preview to its first grab, over all runs.
    double firstPageMs = 0;
    // Median milliseconds until reading ended and the preview was grabbed again; it is taken on
    // the same clock, so it includes the first-page time.
    double wholeMs = 0;
    // Pages laid out at the first grab; like the three fields below, it holds the last run's value
    // only, not a median.
    int firstPages = 0;
    int pages = 0;
    qsizetype lines = 0;
    bool complete = false;
};

// Calls feed anew on each run because each PreviewDialog is handed its own unique_ptr. The two
// times are collected per run and reduced to medians, while the page and line counts and
// completeness come from the final run.
FeedRun previewFeed(const std::function<std::unique_ptr<report::Feed>()> &feed, int runs)
{
    QList<double> firsts, wholes;
    FeedRun last;
    for (int run = 0; run < runs; ++run) {
        // The clock starts before the dialog is built, so whatever the constructor reads from the
        // feed counts toward the first page.
        QElapsedTimer clock;
        clock.start();
        report::PreviewDialog preview(feed());
        preview.resize(1000, 800);
        preview.show();
        // Layout and paint only: the reading goes on from the event loop.
        QCoreApplication::sendPostedEvents();
        (void)preview.grab();
        // Nanoseconds over 1e6 give fractional milliseconds; for example, 12,345,678 ns becomes
        // 12.345678 ms.
        firsts << double(clock.nsecsElapsed()) / 1e6;
        last.firstPages = preview.pageCount();
        // Runs the event loop until the preview stops reading, so the remaining batches arrive and
        // are laid out before the second grab paints the final state.
        while (preview.isReading())
            QApplication::processEvents();
        (void)preview.grab();
        wholes << double(clock.nsecsElapsed()) / 1e6;
        last.pages = preview.pageCount();
        last.lines = preview.report().lines.size();
        last.complete = preview.isComplete();
    }
    last.firstPageMs = bench::median(firsts);
    last.wholeMs = bench::median(wholes);
    return last;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::installPrintedMessages();
    DataModule data;
    bench::connect(data);
    const QString connection = data.connectionName();
    const QDate first = bench::benchMonth();
    // A half-open month from first up to, but not including, the first of the next month, matching
    // the ">= :f and < :n" filters in the statements below.
    const Period period{first, first.addMonths(1)};
    const StatementStore store(connection);

    try {
        // Workers spread over the book, each once, as the piecework
        // timesheet's context menu opens them.
        QList<int> workers;
        // string_agg yields the ids sorted and comma-separated, one per distinct worker with a
        // shift row in the month. With no rows it yields null, which toString turns into an empty
        // string, and the split with SkipEmptyParts then gives no workers.
        const QString ids =
            sql::scalar(connection,
                        u"select string_agg(w_id::text, ',' order by w_id) from (select distinct w_id "
                        "from accounts_dep.smena where data >= :f and data < :n) w"_s,
                        {{u"f"_s, period.from}, {u"n"_s, period.to}})
                .toString();
        for (const QString &id : ids.split(u',', Qt::SkipEmptyParts))
            workers << id.toInt();
        // An empty list would also make the modulo in nextWorker divide by zero.
        if (workers.isEmpty()) {
            std::fprintf(stderr, "bench_statements: no workers in the month\n");
            return 1;
        }
        int next = 0;
        // Stepping 97 places through the list spreads the picks over the book; with 250 workers
        // the indices run 0, 97, 194, 41, and so on. The counter is shared, so each later
        // measurement continues from where the previous one stopped.
        auto nextWorker = [&] { return workers[(next++ * 97) % workers.size()]; };
        const double shown = bench::medianMs(21, [&] {
            report::PreviewDialog preview(statementReport(store.statement(period, nextWorker())));
            preview.resize(1000, 800);
            bench::showPainted(preview);
        });
        bench::figure(u"statement.one.shown"_s, u"Расчётный листок: one worker computed and shown"_s, shown,
                      bench::Target::underMs(100));
        // The same computation without the preview, so the gap between this figure and the one
        // above is the cost of the report and its painting.
        bench::figure(u"statement.one.computed"_s, u"Расчётный листок: one worker computed"_s,
                      bench::medianMs(21, [&] { store.statement(period, nextWorker()); }));

        // Every worker: what "Расчётные листки" does, up to the first page,
        // and the whole read into the preview.
        const QList<Statement> statements = store.statements(period, ProductKind::All);
        // Built once and reused by the batch check, the layout timing and the PDF below.
        const report::Report all = statementsReport(statements, period);
        const FeedRun read = previewFeed([&] { return statementsFeed(store, period, ProductKind::All); }, 3);
        const int pages = read.pages;
        const double firstPage = read.firstPageMs;
        bench::figure(u"statement.all.first_page"_s,
                      u"Расчётные листки: preview, first page (%1 of %2 pages in; %3 workers, %4 lines)"_s
                          .arg(read.firstPages)
                          .arg(pages)
                          .arg(statements.size())
                          .arg(read.lines),
                      firstPage, bench::Target::underMs(1000));
        bench::figure(u"statement.all.whole_read"_s,
                      u"Расчётные листки: every statement read into the preview"_s, read.wholeMs);
        // Passes only if the timed preview finished reading and a separately drained feed gives,
        // line for line, the same cell text as the all-at-once report.
        bench::check(u"statement.all.batches"_s,
                     read.complete &&
                         texts(report::drain(*statementsFeed(store, period, ProductKind::All))) == texts(all),
                     u"the statements read batch by batch are those of all the workers at once"_s);
        // Where the time goes.
        QList<StatementSource> sources;
        // The breakdown runs in this order because the composing step below reuses the sources
        // left by the last read run.
        bench::figure(u"statement.all.read"_s, u"Расчётные листки: rows read"_s,
                      bench::medianMs(3, [&] { sources = store.read(period); }));
        // Composes a statement from each source read above; the composed list is thrown away,
        // since only the time counts.
        bench::figure(u"statement.all.composed"_s, u"Расчётные листки: composed"_s, bench::medianMs(3, [&] {
                          QList<Statement> composed;
                          for (const StatementSource &source : std::as_const(sources))
                              composed << composeStatement(source, period, ProductKind::All);
                      }));
        bench::figure(u"statement.all.lines"_s, u"Расчётные листки: report lines"_s,
                      bench::medianMs(3, [&] { statementsReport(statements, period); }));
        bench::figure(u"statement.all.laid_out"_s, u"Расчётные листки: preview laid out, first page"_s,
                      bench::medianMs(3, [&] {
                          // pageImage(1) forces layout up to the first page without showing the
                          // dialog.
                          report::PreviewDialog preview(all);
                          preview.pageImage(1);
                      }));

        QTemporaryDir dir;
        const QString path = dir.filePath(u"statements.pdf"_s);
        bool written = true;
        // Joining with && keeps written false once any run fails; the one run writes the whole
        // PDF.
        const double pdf = bench::medianMs(1, [&] { written = report::writePdf(all, path) && written; });
        bench::check(u"statement.all.pdf"_s, written, u"the PDF was written"_s);
        bench::figure(u"statement.all.pdf"_s, u"Расчётные листки: whole PDF (%1 pages)"_s.arg(pages), pdf,
                      bench::Target::underMs(10000));

        // One worker's statement is his among all.
        bool same = true;
        // Checks up to 20 statements, taken 131 apart modulo the count, and stops at the first
        // mismatch; with 300 statements the indices are 0, 131, 262, 93, and so on.
        for (int i = 0; i < 20 && same; ++i) {
            const Statement &s = statements[(i * 131) % statements.size()];
            same = texts(statementReport(store.statement(period, s.workerId))) == texts(statementReport(s));
        }
        bench::check(u"statement.one.same"_s, same, u"one worker's statement is his among all"_s);
        // Every figure of every statement is the window's own.
        const QStringList mismatches =
            test::WindowFigures::read(data, period, ProductKind::All).mismatches(statements);
        // On success the message gives the worker count; otherwise it lists at most the first five
        // mismatches.
        bench::check(u"statement.all.reconciled"_s, mismatches.isEmpty(),
                     mismatches.isEmpty()
                         ? u"%1 workers' statements reconciled with the windows"_s.arg(statements.size())
                         : mismatches.mid(0, 5).join(u"; "_s));

        // Cost linear in the month's rows: at the factory's own scale, the
        // month copied to ten times the workers under new ids, in a
        // transaction rolled back (scripts/bench --scale 10 measures the
        // bigger factories themselves).
        if (bench::scale() == 1) {
            {
                // The copies exist only inside this block. Leaving it ends the transaction, and
                // the VACUUM below then runs outside it, because PostgreSQL refuses VACUUM inside
                // a transaction block.
                Transaction transaction(connection);
                // shift is one more than the largest person id, so the copies' ids, p.id + shift·k
                // for k from 1 to 9, meet no existing id. With a maximum id of 500, shift is 501
                // and worker 7's copies are 508, 1009, and so on up to 4516.
                const int shift =
                    sql::scalar(connection, u"select coalesce(max(id), 0) + 1 from accounts_dep.person"_s)
                        .toInt();
                const QVariantMap params{{u"s"_s, shift}, {u"f"_s, period.from}, {u"n"_s, period.to}};
                // Only ids below shift, which are the originals, are copied, nine times each; each
                // copy's name gets its copy number appended.
                sql::exec(connection,
                          u"insert into accounts_dep.person(id, fio, s_staffpos_hl) "
                          "select p.id + :s * k, p.fio || ' ' || k, '' from accounts_dep.person p, "
                          "generate_series(1, 9) k where p.id < :s"_s,
                          {{u"s"_s, shift}});
                // The month's shift rows are copied with the worker id offset the same way, and
                // the document and use links are zeroed.
                sql::exec(
                    connection,
                    u"insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
                    "color, time, ok, vvod, prize, id_doc, id_doc_item, id_gds_use, id_cons_use, "
                    "f_gds_qty_use) select w_id + :s * k, i_id, o_id, cena, kol_vo, brak, data, smena, "
                    "color, time, ok, vvod, prize, 0, 0, 0, 0, 0 from accounts_dep.smena, "
                    "generate_series(1, 9) k where data >= :f and data < :n"_s,
                    params);
                sql::exec(connection,
                          u"insert into accounts_dep.fatigue(id_p, id_o, id_nom, d_date, i_mnth, i_year, "
                          "i_smena, cnt, price, i_holiday, i_night) select id_p + :s * k, id_o, id_nom, "
                          "d_date, i_mnth, i_year, i_smena, cnt, price, i_holiday, i_night "
                          "from accounts_dep.fatigue, generate_series(1, 9) k "
                          "where d_date >= :f and d_date < :n"_s,
                          params);
                // h_tabel is keyed by year and month, not by date, so it takes its own parameters.
                sql::exec(
                    connection,
                    u"insert into accounts_dep.h_tabel(w_id, month, year, smena, i_type, i_night, id_nom) "
                    "select w_id + :s * k, month, year, smena, i_type, i_night, id_nom "
                    "from accounts_dep.h_tabel, generate_series(1, 9) k where year = :y and month = :m"_s,
                    {{u"s"_s, shift}, {u"y"_s, first.year()}, {u"m"_s, first.month()}});
                // Refreshes planner statistics so the queries over the tables, now ten times as
                // large, are planned for their new size.
                sql::exec(connection,
                          u"analyze accounts_dep.smena, accounts_dep.fatigue, accounts_dep.h_tabel, "
                          "accounts_dep.person, cmn_contractor.person"_s);
                const FeedRun big =
                    previewFeed([&] { return statementsFeed(store, period, ProductKind::All); }, 1);
                // Compared with the normal month's figure, ten times the rows may take at most
                // twelve times as long.
                bench::figure(
                    u"statement.tenfold.first_page"_s,
                    u"Расчётные листки: ten times the workers (%1 pages), first page"_s.arg(big.pages),
                    big.firstPageMs, bench::Target::ratioAtMost(12), firstPage);
                bench::figure(
                    u"statement.tenfold.whole_read"_s,
                    u"Расчётные листки: ten times the workers, every statement read into the preview"_s,
                    big.wholeMs, bench::Target::ratioAtMost(12), read.wholeMs);
                // Adding shift·5 picks the fifth copy of an original worker; with shift 501,
                // worker 7 becomes 2512.
                const double bigOne = bench::medianMs(21, [&] {
                    report::PreviewDialog preview(
                        statementReport(store.statement(period, nextWorker() + shift * 5)));
                    preview.resize(1000, 800);
                    bench::showPainted(preview);
                });
                bench::figure(u"statement.tenfold.one.shown"_s,
                              u"Расчётный листок: ten times the workers, one worker computed and shown"_s,
                              bigOne, bench::Target::underMs(100));
            }
            // The copies leave dead rows behind: the next run reads the
            // month as this one did.
            sql::exec(connection, u"vacuum analyze accounts_dep.person, cmn_contractor.person, "
                                  "accounts_dep.smena, accounts_dep.fatigue, accounts_dep.h_tabel"_s);
        }
    } catch (const DbError &e) {
        // A database error ends the benchmark with status 1, and the checks below are skipped.
        std::fprintf(stderr, "bench_statements: %s\n", qPrintable(e.message()));
        return 1;
    }
    bench::check(u"statements.messages"_s, bench::messagesShown() == 0,
                 u"the previews told the user nothing"_s);
    // The exit status is 1 when any check failed.
    return bench::failedChecks() ? 1 : 0;
}
