/*
 * Replays what a client sent, as found in the server's log, through a plain libpq connection, so
 * the client's reads and writes can be compared with that reference in both results and time.
 * capture switches on statement logging for the client's session, runs the work, waits until the
 * log shows it ended, and parses that session's statements together with their parameters. Pq runs
 * those statements on its own connection under the same session settings. compareRead checks the
 * rows returned, compareWrite checks the rows left behind, and both then time client and reference
 * in alternation. Any libpq or log failure ends the process.
 */
#include "bench/benchpq.h"

#include "db/command.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QVariant>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace kordel::bench {
namespace {

// Each libpq and log failure ends the process at once with status 1; none is returned to the
// caller.
[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "bench: libpq: %s\n", qPrintable(what));
    std::exit(1);
}

// The client's session settings that change how a statement is planned.
const char *const sessionSettings = "set jit = off";

// Anchored and case-insensitive, so "SAVEPOINT a1" is dropped from the capture, while a statement
// that merely contains the word further in stays.
bool isDriverSavepoint(const QString &sql)
{
    static const QRegularExpression savepoint(u"^\\s*(savepoint|release|rollback\\s+to|deallocate)\\b"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    return savepoint.match(sql).hasMatch();
}

// "$1 = '2025-03-01', $2 = NULL, $3 = 'O''Neil'"
QList<std::optional<QByteArray>> parseParameters(const QString &detail)
{
    // Walks from each " = " to its value. NULL gives an empty optional, and a quoted value loses
    // its quotes, with doubled quotes folded into one, so the example yields the date, a null and
    // O'Neil.
    QList<std::optional<QByteArray>> values;
    qsizetype i = 0;
    const qsizetype n = detail.size();
    while (i < n) {
        const qsizetype eq = detail.indexOf(u" = "_s, i);
        if (eq < 0)
            break;
        i = eq + 3;
        if (detail.mid(i, 4) == u"NULL"_s) {
            values << std::nullopt;
            i += 4;
        } else if (i < n && detail[i] == u'\'') {
            QString value;
            ++i;
            while (i < n) {
                if (detail[i] == u'\'') {
                    if (i + 1 < n && detail[i + 1] == u'\'') {
                        value += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += detail[i++];
            }
            values << value.toUtf8();
        }
        // The search starts after the value, so commas inside a quoted value are never taken as
        // separators.
        const qsizetype comma = detail.indexOf(u", $"_s, i);
        if (comma < 0)
            break;
        i = comma + 2;
    }
    return values;
}

// One entry: the server process id, a level such as LOG or DETAIL, and the message with any
// continuation lines.
struct LogEntry
{
    int pid = 0;
    QString level;
    QString message;
};

// Reads only what the log gained after offset from. A line with a timestamp and "[pid] LEVEL:  "
// starts an entry; any other line continues the previous message, and lines before the first entry
// are dropped.
QList<LogEntry> readLog(const QString &path, qint64 from)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(u"cannot read the server's log "_s + path);
    file.seek(from);
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression head(
        u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d(?:\\.\\d+)? \\S+ \\[(\\d+)\\] ([A-Z]+):  (.*)$"_s);
    QList<LogEntry> entries;
    for (const QString &line : text.split(u'\n')) {
        const QRegularExpressionMatch m = head.match(line);
        if (m.hasMatch())
            entries.append({m.captured(1).toInt(), m.captured(2), m.captured(3)});
        else if (!entries.isEmpty())
            entries.last().message += u'\n' + line;
    }
    // The line feed a log line ends with is no part of the statement.
    for (LogEntry &entry : entries) {
        while (entry.message.endsWith(u'\n'))
            entry.message.chop(1);
    }
    return entries;
}

} // namespace

// The connection is named bench_reference, and it gets the client's plan-affecting settings before
// any statement runs.
Pq::Pq()
{
    requireServer();
    const QByteArray info = "host='" + serverHost().toUtf8() + "' dbname='" + databaseName().toUtf8() +
                            "' user=sys password=qmzvelp application_name=bench_reference";
    m_conn = PQconnectdb(info.constData());
    if (PQstatus(m_conn) != CONNECTION_OK)
        fail(QString::fromUtf8(PQerrorMessage(m_conn)));
    run(QString::fromLatin1(sessionSettings));
}

Pq::~Pq()
{
    PQfinish(m_conn);
}

// Statements without parameters go through PQexec. The others go through PQexecParams with text
// values, a null pointer for NULL, types inferred by the server and text results. Any other status
// ends the process, quoting the first 400 characters of the statement.
pg_result *Pq::execute(const Statement &statement)
{
    const QByteArray sql = statement.sql.toUtf8();
    PGresult *result = nullptr;
    if (statement.params.isEmpty()) {
        result = PQexec(m_conn, sql.constData());
    } else {
        QList<const char *> values;
        for (const auto &value : statement.params)
            values << (value ? value->constData() : nullptr);
        result = PQexecParams(m_conn, sql.constData(), int(values.size()), nullptr, values.constData(),
                              nullptr, nullptr, 0);
    }
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const QString error = QString::fromUtf8(PQresultErrorMessage(result));
        PQclear(result);
        fail(error + u"in: "_s + statement.sql.left(400));
    }
    return result;
}

void Pq::run(const QList<Statement> &statements)
{
    for (const Statement &statement : statements) {
        PGresult *result = execute(statement);
        // Every value is looked at once, the least a reader does.
        const int rows = PQntuples(result);
        const int columns = PQnfields(result);
        // The volatile sum keeps the reads from being optimised away.
        volatile qint64 length = 0;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column)
                length = length + (PQgetisnull(result, row, column) ? 0 : PQgetlength(result, row, column));
        }
        PQclear(result);
    }
}

