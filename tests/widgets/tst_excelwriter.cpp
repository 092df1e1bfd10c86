/*
 * Tests the workbook writer from start to finish. Each case drives ExcelWriter, or Workbook
 * directly, through open, cell writes and setVisible(true). That last call saves the file and
 * hands its path to the installed file opener. The saved file is then read back by an external
 * reader script that prints the workbook as JSON. initTestCase replaces the global message service
 * and file opener with recording doubles, so every message and every opened path is captured
 * rather than shown. init clears both before each test and gives it its own numbered output folder
 * under one temporary root.
 */
#include "recordingopener.h"
#include "scriptedmessages.h"
#include "widgets/excelwriter.h"
#include "widgets/messages.h"
#include "widgets/workbook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {

// Expected texts and captions of the writer's error messages, compared verbatim against what the
// message double records.
const QString openError = u"Ошибка открытия файла Microsoft Excel."_s;
const QString sheetCaption = u"Ошибочный номер листа Microsoft Excel"_s;
const QString cellCaption = u"Ошибка Microsoft Excel"_s;

} // namespace

// Qt Test fixture: the private slots run in declaration order, init runs before each one, and each
// _data slot feeds table rows to the test of the same name.
class TestExcelWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void values_data();
    void values();
    void emptyTextWritesNothing();
    void writeErrors_data();
    void writeErrors();
    void lastCellOfTheSheet();
    void openExistingFileFails();
    void lifecycle();
    void savedFilesAreNeverOverwritten();
    void openerFailureStillSaves();
    void desktopOpenerChecksHandlerAndLauncher_data();
    void desktopOpenerChecksHandlerAndLauncher();
    void failedSaveReportsError();
    void autoFitWidths();
    void widthsCoverWideLetters_data();
    void widthsCoverWideLetters();
    void manyCellsAreWritten();
    void sheetsPrintOnePageWide();
    void fileNamedAfterWhatItHolds();
    void workbookWrittenRowByRow();

private:
    // Saves through setVisible(true) and reads the saved file back.
    void saveAndRead(ExcelWriter &writer, QJsonObject *book);
    // Runs the reader script on path and parses its standard output into book; fails the current
    // test if the reader runs past 30 s, exits abnormally or nonzero (its stderr becomes the
    // failure text), or prints anything but a JSON object.
    void read(const QString &path, QJsonObject *book);
    // Fails unless exactly one message was recorded and its text, caption and icon all match.
    void expectOneMessage(const QString &text, const QString &caption, MessageIcon icon);

    // Collects every message the writer shows; installed for the whole run and cleared by init.
    test::ScriptedMessages m_messages;
    // Collects every path the writer asks to open; its succeeds flag decides what it reports back
    // to the writer.
    test::RecordingOpener m_opener;
    // Single temporary root for the run; per-test folders and the fake tool scripts all live below
    // it.
    QTemporaryDir m_root;
    // Output folder of the current test, not created in advance, so tests can check whether saving
    // created it.
    QString m_folder;
    // Bumped by init and by the desktop opener test, so no two folders under the root share a
    // name.
    int m_run = 0;
};

void TestExcelWriter::initTestCase()
{
    // Test mode points standard locations at test paths, keeping the run away from the user's real
    // folders.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_root.isValid());
    // Fails at once, naming the path, when the reader script configured at build time is not a
    // file, instead of failing every read later.
    QVERIFY2(QFileInfo(QString::fromUtf8(KORDEL_READXLSX)).isFile(), KORDEL_READXLSX);
    // Installed once; every ExcelWriter created by the tests reports through these doubles.
    MessageService::install(&m_messages);
    ExcelWriter::setFileOpener(&m_opener);
}

void TestExcelWriter::cleanupTestCase()
{
    // Detached before the doubles, which are fixture members, are destroyed.
    ExcelWriter::setFileOpener(nullptr);
    MessageService::install(nullptr);
}

void TestExcelWriter::init()
{
    // Forget what the previous test recorded, then pick the next folder name (root/1, root/2, ...)
    // so saved files of different tests never meet.
    m_messages.shown.clear();
    m_opener.clear();
    m_folder = m_root.filePath(QString::number(++m_run));
}

void TestExcelWriter::read(const QString &path, QJsonObject *book)
{
    QProcess reader;
    // The reader gets the workbook path as its only argument and prints one object with sheets,
    // cells, widths and print entries.
    reader.start(QString::fromUtf8(KORDEL_PYTHON), {QString::fromUtf8(KORDEL_READXLSX), path});
    QVERIFY2(reader.waitForFinished(30000), "the reader did not finish");
    QVERIFY2(reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0,
             reader.readAllStandardError().constData());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reader.readAllStandardOutput(), &error);
    QVERIFY2(document.isObject(), qPrintable(error.errorString()));
    *book = document.object();
}

void TestExcelWriter::saveAndRead(ExcelWriter &writer, QJsonObject *book)
{
    // The folder must be set before setVisible(true), since that call is what saves.
    writer.setOutputFolder(m_folder);
    // 1 means success, and exactly one path must have reached the opener: the saved file.
    QCOMPARE(writer.setVisible(true), 1);
    QCOMPARE(m_opener.opened.size(), 1);
    // The opened path is the saved file, so reading it checks what was really written.
    read(m_opener.opened.constFirst(), book);
}

