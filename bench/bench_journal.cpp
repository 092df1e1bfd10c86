// The daily journal (Form1) on the big factory: the window opened on a day
// of the measured month and painted, the switch to another shift, the read
// of a shift's journal against the same statement through libpq, and one
// round trip of the client against one of libpq.

#include "app/mainwindow.h"
#include "bench/benchpq.h"
#include "bench/benchsupport.h"
#include "core/datamodule.h"
#include "db/command.h"
#include "db/dberror.h"

#include <QApplication>
#include <QDate>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace kordel;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::installPrintedMessages();
    DataModule data;
    bench::connect(data);
    bench::Pq pq;
    const QString connection = data.connectionName();
    // A Wednesday of the measured month: every shift has its rows.
    const QDate day = bench::benchMonth().addDays(11);

    try {
        MainWindow window(data);
        JournalStore &journals = window.journals();
        journals.setHiddenMark(u"x"_s);
        window.setClock([day] { return day; });

        // What the journal does when it comes up: today's four shifts read,
        // the first shown.
        const double openMs = bench::medianMs(5, [&] {
            window.hide();
            for (int shift = 1; shift <= JournalStore::kShifts; ++shift)
                journals.shift(shift).close();
            window.activateJournal();
            bench::showPainted(window);
        });
        bench::figure(u"window.journal"_s,
                      u"Form1 journal open with first screen (%1 rows in shift 1)"_s.arg(
                          journals.shift(1).recordCount()),
                      openMs, bench::Target::underMs(1000));

        // Another shift, nothing read.
        int shift = 1;
        const double switchMs = bench::medianMs(6, [&] {
            shift = shift == 1 ? 2 : 1;
            window.setCurrentShift(shift);
            bench::showPainted(window);
        });
        bench::figure(u"window.journal.shift"_s, u"Form1 switch to another shift, painted"_s, switchMs);
        window.hide();

        Dataset &journal = journals.shift(1);
        journal.setParam(u"data"_s, day);
        bench::compareRead(pq, connection,
                           {u"read.journal"_s, u"Form1 read of shift 1 vs libpq"_s,
                            [&] {
                                journal.close();
                                journal.open();
                            },
                            [&] { return bench::rowsOf(journal); }, false, bench::Target::ratioAtMost(1.5),
                            7});

        // One round trip.
        const auto [clientMs, libpqMs] = bench::alternate(
            200, [&] { (void)sql::scalar(connection, u"select 1"_s); }, [&] { pq.run(u"select 1"_s); });
        bench::figure(u"roundtrip"_s, u"one sql::scalar round trip vs a libpq call"_s, clientMs, {}, libpqMs);
    } catch (const DbError &e) {
        std::fprintf(stderr, "bench_journal: %s\n", qPrintable(e.message()));
        return 1;
    }
    bench::check(u"journal.messages"_s, bench::messagesShown() == 0, u"the windows told the user nothing"_s);
    return bench::failedChecks() ? 1 : 0;
}
