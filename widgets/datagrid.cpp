#include "widgets/datagrid.h"

#include "db/dataset.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace kordel {
namespace {

// Share of the selection colour in the tint of a selected row.
constexpr int kTintPercent = 30;
// A column is measured by the delegate on this many rows, those whose texts
// are estimated widest.
constexpr int kMeasuredRows = 4;
// Estimates of texts remembered while a column is measured.
constexpr qsizetype kKnownEstimates = 4096;
// Measures are kept for this many datasets shown in a grid.
constexpr qsizetype kRememberedDatasets = 16;

// Widths of characters in one font, each asked once: an estimate of a
// text's width that picks the rows worth measuring.
class CharacterWidths
{
public:
    explicit CharacterWidths(const QFontMetrics &metrics) : m_metrics(metrics) { m_common.fill(-1); }
    int of(const QString &text)
    {
        int width = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u < m_common.size()) {
                qint16 &known = m_common[u];
                if (known < 0)
                    known = qint16(m_metrics.horizontalAdvance(c));
                width += known;
            } else {
                width += m_metrics.horizontalAdvance(c);
            }
        }
        return width;
    }

private:
    const QFontMetrics &m_metrics;
    std::array<qint16, 0x500> m_common; // Latin and Cyrillic
};

// What tells a value apart from others of its column for its text: its
// kind and contents; a text by its data, shared by the texts repeated down
// a column and kept by the dataset while the column is measured.  Nothing
// for kinds not told apart this way.
std::optional<QPair<int, qint64>> identityOf(const QVariant &value)
{
    const int kind = value.metaType().id() * 2 + (value.isNull() ? 1 : 0);
    if (value.isNull())
        return QPair<int, qint64>(kind, 0);
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QPair<int, qint64>(kind, value.toLongLong());
    case QMetaType::QDate:
        return QPair<int, qint64>(kind, value.toDate().toJulianDay());
    case QMetaType::QDateTime: {
        // As written, the local day and time, without a time zone's rules.
        const auto *at = static_cast<const QDateTime *>(value.constData());
        return QPair<int, qint64>(kind,
                                  at->date().toJulianDay() * 86'400'000 + at->time().msecsSinceStartOfDay());
    }
    case QMetaType::QString:
        return QPair<int, qint64>(kind, qint64(reinterpret_cast<quintptr>(
                                            static_cast<const QString *>(value.constData())->constData())));
    default:
        return std::nullopt;
    }
}

QColor mixed(const QColor &base, const QColor &tint, int percent)
{
    const auto mix = [percent](int a, int b) { return (a * (100 - percent) + b * percent) / 100; };
    return QColor(mix(base.red(), tint.red()), mix(base.green(), tint.green()),
                  mix(base.blue(), tint.blue()));
}

// First and last shown column in the order the user sees them.
std::pair<int, int> shownEnds(const QHeaderView *header)
{
    int first = -1;
    int last = -1;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        if (first < 0)
            first = logical;
        last = logical;
    }
    return {first, last};
}

} // namespace

QStyleOptionViewItem SelectionTintDelegate::cellOption(const QStyleOptionViewItem &option,
                                                       const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    cell.state &= ~QStyle::State_HasFocus;
    if (cell.state & QStyle::State_Selected) {
        cell.state &= ~QStyle::State_Selected;
        const QColor base = cell.backgroundBrush.style() != Qt::NoBrush ? cell.backgroundBrush.color()
                                                                        : cell.palette.color(QPalette::Base);
        cell.backgroundBrush =
            mixed(base, cell.palette.color(QPalette::Active, QPalette::Highlight), kTintPercent);
    }
    return cell;
}

void SelectionTintDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const QStyleOptionViewItem cell = cellOption(option, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    if (!(option.state & QStyle::State_Selected))
        return;

    // A frame around the whole row: top and bottom of every cell, the sides
    // at the row's ends.
    painter->save();
    painter->setPen(QPen(option.palette.color(QPalette::Active, QPalette::Highlight), 1));
    const QRect r = option.rect.adjusted(0, 0, -1, -1);
    painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    if (const auto *view = qobject_cast<const QTableView *>(widget)) {
        const auto [first, last] = shownEnds(view->horizontalHeader());
        if (index.column() == first)
            painter->drawLine(r.topLeft(), r.bottomLeft());
        if (index.column() == last)
            painter->drawLine(r.topRight(), r.bottomRight());
    }
    painter->restore();
}

