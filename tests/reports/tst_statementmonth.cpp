// The pay statements of a whole generated month reconciled with the windows,
// worker by worker: the benchmark's factory made smaller, with every way
// the windows count rows differently mixed in.

#include "core/datamodule.h"
#include "fixture.h"
#include "reports/statementstore.h"
#include "statementcheck.h"
#include "testdatabase.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;
using namespace kordel::reports;

namespace {

const Period march{QDate(2025, 3, 1), QDate(2025, 4, 1)};

} // namespace

class TestStatementMonth : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyWorkerReconciles_data();
    void everyWorkerReconciles();
    void everyCaseOccurs();
    void demoHasAStatementForEveryWorkerOfTheMonth();

private:
    void mixIn();

    test::TestDatabase m_db;
    QTemporaryDir m_dir;
};

void TestStatementMonth::initTestCase()
{
    QVERIFY2(m_db.create(), qPrintable(m_db.error()));
    QVERIFY(m_dir.isValid());
    // The benchmark's factory with 150 workers and the measured month with
    // the one before it.
    QFile source(QStringLiteral(KORDEL_SOURCE_DIR) + u"/bench/generate.sql"_s);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QString script = QString::fromUtf8(source.readAll());
    const QString workers = u"generate_series(1, 1000 * :scale) w"_s, months = u"generate_series(0, 12) k"_s;
    QCOMPARE(script.count(workers), 1);
    QCOMPARE(script.count(months), 1);
    script.replace(workers, u"generate_series(1, 150) w"_s).replace(months, u"generate_series(0, 1) k"_s);
    QFile small(m_dir.filePath(u"generate.sql"_s));
    QVERIFY(small.open(QIODevice::WriteOnly));
    small.write(script.toUtf8());
    small.close();
    QProcess psql;
    psql.setProcessChannelMode(QProcess::MergedChannels);
    psql.start(u"psql"_s,
               {u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-h"_s, test::TestDatabase::host(), u"-p"_s,
                u"5432"_s, u"-U"_s, u"sys"_s, u"-d"_s, m_db.name(), u"-f"_s, small.fileName()});
    QVERIFY(psql.waitForFinished(120000));
    QVERIFY2(psql.exitCode() == 0, psql.readAll().constData());
    QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
    mixIn();
}

