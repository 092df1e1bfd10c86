#include "timesheets/monthcheckstore.h"

#include "core/datamodule.h"
#include "core/monthlock.h"
#include "core/vocabulary.h"
#include "db/command.h"
#include "db/transaction.h"
#include "timesheets/pieceworkstore.h"
#include "timesheets/shiftsheetstore.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace kordel {
namespace {

namespace v = vocabulary;

// "array[d1, ..., d31]" of a row alias; days past `days` empty.
QString dayArray(const QString &alias, int days = 31)
{
    QStringList cells;
    for (int day = 1; day <= 31; ++day)
        cells << (day <= days ? alias + u".d"_s + QString::number(day) : u"null"_s);
    return u"array["_s + cells.join(u", "_s) + u"]::integer[]"_s;
}

} // namespace

QString MonthState::text() const
{
    const auto since = [](const QDateTime &at, const QString &role, const QString &host) -> QString {
        return u" с "_s + at.toString(u"dd.MM.yyyy HH:mm"_s) + u" ("_s + role + u", рабочее место "_s + host +
               u")."_s;
    };
    if (closed)
        return u"Месяц закрыт"_s + since(closedAt, closedRole, closedHost);
    if (reopenedAt.isValid())
        return u"Месяц открыт"_s + since(reopenedAt, reopenedRole, reopenedHost);
    return u"Месяц открыт."_s;
}

MonthCheckStore::MonthCheckStore(DataModule &dataModule)
    : m_data(dataModule), m_differences(dataModule.connectionName(), u"MonthCheck"_s)
{}

Params MonthCheckStore::monthParams(const MonthPeriod &period)
{
    // The shift rows' statement names the month's bounds :first and :next,
    // the household rows' :f and :n.
    return {
        {u"m"_s, period.month},
        {u"y"_s, period.year},
        {u"first"_s, period.first},
        {u"next"_s, period.next},
        {u"f"_s, period.first},
        {u"n"_s, period.next},
        {u"kinds"_s, sql::integerArray(QList<int>{v::HouseholdWork, v::HouseholdWork2, v::HouseholdWork3})},
        {u"avg"_s, v::AveragePiecework},
        {u"allkinds"_s, sql::integerArray(QList<int>{v::HouseholdWork, v::AveragePiecework, v::HouseholdWork2,
                                                     v::HouseholdWork3})}};
}

namespace {

// Each worker's month from his journal rows `journal` (w_id, hours,
// piecework, household and average as 0) and household records: hours are
// the journal's and the household records'; each sum of money is rounded as
// the piecework timesheet rounds its lines: the journal per worker, the
// household records per worker and night flag.
QString totalsOf(const QString &journal)
{
    return u"select w_id, sum(hours)::bigint as hours, sum(piecework)::numeric(15,2) as piecework, "
           "sum(household)::numeric(15,2) as household, sum(average)::numeric(15,2) as average from (\n"_s +
           journal +
           u"\nunion all\n"
           "select f.id_p::integer, coalesce(sum(f.cnt), 0), 0, "
           "coalesce((sum(f.cnt*f.price) filter (where f.id_o = any(:kinds::int[])))::numeric(10,2), 0), "
           "coalesce((sum(f.cnt*f.price) filter (where f.id_o = :avg::integer))::numeric(10,2), 0)\n"
           "from accounts_dep.fatigue f where f.d_date >= :first::date and f.d_date < :next::date "
           "and f.id_p is not null group by f.id_p, f.i_night\n"
           ") x group by w_id"_s;
}

// The hours and earnings of a worker's journal rows, as the totals take them.
const QString journalTotalsColumns =
    u"coalesce(sum(s.time), 0) as hours, "
    "coalesce(sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2), 0) as piecework"_s;

// The journal rows with their books joined: a row whose worker, product or
// operation the books lack has p.id, i.id or o.id empty.
const QString journalWithBooks =
    u"from accounts_dep.smena s left join accounts_dep.person p on p.id = s.w_id "
    "left join accounts_dep.izdel i on i.id = s.i_id left join accounts_dep.oper o on o.id = s.o_id\n"_s;
const QString journalOfMonth = u"s.data >= :first::date and s.data < :next::date"_s;

} // namespace

