// The price list window: operations and their norm rows, the pick for a
// journal entry, the edit and norm windows, and the workbook of prices.  The
// store's rules on their own are in tst_operationsstore.cpp.

#include "books/booksmodule.h"
#include "books/kindeditwindow.h"
#include "books/kindswindow.h"
#include "books/normwindow.h"
#include "books/operationeditwindow.h"
#include "books/operationsstore.h"
#include "books/pricelistwindow.h"
#include "books/producteditwindow.h"
#include "books/productswindow.h"
#include "core/datamodule.h"
#include "guitest.h"
#include "modulehost.h"
#include "recordingopener.h"
#include "scriptedmessages.h"
#include "serveroutage.h"
#include "testdatabase.h"
#include "widgets/datagrid.h"
#include "widgets/excelwriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace kordel;
using kordel::test::button;
using kordel::test::child;
using kordel::test::typeText;

namespace {

// The list a book's window shows.
Dataset &listOf(QWidget *window)
{
    // Gives the dataset behind the window's DBGrid1. It is the same object across openings, so a
    // test may take it before the window is shown.
    return *child<DataGrid>(window, u"DBGrid1"_s)->dataset();
}

// Acts on the modal window `name` as soon as it is shown (from the event
// loop of whatever window is modal then), and closes it afterwards if the
// action did not, so that no test can hang on it.  The flag tells whether the
// window was seen within `waitMs`; unlike test::onModal, a window that never
// shows is no failure by itself.
std::shared_ptr<bool> onModal(const QString &name, std::function<void(QDialog *)> act, int waitMs = 5000)
{
    // Both values are shared so that the caller can still read the flag after the timer and its
    // lambda are gone.
    auto seen = std::make_shared<bool>(false);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // The timer has no parent and removes itself with deleteLater once it has acted or given up.
    // It polls every 10 ms.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [=] {
        // Only the active modal widget is checked, so a handler for a nested window fires only
        // once that window is on top.
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog && dialog->objectName() == name && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            *seen = true;
            act(dialog);
            // If the action left the window open, it is rejected so that its exec returns and the
            // test cannot hang.
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        } else if (clock->elapsed() > waitMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
    return seen;
}

} // namespace

// One BooksModule and its windows are built in initTestCase and shared by every test. init
// restores the database rows and the list window's filter text and "Цены" box, because both keep
// their state between openings.
class PriceListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void editWindowRefusals();
    void pickersFillTheEditWindow();
    void addingAnOperationAsksForItsFirstNormRow();
    void normCells_data();
    void normCells();
    void cellBeingEdited();
    void lastNormRowStays();
    void reservedOperations_data();
    void reservedOperations();
    void operationInTheJournalIsNotDeleted();
    void filterByMark_data();
    void filterByMark();
    void pick();
    void reservedOperationIsNotPicked();
    void entryPickLeavesOutTheHangingDistribution_data();
    void entryPickLeavesOutTheHangingDistribution();
    void doubleClick();
    void oneMessageWhenTheServerIsDown();
    void exportToExcel();

private:
    int addOperation(int kind, int product, int naimen, const QStringList &prices = {}) const;
    QString prices(int operation) const;
    int normCount(int operation) const;
    QJsonObject readWorkbook(const QString &path);

    test::TestDatabase m_db;
    test::ScriptedMessages m_messages;
    // Records each file the Excel writer would open, in place of opening it.
    test::RecordingOpener m_opener;
    // Exports go into this temporary folder, which is removed with the test object.
    QTemporaryDir m_folder;

    // The window pointers below point into m_books and are valid while it lives.
    std::unique_ptr<test::TestHost> m_host;
    std::unique_ptr<BooksModule> m_books;
    ProductEditWindow *m_productEdit = nullptr;
    ProductsWindow *m_products = nullptr;
    KindEditWindow *m_kindEdit = nullptr;
    KindsWindow *m_kinds = nullptr;
    OperationEditWindow *m_edit = nullptr;
    NormWindow *m_norms = nullptr;
    PriceListWindow *m_list = nullptr;

    int m_bolt8 = 0;  // "Болт М8"
    int m_bolt10 = 0; // "болт м10"
    int m_nut = 0;    // "Гайка О'Нил"
    int m_drilling = 0;
    int m_painting = 0;
};

void PriceListTest::initTestCase()
{
    QVERIFY2(m_db.create(), qPrintable(m_db.error()));
    QVERIFY2(m_db.connect(), qPrintable(m_db.error()));
    QVERIFY(m_folder.isValid());
    // The Excel writer opens files through m_opener. It is set back to null in cleanupTestCase,
    // before m_opener goes away.
    ExcelWriter::setFileOpener(&m_opener);

    const int group = m_db.addGroup(u"Крепёж"_s);
    m_bolt8 = m_db.addProduct(u"Болт М8"_s, group);
    m_bolt10 = m_db.addProduct(u"болт м10"_s, group);
    m_nut = m_db.addProduct(u"Гайка О'Нил"_s, group);
    // The kind is stored with trailing blanks. The edit window shows it trimmed, while the export
    // writes the stored text.
    m_drilling = m_db.addKind(u"Сверловка  "_s);
    m_painting = m_db.addKind(u"Покраска"_s);

    DataModule &data = m_db.data();
    m_host = std::make_unique<test::TestHost>(data);
    m_books = std::make_unique<BooksModule>();
    m_books->initialize(m_host->context());
    m_productEdit = &m_books->productCard();
    m_products = &m_books->products();
    m_kindEdit = &m_books->kindCard();
    m_kinds = &m_books->kinds();
    m_edit = &m_books->operationCard();
    m_norms = &m_books->norms();
    m_list = &m_books->prices();
    // Exports land in the temporary folder, whose path the export test then checks.
    m_list->setExportFolder(m_folder.path());
}

