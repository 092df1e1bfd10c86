/*
 * Lays out a tabular report on pages and paints it with QPainter. The constructor measures every
 * cell's text, fits column widths to the paper, counts the rows of lines that must wrap, and
 * splits the lines into pages. extend() takes lines appended to the table since the last measure
 * and keeps the pages already laid out where it can. The measuring steps must run in order: widths
 * cached per text, then column needs, then column positions, then row counts, then pages. Painting
 * shapes texts once, caches them, and gathers their glyphs per font into batches that
 * flushGlyphs() draws at the end of each page.
 */
#include "widgets/reportlayout.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <numeric>

namespace kordel::report {

namespace {

// Shaped texts kept for painting; past this many the cache starts afresh
// (the figures of a long report are mostly painted once).
constexpr qsizetype shapedCacheLimit = 20000;

// Packs a span into one key, with the first column in the high 16 bits and the last in the low 16
// bits. For example, spanKey(2, 5) gives 0x20005. Sorted keys therefore order spans by first
// column, then by last.
quint32 spanKey(int first, int last)
{
    return quint32(first) << 16 | quint32(last);
}

// A text of figures and signs only: measured by adding up its characters'
// advances (nothing in them is joined or kerned), and kept in a column that
// is as wide as it needs.
bool isFigures(QStringView text)
{
    // At least one digit is required, so a text of signs alone, such as "-" or an empty text, is
    // not a figure. Every character that passes is ASCII, which is what lets measure() index its
    // 128-entry advance table.
    bool digit = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digit = true;
        else if (u != u'.' && u != u',' && u != u'-' && u != u'+' && u != u' ' && u != u':' && u != u'%')
            return false;
    }
    return digit;
}

} // namespace

// The steps below depend on one another. The per-text width cache is grown before any text is
// measured. Columns are set up before lines feed their needs. Widths are fitted before rows are
// counted, because rowsOf() uses the column positions. The head is measured after widths exist,
// and paginate() comes last.
PageLayout::PageLayout(const Report &report, QPaintDevice &device, const QRectF &paper)
    : m_report(report), m_lines(report.lines), m_device(&device), m_paper(paper),
      m_body(detail::reportFont(detail::bodyPoints, false)),
      m_bold(detail::reportFont(detail::bodyPoints, true)),
      m_title(detail::reportFont(detail::titlePoints, true)),
      m_footer(detail::reportFont(detail::footerPoints, false)), m_bodyMetrics(m_body, &device),
      m_boldMetrics(m_bold, &device), m_titleMetrics(m_title, &device), m_footerMetrics(m_footer, &device)
{
    // One millimetre in device units. At 96 dpi this is about 3.78, and it serves as the padding
    // on each side of a cell.
    const qreal mm = device.logicalDpiX() / 25.4;
    m_padding = mm;
    m_lineHeight = m_boldMetrics.height() * 1.35;
    m_titleHeight = m_titleMetrics.height() * 1.8;
    m_footerHeight = m_footerMetrics.height() * 2;
    // Advances of the printable ASCII characters, with index 0 for the body font and 1 for bold.
    // measure() sums these for figure texts instead of asking the font.
    for (int c = 32; c < 128; ++c) {
        m_ascii[0][c] = m_bodyMetrics.horizontalAdvance(QChar(c));
        m_ascii[1][c] = m_boldMetrics.horizontalAdvance(QChar(c));
    }

    for (const Column &column : report.columns)
        m_captions << column.caption;
    // The caption row exists only if at least one caption is not blank.
    m_hasCaptions = std::any_of(m_captions.begin(), m_captions.end(),
                                [](const QString &caption) { return !detail::isBlank(caption); });
    growWidths();

    setUpColumns();
    const qsizetype count = m_lines.size();
    takeLines(0, count);
    m_measured = count;
    m_wrapping = fitAll();
    if (m_wrapping)
        countRows(0, count);
    measureHead();
    if (!report.title.isEmpty())
        m_titlePieces = wrap(report.title, m_title, m_paper.width());

    paginate(0);
}

