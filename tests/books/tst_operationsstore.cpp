// The price list's rules without a window: the final piece price, the
// variants of the operation list, and the duplicate test of an operation.

#include "books/operationsstore.h"
#include "core/datamodule.h"
#include "db/decimal.h"
#include "scriptedmessages.h"
#include "testdatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;

// Tests the price list store's rules directly, with no window. initTestCase adds a group, two
// products, two kinds and a worker that every test shares, and init clears journal rows, norm rows
// and ordinary operations before each test.
class OperationsStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void finalPrice_data();
    void finalPrice();
    void operationWithoutNormRows();
    void duplicateTest_data();
    void duplicateTest();
    void deleteRefusedWhileInTheJournal();

private:
    // Adds an operation and then one norm row per given price. Without prices, the operation has
    // no norm rows.
    int addOperation(int kind, int product, int naimen, const QStringList &prices = {}) const;

    test::TestDatabase m_db;
    test::ScriptedMessages m_messages;
    int m_bolt8 = 0;
    int m_nut = 0;
    int m_drilling = 0;
    int m_painting = 0;
    int m_worker = 0;
};

void OperationsStoreTest::initTestCase()
{
    QVERIFY2(m_db.create(), qPrintable(m_db.error()));
    QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
    const int group = m_db.addGroup(u"Крепёж"_s);
    m_bolt8 = m_db.addProduct(u"Болт М8"_s, group);
    m_nut = m_db.addProduct(u"Гайка О'Нил"_s, group);
    // The kind is stored with trailing blanks, as a raw name from the table would be.
    m_drilling = m_db.addKind(u"Сверловка  "_s);
    m_painting = m_db.addKind(u"Покраска"_s);
    m_worker = m_db.addWorker(u"Петров П.П."_s);
}

// Clears the journal, the norm rows except those of operations 7777, 7778, 7782 and 7783, and the
// operations below 7776, so each test starts with only the reserved operations.
void OperationsStoreTest::init()
{
    m_messages.clear();
    m_db.exec(u"delete from accounts_dep.smena"_s);
    m_db.exec(u"delete from accounts_dep.norm where o_id not in (7777, 7778, 7782, 7783)"_s);
    m_db.exec(u"delete from accounts_dep.oper where id < 7776"_s);
}

int OperationsStoreTest::addOperation(int kind, int product, int naimen, const QStringList &prices) const
{
    const int operation = m_db.addOperation(kind, product, naimen);
    // norma starts at 100 and counts up, so each norm row of one operation gets its own value:
    // 100, 101 and so on.
    int norma = 100;
    for (const QString &price : prices)
        m_db.addNorm(operation, norma++, price);
    return operation;
}

// The rows fix the multipliers on a base of 10. Shift 2 on a working day gives 10 and shift 3
// gives 12, which is ×1.2. Shift 4 is ×1.5, as 12.3457 → 18.51855 shows. A day off doubles the
// result: shift 1 gives 20, shift 3 gives 24, and shift 4 gives 30.
void OperationsStoreTest::finalPrice_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("dayOff");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QString>("expected");
    QTest::newRow("day off, overtime") << u"10"_s << true << 4 << u"30"_s;
    QTest::newRow("working day, shift 3") << u"10"_s << false << 3 << u"12"_s;
    QTest::newRow("day off, shift 3") << u"10"_s << true << 3 << u"24"_s;
    QTest::newRow("day off, shift 1") << u"10"_s << true << 1 << u"20"_s;
    QTest::newRow("working day, shift 2") << u"10"_s << false << 2 << u"10"_s;
    // Exact decimals: 0.1 x 1.2 is 0.12, not 0.12000000000000001.
    QTest::newRow("small price, shift 3") << u"0.1"_s << false << 3 << u"0.12"_s;
    QTest::newRow("four decimals, overtime") << u"12.3457"_s << false << 4 << u"18.51855"_s;
}

void OperationsStoreTest::finalPrice()
{
    QFETCH(QString, base);
    QFETCH(bool, dayOff);
    QFETCH(int, shift);
    QFETCH(QString, expected);
    // Decimal::parse is dereferenced without a check, so each row's strings must parse. The result
    // is compared exactly, and the failure shows its text.
    const Decimal result = OperationsStore::finalPrice(*Decimal::parse(base), dayOff, shift);
    QVERIFY2(result == *Decimal::parse(expected), qPrintable(result.toString()));
}

