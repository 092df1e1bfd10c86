// What the client relies on the schema for: defaults of the hours rows, the
// reserved rows, products read back through izdel, new groups, and the
// journal queries listing each row exactly once.

#include "core/datamodule.h"
#include "db/dberror.h"
#include "db/transaction.h"
#include "journal/journalstore.h"
#include "testdatabase.h"

#include <QProcess>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace kordel;

// Every slot shares one database, made once in initTestCase, and rows a slot leaves behind stay
// there for the slots after it. That is why slots use their own dates and workers, and why some
// delete their rows at the end.
class SchemaTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Builds the group, product and operation with a norm that later slots write journal rows
    // against. The journal store is made only after connect, because it takes m_db.data().
    void initTestCase()
    {
        QVERIFY2(m_db.create(), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
        m_group = m_db.addGroup(u"Корпуса"_s);
        m_product = m_db.addProduct(u"КР-100"_s, m_group);
        m_operation = m_db.addOperation(m_db.addKind(u"Сборка"_s), m_product);
        m_db.addNorm(m_operation, 10, u"10.5"_s);
        m_journals = std::make_unique<JournalStore>(m_db.data());
        // The journalHidesMarks rows expect rows marked "ta" to be left out.
        m_journals->setHiddenMark(u"ta"_s);
    }

    void hoursRowDefaults()
    {
        // Only shift, worker, month, year and one day are given, so the count below checks the
        // defaults: type, night and nomenclature are 0, and the other day columns are null.
        m_db.exec(
            u"insert into accounts_dep.h_tabel(smena, w_id, month, year, d5) values (1, 1, 3, 2025, 8)"_s);
        QCOMPARE(m_db.count(u"accounts_dep.h_tabel where smena=1 and i_type=0 and i_night=0 and id_nom=0 "
                            "and d5=8 and d4 is null"_s),
                 1);
        m_db.exec(u"insert into accounts_dep.h_tabel(i_type, w_id, month, year, d5, i_night, id_nom) "
                  "values (7777, 1, 3, 2025, 4, 1, 2)"_s);
        // The row sets a household type and no shift, and shift must default to 0.
        QCOMPARE(m_db.count(u"accounts_dep.h_tabel where i_type=7777 and smena=0"_s), 1);
    }

    void reservedRows()
    {
        // All nine reserved ids from 7776 to 7784 exist in both vid_oper and oper, but izdel has
        // only the seven listed.
        QCOMPARE(m_db.count(u"accounts_dep.vid_oper where id between 7776 and 7784"_s), 9);
        QCOMPARE(m_db.count(u"accounts_dep.oper where id between 7776 and 7784"_s), 9);
        QCOMPARE(m_db.count(u"accounts_dep.izdel where id in (7777, 7778, 7782, 7783, 7780, 7781, 7784)"_s),
                 7);
        // Household kinds have a rate row; ordinary ids stay below the reserved range.
        QCOMPARE(m_db.count(u"accounts_dep.norm where o_id in (7777, 7778, 7782, 7783)"_s), 4);
        QVERIFY(m_operation < 7776);
        // The separator stored in ver is a point.
        QCOMPARE(m_db.scalar(u"select delim from accounts_dep.ver"_s).toString(), u"."_s);
    }

    void productsReadBackThroughIzdel()
    {
        // The fields are joined with '|' into one text. massa is cast to numeric(10,2), so the
        // product's mass, which was never set, must read back as 1.00.
        const QVariant row =
            m_db.scalar(u"select marka || '|' || nom || '|' || massa::numeric(10,2) || '|' || id_nom "
                        "from accounts_dep.izdel where id=:id"_s,
                        {{u"id"_s, m_product}});
        QCOMPARE(row.toString(), u"КР-100|Корпуса|1.00|"_s + QString::number(m_group));
    }

    void newGroupIsNomenclatureGroup()
    {
        // s_caption and b_excluded are the only columns given, so id_level 2 must come from the
        // schema.
        m_db.exec(u"insert into cmn_classifier.item(s_caption, b_excluded) values ('Новая', 0)"_s);
        QCOMPARE(m_db.count(u"cmn_classifier.item where s_caption='Новая' and id_level=2"_s), 1);
    }

    // Rows whose mark is "ta" or null are never listed.
    void journalHidesMarks_data()
    {
        QTest::addColumn<QVariant>("mark");
        QTest::addColumn<bool>("listed");
        QTest::newRow("no") << QVariant(u"no"_s) << true;
        QTest::newRow("ok") << QVariant(u"ok"_s) << true;
        QTest::newRow("да") << QVariant(u"да"_s) << true;
        QTest::newRow("ta") << QVariant(u"ta"_s) << false;
        // A typed null QVariant binds as a SQL null string rather than an invalid value.
        QTest::newRow("null") << QVariant(QMetaType::fromType<QString>()) << false;
    }
    void journalHidesMarks()
    {
        QFETCH(QVariant, mark);
        const QDate day(2025, 4, 1);
        const int worker = m_db.addWorker(u"Проверкин П.П."_s);
        // The row is read back through the shift 2 journal opened below.
        const int row = m_db.addJournalRow(worker, m_operation, day, 2, 8);
        m_db.exec(u"update accounts_dep.smena set ok=:ok where id=:id"_s, {{u"ok"_s, mark}, {u"id"_s, row}});
        Dataset &journal = m_journals->shift(2);
        journal.setParam(u"data"_s, day);
        journal.open();
        // locate finds the row by id, and whether it finds it must match the listed column.
        QTEST(journal.locate(u"id"_s, row), "listed");
        journal.close();
        // Every data row reuses the same day, so each row's record is removed before the next one
        // runs.
        m_db.exec(u"delete from accounts_dep.smena where id=:id"_s, {{u"id"_s, row}});
    }

    // A worker found by the code of a shared person is shown once, under that name.
    void workerMatchedByCodeListedOnce()
    {
        const QDate day(2025, 4, 2);
        const int worker = m_db.addWorker(u"Книжный К.К."_s);
        // Renames the shared person found by the worker's code, so the journal's fio must come
        // from that row, not from the name the worker was added with.
        m_db.exec(u"update cmn_contractor.person set s_caption='Кадровый К.К.' where s_code=:code"_s,
                  {{u"code"_s, QString::number(worker)}});
        m_db.addJournalRow(worker, m_operation, day, 1, 8);
        Dataset &journal = m_journals->shift(1);
        journal.setParam(u"data"_s, day);
        journal.open();
        // Exactly one row, so the join by id or code must not list the worker twice.
        QCOMPARE(journal.recordCount(), 1);
        QCOMPARE(journal.text(u"fio"_s), u"Кадровый К.К."_s);
        QCOMPARE(journal.text(u"nmn"_s), u"Готовая продукция"_s);
        QCOMPARE(journal.text(u"summa"_s), u"100.00"_s); // (12 − 2) × 10
        journal.close();
    }

    // Shift 1 sorts a worker's rows by product, kind and colour.
    void firstShiftOrder()
    {
        const QDate day(2025, 4, 3);
        const int worker = m_db.addWorker(u"Сортов С.С."_s);
        // B is made before A, so both the ids and the order of creation put B first.
        const int productB = m_db.addProduct(u"Б-2"_s, m_group);
        const int productA = m_db.addProduct(u"А-1"_s, m_group);
        const int kind = m_db.addKind(u"Шлифовка"_s);
        const int late = m_db.addJournalRow(worker, m_db.addOperation(kind, productB), day, 1, 4);
        const int paintA = m_db.addOperation(kind, productA);
        // colour5 is written before colour3, so the expected order cannot come from insertion
        // order.
        const int colour5 = m_db.addJournalRow(worker, paintA, day, 1, 2, u"no"_s, 5);
        const int colour3 = m_db.addJournalRow(worker, paintA, day, 1, 2, u"no"_s, 3);
        Dataset &journal = m_journals->shift(1);
        journal.setParam(u"data"_s, day);
        journal.open();
        QList<int> order;
        for (int i = 0; i < journal.recordCount(); ++i)
            order << journal.valueAt(i, u"id"_s).toInt();
        // A's rows come first, in colour order, and then B's row, even though B was written first.
        QCOMPARE(order, (QList<int>{colour3, colour5, late}));
        journal.close();
    }

    // Rows the client writes with reserved operations are listed too.
    void reservedJournalRowsListed_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("operation");
        // -1 stands for no product of its own: the insert below then uses m_product and colour 0.
        QTest::newRow("auxiliary worker") << -1 << 7779;
        QTest::newRow("painting operator") << 7780 << 7780;
        QTest::newRow("brigade worker") << 7781 << 7781;
        QTest::newRow("hanging") << 7784 << 7784;
    }
    void reservedJournalRowsListed()
    {
        QFETCH(int, product);
        QFETCH(int, operation);
        // Each operation gets its own May day: 7779 gives May 10, 7780 May 1, 7781 May 2 and 7784
        // May 5. Each run therefore counts only its own row.
        const QDate day(2025, 5, 1 + operation % 10);
        const int worker = m_db.addWorker(u"Служебный С.С."_s);
        m_db.exec(
            u"insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, "
            "vvod, ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) "
            "values (:w, :i, :o, 35, 1, 0, :d, 3, :c, 4, now(), 'no', 0, 0, 0, 0, 0, 0)"_s,
            {{u"w"_s, worker},
             {u"i"_s, product < 0 ? m_product : product},
             {u"o"_s, operation},
             {u"c"_s, product < 0 ? 0 : product},
             {u"d"_s, day}});
        Dataset &journal = m_journals->shift(3);
        journal.setParam(u"data"_s, day);
        journal.open();
        // The row is written with shift 3 and read through the shift 3 journal.
        QCOMPARE(journal.recordCount(), 1);
        journal.close();
    }

    // A worker's shared row answers by id, by code and through the journal's
    // join, exactly once each; rows of other software never meet a worker.
    void workersSharedRowsAnswerByIdAndCode()
    {
        m_db.addWorker(u"Первый П.П."_s);
        m_db.exec(u"insert into cmn_contractor.person(s_caption, s_code) values ('Поставщик', '424242')"_s);
        // A row other software made for a code before the worker existed
        // takes the worker's id when he is added.
        m_db.exec(
            u"insert into accounts_dep.person(id, fio, s_staffpos_hl) values (424242, 'Поздний П.П.', '')"_s);
        // The shared row with code 424242 now answers at id 424242 and keeps the caption it had.
        QCOMPARE(m_db.scalar(u"select s_caption from cmn_contractor.person where id=424242"_s).toString(),
                 u"Поставщик"_s);
        m_db.addWorker(u"Второй В.В."_s);
        // An empty result means every worker is found exactly once all three ways.
        QCOMPARE(badWorkers(), QString());
        // Worker ids stay below the shared rows' own range.
        QVERIFY_THROWS_EXCEPTION(
            DbError, m_db.exec(u"insert into accounts_dep.person(id, fio) values (1000000, 'X')"_s));
    }

    // An older database, whose workers' shared rows carry ids of their own
    // or are missing, is brought in step by the upgrade, twice without harm.
    void upgradeMovesWorkersSharedRows()
    {
        const int moved = m_db.addWorker(u"Старый С.С."_s);
        const int missing = m_db.addWorker(u"Без Строки Б.Б."_s);
        // Adding 1000000 puts this worker's shared row in the shared rows' own range, as an older
        // database had it.
        m_db.exec(u"update cmn_contractor.person set id = id + 1000000, s_caption = 'Кадровое Имя' "
                  "where s_code = :c"_s,
                  {{u"c"_s, QString::number(moved)}});
        m_db.exec(u"delete from cmn_contractor.person where s_code = :c"_s,
                  {{u"c"_s, QString::number(missing)}});
        // The moved and the missing worker must both show up as bad before the upgrade.
        QVERIFY(!badWorkers().isEmpty());
        // The count includes the moved row, so after the upgrade it must be one lower.
        const int others = m_db.count(u"cmn_contractor.person where id >= 1000000"_s);
        // The script runs twice; the second run must change nothing and must not fail.
        for (int run = 0; run < 2; ++run)
            QVERIFY(runUpgrade(u"upgrade_worker_persons.sql"_s));
        QCOMPARE(badWorkers(), QString());
        // The moved row keeps its caption when it takes the worker's id.
        QCOMPARE(
            m_db.scalar(u"select s_caption from cmn_contractor.person where id=:id"_s, {{u"id"_s, moved}})
                .toString(),
            u"Кадровое Имя"_s);
        QCOMPARE(m_db.count(u"cmn_contractor.person where id >= 1000000"_s), others - 1);
    }

    // A database made before months could be closed gets the closed months'
    // tables and rule; run again, it keeps the closes and their totals.
    void upgradeGivesClosedMonths()
    {
        // Dropping the close tables and the guard triggers leaves the schema as it was before
        // months could be closed.
        m_db.exec(u"drop table accounts_dep.month_close_total, accounts_dep.month_close"_s);
        for (const char *table : {"smena", "fatigue", "h_tabel"}) {
            const QString t = QString::fromLatin1(table);
            m_db.exec(u"drop trigger %1_month_guard on accounts_dep.%1"_s.arg(t));
            m_db.exec(u"drop trigger %1_truncate_guard on accounts_dep.%1"_s.arg(t));
        }
        m_db.addJournalRow(m_db.addWorker(u"Апрельский А.А."_s), m_operation, QDate(2025, 4, 20), 1, 8);
        // The upgrade must keep every journal row, counted here first.
        const int rows = m_db.count(u"accounts_dep.smena"_s);
        QVERIFY(runUpgrade(u"month_close.sql"_s));
        // Closes April 2025 and gives the close one total, so the second run has data to keep.
        m_db.exec(u"insert into accounts_dep.month_close(year, month, closed_role, closed_host) "
                  "values (2025, 4, 'Администратор', 'test') returning id"_s);
        m_db.exec(u"insert into accounts_dep.month_close_total(close_id, w_id, hours, piecework, household, "
                  "average) select id, 1, 8, 1, 2, 3 from accounts_dep.month_close"_s);
        QVERIFY(runUpgrade(u"month_close.sql"_s));
        // The total stays, and its close is still not reopened.
        QCOMPARE(
            m_db.count(u"accounts_dep.month_close_total join accounts_dep.month_close c on c.id = close_id "
                       "where c.reopened_at is null"_s),
            1);
        QCOMPARE(m_db.count(u"accounts_dep.smena"_s), rows);
        // With April 2025 closed, deleting every row reaches the April 20 row, and the restored
        // guard makes it fail.
        QVERIFY_THROWS_EXCEPTION(DbError, m_db.exec(u"delete from accounts_dep.smena"_s));
        // Removes the close so the month is not left closed for the slots that follow.
        m_db.exec(u"delete from accounts_dep.month_close"_s);
    }

    // A database made before the rebuilds read the workers written since
    // they looked gets the record and its triggers; run again, it keeps the
    // record.  Every write of an hours row or household record, by any
    // software, names its month and worker once a transaction.
    void upgradeGivesTheRecordOfWorkersWritten()
    {
        // Dropping the record and its nine triggers, for three events on each of two tables,
        // matches an older database.
        m_db.exec(u"drop table accounts_dep.month_written"_s);
        for (const char *table : {"h_tabel", "fatigue"}) {
            for (const char *event : {"insert", "update", "delete"})
                m_db.exec(u"drop trigger %1_written_%2 on accounts_dep.%1"_s.arg(QString::fromLatin1(table),
                                                                                 QString::fromLatin1(event)));
        }
        QVERIFY(runUpgrade(u"month_written.sql"_s));
        const int worker = m_db.addWorker(u"Майский М.М."_s);
        {
            // The two inserts and the update run in one transaction, so a month is named once per
            // transaction even though May is written twice.
            Transaction transaction(m_db.data().connectionName());
            for (int shift = 1; shift <= 2; ++shift)
                m_db.exec(
                    u"insert into accounts_dep.h_tabel(smena, w_id, month, year, d3) values (:s, :w, 5, 2025, 8)"_s,
                    {{u"s"_s, shift}, {u"w"_s, worker}});
            // Moving shift 2's row to June must record June as well, while May stays recorded from
            // the inserts.
            m_db.exec(u"update accounts_dep.h_tabel set month = 6 where w_id = :w and smena = 2"_s,
                      {{u"w"_s, worker}});
            transaction.commit();
        }
        const QString written = u"accounts_dep.month_written where w_id = :w and year = 2025"_s;
        QCOMPARE(m_db.count(written + u" and month = 5"_s, {{u"w"_s, worker}}), 1);
        QCOMPARE(m_db.count(written + u" and month = 6"_s, {{u"w"_s, worker}}), 1);
        QVERIFY(runUpgrade(u"month_written.sql"_s));
        // A rerun of the script leaves the two entries, May and June.
        QCOMPARE(m_db.count(written, {{u"w"_s, worker}}), 2);
        m_db.exec(u"delete from accounts_dep.h_tabel where w_id = :w"_s, {{u"w"_s, worker}});
    }