void Pq::run(const QString &sql)
{
    run(QList<Statement>{{sql, {}}});
}

// Each row-returning result clears rows, so only the last such statement's rows are returned. NULL
// is written as \N, and other values in canonical text.
Rows Pq::run(const QList<Statement> &statements, bool keepRows)
{
    Rows rows;
    for (const Statement &statement : statements) {
        PGresult *result = execute(statement);
        if (keepRows && PQresultStatus(result) == PGRES_TUPLES_OK) {
            rows.clear();
            const int columns = PQnfields(result);
            for (int row = 0; row < PQntuples(result); ++row) {
                QStringList values;
                for (int column = 0; column < columns; ++column) {
                    values << (PQgetisnull(result, row, column)
                                   ? u"\\N"_s
                                   : canonicalText(QString::fromUtf8(PQgetvalue(result, row, column))));
                }
                rows << values;
            }
        }
        PQclear(result);
    }
    return rows;
}

// Returns a null QVariant when there is no row, no column, or a NULL first value; otherwise it
// returns the text.
QVariant Pq::scalar(const QString &sql)
{
    const Rows rows = run(QList<Statement>{{sql, {}}}, true);
    if (rows.isEmpty() || rows.first().isEmpty() || rows.first().first() == u"\\N"_s)
        return {};
    return rows.first().first();
}