// Returns true when the pages already laid out may have changed, either by rows or by column
// positions. It returns false when no line was added.
bool PageLayout::extend()
{
    const qsizetype from = m_measured, to = m_lines.size();
    if (from == to)
        return false;
    growWidths();
    takeLines(from, to);
    m_measured = to;
    const QList<qreal> before = m_columnWidth;
    const int captionRows = m_captionRows;
    const bool wrapping = fitAll();
    bool moved = false;
    // The column widths moved. The head is re-measured because caption and page-header rows depend
    // on the widths.
    if (m_columnWidth != before) {
        measureHead();
        // If any line wraps now or wrapped before, or the captions take another number of rows,
        // then the row counts of old lines are stale. They are all dropped, recounted, and every
        // page is laid out again.
        if (wrapping || m_wrapping || m_captionRows != captionRows) {
            // Lines of the pages already laid out may take other rows now.
            m_rows.clear();
            m_wrapping = wrapping;
            if (m_wrapping)
                countRows(0, to);
            paginate(0);
            return true;
        }
        // Every line still takes one row: the pages keep their lines.
        moved = true;
    }
    // The columns that fitted the lines before still fit them: only the
    // new lines may wrap.
    m_wrapping = wrapping;
    if (m_wrapping)
        countRows(from, to);
    paginate(from);
    return moved;
}

// Grows both width caches, body and bold, to the number of distinct texts. New entries are -1,
// meaning not yet measured. Existing measurements are kept.
void PageLayout::growWidths()
{
    for (auto &widths : m_widths) {
        widths.reserve(m_lines.textCount());
        while (widths.size() < m_lines.textCount())
            widths.append(-1);
    }
}

// Returns true when some text must wrap. That happens when a column ended up narrower than its
// need, or when a single-cell line is wider than the paper. Without columns it returns true, so
// every line gets its rows counted against the page width.
bool PageLayout::fitAll()
{
    if (m_report.columns.isEmpty())
        return true;
    const bool shortOfRoom = fitColumns(m_need, m_spans);
    return shortOfRoom || m_widestSpanning > m_paper.width();
}

// Records only lines that take more than one row; lines of one row are not recorded.
void PageLayout::countRows(qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        const int rows = rowsOf(tableRow(i));
        if (rows > 1)
            m_rows.insert(i, rows);
    }
}

// Uses the fitted column widths, so it must run after fitAll().
void PageLayout::measureHead()
{
    if (m_hasCaptions) {
        Row captions;
        captions.bold = true;
        captions.count = int(m_captions.size());
        captions.cells = &m_captions;
        m_captionRows = rowsOf(captions);
    }
    if (!m_report.pageHeader.isEmpty()) {
        const QStringList header{m_report.pageHeader};
        Row row;
        row.bold = true;
        row.count = 1;
        row.cells = &header;
        m_pageHeaderRows = rowsOf(row);
    }
}

// A table row names its line and reads its cells from the line table. It sets no cell list of its
// own.
PageLayout::Row PageLayout::tableRow(qsizetype line) const
{
    Row row;
    row.kind = m_lines.kind(line);
    row.bold = m_lines.bold(line);
    row.count = m_lines.cellCount(line);
    row.line = line;
    return row;
}

// A row either points at its own list of strings (the head rows) or names a table line. A cell
// past the end of the list reads as an empty text.
QStringView PageLayout::textOf(const Row &row, int cell) const
{
    if (row.cells)
        return cell < row.cells->size() ? QStringView(row.cells->at(cell)) : QStringView();
    return m_lines.cell(row.line, cell);
}

bool PageLayout::isEmptyCell(const Row &row, int cell) const
{
    if (row.cells)
        return cell >= row.cells->size() || row.cells->at(cell).isEmpty();
    // A text id of 0 marks an empty cell of a table line.
    return m_lines.textId(row.line, cell) == 0;
}

// Figure texts are summed from the ASCII advance table. For example, "12" costs the advance of '1'
// plus that of '2'. Any other text goes through the font metrics, which account for shaping.
qreal PageLayout::measure(QStringView text, bool bold) const
{
    if (isFigures(text)) {
        qreal width = 0;
        for (const QChar c : text)
            width += m_ascii[bold ? 1 : 0][c.unicode()];
        return width;
    }
    return (bold ? m_boldMetrics : m_bodyMetrics).horizontalAdvance(text.toString());
}

qreal PageLayout::tableTextWidth(LineTable::TextId id, bool bold) const
{
    // The width is cached as a float per weight and text id, and -1 means not measured. The id
    // must be below the size that growWidths() gave the cache.
    float &width = m_widths[bold ? 1 : 0][id];
    if (width < 0)
        width = float(measure(m_lines.text(id), bold));
    return width;
}

// Head rows are measured each time; table texts come from the per-id cache.
qreal PageLayout::widthOf(const Row &row, int cell) const
{
    if (row.cells)
        return measure(textOf(row, cell), row.bold);
    return tableTextWidth(m_lines.textId(row.line, cell), row.bold);
}

