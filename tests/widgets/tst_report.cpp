#include "db/dberror.h"
#include "pdftext.h"
#include "recordingopener.h"
#include "scriptedmessages.h"
#include "widgets/excelwriter.h"
#include "widgets/report.h"
#include "widgets/reportlayout.h"
#include "widgets/reportpreview.h"
#include "xlsxbook.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QLabel>
#include <QPaintEngine>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <numeric>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {

QString detailText(int i)
{
    return u"Деталь "_s + QString::number(i).rightJustified(4, u'0');
}

// Groups of `perGroup` detail lines under a header, closed by a footer block
// of `footerLines` lines.
report::Report sampleReport(int groups, int perGroup, int footerLines = 1)
{
    report::Report r;
    r.title = u"   Проверочный отчет за период с 01.12.2024 по 01.01.2025"_s;
    r.columns = {{u"Изделие"_s, 4, Qt::AlignLeft},
                 {u"Операция"_s, 3, Qt::AlignLeft},
                 {u"Кол-во"_s, 1.5, Qt::AlignRight},
                 {u"Сумма"_s, 1.5, Qt::AlignRight}};
    int n = 0;
    for (int g = 1; g <= groups; ++g) {
        r.lines << report::Line{report::LineKind::GroupHeader, {u"Группа №"_s + QString::number(g)}, true};
        for (int d = 0; d < perGroup; ++d, ++n)
            r.lines << report::Line{
                report::LineKind::Detail,
                {detailText(n), u"Сборка"_s, QString::number(n), QString::number(n) + u".50"_s}};
        for (int f = 1; f <= footerLines; ++f)
            r.lines << report::Line{
                report::LineKind::GroupFooter,
                {u"Итого группы "_s + QString::number(g) + u" строка "_s + QString::number(f)},
                true};
    }
    r.lines << report::Line{
        report::LineKind::ReportFooter, {u"Итого:"_s, {}, QString::number(n), u"1.00"_s}, true};
    return r;
}

// The PDF's text in the order it was painted, blanks squeezed: the pieces
// of a wrapped text follow each other, whatever is printed beside them.
QString paintedText(const QString &path)
{
    QProcess process;
    process.start(u"pdftotext"_s, {u"-raw"_s, path, u"-"_s});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

// A name of exactly forty letters, unique by its end: products and people
// sharing a long beginning are told apart only by what a cut would lose.
QString fortyLetters(const QString &start, int i)
{
    QString name = start + QString::number(i).rightJustified(4, u'0');
    name.insert(start.size(), QString(40 - name.size(), u'ж'));
    return name;
}

// The texts a page paints, recorded from the painter: a device whose engine
// says it is a picture, so the layout hands it texts rather than glyphs.
class TextRecorder : public QPaintDevice
{
public:
    QStringList texts;

    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 20000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 1200;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(TextRecorder &device) : m_device(device) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawRects(const QRectF *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override { m_device.texts << item.text(); }
        Type type() const override { return QPaintEngine::Picture; }

    private:
        TextRecorder &m_device;
    };
    mutable Engine m_engine{*this};
};

// The page each line of interest landed on (1-based), from the PDF's text.
int pageOf(const QStringList &pages, const QString &text)
{
    for (int p = 0; p < pages.size(); ++p) {
        if (pages[p].contains(text))
            return p + 1;
    }
    return 0;
}

// Documents printed one after another, each beginning on a page of its own
// (pay statements): document d has a bold title asking for a new page, a
// header, `lengths[d]` detail lines and a footer block of two lines.
report::Report documents(const QList<int> &lengths)
{
    report::Report r;
    r.name = u"Документы"_s;
    r.columns = {{u"Изделие"_s, 4, Qt::AlignLeft}, {u"Сумма"_s, 1.5, Qt::AlignRight}};
    for (int d = 0; d < lengths.size(); ++d) {
        const QString n = QString::number(d + 1);
        report::Line title{report::LineKind::GroupHeader, {u"Документ "_s + n}, true};
        title.newPage = true;
        r.lines << title;
        r.lines << report::Line{report::LineKind::GroupHeader, {u"Раздел "_s + n}, true};
        for (int i = 0; i < lengths[d]; ++i)
            r.lines << report::Line{report::LineKind::Detail,
                                    {u"строка "_s + n + u'.' + QString::number(i + 1), u"1.00"_s}};
        r.lines << report::Line{report::LineKind::GroupFooter, {u"Итого "_s + n, u"9.00"_s}, true};
        r.lines << report::Line{report::LineKind::GroupFooter, {u"Подпись "_s + n}, true};
    }
    return r;
}

} // namespace

// A report's lines handed on a batch at a time, as a store reads them; the
// batch numbered `failAt` (from 1) fails as a lost table would.
class SteppedFeed : public report::Feed
{
public:
    struct State
    {
        int calls = 0;
        bool alive = true;
    };

    SteppedFeed(report::Report whole, int batch, int failAt = 0)
        : m_whole(std::move(whole)), m_batch(batch), m_failAt(failAt)
    {}
    ~SteppedFeed() override { m_state->alive = false; }

    std::shared_ptr<State> state() const { return m_state; }

    report::Report head() const override
    {
        report::Report r = m_whole;
        r.lines.clear();
        return r;
    }
    bool next(report::Report &r) override
    {
        if (++m_state->calls == m_failAt)
            throw DbError(u"relation \"accounts_dep.smena\" does not exist"_s, u"42P01"_s);
        const qsizetype end = std::min(m_next + m_batch, m_whole.lines.size());
        for (; m_next < end; ++m_next)
            r.lines << m_whole.lines.at(m_next);
        return m_next < m_whole.lines.size();
    }

private:
    report::Report m_whole;
    qsizetype m_batch;
    int m_failAt;
    qsizetype m_next = 0;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The texts a page of the preview paints.
QStringList pageTexts(const report::PreviewDialog &preview, int page)
{
    TextRecorder recorder;
    QPainter painter(&recorder);
    preview.paintPage(painter, page);
    painter.end();
    return recorder.texts;
}

class TestReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void lineTableGivesBackItsLines();
    void pages_data();
    void pages();
    void groupsAreNotTornApart();
    void documentsBeginOnPagesOfTheirOwn();
    void workbookBreaksPagesBeforeDocuments();
    void workbookGoesOnPastTheBreaksASheetHolds();
    void previewShowsThePagesOfThePdf();
    void previewSavesPdfAndWorkbook();
    void unwritablePdfFails();
    void namesArePrintedWhole_data();
    void namesArePrintedWhole();
    void textsTooLongForAnyWidthWrap();
    void columnsTakeTheWidthOfTheirTexts();
    void figuresInATextColumnDoNotWrap();
    void previewReachesTheLastOfTwentyThousandPages();
    void layoutGrowsIntoTheLayoutOfTheWhole_data();
    void layoutGrowsIntoTheLayoutOfTheWhole();
    void previewShowsTheFirstPagesWhileItReads();
    void closingThePreviewStopsTheReading();
    void failedReadingIsToldOnceAndNotPrinted();
    void previewFitsTheScreenAndKeys_data();
    void previewFitsTheScreenAndKeys();
    void workbook();
    void workbookCellKindsAndPrinting_data();
    void workbookCellKindsAndPrinting();
    void sheetOfFixedCells();
    void failedCellIsToldAndTheRestSaved();

private:
    QString pdfPath(const QString &name) const { return m_dir.filePath(name + u".pdf"_s); }
    // Writes the PDF; KORDEL_KEEP_PDF=<folder> keeps a copy to look at.
    bool writeKept(const report::Report &r, const QString &path) const
    {
        const bool written = report::writePdf(r, path);
        const QString keep = qEnvironmentVariable("KORDEL_KEEP_PDF");
        if (written && !keep.isEmpty())
            QFile::copy(path, keep + u'/' + QFileInfo(path).fileName());
        return written;
    }
    test::XlsxBook readBook(const QString &path) const
    {
        return test::XlsxBook::read(QString::fromUtf8(KORDEL_PYTHON), QString::fromUtf8(KORDEL_READXLSX),
                                    path);
    }

