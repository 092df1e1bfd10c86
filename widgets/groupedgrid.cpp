/*
 * A flat proxy puts a title row before each group of source rows and a footer row after it, and a
 * table view shows that proxy. regroup() rebuilds three lists in one pass: the groups with their
 * rows and sums, the proxy's rows, and the map from source row to proxy row. A structural change
 * of the source, or a change of its displayed data, resets the proxy and regroups. A change of
 * other roles is passed on as one change over the whole proxy. GroupedGrid owns a DatasetModel as
 * the source, spans title rows and fits its columns on the first reset that has rows.
 */
#include "widgets/groupedgrid.h"

#include "widgets/datagrid.h"

#include <QFont>
#include <QHeaderView>
#include <QPalette>
#include <optional>

using namespace Qt::StringLiterals;

namespace kordel {

GroupedModel::GroupedModel(Grouping grouping, QObject *parent)
    : QAbstractProxyModel(parent), m_grouping(std::move(grouping))
{}

void GroupedModel::setSourceModel(QAbstractItemModel *source)
{
    // The reset encloses both the disconnection of the old source and the regrouping over the new
    // one, so views never see rows of one source with the lists of the other.
    beginResetModel();
    // The connections are kept so that a later change of source disconnects exactly those made
    // here.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        auto reset = [this] {
            beginResetModel();
            regroup();
            endResetModel();
        };
        m_connections << connect(source, &QAbstractItemModel::modelReset, this, reset)
                      << connect(source, &QAbstractItemModel::rowsInserted, this, reset)
                      << connect(source, &QAbstractItemModel::rowsRemoved, this, reset)
                      << connect(source, &QAbstractItemModel::layoutChanged, this, reset)
                      << connect(source, &QAbstractItemModel::dataChanged, this,
                                 [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                                     // An empty roles list means any role may have changed. A
                                     // display change can move a row into another group or change
                                     // a sum, so it regroups. Other roles leave the layout as it
                                     // is, so one dataChanged over every proxy cell is enough.
                                     // None is sent when there are no rows, since index(0, 0)
                                     // would be invalid.
                                     if (roles.isEmpty() || roles.contains(Qt::DisplayRole)) {
                                         beginResetModel();
                                         regroup();
                                         endResetModel();
                                     } else if (!m_rows.isEmpty()) {
                                         Q_EMIT dataChanged(index(0, 0),
                                                            index(rowCount() - 1, columnCount() - 1), roles);
                                     }
                                 })
                      << connect(source, &QAbstractItemModel::headerDataChanged, this,
                                 &QAbstractItemModel::headerDataChanged);
    }
    // This also runs without a source, so the lists are emptied.
    regroup();
    endResetModel();
}

namespace {

// A footer sums the values as read, not their texts: the sheets' amounts
// come rounded to kopecks, as shown, and formatting every line of a big
// month to parse it again cost more than reading it.
std::optional<Decimal> summand(const QModelIndex &cell)
{
    // ValueRole gives the stored value. A source without that role answers with an invalid
    // variant, and the display text is used instead.
    QVariant value = cell.data(DatasetModel::ValueRole);
    if (!value.isValid()) // a model of texts only
        value = cell.data();
    // A null value is skipped and adds nothing. A group whose cells in a column are all null keeps
    // no entry for that column, and groupSum then answers with a default Decimal.
    if (value.isNull())
        return std::nullopt;
    // Integer types are converted directly. Any other type goes through its text, and
    // Decimal::parse decides its value.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return Decimal::fromInt(value.toLongLong());
    default:
        return Decimal::parse(value.toString());
    }
}

} // namespace

void GroupedModel::regroup()
{
    m_rows.clear();
    m_groups.clear();
    m_proxyRowOfSource.clear();
    QAbstractItemModel *source = sourceModel();
    if (!source)
        return;
    const int count = source->rowCount();
    QHash<QString, int> groupOf;
    // Groups are looked up by title in a hash, so the rows of one group need not be adjacent.
    // Titles A, B, A give group A with rows 0 and 2, then group B with row 1, in order of first
    // appearance.
    for (int row = 0; row < count; ++row) {
        const QString title = source->index(row, m_grouping.groupColumn).data().toString();
        auto found = groupOf.constFind(title);
        if (found == groupOf.constEnd()) {
            found = groupOf.insert(title, int(m_groups.size()));
            m_groups.append({title, {}, {}});
        }
        // The reference is taken after any append, because an append may reallocate m_groups.
        Group &group = m_groups[*found];
        group.rows.append(row);
        for (int column : std::as_const(m_grouping.sumColumns))
            if (const auto value = summand(source->index(row, column)))
                group.sums[column] = group.sums.value(column) + *value;
    }
    m_proxyRowOfSource.fill(-1, count);
    // Layout for groups A (rows 0 and 2) and B (row 1): title A, row 0, row 2, footer A, title B,
    // row 1, footer B. m_proxyRowOfSource becomes [1, 5, 2].
    for (int g = 0; g < m_groups.size(); ++g) {
        m_rows.append({GroupRow, -1, g});
        for (int row : std::as_const(m_groups[g].rows)) {
            // The size is read before the append, so it is the proxy index the detail row is about
            // to take.
            m_proxyRowOfSource[row] = int(m_rows.size());
            m_rows.append({DetailRow, row, g});
        }
        m_rows.append({FooterRow, -1, g});
    }
}

