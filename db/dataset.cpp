/*
 * Holds a whole query result in memory as one flat list of cells, plus a list of visible raw-row
 * indexes that a filter rebuilds without reading the database again. open reads every row, then
 * rebuildVisible picks the current record. Navigation, value lookups and locate all go through the
 * visible list, and cell maps a raw row and column to its place in the flat list. Every change to
 * the rows emits rowsReset and then currentChanged. Each reading or close takes a new stamp from
 * one counter shared by every dataset.
 */
#include "db/dataset.h"

#include "db/dberror.h"
#include "db/decimal.h"
#include "db/resultrows.h"
#include "db/transaction.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>

using namespace Qt::StringLiterals;

namespace kordel {
namespace {

quint64 nextReadingStamp()
{
    // One atomic counter serves every dataset, so datasets created on different threads still get
    // different stamps.
    static std::atomic<quint64> stamps{0};
    return ++stamps;
}

} // namespace

QVariant Dataset::Row::value(const QString &field) const
{
    const int column = m_dataset.fieldIndex(field);
    return column < 0 ? QVariant() : m_dataset.cell(m_index, column);
}

Dataset::Dataset(const QString &connectionName, const QString &name, const QString &sql, QObject *parent)
    : QObject(parent), m_connectionName(connectionName), m_sql(sql), m_readingStamp(nextReadingStamp())
{
    setObjectName(name);
}

void Dataset::setSql(const QString &sql)
{
    m_sql = sql;
}

void Dataset::setParam(const QString &name, const QVariant &value)
{
    m_params.insert(name, value);
}

void Dataset::open()
{
    // Closing first means a failed open leaves the dataset closed and empty rather than still
    // showing the old rows.
    close();
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    try {
        if (!query.prepare(m_sql))
            throw DbError::fromSql(query.lastError(), m_sql);
        sql::bind(query, m_sql, m_params);
        if (!query.exec())
            throw DbError::fromSql(query.lastError(), m_sql);

        const QSqlRecord record = query.record();
        QStringList fields;
        // Keys are lower-cased so fieldIndex matches any letter case: a column named "Id" is found
        // by "ID" as well.
        QHash<QString, int> fieldIndex;
        for (int i = 0; i < record.count(); ++i) {
            fields << record.fieldName(i);
            // The first of two equal names wins, as a lookup by name would find it.
            fieldIndex.insert(record.fieldName(i).toLower(),
                              fieldIndex.value(record.fieldName(i).toLower(), i));
        }
        QList<QVariant> values;
        // A statement with no result columns reads no rows.
        if (!fields.isEmpty())
            sql::readRows(db, query, values);
        m_fields = std::move(fields);
        m_fieldIndex = std::move(fieldIndex);
        m_values = std::move(values);
    } catch (const DbError &error) {
        // Read failures reach the transaction the same way command failures do, before the error
        // goes on to the caller.
        Transaction::noteFailure(m_connectionName, error);
        throw;
    }
    m_open = true;
    m_readingStamp = nextReadingStamp();
    // -1 matches no raw row, so the first visible row becomes current.
    rebuildVisible(-1);
}

void Dataset::close()
{
    // A dataset that is already closed and empty emits nothing, so closing it again does not reset
    // the views again.
    if (!m_open && m_values.isEmpty() && m_fields.isEmpty())
        return;
    m_open = false;
    m_readingStamp = nextReadingStamp();
    m_values.clear();
    m_fields.clear();
    m_fieldIndex.clear();
    m_visible.clear();
    m_current = -1;
    Q_EMIT rowsReset();
    Q_EMIT currentChanged(0);
}

void Dataset::reopenAt(int recNo)
{
    open();
    if (!isEmpty() && recNo > 0)
        setRecNo(recNo);
}

void Dataset::setRecNo(int recNo)
{
    // For example, with 5 visible rows setRecNo(9) moves to record 5 and setRecNo(0) to record 1.
    // With no visible rows the index stays -1.
    const int index = m_visible.isEmpty() ? -1 : std::clamp(recNo, 1, int(m_visible.size())) - 1;
    if (index == m_current)
        return;
    m_current = index;
    Q_EMIT currentChanged(m_current + 1);
}

bool Dataset::next()
{
    if (m_current + 1 >= m_visible.size())
        return false;
    // m_current counts from 0 and record numbers from 1, so the next record's number is m_current
    // + 2. In prior, m_current itself is the number of the record before.
    setRecNo(m_current + 2);
    return true;
}

bool Dataset::prior()
{
    if (m_current <= 0)
        return false;
    setRecNo(m_current);
    return true;
}

int Dataset::fieldIndex(const QString &field) const
{
    return m_fieldIndex.value(field.toLower(), -1);
}

QVariant Dataset::value(const QString &field) const
{
    const int raw = rawIndex();
    const int column = fieldIndex(field);
    return raw < 0 || column < 0 ? QVariant() : cell(raw, column);
}

Decimal Dataset::decimal(const QString &field) const
{
    return Decimal::fromVariant(value(field));
}

QVariant Dataset::valueAt(int row, int column) const
{
    if (row < 0 || row >= m_visible.size() || column < 0 || column >= m_fields.size())
        return {};
    return cell(m_visible[row], column);
}

QVariant Dataset::valueAt(int row, const QString &field) const
{
    return valueAt(row, fieldIndex(field));
}

bool Dataset::equalValues(const QVariant &a, const QVariant &b)
{
    // Two nulls are equal, and a null never equals a non-null.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // Numeric columns arrive as decimal text: compare them as numbers.
    const auto da = Decimal::parse(a.toString());
    const auto db = Decimal::parse(b.toString());
    // For example, "1.50" and "1.5" parse to equal decimals although their texts differ, and so
    // does "1,5", because parse accepts a comma.
    if (da && db)
        return *da == *db;
    return a.toString() == b.toString();
}

bool Dataset::locate(const QString &field, const QVariant &value)
{
    const int column = fieldIndex(field);
    if (column < 0)
        return false;
    // Only visible rows are searched, so a row hidden by the filter never becomes current.
    for (int i = 0; i < m_visible.size(); ++i) {
        if (equalValues(cell(m_visible[i], column), value)) {
            setRecNo(i + 1);
            return true;
        }
    }
    return false;
}

void Dataset::setFilter(Filter filter)
{
    m_filter = std::move(filter);
    // A filter set while filtering is off is only stored, and takes effect once setFiltered(true)
    // is called.
    if (m_filtered)
        rebuildVisible(rawIndex());
}

void Dataset::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    m_filtered = on;
    // rawIndex is read before the rebuild, so the same row stays current if it still passes.
    rebuildVisible(rawIndex());
}

