#include "reports/reportstore.h"

#include "core/vocabulary.h"
#include "db/command.h"
#include "db/dberror.h"
#include "db/sqlparams.h"
#include "db/transaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kordel::reports {

namespace {

// The household kinds of accounts_dep.fatigue.id_o as the statements name
// them: the three kinds of works paid by the hour and average piecework,
// bound like the period.
const QString householdWork = u"f.id_o in (:household1, :household2, :household3)"_s;
const QString averagePiecework = u"f.id_o = :average"_s;
// The household records of the period whose person can be a journal
// worker, keyed by the worker's integer id as the journal keeps it: the
// sums are joined on the journal's own type, and an id past the integers
// (never a worker's) is left out rather than failing the cast.
// `workers` adds the restriction to a batch of workers (or nothing).
QString householdOfPeriod(const QString &workers = {})
{
    return u"from accounts_dep.fatigue f where f.d_date >= :pfrom::date and f.d_date < :pto::date "
           u"and f.id_p between -2147483648 and 2147483647 "_s +
           workers;
}

// A batch of workers travels as one array parameter: the journal's rows are
// found by the index on (w_id, data), the household records alike.
const QString journalOfWorkers = u"and smena.w_id = any(:workers::integer[]) "_s;
const QString householdOfWorkers = u"and f.id_p = any(:workers::numeric[]) "_s;

// Runs a read-only statement with the period and the household kinds bound
// and hands every row on.
template <typename Row>
void forEachRow(const QString &connection, const QString &statement, const Period &period, Row &&row,
                const Params &more = {})
{
    // The session runs without JIT compilation (set by the data module).
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw DbError::fromSql(query.lastError(), statement);
    sql::bind(query, statement,
              {{u"pfrom"_s, period.from},
               {u"pto"_s, period.to},
               {u"household1"_s, vocabulary::HouseholdWork},
               {u"household2"_s, vocabulary::HouseholdWork2},
               {u"household3"_s, vocabulary::HouseholdWork3},
               {u"average"_s, vocabulary::AveragePiecework}});
    sql::bind(query, statement, more);
    if (!query.exec())
        throw DbError::fromSql(query.lastError(), statement);
    while (query.next())
        row(query);
    if (query.lastError().isValid())
        throw DbError::fromSql(query.lastError(), statement);
}

// Runs `read` in a transaction of its own that gives its statement the
// memory to group and sort a month of the journal: at ten times the factory
// the per-worker statements pass the server's default work_mem and spill
// their sorts to disk.
template <typename Read> void withMonthMemory(const QString &connection, Read &&read)
{
    Transaction transaction(connection);
    sql::exec(connection, u"set local work_mem = '256MB'"_s);
    read();
    transaction.commit();
}

Decimal dec(const QSqlQuery &query, int column)
{
    return Decimal::fromVariant(query.value(column));
}

// A worker's lines as the statements send them: a JSON array of arrays.
QJsonArray jsonLines(const QVariant &text)
{
    QJsonParseError error;
    QJsonArray lines = QJsonDocument::fromJson(text.toString().toUtf8(), &error).array();
    if (error.error != QJsonParseError::NoError)
        throw DbError(u"Неверный ответ сервера: "_s + error.errorString());
    return lines;
}

// Figures travel as JSON texts, exact.
Decimal jsonDecimal(const QJsonValue &value)
{
    return Decimal::parse(value.toString()).value_or(Decimal());
}

// The worker's household money and hours of the period by kind and night
// flag, read once for all workers instead of once per report row.
QString householdByWorker(const QString &workers)
{
    auto money = [](const QString &where) -> QString {
        return u"coalesce(sum(f.cnt * f.price) filter (where "_s + where + u"), 0)::numeric(10,2)"_s;
    };
    auto hours = [](const QString &where) -> QString {
        return u"coalesce(sum(f.cnt) filter (where "_s + where + u"), 0)::numeric(10,2)"_s;
    };
    const QString &h = householdWork, &a = averagePiecework;
    return u"select f.id_p::integer w_id, "_s + money(h + u" and f.i_night = 0"_s) + u" f_sum7, "_s +
           money(h + u" and f.i_night = 1"_s) + u" f_sum7_n, "_s + money(a + u" and f.i_night = 0"_s) +
           u" f_sum8, "_s + money(a + u" and f.i_night = 1"_s) + u" f_sum8_n, "_s +
           hours(h + u" and f.i_night = 0"_s) + u" f_sum7h, "_s + hours(h + u" and f.i_night = 1"_s) +
           u" f_sum7h_n, "_s + hours(a + u" and f.i_night = 0"_s) + u" f_sum8h, "_s +
           hours(a + u" and f.i_night = 1"_s) + u" f_sum8h_n "_s + householdOfPeriod(workers) +
           u"group by f.id_p"_s;
}

} // namespace

