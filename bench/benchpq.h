#pragma once

// The references through libpq: the statements the client sends, captured
// from the server's log as the server received them, run again by libpq on
// a session with the client's settings.  Only benchmark programs link this.

#include "bench/benchsupport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

struct pg_conn;
struct pg_result;

namespace kordel::bench {

// One statement as the server received it: its text with $1..$n and the
// values bound to them (empty: NULL).
struct Statement
{
    QString sql;
    QList<std::optional<QByteArray>> params;
};

// A libpq session on the benchmark database as the client's account, with
// the client's session settings (JIT off).  Exits the program when the
// server cannot be reached.
class Pq
{
public:
    Pq();
    ~Pq();
    Pq(const Pq &) = delete;
    Pq &operator=(const Pq &) = delete;

    // Runs the statements in order, reading every value of every row they
    // return, as a client that shows them must at least do.  Exits the
    // program on an error.
    void run(const QList<Statement> &statements);
    void run(const QString &sql);
    // The rows of the last statement that returned rows, as canonical text.
    Rows run(const QList<Statement> &statements, bool keepRows);
    QVariant scalar(const QString &sql);
    pg_conn *connection() const { return m_conn; }

private:
    pg_result *execute(const Statement &statement);
    pg_conn *m_conn = nullptr;
};

// The statements the client sends on `connection` while `work` runs (read
// from the server's log, KORDEL_BENCH_LOG), without the driver's own
// savepoints.  The work runs once, unmeasured.
QList<Statement> capture(const QString &connection, const std::function<void()> &work);
// The statements as the figures' lines show them, for a failed check.
QString describe(const QList<Statement> &statements);

// The client's read against the same statements through libpq: captures
// them, compares the rows (`clientRows` after the client's run; exact, or
// contained for a store's structures), then times both in turn.  Records the
// figure with its reference and the check.
struct ReadComparison
{
    QString id;
    QString label;
    std::function<void()> client;
    std::function<Rows()> clientRows;
    bool contained = false; // rows of a store's structures
    Target target;
    int runs = 5;
};
void compareRead(Pq &pq, const QString &connection, const ReadComparison &read);

// A change the client makes (a rebuild) against the same statements through
// libpq: both must leave the rows of `resultSql` alike (compared by digest);
// then both are timed in turn.  The work must give the same rows every time.
struct WriteComparison
{
    QString id;
    QString label;
    std::function<void()> client;
    QString resultSql;
    Target target;
    int runs = 3;
};
void compareWrite(Pq &pq, const QString &connection, const WriteComparison &write);

} // namespace kordel::bench