DataGrid::DataGrid(QList<GridColumn> columns, QWidget *parent)
    : QTableView(parent), m_model(new DatasetModel(std::move(columns), this))
{
    setModel(m_model);
    setItemDelegate(new SelectionTintDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    // The selected row stays marked while another control has the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);

    // A border dragged by the user keeps its width from then on.
    horizontalHeader()->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (m_userResizing && !m_fitting)
            m_userSized = true;
    });

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_syncing || !dataset() || !current.isValid())
                    return;
                m_syncing = true;
                dataset()->setRecNo(current.row() + 1);
                m_syncing = false;
            });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // A window put away fits its grid when it is shown again: rows read
        // meanwhile are measured for no one.
        if (!isVisible() && window()->testAttribute(Qt::WA_WState_ExplicitShowHide))
            m_fitPending = true;
        else
            fitToRows();
        if (dataset())
            followDataset(dataset()->recNo());
    });
    applyColumns();
}

void DataGrid::setDataset(Dataset *dataset)
{
    disconnect(m_currentConnection);
    m_fitted = false;
    m_textWidths.clear();
    m_model->setDataset(dataset);
    if (dataset) {
        m_currentConnection = connect(dataset, &Dataset::currentChanged, this, &DataGrid::followDataset);
        followDataset(dataset->recNo());
    }
}

int DataGrid::currentDatasetRow() const
{
    return dataset() ? dataset()->recNo() - 1 : -1;
}

void DataGrid::setActionsRefused(bool refused)
{
    if (refused == m_refused)
        return;
    m_refused = refused;
    // The grid's own menu is not handed on to the window either.
    static const char *const kPolicy = "kordelContextMenuPolicy";
    if (refused) {
        setProperty(kPolicy, int(contextMenuPolicy()));
        setContextMenuPolicy(Qt::PreventContextMenu);
    } else {
        setContextMenuPolicy(Qt::ContextMenuPolicy(property(kPolicy).toInt()));
    }
}

int DataGrid::fittedWidth() const
{
    return fittedWidthOf(*this, [this](int column, bool stretched) {
        if (m_userSized && !stretched)
            return columnWidth(column);
        // The texts as the last fit measured them; a column shown since is
        // measured now.
        const auto measured = m_textWidths.constFind(column);
        const int text = measured != m_textWidths.cend() ? *measured : measureColumn(column);
        return m_givenWidths.contains(column) && !stretched ? std::max(text, columnWidth(column)) : text;
    });
}

void DataGrid::followDataset(int recNo)
{
    if (m_syncing)
        return;
    m_syncing = true;
    if (recNo > 0) {
        const QModelIndex index = m_model->index(recNo - 1, 0);
        selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    } else {
        selectionModel()->clear();
    }
    m_syncing = false;
}

void DataGrid::applyColumns()
{
    const auto &columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i)
        setColumnHidden(i, columns[i].hidden);
}

// Columns fit the rows of the dataset shown exactly; rows read later only
// widen them, so a filter does not make them jump.
void DataGrid::fitToRows()
{
    m_fitPending = false;
    if (m_model->rowCount() > 0) {
        fitColumns(!m_fitted);
        m_fitted = true;
    }
}

void DataGrid::showEvent(QShowEvent *event)
{
    if (m_fitPending)
        fitToRows();
    QTableView::showEvent(event);
}

void DataGrid::fitColumns(bool exactly)
{
    if (m_userSized)
        return;
    const Dataset *shown = dataset();
    if (!m_measures.contains(shown) && m_measures.size() >= kRememberedDatasets)
        m_measures.clear();
    Measures &measures = m_measures[shown];
    const quint64 stamp = shown ? shown->readingStamp() : 0;
    const bool allRows = !shown || !shown->isFiltered();
    // Rows read since the last measures are measured; the same rows again
    // (shown again, filtered) are not, unless they were measured filtered.
    bool measure = false;
    if (measures.readingStamp != stamp) {
        measures = Measures{stamp, allRows, {}};
    } else if (!measures.allRows) {
        measures.allRows = allRows;
        measure = true;
    }

    m_fitting = true;
    if (exactly)
        m_givenWidths.clear();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (isColumnHidden(column))
            continue;
        const auto known = measures.textWidths.constFind(column);
        int needed = 0;
        if (known == measures.textWidths.cend() || measure) {
            needed = measureColumn(column);
            if (known != measures.textWidths.cend() && !exactly)
                needed = std::max(needed, *known);
            measures.textWidths.insert(column, needed);
        } else {
            needed = *known;
        }
        m_textWidths.insert(column, needed);
        if (exactly || needed > columnWidth(column))
            setColumnWidth(column, needed);
    }
    m_fitting = false;
    widenWindow();
}

