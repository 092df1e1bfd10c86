// The maintenance items of the journal window as the client is started:
// hidden unless the administrator asks for them, "Импорт" running the
// import (declined here at its question), "Структура БД" changing nothing.

#include "app/mainwindow.h"
#include "app/startup.h"
#include "core/datamodule.h"
#include "guitest.h"
#include "scriptedmessages.h"
#include "testdatabase.h"

#include <QAction>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;
using namespace kordel::test;

class MaintenanceMenuTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        TestDatabase db;
        QVERIFY2(db.create(), qPrintable(db.error()));
        m_name = db.name();
    }

    void itemsOnRequest_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<bool>("shown");
        QTest::newRow("normal start") << QByteArray() << false;
        QTest::newRow("KORDEL_MAINTENANCE=1") << QByteArray("1") << true;
    }
    void itemsOnRequest()
    {
        QFETCH(QByteArray, variable);
        QFETCH(bool, shown);
        // A null QByteArray stands for a start without the variable, so that row unsets it rather
        // than setting it to an empty value.
        if (variable.isNull())
            qunsetenv("KORDEL_MAINTENANCE");
        else
            qputenv("KORDEL_MAINTENANCE", variable);
        ScriptedMessages messages;
        // Every question the client asks is answered no, which declines the import before it
        // changes anything.
        messages.defaultAnswer = false;
        Client client;
        QCOMPARE(client.start({m_name, TestDatabase::host()}, BuildStamp{20241226, 68633}), 0);
        // The variable is cleared right after start, so the items' visibility is settled at start
        // and the value does not carry into the next row.
        qunsetenv("KORDEL_MAINTENANCE");
        MainWindow &main = *client.mainWindow();
        QAction *import = test::child<QAction>(&main, u"N12"_s);
        QAction *structure = test::child<QAction>(&main, u"N16"_s);
        QVERIFY(import && structure);
        QCOMPARE(import->text(), u"Импорт"_s);
        QCOMPARE(structure->text(), u"Структура БД"_s);
        QCOMPARE(import->isVisible(), shown);
        QCOMPARE(structure->isVisible(), shown);

        const QString c = client.data().connectionName();
        // Counts rows of both tables joined into one string such as "5 12", so a single comparison
        // shows that neither table changed.
        const auto rows = [&c] {
            return sql::scalar(c, u"select (select count(*) from accounts_dep.fatigue) || ' ' || "
                                  "(select count(*) from accounts_dep.vid_oper)"_s)
                .toString();
        };
        const QString before = rows();
        structure->trigger();
        // The structure item raises no message at all.
        QVERIFY(messages.shown.isEmpty());
        import->trigger();
        // The import asks exactly one question, captioned "Импорт", and the declined answer leaves
        // both counts as they were.
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY(messages.shown.first().question);
        QCOMPARE(messages.shown.first().caption, u"Импорт"_s);
        QCOMPARE(rows(), before);
    }

private:
    // Name of the database created once in initTestCase and reused by every data row.
    QString m_name;
};

QTEST_MAIN(MaintenanceMenuTest)
#include "tst_maintenancemenu.moc"
