/*
 * Holds the reference SQL that the month-sheet tests compare the client's statements against. In
 * these statements, each figure of each row comes from its own subquery over accounts_dep.fatigue
 * or accounts_dep.smena. openLike copies a client dataset's parameters onto a reference dataset
 * and opens it. rows turns either dataset into sorted lines, so the two results can be compared
 * with one equality. The statement builders share the day-sum helpers and take the kinds to count
 * as SQL fragments.
 */
#pragma once

// The month sheets with a correlated subquery per worker for every figure,
// as they were first written.  The client's statements sum each month once
// and join; the tests prove both return the same rows.

#include "timesheets/groupsheetstore.h"
#include "timesheets/pieceworkstore.h"

#include <QStringList>

namespace kordel::correlated {

using namespace Qt::StringLiterals;

// Opens the reference statement with the parameters of the client's sheet.
inline void openLike(Dataset &reference, const Dataset &sheet)
{
    // Every parameter of the sheet is copied by name, so the reference's placeholders (d_date1 to
    // d_date8, i_year, i_month, data1 to data4) are filled only where the names match the sheet's.
    for (auto it = sheet.params().cbegin(); it != sheet.params().cend(); ++it)
        reference.setParam(it.key(), it.value());
    reference.open();
}

// The rows as lines of the fields' texts, sorted: the server's order of
// rows that sort alike is no part of the comparison.
inline QStringList rows(const Dataset &data, const QStringList &fields)
{
    QStringList lines;
    // Each row becomes one line of its field texts, in the order of fields and joined by '|', e.g.
    // "Двери|Иванов И.И.|400.00".
    for (int row = 0; row < data.recordCount(); ++row) {
        QStringList cells;
        for (const QString &field : fields)
            cells << data.valueAt(row, field).toString();
        lines << cells.join(u'|');
    }
    // Sorting makes the comparison ignore row order. Duplicates are kept, so a row that appears
    // twice in one set and once in the other still makes the lists differ.
    lines.sort();
    return lines;
}

inline QString daySums()
{
    QStringList items;
    // Builds 31 items from "sum(h. d1) as d1" to "sum(h. d31) as d31", joined by a comma and a
    // newline. The last item has no comma because the callers go straight on with "from".
    for (int day = 1; day <= 31; ++day)
        items << u"\tsum(h. d%1)\tas\td%1"_s.arg(day);
    return items.join(u",\n"_s) + u'\n';
}

// kinds filters the fatigue records in the subqueries (alias f), and rowKinds filters the h_tabel
// rows by i_type. Each figure is a subquery per worker and night flag, correlated on p.id and
// h.i_night.
inline QString householdSheet(const QString &kinds, const QString &rowKinds)
{
    // The average price is total earnings over total hours, and 0 when the hours sum to zero or
    // there are none; e.g. 4 h at 100 and 4 h at 110 give 840 / 8 = 105.00.
    return u"select p.s_caption fio, p.id,h.i_type, case when h.i_night=0 then 'дн.' else 'ноч.' end as "
           u"s_night, "
           "h.i_night,\n"
           "(select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:d_date1 and f.d_date>=:d_date2 "
           "and "
           "f.id_p=p.id and "_s +
           kinds +
           u" and f.i_night=h.i_night) i_time,\n"
           "(select sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f where f.d_date<:d_date3 "
           "and "
           "f.d_date>=:d_date4 and f.id_p=p.id and "_s +
           kinds +
           u" and f.i_night=h.i_night) f_price,\n"
           "(select case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else "
           "coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end \n"
           "from accounts_dep.fatigue f where f.d_date<:d_date5 and f.d_date>=:d_date6 and f.id_p=p.id and "_s +
           kinds + u" and f.i_night=h.i_night) average_price,\n"_s + daySums() +
           u"from  cmn_contractor.person p, accounts_dep.h_tabel h\n"
           "where h.year=:i_year and h.month=:i_month and h.w_id=p.id and "_s +
           rowKinds +
           u"\ngroup by p.id, p.s_caption, h.i_type, h.i_night\n"
           "order by fio"_s;
}

inline QString pieceworkSheet(PieceworkMode mode)
{
    // Each mode gets its own statement; Household and Average reuse householdSheet with their kind
    // filters.
    switch (mode) {
    // Piecework takes journal (smena) hours and earnings, where earnings are (kol_vo - brak) *
    // cena, e.g. (12 - 2) * 10 = 100. Only h_tabel rows with i_type 0 are counted.
    case PieceworkMode::Piecework:
        return u"select p.s_caption fio, p.id,h.i_type,\n"
               "(select sum(s.time) from accounts_dep.smena s where s.data<:d_date1 and s.data>=:d_date2 and "
               "s.w_id=p.id) i_time,\n"
               "(select sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2)from accounts_dep.smena s where "
               "s.data<:d_date3 and s.data>=:d_date4 and s.w_id=p.id) f_price,\n"
               "(select case when coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else "
               "coalesce(sum((s.kol_vo-s.brak)*s.cena)/sum(time),0)::numeric(10,2) end from "
               "accounts_dep.smena s "
               "where s.data<:d_date5 and s.data>=:d_date6 and s.w_id=p.id) average_price,\n"_s +
               daySums() +
               u"from  cmn_contractor.person p, accounts_dep.h_tabel h\n"
               "where h.year=:i_year and h.month=:i_month and h.w_id=p.id and i_type=0\n"
               "group by p.id, p.s_caption, h.i_type\n"
               "order by fio"_s;
    // General adds the journal and fatigue figures together, each coalesced to 0, so a worker with
    // only one of the two kinds of record still gets a sum. It has no kind or type filter and no
    // average price.
    case PieceworkMode::General:
        return u"select p.s_caption fio, p.id,\n"
               "coalesce((select sum(s.time) from accounts_dep.smena s where s.data<:d_date1 and "
               "s.data>=:d_date2 and s.w_id=p.id),0)+\n"
               "coalesce((select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:d_date7 and "
               "f.d_date>=:d_date8 and f.id_p=p.id),0) i_time,\n"
               "coalesce((select sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2)from accounts_dep.smena s where "
               "s.data<:d_date3 and s.data>=:d_date4 and s.w_id=p.id),0)+ \n"
               "coalesce((select sum(f.cnt*f.price)::numeric(10,2)from accounts_dep.fatigue f where "
               "f.d_date<:d_date5 and f.d_date>=:d_date6 and f.id_p=p.id),0) f_price,\n"_s +
               daySums() +
               u"from  cmn_contractor.person p, accounts_dep.h_tabel h\n"
               "where h.year=:i_year and h.month=:i_month and h.w_id=p.id\n"
               "group by p.id, p.s_caption\n"
               "order by fio"_s;
    // Household counts the three fatigue kinds 7777, 7782 and 7783; Average counts only kind 7778.
    case PieceworkMode::Household:
        return householdSheet(u"(f.id_o=7777 or f.id_o=7782 or f.id_o=7783)"_s,
                              u"( i_type=7777 or i_type=7782 or i_type=7783)"_s);
    case PieceworkMode::Average:
        return householdSheet(u"f.id_o=7778"_s, u"i_type=7778"_s);
    }
    // Reached only for a mode value outside the four cases, and gives an empty statement.
    return {};
}

// Like daySums, but every item ends with a comma and a newline because groupSheet lists p.id and
// h.i_type after the day sums.
inline QString groupDaySums()
{
    QStringList items;
    for (int day = 1; day <= 31; ++day)
        items << u"\tsum(h. d%1)\tas\td%1,\n"_s.arg(day);
    return items.join(QString());
}

// The same kind filter is written three times: for alias f, for alias f3 and for the h_tabel
// column i_type.
inline QString groupSheet(GroupSheetKind sheet)
{
    const bool household = sheet == GroupSheetKind::Household;
    const QString kinds = household ? u"(f.id_o=7777 or f.id_o=7782 or f.id_o=7783)"_s : u"f.id_o=7778"_s;
    const QString groupKinds =
        household ? u"(f3.id_o=7777 or f3.id_o=7782 or f3.id_o=7783)"_s : u"f3.id_o=7778"_s;
    const QString rowKinds = household ? u"(i_type=7777 or i_type=7782 or i_type=7783)"_s : u"i_type=7778"_s;
    // i_time and f_price are per worker, night flag and group (f.id_nom=h.id_nom). average_price
    // drops the group condition, so a worker's day rate covers all his day records, e.g. (400 +
    // 440) / 8 = 105.00 in both groups. f_price_nom sums the whole group over all workers and both
    // night flags, and repeats that sum on every row of the group.
    return u"select distinct Trim(i.s_caption) as s_nom, Trim(p.s_caption) as fio, h.id_nom, \n"
           "case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night,\n"
           "(select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:d_date1 and f.d_date>=:d_date2 "
           "and "
           "f.id_p=p.id and "_s +
           kinds +
           u" and f.i_night=h.i_night and f.id_nom=h.id_nom) i_time,\n"
           "(select sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f where f.d_date<:d_date3 "
           "and "
           "f.d_date>=:d_date4 and f.id_p=p.id and "_s +
           kinds +
           u" and f.i_night=h.i_night and f.id_nom=h.id_nom) f_price,\n"
           "(select case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else "
           "coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end \n"
           "from accounts_dep.fatigue f where f.d_date<:d_date5 and f.d_date>=:d_date6 and f.id_p=p.id and "_s +
           kinds +
           u" and f.i_night=h.i_night) average_price,\n"
           "(select sum(coalesce(f3.cnt*f3.price,0))::numeric(10,2) from accounts_dep.fatigue f3 where "
           "f3.d_date<:d_date7 and f3.d_date>=:d_date8 and f3.id_nom=h.id_nom and "_s +
           groupKinds + u") f_price_nom,\n"_s + groupDaySums() +
           u"p.id, h.i_type\n"
           "from  cmn_contractor.person p, accounts_dep.h_tabel h, cmn_classifier.item i\n"
           "where h.year=:i_year and h.month=:i_month and h.w_id=p.id and "_s +
           rowKinds +
           u" and h.id_nom=i.id\n"
           "group by p.id, p.s_caption, h.i_type, h.i_night, h.id_nom, i.s_caption\n"
           "order by s_nom, fio"_s;
}

// The general payroll as it was first written: the earnings views summed per
// worker, group and day, the two views' lines put together and joined to the
// names on numeric casts.
inline QString payroll()
{
    // Sums, per worker and group, the day totals of v_nom_f (between data1 and data2) and of
    // v_nom_s (between data3 and data4). sum_all_12 divides by 1.2, e.g. 120.00 gives 100.00.
    // UNION ALL keeps two equal day totals that come from the two views, and the joins compare ids
    // as numeric.
    return u"select p.fio, i.s_caption s_nom, i.id id_nom, sum(slct.sum)::numeric(15,2) sum_all, "
           "(sum(slct.sum)/1.2)::numeric(15,2) sum_all_12, p.id id_p from \n"
           "(SELECT nf.id_p, nf.id_nom, sum(nf.f_sum)::numeric(15,2) AS sum, nf.d_date\n"
           "   FROM accounts_dep.v_nom_f nf\n"
           "  WHERE nf.d_date<:data2 and nf.d_date>=:data1\n"
           "  GROUP BY nf.id_p, nf.id_nom, nf.d_date\n"
           "UNION ALL\n"
           " SELECT ns.id_p, ns.id_nom, sum(ns.f_sum)::numeric(15,2) AS sum, ns.d_date\n"
           "   FROM accounts_dep.v_nom_s ns\n"
           "  WHERE ns.d_date<:data4 and ns.d_date>=:data3\n"
           "  GROUP BY ns.id_p, ns.id_nom, ns.d_date) slct\n"
           "join accounts_dep.person p on p.id::numeric = slct.id_p::numeric\n"
           "join cmn_classifier.item i on i.id::numeric = slct.id_nom::numeric\n"
           "group by p.id, p.fio, i.s_caption, i.id order by i.s_caption, i.id, p.fio, p.id"_s;
}

} // namespace kordel::correlated
