// The daily journal's shift queries: each lists its own shift of the day
// read, without the hidden mark, and reads again on the same day.

#include "core/datamodule.h"
#include "journal/journalstore.h"
#include "testdatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {
// The day every shift query reads. Rows on the next day must stay out.
const QDate kDay(2025, 3, 5);
}

class JournalStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_db.create(), qPrintable(m_db.error()));
        QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
        // One worker and one operation serve every row of this test.
        m_worker = m_db.addWorker(u"Сменный С.С."_s);
        m_operation = m_db.addOperation(m_db.addKind(u"Сборка"_s),
                                        m_db.addProduct(u"КР-1"_s, m_db.addGroup(u"Корпуса"_s)));
    }

    void everyShiftReadsItsDay()
    {
        QList<int> rows;
        // Shift n gets a row of n hours, one row for each of the kShifts shifts.
        for (int shift = 1; shift <= JournalStore::kShifts; ++shift)
            rows << m_db.addJournalRow(m_worker, m_operation, kDay, shift, shift);
        // Neither this next-day row nor the row marked "ta" below may appear in any shift.
        m_db.addJournalRow(m_worker, m_operation, kDay.addDays(1), 1, 8); // another day
        m_db.addJournalRow(m_worker, m_operation, kDay, 2, 8, u"ta"_s);   // hidden
        // A row marked "ok" is listed, which is why shift 4 holds two rows.
        const int accepted = m_db.addJournalRow(m_worker, m_operation, kDay, 4, 2, u"ok"_s);

        JournalStore journals(m_db.data());
        journals.setHiddenMark(u"ta"_s);
        journals.readDay(kDay);
        for (int shift = 1; shift <= JournalStore::kShifts; ++shift) {
            Dataset &journal = journals.shift(shift);
            // Each shift's query is named "Smena" plus its number, for example "Smena3".
            QCOMPARE(journal.objectName(), u"Smena"_s + QString::number(shift));
            QVERIFY(journal.isOpen());
            QCOMPARE(journal.recordCount(), shift == 4 ? 2 : 1);
            QVERIFY(journal.locate(u"id"_s, rows.at(shift - 1)));
            QCOMPARE(journal.intValue(u"smena"_s), shift);
        }
        QVERIFY(journals.shift(4).locate(u"id"_s, accepted));

        // Read again, each shift keeps its day and finds the rows added since.
        const int added = m_db.addJournalRow(m_worker, m_operation, kDay, 3, 1);
        // reread keeps the day of the last readDay, seen as each query's "data" parameter.
        journals.reread();
        QCOMPARE(journals.shift(3).recordCount(), 2);
        QVERIFY(journals.shift(3).locate(u"id"_s, added));
        QCOMPARE(journals.shift(1).recordCount(), 1);
        QCOMPARE(journals.shift(1).param(u"data"_s).toDate(), kDay);
    }

private:
    test::TestDatabase m_db;
    int m_worker = 0;
    int m_operation = 0;
};

QTEST_GUILESS_MAIN(JournalStoreTest)
#include "tst_journalstore.moc"
