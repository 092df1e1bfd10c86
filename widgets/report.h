#pragma once

#include "widgets/workbook.h"

#include <QList>
#include <QMap>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <functional>
#include <iterator>

class QPagedPaintDevice;
class QPrinter;
class QDialog;
class QWidget;

namespace kordel {
class ExcelWriter;
}

namespace kordel::report {

// A printed report as one computed table: every renderer (the print
// preview, the printer, PDF and .xlsx) draws the same lines, so the figures
// on paper, in the PDF and in the workbook never differ.

struct Column
{
    QString caption;
    // On paper every column is as wide as its widest text (caption
    // included); left-aligned columns of texts share what is left of the
    // page width by this weight, and give up room by it when the texts do
    // not all fit (a text that still does not fit wraps).
    double width = 1;
    Qt::Alignment alignment = Qt::AlignLeft;
    // What the column's cells are in a workbook; a number kind also keeps a
    // column's width fixed on paper.  Cells whose text is not a plain number
    // (a caption, "Итого:") are written as text whatever the kind.
    CellKind kind = CellKind::General;
    // The workbook's number format of the column's numbers ("0.000");
    // empty: the kind's own.
    QString numberFormat = {};
};

enum class LineKind : quint8 {
    ReportHeader, // printed once at the start
    GroupHeader,  // names the group that follows
    Detail,       // one per row of the report's dataset
    GroupFooter,  // the group's totals
    ReportFooter, // printed once at the end
};

// One line as the report's builders hand it over.
struct Line
{
    LineKind kind = LineKind::Detail;
    // Already formatted texts, one per column.  A line with a single cell
    // spans the whole width (group names, report header and footer texts).
    // A plain number text ("12", "1000.00") goes to a workbook as a number.
    QStringList cells;
    bool bold = false;
    // The line begins a page of its own (a document of several, each on its
    // own pages, like pay statements); nothing changes when it is already
    // first on its page.  A workbook breaks its printed pages before it.
    bool newPage = false;
};

// The lines of a report, stored compactly: a month at ten times the
// factory has a million lines, and a list of string lists costs half a
// kilobyte a line.  Every distinct text is kept once; a line is its kind,
// its weight and the numbers of its texts.  Lines are added as Line values
// and read back as Line values, or cell by cell without copies.
class LineTable
{
public:
    // The number of a text within the table; 0 is the empty text.
    using TextId = quint32;

    void append(const Line &line);
    LineTable &operator<<(const Line &line)
    {
        append(line);
        return *this;
    }
    LineTable &operator+=(const Line &line) { return *this << line; }
    void reserve(qsizetype lines);
    void clear();

    qsizetype size() const { return m_heads.size(); }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return m_heads.isEmpty(); }

    Line at(qsizetype line) const;
    Line operator[](qsizetype line) const { return at(line); }
    Line first() const { return at(0); }
    Line last() const { return at(size() - 1); }
    Line constFirst() const { return first(); }
    Line constLast() const { return last(); }

    LineKind kind(qsizetype line) const { return m_heads[line].kind; }
    bool bold(qsizetype line) const { return m_heads[line].bold; }
    bool newPage(qsizetype line) const { return m_heads[line].newPage; }
    int cellCount(qsizetype line) const { return m_heads[line].count; }
    // Empty past the line's last cell.
    TextId textId(qsizetype line, int cell) const
    {
        const Head &head = m_heads[line];
        return cell < head.count ? m_cells[head.first + cell] : 0;
    }
    QStringView cell(qsizetype line, int cell) const { return text(textId(line, cell)); }

    // The distinct texts, numbered 0 (empty) to textCount() - 1.
    qsizetype textCount() const { return m_offsets.size() - 1; }
    QStringView text(TextId id) const
    {
        return QStringView(m_chars).sliced(m_offsets[id], m_offsets[id + 1] - m_offsets[id]);
    }

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Line;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = Line;

        const_iterator(const LineTable *table, qsizetype line) : m_table(table), m_line(line) {}
        Line operator*() const { return m_table->at(m_line); }
        const_iterator &operator++()
        {
            ++m_line;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_line;
            return before;
        }
        bool operator==(const const_iterator &other) const { return m_line == other.m_line; }
        bool operator!=(const const_iterator &other) const { return m_line != other.m_line; }

    private:
        const LineTable *m_table;
        qsizetype m_line;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

private:
    struct Head
    {
        quint32 first = 0; // the line's first cell in m_cells
        quint16 count = 0;
        LineKind kind = LineKind::Detail;
        bool bold = false;
        bool newPage = false;
    };

    TextId intern(QStringView text);
    void rehash(qsizetype slots);

    QList<Head> m_heads;
    QList<TextId> m_cells;
    // Text k is m_chars[m_offsets[k], m_offsets[k + 1]).
    QString m_chars;
    QList<quint32> m_offsets{0, 0};
    // Open addressing over the texts' numbers, for finding a text again;
    // 0 marks a free slot.
    QList<TextId> m_slots;
};