// The width a column's texts need as the delegate draws them, with its
// title: measured on the rows whose texts are estimated widest, not on
// every row (a month's grid holds thousands).
int DataGrid::measureColumn(int column) const
{
    std::array<std::pair<int, int>, kMeasuredRows> widest; // estimate, row
    widest.fill({-1, -1});
    const QFontMetrics metrics = fontMetrics();
    CharacterWidths characters(metrics);
    // A value met again is not formatted again: a month's hours, days and
    // names repeat down their columns.
    QHash<QPair<int, qint64>, int> known;
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_model->index(row, column);
        const auto identity = identityOf(m_model->data(index, DatasetModel::ValueRole));
        const auto found = identity ? known.constFind(*identity) : known.cend();
        int estimate = 0;
        if (found != known.cend()) {
            estimate = *found;
        } else {
            estimate = characters.of(m_model->data(index, Qt::DisplayRole).toString());
            if (identity && known.size() < kKnownEstimates)
                known.insert(*identity, estimate);
        }
        auto narrowest = std::min_element(widest.begin(), widest.end());
        if (estimate > narrowest->first)
            *narrowest = {estimate, row};
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int hint = 0;
    for (const auto &[estimate, row] : widest) {
        if (row < 0)
            continue;
        const QModelIndex index = m_model->index(row, column);
        hint = std::max(hint, itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    if (showGrid())
        ++hint;
    return std::max(hint, horizontalHeader()->sectionSizeHint(column));
}

void DataGrid::giveColumnWidth(int column, int width)
{
    m_givenWidths.insert(column);
    if (width == columnWidth(column))
        return; // the window is as wide as this width needs already
    setColumnWidth(column, width);
    if (m_fitted)
        widenWindow();
}

void DataGrid::widenWindow()
{
    widenWindowFor(this, [this] { return fittedWidth(); });
}

int textWidthOf(const QTableView &grid, int column)
{
    const QAbstractItemView &view = grid; // where the column's text width is public
    return std::max(view.sizeHintForColumn(column), grid.horizontalHeader()->sectionSizeHint(column));
}

int fittedWidthOf(const QTableView &grid, const std::function<int(int column, bool stretched)> &columnWidth)
{
    const QHeaderView *header = grid.horizontalHeader();
    const int columns = header->count();
    int stretched = -1; // the last visible column takes up whatever room is left
    if (header->stretchLastSection())
        for (int column = columns - 1; column >= 0 && stretched < 0; --column)
            if (!grid.isColumnHidden(column))
                stretched = column;
    int width = 2 * grid.frameWidth() + grid.verticalScrollBar()->sizeHint().width();
    if (!grid.verticalHeader()->isHidden())
        width += grid.verticalHeader()->width();
    for (int column = 0; column < columns; ++column)
        if (!grid.isColumnHidden(column))
            width += columnWidth(column, column == stretched);
    return width;
}

void widenWindowFor(QWidget *grid, const std::function<int()> &neededWidth)
{
    QWidget *top = grid->window();
    // A window on the screen keeps the width the user sees; one being shown
    // (its grid fitting as it is shown) is not there yet.
    const bool onScreen = top->isVisible() && (!top->windowHandle() || top->windowHandle()->isVisible());
    if (top == grid || onScreen || top->minimumWidth() == top->maximumWidth() || !top->layout())
        return;
    // Lay the window out at its present size, in the style it will be shown
    // in, to learn the room around the grid; the grid's rows in view then
    // give its columns' widths.
    top->ensurePolished();
    top->layout()->activate();
    int wanted = neededWidth() + top->width() - grid->width();
    if (const QScreen *screen = top->screen())
        wanted = std::min(wanted, screen->availableGeometry().width());
    if (wanted > top->width()) {
        top->resize(wanted, top->height());
        // A hidden window is not laid out again by its own resize: lay it
        // out now, or the next widening would measure the old room.
        top->layout()->invalidate();
        top->layout()->activate();
    }
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_userResizing = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_userResizing = false;
    }
    return QTableView::eventFilter(watched, event);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (!m_refused && event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        Q_EMIT rowDoubleClicked();
}

void DataGrid::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_refused)
        QTableView::contextMenuEvent(event);
}

} // namespace kordel
