#include "db/sqlparams.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;

namespace kordel::sql {

namespace {

// Numbers only grow, so the later of a thread's and a connection's
// generation changes whenever either does.
quint64 nextNumber()
{
    static std::atomic<quint64> numbers{0};
    return numbers.fetch_add(1, std::memory_order_relaxed) + 1;
}

struct Generations
{
    quint64 thread = 0;
    QHash<QString, quint64> connections;
};

Generations &generations()
{
    thread_local Generations perThread;
    return perThread;
}

} // namespace

quint64 connectionGeneration(const QString &connectionName)
{
    const Generations &g = generations();
    return std::max(g.thread, g.connections.value(connectionName));
}

void nextConnectionGeneration(const QString &connectionName)
{
    generations().connections.insert(connectionName, nextNumber());
}

quint64 connectionGeneration()
{
    return generations().thread;
}

void nextConnectionGeneration()
{
    generations().thread = nextNumber();
}

void bind(QSqlQuery &query, const QString &statement, const Params &params)
{
    Q_UNUSED(statement);
    // A name the statement does not use is ignored by Qt's placeholder map.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.bindValue(u':' + it.key(), it.value());
}

} // namespace kordel::sql
