/*
 * Writes, changes, deletes and re-times rows of accounts_dep.SMENA for the entry window and the
 * journal, and keeps each worker's day hours in step through HoursUpkeep. insert, change and
 * changeHours first test the row's hours with nothing opened. Each writer then opens a
 * Transaction, changes the row, calls shiftHours for every day cell the row touched, and commits
 * only when each call passes. readRow turns the row a statement read or returned into the DayKey
 * those calls need. checkDuplicate and basePrice are plain reads for the entry window.
 */
#include "journal/entrystore.h"

#include "core/datamodule.h"
#include "core/vocabulary.h"
#include "db/dataset.h"
#include "db/transaction.h"

#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;

namespace kordel {
namespace {

using Mode = HoursUpkeep::Mode;

Params entryParams(const JournalEntry &entry)
{
    // The price is rounded to four decimals and sent as text, which the statements cast to
    // numeric. vvod is always today's date, not the entry's date.
    return {
        {u"w"_s, entry.worker},
        {u"i"_s, entry.product},
        {u"o"_s, entry.operation},
        {u"cena"_s, entry.price.rounded(4).toString()},
        {u"q"_s, entry.quantity},
        {u"b"_s, entry.defects},
        {u"d"_s, entry.date},
        {u"s"_s, entry.shift},
        {u"c"_s, entry.colour},
        {u"t"_s, entry.hours},
        {u"vvod"_s, QDate::currentDate()},
    };
}

// The day cell a journal row counts in.
struct DayKey
{
    int worker = 0;
    int shift = 0;
    QDate date;
    // The date is split into year, month and day so that the tuple compares field by field. change
    // sorts its day cells with this ordering.
    auto tie() const { return std::make_tuple(worker, shift, date.year(), date.month(), date.day()); }
    bool operator==(const DayKey &other) const { return tie() == other.tie(); }
};

// The row's key as the database holds it; nothing when the row is gone.
std::optional<DayKey> readRow(Dataset &row)
{
    // Works both for a plain select and for an update or delete with `returning`, since opening
    // the dataset runs the statement.
    row.open();
    if (row.isEmpty())
        return std::nullopt;
    return DayKey{row.intValue(u"w_id"_s), row.intValue(u"smena"_s), row.value(u"data"_s).toDate()};
}

} // namespace

EntryStore::EntryStore(DataModule &dataModule)
    : m_data(dataModule), m_upkeep(dataModule), m_insert(dataModule.connectionName(), u"ins_smena"_s),
      m_write(dataModule.connectionName(), u"SmenaIU"_s)
{}

bool EntryStore::isSpecialOperation(int operationId)
{
    // Depends on every reserved operation id being numbered at or above HouseholdWork. Any id
    // below it counts as an ordinary operation.
    return operationId >= vocabulary::HouseholdWork;
}

bool EntryStore::isPainting(const QString &operationText)
{
    return operationText.toUpper().contains(u"КРАСКА"_s);
}

QString EntryStore::operationText(const QString &mark, const QString &kind, int naimen)
{
    // Any naimen other than FinishedProduct gets the blank text, including 0.
    return mark.trimmed() + u"; "_s + kind.trimmed() + u"; "_s +
           (naimen == vocabulary::FinishedProduct ? vocabulary::FinishedProductText : vocabulary::BlankText);
}

Check EntryStore::checkDuplicate(const JournalEntry &entry, int exceptRowId)
{
    Params params{{u"w"_s, entry.worker}, {u"o"_s, entry.operation}, {u"i"_s, entry.product},
                  {u"d"_s, entry.date},   {u"s"_s, entry.shift},     {u"c"_s, entry.colour}};
    QString statement =
        u"select count(id) as cnt from accounts_dep.SMENA where w_id=:w and o_id=:o and i_id=:i "
        "and data=:d::date and smena=:s"_s;
    // With 0 the entry's own row is not excluded, which is how a new or copied entry is tested.
    if (exceptRowId != 0) {
        statement += u" and id<>:id"_s;
        params.insert(u"id"_s, exceptRowId);
    }
    statement += u" and color=:c"_s;
    // The count and the refusal message are passed to DataModule::countCheck, which decides the
    // outcome.
    return m_data.countCheck(statement, params, u"Позиция с такими параметрами уже заведена!"_s);
}

Checked<int> EntryStore::insert(const JournalEntry &entry)
{
    // Tested before the transaction opens, so a refusal leaves no transaction and no row.
    if (Check hours = HoursUpkeep::checkRecordHours(entry.hours); hours.isRefused())
        return hours;
    Transaction transaction(m_data.connectionName());
    Params params = entryParams(entry);
    // Only insert sets the mark; change leaves the row's ok column as it was.
    params.insert(u"ok"_s, vocabulary::MarkNew);
    const int id =
        m_insert
            .runReturning(
                u"insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                "time, vvod,ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) "
                "values(:w, :i, :o, :cena::numeric, :q, :b, :d::date, :s, :c, :t, :vvod::date, :ok, 0, "
                "0, 0, 0, 0, 0) returning id as cur_id"_s,
                params)
            .toInt();
    // Upsert, because the new row's day cell may not exist yet.
    if (Check kept = m_upkeep.shiftHours(entry.worker, entry.shift, entry.date, Mode::Upsert);
        kept.isRefused())
        return kept; // the row goes with the transaction
    transaction.commit();
    return Checked<int>::passed(id);
}

