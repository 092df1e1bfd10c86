/*
 * Computes distributed pay and keeps each paid worker's distribution list in
 * accounts_dep.painting_temp. The free functions turn the list's total money and hours into an
 * hourly rate times the kind's coefficient, and round exact halves to even on top of Decimal's
 * rounding away from zero. DistributionStore takes a session advisory lock per paid worker in
 * take(). Every later action first calls holdsList(), which checks that lock and compares the rows
 * with m_seen, the text snapshot taken after the last own write. save() writes one SMENA row and
 * clears the list in one transaction, and release() clears the list and unlocks it when the window
 * closes.
 */
#include "brigade/distributionstore.h"

#include "core/datamodule.h"
#include "core/vocabulary.h"
#include "db/transaction.h"

using namespace Qt::StringLiterals;

namespace kordel {
namespace distribution {

Decimal coefficient(Distribution kind)
{
    switch (kind) {
    case Distribution::Brigade:
        return *Decimal::parse(u"0.7");
    case Distribution::Painting:
        return *Decimal::parse(u"1.2");
    case Distribution::Hanging:
        return *Decimal::parse(u"0.4");
    }
    // Reached only for a value outside the three enumerators: a default Decimal.
    return {};
}

int code(Distribution kind)
{
    switch (kind) {
    case Distribution::Brigade:
        return vocabulary::Brigade;
    case Distribution::Painting:
        return vocabulary::Painting;
    case Distribution::Hanging:
        return vocabulary::Hanging;
    }
    return 0;
}

namespace {

bool lastDigitOdd(const Decimal &value, int scale)
{
    // Parity is read from the last character of the value written with `scale` places. For
    // example, 2.35 at scale 2 ends in '5' and is odd, and a minus sign does not change the last
    // digit.
    const QString text = value.toString(scale);
    return (text.back().unicode() - u'0') % 2 != 0;
}

// One unit of the last place kept, and half of it, with a sign.
Decimal unit(int scale, bool negative)
{
    // For scale 2 and negative the text is "-0.01". unit(scale + 1) times 5 gives the half, for
    // example 0.001 × 5 = 0.005.
    const QString text = (negative ? u"-0."_s : u"0."_s) + QString(scale - 1, u'0') + u"1"_s;
    return *Decimal::parse(text);
}

} // namespace

Decimal roundHalfEven(const Decimal &value, int scale)
{
    // A value with no more places than asked has nothing to round.
    if (value.scale() <= scale)
        return value;
    const Decimal away = value.rounded(scale); // halves away from zero
    const bool negative = value < Decimal();
    const Decimal half = unit(scale + 1, negative) * Decimal::fromInt(5);
    if (away - value == half && lastDigitOdd(away, scale))
        return away - unit(scale, negative);
    return away;
}

Decimal divideHalfEven(const Decimal &a, const Decimal &b, int scale)
{
    // An exact half can't be seen in the digits of the rounded quotient, so it is found by
    // multiplying the midpoint back. Example: 1 ÷ 8 at scale 2 gives 0.13 with midpoint 0.125.
    // 0.125 × 8 = 1 and 3 is odd, so the result is 0.12. 1 ÷ 3 gives 0.33, but 0.325 × 3 ≠ 1, so
    // 0.33 is kept.
    const Decimal away = Decimal::divide(a, b, scale);
    // The quotient is negative when exactly one operand is, so the half and the unit step back
    // towards zero.
    const bool negative = (a < Decimal()) != (b < Decimal());
    // Exactly a half when the midpoint below the rounded quotient, times b,
    // gives a back without remainder.
    const Decimal midpoint = away - unit(scale + 1, negative) * Decimal::fromInt(5);
    if (midpoint * b == a && lastDigitOdd(away, scale))
        return away - unit(scale, negative);
    return away;
}

// Both figures divide by the total hours once, so pay is not the rounded rate times the hours.
// Example: money 100, hours 6, brigade 0.7 gives 70 weighted. The rate is 70 ÷ 6 = 11.67, and pay
// for 8 hours is 560 ÷ 6 = 93.33, not 11.67 × 8 = 93.36.
std::optional<Pay> compute(const Decimal &totalMoney, const Decimal &totalHours, int hoursWorked,
                           Distribution kind)
{
    // Zero total hours would divide by zero, and the caller shows an error for this case instead.
    if (totalHours.isZero())
        return std::nullopt;
    const Decimal weighted = totalMoney * coefficient(kind);
    return Pay{divideHalfEven(weighted, totalHours, 2),
               divideHalfEven(weighted * Decimal::fromInt(hoursWorked), totalHours, 2)};
}

} // namespace distribution

// f_count in painting_temp holds the hourly rate, as add() writes row.rate into it. That is why
// both queries show money as f_count × f_time.
DistributionStore::DistributionStore(DataModule &dataModule)
    : m_data(dataModule), m_upkeep(dataModule),
      // The reference worker's name is found as the journal's picks find
      // it: by the person's id or by his code.
      m_list(dataModule.connectionName(), u"painting_temp"_s,
             u"SELECT p.s_caption w_fio, pt.id_p, pt.id, pt.f_time, (pt.f_count*pt.f_time)::t_money f_count, "
             "vo.vid\nFROM accounts_dep.painting_temp pt\n"
             "left join accounts_dep.vid_oper vo on pt.v_id=vo.id\n"
             "left join cmn_contractor.person p on (p.id=pt.id_w or p.s_code::t_id=pt.id_w)\n"
             "where pt.id_p =:p_id::numeric order by pt.id"_s),
      m_totals(dataModule.connectionName(), u"painting_temp_sum"_s,
               u"SELECT pt.id_p, sum(pt.f_count*pt.f_time)::t_money f_count,sum(pt.f_time)::t_money f_time\n"
               "FROM accounts_dep.painting_temp pt\nwhere pt.id_p =:p_id::numeric group by pt.id_p"_s),
      m_delete(dataModule.connectionName(), u"DelSmena"_s),
      m_insert(dataModule.connectionName(), u"ins_person"_s),
      m_write(dataModule.connectionName(), u"SmenaIU"_s)
{
    // Worker 0 parameterises both datasets before any pick; reopen() sets the held worker.
    m_list.setParam(u"p_id"_s, 0);
    m_totals.setParam(u"p_id"_s, 0);
}

DistributionStore::~DistributionStore() = default;

// The Hanging code goes in the high 32 bits and the worker id in the low 32. For example, worker
// 17 gives Hanging·2³² + 17. holdsLock() splits the same key back into classid and objid.
qint64 DistributionStore::lockKey(int paidWorker)
{
    // Apart from every other advisory lock of the client, which take two
    // int keys.
    return (qint64(vocabulary::Hanging) << 32) + paidWorker;
}

void DistributionStore::clearRows(int paidWorker)
{
    // Deletes the whole list without checking the lock, so callers must hold it or be taking it.
    m_delete.run(u"DELETE FROM accounts_dep.painting_temp WHERE id_p=:p::numeric"_s, {{u"p"_s, paidWorker}});
}

QString DistributionStore::listTakenMessage()
{
    return u"Список распределения этого работника уже заполняется на другом рабочем месте. Выберите его позже."_s;
}

// A different worker is locked before the previous one is released, so a refusal leaves the
// earlier list held and untouched. The same worker is not locked a second time, because session
// advisory locks stack and would then need two unlocks.
Check DistributionStore::take(int paidWorker)
{
    if (paidWorker != m_paidWorker) {
        const bool locked = sql::scalar(m_data.connectionName(), u"select pg_try_advisory_lock(:k::bigint)"_s,
                                        {{u"k"_s, lockKey(paidWorker)}})
                                .toBool();
        if (!locked)
            return Check::refused(listTakenMessage());
        // m_paidWorker still names the old worker here, so release() clears and unlocks that one,
        // while the new lock is already held.
        release();
        m_paidWorker = paidWorker;
    } else if (!holdsLock()) {
        // Lost with the connection and taken elsewhere since.
        letGo(false);
        return Check::refused(listTakenMessage());
    }
    // Rows left from an earlier unsaved session are deleted. The emptied snapshot then equals
    // rowsNow() of an empty list, which is the empty string.
    clearRows(paidWorker);
    m_seen.clear();
    return Check::passed();
}

void DistributionStore::release()
{
    m_list.close();
    m_totals.close();
    // holdsList() decides whether the rows are still this workstation's; on refusal it has already
    // let the list go, so nothing is deleted.
    if (m_paidWorker == 0 || holdsList().isRefused())
        return;
    try {
        clearRows(m_paidWorker);
    } catch (...) {
        // The lock is given up even when the delete throws, and the error then travels on.
        letGo(true);
        throw;
    }
    letGo(true);
}

// Held by this session, or taken again when the server let it go with a lost
// connection and no other workstation has it.  Taken once only: a session's
// advisory locks count how often they were taken.
bool DistributionStore::holdsLock()
{
    const qint64 key = lockKey(m_paidWorker);
    // For a bigint key, pg_locks shows the advisory lock with objsubid 1, its high 32 bits in
    // classid and its low 32 bits in objid. pg_try_advisory_lock runs only when no granted lock
    // for this backend is found.
    return sql::scalar(m_data.connectionName(),
                       u"select case when exists(select from pg_locks where locktype = 'advisory' "
                       "and pid = pg_backend_pid() and granted and objsubid = 1 "
                       "and classid::bigint = :high::bigint and objid::bigint = :low::bigint) then true "
                       "else pg_try_advisory_lock(:k::bigint) end"_s,
                       {{u"high"_s, key >> 32}, {u"low"_s, key & 0xffffffff}, {u"k"_s, key}})
        .toBool();
}

// The held list's rows, each with all it carries, in one text: two reads are
// equal only when no row came, went or changed in between (ids are never
// reused).
QString DistributionStore::rowsNow()
{
    // Rows are joined in id order, so the same rows always give the same text, and an empty list
    // gives an empty string.
    return sql::scalar(
               m_data.connectionName(),
               u"select coalesce(string_agg(format('%s/%s/%s/%s/%s', id, id_w, v_id, f_count, f_time), "
               "',' order by id), '') from accounts_dep.painting_temp where id_p = :p::numeric"_s,
               {{u"p"_s, m_paidWorker}})
        .toString();
}

// Forgets the held list without touching its rows.
void DistributionStore::letGo(bool unlock)
{
    // The held id is saved and the fields are cleared before the unlock runs, so even if the
    // unlock throws, the object no longer claims the list.
    const int held = m_paidWorker;
    m_paidWorker = 0;
    m_seen.clear();
    m_list.close();
    m_totals.close();
    // unlock is false where holdsLock() has just found the lock not held by this session.
    if (unlock && held != 0) {
        sql::exec(m_data.connectionName(), u"select pg_advisory_unlock(:k::bigint)"_s,
                  {{u"k"_s, lockKey(held)}});
    }
}

Check DistributionStore::holdsList()
{
    if (m_paidWorker == 0)
        return Check::refused(listTakenMessage());
    // The lock is checked before the rows, since rows could still change while it is not held.
    if (!holdsLock()) {
        letGo(false);
        return Check::refused(listTakenMessage());
    }
    if (rowsNow() != m_seen) {
        // Filled elsewhere while the lock was lost: those rows are the other
        // workstation's.
        letGo(true);
        return Check::refused(listTakenMessage());
    }
    return Check::passed();
}

Check DistributionStore::reopen()
{
    // Both datasets are closed first, so a refusal leaves nothing of the lost list open for the
    // grid.
    m_list.close();
    m_totals.close();
    if (Check held = holdsList(); held.isRefused())
        return held;
    m_list.setParam(u"p_id"_s, m_paidWorker);
    m_totals.setParam(u"p_id"_s, m_paidWorker);
    m_list.open();
    m_totals.open();
    return Check::passed();
}

Check DistributionStore::add(const ReferenceRow &row)
{
    // The check, the insert and the new snapshot share one transaction, and m_seen changes only
    // after the commit has gone through. Rate and hours are passed as text cast to numeric.
    Transaction transaction(m_data.connectionName());
    if (Check held = holdsList(); held.isRefused())
        return held;
    m_insert.run(u"insert into accounts_dep.painting_temp(id_p, id_w, v_id, f_count, f_time, color) "
                 "values(:p, :w, :v, :rate::numeric, :t::numeric, 0)"_s,
                 {{u"p"_s, m_paidWorker},
                  {u"w"_s, row.worker},
                  {u"v"_s, row.kind},
                  {u"rate"_s, row.rate.toString()},
                  {u"t"_s, row.hours.toString()}});
    const QString seen = rowsNow();
    transaction.commit();
    m_seen = seen;
    return Check::passed();
}

Check DistributionStore::removeRow(int rowId)
{
    Transaction transaction(m_data.connectionName());
    if (Check held = holdsList(); held.isRefused())
        return held;
    // id_p in the condition keeps a row id of another worker's list from being deleted.
    m_delete.run(u"DELETE FROM accounts_dep.painting_temp WHERE id=:id and id_p=:p::numeric"_s,
                 {{u"id"_s, rowId}, {u"p"_s, m_paidWorker}});
    const QString seen = rowsNow();
    transaction.commit();
    m_seen = seen;
    return Check::passed();
}

std::optional<DistributionStore::Totals> DistributionStore::currentTotals() const
{
    // Reads the totals dataset as last opened, not the database. The grouped query yields no row
    // for an empty list, hence nothing is returned.
    if (!m_totals.isOpen() || m_totals.isEmpty())
        return std::nullopt;
    return Totals{m_totals.decimal(u"f_count"_s), m_totals.decimal(u"f_time"_s)};
}

Check DistributionStore::save(Distribution kind, const Decimal &pay, int hoursWorked, const QDate &date,
                              int shift, const Totals &paidFrom)
{
    if (Check held = holdsList(); held.isRefused())
        return held;
    const int code = distribution::code(kind);
    Transaction transaction(m_data.connectionName());
    if (Check hours = HoursUpkeep::checkRecordHours(hoursWorked); hours.isRefused())
        return hours; // a day has 24 hours; nothing written, the list stays
    // The database sums, cast to t_money as the totals query casts them, must equal the totals the
    // shown pay came from. A row added or removed since the last read therefore refuses the save.
    const bool unchanged = sql::scalar(m_data.connectionName(),
                                       u"select coalesce(sum(f_count*f_time)::t_money, 0) = :money::numeric "
                                       "and coalesce(sum(f_time)::t_money, 0) = :hours::numeric "
                                       "from accounts_dep.painting_temp where id_p = :p::numeric"_s,
                                       {{u"money"_s, paidFrom.money.toString()},
                                        {u"hours"_s, paidFrom.hours.toString()},
                                        {u"p"_s, m_paidWorker}})
                               .toBool();
    if (!unchanged)
        return Check::refused(u"Список распределения изменился. Проверьте его и сохраните снова."_s);
    // i_id, o_id and color all take the kind's code. The price is the pay, the quantity 1 and the
    // time the hours worked. data is the journal date, while vvod is today's date.
    m_write.run(u"insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                "time, vvod, ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) "
                "values(:w, :code, :code, :cena::numeric, 1, 0, :d::date, :s, :code, :t, :vvod::date, :ok, "
                "0, 0, 0, 0, 0, 0)"_s,
                {{u"w"_s, m_paidWorker},
                 {u"code"_s, code},
                 {u"cena"_s, pay.toString()},
                 {u"d"_s, date},
                 {u"s"_s, shift},
                 {u"t"_s, hoursWorked},
                 {u"vvod"_s, QDate::currentDate()},
                 {u"ok"_s, vocabulary::MarkNew}});
    // Only the hanging worker's hours count in the timesheet.
    if (kind == Distribution::Hanging) {
        if (Check kept = m_upkeep.shiftHours(m_paidWorker, shift, date, HoursUpkeep::Mode::Upsert);
            kept.isRefused())
            return kept; // the pay goes with the transaction; the list stays
    }
    // The list is cleared in the same transaction as the pay, so a failure writes neither. The
    // lock stays held, and the emptied snapshot matches the now empty list.
    clearRows(m_paidWorker);
    transaction.commit();
    m_seen.clear();
    return Check::passed();
}

} // namespace kordel
