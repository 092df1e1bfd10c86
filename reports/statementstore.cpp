/*
 * Reads the pay statements of a period from the database and composes them, per worker and in name
 * order. `readSources` runs its statements in a fixed order. The journal rows and household
 * records come first, each worker's rows packed into one text that `Fields` splits again. The ids
 * collected from those rows feed a single names statement. The worker ids feed the workers
 * statement, which also reads the hours timesheet for a whole month. Each worker row then takes
 * its rows out of the shared hashes, sorts them and fills in the names. `compose` turns the
 * sources into statements and drops those left with nothing to show.
 */
#include "reports/statementstore.h"

#include "core/vocabulary.h"
#include "db/dberror.h"
#include "db/sqlparams.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;

namespace kordel::reports {

namespace {

namespace v = vocabulary;

// Runs a read-only statement and hands every row on.
template <typename Row>
void forEachRow(const QString &connection, const QString &statement, const Params &params, Row &&row)
{
    // Passing false does not open the connection; the named connection must already be open.
    // Forward-only keeps the driver from caching rows that are read only once.
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw DbError::fromSql(query.lastError(), statement);
    sql::bind(query, statement, params);
    if (!query.exec())
        throw DbError::fromSql(query.lastError(), statement);
    while (query.next())
        row(query);
    // An error while fetching only shows after `next()` returns false, so it is checked here and
    // thrown instead of passing a shortened result on as complete.
    if (query.lastError().isValid())
        throw DbError::fromSql(query.lastError(), statement);
}

// A worker's rows travel as one text, fields split by "," and rows by ";":
// a month of a thousand workers has tens of thousands of rows, and a round
// of the driver per value costs several times the reading of the text.  The
// fields are numbers (money as the database writes it, exact), empty for
// null, and the acceptance mark in hexadecimal; the names of products,
// operations, kinds and groups come once, in a statement of their own.
class Fields
{
public:
    explicit Fields(QStringView row) : m_row(row) {}