// The Pick list holds only operations that have norm rows. The Menu list also holds the operations
// without them, with the same columns, and naimen 0 and 1 read as "Готовая продукция" and
// "Заготовки".
void OperationsStoreTest::operationWithoutNormRows()
{
    const int priced = addOperation(m_drilling, m_bolt8, 0, {u"10"_s});
    const int bare = addOperation(m_drilling, m_bolt8, 1);
    OperationsStore pickStore(m_db.data());
    pickStore.openList(OperationList::Pick);
    Dataset &stored = pickStore.operations();
    QVERIFY(stored.locate(u"id"_s, priced));
    QCOMPARE(stored.text(u"nmn"_s), u"Готовая продукция"_s);
    QVERIFY(!stored.locate(u"id"_s, bare));

    OperationsStore menuStore(m_db.data());
    menuStore.openList(OperationList::Menu);
    Dataset &menu = menuStore.operations();
    QCOMPARE(menu.fieldNames().size(), stored.fieldNames().size());
    QVERIFY(menu.locate(u"id"_s, bare));
    // norma reads 0 for the operation without rows and 1 for the one with a single row, whose
    // stored norma is 100, so this column does not show the stored value.
    QCOMPARE(menu.intValue(u"norma"_s), 0);
    QVERIFY(menu.value(u"cena"_s).isNull());
    QCOMPARE(menu.text(u"nmn"_s), u"Заготовки"_s);
    QVERIFY(menu.locate(u"id"_s, priced));
    QCOMPARE(menu.intValue(u"norma"_s), 1);
    // Reserved operations without a price stay out of sight, as before.
    QVERIFY(!menu.locate(u"id"_s, 7780));
    QVERIFY(menu.locate(u"id"_s, 7777));
    // The Menu list has exactly one record more than the Pick list: the operation without norm
    // rows.
    QCOMPARE(menu.recordCount(), stored.recordCount() + 1);
}

// An operation with the same kind, product and naimen as an existing one is a duplicate, unless
// the existing one is the operation itself.
void OperationsStoreTest::duplicateTest_data()
{
    QTest::addColumn<int>("naimen");
    QTest::addColumn<bool>("exceptItself");
    QTest::addColumn<bool>("refused");
    QTest::newRow("new, same as the first") << 0 << false << true;
    QTest::newRow("new, other naimen") << 1 << false << false;
    QTest::newRow("unchanged, itself excluded") << 0 << true << false;
}

void OperationsStoreTest::duplicateTest()
{
    QFETCH(int, naimen);
    QFETCH(bool, exceptItself);
    QFETCH(bool, refused);
    const int first = addOperation(m_painting, m_nut, 0);
    OperationsStore store(m_db.data());
    // The last argument is the id left out of the test. 0 leaves none out, which is the case of a
    // new operation.
    const Check result = store.checkUnique(m_painting, naimen, m_nut, exceptItself ? first : 0);
    QCOMPARE(result.isRefused(), refused);
    QCOMPARE(result.message(), refused ? u"Операция с такими параметрами уже заведена!"_s : QString());
    // Neither check shows a message itself; the text is only handed back in the Check.
    QVERIFY(m_messages.shown.isEmpty());
}

// An operation whose rows are in the journal is refused, with the text the
// window shows; once its rows are gone it may go.
void OperationsStoreTest::deleteRefusedWhileInTheJournal()
{
    // One norm row and one journal row that uses the operation.
    const int operation = addOperation(m_drilling, m_bolt8, 0, {u"1"_s});
    m_db.addJournalRow(m_worker, operation, QDate(2025, 3, 10), 1, 8);
    OperationsStore store(m_db.data());
    const Check check = store.checkNotInJournal(operation);
    QCOMPARE(check.message(), u"Операция есть в журнале смен, удалить её нельзя!"_s);
    QVERIFY(m_messages.shown.isEmpty());
    m_db.exec(u"delete from accounts_dep.smena"_s);
    QVERIFY(store.checkNotInJournal(operation).isPassed());
}

QTEST_MAIN(OperationsStoreTest)
#include "tst_operationsstore.moc"