QString MonthCheckStore::totalsSql()
{
    return totalsOf(u"select s.w_id, "_s + journalTotalsColumns +
                    u", 0 as household, 0 as average\nfrom accounts_dep.smena s where "_s + journalOfMonth +
                    u" and s.w_id is not null group by s.w_id"_s);
}

QString MonthCheckStore::linesSql(int days, bool journalRecords)
{
    // The month's hours rows against what the rebuilds would write, row by
    // row on the key each rebuild writes (a second row of a key goes, as
    // the rebuilds leave one), then cell by cell.
    const QString rows =
        u"ts as (\n"_s + ShiftSheetStore::shiftRowsSql() + u"\n),\nth as (\n"_s +
        PieceworkStore::householdRowsSql(days) +
        u"\n),\n"
        "target as (select ts.w_id, ts.smena, 0 as i_type, 0 as i_night, 0::numeric as id_nom, "_s +
        dayArray(u"ts"_s) +
        u" as days from ts\n"
        "union all select th.id_p::integer, 0, th.id_o::integer, th.i_night, th.id_nom, "_s +
        dayArray(u"th"_s, days) +
        u" from th),\n"
        "cur as (select h.id, h.w_id, h.smena, h.i_type, h.i_night, h.id_nom, "_s +
        dayArray(u"h"_s) +
        u" as days,\n"
        "case when row_number() over (partition by h.w_id, h.smena, h.i_type, h.i_night, h.id_nom "
        "order by h.id) = 1 then h.w_id end as first_w\n"
        "from accounts_dep.h_tabel h where h.month = :m and h.year = :y and h.smena >= 0),\n"
        "pairs as (select coalesce(c.w_id, t.w_id) as w_id, coalesce(c.smena, t.smena) as smena, "
        "coalesce(c.i_type, t.i_type) as i_type, coalesce(c.i_night, t.i_night) as i_night, "
        "coalesce(c.id_nom, t.id_nom) as id_nom, c.id, c.days as now_days, t.days as new_days,\n"
        "case when c.w_id is null then 'Строки нет в табеле' "
        "when t.w_id is null and c.first_w is null then 'Повтор строки в табеле' "
        "when t.w_id is null then 'Лишняя строка в табеле' "
        "else 'Часы в табеле расходятся с записями' end as what\n"
        "from cur c full join target t on c.first_w = t.w_id and c.smena = t.smena and c.i_type = t.i_type "
        "and c.i_night = t.i_night and c.id_nom = t.id_nom),\n"_s;

    // Every line: the worker, which row or record, the day, both values,
    // the kind of difference, and the order of the lines.
    const QString cells =
        u"select p.w_id, 1 as part, p.smena, p.i_type, p.i_night, p.id_nom, p.id, d.day::integer as day, "
        "d.now_v::text as in_sheet, d.new_v::text as in_records, p.what\n"
        "from pairs p cross join lateral unnest(p.now_days, p.new_days) with ordinality as d(now_v, new_v, "
        "day)\n"
        // Nearly every row is as the records give it: whole rows are
        // compared first, and only those that differ are taken apart.
        "where p.now_days is distinct from p.new_days and d.now_v is distinct from d.new_v\n"
        // A row added or removed without any hours is one line.
        "union all select p.w_id, 1, p.smena, p.i_type, p.i_night, p.id_nom, p.id, null, null, null, p.what\n"
        "from pairs p where (p.now_days is null or p.new_days is null) and not exists "
        "(select from unnest(coalesce(p.now_days, p.new_days)) v where v is not null)"_s;
    // Journal rows and household records the timesheets cannot show.
    const QString journal =
        u"union all select s.w_id, 2, s.smena, null, null, null, s.id, extract(day from s.data)::integer, "
        u"null, s.time::text, w.what\n"_s +
        journalWithBooks +
        u"cross join lateral (values (p.id is null, 'Запись журнала: работника нет в справочнике'), "
        "(i.id is null, 'Запись журнала: изделия нет в справочнике'), "
        "(o.id is null, 'Запись журнала: операции нет в справочнике')) w(yes, what)\n"
        "where "_s +
        journalOfMonth +
        u" and w.yes\n"
        // The same said of the whole row: the planner then expects the few
        // rows the books lack something for, not most of the month, and
        // shares the month's journal out among its workers.
        "and (p.id is null or i.id is null or o.id is null)\n"_s;
    const QString household =
        u"union all select f.id_p::integer, 3, null, f.id_o::integer, f.i_night, f.id_nom, f.id, "
        "extract(day from f.d_date)::integer, null, f.cnt::text, w.what\n"
        "from accounts_dep.fatigue f left join accounts_dep.person p on p.id = f.id_p "
        "left join cmn_classifier.item g on g.id = f.id_nom\n"
        "cross join lateral (values (p.id is null, 'Хоз. работы: работника нет в справочнике'), "
        "(f.id_nom is null, 'Хоз. работы: нет номенклатурной группы'), "
        "(f.id_nom is not null and g.id is null, 'Хоз. работы: номенклатурной группы нет в справочнике'), "
        "(f.i_night is null, 'Хоз. работы: нет признака ночи'), "
        "(f.id_o is null or not f.id_o = any(:allkinds::int[]), 'Хоз. работы: вид работ не хоз. работы и не "
        "ср. сдельная')) w(yes, what)\n"
        "where f.d_date >= :f::date and f.d_date < :n::date and w.yes\n"_s;

    // A closed month's totals against those stored at the close.
    const QString totals =
        u"union all select t.w_id, 4, null, null, null, null, w.n, null, w.was, w.now, w.what\n"
        "from (select coalesce(s.w_id, n.w_id) as w_id, coalesce(s.hours, 0) as sh, coalesce(n.hours, 0) as "
        "nh, "
        "coalesce(s.piecework, 0) as sp, coalesce(n.piecework, 0) as np, coalesce(s.household, 0) as sf, "
        "coalesce(n.household, 0) as nf, coalesce(s.average, 0) as sa, coalesce(n.average, 0) as na\n"
        "from (select t.* from accounts_dep.month_close_total t join accounts_dep.month_close c "
        "on c.id = t.close_id where c.year = :y and c.month = :m and c.reopened_at is null) s\n"
        "full join ("_s +
        totalsSql() +
        u") n on n.w_id = s.w_id\n"
        "where exists (select from accounts_dep.month_close c where c.year = :y and c.month = :m "
        "and c.reopened_at is null)) t\n"
        "cross join lateral (values (1, t.sh <> t.nh, t.sh::text, t.nh::text, 'Итог при закрытии: часы'), "
        "(2, t.sp <> t.np, t.sp::text, t.np::text, 'Итог при закрытии: сделка'), "
        "(3, t.sf <> t.nf, t.sf::text, t.nf::text, 'Итог при закрытии: хоз. работы'), "
        "(4, t.sa <> t.na, t.sa::text, t.na::text, 'Итог при закрытии: ср. сдельная')) "
        "w(n, yes, was, now, what)\n"
        "where w.yes\n"_s;

    return u"with "_s + rows + u"lines as (\n"_s + cells + u'\n' + (journalRecords ? journal : QString()) +
           household + totals + u")\n"_s;
}

