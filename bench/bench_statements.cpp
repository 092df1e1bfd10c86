// Pay statements over a big month: one worker's statement computed and its
// page shown, every worker's computed with the first preview page, the PDF
// of all of them, and the same month with ten times the workers.
//
//   bench_statements [YYYY-MM]     (or KORDEL_BENCH_MONTH=YYYY-MM)
//
// Without a month: the latest month with journal rows.

#include "bench/benchsupport.h"
#include "core/datamodule.h"
#include "db/command.h"
#include "db/transaction.h"
#include "reports/statementreport.h"
#include "reports/statementstore.h"
#include "widgets/report.h"
#include "widgets/reportpreview.h"

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {

void say(const QString &text)
{
    QTextStream(stdout) << text << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DataModule data;
    bench::connect(data);
    const QString connection = data.connectionName();

    QString month = app.arguments().value(1, qEnvironmentVariable("KORDEL_BENCH_MONTH"));
    QDate first = QDate::fromString(month + u"-01"_s, u"yyyy-MM-dd"_s);
    if (!first.isValid()) {
        const QDate latest = sql::scalar(connection, u"select max(data) from accounts_dep.smena"_s).toDate();
        if (!latest.isValid()) {
            std::fprintf(stderr, "bench_statements: no journal rows\n");
            return 2;
        }
        first = QDate(latest.year(), latest.month(), 1);
    }
    const reports::Period period{first, first.addMonths(1)};
    const reports::StatementStore store(connection);
    const qint64 rows =
        sql::scalar(connection,
                    u"select (select count(*) from accounts_dep.smena where data >= :f and data < :n) + "
                    "(select count(*) from accounts_dep.fatigue where d_date >= :f and d_date < :n)"_s,
                    {{u"f"_s, period.from}, {u"n"_s, period.to}})
            .toLongLong();

    // One worker, as the piecework timesheet's context menu opens him: his
    // statement computed and its first page drawn.  Workers spread over the
    // book, each once.
    QList<int> workers;
    const QString ids =
        sql::scalar(connection,
                    u"select string_agg(w_id::text, ',' order by w_id) from (select distinct w_id "
                    "from accounts_dep.smena where data >= :f and data < :n) w"_s,
                    {{u"f"_s, period.from}, {u"n"_s, period.to}})
            .toString();
    for (const QString &id : ids.split(u',', Qt::SkipEmptyParts))
        workers << id.toInt();
    if (workers.isEmpty()) {
        std::fprintf(stderr, "bench_statements: no workers in the month\n");
        return 2;
    }
    int next = 0;
    const double one = bench::medianMs(21, [&] {
        const int worker = workers[(next++ * 97) % workers.size()];
        const std::optional<reports::Statement> s = store.statement(period, worker);
        if (!s)
            return;
        report::PreviewDialog preview(reports::statementReport(*s));
        preview.pageImage(1);
    });
    bench::report(u"Расчётный листок: one worker computed and shown"_s, one);
    bench::report(u"Расчётный листок: one worker computed"_s, bench::medianMs(21, [&] {
                      store.statement(period, workers[(next++ * 97) % workers.size()]);
                  }));

    // Every worker: computed, laid out and the first page of the preview.
    report::Report all;
    int pages = 0, statements = 0;
    const double firstPage = bench::medianMs(3, [&] {
        const QList<reports::Statement> list = store.statements(period, reports::ProductKind::All);
        statements = int(list.size());
        all = reports::statementsReport(list, period);
        report::PreviewDialog preview(all);
        preview.pageImage(1);
        pages = preview.pageCount();
    });
    say(u"Расчётные листки "_s + first.toString(u"MM.yyyy"_s) + u": "_s + QString::number(statements) +
        u" workers, "_s + QString::number(rows) + u" rows, "_s + QString::number(all.lines.size()) +
        u" lines, "_s + QString::number(pages) + u" pages"_s);
    bench::report(u"Расчётные листки: all computed and first preview page"_s, firstPage);
    // Where the time goes.
    QList<reports::StatementSource> sources;
    bench::report(u"Расчётные листки: rows read"_s,
                  bench::medianMs(3, [&] { sources = store.read(period); }));
    QList<reports::Statement> composed;
    bench::report(u"Расчётные листки: composed"_s, bench::medianMs(3, [&] {
                      composed.clear();
                      for (const reports::StatementSource &source : std::as_const(sources))
                          composed << reports::composeStatement(source, period, reports::ProductKind::All);
                  }));
    bench::report(u"Расчётные листки: report lines"_s,
                  bench::medianMs(3, [&] { reports::statementsReport(composed, period); }));
    bench::report(u"Расчётные листки: preview laid out"_s, bench::medianMs(3, [&] {
                      report::PreviewDialog preview(all);
                      preview.pageImage(1);
                  }));

    QTemporaryDir dir;
    const QString path = dir.filePath(u"statements.pdf"_s);
    const double pdf = bench::medianMs(1, [&] {
        if (!report::writePdf(all, path))
            std::fprintf(stderr, "bench_statements: PDF not written\n");
    });
    bench::report(u"Расчётные листки: PDF of all pages"_s, pdf);

    // Ten times the workers: nine more copies of every worker's month under
    // new ids, in a transaction that is rolled back.
    {
        Transaction transaction(connection);
        const int shift =
            sql::scalar(connection, u"select coalesce(max(id), 0) + 1 from accounts_dep.person"_s).toInt();
        sql::exec(
            connection,
            u"insert into accounts_dep.person(id, fio, s_staffpos_hl) "
            "select p.id + :s * k, p.fio || ' ' || k, '' from accounts_dep.person p, generate_series(1, 9) k "
            "where p.id < :s"_s,
            {{u"s"_s, shift}});
        sql::exec(connection,
                  u"insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                  "time, ok, vvod, prize, id_doc, id_doc_item, id_gds_use, id_cons_use, f_gds_qty_use) "
                  "select w_id + :s * k, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, ok, vvod, "
                  "prize, 0, 0, 0, 0, 0 from accounts_dep.smena, generate_series(1, 9) k "
                  "where data >= :f and data < :n"_s,
                  {{u"s"_s, shift}, {u"f"_s, period.from}, {u"n"_s, period.to}});
        sql::exec(
            connection,
            u"insert into accounts_dep.fatigue(id_p, id_o, id_nom, d_date, i_mnth, i_year, i_smena, cnt, "
            "price, i_holiday, i_night) select id_p + :s * k, id_o, id_nom, d_date, i_mnth, i_year, "
            "i_smena, cnt, price, i_holiday, i_night from accounts_dep.fatigue, generate_series(1, 9) k "
            "where d_date >= :f and d_date < :n"_s,
            {{u"s"_s, shift}, {u"f"_s, period.from}, {u"n"_s, period.to}});
        sql::exec(connection,
                  u"insert into accounts_dep.h_tabel(w_id, month, year, smena, i_type, i_night, id_nom) "
                  "select w_id + :s * k, month, year, smena, i_type, i_night, id_nom "
                  "from accounts_dep.h_tabel, generate_series(1, 9) k where year = :y and month = :m"_s,
                  {{u"s"_s, shift}, {u"y"_s, first.year()}, {u"m"_s, first.month()}});
        sql::exec(connection, u"analyze accounts_dep.smena, accounts_dep.fatigue, accounts_dep.h_tabel, "
                              "accounts_dep.person, cmn_contractor.person"_s);
        int tenfold = 0;
        const double bigFirstPage = bench::medianMs(1, [&] {
            const QList<reports::Statement> list = store.statements(period, reports::ProductKind::All);
            tenfold = int(list.size());
            report::PreviewDialog preview(reports::statementsReport(list, period));
            preview.pageImage(1);
        });
        say(u"Расчётные листки, ten times the workers: "_s + QString::number(tenfold) + u" workers"_s);
        bench::report(u"Расчётные листки: ten times the workers, computed and first preview page"_s,
                      bigFirstPage);
        say(u"Расчётные листки: ten times the workers take "_s +
            QString::number(bigFirstPage / firstPage, 'f', 1) + u" times the time"_s);
        const double bigOne = bench::medianMs(21, [&] {
            const std::optional<reports::Statement> s =
                store.statement(period, workers[(next++ * 97) % workers.size()] + shift * 5);
            if (s) {
                report::PreviewDialog preview(reports::statementReport(*s));
                preview.pageImage(1);
            }
        });
        bench::report(u"Расчётный листок: ten times the workers, one worker computed and shown"_s, bigOne);
    }
    // The copies leave dead rows behind: the next run reads the month as
    // this one did.
    sql::exec(connection, u"vacuum analyze accounts_dep.person, cmn_contractor.person, accounts_dep.smena, "
                          "accounts_dep.fatigue, accounts_dep.h_tabel"_s);
    return 0;
}
