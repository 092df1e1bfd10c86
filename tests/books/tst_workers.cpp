// The workers book (Form5, Form2, Form132): the name filter, the pick modes
// and their hand-over, the hours prompt of an auxiliary worker, the worker
// card and names written exactly as typed.

#include "books/booksmodule.h"
#include "books/hoursprompt.h"
#include "books/workereditwindow.h"
#include "books/workersstore.h"
#include "books/workerswindow.h"
#include "core/datamodule.h"
#include "guitest.h"
#include "modulehost.h"
#include "scriptedmessages.h"
#include "testdatabase.h"
#include "widgets/datagrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace kordel;
using namespace kordel::test;

// Qt Test case for the workers book: each private slot is one test, run against a database seeded
// once, with the books module rebuilt before every test so each window starts fresh.
class WorkersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The database is created and connected once for the whole run; if either step fails, the
        // driver's error text is reported and no test runs.
        QVERIFY2(m_db.create(), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
        // Seeded once for all tests: two positions, three departments and one role. The card's
        // look-ups rely on these counts: three department rows, two position rows, and "Оператор"
        // as the first role.
        m_db.exec(u"insert into hrms_staffpos.staffpos(s_caption) values ('Слесарь'), ('Маляр')"_s);
        m_db.exec(
            u"insert into cmn_department.department(s_caption) values ('Цех 1'), ('Цех 2'), ('Склад')"_s);
        m_db.exec(u"insert into adm_role.roles(s_name, s_caption) values ('op', 'Оператор')"_s);
    }

    void init()
    {
        // The record of shown messages and any scripted answers start empty for each test; a test
        // that needs Yes/No answers sets them after this.
        m_messages.clear();
        // Every worker is removed, so each test starts with exactly the four names below, whatever
        // earlier tests added, renamed or deleted.
        m_db.exec(u"delete from accounts_dep.person"_s);
        // The two trailing spaces let later checks tell the trimmed name, which picks and the card
        // hand over, from the stored one, which a cancelled card leaves untouched.
        m_ivanov = m_db.addWorker(u"Иванов Иван  "_s);
        m_ivanenko = m_db.addWorker(u"Иваненко Пётр"_s);
        m_db.addWorker(u"Петров Сидор"_s);
        m_db.addWorker(u"Сидоров-Иванов Олег"_s);
        // The books as the client builds them, afresh for every test.
        m_host = std::make_unique<TestHost>(data());
        // m_edit and m_window point into this module, so they are valid only until cleanup resets
        // it.
        m_books = std::make_unique<BooksModule>();
        m_books->initialize(m_host->context());
        m_edit = &m_books->workerCard();
        m_window = &m_books->workers();
    }

    void cleanup()
    {
        // The books are destroyed before the host whose context they were initialized with.
        m_books.reset();
        m_host.reset();
    }

    // Names beginning with the typed text, letter case ignored; the text and
    // the filter hold until the next menu opening, a pick starts empty.
    void filterMatchesNameBeginnings_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("backspaces");
        QTest::addColumn<QStringList>("listed");
        // gridColumn is compared as an ordered list, so rows must come in this order, with
        // Иваненко before Иванов.
        const QStringList everyone{u"Иваненко Пётр"_s, u"Иванов Иван  "_s, u"Петров Сидор"_s,
                                   u"Сидоров-Иванов Олег"_s};
        QTest::newRow("beginning") << u"Иван"_s << 0 << QStringList{u"Иваненко Пётр"_s, u"Иванов Иван  "_s};
        QTest::newRow("lower case") << u"иванов"_s << 0 << QStringList{u"Иванов Иван  "_s};
        QTest::newRow("upper case") << u"ПЕТР"_s << 0 << QStringList{u"Петров Сидор"_s};
        // "ванов" occurs inside "Иванов" and "Сидоров-Иванов" but begins no name, so nothing is
        // listed.
        QTest::newRow("only inside names") << u"ванов"_s << 0 << QStringList{};
        // Typing "Пет" and then three Backspaces empties the field; with an empty filter all four
        // workers show.
        QTest::newRow("emptied again") << u"Пет"_s << 3 << everyone;
    }
    void filterMatchesNameBeginnings()
    {
        QFETCH(QString, typed);
        QFETCH(int, backspaces);
        QFETCH(QStringList, listed);
        // The handler is registered first and runs once the openFromMenu call below shows Form5.
        onModal(u"Form5"_s, [&](QDialog *form) {
            // The workers dataset is open only while the list is on screen; after openFromMenu
            // returns it is checked closed.
            QVERIFY(workers().isOpen());
            auto *filter = form->findChild<QLineEdit *>(u"Edit1"_s);
            typeText(filter, typed);
            for (int i = 0; i < backspaces; ++i)
                QTest::keyClick(filter, Qt::Key_Backspace);
            QCOMPARE(gridColumn(form), listed);
        });
        m_window->openFromMenu();
        QVERIFY(!workers().isOpen());

        // The next menu opening keeps text and filter.
        onModal(u"Form5"_s, [&](QDialog *form) {
            // The Backspaces emptied the field, so the kept text is empty in that row; in every
            // other row the typed text is kept.
            QCOMPARE(form->findChild<QLineEdit *>(u"Edit1"_s)->text(), backspaces ? QString() : typed);
            QCOMPARE(gridColumn(form), listed);
        });
        m_window->openFromMenu();

        // A pick starts with an empty filter and everyone listed.
        onModal(u"Form5"_s, [&](QDialog *form) {
            QVERIFY(form->findChild<QLineEdit *>(u"Edit1"_s)->text().isEmpty());
            // All four workers are listed because the pick ignored the filter kept from the two
            // menu openings.
            QCOMPARE(gridColumn(form).size(), 4);
        });
        m_window->pick(WorkersWindow::EntryWorker);
    }

    // Up and Down in the filter move the list; other editing keys do
    // nothing there; Enter picks the current worker.
    void filterKeysMoveTheList()
    {
        onModal(u"Form5"_s, [&](QDialog *form) {
            auto *filter = form->findChild<QLineEdit *>(u"Edit1"_s);
            Dataset &list = workers();
            // recNo counts from 1, while grid rows count from 0: recNo 2 is grid row 1.
            QCOMPARE(list.recNo(), 1);
            QTest::keyClick(filter, Qt::Key_Down);
            QTest::keyClick(filter, Qt::Key_Down);
            // Two Downs from row 1 land on row 3, and one Up goes back to row 2.
            QCOMPARE(list.recNo(), 3);
            QTest::keyClick(filter, Qt::Key_Up);
            QCOMPARE(list.recNo(), 2);
            QCOMPARE(form->findChild<DataGrid *>(u"DBGrid1"_s)->currentIndex().row(), 1);
            // "Ив" leaves only Иваненко and Иванов listed.
            typeText(filter, u"Ив"_s);
            // Left then Delete would erase "в" in a plain field, but the filter ignores Delete, so
            // the text stays "Ив".
            QTest::keyClick(filter, Qt::Key_Left);
            QTest::keyClick(filter, Qt::Key_Delete);
            QCOMPARE(filter->text(), u"Ив"_s);
            // Down moves from the first filtered row to Иванов, the second; Return then picks him
            // and closes the list.
            QTest::keyClick(filter, Qt::Key_Down); // Иванов
            QTest::keyClick(filter, Qt::Key_Return);
            QVERIFY(!form->isVisible());
        });
        // pick shows the list and returns a worker only when one was chosen.
        const std::optional<WorkerPick> picked = m_window->pick(WorkersWindow::HouseholdWorker);
        QVERIFY(picked);
        QCOMPARE(picked->id, m_ivanov);
    }

    // Modes 1, 24 and 33 hand over the trimmed name and the id; the list is
    // open only while shown.
    void pickHandsOverTheWorker_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("chosen");
        // Each row pairs a mode with a way of leaving the list. Three ways choose (the button, a
        // double-click, Enter in the grid); two leave without a choice (Escape in the filter, and
        // Button4, "Выход").
        QTest::newRow("entry worker, Выбрать") << int(WorkersWindow::EntryWorker) << u"button"_s << true;
        QTest::newRow("household, double-click")
            << int(WorkersWindow::HouseholdWorker) << u"double-click"_s << true;
        QTest::newRow("distribution, Enter") << int(WorkersWindow::DistributionWorker) << u"enter"_s << true;
        QTest::newRow("entry worker, Escape") << int(WorkersWindow::EntryWorker) << u"escape"_s << false;
        QTest::newRow("household, Выход") << int(WorkersWindow::HouseholdWorker) << u"exit"_s << false;
    }
    void pickHandsOverTheWorker()
    {
        QFETCH(int, mode);
        QFETCH(QString, how);
        QFETCH(bool, chosen);
        onModal(u"Form5"_s, [&](QDialog *form) {
            QVERIFY(workers().isOpen());
            QCOMPARE(form->windowTitle(), u"Список рабочих"_s);
            QPushButton *choose = button(form, u"Button2"_s);
            QCOMPARE(choose->text(), u"Выбрать"_s);
            // In a pick, "Выбрать" is the default button, while Button1 and Button3 ("Добавить"
            // and "Удалить" in the menu tests) are disabled.
            QVERIFY(choose->isDefault() && choose->isEnabled());
            QVERIFY(!button(form, u"Button1"_s)->isEnabled());
            QVERIFY(!button(form, u"Button3"_s)->isEnabled());

            auto *grid = form->findChild<DataGrid *>(u"DBGrid1"_s);
            // locate makes Иванов the current record, so every way of choosing acts on him.
            QVERIFY(workers().locate(u"id"_s, m_ivanov));
            if (how == u"button"_s) {
                choose->click();
            } else if (how == u"double-click"_s) {
                // recNo is 1-based and model rows are 0-based, hence recNo() - 1; the double-click
                // lands on the centre of that row's first cell.
                const QRect cell = grid->visualRect(grid->model()->index(workers().recNo() - 1, 0));
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            } else if (how == u"enter"_s) {
                QTest::keyClick(grid, Qt::Key_Enter);
            } else if (how == u"escape"_s) {
                QTest::keyClick(form->findChild<QLineEdit *>(u"Edit1"_s), Qt::Key_Escape);
            } else {
                button(form, u"Button4"_s)->click();
            }
            // QTRY_VERIFY keeps processing events until the dialog has closed, since the close may
            // wait on queued events.
            QTRY_VERIFY(!form->isVisible());
        });
        const std::optional<WorkerPick> picked = m_window->pick(WorkersWindow::Mode(mode));
        // The dataset is closed again whether or not a worker was chosen.
        QVERIFY(!workers().isOpen());
        QCOMPARE(picked.has_value(), chosen);
        if (chosen) {
            QCOMPARE(picked->id, m_ivanov);
            // The stored name has two trailing spaces; the handed-over name is trimmed.
            QCOMPARE(picked->name, u"Иванов Иван"_s);
            // These modes ask no hours, so hours stays 0.
            QCOMPARE(picked->hours, 0);
        }
        // None of these paths shows a message.
        QVERIFY(m_messages.shown.isEmpty());
    }

    // Mode 11 asks the hours: a whole number above 0 is handed over and
    // closes the list; anything else keeps the list open without a choice.
    void auxiliaryWorkerHours_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("cancel");   // "Отмена" instead of "Запись"
        QTest::addColumn<QString>("field"); // what the field accepted
        QTest::addColumn<int>("hours");     // 0: nothing handed over
        QTest::addColumn<QString>("refusal");
        // The same refusal text covers zero, empty and too-long entries.
        const QString refusal = u"Значение должно быть больше 0!"_s;
        QTest::newRow("8 hours") << u"8"_s << false << u"8"_s << 8 << QString();
        // The field keeps digits only, so "1a2,5" becomes "125", and 125 is handed over.
        QTest::newRow("digits only") << u"1a2,5"_s << false << u"125"_s << 125 << QString();
        QTest::newRow("0 hours") << u"0"_s << false << u"0"_s << 0 << refusal;
        // "00" is accepted by the field but counts as 0, so it is refused.
        QTest::newRow("00 hours") << u"00"_s << false << u"00"_s << 0 << refusal;
        QTest::newRow("empty") << QString() << false << QString() << 0 << refusal;
        // Eleven digits fit in the field, yet the entry is refused with the same text and nothing
        // is handed over.
        QTest::newRow("too many digits") << u"99999999999"_s << false << u"99999999999"_s << 0 << refusal;
        // Cancelling hands nothing over and shows no message, and the list stays open.
        QTest::newRow("cancelled") << u"8"_s << true << u"8"_s << 0 << QString();
    }
    void auxiliaryWorkerHours()
    {
        QFETCH(QString, keys);
        QFETCH(bool, cancel);
        QFETCH(QString, field);
        QFETCH(int, hours);
        QFETCH(QString, refusal);
        bool listStayedOpen = false;
        onModal(u"Form5"_s, [&](QDialog *form) {
            // Иваненко is made current so the prompt's label can be checked against his name.
            QVERIFY(workers().locate(u"id"_s, m_ivanenko));
            // This handler is nested: Form132 shows from inside Form5, when Button2 is clicked
            // further down.
            onModal(u"Form132"_s, [&](QDialog *prompt) {
                QCOMPARE(prompt->windowTitle(), u"Ввод данных (132)"_s);
                QCOMPARE(prompt->findChild<QLabel *>(u"Label1"_s)->text(), u"Иваненко Пётр"_s);
                auto *edit = prompt->findChild<QLineEdit *>(u"Edit1"_s);
                QVERIFY(edit->text().isEmpty());
                QTest::keyClicks(edit, keys);
                QCOMPARE(edit->text(), field);
                if (cancel)
                    button(prompt, u"Button2"_s)->click();
                else
                    QTest::keyClick(edit, Qt::Key_Return);
                QVERIFY(!prompt->isVisible());
            });
            button(form, u"Button2"_s)->click();
            // If the list is still visible here, a refusal or a cancel left it open.
            listStayedOpen = form->isVisible();
            // picked() is true during the dialog only when hours above 0 were accepted.
            QCOMPARE(m_window->picked(), hours > 0);
            // In a second round the prompt is opened and cancelled again; this adds no message, so
            // at most one refusal is ever recorded.
            if (listStayedOpen) {
                // The field is empty again the next time the prompt shows.
                onModal(u"Form132"_s, [&](QDialog *prompt) {
                    QVERIFY(prompt->findChild<QLineEdit *>(u"Edit1"_s)->text().isEmpty());
                    button(prompt, u"Button2"_s)->click();
                });
                button(form, u"Button2"_s)->click();
                QVERIFY(form->isVisible());
            }
        });
        const std::optional<WorkerPick> picked = m_window->pick(WorkersWindow::AuxiliaryWorker);
        // The list stays open exactly when nothing was handed over.
        QCOMPARE(listStayedOpen, hours == 0);
        QCOMPARE(picked.has_value(), hours > 0);
        if (picked) {
            QCOMPARE(picked->id, m_ivanenko);
            QCOMPARE(picked->hours, hours);
        }
        // Only the first prompt can add a message, and only in the refused rows.
        QCOMPARE(m_messages.texts(), refusal.isEmpty() ? QStringList{} : QStringList{refusal});
        if (!refusal.isEmpty()) {
            QCOMPARE(m_messages.shown.first().caption, u"Ошибка"_s);
            QCOMPARE(m_messages.shown.first().icon, MessageIcon::Error);
        }
    }

    // Mode 11 leaves "Добавить" as the opening before it left it.
    void auxiliaryModeLeavesAddAlone()
    {
        // addEnabled records Button1's state while the auxiliary pick shows the list.
        bool addEnabled = false;
        auto probe = [&](QDialog *form) { addEnabled = button(form, u"Button1"_s)->isEnabled(); };
        // This handler does nothing with the form; it only lets the menu opening run.
        onModal(u"Form5"_s, [](QDialog *) {});
        m_window->openFromMenu();
        onModal(u"Form5"_s, probe);
        m_window->pick(WorkersWindow::AuxiliaryWorker);
        // After a menu opening, where "Добавить" is enabled, the auxiliary pick keeps it enabled.
        QVERIFY(addEnabled);
        onModal(u"Form5"_s, [](QDialog *) {});
        m_window->pick(WorkersWindow::EntryWorker);
        onModal(u"Form5"_s, probe);
        m_window->pick(WorkersWindow::AuxiliaryWorker);
        // After an entry-worker pick, which disables it, the auxiliary pick keeps it disabled:
        // this mode leaves the button as it found it.
        QVERIFY(!addEnabled);
    }

    // From the menu, "Изменить" opens the card with the trimmed name; after
    // the card closes, saved or not, the list closes too.
    void menuChangeClosesTheList_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("cancelled") << false;
    }
    void menuChangeClosesTheList()
    {
        QFETCH(bool, save);
        // "Мастер" names no department, so the end of the test shows that a rename with no
        // department chosen leaves this text in place.
        m_db.exec(u"update accounts_dep.person set s_staffpos_hl='Мастер' where id=:id"_s,
                  {{u"id"_s, m_ivanov}});
        onModal(u"Form5"_s, [&](QDialog *form) {
            QPushButton *change = button(form, u"Button2"_s);
            QCOMPARE(change->text(), u"Изменить"_s);
            // From the menu, Button2 reads "Изменить" and is not the default, unlike "Выбрать" in
            // a pick.
            QVERIFY(!change->isDefault());
            // In the menu opening, "Добавить" and "Удалить" are both enabled.
            QVERIFY(button(form, u"Button1"_s)->isEnabled() && button(form, u"Button3"_s)->isEnabled());
            QVERIFY(workers().locate(u"id"_s, m_ivanov));
            onModal(u"Form2"_s, [&](QDialog *card) {
                QCOMPARE(card->windowTitle(), u"Изменение данных работника"_s);
                auto *name = card->findChild<QLineEdit *>(u"Edit1"_s);
                QCOMPARE(name->text(), u"Иванов Иван"_s);
                // The card opens with the focus on the name field.
                QCOMPARE(card->focusWidget(), name);
                // The apostrophe in the new name checks that the rename is stored exactly as
                // typed.
                name->setText(u"О'Нил Иван"_s);
                if (save)
                    button(card, u"Button1"_s)->click();
                else
                    QTest::keyClick(name, Qt::Key_Escape);
                QVERIFY(!card->isVisible());
            });
            change->click();
            // The list closes once the card closes, whether it was saved or cancelled.
            QVERIFY(!form->isVisible());
        });
        m_window->openFromMenu();
        QVERIFY(!workers().isOpen());
        // A cancelled card writes nothing, so fio still ends in the two spaces from init.
        const QString fio =
            m_db.scalar(u"select fio from accounts_dep.person where id=:id"_s, {{u"id"_s, m_ivanov}})
                .toString();
        const QString position = m_db.scalar(u"select s_staffpos_hl from accounts_dep.person where id=:id"_s,
                                             {{u"id"_s, m_ivanov}})
                                     .toString();
        // A rename without choosing a department keeps the position text.
        QCOMPARE(fio, save ? u"О'Нил Иван"_s : u"Иванов Иван  "_s);
        QCOMPARE(position, u"Мастер"_s);
    }

    // "Изменить" with nobody listed does nothing and the list stays open.
    void changeOnAnEmptyList()
    {
        onModal(u"Form5"_s, [&](QDialog *form) {
            // "Я" begins no worker's name, so the filtered list is empty.
            typeText(form->findChild<QLineEdit *>(u"Edit1"_s), u"Я"_s);
            QVERIFY(workers().isEmpty());
            // The expected result, Form5, means the click left the list on top and opened no card.
            QCOMPARE(modalAfter([&] { button(form, u"Button2"_s)->click(); }), u"Form5"_s);
            QVERIFY(form->isVisible());
            // "Удалить" on an empty list asks no question.
            button(form, u"Button3"_s)->click();
            QVERIFY(m_messages.shown.isEmpty());
        });
        m_window->openFromMenu();
        // All four workers from init are still stored.
        QCOMPARE(m_db.count(u"accounts_dep.person"_s), 4);
    }

    // "Добавить": an empty name is refused, the department chosen becomes
    // the position text, the list stays open and shows the new worker.
    void addThroughTheCard()
    {
        onModal(u"Form5"_s, [&](QDialog *form) {
            // This card handler runs when Button1 on the list opens the card.
            onModal(u"Form2"_s, [&](QDialog *card) {
                QCOMPARE(card->windowTitle(), u"Заведение данных нового работника"_s);
                auto *name = card->findChild<QLineEdit *>(u"Edit1"_s);
                QVERIFY(name->text().isEmpty());
                auto *department = card->findChild<QComboBox *>(u"DBLookupComboBox2"_s);
                // The three departments seeded in initTestCase; the drop-down shows at most ten
                // rows at once.
                QCOMPARE(department->count(), 3);
                QCOMPARE(department->maxVisibleItems(), 10);
                QCOMPARE(card->findChild<QComboBox *>(u"DBLookupComboBox1"_s)->count(), 2);
                QCOMPARE(card->findChild<QComboBox *>(u"DBLookupComboBox3"_s)->itemText(0), u"Оператор"_s);

                // A name made only of spaces counts as empty: Return shows the refusal and the
                // card stays open.
                name->setText(u"   "_s);
                QTest::keyClick(name, Qt::Key_Return);
                QCOMPARE(m_messages.texts(), QStringList{u"ФИО нужно заполнить!"_s});
                QVERIFY(card->isVisible());

                // The surrounding spaces are trimmed before storing, so the list and the database
                // hold "Д'Артаньян Шарль".
                name->setText(u"  Д'Артаньян Шарль "_s);
                // The chosen department's caption becomes the stored position text.
                department->setCurrentIndex(department->findText(u"Цех 2"_s));
                button(card, u"Button1"_s)->click();
                QVERIFY(!card->isVisible());
            });
            button(form, u"Button1"_s)->click();
            // Unlike "Изменить" from the menu, "Добавить" leaves the list open, and the list is
            // read again to show the new worker.
            QVERIFY(form->isVisible());
            QVERIFY(gridColumn(form).contains(u"Д'Артаньян Шарль"_s));
        });
        m_window->openFromMenu();
        // Exactly one row has the trimmed name together with the department text.
        QCOMPARE(m_db.count(u"accounts_dep.person where fio=:f and s_staffpos_hl='Цех 2'"_s,
                            {{u"f"_s, u"Д'Артаньян Шарль"_s}}),
                 1);
    }

    // "Удалить" asks first; after Yes the list is read again near the same
    // place.
    void deleteAsksFirst()
    {
        // The first delete question is answered No and the second Yes.
        m_messages.answers = {false, true};
        onModal(u"Form5"_s, [&](QDialog *form) {
            Dataset &list = workers();
            // Rows are in name order, so row 2 is Иванов.
            list.setRecNo(2); // Иванов
            button(form, u"Button3"_s)->click();
            // After the No, nothing is deleted and all four rows remain.
            QCOMPARE(list.recordCount(), 4);
            button(form, u"Button3"_s)->click();
            QCOMPARE(gridColumn(form),
                     (QStringList{u"Иваненко Пётр"_s, u"Петров Сидор"_s, u"Сидоров-Иванов Олег"_s}));
            // After the delete and the re-read, the current row stays at 2, which is now Петров
            // Сидор.
            QCOMPARE(list.recNo(), 2);
            QVERIFY(form->isVisible());
        });
        m_window->openFromMenu();
        QCOMPARE(m_messages.texts(), (QStringList{u"Удалить работника?"_s, u"Удалить работника?"_s}));
        // Both questions use the caption "Удаление" and a question icon; the first is checked.
        QCOMPARE(m_messages.shown.first().caption, u"Удаление"_s);
        QCOMPARE(m_messages.shown.first().icon, MessageIcon::Question);
        QCOMPARE(m_db.count(u"accounts_dep.person where id=:id"_s, {{u"id"_s, m_ivanov}}), 0);
    }

    // Names travel as bound values: quotes and statement-like text are
    // stored and read back unchanged, and nothing else is touched.
    void namesStoredAsTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("position");
        // Both values contain quotes that would end an SQL string literal if pasted into statement
        // text.
        QTest::newRow("apostrophe") << u"О'Нил"_s << u"Цех 'А'"_s;
        QTest::newRow("statement-like")
            << u"x'); delete from accounts_dep.person; --"_s << u"'; drop table accounts_dep.person; --"_s;
        // ":id" and "?" look like placeholders; as bound values they stay plain characters.
        QTest::newRow("colon and question mark") << u"Ким :id ?"_s << u"::text"_s;
    }
    void namesStoredAsTyped()
    {
        QFETCH(QString, name);
        QFETCH(QString, position);
        // The store is used directly on the test database, with no windows.
        WorkersStore store(data());
        // read joins fio and position with '|', so both are compared in one value.
        auto read = [&](int id) {
            return m_db
                .scalar(u"select fio || '|' || s_staffpos_hl from accounts_dep.person where id=:id"_s,
                        {{u"id"_s, id}})
                .toString();
        };
        const int added = store.add(name, position);
        QCOMPARE(read(added), name + u'|' + position);
        store.change(m_ivanov, name, position);
        QCOMPARE(read(m_ivanov), name + u'|' + position);
        // Four workers from init plus the added one: the statement-like text deleted and dropped
        // nothing.
        QCOMPARE(m_db.count(u"accounts_dep.person"_s), 5);
        // The worker's display name in the shared person book follows.
        QCOMPARE(m_db.scalar(u"select s_caption from cmn_contractor.person where s_code=:c"_s,
                             {{u"c"_s, QString::number(added)}})
                     .toString(),
                 name);
    }

    // The wheel over the card turns the look-up that has the focus, one row
    // per step, wherever the mouse is.
    void wheelTurnsTheFocusedLookup()
    {
        // The card must be shown and exposed before focus and wheel events mean anything.
        m_edit->prepareNew();
        m_edit->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_edit));
        auto *position = m_edit->findChild<QComboBox *>(u"DBLookupComboBox1"_s);
        auto *department = m_edit->findChild<QComboBox *>(u"DBLookupComboBox2"_s);
        // A new card starts with no department chosen.
        QCOMPARE(department->currentIndex(), -1);
        department->setFocus();
        QCOMPARE(m_edit->focusWidget(), department);

        // Builds a wheel event at the widget's centre with only a vertical angle delta and sends
        // it at once; 120 is one notch, and a negative value scrolls down.
        auto wheel = [](QWidget *over, int delta) {
            const QPointF at(over->rect().center());
            QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(over, &event);
        };
        // One notch down over the name field moves the focused department box from no row to row
        // 0.
        wheel(m_edit->findChild<QLineEdit *>(u"Edit1"_s), -120); // over the name field
        QCOMPARE(department->currentIndex(), 0);
        // Two notches over the position box still turn the department box, from 0 to 2; the
        // position box stays unset.
        wheel(position, -240); // over another look-up: two steps down
        QCOMPARE(department->currentIndex(), 2);
        QCOMPARE(position->currentIndex(), -1);
        // One notch up over the department box goes from 2 to 1.
        wheel(department, 120);
        QCOMPARE(department->currentIndex(), 1);
        // departmentText returns the caption of the current department row.
        QCOMPARE(m_edit->departmentText(), department->itemText(1));
        m_edit->hide();

        // The choice holds when the card is prepared for a new worker, but
        // not for a worker who has a position of his own.
        m_edit->prepareNew();
        QCOMPARE(department->currentIndex(), 1);
        // With an empty stored position, the box is reset to no row.
        m_edit->prepareChange(m_ivanov, u"Иванов Иван"_s, QString());
        QCOMPARE(department->currentIndex(), -1);
    }

    // The card shows the department the worker has, so saving a rename
    // keeps it.
    void changeShowsStoredDepartment()
    {
        // Склад is a seeded department, so the box can select it by caption.
        m_edit->prepareChange(m_ivanov, u"Иванов Иван"_s, u"Склад"_s);
        auto *department = m_edit->findChild<QComboBox *>(u"DBLookupComboBox2"_s);
        QCOMPARE(department->currentText(), u"Склад"_s);
        QCOMPARE(m_edit->departmentText(), u"Склад"_s);
    }

    // A worker whose stored position names no department gets an empty box,
    // not the department of the worker shown before, and a rename keeps
    // his position.
    void changeKeepsAPositionThatIsNoDepartment_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << QString();
        QTest::newRow("an older text") << u"Слесарь"_s;
    }
    void changeKeepsAPositionThatIsNoDepartment()
    {
        QFETCH(QString, stored);
        // A second worker is shown first with Склад, to check that the box does not carry it over
        // to Иванов.
        const int other = m_db.addWorker(u"Петров Пётр"_s);
        // stored is either empty or "Слесарь", a position caption that names no department.
        m_db.exec(u"update accounts_dep.person set s_staffpos_hl=:p where id=:id"_s,
                  {{u"p"_s, stored}, {u"id"_s, m_ivanov}});
        m_edit->prepareChange(other, u"Петров Пётр"_s, u"Склад"_s);
        auto *department = m_edit->findChild<QComboBox *>(u"DBLookupComboBox2"_s);
        QCOMPARE(department->currentText(), u"Склад"_s);

        m_edit->prepareChange(m_ivanov, u"Иванов Иван"_s, stored);
        // The box is cleared rather than left at Склад, and departmentText is empty.
        QCOMPARE(department->currentIndex(), -1);
        QVERIFY(m_edit->departmentText().isEmpty());
        m_edit->findChild<QLineEdit *>(u"Edit1"_s)->setText(u"Иванов Иван Иванович"_s);
        // save is called directly, without running the card as a dialog.
        m_edit->save();
        // coalesce turns a null position into '', so the empty row compares as "|Иванов Иван
        // Иванович".
        QCOMPARE(m_db.scalar(u"select coalesce(s_staffpos_hl, '') || '|' || fio from accounts_dep.person "
                             "where id=:id"_s,
                             {{u"id"_s, m_ivanov}})
                     .toString(),
                 stored + u"|Иванов Иван Иванович"_s);
    }

    // A database error stops the action with the driver's message; no
    // window is left hanging.
    void databaseErrorIsShown()
    {
        // While the table is renamed, every query on accounts_dep.person fails with a driver
        // error.
        m_db.exec(u"alter table accounts_dep.person rename to person_away"_s);
        const std::optional<WorkerPick> picked = m_window->pick(WorkersWindow::EntryWorker);
        m_db.exec(u"alter table accounts_dep.person_away rename to person"_s);
        // The failed pick returns no worker and shows exactly one message.
        QVERIFY(!picked);
        QCOMPARE(m_messages.shown.size(), 1);
        // The driver's message names the missing relation, so it contains "person".
        QVERIFY2(m_messages.lastText().contains(u"person"_s), qPrintable(m_messages.lastText()));

        // The card stays open to try again.
        m_messages.clear();
        m_edit->prepareNew();
        m_edit->findChild<QLineEdit *>(u"Edit1"_s)->setText(u"Новиков"_s);
        // The result is set to Rejected first, so a later accept can be seen.
        m_edit->setResult(QDialog::Rejected);
        m_db.exec(u"alter table accounts_dep.person rename to person_away"_s);
        // The save fails: one message is shown, the result stays Rejected and the card is not
        // accepted.
        button(m_edit, u"Button1"_s)->click();
        m_db.exec(u"alter table accounts_dep.person_away rename to person"_s);
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_edit->result(), int(QDialog::Rejected));
        // The same click, with the table back in place, saves and accepts the card.
        button(m_edit, u"Button1"_s)->click();
        QCOMPARE(m_edit->result(), int(QDialog::Accepted));
        // Exactly one row is stored, so the failed attempt wrote nothing.
        QCOMPARE(m_db.count(u"accounts_dep.person where fio='Новиков'"_s), 1);
    }

private:
    DataModule &data() { return m_db.data(); }
    // Workers, as the list window shows it.
    Dataset &workers() const { return *child<DataGrid>(m_window, u"DBGrid1"_s)->dataset(); }

    // Lives as long as the test object, across all tests; only the person rows are reset in init.
    test::TestDatabase m_db;
    // Tests read the shown messages from this object (text, caption and icon) and set the answers
    // it gives.
    test::ScriptedMessages m_messages;
    std::unique_ptr<TestHost> m_host;
    std::unique_ptr<BooksModule> m_books;
    // These two pointers are not owned: both point into m_books and are reassigned in init.
    WorkerEditWindow *m_edit = nullptr;
    WorkersWindow *m_window = nullptr;
    // Ids come from addWorker in init and change in every test, since the rows are recreated.
    int m_ivanov = 0;
    int m_ivanenko = 0;
};

// QTEST_MAIN creates the application object and runs each private slot, calling init before it and
// cleanup after it.
QTEST_MAIN(WorkersTest)
#include "tst_workers.moc"
