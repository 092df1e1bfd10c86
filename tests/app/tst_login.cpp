// Login: which code gives which role, and what each role may not use in the
// journal window.  Driven through the window's controls.

#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "core/datamodule.h"
#include "scriptedmessages.h"
#include "testdatabase.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {
const QStringList kRestrictable{u"Button1"_s,      u"Button2"_s,      u"Button3"_s,      u"RadioButton1"_s,
                                u"RadioButton2"_s, u"RadioButton3"_s, u"RadioButton4"_s, u"CBox1"_s,
                                u"Button8"_s,      u"DBGrid2"_s,      u"DateT"_s,        u"N2"_s,
                                u"N11"_s};
// Open to every role: "Бригада", "Покраска", "Ср.сд./хоз. работы" and the reports menu.
const QStringList kEveryRole{u"Button7"_s, u"Button6"_s, u"Button5"_s, u"N7"_s};

// Finds the control by object name and reports whether the current role can use it. A menu is
// judged by its menu action, because that action is what the menu bar shows. The grid test comes
// before the plain widget test, so a grid that refuses actions counts as unusable even while
// enabled. A name that finds nothing, or an object of another kind, counts as unusable, so a
// renamed control fails the every-role check.
bool usable(MainWindow &window, const QString &name)
{
    QObject *control = window.findChild<QObject *>(name);
    if (auto *menu = qobject_cast<QMenu *>(control))
        return menu->menuAction()->isEnabled();
    // A grid the role may not use is still read: it refuses actions instead.
    if (auto *grid = qobject_cast<DataGrid *>(control))
        return grid->isEnabled() && !grid->actionsRefused();
    if (auto *widget = qobject_cast<QWidget *>(control))
        return widget->isEnabled();
    return false;
}
} // namespace

class LoginTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_db.create(), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
    }

    // Each row gives the typed code, whether the enter action must run, and which members of
    // kRestrictable the journal must disable. Matching ignores surrounding blanks: "  wendrix "
    // enters as foremen. It is case-sensitive: "Wendrix" is refused. A refused or empty code still
    // leaves N11 disabled.
    void roles_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("entered");
        QTest::addColumn<QStringList>("disabled");
        QTest::newRow("administrator") << u"61730482"_s << true << QStringList();
        QTest::newRow("second administrator code") << u"4927"_s << true << QStringList();
        QTest::newRow("payroll office")
            << u"plutar"_s << true
            << QStringList{u"Button1"_s,      u"Button2"_s,      u"Button3"_s,      u"RadioButton1"_s,
                           u"RadioButton2"_s, u"RadioButton3"_s, u"RadioButton4"_s, u"CBox1"_s,
                           u"Button8"_s,      u"DBGrid2"_s,      u"DateT"_s,        u"N2"_s,
                           u"N11"_s};
        QTest::newRow("foremen with blanks around")
            << u"  wendrix "_s << true << QStringList{u"Button2"_s, u"Button3"_s, u"N2"_s, u"N11"_s};
        QTest::newRow("warehouse") << u"torvu"_s << true
                                   << QStringList{u"Button1"_s, u"Button2"_s, u"Button3"_s, u"N2"_s,
                                                  u"N11"_s};
        QTest::newRow("wrong letter case") << u"Wendrix"_s << false << QStringList{u"N11"_s};
        QTest::newRow("empty") << QString() << false << QStringList{u"N11"_s};
    }
    // Drives the login the way a user does: key by key into Edit1, then Return. It then checks the
    // journal window the login was given, both after a successful entry and after a refused one.
    void roles()
    {
        QFETCH(QString, code);
        QFETCH(bool, entered);
        QFETCH(QStringList, disabled);
        test::ScriptedMessages messages;
        MainWindow journal(m_db.data());
        // The stamp's two fields are the date number and the seconds since midnight, the values
        // buildStamp in tst_startup derives from "Dec 26 2024" and "19:03:53".
        LoginWindow login(journal, m_db.data(), BuildStamp{20241226, 68633});
        int enters = 0;
        login.setEnterAction([&enters] { ++enters; });
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));

        auto *edit = login.findChild<QLineEdit *>(u"Edit1"_s);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QTest::keyClicks(edit, code);
        QTest::keyClick(edit, Qt::Key_Return); // Enter presses "Вход"

        QCOMPARE(enters, entered ? 1 : 0);
        // The role text is set even for a refused code, and it is trimmed: typing "  wendrix "
        // shows "wendrix".
        QCOMPARE(journal.roleText(), code.trimmed());
        QCOMPARE(journal.currentShift(), 1);
        // Each restrictable control must be usable exactly when the row does not list it, so a
        // control disabled by mistake fails as well as one left enabled.
        for (const QString &name : kRestrictable)
            QVERIFY2(usable(journal, name) == !disabled.contains(name), qPrintable(name));
        for (const QString &name : kEveryRole)
            QVERIFY2(usable(journal, name), qPrintable(name));
        if (entered) {
            QVERIFY(messages.shown.isEmpty());
            // After a successful entry, each shift from 1 to JournalStore::kShifts has its "ok"
            // parameter set to "ta", the mark the journal lists as hidden.
            for (int shift = 1; shift <= JournalStore::kShifts; ++shift)
                QCOMPARE(journal.journals().shift(shift).param(u"ok"_s).toString(), u"ta"_s);
        } else {
            // A refused code shows exactly one error box, and no enter action runs.
            QCOMPARE(messages.shown.size(), 1);
            QCOMPARE(messages.shown[0].text, u"Введены неверные данные."_s);
            QCOMPARE(messages.shown[0].caption, u"Ошибка"_s);
            QVERIFY(login.isVisible()); // another attempt is possible
        }
    }

    // A refused attempt after an administrator's keeps the timesheet menu closed.
    void timesheetMenuFollowsEveryAttempt()
    {
        test::ScriptedMessages messages;
        MainWindow journal(m_db.data());
        LoginWindow login(journal, m_db.data(), BuildStamp{});
        login.setEnterAction([] {});
        auto *edit = login.findChild<QLineEdit *>(u"Edit1"_s);
        auto *enter = login.findChild<QPushButton *>(u"Button1"_s);
        // setText and click skip the key events. This Button1 is the login window's enter button,
        // not the journal's control of the same name.
        edit->setText(u"4927"_s);
        enter->click();
        QVERIFY(usable(journal, u"N11"_s));
        edit->setText(u"nobody"_s);
        enter->click();
        // Restrictions are worked out again on every attempt, not only on a successful one. The
        // administrator code enables N11, and the following refused code disables it again.
        QVERIFY(!usable(journal, u"N11"_s));
        QCOMPARE(journal.roleText(), u"nobody"_s);
    }

    void escapeCancels()
    {
        MainWindow journal(m_db.data());
        LoginWindow login(journal, m_db.data(), BuildStamp{});
        bool entered = false;
        login.setEnterAction([&entered] { entered = true; });
        // The spy must exist before Escape is pressed, or the single finished emission would be
        // missed.
        QSignalSpy finished(&login, &QDialog::finished);
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        // Escape in the code field closes the dialog without running the enter action: finished
        // fires once, the window hides, and entered stays false.
        QTest::keyClick(login.findChild<QLineEdit *>(u"Edit1"_s), Qt::Key_Escape);
        QCOMPARE(finished.size(), 1);
        QVERIFY(!login.isVisible());
        QVERIFY(!entered);
    }

    // A build stamp that cannot be recorded is told once, however often the
    // window is activated again, and the window stays usable.
    void failedStampIsToldOnce()
    {
        // Renaming the ver table makes recording the build stamp fail. The scope guard renames it
        // back even when a check below fails, so later tests in this class find the table.
        m_db.exec(u"alter table accounts_dep.ver rename to ver_away"_s);
        const auto restore =
            qScopeGuard([this] { m_db.exec(u"alter table accounts_dep.ver_away rename to ver"_s); });
        test::ScriptedMessages messages;
        MainWindow journal(m_db.data());
        LoginWindow login(journal, m_db.data(), BuildStamp{20241226, 68633});
        int enters = 0;
        login.setEnterAction([&enters] { ++enters; });
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        // Three activations in a row must still produce only one error box. The failed stamp is
        // reported once, not on each activation.
        for (int i = 0; i < 3; ++i) {
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(&login, &activate);
        }
        QCOMPARE(messages.shown.size(), 1);
        // The error text comes from the failed statement, which names the ver table.
        QVERIFY2(messages.shown[0].text.contains(u"ver"_s), qPrintable(messages.shown[0].text));
        QCOMPARE(messages.shown[0].caption, u"Ошибка"_s);
        // The title still shows the stamp as date number, a dot, then seconds, even though
        // recording it failed.
        QCOMPARE(login.windowTitle(), u"Авторизация (build: 20241226.68633)"_s);

        auto *edit = login.findChild<QLineEdit *>(u"Edit1"_s);
        QTest::keyClicks(edit, u"4927"_s);
        QTest::keyClick(edit, Qt::Key_Return);
        // After the failure, Return still runs the enter action once, and Escape still closes the
        // window.
        QCOMPARE(enters, 1);
        QSignalSpy finished(&login, &QDialog::finished);
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(finished.size(), 1);
    }

private:
    test::TestDatabase m_db;
};

QTEST_MAIN(LoginTest)
#include "tst_login.moc"