void PriceListTest::cleanupTestCase()
{
    ExcelWriter::setFileOpener(nullptr);
}

void PriceListTest::init()
{
    m_messages.clear();
    m_opener.clear();
    // Journal rows first, then norm rows, then ordinary operations, keeping the norm rows of 7777,
    // 7778, 7782 and 7783.
    m_db.exec(u"delete from accounts_dep.smena"_s);
    m_db.exec(u"delete from accounts_dep.norm where o_id not in (7777, 7778, 7782, 7783)"_s);
    m_db.exec(u"delete from accounts_dep.oper where id < 7776"_s);
    // Reserved operations a test deleted come back.
    m_db.exec(
        u"insert into accounts_dep.oper(id, vid, naimen, i_id, cena_new) "
        "select v.id, v.id, 0, v.id, 0 from accounts_dep.vid_oper v "
        "where v.id between 7776 and 7784 and not exists (select 1 from accounts_dep.oper o where o.id = v.id)"_s);
    // The list window keeps its filter text and "Цены" state between openings, so both are reset
    // here.
    m_list->findChild<QLineEdit *>(u"Edit1"_s)->clear();
    m_list->findChild<QCheckBox *>(u"CheckBox1"_s)->setChecked(false);
}

int PriceListTest::addOperation(int kind, int product, int naimen, const QStringList &prices) const
{
    const int operation = m_db.addOperation(kind, product, naimen);
    // norma counts up from 100, one value per norm row.
    int norma = 100;
    for (const QString &price : prices)
        m_db.addNorm(operation, norma++, price);
    return operation;
}

QString PriceListTest::prices(int operation) const
{
    // Gives the operation's prices as text in id order, joined by blanks, such as "10.0000
    // 0.0500". An operation without norm rows gives an empty string.
    return m_db
        .scalar(u"select string_agg(price::text, ' ' order by id) from accounts_dep.norm where o_id=:o"_s,
                {{u"o"_s, operation}})
        .toString();
}

int PriceListTest::normCount(int operation) const
{
    return m_db.count(u"accounts_dep.norm where o_id=:o"_s, {{u"o"_s, operation}});
}

