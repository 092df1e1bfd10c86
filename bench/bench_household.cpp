// The month's average-piecework rate: every average-piecework record of the
// month priced from its worker's journal earnings per hour, against the same
// statements through libpq.  Each run is rolled back, so the database stays
// as generated; both leave the same prices before they roll back.

#include "bench/benchpq.h"
#include "bench/benchsupport.h"
#include "core/datamodule.h"
#include "db/command.h"
#include "db/dberror.h"
#include "db/transaction.h"
#include "household/householdstore.h"

#include <QApplication>
#include <QDate>
#include <QRegularExpression>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace kordel;

// Ends with status 1 on a database error or on any failed check, 0 otherwise.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    DataModule data;
    bench::connect(data);
    bench::Pq pq;
    const QString connection = data.connectionName();
    const QDate month = bench::benchMonth();
    // The rows the pricing writes, read back the same way by both sides for their digests.
    const QString pricesSql = u"select id, price from accounts_dep.fatigue where i_mnth=%1 and i_year=%2 "
                              "and id_o=7778"_s.arg(month.month())
                                  .arg(month.year());
    try {
        HouseholdStore store(data);
        int priced = 0;
        // The timed client run: one pricing inside a transaction that is undone when the lambda
        // ends.
        const auto client = [&] {
            Transaction run(connection); // rolled back
            priced = store.computeAveragePiecework(month.month(), month.year());
        };

        // The statements the rate sends, without the transaction around them.
        QString byClient;
        // Records every statement the pricing sends, and takes the client's digest inside the same
        // transaction before it rolls back.
        QList<bench::Statement> statements = bench::capture(connection, [&] {
            Transaction run(connection);
            priced = store.computeAveragePiecework(month.month(), month.year());
            byClient = bench::digest(connection, pricesSql);
        });
        // Drops transaction control and the md5 digest query, leaving only the pricing statements
        // to replay; static, so the pattern is compiled once.
        static const QRegularExpression control(u"^\\s*((begin|commit|rollback)\\s*;?\\s*$|select md5)"_s,
                                                QRegularExpression::CaseInsensitiveOption);
        statements.removeIf([](const bench::Statement &s) { return control.match(s.sql).hasMatch(); });
        pq.run(u"begin"_s);
        // Replays the captured statements through libpq in a transaction of its own, digests the
        // same rows, then rolls back.
        pq.run(statements);
        const QString byReference =
            pq.scalar(u"select md5(coalesce(string_agg(t::text, '|' order by t::text), '')) from ("_s +
                      pricesSql + u") t"_s)
                .toString();
        pq.run(u"rollback"_s);
        // Passes only when the digests agree and the client's is not empty; on a mismatch the note
        // describes the replayed statements.
        bench::check(u"household.average.rows"_s, !byClient.isEmpty() && byClient == byReference,
                     byClient == byReference ? u"%1 records priced alike"_s.arg(priced)
                                             : u"other prices; "_s + bench::describe(statements));

        // Five rounds of each side in turn; the libpq side replays the captured statements and
        // rolls each round back.
        const auto [clientMs, referenceMs] = bench::alternate(5, client, [&] {
            pq.run(u"begin"_s);
            pq.run(statements);
            pq.run(u"rollback"_s);
        });
        bench::note(
            u"average-piecework records priced for %1: %2"_s.arg(month.toString(u"MM.yyyy"_s)).arg(priced));
        bench::figure(u"household.average"_s, u"average-piecework rate of the month vs libpq"_s, clientMs,
                      bench::Target::underMs(500), referenceMs);
    } catch (const DbError &e) {
        // Any database error ends the bench here, before any figure is reported.
        std::fprintf(stderr, "bench_household: %s\n", qPrintable(e.message()));
        return 1;
    }
    return bench::failedChecks() ? 1 : 0;
}