void TestExcelWriter::expectOneMessage(const QString &text, const QString &caption, MessageIcon icon)
{
    QCOMPARE(m_messages.shown.size(), 1);
    QCOMPARE(m_messages.shown.constFirst().text, text);
    QCOMPARE(m_messages.shown.constFirst().caption, caption);
    QCOMPARE(m_messages.shown.constFirst().icon, icon);
}

void TestExcelWriter::values_data()
{
    // Columns: whether writeFormattedCell or writeCell is used, the input text, its text-format
    // and bold flags, then the type, value and number format the reader must report.
    QTest::addColumn<bool>("formatted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("textFormat");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("numberFormat");

    // Value-only writes: plain number texts become numbers, the rest stays text.
    const auto plain = [](const char *tag, const QString &text, const QString &type, const QVariant &value) {
        // Plain rows always go through writeCell, so they expect General format and no bold.
        QTest::newRow(tag) << false << text << false << false << type << value << u"General"_s;
    };
    plain("integer", u"123"_s, u"number"_s, 123.0);
    plain("zero", u"0"_s, u"number"_s, 0.0);
    plain("fraction below one", u"0.5"_s, u"number"_s, 0.5);
    // A comma is accepted as decimal separator: "-4,5" reads back as the number -4.5.
    plain("negative with comma", u"-4,5"_s, u"number"_s, -4.5);
    plain("plus sign", u"+2.25"_s, u"number"_s, 2.25);
    // Fifteen digits still convert; the next row, with sixteen, pins the limit where the text is
    // kept as is.
    plain("fifteen digits", u"123456789012345"_s, u"number"_s, 123456789012345.0);
    plain("sixteen digits stay text", u"1234567890123456"_s, u"string"_s, u"1234567890123456"_s);
    // From here on, what stays text: leading zeros, more than one separator, exponents, a
    // separator at either end, blanks, a bare sign and non-ASCII digits.
    plain("leading zero", u"007"_s, u"string"_s, u"007"_s);
    plain("two separators", u"1.2.3"_s, u"string"_s, u"1.2.3"_s);
    plain("exponent", u"1e5"_s, u"string"_s, u"1e5"_s);
    plain("trailing separator", u"5."_s, u"string"_s, u"5."_s);
    plain("leading separator", u",5"_s, u"string"_s, u",5"_s);
    plain("thousands blank", u"1 000"_s, u"string"_s, u"1 000"_s);
    plain("sign only", u"-"_s, u"string"_s, u"-"_s);
    plain("arabic-indic digits", u"١٢"_s, u"string"_s, u"١٢"_s);
    plain("cyrillic", u"Готовая продукция"_s, u"string"_s, u"Готовая продукция"_s);

    // Formatted writes: "@" keeps the text as typed; bold is always set.
    QTest::newRow("text format keeps leading zero")
        << true << u"007"_s << true << false << u"string"_s << QVariant(u"007"_s) << u"@"_s;
    // With text format even a valid number such as "12,5" is stored as the string, in format "@".
    QTest::newRow("text format keeps a number as text")
        << true << u"12,5"_s << true << false << u"string"_s << QVariant(u"12,5"_s) << u"@"_s;
    QTest::newRow("text format and bold")
        << true << u"Цех №1"_s << true << true << u"string"_s << QVariant(u"Цех №1"_s) << u"@"_s;
    // Without text format a formatted write still converts: "42" becomes 42.0 in General, and only
    // the bold flag differs from a plain write.
    QTest::newRow("bold number") << true << u"42"_s << false << true << u"number"_s << QVariant(42.0)
                                 << u"General"_s;
    QTest::newRow("not bold") << true << u"Итого"_s << false << false << u"string"_s << QVariant(u"Итого"_s)
                              << u"General"_s;
}

void TestExcelWriter::values()
{
    QFETCH(bool, formatted);
    QFETCH(QString, text);
    QFETCH(bool, textFormat);
    QFETCH(bool, bold);
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(QString, numberFormat);

    ExcelWriter writer;
    // An empty name starts a new workbook; 1 is success.
    QCOMPARE(writer.open(QString()), 1);
    // Column 2 of row 3 is B3: checks that column and row are not swapped.
    const int result = formatted ? writer.writeFormattedCell(1, 2, 3, text, textFormat, false, bold)
                                 : writer.writeCell(1, 2, 3, text);
    QCOMPARE(result, 1);
    QJsonObject book;
    saveAndRead(writer, &book);
    // A failed check in saveAndRead returns only from the helper, so the test stops here rather
    // than inspect an empty book.
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(m_messages.shown.size(), 0);
    // A single write still yields exactly one sheet and one cell.
    QCOMPARE(book.value("sheets"_L1).toArray().size(), 1);
    const QJsonArray cells = book.value("cells"_L1).toArray();
    QCOMPARE(cells.size(), 1);
    const QJsonObject cell = cells.at(0).toObject();
    QCOMPARE(cell.value("row"_L1).toInt(), 3);
    QCOMPARE(cell.value("column"_L1).toInt(), 2);
    QCOMPARE(cell.value("type"_L1).toString(), type);
    // Numbers compare as doubles and texts as strings, following the type the reader reports.
    if (type == "number"_L1)
        QCOMPARE(cell.value("value"_L1).toDouble(), value.toDouble());
    else
        QCOMPARE(cell.value("value"_L1).toString(), value.toString());
    QCOMPARE(cell.value("format"_L1).toString(), numberFormat);
    QCOMPARE(cell.value("bold"_L1).toBool(), bold);
}

void TestExcelWriter::emptyTextWritesNothing()
{
    ExcelWriter writer;
    QCOMPARE(writer.open(QString()), 1);
    // Empty text, null or not, returns success and creates no cell, whatever the flags are.
    QCOMPARE(writer.writeFormattedCell(1, 2, 2, QString(), true, true, true), 1);
    QCOMPARE(writer.writeFormattedCell(1, 3, 3, u""_s, false, true, false), 1);
    QCOMPARE(writer.writeCell(1, 4, 4, QString()), 1);
    // The empty text is looked at before the position: no message either.
    QCOMPARE(writer.writeFormattedCell(2, 0, 0, QString(), true, true, true), 1);
    // The only real cell, A1, so the saved book is not empty.
    QCOMPARE(writer.writeCell(1, 1, 1, u"x"_s), 1);

    QJsonObject book;
    saveAndRead(writer, &book);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_messages.shown.size(), 0);
    const QJsonArray cells = book.value("cells"_L1).toArray();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.at(0).toObject().value("row"_L1).toInt(), 1);
    QCOMPARE(cells.at(0).toObject().value("column"_L1).toInt(), 1);
    // Empty texts widen nothing: only the written column has a width.
    QCOMPARE(book.value("widths"_L1).toObject().keys(), QStringList({u"1"_s}));
}

