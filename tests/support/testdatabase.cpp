/*
 * Builds a PostgreSQL test database for one test binary by running the psql client, then connects
 * a DataModule to it and offers small SQL helpers for fixtures and checks. create() comes before
 * connect(), and create() releases any module already held. Every statement helper goes through
 * the module's connection, so each needs a successful connect() first. When psql or the connection
 * fails, the method returns false and keeps the text in m_error. The fixture inserters return the
 * id given by each statement's returning clause.
 */
#include "testdatabase.h"

#include "core/connectionstring.h"
#include "core/datamodule.h"
#include "db/command.h"
#include "db/dberror.h"

#include <QCoreApplication>
#include <QDate>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace kordel::test {

// An empty name falls back to the application name in lower case, so the database takes the test
// binary's name.
TestDatabase::TestDatabase(const QString &name)
    : m_name(name.isEmpty() ? QCoreApplication::applicationName().toLower() : name)
{
    // Hyphens become underscores because the name stands unquoted in the drop and create database
    // statements, e.g. tst-sheets becomes tst_sheets.
    m_name.replace(u'-', u'_');
}

TestDatabase::~TestDatabase() = default;

QString TestDatabase::host()
{
    // An environment setting overrides the host compiled in as KORDEL_PG_HOST.
    const QString fromEnvironment = qEnvironmentVariable("KORDEL_TEST_PGHOST");
    return fromEnvironment.isEmpty() ? QStringLiteral(KORDEL_PG_HOST) : fromEnvironment;
}

bool TestDatabase::psql(const QStringList &arguments)
{
    // psql runs without reading .psqlrc (-X), quietly (-q), and stops at the first failing
    // statement (ON_ERROR_STOP=1). It connects to the test host on port 5432 and then gets the
    // caller's arguments.
    QProcess process;
    // Output channels are merged so the message kept in m_error carries psql's error text along
    // with its normal output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(u"psql"_s, QStringList{u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-h"_s, host(),
                                         u"-p"_s, u"5432"_s} +
                                 arguments);
    // A two-minute timeout, a crash or a nonzero exit code each count as failure. With
    // ON_ERROR_STOP, a failing SQL statement gives a nonzero exit code.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        m_error = u"psql "_s + arguments.join(u' ') + u": "_s + QString::fromUtf8(process.readAll());
        return false;
    }
    return true;
}

bool TestDatabase::create(bool withDemo, const QDate &demoToday)
{
    // Releases the module held from an earlier run before its database is dropped.
    m_data.reset();
    const QString source = QStringLiteral(KORDEL_SOURCE_DIR);
    // Runs as the postgres superuser in one psql call. It first drops the database and ends its
    // sessions (with force), then creates it owned by sys. ON_ERROR_STOP keeps the create from
    // running if the drop fails.
    if (!psql({u"-U"_s, u"postgres"_s, u"-d"_s, u"postgres"_s, u"-c"_s,
               u"drop database if exists "_s + m_name + u" with (force)"_s, u"-c"_s,
               u"create database "_s + m_name + u" owner sys"_s}))
        return false;
    // The schema is loaded as sys, the owner, so its objects belong to sys.
    if (!psql({u"-U"_s, u"sys"_s, u"-d"_s, m_name, u"-f"_s, source + u"/db/schema.sql"_s}))
        return false;
    if (withDemo) {
        QStringList arguments{u"-U"_s, u"sys"_s, u"-d"_s, m_name, u"-f"_s, source + u"/db/demo.sql"_s};
        // The demo script gets the day as an ISO date in the psql variable demo_today, e.g.
        // 2025-05-01. An invalid date passes no variable.
        if (demoToday.isValid())
            arguments << u"-v"_s << u"demo_today="_s + demoToday.toString(Qt::ISODate);
        if (!psql(arguments))
            return false;
    }
    return true;
}

bool TestDatabase::connect()
{
    // A new module is made even when connecting then fails, so data() refers to a module that is
    // not connected.
    m_data = std::make_unique<DataModule>();
    try {
        // A DbError from connecting becomes a false return that carries its message.
        m_data->connectTo(connectionString(m_name, host()));
    } catch (const DbError &e) {
        m_error = e.message();
        return false;
    }
    return true;
}

void TestDatabase::exec(const QString &statement, const Params &params) const
{
    sql::exec(m_data->connectionName(), statement, params);
}

QVariant TestDatabase::scalar(const QString &statement, const Params &params) const
{
    return sql::scalar(m_data->connectionName(), statement, params);
}

// fromWhere is pasted after "from". For example, count("accounts_dep.smena where w_id=:w", {{"w",
// 3}}) runs select count(*) from accounts_dep.smena where w_id=:w.
int TestDatabase::count(const QString &fromWhere, const Params &params) const
{
    return scalar(u"select count(*) from "_s + fromWhere, params).toInt();
}

int TestDatabase::addWorker(const QString &fio) const
{
    return scalar(u"insert into accounts_dep.person(fio, s_staffpos_hl) values (:fio, '') returning id"_s,
                  {{u"fio"_s, fio}})
        .toInt();
}