QString MonthCheckStore::differencesSql(int days)
{
    const QString rowText =
        u"case when l.part = 1 and l.smena = 4 then 'Переработка' "
        "when l.part = 1 and l.smena > 0 then 'Смена ' || l.smena "
        "when l.part = 1 then coalesce(k.vid, 'Вид ' || l.i_type) || ', ' || "
        "case when l.i_night = 0 then 'дн.' else 'ноч.' end || ', ' || coalesce(g.s_caption, 'группа ' || "
        "l.id_nom) "
        "when l.part = 2 then 'Журнал, смена ' || coalesce(l.smena::text, '?') || ', запись ' || l.id "
        "when l.part = 3 then coalesce(k.vid, 'Вид ' || coalesce(l.i_type::text, '?')) || ', запись ' || "
        "l.id "
        "else l.what end"_s;

    return linesSql(days, true) +
           u"select coalesce(cp.s_caption, b.fio, case when l.w_id is null then 'Без работника' "
           "else '№ ' || l.w_id end) as fio, l.w_id, "_s +
           rowText +
           u" as line, l.day, l.in_sheet, l.in_records, "
           "case when l.part = 4 then 'Итоги месяца изменились после закрытия' else l.what end as what\n"
           "from lines l left join cmn_contractor.person cp on cp.id = l.w_id "
           "left join accounts_dep.person b on b.id = l.w_id "
           "left join accounts_dep.vid_oper k on k.id = l.i_type "
           "left join cmn_classifier.item g on g.id = l.id_nom\n"
           "order by fio, l.w_id, l.part, case when l.part = 1 then l.i_type end, "
           "case when l.part = 1 then l.smena end, case when l.part = 1 then l.i_night end, "
           "case when l.part = 1 then l.id_nom end, l.id, l.day nulls first, line, l.what"_s;
}

