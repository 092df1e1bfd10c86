#include "core/datamodule.h"

#include "db/dberror.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <mutex>

using namespace Qt::StringLiterals;

namespace kordel {

namespace {

// Timestamps are read as local times.  With TZ unset the C library looks at
// /etc/localtime again for every one it converts (a journal of thousands of
// rows paid a file system call per row); named, the zone is read once.  Done
// by the first data module, which the program makes before any other thread.
void nameLocalTimeZone()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!qEnvironmentVariableIsSet("TZ"))
            qputenv("TZ", ":/etc/localtime");
    });
}

} // namespace

DataModule::DataModule(QObject *parent, const QString &connectionName)
    : QObject(parent), m_connectionName(connectionName)
{
    nameLocalTimeZone();
    setObjectName(u"DataModule6"_s);
    m_control = new Dataset(m_connectionName, u"Control"_s, QString(), this);
}

DataModule::~DataModule()
{
    // Datasets and commands hold queries on the connection: drop them first.
    const auto children = findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

void DataModule::connectTo(const QString &connectionString)
{
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                          ? QSqlDatabase::database(m_connectionName, false)
                          : QSqlDatabase::addDatabase(u"QODBC"_s, m_connectionName);
    db.close();
    // Money stays exact: numeric columns arrive as decimal text.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    db.setDatabaseName(connectionString);
    // An unreachable server must not keep the client waiting.
    db.setConnectOptions(u"SQL_ATTR_LOGIN_TIMEOUT=15"_s);
    sql::nextConnectionGeneration();
    if (!db.open())
        throw DbError::fromSql(db.lastError(), u"connect"_s);
    // The month statements cost enough to be JIT-compiled, which takes the
    // server far longer than running them.
    sql::exec(m_connectionName, u"set jit = off"_s);
}

bool DataModule::isConnected() const
{
    return QSqlDatabase::contains(m_connectionName) &&
           QSqlDatabase::database(m_connectionName, false).isOpen();
}

bool DataModule::reconnect()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    db.close();
    sql::nextConnectionGeneration();
    if (!db.open())
        throw DbError::fromSql(db.lastError(), u"connect"_s);
    sql::exec(m_connectionName, u"set jit = off"_s);
    return true;
}

Check DataModule::countCheck(const QString &statement, const Params &params, const QString &refusal)
{
    Dataset &check = control();
    check.close();
    check.setSql(statement);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        check.setParam(it.key(), it.value());
    check.open();
    const int count = check.intValue(u"cnt"_s);
    check.close();
    return count > 0 ? Check::refused(refusal) : Check::passed();
}

void DataModule::recordBuildStamp(const BuildStamp &build)
{
    Dataset ver(m_connectionName, u"ver"_s, u"select d, t from accounts_dep.ver limit 1"_s);
    ver.open();
    if (ver.isEmpty())
        throw DbError(u"В таблице accounts_dep.ver нет строки."_s);
    if (!build.isNewerThan(ver.intValue(u"d"_s), ver.intValue(u"t"_s)))
        return;
    // The comparison is repeated in the update, so that of two clients
    // starting at once the newer build wins.
    sql::exec(m_connectionName,
              u"update accounts_dep.ver set d=:d, t=:t "
              "where ctid = (select ctid from accounts_dep.ver limit 1) "
              "and (coalesce(d, 0) < :d or (coalesce(d, 0) = :d and coalesce(t, 0) < :t))"_s,
              {{u"d"_s, build.dateNumber}, {u"t"_s, build.seconds}});
}

} // namespace kordel
