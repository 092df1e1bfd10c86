// The client's windows as a user meets them, built and opened as the client
// does: Russian whatever the locale the client is started in, Tab going
// through every window in reading order, and the reports window opening
// centred over the journal.

#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "app/translations.h"
#include "books/hoursprompt.h"
#include "books/normwindow.h"
#include "brigade/referencepickwindows.h"
#include "core/datamodule.h"
#include "db/dataset.h"
#include "focuschain.h"
#include "guitest.h"
#include "scriptedmessages.h"
#include "testdatabase.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace kordel;
using namespace kordel::test;

namespace {

const QLocale kRussian(QLocale::Russian, QLocale::Russia);

} // namespace

class WindowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // What the client's main() does before it creates any window.
        useRussianLocale();
        installQtTranslations(*QCoreApplication::instance());

        QVERIFY2(m_db.create(true), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
        QCOMPARE(m_client.start({m_db.name(), TestDatabase::host()}, BuildStamp{20241226, 68633}), 0);
        QVERIFY(m_messages.shown.isEmpty());
        m_client.mainWindow()->journals().setHiddenMark(u"ta"_s);
    }

    // Calendars and day names in Russian, with the week from Monday.
    void calendarsInRussian_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("picker");
        QTest::newRow("journal") << u"Form1"_s << u"DateT"_s;
        QTest::newRow("entry") << u"Form11"_s << u"DTimeP"_s;
        QTest::newRow("household journal") << u"Form25"_s << u"DTPcker1"_s;
        QTest::newRow("reports, from") << u"Form18"_s << u"DTPicker1"_s;
        QTest::newRow("reports, to") << u"Form18"_s << u"DTPicker2"_s;
    }
    void calendarsInRussian()
    {
        QFETCH(QString, window);
        QFETCH(QString, picker);
        // CTest runs the test in the C locale, as a fresh system starts the client.
        QCOMPARE(QLocale::system().language(), QLocale::C);
        auto *edit = child<QDateEdit>(clientWindow(window), picker);
        QVERIFY(edit);
        edit->setDate(QDate(2024, 3, 14));
        QCalendarWidget *calendar = edit->calendarWidget();
        QVERIFY(calendar);
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
        auto *month = calendar->findChild<QToolButton *>(u"qt_calendar_monthbutton"_s);
        QVERIFY(month);
        QCOMPARE(month->text(), kRussian.standaloneMonthName(3));
        QCOMPARE(month->text(), u"март"_s);
        // The day names heading the columns, Monday first.
        const QAbstractItemModel *days = calendar->findChild<QAbstractItemView *>()->model();
        QStringList heading;
        for (int column = 0; column < days->columnCount(); ++column)
            heading << days->index(0, column).data().toString();
        QStringList russian;
        for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
            russian << kRussian.dayName(day, QLocale::ShortFormat);
        QCOMPARE(heading, russian);
        QCOMPARE(heading.first(), u"пн"_s);
    }

    // A decimal number is typed with a comma or a point, and either is kept
    // exactly: the boxes per piece of a product and a norm price.
    void decimalSeparators_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("comma") << u"12,75"_s << u"12.75"_s;
        QTest::newRow("point") << u"12.75"_s << u"12.75"_s;
        QTest::newRow("a thousandth, comma") << u"0,001"_s << u"0.001"_s;
        QTest::newRow("a thousandth, point") << u"0.001"_s << u"0.001"_s;
    }
    void decimalSeparators()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        m_messages.clear();
        const QString mark = u"Изделие "_s + QString::fromLatin1(QTest::currentDataTag());

        // "Расценка" of a new product.
        openThrough({u"N3"_s, u"Form3/Button1"_s}, u"Form7"_s, [&](QDialog *card) {
            typeText(child<QLineEdit>(card, u"Edit1"_s), mark);
            typeText(child<QLineEdit>(card, u"Edit2"_s), typed);
            auto *group = child<QComboBox>(card, u"DBLookupComboBox1"_s);
            QVERIFY(group->count() > 0);
            group->setCurrentIndex(0);
            button(card, u"Button1"_s)->click();
        });
        QCOMPARE(m_messages.texts(), QStringList());
        QCOMPARE(m_db.count(u"accounts_dep.izdel where marka = :m and massa = :v::numeric"_s,
                            {{u"m"_s, mark}, {u"v"_s, stored}}),
                 1);

        // The price of the first norm row of an operation, typed into its cell.
        int operation = 0;
        openThrough({u"N4"_s, u"Form4/CheckBox1+DBGrid1"_s}, u"Form22"_s, [&](QDialog *norms) {
            operation = qobject_cast<NormWindow *>(norms)->model()->operationId();
            auto *grid = child<QAbstractItemView>(norms, u"DBGrid1"_s);
            const QModelIndex price = grid->model()->index(0, NormModel::Price);
            grid->setCurrentIndex(price);
            grid->edit(price);
            auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(price));
            QVERIFY(editor);
            editor->selectAll();
            typeText(editor, typed);
            button(norms, u"Button1"_s)->click();
        });
        QCOMPARE(m_messages.texts(), QStringList());
        QVERIFY(operation > 0);
        QCOMPARE(m_db.scalar(u"select price = :v::numeric from accounts_dep.norm where o_id = :o "
                             "order by norma, id limit 1"_s,
                             {{u"o"_s, operation}, {u"v"_s, stored}})
                     .toBool(),
                 true);
    }

    // The reports window opens centred over the journal, the first time as
    // every time after, wherever the journal stands.
    void reportsCentredOverJournal()
    {
        MainWindow &main = *m_client.mainWindow();
        QWidget *reports = clientWindow(u"Form18"_s);
        QVERIFY(!reports->windowHandle()); // never shown before
        main.show();
        const auto hide = qScopeGuard([&] { main.hide(); });
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        for (const QPoint &where : {QPoint(40, 30), QPoint(700, 400)}) {
            main.move(where);
            QPoint offset(-1000, -1000);
            onModal(u"Form18"_s, [&](QDialog *dialog) {
                QVERIFY(QTest::qWaitForWindowExposed(dialog));
                QVERIFY(dialog->width() > 200 && dialog->height() > 200);
                offset = dialog->frameGeometry().center() - main.frameGeometry().center();
            });
            test::child<QAction>(&main, u"N10"_s)->trigger();
            QVERIFY2(qAbs(offset.x()) <= 2 && qAbs(offset.y()) <= 2,
                     qPrintable(u"off centre by %1, %2"_s.arg(offset.x()).arg(offset.y())));
        }
    }

    // Every window, opened as the user opens it, is gone through by Tab
    // from top to bottom and left to right.
    void tabInReadingOrder_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("path"); // what opens it: see openThrough()
        QTest::addColumn<int>("journalRow");   // 0: any, 1: an ordinary row, 2: a hanging row

        QTest::newRow("Form23 login") << u"Form23"_s << QStringList() << 0;
        QTest::newRow("Form1 journal") << u"Form1"_s << QStringList{u"=Form1"_s} << 0;
        QTest::newRow("Form5 workers") << u"Form5"_s << QStringList{u"N1"_s} << 0;
        QTest::newRow("Form2 new worker") << u"Form2"_s << QStringList{u"N1"_s, u"Form5/Button1"_s} << 0;
        QTest::newRow("Form2 worker") << u"Form2"_s << QStringList{u"N1"_s, u"Form5/Button2"_s} << 0;
        QTest::newRow("Form132 hours") << u"Form132"_s << QStringList{u"=Form132"_s} << 0;
        QTest::newRow("Form3 products") << u"Form3"_s << QStringList{u"N3"_s} << 0;
        QTest::newRow("Form7 new product") << u"Form7"_s << QStringList{u"N3"_s, u"Form3/Button1"_s} << 0;
        QTest::newRow("Form7 product") << u"Form7"_s << QStringList{u"N3"_s, u"Form3/Button2"_s} << 0;
        QTest::newRow("Form4 prices") << u"Form4"_s << QStringList{u"N4"_s} << 0;
        QTest::newRow("Form10 new operation") << u"Form10"_s << QStringList{u"N4"_s, u"Form4/Button1"_s} << 0;
        QTest::newRow("Form10 operation") << u"Form10"_s << QStringList{u"N4"_s, u"Form4/Button2"_s} << 0;
        QTest::newRow("Form22 norms")
            << u"Form22"_s << QStringList{u"N4"_s, u"Form4/CheckBox1+DBGrid1"_s} << 0;
        QTest::newRow("Form8 kinds") << u"Form8"_s << QStringList{u"N6"_s} << 0;
        QTest::newRow("Form9 new kind") << u"Form9"_s << QStringList{u"N6"_s, u"Form8/Button1"_s} << 0;
        QTest::newRow("Form9 kind") << u"Form9"_s << QStringList{u"N6"_s, u"Form8/Button2"_s} << 0;
        QTest::newRow("Form26 groups") << u"Form26"_s << QStringList{u"N8"_s} << 0;
        QTest::newRow("Form29 new group") << u"Form29"_s << QStringList{u"N8"_s, u"Form26/Button2"_s} << 0;
        QTest::newRow("Form29 group") << u"Form29"_s << QStringList{u"N8"_s, u"Form26/Button3"_s} << 0;
        QTest::newRow("Form11 new entry") << u"Form11"_s << QStringList{u"Button1"_s} << 0;
        QTest::newRow("Form11 entry") << u"Form11"_s << QStringList{u"Button2"_s} << 1;
        QTest::newRow("Form11 auxiliary workers")
            << u"Form11"_s << QStringList{u"Button2"_s, u"Form11/Button1+CheckBox1"_s} << 1;
        QTest::newRow("Form34 hanging hours") << u"Form34"_s << QStringList{u"MenuItem1"_s} << 2;
        QTest::newRow("Form25 household") << u"Form25"_s << QStringList{u"Button5"_s} << 0;
        QTest::newRow("Form24 new household")
            << u"Form24"_s << QStringList{u"Button5"_s, u"Form25/Button5"_s} << 0;
        QTest::newRow("Form24 household")
            << u"Form24"_s << QStringList{u"Button5"_s, u"Form25/Button6"_s} << 0;
        QTest::newRow("Form33 brigade") << u"Form33"_s << QStringList{u"Button7"_s} << 0;
        QTest::newRow("Form33 painting") << u"Form33"_s << QStringList{u"Button6"_s} << 0;
        QTest::newRow("Form134 operations") << u"Form134"_s << QStringList{u"=Form134"_s} << 0;
        QTest::newRow("Form135 average") << u"Form135"_s << QStringList{u"=Form135"_s} << 0;
        QTest::newRow("Form19 shifts") << u"Form19"_s << QStringList{u"N13"_s} << 0;
        QTest::newRow("Form15 hours preview")
            << u"reportPreview"_s << QStringList{u"N13"_s, u"Form19/Button6"_s} << 0;
        QTest::newRow("Form27 piecework") << u"Form27"_s << QStringList{u"N9"_s} << 0;
        QTest::newRow("Form27 general") << u"Form27"_s << QStringList{u"N17"_s} << 0;
        QTest::newRow("Form27 average") << u"Form27"_s << QStringList{u"N18"_s} << 0;
        QTest::newRow("Form27 household") << u"Form27"_s << QStringList{u"N20"_s} << 0;
        QTest::newRow("Form31 average") << u"Form31"_s << QStringList{u"N19"_s} << 0;
        QTest::newRow("Form31 household") << u"Form31"_s << QStringList{u"N22"_s} << 0;
        QTest::newRow("Form30 payroll") << u"Form30"_s << QStringList{u"N23"_s} << 0;
        QTest::newRow("Form18 reports") << u"Form18"_s << QStringList{u"N10"_s} << 0;
    }
    void tabInReadingOrder()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, path);
        QFETCH(int, journalRow);
        m_messages.clear();
        QString fault = u"not opened"_s;
        const auto walk = [&](QDialog *dialog) {
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            fault = tabOrderFault(dialog);
        };
        if (path.isEmpty()) {
            QWidget *shown = clientWindow(window);
            shown->activateWindow();
            QVERIFY(QTest::qWaitForWindowExposed(shown));
            fault = tabOrderFault(shown);
        } else {
            if (journalRow > 0)
                chooseJournalRow(journalRow == 2);
            openThrough(path, window, walk);
        }
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(m_messages.texts(), QStringList());
    }