Period Period::previousMonth(const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    return Period{first.addMonths(-1), first};
}

bool kindAccepts(ProductKind kind, int naimen)
{
    switch (kind) {
    case ProductKind::All:
        return true;
    case ProductKind::Finished:
        return naimen == vocabulary::FinishedProduct;
    case ProductKind::Blanks:
        return naimen == vocabulary::Blank;
    }
    return true;
}

QString kindText(int naimen)
{
    return naimen == vocabulary::FinishedProduct ? vocabulary::FinishedProductText : vocabulary::BlankText;
}

namespace {

// The detailed report's rows: every worker's of the period, or of a batch
// of workers (`workers` restricts the journal and the household sums).
//
// A journal worker is the person whose code, read as a number, is the
// worker's id.  Namesakes stay apart: the worker's id is part of the
// order.  A month of a thousand workers has tens of thousands of rows:
// they travel as one text per worker, not a round of the driver per
// value.  The month is summed once by worker and line, then each
// worker's lines are gathered before the names and the household sums
// are joined on the workers' integer ids.
QString workerDetailStatement(const QString &journalWorkers, const QString &householdWorkers)
{
    return u"with f as ("_s + householdByWorker(householdWorkers) +
           u"), "
           u"r as (select smena.w_id, izdel.marka, vid_oper.vid, oper.naimen, smena.color, "
           u"sum(smena.time) sum_time, sum(smena.kol_vo)::numeric(10,2) kolvo, sum(smena.brak) brk, "
           u"sum((smena.kol_vo - smena.brak) * smena.cena)::numeric(10,2) summa "
           u"from accounts_dep.smena "
           u"join accounts_dep.izdel on smena.i_id = izdel.id "
           u"join accounts_dep.oper on smena.o_id = oper.id "
           u"join accounts_dep.vid_oper on oper.vid = vid_oper.id "
           u"where smena.data >= :pfrom::date and smena.data < :pto::date "_s +
           journalWorkers +
           u"group by smena.w_id, izdel.marka, vid_oper.vid, oper.naimen, smena.color), "
           u"j as (select r.w_id, json_agg(json_build_array(r.marka, r.vid, r.naimen, r.color, "
           u"r.sum_time::text, r.kolvo::text, r.brk::text, r.summa::text) "
           u"order by r.marka, r.vid, r.naimen, r.color)::text lines "
           u"from r group by r.w_id) "
           u"select j.w_id, person.s_caption fio, "
           u"coalesce(f.f_sum7, 0), coalesce(f.f_sum7_n, 0), coalesce(f.f_sum8, 0), coalesce(f.f_sum8_n, 0), "
           u"coalesce(f.f_sum7h, 0), coalesce(f.f_sum7h_n, 0), coalesce(f.f_sum8h, 0), coalesce(f.f_sum8h_n, "
           u"0), j.lines "
           u"from j join cmn_contractor.person person on person.s_code::integer = j.w_id "
           u"left join f on f.w_id = j.w_id "
           u"order by fio, j.w_id"_s;
}

void readWorkerDetail(const QString &connection, const QString &statement, const Period &period,
                      ProductKind kind, const Params &workers,
                      const std::function<void(const WorkerDetailRow &)> &row)
{
    withMonthMemory(connection, [&] {
        forEachRow(
            connection, statement, period,
            [&](const QSqlQuery &q) {
                WorkerDetailRow line;
                line.workerId = q.value(0).toInt();
                line.fio = q.value(1).toString();
                line.household = dec(q, 2);
                line.householdNight = dec(q, 3);
                line.average = dec(q, 4);
                line.averageNight = dec(q, 5);
                line.householdHours = dec(q, 6);
                line.householdNightHours = dec(q, 7);
                line.averageHours = dec(q, 8);
                line.averageNightHours = dec(q, 9);
                const QJsonArray lines = jsonLines(q.value(10));
                for (const QJsonValue value : lines) {
                    const QJsonArray cells = value.toArray();
                    const int naimen = cells.at(2).toInt();
                    if (!kindAccepts(kind, naimen))
                        continue;
                    line.marka = cells.at(0).toString();
                    line.vid = cells.at(1).toString();
                    line.naimen = naimen;
                    line.color = cells.at(3).toInt();
                    line.hours = jsonDecimal(cells.at(4));
                    line.quantity = jsonDecimal(cells.at(5));
                    line.rejects = jsonDecimal(cells.at(6));
                    line.amount = jsonDecimal(cells.at(7));
                    row(line);
                }
            },
            workers);
    });
}

// The worker report's rows, of every worker or of a batch.  The household
// sums are joined on the journal's integer worker ids, so the planner knows
// how many rows they meet.  As in the detailed report, a worker's rows
// travel as one text: the driver would otherwise hold every value of the
// month apart.
QString workerSummaryStatement(const QString &journalWorkers, const QString &householdWorkers)
{
    return u"with g as (select f.id_p::integer w_id, f.id_nom, "
           u"sum(f.cnt * f.price) filter (where "_s +
           householdWork + u") s7, sum(f.cnt * f.price) filter (where "_s + averagePiecework + u") s8 "_s +
           householdOfPeriod(householdWorkers) +
           u"group by f.id_p, f.id_nom), "
           u"w as (select f.id_p::integer w_id, sum(f.cnt * f.price) s78 "_s +
           householdOfPeriod(householdWorkers) +
           u"group by f.id_p), "
           u"t as (select smena.w_id, person.s_caption fio, izdel.nom, izdel.id_nom, vid_oper.vid, "
           u"oper.naimen, "
           u"smena.color, sum(smena.kol_vo - smena.brak)::numeric(10,2) kolvo, "
           u"sum((smena.kol_vo - smena.brak) * smena.cena)::numeric(10,2) summa, "
           u"coalesce(g.s7, 0)::numeric(10,2) s7, coalesce(g.s8, 0)::numeric(10,2) s8, "
           u"coalesce(w.s78, 0)::numeric(10,2) s78 "
           u"from accounts_dep.smena "
           u"join cmn_contractor.person person on smena.w_id = person.s_code::integer "
           u"join accounts_dep.izdel on smena.i_id = izdel.id "
           u"join accounts_dep.oper on smena.o_id = oper.id "
           u"join accounts_dep.vid_oper on oper.vid = vid_oper.id "
           u"left join g on g.w_id = smena.w_id and g.id_nom = izdel.id_nom "
           u"left join w on w.w_id = smena.w_id "
           u"where smena.data >= :pfrom::date and smena.data < :pto::date "_s +
           journalWorkers +
           u"group by person.s_caption, izdel.nom, vid_oper.vid, smena.w_id, izdel.id_nom, oper.naimen, "
           u"smena.color, g.s7, g.s8, w.s78) "
           u"select t.w_id, t.fio, t.s78, "
           u"json_agg(json_build_array(t.nom, t.id_nom::text, t.vid, t.naimen, t.color, t.kolvo::text, "
           u"t.summa::text, t.s7::text, t.s8::text) "
           u"order by t.nom, t.id_nom, t.vid, t.naimen, t.color)::text "
           u"from t group by t.fio, t.w_id, t.s78 "
           u"order by t.fio, t.w_id"_s;
}

void readWorkerSummary(const QString &connection, const QString &statement, const Period &period,
                       ProductKind kind, const Params &workers,
                       const std::function<void(const WorkerSummaryRow &)> &row)
{
    withMonthMemory(connection, [&] {
        forEachRow(
            connection, statement, period,
            [&](const QSqlQuery &q) {
                WorkerSummaryRow r;
                r.workerId = q.value(0).toInt();
                r.fio = q.value(1).toString();
                r.allOwn = dec(q, 2);
                const QJsonArray lines = jsonLines(q.value(3));
                for (const QJsonValue value : lines) {
                    const QJsonArray cells = value.toArray();
                    const int naimen = cells.at(3).toInt();
                    if (!kindAccepts(kind, naimen))
                        continue;
                    r.nom = cells.at(0).toString();
                    r.nomId = cells.at(1).isNull() ? QString() : jsonDecimal(cells.at(1)).toString();
                    r.vid = cells.at(2).toString();
                    r.naimen = naimen;
                    r.color = cells.at(4).toInt();
                    r.quantity = jsonDecimal(cells.at(5));
                    r.amount = jsonDecimal(cells.at(6));
                    r.household = jsonDecimal(cells.at(7));
                    r.average = jsonDecimal(cells.at(8));
                    row(r);
                }
            },
            workers);
    });
}

} // namespace