QJsonObject PriceListTest::readWorkbook(const QString &path)
{
    // Runs the script named by READXLSX_SCRIPT on the workbook. Its output is read as JSON, whose
    // cells carry row, column, value and type. A failure, a non-zero exit or more than 30 s gives
    // an empty object and logs the script's errors.
    QProcess reader;
    reader.start(u"/usr/bin/python3"_s, {QString::fromUtf8(READXLSX_SCRIPT), path});
    if (!reader.waitForFinished(30000) || reader.exitStatus() != QProcess::NormalExit ||
        reader.exitCode() != 0) {
        qWarning("%s", reader.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

// Two operations differ only in naimen. Changing the first into the second is refused, saving it
// unchanged is accepted, and an empty new card is refused before anything is written.
void PriceListTest::editWindowRefusals()
{
    // Two operations that differ only in naimen; the first gets a price of
    // the other software, which a change must leave alone.
    const int finished = addOperation(m_painting, m_nut, 0, {u"4"_s});
    const int blank = addOperation(m_painting, m_nut, 1, {u"5"_s});
    // cena_new is set straight in the table so that the end of the test can show the save kept it.
    m_db.exec(u"update accounts_dep.oper set cena_new=7.25 where id=:id"_s, {{u"id"_s, finished}});

    auto listSeen = onModal(u"Form4"_s, [&](QDialog *list) {
        Dataset &oper = listOf(m_list);
        QVERIFY(oper.locate(u"id"_s, finished));
        // Changed into the other operation: refused, the window stays.
        auto editSeen = onModal(u"Form10"_s, [&](QDialog *edit) {
            QCOMPARE(edit->windowTitle(), u"Изменение данных о цене за операцию (10)"_s);
            QCOMPARE(edit->findChild<QLineEdit *>(u"Edit1"_s)->text(), u"Гайка О'Нил"_s);
            QCOMPARE(edit->findChild<QLineEdit *>(u"Edit2"_s)->text(), u"Покраска"_s);
            auto *naimen = edit->findChild<QComboBox *>(u"ComboBox1"_s);
            // naimen 0 is the first entry of the combo box.
            QCOMPARE(naimen->currentIndex(), 0);
            naimen->setCurrentIndex(1);
            button(edit, u"Button1"_s)->click();
            QCOMPARE(m_messages.lastText(), u"Операция с такими параметрами уже заведена!"_s);
            QVERIFY(edit->isVisible());
            // Saved unchanged: the operation itself is no duplicate.
            naimen->setCurrentIndex(0);
            button(edit, u"Button1"_s)->click();
            QVERIFY(!edit->isVisible());
        });
        button(list, u"Button2"_s)->click();
        QVERIFY(*editSeen);
        // After the refusal and the unchanged save, the list is still on the same operation.
        QCOMPARE(oper.intValue(u"id"_s), finished);

        // Nothing picked: refused before any statement.
        m_messages.clear();
        auto addSeen = onModal(u"Form10"_s, [&](QDialog *edit) {
            QCOMPARE(edit->windowTitle(), u"Заведение новой цены за операцию (10)"_s);
            QVERIFY(edit->findChild<QLineEdit *>(u"Edit1"_s)->text().isEmpty());
            QCOMPARE(edit->findChild<QComboBox *>(u"ComboBox1"_s)->currentIndex(), 0);
            button(edit, u"Button1"_s)->click();
            QCOMPARE(m_messages.texts(), QStringList{u"Все поля должны быть заполнены!"_s});
            QVERIFY(edit->isVisible());
            QTest::keyClick(edit, Qt::Key_Escape);
            QVERIFY(!edit->isVisible());
        });
        button(list, u"Button1"_s)->click();
        QVERIFY(*addSeen);
        // Closing Form4 lets openFromMenu return so that the rows can be checked.
        list->reject();
    });
    m_list->openFromMenu();
    QVERIFY(*listSeen);
    // Still two ordinary operations. finished keeps naimen 0 and cena_new 7.25, and blank keeps
    // naimen 1.
    QCOMPARE(m_db.count(u"accounts_dep.oper where id < 7776"_s), 2);
    QCOMPARE(
        m_db.scalar(u"select naimen from accounts_dep.oper where id=:id"_s, {{u"id"_s, finished}}).toInt(),
        0);
    QCOMPARE(
        m_db.scalar(u"select cena_new::text from accounts_dep.oper where id=:id"_s, {{u"id"_s, finished}})
            .toString(),
        u"7.25"_s);
    QCOMPARE(m_db.scalar(u"select naimen from accounts_dep.oper where id=:id"_s, {{u"id"_s, blank}}).toInt(),
             1);
}

// A new operation is filled through the pickers alone. Button3 picks the product in Form3 and
// Button4 picks the kind in Form8, and each book's Button2 hands back its current record.
void PriceListTest::pickersFillTheEditWindow()
{
    auto editSeen = onModal(u"Form10"_s, [&](QDialog *edit) {
        // The focus starts on the product's "...".
        QCOMPARE(edit->focusWidget(), button(edit, u"Button3"_s));
        auto products = onModal(u"Form3"_s, [&](QDialog *book) {
            QVERIFY(listOf(book).locate(u"id"_s, m_nut));
            button(book, u"Button2"_s)->click();
        });
        button(edit, u"Button3"_s)->click();
        QVERIFY(*products);
        QCOMPARE(edit->findChild<QLineEdit *>(u"Edit1"_s)->text(), u"Гайка О'Нил"_s);

        auto kinds = onModal(u"Form8"_s, [&](QDialog *book) {
            QVERIFY(listOf(book).locate(u"id"_s, m_drilling));
            button(book, u"Button2"_s)->click();
        });
        button(edit, u"Button4"_s)->click();
        QVERIFY(*kinds);
        // The kind comes back trimmed, and the kinds list is left unfiltered after the pick.
        QCOMPARE(edit->findChild<QLineEdit *>(u"Edit2"_s)->text(), u"Сверловка"_s);
        QVERIFY(!listOf(m_kinds).isFiltered());
        button(edit, u"Button1"_s)->click();
    });
    // addNew returns true once the card saves, and savedOperationId then gives the new row's id.
    QVERIFY(m_edit->addNew());
    QVERIFY(*editSeen);
    QCOMPARE(m_db.count(u"accounts_dep.oper where id=:id and vid=:v and naimen=0 and i_id=:i"_s,
                        {{u"id"_s, m_edit->savedOperationId()}, {u"v"_s, m_drilling}, {u"i"_s, m_nut}}),
             1);
    QVERIFY(m_messages.shown.isEmpty());
}

// Three modal windows are nested: the list, the card, and the norm window that saving a new
// operation opens. Each handler is registered before the click that opens its window.
void PriceListTest::addingAnOperationAsksForItsFirstNormRow()
{
    int normWindowOperation = 0;
    auto listSeen = onModal(u"Form4"_s, [&](QDialog *list) {
        auto editSeen = onModal(u"Form10"_s, [&](QDialog *dialog) {
            auto *edit = qobject_cast<OperationEditWindow *>(dialog);
            QVERIFY(edit);
            // What the product and kind pickers fill in.
            edit->setProduct(m_nut, u"Гайка О'Нил "_s);
            edit->setKind(m_drilling, u"Сверловка  "_s);
            QCOMPARE(edit->findChild<QLineEdit *>(u"Edit1"_s)->text(), u"Гайка О'Нил"_s);
            edit->findChild<QComboBox *>(u"ComboBox1"_s)->setCurrentIndex(1);

            // Saving opens the norm window of the new operation at once.
            onModal(u"Form22"_s, [&](QDialog *dialog22) {
                auto *norms = qobject_cast<NormWindow *>(dialog22);
                QVERIFY(norms);
                normWindowOperation = norms->model()->operationId();
                QCOMPARE(norms->model()->storedCount(), 0);
                NormGrid *grid = norms->grid();
                const QModelIndex norma = norms->model()->index(0, NormModel::Norma);
                grid->setCurrentIndex(norma);
                // The key that starts editing is also typed, so with "50" after it the cell reads
                // 150. That is the norma the final count checks.
                QTest::keyClick(grid, '1'); // any key starts editing the cell
                QWidget *editor = grid->indexWidget(norma);
                QVERIFY(editor);
                QTest::keyClicks(editor, u"50"_s);
                // Tab writes the row and goes on to the price.
                QTest::keyClick(editor, Qt::Key_Tab);
                QCOMPARE(norms->model()->storedCount(), 1);
                editor = grid->indexWidget(norms->model()->index(0, NormModel::Price));
                QVERIFY(editor);
                // A comma is taken as the decimal point, so "12,5" is stored as 12.5.
                QTest::keyClicks(editor, u"12,5"_s);
                // "Сохранить" takes the cell still being edited.
                button(norms, u"Button1"_s)->click();
                QVERIFY(!norms->isVisible());
            });
            button(edit, u"Button1"_s)->click();
        });
        button(list, u"Button1"_s)->click();
        QVERIFY(*editSeen);

        // Back in the list on the new operation, now with its price.
        Dataset &oper = listOf(m_list);
        QCOMPARE(oper.intValue(u"id"_s), normWindowOperation);
        // The list shows the new price, and "Заготовки" because naimen index 1 was chosen.
        QCOMPARE(oper.decimal(u"cena"_s).toString(), u"12.5"_s);
        QCOMPARE(oper.text(u"nmn"_s), u"Заготовки"_s);
        list->reject();
    });
    m_list->openFromMenu();
    QVERIFY(*listSeen);
    QVERIFY(m_messages.shown.isEmpty());
    QVERIFY(normWindowOperation > 0);
    // The new operation is stored with cena_new 0, and its norm row with prize 0.
    QCOMPARE(
        m_db.count(u"accounts_dep.oper where id=:id and vid=:v and naimen=1 and i_id=:i and cena_new=0"_s,
                   {{u"id"_s, normWindowOperation}, {u"v"_s, m_drilling}, {u"i"_s, m_nut}}),
        1);
    QCOMPARE(m_db.count(u"accounts_dep.norm where o_id=:o and norma=150 and price=12.5 and prize=0"_s,
                        {{u"o"_s, normWindowOperation}}),
             1);
    // The list is read for each opening only.
    QVERIFY(!listOf(m_list).isOpen());
}

// stored is the operation's prices afterwards. message is the expected error: empty for none, and
// "*" for any text, since the server's wording is not fixed.
void PriceListTest::normCells_data()
{
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // prices of the operation afterwards
    QTest::addColumn<QString>("message");

    const QString none;
    QTest::newRow("price with a comma")
        << false << int(NormModel::Price) << u"12,35"_s << u"12.3500"_s << none;
    QTest::newRow("price with a point")
        << false << int(NormModel::Price) << u" 7.125 "_s << u"7.1250"_s << none;
    QTest::newRow("new row, price with a comma")
        << true << int(NormModel::Price) << u"0,05"_s << u"10.0000 0.0500"_s << none;
    QTest::newRow("price not a number")
        << false << int(NormModel::Price) << u"12р"_s << u"10.0000"_s << u"Цена должна быть числом."_s;
    QTest::newRow("price with two separators")
        << false << int(NormModel::Price) << u"1,2.5"_s << u"10.0000"_s << u"Цена должна быть числом."_s;
    QTest::newRow("price cleared") << false << int(NormModel::Price) << u""_s << u"10.0000"_s
                                   << u"Цена должна быть числом."_s;
    QTest::newRow("new row, price not a number")
        << true << int(NormModel::Price) << u"abc"_s << u"10.0000"_s << u"Цена должна быть числом."_s;
    QTest::newRow("norm with a fraction") << false << int(NormModel::Norma) << u"1,5"_s << u"10.0000"_s
                                          << u"Норматив должен быть целым числом."_s;
    QTest::newRow("new row, premium not a number")
        << true << int(NormModel::Prize) << u"5%"_s << u"10.0000"_s << u"Премия должна быть целым числом."_s;
    // Beyond what the column holds: the server refuses, the user is told.
    QTest::newRow("price too large") << false << int(NormModel::Price) << u"123456789012"_s << u"10.0000"_s
                                     << u"*"_s;
}

// Works on the model alone. One stored row plus the empty row for a new one makes two rows.
// setData is true only when the row was written.
void PriceListTest::normCells()
{
    QFETCH(bool, newRow);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    const int operation = addOperation(m_drilling, m_bolt10, 0, {u"10"_s});
    NormModel *model = m_norms->model();
    model->load(operation);
    QCOMPARE(model->rowCount(), 2);

    const QModelIndex cell = model->index(newRow ? 1 : 0, column);
    const bool accepted = model->setData(cell, typed);
    QCOMPARE(accepted, message.isEmpty());
    QCOMPARE(prices(operation), stored);
    if (message.isEmpty()) {
        QVERIFY(m_messages.shown.isEmpty());
        // An accepted new row becomes stored and a fresh empty row follows it, which makes 3.
        QCOMPARE(model->rowCount(), newRow ? 3 : 2);
        // What the grid shows: two decimals at least, three at most.
        if (!newRow && column == NormModel::Price)
            QCOMPARE(model->data(cell, Qt::DisplayRole).toString(),
                     typed.trimmed() == u"12,35"_s ? u"12.35"_s : u"7.125"_s);
    } else {
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.shown[0].caption, u"Ошибка"_s);
        QCOMPARE(m_messages.shown[0].icon, MessageIcon::Error);
        if (message != u"*"_s)
            QCOMPARE(m_messages.shown[0].text, message);
        QCOMPARE(model->rowCount(), 2);
        // A refused value leaves a refusal in the model, which this call reports.
        QVERIFY(model->takeRefusal());
    }
    // The table gains a norm row only for an accepted value in the new row.
    QCOMPARE(normCount(operation), accepted && newRow ? 2 : 1);
}

// "Сохранить" takes the text still in the editor. An invalid value is refused with the window open
// and nothing written, and a valid one is written.
void PriceListTest::cellBeingEdited()
{
    const int operation = addOperation(m_drilling, m_bolt10, 0, {u"10"_s});
    auto seen = onModal(u"Form22"_s, [&](QDialog *dialog) {
        auto *norms = qobject_cast<NormWindow *>(dialog);
        NormGrid *grid = norms->grid();
        const QModelIndex price = norms->model()->index(0, NormModel::Price);
        // The stored 10.0000 shows with two decimals.
        QCOMPARE(norms->model()->data(price, Qt::DisplayRole).toString(), u"10.00"_s);
        grid->setCurrentIndex(price);
        // "Сохранить" with a cell that is no number: told, kept open, nothing written.
        grid->edit(price);
        auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(price));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, u"9,8x"_s);
        button(norms, u"Button1"_s)->click();
        QCOMPARE(m_messages.texts(), QStringList{u"Цена должна быть числом."_s});
        QVERIFY(norms->isVisible());
        QCOMPARE(prices(operation), u"10.0000"_s);
        m_messages.clear();

        grid->edit(price);
        editor = qobject_cast<QLineEdit *>(grid->indexWidget(price));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, u"9,875"_s);
        // Enter ends the cell; Enter again (or at once) is "Сохранить".
        QTest::keyClick(editor, Qt::Key_Return);
        // The write is waited for. The window may already have closed on that Return or may need a
        // second one, and the if covers both cases.
        QTRY_COMPARE(prices(operation), u"9.8750"_s);
        if (norms->isVisible())
            QTest::keyClick(grid, Qt::Key_Return);
        QTRY_VERIFY(!norms->isVisible());
    });
    m_norms->edit(operation);
    QVERIFY(*seen);
    QCOMPARE(prices(operation), u"9.8750"_s);
    QVERIFY(m_messages.shown.isEmpty());
}