bool PageLayout::isNumber(QStringView text) const
{
    return isFigures(text);
}

// A right-aligned text spills left and a left-aligned text spills right, while a centred text and
// any figure stay in their cell. Example: with four left-aligned columns where cells 2 and 3 are
// empty, the text of column 1 spans {1, 3}.
std::pair<int, int> PageLayout::spanOf(const Row &row, int cell, bool number) const
{
    // A text may spill over empty neighbours on the side it grows to; a
    // figure stays in its column, which is as wide as its figures.
    int first = cell, last = cell;
    if (number)
        return {first, last};
    const Qt::Alignment alignment = m_report.columns[cell].alignment;
    const int columns = int(m_report.columns.size());
    if (alignment & Qt::AlignRight) {
        while (first > 0 && isEmptyCell(row, first - 1))
            --first;
    } else if (!(alignment & Qt::AlignHCenter)) {
        while (last + 1 < columns && isEmptyCell(row, last + 1))
            ++last;
    }
    return {first, last};
}

// cellLeft and cellWidth are the text's own column less the padding on each side. left and right
// cover the whole spill span, again less padding at its outer edges.
PageLayout::Room PageLayout::roomOf(const Row &row, int cell, bool number) const
{
    const auto [first, last] = spanOf(row, cell, number);
    Room room;
    room.cellLeft = m_columnX[cell] + m_padding;
    room.cellWidth = m_columnWidth[cell] - 2 * m_padding;
    room.left = m_columnX[first] + m_padding;
    room.right = m_columnX[last] + m_columnWidth[last] - m_padding;
    return room;
}

// Sizes every per-column list to the column count and marks the columns that keep their width in
// fitColumns(). These are the numeric kinds, plus any right-aligned or centred column. The
// captions feed the needs first.
void PageLayout::setUpColumns()
{
    const int columns = int(m_report.columns.size());
    if (columns == 0)
        return;
    // Widths are measured before the columns have theirs: lay the columns
    // out at zero width so that roomOf() gives the cells' spans.
    m_columnX.fill(0, columns);
    m_columnWidth.fill(0, columns);
    m_numberColumn.fill(false, columns);
    m_figuresWidth.fill(0, columns);
    m_need.fill(0, columns);
    for (int c = 0; c < columns; ++c) {
        const Column &column = m_report.columns[c];
        m_numberColumn[c] = column.kind == CellKind::Integer || column.kind == CellKind::Number ||
                            column.kind == CellKind::Money || (column.alignment & Qt::AlignRight) ||
                            (column.alignment & Qt::AlignHCenter);
    }
    if (m_hasCaptions) {
        Row captions;
        captions.bold = true;
        captions.count = int(m_captions.size());
        captions.cells = &m_captions;
        take(captions);
    }
}

// What a line's cells need, into the columns' needs and the widest texts
// spilling over empty neighbours, by their span.
void PageLayout::take(const Row &row)
{
    const int columns = int(m_report.columns.size());
    const int count = std::min(row.count, columns);
    for (int c = 0; c < count; ++c) {
        if (isEmptyCell(row, c))
            continue;
        // Padding is added on both sides, so a need is the full column width the text asks for.
        const qreal width = widthOf(row, c) + 2 * m_padding;
        const bool number = isNumber(textOf(row, c));
        const auto [first, last] = spanOf(row, c, number);
        if (first == last) {
            m_need[c] = std::max(m_need[c], width);
            if (number)
                m_figuresWidth[c] = std::max(m_figuresWidth[c], width);
        } else {
            // A missing span starts at zero, and the widest text spilling over that exact span is
            // kept.
            qreal &widest = m_spans[spanKey(first, last)];
            widest = std::max(widest, width);
        }
    }
}

// Lines with several cells feed the column needs. A line with a single cell spans the page and
// only raises m_widestSpanning, without padding. A line with no cells is skipped.
void PageLayout::takeLines(qsizetype from, qsizetype to)
{
    if (m_report.columns.isEmpty())
        return;
    // Texts of a line of their own span the page.
    for (qsizetype i = from; i < to; ++i) {
        if (m_lines.cellCount(i) > 1)
            take(tableRow(i));
        else if (m_lines.cellCount(i) == 1)
            m_widestSpanning =
                std::max(m_widestSpanning, tableTextWidth(m_lines.textId(i, 0), m_lines.bold(i)));
    }
}