QList<WorkerDetailRow> ReportStore::workerDetail(const Period &period, ProductKind kind) const
{
    QList<WorkerDetailRow> rows;
    workerDetail(period, kind, [&](const WorkerDetailRow &row) { rows << row; });
    return rows;
}

void ReportStore::workerDetail(const Period &period, ProductKind kind,
                               const std::function<void(const WorkerDetailRow &)> &row) const
{
    readWorkerDetail(m_connection, workerDetailStatement({}, {}), period, kind, {}, row);
}

void ReportStore::workerDetail(const Period &period, ProductKind kind, const QList<int> &workers,
                               const std::function<void(const WorkerDetailRow &)> &row) const
{
    if (workers.isEmpty())
        return;
    readWorkerDetail(m_connection, workerDetailStatement(journalOfWorkers, householdOfWorkers), period, kind,
                     {{u"workers"_s, sql::integerArray(workers)}}, row);
}

QList<int> ReportStore::reportWorkers(const Period &period) const
{
    // Only the ids, found worker by worker through the index on (w_id,
    // data): the month's rows are neither summed nor sorted here.  A code
    // read as the same number by two persons (leading zeros) gives one id.
    const QString statement =
        u"select person.s_code::integer w_id from cmn_contractor.person person "
        u"where exists (select 1 from accounts_dep.smena where smena.w_id = person.s_code::integer "
        u"and smena.data >= :pfrom::date and smena.data < :pto::date) "
        u"order by person.s_caption, w_id"_s;
    QList<int> workers;
    QSet<int> seen;
    forEachRow(m_connection, statement, period, [&](const QSqlQuery &q) {
        const int id = q.value(0).toInt();
        if (!seen.contains(id)) {
            seen.insert(id);
            workers << id;
        }
    });
    return workers;
}