// Two norm rows, 10 and 8. Deleting the empty row at index 2 does nothing, deleting the first
// leaves 8, and the last stored row cannot be deleted, with no message shown.
void PriceListTest::lastNormRowStays()
{
    const int operation = addOperation(m_drilling, m_bolt10, 0, {u"10"_s, u"8"_s});
    auto seen = onModal(u"Form22"_s, [&](QDialog *dialog) {
        auto *norms = qobject_cast<NormWindow *>(dialog);
        NormModel *model = norms->model();
        // The empty row at the end is nothing to delete.
        norms->grid()->setCurrentIndex(model->index(2, 0));
        button(norms, u"Button2"_s)->click();
        QCOMPARE(normCount(operation), 2);
        norms->grid()->setCurrentIndex(model->index(0, 0));
        button(norms, u"Button2"_s)->click();
        QCOMPARE(normCount(operation), 1);
        QCOMPARE(model->storedCount(), 1);
        QCOMPARE(prices(operation), u"8.0000"_s);
        button(norms, u"Button2"_s)->click();
        QCOMPARE(normCount(operation), 1);
        QCOMPARE(model->storedCount(), 1);
        // Escape is "Сохранить".
        QTest::keyClick(norms, Qt::Key_Escape);
        QVERIFY(!norms->isVisible());
    });
    m_norms->edit(operation);
    QVERIFY(*seen);
    QVERIFY(m_messages.shown.isEmpty());
}