// need is taken by value, so the widening for spans below never touches m_need. Later extends
// therefore start again from the raw needs. The function sets m_columnX and m_columnWidth, and
// returns whether any column is narrower than its need.
bool PageLayout::fitColumns(QList<qreal> need, const QHash<quint32, qreal> &spans)
{
    const int columns = int(need.size());
    const qreal page = m_paper.width();
    // A column's declared width, when positive, is its weight in sharing; otherwise the weight is
    // 1.
    auto weight = [&](int c) { return m_report.columns[c].width > 0 ? m_report.columns[c].width : 1.0; };
    // Adds `amount` to the widths of `receivers` by their weights.
    auto share = [&](QList<qreal> &widths, const QList<int> &receivers, qreal amount) {
        // Example: sharing 30 between columns of weight 1 and 2 adds 10 and 20.
        qreal total = 0;
        for (const int c : receivers)
            total += weight(c);
        for (const int c : receivers)
            widths[c] += amount * weight(c) / total;
    };

    // A text spilling over its empty neighbours widens the text columns of
    // its span, or all of them, by what it lacks.
    // In the order of their spans, so that the same texts give the same
    // widths however they were gathered.
    QList<quint32> keys = spans.keys();
    std::sort(keys.begin(), keys.end());
    for (const quint32 key : std::as_const(keys)) {
        const int first = int(key >> 16), last = int(key & 0xffff);
        const qreal widest = spans.value(key);
        qreal have = 0;
        QList<int> texts, all;
        for (int c = first; c <= last; ++c) {
            have += need[c];
            all << c;
            if (!m_numberColumn[c])
                texts << c;
        }
        // Example: a text needing 50 spans columns 1 to 3, whose needs add up to 30. If columns 1
        // and 3 are text columns with weight 1, each gains 10. If all three are figure columns,
        // all three share the 20.
        if (widest > have)
            share(need, texts.isEmpty() ? all : texts, widest - have);
    }

    QList<int> texts;
    qreal figures = 0;
    for (int c = 0; c < columns; ++c) {
        if (m_numberColumn[c])
            figures += need[c];
        else
            texts << c;
    }
    const qreal total = std::accumulate(need.begin(), need.end(), qreal(0));
    QList<qreal> width = need;
    // Everything fits. The leftover room goes to the text columns by weight.
    if (total <= page) {
        // The names get the room left; a table of figures alone spreads
        // over the page.
        if (!texts.isEmpty()) {
            share(width, texts, page - total);
        } else if (total > 0) {
            for (int c = 0; c < columns; ++c)
                width[c] = need[c] * page / total;
        }
    } else if (figures < page && !texts.isEmpty()) {
        // The figures keep their width; the texts share the rest, each no
        // wider than it needs, the others alike by weight.
        qreal room = page - figures;
        QList<int> open = texts;
        // Each round, a text column whose need fits within its weighted share of the remaining
        // room keeps its need; width already holds it. Only the rest go on, with that room taken
        // away. Example: a page of 100 with figures of 40 leaves 60. Texts needing 10 and 80 each
        // have a share of 30. The first keeps 10, and the second is alone with 50 left.
        while (!open.isEmpty()) {
            qreal weights = 0;
            for (const int c : open)
                weights += weight(c);
            QList<int> squeezed;
            qreal given = 0;
            for (const int c : open) {
                if (need[c] <= room * weight(c) / weights)
                    given += need[c];
                else
                    squeezed << c;
            }
            // No column fits its share. Columns whose share is below the width of their widest
            // figures are held at that width, and the loop repeats with the others.
            if (squeezed.size() == open.size()) {
                // Figures (a date, a code) do not wrap: a column keeps the
                // width of its widest figures, the others share the rest.
                QList<int> shared;
                for (const int c : open) {
                    if (room * weight(c) / weights < m_figuresWidth[c]) {
                        width[c] = m_figuresWidth[c];
                        room -= m_figuresWidth[c];
                    } else {
                        shared << c;
                    }
                }
                // No column was held at its figures width, so the weighted shares are final. A
                // share below zero is clamped to zero.
                if (shared.size() == open.size()) {
                    for (const int c : open)
                        width[c] = std::max<qreal>(0, room * weight(c) / weights);
                    break;
                }
                open = shared;
                continue;
            }
            room -= given;
            open = squeezed;
        }
    } else {
        // Not even the figures fit: everything in proportion.
        for (int c = 0; c < columns; ++c)
            width[c] = need[c] * page / total;
    }
    bool short_ = false;
    qreal x = 0;
    for (int c = 0; c < columns; ++c) {
        m_columnX[c] = x;
        m_columnWidth[c] = width[c];
        x += width[c];
        // The 0.01 tolerance keeps rounding in the sharing from counting as a shortfall.
        short_ = short_ || width[c] < need[c] - 0.01;
    }
    return short_;
}