private:
    // Workers not found exactly once by id, by code or by the journal's join.
    QString badWorkers() const
    {
        // string_agg gives null when no worker matches, and toString turns that into an empty
        // QString, which is what callers compare against. The third count repeats the journal's
        // join: match by id or by the code cast to t_id.
        return m_db
            .scalar(u"select string_agg(w.id::text, ',') from accounts_dep.person w where "
                    "(select count(*) from cmn_contractor.person c where c.id = w.id) <> 1 "
                    "or (select count(*) from cmn_contractor.person c where c.s_code = w.id::text) <> 1 "
                    "or (select count(*) from cmn_contractor.person person "
                    "where (w.id = person.id or s_code::t_id = w.id)) <> 1"_s)
            .toString();
    }

    // Runs one upgrade script from the source tree's db folder through psql. -X skips the user's
    // psqlrc, and ON_ERROR_STOP makes the first error end psql with a non-zero exit. On a timeout
    // of 60 s or a failure, the merged output is logged and false is returned.
    bool runUpgrade(const QString &file) const
    {
        QProcess psql;
        psql.setProcessChannelMode(QProcess::MergedChannels);
        psql.start(u"psql"_s, {u"-X"_s, u"-q"_s, u"-h"_s, test::TestDatabase::host(), u"-p"_s, u"5432"_s,
                               u"-U"_s, u"sys"_s, u"-d"_s, m_db.name(), u"-v"_s, u"ON_ERROR_STOP=1"_s,
                               u"-f"_s, QStringLiteral(KORDEL_SOURCE_DIR) + u"/db/"_s + file});
        if (!psql.waitForFinished(60000) || psql.exitCode() != 0) {
            qWarning("%s", psql.readAll().constData());
            return false;
        }
        return true;
    }

private:
    test::TestDatabase m_db;
    // Made in initTestCase once the connection exists; each shift's dataset is opened and closed
    // again by the slot that uses it.
    std::unique_ptr<JournalStore> m_journals;
    // m_group, m_product and m_operation are ids set in initTestCase and used by later slots.
    int m_group = 0;
    int m_product = 0;
    int m_operation = 0;
};

QTEST_MAIN(SchemaTest)
#include "tst_schema.moc"