void PriceListTest::reservedOperations_data()
{
    // operation 0 stands for an ordinary operation made by the test. The flags tell whether
    // "Изменить" opens the card and whether "Удалить" removes the row.
    QTest::addColumn<int>("operation"); // 0: an ordinary one
    QTest::addColumn<bool>("changeable");
    QTest::addColumn<bool>("deletable");
    QTest::newRow("ordinary") << 0 << true << true;
    QTest::newRow("7780, painting distribution") << 7780 << false << true;
    QTest::newRow("7784, hanging distribution") << 7784 << false << false;
    QTest::newRow("7777, household works") << 7777 << false << false;
}

void PriceListTest::reservedOperations()
{
    QFETCH(int, operation);
    QFETCH(bool, changeable);
    QFETCH(bool, deletable);
    // Reserved operations other than 7777 get a norm row, since otherwise they are not in the
    // list. 7777 keeps its own rows.
    if (operation == 0)
        operation = addOperation(m_drilling, m_bolt8, 0, {u"3"_s});
    else if (operation != 7777)
        m_db.addNorm(operation, 1, u"2"_s); // listed once it has a price

    bool editorShown = false;
    auto seen = onModal(u"Form4"_s, [&](QDialog *list) {
        Dataset &oper = listOf(m_list);
        QVERIFY(oper.locate(u"id"_s, operation));
        // A 300 ms wait is enough to tell a card that opens from one that does not. qWait lets
        // that time pass before editorShown is read.
        onModal(
            u"Form10"_s, [&](QDialog *) { editorShown = true; }, 300);
        button(list, u"Button2"_s)->click();
        QTest::qWait(350);
        QCOMPARE(editorShown, changeable);
        QVERIFY(oper.locate(u"id"_s, operation));
        button(list, u"Button3"_s)->click();
        // After "Удалить" the operation is still found exactly when it may not be deleted.
        QCOMPARE(oper.locate(u"id"_s, operation), !deletable);
        list->reject();
    });
    m_list->openFromMenu();
    QVERIFY(*seen);
    QCOMPARE(m_db.count(u"accounts_dep.oper where id=:id"_s, {{u"id"_s, operation}}), deletable ? 0 : 1);
    // The question comes only where a deletion may follow; reserved refusals are silent.
    if (deletable) {
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.shown[0].text, u"Удалить операцию?"_s);
        QCOMPARE(m_messages.shown[0].caption, u"Удаление"_s);
        QVERIFY(m_messages.shown[0].question);
    } else {
        QVERIFY(m_messages.shown.isEmpty());
    }
}

// A journal row makes "Удалить" refuse with one error, and no question comes before it.
void PriceListTest::operationInTheJournalIsNotDeleted()
{
    const int operation = addOperation(m_drilling, m_bolt8, 0, {u"3"_s});
    m_db.addJournalRow(m_db.addWorker(u"Петров П.П."_s), operation, QDate(2025, 6, 2), 1, 8);
    auto seen = onModal(u"Form4"_s, [&](QDialog *list) {
        QVERIFY(listOf(m_list).locate(u"id"_s, operation));
        button(list, u"Button3"_s)->click();
        list->reject();
    });
    m_list->openFromMenu();
    QVERIFY(*seen);
    QCOMPARE(m_db.count(u"accounts_dep.oper where id=:id"_s, {{u"id"_s, operation}}), 1);
    QCOMPARE(m_messages.shown.size(), 1);
    QVERIFY(!m_messages.shown[0].question);
    QCOMPARE(m_messages.shown[0].caption, u"Ошибка"_s);
}

