#pragma once

#include "reports/statement.h"
#include "reports/statementstore.h"
#include "widgets/report.h"

#include <memory>

namespace kordel::reports {

// Pay statements as a report table: each statement begins on a page of its
// own with its title and the worker's name, then the piecework, household
// works and average piecework line by line, the totals, and how each figure
// of the other windows follows from them.

// "Расчётный листок за период с 01.03.2025 по 01.04.2025".
QString statementTitle(const Period &period);

// Every statement of a period, in the order given.
report::Report statementsReport(const QList<Statement> &statements, const Period &period);
// One worker's statement.
report::Report statementReport(const Statement &statement);

// Every statement of a period read batch by batch of workers, as the
// preview shows them while it reads: a few workers first, then more.
std::unique_ptr<report::Feed> statementsFeed(const StatementStore &store, const Period &period,
                                             ProductKind kind, int firstBatch = 40, int laterBatch = 1000);

} // namespace kordel::reports