// Breaks text into lines no wider than width. Each line is returned as a start and length within
// the text. Words longer than the width are broken anywhere. The width is at least 1, so a zero or
// negative room still yields lines.
QList<std::pair<int, int>> PageLayout::wrap(QStringView text, const QFont &font, qreal width) const
{
    const QString whole = text.toString();
    QTextLayout layout(whole, font, m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<std::pair<int, int>> pieces;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(width, 1));
        int start = line.textStart(), length = line.textLength();
        // The blank a line was broken at is not printed.
        while (length > 0 && whole.at(start + length - 1).isSpace())
            --length;
        pieces.append({start, length});
    }
    layout.endLayout();
    // An empty text gives no layout lines but still counts as one piece.
    if (pieces.isEmpty())
        pieces.append({0, int(whole.size())});
    return pieces;
}

// A single-cell row, or any row when there are no columns, wraps only past the paper width.
// Otherwise the row takes the most rows of any cell. A cell that fits its own cell, or its spill
// span, takes one row.
int PageLayout::rowsOf(const Row &row) const
{
    const int columns = int(m_columnX.size());
    if (row.count <= 1 || columns == 0) {
        const QStringView text = textOf(row, 0);
        if (text.isEmpty() || widthOf(row, 0) <= m_paper.width())
            return 1;
        return int(wrap(text, row.bold ? m_bold : m_body, m_paper.width()).size());
    }
    int rows = 1;
    const int count = std::min(row.count, columns);
    for (int c = 0; c < count; ++c) {
        if (isEmptyCell(row, c))
            continue;
        const qreal width = widthOf(row, c);
        const QStringView text = textOf(row, c);
        const Room room = roomOf(row, c, isNumber(text));
        if (width <= room.cellWidth || width <= room.right - room.left)
            continue;
        rows = std::max(rows, int(wrap(text, row.bold ? m_bold : m_body, room.right - room.left).size()));
    }
    return rows;
}

// A run of footers of one kind is a block, ended by another kind or by a line that starts a new
// page. Example: kinds F F F D give 3 from the first F. Any other line is a block of one.
int PageLayout::blockLength(qsizetype i) const
{
    const LineKind kind = m_lines.kind(i);
    if (kind != LineKind::GroupFooter && kind != LineKind::ReportFooter)
        return 1;
    qsizetype end = i + 1;
    while (end < m_lines.size() && m_lines.kind(end) == kind && !m_lines.newPage(end))
        ++end;
    return int(end - i);
}

// The title is only on the first page and adds one line spacing per extra wrapped piece. Captions
// appear on the first page, and on the others only if captionsOnEveryPage is set. paintHead()
// paints exactly these heights.
qreal PageLayout::headHeight(int page) const
{
    qreal height = 0;
    if (page == 0 && !m_report.title.isEmpty())
        height += m_titleHeight + qreal(m_titlePieces.size() - 1) * m_titleMetrics.lineSpacing();
    if (!m_report.pageHeader.isEmpty())
        height += m_pageHeaderRows * m_lineHeight;
    if (m_hasCaptions && (page == 0 || m_report.captionsOnEveryPage))
        height += m_captionRows * m_lineHeight;
    return height;
}