void MonthCheckStore::check(const MonthPeriod &period)
{
    m_differences.close();
    m_differences.setSql(differencesSql(period.days()));
    const Params params = monthParams(period);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        m_differences.setParam(it.key(), it.value());
    Transaction transaction(m_data.connectionName());
    giveMonthMemory(m_data.connectionName());
    m_differences.open();
    transaction.commit();
}

QString MonthCheckStore::closeSql(int days)
{
    // The month's journal is read once, by worker, for both: the hours and
    // earnings of the totals, and how many lines the check gives the rows
    // whose worker, product or operation the books lack (one for each).
    return linesSql(days, false) + u",\njw as (select s.w_id, "_s + journalTotalsColumns +
           u", count(*) filter (where p.id is null) + count(*) filter (where i.id is null) "
           "+ count(*) filter (where o.id is null) as missing\n"_s +
           journalWithBooks + u"where "_s + journalOfMonth +
           u" group by s.w_id),\n"
           "n as (select (select count(*) from lines) + (select coalesce(sum(missing), 0) from jw) as "
           "lines)\n"
           "select n.lines, t.w_id::text as w, t.hours::text as h, t.piecework::text as p, "
           "t.household::text as f, t.average::text as a\n"
           "from n left join ("_s +
           totalsOf(
               u"select w_id, hours, piecework, 0 as household, 0 as average from jw where w_id is not null"_s) +
           u") t on true"_s;
}

MonthState MonthCheckStore::state(const MonthPeriod &period) const
{
    Dataset last(m_data.connectionName(), u"MonthClose"_s,
                 u"select closed_at, closed_role, closed_host, reopened_at, reopened_role, reopened_host "
                 "from accounts_dep.month_close where year = :y and month = :m order by id desc limit 1"_s);
    last.setParam(u"y"_s, period.year);
    last.setParam(u"m"_s, period.month);
    last.open();
    MonthState state;
    if (last.isEmpty())
        return state;
    state.closedAt = last.value(u"closed_at"_s).toDateTime();
    state.closedRole = last.text(u"closed_role"_s);
    state.closedHost = last.text(u"closed_host"_s);
    state.reopenedAt = last.value(u"reopened_at"_s).toDateTime();
    state.reopenedRole = last.text(u"reopened_role"_s);
    state.reopenedHost = last.text(u"reopened_host"_s);
    state.closed = !state.reopenedAt.isValid();
    return state;
}

Check MonthCheckStore::rebuild(const MonthPeriod &period, const ShiftSheetStore::Progress &progress)
{
    if (Check month = PieceworkStore::checkMonth(period); month.isRefused())
        return month;
    const QString connection = m_data.connectionName();
    const auto step = [&progress](int n) {
        if (progress)
            progress(n);
    };
    // Both rebuilds sum the month and plan their writes before the month is
    // held, then hold it once for what was written since and their writes.
    const PieceworkStore piecework(m_data);
    ShiftSheetStore shifts(m_data);
    Transaction transaction(connection);
    step(1);
    piecework.prepareRebuild(period);
    step(2);
    shifts.prepareRebuild(period);
    step(3);
    holdOpenMonth(connection, period.month, period.year);
    if (Check household = piecework.finishRebuild(period); household.isRefused())
        return household;
    shifts.finishRebuild(period);
    forgetMonthWritten(connection, period.month, period.year);
    step(4);
    transaction.commit();
    piecework.closeRebuild();
    shifts.closeRebuild();
    return Check::passed();
}