// The mark is matched as a part anywhere in it, in any case. A leading blank counts, the
// apostrophe is matched as written, and blanks alone set no filter.
void PriceListTest::filterByMark_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("marks");
    const QStringList all{u"болт м10"_s, u"Болт М8"_s, u"Гайка О'Нил"_s};
    QTest::newRow("part of the mark, any case") << u"БОЛТ"_s << QStringList{u"болт м10"_s, u"Болт М8"_s};
    QTest::newRow("inside the mark") << u"м1"_s << QStringList{u"болт м10"_s};
    QTest::newRow("leading blank kept") << u" М8"_s << QStringList{u"Болт М8"_s};
    QTest::newRow("apostrophe") << u"о'н"_s << QStringList{u"Гайка О'Нил"_s};
    QTest::newRow("nothing matches") << u"шайба"_s << QStringList{};
    QTest::newRow("blanks only: no filter") << u"   "_s << all;
}

void PriceListTest::filterByMark()
{
    QFETCH(QString, text);
    QFETCH(QStringList, marks);
    addOperation(m_drilling, m_bolt8, 0, {u"1"_s});
    addOperation(m_drilling, m_bolt10, 0, {u"1"_s});
    addOperation(m_drilling, m_nut, 0); // without norm rows: found all the same

    QStringList shown;
    auto seen = onModal(u"Form4"_s, [&](QDialog *list) {
        auto *filter = list->findChild<QLineEdit *>(u"Edit1"_s);
        QCOMPARE(list->focusWidget(), filter);
        typeText(filter, text);
        Dataset &oper = listOf(m_list);
        for (int row = 0; row < oper.recordCount(); ++row) {
            const QString mark = oper.valueAt(row, u"marka"_s).toString();
            // Reserved operations are listed as well. Only ids below 7776 are collected, so the
            // expected marks cover the test's own operations.
            if (oper.valueAt(row, u"id"_s).toInt() < 7776)
                shown << mark;
        }
        // Two or more matches leave a second record to move to.
        if (marks.size() > 1) {
            // Down in the field moves the list; Delete edits nothing.
            QCOMPARE(oper.recNo(), 1);
            QTest::keyClick(filter, Qt::Key_Down);
            QCOMPARE(oper.recNo(), 2);
            QTest::keyClick(filter, Qt::Key_Home);
            // Home then Delete would remove the first character of an ordinary field, but here the
            // text stays as typed.
            QTest::keyClick(filter, Qt::Key_Delete);
            QCOMPARE(filter->text(), text);
        }
        // Cleared: every row again.
        filter->clear();
        // Clearing the field turns the filter off.
        QVERIFY(!oper.isFiltered());
        list->reject();
    });
    m_list->openFromMenu();
    QVERIFY(*seen);
    shown.sort();
    marks.sort();
    QCOMPARE(shown, marks);
}

// pick takes the list, the id to start on, the day-off flag and the shift. wanted has the norm
// rows 10 and 15.5. A day off in shift 4 turns the base 10 into 10 × 1.5 × 2 = 30.
void PriceListTest::pick()
{
    const int first = addOperation(m_drilling, m_bolt10, 0, {u"1"_s});
    const int wanted = addOperation(m_drilling, m_bolt8, 1, {u"10"_s, u"15.5"_s});
    const int bare = addOperation(m_painting, m_bolt8, 0);
    const OperationList pickSql = OperationList::Pick;
    // The list's dataset is taken before any opening, since the object is the same across
    // openings.
    Dataset &oper = listOf(m_list);
    // A mark typed in the menu does not narrow a pick.
    m_list->findChild<QLineEdit *>(u"Edit1"_s)->setText(u"гайка"_s);

    auto seen = onModal(u"Form4"_s, [&](QDialog *list) {
        QCOMPARE(button(list, u"Button2"_s)->text(), u"Выбрать"_s);
        QVERIFY(button(list, u"Button2"_s)->isDefault());
        QVERIFY(!button(list, u"Button1"_s)->isEnabled());
        QVERIFY(!button(list, u"Button3"_s)->isEnabled());
        auto *filter = list->findChild<QLineEdit *>(u"Edit1"_s);
        QVERIFY(filter->isEnabled());
        // The mark typed in the menu is not carried into the pick's filter field.
        QVERIFY(filter->text().isEmpty());
        // The pick opens on the id it was given.
        QCOMPARE(oper.intValue(u"id"_s), wanted);
        QVERIFY(!oper.locate(u"id"_s, bare)); // no price, nothing to pick
        QVERIFY(oper.locate(u"id"_s, first));
        QVERIFY(oper.locate(u"id"_s, wanted));
        // Enter in the filter field presses "Выбрать".
        QTest::keyClick(filter, Qt::Key_Return);
        QVERIFY(!list->isVisible());
    });
    const auto picked = m_list->pick(pickSql, wanted, true, 4);
    QVERIFY(*seen);
    QVERIFY(picked);
    QCOMPARE(picked->operationId, wanted);
    QCOMPARE(picked->productId, m_bolt8);
    QCOMPARE(picked->naimen, 1);
    QCOMPARE(picked->basePrice.toString(), u"10"_s);
    QCOMPARE(picked->finalPrice.toString(), u"30"_s);
    // The text joins the mark, the trimmed kind and the naimen name with "; ".
    QCOMPARE(picked->text, u"Болт М8; Сверловка; Заготовки"_s);
    // After the pick the list is closed and unfiltered, and Button2 is no longer the default.
    QVERIFY(!oper.isOpen());
    QVERIFY(!oper.isFiltered());
    QVERIFY(!button(m_list, u"Button2"_s)->isDefault());

    // Leaving without a choice hands back nothing; 0 starts at the first row.
    seen = onModal(u"Form4"_s, [&](QDialog *list) {
        QCOMPARE(oper.recNo(), 1);
        QTest::keyClick(list, Qt::Key_Escape);
    });
    // Start id 0 opens on the first record. Escape hands back nothing.
    QVERIFY(!m_list->pick(pickSql, 0, false, 1));
    QVERIFY(*seen);
    QVERIFY(m_messages.shown.isEmpty());
}

