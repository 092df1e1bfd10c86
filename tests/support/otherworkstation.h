#pragma once

#include "core/connectionstring.h"
#include "core/datamodule.h"
#include "db/dberror.h"
#include "db/transaction.h"
#include "testdatabase.h"

#include <QThread>
#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace kordel::test {

// Another workstation on a connection of its own: it opens a transaction,
// makes its writes and commits.  Run while the test acts, it holds its
// transaction a moment before committing, so that what the test does has
// to wait for it.
class OtherWorkstation
{
public:
    using Work = std::function<void(DataModule &client)>;

    // `writes` run in the open transaction before the test acts,
    // `atCommit` after the moment held, right before the commit.
    OtherWorkstation(const TestDatabase &db, QString name, Work writes, Work atCommit = {})
        : m_db(db), m_name(std::move(name)), m_writes(std::move(writes)), m_atCommit(std::move(atCommit))
    {}

    // Start to commit, here and now.
    void run() { work(false); }

    // Runs the action while the workstation, in a thread, holds its
    // transaction; true when the action ended only after the commit, as one
    // that had to wait for it.
    bool whileHeld(const std::function<void()> &action)
    {
        std::thread thread([this] { work(true); });
        while (m_stage == 0)
            QThread::msleep(5);
        action();
        const bool waited = m_stage == 2;
        thread.join();
        return waited;
    }

    bool committed() const { return m_stage == 2; }
    // The database's message when the workstation failed; empty when not.
    const QString &error() const { return m_error; }

private:
    void work(bool hold)
    {
        try {
            DataModule client(nullptr, m_name);
            client.connectTo(connectionString(m_db.name(), TestDatabase::host()));
            Transaction transaction(m_name);
            m_writes(client);
            m_stage = 1;
            if (hold)
                QThread::msleep(400); // the test acts meanwhile and has to wait
            if (m_atCommit)
                m_atCommit(client);
            m_stage = 2;
            transaction.commit();
        } catch (const DbError &e) {
            m_error = e.message();
            m_stage = 2;
        }
    }

    const TestDatabase &m_db;
    QString m_name;
    Work m_writes, m_atCommit;
    std::atomic<int> m_stage = 0;
    QString m_error;
};

} // namespace kordel::test