private:
    QWidget *clientWindow(const QString &name) const
    {
        if (name == u"Form1"_s)
            return m_client.mainWindow();
        if (name == u"Form23"_s)
            return m_client.loginWindow();
        return m_client.mainWindow()->findChild<QWidget *>(name);
    }

    // The journal of shift 1 at its first ordinary row, or its first row of
    // a hanging worker.
    void chooseJournalRow(bool hanging)
    {
        MainWindow &main = *m_client.mainWindow();
        main.activateJournal();
        main.setCurrentShift(1);
        Dataset &journal = main.journals().shift(1);
        for (int row = 1; row <= journal.recordCount(); ++row) {
            journal.setRecNo(row);
            if ((journal.intValue(u"o_id"_s) == 7784) == hanging)
                return;
        }
        QFAIL("no such journal row today");
    }

    // Presses a control of a window: a button, a check box (ticked), a menu
    // item, or a grid (a double-click on its current row).
    static void press(QWidget *window, const QString &name)
    {
        QObject *control = window->findChild<QObject *>(name);
        QVERIFY2(control, qPrintable(window->objectName() + u" has no "_s + name));
        if (auto *box = qobject_cast<QCheckBox *>(control))
            box->setChecked(true);
        else if (auto *b = qobject_cast<QAbstractButton *>(control))
            b->click();
        else if (auto *action = qobject_cast<QAction *>(control))
            action->trigger();
        else if (auto *grid = qobject_cast<DataGrid *>(control))
            Q_EMIT grid->rowDoubleClicked();
        else
            QFAIL(qPrintable(u"cannot press "_s + name));
    }

    // Opens `target` along `path` and acts on it while it is up; closes all
    // it opened.  The first step is the journal's menu item or button, or
    // "=FormN" for a window opened by the call its opener makes; each further
    // step "FormN/Control" presses controls in a window the path opened
    // ("+" between controls presses them in turn, the last opening the next;
    // in the window acted on they only set its state).
    void openThrough(const QStringList &path, const QString &target, std::function<void(QDialog *)> act)
    {
        stepThrough(path.mid(1), target, std::move(act));
        MainWindow &main = *m_client.mainWindow();
        const QString first = path.first();
        if (first == u"=Form1"_s) {
            main.exec();
        } else if (first == u"=Form132"_s) {
            static_cast<HoursPrompt *>(clientWindow(u"Form132"_s))->ask(u"Иванов Иван Иванович"_s);
        } else if (first == u"=Form134"_s) {
            static_cast<OperationPickWindow *>(clientWindow(u"Form134"_s))
                ->pick(1, main.journalDate(), [](const ReferenceRow &) { return Added::No; });
        } else if (first == u"=Form135"_s) {
            static_cast<AveragePickWindow *>(clientWindow(u"Form135"_s))
                ->pick(main.journalDate(), [](const ReferenceRow &) { return Added::No; });
        } else {
            press(&main, first);
        }
    }

    static void stepThrough(const QStringList &steps, const QString &target,
                            std::function<void(QDialog *)> act)
    {
        if (steps.isEmpty()) {
            onModal(target, std::move(act));
            return;
        }
        const QString window = steps.first().section(u'/', 0, 0);
        const QStringList controls = steps.first().section(u'/', 1).split(u'+');
        if (steps.size() == 1 && window == target) { // the controls change the target's state
            onModal(window, [=](QDialog *dialog) {
                for (const QString &control : controls)
                    press(dialog, control);
                act(dialog);
            });
            return;
        }
        onModal(window, [=](QDialog *dialog) {
            for (qsizetype i = 0; i + 1 < controls.size(); ++i)
                press(dialog, controls[i]);
            stepThrough(steps.mid(1), target, act);
            press(dialog, controls.last());
        });
    }

    test::ScriptedMessages m_messages;
    TestDatabase m_db;
    Client m_client;
};

QTEST_MAIN(WindowsTest)
#include "tst_windows.moc"