    QTemporaryDir m_dir;
    test::ScriptedMessages m_messages;
    test::RecordingOpener m_opener;
};

void TestReport::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // The preview saves workbooks to the documents folder, which test mode
    // leaves in the real home folder.
    qputenv("HOME", QFile::encodeName(m_dir.path()));
    ExcelWriter::setFileOpener(&m_opener);
}

void TestReport::init()
{
    m_messages.clear();
    m_opener.opened.clear();
    report::setPdfPathChooser({});
}

// Lines come back as they were added, each distinct text kept once, and a
// copy of a report is its own.
void TestReport::lineTableGivesBackItsLines()
{
    QList<report::Line> given;
    for (int i = 0; i < 20000; ++i) {
        report::Line line;
        line.kind = i % 5 == 0 ? report::LineKind::GroupHeader : report::LineKind::Detail;
        line.bold = i % 5 == 0;
        if (i % 5 == 0)
            line.cells = {u"Группа "_s + QString::number(i / 5)};
        else
            line.cells = {u"Изделие "_s + QString::number(i % 50), QString(), u"О'Нил"_s, QString::number(i),
                          u" "_s};
        given << line;
    }
    report::LineTable table;
    for (const report::Line &line : std::as_const(given))
        table << line;
    QCOMPARE(table.size(), given.size());
    // The empty text, 4000 groups, 40 products (a fifth of the lines are
    // groups), "О'Нил", the blank, 16000 numbers.
    QCOMPARE(table.textCount(), 1 + 4000 + 40 + 1 + 1 + 16000);
    int i = 0;
    for (const report::Line &line : table) {
        const report::Line &expected = given[i++];
        QCOMPARE(line.kind, expected.kind);
        QCOMPARE(line.bold, expected.bold);
        QCOMPARE(line.cells, expected.cells);
    }
    QCOMPARE(table.cell(1, 2), u"О'Нил"_s);
    QVERIFY(table.cell(1, 1).isEmpty());
    QVERIFY(table.cell(1, 9).isEmpty()); // past the line's cells

    report::LineTable copy = table;
    copy << report::Line{report::LineKind::ReportFooter, {u"Итого:"_s, u"Изделие 7"_s}, true};
    QCOMPARE(copy.size(), table.size() + 1);
    QCOMPARE(table.last().cells, given.last().cells);
    QCOMPARE(copy.last().cells, (QStringList{u"Итого:"_s, u"Изделие 7"_s}));
    QCOMPARE(copy.textCount(), table.textCount() + 1);
}

void TestReport::pages_data()
{
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("perGroup");
    QTest::addColumn<QPageLayout::Orientation>("orientation");
    QTest::addColumn<QString>("pageHeader");
    QTest::addColumn<bool>("captionsOnEveryPage");
    QTest::addColumn<QString>("pageSize");

    QTest::newRow("one page") << 2 << 3 << QPageLayout::Portrait << QString() << true << u"595 x 842"_s;
    QTest::newRow("many pages") << 30 << 9 << QPageLayout::Portrait << QString() << true << u"595 x 842"_s;
    QTest::newRow("landscape with a page header")
        << 30 << 9 << QPageLayout::Landscape << u"Декабрь 2024 г."_s << true << u"842 x 595"_s;
    QTest::newRow("captions only on the first page")
        << 30 << 9 << QPageLayout::Portrait << u"Декабрь 2024 г."_s << false << u"595 x 842"_s;
}

void TestReport::pages()
{
    QFETCH(int, groups);
    QFETCH(int, perGroup);
    QFETCH(QPageLayout::Orientation, orientation);
    QFETCH(QString, pageHeader);
    QFETCH(bool, captionsOnEveryPage);
    QFETCH(QString, pageSize);

    report::Report r = sampleReport(groups, perGroup);
    r.orientation = orientation;
    r.pageHeader = pageHeader;
    r.captionsOnEveryPage = captionsOnEveryPage;
    const QString path = pdfPath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    QVERIFY(report::writePdf(r, path));

    QCOMPARE(test::pdfPageSize(path), pageSize);
    const QStringList pages = test::pdfPages(path);
    const int count = test::pdfPageCount(path);
    QCOMPARE(pages.size(), count);
    if (groups * perGroup > 100)
        QVERIFY(count > 2);

    for (int p = 1; p <= count; ++p) {
        const QString &page = pages[p - 1];
        const QStringList lines = test::squeezedLines(page);
        QVERIFY2(!lines.isEmpty(), "blank page");
        // Numbered at the foot, on the right.
        const QString number = u"Страница "_s + QString::number(p) + u" из "_s + QString::number(count);
        QCOMPARE(lines.last(), number);
        // Its right end is the right edge of the widest line of the page.
        const QStringList raw = page.split(u'\n');
        qsizetype widest = 0, footEnd = 0;
        for (const QString &line : raw) {
            const qsizetype end = line.trimmed().isEmpty() ? 0 : line.lastIndexOf(line.trimmed().back()) + 1;
            widest = std::max(widest, end);
            if (line.contains(u"Страница"_s))
                footEnd = end;
        }
        QVERIFY2(footEnd >= widest - 2, qPrintable(page));
        // The title once, the page header and the captions as asked.
        QCOMPARE(page.contains(u"Проверочный отчет за период с 01.12.2024 по 01.01.2025"_s), p == 1);
        if (!pageHeader.isEmpty())
            QVERIFY2(lines.contains(pageHeader), qPrintable(page));
        const bool captions = lines.contains(u"Изделие Операция Кол-во Сумма"_s);
        QCOMPARE(captions, p == 1 || captionsOnEveryPage);
    }
    // Every line printed whole, once, in order.
    int lastPage = 1;
    for (int i = 0; i < groups * perGroup; ++i) {
        const QString whole =
            detailText(i) + u" Сборка "_s + QString::number(i) + u' ' + QString::number(i) + u".50"_s;
        int found = 0, page = 0;
        for (int p = 0; p < pages.size(); ++p) {
            if (test::squeezedLines(pages[p]).contains(whole)) {
                ++found;
                page = p + 1;
            }
        }
        QVERIFY2(found == 1, qPrintable(whole));
        QVERIFY(page >= lastPage);
        lastPage = page;
    }
    QVERIFY(test::squeezedLines(pages.last())
                .contains(u"Итого: "_s + QString::number(groups * perGroup) + u" 1.00"_s));
}

void TestReport::groupsAreNotTornApart()
{
    // Odd group lengths put headers and footers at every height of a page.
    report::Report r;
    r.title = u"Группы"_s;
    r.columns = {{u"Текст"_s, 1, Qt::AlignLeft}};
    for (int g = 1; g <= 60; ++g) {
        r.lines << report::Line{report::LineKind::GroupHeader, {u"Заголовок "_s + QString::number(g)}, true};
        r.lines << report::Line{
            report::LineKind::GroupHeader, {u"Подзаголовок "_s + QString::number(g)}, true};
        for (int d = 0; d < g % 7 + 1; ++d)
            r.lines << report::Line{report::LineKind::Detail, {u"строка "_s + QString::number(g)}};
        for (int f = 1; f <= 5; ++f)
            r.lines << report::Line{report::LineKind::GroupFooter,
                                    {u"Подвал "_s + QString::number(g) + u'.' + QString::number(f)},
                                    true};
    }
    const QString path = pdfPath(u"groups"_s);
    QVERIFY(report::writePdf(r, path));
    const QStringList pages = test::pdfPages(path);
    QVERIFY(pages.size() > 3);
    for (int g = 1; g <= 60; ++g) {
        const QString n = QString::number(g);
        const int header = pageOf(pages, u"Заголовок "_s + n + u'\n');
        QVERIFY(header > 0);
        QCOMPARE(pageOf(pages, u"Подзаголовок "_s + n + u'\n'), header);
        QCOMPARE(pageOf(pages, u"строка "_s + n + u'\n'), header);
        const int footer = pageOf(pages, u"Подвал "_s + n + u".1"_s);
        for (int f = 2; f <= 5; ++f)
            QCOMPARE(pageOf(pages, u"Подвал "_s + n + u'.' + QString::number(f)), footer);
    }
}

