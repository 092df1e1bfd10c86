// The legacy import of a journal of 1,000,000 rows against COPY of the same
// rows: a legacy database and an empty target made on the benchmark server
// beside the benchmark database (which is left alone), both reached through
// data sources registered for this run only.  The reference streams the
// legacy rows through this process with COPY ... TO STDOUT into COPY ...
// FROM STDIN in one transaction, converting as the import does, and raises
// the id sequence as the import does; both must leave the same rows.  The
// journal's size does not follow the factory's scale: a legacy database is
// what it is.

#include "bench/benchpq.h"
#include "bench/benchsupport.h"
#include "core/datamodule.h"
#include "db/command.h"
#include "db/dberror.h"
#include "transfer/legacyimport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {

constexpr int kJournalRows = 1000000;

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "bench_import: %s\n", qPrintable(what));
    std::exit(2);
}

// The repository, for the schema of the target.
QString sourceRoot()
{
    const QString fromEnvironment = qEnvironmentVariable("KORDEL_SOURCE_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    QFileInfo self(QString::fromUtf8(__FILE__));
    if (self.isRelative()) // compiled from the top of the build directory
        self = QFileInfo(QCoreApplication::applicationDirPath() + u"/../"_s + self.filePath());
    return QFileInfo(self.absolutePath() + u"/.."_s).canonicalFilePath();
}

QByteArray dataSource(const QString &name, const QString &database)
{
    return (u"["_s + name + u"]\nDriver=PostgreSQL Unicode\nServername="_s + bench::serverHost() +
            u"\nPort=5432\nDatabase="_s + database +
            u"\nUsername=sys\nPassword=qmzvelp\nUseDeclareFetch=1\nFetch=10000\n\n"_s)
        .toUtf8();
}

// unixODBC reads these once, before its first call: done first thing.
void registerDataSources(const QTemporaryDir &config, const QString &legacy, const QString &target)
{
    QProcess where;
    where.start(u"odbcinst"_s, {u"-j"_s});
    if (!where.waitForFinished(10000))
        fail(u"odbcinst -j did not answer"_s);
    QString drivers;
    for (const QString &line : QString::fromUtf8(where.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(u"DRIVERS"_s))
            drivers = line.section(u':', 1).trimmed();
    }
    if (!QFile::copy(drivers, config.filePath(u"odbcinst.ini"_s)))
        fail(u"cannot copy the driver list "_s + drivers);
    QFile ini(config.filePath(u"odbc.ini"_s));
    if (!ini.open(QIODevice::WriteOnly))
        fail(u"cannot write "_s + ini.fileName());
    ini.write(dataSource(u"Tabel"_s, legacy) + dataSource(u"Tabel_PgSQL"_s, target));
    ini.close();
    qputenv("ODBCSYSINI", QFile::encodeName(config.path()));
    qputenv("ODBCINI", QFile::encodeName(ini.fileName()));
}

void psql(const QString &database, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(u"psql"_s,
                  QStringList{u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-h"_s, bench::serverHost(),
                              u"-p"_s, u"5432"_s, u"-U"_s, u"sys"_s, u"-d"_s, database} +
                      arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        fail(u"psql "_s + arguments.join(u' ') + u": "_s + QString::fromUtf8(process.readAll()));
}

PGconn *openDatabase(const QString &database)
{
    const QByteArray info = "host='" + bench::serverHost().toUtf8() + "' dbname='" + database.toUtf8() +
                            "' user=sys password=qmzvelp application_name=bench_reference";
    PGconn *conn = PQconnectdb(info.constData());
    if (PQstatus(conn) != CONNECTION_OK)
        fail(QString::fromUtf8(PQerrorMessage(conn)));
    return conn;
}

void command(PGconn *conn, const char *sql, ExecStatusType expected = PGRES_COMMAND_OK)
{
    PGresult *result = PQexec(conn, sql);
    if (PQresultStatus(result) != expected)
        fail(QString::fromUtf8(PQresultErrorMessage(result)) + u" in: "_s + QString::fromUtf8(sql));
    PQclear(result);
}

// The journal copied by COPY, in one transaction as the import copies it.
void copyJournal(PGconn *legacy, PGconn *target)
{
    command(target, "begin");
    command(target, "delete from accounts_dep.smena where id>0");
    command(
        target,
        "copy accounts_dep.smena (id, w_id, i_id, o_id, kol_vo, brak, smena, cena, color, ok, data, time, "
        "vvod) from stdin",
        PGRES_COPY_IN);
    command(legacy,
            "copy (select \"ID\", \"W_ID\", \"I_ID\", \"O_ID\", \"KOL_VO\", \"BRAK\", \"SMENA\", \"CENA\", "
            "color, ok, "
            "\"DATA\"::date, time, vvod from smena order by \"ID\") to stdout",
            PGRES_COPY_OUT);
    char *buffer = nullptr;
    int length = 0;
    while ((length = PQgetCopyData(legacy, &buffer, 0)) > 0) {
        if (PQputCopyData(target, buffer, length) != 1)
            fail(QString::fromUtf8(PQerrorMessage(target)));
        PQfreemem(buffer);
    }
    if (length == -2)
        fail(QString::fromUtf8(PQerrorMessage(legacy)));
    PGresult *done = PQgetResult(legacy);
    if (PQresultStatus(done) != PGRES_COMMAND_OK)
        fail(QString::fromUtf8(PQresultErrorMessage(done)));
    PQclear(done);
    while ((done = PQgetResult(legacy)))
        PQclear(done);
    if (PQputCopyEnd(target, nullptr) != 1)
        fail(QString::fromUtf8(PQerrorMessage(target)));
    done = PQgetResult(target);
    if (PQresultStatus(done) != PGRES_COMMAND_OK)
        fail(QString::fromUtf8(PQresultErrorMessage(done)));
    PQclear(done);
    while ((done = PQgetResult(target)))
        PQclear(done);
    command(target, "select setval('accounts_dep.smena_id_seq', (select max(id) from accounts_dep.smena))",
            PGRES_TUPLES_OK);
    command(target, "commit");
}

// The target journal's rows and the sequence's place, whatever their order.
QString journalDigest(PGconn *target)
{
    PGresult *result = PQexec(
        target,
        "select count(*) || ':' || sum(hashtext(t::text)::bigint) || ':' || "
        "(select last_value from accounts_dep.smena_id_seq) from (select id, w_id, i_id, o_id, kol_vo, "
        "brak, smena, cena, color, ok, data, time, vvod from accounts_dep.smena where id>0) t");
    if (PQresultStatus(result) != PGRES_TUPLES_OK)
        fail(QString::fromUtf8(PQresultErrorMessage(result)));
    const QString text = QString::fromUtf8(PQgetvalue(result, 0, 0));
    PQclear(result);
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bench::requireServer();
    const QString legacy = bench::databaseName() + u"_legacy"_s;
    const QString target = bench::databaseName() + u"_import"_s;
    QTemporaryDir config;
    if (!config.isValid())
        fail(u"no temporary directory"_s);
    registerDataSources(config, legacy, target);

    {
        DataModule data;
        bench::connect(data);
        const QString c = data.connectionName();
        try {
            for (const QString &name : {legacy, target}) {
                sql::exec(c, u"drop database if exists "_s + name + u" with (force)"_s);
                sql::exec(c, u"create database "_s + name + u" owner sys"_s);
            }
        } catch (const DbError &e) {
            fail(e.message());
        }
    }
    psql(target, {u"-f"_s, sourceRoot() + u"/db/schema.sql"_s});
    psql(legacy,
         {u"-c"_s,
          u"create table smena (\"W_ID\" integer, \"I_ID\" integer, \"O_ID\" integer, \"KOL_VO\" integer, "
          "\"BRAK\" smallint, \"DATA\" timestamp, \"SMENA\" smallint, \"ID\" serial primary key, "
          "\"CENA\" double precision, color integer, time integer, ok varchar(255), vvod timestamp)"_s,
          u"-c"_s,
          u"insert into smena(\"ID\", \"W_ID\", \"I_ID\", \"O_ID\", \"KOL_VO\", \"BRAK\", \"DATA\", "
          u"\"SMENA\", "
          "\"CENA\", color, time, ok, vvod) "
          "select g, 1 + g % 1000, 1 + g % 300, 1 + g % 2000, 1 + g % 50, g % 3, "
          "timestamp '2015-01-01' + (g / 400) * interval '1 day', 1 + g % 4, round((g % 10000) / 37.0, 4), "
          "g % 5, 1 + g % 12, case when g % 7 = 0 then 'no' else 'да' end, "
          "timestamp '2015-01-01 08:00' + g * interval '37 seconds' from generate_series(1, "_s +
              QString::number(kJournalRows) + u") g"_s,
          u"-c"_s, u"analyze smena"_s});

    PGconn *legacyConn = openDatabase(legacy);
    PGconn *targetConn = openDatabase(target);
    // Both read the legacy rows warm: COPY once before the measured runs.
    copyJournal(legacyConn, targetConn);

    qint64 rows = 0;
    const double ms = bench::elapsedMs([&] {
        try {
            transfer::LegacyImport import;
            import.connect();
            import.copy(transfer::importSteps().last(), {});
            rows = import.rowsCopied();
        } catch (const DbError &e) {
            fail(e.message());
        }
    });
    if (rows != kJournalRows)
        fail(u"copied "_s + QString::number(rows) + u" rows of "_s + QString::number(kJournalRows));
    const QString imported = journalDigest(targetConn);
    const double copyMs = bench::elapsedMs([&] { copyJournal(legacyConn, targetConn); });
    const QString copied = journalDigest(targetConn);
    bench::check(u"import.rows"_s, imported == copied,
                 imported == copied ? u"%1 rows"_s.arg(rows)
                                    : u"import "_s + imported + u", COPY "_s + copied);
    bench::figure(u"import"_s, u"import: legacy journal of "_s + QString::number(rows) + u" rows vs COPY"_s,
                  ms, bench::Target::ratioAtMost(2), copyMs);
    bench::note(u"import: rows per second: "_s + QString::number(rows * 1000.0 / ms, 'f', 0));
    PQfinish(legacyConn);
    PQfinish(targetConn);

    // The two databases go with the private server at the end of the run in
    // any case; one that an autovacuum worker of the server still reads
    // cannot be forced away by the bench's account.
    DataModule data;
    bench::connect(data);
    for (const QString &name : {legacy, target}) {
        try {
            sql::exec(data.connectionName(), u"drop database if exists "_s + name + u" with (force)"_s);
        } catch (const DbError &e) {
            bench::note(u"import: database "_s + name + u" left for the server's end: "_s + e.message());
        }
    }
    return bench::failedChecks() ? 1 : 0;
}