// laidOut is the first line not yet on a page. Page starts before the line that must be
// reconsidered are kept, and the lines are laid out again from there.
void PageLayout::paginate(qsizetype laidOut)
{
    const qsizetype count = m_lines.size();
    const qreal bottom = m_paper.height() - m_footerHeight;
    // The room a page after the first gives to its lines. A need above it cannot be kept together
    // on any page.
    const qreal fullPage = bottom - headHeight(1);
    // Lines laid out before, whose place may change now: a trailing run of
    // group headers or of footers looked for the lines after it.  The
    // pages go on from the last page that begins before them.
    qsizetype unsettled = laidOut;
    // Example: if the laid-out lines ended D H H, the group headers were placed without the line
    // they take along. Layout restarts from the first H.
    if (laidOut > 0 && m_lines.kind(laidOut - 1) != LineKind::Detail) {
        const LineKind kind = m_lines.kind(laidOut - 1);
        while (unsettled > 0 && m_lines.kind(unsettled - 1) == kind)
            --unsettled;
    }
    int page = 0;
    if (laidOut > 0) {
        page = int(m_pageStarts.size()) - 1;
        while (page > 0 && m_pageStarts[page] >= unsettled)
            --page;
    }
    m_pageStarts.resize(page + 1);
    qreal y = headHeight(page);
    int onPage = 0;
    for (qsizetype i = m_pageStarts[page]; i < count; ++i) {
        const LineKind kind = m_lines.kind(i);
        const qreal height = lineHeight(i);
        // Room this line needs on the page: a group header (or several in a
        // row) takes the line after it along; a footer block stays whole
        // when a page can hold it.  A line that begins a new page goes along
        // with none before it.
        qreal need = height;
        if (kind == LineKind::GroupHeader) {
            qsizetype next = i + 1;
            while (next < count && m_lines.kind(next) == LineKind::GroupHeader && !m_lines.newPage(next)) {
                need += lineHeight(next);
                ++next;
            }
            if (next < count && !m_lines.newPage(next))
                need += lineHeight(next);
        } else if (i == 0 || m_lines.kind(i - 1) != kind || m_lines.newPage(i)) {
            const int block = blockLength(i);
            for (int k = 1; k < block; ++k)
                need += lineHeight(i + k);
        }
        // A block taller than a full page would never fit. Only the line itself is then reserved,
        // and the block is split across pages.
        if (need > fullPage)
            need = height;
        // onPage > 0 gives every page at least one line, even one taller than the page, so the
        // layout always advances.
        if (onPage > 0 && (m_lines.newPage(i) || y + need > bottom)) {
            m_pageStarts << int(i);
            y = headHeight(int(m_pageStarts.size()) - 1);
            onPage = 0;
        }
        y += height;
        ++onPage;
    }
}

// Text drawn as glyphs is gathered in per-font batches until flushGlyphs() draws them. Each font's
// glyphs on a page are drawn in one call.
void PageLayout::paintPage(QPainter &painter, int page) const
{
    // A picture (the print preview's) records glyphs without their letters
    // as outlines: it gets the texts.
    m_drawGlyphs = painter.paintEngine() && painter.paintEngine()->type() != QPaintEngine::Picture;
    qreal y = paintHead(painter, page);
    const qsizetype first = m_pageStarts[page];
    // Lines added since the layout was extended are not on its pages yet.
    const qsizetype end = page + 1 < pageCount() ? m_pageStarts[page + 1] : m_measured;
    for (qsizetype i = first; i < end; ++i) {
        const int rows = rowsOf(i);
        paintRow(painter, tableRow(i), rows, y,
                 i > first ? std::optional<LineKind>(m_lines.kind(i - 1)) : std::nullopt);
        y += rows * m_lineHeight;
    }
    flushGlyphs(painter);
    paintFooter(painter, page);
}

// Paints the title, the page header and the captions; returns where the
// lines begin.
qreal PageLayout::paintHead(QPainter &painter, int page) const
{
    qreal y = 0;
    if (page == 0 && !m_report.title.isEmpty()) {
        painter.setFont(m_title);
        painter.setPen(Qt::black);
        qreal baseline = y + m_titleMetrics.ascent();
        for (const auto &[start, length] : m_titlePieces) {
            painter.drawText(QPointF(0, baseline), m_report.title.mid(start, length));
            baseline += m_titleMetrics.lineSpacing();
        }
        y += m_titleHeight + qreal(m_titlePieces.size() - 1) * m_titleMetrics.lineSpacing();
    }
    if (!m_report.pageHeader.isEmpty()) {
        const QStringList header{m_report.pageHeader};
        Row row;
        row.kind = LineKind::ReportHeader;
        row.bold = true;
        row.count = 1;
        row.cells = &header;
        paintRow(painter, row, m_pageHeaderRows, y, std::nullopt);
        y += m_pageHeaderRows * m_lineHeight;
    }
    if (m_hasCaptions && (page == 0 || m_report.captionsOnEveryPage)) {
        Row captions;
        captions.kind = LineKind::ReportHeader;
        captions.bold = true;
        captions.count = int(m_captions.size());
        captions.cells = &m_captions;
        const qreal height = m_captionRows * m_lineHeight;
        paintRow(painter, captions, m_captionRows, y, std::nullopt);
        painter.setPen(QPen(Qt::black, 0));
        // A rule under the captions; a pen width of 0 draws a cosmetic line one device pixel wide.
        painter.drawLine(QPointF(0, y + height), QPointF(m_paper.width(), y + height));
        if (m_report.ruled)
            paintRules(painter, y, height);
        y += height;
    }
    return y;
}