Checked<int> MonthCheckStore::close(const MonthPeriod &period, int acceptedDifferences, const QString &role,
                                    const QString &host)
{
    const QString connection = m_data.connectionName();
    Transaction transaction(connection);
    // Every save in the month now running ends first; every later one waits
    // for the close and is refused.
    holdMonth(connection, period.month, period.year);
    giveMonthMemory(connection);
    if (state(period).closed)
        return Check::refused(
            u"Месяц %1 %2 уже закрыт."_s.arg(monthNames().at(period.month - 1)).arg(period.year));
    // The differences counted as the check lists them, and every worker's
    // totals, in one query, which the server may share out among its
    // workers (a statement that writes runs on one); the totals are then
    // stored in one statement, the sums as the server's own decimal text.
    Dataset month(connection, u"MonthClose"_s, closeSql(period.days()));
    const Params params = monthParams(period);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        month.setParam(it.key(), it.value());
    month.open();
    const int differences = month.isEmpty() ? 0 : month.valueAt(0, u"lines"_s).toInt();
    if (differences != acceptedDifferences) {
        return Check::refused(
            u"Пока месяц проверялся, его записи изменились: расхождений теперь %1. Месяц не закрыт; "
            "проверьте его снова."_s.arg(differences));
    }
    const QStringList fields{u"w"_s, u"h"_s, u"p"_s, u"f"_s, u"a"_s};
    QList<QStringList> columns(fields.size());
    for (int row = 0; row < month.recordCount(); ++row) {
        if (month.valueAt(row, u"w"_s).isNull())
            continue; // a month without a worker's totals
        for (qsizetype field = 0; field < fields.size(); ++field) {
            const QVariant value = month.valueAt(row, fields.at(field));
            columns[field] << (value.isNull() ? u"NULL"_s : value.toString());
        }
    }
    month.close();
    const int id =
        sql::scalar(connection,
                    u"insert into accounts_dep.month_close(year, month, closed_role, closed_host) "
                    "values (:y, :m, :role, :host) returning id"_s,
                    {{u"y"_s, period.year}, {u"m"_s, period.month}, {u"role"_s, role}, {u"host"_s, host}})
            .toInt();
    const int workers = sql::exec(
        connection,
        u"insert into accounts_dep.month_close_total(close_id, w_id, hours, piecework, household, average)\n"
        "select :id::integer, t.* from unnest(:w::integer[], :h::bigint[], :p::numeric[], :f::numeric[], "
        ":a::numeric[]) t"_s,
        {{u"id"_s, id},
         {u"w"_s, sql::arrayText(columns.at(0))},
         {u"h"_s, sql::arrayText(columns.at(1))},
         {u"p"_s, sql::arrayText(columns.at(2))},
         {u"f"_s, sql::arrayText(columns.at(3))},
         {u"a"_s, sql::arrayText(columns.at(4))}});
    transaction.commit();
    return Checked<int>::passed(workers);
}

Check MonthCheckStore::reopen(const MonthPeriod &period, const QString &role, const QString &host)
{
    const QString connection = m_data.connectionName();
    Transaction transaction(connection);
    holdMonth(connection, period.month, period.year);
    const int reopened =
        sql::exec(connection,
                  u"update accounts_dep.month_close set reopened_at = localtimestamp(0), "
                  "reopened_role = :role, reopened_host = :host "
                  "where year = :y and month = :m and reopened_at is null"_s,
                  {{u"y"_s, period.year}, {u"m"_s, period.month}, {u"role"_s, role}, {u"host"_s, host}});
    if (reopened == 0)
        return Check::refused(
            u"Месяц %1 %2 не закрыт."_s.arg(monthNames().at(period.month - 1)).arg(period.year));
    transaction.commit();
    return Check::passed();
}

} // namespace kordel
