// The data-access layer against the real server: parameters, the client-side
// filter, locate and the return to a record number, typed text stored
// unchanged, rows read in blocks exactly as the driver reads them value by
// value, transactions that leave nothing half done, and statements that are
// prepared again only when their own connection is made again.

#include "core/connectionstring.h"
#include "core/datamodule.h"
#include "db/command.h"
#include "db/dataset.h"
#include "db/dberror.h"
#include "db/decimal.h"
#include "db/resultrows.h"
#include "db/transaction.h"
#include "testdatabase.h"
#include "widgets/datagrid.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;
using namespace kordel;

// Qt Test runs these slots in the order they are declared. That order matters: navigation,
// filterActsOnRowsRead, reopenReturnsToRecord and gridFollowsCurrentRecord all expect exactly the
// five workers added in initTestCase. Only later slots add workers and leave some behind.
class DatasetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every other slot. It creates and connects the test database, then seeds the
    // person table that m_workers reads.
    void initTestCase()
    {
        QVERIFY2(m_db.create(), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
        // Two names begin with "бор" in different letter case, and only "Васильев" begins with
        // "В". The filter tests count on both of these facts.
        for (const QString &name : {u"Андреев А.А."_s, u"Борисов Б.Б."_s, u"борисова В.В."_s,
                                    u"Васильев В.В."_s, u"Григорьев Г.Г."_s})
            m_db.addWorker(name);
        // The dataset is built here but not opened. Each slot opens it, or reopens it, and closes
        // it again, so no slot inherits another's position or filter.
        m_workers = std::make_unique<Dataset>(m_db.data().connectionName(), u"Workers"_s,
                                              u"select * from accounts_dep.person order by fio"_s);
    }

    // Record numbers count from 1, and a closed dataset reports 0 for both its count and its
    // position.
    void navigation()
    {
        Dataset &workers = *m_workers;
        workers.open();
        QCOMPARE(workers.recordCount(), 5);
        QCOMPARE(workers.recNo(), 1);
        QCOMPARE(workers.text(u"fio"_s), u"Андреев А.А."_s);
        // At the first record prior() reports false instead of moving. At the last record next()
        // does the same.
        QVERIFY(!workers.prior());
        workers.last();
        QCOMPARE(workers.recNo(), 5);
        QVERIFY(!workers.next());
        // The dataset already stands on row 5 after last(), so this shows only that an
        // out-of-range number does not leave it past the last row.
        workers.setRecNo(99);
        QCOMPARE(workers.recNo(), 5);
        QVERIFY(workers.locate(u"FIO"_s, u"Григорьев Г.Г."_s)); // field names ignore case
        QCOMPARE(workers.text(u"fio"_s), u"Григорьев Г.Г."_s);
        const int found = workers.recNo();
        // A locate that finds nothing reports false and keeps the record found before.
        QVERIFY(!workers.locate(u"fio"_s, u"Нет такого"_s));
        QCOMPARE(workers.recNo(), found);
        workers.close();
        QCOMPARE(workers.recordCount(), 0);
        QCOMPARE(workers.recNo(), 0);
        QVERIFY(!workers.value(u"fio"_s).isValid());
    }

    // The filter is applied on the client to the rows already read. Changing it never re-runs the
    // select.
    void filterActsOnRowsRead()
    {
        Dataset &workers = *m_workers;
        workers.open();
        // Row 4 is set before filtering to show that switching the filter on puts the position on
        // the first remaining row, not on row 4.
        workers.setRecNo(4);
        workers.setFilter(filters::beginsWith(u"fio"_s, u"бор"_s));
        workers.setFiltered(true);
        // Letter case is ignored, Cyrillic included; only beginnings match.
        QCOMPARE(workers.recordCount(), 2);
        QCOMPARE(workers.recNo(), 1);
        // A row added meanwhile is not seen until the list is read again.
        const int added = m_db.addWorker(u"Борщёв Д.Д."_s);
        QCOMPARE(workers.recordCount(), 2);
        workers.reopenAt(1);
        QCOMPARE(workers.recordCount(), 3);
        QVERIFY(workers.isFiltered());
        // No name begins with "ев", so the filtered set is empty and the position drops to 0.
        workers.setFilter(filters::beginsWith(u"fio"_s, u"ев"_s));
        QCOMPARE(workers.recordCount(), 0);
        QCOMPARE(workers.recNo(), 0);
        workers.setFiltered(false);
        QCOMPARE(workers.recordCount(), 6);
        // The added worker is deleted so that later slots see five workers again.
        m_db.exec(u"delete from accounts_dep.person where id=:id"_s, {{u"id"_s, added}});
        workers.close();
    }

    // Each row gives the record number asked for and the one the dataset ends on. With five
    // workers, 9 lands on row 5 and 0 lands on row 1.
    void reopenReturnsToRecord_data()
    {
        QTest::addColumn<int>("recNo");
        QTest::addColumn<int>("expected");
        QTest::newRow("same place") << 3 << 3;
        QTest::newRow("beyond the end: last row") << 9 << 5;
        QTest::newRow("zero: first row") << 0 << 1;
    }
    // The previous slot closed the dataset, so reopenAt here opens it as well as positioning it.
    void reopenReturnsToRecord()
    {
        QFETCH(int, recNo);
        Dataset &workers = *m_workers;
        workers.reopenAt(recNo);
        QTEST(workers.recNo(), "expected");
        workers.close();
    }

    // The grid's rows count from 0 and the dataset's records from 1. Record 3 therefore shows as
    // grid row 2, and picking grid row 1 makes record 2 current. The link works in both
    // directions.
    void gridFollowsCurrentRecord()
    {
        Dataset &workers = *m_workers;
        DataGrid grid({{u"fio"_s, u"ФИО"_s}, {u"s_staffpos_hl"_s, u"Должность"_s}});
        grid.setDataset(&workers);
        workers.open();
        QCOMPARE(grid.model()->rowCount(), 5);
        workers.setRecNo(3);
        QCOMPARE(grid.currentIndex().row(), 2);
        grid.setCurrentIndex(grid.model()->index(1, 0));
        QCOMPARE(workers.recNo(), 2);
        // With the filter on, the grid's model shrinks to the one name beginning with "В". Closing
        // the dataset empties the model.
        workers.setFilter(filters::beginsWith(u"fio"_s, u"В"_s));
        workers.setFiltered(true);
        QCOMPARE(grid.model()->rowCount(), 1);
        QCOMPARE(grid.model()->data(grid.model()->index(0, 0)).toString(), u"Васильев В.В."_s);
        workers.setFiltered(false);
        workers.close();
        QCOMPARE(grid.model()->rowCount(), 0);
    }

    // Typed text is bound, never spliced: quotes and SQL in a name are data.
    void typedTextStoredUnchanged_data()
    {
        // Each row is a name that would break the statement, or change what it does, if it were
        // pasted into the SQL text rather than bound.
        QTest::addColumn<QString>("name");
        QTest::newRow("apostrophe") << u"О'Нил Пётр"_s;
        // If spliced in, this value would close the literal and delete every journal row. The
        // journal count checked at the end is what would catch that.
        QTest::newRow("statement in a name") << u"x'); delete from accounts_dep.smena; --"_s;
        // These look like named and positional parameter markers. As a bound value they must be
        // stored as literal text.
        QTest::newRow("placeholder-like") << u":fio ? $1"_s;
    }
    // Each data row makes its own worker, group, product, kind and one journal row. The names
    // carry the worker id so that they do not clash between rows, and the journal is never empty
    // before the update.
    void typedTextStoredUnchanged()
    {
        QFETCH(QString, name);
        const int worker = m_db.addWorker(u"Сторож"_s);
        const int group = m_db.addGroup(u"Группа"_s);
        const int product = m_db.addProduct(u"Изделие "_s + QString::number(worker), group);
        const int operation = m_db.addOperation(m_db.addKind(u"Вид "_s + QString::number(worker)), product);
        m_db.addJournalRow(worker, operation, QDate(2025, 3, 5), 1, 8);
        const int rowsBefore = m_db.count(u"accounts_dep.smena"_s);

        Command command(m_db.data().connectionName(), u"SQL_exec"_s);
        command.run(u"update accounts_dep.person set fio=:fio where id=:id"_s,
                    {{u"fio"_s, name}, {u"id"_s, worker}});
        QCOMPARE(m_db.scalar(u"select fio from accounts_dep.person where id=:id"_s, {{u"id"_s, worker}})
                     .toString(),
                 name);
        // An unchanged journal count shows that the text inside the name was never run as a
        // statement.
        QCOMPARE(m_db.count(u"accounts_dep.smena"_s), rowsBefore);
    }

    // Opening a select on a missing table must throw a DbError whose message names the table. The
    // dataset must then stay closed and the connection must stay usable.
    void errorsCarryTheDriversMessage()
    {
        Dataset broken(m_db.data().connectionName(), u"broken"_s,
                       u"select * from accounts_dep.nothing_here"_s);
        try {
            broken.open();
            QFAIL("a missing table must raise");
        } catch (const DbError &error) {
            QVERIFY2(error.message().contains(u"nothing_here"_s), qPrintable(error.message()));
        }
        QVERIFY(!broken.isOpen());
        // The connection is still usable afterwards.
        QCOMPARE(m_db.scalar(u"select 1"_s).toInt(), 1);
    }

    // A Transaction made while another is active on the same connection joins it, so an inner
    // commit() commits nothing by itself. Leaving the outer scope without commit(), here by an
    // exception, undoes everything done in it.
    void transactionRollsBackUnlessCommitted()
    {
        const QString connection = m_db.data().connectionName();
        const int before = m_db.count(u"accounts_dep.person"_s);
        try {
            Transaction transaction(connection);
            sql::exec(connection, u"insert into accounts_dep.person(fio) values ('Временный')"_s);
            {
                Transaction inner(connection); // joins the outer one
                sql::exec(connection, u"insert into accounts_dep.person(fio) values ('Вложенный')"_s);
                inner.commit();
            }
            // The driver keeps the transaction alive after a failed statement;
            // the failure must still undo what came before it.
            sql::exec(connection, u"insert into accounts_dep.person(id, fio) values ('x', 'Сбой')"_s);
            transaction.commit();
            QFAIL("the bad insert must raise");
        } catch (const DbError &) {
        }
        QCOMPARE(m_db.count(u"accounts_dep.person"_s), before);

        {
            Transaction transaction(connection);
            sql::exec(connection, u"insert into accounts_dep.person(fio) values ('Записан')"_s);
            transaction.commit();
        }
        // One committed transaction adds exactly one row. The final count of before + 1 in this
        // slot refers to that row ('Записан').
        QCOMPARE(m_db.count(u"accounts_dep.person"_s), before + 1);

        // An inner scope that ends without commit spoils the outer one.
        bool refused = false;
        try {
            Transaction transaction(connection);
            sql::exec(connection, u"insert into accounts_dep.person(fio) values ('Половина')"_s);
            {
                // The inner scope ends without commit(). The outer commit() must then throw, and
                // the earlier insert must be gone.
                Transaction inner(connection);
            }
            transaction.commit();
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(m_db.count(u"accounts_dep.person"_s), before + 1);
    }

    // A dataset's rows are read in blocks beneath Qt's driver; every value
    // must be the one the driver gives value by value: the same type, the
    // same null, the same text (Cyrillic, line ends, padding), texts longer
    // than a block's cell, and kinds the blocks leave to the driver.
    void rowsReadAsTheDriverReadsThem_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("inBlocks");
        // This gives three rows of 18 columns. Row 1 has ordinary values of every kind, row 2 is
        // all nulls apart from n, and row 3 has the extremes: the smallest int, bigint and
        // smallint values, -1e300, texts of 300 and 5000 letters, and an empty array.
        const QString everyKind =
            u"select * from (values "
            "(1, 7::int, 70000000000::bigint, 3::smallint, 1234.50::numeric(10,2), 2.5::float8, "
            "0.1::float4, 'Иванов И.И.'::text, 'О''Нил'::varchar(40), 'ab'::char(4), "
            "date '2025-03-01', timestamp '2025-03-01 08:30:15.25', time '23:59:58', true, "
            "E'строка\\nвторая\\r\\nтретья'::text, ''::text, '{1,2}'::int[], "
            "12345678901234567890.0123::numeric), "
            "(2, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, "
            "null, "
            "null), "
            "(3, -2147483648, -9223372036854775808, -32768, -0.01, -1e300, 1e-30, 'x', '', '', "
            "date '1900-01-01', timestamp '1999-12-31 23:59:59.999', time '00:00:00', false, "
            "repeat('Щ', 300), repeat('ж', 5000), '{}', -0.5)"
            ") t(n, i4, i8, i2, num, f8, f4, txt, vc, ch, d, ts, tm, b, lines, long, arr, big) order by n"_s;
        QTest::newRow("every kind, nulls and edges") << everyKind << 3 << true;
        QTest::newRow("more rows than a block")
            << u"select g, 'Рабочий ' || g as fio, g * 1.25 as price, date '2025-03-01' + g % 31 as d "
               "from generate_series(1, 2500) g order by g"_s
            << 2500 << true;
        // Row 40 carries a 20000-letter text and row 41 a numeric of 300 digits followed by ".5".
        // Every other row has short values.
        QTest::newRow("a text longer than a cell among short ones")
            << u"select g, case when g = 40 then repeat('Я', 20000) else 'ок' end as t, "
               "case when g = 41 then repeat('9', 300) || '.5' else '1' end::numeric as n "
               "from generate_series(1, 100) g order by g"_s
            << 100 << true;
        // Column a runs from 501 to 520 letters and column b from 251 to 270 letters. In UTF-8
        // each 'ё' takes two bytes, so b spans 502 to 540 bytes.
        QTest::newRow("texts about as long as a cell")
            << u"select g, repeat('a', 500 + g) as a, repeat('ё', 250 + g) as b, (500 + g)::numeric as n "
               "from generate_series(1, 20) g order by g"_s
            << 20 << true;
        // A text or figure read again down a column is shared, not made
        // again; those that seldom repeat stop being looked for.
        QTest::newRow("texts repeated down a column, nulls and empty ones among them")
            << u"select g, 'Рабочий ' || g % 7 as fio, case when g % 5 = 0 then null when g % 5 = 1 then '' "
               "else 'Изделие ' || g % 3 end as nom, 'ab'::char(4) as ch, "
               "(g % 4 * 0.5)::numeric(10,2) as price from generate_series(1, 3000) g order by g"_s
            << 3000 << true;
        // t repeats each text only twice, and sum repeats each value twice across the 140000 rows.
        // unique_text never repeats. mostly_zero differs on rows 1 to 10000 and is 0 on the
        // remaining 130000.
        QTest::newRow("more different texts than are remembered, texts and figures that seldom repeat")
            << u"select g, 'т' || g / 2 as t, g % 70000 * 0.01 as sum, md5(g::text) as unique_text, "
               "case when g > 10000 then 0 else g end::numeric as mostly_zero "
               "from generate_series(1, 140000) g order by g"_s
            << 140000 << true;
        // A single row of bytea and uuid values. For these, readRows must return false.
        QTest::newRow("left to the driver: bytes and ids")
            << u"select '\\x00ff'::bytea as b, 'e3b0c442-98fc-1c14-9afb-4c8996fb9242'::uuid as u, 5 as n"_s
            << 1 << false;
        // An empty result must still report true and give an empty list.
        QTest::newRow("no rows") << u"select 1 as n, 'a'::text as t where false"_s << 0 << true;
    }
    // The same select is run twice on the same connection. The first run goes through readRows
    // into one flat list. The second goes through QSqlQuery value by value. Every cell must then
    // agree in type, nullness and value.
    void rowsReadAsTheDriverReadsThem()
    {
        QFETCH(QString, select);
        QFETCH(int, rows);
        const QSqlDatabase db = QSqlDatabase::database(m_db.data().connectionName(), false);
        QSqlQuery blocks(db);
        blocks.setForwardOnly(true);
        QVERIFY(blocks.exec(select));
        QList<QVariant> read;
        // QTEST compares the return value of readRows with the row's inBlocks column.
        QTEST(sql::readRows(db, blocks, read), "inBlocks");

        QSqlQuery query(db);
        query.setForwardOnly(true);
        QVERIFY(query.exec(select));
        const int columns = query.record().count();
        // The list is flat, row after row. Cell (row, column) sits at row × columns + column, so
        // the first data row holds 3 × 18 = 54 values.
        QCOMPARE(read.size(), qsizetype(rows) * columns);
        int row = 0;
        while (query.next()) {
            for (int column = 0; column < columns; ++column) {
                const QVariant expected = query.value(column);
                const QVariant actual = read.at(qsizetype(row) * columns + column);
                const QString where = u"row %1, %2"_s.arg(row).arg(query.record().fieldName(column));
                QVERIFY2(actual.metaType() == expected.metaType(),
                         qPrintable(where + u": "_s + QString::fromLatin1(actual.typeName()) +
                                    u" instead of "_s + QString::fromLatin1(expected.typeName())));
                QVERIFY2(actual.isNull() == expected.isNull(), qPrintable(where));
                // Texts in the message are cut to 80 characters so that a 20000-letter value does
                // not flood the output.
                QVERIFY2(actual == expected,
                         qPrintable(where + u": «"_s + actual.toString().left(80) + u"» instead of «"_s +
                                    expected.toString().left(80) + u'»'));
            }
            ++row;
        }
        QCOMPARE(row, rows);

        // A dataset reads the same rows.
        Dataset dataset(m_db.data().connectionName(), u"blocks"_s, select);
        dataset.open();
        QCOMPARE(dataset.recordCount(), rows);
        if (rows > 0)
            QCOMPARE(dataset.valueAt(rows - 1, columns - 1), read.last());
    }

    // Money, dates and names come back exactly as stored, a null as a null
    // of the column's kind, through a dataset as through a single value.
    void valuesReadExactly_data()
    {
        // A numeric is expected back as its exact decimal text in a QString. A null is given as a
        // null QVariant of the column's type, but the check compares only nullness for nulls.
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("money") << u"1234.50::numeric(12,2)"_s << QVariant(u"1234.50"_s);
        QTest::newRow("a kopeck owed") << u"-0.01::numeric(12,2)"_s << QVariant(u"-0.01"_s);
        QTest::newRow("a price of four decimals") << u"0.0001::numeric(12,4)"_s << QVariant(u"0.0001"_s);
        QTest::newRow("past any double")
            << u"123456789012345678.9876::numeric"_s << QVariant(u"123456789012345678.9876"_s);
        QTest::newRow("no money") << u"null::numeric(12,2)"_s << QVariant(QMetaType::fromType<QString>());
        QTest::newRow("a day") << u"date '2025-03-31'"_s << QVariant(QDate(2025, 3, 31));
        QTest::newRow("no day") << u"null::date"_s << QVariant(QMetaType::fromType<QDate>());
        QTest::newRow("a quote in a name") << u"'О''Нил'::varchar(60)"_s << QVariant(u"О'Нил"_s);
        QTest::newRow("quotes and a backslash")
            << u"'\"Ромашка\" \\ цех'::text"_s << QVariant(u"\"Ромашка\" \\ цех"_s);
        QTest::newRow("no name") << u"null::varchar(60)"_s << QVariant(QMetaType::fromType<QString>());
        QTest::newRow("pieces") << u"-7::integer"_s << QVariant(-7);
        QTest::newRow("no pieces") << u"null::integer"_s << QVariant(QMetaType::fromType<int>());
    }
    // Each expression is read three times: through dataset rows 1 to 3, through decimal() on the
    // last row when the expected text parses as a Decimal, and through a single sql::scalar.
    void valuesReadExactly()
    {
        QFETCH(QString, expression);
        QFETCH(QVariant, expected);
        // For "money" this builds: select g, 1234.50::numeric(12,2) as v from generate_series(1,
        // 3) g order by g.
        const QString select =
            u"select g, "_s + expression + u" as v from generate_series(1, 3) g order by g"_s;
        Dataset dataset(m_db.data().connectionName(), u"exact"_s, select);
        dataset.open();
        QCOMPARE(dataset.recordCount(), 3);
        for (int row = 0; row < 3; ++row) {
            const QVariant actual = dataset.valueAt(row, u"v"_s);
            QCOMPARE(actual.isNull(), expected.isNull());
            if (!expected.isNull()) {
                QCOMPARE(actual.metaType(), expected.metaType());
                QCOMPARE(actual, expected);
            }
        }
        // Only expected texts that Decimal::parse accepts are compared as Decimals. Other texts
        // and non-text values skip this step.
        if (expected.metaType() == QMetaType::fromType<QString>() && !expected.isNull() &&
            Decimal::parse(expected.toString())) {
            dataset.last();
            QVERIFY(dataset.decimal(u"v"_s) == *Decimal::parse(expected.toString()));
        }
        const QVariant single = sql::scalar(m_db.data().connectionName(), u"select "_s + expression);
        QCOMPARE(single.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(single, expected);
    }

    // A table copied row by row (the legacy import) reads the rows a
    // dataset reads and stops when told; a connection lost in the middle
    // of a result fetched in parts is an error told as a lost connection,
    // never an early end of the rows.
    void rowByRowStopsAndTellsALostConnection()
    {
        const QString select = u"select g, 'Рабочий ' || g as fio, g * 1.25 as price "
                               "from generate_series(1, 20000) g order by g"_s;
        const QString name = m_db.data().connectionName();
        QSqlDatabase db = QSqlDatabase::database(name, false);
        QList<QVariant> whole;
        {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            QVERIFY(query.exec(select));
            QVERIFY(sql::readRows(db, query, whole));
        }
        {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            QVERIFY(query.exec(select));
            qsizetype at = 0;
            bool same = true;
            // The callback receives one row at a time, and returning false stops the reading.
            const bool read = sql::readEachRow(db, query, [&](QList<QVariant> &row) {
                for (const QVariant &value : std::as_const(row))
                    same = same && value == whole.at(at++);
                // at grows by 3 per row, so the callback returns false after row 500 (1500
                // values). readEachRow must then stop and return false.
                return at < 3 * 500;
            });
            QVERIFY(!read);
            QVERIFY(same);
            QCOMPARE(at, 3 * 500);
        }

        // The legacy source is read through a cursor, a part at a time.
        const QString parted = u"parted"_s;
        {
            // A second connection to the same database, through the same ODBC connection string
            // but with its fetch options changed. The result then arrives in parts of 200 rows
            // instead of all at once.
            QSqlDatabase cursor = QSqlDatabase::addDatabase(u"QODBC"_s, parted);
            cursor.setNumericalPrecisionPolicy(QSql::HighPrecision);
            cursor.setDatabaseName(connectionString(m_db.name(), test::TestDatabase::host())
                                       .replace(u"UseDeclareFetch=0"_s, u"UseDeclareFetch=1"_s)
                                       .replace(u"Fetch=100;"_s, u"Fetch=200;"_s));
            QVERIFY2(cursor.open(), qPrintable(cursor.lastError().text()));
            QSqlQuery pid(cursor);
            // The server process id of this connection is kept so that the main connection can end
            // it partway through.
            QVERIFY(pid.exec(u"select pg_backend_pid()"_s) && pid.next());
            const int backend = pid.value(0).toInt();
            pid.finish();
            QSqlQuery query(cursor);
            query.setForwardOnly(true);
            QVERIFY(query.exec(select));
            int rows = 0;
            QString told;
            bool lost = false;
            try {
                sql::readEachRow(cursor, query, [&](QList<QVariant> &) {
                    // At row 1000 the main connection terminates the cursor's server process and
                    // waits up to 5000 ms for it to end. Rows still unfetched can then only fail
                    // to arrive.
                    if (++rows == 1000)
                        m_db.exec(u"select pg_terminate_backend(:pid, 5000)"_s, {{u"pid"_s, backend}});
                    return true;
                });
            } catch (const DbError &error) {
                told = error.message();
                lost = error.isConnectionLost();
            }
            // Fewer than 20000 rows, together with a DbError marked as a lost connection, shows
            // that the break was reported. A quiet end of the rows would fail these checks.
            QVERIFY2(rows < 20000, qPrintable(QString::number(rows)));
            QVERIFY2(!told.isEmpty(), "the lost connection was taken for the end of the rows");
            QVERIFY2(lost, qPrintable(told));
        }
        // removeDatabase runs only after the block above has destroyed the QSqlDatabase handle and
        // its queries. Qt expects no live handles when a connection is removed.
        QSqlDatabase::removeDatabase(parted);
    }

    // A text with line breaks reads back as it was stored, and stores back
    // unchanged: no line feed turns into CR LF on the way.
    void lineBreaksKept()
    {
        // This is 22 characters: three words of six letters, two single line feeds and one CR LF.
        // If any line feed turned into CR LF, the server would report 23 or more.
        const QString text = u"первая\nвторая\r\nтретья\n"_s;
        const int worker = m_db.addWorker(u"Переносов"_s);
        Command(m_db.data().connectionName(), u"SQL_exec"_s)
            .run(u"update accounts_dep.person set fio=:fio where id=:id"_s,
                 {{u"fio"_s, text}, {u"id"_s, worker}});
        QCOMPARE(
            m_db.scalar(u"select length(fio) from accounts_dep.person where id=:id"_s, {{u"id"_s, worker}})
                .toInt(),
            text.size());
        Dataset row(m_db.data().connectionName(), u"row"_s,
                    u"select fio from accounts_dep.person where id=:id"_s);
        // The :id in the select is bound through setParam before open.
        row.setParam(u"id"_s, worker);
        row.open();
        QCOMPARE(row.text(u"fio"_s), text);
        QCOMPARE(m_db.scalar(u"select fio from accounts_dep.person where id=:id"_s, {{u"id"_s, worker}})
                     .toString(),
                 text);
        // The worker is removed so that the person count other slots compare against stays as it
        // was.
        m_db.exec(u"delete from accounts_dep.person where id=:id"_s, {{u"id"_s, worker}});
    }

    // A failed statement spoils its transaction even when the caller
    // catches the error and goes on: nothing before or after it is kept,
    // and the commit tells the database's message.
    void caughtFailureStillRollsBack_data()
    {
        // Each row names one way of running a statement. All four must spoil the open transaction
        // in the same way when the statement fails.
        QTest::addColumn<QString>("through");
        QTest::newRow("command") << u"command"_s;
        QTest::newRow("exec") << u"exec"_s;
        QTest::newRow("scalar") << u"scalar"_s;
        QTest::newRow("dataset") << u"dataset"_s;
    }
    void caughtFailureStillRollsBack()
    {
        QFETCH(QString, through);
        const QString connection = m_db.data().connectionName();
        const int before = m_db.count(u"accounts_dep.person"_s);
        // The cast of 'x' to int fails on the server, so the statement fails whichever way it is
        // sent.
        const QString bad = u"select * from accounts_dep.person where id = 'x'::int"_s;
        QString told;
        {
            Transaction transaction(connection);
            sql::exec(connection, u"insert into accounts_dep.person(fio) values ('До сбоя')"_s);
            try {
                if (through == u"command"_s)
                    Command(connection, u"SQL_exec"_s).run(bad);
                else if (through == u"exec"_s)
                    sql::exec(connection, bad);
                else if (through == u"scalar"_s)
                    (void)sql::scalar(connection, bad);
                else
                    Dataset(connection, u"bad"_s, bad).open();
                QFAIL("the statement must fail");
            } catch (const DbError &) {
                // Gone on as if nothing happened.
            }
            // After the failure the server refuses this insert too. Its error is caught so that
            // the commit below is still reached.
            try {
                sql::exec(connection, u"insert into accounts_dep.person(fio) values ('После сбоя')"_s);
            } catch (const DbError &) {
                // The server refuses the rest of a failed transaction.
            }
            try {
                transaction.commit();
                QFAIL("the commit must refuse a transaction with a failed statement");
            } catch (const DbError &error) {
                told = error.message();
            }
        }
        // The commit's error must carry the text of the failed cast, not only a generic refusal.
        // Neither insert may remain in the table.
        QVERIFY2(told.contains(u"integer"_s) || told.contains(u"x"_s), qPrintable(told));
        QCOMPARE(m_db.count(u"accounts_dep.person"_s), before);
        // The connection works on, in and out of a transaction.
        {
            // A fresh transaction on the same connection must work normally once the failed one
            // has ended.
            Transaction transaction(connection);
            sql::exec(connection, u"insert into accounts_dep.person(fio) values ('Потом')"_s);
            transaction.commit();
        }
        QCOMPARE(m_db.count(u"accounts_dep.person"_s), before + 1);
        m_db.exec(u"delete from accounts_dep.person where fio = 'Потом'"_s);
    }

    // Statements are prepared again when their own connection is made
    // again, not when another one is, nor when another thread connects.
    void preparedAgainOnlyForItsConnection()
    {
        // Generations are kept per connection name. Bumping another name leaves this one's value
        // unchanged.
        const QString mine = m_db.data().connectionName();
        const quint64 start = sql::connectionGeneration(mine);
        sql::nextConnectionGeneration(u"another"_s);
        QCOMPARE(sql::connectionGeneration(mine), start);
        // From another thread, neither the call without a name nor the call for another named
        // connection changes this connection's generation.
        std::thread other([] {
            sql::nextConnectionGeneration();
            sql::nextConnectionGeneration(u"ADO_DB"_s);
        });
        other.join();
        QCOMPARE(sql::connectionGeneration(mine), start);
        sql::nextConnectionGeneration(mine);
        const quint64 renewed = sql::connectionGeneration(mine);
        QVERIFY(renewed != start);
        // On this thread the call without a name does change this connection's generation.
        sql::nextConnectionGeneration();
        QVERIFY(sql::connectionGeneration(mine) != renewed);

        // A command prepared before its connection is made again works after.
        Command command(mine, u"SQL_exec"_s);
        const QString count = u"update accounts_dep.person set fio = fio where id < 0"_s;
        command.run(count);
        QVERIFY(m_db.data().reconnect());
        QCOMPARE(command.run(count), 0);
    }

private:
    // Created and connected in initTestCase. It supplies the client's connection and the helpers
    // for seeding and counting rows.
    test::TestDatabase m_db;
    // The workers book's list, on the client's connection.
    std::unique_ptr<Dataset> m_workers;
};

QTEST_MAIN(DatasetTest)
#include "tst_dataset.moc"