Check EntryStore::change(int rowId, const JournalEntry &entry)
{
    if (Check hours = HoursUpkeep::checkRecordHours(entry.hours); hours.isRefused())
        return hours;
    Transaction transaction(m_data.connectionName());
    Dataset row(m_data.connectionName(), u"changedRow"_s,
                u"select w_id, smena, data from accounts_dep.smena where id=:id for update"_s);
    row.setParam(u"id"_s, rowId);
    // The value is empty when the row no longer exists. The update then touches nothing, and only
    // the entry's new day is kept.
    const std::optional<DayKey> before = readRow(row);

    Params params = entryParams(entry);
    params.insert(u"id"_s, rowId);
    m_write.run(u"update accounts_dep.SMENA set w_id=:w, i_id=:i, o_id=:o, cena=:cena::numeric, kol_vo=:q, "
                "brak=:b, data=:d::date, smena=:s, color=:c, time=:t, vvod=:vvod::date, prize=0, id_doc=0, "
                "id_doc_item=0, f_gds_qty_use=0, id_gds_use=0, id_cons_use=0 where id=:id"_s,
                params);

    // The day the row now counts in, and the day it left, which would
    // otherwise keep hours no row has any more.  Kept in a fixed order, so
    // that two clients moving rows the opposite ways between the same two
    // months never each hold the lock the other is waiting for.
    struct Upkeep
    {
        DayKey key;
        Mode mode;
    };
    QList<Upkeep> days{{DayKey{entry.worker, entry.shift, entry.date}, Mode::Upsert}};
    // A row that stays in the same worker, shift and date gets a single upkeep call. For example,
    // worker 7 moved from shift 1 to shift 2 on the same date yields two keys: the new one Upsert,
    // the old one UpdateOnly.
    if (before && !(*before == days.first().key))
        days.append({*before, Mode::UpdateOnly});
    std::sort(days.begin(), days.end(),
              [](const Upkeep &a, const Upkeep &b) { return a.key.tie() < b.key.tie(); });
    // The first refusal returns before commit, so neither the row change nor any earlier upkeep in
    // this loop is kept.
    for (const Upkeep &day : days) {
        if (Check kept = m_upkeep.shiftHours(day.key.worker, day.key.shift, day.key.date, day.mode);
            kept.isRefused())
            return kept;
    }
    transaction.commit();
    return Check::passed();
}

Check EntryStore::remove(int rowId)
{
    Transaction transaction(m_data.connectionName());
    // The delete returns the removed row's key and operation in the same statement, so no separate
    // read is needed.
    Dataset row(m_data.connectionName(), u"deletedRow"_s,
                u"delete from accounts_dep.smena where id=:id returning w_id, smena, data, o_id"_s);
    row.setParam(u"id"_s, rowId);
    const std::optional<DayKey> day = readRow(row);
    // A row already gone leaves nothing to recompute, and the call still passes.
    if (day) {
        const int operation = row.intValue(u"o_id"_s);
        // Rows of other special operations are deleted without any hours upkeep.
        if (!isSpecialOperation(operation) || operation == vocabulary::Hanging) {
            if (Check kept = m_upkeep.shiftHours(day->worker, day->shift, day->date, Mode::UpdateOnly);
                kept.isRefused())
                return kept;
        }
    }
    transaction.commit();
    return Check::passed();
}

Check EntryStore::changeHours(int rowId, int hours)
{
    if (Check checked = HoursUpkeep::checkRecordHours(hours); checked.isRefused())
        return checked;
    Transaction transaction(m_data.connectionName());
    Dataset row(m_data.connectionName(), u"retimedRow"_s,
                u"update accounts_dep.SMENA set time=:t where id=:id returning w_id, smena, data"_s);
    row.setParam(u"t"_s, hours);
    row.setParam(u"id"_s, rowId);
    if (const std::optional<DayKey> day = readRow(row)) {
        if (Check kept = m_upkeep.shiftHours(day->worker, day->shift, day->date, Mode::UpdateOnly);
            kept.isRefused())
            return kept;
    }
    transaction.commit();
    return Check::passed();
}

std::optional<Decimal> EntryStore::basePrice(int operationId)
{
    // min() over no matching norm rows still yields one row, holding NULL, which becomes nothing
    // here. Several prices for one operation give the lowest.
    const QVariant price = sql::scalar(
        m_data.connectionName(), u"select min(price)::numeric as cena from accounts_dep.norm where o_id=:o"_s,
        {{u"o"_s, operationId}});
    if (price.isNull())
        return std::nullopt;
    return Decimal::fromVariant(price);
}

} // namespace kordel
