#include "timesheets/groupsheetstore.h"

#include "core/datamodule.h"
#include "core/monthlock.h"
#include "db/command.h"
#include "db/transaction.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace kordel {

QString recordKinds(GroupSheetKind kind)
{
    using namespace vocabulary;
    if (kind == GroupSheetKind::Average)
        return sql::integerArray(QList<int>{AveragePiecework});
    return sql::integerArray(QList<int>{HouseholdWork, HouseholdWork2, HouseholdWork3});
}

GroupSheetStore::GroupSheetStore(DataModule &dataModule)
    : m_household(std::make_unique<Dataset>(dataModule.connectionName(), u"H_Tabel_7777"_s, sheetSql())),
      m_average(std::make_unique<Dataset>(dataModule.connectionName(), u"H_Tabel_7778"_s, sheetSql())),
      m_payroll(std::make_unique<Dataset>(dataModule.connectionName(), u"H_Tabel"_s, payrollSql())),
      m_connectionName(dataModule.connectionName())
{
    m_household->setParam(u"kinds"_s, recordKinds(GroupSheetKind::Household));
    m_average->setParam(u"kinds"_s, recordKinds(GroupSheetKind::Average));
}

GroupSheetStore::~GroupSheetStore() = default;

Dataset &GroupSheetStore::sheet(GroupSheetKind kind) const
{
    return kind == GroupSheetKind::Household ? *m_household : *m_average;
}

// Each figure is summed once over the month (by worker, night flag and
// group; by worker and night flag for the rate; by group for the group's
// earnings) and joined to the hours rows.  The kinds read are the sheet's
// parameter :kinds.
QString GroupSheetStore::sheetSql()
{
    const QString month = u" from accounts_dep.fatigue f where f.d_date<:d_date1 and f.d_date>=:d_date2 and "
                          "f.id_o = any(:kinds::int[])"_s;
    return u"with f as (select f.id_p, f.i_night, f.id_nom, sum(f.cnt) as i_time, "
           "sum(f.cnt*f.price)::numeric(10,2) as f_price"_s +
           month +
           u" group by f.id_p, f.i_night, f.id_nom),\n"
           "a as (select f.id_p, f.i_night, case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else "
           "coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end as average_price"_s +
           month +
           u" group by f.id_p, f.i_night),\n"
           "g as (select f.id_nom, sum(coalesce(f.cnt*f.price,0))::numeric(10,2) as f_price_nom"_s +
           month +
           u" group by f.id_nom)\n"
           "select distinct Trim(i.s_caption) as s_nom, Trim(p.s_caption) as fio, h.id_nom, \n"
           "case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night,\n"
           "f.i_time, f.f_price, coalesce(a.average_price, 0) as average_price, g.f_price_nom,\n"_s +
           hoursDaySums() + u",\n"_s +
           u"p.id, h.i_type\n"
           "from  cmn_contractor.person p join accounts_dep.h_tabel h on h.w_id=p.id "
           "join cmn_classifier.item i on h.id_nom=i.id\n"
           "left join f on f.id_p=p.id and f.i_night=h.i_night and f.id_nom=h.id_nom\n"
           "left join a on a.id_p=p.id and a.i_night=h.i_night\n"
           "left join g on g.id_nom=h.id_nom\n"
           "where h.year=:i_year and h.month=:i_month and h.i_type = any(:kinds::int[])\n"
           "group by p.id, p.s_caption, h.i_type, h.i_night, h.id_nom, i.s_caption, f.i_time, f.f_price, "
           "a.average_price, g.f_price_nom\n"
           "order by s_nom, fio"_s;
}

void GroupSheetStore::openSheet(GroupSheetKind kind, const MonthPeriod &period) const
{
    Dataset &data = sheet(kind);
    data.close();
    data.setParam(u"i_month"_s, period.month);
    data.setParam(u"i_year"_s, period.year);
    for (int pair = 1; pair <= 4; ++pair) {
        data.setParam(u"d_date"_s + QString::number(2 * pair - 1), period.next);
        data.setParam(u"d_date"_s + QString::number(2 * pair), period.first);
    }
    data.open();
}

// Every earnings line counts, also one equal to a line of the other view
// (union all), and each worker is paid on a row of his own even when another
// worker has the same name (grouped by his id).  Each line is rounded to
// kopecks as the views round it (a cast to bigint rounds halves away from
// zero, as round() does, on the exact product of the price and the pieces
// in kopecks) and the lines of the month are summed once
// per worker and group, in whole kopecks, before the names are joined on the
// columns' own types (a household record's worker is an id of the worker
// book, 1..999999).  The lines are sorted by the places of their group and
// worker in the books' own order: the names are compared once per book
// row, not once per comparison of a month's lines, and the two places are
// one key (a worker's place is far below 2^32), which the sort compares
// without reading the line's other columns.
QString GroupSheetStore::payrollSql()
{
    return u"select p.fio, i.s_caption s_nom, i.id id_nom, e.money::numeric(15,2) sum_all, "
           "(e.money/1.2)::numeric(15,2) sum_all_12, p.id id_p from\n"
           "(select r.w_id, r.id_nom, sum(r.kopecks)*0.01 as money from\n"
           "  (select f.id_p::integer as w_id, f.id_nom, (f.price*(f.cnt::bigint*100))::bigint as kopecks\n"
           "     from accounts_dep.fatigue f\n"
           "    where f.d_date<:data2 and f.d_date>=:data1 and f.id_p between 1 and 999999\n"
           "   union all\n"
           "   select s.w_id, g.id_class_item, (s.cena*((s.kol_vo-s.brak)::bigint*100))::bigint\n"
           "     from accounts_dep.smena s\n"
           "     join cmn_gds_and_srv.gds_and_srv g on g.id = s.i_id and g.id_msm_bs = 6\n"
           "    where s.data<:data4 and s.data>=:data3) r\n"
           " group by r.w_id, r.id_nom) e\n"
           "join (select id, fio, row_number() over (order by fio, id) as place from accounts_dep.person) p "
           "on p.id = e.w_id\n"
           "join (select id, s_caption, row_number() over (order by s_caption, id) as place "
           "from cmn_classifier.item) i on i.id = e.id_nom\n"
           "order by i.place * 4294967296 + p.place"_s;
}

void GroupSheetStore::openPayroll(const MonthPeriod &period) const
{
    Dataset &data = payroll();
    data.close();
    data.setParam(u"data1"_s, period.first);
    data.setParam(u"data3"_s, period.first);
    data.setParam(u"data2"_s, period.next);
    data.setParam(u"data4"_s, period.next);
    Transaction transaction(m_connectionName);
    giveMonthMemory(m_connectionName);
    data.open();
    transaction.commit();
}

} // namespace kordel