struct Report
{
    // The title label; also the workbook's first row.
    QString title;
    // What the saved files and the print job are called; the title when
    // empty (a report printed without a title names itself here).
    QString name;
    // Printed above the column captions on every page (for example the
    // period "Март 2024 г."); may be empty.
    QString pageHeader;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QList<Column> columns;
    // Column captions under the page header on every page.
    bool captionsOnEveryPage = true;
    // Cells of the captions and of the detail lines framed by rules, for
    // tables of many narrow columns (a month of days) read across the page.
    bool ruled = false;
    LineTable lines;
};

// A report read a part at a time (a month of ten thousand workers): its
// head is known at once, its lines arrive batch by batch in their order.
// The preview shows the pages of what is in while the rest is read; print,
// PDF and the workbook take a report only when every line is in.
class Feed
{
public:
    virtual ~Feed() = default;
    // The report without lines: title, name, columns, orientation.
    virtual Report head() const = 0;
    // Appends the next lines to `report` (begun from head()); false once
    // the report is whole.  A database error is thrown as DbError.
    virtual bool next(Report &report) = 0;
};

// The whole report of a feed, read to its end.
Report drain(Feed &feed);

// The print preview, from which the user prints or saves a PDF.
void preview(const Report &report, QWidget *parent);
// Paints every page on the printer; returns the number of pages.
int print(const Report &report, QPrinter &printer);
// Writes the report as a PDF file; false when the file cannot be written.
bool writePdf(const Report &report, const QString &path);

// Paints every page on a device whose page size and margins are already set
// (the preview's printer keeps the user's choices); returns the page count.
// Columns take the width of their texts; a text that does not fit wraps
// within its row.  Pages repeat the page header and the column captions,
// never split a line, keep a group header with the line after it, begin
// anew at a line that asks for a new page and number themselves in the
// footer.
int paintPages(const Report &report, QPagedPaintDevice &device);

// The preview dialog (objectName "reportPreview"), not yet shown: A4 in the
// report's orientation, only the pages in view painted, with the actions
// "Печать" ("print"), "Сохранить в PDF" ("savePdf") and "Сохранить в Excel"
// ("saveXlsx") and the page number ("pageNumber").  Deleted with its parent.
QDialog *createPreview(const Report &report, QWidget *parent);

// ---------------------------------------------------------------------------
// Workbooks.  Every export describes its sheet as data, either as a report
// table or as a CellSheet of cells at fixed places, and writes it through
// writeSheet(); exportXlsx() is the whole export a window runs.

// One cell at a fixed place of a sheet; rows and columns count from 1 as the
// sheet shows them (row 1, column 1 is A1).
struct SheetCell
{
    int row = 1;
    int column = 1;
    QString text = {};
    CellOptions options = {};
};

// A sheet whose cells sit at given rows and columns (a month timesheet with
// its header cells at fixed places), with its print setup.
struct CellSheet
{
    // The sheet's tab name; "Лист1" when empty.
    QString name;
    QList<SheetCell> cells;
    // Printed pages: fit to one page wide, the rows to repeat on every
    // page, orientation, the page number in the footer.
    PrintSetup print;
    // Widths of their own (in the sheet's unit, the width of a digit) by
    // column from 1; every other column is as wide as its widest text.
    QMap<int, double> columnWidths;

    // Adds a cell; returns it for the caller to adjust.
    SheetCell &put(int row, int column, const QString &text, const CellOptions &options = {})
    {
        cells.append(SheetCell{row, column, text, options});
        return cells.last();
    }
};

// Told the sheet row written last (from 1) after each complete row, for
// the exports' captions "Excel (N из M)".
using Progress = std::function<void(int row)>;

// Writes a sheet into the workbook: a report table from row 1 (the title,
// the page header, the column captions repeated on every printed page, then
// every line; a plain number text becomes a number shown with the column
// kind's format; a printed page breaks before a line that asks for a new
// page, and past the breaks a sheet may hold the report goes on in another
// sheet with the same head), or a sheet of cells at fixed places.  Columns are fitted
// to their widest texts.  Rows are written in order, so a workbook written
// row by row (Workbook::Order::RowByRow) takes either.  False when a cell or
// the sheet cannot be written; the workbook's errorString() says where.
bool writeSheet(Workbook &book, const Report &report, const Progress &progress = {});
bool writeSheet(Workbook &book, const CellSheet &sheet, const Progress &progress = {});

// A whole export as the windows run it: a new workbook with the one sheet,
// written row by row, saved in the writer's folder and opened for the user
// (ExcelWriter::saveAndOpen).  A report's file is named after the report
// (its name, or its title with the period) and the writer's subject; a
// sheet's after the writer's export name and subject.  False when it
// failed; the user has been told.
bool exportXlsx(const Report &report, ExcelWriter &writer, const Progress &progress = {});
bool exportXlsx(const CellSheet &sheet, ExcelWriter &writer, const Progress &progress = {});

// Asks where to save a PDF (suggested name given); an empty answer cancels.
// Tests replace it; an empty function brings back the file dialog.
using PdfPathChooser = std::function<QString(QWidget *parent, const QString &suggested)>;
void setPdfPathChooser(PdfPathChooser chooser);

} // namespace kordel::report
