#pragma once

#include "core/connectionstring.h"
#include "core/datamodule.h"
#include "db/dberror.h"
#include "db/sqlparams.h"
#include "testdatabase.h"
#include "widgets/guarded.h"

namespace kordel::test {

// The server goes away under the client, as in a restart that takes a
// while: the client's connection is dropped, and every attempt to connect
// again is refused until end().  The client connects again as it would
// after a lost server; the destructor leaves it connected.
class ServerOutage
{
public:
    explicit ServerOutage(const TestDatabase &db) : m_db(db)
    {
        setReconnectHandler([this] { return !m_down ? m_db.data().reconnect() : false; });
        const QVariant pid = m_db.scalar(QStringLiteral("select pg_backend_pid()"));
        DataModule other(nullptr, QStringLiteral("outage"));
        other.connectTo(connectionString(m_db.name(), TestDatabase::host()));
        // Waits until the backend is gone, so the next statement finds it so.
        sql::scalar(other.connectionName(),
                    QStringLiteral("select pg_terminate_backend(:pid::integer, 10000)"),
                    {{QStringLiteral("pid"), pid}});
    }
    ~ServerOutage()
    {
        end();
        // Whether or not the client noticed the loss, it is connected after.
        try {
            m_db.scalar(QStringLiteral("select 1"));
        } catch (const DbError &) {
            m_db.data().reconnect();
        }
        setReconnectHandler({});
    }
    ServerOutage(const ServerOutage &) = delete;
    ServerOutage &operator=(const ServerOutage &) = delete;

    // The server answers again.
    void end() { m_down = false; }

private:
    const TestDatabase &m_db;
    bool m_down = true;
};

} // namespace kordel::test