void PageLayout::paintFooter(QPainter &painter, int page) const
{
    painter.setFont(m_footer);
    painter.setPen(Qt::black);
    // Page numbers shown are 1-based and are followed by the total page count.
    const QString text = QStringLiteral("Страница ") + QString::number(page + 1) + QStringLiteral(" из ") +
                         QString::number(pageCount());
    const qreal width = m_footerMetrics.horizontalAdvance(text);
    // Right-aligned, with the baseline one descent above the bottom of the paper.
    painter.drawText(QPointF(m_paper.width() - width, m_paper.height() - m_footerMetrics.descent()), text);
}

// Draws any background or rule first, then the cell texts. The baseline centres the font's height
// within one line height, and later wrapped rows follow at line-height steps.
void PageLayout::paintRow(QPainter &painter, const Row &row, int rows, qreal top,
                          std::optional<LineKind> previous) const
{
    const QFontMetricsF &metrics = row.bold ? m_boldMetrics : m_bodyMetrics;
    const qreal height = rows * m_lineHeight;
    if (row.kind == LineKind::GroupHeader)
        painter.fillRect(QRectF(0, top, m_paper.width(), height), QColor(235, 235, 235));
    // A rule above the first line of the report footer.
    if (row.kind == LineKind::ReportFooter && previous != LineKind::ReportFooter) {
        painter.setPen(QPen(Qt::black, 0));
        painter.drawLine(QPointF(0, top), QPointF(m_paper.width(), top));
    }
    painter.setPen(Qt::black);
    painter.setFont(row.bold ? m_bold : m_body);
    const qreal baseline = top + (m_lineHeight - metrics.height()) / 2 + metrics.ascent();

    // A single-cell row, or any row without columns, is painted left-aligned across the paper
    // width.
    if (row.count <= 1 || m_columnX.isEmpty()) {
        if (row.count == 0 || isEmptyCell(row, 0))
            return;
        Room page;
        page.cellWidth = page.right = m_paper.width();
        paintText(painter, row, 0, page, Qt::AlignLeft, baseline);
        return;
    }
    // Only detail lines get a cell frame; the captions draw theirs in paintHead().
    if (m_report.ruled && row.kind == LineKind::Detail)
        paintRules(painter, top, height);
    const int count = std::min(row.count, int(m_columnX.size()));
    for (int c = 0; c < count; ++c) {
        if (isEmptyCell(row, c))
            continue;
        const Room room = roomOf(row, c, isNumber(textOf(row, c)));
        paintText(painter, row, c, room, m_report.columns[c].alignment, baseline);
    }
}

// The frame of every cell of one line.
void PageLayout::paintRules(QPainter &painter, qreal top, qreal height) const
{
    const QPen pen = painter.pen();
    painter.setPen(QPen(Qt::black, 0));
    const qreal bottom = top + height;
    painter.drawLine(QPointF(0, top), QPointF(m_paper.width(), top));
    painter.drawLine(QPointF(0, bottom), QPointF(m_paper.width(), bottom));
    for (const qreal x : m_columnX)
        painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    painter.drawLine(QPointF(m_paper.width(), top), QPointF(m_paper.width(), bottom));
    painter.setPen(pen);
}

// There are three cases. A text that fits its own cell is aligned within the cell. A text that
// fits its spill span is placed from its own side of the span. Anything else is wrapped over the
// span.
void PageLayout::paintText(QPainter &painter, const Row &row, int cell, const Room &room,
                           Qt::Alignment alignment, qreal baseline) const
{
    const qreal width = widthOf(row, cell);
    if (width <= room.cellWidth) {
        const Shaped &shaped = shape(row, cell);
        qreal x = room.cellLeft;
        if (alignment & Qt::AlignRight)
            x = room.cellLeft + room.cellWidth - shaped.width;
        else if (alignment & Qt::AlignHCenter)
            x = room.cellLeft + (room.cellWidth - shaped.width) / 2;
        paintShaped(painter, shaped, x, baseline);
        return;
    }
    if (width <= room.right - room.left) {
        // Over the empty neighbours, from the side of its own cell.
        const Shaped &shaped = shape(row, cell);
        const qreal x = (alignment & Qt::AlignRight) ? room.right - shaped.width : room.left;
        paintShaped(painter, shaped, x, baseline);
        return;
    }
    paintWrapped(painter, textOf(row, cell), row.bold, room.left, room.right - room.left, alignment,
                 baseline);
}

