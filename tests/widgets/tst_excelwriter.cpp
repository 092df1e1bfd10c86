#include "recordingopener.h"
#include "scriptedmessages.h"
#include "widgets/excelwriter.h"
#include "widgets/messages.h"
#include "widgets/workbook.h"
#include "xlsxbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace Qt::StringLiterals;
using namespace kordel;

Q_DECLARE_METATYPE(kordel::CellOptions)

namespace {

const QString openError = u"Ошибка открытия файла Microsoft Excel."_s;
const QString cellCaption = u"Ошибка Microsoft Excel"_s;

// Writes the cells of one sheet, as an export describes them.
using SheetCells = std::function<void(Worksheet &)>;

// Why a workbook cannot be saved.
enum Unsavable { NoSheet, NotStarted, AlreadySaved };

} // namespace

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
    void unsavableWorkbookIsRefused_data();
    void unsavableWorkbookIsRefused();
    void savedFilesAreNeverOverwritten();
    void openerFailureStillSaves();
    void desktopOpenerChecksHandlerAndLauncher_data();
    void desktopOpenerChecksHandlerAndLauncher();
    void failedSaveReportsError();
    void autoFitWidths();
    void widthsCoverWideLetters_data();
    void widthsCoverWideLetters();
    void manyCellsAreWritten();
    void sheetsPrintOnePageWide_data();
    void sheetsPrintOnePageWide();
    void fileNamedAfterWhatItHolds();
    void workbookWrittenRowByRow();

private:
    // Writes a workbook of one sheet through `cells` and saves it through
    // `writer`, by default one saving into the test's folder.
    bool exportSheet(const SheetCells &cells, ExcelWriter *writer = nullptr);
    // Exports into the test's folder and reads the opened file back.
    void exportAndRead(const SheetCells &cells, test::XlsxBook *book);
    static test::XlsxBook read(const QString &path);
    void expectOneMessage(const QString &text, const QString &caption, MessageIcon icon);

    test::ScriptedMessages m_messages;
    test::RecordingOpener m_opener;
    QTemporaryDir m_root;
    QString m_folder;
    int m_run = 0;
};

void TestExcelWriter::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_root.isValid());
    QVERIFY2(QFileInfo(QString::fromUtf8(KORDEL_READXLSX)).isFile(), KORDEL_READXLSX);
    MessageService::install(&m_messages);
    ExcelWriter::setFileOpener(&m_opener);
}

void TestExcelWriter::cleanupTestCase()
{
    ExcelWriter::setFileOpener(nullptr);
    MessageService::install(nullptr);
}

void TestExcelWriter::init()
{
    m_messages.shown.clear();
    m_opener.clear();
    m_folder = m_root.filePath(QString::number(++m_run));
}

bool TestExcelWriter::exportSheet(const SheetCells &cells, ExcelWriter *writer)
{
    ExcelWriter ownWriter;
    ownWriter.setOutputFolder(m_folder);
    Workbook book;
    Worksheet *sheet = book.addSheet();
    if (!sheet)
        return false;
    cells(*sheet);
    return (writer ? *writer : ownWriter).saveAndOpen(book);
}

test::XlsxBook TestExcelWriter::read(const QString &path)
{
    return test::XlsxBook::read(QString::fromUtf8(KORDEL_PYTHON), QString::fromUtf8(KORDEL_READXLSX), path);
}