// A line that asks for a new page begins one unless it is already first on
// its page; a document longer than a page goes on over as many as it needs,
// and the next one still begins afresh.
void TestReport::documentsBeginOnPagesOfTheirOwn()
{
    const QList<int> lengths{3, 0, 140, 1, 60};
    const report::Report r = documents(lengths);
    const QString path = pdfPath(u"documents"_s);
    QVERIFY(report::writePdf(r, path));
    const QStringList pages = test::pdfPages(path);
    QVERIFY(pages.size() > lengths.size());

    int page = 0;
    for (int d = 0; d < lengths.size(); ++d) {
        const QString n = QString::number(d + 1);
        const QStringList first = test::squeezedLines(pages.value(page));
        QVERIFY2(first.size() > 1, qPrintable(pages.value(page)));
        // The captions, then the document's title.
        QCOMPARE(first[0], u"Изделие Сумма"_s);
        QCOMPARE(first[1], u"Документ "_s + n);
        // Its lines on its own pages, up to its signature.
        while (!test::squeezedLines(pages.value(page)).contains(u"Подпись "_s + n)) {
            QVERIFY2(page + 1 < pages.size(), qPrintable(u"no signature of "_s + n));
            ++page;
        }
        for (int other = 0; other < lengths.size(); ++other) {
            if (other != d)
                QVERIFY(!pages[page].contains(u"Документ "_s + QString::number(other + 1) + u'\n'));
        }
        ++page;
    }
    QCOMPARE(page, pages.size());
}

// Each document's first row begins a printed page of the sheet, and the
// sheet is scaled one page wide rather than fitted (fitting drops breaks).
void TestReport::workbookBreaksPagesBeforeDocuments()
{
    report::Report r = documents({3, 0, 2});
    // Wider than a portrait page at full size.
    r.lines << report::Line{report::LineKind::Detail, {QString(150, u'ш'), u"1.00"_s}};
    ExcelWriter writer;
    writer.setOutputFolder(m_dir.filePath(u"breaks"_s));
    QVERIFY(report::exportXlsx(r, writer));
    const test::XlsxBook book = readBook(m_opener.opened.value(0));
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    // The captions, then document 1 from row 2 (title, section, 3 lines, 2
    // footers), document 2 from row 9, document 3 from row 13.
    QCOMPARE(book.text(2, 1), u"Документ 1"_s);
    QCOMPARE(book.text(9, 1), u"Документ 2"_s);
    QCOMPARE(book.text(13, 1), u"Документ 3"_s);
    QCOMPARE(book.print.rowBreaks, (QList<int>{8, 12}));
    QVERIFY(!book.print.fitToPage);
    QVERIFY2(book.print.scale >= 10 && book.print.scale < 100, qPrintable(QString::number(book.print.scale)));
    QCOMPARE(book.print.titleRows, u"1:1"_s);

    // A report without such lines keeps its fitting and has no breaks.
    ExcelWriter plainWriter;
    plainWriter.setOutputFolder(m_dir.filePath(u"nobreaks"_s));
    QVERIFY(report::exportXlsx(sampleReport(3, 4), plainWriter));
    const test::XlsxBook plain = readBook(m_opener.opened.value(1));
    QVERIFY(plain.print.fitToPage);
    QVERIFY(plain.print.rowBreaks.isEmpty());
}

// Spreadsheet programs keep 1023 page breaks a sheet: the documents past
// them go on in a second sheet with the same head.
void TestReport::workbookGoesOnPastTheBreaksASheetHolds()
{
    const int count = Worksheet::maxPageBreaks + 5;
    const report::Report r = documents(QList<int>(count, 0));
    Workbook book;
    QVERIFY(report::writeSheet(book, r));
    const QList<Worksheet *> sheets = book.sheets();
    QCOMPARE(sheets.size(), 2);
    QCOMPARE(sheets[0]->pageBreakCount(), Worksheet::maxPageBreaks);
    // The first sheet holds one document more than it has breaks.
    QCOMPARE(sheets[1]->pageBreakCount(), count - Worksheet::maxPageBreaks - 2);
    // The head again, then the rest: four rows a document.
    QCOMPARE(sheets[1]->lastRow(), 1 + (count - Worksheet::maxPageBreaks - 1) * 4);
}

void TestReport::previewShowsThePagesOfThePdf()
{
    const report::Report r = sampleReport(30, 9);
    const QString path = pdfPath(u"preview"_s);
    QVERIFY(report::writePdf(r, path));

    QPrinter printer;
    QPrintPreviewWidget preview(&printer);
    int painted = 0;
    connect(&preview, &QPrintPreviewWidget::paintRequested, this,
            [&](QPrinter *p) { painted = report::print(r, *p); });
    preview.updatePreview();
    QCOMPARE(preview.pageCount(), test::pdfPageCount(path));
    QCOMPARE(painted, preview.pageCount());
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
}

void TestReport::previewSavesPdfAndWorkbook()
{
    report::Report r = sampleReport(20, 9);
    r.orientation = QPageLayout::Landscape;
    QWidget parent;
    auto *dialog = qobject_cast<report::PreviewDialog *>(report::createPreview(r, &parent));
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), u"reportPreview"_s);
    QVERIFY(dialog->pageCount() > 1);
    // Pages are drawn the way round the report asks, and not blank.
    const QImage first = dialog->pageImage(1);
    QVERIFY(first.width() > first.height());
    QVERIFY(first.convertToFormat(QImage::Format_Grayscale8) !=
            QImage(first.size(), QImage::Format_Grayscale8));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    dialog->showPage(3);
    QCOMPARE(dialog->currentPage(), 3);
    QCOMPARE(dialog->findChild<QSpinBox *>(u"pageNumber"_s)->value(), 3);
    QCOMPARE(dialog->findChild<QLabel *>(u"pageCount"_s)->text().trimmed(),
             u"из "_s + QString::number(dialog->pageCount()));

    auto *savePdf = dialog->findChild<QAction *>(u"savePdf"_s);
    auto *saveXlsx = dialog->findChild<QAction *>(u"saveXlsx"_s);
    QVERIFY(savePdf && saveXlsx);
    QCOMPARE(savePdf->text(), u"Сохранить в PDF"_s);

    // Cancelled: nothing written.
    QString suggested;
    report::setPdfPathChooser([&](QWidget *, const QString &name) {
        suggested = name;
        return QString();
    });
    savePdf->trigger();
    QVERIFY(suggested.endsWith(u"Проверочный отчет за период с 01.12.2024 по 01.01.2025.pdf"_s));
    QVERIFY(!QFileInfo::exists(suggested));

    const QString path = pdfPath(u"saved from preview"_s);
    report::setPdfPathChooser([&](QWidget *, const QString &) { return path; });
    savePdf->trigger();
    QCOMPARE(test::pdfPageCount(path), dialog->pageCount());
    QCOMPARE(test::pdfPageSize(path), u"842 x 595"_s);
    QVERIFY(m_messages.shown.isEmpty());

    saveXlsx->trigger();
    QCOMPARE(m_opener.opened.size(), 1);
    QVERIFY(QFileInfo(m_opener.opened.first()).fileName().startsWith(u"Проверочный отчет"_s));
}

void TestReport::unwritablePdfFails()
{
    const report::Report r = sampleReport(1, 1);
    QVERIFY(!report::writePdf(r, m_dir.filePath(u"missing/folder/report.pdf"_s)));

    // From the preview the user is told.
    QWidget parent;
    QDialog *dialog = report::createPreview(r, &parent);
    report::setPdfPathChooser([&](QWidget *, const QString &) { return m_dir.filePath(u"missing/r.pdf"_s); });
    dialog->findChild<QAction *>(u"savePdf"_s)->trigger();
    QCOMPARE(m_messages.shown.size(), 1);
    QCOMPARE(m_messages.shown.first().caption, u"Ошибка"_s);
}