GroupedModel::RowKind GroupedModel::rowKind(int row) const
{
    // A row out of range is reported as DetailRow.
    return row >= 0 && row < m_rows.size() ? m_rows[row].kind : DetailRow;
}

Decimal GroupedModel::groupSum(int group, int column) const
{
    // value() answers with a default Group or a default Decimal for an unknown group or column, so
    // bad indices give the default and do not fail.
    return m_groups.value(group).sums.value(column);
}

QModelIndex GroupedModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only top-level indices exist, and parent() always answers with the root.
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex GroupedModel::parent(const QModelIndex &) const
{
    return {};
}

int GroupedModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GroupedModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

QModelIndex GroupedModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[proxyIndex.row()];
    // Title and footer rows have no source cell.
    return row.kind == DetailRow ? sourceModel()->index(row.source, proxyIndex.column()) : QModelIndex();
}

QModelIndex GroupedModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.row() >= m_proxyRowOfSource.size())
        return {};
    return index(m_proxyRowOfSource[sourceIndex.row()], sourceIndex.column());
}

QVariant GroupedModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    // RowKindRole is answered for every row, before detail rows are handed to the source.
    if (role == RowKindRole)
        return int(row.kind);
    if (row.kind == DetailRow)
        return sourceModel()->data(mapToSource(index), role);
    switch (role) {
    case Qt::DisplayRole:
        // Title and footer rows show text only in the label column, and footers also in the sum
        // columns, with two decimals. For every other role they give bold text and a fixed
        // background.
        if (index.column() == m_grouping.labelColumn)
            return row.kind == GroupRow ? m_groups[row.group].title : u"ИТОГО:"_s;
        if (row.kind == FooterRow && m_grouping.sumColumns.contains(index.column()))
            return groupSum(row.group, index.column()).toString(2);
        return {};
    case Qt::FontRole: {
        QFont font;
        font.setBold(true);
        return font;
    }
    case Qt::TextAlignmentRole:
        if (row.kind == FooterRow && m_grouping.sumColumns.contains(index.column()))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    case Qt::BackgroundRole:
        return row.kind == GroupRow ? QColor(0xDD, 0xE6, 0xF0) : QColor(0xF2, 0xF2, 0xF2);
    default:
        return {};
    }
}

QVariant GroupedModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && sourceModel())
        return sourceModel()->headerData(section, orientation, role);
    return QAbstractProxyModel::headerData(section, orientation, role);
}

Qt::ItemFlags GroupedModel::flags(const QModelIndex &index) const
{
    // Every row, title and footer rows included, is selectable and never editable.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

GroupedGrid::GroupedGrid(QList<GridColumn> columns, GroupedModel::Grouping grouping, QWidget *parent)
    : QTableView(parent), m_labelColumn(grouping.labelColumn)
{
    // The columns are copied because the list is moved into the DatasetModel. Their hidden flags
    // are applied after the model is set.
    const QList<GridColumn> shown = columns;
    m_source = new DatasetModel(std::move(columns), this);
    m_grouped = new GroupedModel(std::move(grouping), this);
    m_grouped->setSourceModel(m_source);
    setModel(m_grouped);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    QFont titles = horizontalHeader()->font();
    titles.setBold(true);
    horizontalHeader()->setFont(titles);
    for (int i = 0; i < shown.size(); ++i)
        setColumnHidden(i, shown[i].hidden);
    // Every model reset clears the spans, so they are set again after each regroup.
    connect(m_grouped, &QAbstractItemModel::modelReset, this, [this] {
        spanGroupRows();
        // Columns are fitted to their contents once, on the first reset that has rows; later
        // resets keep the widths.
        if (!m_sized && m_grouped->rowCount() > 0) {
            m_sized = true;
            // Column by column: fitting them all at once leaves the stretched
            // last column at least the header's default width.
            for (int column = 0; column < m_grouped->columnCount(); ++column)
                if (!isColumnHidden(column))
                    resizeColumnToContents(column);
            widenWindowFor(this, [this] { return fittedWidth(); });
        }
    });
}

void GroupedGrid::setDataset(Dataset *dataset)
{
    m_source->setDataset(dataset);
}

// Columns are fitted to their texts once and only widened after, so a
// column needs the width it has; the stretched one, its text's.
int GroupedGrid::fittedWidth() const
{
    return fittedWidthOf(*this, [this](int column, bool stretched) {
        return stretched ? textWidthOf(*this, column) : columnWidth(column);
    });
}

void GroupedGrid::giveColumnWidth(int column, int width)
{
    if (width == columnWidth(column))
        return; // the window is as wide as this width needs already
    setColumnWidth(column, width);
    // Before the first fit nothing more happens here; the window is widened when that fit runs.
    if (m_sized)
        widenWindowFor(this, [this] { return fittedWidth(); });
}

void GroupedGrid::spanGroupRows()
{
    clearSpans();
    const int columns = m_grouped->columnCount();
    // Spanning needs at least two columns from the label column on. With labelColumn 1 and five
    // columns, a title row spans columns 1 to 4.
    if (columns <= m_labelColumn + 1)
        return;
    for (int row = 0; row < m_grouped->rowCount(); ++row)
        if (m_grouped->rowKind(row) == GroupedModel::GroupRow)
            setSpan(row, m_labelColumn, 1, columns - m_labelColumn);
}

} // namespace kordel
