// The production entry window (Form11) driven offscreen through its whole
// flow against the test database: picks, prices, validation, duplicates,
// insert and change with the worker's hours kept.  Its auxiliary workers are
// in tst_auxiliaryworkers.cpp.

#include "entryfixture.h"

// Each slot drives m_window and reads the outcome back through m_messages, m_pickers, m_db and the
// main window's journals. Every test adds its own worker, so its journal rows and timesheet cells
// can be counted by that worker alone, whatever rows other tests left.
class EntryWindowTest : public QObject, public EntryFixture
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls initTestCase once before the first test, and calls init and cleanup around
    // every test function and every data row, so each row starts from a freshly initialised
    // fixture.
    void initTestCase() { setUpFixture(); }
    void init() { initFixture(); }
    void cleanup() { cleanupFixture(); }

    // A new entry from the pick to the saved row, its hours and the
    // journal read again on it.
    void newEntryIsSaved()
    {
        const int worker = m_db.addWorker(u"Иванов И.И."_s);
        // Shift 3 is set on the main window before opening. It comes back as call.shift, as s3 in
        // the saved row and as the shift-3 day cell checked after the window closes.
        m_main->setCurrentShift(3);
        // Checking CBox1 on the main window is what reaches the operation picker as dayOff true.
        m_main->findChild<QCheckBox *>(u"CBox1"_s)->setChecked(true);
        within(&EntryWindow::openNew, [&] {
            QCOMPARE(m_window->windowTitle(), u"Заведение новой позиции (11)"_s);
            QCOMPARE(m_window->mode(), EntryWindow::NewEntry);
            QCOMPARE(m_window->findChild<QDateEdit *>(u"DTimeP"_s)->date(), kToday);
            QCOMPARE(field(u"Edit4"_s)->text(), u"0"_s);
            QCOMPARE(field(u"Edit6"_s)->text(), u"0"_s);
            // Base price 10 and final price 24. The row later stores cena 24.0000, so the final
            // price is the one written.
            pick(worker, u"Иванов И.И."_s, m_assembly, u"10"_s, u"24"_s);
            // Exactly one worker pick was asked for, and it was in the EntryWorker mode.
            QCOMPARE(m_pickers.workerModes, QList<WorkersWindow::Mode>{WorkersWindow::EntryWorker});
            QCOMPARE(m_pickers.operationCalls.size(), 1);
            const auto call = m_pickers.operationCalls.first();
            // The list without the hanging distribution (what it offers is
            // tested with the price list).
            QCOMPARE(call.list, OperationList::EntryPick);
            QCOMPARE(call.locate, 0);
            QCOMPARE(call.dayOff, true);
            QCOMPARE(call.shift, 3);
            QCOMPARE(field(u"Edit1"_s)->text(), u"Иванов И.И."_s);
            QCOMPARE(field(u"Edit2"_s)->text(), u"КР-1; Сборка; Готовая продукция"_s);
            // Quantity 12, defects 2, hours 8. These reappear as q12, b2 and t8 in the row text
            // below.
            type(u"12"_s, u"2"_s, u"8"_s);
            click(u"Button1"_s);
            // On failure, QVERIFY2 prints the text of the last message shown, so an unexpected
            // refusal names itself.
            QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.lastText()));

            // Locked entry, auxiliary part offered.
            for (const auto &name : {u"Edit1"_s, u"Edit3"_s, u"Edit6"_s, u"Edit9"_s})
                QVERIFY(!field(name)->isEnabled());
            // After a save the first stage is closed. Both the save and the worker pick are
            // disabled, while the auxiliary check box is opened.
            QVERIFY(!button(u"Button1"_s)->isEnabled());
            QVERIFY(!button(u"Button3"_s)->isEnabled());
            QVERIFY(m_window->findChild<QCheckBox *>(u"CheckBox1"_s)->isEnabled());
            QVERIFY(!button(u"Button5"_s)->isEnabled());
        });
        // The id of the row just inserted, kept by the window after it closes.
        const int id = m_window->rowId();
        QVERIFY(id > 0);
        // rowText flattens the stored row. The three arg calls fill %1, %2 and %3 in order with
        // the worker, the product and the operation.
        QCOMPARE(
            rowText(id),
            u"w%1 i%2 o%3 cena 24.0000 q12 b2 2025-03-05 s3 c0 t8 no prize 0 links 0 0 0 0 0"_s.arg(worker)
                .arg(m_product)
                .arg(m_assembly));
        // The vvod column holds the server's current date at insert time, separate from the date
        // chosen in DTimeP.
        QCOMPARE(m_db.scalar(u"select vvod::date = current_date from accounts_dep.smena where id=:id"_s,
                             {{u"id"_s, id}})
                     .toBool(),
                 true);
        // The shift-3 cell for today already holds the 8 hours, so saving also updated the
        // timesheet.
        QCOMPARE(dayCell(worker, 3, kToday), 8);
        // The shift-3 journal on the main window was read again and now contains the new row.
        Dataset &journal = m_main->journals().shift(3);
        QVERIFY(journal.locate(u"id"_s, id));
    }

    // Prices shown to four decimals, half away from zero on the exact value;
    // the sum ignores defects; the row carries the price as shown.
    void prices_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("final");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("shownFinal");
        QTest::addColumn<QString>("shownSum");
        QTest::addColumn<QString>("stored");
        // A final price of 0.12345 is shown as 0.1235. The sum 3 × 0.12345 = 0.37035 is shown as
        // 0.3704, which is not 3 × 0.1235 = 0.3705, so the sum is rounded from the exact price.
        QTest::newRow("half up at the fifth decimal")
            << u"0.12345"_s << u"0.12345"_s << u"3"_s << u"0.1235"_s << u"0.3704"_s << u"0.1235"_s;
        // A final price of 12 from base 10, with 7 × 12 = 84. It is stored with four decimals as
        // 12.0000.
        QTest::newRow("shift 3 factor") << u"10"_s << u"12"_s << u"7"_s << u"12"_s << u"84"_s << u"12.0000"_s;
        // A final price of 8.000040 is shown as 8 and stored as 8.0000. The sum is 10 × 8.00004 =
        // 80.0004, so the fraction dropped from the shown price still counts in the sum.
        QTest::newRow("long fraction")
            << u"3.33335"_s << u"8.000040"_s << u"10"_s << u"8"_s << u"80.0004"_s << u"8.0000"_s;
    }
    void prices()
    {
        QFETCH(QString, base);
        QFETCH(QString, final);
        QFETCH(QString, quantity);
        QFETCH(QString, shownFinal);
        QFETCH(QString, shownSum);
        QFETCH(QString, stored);
        const int worker = m_db.addWorker(u"Цены Ц.Ц."_s);
        within(&EntryWindow::openNew, [&] {
            pick(worker, u"Цены Ц.Ц."_s, m_assembly, base, final);
            type(quantity, u"1"_s, u"8"_s);
            // The expected base text is computed with Decimal rounding to four places rather than
            // listed, so it follows the same rounding as the shown final price.
            QCOMPARE(field(u"Edit8"_s)->text(), Decimal::parse(base)->rounded(4).toString());
            QCOMPARE(field(u"Edit7"_s)->text(), shownFinal);
            // Leaving the quantity recomputes the sum.
            QVERIFY(QTest::qWaitForWindowActive(m_window));
            // Entering the quantity and then leaving it for the hours runs the window's leave
            // handling. QTRY waits until the event loop has delivered both focus changes.
            field(u"Edit3"_s)->setFocus();
            QTRY_VERIFY(field(u"Edit3"_s)->hasFocus());
            field(u"Edit6"_s)->setFocus();
            QTRY_COMPARE(field(u"Edit9"_s)->text(), shownSum);
            click(u"Button1"_s);
        });
        // Read as text so the check sees the stored scale, such as 12.0000 rather than 12.
        QCOMPARE(m_db.scalar(u"select cena::text from accounts_dep.smena where id=:id"_s,
                             {{u"id"_s, m_window->rowId()}})
                     .toString(),
                 stored);
    }

    void emptyQuantityOrHoursBecomeZeroOnLeaving()
    {
        within(&EntryWindow::openNew, [&] {
            QVERIFY(QTest::qWaitForWindowActive(m_window));
            // Each field is emptied, entered and left through Edit4. Leaving it must put 0 back.
            for (const QString &name : {u"Edit3"_s, u"Edit6"_s}) {
                field(name)->clear();
                field(name)->setFocus();
                QTRY_VERIFY(field(name)->hasFocus());
                field(u"Edit4"_s)->setFocus();
                QTRY_COMPARE(field(name)->text(), u"0"_s);
            }
        });
    }

    void missingFieldsAreRefused_data()
    {
        QTest::addColumn<bool>("worker");
        QTest::addColumn<bool>("operation");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("defects");
        QTest::addColumn<QString>("hours");
        QTest::newRow("no worker") << false << true << u"1"_s << u"0"_s << u"8"_s;
        QTest::newRow("no operation") << true << false << u"1"_s << u"0"_s << u"8"_s;
        QTest::newRow("no quantity") << true << true << u""_s << u"0"_s << u"8"_s;
        // Two spaces count as an empty defects field.
        QTest::newRow("no defects") << true << true << u"1"_s << u"  "_s << u"8"_s;
        QTest::newRow("no hours") << true << true << u"1"_s << u"0"_s << u""_s;
    }
    void missingFieldsAreRefused()
    {
        QFETCH(bool, worker);
        QFETCH(bool, operation);
        QFETCH(QString, quantity);
        QFETCH(QString, defects);
        QFETCH(QString, hours);
        const int id = m_db.addWorker(u"Пустов П.П."_s);
        within(&EntryWindow::openNew, [&] {
            // Picks are queued only for the rows that want them. The Button3 and Button4 clicks
            // run in every row, and an empty queue leaves that field unfilled.
            if (worker)
                m_pickers.workers << WorkerPick{id, u"Пустов П.П."_s, 0};
            if (operation)
                m_pickers.operations << operationPick(m_assembly, u"10"_s, u"10"_s);
            click(u"Button3"_s);
            click(u"Button4"_s);
            field(u"Edit3"_s)->setText(quantity);
            field(u"Edit4"_s)->setText(defects);
            field(u"Edit6"_s)->setText(hours);
            click(u"Button1"_s);
            // Exactly one message is shown, the general one, whichever field is missing.
            QCOMPARE(m_messages.texts(), QStringList{u"Все поля должны быть заполнены!"_s});
            QCOMPARE(m_messages.shown.first().caption, u"Ошибка"_s);
            QVERIFY(button(u"Button1"_s)->isEnabled()); // still the first stage
        });
        // A refusal writes nothing for this worker.
        QCOMPARE(m_db.count(u"accounts_dep.smena where w_id=:w"_s, {{u"w"_s, id}}), 0);
    }

    // More than the 24 hours of a day is refused and nothing is written; the
    // window stays at its first stage.  A point typed is dropped, so 24.01
    // arrives as 2401.
    void hoursOfADay_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saved");
        // 24 is the largest accepted value. 25 and 24.01 (arriving as 2401) are both over it.
        QTest::newRow("24") << u"24"_s << true;
        QTest::newRow("25") << u"25"_s << false;
        QTest::newRow("24.01") << u"24.01"_s << false;
    }
    void hoursOfADay()
    {
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        const int worker = m_db.addWorker(u"Суточный С.С."_s);
        within(&EntryWindow::openNew, [&] {
            pick(worker, u"Суточный С.С."_s, m_assembly, u"10"_s, u"10"_s);
            // Hours are left empty here so keyClicks types them through the field's own input
            // rules. That is where the point is dropped.
            type(u"12"_s, u"0"_s, QString());
            QTest::keyClicks(field(u"Edit6"_s), typed);
            click(u"Button1"_s);
            QCOMPARE(m_messages.texts(),
                     saved ? QStringList()
                           : QStringList{u"В сутках 24 часа: часов не может быть больше 24."_s});
            if (!saved)
                QCOMPARE(m_messages.shown.first().caption, u"Ошибка"_s);
            // Button1 stays enabled only when the save was refused and the window is still at its
            // first stage.
            QCOMPARE(button(u"Button1"_s)->isEnabled(), !saved);
        });
        // A saved entry writes one journal row and one timesheet row. A refused one writes
        // neither.
        QCOMPARE(m_db.count(u"accounts_dep.smena where w_id=:w"_s, {{u"w"_s, worker}}), saved ? 1 : 0);
        QCOMPARE(m_db.count(u"accounts_dep.h_tabel where w_id=:w"_s, {{u"w"_s, worker}}), saved ? 1 : 0);
        if (saved)
            QCOMPARE(dayCell(worker, 1, kToday), 24);
    }

    void numberFieldsTakeDigitsOnly()
    {
        within(&EntryWindow::openNew, [&] {
            m_pickers.operations << operationPick(m_painting, u"5"_s, u"5"_s); // so that Edit5 is usable
            click(u"Button4"_s);
            for (const QString &name : {u"Edit3"_s, u"Edit4"_s, u"Edit5"_s, u"Edit6"_s}) {
                QLineEdit *edit = field(name);
                edit->clear();
                // From "1a2-3,4 ." only the digits 1, 2, 3 and 4 are kept, giving 1234. The
                // backspace then removes the 4, leaving 123.
                QTest::keyClicks(edit, u"1a2-3,4 ."_s);
                QTest::keyClick(edit, Qt::Key_Backspace);
                QCOMPARE(edit->text(), u"123"_s);
            }
        });
    }

    // Colour is asked for painting operations only ("краска" in any case).
    void paintingNeedsAColour()
    {
        const int worker = m_db.addWorker(u"Малярова М.М."_s);
        within(&EntryWindow::openNew, [&] {
            QLineEdit *colour = field(u"Edit5"_s);
            auto *colourLabel = m_window->findChild<QLabel *>(u"Label6"_s);
            QVERIFY(!colour->isEnabled());
            pick(worker, u"Малярова М.М."_s, m_painting, u"5"_s, u"5"_s);
            QVERIFY(colour->isEnabled());
            QVERIFY(colourLabel->isEnabled());
            type(u"10"_s, u"0"_s, u"8"_s);
            // A painting operation with the colour empty is refused with the general
            // missing-fields message.
            click(u"Button1"_s);
            QCOMPARE(m_messages.texts(), QStringList{u"Все поля должны быть заполнены!"_s});
            colour->setText(u"7"_s);
            // Another operation clears the colour and closes the field again.
            m_pickers.operations << operationPick(m_assembly, u"10"_s, u"10"_s);
            click(u"Button4"_s);
            QVERIFY(!colour->isEnabled());
            QVERIFY(!colourLabel->isEnabled());
            QCOMPARE(colour->text(), QString());
            m_pickers.operations << operationPick(m_painting, u"5"_s, u"5"_s);
            click(u"Button4"_s);
            // After painting is picked again, colour 3 is typed, and that value is the one stored.
            colour->setText(u"3"_s);
            click(u"Button1"_s);
        });
        QCOMPARE(m_db.scalar(u"select color from accounts_dep.smena where id=:id"_s,
                             {{u"id"_s, m_window->rowId()}})
                     .toInt(),
                 3);
    }

    // A copy saved as it is repeats its row and is refused; another date or
    // colour makes it a new row.
    void copyIsRefusedUntilItDiffers_data()
    {
        QTest::addColumn<int>("addDays");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("saved");
        QTest::newRow("unchanged") << 0 << u"4"_s << false;
        QTest::newRow("another date") << 1 << u"4"_s << true;
        QTest::newRow("another colour") << 0 << u"5"_s << true;
    }
    void copyIsRefusedUntilItDiffers()
    {
        QFETCH(int, addDays);
        QFETCH(QString, colour);
        QFETCH(bool, saved);
        const int worker = m_db.addWorker(u"Копиев К.К."_s);
        // The original row is on today's date with colour 4, which the copy shows in Edit5.
        const int original = m_db.addJournalRow(worker, m_painting, kToday, 1, 8, u"no"_s, 4);
        selectRow(1, original);
        within(&EntryWindow::openCopy, [&] {
            QCOMPARE(m_window->mode(), EntryWindow::CopyEntry);
            QCOMPARE(m_window->windowTitle(), u"Изменение данных о позиции (11)"_s);
            QCOMPARE(field(u"Edit5"_s)->text(), u"4"_s);
            QCOMPARE(field(u"Edit7"_s)->text(), u"10"_s);
            QCOMPARE(field(u"Edit8"_s)->text(), u"5"_s);
            QCOMPARE(field(u"Edit9"_s)->text(), u"120"_s);
            auto *date = m_window->findChild<QDateEdit *>(u"DTimeP"_s);
            // addDays 0 keeps the date, so only the colour column can make the copy differ.
            date->setDate(date->date().addDays(addDays));
            field(u"Edit5"_s)->setText(colour);
            click(u"Button1"_s);
        });
        // The window ends closed whether the copy was saved or refused.
        QCOMPARE(m_window->mode(), EntryWindow::Closed);
        QCOMPARE(m_messages.texts(),
                 saved ? QStringList() : QStringList{u"Позиция с такими параметрами уже заведена!"_s});
        QCOMPARE(m_db.count(u"accounts_dep.smena where w_id=:w"_s, {{u"w"_s, worker}}), saved ? 2 : 1);
        if (saved) {
            QVERIFY(m_window->rowId() != original);
            // A new date puts 8 hours into a fresh day cell. The same day with another colour adds
            // to the original's 8, giving 16.
            QCOMPARE(dayCell(worker, 1, kToday.addDays(addDays)), addDays ? 8 : 16);
        }
    }

    // A change may keep its own values but not take another row's.
    void changeIsRefusedOnlyAgainstOtherRows()
    {
        const int worker = m_db.addWorker(u"Менялов М.М."_s);
        // The first row has colour 3 and mark ok. The second has colour 5 and 2 hours on the same
        // day.
        const int first = m_db.addJournalRow(worker, m_painting, kToday, 1, 8, u"ok"_s, 3);
        m_db.addJournalRow(worker, m_painting, kToday, 1, 2, u"no"_s, 5);
        selectRow(1, first);
        within(&EntryWindow::openChange, [&] {
            QCOMPARE(m_window->mode(), EntryWindow::ChangeEntry);
            // Colour 5 would make the first row equal to the second one, so the change is refused.
            field(u"Edit5"_s)->setText(u"5"_s);
            click(u"Button1"_s);
            QCOMPARE(m_messages.texts(), QStringList{u"Позиция с такими параметрами уже заведена!"_s});
            m_messages.clear();
            // Back to its own colour 3 with 6 hours. Matching its own stored values is not counted
            // as a duplicate.
            field(u"Edit5"_s)->setText(u"3"_s);
            field(u"Edit6"_s)->setText(u"6"_s);
            click(u"Button1"_s);
            QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.lastText()));
        });
        QCOMPARE(m_window->rowId(), first);
        // The change keeps the mark and writes the new hours into the day.
        QCOMPARE(m_db.scalar(u"select ok || ' ' || time from accounts_dep.smena where id=:id"_s,
                             {{u"id"_s, first}})
                     .toString(),
                 u"ok 6"_s);
        // The day cell is the changed row's 6 plus the other row's 2.
        QCOMPARE(dayCell(worker, 1, kToday), 8);
    }

    // Moving a row to another day or worker takes its hours from the old
    // day cell, which no row holds any more.
    void changeMovesTheHours_data()
    {
        QTest::addColumn<bool>("otherWorker");
        QTest::addColumn<int>("addDays");
        QTest::newRow("another date") << false << 1;
        QTest::newRow("another worker") << true << 0;
        // kToday is 2025-03-05, the date the saved row carries in newEntryIsSaved. Twenty-seven
        // days later is 1 April, so the hours move into the next month's timesheet row.
        QTest::newRow("next month") << false << 27;
    }
    void changeMovesTheHours()
    {
        QFETCH(bool, otherWorker);
        QFETCH(int, addDays);
        const int worker = m_db.addWorker(u"Старов С.С."_s);
        const int other = m_db.addWorker(u"Новиков Н.Н."_s);
        // Three hours stay on today, so the old day cell must drop back to 3 after the move.
        m_db.addJournalRow(worker, m_painting, kToday, 1, 3, u"no"_s, 1); // stays on the day
        m_db.addJournalRow(worker, m_painting, kToday.addDays(-1), 1, 5, u"no"_s,
                           1); // another day of the month
        // Set inside the window's run so the change below can select the same row.
        int moved = 0;
        within(&EntryWindow::openNew, [&] {
            pick(worker, u"Старов С.С."_s, m_assembly, u"10"_s, u"10"_s);
            m_pickers.operations.clear();
            type(u"1"_s, u"0"_s, u"8"_s);
            click(u"Button1"_s);
            moved = m_window->rowId();
        });
        // The cell holds 3 from the row already there plus 8 from the new row, giving 11.
        QCOMPARE(dayCell(worker, 1, kToday), 11);
        QCOMPARE(dayCell(worker, 1, kToday.addDays(-1)), 0); // not kept by the upkeep yet

        selectRow(1, moved);
        const QDate newDate = kToday.addDays(addDays);
        const int newWorker = otherWorker ? other : worker;
        within(&EntryWindow::openChange, [&] {
            if (otherWorker) {
                m_pickers.workers << WorkerPick{other, u"Новиков Н.Н."_s, 0};
                click(u"Button3"_s);
            }
            m_window->findChild<QDateEdit *>(u"DTimeP"_s)->setDate(newDate);
            click(u"Button1"_s);
            QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.lastText()));
        });
        // Only the 3-hour row is left on the old day.
        QCOMPARE(dayCell(worker, 1, kToday), 3);
        // The moved 8 hours land in the new worker's or new date's cell.
        QCOMPARE(dayCell(newWorker, 1, newDate), 8);
    }

    // Rows of the special operations are neither changed nor copied here.
    void specialRowsOpenNothing_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("auxiliary worker") << 7779;
        QTest::newRow("hanging") << 7784;
        QTest::newRow("household") << 7777;
    }
    void specialRowsOpenNothing()
    {
        QFETCH(int, operation);
        const int worker = m_db.addWorker(u"Особов О.О."_s);
        selectRow(1, m_db.addJournalRow(worker, operation, kToday, 1, 8));
        bool shown = false;
        // The timer fires only once the event loop runs. If either open call showed the window
        // modally, the timer would record that and reject it, so the test cannot hang.
        QTimer::singleShot(0, m_window, [&] {
            shown = m_window->isVisible();
            m_window->reject();
        });
        m_window->openChange();
        m_window->openCopy();
        // Spins the event loop so the timer still fires when neither call opened anything.
        QTest::qWait(10);
        QVERIFY(!shown);
    }

    // The picks through the books themselves: the workers list with its hours
    // prompt for an auxiliary worker, and the price list positioned on the
    // row's operation.
    void picksThroughTheBooks()
    {
        // With no pickers set, the window opens the real price and worker lists, which the onModal
        // handlers below answer.
        m_window->setPickers(nullptr);
        const int worker = m_db.addWorker(u"Книжный К.К."_s);
        const int helper = m_db.addWorker(u"Книжный-Подсобный К.П."_s);
        const int row = m_db.addJournalRow(worker, m_assembly, kToday, 1, 8);
        selectRow(1, row);
        within(&EntryWindow::openCopy, [&] {
            // The price list opens on the row's operation; "Выбрать" takes it.
            bool priceListShown = false;
            // The handler is registered before the click that opens Form4, so it runs while that
            // modal list is up.
            onModal(u"Form4"_s, [&](QDialog *list) {
                priceListShown = true;
                QCOMPARE(list->findChild<DataGrid *>(u"DBGrid1"_s)->dataset()->intValue(u"id"_s), m_assembly);
                list->findChild<QPushButton *>(u"Button2"_s)->click();
            });
            click(u"Button4"_s);
            QVERIFY(priceListShown);
            QCOMPARE(field(u"Edit2"_s)->text(), u"КР-1; Сборка; Готовая продукция"_s);
            QCOMPARE(field(u"Edit7"_s)->text(), u"10"_s);
            // The copy is moved two days so it does not repeat the original row and can be saved.
            m_window->findChild<QDateEdit *>(u"DTimeP"_s)->setDate(kToday.addDays(2));
            click(u"Button1"_s);
            QVERIFY2(m_messages.shown.isEmpty(), qPrintable(m_messages.lastText()));
            // Opening the auxiliary part, which the save has just enabled.
            m_window->findChild<QCheckBox *>(u"CheckBox1"_s)->click();

            // The workers list, then its hours prompt.
            bool promptShown = false;
            onModal(u"Form5"_s, [&](QDialog *list) {
                // The prompt is nested because it opens from inside the workers list, while that
                // list is still modal.
                onModal(u"Form132"_s, [&](QDialog *prompt) {
                    promptShown = true;
                    QTest::keyClicks(prompt->findChild<QLineEdit *>(u"Edit1"_s), u"4"_s);
                    prompt->findChild<QPushButton *>(u"Button1"_s)->click();
                });
                list->findChild<QLineEdit *>(u"Edit1"_s)->setText(u"Книжный-"_s);
                list->findChild<QPushButton *>(u"Button2"_s)->click();
                // Closes the list if choosing left it open, so the outer modal loop can return.
                if (list->isVisible())
                    list->close();
            });
            click(u"Button5"_s);
            QVERIFY(promptShown);
            Dataset &aux = *m_window->findChild<DataGrid *>(u"DBGrid1"_s)->dataset();
            QCOMPARE(aux.recordCount(), 1);
            QCOMPARE(aux.intValue(u"id"_s), helper);
            QCOMPARE(aux.decimal(u"f_count"_s), money("35")); // 10 × 0.7 × 10 / 8 = 8.75 an hour, 4 hours
        });
    }
};

// QTEST_MAIN builds the application object and runs every slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(EntryWindowTest)
#include "tst_entrywindow.moc"
