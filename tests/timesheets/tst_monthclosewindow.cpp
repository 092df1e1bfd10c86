// The check and close of a paid month (Form40) as the clerk and the
// administrator use it: opened from the "Табель" menu on the month just
// paid, the check's lines in the grid, both rebuilds, the close with its
// question about the differences, the one message of a closed month, the
// reopening, and the buttons the role may use.

#include "core/datamodule.h"
#include "core/names.h"
#include "guitest.h"
#include "modulehost.h"
#include "scriptedmessages.h"
#include "testdatabase.h"
#include "timesheets/monthclosewindow.h"
#include "timesheets/pieceworkwindow.h"
#include "timesheets/shiftsheetwindow.h"
#include "timesheets/timesheetsmodule.h"

#include <QComboBox>
#include <QLabel>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {
namespace n = names::monthClose;
const QString kClosed = u"Месяц Март 2025 закрыт, изменения запрещены."_s;
} // namespace

class MonthCloseWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_db.create(), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
        m_worker = m_db.addWorker(u"Орлов О.О."_s);
        m_operation = m_db.addOperation(m_db.addKind(u"Сборка"_s),
                                        m_db.addProduct(u"КР-1"_s, m_db.addGroup(u"Корпуса"_s)));
    }

    void init()
    {
        m_db.exec(u"delete from accounts_dep.month_close"_s);
        m_db.clearMonthRecords();
        m_messages.clear();
    }

    // The menu item opens the window on the month before the current one,
    // open, with nothing listed until it is checked; the role decides who
    // may close and reopen.
    void opensFromTheMenu_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("mayClose");
        QTest::newRow("administrator") << u"4927"_s << true;
        QTest::newRow("payroll office") << u"plutar"_s << false;
    }
    void opensFromTheMenu()
    {
        QFETCH(QString, code);
        QFETCH(bool, mayClose);
        test::TestHost host(m_db.data());
        host.session().setRoleText(code);
        TimesheetsModule windows;
        windows.initialize(host.context());
        QAction *item = host.item(names::timesheets::MonthClose);
        QVERIFY(item);
        QCOMPARE(item->text(), u"Проверка и закрытие месяца"_s);

        QString caption, month, year, state;
        QStringList buttons;
        int rows = -1;
        test::onModal(QString(n::Window), [&](QDialog *dialog) {
            caption = dialog->windowTitle();
            month = test::child<QComboBox>(dialog, u"ComboBox1"_s)->currentText();
            year = test::child<QComboBox>(dialog, u"ComboBox2"_s)->currentText();
            state = test::child<QLabel>(dialog, QString(n::State))->text();
            rows = test::child<QAbstractItemView>(dialog, QString(n::Grid))->model()->rowCount();
            for (const names::Name name : {n::Check, n::Rebuild, n::Close, n::Reopen, n::Exit}) {
                QPushButton *button = test::button(dialog, QString(name));
                buttons << button->text() + (button->isEnabled() ? u""_s : u" (нет)"_s);
            }
            test::button(dialog, QString(n::Exit))->click();
        });
        item->trigger();
        const QDate paid = QDate::currentDate().addMonths(-1);
        QCOMPARE(caption, u"Проверка и закрытие месяца (40)"_s);
        QCOMPARE(month, monthNames().at(paid.month() - 1));
        QCOMPARE(year, QString::number(paid.year()));
        QCOMPARE(state, u"Месяц открыт."_s);
        QCOMPARE(rows, 0);
        const QString no = mayClose ? u""_s : u" (нет)"_s;
        QCOMPARE(buttons, QStringList({u"Проверить"_s, u"Перестроить"_s, u"Закрыть месяц"_s + no,
                                       u"Открыть месяц"_s + no, u"Выход"_s}));
        QVERIFY(m_messages.shown.isEmpty());
    }

    // "Проверить" lists what the rebuilds would change; "Перестроить" makes
    // them and checks again; the close asks about the differences first and
    // is refused when the administrator says no; a closed month refuses the
    // rebuild with its one message; the reopening is recorded.
    void checkRebuildCloseReopen()
    {
        m_db.addJournalRow(m_worker, m_operation, QDate(2025, 3, 5), 2, 6);
        MonthCloseWindow window(m_db.data());
        window.setRoleSource([] { return Role::Administrator; });
        window.setWorkstation(u"ПК-7"_s);
        window.choose(2, 2025);
        auto *state = test::child<QLabel>(&window, QString(n::State));

        test::button(&window, QString(n::Check))->click();
        QCOMPARE(test::gridColumn(&window, 0), QStringList{u"Орлов О.О."_s});
        QCOMPARE(test::gridColumn(&window, 1), QStringList{u"Смена 2"_s});
        QCOMPARE(test::gridColumn(&window, 2), QStringList{u"5"_s});
        QCOMPARE(test::gridColumn(&window, 4), QStringList{u"6"_s});
        QCOMPARE(test::gridColumn(&window, 5), QStringList{u"Строки нет в табеле"_s});
        QCOMPARE(state->text(), u"Месяц открыт.\nРасхождений: 1."_s);

        // Not closed while the administrator does not accept the difference.
        m_messages.answers = {false};
        test::button(&window, QString(n::Close))->click();
        QCOMPARE(m_messages.texts(),
                 QStringList{u"Проверка нашла расхождений: 1. Закрыть месяц Март 2025 с ними?"_s});
        QCOMPARE(m_db.count(u"accounts_dep.month_close"_s), 0);
        m_messages.clear();

        test::button(&window, QString(n::Rebuild))->click();
        QVERIFY(m_messages.shown.isEmpty());
        QCOMPARE(test::gridColumn(&window), QStringList());
        QCOMPARE(state->text(), u"Месяц открыт.\nРасхождений нет."_s);
        QCOMPARE(m_db.count(u"accounts_dep.h_tabel where month=3 and year=2025 and smena=2 and d5=6"_s), 1);

        // Nothing to accept: closed without a question.
        test::button(&window, QString(n::Close))->click();
        QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.texts().join(u'\n')));
        QCOMPARE(m_db.count(u"accounts_dep.month_close where year=2025 and month=3 and reopened_at is null "
                            "and closed_role='Администратор' and closed_host='ПК-7'"_s),
                 1);
        QVERIFY2(state->text().startsWith(u"Месяц закрыт с "_s), qPrintable(state->text()));
        QVERIFY(state->text().endsWith(u" (Администратор, рабочее место ПК-7)."_s));

        // One click, one message, nothing changed.
        test::button(&window, QString(n::Rebuild))->click();
        QCOMPARE(m_messages.texts(), QStringList{kClosed});
        QCOMPARE(m_messages.shown[0].caption, u"Ошибка"_s);
        QCOMPARE(m_db.count(u"accounts_dep.h_tabel where month=3 and year=2025"_s), 1);
        m_messages.clear();
        test::button(&window, QString(n::Close))->click();
        QCOMPARE(m_messages.texts(), QStringList{u"Месяц Март 2025 уже закрыт."_s});
        m_messages.clear();

        test::button(&window, QString(n::Reopen))->click();
        QVERIFY(m_messages.shown.isEmpty());
        QVERIFY2(state->text().startsWith(u"Месяц открыт с "_s), qPrintable(state->text()));
        QCOMPARE(m_db.count(u"accounts_dep.month_close where closed_host='ПК-7' and reopened_host='ПК-7' "
                            "and reopened_role='Администратор' and reopened_at >= closed_at"_s),
                 1);
        test::button(&window, QString(n::Reopen))->click();
        QCOMPARE(m_messages.texts(), QStringList{u"Месяц Март 2025 не закрыт."_s});
    }

    // A month whose differences were mended elsewhere after its check
    // closes at once, without a question, and the old list goes.
    void closeOfAMendedMonthClearsItsOldList()
    {
        m_db.addJournalRow(m_worker, m_operation, QDate(2025, 3, 5), 2, 6);
        MonthCloseWindow window(m_db.data());
        window.setRoleSource([] { return Role::Administrator; });
        window.choose(2, 2025);
        test::button(&window, QString(n::Check))->click();
        QCOMPARE(test::gridColumn(&window, 5), QStringList{u"Строки нет в табеле"_s});

        QVERIFY(MonthCheckStore(m_db.data()).rebuild(MonthPeriod::containing(QDate(2025, 3, 1))).isPassed());
        test::button(&window, QString(n::Close))->click();
        QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.texts().join(u'\n')));
        QCOMPARE(m_db.count(u"accounts_dep.month_close where reopened_at is null"_s), 1);
        QCOMPARE(test::gridColumn(&window), QStringList());
        auto *state = test::child<QLabel>(&window, QString(n::State));
        QVERIFY2(state->text().startsWith(u"Месяц закрыт с "_s), qPrintable(state->text()));
    }

    // The administrator accepts the differences he was shown: the month is
    // closed with them, its totals as the records give them.
    void closeWithAcceptedDifferences()
    {
        m_db.addJournalRow(m_worker, m_operation, QDate(2025, 3, 5), 2, 6);
        MonthCloseWindow window(m_db.data());
        window.setRoleSource([] { return Role::Administrator; });
        window.choose(2, 2025);
        m_messages.answers = {true};
        test::button(&window, QString(n::Close))->click();
        QCOMPARE(m_messages.shown.size(), 1);
        QVERIFY(m_messages.shown[0].question);
        QCOMPARE(m_db.count(u"accounts_dep.month_close where reopened_at is null"_s), 1);
        // The stored totals hold the journal's row, without the hours row.
        QCOMPARE(m_db.scalar(u"select hours from accounts_dep.month_close_total where w_id=:w"_s,
                             {{u"w"_s, m_worker}})
                     .toInt(),
                 6);
    }

    // The rebuilds of the timesheet windows in a closed month: one click,
    // the one message, the month's rows as they were and still shown.
    void sheetRebuildsOfAClosedMonth_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("timesheet by shifts") << u"Form19"_s;
        QTest::newRow("piecework timesheet") << u"Form27"_s;
    }
    void sheetRebuildsOfAClosedMonth()
    {
        QFETCH(QString, form);
        m_db.addJournalRow(m_worker, m_operation, QDate(2025, 3, 5), 2, 6);
        m_db.exec(
            u"insert into accounts_dep.h_tabel(w_id, smena, month, year, d5) values (:w, 2, 3, 2025, 9)"_s,
            {{u"w"_s, m_worker}});
        m_db.exec(u"insert into accounts_dep.month_close(year, month, closed_role, closed_host) "
                  "values (2025, 3, 'Администратор', 'ПК-7')"_s);
        std::unique_ptr<QDialog> window;
        QString rebuild;
        if (form == u"Form19"_s) {
            auto *shifts = new ShiftSheetWindow(m_db.data());
            window.reset(shifts);
            shifts->choose(2, 2025);
            rebuild = u"Button1"_s;
        } else {
            auto *piecework = new PieceworkWindow(m_db.data());
            window.reset(piecework);
            piecework->prepare(PieceworkMode::Piecework, QDate(2025, 3, 10));
            rebuild = u"Button3"_s;
        }
        test::button(window.get(), rebuild)->click();
        QCOMPARE(m_messages.texts(), QStringList{kClosed});
        QCOMPARE(m_db.count(u"accounts_dep.h_tabel where month=3 and year=2025 and d5=9"_s), 1);
        QVERIFY(window->isEnabled());
    }

private:
    test::TestDatabase m_db;
    test::ScriptedMessages m_messages;
    int m_worker = 0;
    int m_operation = 0;
};

QTEST_MAIN(MonthCloseWindowTest)
#include "tst_monthclosewindow.moc"
