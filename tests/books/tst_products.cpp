// The products book: the duplicate test on the mark, the "Расценка" number,
// the deletion cascade with its questions, the reserved
// products, the filter and the hand-over in pick mode.

#include "books/booksmodule.h"
#include "books/producteditwindow.h"
#include "books/productsstore.h"
#include "books/productswindow.h"
#include "core/datamodule.h"
#include "db/dberror.h"
#include "db/decimal.h"
#include "guitest.h"
#include "journal/hoursupkeep.h"
#include "modulehost.h"
#include "scriptedmessages.h"
#include "testdatabase.h"
#include "widgets/datagrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;
using namespace kordel::test;

namespace {

// Refusal that save returns when the trimmed mark is empty, the massa text is blank, or the group
// is 0. The editor window also shows it when its save button is clicked on empty fields.
const QString kIncomplete = u"Все поля должны быть заполнены!"_s;
// Refusal for massa text that is not a number, as in "1.2.3" or "12a". A comma is accepted as the
// decimal separator, so "12,5" is stored as 12.500000 (see savedAsTyped).
const QString kNotANumber = u"В поле «Расценка» должно быть число!"_s;
// Refusal when the trimmed mark equals another product's mark regardless of case, Cyrillic
// included. A change that keeps the product's own mark in any case is not refused.
const QString kDuplicate = u"Такая марка изделия уже заведена!"_s;
// First deletion question; it is asked only when the delete plan counts operations
// (plan.operations > 0).
const QString kAskOperations = u"По изделию есть расценки они будут удалены!!!"_s;
// Asked instead of kAskProduct when the plan counts journal rows of any date. The trailing blank
// is part of the compared text.
const QString kAskWithJournal = u"По изделию есть операции в текущем, предыдущем месяцах и ранее, они будут "
                                "удалены. Удалить изделие? "_s;
// Product question asked when no journal rows refer to the product; the trailing blank is part of
// the text.
const QString kAskProduct = u"Удалить изделие? "_s;

} // namespace