void TestReport::namesArePrintedWhole_data()
{
    QTest::addColumn<bool>("timesheet");
    QTest::newRow("detailed report, portrait") << false;
    QTest::newRow("month timesheet, landscape, ruled") << true;
}

// Forty-letter names, many sharing their first thirty-odd letters, printed
// whole on their line with their figures, never cut with an ellipsis.
void TestReport::namesArePrintedWhole()
{
    QFETCH(bool, timesheet);
    report::Report r;
    QStringList expected;
    if (timesheet) {
        r.pageHeader = u"Март 2025 г."_s;
        r.orientation = QPageLayout::Landscape;
        r.ruled = true;
        r.columns.append({QString(), 7, Qt::AlignLeft | Qt::AlignVCenter});
        for (int day = 1; day <= 31; ++day)
            r.columns.append({QString::number(day), 1, Qt::AlignCenter});
        r.columns.append({u"Итого"_s, 2.2, Qt::AlignCenter});
        for (int i = 0; i < 70; ++i) {
            const QString name = fortyLetters(u"Константинопольская-Щербакова Анна "_s, i);
            report::Line line;
            line.cells << name;
            QStringList days;
            for (int day = 1; day <= 31; ++day) {
                line.cells << (day % 7 ? u"12"_s : QString());
                if (day % 7)
                    days << u"12"_s;
            }
            line.cells << u"312"_s;
            r.lines << line;
            expected << name + u' ' + days.join(u' ') + u" 312"_s;
        }
    } else {
        r.title = u"   Детальный отчет по рабочим за период с 01.03.2025 по 01.04.2025"_s;
        r.columns = {{u"Изделие"_s, 2.2, Qt::AlignLeft},
                     {u"Операция"_s, 2.2, Qt::AlignLeft},
                     {u"Вид продукции"_s, 2.6, Qt::AlignLeft},
                     {u"Часы"_s, 1, Qt::AlignRight, CellKind::Number},
                     {u"Брак"_s, 1, Qt::AlignRight, CellKind::Number},
                     {u"Количество"_s, 1.6, Qt::AlignRight, CellKind::Number},
                     {u"Сумма"_s, 2.6, Qt::AlignRight, CellKind::Money}};
        for (int w = 0; w < 6; ++w) {
            const QString worker = fortyLetters(u"Гончаренко-Вишневецкий Виктор Степанов"_s, w);
            r.lines << report::Line{report::LineKind::GroupHeader,
                                    {worker, {}, {}, u"Часы"_s, u"Брак"_s, u"Количество"_s, u"Сумма"_s},
                                    true};
            expected << worker + u" Часы Брак Количество Сумма"_s;
            for (int d = 0; d < 12; ++d) {
                const QString product = fortyLetters(u"Опора регулируемая оцинкованная М12 "_s, w * 100 + d);
                const QString operation = u"Сборка "_s + QString::number(d);
                r.lines << report::Line{report::LineKind::Detail,
                                        {product, operation, u"Готовая продукция"_s, u"176.50"_s, u"12"_s,
                                         u"1200"_s, u"107266.70"_s}};
                expected << product + u' ' + operation + u" Готовая продукция 176.50 12 1200 107266.70"_s;
            }
            r.lines << report::Line{report::LineKind::GroupFooter,
                                    {u"Цена ср. сд. за 1 ч.:"_s, {}, {}, {}, {}, u"100.00"_s, u"83.33"_s}};
        }
    }
    const QString path = pdfPath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    QVERIFY(writeKept(r, path));
    const QStringList pages = test::pdfPages(path);
    QVERIFY(!pages.isEmpty());
    const QString all = pages.join(u'\f');
    QVERIFY2(!all.contains(u'…') && !all.contains(u"..."_s), qPrintable(all));
    QStringList lines;
    for (const QString &page : pages)
        lines << test::squeezedLines(page);
    for (const QString &line : std::as_const(expected)) {
        QVERIFY2(lines.contains(line), qPrintable(line + u"\n\n"_s + all));
    }
}

// A text no column can hold wraps onto further lines of its row, which
// grows; the pages count the grown rows, so nothing runs into the next row
// or off the page, and a row is never split between pages.
void TestReport::textsTooLongForAnyWidthWrap()
{
    QStringList words;
    for (int w = 1; w <= 45; ++w)
        words << u"слово"_s + QString::number(w);
    const QString tooLong = words.join(u' ');
    const QString oneWord = QString(150, u'ы') + u"конец"_s;

    report::Report r;
    r.title = u"Переносы"_s;
    r.columns = {{u"Изделие"_s, 3, Qt::AlignLeft},
                 {u"Количество"_s, 1, Qt::AlignRight, CellKind::Integer},
                 {u"Сумма"_s, 1, Qt::AlignRight, CellKind::Money}};
    r.lines << report::Line{report::LineKind::GroupHeader, {u"Группа "_s + tooLong}, true};
    for (int i = 0; i < 150; ++i) {
        const QString n = QString::number(i);
        const QString name = i % 3 == 0   ? QString(u"№"_s + n + u' ' + tooLong)
                             : i % 3 == 1 ? QString(u"Изделие "_s + n)
                                          : QString(oneWord + n);
        r.lines << report::Line{report::LineKind::Detail, {name, n, n + u".50"_s}};
    }
    const QString path = pdfPath(u"wrapped"_s);
    QVERIFY(writeKept(r, path));
    const QStringList pages = test::pdfPages(path);
    QVERIFY(pages.size() > 2);
    QVERIFY(!pages.join(u'\f').contains(u'…'));

    for (int p = 0; p < pages.size(); ++p) {
        const QStringList lines = test::squeezedLines(pages[p]);
        // The page's own footer ends it: no row ran past it.
        QCOMPARE(lines.last(), u"Страница %1 из %2"_s.arg(p + 1).arg(pages.size()));
    }
    // Every row on one page, whole: the wrapped pieces of its name one
    // after the other, its figures beside them.
    for (int i = 0; i < 150; ++i) {
        const QString n = QString::number(i);
        const QString name = i % 3 == 0   ? QString(u"№"_s + n + u' ' + tooLong)
                             : i % 3 == 1 ? QString(u"Изделие "_s + n)
                                          : QString(oneWord + n);
        int found = 0;
        for (int p = 0; p < pages.size(); ++p) {
            const QString page = pages[p].simplified();
            if (!page.contains(n + u' ' + n + u".50"_s) && !page.contains(n + u".50"_s))
                continue;
            if (i % 3 == 2) {
                // A word longer than the column breaks where it must.
                if (QString(page).remove(u' ').contains(oneWord.left(60)))
                    found = p + 1;
            } else if (page.contains(name.section(u' ', 0, 1) + u' ')) {
                found = p + 1;
            }
        }
        QVERIFY2(found > 0, qPrintable(n));
    }
    const QString painted = paintedText(path);
    for (int i = 0; i < 150; ++i) {
        const QString n = QString::number(i);
        if (i % 3 == 0)
            QVERIFY2(painted.contains(u"№"_s + n + u' ' + tooLong + u' ' + n + u' ' + n + u".50"_s),
                     qPrintable(n));
        else if (i % 3 == 2)
            QVERIFY2(QString(painted).remove(u' ').contains(oneWord + n + n + n + u".50"_s), qPrintable(n));
    }
    // The spanning group name too.
    QVERIFY(painted.contains(u"Группа "_s + tooLong + u" №0 "_s));
}