// What a real month holds besides the clean rows: every case by the rows'
// numbers, so each occurs many times among the others.
void TestStatementMonth::mixIn()
{
    const Params month{{u"f"_s, march.from}, {u"n"_s, march.to}};
    auto exec = [&](const QString &statement) { m_db.exec(statement, month); };
    const int group = m_db.addGroup(u"Снятая группа"_s);
    const int gone = m_db.addProduct(u"Снятое изделие"_s, group);
    const int orphan = m_db.addProduct(u"Изделие без группы"_s, group);
    const int kind = m_db.addKind(u"Снятый вид"_s);
    const int goneOperation = m_db.addOperation(kind, gone);
    const int kindless = m_db.addOperation(kind, orphan, 1);
    const Params ids{{u"gone"_s, gone},         {u"orphan"_s, orphan}, {u"operation"_s, goneOperation},
                     {u"kindless"_s, kindless}, {u"f"_s, march.from},  {u"n"_s, march.to}};

    // Prices of four decimals round apart by the row, the product and the month.
    exec(
        u"update accounts_dep.smena set cena = cena + 0.0025 where id % 3 = 0 and data >= :f and data < :n"_s);
    exec(
        u"update accounts_dep.fatigue set price = price + 0.0025 where id % 3 = 0 and d_date >= :f and d_date < :n"_s);
    // Marks, zero and missing prices and quantities.
    exec(u"update accounts_dep.smena set ok = null where id % 29 = 0 and data >= :f and data < :n"_s);
    exec(u"update accounts_dep.smena set ok = 'ta' where id % 31 = 0 and data >= :f and data < :n"_s);
    exec(u"update accounts_dep.smena set cena = 0 where id % 37 = 0 and data >= :f and data < :n"_s);
    exec(u"update accounts_dep.smena set kol_vo = 0 where id % 41 = 0 and data >= :f and data < :n"_s);
    exec(u"update accounts_dep.smena set cena = null where id % 43 = 0 and data >= :f and data < :n"_s);
    // Rows of what is gone: a product, a product's group, an operation, a kind.
    m_db.exec(u"update accounts_dep.smena set i_id = :gone where id % 53 = 0 and data >= :f and data < :n"_s,
              ids);
    m_db.exec(
        u"update accounts_dep.smena set i_id = :orphan where id % 59 = 0 and data >= :f and data < :n"_s,
        ids);
    m_db.exec(
        u"update accounts_dep.smena set o_id = :operation where id % 61 = 0 and data >= :f and data < :n"_s,
        ids);
    m_db.exec(
        u"update accounts_dep.smena set o_id = :kindless where id % 67 = 0 and data >= :f and data < :n"_s,
        ids);
    // Pay rows of auxiliary workers, brigades, painting and hanging.
    exec(
        u"insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, ok, "
        "prize) select p.id, case when c.code = 7779 then (select min(id) from accounts_dep.izdel where id > "
        "7784) "
        "else c.code end, c.code, 100 + p.id % 50 + 0.33, 1, 0, :f::date + p.id % 20, 1, "
        "case when c.code = 7779 then 0 else c.code end, 4, 'no', 0 from accounts_dep.person p, "
        "(values (7779), (7780), (7781), (7784)) c(code) where p.id % 13 = c.code % 13"_s);
    // Household records without night flag or group, of another kind, on a
    // day off.
    exec(
        u"update accounts_dep.fatigue set i_night = null where id % 17 = 0 and d_date >= :f and d_date < :n"_s);
    exec(
        u"update accounts_dep.fatigue set id_nom = null where id % 19 = 0 and d_date >= :f and d_date < :n"_s);
    exec(u"update accounts_dep.fatigue set id_o = 7779 where id % 23 = 0 and d_date >= :f and d_date < :n"_s);
    exec(
        u"update accounts_dep.fatigue set i_holiday = 1 where id % 5 = 0 and d_date >= :f and d_date < :n"_s);
    // The hours timesheet: a month not rebuilt for some, shift rows gone for
    // others, a second household kind of the same night for others.
    exec(
        u"delete from accounts_dep.h_tabel where smena = 0 and w_id % 11 = 0 and month = 3 and year = 2025"_s);
    exec(
        u"delete from accounts_dep.h_tabel where smena > 0 and w_id % 17 = 0 and month = 3 and year = 2025"_s);
    exec(u"insert into accounts_dep.h_tabel(w_id, month, year, smena, i_type, i_night, id_nom) "
         "select w_id, month, year, 0, 7782, i_night, id_nom from accounts_dep.h_tabel "
         "where i_type = 7777 and w_id % 7 = 0 and month = 3 and year = 2025"_s);
    // Workers gone from the book, not found by code, namesakes.
    exec(u"delete from accounts_dep.person where id % 47 = 0"_s);
    exec(u"update cmn_contractor.person set s_code = s_code || '000000' where id % 53 = 1"_s);
    exec(u"update accounts_dep.person set fio = 'Тёзкин Т.Т.' where id % 37 = 2"_s);
    // Products and the rest gone after the rows were written.
    m_db.exec(u"delete from cmn_gds_and_srv.gds_and_srv where id = :id"_s, {{u"id"_s, gone}});
    m_db.exec(u"delete from cmn_classifier.item where id = :id"_s, {{u"id"_s, group}});
    m_db.exec(u"delete from accounts_dep.oper where id = :id"_s, {{u"id"_s, goneOperation}});
    m_db.exec(u"delete from accounts_dep.vid_oper where id = :id"_s, {{u"id"_s, kind}});
}

