#include "widgets/report.h"

#include "widgets/excelwriter.h"
#include "widgets/messages.h"
#include "widgets/pdfjoin.h"
#include "widgets/reportlayout.h"
#include "widgets/reportpreview.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QThread>
#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;

namespace kordel::report {

namespace {

using detail::isBlank;
using detail::pageMarginsMm;

PdfPathChooser pdfPathChooser;

} // namespace

void LineTable::append(const Line &line)
{
    Head head;
    head.first = quint32(m_cells.size());
    head.count = quint16(std::min<qsizetype>(line.cells.size(), 0xffff));
    head.kind = line.kind;
    head.bold = line.bold;
    head.newPage = line.newPage;
    for (int c = 0; c < head.count; ++c)
        m_cells.append(intern(line.cells[c]));
    m_heads.append(head);
}

void LineTable::reserve(qsizetype lines)
{
    m_heads.reserve(lines);
    m_cells.reserve(lines * 4);
}

void LineTable::clear()
{
    *this = LineTable();
}

Line LineTable::at(qsizetype line) const
{
    const Head &head = m_heads[line];
    Line out;
    out.kind = head.kind;
    out.bold = head.bold;
    out.newPage = head.newPage;
    out.cells.reserve(head.count);
    for (int c = 0; c < head.count; ++c)
        out.cells.append(text(m_cells[head.first + c]).toString());
    return out;
}

LineTable::TextId LineTable::intern(QStringView text)
{
    if (text.isEmpty())
        return 0;
    // Kept at most half full, so a free slot always ends the search.
    if ((textCount() + 1) * 2 > m_slots.size())
        rehash(std::max<qsizetype>(64, m_slots.size() * 2));
    const qsizetype mask = m_slots.size() - 1;
    for (qsizetype slot = qsizetype(qHash(text)) & mask;; slot = (slot + 1) & mask) {
        const TextId id = m_slots[slot];
        if (id == 0) {
            const TextId added = TextId(textCount());
            m_chars.append(text);
            m_offsets.append(quint32(m_chars.size()));
            m_slots[slot] = added;
            return added;
        }
        if (this->text(id) == text)
            return id;
    }
}

void LineTable::rehash(qsizetype slots)
{
    m_slots.fill(0, slots);
    const qsizetype mask = slots - 1;
    for (TextId id = 1; id < TextId(textCount()); ++id) {
        qsizetype slot = qsizetype(qHash(text(id))) & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = id;
    }
}

Report drain(Feed &feed)
{
    Report report = feed.head();
    while (feed.next(report)) {
    }
    return report;
}

QPageLayout detail::pageLayoutOf(const Report &report)
{
    return QPageLayout(QPageSize(QPageSize::A4), report.orientation, pageMarginsMm, QPageLayout::Millimeter);
}

void detail::setPage(QPagedPaintDevice &device, const Report &report)
{
    device.setPageLayout(pageLayoutOf(report));
}

QString detail::documentName(const Report &report)
{
    const QString name = report.name.simplified();
    return name.isEmpty() ? report.title.simplified() : name;
}

QString detail::askPdfPath(QWidget *parent, const Report &report)
{
    QString name = documentName(report);
    for (QChar &c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
            c == u'>' || c == u'|')
            c = u'_';
    }
    if (name.isEmpty())
        name = u"Отчет"_s;
    const QString suggested = ExcelWriter::defaultOutputFolder() + u'/' + name + u".pdf"_s;
    if (pdfPathChooser)
        return pdfPathChooser(parent, suggested);
    QDir().mkpath(QFileInfo(suggested).absolutePath());
    return QFileDialog::getSaveFileName(parent, u"Сохранить в PDF"_s, suggested, u"PDF (*.pdf)"_s);
}

namespace {

// Paints the pages of the part'th of `parts` equal page ranges; returns the
// report's page count, 0 when the device cannot be painted.  Each painter
// needs a layout of its own: a layout keeps what it has drawn for the next
// pages.
int paintPageRange(const Report &report, QPagedPaintDevice &device, int part, int parts)
{
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const QRect paper = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const PageLayout layout(report, device, QRectF(0, 0, paper.width(), paper.height()));
    const int count = layout.pageCount();
    const int from = int(qint64(count) * part / parts);
    const int to = int(qint64(count) * (part + 1) / parts);
    for (int page = from; page < to; ++page) {
        if (page > from)
            device.newPage();
        layout.paintPage(painter, page);
    }
    painter.end();
    return count;
}

} // namespace

int paintPages(const Report &report, QPagedPaintDevice &device)
{
    return paintPageRange(report, device, 0, 1);
}

int print(const Report &report, QPrinter &printer)
{
    detail::setPage(printer, report);
    return paintPages(report, printer);
}

namespace {

void setUpPdf(QPdfWriter &writer, const Report &report)
{
    writer.setCreator(u"Табель"_s);
    writer.setTitle(detail::documentName(report));
    writer.setResolution(1200);
    detail::setPage(writer, report);
}

// Below this many lines a report is written by one thread; a PDF of a few
// hundred pages takes a second at most.
constexpr qsizetype kLinesForParts = 20000;

} // namespace