// Figures get the width they need, the names what is left; when names do
// not fit, the figures keep their width and the names give up room.
void TestReport::columnsTakeTheWidthOfTheirTexts()
{
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(1200 / 0.0254));
    device.setDotsPerMeterY(qRound(1200 / 0.0254));
    const QRectF paper(0, 0, 8700, 13000); // about 184 mm by 275 mm
    const QFontMetricsF bold(report::detail::reportFont(report::detail::bodyPoints, true), &device);
    const qreal padding = 2 * 1200 / 25.4;

    auto widths = [&](const QString &name) {
        report::Report r;
        r.columns = {{u"Наименование"_s, 1, Qt::AlignLeft},
                     {u"Количество"_s, 5, Qt::AlignRight},
                     {u"Сумма"_s, 5, Qt::AlignRight, CellKind::Money}};
        r.lines << report::Line{report::LineKind::Detail, {name, u"12"_s, u"7500.80"_s}};
        r.lines << report::Line{report::LineKind::Detail, {u"Ещё"_s, u"3"_s, u"1234567.25"_s}};
        const report::PageLayout layout(r, device, paper);
        return layout.columnWidths();
    };
    const QList<qreal> narrow = widths(u"Кронштейн"_s);
    const QList<qreal> wide = widths(QString(400, u'ш'));
    // The caption "Количество" in bold is that column's widest text, the
    // largest sum the other's, whatever the columns' weights.
    QCOMPARE(qRound(narrow[1]), qRound(bold.horizontalAdvance(u"Количество"_s) + padding));
    QVERIFY(narrow[2] < bold.horizontalAdvance(u"1234567.25"_s) + padding + 2);
    QVERIFY(narrow[2] >= QFontMetricsF(report::detail::reportFont(report::detail::bodyPoints, false), &device)
                                 .horizontalAdvance(u"1234567.25"_s) +
                             padding);
    QCOMPARE(narrow[0] + narrow[1] + narrow[2], paper.width());
    QCOMPARE(wide[1], narrow[1]);
    QCOMPARE(wide[2], narrow[2]);
    QCOMPARE(wide[0], narrow[0]);
}

// A report of twenty thousand pages: no widget as tall as its pages, the
// last page reached by its number and shown in the view with its own texts.
// A text column squeezed by long names keeps the width of its figures (a
// date), which would be useless cut in two; the names share the rest.
void TestReport::figuresInATextColumnDoNotWrap()
{
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(1200 / 0.0254));
    device.setDotsPerMeterY(qRound(1200 / 0.0254));
    const QRectF paper(0, 0, 8700, 13000);
    const QFontMetricsF body(report::detail::reportFont(report::detail::bodyPoints, false), &device);
    const qreal padding = 2 * 1200 / 25.4;

    report::Report r;
    // The dates' column weighs least: without its figures it would get a
    // tenth of a squeezed page.
    r.columns = {{{}, 0.3, Qt::AlignLeft}, {{}, 3, Qt::AlignLeft}, {{}, 3, Qt::AlignLeft}};
    r.lines << report::Line{report::LineKind::Detail,
                            {u"03.03.2025"_s, QString(300, u'ш'), QString(300, u'щ')}};
    // A caption of the section spills over its empty neighbours and asks
    // nothing of the dates' column.
    r.lines << report::Line{report::LineKind::GroupFooter, {u"Итого по разделу работ:"_s, {}, u"x"_s}, true};
    const report::PageLayout layout(r, device, paper);
    const QList<qreal> widths = layout.columnWidths();
    QVERIFY(widths[0] >= body.horizontalAdvance(u"03.03.2025"_s) + padding - 0.5);
    QVERIFY(widths[0] < body.horizontalAdvance(u"03.03.2025"_s) + padding + 1);
    QCOMPARE(qRound(widths[0] + widths[1] + widths[2]), qRound(paper.width()));
    QCOMPARE(qRound(widths[1]), qRound(widths[2]));
    // The names wrap, the date does not.
    QVERIFY(layout.rowsOf(0) > 1);
    const QString path = pdfPath(u"figures"_s);
    QVERIFY(report::writePdf(r, path));
    QVERIFY(test::pdfPages(path).value(0).contains(u"03.03.2025"_s));
}

void TestReport::previewReachesTheLastOfTwentyThousandPages()
{
    report::Report r;
    r.title = u"Отчет по рабочим"_s;
    r.columns = {{u"Вид продукции"_s, 2.4, Qt::AlignLeft},
                 {u"Операция"_s, 3, Qt::AlignLeft},
                 {u"Количество"_s, 1.5, Qt::AlignRight, CellKind::Number},
                 {u"Сумма"_s, 1.8, Qt::AlignRight, CellKind::Money}};
    QStringList operations, figures;
    for (int i = 0; i < 500; ++i) {
        operations << u"Операция "_s + QString::number(i);
        figures << QString::number(i * 7) + u".25"_s;
    }
    const QString kinds[2] = {u"Готовая продукция"_s, u"Заготовка"_s};
    constexpr int lines = 1'400'000;
    r.lines.reserve(lines);
    for (int i = 0; i < lines - 1; ++i)
        r.lines << report::Line{report::LineKind::Detail,
                                {kinds[i % 2], operations[i % 500], figures[i % 499], figures[i % 487]}};
    r.lines << report::Line{
        report::LineKind::ReportFooter, {u"Последняя строка отчета"_s, {}, u"1"_s, u"2.00"_s}, true};

    QWidget parent;
    std::unique_ptr<QDialog> dialog(report::createPreview(r, &parent));
    auto *preview = qobject_cast<report::PreviewDialog *>(dialog.get());
    QVERIFY(preview);
    const int count = preview->pageCount();
    QVERIFY2(count >= 20000, qPrintable(QString::number(count)));
    preview->show();
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    // Nothing in the dialog is taller than Qt allows a widget to be.
    for (const QWidget *child : preview->findChildren<QWidget *>())
        QVERIFY(child->height() < 100000);

    auto *number = preview->findChild<QSpinBox *>(u"pageNumber"_s);
    QVERIFY(number);
    QCOMPARE(number->maximum(), count);
    number->setValue(count);
    QCOMPARE(preview->currentPage(), count);

    // The view shows the last page's image where the page is...
    auto *view = preview->findChild<QAbstractScrollArea *>(u"pageView"_s);
    QVERIFY(view);
    const QImage shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect where = preview->pageRect(count);
    const QRect visible = where.intersected(QRect(QPoint(0, 0), shown.size()));
    QVERIFY(visible.height() > 100);
    const QImage page = preview->pageImage(count).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.copy(visible), page.copy(visible.translated(-where.topLeft())));
    QVERIFY(page != preview->pageImage(count - 1).convertToFormat(QImage::Format_RGB32));

    // ...and that page is the report's last: its last line and its number.
    TextRecorder recorder;
    {
        QPainter painter(&recorder);
        preview->paintPage(painter, count);
    }
    QVERIFY2(recorder.texts.contains(u"Последняя строка отчета"_s), qPrintable(recorder.texts.join(u'|')));
    QVERIFY(recorder.texts.contains(u"Страница %1 из %1"_s.arg(count)));
}

void TestReport::layoutGrowsIntoTheLayoutOfTheWhole_data()
{
    QTest::addColumn<bool>("widening");
    QTest::addColumn<int>("batch");
    // Groups closed by footer blocks of three lines, cut into batches that
    // end anywhere: within a block, after a group header, between groups.
    for (const int batch : {1, 7, 50, 400})
        QTest::newRow(qPrintable(u"groups by %1"_s.arg(batch))) << false << batch;
    // Names and figures that come later are longer: the columns widen and
    // the names wrap once those lines are in.
    for (const int batch : {3, 60})
        QTest::newRow(qPrintable(u"widening by %1"_s.arg(batch))) << true << batch;
}