void TestStatementMonth::everyWorkerReconciles_data()
{
    QTest::addColumn<Period>("period");
    QTest::addColumn<ProductKind>("kind");
    QTest::newRow("month") << march << ProductKind::All;
    QTest::newRow("month, finished products") << march << ProductKind::Finished;
    QTest::newRow("month, blanks") << march << ProductKind::Blanks;
    QTest::newRow("month before") << Period{QDate(2025, 2, 1), QDate(2025, 3, 1)} << ProductKind::All;
    QTest::newRow("across two months") << Period{QDate(2025, 2, 15), QDate(2025, 3, 15)} << ProductKind::All;
}

// Every figure every statement gives for another window is that window's.
void TestStatementMonth::everyWorkerReconciles()
{
    QFETCH(Period, period);
    QFETCH(ProductKind, kind);
    const QList<Statement> statements = StatementStore(m_db.data().connectionName()).statements(period, kind);
    QVERIFY(statements.size() > 100);
    const QStringList mismatches =
        test::WindowFigures::read(m_db.data(), period, kind).mismatches(statements);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.mid(0, 40).join(u'\n')));
}

// The month holds every case the statements explain.
void TestStatementMonth::everyCaseOccurs()
{
    const QList<Statement> statements =
        StatementStore(m_db.data().connectionName()).statements(march, ProductKind::All);
    QSet<QString> told;
    for (const Statement &s : statements) {
        for (const Figure &f : s.figures) {
            for (const Difference &d : f.differences)
                told.insert(d.text.section(u" ("_s, 0, 0).section(u':', 0, 0));
            if (f.rows > 1)
                told.insert(u"rows by kind"_s);
        }
    }
    const QStringList expected{u"округление"_s,
                               u"без строк удалённых изделий"_s,
                               u"без строк изделий без номенклатурной группы"_s,
                               u"без хоз. записей без номенклатурной группы"_s,
                               u"без строк удалённых операций"_s,
                               u"без строк удалённых видов операций"_s,
                               u"без хоз. записей без признака дн./ноч. или другого вида работ"_s,
                               u"нет строки смены в табеле часов"_s,
                               u"нет строки в табеле часов"_s,
                               u"нет в книге работников"_s,
                               u"не найден по коду в общем справочнике лиц"_s,
                               u"rows by kind"_s};
    for (const QString &text : expected)
        QVERIFY2(told.contains(text),
                 qPrintable(text + u"; told: "_s + QStringList(told.begin(), told.end()).join(u" | "_s)));
}

// The demo database: every worker with rows in the current month has his
// statement, among all and on his own, and it reconciles.
void TestStatementMonth::demoHasAStatementForEveryWorkerOfTheMonth()
{
    test::TestDatabase demo(m_db.name() + u"_demo"_s);
    const QDate today(2025, 3, 20);
    QVERIFY2(demo.create(true, today), qPrintable(demo.error()));
    QVERIFY2(demo.connect(), qPrintable(demo.error()));
    const Period month{QDate(2025, 3, 1), QDate(2025, 4, 1)};
    const StatementStore store(demo.data().connectionName());
    const QList<Statement> statements = store.statements(month, ProductKind::All);
    const int workers = test::workersOfPeriod(demo, month.from, month.to);
    QVERIFY(workers > 20);
    QCOMPARE(int(statements.size()), workers);
    for (const Statement &s : statements) {
        QVERIFY(!s.name.isEmpty());
        QVERIFY(s.total.rows > 0);
        QCOMPARE(store.statement(month, s.workerId).total.money, s.total.money);
    }
    const QStringList mismatches =
        test::WindowFigures::read(demo.data(), month, ProductKind::All).mismatches(statements);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u'\n')));
}

QTEST_MAIN(TestStatementMonth)
#include "tst_statementmonth.moc"
