#include "core/monthlock.h"

#include "db/command.h"

using namespace Qt::StringLiterals;

namespace kordel {
// One 64-bit key per month, well away from small numbers other software may
// lock; the per-row locks of the upkeep use the two-key form and never meet it.
qint64 monthLockKey(int month, int year)
{
    constexpr qint64 base = 0x4b64'7462'0000'0000LL;
    return base + qint64(year) * 100 + month;
}

namespace {

qint64 monthPlanKey(int month, int year)
{
    constexpr qint64 base = 0x4b64'7470'0000'0000LL;
    return base + qint64(year) * 100 + month;
}

} // namespace

void holdMonth(const QString &connectionName, int month, int year)
{
    sql::exec(connectionName, u"select pg_advisory_xact_lock(:k::bigint)"_s,
              {{u"k"_s, monthLockKey(month, year)}});
}

void holdOpenMonth(const QString &connectionName, int month, int year)
{
    // The month is looked up once it is held: the guard reads the closes
    // with a snapshot of its own, taken after the lock was granted.
    sql::exec(
        connectionName,
        u"select pg_advisory_xact_lock(:k::bigint), accounts_dep.month_guard(:y::integer, :m::integer)"_s,
        {{u"k"_s, monthLockKey(month, year)}, {u"y"_s, year}, {u"m"_s, month}});
}

void refuseClosedMonth(const QString &connectionName, int month, int year)
{
    sql::exec(connectionName, u"select accounts_dep.month_guard(:y::integer, :m::integer)"_s,
              {{u"y"_s, year}, {u"m"_s, month}});
}

void planMonth(const QString &connectionName, int month, int year)
{
    sql::exec(connectionName, u"select pg_advisory_xact_lock_shared(:k::bigint)"_s,
              {{u"k"_s, monthPlanKey(month, year)}});
}

QString rememberMonthLookSql(const QString &name)
{
    return u"select set_config('"_s + name + u"', pg_current_snapshot()::text, true)"_s;
}

QString writtenSinceLookSql(const QString &name)
{
    const QString look = u"current_setting('"_s + name + u"')::pg_snapshot"_s;
    return u"select distinct w.w_id from accounts_dep.month_written w where w.year = :y and w.month = :m "
           "and ((w.xid >= pg_snapshot_xmin("_s +
           look + u") and not pg_visible_in_snapshot(w.xid, "_s + look +
           u")) or w.xid = pg_current_xact_id_if_assigned())"_s;
}

QString hoursWorkersWrittenSinceLookSql(const QString &name)
{
    return u"select w.w_id::integer from ("_s + writtenSinceLookSql(name) +
           u") w where w.w_id = trunc(w.w_id) and w.w_id between -2147483648 and 2147483647"_s;
}

void forgetMonthWritten(const QString &connectionName, int month, int year)
{
    sql::exec(connectionName,
              u"with alone as (select pg_try_advisory_xact_lock(:k::bigint) as alone) "
              "delete from accounts_dep.month_written w using alone where alone.alone and w.year = :y "
              "and w.month = :m and w.xid is distinct from pg_current_xact_id_if_assigned()"_s,
              {{u"k"_s, monthPlanKey(month, year)}, {u"y"_s, year}, {u"m"_s, month}});
}

void giveMonthMemory(const QString &connectionName)
{
    sql::exec(connectionName, u"set local work_mem = '64MB'"_s);
}

} // namespace kordel