bool writePdf(const Report &report, const QString &path)
{
    // A PDF costs most in the writer's work on every glyph and in
    // compressing every page, which it does page after page: a big report
    // is written in page ranges by as many threads as there are cores, each
    // into a PDF of its own, and the parts joined.
    const int parts = std::min(QThread::idealThreadCount(), 4);
    if (report.lines.size() < kLinesForParts || parts < 2) {
        QPdfWriter writer(path);
        setUpPdf(writer, report);
        // QPdfWriter opens the file only when painting begins.
        return paintPages(report, writer) > 0;
    }
    QList<QByteArray> written(parts);
    QList<int> counts(parts, 0);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int part = 0; part < parts; ++part) {
        threads.emplace_back(QThread::create([&, part] {
            QBuffer buffer(&written[part]);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            setUpPdf(writer, report);
            counts[part] = paintPageRange(report, writer, part, parts);
        }));
        threads.back()->start();
    }
    for (const auto &thread : threads)
        thread->wait();
    if (std::find(counts.cbegin(), counts.cend(), 0) != counts.cend())
        return false;
    // A part with no pages of its own (fewer pages than parts) still has a
    // blank page: it is left out.
    QList<QByteArray> withPages;
    for (int part = 0; part < parts; ++part) {
        if (qint64(counts[part]) * (part + 1) / parts > qint64(counts[part]) * part / parts)
            withPages << written[part];
    }
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && detail::joinPdfs(withPages, file) && file.commit();
}

QDialog *createPreview(const Report &report, QWidget *parent)
{
    return new PreviewDialog(report, parent);
}

void preview(const Report &report, QWidget *parent)
{
    PreviewDialog dialog(report, parent);
    dialog.exec();
}

bool writeSheet(Workbook &book, const Report &report, const Progress &progress)
{
    Worksheet *sheet = nullptr;
    bool written = true;
    auto put = [&](int row, int column, QStringView text, const CellOptions &options) {
        written = sheet->write(row, column, text, options) && written;
    };
    const bool captioned = std::any_of(report.columns.begin(), report.columns.end(),
                                       [](const Column &column) { return !isBlank(column.caption); });
    // A sheet with the report's head; returns the row of its first line.
    auto startSheet = [&]() -> int {
        sheet = book.addSheet();
        if (!sheet)
            return 0;
        // The title and the period are text, even a period that reads as
        // a number.
        CellOptions heading;
        heading.bold = true;
        heading.kind = CellKind::Text;
        heading.spanning = true;
        int row = 1;
        if (!report.title.isEmpty())
            put(row++, 1, report.title.trimmed(), heading);
        const int firstRepeated = row;
        if (!report.pageHeader.isEmpty())
            put(row++, 1, report.pageHeader, heading);
        if (captioned) {
            CellOptions caption;
            caption.bold = true;
            for (int c = 0; c < report.columns.size(); ++c)
                put(row, c + 1, report.columns[c].caption, caption);
            ++row;
        }
        PrintSetup print;
        print.orientation = report.orientation;
        if (row > firstRepeated) {
            print.repeatFirstRow = firstRepeated;
            print.repeatLastRow = row - 1;
        }
        sheet->setPrintSetup(print);
        return row;
    };
    int row = startSheet();
    if (!sheet)
        return false;
    const int firstLineRow = row;

    // The options of each column's cells, plain and bold.
    QList<CellOptions> options[2];
    for (const Column &column : report.columns) {
        CellOptions cell;
        cell.kind = column.kind;
        cell.numberFormat = column.numberFormat;
        options[0] << cell;
        cell.bold = true;
        options[1] << cell;
    }
    const LineTable &lines = report.lines;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.newPage(i) && row > firstLineRow && !sheet->addPageBreak(row)) {
            // A sheet holds only so many page breaks: the rest goes on in
            // a sheet of its own.
            row = startSheet();
            if (!sheet)
                return false;
        }
        const bool bold = lines.bold(i);
        const int count = lines.cellCount(i);
        // A spanning text does not widen the first column.
        if (count == 1) {
            CellOptions spanning;
            spanning.bold = bold;
            spanning.spanning = true;
            put(row, 1, lines.cell(i, 0).trimmed(), spanning);
        } else {
            for (int c = 0; c < count; ++c) {
                const QStringView cell = lines.cell(i, c).trimmed();
                if (!cell.isEmpty())
                    put(row, c + 1, cell,
                        c < report.columns.size() ? options[bold ? 1 : 0][c]
                                                  : CellOptions{bold, {}, {}, false});
            }
        }
        if (progress)
            progress(row);
        ++row;
    }
    return written;
}

bool writeSheet(Workbook &book, const CellSheet &described, const Progress &progress)
{
    Worksheet *sheet = book.addSheet(described.name);
    if (!sheet)
        return false;
    sheet->setPrintSetup(described.print);
    for (auto it = described.columnWidths.begin(); it != described.columnWidths.end(); ++it)
        sheet->setColumnWidth(it.key(), it.value());

    // Row by row, whatever order the cells were put in, so that progress
    // counts finished rows.
    QList<qsizetype> order(described.cells.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const SheetCell &x = described.cells[a], &y = described.cells[b];
        return x.row != y.row ? x.row < y.row : x.column < y.column;
    });
    bool written = true;
    for (qsizetype k = 0; k < order.size(); ++k) {
        const SheetCell &cell = described.cells[order[k]];
        written = sheet->write(cell.row, cell.column, cell.text, cell.options) && written;
        if (progress && (k + 1 == order.size() || described.cells[order[k + 1]].row != cell.row))
            progress(cell.row);
    }
    return written;
}

bool exportXlsx(const Report &report, ExcelWriter &writer, const Progress &progress)
{
    const QString name = detail::documentName(report);
    writer.setExportName(name.isEmpty() ? u"Отчет"_s : name);
    Workbook book(Workbook::Order::RowByRow);
    writeSheet(book, report, progress);
    return writer.saveAndOpen(book);
}

bool exportXlsx(const CellSheet &sheet, ExcelWriter &writer, const Progress &progress)
{
    Workbook book(Workbook::Order::RowByRow);
    writeSheet(book, sheet, progress);
    return writer.saveAndOpen(book);
}

void setPdfPathChooser(PdfPathChooser chooser)
{
    pdfPathChooser = std::move(chooser);
}

} // namespace kordel::report
