// Operation kinds (Form8, Form9): the reserved kinds, the pick list of
// ordinary kinds, the duplicate test without regard to letter case and the
// round trip of adding, changing and deleting from the menu.

#include "books/kindeditwindow.h"
#include "books/kindsstore.h"
#include "books/kindswindow.h"
#include "core/datamodule.h"
#include "guitest.h"
#include "scriptedmessages.h"
#include "testdatabase.h"
#include "widgets/datagrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;
using namespace kordel::test;

namespace {

// Reads the id of every record by row index, in the dataset's row order, and gives an empty list
// for an empty dataset.
QList<int> listedIds(const Dataset &list)
{
    QList<int> ids;
    for (int row = 0; row < list.recordCount(); ++row)
        ids << list.valueAt(row, u"id"_s).toInt();
    return ids;
}

} // namespace

// Each test works against one test database that is created once. Before every test, init removes
// the ordinary kinds and adds four fresh ones, so ids and names differ from test to test but the
// set of names is the same.
class KindsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once for the class. A database that cannot be created or reached stops every test, and
    // the failure shows the database's own error text.
    void initTestCase()
    {
        QVERIFY2(m_db.create(), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
    }

    // Resets the scripted messages so that every question is answered yes. It deletes only the
    // kinds below 7776, which keeps the reserved kinds, and then adds the four names that the
    // duplicate rows compare against: two Cyrillic ones kept in members, a Latin one and one with
    // an apostrophe.
    void init()
    {
        m_messages.clear();
        m_messages.defaultAnswer = true;
        m_db.exec(u"delete from accounts_dep.vid_oper where id<7776"_s);
        m_painting = m_db.addKind(u"Покраска"_s);
        m_assembly = m_db.addKind(u"Сборка"_s);
        m_db.addKind(u"Paint"_s);
        m_db.addKind(u"О'Нил"_s);
    }

    // Form9 on its own: what "Записать" writes and what it refuses.
    void saveChecksNames_data()
    {
        // A non-empty value is looked up by name in the table to get the id that is changed. An
        // empty value makes the card start through prepareNew.
        QTest::addColumn<QString>("renamed"); // the kind changed; empty for a new kind
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty when written

        // Each refusal is compared in full with the single message shown, so these texts must
        // match the window's texts exactly.
        const QString duplicate = u"Такая операция уже заведена!"_s;
        const QString empty = u"Все поля должны быть заполнены!"_s;
        QTest::newRow("new: same name") << QString() << u"Покраска"_s << duplicate;
        QTest::newRow("new: Cyrillic lower case") << QString() << u"покраска"_s << duplicate;
        QTest::newRow("new: Cyrillic upper case") << QString() << u"ПОКРАСКА"_s << duplicate;
        QTest::newRow("new: Latin other case") << QString() << u"pAINT"_s << duplicate;
        // The typed text is trimmed before the comparison, so "  Сборка " meets the existing
        // "Сборка" and is refused.
        QTest::newRow("new: blanks around a name") << QString() << u"  Сборка "_s << duplicate;
        QTest::newRow("new: apostrophe, other case") << QString() << u"о'НИЛ"_s << duplicate;
        QTest::newRow("new: a new name") << QString() << u"Полировка"_s << QString();
        QTest::newRow("new: stored trimmed") << QString() << u"  Резка  "_s << QString();
        QTest::newRow("new: apostrophe") << QString() << u"Д'Артаньян"_s << QString();
        // Text shaped like a statement must be stored as an ordinary name. The final comparison of
        // the whole table shows that nothing else changed.
        QTest::newRow("new: statement-like text")
            << QString() << u"x'); delete from accounts_dep.vid_oper; --"_s << QString();
        // Blanks alone trim to nothing, so this counts as an empty field and not as a new name.
        QTest::newRow("new: only blanks") << QString() << u"   "_s << empty;
        // The kind being changed is left out of the duplicate test, so its own name in another
        // case is accepted and written.
        QTest::newRow("change: own name, other case") << u"Покраска"_s << u"ПОКРАСКА"_s << QString();
        QTest::newRow("change: own name unchanged") << u"Сборка"_s << u"Сборка"_s << QString();
        QTest::newRow("change: onto another kind") << u"Сборка"_s << u"покраска"_s << duplicate;
        QTest::newRow("change: a new name") << u"Сборка"_s << u" Сборка-2 "_s << QString();
        QTest::newRow("change: emptied") << u"Сборка"_s << QString() << empty;
    }
    // Takes a snapshot of the table, fills the card, and presses "Записать". It then checks either
    // the single refusal message or the written row, and compares the whole table with the
    // snapshot plus the one expected change.
    void saveChecksNames()
    {
        QFETCH(QString, renamed);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);

        const QMap<int, QString> before = kinds();
        KindsStore book(data());
        KindEditWindow edit(book);
        int changedId = 0;
        if (renamed.isEmpty()) {
            edit.prepareNew();
            QCOMPARE(edit.windowTitle(), u"Заведение нового вида операций"_s);
        } else {
            // QMap::key gives the first id whose name equals the text. The names set in init are
            // distinct, so this is the one kind being changed.
            changedId = before.key(renamed);
            edit.prepareChange(changedId, renamed);
            QCOMPARE(edit.windowTitle(), u"Изменение данных вида операции"_s);
        }
        // For a change the field must come up holding the old name; for a new kind it must come up
        // empty.
        auto *field = edit.findChild<QLineEdit *>(u"Edit1"_s);
        QCOMPARE(field->text(), renamed);
        field->setText(typed);
        // Starting from Rejected makes the later result meaningful, because only a successful save
        // turns it into Accepted.
        edit.setResult(QDialog::Rejected);
        button(&edit, u"Button1"_s)->click();

        QMap<int, QString> expected = before;
        if (refusal.isEmpty()) {
            QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.texts().join(u'|')));
            QCOMPARE(edit.result(), int(QDialog::Accepted));
            // A new kind's id is the one id in the table that is missing from the snapshot. newId
            // gives 0 if no such id exists, and the comparisons below then fail.
            const int writtenId = changedId ? changedId : newId(before);
            // The stored name is the trimmed text. For example, " Сборка-2 " is expected as
            // "Сборка-2" under the changed id.
            expected[writtenId] = typed.trimmed();
            // The list shows the kind just written.
            QCOMPARE(book.kinds().intValue(u"id"_s), writtenId);
        } else {
            // Exactly one message, which is the refusal, with the error caption and icon. No
            // question is asked before it.
            QCOMPARE(m_messages.texts(), QStringList{refusal});
            QCOMPARE(m_messages.shown.first().caption, u"Ошибка"_s);
            QCOMPARE(m_messages.shown.first().icon, MessageIcon::Error);
            QCOMPARE(edit.result(), int(QDialog::Rejected)); // the card stays open
        }
        // The whole table is compared, so an extra row, a lost row or untrimmed text fails the row
        // just as a wrong name does.
        QCOMPARE(kinds(), expected);
    }

    // Reserved kinds: "Изменить" and "Удалить" refuse some of them silently;
    // the others are refused while their reserved operation uses them.
    void reservedKinds_data()
    {
        // ask is the question shown before an ordinary kind is deleted. inUse is the refusal for a
        // kind that operations use.
        const QStringList ask{u"Удалить вид операции?"_s};
        const QStringList inUse{u"Вид операции есть в операциях, удалить его нельзя!"_s};
        // changeable tells whether "Изменить" opens the card. told lists every message that
        // "Удалить" shows, and an empty list means the click says nothing.
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("changeable");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("7776 boundary") << 7776 << true << inUse;
        QTest::newRow("7777 household") << 7777 << false << QStringList();
        QTest::newRow("7778 average piecework") << 7778 << false << QStringList();
        QTest::newRow("7779 auxiliary") << 7779 << true << inUse;
        QTest::newRow("7782 household") << 7782 << false << QStringList();
        QTest::newRow("7783 household") << 7783 << false << QStringList();
        QTest::newRow("7784 hanging") << 7784 << true << QStringList();
        // 0 stands for the ordinary kind m_assembly, whose id is only known after init, so the
        // test puts it in place.
        QTest::newRow("ordinary") << 0 << true << ask;
    }
    // Inside Form8 the kind is made current. "Изменить" either opens Form9 or leaves Form8 on top,
    // and then "Удалить" is pressed. The kind must still be in the table afterwards for every row.
    void reservedKinds()
    {
        QFETCH(int, id);
        QFETCH(bool, changeable);
        QFETCH(QStringList, told);
        if (id == 0)
            id = m_assembly;

        KindsStore book(data());
        KindEditWindow edit(book);
        KindsWindow window(book, edit);
        // A delete question for the ordinary kind is answered no, which is why the final count is
        // 1 for that row as well.
        m_messages.defaultAnswer = false; // nothing is really deleted
        onModal(u"Form8"_s, [&](QDialog *form) {
            QVERIFY(book.kinds().locate(u"id"_s, id));
            // The name is that of the window on top after the click: Form9 when the card opened,
            // and Form8 when the click was refused without a card.
            QCOMPARE(modalAfter([&] { button(form, u"Button2"_s)->click(); }),
                     changeable ? u"Form9"_s : u"Form8"_s);
            button(form, u"Button3"_s)->click();
            QCOMPARE(m_messages.texts(), told);
        });
        // The handler registered above runs while Form8 is modal, and the count below is read only
        // after openFromMenu has returned.
        window.openFromMenu();
        QCOMPARE(m_db.count(u"accounts_dep.vid_oper where id=:id"_s, {{u"id"_s, id}}), 1);
    }

    // The price list's pick: ordinary kinds only; Enter, the button and a
    // double-click choose, Escape leaves without a choice.
    void pickOffersOrdinaryKinds_data()
    {
        // how names the way the pick ends. chosen tells whether that way hands back a kind.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("Выбрать") << u"button"_s << true;
        QTest::newRow("Enter") << u"enter"_s << true;
        QTest::newRow("double-click") << u"double-click"_s << true;
        QTest::newRow("Escape") << u"escape"_s << false;
        QTest::newRow("Выход") << u"exit"_s << false;
    }
    // Adds a kind whose name has blanks around it. It checks that the pick lists only ordinary
    // kinds and that its buttons are set for picking, then ends the pick in the row's way and
    // checks the trimmed name and the closed, unfiltered dataset.
    void pickOffersOrdinaryKinds()
    {
        QFETCH(QString, how);
        QFETCH(bool, chosen);
        // The blanks are stored, so a pick must hand back "Резка" and not the raw text.
        const int cutting = m_db.addKind(u"  Резка  "_s);

        KindsStore book(data());
        KindEditWindow edit(book);
        KindsWindow window(book, edit);
        onModal(u"Form8"_s, [&](QDialog *form) {
            Dataset &list = book.kinds();
            QVERIFY(list.isOpen());
            const QList<int> ids = listedIds(list);
            QVERIFY(ids.contains(m_painting) && ids.contains(cutting));
            // Every listed id is below 7776, so the reserved kinds are not offered to the price
            // list.
            QVERIFY(std::all_of(ids.cbegin(), ids.cend(), [](int id) { return id < 7776; }));

            // In the pick Button2 reads "Выбрать" and is the default, which is why Return in the
            // grid picks. Adding and deleting are disabled, and Edit1 is hidden.
            QPushButton *change = button(form, u"Button2"_s);
            QCOMPARE(change->text(), u"Выбрать"_s);
            QVERIFY(change->isDefault());
            QVERIFY(!button(form, u"Button1"_s)->isEnabled());
            QVERIFY(!button(form, u"Button3"_s)->isEnabled());
            QVERIFY(form->findChild<QLineEdit *>(u"Edit1"_s)->isHidden());

            auto *grid = form->findChild<DataGrid *>(u"DBGrid1"_s);
            // The chosen kind is made the current record, so every way that chooses must hand back
            // this id.
            QVERIFY(list.locate(u"id"_s, cutting));
            if (how == u"button"_s) {
                change->click();
            } else if (how == u"enter"_s) {
                grid->setFocus();
                QTest::keyClick(grid, Qt::Key_Return);
            } else if (how == u"double-click"_s) {
                // recNo counts from 1 and model rows from 0. For example, record 3 is model row 2,
                // and the double-click goes to the centre of its first cell.
                const QRect cell = grid->visualRect(grid->model()->index(list.recNo() - 1, 0));
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            } else if (how == u"escape"_s) {
                QTest::keyClick(grid, Qt::Key_Escape);
            } else {
                button(form, u"Button4"_s)->click();
            }
            // The close is waited for with event processing, because key and mouse handling may
            // finish after the call returns.
            QTRY_VERIFY(!form->isVisible());
        });
        // pick yields no value when the form was left without a choice, and then id and name are
        // not read.
        const std::optional<KindPick> picked = window.pick();
        QCOMPARE(picked.has_value(), chosen);
        if (chosen) {
            QCOMPARE(picked->id, cutting);
            QCOMPARE(picked->name, u"Резка"_s);
        }
        // Vid_oper is closed and unfiltered again for the price list.
        QVERIFY(!book.kinds().isOpen());
        QVERIFY(!book.kinds().isFiltered());
    }

    // Opened from the menu, the window lists every kind, the reserved ones 7776 to 7784 included.
    // Button2 is the plain "Изменить", and adding and deleting are enabled. The dataset is closed
    // again once the window shuts.
    void menuListsEveryKind()
    {
        KindsStore book(data());
        KindEditWindow edit(book);
        KindsWindow window(book, edit);
        // A pick left open elsewhere must not hide the reserved kinds here.
        book.kinds().setFilter(filters::lessThan(u"id"_s, 7776));
        // The dataset is left filtered to ordinary kinds, as a pick would leave it, so the check
        // below shows that openFromMenu clears the filter.
        book.kinds().setFiltered(true);
        onModal(u"Form8"_s, [&](QDialog *form) {
            QVERIFY(!book.kinds().isFiltered());
            const QList<int> ids = listedIds(book.kinds());
            // Every id from 7776 through 7784 must be listed, and a failure names the missing id.
            for (int reserved = 7776; reserved <= 7784; ++reserved)
                QVERIFY2(ids.contains(reserved), qPrintable(QString::number(reserved)));
            QVERIFY(ids.contains(m_painting));
            QPushButton *change = button(form, u"Button2"_s);
            QCOMPARE(change->text(), u"Изменить"_s);
            // Button2 is not the default here, so Return does not open the card the way it picks
            // in the pick mode.
            QVERIFY(!change->isDefault());
            QVERIFY(button(form, u"Button1"_s)->isEnabled());
            QVERIFY(button(form, u"Button3"_s)->isEnabled());
        });
        window.openFromMenu();
        QVERIFY(!book.kinds().isOpen());
    }

    // From the menu: add, change, a refused duplicate, delete after "No"
    // and "Yes", all through the windows.
    void menuRoundTrip()
    {
        // Each card's handler is registered before the button that opens it is pressed, because
        // the click runs the card's own modal loop and returns only after the card closes.
        KindsStore book(data());
        KindEditWindow edit(book);
        KindsWindow window(book, edit);
        // Holds the id of the added kind, read from the list's current record, so that the rename,
        // the delete and the final count can find it.
        int etching = 0;
        onModal(u"Form8"_s, [&](QDialog *form) {
            Dataset &list = book.kinds();

            onModal(u"Form9"_s, [&](QDialog *card) {
                QCOMPARE(card->windowTitle(), u"Заведение нового вида операций"_s);
                auto *field = card->findChild<QLineEdit *>(u"Edit1"_s);
                QVERIFY(field->text().isEmpty());
                // The name field has the focus when the card opens, so typing goes straight into
                // it.
                QCOMPARE(card->focusWidget(), field);
                typeText(field, u"Травление"_s);
                // Return in the field saves the new kind and closes the card.
                QTest::keyClick(field, Qt::Key_Return);
                QVERIFY(!card->isVisible());
            });
            button(form, u"Button1"_s)->click();
            // After an add the list is on the new record, whose name is the typed text.
            QCOMPARE(list.text(u"vid"_s), u"Травление"_s);
            etching = list.intValue(u"id"_s);

            onModal(u"Form9"_s, [&](QDialog *card) {
                QCOMPARE(card->windowTitle(), u"Изменение данных вида операции"_s);
                auto *field = card->findChild<QLineEdit *>(u"Edit1"_s);
                QCOMPARE(field->text(), u"Травление"_s);
                // "покраска" matches the existing "Покраска" from init regardless of case, so the
                // rename is refused.
                field->setText(u"покраска"_s);
                QTest::keyClick(field, Qt::Key_Return);
                // Refused: the card stays open with the text typed.
                QCOMPARE(m_messages.texts(), QStringList{u"Такая операция уже заведена!"_s});
                QVERIFY(card->isVisible());
                field->setText(u"Травление кислотное"_s);
                button(card, u"Button1"_s)->click();
                QVERIFY(!card->isVisible());
            });
            // "Изменить" opens the card for the current record, which is the kind just added.
            button(form, u"Button2"_s)->click();
            QCOMPARE(list.intValue(u"id"_s), etching);
            QCOMPARE(list.text(u"vid"_s), u"Травление кислотное"_s);

            // Only the delete questions are checked from here on. The first question is answered
            // no by script.
            m_messages.clear();
            m_messages.answers = {false};
            // Answered no: the question is shown once with its caption and question icon, and the
            // kind stays listed.
            button(form, u"Button3"_s)->click();
            QCOMPARE(m_messages.texts(), QStringList{u"Удалить вид операции?"_s});
            QCOMPARE(m_messages.shown.first().caption, u"Удаление"_s);
            QCOMPARE(m_messages.shown.first().icon, MessageIcon::Question);
            QVERIFY(listedIds(list).contains(etching));
            // Answered yes this time: the kind is gone from the list, and the list stays open.
            m_messages.answers = {true};
            button(form, u"Button3"_s)->click();
            QVERIFY(list.isOpen());
            QVERIFY(!listedIds(list).contains(etching));
        });
        window.openFromMenu();
        // The kind is also gone from the table, and "Покраска" is still there exactly once,
        // untouched by the refused rename.
        QCOMPARE(m_db.count(u"accounts_dep.vid_oper where id=:id"_s, {{u"id"_s, etching}}), 0);
        QCOMPARE(m_db.count(u"accounts_dep.vid_oper where vid='Покраска'"_s), 1);
    }

    // A database error stops the action with the driver's message and
    // leaves the program usable.
    void databaseErrorIsShown()
    {
        // The table is renamed away to make the reads and writes fail, and renamed back straight
        // after each action so that the next steps and tests find it.
        KindsStore book(data());
        KindEditWindow edit(book);
        KindsWindow window(book, edit);
        m_db.exec(u"alter table accounts_dep.vid_oper rename to vid_oper_away"_s);
        // With the table gone, the pick shows one message and yields no value.
        const std::optional<KindPick> picked = window.pick();
        m_db.exec(u"alter table accounts_dep.vid_oper_away rename to vid_oper"_s);
        QVERIFY(!picked);
        QCOMPARE(m_messages.shown.size(), 1);
        // The message carries the driver's text, which names the missing table. It is compared
        // without regard to case.
        QVERIFY2(m_messages.lastText().contains(u"vid_oper"_s, Qt::CaseInsensitive),
                 qPrintable(m_messages.lastText()));

        m_messages.clear();
        // The card is prepared and filled while the table exists, so only the save meets the
        // error.
        edit.prepareNew();
        edit.findChild<QLineEdit *>(u"Edit1"_s)->setText(u"Новая"_s);
        m_db.exec(u"alter table accounts_dep.vid_oper rename to vid_oper_away"_s);
        edit.setResult(QDialog::Rejected);
        button(&edit, u"Button1"_s)->click();
        m_db.exec(u"alter table accounts_dep.vid_oper_away rename to vid_oper"_s);
        QCOMPARE(m_messages.shown.size(), 1);
        // After the failed save the card still holds its text. A second press with the table back
        // writes the kind exactly once.
        QCOMPARE(edit.result(), int(QDialog::Rejected)); // still open to try again
        button(&edit, u"Button1"_s)->click();
        QCOMPARE(edit.result(), int(QDialog::Accepted));
        QCOMPARE(m_db.count(u"accounts_dep.vid_oper where vid='Новая'"_s), 1);
    }

    // A kind that operations use stays, with its operations; one no longer
    // used goes.
    void kindInUseIsNotDeleted()
    {
        // Adds a product in a new group and one operation of the painting kind, so that the kind
        // is in use.
        const int operation =
            m_db.addOperation(m_painting, m_db.addProduct(u"Рама"_s, m_db.addGroup(u"Сборка"_s)));
        // Removes the ordinary operations on every way out of this test, a failed check included,
        // so none outlives it.
        const auto cleanup =
            qScopeGuard([this] { m_db.exec(u"delete from accounts_dep.oper where id<7776"_s); });
        const QString inUse = u"Вид операции есть в операциях, удалить его нельзя!"_s;

        // The store is used without a window. checkDelete and remove hand back the refusal text
        // and show nothing themselves, as the empty message list shows.
        KindsStore store(data());
        QCOMPARE(store.checkDelete(m_painting).message(), inUse);
        QCOMPARE(store.remove(m_painting).message(), inUse);
        // m_assembly has no operations, so its check passes.
        QVERIFY(store.checkDelete(m_assembly).isPassed());
        QVERIFY(m_messages.shown.isEmpty());

        // A second store drives the windows. The first store is used again at the end, after the
        // operation is gone.
        KindsStore book(data());
        KindEditWindow edit(book);
        KindsWindow window(book, edit);
        onModal(u"Form8"_s, [&](QDialog *form) {
            QVERIFY(book.kinds().locate(u"id"_s, m_painting));
            button(form, u"Button3"_s)->click();
            // Refused before any question.
            QCOMPARE(m_messages.texts(), QStringList{inUse});
            QCOMPARE(m_messages.shown.first().caption, u"Ошибка"_s);
            QCOMPARE(m_messages.shown.first().icon, MessageIcon::Error);
            // The refusal comes without a question: the one message is an error and not a
            // question.
            QVERIFY(!m_messages.shown.first().question);
            // Closing Form8 lets openFromMenu return so that the table can be checked.
            form->reject();
        });
        window.openFromMenu();
        QCOMPARE(m_db.count(u"accounts_dep.vid_oper where id=:id"_s, {{u"id"_s, m_painting}}), 1);
        QCOMPARE(m_db.count(u"accounts_dep.oper where id=:id and vid=:vid"_s,
                            {{u"id"_s, operation}, {u"vid"_s, m_painting}}),
                 1);

        // Once its operations are gone, the kind may go.
        m_db.exec(u"delete from accounts_dep.oper where id=:id"_s, {{u"id"_s, operation}});
        // With no operation left, remove passes and the kind's row is deleted.
        QVERIFY(store.remove(m_painting).isPassed());
        QCOMPARE(m_db.count(u"accounts_dep.vid_oper where id=:id"_s, {{u"id"_s, m_painting}}), 0);
    }