void TestExcelWriter::writeErrors_data()
{
    // Columns: whether open runs first, which write method is used, the position and text, then
    // the expected message text and caption.
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("formatted");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");

    const QString x = u"x"_s;
    // Only sheet 1 exists after open, so sheet 2 and sheet 0 get the sheet caption; bad positions
    // on sheet 1 get the cell caption.
    QTest::newRow("second sheet") << true << false << 2 << 5 << 3 << x
                                  << u"Ошибка при записи: лист 2, столбец 5, строка 3"_s << sheetCaption;
    QTest::newRow("sheet 0, formatted")
        << true << true << 0 << 1 << 1 << x << u"Ошибка при записи: лист 0, столбец 1, строка 1"_s
        << sheetCaption;
    QTest::newRow("column 0") << true << false << 1 << 0 << 7 << x
                              << u"Ошибка при записи: лист 1, столбец 0, строка 7"_s << cellCaption;
    // Columns 1..16384 and rows 1..1048576 are accepted; one past either end, zero or a negative
    // value is refused.
    QTest::newRow("past the last column, formatted")
        << true << true << 1 << 16385 << 2 << x << u"Ошибка при записи: лист 1, столбец 16385, строка 2"_s
        << cellCaption;
    QTest::newRow("row 0, formatted") << true << true << 1 << 4 << 0 << x
                                      << u"Ошибка при записи: лист 1, столбец 4, строка 0"_s << cellCaption;
    QTest::newRow("past the last row")
        << true << false << 1 << 1 << 1048577 << x
        << u"Ошибка при записи: лист 1, столбец 1, строка 1048577"_s << cellCaption;
    QTest::newRow("negative column") << true << false << 1 << -1 << 1 << x
                                     << u"Ошибка при записи: лист 1, столбец -1, строка 1"_s << cellCaption;
    // Writing with no workbook is reported like a bad cell, with the position still named.
    QTest::newRow("before open") << false << false << 1 << 5 << 3 << x
                                 << u"Ошибка при записи: лист 1, столбец 5, строка 3"_s << cellCaption;
    QTest::newRow("before open, formatted")
        << false << true << 1 << 5 << 3 << x << u"Ошибка при записи: лист 1, столбец 5, строка 3"_s
        << cellCaption;
    // A cell holds at most 32767 characters: refused by the library itself.
    QTest::newRow("text too long") << true << true << 1 << 2 << 9 << QString(32768, u'я')
                                   << u"Ошибка при записи: лист 1, столбец 2, строка 9"_s << cellCaption;
}

void TestExcelWriter::writeErrors()
{
    QFETCH(bool, opened);
    QFETCH(bool, formatted);
    QFETCH(int, sheet);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, caption);

    ExcelWriter writer;
    if (opened)
        QCOMPARE(writer.open(QString()), 1);
    const int result = formatted ? writer.writeFormattedCell(sheet, column, row, text, true, true, true)
                                 : writer.writeCell(sheet, column, row, text);
    // -1 is failure, and each failure shows exactly one error message.
    QCOMPARE(result, -1);
    expectOneMessage(message, caption, MessageIcon::Error);
}