void PriceListTest::entryPickLeavesOutTheHangingDistribution_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<bool>("offered");
    QTest::newRow("the stored pick") << int(OperationList::Pick) << true;
    QTest::newRow("the entry window's pick") << int(OperationList::EntryPick) << false;
}

// The hanging distribution, once priced, is offered to the pickers but
// never to the entry window, whose rows the brigade window writes.
void PriceListTest::entryPickLeavesOutTheHangingDistribution()
{
    QFETCH(int, list);
    QFETCH(bool, offered);
    const int ordinary = addOperation(m_drilling, m_bolt8, 0, {u"2"_s});
    // A norm row gives 7784 a price. The guard removes it on every way out of the test.
    m_db.addNorm(7784, 1, u"3"_s);
    const auto cleanup =
        qScopeGuard([this] { m_db.exec(u"delete from accounts_dep.norm where o_id=7784"_s); });
    QStringList shownIds;
    auto seen = onModal(u"Form4"_s, [&](QDialog *window) {
        Dataset &oper = listOf(m_list);
        for (int row = 0; row < oper.recordCount(); ++row)
            shownIds << oper.valueAt(row, u"id"_s).toString();
        window->reject();
    });
    // Closing the window without a choice hands back nothing from either list.
    QVERIFY(!m_list->pick(OperationList(list), 0, false, 1));
    QVERIFY(*seen);
    QVERIFY(shownIds.contains(QString::number(ordinary)));
    QCOMPARE(shownIds.contains(u"7784"_s), offered);
}

// 7777 is listed but cannot be picked: "Выбрать" leaves the window open and shows no message.
void PriceListTest::reservedOperationIsNotPicked()
{
    auto seen = onModal(u"Form4"_s, [&](QDialog *list) {
        QVERIFY(listOf(m_list).locate(u"id"_s, 7777));
        button(list, u"Button2"_s)->click();
        QVERIFY(list->isVisible());
        list->reject();
    });
    QVERIFY(!m_list->pick(OperationList::Pick, 7777, false, 1));
    QVERIFY(*seen);
    QVERIFY(m_messages.shown.isEmpty());
}

void PriceListTest::doubleClick()
{
    addOperation(m_drilling, m_bolt10, 0, {u"1"_s});
    const int second = addOperation(m_drilling, m_bolt8, 0, {u"2"_s});
    addOperation(m_drilling, m_nut, 0, {u"3"_s});
    // Double-clicks the centre of the first cell of the given model row, which counts from 0.
    const auto doubleClickRow = [](QDialog *list, int row) {
        auto *grid = list->findChild<DataGrid *>(u"DBGrid1"_s);
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };

    auto seen = onModal(u"Form4"_s, [&](QDialog *list) {
        Dataset &oper = listOf(m_list);
        QVERIFY(oper.locate(u"id"_s, second));
        const int recNo = oper.recNo();

        // "Цены" unticked: the edit window.
        auto edit = onModal(u"Form10"_s, [](QDialog *dialog) { dialog->reject(); });
        // recNo counts from 1, so the grid row is one less.
        doubleClickRow(list, recNo - 1);
        QVERIFY(*edit);

        // "Цены" ticked: the norm rows, then back at the same record.
        list->findChild<QCheckBox *>(u"CheckBox1"_s)->setChecked(true);
        int normsOf = 0;
        auto norms = onModal(u"Form22"_s, [&](QDialog *dialog) {
            auto *window = qobject_cast<NormWindow *>(dialog);
            normsOf = window->model()->operationId();
            // Writes 1,75 into the first row's price through the model. Button1 then saves and
            // closes.
            window->model()->setData(window->model()->index(0, NormModel::Price), u"1,75"_s);
            button(window, u"Button1"_s)->click();
        });
        doubleClickRow(list, recNo - 1);
        QVERIFY(*norms);
        QCOMPARE(normsOf, second);
        // The list comes back on the same record, showing the new price.
        QCOMPARE(oper.recNo(), recNo);
        QCOMPARE(oper.decimal(u"cena"_s).toString(), u"1.75"_s);
        list->reject();
    });
    m_list->openFromMenu();
    QVERIFY(*seen);
    // "Цены" keeps its state between openings.
    QVERIFY(m_list->findChild<QCheckBox *>(u"CheckBox1"_s)->isChecked());

    // In pick mode a double-click picks, "Цены" or not.
    seen = onModal(u"Form4"_s, [&](QDialog *list) {
        doubleClickRow(list, listOf(m_list).recNo() - 1);
        QVERIFY(!list->isVisible());
    });
    const auto picked = m_list->pick(OperationList::Pick, second, false, 3);
    QVERIFY(*seen);
    QVERIFY(picked);
    QCOMPARE(picked->operationId, second);
    // 1.75 since the norm window, x1.2 in shift 3.
    QCOMPARE(picked->basePrice.toString(), u"1.75"_s);
    // A working day in shift 3 gives 1.75 × 1.2 = 2.1.
    QCOMPARE(picked->finalPrice.toString(), u"2.1"_s);
}

