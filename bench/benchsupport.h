#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace kordel {

class DataModule;
class Dataset;

namespace bench {

// The benchmark database on the benchmark's private server: the socket
// directory KORDEL_BENCH_HOST and the database KORDEL_BENCH_DB, both set by
// scripts/bench.  requireServer() ends the program unless both are given and
// the database carries the mark scripts/bench puts on the databases it
// generates: a benchmark rebuilds months and rewrites tables, so it never
// falls back to a default server or touches a database it did not make.
void requireServer();
QString databaseName();
QString serverHost();
// The factory's scale (KORDEL_BENCH_SCALE, 1 when not set).
int scale();
// The measured month, KORDEL_BENCH_MONTH ("YYYY-MM", March 2025 by default).
QDate benchMonth();

// Connects a data module to the benchmark database through the client's
// own driver string, after requireServer().  Exits the program when the
// database cannot be reached.
void connect(DataModule &data);

// Runs the work `runs` times and returns the median in milliseconds.
double medianMs(int runs, const std::function<void()> &work);
double elapsedMs(const std::function<void()> &work);
// The client's path and its reference, each run once unmeasured, then
// `runs` times in turn, so both are as warm: the two medians.
std::pair<double, double> alternate(int runs, const std::function<void()> &client,
                                    const std::function<void()> &reference);
double median(QList<double> values);
double percentile(QList<double> values, double fraction);

// What a figure must meet; the summary of scripts/bench marks it PASS or
// FAIL without failing the run.
struct Target
{
    enum Kind { None, UnderMs, RatioAtMost, UnderMb };
    Kind kind = None;
    double value = 0;
    static Target none() { return {}; }
    static Target underMs(double ms) { return {UnderMs, ms}; }
    // The figure divided by its reference.
    static Target ratioAtMost(double ratio) { return {RatioAtMost, ratio}; }
    static Target underMb(double mb) { return {UnderMb, mb}; }
};

// One figure a line on stdout, "<label>: <value> ms" with "(reference <r>
// ms, ratio <value/r>)" when it has one, and a record in the results file
// KORDEL_BENCH_RESULTS that scripts/bench summarises and compares between
// scales.  `id` names the figure across runs.
void figure(const QString &id, const QString &label, double ms, Target target = {},
            std::optional<double> referenceMs = std::nullopt);
void memoryFigure(const QString &id, const QString &label, double megabytes, Target target = {});
// A count or other number that is neither a time nor memory.
void note(const QString &text);
// A target met or not that is no number (a preview reaches its last page):
// marked PASS or FAIL in the summary, never failing the run.
void targetMet(const QString &id, const QString &label, bool met, const QString &detail = {});
// A result check: the client's path and its reference (or the rows before
// and after) agree.  A failed check fails scripts/bench.
bool check(const QString &id, bool ok, const QString &detail = {});
// Checks failed so far in this program.
int failedChecks();

// Peak resident memory of this process, MB (getrusage).
double peakResidentMb();

// Shows a window and returns once it is painted: shown, events processed,
// and the whole window drawn (QWidget::grab paints every visible child).
void showPainted(QWidget &window);

// Installs a message service that prints what the user would be told to
// stderr and answers every question "no"; a message during a figure means
// the window failed, which messagesShown() tells.
void installPrintedMessages();
int messagesShown();

// A value as text the same way whatever read it: NULL as \N, numbers
// without trailing zeros, dates ISO.
QString canonical(const QVariant &value);
QString canonicalText(const QString &text);
using Rows = QList<QStringList>;
Rows rowsOf(const Dataset &dataset);
// "" when equal, else what differs first.
QString compareRows(const Rows &client, const Rows &reference);
// Rows of a store's own structures against the statement's rows: as many
// rows, and every value of each client row among the values of the
// reference row at the same place.  "" when they agree.
QString compareContained(const Rows &client, const Rows &reference);

// A digest of a query's rows, for results too big to hold twice.
QString digest(const QString &connection, const QString &statement);

} // namespace bench
} // namespace kordel