void TestExcelWriter::exportAndRead(const SheetCells &cells, test::XlsxBook *book)
{
    QVERIFY(exportSheet(cells));
    QCOMPARE(m_opener.opened.size(), 1);
    *book = read(m_opener.opened.constFirst());
    QVERIFY2(book->error.isEmpty(), qPrintable(book->error));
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
    QTest::addColumn<QString>("text");
    QTest::addColumn<CellOptions>("options");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("numberFormat");

    // The default options: plain number texts become numbers, the rest stays text.
    const auto plain = [](const char *tag, const QString &text, const QString &type, const QVariant &value) {
        QTest::newRow(tag) << text << CellOptions{} << type << value << u"General"_s;
    };
    plain("integer", u"123"_s, u"number"_s, 123.0);
    plain("zero", u"0"_s, u"number"_s, 0.0);
    plain("fraction below one", u"0.5"_s, u"number"_s, 0.5);
    plain("negative with comma", u"-4,5"_s, u"number"_s, -4.5);
    plain("plus sign", u"+2.25"_s, u"number"_s, 2.25);
    plain("fifteen digits", u"123456789012345"_s, u"number"_s, 123456789012345.0);
    plain("sixteen digits stay text", u"1234567890123456"_s, u"string"_s, u"1234567890123456"_s);
    plain("leading zero", u"007"_s, u"string"_s, u"007"_s);
    plain("two separators", u"1.2.3"_s, u"string"_s, u"1.2.3"_s);
    plain("exponent", u"1e5"_s, u"string"_s, u"1e5"_s);
    plain("trailing separator", u"5."_s, u"string"_s, u"5."_s);
    plain("leading separator", u",5"_s, u"string"_s, u",5"_s);
    plain("thousands blank", u"1 000"_s, u"string"_s, u"1 000"_s);
    plain("sign only", u"-"_s, u"string"_s, u"-"_s);
    plain("arabic-indic digits", u"١٢"_s, u"string"_s, u"١٢"_s);
    plain("cyrillic", u"Готовая продукция"_s, u"string"_s, u"Готовая продукция"_s);

    // The text kind keeps the text as typed ("@"); bold is the cell's own.
    QTest::newRow("text kind keeps leading zero")
        << u"007"_s << CellOptions{false, CellKind::Text} << u"string"_s << QVariant(u"007"_s) << u"@"_s;
    QTest::newRow("text kind keeps a number as text")
        << u"12,5"_s << CellOptions{false, CellKind::Text} << u"string"_s << QVariant(u"12,5"_s) << u"@"_s;
    QTest::newRow("text kind and bold")
        << u"Цех №1"_s << CellOptions{true, CellKind::Text} << u"string"_s << QVariant(u"Цех №1"_s) << u"@"_s;
    QTest::newRow("bold number") << u"42"_s << CellOptions{true} << u"number"_s << QVariant(42.0)
                                 << u"General"_s;
    QTest::newRow("bold text") << u"Итого"_s << CellOptions{true} << u"string"_s << QVariant(u"Итого"_s)
                               << u"General"_s;
}

void TestExcelWriter::values()
{
    QFETCH(QString, text);
    QFETCH(CellOptions, options);
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(QString, numberFormat);

    test::XlsxBook book;
    // Row 3, column 2 is B3: checks that column and row are not swapped.
    exportAndRead([&](Worksheet &sheet) { QVERIFY(sheet.write(3, 2, text, options)); }, &book);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(m_messages.shown.size(), 0);
    QCOMPARE(book.sheets.size(), 1);
    QCOMPARE(book.cells.keys(), QStringList{u"3,2"_s});
    const test::XlsxCell cell = book.cell(3, 2);
    QCOMPARE(cell.type, type);
    if (type == "number"_L1)
        QCOMPARE(cell.value.toDouble(), value.toDouble());
    else
        QCOMPARE(cell.value.toString(), value.toString());
    QCOMPARE(cell.format, numberFormat);
    QCOMPARE(cell.bold, options.bold);
}

void TestExcelWriter::emptyTextWritesNothing()
{
    test::XlsxBook book;
    exportAndRead(
        [](Worksheet &sheet) {
            QVERIFY(sheet.write(2, 2, QString(), CellOptions{true, CellKind::Text}));
            QVERIFY(sheet.write(3, 3, u""_s, CellOptions{false, CellKind::Money}));
            QVERIFY(sheet.write(4, 4, QString()));
            // The empty text is looked at before the position: no error either.
            QVERIFY(sheet.write(0, 0, QString(), CellOptions{true}));
            QVERIFY(sheet.write(1, 1, u"x"_s));
        },
        &book);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_messages.shown.size(), 0);
    QCOMPARE(book.cells.keys(), QStringList{u"1,1"_s});
    // Empty texts widen nothing: only the written column has a width.
    QCOMPARE(book.widths.keys(), QStringList({u"1"_s}));
}