void TestExcelWriter::lastCellOfTheSheet()
{
    ExcelWriter writer;
    QCOMPARE(writer.open(QString()), 1);
    // The corner cell, column 16384 and row 1048576, is the largest accepted position.
    QCOMPARE(writer.writeFormattedCell(1, 16384, 1048576, u"угол"_s, false, false, true), 1);
    QJsonObject book;
    saveAndRead(writer, &book);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_messages.shown.size(), 0);
    const QJsonArray cells = book.value("cells"_L1).toArray();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.at(0).toObject().value("row"_L1).toInt(), 1048576);
    QCOMPARE(cells.at(0).toObject().value("column"_L1).toInt(), 16384);
    QCOMPARE(cells.at(0).toObject().value("value"_L1).toString(), u"угол"_s);
}

void TestExcelWriter::openExistingFileFails()
{
    // An empty file is enough to make open refuse the name.
    const QString existing = m_root.filePath(u"есть.xlsx"_s);
    {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    ExcelWriter writer;
    // A failed open also ends the workbook the writer had.
    QCOMPARE(writer.open(QString()), 1);
    // Opening an existing path fails with -1 and shows openError under a general caption.
    QCOMPARE(writer.open(existing), -1);
    expectOneMessage(openError, u"Ошибка"_s, MessageIcon::Error);
    m_messages.shown.clear();
    // The workbook from the first open is gone, so this write fails and shows its own message.
    QCOMPARE(writer.writeCell(1, 1, 1, u"x"_s), -1);
    QCOMPARE(m_messages.shown.size(), 1);
    // setVisible(true) with no workbook still returns 1 but saves and opens nothing.
    QCOMPARE(writer.setVisible(true), 1);
    QVERIFY(m_opener.opened.isEmpty());
}

void TestExcelWriter::lifecycle()
{
    ExcelWriter writer;
    writer.setOutputFolder(m_folder);

    // Without a workbook visibility changes nothing.
    QCOMPARE(writer.setVisible(true), 1);
    QCOMPARE(writer.setVisible(false), 1);
    QVERIFY(m_opener.opened.isEmpty());
    // Nothing was saved, so the output folder was never created.
    QVERIFY(!QFileInfo::exists(m_folder));

    // A second open starts afresh: the unsaved first workbook is dropped.
    QCOMPARE(writer.open(QString()), 1);
    QCOMPARE(writer.writeCell(1, 1, 1, u"старое"_s), 1);
    QCOMPARE(writer.open(QString()), 1);

    // Hiding while writing neither saves nor ends the workbook.
    QCOMPARE(writer.setVisible(false), 1);
    QVERIFY(m_opener.opened.isEmpty());
    QVERIFY(!QFileInfo::exists(m_folder));
    // Writing still works after hiding, into the second workbook.
    QCOMPARE(writer.writeCell(1, 2, 2, u"новое"_s), 1);

    QJsonObject book;
    saveAndRead(writer, &book);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_messages.shown.size(), 0);
    const QJsonArray cells = book.value("cells"_L1).toArray();
    QCOMPARE(cells.size(), 1);
    // Only the second workbook's cell is in the file; the first workbook's text never reached
    // disk.
    QCOMPARE(cells.at(0).toObject().value("value"_L1).toString(), u"новое"_s);

    // After the save the workbook is finished.
    QCOMPARE(writer.setVisible(true), 1);
    // The second setVisible(true) saved and opened nothing more.
    QCOMPARE(m_opener.opened.size(), 1);
    QCOMPARE(writer.writeCell(1, 3, 3, u"поздно"_s), -1);
    expectOneMessage(u"Ошибка при записи: лист 1, столбец 3, строка 3"_s, cellCaption, MessageIcon::Error);
}

void TestExcelWriter::savedFilesAreNeverOverwritten()
{
    // A folder that does not exist yet is created.
    const QString folder = m_folder + u"/Документы/Табель"_s;
    // A fixed save time makes the file name predictable.
    const QDateTime time(QDate(2026, 12, 11), QTime(14, 5, 9));
    // This name is taken up front by a file with known content.
    const QString first = folder + u"/Цены 2026-12-11 14-05-09.xlsx"_s;
    QVERIFY(QDir().mkpath(folder));
    {
        QFile file(first);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("занято");
    }

    // Two writers with the same name and time each take the next free suffix, (2) then (3),
    // instead of replacing an existing file.
    for (const QString &value : {u"1"_s, u"2"_s}) {
        ExcelWriter writer;
        writer.setOutputFolder(folder);
        writer.setExportName(u"Цены"_s);
        writer.setSaveTime(time);
        QCOMPARE(writer.open(QString()), 1);
        QCOMPARE(writer.writeCell(1, 1, 1, value), 1);
        QCOMPARE(writer.setVisible(true), 1);
    }
    QCOMPARE(m_messages.shown.size(), 0);
    QCOMPARE(m_opener.opened, QStringList({folder + u"/Цены 2026-12-11 14-05-09 (2).xlsx"_s,
                                           folder + u"/Цены 2026-12-11 14-05-09 (3).xlsx"_s}));
    {
        QFile file(first);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The first file still holds its original bytes.
        QCOMPARE(file.readAll(), QByteArray("занято"));
    }
    QJsonObject book;
    read(m_opener.opened.at(1), &book);
    if (QTest::currentTestFailed())
        return;
    // The second file holds the second writer's value, the plain text "2" stored as the number
    // 2.0.
    QCOMPARE(book.value("cells"_L1).toArray().at(0).toObject().value("value"_L1).toDouble(), 2.0);
}