// Each piece is shaped afresh rather than cached, and the pieces are painted one line height
// apart. A piece wider than the room still starts at left.
void PageLayout::paintWrapped(QPainter &painter, QStringView text, bool bold, qreal left, qreal width,
                              Qt::Alignment alignment, qreal baseline) const
{
    for (const auto &[start, length] : wrap(text, bold ? m_bold : m_body, width)) {
        const Shaped piece = shapeText(text.mid(start, length).toString(), bold);
        qreal x = left;
        if (alignment & Qt::AlignRight)
            x = left + width - piece.width;
        else if (alignment & Qt::AlignHCenter)
            x = left + (width - piece.width) / 2;
        paintShaped(painter, piece, std::max(x, left), baseline);
        baseline += m_lineHeight;
    }
}

// Shapes the text as one line and records its width and ascent. Its glyphs are stored per run,
// with the run pointing at the batch for its raw font. Positions are rounded to whole pixels.
PageLayout::Shaped PageLayout::shapeText(const QString &text, bool bold) const
{
    QTextLayout layout(text, bold ? m_bold : m_body, m_device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    Shaped shaped;
    shaped.text = text;
    if (!line.isValid())
        return shaped;
    shaped.width = line.horizontalAdvance();
    shaped.ascent = line.ascent();
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont font = run.rawFont();
        // Batches are only appended here, so the index stored in a run stays valid for as long as
        // the batch list keeps its entries.
        auto batch = std::find_if(m_glyphs.cbegin(), m_glyphs.cend(),
                                  [&](const Glyphs &glyphs) { return glyphs.font == font; });
        if (batch == m_glyphs.cend()) {
            m_glyphs.append(Glyphs{font, {}, {}});
            batch = m_glyphs.cend() - 1;
        }
        Shaped::Run glyphs;
        glyphs.font = int(batch - m_glyphs.cbegin());
        glyphs.indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        glyphs.offsets.reserve(positions.size());
        for (const QPointF &position : positions)
            glyphs.offsets.append(position.toPoint());
        shaped.runs.append(std::move(glyphs));
    }
    return shaped;
}

// Head texts are cached by their string, and table texts by their id and weight. The table cache
// is emptied once it reaches the limit, and then the entry is inserted. Callers use the returned
// reference at once.
const PageLayout::Shaped &PageLayout::shape(const Row &row, int cell) const
{
    const int weight = row.bold ? 1 : 0;
    if (row.cells) {
        const QString &text = row.cells->at(cell);
        QHash<QString, Shaped> &cache = m_headShaped[weight];
        auto found = cache.constFind(text);
        if (found != cache.constEnd())
            return *found;
        return *cache.insert(text, shapeText(text, row.bold));
    }
    const LineTable::TextId id = m_lines.textId(row.line, cell);
    QHash<LineTable::TextId, Shaped> &cache = m_shaped[weight];
    auto found = cache.constFind(id);
    if (found != cache.constEnd())
        return *found;
    if (cache.size() >= shapedCacheLimit)
        cache.clear();
    return *cache.insert(id, shapeText(m_lines.text(id).toString(), row.bold));
}

// Glyphs go into their font's batch at the text's top-left point plus each offset. Nothing is
// drawn until flushGlyphs(). Without glyphs, the text is drawn right away at its baseline.
void PageLayout::paintShaped(QPainter &painter, const Shaped &shaped, qreal x, qreal baseline) const
{
    if (!m_drawGlyphs) {
        painter.drawText(QPointF(x, baseline), shaped.text);
        return;
    }
    const QPoint origin = QPointF(x, baseline - shaped.ascent).toPoint();
    for (const Shaped::Run &run : shaped.runs) {
        Glyphs &batch = m_glyphs[run.font];
        batch.indexes.append(run.indexes);
        for (const QPoint &offset : run.offsets)
            batch.positions.append(origin + offset);
    }
}

// Draws each font's batch as one glyph run at absolute positions. It then empties the batch for
// the next page but keeps the font, so the runs' font indexes stay valid.
void PageLayout::flushGlyphs(QPainter &painter) const
{
    for (Glyphs &glyphs : m_glyphs) {
        if (glyphs.indexes.isEmpty())
            continue;
        QGlyphRun run;
        run.setRawFont(glyphs.font);
        run.setGlyphIndexes(glyphs.indexes);
        run.setPositions(glyphs.positions);
        painter.drawGlyphRun(QPointF(0, 0), run);
        glyphs.indexes.clear();
        glyphs.positions.clear();
    }
}

} // namespace kordel::report