QList<ProductDetailRow> ReportStore::productDetail(const Period &period, ProductKind kind) const
{
    // The month is summed once by the journal's own columns; the few sums
    // are then named and grouped by product.
    const QString statement =
        u"with s as (select smena.i_id, smena.o_id, smena.color, sum(smena.kol_vo) kol_vo, "
        u"sum(smena.brak) brak, sum((smena.kol_vo - smena.brak) * smena.cena) summa "
        u"from accounts_dep.smena where smena.data >= :pfrom::date and smena.data < :pto::date "
        u"group by smena.i_id, smena.o_id, smena.color) "
        u"select izdel.nom, izdel.marka, vid_oper.vid, oper.naimen, s.color, "
        u"sum(s.kol_vo)::numeric kolvo, sum(s.brak) brk, sum(s.summa) summa, "
        u"round((izdel.massa * sum(s.kol_vo))::numeric, 2) mass "
        u"from s "
        u"join accounts_dep.izdel on s.i_id = izdel.id "
        u"join accounts_dep.oper on s.o_id = oper.id "
        u"join accounts_dep.vid_oper on oper.vid = vid_oper.id "
        u"group by izdel.nom, izdel.marka, vid_oper.vid, oper.naimen, s.color, izdel.massa "
        u"order by izdel.nom, izdel.marka, vid_oper.vid, oper.naimen, s.color"_s;
    QList<ProductDetailRow> rows;
    forEachRow(m_connection, statement, period, [&](const QSqlQuery &q) {
        const int naimen = q.value(3).toInt();
        if (!kindAccepts(kind, naimen))
            return;
        ProductDetailRow r;
        r.nom = q.value(0).toString();
        r.marka = q.value(1).toString();
        r.vid = q.value(2).toString();
        r.naimen = naimen;
        r.color = q.value(4).toInt();
        r.quantity = dec(q, 5);
        r.rejects = dec(q, 6);
        r.amount = dec(q, 7);
        r.boxes = dec(q, 8);
        rows << r;
    });
    return rows;
}

