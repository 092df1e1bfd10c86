/*
 * Adapts a Dataset to Qt's table model. Each GridColumn is matched to a dataset field index once
 * per reset, and cells are then read through that index by row. setDataset, and every rowsReset of
 * the shown dataset, rebuild the field indexes and the per-column decimal counts inside one model
 * reset, so views never read between the two steps. Display text comes from fixed decimals when a
 * column sets minDecimals, otherwise from the column's format or defaultText. Alignment, fonts and
 * colours come from the column, a numeric check and the stylers, and restyle signals views to ask
 * for them again.
 */
#include "widgets/datasetmodel.h"

#include "db/dataset.h"
#include "db/decimal.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kordel {
namespace {

// A column still at GridColumn's default alignment counts as having chosen none, so data
// right-aligns its numeric cells.
constexpr Qt::Alignment kDefaultAlignment = Qt::AlignLeft | Qt::AlignVCenter;

// Digits a decimal keeps after its point.
constexpr qsizetype kMostDecimals = 18;

// Digits after the point that the value needs: 1 for 31.20, 0 for 40.00.
int decimalsNeeded(const QVariant &value)
{
    if (value.isNull())
        return 0;
    if (value.metaType().id() == QMetaType::QString) {
        // The server's text of a figure ("-12.3400"): its digits after the
        // point but the trailing zeros, read off without making a number of
        // it; any other text is read as a number.
        const QStringView text = *static_cast<const QString *>(value.constData());
        const auto digit = [&text](qsizetype at) { return text[at] >= u'0' && text[at] <= u'9'; };
        // Trace "-12.3400": at starts past the sign and stops at the point (3). The nonzero digits
        // at 4 and 5 make needed 2, and the zeros leave it there, giving 2. "40" has no point, so
        // needed stays 0. Text such as "1e5" or a lone "-" is not plain and falls through to
        // Decimal.
        qsizetype at = !text.isEmpty() && text.front() == u'-' ? 1 : 0;
        const qsizetype first = at;
        while (at < text.size() && digit(at))
            ++at;
        bool plain = at > first && (at == text.size() || text[at] == u'.');
        qsizetype needed = 0;
        for (qsizetype after = at + 1; plain && after < text.size(); ++after) {
            plain = digit(after);
            if (text[after] != u'0')
                needed = after - at;
        }
        // A value needing more digits than kMostDecimals also falls through to Decimal.
        if (plain && needed <= kMostDecimals)
            return int(needed);
    }
    // Counts the characters after the point in Decimal's text.
    const QString text = Decimal::fromVariant(value).toString();
    const qsizetype point = text.indexOf(u'.');
    return point < 0 ? 0 : int(text.size() - point - 1);
}

bool isNumberFormat(const GridColumn &column)
{
    using Format = QString (*)(const QVariant &);
    // target yields a pointer only when the std::function holds a plain function pointer, so a
    // column formatted through a lambda is not treated as a number format here.
    const Format *format = column.format.target<Format>();
    return column.minDecimals >= 0 || (format && (*format == &formats::money || *format == &formats::number));
}

} // namespace

DatasetModel::DatasetModel(QList<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{}

void DatasetModel::setDataset(Dataset *dataset)
{
    // The reset begins before the dataset is swapped, so views read the old one until then. The
    // old connection is dropped so a former dataset's resets no longer reset this model.
    beginResetModel();
    disconnect(m_resetConnection);
    m_dataset = dataset;
    if (dataset) {
        m_resetConnection = connect(dataset, &Dataset::rowsReset, this, [this] {
            beginResetModel();
            readFields();
            measureDecimals();
            endResetModel();
        });
    }
    readFields();
    measureDecimals();
    endResetModel();
}

// The fields are looked up by name once a reset, not once a cell.
void DatasetModel::readFields()
{
    // Resizes the list to one entry per column, all -1, which is what stays when there is no
    // dataset.
    m_fieldIndexes.fill(-1, m_columns.size());
    if (!m_dataset)
        return;
    for (int c = 0; c < m_columns.size(); ++c)
        m_fieldIndexes[c] = m_dataset->fieldIndex(m_columns[c].field);
}

QVariant DatasetModel::cellValue(int row, int column) const
{
    return m_dataset->valueAt(row, m_fieldIndexes.value(column, -1));
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    // With no dataset there are no rows, so measureDecimals never reads a cell.
    return parent.isValid() || !m_dataset ? 0 : m_dataset->recordCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

void DatasetModel::measureDecimals()
{
    // -1 tells data to use the column's format. Example: minDecimals 2 over values 31.2 and 8.125
    // gives max(2, 1, 3) = 3, so every row shows three decimals.
    m_decimals.fill(-1, m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].minDecimals < 0)
            continue;
        int decimals = m_columns[c].minDecimals;
        const int rows = rowCount();
        for (int row = 0; row < rows; ++row)
            decimals = std::max(decimals, decimalsNeeded(cellValue(row, c)));
        m_decimals[c] = decimals;
    }
}

bool DatasetModel::isNumeric(const GridColumn &column, const QVariant &value) const
{
    // Columns with a number format are right-aligned even when their values arrive as text.
    if (isNumberFormat(column))
        return true;
    switch (value.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString DatasetModel::defaultText(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(u"dd.MM.yyyy"_s);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time at exactly midnight shows as a date only.
        return dt.time() == QTime(0, 0) ? dt.toString(u"dd.MM.yyyy"_s)
                                        : dt.toString(u"dd.MM.yyyy hh:mm:ss"_s);
    }
    default:
        return value.toString();
    }
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    // A view may ask for a row past recordCount after the dataset shrank; such cells are empty.
    if (!m_dataset || !index.isValid() || index.row() >= m_dataset->recordCount())
        return {};
    const GridColumn &column = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant value = cellValue(index.row(), index.column());
        // Fixed decimals take precedence over the column's format.
        if (const int decimals = m_decimals.value(index.column(), -1); decimals >= 0)
            return value.isNull() ? QString() : Decimal::fromVariant(value).toString(decimals);
        return column.format ? column.format(value) : defaultText(value);
    }
    case ValueRole:
        return cellValue(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (column.alignment == kDefaultAlignment &&
            isNumeric(column, cellValue(index.row(), index.column())))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant::fromValue(column.alignment);
    case Qt::FontRole:
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
        // Without a styler the view uses its default font and colours.
        return m_styler ? m_styler(*m_dataset, index.row(), column, role) : QVariant();
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the columns are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[section].title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (m_headerStyler && (role == Qt::FontRole || role == Qt::ForegroundRole))
        return m_headerStyler(section, role);
    return {};
}

void DatasetModel::restyle()
{
    // The ranges use columns - 1 and rows - 1, so signals are emitted only when there is at least
    // one column, and at least one row for cells.
    if (const int columns = columnCount(); columns > 0) {
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columns - 1);
        if (const int rows = rowCount(); rows > 0)
            Q_EMIT dataChanged(index(0, 0), index(rows - 1, columns - 1),
                               {Qt::FontRole, Qt::ForegroundRole, Qt::BackgroundRole});
    }
}

namespace formats {

QString money(const QVariant &value)
{
    return value.isNull() ? QString() : Decimal::fromVariant(value).toString(2);
}

QString number(const QVariant &value)
{
    return value.isNull() ? QString() : Decimal::fromVariant(value).toString();
}

} // namespace formats
} // namespace kordel