// With the server gone, a click that cannot read what it opens says so once:
// the list is not read again behind the message.
void PriceListTest::oneMessageWhenTheServerIsDown()
{
    // The operation has a price, so it is listed and the double-click has a norm row to open.
    const int operation = addOperation(m_drilling, m_bolt8, 0, {u"2"_s});
    Dataset &oper = listOf(m_list);

    // "Цены" ticked: a double-click opens the norm rows.
    int toldInTheList = -1;
    auto seen = onModal(u"Form4"_s, [&](QDialog *list) {
        QVERIFY(oper.locate(u"id"_s, operation));
        list->findChild<QCheckBox *>(u"CheckBox1"_s)->setChecked(true);
        auto *grid = list->findChild<DataGrid *>(u"DBGrid1"_s);
        const QRect cell = grid->visualRect(grid->model()->index(oper.recNo() - 1, 0));
        // The outage lasts while this object is in scope, which covers only the double-click.
        test::ServerOutage outage(m_db);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        // The number of messages from the double-click is kept and checked after the window
        // closes.
        toldInTheList = int(m_messages.shown.size());
        QVERIFY(list->isVisible());
        list->reject();
    });
    m_list->openFromMenu();
    QVERIFY(*seen);
    QCOMPARE(toldInTheList, 1);

    // A pick that cannot read the list says so once and hands back nothing.
    m_messages.clear();
    {
        test::ServerOutage outage(m_db);
        // With the list unreadable, the pick yields nothing after a single message.
        QVERIFY(!m_list->pick(OperationList::Pick, operation, false, 1));
        QCOMPARE(m_messages.shown.size(), 1);
    }
    // The server back, the next opening works without a word.
    seen = onModal(u"Form4"_s, [](QDialog *list) { list->reject(); });
    // The count is still 1, so the working opening added no message.
    QVERIFY(!m_list->pick(OperationList::Pick, operation, false, 1));
    QVERIFY(*seen);
    QCOMPARE(m_messages.shown.size(), 1);
    QVERIFY(!oper.isOpen());
}

// The export writes every operation whatever the list's filter. Row 1 is the header and each later
// row is one operation.
void PriceListTest::exportToExcel()
{
    const int priced = addOperation(m_drilling, m_bolt8, 1, {u"10"_s});
    // The exported price is this cena_new of 12.5, not the norm price of 10.
    m_db.exec(u"update accounts_dep.oper set cena_new=12.5 where id=:id"_s, {{u"id"_s, priced}});
    addOperation(m_painting, m_nut, 0); // no norm rows
    // Counted after the adds, reserved operations included, because the export lists them too.
    const int operations = m_db.count(u"accounts_dep.oper"_s);

    auto seen = onModal(u"Form4"_s, [&](QDialog *list) {
        // The filter of the list does not narrow the export.
        typeText(list->findChild<QLineEdit *>(u"Edit1"_s), u"шайба"_s);
        // The filter hides every row, and the export below still writes all of them.
        QCOMPARE(listOf(m_list).recordCount(), 0);
        button(list, u"Button5"_s)->click();
        list->reject();
    });
    m_list->openFromMenu();
    QVERIFY(*seen);
    QVERIFY(m_messages.shown.isEmpty());
    QCOMPARE(m_opener.opened.size(), 1);
    const QString path = m_opener.opened.constFirst();
    // The file is written into the export folder under a name that starts with "Цены ".
    QVERIFY2(path.startsWith(m_folder.path() + u"/Цены "_s), qPrintable(path));

    const QJsonObject book = readWorkbook(path);
    QVERIFY(!book.isEmpty());
    QHash<QPair<int, int>, QJsonObject> cells;
    int lastRow = 0;
    for (const QJsonValue &value : book.value("cells"_L1).toArray()) {
        const QJsonObject cell = value.toObject();
        const int row = cell.value("row"_L1).toInt();
        const int column = cell.value("column"_L1).toInt();
        QVERIFY2(column >= 1 && column <= 4, "four columns only");
        cells.insert({row, column}, cell);
        lastRow = std::max(lastRow, row);
    }
    // A header row plus one row per operation, so the last row number is the operation count plus
    // one.
    QCOMPARE(lastRow, operations + 1);
    const QStringList header{u"Марка"_s, u"Операция"_s, u"Цена"_s, u"Вид"_s};
    for (int column = 1; column <= 4; ++column)
        QCOMPARE(cells.value({1, column}).value("value"_L1).toString(), header[column - 1]);

    // Gives the first data row whose mark and kind cells equal the texts, or 0 if there is none.
    const auto rowOf = [&](const QString &mark, const QString &kind) {
        for (int row = 2; row <= lastRow; ++row) {
            if (cells.value({row, 1}).value("value"_L1).toString() == mark &&
                cells.value({row, 2}).value("value"_L1).toString() == kind)
                return row;
        }
        return 0;
    };
    // The kind is matched with its stored trailing blanks.
    const int pricedRow = rowOf(u"Болт М8"_s, u"Сверловка  "_s);
    QVERIFY(pricedRow > 0);
    QCOMPARE(cells.value({pricedRow, 3}).value("type"_L1).toString(), u"number"_s);
    QCOMPARE(cells.value({pricedRow, 3}).value("value"_L1).toDouble(), 12.5);
    QCOMPARE(cells.value({pricedRow, 4}).value("value"_L1).toString(), u"Заготовки"_s);
    const int bareRow = rowOf(u"Гайка О'Нил"_s, u"Покраска"_s);
    QVERIFY(bareRow > 0);
    QCOMPARE(cells.value({bareRow, 3}).value("type"_L1).toString(), u"number"_s);
    // An operation without norm rows still gets a numeric price cell, holding 0.
    QCOMPARE(cells.value({bareRow, 3}).value("value"_L1).toDouble(), 0.0);
    QCOMPARE(cells.value({bareRow, 4}).value("value"_L1).toString(), u"Готовая продукция"_s);
    // In the order of the list: by mark.
    QVERIFY(pricedRow < bareRow);
}

QTEST_MAIN(PriceListTest)
#include "tst_pricelist.moc"
