#pragma once

#include <QString>

namespace kordel {

class DbError;

// A scoped transaction: rolls back unless committed.  A transaction opened
// while another is running on the same connection joins it; the outer one
// commits or rolls back the whole.  Any failed statement spoils the whole
// transaction, also one whose error was caught and not passed on: the
// commit then rolls back and tells that error.  (On the client's own
// connection the driver's statement savepoints are off, so the server
// itself refuses every statement after a failed one until the rollback.)
class Transaction
{
public:
    explicit Transaction(const QString &connectionName);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit(); // throws DbError when the server refuses or a statement failed

    // A statement on the connection failed: a transaction running there
    // can no longer commit, and its commit tells this error.  The data
    // layer calls it on every error.
    static void noteFailure(const QString &connectionName, const DbError &error);

private:
    QString m_connectionName;
    bool m_outer = false;
    bool m_done = false;
};

} // namespace kordel
