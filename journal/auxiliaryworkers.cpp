/*
 * Keeps the scratch list of auxiliary workers for one written journal row and turns that list into
 * journal rows. add writes a person_temp row tagged with the entry's row id, and openList reads
 * the rows back joined to the person's columns. save moves the chosen scratch ids into
 * accounts_dep.SMENA in a single statement. removeListed deletes one scratch row by its id, and
 * discard deletes every scratch row of an entry. Amounts are rounded to two decimals before they
 * reach the database.
 */
#include "journal/auxiliaryworkers.h"

#include "core/datamodule.h"
#include "core/vocabulary.h"
#include "db/command.h"
#include "journal/hoursupkeep.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace kordel {

// The list query already multiplies hours by the stored share, so the grid's f_count column shows
// the worker's amount rather than the per-hour share. The :s_id parameter is set by openList
// before each open.
AuxiliaryWorkers::AuxiliaryWorkers(DataModule &dataModule)
    : m_data(dataModule),
      m_list(dataModule.connectionName(), u"person"_s,
             u"select pt.id as pt_id, pt.f_time, pt.f_time*pt.f_count as f_count,  p.* from "
             u"accounts_dep.person p, "
             "accounts_dep.person_temp pt where p.id=pt.id_person and pt.id_smena =:s_id order by pt.id"_s)
{}

Decimal AuxiliaryWorkers::hourlyShare(const Decimal &finalPrice, int quantity, int defects, int hours)
{
    // The assertion only guards debug builds; callers must refuse zero hours themselves, as the
    // division below would otherwise have no divisor.
    Q_ASSERT(hours > 0);
    static const Decimal share = *Decimal::parse(u"0.7");
    // Good pieces are quantity minus defects. For example, a final price of 10, quantity 12,
    // defects 2 and hours 5 give 10 × 0.7 × 10 / 5 = 14.00 per hour.
    return Decimal::divide(finalPrice * share * Decimal::fromInt(quantity - defects), Decimal::fromInt(hours),
                           2);
}

void AuxiliaryWorkers::openList(int rowId)
{
    // Closing first lets the new parameter take effect on an already open list.
    m_list.close();
    m_list.setParam(u"s_id"_s, rowId);
    m_list.open();
}

Check AuxiliaryWorkers::add(int rowId, int person, const Decimal &share, int hours)
{
    // The listed hours become a journal row's hours on "Сохранить".
    if (Check checked = HoursUpkeep::checkRecordHours(hours); checked.isRefused())
        return checked;
    // The share goes in as text cast to numeric, so the two-decimal value is stored without a
    // floating-point step. `type` 1 marks every scratch row written here.
    sql::exec(m_data.connectionName(),
              u"insert into accounts_dep.person_temp(id_smena, id_person, f_count, f_time, type) "
              "values(:s, :p, :f::numeric, :t, 1)"_s,
              {{u"s"_s, rowId}, {u"p"_s, person}, {u"f"_s, share.rounded(2).toString()}, {u"t"_s, hours}});
    return Check::passed();
}

void AuxiliaryWorkers::removeListed(int scratchId)
{
    sql::exec(m_data.connectionName(), u"DELETE FROM accounts_dep.person_temp WHERE id=:id"_s,
              {{u"id"_s, scratchId}});
}

int AuxiliaryWorkers::save(const Entry &entry, const QList<int> &scratchIds)
{
    // The listed rows are taken out and paid in one statement, so a row that
    // another client working on the same entry has already paid or removed
    // is not paid twice, and either all are paid or none.
    Command pay(
        m_data.connectionName(), u"SmenaIU"_s,
        u"with moved as (delete from accounts_dep.person_temp where id = any(:pt::integer[]) "
        "returning id, id_person, f_count, f_time) "
        "insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, "
        "vvod, ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) "
        "select id_person, :i, :o, f_time*f_count, 1, 0, :d::date, :s, :c, f_time, now(), :ok, 0, "
        "0, 0, 0, 0, 0 from moved order by id"_s);
    // Only the ids passed in are moved, so rows listed after the caller collected its ids stay in
    // the scratch table.
    pay.setParam(u"pt"_s, sql::integerArray(scratchIds));
    pay.setParam(u"i"_s, entry.product);
    pay.setParam(u"o"_s, vocabulary::AuxiliaryWorker);
    pay.setParam(u"ok"_s, vocabulary::MarkNew);
    pay.setParam(u"d"_s, entry.date);
    pay.setParam(u"s"_s, entry.shift);
    pay.setParam(u"c"_s, entry.colour);
    // The returned count is the number of scratch rows actually deleted and inserted. It is 0 when
    // none of the ids were still present.
    return pay.execute();
}

void AuxiliaryWorkers::discard(int rowId)
{
    // Removes every scratch row of the entry, including ones never shown in the list.
    sql::exec(m_data.connectionName(), u"DELETE FROM accounts_dep.person_temp WHERE id_smena=:s"_s,
              {{u"s"_s, rowId}});
}

} // namespace kordel
