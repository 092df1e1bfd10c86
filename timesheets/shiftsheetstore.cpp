#include "timesheets/shiftsheetstore.h"

#include "core/datamodule.h"
#include "core/monthlock.h"
#include "db/command.h"
#include "db/transaction.h"

using namespace Qt::StringLiterals;

namespace kordel {

int MonthHoursLine::total() const
{
    int sum = 0;
    for (const auto &day : days)
        sum += day.value_or(0);
    return sum;
}

ShiftSheetStore::ShiftSheetStore(DataModule &dataModule) : m_data(dataModule)
{
    for (int shift = 1; shift <= 3; ++shift)
        m_sheets[std::size_t(shift - 1)] = std::make_unique<Dataset>(
            dataModule.connectionName(), u"H_Tabel_"_s + QString::number(shift), sheetSql());
}

ShiftSheetStore::~ShiftSheetStore() = default;

Dataset &ShiftSheetStore::sheet(int shift) const
{
    Q_ASSERT(shift >= 1 && shift <= 3);
    return *m_sheets[std::size_t(shift - 1)];
}

// The month's rows of one shift (:smena) with the worker's earnings of the
// month; a worker without journal rows in the month is not listed.  The
// earnings are summed once per row's worker from his own journal rows (an
// index range each), not joined row by row to the hours rows.
QString ShiftSheetStore::sheetSql()
{
    QStringList cells;
    for (int day = 1; day <= 31; ++day)
        cells << u"coalesce(d%1,0)"_s.arg(day);
    const QString hours = u'(' + cells.join(u'+') + u')';
    return u"select person.s_caption fio, "_s + hours + u" as summ, case when "_s + hours +
           u"=0 then 0 else (m.money/"_s + hours +
           u") end ::numeric(10,2) as average_price, m.money::numeric(10,2) as cena_all,\n"
           "h_tabel.*\n"
           "from accounts_dep.h_tabel join cmn_contractor.person on h_tabel.w_id=person.s_code::integer\n"
           "cross join lateral (select sum(s.cena*(s.kol_vo-s.brak)) as money from accounts_dep.smena s\n"
           "where s.w_id = h_tabel.w_id and s.data >=:date1 and s.data <=:date2 having count(*) > 0) m\n"
           "where h_tabel.smena=:smena and h_tabel.month=:mnth and h_tabel.year=:yea\n"
           "order by fio"_s;
}

void ShiftSheetStore::openSheets(const MonthPeriod &period)
{
    for (int shift = 1; shift <= 3; ++shift) {
        Dataset &rows = sheet(shift);
        rows.close();
        rows.setParam(u"smena"_s, shift);
        rows.setParam(u"mnth"_s, period.month);
        rows.setParam(u"yea"_s, period.year);
        rows.setParam(u"date1"_s, period.first);
        rows.setParam(u"date2"_s, period.last);
    }
    for (int shift = 1; shift <= 3; ++shift)
        sheet(shift).open();
}

void ShiftSheetStore::closeSheets()
{
    for (const auto &rows : m_sheets)
        rows->close();
}

namespace {

// The day columns d1..d31, each with the prefix.
QString shiftDays(const QString &prefix = {})
{
    QStringList columns;
    for (int day = 1; day <= 31; ++day)
        columns << prefix + u"d"_s + QString::number(day);
    return columns.join(u", "_s);
}

// One row per worker and shift of the month's journal with the day sums,
// for the journal rows the condition picks.  Each day column sums the day's
// hours with a filter on the date itself: comparing dates is cheap, where
// extracting day numbers 31 times a row is not.  Days past the month's end
// match no row and stay empty.
QString journalShiftRows(const QString &condition)
{
    QStringList cells;
    for (int day = 1; day <= 31; ++day)
        cells << u"sum(s.time) filter (where s.data = :first::date + %1) as d%2"_s.arg(day - 1).arg(day);
    return u"select s.smena, s.w_id,\n"_s + cells.join(u",\n"_s) +
           u"\nfrom accounts_dep.smena s\n"
           "where s.data >= :first::date and s.data < :next::date and s.smena > 0 and s.w_id is not null"_s +
           condition + u"\ngroup by s.smena, s.w_id"_s;
}

} // namespace

QString ShiftSheetStore::shiftRowsSql()
{
    return journalShiftRows({});
}

namespace {

// The writes that make the month's shift rows `rows` (id, smena, w_id,
// other_kind, d1..d31) the journal's rows `sums` (smena, w_id, d1..d31) of
// the same keys: 'd' a row no key of the journal has, a duplicate of a key
// (the first stays) or a row of another kind; 'u' the days of a row that
// differ; 'i' a key of the journal without a row.
QString plannedWrites(const QString &rows, const QString &sums)
{
    QStringList none;
    for (int day = 1; day <= 31; ++day)
        none << u"null::integer as d%1"_s.arg(day);
    return u"with r as (select r.*, row_number() over (partition by r.smena, r.w_id, r.other_kind "
           "order by r.id) as n from ("_s +
           rows + u") r),\nt as ("_s + sums +
           u")\n"
           "select 'd'::text as op, r.id, r.smena, r.w_id, "_s +
           none.join(u", "_s) +
           u" from r where r.other_kind or r.n > 1 "
           "or not exists (select 1 from t where t.smena = r.smena and t.w_id = r.w_id)\n"
           "union all select 'u', r.id, r.smena, r.w_id, "_s +
           shiftDays(u"t."_s) +
           u" from r join t on t.smena = r.smena and t.w_id = r.w_id where not r.other_kind and r.n = 1 and ("_s +
           shiftDays(u"r."_s) + u") is distinct from ("_s + shiftDays(u"t."_s) +
           u")\n"
           "union all select 'i', null, t.smena, t.w_id, "_s +
           shiftDays(u"t."_s) +
           u" from t where not exists (select 1 from r where not r.other_kind and r.smena = t.smena "
           "and r.w_id = t.w_id)"_s;
}

} // namespace

QString ShiftSheetStore::changedKeysSql(const QString &now, const QString &seen, const QStringList &keys)
{
    QStringList pairs, ofNow, ofSeen;
    for (const QString &key : keys) {
        pairs << u"n."_s + key + u" as n_"_s + key << u"b."_s + key + u" as b_"_s + key;
        ofNow << u"n_"_s + key + u" as "_s + key;
        ofSeen << u"b_"_s + key;
    }
    return u"with d as (select n.id as n_id, b.id as b_id, "_s + pairs.join(u", "_s) + u" from ("_s + now +
           u") n full join "_s + seen +
           u" b on b.id = n.id where b.version is distinct from n.version) "
           "select "_s +
           ofNow.join(u", "_s) + u" from d where n_id is not null union select "_s + ofSeen.join(u", "_s) +
           u" from d where b_id is not null"_s;
}

ShiftSheetStore::RebuildStatements ShiftSheetStore::rebuildStatements()
{
    const QString month = u"h.smena>0 and h.month=:m and h.year=:y"_s;
    const QString monthRows = u"select h.id, h.xmin as version, h.smena, h.w_id, (h.i_type<>0 or "
                              u"h.i_night<>0 or h.id_nom<>0) "
                              "as other_kind, "_s +
                              shiftDays(u"h."_s) + u" from accounts_dep.h_tabel h where "_s + month;
    const QString ofChanged = u"(select c.smena, c.w_id from pg_temp.shift_rebuild_changed c)"_s;
    // The workers of the changed keys, by which the month's rows and sums
    // are looked up.
    const QString workersChanged = u"w_id = any(array(select c.w_id from pg_temp.shift_rebuild_changed c))"_s;
    const QString versions =
        u"select h.id, h.xmin as version, h.smena, h.w_id from accounts_dep.h_tabel h where "_s + month;
    const QStringList key{u"smena"_s, u"w_id"_s};
    const QString look = u"kordel.shift_rebuild_look"_s;
    // The changed keys summed again from the journal as it is now, reading
    // only their workers' journal rows, and their writes planned again
    // against their rows as they are now.
    const QStringList again{
        // Few keys, read by their workers' journal rows, not by the month.
        u"analyze pg_temp.shift_rebuild_changed"_s,
        u"delete from pg_temp.shift_rebuild_rows t using pg_temp.shift_rebuild_changed c "
        "where t.smena = c.smena and t.w_id = c.w_id and t."_s +
            workersChanged,
        u"insert into pg_temp.shift_rebuild_rows\n"_s +
            journalShiftRows(u" and (s.smena, s.w_id) in "_s + ofChanged),
        u"delete from pg_temp.shift_rebuild_plan p using pg_temp.shift_rebuild_changed c "
        "where p.smena = c.smena and p.w_id = c.w_id"_s,
        u"insert into pg_temp.shift_rebuild_plan\n"_s +
            plannedWrites(monthRows + u" and h."_s + workersChanged + u" and (h.smena, h.w_id) in "_s +
                              ofChanged,
                          u"select * from pg_temp.shift_rebuild_rows t where t."_s + workersChanged +
                              u" and (t.smena, t.w_id) in "_s + ofChanged),
        u"drop table pg_temp.shift_rebuild_changed"_s,
    };
    RebuildStatements statements;
    statements.beforeLock = {
        // First the month's rows with their versions, then the journal: a
        // row an upkeep writes after this has another version, whether its
        // journal row came before the month was summed or after.
        u"create temp table shift_rebuild_seen as "_s + monthRows,
        u"create temp table shift_rebuild_rows as "_s + journalShiftRows({}),
        // Every write is planned against the rows as they were seen.
        u"create temp table shift_rebuild_plan as "_s +
            plannedWrites(u"select * from pg_temp.shift_rebuild_seen"_s,
                          u"select * from pg_temp.shift_rebuild_rows"_s),
        // The keys the upkeep wrote while the month was summed are planned
        // again still without holding the month, so that holding it only the
        // few written since are left, found among the workers written by a
        // writer this look does not see.
        rememberMonthLookSql(look),
        u"create temp table shift_rebuild_now as "_s + versions,
        u"create temp table shift_rebuild_changed as\n"_s +
            changedKeysSql(u"select * from pg_temp.shift_rebuild_now"_s, u"pg_temp.shift_rebuild_seen"_s,
                           key),
    };
    statements.beforeLock += again;
    statements.beforeLock += QStringList{
        u"drop table pg_temp.shift_rebuild_seen"_s,
        u"alter table pg_temp.shift_rebuild_now rename to shift_rebuild_seen"_s,
        // Held, the month's rows and sums are looked up by the few workers
        // written since.
        u"create index on pg_temp.shift_rebuild_seen (w_id)"_s,
        u"create index on pg_temp.shift_rebuild_rows (w_id)"_s,
    };
    // Holding the month: the keys whose rows an upkeep wrote, added or took
    // away since, and the keys about to get a row (an upkeep that only
    // updates writes nothing for them); only the rows of the workers written
    // since are read.  Then the planned writes.
    const QString written = u"h.w_id = any(array("_s + hoursWorkersWrittenSinceLookSql(look) + u"))"_s;
    statements.underLock = {
        u"create temp table shift_rebuild_changed as\n"_s +
            changedKeysSql(versions + u" and "_s + written,
                           u"(select * from pg_temp.shift_rebuild_seen h where "_s + written + u')', key) +
            u"\nunion select p.smena, p.w_id from pg_temp.shift_rebuild_plan p where p.op = 'i'"_s,
    };
    statements.underLock += again;
    statements.underLock += QStringList{
        u"delete from accounts_dep.h_tabel h using pg_temp.shift_rebuild_plan p where p.op = 'd' and h.id = p.id"_s,
        u"update accounts_dep.h_tabel h set ("_s + shiftDays() + u") = ("_s + shiftDays(u"p."_s) +
            u")\nfrom pg_temp.shift_rebuild_plan p where p.op = 'u' and h.id = p.id"_s,
        u"insert into accounts_dep.h_tabel(smena, w_id, month, year, "_s + shiftDays() +
            u")\nselect p.smena, p.w_id, :m, :y, "_s + shiftDays(u"p."_s) +
            u" from pg_temp.shift_rebuild_plan p where p.op = 'i' order by p.smena, p.w_id"_s,
    };
    statements.done =
        u"drop table if exists pg_temp.shift_rebuild_seen, pg_temp.shift_rebuild_rows, "
        "pg_temp.shift_rebuild_plan, pg_temp.shift_rebuild_now, pg_temp.shift_rebuild_changed"_s;
    return statements;
}

void ShiftSheetStore::prepareRebuild(const MonthPeriod &period)
{
    const QString connection = m_data.connectionName();
    planMonth(connection, period.month, period.year);
    giveMonthMemory(connection);
    const Params params = rebuildParams(period);
    const RebuildStatements statements = rebuildStatements();
    sql::exec(connection, statements.done); // what a rebuild whose clean-up failed left
    for (const QString &statement : statements.beforeLock)
        sql::exec(connection, statement, params);
}

void ShiftSheetStore::finishRebuild(const MonthPeriod &period)
{
    // Every workstation's save waits while the month is held: the
    // statements go in one round trip.
    sql::exec(m_data.connectionName(), rebuildStatements().underLock.join(u";\n"_s), rebuildParams(period));
}

int ShiftSheetStore::closeRebuild()
{
    return sql::scalar(m_data.connectionName(),
                       u"select count(*) from pg_temp.shift_rebuild_rows;\n"_s + rebuildStatements().done)
        .toInt();
}

Params ShiftSheetStore::rebuildParams(const MonthPeriod &period)
{
    return {
        {u"m"_s, period.month}, {u"y"_s, period.year}, {u"first"_s, period.first}, {u"next"_s, period.next}};
}

int ShiftSheetStore::rebuild(const MonthPeriod &period, const Progress &progress)
{
    const QString connection = m_data.connectionName();
    auto step = [&](int n) {
        if (progress)
            progress(n);
    };

    // The month is summed and every write planned before the month is held,
    // so the upkeep of other workstations goes on meanwhile; held, only the
    // keys the upkeep wrote since are summed and planned again, and the
    // planned writes are made.
    Transaction transaction(connection);
    step(1);
    prepareRebuild(period);
    step(2);
    holdOpenMonth(connection, period.month, period.year);
    finishRebuild(period);
    forgetMonthWritten(connection, period.month, period.year);
    step(3);
    transaction.commit();
    return closeRebuild();
}

QString ShiftSheetStore::monthHoursSql()
{
    QStringList sums;
    for (int day = 1; day <= 31; ++day)
        sums << u"sum(d%1) as sd%1"_s.arg(day);
    // Grouped by the person, not by the name alone: two workers of the same
    // name keep their own lines.
    return u"select person.s_caption fio, "_s + sums.join(u", "_s) +
           u"\nfrom accounts_dep.h_tabel, cmn_contractor.person person\n"
           "where h_tabel.w_id=person.s_code::integer and month=:mnth and year=:yea\n"
           "group by person.id, person.s_caption order by fio, person.id"_s;
}

QList<MonthHoursLine> ShiftSheetStore::monthHours(const MonthPeriod &period)
{
    Dataset hours(m_data.connectionName(), u"H_Tabel"_s, monthHoursSql());
    hours.setParam(u"mnth"_s, period.month);
    hours.setParam(u"yea"_s, period.year);
    hours.open();
    QList<MonthHoursLine> lines;
    lines.reserve(hours.recordCount());
    const int fio = hours.fieldIndex(u"fio"_s);
    const int sd1 = hours.fieldIndex(u"sd1"_s);
    for (int row = 0; row < hours.recordCount(); ++row) {
        MonthHoursLine line;
        line.fio = hours.valueAt(row, fio).toString();
        for (int day = 0; day < 31; ++day) {
            const QVariant cell = hours.valueAt(row, sd1 + day);
            if (!cell.isNull())
                line.days[std::size_t(day)] = cell.toInt();
        }
        lines.append(line);
    }
    return lines;
}

} // namespace kordel