void TestExcelWriter::openerFailureStillSaves()
{
    // The opener now reports failure; the file must still be saved.
    m_opener.succeeds = false;
    ExcelWriter writer;
    writer.setOutputFolder(m_folder);
    QCOMPARE(writer.open(QString()), 1);
    QCOMPARE(writer.writeCell(1, 1, 1, u"Марка"_s), 1);
    QCOMPARE(writer.setVisible(true), 1);

    QCOMPARE(m_opener.opened.size(), 1);
    const QString path = m_opener.opened.constFirst();
    // The saved file sits directly in the test folder and exists on disk.
    QVERIFY(path.startsWith(m_folder + u'/'));
    QVERIFY(QFileInfo(path).isFile());
    // When opening fails, the user gets an information message naming the saved file with native
    // separators.
    expectOneMessage(u"Файл сохранён: "_s + QDir::toNativeSeparators(path), u"Excel"_s,
                     MessageIcon::Information);
    QJsonObject book;
    read(path, &book);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(book.value("cells"_L1).toArray().at(0).toObject().value("value"_L1).toString(), u"Марка"_s);
}

void TestExcelWriter::desktopOpenerChecksHandlerAndLauncher_data()
{
    // The remaining columns: the query tool's exit status, the launcher's exit status, whether the
    // launcher ran, and whether the workbook counts as opened.
    QTest::addColumn<QString>("handler"); // what the type query prints
    QTest::addColumn<int>("queryStatus");
    QTest::addColumn<int>("launcherStatus");
    QTest::addColumn<bool>("launched");
    QTest::addColumn<bool>("opened");
    QTest::newRow("opened") << u"libreoffice-calc.desktop"_s << 0 << 0 << true << true;
    // An empty handler means no program is registered, so the launcher is never run.
    QTest::newRow("no program for workbooks") << QString() << 0 << 0 << false << false;
    // A nonzero status from the query counts as failure even when it prints a handler.
    QTest::newRow("type query fails") << u"x.desktop"_s << 1 << 0 << false << false;
    // The launcher runs but exits 3, so the workbook is not counted as opened.
    QTest::newRow("launcher finds no method") << u"libreoffice-calc.desktop"_s << 0 << 3 << true << false;
    // "-" selects a query tool path that does not exist.
    QTest::newRow("no desktop tools") << u"-"_s << 0 << 0 << false << false;
}

