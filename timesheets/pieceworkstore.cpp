#include "timesheets/pieceworkstore.h"

#include "core/datamodule.h"
#include "core/monthlock.h"
#include "db/command.h"
#include "db/dberror.h"
#include "db/transaction.h"
#include "timesheets/groupsheetstore.h"
#include "timesheets/shiftsheetstore.h"

#include <QStringList>
#include <functional>

using namespace Qt::StringLiterals;

namespace kordel {
namespace {

// The dataset of each mode, by its place in the store.
struct Sheet
{
    PieceworkMode mode;
    QStringView name;
};
constexpr Sheet sheets[] = {{PieceworkMode::Piecework, u"H_Tabel0"},
                            {PieceworkMode::General, u"H_Tabel_all"},
                            {PieceworkMode::Household, u"H_Tabel7777"},
                            {PieceworkMode::Average, u"H_Tabel7778"}};

std::size_t slot(PieceworkMode mode)
{
    std::size_t at = 0;
    while (at + 1 < std::size(sheets) && sheets[at].mode != mode)
        ++at;
    return at;
}

// The day cells d1..dN, for N the days of the month.
QString dayColumns(int days, const QString &prefix = {})
{
    QStringList columns;
    for (int day = 1; day <= days; ++day)
        columns << prefix + u"d"_s + QString::number(day);
    return columns.join(u", "_s);
}

// Pivots rows of (key..., day, hours) into the day cells d1..dN.
QString dayPivot(int days)
{
    QStringList cells;
    for (int day = 1; day <= days; ++day)
        cells << u"sum(hours) filter (where day = %1) as d%1"_s.arg(day);
    return cells.join(u", "_s);
}

// The month's journal hours, earnings and hourly rate of each worker.
const QString journalMonth =
    u"select s.w_id, sum(s.time) as i_time, sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2) as f_price,\n"
    "case when coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else "
    "coalesce(sum((s.kol_vo-s.brak)*s.cena)/sum(s.time),0)::numeric(10,2) end as average_price\n"
    "from accounts_dep.smena s where s.data<:d_date1 and s.data>=:d_date2 group by s.w_id"_s;

// Each figure is summed once per worker over the month and joined to his
// hours rows; correlated subqueries per row read the month again for every
// worker.  A worker without records has no hours or earnings and a rate of 0.
// The kinds read are the parameter :kinds.
QString householdSheetSql()
{
    return u"with f as (select f.id_p, f.i_night, sum(f.cnt) as i_time, sum(f.cnt*f.price)::numeric(10,2) as "
           "f_price,\n"
           "case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else "
           "coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end as average_price\n"
           "from accounts_dep.fatigue f where f.d_date<:d_date1 and f.d_date>=:d_date2 and "
           "f.id_o = any(:kinds::int[]) group by f.id_p, f.i_night)\n"
           "select p.s_caption fio, p.id,h.i_type, case when h.i_night=0 then 'дн.' else 'ноч.' end as "
           "s_night, "
           "h.i_night,\n"
           "f.i_time, f.f_price, coalesce(f.average_price, 0) as average_price,\n"_s +
           hoursDaySums() + u"\n"_s +
           u"from  cmn_contractor.person p join accounts_dep.h_tabel h on h.w_id=p.id\n"
           "left join f on f.id_p=p.id and f.i_night=h.i_night\n"
           "where h.year=:i_year and h.month=:i_month and h.i_type = any(:kinds::int[])\n"
           "group by p.id, p.s_caption, h.i_type, h.i_night, f.i_time, f.f_price, f.average_price\n"
           "order by fio"_s;
}

} // namespace

PieceworkStore::PieceworkStore(DataModule &dataModule) : m_data(dataModule)
{
    for (const Sheet &each : sheets)
        m_sheets[slot(each.mode)] =
            std::make_unique<Dataset>(m_data.connectionName(), each.name.toString(), sheetSql(each.mode));
    sheet(PieceworkMode::Household).setParam(u"kinds"_s, recordKinds(GroupSheetKind::Household));
    sheet(PieceworkMode::Average).setParam(u"kinds"_s, recordKinds(GroupSheetKind::Average));
}

PieceworkStore::~PieceworkStore() = default;

Dataset &PieceworkStore::sheet(PieceworkMode mode) const
{
    return *m_sheets[slot(mode)];
}

QString PieceworkStore::sheetSql(PieceworkMode mode)
{
    switch (mode) {
    case PieceworkMode::Piecework:
        return u"with s as ("_s + journalMonth +
               u")\n"
               "select p.s_caption fio, p.id,h.i_type, s.i_time, s.f_price, "
               "coalesce(s.average_price, 0) as average_price,\n"_s +
               hoursDaySums() + u"\n"_s +
               u"from  cmn_contractor.person p join accounts_dep.h_tabel h on h.w_id=p.id\n"
               "left join s on s.w_id=p.id\n"
               "where h.year=:i_year and h.month=:i_month and i_type=0\n"
               "group by p.id, p.s_caption, h.i_type, s.i_time, s.f_price, s.average_price\n"
               "order by fio"_s;
    case PieceworkMode::General:
        return u"with s as ("_s + journalMonth +
               u"),\n"
               "f as (select f.id_p, sum(f.cnt) as i_time, sum(f.cnt*f.price)::numeric(10,2) as f_price "
               "from accounts_dep.fatigue f where f.d_date<:d_date1 and f.d_date>=:d_date2 group by f.id_p)\n"
               "select p.s_caption fio, p.id,\n"
               "coalesce(s.i_time,0)+coalesce(f.i_time,0) i_time,\n"
               "coalesce(s.f_price,0)+coalesce(f.f_price,0) f_price,\n"_s +
               hoursDaySums() + u"\n"_s +
               u"from  cmn_contractor.person p join accounts_dep.h_tabel h on h.w_id=p.id\n"
               "left join s on s.w_id=p.id left join f on f.id_p=p.id\n"
               "where h.year=:i_year and h.month=:i_month\n"
               "group by p.id, p.s_caption, s.i_time, s.f_price, f.i_time, f.f_price\n"
               "order by fio"_s;
    case PieceworkMode::Household:
    case PieceworkMode::Average:
        return householdSheetSql();
    }
    return {};
}

void PieceworkStore::openSheet(PieceworkMode mode, const MonthPeriod &period) const
{
    Dataset &data = sheet(mode);
    data.close();
    data.setParam(u"i_month"_s, period.month);
    data.setParam(u"i_year"_s, period.year);
    const int pairs = mode == PieceworkMode::General ? 4 : 3;
    for (int pair = 1; pair <= pairs; ++pair) {
        data.setParam(u"d_date"_s + QString::number(2 * pair - 1), period.next);
        data.setParam(u"d_date"_s + QString::number(2 * pair), period.first);
    }
    data.open();
}

PieceworkStore::Totals PieceworkStore::totals(const MonthPeriod &period) const
{
    // The month's journal and household records are each read once for all
    // four figures.  A month without journal or without household records
    // still has the other part's earnings in its total.
    Dataset sums(m_data.connectionName(), u"totals"_s,
                 u"select f.average::numeric(100,2) as average, f.household::numeric(100,2) as household, "
                 "s.piecework::numeric(100,2) as piecework, "
                 "(coalesce(s.piecework,0)+coalesce(f.all_kinds,0))::numeric(20,2) as all_kinds from\n"
                 "(select sum((s.kol_vo-s.brak)*s.cena) as piecework from accounts_dep.smena s "
                 "where s.data<:d_date1 and s.data>=:d_date2 and s.cena>0 and s.kol_vo>0) s,\n"
                 "(select sum(f.cnt*f.price) filter (where f.id_o = any(:average::int[])) as average, "
                 "sum(f.cnt*f.price) filter (where f.id_o = any(:household::int[])) as household, "
                 "sum(f.cnt*f.price) as all_kinds from accounts_dep.fatigue f "
                 "where f.d_date<:d_date3 and f.d_date>=:d_date4 and f.cnt>0 and f.price>0) f"_s);
    sums.setParam(u"d_date1"_s, period.next);
    sums.setParam(u"d_date2"_s, period.first);
    sums.setParam(u"d_date3"_s, period.next);
    sums.setParam(u"d_date4"_s, period.first);
    sums.setParam(u"average"_s, recordKinds(GroupSheetKind::Average));
    sums.setParam(u"household"_s, recordKinds(GroupSheetKind::Household));
    sums.open();
    const auto sum = [&](const QString &name) -> std::optional<Decimal> {
        const QVariant value = sums.value(name);
        if (value.isNull())
            return std::nullopt;
        return Decimal::fromVariant(value);
    };
    Totals totals;
    totals.average = sum(u"average"_s);
    totals.household = sum(u"household"_s);
    totals.piecework = sum(u"piecework"_s);
    totals.all = sum(u"all_kinds"_s);
    return totals;
}

Check PieceworkStore::checkMonth(const MonthPeriod &period)
{
    if (period.year <= 0 || !period.first.isValid())
        return Check::refused(u"Не выбран год: табель не перестроен. Выберите год в списке."_s);
    return Check::passed();
}

Check PieceworkStore::rebuild(const MonthPeriod &period) const
{
    if (Check month = checkMonth(period); month.isRefused())
        return month;
    const QString connection = m_data.connectionName();
    // The month's journal and household records are pivoted and every write
    // planned before the month is held, so the upkeep of other workstations
    // goes on meanwhile; held, only the keys written since are pivoted and
    // planned again, and the planned writes are made.
    Transaction transaction(connection);
    prepareRebuild(period);
    holdOpenMonth(connection, period.month, period.year);
    if (Check done = finishRebuild(period); done.isRefused())
        return done;
    forgetMonthWritten(connection, period.month, period.year);
    transaction.commit();
    closeRebuild();
    return Check::passed();
}

namespace {

Params rebuildParams(const MonthPeriod &period)
{
    return {{u"m"_s, period.month}, {u"y"_s, period.year}, {u"f"_s, period.first}, {u"n"_s, period.next}};
}

} // namespace

void PieceworkStore::prepareRebuild(const MonthPeriod &period) const
{
    const QString connection = m_data.connectionName();
    planMonth(connection, period.month, period.year);
    giveMonthMemory(connection);
    const Params params = rebuildParams(period);
    const RebuildStatements statements = rebuildStatements(period.days());
    sql::exec(connection, statements.done); // what a rebuild whose clean-up failed left
    for (const QString &statement : statements.beforeLock)
        sql::exec(connection, statement, params);
}

void PieceworkStore::closeRebuild() const
{
    sql::exec(m_data.connectionName(), rebuildStatements(31).done);
}

Check PieceworkStore::finishRebuild(const MonthPeriod &period) const
{
    const QString connection = m_data.connectionName();
    const Params params = rebuildParams(period);
    const RebuildStatements statements = rebuildStatements(period.days());
    // The month's household records written since they were seen; a
    // household row is keyed by its group and night flag, and a record
    // without them has no row to go to.  When one was seen without them,
    // all the month's records are looked at.
    sql::exec(connection, statements.underLock.first(), params);
    Dataset broken(connection, u"broken"_s,
                   u"select x.id_p, trim(w.fio) as fio, x.d_date from (\n"
                   "select n.w_id as id_p, n.d_date, n.id from pg_temp.piecework_rebuild_fnow n "
                   "where n.id is not null and (n.id_nom is null or n.i_night is null)\n"
                   "union all select f.id_p, f.d_date, f.id from accounts_dep.fatigue f "
                   "where exists (select 1 from pg_temp.piecework_rebuild_fseen o where o.id_nom is null "
                   "or o.i_night is null) and f.d_date >= :f and f.d_date < :n "
                   "and (f.id_nom is null or f.i_night is null)) x\n"
                   "left join accounts_dep.person w on w.id = x.id_p order by x.d_date, x.id limit 1"_s);
    broken.setParam(u"f"_s, period.first);
    broken.setParam(u"n"_s, period.next);
    broken.open();
    if (!broken.isEmpty()) {
        const QString who =
            broken.text(u"fio"_s).isEmpty() ? u"№ "_s + broken.text(u"id_p"_s) : broken.text(u"fio"_s);
        return Check::refused(u"Запись хоз. работ работника %1 за %2 без номенклатурной группы или признака "
                              "ночи: табель не перестроен. Исправьте запись."_s.arg(
                                  who, broken.value(u"d_date"_s).toDate().toString(u"dd.MM.yyyy"_s)));
    }
    // Every workstation's save waits while the month is held: the rest of
    // the statements go in one round trip.
    sql::exec(connection, statements.underLock.mid(1).join(u";\n"_s), params);
    return Check::passed();
}

QString PieceworkStore::householdRowsSql(int days)
{
    return householdRows(days, {});
}

QString PieceworkStore::householdRows(int days, const QString &condition)
{
    // One row per worker, kind, night flag and group of the month's
    // household records, each day the sum of that day's hours.  A record
    // without its worker, kind, group or night flag has no row to go to.
    return u"select id_o, id_p, i_night, id_nom, "_s + dayPivot(days) +
           u"\nfrom (select f.id_p, f.id_o, f.i_night, f.id_nom, f.d_date - :f::date + 1 as day, "
           "sum(f.cnt) as hours from accounts_dep.fatigue f "
           "where f.d_date >= :f and f.d_date < :n and f.id_p is not null and f.id_o is not null "
           "and f.id_nom is not null and f.i_night is not null"_s +
           condition +
           u" group by 1, 2, 3, 4, 5) d\n"
           "group by id_p, id_o, i_night, id_nom"_s;
}

namespace {

// The writes that make the month's household rows `rows` (id, w_id, i_type,
// i_night, id_nom, d1..d31) the household records' rows `sums` (id_o, id_p,
// i_night, id_nom, d1..d31) of the same keys: 'd' a row no key of the
// records has or a duplicate of a key (the first stays), 'u' the days of a
// row that differ, 'i' a key of the records without a row.
QString plannedHouseholdWrites(const QString &rows, const QString &sums)
{
    QStringList none;
    for (int day = 1; day <= 31; ++day)
        none << u"null::integer as d%1"_s.arg(day);
    const QString same =
        u"t.id_p = r.w_id and t.id_o = r.i_type and t.i_night = r.i_night and t.id_nom = r.id_nom"_s;
    return u"with r as (select r.*, row_number() over (partition by r.w_id, r.i_type, r.i_night, r.id_nom "
           "order by r.id) as n from ("_s +
           rows + u") r),\nt as ("_s + sums +
           u")\n"
           "select 'd'::text as op, r.id, r.w_id::numeric as w_id, r.i_type::numeric as i_type, "
           "r.i_night::integer as i_night, r.id_nom::numeric as id_nom, "_s +
           none.join(u", "_s) + u" from r where r.n > 1 or not exists (select 1 from t where "_s + same +
           u")\n"
           "union all select 'u', r.id, r.w_id, r.i_type, r.i_night, r.id_nom, "_s +
           dayColumns(31, u"t."_s) + u" from r join t on "_s + same + u" where r.n = 1 and ("_s +
           dayColumns(31, u"r."_s) + u") is distinct from ("_s + dayColumns(31, u"t."_s) +
           u")\n"
           "union all select 'i', null, t.id_p, t.id_o, t.i_night, t.id_nom, "_s +
           dayColumns(31, u"t."_s) + u" from t where not exists (select 1 from r where "_s + same + u')';
}

// The day cells of the month's shift rows `rows` (id, w_id, smena, d1..dN)
// that differ from the journal's `sums` (w_id, smena, d1..dN): the
// journal's days, or empty days where the worker has none.
QString plannedShiftWrites(int days, const QString &rows, const QString &sums)
{
    return u"select r.id, r.w_id, r.smena, "_s + dayColumns(days, u"j."_s) + u" from ("_s + rows +
           u") r left join ("_s + sums + u") j on j.w_id = r.w_id and j.smena = r.smena where ("_s +
           dayColumns(days, u"r."_s) + u") is distinct from ("_s + dayColumns(days, u"j."_s) + u')';
}

} // namespace

PieceworkStore::RebuildStatements PieceworkStore::rebuildStatements(int days)
{
    // The day sums of each worker and shift of the month's journal, for the
    // journal rows the condition picks.  Each day filters on the date
    // itself, in one grouping of the month's rows.
    QStringList journalCells;
    for (int day = 1; day <= days; ++day)
        journalCells << u"sum(s.time) filter (where s.data = :f::date + %1) as d%2"_s.arg(day - 1).arg(day);
    const auto journalDays = [&journalCells](const QString &condition) -> QString {
        return u"select s.w_id, s.smena, "_s + journalCells.join(u", "_s) +
               u" from accounts_dep.smena s join accounts_dep.person p on p.id = s.w_id "
               "where s.data >= :f and s.data < :n"_s +
               condition + u" group by s.w_id, s.smena"_s;
    };
    const QString shiftRows = u"h.i_type=0 and h.i_night=0 and h.id_nom=0 and h.month=:m and h.year=:y"_s;
    const QString householdRows = u"h.smena=0 and h.month=:m and h.year=:y"_s;
    const QString monthShiftRows = u"select h.id, h.xmin as version, h.w_id, h.smena, "_s +
                                   dayColumns(days, u"h."_s) + u" from accounts_dep.h_tabel h where "_s +
                                   shiftRows;
    const QString monthHouseholdRows =
        u"select h.id, h.xmin as version, h.w_id, h.i_type, h.i_night, h.id_nom, "_s +
        dayColumns(31, u"h."_s) + u" from accounts_dep.h_tabel h where "_s + householdRows;
    const QString monthRecords =
        u"select f.id, f.xmin as version, f.id_p as w_id, f.id_o as i_type, f.i_night, f.id_nom, "
        "f.d_date from accounts_dep.fatigue f where f.d_date >= :f and f.d_date < :n"_s;
    QString pastTheEnd;
    for (int day = days + 1; day <= 31; ++day)
        pastTheEnd += u", null::integer as d%1"_s.arg(day);
    const auto householdSums = [&](const QString &condition) -> QString {
        return u"select t.*"_s + pastTheEnd + u" from ("_s + PieceworkStore::householdRows(days, condition) +
               u") t"_s;
    };
    const QString householdChanged = u"(select c.w_id, c.i_type, c.i_night, c.id_nom "
                                     "from pg_temp.piecework_rebuild_changed c where c.kind = 'h')"_s;
    const QString shiftChanged =
        u"(select c.w_id::integer, c.smena from pg_temp.piecework_rebuild_changed c where c.kind = 's')"_s;
    // The workers of the changed shift keys, by which the month's rows and
    // sums are looked up.
    const QString shiftWorkersChanged = u"w_id = any(array(select c.w_id::integer from "
                                        "pg_temp.piecework_rebuild_changed c where c.kind = 's'))"_s;
    const QStringList householdKey{u"w_id"_s, u"i_type"_s, u"i_night"_s, u"id_nom"_s};

    const QString versions =
        u"select h.id, h.xmin as version, h.w_id, h.smena, h.i_type, h.i_night, h.id_nom "
        "from accounts_dep.h_tabel h where h.month=:m and h.year=:y "
        "and (h.smena=0 or (h.i_type=0 and h.i_night=0 and h.id_nom=0))"_s;
    // Holding the month, only the rows and records of the workers written
    // since the last look are read again.
    const QString look = u"kordel.piecework_rebuild_look"_s;
    const QString written = u"w_id = any(array("_s + hoursWorkersWrittenSinceLookSql(look) + u"))"_s;
    const auto all = [](const QString &table) -> QString { return table; };
    const auto ofWritten = [&](const QString &table) -> QString {
        return u"(select * from "_s + table + u" where "_s + written + u')';
    };
    const QString recordsWritten = writtenSinceLookSql(look);
    // The household keys ('h') whose rows or records, and the shift keys
    // ('s') whose rows were written, added or taken away since they were
    // seen; `now` selects the month's rows of both kinds as they are now,
    // `seen` the rows seen of the same workers from the table named.
    const auto changed = [&](const QString &now, const QString &records,
                             const std::function<QString(const QString &)> &seen) -> QString {
        return u"create temp table piecework_rebuild_changed as\nwith now as ("_s + now +
               u")\nselect 'h'::text as kind, h.w_id::numeric as w_id, h.i_type::numeric as i_type, "
               u"h.i_night, "
               "h.id_nom, null::integer as smena from ("_s +
               ShiftSheetStore::changedKeysSql(
                   u"select id, version, w_id, i_type, i_night, id_nom from now where smena=0"_s,
                   seen(u"pg_temp.piecework_rebuild_hseen"_s), householdKey) +
               u") h\nunion select 'h', f.w_id, f.i_type, f.i_night, f.id_nom, null from ("_s + records +
               u") f\nunion select 's', s.w_id, null, null, null, s.smena from ("_s +
               ShiftSheetStore::changedKeysSql(
                   u"select id, version, w_id, smena from now where i_type=0 and i_night=0 and id_nom=0"_s,
                   seen(u"pg_temp.piecework_rebuild_seen"_s), {u"w_id"_s, u"smena"_s}) +
               u") s"_s;
    };
    // The changed household keys pivoted again from the records as they are
    // now and their writes planned again against their rows as they are now.
    const QStringList householdAgain{
        // Few keys, read by their workers, not by the month.
        u"analyze pg_temp.piecework_rebuild_changed"_s,
        u"delete from pg_temp.piecework_rebuild_household t using pg_temp.piecework_rebuild_changed c "
        "where c.kind = 'h' and t.id_p = c.w_id and t.id_o = c.i_type and t.i_night = c.i_night "
        "and t.id_nom = c.id_nom"_s,
        u"insert into pg_temp.piecework_rebuild_household "_s +
            householdSums(u" and f.id_p in (select c.w_id from pg_temp.piecework_rebuild_changed c "
                          "where c.kind = 'h') and (f.id_p, f.id_o, f.i_night, f.id_nom) in "_s +
                          householdChanged),
        u"delete from pg_temp.piecework_rebuild_hplan p using pg_temp.piecework_rebuild_changed c "
        "where c.kind = 'h' and p.w_id = c.w_id and p.i_type = c.i_type and p.i_night = c.i_night "
        "and p.id_nom = c.id_nom"_s,
        u"insert into pg_temp.piecework_rebuild_hplan "_s +
            plannedHouseholdWrites(monthHouseholdRows +
                                       u" and h.w_id in (select c.w_id::integer from "
                                       "pg_temp.piecework_rebuild_changed c where c.kind = 'h') "
                                       "and (h.w_id, h.i_type, h.i_night, h.id_nom) in "_s +
                                       householdChanged,
                                   u"select * from pg_temp.piecework_rebuild_household t where "
                                   "(t.id_p, t.id_o, t.i_night, t.id_nom) in "_s +
                                       householdChanged),
    };
    // The changed shift keys pivoted again from the journal as it is now,
    // reading only their workers' journal rows, and planned again.
    const QStringList shiftAgain{
        u"delete from pg_temp.piecework_rebuild_days t using pg_temp.piecework_rebuild_changed c "
        "where c.kind = 's' and t.w_id = c.w_id and t.smena = c.smena and t."_s +
            shiftWorkersChanged,
        u"insert into pg_temp.piecework_rebuild_days "_s +
            journalDays(u" and (s.w_id, s.smena) in "_s + shiftChanged),
        u"delete from pg_temp.piecework_rebuild_plan p using pg_temp.piecework_rebuild_changed c "
        "where c.kind = 's' and p.w_id = c.w_id and p.smena = c.smena"_s,
        u"insert into pg_temp.piecework_rebuild_plan "_s +
            plannedShiftWrites(days,
                               monthShiftRows + u" and h."_s + shiftWorkersChanged +
                                   u" and (h.w_id, h.smena) in "_s + shiftChanged,
                               u"select * from pg_temp.piecework_rebuild_days t where t."_s +
                                   shiftWorkersChanged + u" and (t.w_id, t.smena) in "_s + shiftChanged),
    };

    RebuildStatements statements;
    statements.beforeLock = {
        // First the versions of the month's rows and records, then the
        // journal and the records: a row or record written after this has
        // another version, whether its journal row came before the month was
        // summed or after.
        u"create temp table piecework_rebuild_seen as "_s + monthShiftRows,
        u"create temp table piecework_rebuild_hseen as "_s + monthHouseholdRows,
        u"create temp table piecework_rebuild_fseen as "_s + monthRecords,
        u"create temp table piecework_rebuild_days as "_s + journalDays({}),
        // One row per worker, kind, night flag and group of the month's
        // household records; days past the month's end empty.
        u"create temp table piecework_rebuild_household as "_s + householdSums({}),
        // Every write is planned against the rows as they were seen.
        u"create temp table piecework_rebuild_hplan as "_s +
            plannedHouseholdWrites(u"select * from pg_temp.piecework_rebuild_hseen"_s,
                                   u"select * from pg_temp.piecework_rebuild_household"_s),
        u"create temp table piecework_rebuild_plan as "_s +
            plannedShiftWrites(days, u"select * from pg_temp.piecework_rebuild_seen"_s,
                               u"select * from pg_temp.piecework_rebuild_days"_s),
        // The keys written while the month was pivoted are planned again
        // still without holding the month, so that holding it only the few
        // written since are left.
        rememberMonthLookSql(look),
        u"create temp table piecework_rebuild_now as "_s + versions,
        u"create temp table piecework_rebuild_fnow as "_s + monthRecords,
        changed(u"select * from pg_temp.piecework_rebuild_now"_s,
                ShiftSheetStore::changedKeysSql(u"select * from pg_temp.piecework_rebuild_fnow"_s,
                                                u"pg_temp.piecework_rebuild_fseen"_s, householdKey),
                all),
    };
    statements.beforeLock += householdAgain;
    statements.beforeLock += shiftAgain;
    statements.beforeLock += QStringList{
        u"drop table pg_temp.piecework_rebuild_changed, pg_temp.piecework_rebuild_seen, "
        "pg_temp.piecework_rebuild_hseen, pg_temp.piecework_rebuild_fseen"_s,
        u"create temp table piecework_rebuild_seen as select id, version, w_id, smena "
        "from pg_temp.piecework_rebuild_now where i_type=0 and i_night=0 and id_nom=0"_s,
        u"create temp table piecework_rebuild_hseen as select id, version, w_id, i_type, "
        "i_night, id_nom from pg_temp.piecework_rebuild_now where smena=0"_s,
        u"alter table pg_temp.piecework_rebuild_fnow rename to piecework_rebuild_fseen"_s,
        u"drop table pg_temp.piecework_rebuild_now"_s,
        // Held, the month's rows, records and sums are looked up by the few
        // workers written since.
        u"create index on pg_temp.piecework_rebuild_seen (w_id)"_s,
        u"create index on pg_temp.piecework_rebuild_hseen (w_id)"_s,
        u"create index on pg_temp.piecework_rebuild_fseen (w_id)"_s,
        u"create index on pg_temp.piecework_rebuild_days (w_id)"_s,
    };
    statements.underLock = {
        // The month's records written, added or taken away since they were
        // seen, as they are now and as they were (the rebuild looks at them
        // for a record without group or night flag before it goes on).
        u"create temp table piecework_rebuild_fnow as select n.*, b.id as seen_id, "
        "b.w_id as seen_w_id, b.i_type as seen_i_type, b.i_night as seen_i_night, b.id_nom as seen_id_nom "
        "from ("_s +
            monthRecords + u" and f.id_p = any(array("_s + recordsWritten + u"))\nunion all "_s +
            monthRecords + u" and f.id_p is null and exists (select from ("_s + recordsWritten +
            u") w where w.w_id is null)) n full join (select * from pg_temp.piecework_rebuild_fseen b "
            "where b.w_id = any(array("_s +
            recordsWritten +
            u")) union all select * from pg_temp.piecework_rebuild_fseen b "
            "where b.w_id is null and exists (select from ("_s +
            recordsWritten +
            u") w where w.w_id is null)) b on b.id = n.id where b.version is distinct from n.version"_s,
        // The month's rows read once for both kinds.
        changed(versions + u" and h."_s + written,
                u"select w_id, i_type, i_night, id_nom from pg_temp.piecework_rebuild_fnow "
                "where id is not null union select seen_w_id, seen_i_type, seen_i_night, "
                "seen_id_nom from pg_temp.piecework_rebuild_fnow where seen_id is not null"_s,
                ofWritten),
    };
    statements.underLock += householdAgain;
    statements.underLock += QStringList{
        u"delete from accounts_dep.h_tabel h using pg_temp.piecework_rebuild_hplan p "
        "where p.op = 'd' and h.id = p.id"_s,
        u"update accounts_dep.h_tabel h set ("_s + dayColumns(31) + u") = ("_s + dayColumns(31, u"p."_s) +
            u")\nfrom pg_temp.piecework_rebuild_hplan p where p.op = 'u' and h.id = p.id"_s,
        u"insert into accounts_dep.h_tabel(i_type, w_id, i_night, id_nom, month, year, "_s + dayColumns(31) +
            u")\nselect p.i_type, p.w_id, p.i_night, p.id_nom, :m, :y, "_s + dayColumns(31, u"p."_s) +
            u" from pg_temp.piecework_rebuild_hplan p where p.op = 'i' "
            "order by p.w_id, p.i_type, p.i_night, p.id_nom"_s,
        // The household writes just made count as written since (a shift row
        // of shift 0 is also a household row).
        u"insert into pg_temp.piecework_rebuild_changed select 's', p.w_id, null, null, null, 0 "
        "from pg_temp.piecework_rebuild_hplan p where p.i_type = 0 and p.i_night = 0 and p.id_nom = 0"_s,
    };
    statements.underLock += shiftAgain;
    statements.underLock += QStringList{
        // Every day of every shift row of the month takes the journal's
        // hours, empty when the worker has none that day.
        u"update accounts_dep.h_tabel h set ("_s + dayColumns(days) + u") = ("_s + dayColumns(days, u"p."_s) +
            u")\nfrom pg_temp.piecework_rebuild_plan p where h.id = p.id"_s,
    };
    statements.done =
        u"drop table if exists pg_temp.piecework_rebuild_seen, pg_temp.piecework_rebuild_hseen, "
        "pg_temp.piecework_rebuild_fseen, pg_temp.piecework_rebuild_days, "
        "pg_temp.piecework_rebuild_household, pg_temp.piecework_rebuild_hplan, "
        "pg_temp.piecework_rebuild_plan, pg_temp.piecework_rebuild_fnow, "
        "pg_temp.piecework_rebuild_changed, pg_temp.piecework_rebuild_now"_s;
    return statements;
}

} // namespace kordel
