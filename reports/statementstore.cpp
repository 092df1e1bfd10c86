#include "reports/statementstore.h"

#include "core/vocabulary.h"
#include "db/dberror.h"
#include "db/sqlparams.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace kordel::reports {

namespace {

namespace v = vocabulary;

// Runs a read-only statement and hands every row on.
template <typename Row>
void forEachRow(const QString &connection, const QString &statement, const Params &params, Row &&row)
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw DbError::fromSql(query.lastError(), statement);
    sql::bind(query, statement, params);
    if (!query.exec())
        throw DbError::fromSql(query.lastError(), statement);
    while (query.next())
        row(query);
    if (query.lastError().isValid())
        throw DbError::fromSql(query.lastError(), statement);
}

// A worker's rows travel as one JSON text: a month of a thousand workers
// has tens of thousands of rows, and a round of the driver per value costs
// several times the reading of the text.  Money goes as text, exact.
QJsonArray jsonRows(const QSqlQuery &query, int column)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(query.value(column).toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw DbError(u"Неверный ответ сервера: "_s + error.errorString());
    return document.array();
}

std::optional<int> optionalInt(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return value.toInt();
}

std::optional<Decimal> optionalDecimal(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return Decimal::parse(value.toString());
}

QDate dateOf(const QJsonValue &value)
{
    return QDate::fromString(value.toString(), Qt::ISODate);
}

// The fixed piece that limits a statement to one worker.
QString onlyWorker(const std::optional<int> &workerId, const QString &column)
{
    return workerId ? u" and "_s + column + u" = :w::integer"_s : QString();
}

} // namespace

QList<StatementSource> StatementStore::read(const Period &period) const
{
    return readSources(period, std::nullopt);
}

QList<StatementSource> StatementStore::readWorker(const Period &period, int workerId) const
{
    return readSources(period, workerId);
}

