#pragma once

#include "widgets/report.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QRawFont>
#include <QRectF>
#include <optional>

class QPainter;

// The page layout shared by the renderers of the report layer; not for use
// outside it.

namespace kordel::report {

namespace detail {

// Every report names its fonts: without them an offscreen or fresh system
// may pick a font without Cyrillic letters and print blanks.
inline const QString fontFamily = QStringLiteral("DejaVu Sans");
constexpr qreal bodyPoints = 8;
constexpr qreal titlePoints = 11;
constexpr qreal footerPoints = 7;
inline const QMarginsF pageMarginsMm(15, 10, 10, 10);

inline QFont reportFont(qreal points, bool bold)
{
    QFont font(fontFamily);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setKerning(false); // the same advances on every device
    font.setStyleHint(QFont::SansSerif);
    return font;
}

inline bool isBlank(QStringView text)
{
    return text.trimmed().isEmpty();
}

QPageLayout pageLayoutOf(const Report &report);
// The report's name for files and print jobs.
QString documentName(const Report &report);
void setPage(QPagedPaintDevice &device, const Report &report);
// Where the user wants the PDF; empty when cancelled.
QString askPdfPath(QWidget *parent, const Report &report);

} // namespace detail

// The geometry of the pages of one report on one device, in device pixels.
//
// Built once per report and device: every column is measured over all the
// report's lines (each distinct text once), the columns share the page
// width, the lines whose texts still do not fit get the rows they wrap to,
// and the lines are cut into pages.  A report that grows (read batch by
// batch) is laid out further with extend().  What it keeps is small: the columns,
// the lines taller than one row, the first line of every page, and the
// widths of the distinct texts.
class PageLayout
{
public:
    PageLayout(const Report &report, QPaintDevice &device, const QRectF &paper);

    int pageCount() const { return int(m_pageStarts.size()); }
    // The report's first line on a page (from 0).
    qsizetype firstLine(int page) const { return m_pageStarts.value(page, 0); }

    // Lays out the lines added to the report since: measures only their
    // texts and cuts only them into pages, unless a column must widen for
    // them (then the pages are laid out again from the start).  True when
    // the columns changed, so that pages already drawn differ.
    bool extend();
    void paintPage(QPainter &painter, int page) const;

    // Device pixels, from the left edge of the printed area.
    const QList<qreal> &columnWidths() const { return m_columnWidth; }
    // Rows a line takes (1 unless a text of it wraps).
    int rowsOf(qsizetype line) const { return m_rows.value(line, 1); }

private:
    // A line to paint: one of the report's, or one of the page's head (the
    // captions, the page header).
    struct Row
    {
        LineKind kind = LineKind::Detail;
        bool bold = false;
        int count = 0;
        qsizetype line = -1;                // in the report's table, or
        const QStringList *cells = nullptr; // the head's own texts
    };

    // Where a cell's text may go: its own cell, and the room of the empty
    // cells beside it on the side the text grows to.
    struct Room
    {
        qreal cellLeft = 0;
        qreal cellWidth = 0;
        qreal left = 0;
        qreal right = 0;
    };

    // A text laid out once: the same names, kinds and figures recur on
    // every page, and laying text out is what painting a report costs most.
    // Its glyphs are kept by font (the number of the font's batch in
    // m_glyphs) with their places on whole device pixels from the text's
    // start, so that a text is painted the same wherever it stands.
    struct Shaped
    {
        struct Run
        {
            int font = 0;
            QList<quint32> indexes;
            QList<QPoint> offsets;
        };
        QString text;
        QList<Run> runs;
        qreal width = 0;
        qreal ascent = 0;
    };

    Row tableRow(qsizetype line) const;
    QStringView textOf(const Row &row, int cell) const;
    bool isEmptyCell(const Row &row, int cell) const;
    qreal widthOf(const Row &row, int cell) const;
    qreal tableTextWidth(LineTable::TextId id, bool bold) const;
    qreal measure(QStringView text, bool bold) const;
    bool isNumber(QStringView text) const;
    // The columns a cell's text may take: its own, and the empty cells
    // beside it on the side it grows to (a figure: its own alone).
    std::pair<int, int> spanOf(const Row &row, int cell, bool number) const;
    Room roomOf(const Row &row, int cell, bool number) const;