void TestExcelWriter::writeErrors_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    const QString x = u"x"_s;
    QTest::newRow("column 0") << 7 << 0 << x << u"Ошибка при записи: лист 1, столбец 0, строка 7"_s;
    QTest::newRow("past the last column")
        << 2 << 16385 << x << u"Ошибка при записи: лист 1, столбец 16385, строка 2"_s;
    QTest::newRow("negative column") << 1 << -1 << x << u"Ошибка при записи: лист 1, столбец -1, строка 1"_s;
    QTest::newRow("row 0") << 0 << 4 << x << u"Ошибка при записи: лист 1, столбец 4, строка 0"_s;
    QTest::newRow("past the last row")
        << 1048577 << 1 << x << u"Ошибка при записи: лист 1, столбец 1, строка 1048577"_s;
    // A cell holds at most 32767 characters: refused by the library itself.
    QTest::newRow("text too long") << 9 << 2 << QString(32768, u'я')
                                   << u"Ошибка при записи: лист 1, столбец 2, строка 9"_s;
}

// A cell that cannot be written is refused and the export goes on; the
// workbook is saved with every other cell, and the user hears once, of the
// first cell that failed.
void TestExcelWriter::writeErrors()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, message);

    test::XlsxBook book;
    exportAndRead(
        [&](Worksheet &sheet) {
            QVERIFY(sheet.write(1, 1, u"Марка"_s, CellOptions{true}));
            QVERIFY(!sheet.write(row, column, text, CellOptions{true, CellKind::Text}));
            QVERIFY(!sheet.write(0, 3, u"и ещё"_s));
            QVERIFY(sheet.write(10, 1, u"12,5"_s));
        },
        &book);
    if (QTest::currentTestFailed())
        return;
    expectOneMessage(message, cellCaption, MessageIcon::Error);
    QCOMPARE(book.cells.size(), 2);
    QCOMPARE(book.text(1, 1), u"Марка"_s);
    QCOMPARE(book.cell(10, 1).value.toDouble(), 12.5);
}

void TestExcelWriter::lastCellOfTheSheet()
{
    test::XlsxBook book;
    exportAndRead(
        [](Worksheet &sheet) { QVERIFY(sheet.write(1048576, 16384, u"угол"_s, CellOptions{true})); }, &book);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_messages.shown.size(), 0);
    QCOMPARE(book.cells.keys(), QStringList{u"1048576,16384"_s});
    QCOMPARE(book.text(1048576, 16384), u"угол"_s);
}

void TestExcelWriter::unsavableWorkbookIsRefused_data()
{
    QTest::addColumn<int>("why");
    QTest::newRow("no sheet") << int(NoSheet);
    QTest::newRow("not started") << int(NotStarted);
    QTest::newRow("already saved") << int(AlreadySaved);
}

// A workbook that cannot be saved is told as the failed opening of the
// file: nothing is saved or opened, and a file saved before stays where it
// is.
void TestExcelWriter::unsavableWorkbookIsRefused()
{
    QFETCH(int, why);

    QString saved;
    std::unique_ptr<Workbook> book;
    if (why == NotStarted) {
        // Without a temporary folder no workbook can be started.
        const QString blocker = m_root.filePath(u"не папка"_s);
        {
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QByteArray tmpdir = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([&] { qputenv("TMPDIR", tmpdir); });
        qputenv("TMPDIR", QFile::encodeName(blocker));
        book = std::make_unique<Workbook>();
        QVERIFY(!book->isValid());
        QVERIFY(!book->addSheet());
    } else {
        book = std::make_unique<Workbook>();
        QVERIFY(book->isValid());
    }
    if (why == AlreadySaved) {
        Worksheet *sheet = book->addSheet();
        QVERIFY(sheet);
        QVERIFY(sheet->write(1, 1, u"Марка"_s));
        ExcelWriter writer;
        writer.setOutputFolder(m_folder);
        QVERIFY(writer.saveAndOpen(*book));
        QCOMPARE(m_opener.opened.size(), 1);
        saved = m_opener.opened.constFirst();
        // A finished workbook takes no more cells.
        QVERIFY(!sheet->write(2, 1, u"поздно"_s));
        m_opener.clear();
        m_messages.shown.clear();
    }

    ExcelWriter writer;
    writer.setOutputFolder(m_folder);
    QVERIFY(!writer.saveAndOpen(*book));
    expectOneMessage(openError, u"Ошибка"_s, MessageIcon::Error);
    QVERIFY(m_opener.opened.isEmpty());
    const QStringList files = QDir(m_folder).entryList(QDir::Files);
    QCOMPARE(files, saved.isEmpty() ? QStringList() : QStringList{QFileInfo(saved).fileName()});
    if (!saved.isEmpty()) {
        const test::XlsxBook reread = read(saved);
        QVERIFY2(reread.error.isEmpty(), qPrintable(reread.error));
        QCOMPARE(reread.cells.keys(), QStringList{u"1,1"_s});
    }
}

void TestExcelWriter::savedFilesAreNeverOverwritten()
{
    // A folder that does not exist yet is created.
    const QString folder = m_folder + u"/Документы/Табель"_s;
    const QDateTime time(QDate(2026, 12, 11), QTime(14, 5, 9));
    const QString first = folder + u"/Цены 2026-12-11 14-05-09.xlsx"_s;
    QVERIFY(QDir().mkpath(folder));
    {
        QFile file(first);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("занято");
    }

    for (const QString &value : {u"1"_s, u"2"_s}) {
        ExcelWriter writer;
        writer.setOutputFolder(folder);
        writer.setExportName(u"Цены"_s);
        writer.setSaveTime(time);
        QVERIFY(exportSheet([&](Worksheet &sheet) { QVERIFY(sheet.write(1, 1, value)); }, &writer));
    }
    QCOMPARE(m_messages.shown.size(), 0);
    QCOMPARE(m_opener.opened, QStringList({folder + u"/Цены 2026-12-11 14-05-09 (2).xlsx"_s,
                                           folder + u"/Цены 2026-12-11 14-05-09 (3).xlsx"_s}));
    {
        QFile file(first);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("занято"));
    }
    const test::XlsxBook book = read(m_opener.opened.at(1));
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.cell(1, 1).value.toDouble(), 2.0);
}