QList<StatementSource> StatementStore::readSources(const Period &period, std::optional<int> workerId) const
{
    const bool month = isWholeMonth(period);
    Params params{{u"pfrom"_s, period.from},     {u"pto"_s, period.to},          {u"y"_s, period.from.year()},
                  {u"m"_s, period.from.month()}, {u"k1"_s, v::HouseholdWork},    {u"k2"_s, v::HouseholdWork2},
                  {u"k3"_s, v::HouseholdWork3},  {u"avg"_s, v::AveragePiecework}};
    if (workerId)
        params.insert(u"w"_s, *workerId);

    // The workers, each under the name the journal and the reports give
    // him (the shared book by code), else the timesheets' or the worker
    // book's; and where the windows that list workers find him.  The hours
    // timesheet is a month's: looked at only for a whole month.
    const QString hours =
        month ? u"h as (select h.w_id, bool_or(h.i_type = 0) shift_row, "
                "count(distinct h.i_type) filter (where h.i_type in (:k1, :k2, :k3) and h.i_night = 0) h0, "
                "count(distinct h.i_type) filter (where h.i_type in (:k1, :k2, :k3) and h.i_night = 1) h1, "
                "count(distinct h.i_type) filter (where h.i_type = :avg and h.i_night = 0) a0, "
                "count(distinct h.i_type) filter (where h.i_type = :avg and h.i_night = 1) a1 "
                "from accounts_dep.h_tabel h where h.year = :y and h.month = :m"_s +
                    onlyWorker(workerId, u"h.w_id"_s) + u" group by h.w_id)"_s
              : u"h as (select 0 w_id, false shift_row, 0 h0, 0 h1, 0 a0, 0 a1 where false)"_s;
    const QString workers =
        u"with w as (select s.w_id id from accounts_dep.smena s "
        "where s.data >= :pfrom::date and s.data < :pto::date and s.w_id is not null"_s +
        onlyWorker(workerId, u"s.w_id"_s) +
        u" union select f.id_p::integer from accounts_dep.fatigue f "
        "where f.d_date >= :pfrom::date and f.d_date < :pto::date and f.id_p is not null"_s +
        onlyWorker(workerId, u"f.id_p"_s) +
        u"), "
        "n as (select w.id, coalesce(code.s_caption, shared.s_caption, book.fio) as name, "
        "code.id is not null by_code, shared.id is not null by_id, book.id is not null in_book "
        "from w left join cmn_contractor.person code on code.s_code::integer = w.id "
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
    QHash<int, qsizetype> byWorker;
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
        byWorker.insert(source.workerId, sources.size());
        sources << source;
    });
    if (sources.isEmpty())
        return sources;

    // The journal rows with what the other statements join to them.
    const QString journal =
        u"select s.w_id, json_agg(json_build_array(s.id, s.data, s.smena, s.o_id, i.marka, k.vid, o.naimen, "
        "s.color, s.kol_vo, s.brak, s.cena::text, s.time, s.ok, i.id is not null, g.id is not null, "
        "o.id is not null, k.id is not null) order by s.data, s.smena, s.id)::text "
        "from accounts_dep.smena s "
        "left join accounts_dep.izdel i on i.id = s.i_id "
        "left join cmn_classifier.item g on g.id = i.id_nom "
        "left join accounts_dep.oper o on o.id = s.o_id "
        "left join accounts_dep.vid_oper k on k.id = o.vid "
        "where s.data >= :pfrom::date and s.data < :pto::date and s.w_id is not null"_s +
        onlyWorker(workerId, u"s.w_id"_s) + u" group by s.w_id"_s;
    forEachRow(m_connection, journal, params, [&](const QSqlQuery &q) {
        const auto found = byWorker.constFind(q.value(0).toInt());
        if (found == byWorker.constEnd())
            return;
        QList<WorkRow> &rows = sources[*found].work;
        const QJsonArray array = jsonRows(q, 1);
        rows.reserve(array.size());
        for (const QJsonValue &value : array) {
            const QJsonArray r = value.toArray();
            WorkRow row;
            row.id = r.at(0).toInt();
            row.date = dateOf(r.at(1));
            row.shift = r.at(2).toInt();
            row.operationId = r.at(3).toInt();
            row.product = r.at(4).toString();
            row.kind = r.at(5).toString();
            row.naimen = r.at(6).isNull() ? -1 : r.at(6).toInt();
            row.color = r.at(7).toInt();
            row.pieces = optionalInt(r.at(8));
            row.rejects = optionalInt(r.at(9));
            row.price = optionalDecimal(r.at(10));
            row.hours = optionalInt(r.at(11));
            if (!r.at(12).isNull())
                row.mark = r.at(12).toString();
            row.productKnown = r.at(13).toBool();
            row.groupKnown = r.at(14).toBool();
            row.operationKnown = r.at(15).toBool();
            row.kindKnown = r.at(16).toBool();
            rows << row;
        }
    });

    const QString household =
        u"select f.id_p::integer, json_agg(json_build_array(f.id, f.d_date, f.id_o, k.vid, g.s_caption, "
        "g.id is not null, f.i_night, f.i_holiday, f.cnt, f.price::text, f.i_mnth, f.i_year) "
        "order by f.d_date, f.id)::text "
        "from accounts_dep.fatigue f "
        "left join accounts_dep.vid_oper k on k.id = f.id_o "
        "left join cmn_classifier.item g on g.id = f.id_nom "
        "where f.d_date >= :pfrom::date and f.d_date < :pto::date and f.id_p is not null"_s +
        onlyWorker(workerId, u"f.id_p"_s) + u" group by f.id_p"_s;
    forEachRow(m_connection, household, params, [&](const QSqlQuery &q) {
        const auto found = byWorker.constFind(q.value(0).toInt());
        if (found == byWorker.constEnd())
            return;
        QList<HouseholdRow> &rows = sources[*found].household;
        for (const QJsonValue &value : jsonRows(q, 1)) {
            const QJsonArray r = value.toArray();
            HouseholdRow row;
            row.id = r.at(0).toInt();
            row.date = dateOf(r.at(1));
            row.kind = r.at(2).toInt();
            row.kindName = r.at(3).toString();
            row.group = r.at(4).toString();
            row.groupKnown = r.at(5).toBool();
            row.night = optionalInt(r.at(6));
            row.holiday = optionalInt(r.at(7));
            row.hours = optionalInt(r.at(8));
            row.price = optionalDecimal(r.at(9));
            row.month = r.at(10).toInt();
            row.year = r.at(11).toInt();
            rows << row;
        }
    });
    return sources;
}

QList<Statement> StatementStore::statements(const Period &period, ProductKind kind) const
{
    QList<Statement> statements;
    for (const StatementSource &source : read(period)) {
        Statement statement = composeStatement(source, period, kind);
        if (!statement.work.isEmpty() || !statement.household.isEmpty() || !statement.average.isEmpty())
            statements << std::move(statement);
    }
    return statements;
}

std::optional<Statement> StatementStore::statement(const Period &period, int workerId) const
{
    const QList<StatementSource> sources = readWorker(period, workerId);
    if (sources.isEmpty())
        return std::nullopt;
    return composeStatement(sources.first(), period, ProductKind::All);
}

} // namespace kordel::reports
