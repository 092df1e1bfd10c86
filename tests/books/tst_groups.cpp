// The nomenclature groups book: the list with its "not in use" mark, names
// written as typed, the refusals before a deletion, and the pick mode that
// offers only groups in use.

#include "books/booksmodule.h"
#include "books/groupeditwindow.h"
#include "books/groupsstore.h"
#include "books/groupswindow.h"
#include "core/datamodule.h"
#include "guitest.h"
#include "modulehost.h"
#include "scriptedmessages.h"
#include "testdatabase.h"
#include "widgets/datagrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;
using namespace kordel::test;

namespace {

const QString kHasProducts = u"В номенклатурной группе есть изделия."_s;
const QString kHasOperations = u"В номенклатурной группе есть операции."_s;
const QString kAskDelete = u"Удалить позицию из списка?"_s;

// The grid's rows as "name|mark" (the mark column even when hidden).
QStringList visibleRows(QWidget *window)
{
    // Column 0 is the name and column 1 the mark, joined by '|'. The mark is read from the model
    // even when the grid hides that column, so a group in use reads "Арматура|" and one not in use
    // reads "Литьё|V".
    auto *grid = child<DataGrid>(window, u"DBGrid1"_s);
    QStringList rows;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        rows << grid->model()->index(row, 0).data().toString() + u'|' +
                    grid->model()->index(row, 1).data().toString();
    return rows;
}

} // namespace