// Laid out batch by batch as the lines come, a report ends with the pages,
// columns and wrapped rows of the layout of the whole.
void TestReport::layoutGrowsIntoTheLayoutOfTheWhole()
{
    QFETCH(bool, widening);
    QFETCH(int, batch);
    report::Report whole = sampleReport(40, 9, 3);
    if (widening) {
        whole.lines.clear();
        for (int g = 1; g <= 40; ++g) {
            whole.lines << report::Line{
                report::LineKind::GroupHeader, {u"Группа №"_s + QString::number(g)}, true};
            for (int d = 0; d < 9; ++d) {
                const int n = g * 10 + d;
                const QString name =
                    g < 25 ? detailText(n)
                           : fortyLetters(u"Деталь"_s, n) + u" и ещё длиннее, чтобы перенестись"_s;
                const QString figure = QString::number(g < 30 ? n : n * 100000);
                whole.lines << report::Line{report::LineKind::Detail,
                                            {name, u"Сборка"_s, figure, figure + u".50"_s}};
            }
            whole.lines << report::Line{
                report::LineKind::GroupFooter, {u"Всего:"_s, {}, u"1"_s, u"2.00"_s}, true};
        }
    }

    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(1200 / 0.0254));
    device.setDotsPerMeterY(qRound(1200 / 0.0254));
    const QRect printed = report::detail::pageLayoutOf(whole).paintRectPixels(1200);
    const QRectF paper(QPointF(0, 0), QSizeF(printed.size()));

    report::Report growing = whole;
    growing.lines.clear();
    report::PageLayout layout(growing, device, paper);
    QCOMPARE(layout.pageCount(), 1);
    int pages = 1;
    bool widened = false;
    for (qsizetype next = 0; next < whole.lines.size();) {
        for (const qsizetype end = std::min(next + batch, whole.lines.size()); next < end; ++next)
            growing.lines << whole.lines.at(next);
        widened = layout.extend() || widened;
        QVERIFY(layout.pageCount() >= pages);
        pages = layout.pageCount();
    }
    // Figures grow in both; in the second the names come to wrap.
    QVERIFY(widened);

    const report::PageLayout fresh(whole, device, paper);
    QVERIFY(fresh.pageCount() > 5);
    QCOMPARE(layout.pageCount(), fresh.pageCount());
    QCOMPARE(layout.columnWidths(), fresh.columnWidths());
    for (int page = 0; page < fresh.pageCount(); ++page)
        QCOMPARE(layout.firstLine(page), fresh.firstLine(page));
    int wrapped = 0;
    for (qsizetype line = 0; line < whole.lines.size(); ++line) {
        QCOMPARE(layout.rowsOf(line), fresh.rowsOf(line));
        wrapped += fresh.rowsOf(line) > 1;
    }
    QCOMPARE(wrapped > 0, widening);
}

// The preview of a feed opens on its first batch and reads the rest while
// it is shown; only the whole report is offered for printing.
void TestReport::previewShowsTheFirstPagesWhileItReads()
{
    const report::Report whole = sampleReport(60, 9, 2);
    auto feed = std::make_unique<SteppedFeed>(whole, 40);
    const auto state = feed->state();
    QWidget parent;
    report::PreviewDialog preview(std::move(feed), &parent);
    auto actions = [&] {
        QList<QAction *> found;
        for (const QString &name : {u"print"_s, u"savePdf"_s, u"saveXlsx"_s})
            found << preview.findChild<QAction *>(name);
        return found;
    };
    auto *count = preview.findChild<QLabel *>(u"pageCount"_s);

    // One batch read, its pages there to see, nothing to print yet.
    QCOMPARE(state->calls, 1);
    QVERIFY(preview.isReading() && !preview.isComplete());
    const QStringList firstPage = pageTexts(preview, 1);
    QVERIFY2(firstPage.contains(detailText(0)), qPrintable(firstPage.join(u'|')));
    for (QAction *action : actions())
        QVERIFY(!action->isEnabled());
    QCOMPARE(count->text(), u" из %1…"_s.arg(preview.pageCount()));

    QList<int> counts{preview.pageCount()};
    connect(&preview, &report::PreviewDialog::grown, this, [&] { counts << preview.pageCount(); });
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QTRY_VERIFY(preview.isComplete());
    QVERIFY(!preview.isReading());
    QVERIFY(!state->alive); // released once read

    // The page count grew batch by batch to the whole report's.
    const report::PreviewDialog fresh(whole);
    QVERIFY(std::is_sorted(counts.begin(), counts.end()));
    QVERIFY2(counts.first() < counts.last() / 4, qPrintable(QString::number(counts.first())));
    QCOMPARE(preview.pageCount(), fresh.pageCount());
    QCOMPARE(count->text(), u" из %1"_s.arg(fresh.pageCount()));
    for (QAction *action : actions())
        QVERIFY(action->isEnabled());
    // The pages are the whole report's, the last one counting them all.
    for (const int page : {1, fresh.pageCount() / 2, fresh.pageCount()})
        QCOMPARE(pageTexts(preview, page), pageTexts(fresh, page));
    QVERIFY(pageTexts(preview, preview.pageCount()).contains(u"Страница %1 из %1"_s.arg(fresh.pageCount())));

    // What is printed is the whole report.
    const QString path = pdfPath(u"read while shown"_s);
    report::setPdfPathChooser([&](QWidget *, const QString &) { return path; });
    actions().at(1)->trigger();
    QCOMPARE(test::pdfPageCount(path), fresh.pageCount());
    QVERIFY(m_messages.shown.isEmpty());
}

void TestReport::closingThePreviewStopsTheReading()
{
    auto feed = std::make_unique<SteppedFeed>(sampleReport(300, 9), 5);
    const auto state = feed->state();
    QWidget parent;
    report::PreviewDialog preview(std::move(feed), &parent);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QTRY_VERIFY(state->calls >= 3);
    QTest::keyClick(preview.findChild<QAbstractScrollArea *>(u"pageView"_s), Qt::Key_Escape);
    QVERIFY(!preview.isVisible());
    QVERIFY(!state->alive);
    const int calls = state->calls;
    QTest::qWait(50);
    QCOMPARE(state->calls, calls);
    QVERIFY(!preview.isComplete());
    QVERIFY(m_messages.shown.isEmpty());
}

void TestReport::failedReadingIsToldOnceAndNotPrinted()
{
    auto feed = std::make_unique<SteppedFeed>(sampleReport(60, 9), 40, 3);
    const auto state = feed->state();
    QWidget parent;
    report::PreviewDialog preview(std::move(feed), &parent);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QTRY_VERIFY(!preview.isReading());
    QTest::qWait(50);
    QCOMPARE(state->calls, 3);
    QCOMPARE(m_messages.shown.size(), 1);
    QVERIFY(m_messages.lastText().contains(u"accounts_dep.smena"_s));
    // The two batches read stay to look at; the report is not offered as
    // whole.
    QVERIFY(preview.isVisible());
    QVERIFY(!preview.isComplete());
    QVERIFY(preview.pageCount() > 1);
    QVERIFY(pageTexts(preview, 1).contains(detailText(0)));
    for (const QString &name : {u"print"_s, u"savePdf"_s, u"saveXlsx"_s})
        QVERIFY(!preview.findChild<QAction *>(name)->isEnabled());
    QVERIFY(preview.findChild<QLabel *>(u"pageCount"_s)->text().endsWith(u'…'));
}

void TestReport::previewFitsTheScreenAndKeys_data()
{
    QTest::addColumn<QPageLayout::Orientation>("orientation");
    // On a workstation's screen a portrait page at its real size is too
    // tall, a landscape one fits.
    QTest::newRow("portrait") << QPageLayout::Portrait;
    QTest::newRow("landscape") << QPageLayout::Landscape;
}

