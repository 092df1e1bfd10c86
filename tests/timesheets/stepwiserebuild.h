/*
 * Gives two reference rebuilds of the hours timesheet accounts_dep.h_tabel for one month. Each
 * walks the days of the month and writes one dN column per statement. rebuildMonth deletes the
 * month's smena 0 rows, clears and refills each day of the existing shift rows from the journal,
 * and updates or inserts household rows from accounts_dep.fatigue. rebuildShiftMonth deletes the
 * month's rows with smena above 0 and rebuilds them from the journal accounts_dep.smena, updating
 * or inserting a row for each. Both work on the named connection through the client's sql helpers,
 * Dataset and QSqlQuery.
 */
#pragma once

// The month rebuilds of the hours timesheet done statement by statement, day
// by day and record by record, as the rows they must leave are defined.  The
// tests and the benchmarks compare the client's set-based rebuilds with them.

#include "db/command.h"
#include "db/dataset.h"
#include "db/dberror.h"
#include "timesheets/period.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <array>

namespace kordel::stepwise {

inline void rebuildMonth(const QString &connection, int month, int year)
{
    using namespace Qt::StringLiterals;
    // key holds the month and year for every statement, and each per-row parameter set starts as a
    // copy of it.
    const Params key{{u"m"_s, month}, {u"y"_s, year}};
    // The month's rows with smena 0 are removed and rebuilt from fatigue below; rows with smena
    // above 0 stay.
    sql::exec(connection, u"delete from accounts_dep.h_tabel where smena=0 and month=:m and year=:y"_s, key);
    // Hours summed per worker and shift from the journal, for the day bound to :d_date in the
    // loop.
    Dataset journal(
        connection, u"refresh_h_tabel"_s,
        u"select p.fio, s.w_id, s.smena, sum(s.\"time\") as t_sum_time from accounts_dep.smena s, "
        "accounts_dep.person p where s.\"data\" = :d_date and p.id=s.w_id group by s.w_id, p.fio, "
        "s.smena order by fio"_s);
    // Fatigue hours summed per worker, kind, night flag and group, for the day bound to :data in
    // the loop.
    Dataset household(
        connection, u"dt"_s,
        u"select f.id_p, f.id_o, f.i_night, sum(f.cnt) as tim, f.id_nom from accounts_dep.fatigue f "
        "where f.d_date =:data group by f.id_p, f.id_o, f.i_night, f.id_nom order by id_p"_s);
    // e.g. May gives 31 days and February 2024 gives 29.
    const int days = QDate(year, month, 1).daysInMonth();
    for (int day = 1; day <= days; ++day) {
        const QDate date(year, month, day);
        const QString cell = u"d"_s + QString::number(day);
        journal.setParam(u"d_date"_s, date);
        journal.open();
        household.setParam(u"data"_s, date);
        household.open();
        // Empties the day's cell in every type-0 day row of group 0 before writing, so a worker
        // with no journal hours that day is left empty instead of keeping an old value.
        sql::exec(connection,
                  u"update accounts_dep.h_tabel set "_s + cell +
                      u"=NULL where i_type=0 and i_night=0 and month=:m and year=:y and id_nom=0"_s,
                  key);
        for (int row = 0; row < journal.recordCount(); ++row) {
            Params p = key;
            p.insert(u"t"_s, journal.valueAt(row, u"t_sum_time"_s));
            p.insert(u"w"_s, journal.valueAt(row, u"w_id"_s));
            p.insert(u"s"_s, journal.valueAt(row, u"smena"_s));
            // Only an update: a journal sum with no matching timesheet row writes nothing here.
            sql::exec(
                connection,
                u"update accounts_dep.h_tabel set "_s + cell +
                    u"=:t::integer where w_id=:w::integer and smena=:s::integer and i_type=0 and i_night=0 "
                    "and month=:m and year=:y and id_nom=0"_s,
                p);
        }
        journal.close();
        for (int row = 0; row < household.recordCount(); ++row) {
            Params p = key;
            p.insert(u"p"_s, household.valueAt(row, u"id_p"_s));
            p.insert(u"k"_s, household.valueAt(row, u"id_o"_s));
            p.insert(u"g"_s, household.valueAt(row, u"i_night"_s));
            p.insert(u"c"_s, household.valueAt(row, u"id_nom"_s));
            // Looks for the row by worker, kind, night flag and group; here :g carries the night
            // flag and :c the group.
            const int count =
                sql::scalar(connection,
                            u"select count(w_id) as cnt from accounts_dep.h_tabel h_tabel where "
                            "w_id=:p::integer and i_type=:k::integer and i_night=:g::integer and "
                            "month=:m and year=:y and id_nom=:c::numeric"_s,
                            p)
                    .toInt();
            p.insert(u"t"_s, household.valueAt(row, u"tim"_s));
            // Updates the day cell of a row that exists, and otherwise inserts a row with only
            // this day filled. Later days then find that row by the count and update it.
            if (count != 0)
                sql::exec(connection,
                          u"update accounts_dep.h_tabel set "_s + cell +
                              u"=:t::integer where w_id=:p::integer and i_type=:k::integer and "
                              "i_night=:g::integer and month=:m and year=:y and id_nom=:c::numeric"_s,
                          p);
            else
                sql::exec(connection,
                          u"insert into accounts_dep.h_tabel(i_type, w_id, i_night, month, year, "_s + cell +
                              u", id_nom) values(:k::integer, :p::integer, :g::integer, :m, :y, :t::integer, "
                              ":c::numeric)"_s,
                          p);
        }
        household.close();
    }
}

// The month's shift rows recomputed one worker, shift and day at a time, as
// the timesheet window did before the rebuild became one statement: for each
// day the day's hours per shift and worker, then a count and an update or
// insert each, without a transaction.  A day whose hours are all empty
// writes an empty cell.
inline void rebuildShiftMonth(const QString &connection, const MonthPeriod &p)
{
    using namespace Qt::StringLiterals;
    const Params month{{u"m"_s, p.month}, {u"y"_s, p.year}};
    // The month's rows with smena above 0 are removed, so the inserts below recreate every such
    // row.
    sql::exec(connection, u"delete from accounts_dep.h_tabel where smena>0 and month=:m and year=:y"_s,
              month);
    // The date of day n is p.first plus n - 1 days, e.g. day 3 of May 2025 is 2025-05-03.
    for (int day = 1; day <= p.days(); ++day) {
        const QString column = u"d"_s + QString::number(day);
        QSqlQuery dt(QSqlDatabase::database(connection));
        // Forward only, since the rows are read once.
        dt.setForwardOnly(true);
        dt.prepare(u"select smena, w_id, sum(time) as tim from accounts_dep.smena where data=:data "
                   "group by smena, w_id"_s);
        dt.bindValue(u":data"_s, p.first.addDays(day - 1));
        // A failed query throws DbError with the server's error and the statement text.
        if (!dt.exec())
            throw DbError::fromSql(dt.lastError(), dt.lastQuery());
        // The whole day's result is read into memory before any write.
        QList<std::array<QVariant, 3>> rows;
        while (dt.next())
            rows.append({dt.value(0), dt.value(1), dt.value(2)});
        // Empties the day's cell in the type-0 day rows of group 0, as rebuildMonth does.
        sql::exec(connection,
                  u"update accounts_dep.h_tabel set "_s + column +
                      u"=NULL where i_type=0 and i_night=0 and month=:m and year=:y and id_nom=0"_s,
                  month);
        for (const auto &row : rows) {
            Params key = month;
            key.insert(u"s"_s, row[0].toInt());
            key.insert(u"w"_s, row[1].toInt());
            // A null hour sum is bound as sql::nullInt() instead of being converted, since toInt()
            // would turn it into 0.
            key.insert(u"t"_s, row[2].isNull() ? sql::nullInt() : QVariant(row[2].toInt()));
            // The lookup uses worker, shift, month and year only, not type, night flag or group.
            const int count = sql::scalar(connection,
                                          u"select count(w_id) as cnt from accounts_dep.h_tabel h_tabel "
                                          "where w_id=:w and smena=:s and month=:m and year=:y"_s,
                                          key)
                                  .toInt();
            // The first day a worker and shift appear inserts the row; later days update it.
            if (count != 0)
                sql::exec(connection,
                          u"update accounts_dep.h_tabel set "_s + column +
                              u"=:t::integer where w_id=:w and smena=:s and month=:m and year=:y"_s,
                          key);
            else
                sql::exec(connection,
                          u"insert into accounts_dep.h_tabel(smena, w_id, month, year, "_s + column +
                              u") values(:s, :w, :m, :y, :t::integer)"_s,
                          key);
        }
    }
}

} // namespace kordel::stepwise