QList<Statement> capture(const QString &connection, const std::function<void()> &work)
{
    const QString log = qEnvironmentVariable("KORDEL_BENCH_LOG");
    if (log.isEmpty())
        fail(u"KORDEL_BENCH_LOG must name the server's log (scripts/bench sets it)"_s);
    // The client session's server pid picks its lines out of a log shared with other sessions.
    const int pid = sql::scalar(connection, u"select pg_backend_pid()"_s).toInt();
    // The log's size before the work is the offset from which reading starts.
    const qint64 from = QFile(log).size();
    sql::exec(connection, u"set log_statement = 'all'"_s);
    work();
    sql::exec(connection, u"set log_statement = 'none'"_s);

    // The server writes the log as it goes; the last statement's line shows
    // that every earlier one is there.
    QList<LogEntry> entries;
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms and gives up after 10 s.
    for (;;) {
        entries = readLog(log, from);
        bool ended = false;
        for (const LogEntry &entry : entries)
            ended = ended || (entry.pid == pid && entry.message.contains(u"set log_statement = 'none'"_s));
        if (ended)
            break;
        if (waited.elapsed() > 10000)
            fail(u"the server's log shows no statements of the client (is log_statement granted to sys?)"_s);
        QThread::msleep(20);
    }

    // Matches "execute <name>:" for prepared statements and "statement:" for simple ones; a
    // message can span lines.
    static const QRegularExpression statementLine(u"^(?:execute [^:]*|statement): (.*)$"_s,
                                                  QRegularExpression::DotMatchesEverythingOption);
    QList<Statement> statements;
    for (const LogEntry &entry : entries) {
        if (entry.pid != pid)
            continue;
        // A DETAIL "parameters:" entry follows its statement, so it fills the parameters of the
        // last one captured.
        if (entry.level == u"LOG"_s) {
            const QRegularExpressionMatch m = statementLine.match(entry.message);
            if (!m.hasMatch())
                continue;
            const QString sql = m.captured(1);
            if (sql.contains(u"set log_statement"_s) || isDriverSavepoint(sql))
                continue;
            // The driver sends a transaction's first statement together
            // with its BEGIN, the values written into the text.
            static const QRegularExpression begin(u"^\\s*begin\\s*;\\s*"_s,
                                                  QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch started = begin.match(sql);
            // For example, "begin; insert ..." becomes a BEGIN statement followed by "insert ...".
            if (started.hasMatch()) {
                statements.append({u"BEGIN"_s, {}});
                statements.append({sql.mid(started.capturedLength()), {}});
            } else {
                statements.append({sql, {}});
            }
        } else if (entry.level == u"DETAIL"_s && entry.message.startsWith(u"parameters: "_s) &&
                   !statements.isEmpty()) {
            statements.last().params = parseParameters(entry.message.mid(12));
        }
    }
    // The driver's own transaction control around the statements stays:
    // the reference commits as the client does.
    return statements;
}

// For failure messages: each statement with its whitespace collapsed, cut to 160 characters, with
// its parameters in brackets.
QString describe(const QList<Statement> &statements)
{
    QStringList lines;
    for (const Statement &statement : statements) {
        QStringList values;
        for (const auto &value : statement.params)
            values << (value ? QString::fromUtf8(*value) : u"NULL"_s);
        lines << statement.sql.simplified().left(160) + u" ["_s + values.join(u", "_s) + u']';
    }
    return lines.join(u"; "_s);
}

// With nothing captured the check fails and nothing is timed. Otherwise the client's rows must
// equal the reference's, or only be contained in them when read.contained is set.
void compareRead(Pq &pq, const QString &connection, const ReadComparison &read)
{
    const QList<Statement> statements = capture(connection, read.client);
    if (statements.isEmpty()) {
        check(read.id + u".rows"_s, false, u"no statement of the client was seen"_s);
        return;
    }
    const Rows client = read.clientRows();
    const Rows reference = pq.run(statements, true);
    const QString difference =
        read.contained ? compareContained(client, reference) : compareRows(client, reference);
    check(read.id + u".rows"_s, difference.isEmpty(),
          difference.isEmpty() ? u"%1 rows"_s.arg(client.size())
                               : difference + u"; "_s + describe(statements));
    const auto [clientMs, referenceMs] = alternate(read.runs, read.client, [&] { pq.run(statements); });
    figure(read.id, read.label, clientMs, read.target, referenceMs);
}

void compareWrite(Pq &pq, const QString &connection, const WriteComparison &write)
{
    // The client's work runs once during capture, and the reference statements then replay on top
    // of the rows it left. The two digests match only if the replay leaves the same rows as the
    // client did.
    const QList<Statement> statements = capture(connection, write.client);
    const QString byClient = digest(connection, write.resultSql);
    pq.run(statements);
    const QString byReference = digest(connection, write.resultSql);
    check(write.id + u".rows"_s, byClient == byReference,
          byClient == byReference ? QString() : u"the reference left other rows; "_s + describe(statements));
    const auto [clientMs, referenceMs] = alternate(write.runs, write.client, [&] { pq.run(statements); });
    figure(write.id, write.label, clientMs, write.target, referenceMs);
}

} // namespace kordel::bench