    // Each call returns the text up to the next comma and steps past it. For "12,3,," the calls
    // give "12", "3", "" and "". Any further call also gives "", because `m_at` stays at the end,
    // so reading past the last field yields empty fields instead of failing.
    QStringView next()
    {
        const qsizetype end = m_row.indexOf(u',', m_at);
        const QStringView field = m_row.sliced(m_at, (end < 0 ? m_row.size() : end) - m_at);
        m_at = end < 0 ? m_row.size() : end + 1;
        return field;
    }
    // An empty field, that is a null, reads as 0 here.
    int integer() { return next().toInt(); }
    std::optional<int> optionalInt()
    {
        const QStringView field = next();
        // concat writes a null as nothing, so an empty field becomes nullopt and not 0.
        return field.isEmpty() ? std::nullopt : std::optional(field.toInt());
    }
    std::optional<Decimal> decimal()
    {
        const QStringView field = next();
        return field.isEmpty() ? std::nullopt : Decimal::parse(field);
    }

private:
    QStringView m_row;
    qsizetype m_at = 0;
};

template <typename Each> void forEachTextRow(const QString &rows, Each &&each)
{
    // SkipEmptyParts drops empty pieces between or after the ";" separators, so an empty text
    // yields no rows.
    for (const QStringView row : QStringView(rows).tokenize(u';', Qt::SkipEmptyParts))
        each(Fields(row));
}

// The fixed piece that limits a statement to one worker, or to a batch of
// workers bound as one array.
QString onlyWorker(const std::optional<int> &workerId, const QString &column, bool batch = false,
                   const QString &type = u"integer"_s)
{
    // In a batch the ids are bound as one array and cast to the column's type. Without a batch or
    // a worker the piece is empty, and the statement reads every worker.
    if (batch)
        return u" and "_s + column + u" = any(:batch::"_s + type + u"[])"_s;
    return workerId ? u" and "_s + column + u" = :w::integer"_s : QString();
}

} // namespace

QList<StatementSource> StatementStore::read(const Period &period) const
{
    return readSources(period, std::nullopt);
}

// The left joins can return one worker more than once when several people share his code. The set
// keeps only his first row, so his place in the name order holds and he appears once.
QList<int> StatementStore::statementWorkers(const Period &period) const
{
    // The workers with journal rows or household records in the period, in
    // the statements' order: under the name they are given (the shared book
    // by code, else by id, else the worker book), namesakes by their id.
    const QString statement =
        u"with w as (select distinct s.w_id id from accounts_dep.smena s "
        "where s.data >= :pfrom::date and s.data < :pto::date and s.w_id is not null "
        "union select f.id_p::integer from accounts_dep.fatigue f "
        "where f.d_date >= :pfrom::date and f.d_date < :pto::date and f.id_p is not null) "
        "select w.id from w "
        "left join cmn_contractor.person code on code.s_code::integer = w.id "
        "left join cmn_contractor.person shared on shared.id = w.id "
        "left join accounts_dep.person book on book.id = w.id "
        "order by coalesce(code.s_caption, shared.s_caption, book.fio), w.id"_s;
    QList<int> workers;
    QSet<int> seen;
    forEachRow(m_connection, statement, {{u"pfrom"_s, period.from}, {u"pto"_s, period.to}},
               [&](const QSqlQuery &q) {
                   const int id = q.value(0).toInt();
                   if (!seen.contains(id)) {
                       seen.insert(id);
                       workers << id;
                   }
               });
    return workers;
}

QList<Statement> StatementStore::statements(const Period &period, ProductKind kind,
                                            const QList<int> &workers) const
{
    // An empty batch returns at once, without running any statement.
    if (workers.isEmpty())
        return {};
    return compose(readSources(period, std::nullopt, &workers), period, kind);
}

StatementSource StatementStore::readWorker(const Period &period, int workerId) const
{
    // With a worker id, `readSources` gives that worker a row even without rows in the period, so
    // `takeFirst` normally finds him.
    QList<StatementSource> sources = readSources(period, workerId);
    return sources.isEmpty() ? StatementSource{} : sources.takeFirst();
}

QList<StatementSource> StatementStore::readSources(const Period &period, std::optional<int> workerId,
                                                   const QList<int> *batch) const
{
    // "y" and "m" come from the period's start and pick the hours timesheet's month. "k1"–"k3" and
    // "avg" are the household kinds that the timesheet counts.
    Params params{{u"pfrom"_s, period.from},     {u"pto"_s, period.to},          {u"y"_s, period.from.year()},
                  {u"m"_s, period.from.month()}, {u"k1"_s, v::HouseholdWork},    {u"k2"_s, v::HouseholdWork2},
                  {u"k3"_s, v::HouseholdWork3},  {u"avg"_s, v::AveragePiecework}};
    if (workerId)
        params.insert(u"w"_s, *workerId);
    const bool batched = batch != nullptr;
    if (batched)
        params.insert(u"batch"_s, sql::integerArray(*batch));

    // The journal rows by worker; the month is read once.  Each worker's
    // rows are put in order here: an ordered aggregate sorts every
    // worker's rows on the server at twice the cost of the whole reading.
    QHash<int, QList<WorkRow>> work;
    QHash<int, QList<HouseholdRow>> household;
    QSet<int> productIds, operationIds, kindIds, groupIds;
    // The fields' order in concat must match the order in which the lambda below reads them. The
    // date travels as a day offset from the period's start. The acceptance mark is prefixed with
    // "m" so that an empty mark still gives a non-empty field and stays apart from a null, which
    // gives an empty field.
    const QString journal =
        u"select s.w_id, string_agg(concat(s.id, ',', s.data - :pfrom::date, ',', s.smena, ',', s.i_id, ',', "
        "s.o_id, ',', s.color, ',', s.kol_vo, ',', s.brak, ',', s.cena, ',', s.time, ',', "
        "'m' || encode(convert_to(s.ok, 'UTF8'), 'hex')), ';') "
        "from accounts_dep.smena s "
        "where s.data >= :pfrom::date and s.data < :pto::date and s.w_id is not null"_s +
        onlyWorker(workerId, u"s.w_id"_s, batched) + u" group by s.w_id"_s;
    forEachRow(m_connection, journal, params, [&](const QSqlQuery &q) {
        QList<WorkRow> &rows = work[q.value(0).toInt()];
        forEachTextRow(q.value(1).toString(), [&](Fields f) {
            WorkRow row;
            row.id = f.integer();
            // The offset turns back into a date. For example, 3 from 01.03.2025 gives 04.03.2025.
            row.date = period.from.addDays(f.integer());
            row.shift = f.integer();
            row.productId = f.integer();
            row.operationId = f.integer();
            row.color = f.integer();
            row.pieces = f.optionalInt();
            row.rejects = f.optionalInt();
            row.price = f.decimal();
            row.hours = f.optionalInt();
            if (const QStringView mark = f.next(); !mark.isEmpty())
                row.mark = QString::fromUtf8(QByteArray::fromHex(mark.sliced(1).toLatin1()));
            // The ids are collected for the single names statement below.
            productIds.insert(row.productId);
            operationIds.insert(row.operationId);
            rows << row;
        });
    });

    // The household records by worker.
    const QString records =
        u"select f.id_p::integer, string_agg(concat(f.id, ',', f.d_date - :pfrom::date, ',', f.id_o, ',', "
        "f.id_nom, ',', f.i_night, ',', f.i_holiday, ',', f.cnt, ',', f.price, ',', f.i_mnth, ',', "
        "f.i_year), "
        "';') "
        "from accounts_dep.fatigue f "
        "where f.d_date >= :pfrom::date and f.d_date < :pto::date and f.id_p is not null"_s +
        onlyWorker(workerId, u"f.id_p"_s, batched, u"numeric"_s) + u" group by f.id_p"_s;
    forEachRow(m_connection, records, params, [&](const QSqlQuery &q) {
        QList<HouseholdRow> &rows = household[q.value(0).toInt()];
        forEachTextRow(q.value(1).toString(), [&](Fields f) {
            HouseholdRow row;
            row.id = f.integer();
            row.date = period.from.addDays(f.integer());
            row.kind = f.integer();
            row.groupId = f.optionalInt();
            row.night = f.optionalInt();
            row.holiday = f.optionalInt();
            row.hours = f.optionalInt();
            row.price = f.decimal();
            // A null month or year reads as 0.
            row.month = f.integer();
            row.year = f.integer();
            kindIds.insert(row.kind);
            if (row.groupId)
                groupIds.insert(*row.groupId);
            rows << row;
        });
    });
    // With no rows at all and no single worker asked for, the names and workers statements are
    // skipped. For one worker the reading goes on, so he still gets a source.
    if (work.isEmpty() && household.isEmpty() && !workerId)
        return {};

    // The names of what the rows refer to, once.  A row whose product,
    // operation, kind or group is gone finds none, as the windows' joins.
    auto ids = [](const QSet<int> &set) { return sql::integerArray(set); };
    // The first column tags the list a row belongs to: 1 products, 2 operations, 3 kinds, 4
    // groups. The last column tells, for a product, whether its group exists and, for an
    // operation, whether its kind exists. The fourth column is meaningful only for operations.
    const QString names =
        u"select 1, i.id, i.marka, 0, g.id is not null from accounts_dep.izdel i "
        "left join cmn_classifier.item g on g.id = i.id_nom where i.id = any(:products::integer[]) "
        "union all select 2, o.id, k.vid, o.naimen, k.id is not null from accounts_dep.oper o "
        "left join accounts_dep.vid_oper k on k.id = o.vid where o.id = any(:operations::integer[]) "
        "union all select 3, k.id, k.vid, 0, true from accounts_dep.vid_oper k "
        "where k.id = any(:kinds::integer[]) "
        "union all select 4, g.id, g.s_caption, 0, true from cmn_classifier.item g "
        "where g.id = any(:groups::integer[])"_s;
    struct Product
    {
        QString mark;
        bool grouped = false;
    };
    struct Operation
    {
        QString kind;
        int naimen = -1;
        bool kinded = false;
    };
    QHash<int, Product> products;
    QHash<int, Operation> operations;
    QHash<int, QString> kinds, groups;
    forEachRow(m_connection, names,
               {{u"products"_s, ids(productIds)},
                {u"operations"_s, ids(operationIds)},
                {u"kinds"_s, ids(kindIds)},
                {u"groups"_s, ids(groupIds)}},
               [&](const QSqlQuery &q) {
                   const int id = q.value(1).toInt();
                   switch (q.value(0).toInt()) {
                   case 1:
                       products.insert(id, Product{q.value(2).toString(), q.value(4).toBool()});
                       break;
                   case 2:
                       operations.insert(
                           id, Operation{q.value(2).toString(), q.value(3).toInt(), q.value(4).toBool()});
                       break;
                   case 3:
                       kinds.insert(id, q.value(2).toString());
                       break;
                   // Tag 4, the groups, falls to default.
                   default:
                       groups.insert(id, q.value(2).toString());
                       break;
                   }
               });

    // The workers, each under the name the journal and the reports give
    // him (the shared book by code), else the timesheets' or the worker
    // book's, in name order; and where the windows that list workers find
    // him.  The hours timesheet is a month's: looked at for a whole month.
    QList<int> workerIds(work.keyBegin(), work.keyEnd());
    for (auto it = household.keyBegin(); it != household.keyEnd(); ++it) {
        if (!work.contains(*it))
            workerIds << *it;
    }
    // A single worker with no rows still gets asked for, so `readWorker` returns him.
    if (workerId && workerIds.isEmpty())
        workerIds << *workerId;
    params.insert(u"ids"_s, sql::integerArray(workerIds));
    // Per worker, the hours timesheet gives the number of distinct household kinds and of the
    // average kind, each split by the night flag. These fill `householdRows[0][..]` (0 to 3) and
    // `householdRows[1][..]` (0 or 1). For a partial period the "where false" table has no rows,
    // so every count is 0 and `anyRow` is false.
    const QString hours =
        isWholeMonth(period)
            ? u"h as (select h.w_id, bool_or(h.i_type = 0) shift_row, "
              "count(distinct h.i_type) filter (where h.i_type in (:k1, :k2, :k3) and h.i_night = 0) h0, "
              "count(distinct h.i_type) filter (where h.i_type in (:k1, :k2, :k3) and h.i_night = 1) h1, "
              "count(distinct h.i_type) filter (where h.i_type = :avg and h.i_night = 0) a0, "
              "count(distinct h.i_type) filter (where h.i_type = :avg and h.i_night = 1) a1 "
              "from accounts_dep.h_tabel h where h.year = :y and h.month = :m"_s +
                  onlyWorker(workerId, u"h.w_id"_s, batched) + u" group by h.w_id)"_s
            : u"h as (select 0 w_id, false shift_row, 0 h0, 0 h1, 0 a0, 0 a1 where false)"_s;
    // n gives each id his shown name and which books hold him. names counts the worker book's
    // people per shown name, and a count above 1 marks a namesake.
    const QString workers =
        u"with n as (select w.id, coalesce(code.s_caption, shared.s_caption, book.fio) as name, "
        "code.id is not null by_code, shared.id is not null by_id, book.id is not null in_book "
        "from unnest(:ids::integer[]) w(id) "
        "left join cmn_contractor.person code on code.s_code::integer = w.id "
        "left join cmn_contractor.person shared on shared.id = w.id "
        "left join accounts_dep.person book on book.id = w.id), "
        "names as (select coalesce(c.s_caption, p.fio) as name, count(*) as workers "
        "from accounts_dep.person p left join cmn_contractor.person c on c.s_code::integer = p.id "
        "group by 1), "_s +
        hours +
        u" select n.id, n.name, coalesce(names.workers, 0) > 1, n.by_code, n.by_id, n.in_book, "
        "h.w_id is not null, coalesce(h.shift_row, false), coalesce(h.h0, 0), coalesce(h.h1, 0), "
        "coalesce(h.a0, 0), coalesce(h.a1, 0) "
        "from n left join names on names.name = n.name left join h on h.w_id = n.id "
        "order by n.name, n.id"_s;
    QList<StatementSource> sources;
    sources.reserve(workerIds.size());
    forEachRow(m_connection, workers, params, [&](const QSqlQuery &q) {
        StatementSource source;
        source.workerId = q.value(0).toInt();
        source.name = q.value(1).toString();
        source.namesake = q.value(2).toBool();
        WorkerPresence &p = source.presence;
        p.sharedByCode = q.value(3).toBool();
        p.sharedById = q.value(4).toBool();
        p.inBook = q.value(5).toBool();
        p.anyRow = q.value(6).toBool();
        p.shiftRow = q.value(7).toBool();
        p.householdRows[0][0] = q.value(8).toInt();
        p.householdRows[0][1] = q.value(9).toInt();
        p.householdRows[1][0] = q.value(10).toInt();
        p.householdRows[1][1] = q.value(11).toInt();
        // `take` moves the worker's rows out of the hash, so each list is handed over once.
        source.work = work.take(source.workerId);
        // string_agg leaves the rows unordered, so they are sorted here by date, shift and id,
        // with the id making the order total.
        std::sort(source.work.begin(), source.work.end(), [](const WorkRow &a, const WorkRow &b) {
            return std::tie(a.date, a.shift, a.id) < std::tie(b.date, b.shift, b.id);
        });
        for (WorkRow &row : source.work) {
            // A product or operation missing from the names keeps its `Known` flags false and its
            // names empty.
            if (const auto found = products.constFind(row.productId); found != products.constEnd()) {
                row.productKnown = true;
                row.product = found->mark;
                row.groupKnown = found->grouped;
            }
            if (const auto found = operations.constFind(row.operationId); found != operations.constEnd()) {
                row.operationKnown = true;
                row.kind = found->kind;
                row.naimen = found->naimen;
                row.kindKnown = found->kinded;
            }
        }
        source.household = household.take(source.workerId);
        std::sort(source.household.begin(), source.household.end(),
                  [](const HouseholdRow &a, const HouseholdRow &b) {
                      return std::tie(a.date, a.id) < std::tie(b.date, b.id);
                  });
        for (HouseholdRow &row : source.household) {
            // A missing kind gives an empty name.
            row.kindName = kinds.value(row.kind);
            // A null group id looks up nothing, so `groupKnown` stays false.
            if (const auto found = row.groupId ? groups.constFind(*row.groupId) : groups.constEnd();
                found != groups.constEnd()) {
                row.groupKnown = true;
                row.group = *found;
            }
        }
        sources << std::move(source);
    });
    return sources;
}

QList<Statement> StatementStore::statements(const Period &period, ProductKind kind) const
{
    return compose(read(period), period, kind);
}

QList<Statement> StatementStore::compose(const QList<StatementSource> &sources, const Period &period,
                                         ProductKind kind)
{
    QList<Statement> statements;
    for (const StatementSource &source : sources) {
        Statement statement = composeStatement(source, period, kind);
        // A statement is kept when any of its three lists has a row. Filtering by product kind can
        // empty all three.
        if (!statement.work.isEmpty() || !statement.household.isEmpty() || !statement.average.isEmpty())
            statements << std::move(statement);
    }
    return statements;
}

Statement StatementStore::statement(const Period &period, int workerId) const
{
    // This path skips `compose`, so a worker with nothing in the period still gets his empty
    // statement.
    return composeStatement(readWorker(period, workerId), period, ProductKind::All);
}

} // namespace kordel::reports
