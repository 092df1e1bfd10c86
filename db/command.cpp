/*
 * Runs data-changing statements on a named connection. A Command keeps its prepared statement
 * across calls, while sql::exec and sql::scalar prepare a fresh statement each time. Every failure
 * goes through raise, which reports it to Transaction and then throws a DbError. A Command
 * prepares again when its text changes or when the connection's generation differs from the one it
 * prepared on.
 */
#include "db/command.h"

#include "db/dberror.h"
#include "db/transaction.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace kordel {
namespace {

// Every failed statement spoils a transaction running on its connection.
[[noreturn]] void raise(const QString &connectionName, const QSqlError &error, const QString &statement)
{
    const DbError failure = DbError::fromSql(error, statement);
    // The failure is recorded before the throw, so the transaction knows of it even when a caller
    // catches the DbError and carries on.
    Transaction::noteFailure(connectionName, failure);
    throw failure;
}

} // namespace

Command::Command(const QString &connectionName, const QString &name, const QString &text, QObject *parent)
    : QObject(parent), m_connectionName(connectionName), m_text(text)
{
    setObjectName(name);
}

void Command::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Dropping the prepared statement makes the next prepare parse the new text.
    m_query.reset();
}

void Command::prepare()
{
    const quint64 generation = sql::connectionGeneration(m_connectionName);
    // A statement prepared on an earlier generation of the connection is not reused and is
    // prepared again here.
    if (m_query && m_generation == generation)
        return;
    m_query.reset();
    // The false argument fetches the connection without opening it.
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    if (!query.prepare(m_text))
        raise(m_connectionName, query.lastError(), m_text);
    m_query = std::move(query);
    m_generation = generation;
}

int Command::execute()
{
    prepare();
    sql::bind(*m_query, m_text, m_params);
    if (!m_query->exec()) {
        const QSqlError error = m_query->lastError();
        m_query.reset(); // a broken handle must not serve the next call
        raise(m_connectionName, error, m_text);
    }
    // The count is read before finish(), which releases the result.
    const int affected = m_query->numRowsAffected();
    m_query->finish();
    return affected;
}

int Command::run(const QString &text, const Params &params)
{
    setText(text);
    // The parameters replace any set earlier with setParam rather than adding to them.
    m_params = params;
    return execute();
}

QVariant Command::runReturning(const QString &text, const Params &params)
{
    setText(text);
    m_params = params;
    prepare();
    sql::bind(*m_query, m_text, m_params);
    // A statement that runs but yields no row is a failure as well. If no error was recorded, the
    // DbError carries the generic unknown-error text.
    if (!m_query->exec() || !m_query->next()) {
        const QSqlError error = m_query->lastError();
        m_query.reset();
        raise(m_connectionName, error, m_text);
    }
    QVariant value = m_query->value(0);
    m_query->finish();
    return value;
}

namespace sql {

int exec(const QString &connectionName, const QString &statement, const Params &params)
{
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        raise(connectionName, query.lastError(), statement);
    bind(query, statement, params);
    if (!query.exec())
        raise(connectionName, query.lastError(), statement);
    return query.numRowsAffected();
}

QVariant scalar(const QString &connectionName, const QString &statement, const Params &params)
{
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        raise(connectionName, query.lastError(), statement);
    bind(query, statement, params);
    if (!query.exec())
        raise(connectionName, query.lastError(), statement);
    // No row and no error gives a null QVariant, whereas runReturning throws in that case.
    if (!query.next()) {
        if (query.lastError().isValid())
            raise(connectionName, query.lastError(), statement);
        return {};
    }
    return query.value(0);
}

} // namespace sql
} // namespace kordel