void Dataset::applyFilter(Filter filter)
{
    // An empty filter turns filtering off but leaves the previous filter stored.
    if (!filter) {
        setFiltered(false);
        return;
    }
    setFilter(std::move(filter));
    setFiltered(true);
}

void Dataset::rebuildVisible(int keepRaw)
{
    m_visible.clear();
    int current = -1;
    const int rows = rawCount();
    for (int i = 0; i < rows; ++i) {
        // With filtering on but no filter set, every row passes.
        if (m_filtered && m_filter && !m_filter(Row(*this, i)))
            continue;
        if (i == keepRaw)
            current = int(m_visible.size());
        m_visible << i;
    }
    // A record that no longer passes the filter gives way to the first row.
    m_current = current >= 0 ? current : (m_visible.isEmpty() ? -1 : 0);
    Q_EMIT rowsReset();
    Q_EMIT currentChanged(m_current + 1);
}

namespace filters {

Dataset::Filter beginsWith(const QString &field, const QString &text)
{
    return [field, text](const Dataset::Row &row) {
        // A null field reads as empty text, and an empty search text matches every row.
        return row.value(field).toString().startsWith(text, Qt::CaseInsensitive);
    };
}

Dataset::Filter contains(const QString &field, const QString &text)
{
    return [field, text](const Dataset::Row &row) {
        return row.value(field).toString().contains(text, Qt::CaseInsensitive);
    };
}

Dataset::Filter lessThan(const QString &field, qint64 bound)
{
    return [field, bound](const Dataset::Row &row) {
        const QVariant v = row.value(field);
        // Null values never pass, although toLongLong would read them as 0.
        return !v.isNull() && v.toLongLong() < bound;
    };
}

Dataset::Filter equals(const QString &field, const QVariant &value)
{
    // Values are compared as text, so unlike locate this filter treats "1.50" and "1.5" as
    // different.
    return
        [field, value](const Dataset::Row &row) { return row.value(field).toString() == value.toString(); };
}

Dataset::Filter allOf(QList<Dataset::Filter> parts)
{
    return [parts = std::move(parts)](const Dataset::Row &row) {
        // An empty list passes every row, since all_of over no parts is true.
        return std::all_of(parts.cbegin(), parts.cend(), [&row](const Dataset::Filter &f) { return f(row); });
    };
}

} // namespace filters
} // namespace kordel