QList<WorkerSummaryRow> ReportStore::workerSummary(const Period &period, ProductKind kind) const
{
    QList<WorkerSummaryRow> rows;
    workerSummary(period, kind, [&](const WorkerSummaryRow &row) { rows << row; });
    return rows;
}

void ReportStore::workerSummary(const Period &period, ProductKind kind,
                                const std::function<void(const WorkerSummaryRow &)> &row) const
{
    readWorkerSummary(m_connection, workerSummaryStatement({}, {}), period, kind, {}, row);
}

void ReportStore::workerSummary(const Period &period, ProductKind kind, const QList<int> &workers,
                                const std::function<void(const WorkerSummaryRow &)> &row) const
{
    if (workers.isEmpty())
        return;
    readWorkerSummary(m_connection, workerSummaryStatement(journalOfWorkers, householdOfWorkers), period,
                      kind, {{u"workers"_s, sql::integerArray(workers)}}, row);
}

namespace {

QList<ProductSummaryRow> productRows(const QString &connection, const Period &period, ProductKind kind,
                                     bool roundBoxes)
{
    // The month is summed once by the journal's own columns; the few sums
    // are then named and grouped by product.
    const QString boxes =
        roundBoxes ? u"round((izdel.massa * sum(s.good))::numeric, 2)"_s : u"izdel.massa * sum(s.good)"_s;
    const QString statement =
        u"with s as (select smena.i_id, smena.o_id, smena.color, sum(smena.kol_vo - smena.brak) good "
        u"from accounts_dep.smena where smena.data >= :pfrom::date and smena.data < :pto::date "
        u"group by smena.i_id, smena.o_id, smena.color) "
        u"select izdel.nom, vid_oper.vid, oper.naimen, s.color, sum(s.good)::numeric kolvo, "_s +
        boxes +
        u" mass "
        u"from s "
        u"join accounts_dep.izdel on izdel.id = s.i_id "
        u"join accounts_dep.oper on oper.id = s.o_id "
        u"join accounts_dep.vid_oper on vid_oper.id = oper.vid "
        u"group by izdel.nom, s.color, oper.naimen, vid_oper.vid, izdel.massa "
        u"order by izdel.nom, vid_oper.vid, oper.naimen, s.color, izdel.massa"_s;
    QList<ProductSummaryRow> rows;
    forEachRow(connection, statement, period, [&](const QSqlQuery &q) {
        const int naimen = q.value(2).toInt();
        if (!kindAccepts(kind, naimen))
            return;
        ProductSummaryRow r;
        r.nom = q.value(0).toString();
        r.vid = q.value(1).toString();
        r.naimen = naimen;
        r.color = q.value(3).toInt();
        r.quantity = dec(q, 4);
        r.boxes = dec(q, 5);
        rows << r;
    });
    return rows;
}

} // namespace

QList<ProductSummaryRow> ReportStore::productSummary(const Period &period, ProductKind kind) const
{
    return productRows(m_connection, period, kind, true);
}

QList<ProductSummaryRow> ReportStore::productWorkbook(const Period &period, ProductKind kind) const
{
    return productRows(m_connection, period, kind, false);
}

HouseholdTotals ReportStore::householdTotals(const Period &period) const
{
    const QString statement =
        u"select coalesce(sum(f.cnt * f.price) filter (where "_s + householdWork +
        u"), 0)::numeric(10,2), coalesce(sum(f.cnt * f.price) filter (where "_s + averagePiecework +
        u"), 0)::numeric(10,2) "
        u"from accounts_dep.fatigue f where f.d_date >= :pfrom::date and f.d_date < :pto::date"_s;
    HouseholdTotals totals;
    forEachRow(m_connection, statement, period, [&](const QSqlQuery &q) {
        totals.household = dec(q, 0);
        totals.average = dec(q, 1);
    });
    return totals;
}

} // namespace kordel::reports