// Each test runs against the same database, module and groups window, set up once in initTestCase.
// init trims the tables back to their reserved rows before every test.
class GroupsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The host must be built on the database before the module is initialized with its context.
    // m_window then points at the groups book inside m_books, which owns it.
    void initTestCase()
    {
        QVERIFY2(m_db.create(), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
        m_worker = m_db.addWorker(u"Сидоров С.С."_s);
        m_kind = m_db.addKind(u"Покраска"_s);
        m_host = std::make_unique<TestHost>(m_db.data());
        m_books = std::make_unique<BooksModule>();
        m_books->initialize(m_host->context());
        m_window = &m_books->groups();
    }

    // The groups window lives across tests, so its filter text is cleared here as well. Otherwise
    // a filter typed in one test would narrow the list in the next.
    void init()
    {
        // Every test starts from the reserved rows only.
        for (const QString &statement :
             {u"delete from accounts_dep.smena"_s, u"delete from accounts_dep.fatigue"_s,
              u"delete from accounts_dep.oper where id < 7776"_s,
              u"delete from cmn_gds_and_srv.gds_and_srv where id >= 100000"_s,
              u"delete from cmn_classifier.item where id > 1"_s})
            m_db.exec(statement);
        // Only the window's filter is reset. m_messages is cleared next so each test sees only the
        // messages it caused.
        child<QLineEdit>(m_window, u"Edit1"_s)->clear();
        m_messages.clear();
    }

    void listMarksGroupsNotInUse()
    {
        // Two groups at level 2 and one item at level 3 are added; the level-3 item must not
        // appear in the list.
        m_db.addGroup(u"Литьё"_s, true);
        m_db.addGroup(u"Арматура"_s);
        m_db.exec(u"insert into cmn_classifier.item(s_caption, id_level) values ('Подгруппа', 3)"_s);
        GroupsStore store(m_db.data());
        Dataset &list = store.list();
        list.open();
        QStringList rows;
        for (int row = 0; row < list.recordCount(); ++row)
            rows << list.valueAt(row, u"s_caption"_s).toString() + u'|' +
                        list.valueAt(row, u"s_excl"_s).toString();
        // The list comes sorted by name. "Служебные" is the reserved item that init keeps, and it
        // shows the "not in use" mark V.
        QCOMPARE(rows, (QStringList{u"Арматура|"_s, u"Литьё|V"_s, u"Служебные|V"_s}));
    }

    // Typed names are trimmed at both ends but apostrophes are kept, so "  О'Нил и сыновья " is
    // stored as "О'Нил и сыновья". A name of spaces alone reads back as empty text.
    void writtenAsTyped_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("excluded");
        QTest::addColumn<QString>("stored");
        QTest::newRow("new, apostrophe") << false << u"  О'Нил и сыновья "_s << false << u"О'Нил и сыновья"_s;
        QTest::newRow("new, not in use") << false << u"Старьё"_s << true << u"Старьё"_s;
        QTest::newRow("new, empty name") << false << u"  "_s << false << QString();
        QTest::newRow("change, apostrophes") << true << u"'Цех' №2 '"_s << true << u"'Цех' №2 '"_s;
        QTest::newRow("change, back in use") << true << u"Литьё"_s << false << u"Литьё"_s;
    }
    void writtenAsTyped()
    {
        QFETCH(bool, change);
        QFETCH(QString, typed);
        QFETCH(bool, excluded);
        QFETCH(QString, stored);
        GroupsStore store(m_db.data());
        int id = 0;
        // The existing group starts in the opposite state (!excluded), so the check on b_excluded
        // proves that change() wrote the flag.
        if (change) {
            id = m_db.addGroup(u"Прежнее имя"_s, !excluded);
            store.change(id, typed, excluded);
        } else {
            id = store.add(typed, excluded);
        }
        const Params byId{{u"id"_s, id}};
        QCOMPARE(m_db.scalar(u"select s_caption from cmn_classifier.item where id=:id"_s, byId).toString(),
                 stored);
        // The flag is stored as the integer 1 or 0, not as a boolean.
        QCOMPARE(m_db.scalar(u"select b_excluded from cmn_classifier.item where id=:id"_s, byId).toInt(),
                 excluded ? 1 : 0);
        // The database makes every new row a group.
        QCOMPARE(m_db.scalar(u"select id_level from cmn_classifier.item where id=:id"_s, byId).toInt(), 2);
    }

    void remove_data()
    {
        QTest::addColumn<bool>("withProduct");
        QTest::addColumn<bool>("withJournal");
        QTest::addColumn<bool>("withHousehold");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("deleted");
        // A product in the group blocks deletion whether or not journal rows use its operation.
        // Household rows block it with the operations text. Only when nothing refers to the group
        // is the user asked, and the answer decides.
        QTest::newRow("a product without journal rows")
            << true << false << false << true << kHasProducts << false;
        QTest::newRow("a product with journal rows")
            << true << true << false << true << kHasProducts << false;
        QTest::newRow("household rows") << false << false << true << true << kHasOperations << false;
        QTest::newRow("nothing refers to it, Yes") << false << false << false << true << kAskDelete << true;
        QTest::newRow("nothing refers to it, No") << false << false << false << false << kAskDelete << false;
    }
    void remove()
    {
        QFETCH(bool, withProduct);
        QFETCH(bool, withJournal);
        QFETCH(bool, withHousehold);
        QFETCH(bool, answer);
        QFETCH(QString, text);
        QFETCH(bool, deleted);
        const int group = m_db.addGroup(u"Сборка"_s);
        if (withProduct) {
            const int operation = m_db.addOperation(m_kind, m_db.addProduct(u"Рама"_s, group));
            if (withJournal)
                m_db.addJournalRow(m_worker, operation, QDate(2025, 3, 10), 1, 8);
        }
        // Operation 7777 is not below the 7776 bound that init deletes under, so this household
        // row has an operation to point at in every test.
        if (withHousehold)
            m_db.exec(
                u"insert into accounts_dep.fatigue(id_p, id_o, id_nom, d_date, i_mnth, i_year, cnt, price) "
                "values (:w, 7777, :g, :d::date, 3, 2025, 8, 100)"_s,
                {{u"w"_s, m_worker}, {u"g"_s, group}, {u"d"_s, QDate(2025, 3, 10)}});

        // The rule on its own.
        GroupsStore store(m_db.data());
        const Check check = store.checkDelete(group);
        // checkDelete returns an empty message when deletion may go ahead, and the refusal text
        // otherwise. It shows nothing itself, as the next line checks.
        QCOMPARE(check.message(), text == kAskDelete ? QString() : text);
        QVERIFY(m_messages.shown.isEmpty());

        // What the user is told or asked in the window.
        m_messages.defaultAnswer = answer;
        // The scope guard sets the answer back to Yes even if a check fails, so later tests that
        // delete through the window are answered Yes.
        const auto restore = qScopeGuard([this] { m_messages.defaultAnswer = true; });
        // The handler must be registered before openFromMenu, because that call only returns once
        // the modal window closes. The handler finds the group, presses delete, and closes the
        // window.
        onModal(u"Form26"_s, [&](QDialog *window) {
            QVERIFY(child<DataGrid>(window, u"DBGrid1"_s)->dataset()->locate(u"id"_s, group));
            child<QPushButton>(window, u"Button1"_s)->click();
            window->reject();
        });
        m_window->openFromMenu();

        // Exactly one message is shown. The question gets the Question icon, and both refusals get
        // the Error icon.
        QCOMPARE(m_messages.texts(), QStringList{text});
        const auto &shown = m_messages.shown.first();
        QCOMPARE(shown.caption, u"Удаление"_s);
        const bool asked = text == kAskDelete;
        QCOMPARE(shown.question, asked);
        QCOMPARE(shown.icon, asked ? MessageIcon::Question : MessageIcon::Error);
        QCOMPARE(m_db.count(u"cmn_classifier.item where id=:id"_s, {{u"id"_s, group}}), deleted ? 0 : 1);
    }

    void pickOffersOnlyGroupsInUse()
    {
        m_db.addGroup(u"Арматура"_s);
        m_db.addGroup(u"Литьё"_s, true);
        // The trailing spaces are stored as given here, and the pick must return the caption with
        // them unchanged.
        const int casting = m_db.addGroup(u"Литейка  "_s);

        // In pick mode "Выбрать" is the default button and delete and edit are disabled. The mark
        // column is hidden, and the window is 460 wide instead of the book's 585. Only groups in
        // use are listed.
        onModal(u"Form26"_s, [&](QDialog *window) {
            auto *choose = child<QPushButton>(window, u"Button3"_s);
            QCOMPARE(choose->text(), u"Выбрать"_s);
            QVERIFY(choose->isDefault());
            QVERIFY(!child<QPushButton>(window, u"Button1"_s)->isEnabled());
            QVERIFY(!child<QPushButton>(window, u"Button2"_s)->isEnabled());
            auto *grid = child<DataGrid>(window, u"DBGrid1"_s);
            QVERIFY(grid->isColumnHidden(1));
            QCOMPARE(window->width(), 460);
            QCOMPARE(visibleRows(window), (QStringList{u"Арматура|"_s, u"Литейка  |"_s}));
            // A typed beginning does not bring back a group not in use.
            auto *filter = child<QLineEdit>(window, u"Edit1"_s);
            // The filter matches name beginnings without regard to case. "лит" fits both "Литейка"
            // and "Литьё", yet only "Литейка" remains because "Литьё" is not in use. Return then
            // picks the current row and closes the window.
            typeText(filter, u"лит"_s);
            QCOMPARE(visibleRows(window), QStringList{u"Литейка  |"_s});
            QTest::keyClick(filter, Qt::Key_Return);
            QVERIFY(!window->isVisible());
        });
        // pick() returns the chosen id and caption, or nothing when the window is left with
        // Escape.
        const std::optional<GroupPick> picked = m_window->pick();
        QVERIFY(picked);
        QCOMPARE(picked->id, casting);
        QCOMPARE(picked->caption, u"Литейка  "_s);

        // The menu shows the book whole again, the typed filter kept.
        QCOMPARE(m_window->width(), 585);
        // With the filter still "лит" from the pick, menu mode lists both matching groups.
        // "Литейка" sorts before "Литьё" because е comes before ь, and "Литьё" carries its V mark.
        onModal(u"Form26"_s, [&](QDialog *window) {
            QCOMPARE(child<QPushButton>(window, u"Button3"_s)->text(), u"Изменить"_s);
            QVERIFY(child<QPushButton>(window, u"Button1"_s)->isEnabled());
            QVERIFY(child<QPushButton>(window, u"Button2"_s)->isEnabled());
            QVERIFY(!child<DataGrid>(window, u"DBGrid1"_s)->isColumnHidden(1));
            QCOMPARE(visibleRows(window), (QStringList{u"Литейка  |"_s, u"Литьё|V"_s}));
            window->reject();
        });
        m_window->openFromMenu();

        onModal(u"Form26"_s, [](QDialog *window) { QTest::keyClick(window, Qt::Key_Escape); });
        QVERIFY(!m_window->pick());
        // The width goes back to 585 even after a pick that was abandoned.
        QCOMPARE(m_window->width(), 585);
    }

    void filterKeys()
    {
        m_db.addGroup(u"Арматура"_s);
        m_db.addGroup(u"Арка"_s);
        m_db.addGroup(u"Болты"_s);
        onModal(u"Form26"_s, [&](QDialog *window) {
            auto *filter = child<QLineEdit>(window, u"Edit1"_s);
            QCOMPARE(window->focusWidget(), filter);
            // "ар" matches "Арка" and "Арматура" only. They are sorted, so "Арка" (к before м)
            // comes first and is the current row.
            typeText(filter, u"ар"_s);
            QCOMPARE(visibleRows(window), (QStringList{u"Арка|"_s, u"Арматура|"_s}));
            // Up and Down move the list; keys that only act on key-down do nothing.
            Dataset *list = child<DataGrid>(window, u"DBGrid1"_s)->dataset();
            QTest::keyClick(filter, Qt::Key_Down);
            QCOMPARE(list->text(u"s_caption"_s), u"Арматура"_s);
            QTest::keyClick(filter, Qt::Key_Up);
            QCOMPARE(list->text(u"s_caption"_s), u"Арка"_s);
            QTest::keyClick(filter, Qt::Key_Home);
            QTest::keyClick(filter, Qt::Key_Delete);
            QCOMPARE(filter->text(), u"ар"_s);
            // Backspace removes the last letter and the list follows the filter. "а" still matches
            // the same two groups, since no other name starts with it.
            QTest::keyClick(filter, Qt::Key_Backspace);
            QCOMPARE(filter->text(), u"а"_s);
            QCOMPARE(visibleRows(window), (QStringList{u"Арка|"_s, u"Арматура|"_s}));
            QTest::keyClick(filter, Qt::Key_Escape);
            QVERIFY(!window->isVisible());
        });
        // After Escape the window closes, and the test checks next that the list dataset is no
        // longer open.
        m_window->openFromMenu();
        QVERIFY(!child<DataGrid>(m_window, u"DBGrid1"_s)->dataset()->isOpen());
    }

    // Form29 edits the group under the current row, opened by a double-click on it. Button2 of
    // Form26 opens Form29 for a new group. In Form29, Button1 or Return writes the group and
    // Button2 leaves without writing.
    void editThroughTheWindows()
    {
        m_db.addGroup(u"Арматура"_s);
        const int casting = m_db.addGroup(u"Литьё"_s, true);
        m_db.addGroup(u"Болты"_s);

        onModal(u"Form26"_s, [&](QDialog *window) {
            Dataset *list = child<DataGrid>(window, u"DBGrid1"_s)->dataset();
            QVERIFY(list->locate(u"id"_s, casting));
            const int recNo = list->recNo();

            onModal(u"Form29"_s, [&](QDialog *editor) {
                QCOMPARE(editor->windowTitle(), u"Ведение групп (29)"_s);
                auto *name = child<QLineEdit>(editor, u"Edit1"_s);
                QCOMPARE(editor->focusWidget(), name);
                QCOMPARE(name->text(), u"Литьё"_s);
                auto *excluded = child<QCheckBox>(editor, u"CheckBox1"_s);
                QVERIFY(excluded->isChecked());
                excluded->setChecked(false);
                name->setText(u" Литьё д'Арка "_s);
                QTest::keyClick(name, Qt::Key_Return);
                QVERIFY(!editor->isVisible());
            });
            auto *grid = child<DataGrid>(window, u"DBGrid1"_s);
            // recNo counts from 1 while model rows count from 0, so row recNo - 1 is the one
            // located.
            const QRect row = grid->visualRect(grid->model()->index(recNo - 1, 0));
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row.center());
            QCOMPARE(list->recNo(), recNo);
            // The edited name comes back trimmed, and clearing the check box removed the V mark.
            // The current row stays on the same record number.
            QCOMPARE(list->text(u"s_caption"_s), u"Литьё д'Арка"_s);
            QCOMPARE(list->text(u"s_excl"_s), QString());

            // A new group starts empty and in use; "Выход" writes nothing.
            onModal(u"Form29"_s, [&](QDialog *editor) {
                child<QLineEdit>(editor, u"Edit1"_s)->setText(u"Не нужна"_s);
                child<QPushButton>(editor, u"Button2"_s)->click();
            });
            child<QPushButton>(window, u"Button2"_s)->click();

            // The current row is moved to record 2 before a new group is added, so the check below
            // shows that adding does not move it.
            list->setRecNo(2);
            onModal(u"Form29"_s, [&](QDialog *editor) {
                auto *name = child<QLineEdit>(editor, u"Edit1"_s);
                QVERIFY(name->text().isEmpty());
                auto *excluded = child<QCheckBox>(editor, u"CheckBox1"_s);
                QVERIFY(!excluded->isChecked());
                name->setText(u"О'Нил"_s);
                excluded->setChecked(true);
                child<QPushButton>(editor, u"Button1"_s)->click();
                QVERIFY(!editor->isVisible());
            });
            child<QPushButton>(window, u"Button2"_s)->click();
            QCOMPARE(list->recNo(), 2);
            QVERIFY(visibleRows(window).contains(u"О'Нил|V"_s));
            window->reject();
        });
        m_window->openFromMenu();
        QVERIFY(m_messages.shown.isEmpty());
        // No message was shown. The group written with "Not in use" checked is stored with
        // b_excluded = 1, and the one left through "Выход" is not stored at all.
        QCOMPARE(
            m_db.count(u"cmn_classifier.item where s_caption=:c and b_excluded=1"_s, {{u"c"_s, u"О'Нил"_s}}),
            1);
        QCOMPARE(m_db.count(u"cmn_classifier.item where s_caption=:c"_s, {{u"c"_s, u"Не нужна"_s}}), 0);
    }

    // Groups sort as Арматура, Болты, Гайки, Служебные, Шайбы. Deleting "Гайки" at record 3 leaves
    // record 3 on "Служебные", as checked below.
    void deleteThroughTheWindow()
    {
        m_db.addGroup(u"Арматура"_s);
        const int used = m_db.addGroup(u"Болты"_s);
        m_db.addProduct(u"Болт М8"_s, used);
        const int empty = m_db.addGroup(u"Гайки"_s);
        m_db.addGroup(u"Шайбы"_s);

        onModal(u"Form26"_s, [&](QDialog *window) {
            Dataset *list = child<DataGrid>(window, u"DBGrid1"_s)->dataset();
            auto *remove = child<QPushButton>(window, u"Button1"_s);
            QVERIFY(list->locate(u"id"_s, used));
            // "Болты" has a product, so the refusal text is shown and the group stays.
            remove->click();
            QCOMPARE(m_messages.texts(), QStringList{kHasProducts});
            QVERIFY(list->locate(u"id"_s, empty));
            const int recNo = list->recNo();
            // defaultAnswer is Yes here, so the question is answered and "Гайки" leaves the list.
            remove->click();
            QCOMPARE(m_messages.lastText(), kAskDelete);
            QVERIFY(!visibleRows(window).contains(u"Гайки|"_s));
            QCOMPARE(list->recNo(), recNo);
            QCOMPARE(list->text(u"s_caption"_s), u"Служебные"_s);
            // Button4 closes the window; the database is checked after openFromMenu returns.
            child<QPushButton>(window, u"Button4"_s)->click();
        });
        m_window->openFromMenu();
        QCOMPARE(m_db.count(u"cmn_classifier.item where id=:id"_s, {{u"id"_s, used}}), 1);
        QCOMPARE(m_db.count(u"cmn_classifier.item where id=:id"_s, {{u"id"_s, empty}}), 0);
    }

private:
    // Members are destroyed in reverse order, so m_books goes before m_host and m_db goes last.
    test::TestDatabase m_db;
    // Scripted message boxes record every text shown and answer questions with defaultAnswer.
    test::ScriptedMessages m_messages;
    std::unique_ptr<TestHost> m_host;
    std::unique_ptr<BooksModule> m_books;
    // Points into m_books, which owns the window; it is not deleted here.
    GroupsWindow *m_window = nullptr;
    // The worker and the kind are added once in initTestCase. remove() uses them for its journal,
    // operation and household rows.
    int m_worker = 0;
    int m_kind = 0;
};

QTEST_MAIN(GroupsTest)
#include "tst_groups.moc"