    void setUpColumns();
    void take(const Row &row);
    void takeLines(qsizetype from, qsizetype to);
    void growWidths();
    // Fits the columns to what the lines need; true when some lines may
    // wrap.
    bool fitAll();
    void countRows(qsizetype from, qsizetype to);
    void measureHead();
    // Gives the columns their widths; true when some column got less than
    // its texts need.
    bool fitColumns(QList<qreal> need, const QHash<quint32, qreal> &spans);
    int rowsOf(const Row &row) const;
    // The pieces of a text wrapped to a width, as (start, length).
    QList<std::pair<int, int>> wrap(QStringView text, const QFont &font, qreal width) const;
    // Cuts the lines into pages, going on from the lines laid out before
    // (0: from the start).
    void paginate(qsizetype laidOut);

    qreal headHeight(int page) const;
    qreal paintHead(QPainter &painter, int page) const;
    void paintFooter(QPainter &painter, int page) const;
    void paintRow(QPainter &painter, const Row &row, int rows, qreal top,
                  std::optional<LineKind> previous) const;
    void paintRules(QPainter &painter, qreal top, qreal height) const;
    void paintText(QPainter &painter, const Row &row, int cell, const Room &room, Qt::Alignment alignment,
                   qreal baseline) const;
    void paintWrapped(QPainter &painter, QStringView text, bool bold, qreal left, qreal width,
                      Qt::Alignment alignment, qreal baseline) const;
    const Shaped &shape(const Row &row, int cell) const;
    Shaped shapeText(const QString &text, bool bold) const;
    void paintShaped(QPainter &painter, const Shaped &shaped, qreal x, qreal baseline) const;
    void flushGlyphs(QPainter &painter) const;

    int blockLength(qsizetype line) const;
    qreal lineHeight(qsizetype line) const { return rowsOf(line) * m_lineHeight; }

    const Report &m_report;
    const LineTable &m_lines;
    QPaintDevice *m_device;
    QRectF m_paper;
    QFont m_body, m_bold, m_title, m_footer;
    QFontMetricsF m_bodyMetrics, m_boldMetrics, m_titleMetrics, m_footerMetrics;
    qreal m_padding = 0;
    qreal m_lineHeight = 0;
    qreal m_titleHeight = 0;
    qreal m_footerHeight = 0;
    // Advances of the ASCII characters, plain and bold: figures are most of
    // a report's distinct texts and are measured by adding them up.
    qreal m_ascii[2][128] = {};

    QList<qreal> m_columnX;
    QList<qreal> m_columnWidth;
    QList<bool> m_numberColumn;  // keeps the width of its texts
    QList<qreal> m_figuresWidth; // the widest figures of a text column, never squeezed
    bool m_hasCaptions = false;
    QStringList m_captions;
    int m_captionRows = 1;
    int m_pageHeaderRows = 1;
    QList<std::pair<int, int>> m_titlePieces;

    // What the lines measured so far need: by column, by span of empty
    // neighbours, the widest line of its own.
    QList<qreal> m_need;
    QHash<quint32, qreal> m_spans;
    qreal m_widestSpanning = 0;
    qsizetype m_measured = 0;
    // Some lines may wrap: their rows are counted.
    bool m_wrapping = false;

    // Lines taller than one row, by line.
    QHash<qsizetype, int> m_rows;
    QList<int> m_pageStarts;

    // Widths of the table's texts by their number, plain and bold; negative
    // until measured.
    mutable QList<float> m_widths[2];
    mutable QHash<LineTable::TextId, Shaped> m_shaped[2];
    mutable QHash<QString, Shaped> m_headShaped[2];
    mutable bool m_drawGlyphs = true;
    // The glyphs of the page being painted, gathered by font and drawn as
    // one run each at the page's end: a PDF pays for every run it is given
    // (a text object and its state), not only for its glyphs.
    // A glyph's place is written into the PDF as a number per glyph:
    // whole device pixels (a fiftieth of a millimetre at the PDF's
    // resolution) make it short, and the same text at another place gives
    // the same bytes, which the page's compression finds again.
    struct Glyphs
    {
        QRawFont font;
        QList<quint32> indexes;
        QList<QPointF> positions;
    };
    mutable QList<Glyphs> m_glyphs;
};

} // namespace kordel::report