// The desktop opener counts a workbook as shown only when a program is
// registered for it and the launcher succeeded; otherwise the user is told
// where the file is.
void TestExcelWriter::desktopOpenerChecksHandlerAndLauncher()
{
    QFETCH(QString, handler);
    QFETCH(int, queryStatus);
    QFETCH(int, launcherStatus);
    QFETCH(bool, launched);
    QFETCH(bool, opened);
    // Fresh tools folder per row, so scripts and marker files from earlier rows are never seen.
    const QString tools = m_root.filePath(u"tools-"_s + QString::number(++m_run));
    QVERIFY(QDir().mkpath(tools));
    const QString launchedFile = tools + u"/launched"_s;
    // Writes a POSIX shell script with the given body and makes it executable by its owner.
    const auto script = [&](const QString &name, const QString &body) {
        QFile file(tools + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\n" + body.toUtf8() + "\n"));
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    };
    // Fake query tool: exits 9 unless called exactly as "query default <workbookType>"; otherwise
    // prints the handler and exits with queryStatus.
    script(u"mime"_s, u"[ \"$1 $2 $3\" = \"query default %1\" ] || exit 9\n"
                      "printf '%2'\nexit %3"_s.arg(DesktopFileOpener::workbookType, handler)
                          .arg(queryStatus));
    // Fake launcher: writes its first argument, the path it was asked to open, into launchedFile,
    // then exits with launcherStatus.
    script(u"open"_s, u"printf '%s' \"$1\" > '%1'\nexit %2"_s.arg(launchedFile).arg(launcherStatus));
    const QString mimeTool = handler == u"-"_s ? tools + u"/missing"_s : tools + u"/mime"_s;
    DesktopFileOpener opener(mimeTool, tools + u"/open"_s);

    ExcelWriter::setFileOpener(&opener);
    // Puts the recording opener back even when a check returns early, so later tests still record.
    const auto restore = qScopeGuard([this] { ExcelWriter::setFileOpener(&m_opener); });
    ExcelWriter writer;
    writer.setOutputFolder(m_folder);
    QCOMPARE(writer.open(QString()), 1);
    QCOMPARE(writer.writeCell(1, 1, 1, u"Марка"_s), 1);
    QCOMPARE(writer.setVisible(true), 1);

    // The marker file exists only if the launcher ran.
    QCOMPARE(QFileInfo::exists(launchedFile), launched);
    QString path;
    if (launched) {
        QFile file(launchedFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        path = QString::fromUtf8(file.readAll());
        QVERIFY(path.startsWith(m_folder + u'/'));
        QVERIFY(QFileInfo(path).isFile());
    }
    if (opened) {
        QVERIFY(m_messages.shown.isEmpty());
    } else {
        QCOMPARE(m_messages.shown.size(), 1);
        const QString text = m_messages.shown.first().text;
        // Whenever the workbook was not opened, the message names the test folder and an .xlsx
        // file; if the launcher ran, it names exactly the path the launcher was given.
        QVERIFY2(text.startsWith(u"Файл сохранён: "_s + QDir::toNativeSeparators(m_folder)),
                 qPrintable(text));
        QVERIFY(text.endsWith(u".xlsx"_s));
        if (launched)
            QCOMPARE(text, u"Файл сохранён: "_s + QDir::toNativeSeparators(path));
    }
}

void TestExcelWriter::failedSaveReportsError()
{
    // A folder below a regular file can never be created.
    QVERIFY(QDir().mkpath(m_folder));
    const QString file = m_folder + u"/файл"_s;
    {
        QFile blocker(file);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    ExcelWriter writer;
    // The output folder lies below a regular file, so saving cannot create it.
    writer.setOutputFolder(file + u"/Табель"_s);
    QCOMPARE(writer.open(QString()), 1);
    QCOMPARE(writer.writeFormattedCell(1, 1, 1, u"Итого"_s, false, true, true), 1);
    // The save fails: setVisible(true) returns -1 and shows openError, and nothing is handed to
    // the opener.
    QCOMPARE(writer.setVisible(true), -1);
    expectOneMessage(openError, u"Ошибка"_s, MessageIcon::Error);
    QVERIFY(m_opener.opened.isEmpty());
    // Nothing besides the blocker appeared in the test folder, so a failed save leaves no partial
    // file.
    QCOMPARE(QDir(m_folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList({u"файл"_s}));

    m_messages.shown.clear();
    // The failed save also ended the workbook, so later writes fail.
    QCOMPARE(writer.writeCell(1, 1, 2, u"x"_s), -1);
    QCOMPARE(m_messages.shown.size(), 1);
}

void TestExcelWriter::autoFitWidths()
{
    ExcelWriter writer;
    QCOMPARE(writer.open(QString()), 1);
    // Column 2: the widest of several Cyrillic texts, of letters about as
    // wide as a digit: counted in characters.
    QCOMPARE(writer.writeFormattedCell(1, 2, 1, u"Иванов"_s, false, true, true), 1);
    // Its 19 letters make it the widest of the three texts in column 2.
    QCOMPARE(writer.writeFormattedCell(1, 2, 2, u"Константинопольский"_s, true, true, false), 1);
    QCOMPARE(writer.writeFormattedCell(1, 2, 3, u"Ян"_s, false, true, false), 1);
    // Column 3: a very long text is capped.
    QCOMPARE(writer.writeFormattedCell(1, 3, 1, QString(150, u'о'), false, true, false), 1);
    // Column 4: no auto-fit asked, the column is fitted all the same, to the
    // widest of a formatted and a plain cell.
    QCOMPARE(writer.writeFormattedCell(1, 4, 1, QString(30, u'о'), false, false, false), 1);
    QCOMPARE(writer.writeCell(1, 4, 2, QString(40, u'о')), 1);
    // Column 6: plain cells only, as the price list writes them; a number
    // counts as its text.
    QCOMPARE(writer.writeCell(1, 6, 1, u"Цена"_s), 1);
    QCOMPARE(writer.writeCell(1, 6, 2, u"1234567.25"_s), 1);
    // Column 7: the widest line of a text of several lines.
    QCOMPARE(writer.writeCell(1, 7, 1, u"Итого\nза месяц"_s), 1);
    // Column 5: a number is as wide as its text.
    QCOMPARE(writer.writeFormattedCell(1, 5, 1, u"12345,25"_s, false, true, false), 1);

    QJsonObject book;
    saveAndRead(writer, &book);
    if (QTest::currentTestFailed())
        return;
    const QJsonObject widths = book.value("widths"_L1).toObject();
    // Column 1 was never written, so it has no width entry.
    QCOMPARE(widths.keys(), QStringList({u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s}));
    // The file stores each width plus the cell padding the library adds.
    for (const auto &[column, expected] :
         {std::pair("2"_L1, 20.0), std::pair("3"_L1, 100.0), std::pair("4"_L1, 41.0), std::pair("5"_L1, 9.0),
          std::pair("6"_L1, 11.0), std::pair("7"_L1, 9.0)}) {
        // Worked numbers: a width is the widest text in characters plus one. Column 2's 19 letters
        // give 20, column 4's 40 give 41, column 5's 8 characters give 9, column 6's 10 give 11,
        // and column 7's longer line, 8 characters, gives 9. Column 3's 150 letters are capped at
        // 100. The check below allows up to one more than that.
        const double width = widths.value(column).toDouble();
        QVERIFY2(width >= expected && width < expected + 1,
                 qPrintable(u"column %1 is %2 wide"_s.arg(column).arg(width)));
    }
}

void TestExcelWriter::widthsCoverWideLetters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    // The text's width in digits of the default font as shown by LibreOffice,
    // the wider of Carlito (Calibri's substitute) and DejaVu Sans (used
    // where Carlito is missing).
    QTest::addColumn<double>("shown");

    // Capitals, bold and letters such as Ж, Ш, М are wider than a digit.
    QTest::newRow("bold capitals") << u"СР. СДЕЛЬНАЯ"_s << true << 13.3;
    // Each row gives a text, its bold flag and its measured width.
    QTest::newRow("bold group name") << u"Крепёж и кронштейны"_s << true << 21.0;
    QTest::newRow("wide letters") << u"Шмелёва Жанна Михайловна"_s << false << 24.9;
    QTest::newRow("capital surname") << u"ЩУКИН М.Ю."_s << false << 11.2;
    // Plain texts and numbers keep their width.
    QTest::newRow("plain name") << u"Щербакова Анна Михайловна"_s << false << 25.3;
    QTest::newRow("plain lowercase") << u"Готовая продукция"_s << false << 16.1;
    QTest::newRow("bold number") << u"1139779.45"_s << true << 10.4;
    QTest::newRow("bold day") << u"31"_s << true << 2.2;
    QTest::newRow("bold caption") << u"Итого (ч.)"_s << true << 8.9;
}

// A column leaves room for its widest text and the cell's margins (about a
// character) however wide its letters are, and grows no wider than needed.
void TestExcelWriter::widthsCoverWideLetters()
{
    QFETCH(QString, text);
    QFETCH(bool, bold);
    QFETCH(double, shown);

    ExcelWriter writer;
    QCOMPARE(writer.open(QString()), 1);
    QCOMPARE(writer.writeFormattedCell(1, 1, 1, text, false, true, bold), 1);
    // A filled neighbour keeps the text from running into column 2.
    QCOMPARE(writer.writeCell(1, 2, 1, u"сосед"_s), 1); // the text cannot run on
    QJsonObject book;
    saveAndRead(writer, &book);
    if (QTest::currentTestFailed())
        return;
    const double width = book.value("widths"_L1).toObject().value("1"_L1).toDouble();
    // The width must be at least 1.2 and at most 4 above the measured width: measured 13.3 allows
    // 14.5 through 17.3.
    QVERIFY2(width >= shown + 1.2, qPrintable(u"%1 wide"_s.arg(width)));
    QVERIFY2(width <= shown + 4, qPrintable(u"%1 wide"_s.arg(width)));
}

void TestExcelWriter::manyCellsAreWritten()
{
    // 3000 rows by 40 columns, 120000 cells in all.
    constexpr int rows = 3000;
    constexpr int columns = 40;
    const QString name = u"Сидоров Пётр Иванович"_s;
    const QString amount = u"12345,67"_s;
    const QString code = u"0042"_s;

    ExcelWriter writer;
    writer.setOutputFolder(m_folder);
    QCOMPARE(writer.open(QString()), 1);
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            // Column 1 holds a name, column 2 a code with a leading zero written as text, the rest
            // a comma decimal amount; only row 1 is bold.
            const QString &text = column == 1 ? name : column == 2 ? code : amount;
            // Return values are not checked per cell; the empty message list below shows that no
            // write failed.
            writer.writeFormattedCell(1, column, row, text, column == 2, true, row == 1);
        }
    }
    QCOMPARE(writer.setVisible(true), 1);

    // Speed is measured by the benchmark; here only that a big sheet is
    // written whole.
    QCOMPARE(m_messages.shown.size(), 0);
    QCOMPARE(m_opener.opened.size(), 1);
    QVERIFY(QFileInfo(m_opener.opened.constFirst()).size() > 0);
}

// Sheets of the cell-by-cell protocol print one page wide with numbered
// pages like every other; a window may ask for more.
void TestExcelWriter::sheetsPrintOnePageWide()
{
    // Two passes: default print setup, then landscape with repeated title rows.
    for (const bool landscape : {false, true}) {
        // Called by hand so each pass starts with empty recordings and a new folder, since both
        // passes run inside one test.
        init();
        ExcelWriter writer;
        QCOMPARE(writer.open(QString()), 1);
        if (landscape) {
            // Rows 1 to 2 repeat on every printed page.
            PrintSetup setup;
            setup.orientation = QPageLayout::Landscape;
            setup.repeatFirstRow = 1;
            setup.repeatLastRow = 2;
            writer.setPrintSetup(setup);
        }
        for (int column = 1; column <= 40; ++column)
            QCOMPARE(writer.writeCell(1, column, 1, u"Сидоров Пётр Иванович"_s), 1);
        QJsonObject book;
        saveAndRead(writer, &book);
        if (QTest::currentTestFailed())
            return;
        const QJsonObject print = book.value("print"_L1).toObject();
        QCOMPARE(print.value("orientation"_L1).toString(), landscape ? u"landscape"_s : u"portrait"_s);
        // Paper size 9 and fitting to one page wide with height 0 hold for both orientations.
        QCOMPARE(print.value("paperSize"_L1).toInt(), 9);
        QVERIFY(print.value("fitToPage"_L1).toBool());
        QCOMPARE(print.value("fitToWidth"_L1).toInt(), 1);
        QCOMPARE(print.value("fitToHeight"_L1).toInt(), 0);
        // Title rows read back as "1:2" only when repeated rows were set, and are empty otherwise.
        QCOMPARE(print.value("titleRows"_L1).toString(), landscape ? u"1:2"_s : QString());
        // The centre footer shows the page number and the page count through the &P and &N codes.
        QCOMPARE(print.value("footer"_L1).toObject().value("center"_L1).toString(), u"Стр. &P из &N"_s);
    }
}

// "<export name> <subject> <time>.xlsx": what the file holds and for when.
void TestExcelWriter::fileNamedAfterWhatItHolds()
{
    const QDateTime time(QDate(2025, 4, 2), QTime(8, 15, 3));
    ExcelWriter writer;
    writer.setOutputFolder(m_folder);
    writer.setExportName(u"Табель сделка"_s);
    // The double blank in the subject collapses to one in the stem.
    writer.setSubject(u"Март  2025"_s);
    writer.setSaveTime(time);
    // Stem is export name, subject and save time in year-month-day hour-minute-second order,
    // joined by single blanks.
    QCOMPARE(writer.fileStem(time), u"Табель сделка Март 2025 2025-04-02 08-15-03"_s);
    QCOMPARE(writer.open(QString()), 1);
    QCOMPARE(writer.writeCell(1, 1, 1, u"x"_s), 1);
    QCOMPARE(writer.setVisible(true), 1);
    QCOMPARE(m_opener.opened, QStringList{m_folder + u"/Табель сделка Март 2025 2025-04-02 08-15-03.xlsx"_s});

    // A subject that cannot be part of a file name is made one.
    writer.setSubject(u"01.03.2025/01.04.2025"_s);
    // The slash becomes an underscore.
    QCOMPARE(writer.fileStem(time), u"Табель сделка 01.03.2025_01.04.2025 2025-04-02 08-15-03"_s);
    writer.setSubject(QString());
    // An empty subject is left out together with its blank.
    QCOMPARE(writer.fileStem(time), u"Табель сделка 2025-04-02 08-15-03"_s);
}

// A big sheet goes to disk row by row; a cell above the row being written
// is refused and named, the rest is saved, and a file already there is
// never replaced.
void TestExcelWriter::workbookWrittenRowByRow()
{
    QVERIFY(QDir().mkpath(m_folder));
    const QString path = m_folder + u"/книга.xlsx"_s;
    {
        // RowByRow order writes rows to disk as they are finished, so an earlier row cannot be
        // reopened.
        Workbook book(Workbook::Order::RowByRow);
        Worksheet *sheet = book.addSheet(u"Отчет"_s);
        QVERIFY(sheet);
        // Worksheet::write takes row first, then column, the reverse of ExcelWriter's writeCell.
        QVERIFY(sheet->write(1, 1, u"Марка"_s, CellOptions{true}));
        // Money kind reads back as a number in format 0.00.
        QVERIFY(sheet->write(3, 2, u"7500.8"_s, CellOptions{false, CellKind::Money}));
        // Column 1 of row 3 after column 2 is accepted: only going back to an earlier row is
        // refused.
        QVERIFY(sheet->write(3, 1, u"Кронштейн"_s));
        // Row 2 is above the current row 3, so the write is refused and recorded.
        QVERIFY(!sheet->write(2, 1, u"поздно"_s));
        // Text kind keeps the leading zero, stored as a string in format "@".
        QVERIFY(sheet->write(4, 1, u"007"_s, CellOptions{false, CellKind::Text}));
        QVERIFY(book.hasWriteErrors());
        // The error names the refused cell as sheet, column, row.
        QCOMPARE(book.errorString(), u"Ошибка при записи: лист 1, столбец 1, строка 2"_s);
        // Saving succeeds despite the recorded error.
        QVERIFY(book.saveAs(path));
        // After saving, the sheet accepts no more cells.
        QVERIFY(!sheet->write(5, 1, u"после"_s));
    }
    QJsonObject book;
    read(path, &book);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(book.value("sheets"_L1).toArray().at(0).toString(), u"Отчет"_s);
    QStringList cells;
    for (const QJsonValue &value : book.value("cells"_L1).toArray()) {
        const QJsonObject cell = value.toObject();
        cells << u"%1,%2 %3 %4 %5"_s.arg(cell.value("row"_L1).toInt())
                     .arg(cell.value("column"_L1).toInt())
                     .arg(cell.value("value"_L1).toVariant().toString(), cell.value("type"_L1).toString(),
                          cell.value("format"_L1).toString());
    }
    // Four cells written, the refused one absent; cells come back ordered by row and then column.
    QCOMPARE(cells, QStringList({u"1,1 Марка string General"_s, u"3,1 Кронштейн string General"_s,
                                 u"3,2 7500.8 number 0.00"_s, u"4,1 007 string @"_s}));

    Workbook again;
    QVERIFY(again.addSheet());
    // saveAs refuses a path that exists, leaving the earlier file with its four cells.
    QVERIFY(!again.saveAs(path));
    read(path, &book);
    QCOMPARE(book.value("cells"_L1).toArray().size(), 4);
}

QTEST_MAIN(TestExcelWriter)
#include "tst_excelwriter.moc"
