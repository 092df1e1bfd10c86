// Start-up: the driver string, the build stamp, the stamp rule in the
// database and what happens when the server cannot be reached.

#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "app/translations.h"
#include "core/buildstamp.h"
#include "core/connectionstring.h"
#include "core/datamodule.h"
#include "scriptedmessages.h"
#include "testdatabase.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {
// The driver options are appended unchanged after the account part in every expected string.
const QString kOptions =
    u"ReadOnly=0;Protocol=7.4-0;FakeOidIndex=0;ShowOidColumn=0;RowVersioning=0;ShowSystemTables=0;Fetch=100;"
    "UnknownSizes=0;MaxVarcharSize=255;MaxLongVarcharSize=8190;Debug=0;CommLog=0;UseDeclareFetch=0;"
    "TextAsLongVarchar=1;UnknownsAsLongVarchar=0;BoolsAsChar=1;Parse=0;ExtraSysTablePrefixes=;LFConversion=0;"
    "UpdatableCursors=1;TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=1;UseServerSidePrepare=0;"
    "LowerCaseIdentifier=0;D6=-101;OptionalErrors=0;XaOpt=1"_s;
}

class StartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_db.create(), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
    }

    void connectionString_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("expected");
        // The fixed part of every expected string that comes between the server and the options.
        const QString account = u";PORT=5432;UID=sys;PWD=qmzvelp;SSLmode=allow;"_s;
        // The database and server are used only when both are given. A database alone falls back
        // to the built-in kordel_erp on localhost. A server alone is used with an empty DATABASE.
        QTest::newRow("no arguments")
            << QString() << QString()
            << u"DRIVER={PostgreSQL UNICODE};DATABASE=kordel_erp;SERVER=localhost"_s + account + kOptions;
        QTest::newRow("database and server")
            << u"alpha"_s << u"dbhost"_s
            << u"DRIVER={PostgreSQL UNICODE};DATABASE=alpha;SERVER=dbhost"_s + account + kOptions;
        QTest::newRow("only the database: default string")
            << u"alpha"_s << QString()
            << u"DRIVER={PostgreSQL UNICODE};DATABASE=kordel_erp;SERVER=localhost"_s + account + kOptions;
        QTest::newRow("only the server: empty database")
            << QString() << u"dbhost"_s
            << u"DRIVER={PostgreSQL UNICODE};DATABASE=;SERVER=dbhost"_s + account + kOptions;
    }
    void connectionString()
    {
        QFETCH(QString, database);
        QFETCH(QString, server);
        QFETCH(QString, expected);
        // The kordel:: qualifier is needed because this slot's own name hides the free function.
        QCOMPARE(kordel::connectionString(database, server), expected);
    }

    // The date number is year·10000 + month·100 + day, and seconds count from midnight. For
    // example, "Dec 26 2024" gives 20241226, and 19·3600 + 3·60 + 53 = 68633. The blank in "Mar
    // 5" still reads as day 5, and 07:08:09 gives 25689.
    void buildStamp_data()
    {
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<QByteArray>("time");
        QTest::addColumn<int>("dateNumber");
        QTest::addColumn<int>("seconds");
        QTest::newRow("26 December") << QByteArray("Dec 26 2024") << QByteArray("19:03:53") << 20241226
                                     << 68633;
        QTest::newRow("blank-padded day")
            << QByteArray("Mar  5 2025") << QByteArray("07:08:09") << 20250305 << 25689;
        QTest::newRow("midnight") << QByteArray("Jan  1 2026") << QByteArray("00:00:00") << 20260101 << 0;
        QTest::newRow("last second") << QByteArray("Oct 31 2026") << QByteArray("23:59:59") << 20261031
                                     << 86399;
    }
    void buildStamp()
    {
        QFETCH(QByteArray, date);
        QFETCH(QByteArray, time);
        const BuildStamp stamp = BuildStamp::fromCompilerText(date.constData(), time.constData());
        QTEST(stamp.dateNumber, "dateNumber");
        QTEST(stamp.seconds, "seconds");
    }

    // The stored stamp only ever moves forward.
    void storedStamp_data()
    {
        QTest::addColumn<int>("storedDate");
        QTest::addColumn<int>("storedSeconds");
        QTest::addColumn<int>("expectedSeconds");
        QTest::newRow("same day, later time stored: kept") << 20241226 << 70000 << 70000;
        QTest::newRow("same day, earlier time stored: replaced") << 20241226 << 60000 << 68633;
        QTest::newRow("equal: kept") << 20241226 << 68633 << 68633;
        QTest::newRow("newer day stored: kept") << 20250101 << 0 << 0;
        QTest::newRow("older day stored: replaced") << 20241225 << 86000 << 68633;
    }
    // The recorded stamp is 20241226/68633. The date is compared first, then the seconds. So
    // 20241225 with 86000 is replaced, even though its seconds are larger, while 20250101 with 0
    // is kept.
    void storedStamp()
    {
        QFETCH(int, storedDate);
        QFETCH(int, storedSeconds);
        // Sets the single stored row before each case, so the rows do not depend on each other.
        m_db.exec(u"update accounts_dep.ver set d=:d, t=:t"_s,
                  {{u"d"_s, storedDate}, {u"t"_s, storedSeconds}});
        m_db.data().recordBuildStamp(BuildStamp{20241226, 68633});
        QTEST(m_db.scalar(u"select t from accounts_dep.ver"_s).toInt(), "expectedSeconds");
        // The stamp is updated in place, never added as a second row.
        QCOMPARE(m_db.count(u"accounts_dep.ver"_s), 1);
    }

    // The client's own driver string reaches the server.
    void realStringConnects()
    {
        QVERIFY(m_db.data().isConnected());
        QCOMPARE(m_db.scalar(u"select current_database()"_s).toString(), m_db.name());
        // Connected as the account named in the client's own string, not as a test account.
        QCOMPARE(m_db.scalar(u"select current_user"_s).toString(), u"sys"_s);
    }

    void captions()
    {
        test::ScriptedMessages messages;
        MainWindow journal(m_db.data());
        journal.setArguments(u"alpha"_s, u"dbhost"_s);
        LoginWindow login(journal, m_db.data(), BuildStamp{20241226, 68633});
        // activateLogin sets both titles. The login shows the stamp. The journal shows the stamp
        // plus the server and database passed to setArguments.
        login.activateLogin();
        QCOMPARE(login.windowTitle(), u"Авторизация (build: 20241226.68633)"_s);
        QCOMPARE(journal.windowTitle(), u"Табель (build: 20241226.68633) Сервер:dbhost, БД:alpha"_s);
        journal.setArguments(QString(), QString());
        login.activateLogin();
        // With empty arguments the labels remain and nothing follows them.
        QVERIFY(journal.windowTitle().endsWith(u") Сервер:, БД:"_s));
        QVERIFY(messages.shown.isEmpty());
    }

    void unreachableServerEndsTheProgram()
    {
        test::ScriptedMessages messages;
        Client client;
        QElapsedTimer timer;
        timer.start();
        // A socket path that does not exist means no server can answer. Start-up must fail with a
        // nonzero status and within 30 seconds, not hang.
        const int status = client.start({m_db.name(), u"/nonexistent/socket"_s}, BuildStamp{});
        QVERIFY(status != 0);
        QVERIFY(timer.elapsed() < 30000);
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown[0].text, u"Подключение к БД отсутсвует!!!"_s);
        QCOMPARE(messages.shown[0].caption, u"Ошибка!"_s);
        QCOMPARE(messages.shown[0].icon, MessageIcon::Error);
        // The administrator learns where the client looked and what the driver said.
        const QString detail = messages.shown[0].detail;
        QVERIFY2(detail.contains(u"Сервер: /nonexistent/socket"_s), qPrintable(detail));
        QVERIFY2(detail.contains(u"БД: "_s + m_db.name()), qPrintable(detail));
        // The detail first names the server and database, then a blank line, then the driver's own
        // text. section takes everything after the first blank line, and more than ten characters
        // shows the driver said something.
        const QString driverText = detail.section(u"\n\n"_s, 1);
        QVERIFY2(driverText.trimmed().size() > 10, qPrintable(detail));
        // After the failure no login window is made.
        QVERIFY(!client.loginWindow());
    }

    // Without a server argument the built-in server and database are named.
    void failureDetailNamesTheDefaults()
    {
        test::ScriptedMessages messages;
        Client client;
        // With only a database given, the built-in default string is used, as in connectionString
        // above, so the detail names localhost and kordel_erp. The test is skipped if a local
        // server accepts that account.
        if (client.start({u"alpha"_s}, BuildStamp{}) == 0)
            QSKIP("a database server answers on localhost with the built-in account");
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY2(messages.shown[0].detail.startsWith(u"Сервер: localhost\nБД: kordel_erp\n\n"_s),
                 qPrintable(messages.shown[0].detail));
    }

    // Qt's own buttons and dialogs speak Russian too, whatever the locale
    // the client was started in.
    void qtTextsInRussian()
    {
        // Matches a text that begins with a capital Russian letter followed by lower-case Russian
        // letters.
        const QRegularExpression russian(u"^[А-ЯЁ][а-яё]+"_s);
        const char *details = "Show Details...";
        // Before installation the text comes back untranslated, so the Russian found afterwards
        // must come from installQtTranslations.
        QCOMPARE(QCoreApplication::translate("QMessageBox", details), QString::fromLatin1(details));
        QVERIFY(installQtTranslations(*QCoreApplication::instance()));
        for (const auto &[context, text] :
             {std::pair{"QMessageBox", details}, std::pair{"QPrintPreviewDialog", "Print Preview"},
              std::pair{"QPrintDialog", "Print"}}) {
            const QString translated = QCoreApplication::translate(context, text);
            QVERIFY2(translated.contains(russian), qPrintable(translated));
        }
    }

private:
    test::TestDatabase m_db;
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
