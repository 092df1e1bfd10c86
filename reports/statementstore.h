#pragma once

#include "reports/statement.h"

#include <QList>
#include <QString>

namespace kordel::reports {

// The pay statements of a period: the workers with journal rows or
// household records in it, in name order (namesakes apart by their id),
// each with every row of his.  All workers are read with four statements
// (the workers and where the windows find them; the names of the products,
// operations, kinds and groups the rows refer to; the journal rows; the
// household records), one worker with the same statements limited to him.
// Errors are thrown as DbError.
class StatementStore
{
public:
    explicit StatementStore(const QString &connectionName) : m_connection(connectionName) {}

    // Every worker of the period.
    QList<StatementSource> read(const Period &period) const;
    // One worker, also when he has nothing in the period.
    StatementSource readWorker(const Period &period, int workerId) const;

    // The statements as they are shown: composed, those with nothing to
    // show left out (the product kind may leave a worker without rows).
    QList<Statement> statements(const Period &period, ProductKind kind) const;
    // One worker's, all product kinds: a worker a timesheet lists without
    // rows in the period gets his statement with nothing in it.
    Statement statement(const Period &period, int workerId) const;

    // The workers of the period's statements, in their order, without
    // reading their rows.
    QList<int> statementWorkers(const Period &period) const;
    // The statements of a batch of those workers, by the same statements
    // limited to the batch: read batch by batch in the order of
    // statementWorkers(), they are the statements of the whole period.
    QList<Statement> statements(const Period &period, ProductKind kind, const QList<int> &workers) const;

private:
    QList<StatementSource> readSources(const Period &period, std::optional<int> workerId,
                                       const QList<int> *batch = nullptr) const;
    static QList<Statement> compose(const QList<StatementSource> &sources, const Period &period,
                                    ProductKind kind);

    QString m_connection;
};

} // namespace kordel::reports
