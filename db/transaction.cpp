/*
 * Lets nested Transaction scopes on one connection share a single database transaction, through a
 * per-thread map from connection name to nesting depth and failure flags. Only the scope that
 * finds depth zero begins the transaction and becomes the outer one. An inner scope ending
 * uncommitted, or a noted statement error, makes the outer commit roll back and throw.
 */
#include "db/transaction.h"

#include "db/dberror.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <optional>

using namespace Qt::StringLiterals;

namespace kordel {
namespace {

struct State
{
    int depth = 0;
    bool failed = false;                    // an inner scope ended without commit
    std::optional<DbError> statementFailed; // the first statement that failed inside it
};

QHash<QString, State> &states()
{
    // Each thread has its own map, so depths never mix across threads.
    thread_local QHash<QString, State> map; // connections are used by one thread each
    return map;
}

} // namespace

Transaction::Transaction(const QString &connectionName) : m_connectionName(connectionName)
{
    State &state = states()[connectionName];
    if (state.depth == 0) {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (!db.transaction())
            throw DbError::fromSql(db.lastError(), u"begin"_s);
        m_outer = true;
        // Clears flags left over from an earlier transaction on this connection.
        state.failed = false;
        state.statementFailed.reset();
    }
    ++state.depth;
}

void Transaction::noteFailure(const QString &connectionName, const DbError &error)
{
    const auto found = states().find(connectionName);
    // Keeps only the first error, and only while a transaction is open.
    if (found != states().end() && found->depth > 0 && !found->statementFailed)
        found->statementFailed = error;
}

Transaction::~Transaction()
{
    // commit() has already lowered the depth.
    if (m_done)
        return;
    State &state = states()[m_connectionName];
    --state.depth;
    if (m_outer) {
        QSqlDatabase::database(m_connectionName, false).rollback();
        state.failed = false;
        state.statementFailed.reset();
    } else {
        // The outer commit will roll back the whole.
        state.failed = true;
    }
}

void Transaction::commit()
{
    Q_ASSERT(!m_done);
    m_done = true;
    State &state = states()[m_connectionName];
    --state.depth;
    if (!m_outer)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // A statement's error wins over an inner scope's failure.
    if (state.statementFailed) {
        // Told even when the caller went on after the error: nothing of
        // the transaction is kept.
        const DbError error = *state.statementFailed;
        state.failed = false;
        state.statementFailed.reset();
        db.rollback();
        throw error;
    }
    if (state.failed) {
        state.failed = false;
        db.rollback();
        throw DbError(u"Изменения отменены: часть действия не выполнена."_s);
    }
    if (!db.commit()) {
        // Taken before rollback() can replace lastError().
        const DbError error = DbError::fromSql(db.lastError(), u"commit"_s);
        db.rollback();
        throw error;
    }
}

} // namespace kordel