private:
    // The data module of the test database, which every store in these tests is built on.
    DataModule &data() { return m_db.data(); }
    // Gives the first id now in the table that the snapshot lacks, or 0 if there is none. With one
    // kind added, that is the new kind's id.
    int newId(const QMap<int, QString> &before) const
    {
        const QList<int> now = kinds().keys();
        for (int id : now) {
            if (!before.contains(id))
                return id;
        }
        return 0;
    }
    // Reads every kind as an id to name map through a dataset of its own, so the store's dataset
    // under test is neither moved nor reopened by the check.
    QMap<int, QString> kinds() const
    {
        QMap<int, QString> all;
        Dataset list(m_db.data().connectionName(), u"check"_s,
                     u"select id, vid from accounts_dep.vid_oper"_s);
        list.open();
        for (int row = 0; row < list.recordCount(); ++row)
            all.insert(list.valueAt(row, u"id"_s).toInt(), list.valueAt(row, u"vid"_s).toString());
        return all;
    }

    // Created once and shared by every test of the class.
    test::TestDatabase m_db;
    // Records each message shown and gives the scripted answers to questions.
    test::ScriptedMessages m_messages;
    // Ids of the two ordinary kinds added by init for each test.
    int m_painting = 0;
    int m_assembly = 0;
};

QTEST_MAIN(KindsTest)
#include "tst_kinds.moc"