int TestDatabase::addGroup(const QString &caption, bool excluded) const
{
    // The flag is bound as 1 or 0 for b_excluded.
    return scalar(u"insert into cmn_classifier.item(s_caption, b_excluded) values (:c, :e) returning id"_s,
                  {{u"c"_s, caption}, {u"e"_s, excluded ? 1 : 0}})
        .toInt();
}

int TestDatabase::addProduct(const QString &mark, int group) const
{
    // The measure and mass are the same fixed values for every product; only the caption and the
    // classifier group vary.
    return scalar(u"insert into cmn_gds_and_srv.gds_and_srv(s_caption, s_description, id_msm_bs, massa, "
                  "id_class_item) values (:m, '', 6, 1, :g) returning id"_s,
                  {{u"m"_s, mark}, {u"g"_s, group}})
        .toInt();
}

int TestDatabase::addKind(const QString &name) const
{
    return scalar(u"insert into accounts_dep.vid_oper(vid) values (:v) returning id"_s, {{u"v"_s, name}})
        .toInt();
}

int TestDatabase::addOperation(int kind, int product, int naimen) const
{
    // cena_new starts at 0, and naimen is 0 unless given.
    return scalar(u"insert into accounts_dep.oper(vid, naimen, i_id, cena_new) values (:v, :n, :i, 0) "
                  "returning id"_s,
                  {{u"v"_s, kind}, {u"n"_s, naimen}, {u"i"_s, product}})
        .toInt();
}

void TestDatabase::addNorm(int operation, int norma, const QString &price) const
{
    // The price is passed as text and cast to numeric on the server, so a value like 90.5 keeps
    // its decimal digits exactly instead of going through a double.
    exec(u"insert into accounts_dep.norm(o_id, norma, price, prize) values (:o, :n, :p::numeric, 0)"_s,
         {{u"o"_s, operation}, {u"n"_s, norma}, {u"p"_s, price}});
}

int TestDatabase::addJournalRow(int worker, int operation, const QDate &date, int shift, int hours,
                                const QString &ok, int colour) const
{
    // The product (i_id) is copied from the operation row, so an operation id that does not exist
    // inserts no row. Quantity 12, rejects 2 and price 10 are fixed, so each row earns (12 - 2) *
    // 10 = 100.
    return scalar(u"insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                  "time, vvod, ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) "
                  "select :w, o.i_id, o.id, 10, 12, 2, :d, :s, :c, :t, now(), :ok, 0, 0, 0, 0, 0, 0 "
                  "from accounts_dep.oper o where o.id = :o returning id"_s,
                  {{u"w"_s, worker},
                   {u"o"_s, operation},
                   {u"d"_s, date},
                   {u"s"_s, shift},
                   {u"c"_s, colour},
                   {u"t"_s, hours},
                   {u"ok"_s, ok}})
        .toInt();
}

void TestDatabase::clearMonthRecords() const
{
    // Deletes every row of the three tables, not just one month's rows.
    exec(u"delete from accounts_dep.h_tabel"_s);
    exec(u"delete from accounts_dep.smena"_s);
    exec(u"delete from accounts_dep.fatigue"_s);
}

int TestDatabase::addHousehold(int worker, int kind, int night, int group, const QDate &date, int hours,
                               const QString &price) const
{
    // Month and year are stored beside the date and taken from it, e.g. 2025-05-02 gives i_mnth 5
    // and i_year 2025. The price is cast from text as in addNorm.
    return scalar(u"insert into accounts_dep.fatigue(id_p, id_o, id_nom, d_date, i_mnth, i_year, cnt, price, "
                  "i_night) values (:p, :o, :g, :d, :m, :y, :c, :pr::numeric, :n) returning id"_s,
                  {{u"p"_s, worker},
                   {u"o"_s, kind},
                   {u"g"_s, group},
                   {u"d"_s, date},
                   {u"m"_s, date.month()},
                   {u"y"_s, date.year()},
                   {u"c"_s, hours},
                   {u"pr"_s, price},
                   {u"n"_s, night}})
        .toInt();
}

int TestDatabase::addHoursRow(const HoursRow &row) const
{
    // The column list and the value list grow together: the seven key columns always appear, then
    // one dN column for each day that has a non-null value.
    QString columns = u"w_id, month, year, smena, i_type, i_night, id_nom"_s;
    QString values = u":w, :m, :y, :s, :t, :n, :g"_s;
    Params params{{u"w"_s, row.worker}, {u"m"_s, row.month}, {u"y"_s, row.year}, {u"s"_s, row.shift},
                  {u"t"_s, row.kind},   {u"n"_s, row.night}, {u"g"_s, row.group}};
    for (auto it = row.days.cbegin(); it != row.days.cend(); ++it) {
        // A null day is left out of the insert, so its column is not written.
        if (it.value().isNull())
            continue;
        // Day key 5 becomes column d5 and parameter :d5, which is cast to integer on the server.
        const QString day = u"d"_s + QString::number(it.key());
        columns += u", "_s + day;
        values += u", :"_s + day + u"::integer"_s;
        params.insert(day, it.value());
    }
    // Days come in QMap key order; e.g. {1: 8, 2: null, 3: 4} inserts d1 and d3 only.
    return scalar(u"insert into accounts_dep.h_tabel("_s + columns + u") values ("_s + values +
                      u") returning id"_s,
                  params)
        .toInt();
}

} // namespace kordel::test