void TestReport::previewFitsTheScreenAndKeys()
{
    QFETCH(QPageLayout::Orientation, orientation);
    report::Report r = sampleReport(30, 9);
    r.orientation = orientation;
    QWidget parent;
    auto *preview = qobject_cast<report::PreviewDialog *>(report::createPreview(r, &parent));
    QVERIFY(preview);
    preview->show();
    QVERIFY(QTest::qWaitForWindowExposed(preview));

    const QRect screen = preview->screen()->availableGeometry();
    const qreal dotsPerMm = preview->logicalDpiX() / 25.4;
    const QSize page = orientation == QPageLayout::Portrait
                           ? QSize(qRound(210 * dotsPerMm), qRound(297 * dotsPerMm))
                           : QSize(qRound(297 * dotsPerMm), qRound(210 * dotsPerMm));
    // Maximised where a page at its real size and the tool bar do not fit,
    // otherwise as large as that page.
    if (page.width() + 40 > screen.width() || page.height() + 40 > screen.height())
        QVERIFY(preview->isMaximized());
    else if (page.width() + 200 < screen.width() && page.height() + 200 < screen.height())
        QVERIFY(!preview->isMaximized() && std::abs(preview->zoom() - 1) < 0.05);
    QVERIFY2(
        screen.contains(preview->frameGeometry()),
        qPrintable(u"%1x%2"_s.arg(preview->frameGeometry().width()).arg(preview->frameGeometry().height())));
    // The page fills the view's width.
    auto *view = preview->findChild<QAbstractScrollArea *>(u"pageView"_s);
    QVERIFY(preview->fitsPageWidth());
    QTRY_VERIFY(std::abs(preview->pageRect(1).width() - (view->viewport()->width() - 24)) <= 2);

    const int count = preview->pageCount();
    QVERIFY(count > 3);
    auto *number = preview->findChild<QSpinBox *>(u"pageNumber"_s);
    QTest::keyClick(view, Qt::Key_End);
    QCOMPARE(preview->currentPage(), count);
    QCOMPARE(number->value(), count);
    QTest::keyClick(view, Qt::Key_Home);
    QCOMPARE(preview->currentPage(), 1);
    QTest::keyClick(view, Qt::Key_PageDown);
    QTest::keyClick(view, Qt::Key_PageDown);
    QCOMPARE(preview->currentPage(), 3);
    QCOMPARE(number->value(), 3);
    QTest::keyClick(view, Qt::Key_PageUp);
    QCOMPARE(preview->currentPage(), 2);
    // Zooming keeps the page in view and leaves the page width.
    QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
    QVERIFY(!preview->fitsPageWidth());
    QCOMPARE(preview->currentPage(), 2);
    QCOMPARE(preview->findChild<QAction *>(u"print"_s)->shortcut(), QKeySequence(QKeySequence::Print));

    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!preview->isVisible());
}

void TestReport::workbook()
{
    report::Report r;
    r.title = u"   Отчет за период"_s;
    r.pageHeader = u"Декабрь 2024 г."_s;
    r.columns = {
        {u"Изделие"_s, 3, Qt::AlignLeft}, {u"Код"_s, 1, Qt::AlignLeft}, {u"Сумма"_s, 1, Qt::AlignRight}};
    r.lines << report::Line{report::LineKind::GroupHeader,
                            {u"Очень длинное название группы, которое не должно расширять столбец"_s},
                            true};
    r.lines << report::Line{report::LineKind::Detail, {u"Кронштейн"_s, u"007"_s, u"1000.00"_s}};
    r.lines << report::Line{report::LineKind::GroupFooter, {u"Итого:"_s, {}, u"833.33"_s}, true};

    ExcelWriter writer;
    writer.setOutputFolder(m_dir.filePath(u"books"_s));
    QVERIFY(report::exportXlsx(r, writer));
    QCOMPARE(m_opener.opened.size(), 1);
    const auto book = test::XlsxBook::read(QString::fromUtf8(KORDEL_PYTHON),
                                           QString::fromUtf8(KORDEL_READXLSX), m_opener.opened.first());
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));

    QCOMPARE(book.text(1, 1), u"Отчет за период"_s);
    QVERIFY(book.cell(1, 1).bold);
    QCOMPARE(book.text(2, 1), u"Декабрь 2024 г."_s);
    QCOMPARE(book.text(3, 3), u"Сумма"_s);
    QVERIFY(book.cell(3, 3).bold);
    QCOMPARE(book.text(4, 1), u"Очень длинное название группы, которое не должно расширять столбец"_s);
    QCOMPARE(book.text(5, 2), u"007"_s);
    QCOMPARE(book.cell(5, 2).type, u"string"_s);
    QCOMPARE(book.cell(5, 3).type, u"number"_s);
    QCOMPARE(book.cell(5, 3).value.toDouble(), 1000.0);
    QVERIFY(!book.cell(5, 1).bold);
    QCOMPARE(book.cell(6, 3).value.toDouble(), 833.33);
    QVERIFY(book.cell(6, 1).bold);
    QVERIFY(book.widths.value(u"1"_s).toDouble() < 20);
}

void TestReport::workbookCellKindsAndPrinting_data()
{
    QTest::addColumn<QPageLayout::Orientation>("orientation");
    QTest::addColumn<QString>("pageHeader");
    QTest::addColumn<QString>("titleRows");
    QTest::newRow("portrait, captions repeated") << QPageLayout::Portrait << QString() << u"2:2"_s;
    QTest::newRow("landscape, period and captions repeated")
        << QPageLayout::Landscape << u"Март 2025 г."_s << u"2:3"_s;
    // A heading is text even where it reads as a number.
    QTest::newRow("a year as the period") << QPageLayout::Landscape << u"2025"_s << u"2:3"_s;
}