void TestExcelWriter::openerFailureStillSaves()
{
    m_opener.succeeds = false;
    QVERIFY(exportSheet([](Worksheet &sheet) { QVERIFY(sheet.write(1, 1, u"Марка"_s)); }));

    QCOMPARE(m_opener.opened.size(), 1);
    const QString path = m_opener.opened.constFirst();
    QVERIFY(path.startsWith(m_folder + u'/'));
    QVERIFY(QFileInfo(path).isFile());
    expectOneMessage(u"Файл сохранён: "_s + QDir::toNativeSeparators(path), u"Excel"_s,
                     MessageIcon::Information);
    const test::XlsxBook book = read(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.text(1, 1), u"Марка"_s);
}

void TestExcelWriter::desktopOpenerChecksHandlerAndLauncher_data()
{
    QTest::addColumn<QString>("handler"); // what the type query prints
    QTest::addColumn<int>("queryStatus");
    QTest::addColumn<int>("launcherStatus");
    QTest::addColumn<bool>("launched");
    QTest::addColumn<bool>("opened");
    QTest::newRow("opened") << u"libreoffice-calc.desktop"_s << 0 << 0 << true << true;
    QTest::newRow("no program for workbooks") << QString() << 0 << 0 << false << false;
    QTest::newRow("type query fails") << u"x.desktop"_s << 1 << 0 << false << false;
    QTest::newRow("launcher finds no method") << u"libreoffice-calc.desktop"_s << 0 << 3 << true << false;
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
    const QString tools = m_root.filePath(u"tools-"_s + QString::number(++m_run));
    QVERIFY(QDir().mkpath(tools));
    const QString launchedFile = tools + u"/launched"_s;
    const auto script = [&](const QString &name, const QString &body) {
        QFile file(tools + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\n" + body.toUtf8() + "\n"));
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    };
    script(u"mime"_s, u"[ \"$1 $2 $3\" = \"query default %1\" ] || exit 9\n"
                      "printf '%2'\nexit %3"_s.arg(DesktopFileOpener::workbookType, handler)
                          .arg(queryStatus));
    script(u"open"_s, u"printf '%s' \"$1\" > '%1'\nexit %2"_s.arg(launchedFile).arg(launcherStatus));
    const QString mimeTool = handler == u"-"_s ? tools + u"/missing"_s : tools + u"/mime"_s;
    DesktopFileOpener opener(mimeTool, tools + u"/open"_s);
    {
        const test::InstalledOpener installed(opener);
        QVERIFY(exportSheet([](Worksheet &sheet) { QVERIFY(sheet.write(1, 1, u"Марка"_s)); }));
    }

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
    writer.setOutputFolder(file + u"/Табель"_s);
    Workbook book;
    Worksheet *sheet = book.addSheet();
    QVERIFY(sheet);
    QVERIFY(sheet->write(1, 1, u"Итого"_s, CellOptions{true}));
    QVERIFY(!writer.saveAndOpen(book));
    expectOneMessage(openError, u"Ошибка"_s, MessageIcon::Error);
    QVERIFY(m_opener.opened.isEmpty());
    QCOMPARE(QDir(m_folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList({u"файл"_s}));
    // The workbook is finished all the same.
    QVERIFY(!sheet->write(2, 1, u"x"_s));
}

void TestExcelWriter::autoFitWidths()
{
    test::XlsxBook book;
    exportAndRead(
        [](Worksheet &sheet) {
            // Column 2: the widest of several Cyrillic texts, of letters about
            // as wide as a digit: counted in characters.
            QVERIFY(sheet.write(1, 2, u"Иванов"_s, CellOptions{true}));
            QVERIFY(sheet.write(2, 2, u"Константинопольский"_s, CellOptions{false, CellKind::Text}));
            QVERIFY(sheet.write(3, 2, u"Ян"_s));
            // Column 3: a very long text is capped.
            QVERIFY(sheet.write(1, 3, QString(150, u'о')));
            // Column 4: the widest of a text-kind and a plain cell.
            QVERIFY(sheet.write(1, 4, QString(30, u'о'), CellOptions{false, CellKind::Text}));
            QVERIFY(sheet.write(2, 4, QString(40, u'о')));
            // Column 6: plain cells only; a number counts as its text.
            QVERIFY(sheet.write(1, 6, u"Цена"_s));
            QVERIFY(sheet.write(2, 6, u"1234567.25"_s));
            // Column 7: the widest line of a text of several lines.
            QVERIFY(sheet.write(1, 7, u"Итого\nза месяц"_s));
            // Column 5: a number is as wide as its text.
            QVERIFY(sheet.write(1, 5, u"12345,25"_s));
        },
        &book);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(book.widths.keys(), QStringList({u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s}));
    // The file stores each width plus the cell padding the library adds.
    for (const auto &[column, expected] : {std::pair(2, 20.0), std::pair(3, 100.0), std::pair(4, 41.0),
                                           std::pair(5, 9.0), std::pair(6, 11.0), std::pair(7, 9.0)}) {
        const double width = book.width(column);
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

    test::XlsxBook book;
    exportAndRead(
        [&](Worksheet &sheet) {
            QVERIFY(sheet.write(1, 1, text, CellOptions{bold}));
            QVERIFY(sheet.write(1, 2, u"сосед"_s)); // the text cannot run on
        },
        &book);
    if (QTest::currentTestFailed())
        return;
    const double width = book.width(1);
    QVERIFY2(width >= shown + 1.2, qPrintable(u"%1 wide"_s.arg(width)));
    QVERIFY2(width <= shown + 4, qPrintable(u"%1 wide"_s.arg(width)));
}

void TestExcelWriter::manyCellsAreWritten()
{
    constexpr int rows = 3000;
    constexpr int columns = 40;
    const QString name = u"Сидоров Пётр Иванович"_s;
    const QString amount = u"12345,67"_s;
    const QString code = u"0042"_s;

    int failed = 0;
    QVERIFY(exportSheet([&](Worksheet &sheet) {
        for (int row = 1; row <= rows; ++row) {
            for (int column = 1; column <= columns; ++column) {
                const QString &text = column == 1 ? name : column == 2 ? code : amount;
                const CellOptions options{row == 1, column == 2 ? CellKind::Text : CellKind::General};
                if (!sheet.write(row, column, text, options))
                    ++failed;
            }
        }
    }));

    // Speed is measured by the benchmark; here only that a big sheet is
    // written whole.
    QCOMPARE(failed, 0);
    QCOMPARE(m_messages.shown.size(), 0);
    QCOMPARE(m_opener.opened.size(), 1);
    QVERIFY(QFileInfo(m_opener.opened.constFirst()).size() > 0);
}

void TestExcelWriter::sheetsPrintOnePageWide_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::newRow("as every sheet") << false;
    QTest::newRow("landscape with title rows") << true;
}

// Sheets print one page wide with numbered pages unless set otherwise; an
// export may ask for more.
void TestExcelWriter::sheetsPrintOnePageWide()
{
    QFETCH(bool, landscape);

    test::XlsxBook book;
    exportAndRead(
        [&](Worksheet &sheet) {
            if (landscape) {
                PrintSetup setup;
                setup.orientation = QPageLayout::Landscape;
                setup.repeatFirstRow = 1;
                setup.repeatLastRow = 2;
                sheet.setPrintSetup(setup);
            }
            for (int column = 1; column <= 40; ++column)
                QVERIFY(sheet.write(1, column, u"Сидоров Пётр Иванович"_s));
        },
        &book);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(book.print.orientation, landscape ? u"landscape"_s : u"portrait"_s);
    QCOMPARE(book.print.paperSize, 9);
    QVERIFY(book.print.fitToPage);
    QCOMPARE(book.print.fitToWidth, 1);
    QCOMPARE(book.print.fitToHeight, 0);
    QCOMPARE(book.print.titleRows, landscape ? u"1:2"_s : QString());
    QCOMPARE(book.print.footer, u"Стр. &P из &N"_s);
}

// "<export name> <subject> <time>.xlsx": what the file holds and for when.
void TestExcelWriter::fileNamedAfterWhatItHolds()
{
    const QDateTime time(QDate(2025, 4, 2), QTime(8, 15, 3));
    ExcelWriter writer;
    writer.setOutputFolder(m_folder);
    writer.setExportName(u"Табель сделка"_s);
    writer.setSubject(u"Март  2025"_s);
    writer.setSaveTime(time);
    QCOMPARE(writer.fileStem(time), u"Табель сделка Март 2025 2025-04-02 08-15-03"_s);
    QVERIFY(exportSheet([](Worksheet &sheet) { QVERIFY(sheet.write(1, 1, u"x"_s)); }, &writer));
    QCOMPARE(m_opener.opened, QStringList{m_folder + u"/Табель сделка Март 2025 2025-04-02 08-15-03.xlsx"_s});

    // A subject that cannot be part of a file name is made one.
    writer.setSubject(u"01.03.2025/01.04.2025"_s);
    QCOMPARE(writer.fileStem(time), u"Табель сделка 01.03.2025_01.04.2025 2025-04-02 08-15-03"_s);
    writer.setSubject(QString());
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
        Workbook book(Workbook::Order::RowByRow);
        Worksheet *sheet = book.addSheet(u"Отчет"_s);
        QVERIFY(sheet);
        QVERIFY(sheet->write(1, 1, u"Марка"_s, CellOptions{true}));
        QVERIFY(sheet->write(3, 2, u"7500.8"_s, CellOptions{false, CellKind::Money}));
        QVERIFY(sheet->write(3, 1, u"Кронштейн"_s));
        QVERIFY(!sheet->write(2, 1, u"поздно"_s));
        QVERIFY(sheet->write(4, 1, u"007"_s, CellOptions{false, CellKind::Text}));
        QVERIFY(book.hasWriteErrors());
        QCOMPARE(book.errorString(), u"Ошибка при записи: лист 1, столбец 1, строка 2"_s);
        QVERIFY(book.saveAs(path));
        QVERIFY(!sheet->write(5, 1, u"после"_s));
    }
    test::XlsxBook book = read(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.sheets, QStringList{u"Отчет"_s});
    QStringList cells;
    for (const auto &[row, column] : {std::pair(1, 1), std::pair(3, 1), std::pair(3, 2), std::pair(4, 1)}) {
        const test::XlsxCell cell = book.cell(row, column);
        cells << u"%1,%2 %3 %4 %5"_s.arg(row).arg(column).arg(book.text(row, column), cell.type, cell.format);
    }
    QCOMPARE(cells, QStringList({u"1,1 Марка string General"_s, u"3,1 Кронштейн string General"_s,
                                 u"3,2 7500.8 number 0.00"_s, u"4,1 007 string @"_s}));
    QCOMPARE(book.cells.size(), 4);

    Workbook again;
    QVERIFY(again.addSheet());
    QVERIFY(!again.saveAs(path));
    book = read(path);
    QCOMPARE(book.cells.size(), 4);
}

QTEST_MAIN(TestExcelWriter)
#include "tst_excelwriter.moc"