// One database, one books module and one products window are shared by every test; init trims the
// data back before each test and each data row, so a row's products never leak into the next.
class ProductsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order matters: create and connect must succeed before any rows are added. The worker and
    // kind added here survive init, whose deletes do not touch them, so m_worker and m_kind stay
    // valid for all tests.
    void initTestCase()
    {
        QVERIFY2(m_db.create(), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
        m_worker = m_db.addWorker(u"Петров П.П."_s);
        m_kind = m_db.addKind(u"Сборка"_s);
        // The host wraps the connected database and gives the module the context it initializes
        // from.
        m_host = std::make_unique<TestHost>(m_db.data());
        m_books = std::make_unique<BooksModule>();
        m_books->initialize(m_host->context());
        // m_window refers to the module's products window, so it is only usable while m_books
        // lives.
        m_window = &m_books->products();
    }

    // Runs before each test function and each data row.
    void init()
    {
        // Every test starts from the reserved rows only.
        for (const QString &statement :
             {u"delete from accounts_dep.smena"_s, u"delete from accounts_dep.norm where o_id < 7776"_s,
              u"delete from accounts_dep.oper where id < 7776"_s,
              u"delete from cmn_gds_and_srv.gds_and_srv where id >= 100000"_s,
              u"delete from cmn_classifier.item where id > 1"_s})
            m_db.exec(statement);
        // The group must be recreated every time, because the classifier delete above removes
        // every item whose id is above 1; m_group therefore changes between rows.
        m_group = m_db.addGroup(u"Корпуса"_s);
        // Clears the scripted answers and the shown messages, so checks such as "shown.isEmpty()"
        // see only this test's messages.
        m_messages.clear();
    }

    // Product "Деталь-А" (massa 1) and "Корпус" exist; `change` edits the first.
    void save_data()
    {
        // When true, the product "Деталь-А" is saved under its own id; when false, id 0 asks for a
        // new product.
        QTest::addColumn<bool>("change");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("massa");
        QTest::addColumn<bool>("withGroup");
        // The expected refusal text; an empty string means the save must pass and write.
        QTest::addColumn<QString>("message"); // the refusal; empty when written
        // Passes: the mark is unused, the massa is a number and a group is set.
        QTest::newRow("new mark") << false << u"Крышка"_s << u"2"_s << true << QString();
        QTest::newRow("Cyrillic mark in another case")
            << false << u"дЕТАЛЬ-а"_s << u"2"_s << true << kDuplicate;
        QTest::newRow("blanks around an existing mark")
            << false << u"  Корпус "_s << u"2"_s << true << kDuplicate;
        QTest::newRow("change keeps its own mark") << true << u"Деталь-А"_s << u"3"_s << true << QString();
        QTest::newRow("change keeps its own mark in capitals")
            << true << u"ДЕТАЛЬ-А"_s << u"3"_s << true << QString();
        QTest::newRow("change to another product's mark")
            << true << u"корпус"_s << u"3"_s << true << kDuplicate;
        // A mark made only of blanks trims to empty, so it counts as missing rather than as a
        // duplicate.
        QTest::newRow("mark of blanks") << false << u"   "_s << u"2"_s << true << kIncomplete;
        QTest::newRow("no Расценка") << false << u"Крышка"_s << u" "_s << true << kIncomplete;
        QTest::newRow("no group") << false << u"Крышка"_s << u"2"_s << false << kIncomplete;
        QTest::newRow("change without a group") << true << u"Деталь-А"_s << u"3"_s << false << kIncomplete;
        QTest::newRow("two points") << false << u"Крышка"_s << u"1.2.3"_s << true << kNotANumber;
        QTest::newRow("letters") << true << u"Деталь-А"_s << u"12a"_s << true << kNotANumber;
    }
    // Calls the store directly, without windows, and checks both the Checked result and what
    // reached accounts_dep.izdel.
    void save()
    {
        QFETCH(bool, change);
        QFETCH(QString, mark);
        QFETCH(QString, massa);
        QFETCH(bool, withGroup);
        QFETCH(QString, message);
        // "Деталь-А" starts with massa 1, so an unchanged row reads back as "1.000000".
        const int first = m_db.addProduct(u"Деталь-А"_s, m_group);
        m_db.addProduct(u"Корпус"_s, m_group);
        // Count taken before the save, so the only difference afterwards can come from the save
        // itself.
        const int before = m_db.count(u"accounts_dep.izdel"_s);

        ProductsStore store(m_db.data());
        // An id of 0 means a new product and a group of 0 means none chosen. For example, "no
        // group" passes {"Крышка", "2", 0} and expects kIncomplete.
        const Checked<int> outcome = store.save(change ? first : 0, {mark, massa, withGroup ? m_group : 0});
        const bool written = message.isEmpty();
        // Success and an empty message must agree, and the message must be exactly the refusal
        // text.
        QCOMPARE(outcome.isPassed(), written);
        QCOMPARE(outcome.message(), message);
        // A new product gets a fresh positive id; a change returns the id it was given.
        if (written)
            QVERIFY(change ? outcome.value() == first : outcome.value() > 0);
        // The store tells the user nothing itself.
        QVERIFY(m_messages.shown.isEmpty());
        // The izdel count grows by one only for an accepted new product. Refusals and changes
        // leave it as it was.
        const bool added = !change && written;
        QCOMPARE(m_db.count(u"accounts_dep.izdel"_s), before + (added ? 1 : 0));
        const bool changed = change && written;
        // massa is read as text, so the check also covers its stored scale: "3" comes back as
        // "3.000000".
        const QString massaNow =
            m_db.scalar(u"select massa::text from accounts_dep.izdel where id=:id"_s, {{u"id"_s, first}})
                .toString();
        // Only an accepted change of the first product moves its massa to 3. Every other row,
        // refused ones included, must leave it at 1.
        QCOMPARE(massaNow, changed ? u"3.000000"_s : u"1.000000"_s);
    }

    // What is written is the trimmed mark, apostrophes included, and the
    // number with a comma or a point, read back through accounts_dep.izdel.
    void savedAsTyped_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("massa");
        QTest::addColumn<QString>("storedMark");
        QTest::addColumn<QString>("storedMassa");
        QTest::newRow("new, apostrophe and comma")
            << false << u"  О'Нил-12 "_s << u"12,5"_s << u"О'Нил-12"_s << u"12.500000"_s;
        QTest::newRow("new, point") << false << u"Кр.1'"_s << u"0.125"_s << u"Кр.1'"_s << u"0.125000"_s;
        QTest::newRow("change, apostrophe and comma")
            << true << u"Д'Артаньян "_s << u"7,25"_s << u"Д'Артаньян"_s << u"7.250000"_s;
        QTest::newRow("change, whole number")
            << true << u"Деталь"_s << u"40"_s << u"Деталь"_s << u"40.000000"_s;
    }
    void savedAsTyped()
    {
        QFETCH(bool, change);
        QFETCH(QString, mark);
        QFETCH(QString, massa);
        QFETCH(QString, storedMark);
        QFETCH(QString, storedMassa);
        // A second group, so a change visibly moves the product out of m_group.
        const int other = m_db.addGroup(u"Арматура"_s);
        // For a change, the old mark "Старая марка" is replaced; for a new product, id stays 0
        // until the save returns one.
        int id = change ? m_db.addProduct(u"Старая марка"_s, m_group) : 0;

        ProductsStore store(m_db.data());
        const Checked<int> saved = store.save(id, {mark, massa, other});
        QVERIFY(saved.isPassed());
        // A new product's id is known only from the save result.
        if (!change)
            id = saved.value();
        QVERIFY(id > 0);
        QVERIFY(m_messages.shown.isEmpty());

        // The store's own izdel dataset is read back, so the check covers what the list shows, not
        // only the raw table.
        Dataset &izdel = store.products();
        izdel.open();
        QVERIFY(izdel.locate(u"id"_s, id));
        // Only the surrounding blanks are removed: "  О'Нил-12 " is stored as "О'Нил-12",
        // apostrophe kept.
        QCOMPARE(izdel.text(u"marka"_s), storedMark);
        // Both separators end up in the same stored form: "12,5" becomes "12.500000" and "0.125"
        // becomes "0.125000".
        QCOMPARE(izdel.text(u"massa"_s), storedMassa);
        QCOMPARE(izdel.intValue(u"id_class_item"_s), other);
        // The nom column carries the group caption of id_class_item, here "Арматура".
        QCOMPARE(izdel.text(u"nom"_s), u"Арматура"_s);
        izdel.close();
        // The save also leaves exactly one gds_and_srv row under the same id, with an empty
        // s_description and id_msm_bs 6.
        QCOMPARE(
            m_db.count(u"cmn_gds_and_srv.gds_and_srv where id=:id and s_description='' and id_msm_bs=6"_s,
                       {{u"id"_s, id}}),
            1);
    }

    // Every journal row of the product counts for the question, however old:
    // rows go only after the question that names them.
    void remove_data()
    {
        QTest::addColumn<bool>("withOperations");
        // A null date means no journal row is added for the product.
        QTest::addColumn<QDate>("journalDate"); // null: no journal row
        // Scripted answers, one per expected question, in the order the questions are asked.
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<bool>("operationsLeft");
        QTest::addColumn<bool>("journalLeft");
        QTest::addColumn<bool>("productLeft");
        // With nothing referring to the product, only the plain question is asked, so answers has
        // one element.
        QTest::newRow("nothing refers to it")
            << false << QDate() << QList<bool>{true} << QStringList{kAskProduct} << false << false << false;
        QTest::newRow("nothing refers to it, No")
            << false << QDate() << QList<bool>{false} << QStringList{kAskProduct} << false << false << true;
        QTest::newRow("operations kept, product deleted")
            << true << QDate() << QList<bool>{false, true} << QStringList{kAskOperations, kAskProduct} << true
            << false << false;
        // "Да" to the operations removes them even though the product itself is kept.
        QTest::newRow("operations deleted, product kept")
            << true << QDate() << QList<bool>{true, false} << QStringList{kAskOperations, kAskProduct}
            << false << false << true;
        QTest::newRow("journal rows go with the product")
            << true << QDate(2024, 5, 6) << QList<bool>{true, true}
            << QStringList{kAskOperations, kAskWithJournal} << false << false << false;
        // "Нет" to both: nothing of the product goes, the journal row included.
        QTest::newRow("journal rows kept on No")
            << true << QDate(2024, 5, 6) << QList<bool>{false, false}
            << QStringList{kAskOperations, kAskWithJournal} << true << true << true;
        // A row this old is still counted by the plan, so the journal question is asked. "Да" to
        // it removes the row and the product, while "Нет" to the operations keeps them.
        QTest::newRow("a row of 31 January 2000 is named")
            << true << QDate(2000, 1, 31) << QList<bool>{false, true}
            << QStringList{kAskOperations, kAskWithJournal} << true << false << false;
        QTest::newRow("a row of 1999 is named")
            << true << QDate(1999, 12, 30) << QList<bool>{false, true}
            << QStringList{kAskOperations, kAskWithJournal} << true << false << false;
        // "Да" to the operations, yet operations remain: the one the kept journal row uses stays,
        // and only the unused one goes.
        QTest::newRow("a row of 1999 kept on No")
            << true << QDate(1999, 12, 30) << QList<bool>{true, false}
            << QStringList{kAskOperations, kAskWithJournal} << true << true << true;
    }
    // Mimics the window: reads the plan, derives the questions it would ask, then passes the
    // answers to remove.
    void remove()
    {
        QFETCH(bool, withOperations);
        QFETCH(QDate, journalDate);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, questions);
        QFETCH(bool, operationsLeft);
        QFETCH(bool, journalLeft);
        QFETCH(bool, productLeft);
        const int product = m_db.addProduct(u"Втулка"_s, m_group);
        // Something else that must survive whatever is answered.
        const int neighbour = m_db.addProduct(u"Втулка-2"_s, m_group);
        const int neighbourOperation = m_db.addOperation(m_kind, neighbour);
        m_db.addJournalRow(m_worker, neighbourOperation, QDate(2024, 5, 6), 1, 8);
        // Two operations: the journal row, if any, uses only the first, so the second is always
        // unused.
        if (withOperations) {
            const int operation = m_db.addOperation(m_kind, product);
            m_db.addOperation(m_kind, product, 1);
            if (journalDate.isValid())
                m_db.addJournalRow(m_worker, operation, journalDate, 2, 8);
        }

        ProductsStore store(m_db.data());
        // The plan is taken before remove, as the window does before asking anything.
        const ProductsStore::DeletePlan plan = store.deletePlan(product);
        QVERIFY(plan.allowed);
        // The window asks about the operations when there are any, then
        // about the product, naming the journal rows when there are any.
        QCOMPARE(plan.operations > 0, questions.first() == kAskOperations);
        QCOMPARE(plan.journalRows > 0, questions.last() == kAskWithJournal);
        // The answer to the last question decides the product in both cases.
        const bool productAnswer = answers.last();
        // The flags are: delete the operations, delete the product, delete the journal rows. The
        // first is true only if the operations question was asked and answered yes. The third is
        // true only for a yes to the journal question. Example: "journal rows kept on No" passes
        // {false, false, false}.
        store.remove(product, {questions.size() > 1 && answers.first(), productAnswer,
                               productAnswer && questions.last() == kAskWithJournal});
        QVERIFY(m_messages.shown.isEmpty());
        const Params id{{u"id"_s, product}};
        // Each check counts rows by the product id and only tests whether any are left.
        QCOMPARE(m_db.count(u"accounts_dep.oper where i_id=:id"_s, id) > 0, operationsLeft);
        QCOMPARE(m_db.count(u"accounts_dep.smena where i_id=:id"_s, id) > 0, journalLeft);
        QCOMPARE(m_db.count(u"cmn_gds_and_srv.gds_and_srv where id=:id"_s, id) > 0, productLeft);
        QCOMPARE(m_db.count(u"accounts_dep.smena where i_id=:id"_s, {{u"id"_s, neighbour}}), 1);
        QCOMPARE(m_db.count(u"accounts_dep.oper where i_id=:id"_s, {{u"id"_s, neighbour}}), 1);
    }

    // "Да" to the plain question while another workstation entered a row of
    // the product since: the row was not named, so it stays, and so does its
    // product; the operations the row does not use may go.
    void rowsEnteredSinceThePlainQuestionStay()
    {
        // Two operations, of which only one will get a journal row.
        const int product = m_db.addProduct(u"Заглушка"_s, m_group);
        const int used = m_db.addOperation(m_kind, product);
        const int unused = m_db.addOperation(m_kind, product, 1);
        ProductsStore store(m_db.data());
        // At the time of the plan there is no journal row, so the plain question would be asked.
        QCOMPARE(store.deletePlan(product).journalRows, 0);
        // The row is added after the plan, as if another workstation entered it meanwhile.
        m_db.addJournalRow(m_worker, used, QDate(2024, 5, 6), 1, 8);

        // The journal flag is false because the journal question was never asked. remove still
        // reports success.
        QVERIFY(store.remove(product, {true, true, false}));
        // The unnamed row survives, and with it the product and the operation it uses; the unused
        // operation is deleted.
        QCOMPARE(m_db.count(u"accounts_dep.smena where i_id=:id"_s, {{u"id"_s, product}}), 1);
        QCOMPARE(m_db.count(u"cmn_gds_and_srv.gds_and_srv where id=:id"_s, {{u"id"_s, product}}), 1);
        QCOMPARE(m_db.count(u"accounts_dep.oper where id=:id"_s, {{u"id"_s, used}}), 1);
        QCOMPARE(m_db.count(u"accounts_dep.oper where id=:id"_s, {{u"id"_s, unused}}), 0);
    }

    // The journal rows and the product go together or not at all.
    void failedDeletionKeepsTheJournal()
    {
        // A trigger that raises an error on deleting the gds_and_srv row whose s_caption is
        // "Занятое", the mark given to addProduct below.
        m_db.exec(u"create function public.refuse_delete() returns trigger language plpgsql as "
                  "$$ begin raise exception 'Изделие используется'; end $$"_s);
        m_db.exec(u"create trigger refuse_delete before delete on cmn_gds_and_srv.gds_and_srv for each row "
                  "when (old.s_caption = 'Занятое') execute function public.refuse_delete()"_s);
        // The guard drops the trigger and its function even when QFAIL or a failed check leaves
        // the test early, so later tests can delete freely.
        const auto dropTrigger = qScopeGuard([this] {
            m_db.exec(u"drop trigger refuse_delete on cmn_gds_and_srv.gds_and_srv"_s);
            m_db.exec(u"drop function public.refuse_delete()"_s);
        });
        const int product = m_db.addProduct(u"Занятое"_s, m_group);
        // One operation and one journal row that uses it, both of which remove would delete before
        // the product.
        m_db.addJournalRow(m_worker, m_db.addOperation(m_kind, product), QDate(2024, 5, 6), 1, 8);

        ProductsStore store(m_db.data());
        // A refused deletion must reach the caller as a DbError carrying the database message, not
        // as a false return.
        try {
            store.remove(product, {true, true, true});
            QFAIL("the refused deletion was reported as done");
        } catch (const DbError &error) {
            QVERIFY2(error.message().contains(u"Изделие используется"_s), qPrintable(error.message()));
        }
        // After the failure the journal row, the product and the operation are all still there, so
        // the earlier deletes were undone together with the refused one.
        const Params id{{u"id"_s, product}};
        QCOMPARE(m_db.count(u"accounts_dep.smena where i_id=:id"_s, id), 1);
        QCOMPARE(m_db.count(u"cmn_gds_and_srv.gds_and_srv where id=:id"_s, id), 1);
        QCOMPARE(m_db.count(u"accounts_dep.oper where i_id=:id"_s, id), 1);
        // Autocommit is back: what follows is written for good.
        QVERIFY(store.save(0, {u"После отказа"_s, u"1"_s, m_group}).isPassed());
    }

    // "Да" to the operations and "Нет" to the product: an operation that
    // journal rows still use stays, so no row is left without it.
    void operationsInUseStayWithTheProduct()
    {
        const int product = m_db.addProduct(u"Шайба"_s, m_group);
        const int used = m_db.addOperation(m_kind, product);
        const int unused = m_db.addOperation(m_kind, product, 1);
        m_db.addJournalRow(m_worker, used, QDate(2024, 5, 6), 1, 8);

        ProductsStore store(m_db.data());
        // Only two flags are given: yes to the operations and no to the product.
        QVERIFY(store.remove(product, {true, false}));
        // The operation used by the journal row stays, and only the unused one is deleted; the row
        // and the product stay too.
        QCOMPARE(m_db.count(u"accounts_dep.oper where id=:id"_s, {{u"id"_s, used}}), 1);
        QCOMPARE(m_db.count(u"accounts_dep.oper where id=:id"_s, {{u"id"_s, unused}}), 0);
        QCOMPARE(m_db.count(u"accounts_dep.smena where i_id=:id"_s, {{u"id"_s, product}}), 1);
        QCOMPARE(m_db.count(u"cmn_gds_and_srv.gds_and_srv where id=:id"_s, {{u"id"_s, product}}), 1);
    }

    // The product's journal rows leave the hours timesheet with it: every
    // day cell they counted in is recomputed from what remains, and a month
    // without a timesheet row gets none.
    void deletedJournalLeavesTheHours()
    {
        const int product = m_db.addProduct(u"Кронштейн"_s, m_group);
        const int operation = m_db.addOperation(m_kind, product);
        // An operation of another product, so the shared day also holds hours that must survive.
        const int other = m_db.addOperation(m_kind, m_db.addProduct(u"Уголок"_s, m_group));
        const int second = m_db.addWorker(u"Сидоров С.С."_s);
        // shared is worked by both workers, alone by the first only, and noSheet falls in a month
        // that gets no timesheet row.
        const QDate shared(2024, 5, 6), alone(2024, 5, 31), noSheet(2024, 6, 3);
        // Hours 8 and 3 for the first worker on shared, 5 on alone, and 7 for the second worker on
        // shift 2.
        m_db.addJournalRow(m_worker, operation, shared, 1, 8);
        m_db.addJournalRow(m_worker, other, shared, 1, 3);
        m_db.addJournalRow(m_worker, operation, alone, 1, 5);
        m_db.addJournalRow(second, operation, shared, 2, 7);
        HoursUpkeep upkeep(m_db.data());
        // Timesheet rows are built for May only, each by an Upsert from the journal.
        upkeep.shiftHours(m_worker, 1, shared, HoursUpkeep::Mode::Upsert);
        upkeep.shiftHours(m_worker, 1, alone, HoursUpkeep::Mode::Upsert);
        upkeep.shiftHours(second, 2, shared, HoursUpkeep::Mode::Upsert);
        // This June row is added after the timesheet is built, so June has no h_tabel row for the
        // first worker.
        m_db.addJournalRow(m_worker, operation, noSheet, 1, 4);
        // Sums the day column for worker, shift, month and year. coalesce gives -1 when no h_tabel
        // row exists, telling a missing row apart from a zero day.
        const auto day = [this](int worker, int shift, const QDate &date) {
            return m_db
                .scalar(u"select coalesce(sum(%1), -1) from accounts_dep.h_tabel where w_id=:w and smena=:s "
                        "and month=:m and year=:y"_s.arg(HoursUpkeep::dayColumn(date.day())),
                        {{u"w"_s, worker}, {u"s"_s, shift}, {u"m"_s, date.month()}, {u"y"_s, date.year()}})
                .toInt();
        };
        // 8 from the product's operation plus 3 from the other product's gives 11.
        QCOMPARE(day(m_worker, 1, shared), 11);
        QCOMPARE(day(m_worker, 1, alone), 5);
        QCOMPARE(day(second, 2, shared), 7);

        ProductsStore store(m_db.data());
        QVERIFY(store.remove(product, {true, true, true}));
        // Only the other product's 3 hours remain on the shared day.
        QCOMPARE(day(m_worker, 1, shared), 3);
        // The timesheet row stays, and the day holds 0 once its 5 hours are gone.
        QCOMPARE(day(m_worker, 1, alone), 0);
        QCOMPARE(day(second, 2, shared), 0);
        QCOMPARE(day(m_worker, 1, noSheet), -1); // update-only: no row made
        // Still two rows, one per worker for May, so the June recomputation made none.
        QCOMPARE(m_db.count(u"accounts_dep.h_tabel where w_id in (:a, :b)"_s,
                            {{u"a"_s, m_worker}, {u"b"_s, second}}),
                 2);
    }

    // What the user is asked before a product goes, and what the answers do.
    void deleteAsksInTheWindow_data()
    {
        QTest::addColumn<QDate>("journalDate");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("operationsLeft");
        QTest::addColumn<bool>("productLeft");
        // A row dated today is a current-month row and still draws the journal question.
        const QDate today = QDate::currentDate();
        QTest::newRow("Да, Да") << today << QList<bool>{true, true} << false << false;
        QTest::newRow("Нет, Нет") << today << QList<bool>{false, false} << true << true;
        QTest::newRow("Нет, Да") << today << QList<bool>{false, true} << true << false;
        // A row of 1999 is named in the question like any other.
        QTest::newRow("a row of 1999: Да, Да")
            << QDate(1999, 6, 1) << QList<bool>{true, true} << false << false;
        QTest::newRow("a row of 1999: Нет, Нет")
            << QDate(1999, 6, 1) << QList<bool>{false, false} << true << true;
    }
    void deleteAsksInTheWindow()
    {
        QFETCH(QDate, journalDate);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, operationsLeft);
        QFETCH(bool, productLeft);
        const int product = m_db.addProduct(u"Фланец"_s, m_group);
        const int operation = m_db.addOperation(m_kind, product);
        m_db.addOperation(m_kind, product, 1);
        m_db.addJournalRow(m_worker, operation, journalDate, 1, 8);

        // The scripted answers are consumed in order by the two questions.
        m_messages.answers = answers;
        onModal(u"Form3"_s, [&](QDialog *window) {
            QVERIFY(productList().locate(u"id"_s, product));
            // Button3 is the list's delete button; both questions are asked during this click.
            child<QPushButton>(window, u"Button3"_s)->click();
            window->reject();
        });
        m_window->openFromMenu();

        // Both questions are asked whatever the journal row's date.
        QCOMPARE(m_messages.texts(), (QStringList{kAskOperations, kAskWithJournal}));
        for (const auto &shown : std::as_const(m_messages.shown)) {
            // Every message must be a question captioned "Удаление" with the question icon.
            QVERIFY(shown.question);
            QCOMPARE(shown.caption, u"Удаление"_s);
            QCOMPARE(shown.icon, MessageIcon::Question);
        }
        const Params id{{u"id"_s, product}};
        // The operation the journal row uses stays while the row stays.
        QCOMPARE(m_db.count(u"accounts_dep.oper where i_id=:id"_s, id) > 0, operationsLeft || productLeft);
        // The unused operation depends only on the operations answer.
        QCOMPARE(m_db.count(u"accounts_dep.oper where i_id=:id and naimen=1"_s, id) > 0, operationsLeft);
        QCOMPARE(m_db.count(u"cmn_gds_and_srv.gds_and_srv where id=:id"_s, id) > 0, productLeft);
        // The journal row goes exactly when the product goes.
        QCOMPARE(m_db.count(u"accounts_dep.smena where i_id=:id"_s, id) > 0, productLeft);
    }

    // The reserved ids can be neither deleted, edited nor picked, and trying asks the user
    // nothing.
    void reservedProductsAreLeftAlone()
    {
        ProductsStore store(m_db.data());
        // For each id, isReserved holds, the plan disallows deletion and remove returns false.
        for (int id : {7777, 7778, 7782, 7783}) {
            QVERIFY(ProductsStore::isReserved(id));
            QVERIFY(!store.deletePlan(id).allowed);
            QVERIFY(!store.remove(id, {true, true, true}));
        }
        // 7779 lies between reserved ids yet is not reserved, so isReserved is not a plain range
        // test.
        QVERIFY(!ProductsStore::isReserved(7779));
        QVERIFY(m_messages.shown.isEmpty());
        QCOMPARE(m_db.count(u"cmn_gds_and_srv.gds_and_srv where id in (7777, 7778, 7782, 7783)"_s), 4);

        // Neither "Изменить" nor "Удалить" reacts in the list.
        bool editorOpened = false;
        // Polls every 20 ms for an editor (Form7) and rejects it if one appears. A modal editor
        // would otherwise block the Form3 handler, and editorOpened records that it opened.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (modal && modal->objectName() == u"Form7"_s) {
                editorOpened = true;
                modal->reject();
            }
        });
        watch.start(20);
        onModal(u"Form3"_s, [&](QDialog *window) {
            QVERIFY(productList().locate(u"id"_s, 7782));
            // Button2 and Button3 are clicked on the reserved row; the wait lets any dialog they
            // would open appear to the timer.
            child<QPushButton>(window, u"Button2"_s)->click();
            child<QPushButton>(window, u"Button3"_s)->click();
            QTest::qWait(100);
            window->reject();
        });
        m_window->openFromMenu();
        watch.stop();
        QVERIFY(!editorOpened);
        QVERIFY(m_messages.shown.isEmpty());
        QCOMPARE(m_db.count(u"cmn_gds_and_srv.gds_and_srv where id = 7782"_s), 1);

        // Nor can one be picked: Enter leaves the window open.
        onModal(u"Form3"_s, [&](QDialog *window) {
            auto *filter = child<QLineEdit>(window, u"Edit1"_s);
            // Typing "Хоз" narrows the list to three rows.
            typeText(filter, u"Хоз"_s);
            QCOMPARE(gridColumn(window).size(), 3);
            // In pick mode Return would hand the current row over and close the window; on a
            // reserved row the window stays open.
            QTest::keyClick(filter, Qt::Key_Return);
            QVERIFY(window->isVisible());
            // Escape is what closes the window, so pick returns nothing.
            QTest::keyClick(filter, Qt::Key_Escape);
            QVERIFY(!window->isVisible());
        });
        QVERIFY(!m_window->pick());
    }

    // The filter keeps rows whose mark begins with the typed text, ignoring case including
    // Cyrillic. Matches inside a mark do not count, as "Бокс корпуса" shows.
    void filter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("marks");
        QTest::newRow("beginning in another case") << u"кор"_s << QStringList{u"Корпус"_s, u"корпус-2"_s};
        QTest::newRow("longer beginning") << u"Корпус-"_s << QStringList{u"корпус-2"_s};
        QTest::newRow("found only inside a mark") << u"орпус"_s << QStringList{};
        QTest::newRow("nothing begins so") << u"Ящик"_s << QStringList{};
    }
    // Also checks that clearing the filter restores the full list and that the filter survives
    // closing.
    void filter()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, marks);
        m_db.addProduct(u"Корпус"_s, m_group);
        m_db.addProduct(u"корпус-2"_s, m_group);
        m_db.addProduct(u"Бокс корпуса"_s, m_group);

        onModal(u"Form3"_s, [&](QDialog *window) {
            auto *filter = child<QLineEdit>(window, u"Edit1"_s);
            // The filter has focus as soon as the window opens.
            QCOMPARE(window->focusWidget(), filter);
            // Cleared first, because a filter typed in an earlier opening persists into this one.
            filter->clear();
            const int all = gridColumn(window).size();
            typeText(filter, typed);
            QCOMPARE(gridColumn(window), marks);
            filter->clear();
            QCOMPARE(gridColumn(window).size(), all);
            // Typed again before closing, so the next opening can show that the text was kept.
            typeText(filter, typed);
            window->reject();
        });
        m_window->openFromMenu();
        // The list's dataset is closed once the window is gone.
        QVERIFY(!productList().isOpen());

        // The filter and its text stay for the next opening from the menu.
        onModal(u"Form3"_s, [&](QDialog *window) {
            QCOMPARE(child<QLineEdit>(window, u"Edit1"_s)->text(), typed);
            QCOMPARE(gridColumn(window), marks);
            window->reject();
        });
        m_window->openFromMenu();
        // Cleared so the tests that follow start from an unfiltered list.
        child<QLineEdit>(m_window, u"Edit1"_s)->clear();
    }

    void pickWithTheKeyboard()
    {
        m_db.addProduct(u"Альфа"_s, m_group);
        // Stored with trailing blanks; the pick hands the mark over trimmed.
        const int beta = m_db.addProduct(u"Бета  "_s, m_group);
        m_db.addProduct(u"Гамма"_s, m_group);
        // A leftover list filter, which pick mode must ignore.
        child<QLineEdit>(m_window, u"Edit1"_s)->setText(u"Гам"_s);

        onModal(u"Form3"_s, [&](QDialog *window) {
            auto *choose = child<QPushButton>(window, u"Button2"_s);
            // In pick mode Button2 becomes the default "Выбрать", and the add and delete buttons
            // are disabled.
            QCOMPARE(choose->text(), u"Выбрать"_s);
            QVERIFY(choose->isDefault());
            QVERIFY(!child<QPushButton>(window, u"Button1"_s)->isEnabled());
            QVERIFY(!child<QPushButton>(window, u"Button3"_s)->isEnabled());
            auto *filter = child<QLineEdit>(window, u"Edit1"_s);
            QVERIFY(filter->text().isEmpty()); // pick mode starts unfiltered
            QCOMPARE(window->focusWidget(), filter);
            Dataset &izdel = productList();
            QCOMPARE(izdel.text(u"marka"_s), u"Альфа"_s);
            // Arrow keys in the filter move the list cursor, with rows in mark order Альфа, Бета,
            // Гамма. Two Downs reach Гамма and one Up returns to Бета, which is row 1.
            QTest::keyClick(filter, Qt::Key_Down);
            QTest::keyClick(filter, Qt::Key_Down);
            QCOMPARE(izdel.text(u"marka"_s), u"Гамма"_s);
            QTest::keyClick(filter, Qt::Key_Up);
            QCOMPARE(child<DataGrid>(window, u"DBGrid1"_s)->currentIndex().row(), 1);
            // Return picks the current row and closes the window.
            QTest::keyClick(filter, Qt::Key_Return);
            QVERIFY(!window->isVisible());
        });
        const std::optional<ProductPick> picked = m_window->pick();
        QVERIFY(picked);
        QCOMPARE(picked->id, beta);
        QCOMPARE(picked->mark, u"Бета"_s);
        // After the pick the window is back in list mode, so Button2 is no longer the default.
        QVERIFY(!child<QPushButton>(m_window, u"Button2"_s)->isDefault());
        QVERIFY(!productList().isOpen());

        // A double-click picks as well; Escape picks nothing.
        onModal(u"Form3"_s, [&](QDialog *window) {
            auto *grid = child<DataGrid>(window, u"DBGrid1"_s);
            // Row 2 of the grid is Гамма, the third mark.
            const QRect third = grid->visualRect(grid->model()->index(2, 0));
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, third.center());
        });
        const std::optional<ProductPick> clicked = m_window->pick();
        QVERIFY(clicked);
        QCOMPARE(clicked->mark, u"Гамма"_s);
        onModal(u"Form3"_s, [](QDialog *window) { QTest::keyClick(window, Qt::Key_Escape); });
        QVERIFY(!m_window->pick());
    }

    void addThroughTheWindows()
    {
        const int fittings = m_db.addGroup(u"Арматура"_s);
        // Neither this group nor the level-3 item below appears among the offered groups.
        m_db.addGroup(u"Старые"_s, true);
        m_db.exec(u"insert into cmn_classifier.item(s_caption, id_level) values ('Подгруппа', 3)"_s);
        m_db.addProduct(u"Альфа"_s, m_group);
        m_db.addProduct(u"Бета"_s, m_group);

        onModal(u"Form3"_s, [&](QDialog *window) {
            Dataset &izdel = productList();
            izdel.setRecNo(2);
            onModal(u"Form7"_s, [&](QDialog *editor) {
                QCOMPARE(editor->windowTitle(), u"Заведение нового изделия (7)"_s);
                auto *mark = child<QLineEdit>(editor, u"Edit1"_s);
                auto *massa = child<QLineEdit>(editor, u"Edit2"_s);
                auto *group = child<QComboBox>(editor, u"DBLookupComboBox1"_s);
                QCOMPARE(editor->focusWidget(), mark);
                QVERIFY(mark->text().isEmpty() && massa->text().isEmpty());
                QStringList offered;
                for (int i = 0; i < group->count(); ++i)
                    offered << group->itemText(i);
                QCOMPARE(offered, (QStringList{u"Арматура"_s, u"Корпуса"_s}));

                // Saving empty fields shows kIncomplete and keeps the editor open.
                child<QPushButton>(editor, u"Button1"_s)->click();
                QCOMPARE(m_messages.texts(), QStringList{kIncomplete});
                QVERIFY(editor->isVisible());

                typeText(mark, u"Новое'"_s);
                // The massa field drops the letters and the minus and turns the comma into a
                // point: "1a2,5-x." becomes "12.5.".
                typeText(massa, u"1a2,5-x."_s);
                QCOMPARE(massa->text(), u"12.5."_s);
                group->setCurrentIndex(group->findText(u"Арматура"_s));
                child<QPushButton>(editor, u"Button1"_s)->click();
                // The second point makes the text not a number, so the save is refused and the
                // editor stays open.
                QCOMPARE(m_messages.lastText(), kNotANumber);
                QVERIFY(editor->isVisible());
                // Backspace removes the last point, leaving "12.5". Return then saves and closes
                // the editor.
                QTest::keyClick(massa, Qt::Key_Backspace);
                QTest::keyClick(massa, Qt::Key_Return);
                QVERIFY(!editor->isVisible());
            });
            // Button1 opens the new-product editor, whose handler was set just above.
            child<QPushButton>(window, u"Button1"_s)->click();
            // After adding, the list is back on record 2 and also shows the new mark.
            QCOMPARE(izdel.recNo(), 2);
            QVERIFY(gridColumn(window).contains(u"Новое'"_s));

            // The next new product is offered the group chosen last.
            onModal(u"Form7"_s, [&](QDialog *editor) {
                QVERIFY(child<QLineEdit>(editor, u"Edit1"_s)->text().isEmpty());
                QCOMPARE(child<QComboBox>(editor, u"DBLookupComboBox1"_s)->currentText(), u"Арматура"_s);
                QTest::keyClick(editor, Qt::Key_Escape);
            });
            child<QPushButton>(window, u"Button1"_s)->click();
            window->reject();
        });
        m_window->openFromMenu();
        // The product was stored with the apostrophe, massa 12.5 and the "Арматура" group.
        QCOMPARE(m_db.count(u"accounts_dep.izdel where marka=:m and massa=12.5 and id_class_item=:g"_s,
                            {{u"m"_s, u"Новое'"_s}, {u"g"_s, fittings}}),
                 1);
    }

    void changeThroughTheWindows()
    {
        m_db.addProduct(u"Альфа"_s, m_group);
        // Stored with trailing blanks; the editor shows the mark trimmed.
        const int product = m_db.addProduct(u"Деталь  "_s, m_group);
        m_db.addProduct(u"Ёлка"_s, m_group);

        onModal(u"Form3"_s, [&](QDialog *window) {
            Dataset &izdel = productList();
            QVERIFY(izdel.locate(u"id"_s, product));
            // recNo counts from 1, so the grid row to double-click is recNo - 1.
            const int recNo = izdel.recNo();
            // In list mode Button2 is not the default button.
            QVERIFY(!child<QPushButton>(window, u"Button2"_s)->isDefault());
            onModal(u"Form7"_s, [&](QDialog *editor) {
                QCOMPARE(editor->windowTitle(), u"Изменение данных изделия (7)"_s);
                QCOMPARE(child<QLineEdit>(editor, u"Edit1"_s)->text(), u"Деталь"_s);
                auto *massa = child<QLineEdit>(editor, u"Edit2"_s);
                // massa 1 is shown as "1", not in its stored six-decimal form.
                QCOMPARE(massa->text(), u"1"_s);
                QCOMPARE(child<QComboBox>(editor, u"DBLookupComboBox1"_s)->currentText(), u"Корпуса"_s);
                massa->clear();
                typeText(massa, u"2,75"_s);
                // The keypad Enter saves just as Return does.
                QTest::keyClick(massa, Qt::Key_Enter);
                QVERIFY(!editor->isVisible());
            });
            auto *grid = child<DataGrid>(window, u"DBGrid1"_s);
            const QRect row = grid->visualRect(grid->model()->index(recNo - 1, 0));
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row.center());
            // After the change, the list cursor stays on the changed product and shows "2,75" as
            // "2.750000".
            QCOMPARE(izdel.recNo(), recNo);
            QCOMPARE(izdel.text(u"massa"_s), u"2.750000"_s);
            window->reject();
        });
        m_window->openFromMenu();
        // The change showed no message at all.
        QVERIFY(m_messages.shown.isEmpty());
    }

    void deleteThroughTheWindow()
    {
        const int product = m_db.addProduct(u"Лишнее"_s, m_group);
        onModal(u"Form3"_s, [&](QDialog *window) {
            QVERIFY(productList().locate(u"id"_s, product));
            child<QPushButton>(window, u"Button3"_s)->click();
            // With no operations, only the plain question is asked, and the product's row leaves
            // the list at once.
            QCOMPARE(m_messages.texts(), QStringList{kAskProduct});
            QVERIFY(!gridColumn(window).contains(u"Лишнее"_s));
            child<QPushButton>(window, u"Button4"_s)->click();
        });
        m_window->openFromMenu();
        // The product's gds_and_srv row is gone from the database after the window is left.
        QCOMPARE(m_db.count(u"cmn_gds_and_srv.gds_and_srv where id=:id"_s, {{u"id"_s, product}}), 0);
    }

private:
    // Izdel, as the list window shows it.
    Dataset &productList() const { return *child<DataGrid>(m_window, u"DBGrid1"_s)->dataset(); }

    // Test database: created and connected once, then trimmed by init.
    test::TestDatabase m_db;
    test::ScriptedMessages m_messages;
    std::unique_ptr<TestHost> m_host;
    std::unique_ptr<BooksModule> m_books;
    // Points into m_books; it is null until initTestCase runs.
    ProductsWindow *m_window = nullptr;
    int m_worker = 0;
    int m_kind = 0;
    // Reassigned by init for every test and data row.
    int m_group = 0;
};

QTEST_MAIN(ProductsTest)
#include "tst_products.moc"