// Money is a number shown with two decimals (three where the mask has
// them), hours and pieces are numbers, texts stay text; the sheet prints one
// page wide with its captions on every page and numbered pages.
void TestReport::workbookCellKindsAndPrinting()
{
    QFETCH(QPageLayout::Orientation, orientation);
    QFETCH(QString, pageHeader);
    QFETCH(QString, titleRows);
    report::Report r;
    r.title = u"   Детальный отчет по продукции за период с 01.03.2025 по 01.04.2025"_s;
    r.pageHeader = pageHeader;
    r.orientation = orientation;
    r.columns = {{u"Изделие"_s, 2, Qt::AlignLeft},
                 {u"Код"_s, 1, Qt::AlignLeft, CellKind::Text},
                 {u"Часы"_s, 1, Qt::AlignRight, CellKind::Number},
                 {u"Кол-во"_s, 1, Qt::AlignRight, CellKind::Integer},
                 {u"Сумма"_s, 1, Qt::AlignRight, CellKind::Money},
                 {u"Масса"_s, 1, Qt::AlignRight, CellKind::Number, u"0.000"_s}};
    r.lines << report::Line{report::LineKind::Detail,
                            {u"Кронштейн"_s, u"007"_s, u"7.5"_s, u"12"_s, u"7500.80"_s, u"1.5"_s}};
    r.lines << report::Line{report::LineKind::Detail,
                            {u"Опора"_s, u"12"_s, u"8"_s, u"3"_s, u"107266.7"_s, u"0.125"_s}};
    r.lines << report::Line{report::LineKind::Detail,
                            {u"Швеллер"_s, {}, u"0.25"_s, u"1"_s, u"12.345"_s, u"2"_s}};
    r.lines << report::Line{
        report::LineKind::GroupFooter, {u"Итого:"_s, {}, {}, u"16"_s, u"114779.845"_s, {}}, true};
    ExcelWriter writer;
    writer.setOutputFolder(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag())));
    writer.setSaveTime(QDateTime(QDate(2025, 4, 1), QTime(9, 30)));
    QList<int> written;
    QVERIFY(report::exportXlsx(r, writer, [&](int row) { written << row; }));
    QVERIFY(m_messages.shown.isEmpty());
    const QString saved = m_opener.opened.value(0);
    QCOMPARE(QFileInfo(saved).fileName(),
             u"Детальный отчет по продукции за период с 01.03.2025 по 01.04.2025 2025-04-01 09-30-00.xlsx"_s);
    const test::XlsxBook book = readBook(saved);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));

    const int first = pageHeader.isEmpty() ? 3 : 4; // the first line's row
    QCOMPARE(written, (QList<int>{first, first + 1, first + 2, first + 3}));
    struct Expected
    {
        int row, column;
        QString type;
        QVariant value;
        QString format;
    };
    const QList<Expected> cells = {
        {first, 1, u"string"_s, u"Кронштейн"_s, u"General"_s},
        {first, 2, u"string"_s, u"007"_s, u"@"_s},
        {first + 1, 2, u"string"_s, u"12"_s, u"@"_s},
        {first, 3, u"number"_s, 7.5, u"0.0"_s},
        {first + 1, 3, u"number"_s, 8.0, u"0"_s},
        {first + 2, 3, u"number"_s, 0.25, u"0.00"_s},
        {first, 4, u"number"_s, 12.0, u"0"_s},
        {first, 5, u"number"_s, 7500.8, u"0.00"_s},
        {first + 1, 5, u"number"_s, 107266.7, u"0.00"_s},
        {first + 2, 5, u"number"_s, 12.345, u"0.000"_s},
        {first, 6, u"number"_s, 1.5, u"0.000"_s},
        {first + 3, 1, u"string"_s, u"Итого:"_s, u"General"_s},
        {first + 3, 5, u"number"_s, 114779.845, u"0.000"_s},
    };
    for (const Expected &e : cells) {
        const test::XlsxCell cell = book.cell(e.row, e.column);
        const QString where = u"row %1, column %2"_s.arg(e.row).arg(e.column);
        QVERIFY2(cell.type == e.type, qPrintable(where + u": "_s + cell.type));
        if (e.type == u"number"_s)
            QCOMPARE(cell.value.toDouble(), e.value.toDouble());
        else
            QCOMPARE(cell.value.toString(), e.value.toString());
        QVERIFY2(cell.format == e.format, qPrintable(where + u": "_s + cell.format));
    }
    QVERIFY(book.cell(first + 3, 5).bold);
    QVERIFY(book.cell(first - 1, 5).bold); // the caption
    QCOMPARE(book.cell(1, 1).format, u"@"_s);
    if (!pageHeader.isEmpty()) {
        QCOMPARE(book.cell(2, 1).type, u"string"_s);
        QCOMPARE(book.cell(2, 1).value.toString(), pageHeader);
        QCOMPARE(book.cell(2, 1).format, u"@"_s);
    }
    // Shown with two decimals, the sum is wider than its text.
    QVERIFY(book.width(5) >= QString(u"107266.70"_s).size() + 1);

    QCOMPARE(book.print.orientation, orientation == QPageLayout::Landscape ? u"landscape"_s : u"portrait"_s);
    QCOMPARE(book.print.paperSize, 9);
    QVERIFY(book.print.fitToPage);
    QCOMPARE(book.print.fitToWidth, 1);
    QCOMPARE(book.print.fitToHeight, 0);
    QCOMPARE(book.print.titleRows, titleRows);
    QCOMPARE(book.print.footer, u"Стр. &P из &N"_s);
}

// A sheet of cells at fixed places, as a month timesheet is laid out: cells
// in any order, the file named after what it holds, progress row by row.
void TestReport::sheetOfFixedCells()
{
    report::CellSheet sheet;
    sheet.name = u"Табель"_s;
    sheet.print.orientation = QPageLayout::Landscape;
    sheet.print.repeatFirstRow = 1;
    sheet.print.repeatLastRow = 2;
    sheet.columnWidths.insert(1, 30);
    CellOptions bold{true};
    CellOptions text{false, CellKind::Text};
    CellOptions hours{false, CellKind::Number};
    CellOptions money{false, CellKind::Money};
    // The body first, the header after: the writer puts them in order.
    for (int i = 0; i < 40; ++i) {
        const int row = 3 + i;
        sheet.put(row, 1, u"Работник "_s + QString::number(i), text);
        sheet.put(row, 2, u"8"_s, hours);
        sheet.put(row, 3, i % 2 ? u"7.5"_s : QString(), hours);
        sheet.put(row, 34, u"7500.8"_s, money);
    }
    sheet.put(1, 1, u"Март 2025"_s, CellOptions{true, CellKind::Text, {}, true});
    sheet.put(2, 1, u"Фамилия И.О."_s, CellOptions{true, CellKind::Text});
    for (int day = 1; day <= 31; ++day)
        sheet.put(2, 1 + day, QString::number(day), bold);
    sheet.put(2, 34, u"Итого (р.)"_s, CellOptions{true, CellKind::Text});

    ExcelWriter writer;
    writer.setOutputFolder(m_dir.filePath(u"fixed"_s));
    writer.setExportName(u"Табель сделка"_s);
    writer.setSubject(u"Март 2025"_s);
    writer.setSaveTime(QDateTime(QDate(2025, 4, 1), QTime(10, 0)));
    QList<int> rows;
    QVERIFY(report::exportXlsx(sheet, writer, [&](int row) { rows << row; }));
    QVERIFY(m_messages.shown.isEmpty());
    QList<int> expectedRows(42);
    std::iota(expectedRows.begin(), expectedRows.end(), 1);
    QCOMPARE(rows, expectedRows);

    const QString saved = m_opener.opened.value(0);
    QCOMPARE(QFileInfo(saved).fileName(), u"Табель сделка Март 2025 2025-04-01 10-00-00.xlsx"_s);
    const test::XlsxBook book = readBook(saved);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.sheets, QStringList{u"Табель"_s});
    QCOMPARE(book.text(1, 1), u"Март 2025"_s);
    QCOMPARE(book.cell(1, 1).format, u"@"_s);
    QCOMPARE(book.cell(2, 32).value.toDouble(), 31.0);
    QVERIFY(book.cell(2, 32).bold);
    QCOMPARE(book.cell(3, 1).type, u"string"_s);
    QCOMPARE(book.cell(3, 2).value.toDouble(), 8.0);
    QCOMPARE(book.cell(4, 3).value.toDouble(), 7.5);
    QCOMPARE(book.cell(4, 3).format, u"0.0"_s);
    QVERIFY(book.cells.value(u"3,3"_s).type.isEmpty()); // an empty text writes nothing
    QCOMPARE(book.cell(42, 34).value.toDouble(), 7500.8);
    QCOMPARE(book.cell(42, 34).format, u"0.00"_s);
    // A width of its own, the others fitted; the spanning title widens nothing.
    QVERIFY(book.width(1) >= 30 && book.width(1) < 31);
    QVERIFY(book.width(34) >= QString(u"Итого (р.)"_s).size() + 1);
    QVERIFY(book.width(2) < 5);

    QCOMPARE(book.print.orientation, u"landscape"_s);
    QVERIFY(book.print.fitToPage);
    QCOMPARE(book.print.fitToWidth, 1);
    QCOMPARE(book.print.fitToHeight, 0);
    QCOMPARE(book.print.titleRows, u"1:2"_s);
    QCOMPARE(book.print.footer, u"Стр. &P из &N"_s);
}

// A cell that cannot be written does not lose the workbook: the user hears
// of the first such cell and gets the rest.
void TestReport::failedCellIsToldAndTheRestSaved()
{
    report::CellSheet sheet;
    sheet.put(1, 1, u"Марка"_s);
    sheet.put(1048577, 2, u"за последней строкой"_s);
    sheet.put(2, 3, QString(40000, u'я')); // longer than a cell holds
    sheet.put(2, 1, u"Кронштейн"_s);
    ExcelWriter writer;
    writer.setOutputFolder(m_dir.filePath(u"failed"_s));
    QVERIFY(report::exportXlsx(sheet, writer));
    QCOMPARE(m_messages.shown.size(), 1);
    QCOMPARE(m_messages.shown.first().text, u"Ошибка при записи: лист 1, столбец 3, строка 2"_s);
    QCOMPARE(m_messages.shown.first().caption, u"Ошибка Microsoft Excel"_s);
    const test::XlsxBook book = readBook(m_opener.opened.value(0));
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.text(1, 1), u"Марка"_s);
    QCOMPARE(book.text(2, 1), u"Кронштейн"_s);
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
