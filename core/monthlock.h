#pragma once

#include <QString>

namespace kordel {

// A month of the hours timesheet is rebuilt as a whole while single day
// cells are kept by the hours upkeep of every workstation.  Both take a
// transaction-scoped advisory lock on the month: the upkeep shared, so
// upkeeps never wait for each other, the rebuild exclusively, so it never
// meets an upkeep half way and no cell is lost or doubled.  Both hold the
// lock until their transaction ends.
// The key both take, for statements that lock the month themselves (the
// upkeep shares it with the row's key in one statement).
qint64 monthLockKey(int month, int year);
// The rebuild's hold; throws DbError.
void holdMonth(const QString &connectionName, int month, int year);
// The hold of a rebuild, which then refuses a month the administrator
// closed (refuseClosedMonth), in one round trip: while the month is held
// every workstation's save waits.
void holdOpenMonth(const QString &connectionName, int month, int year);
// Refuses a month the administrator closed, as the database refuses every
// write dated in it (DbError::closedMonthRefusal()): for the work on a whole
// month, which may find no row to be refused on.  Shares the month's lock,
// when it is not held already.
void refuseClosedMonth(const QString &connectionName, int month, int year);
// A rebuild plans its writes without holding the month and, holding it,
// plans again the workers written since it looked, as the database records
// them (accounts_dep.month_written).  While it plans it shares the month's
// plan, so that no other rebuild forgets that record meanwhile.
void planMonth(const QString &connectionName, int month, int year);
// A statement that remembers, under the setting `name` until the
// transaction ends, which writers a look at the month's rows starting now
// does not see.
QString rememberMonthLookSql(const QString &name);
// The workers (w_id, empty for a record without one) whose hours rows or
// household records of the month :m of :y a writer wrote that the look
// remembered under `name` did not see, or this transaction wrote.
QString writtenSinceLookSql(const QString &name);
// The same workers for the hours rows' w_id: those that are one.
QString hoursWorkersWrittenSinceLookSql(const QString &name);
// Holding the month: forgets the record of workers written in it, unless
// another rebuild of the month is planning (its look may not see them yet).
// This transaction's own entries stay for a rebuild after it in it.
void forgetMonthWritten(const QString &connectionName, int month, int year);
// Gives the statements of the running transaction over a whole month of a
// big factory the memory to group, pivot and sort its rows in, which the
// server's default would spill to disk.  Until the transaction ends.
void giveMonthMemory(const QString &connectionName);

} // namespace kordel
