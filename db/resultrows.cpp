#include "db/resultrows.h"

#include "db/dberror.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <deque>
#include <iterator>
#include <optional>
#include <sql.h>
#include <sqlext.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace kordel::sql {
namespace {

// One block of rows takes about this much memory, and from 16 to 512 rows.
constexpr SQLLEN kBlockBytes = SQLLEN(256) * 1024;
constexpr SQLLEN kMinBlockRows = 16;
constexpr SQLLEN kMaxBlockRows = 512;
// Room for a text of the block; a longer one is read again on its own.
constexpr SQLLEN kTextCellBytes = 256;
constexpr qsizetype kMaxReservedValues = qsizetype(4) * 1024 * 1024;

// How a column's cells come from the driver, and the value each makes:
// the same as Qt's ODBC driver makes them with numbers at high precision.
enum class Kind {
    Int,      // integer, smallint: int
    BigInt,   // bigint: qlonglong
    Number,   // numeric and floating point: their decimal text
    Text,     // text through the driver's conversion to UTF-16
    Utf8Text, // text as the server sent it, in UTF-8
    Date,
    Time, // whole seconds, as Qt's driver reads it
    DateTime,
};

// The texts of a column met so far, so that a text repeated down the
// column (a product's or a worker's name on each of their lines, a zero
// price) is one shared string rather than one a line.  What is remembered
// is bounded, and a column whose texts seldom repeat (sums of money,
// remarks) soon forgets them and stops looking.
class Repeats
{
public:
    // Texts are given more tries than figures: a name first comes once for
    // each worker of a group before it repeats in the next.
    explicit Repeats(bool figures = false) : m_tries(figures ? 4096 : 16384) {}
    const QString *find(std::string_view bytes)
    {
        if (!m_looking)
            return nullptr;
        // The same as the row above is the commonest repeat, and the
        // cheapest to see.
        if (m_last && m_last->first == bytes) {
            ++m_found;
            return &m_last->second;
        }
        if (const auto known = m_texts.find(bytes); known != m_texts.end()) {
            ++m_found;
            m_last = &*known;
            return &known->second;
        }
        if (++m_missed % m_tries == 0 && m_found < m_missed / 8) {
            m_looking = false;
            m_last = nullptr;
            m_texts = {};
            m_keys = {};
        }
        return nullptr;
    }
    void remember(std::string_view bytes, const QString &text)
    {
        if (!m_looking || m_texts.size() >= kMostTexts || m_keyBytes + bytes.size() > kMostKeyBytes)
            return;
        m_keyBytes += bytes.size();
        m_last = &*m_texts.emplace(m_keys.emplace_back(bytes), text).first;
    }

private:
    static constexpr std::size_t kMostTexts = std::size_t(1) << 16;
    static constexpr std::size_t kMostKeyBytes = std::size_t(4) << 20;
    std::unordered_map<std::string_view, QString> m_texts;              // keyed by the cell's bytes
    std::deque<std::string> m_keys;                                     // whose elements never move
    const std::pair<const std::string_view, QString> *m_last = nullptr; // the text last met
    std::size_t m_keyBytes = 0;
    std::size_t m_found = 0;
    std::size_t m_missed = 0;
    std::size_t m_tries;
    bool m_looking = true;
};

struct Column
{
    Kind kind = Kind::Text;
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLLEN width = 0;      // bytes of one cell in the block
    SQLLEN terminator = 0; // bytes the driver ends a text cell with
    bool mayBeCut = false; // a text: a longer one than the cell is read again
    std::vector<char> cells;
    std::vector<SQLLEN> lengths;
    Repeats repeats; // of a text column
};

bool isText(SQLSMALLINT sqlType)
{
    switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return true;
    default:
        return false;
    }
}

QString diagnostics(SQLHSTMT statement, QString *state)
{
    SQLWCHAR code[6] = {};
    SQLWCHAR text[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN r = SQLGetDiagRecW(SQL_HANDLE_STMT, statement, 1, code, &native, text,
                                       SQLSMALLINT(std::size(text)), &length);
    if (!SQL_SUCCEEDED(r))
        return u"Неизвестная ошибка базы данных"_s;
    *state = QString::fromUtf16(reinterpret_cast<const char16_t *>(code), 5);
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text),
                              std::clamp<qsizetype>(length, 0, 1023))
        .trimmed();
}

[[noreturn]] void fail(SQLHSTMT statement, const QString &text)
{
    QString state;
    const QString message = diagnostics(statement, &state);
    throw DbError(message, state, text);
}

// The column as the block reads it, or nothing when it is of a kind the
// block does not read (the whole result then reads value by value).
std::optional<Column> describe(SQLHSTMT statement, SQLUSMALLINT number, bool utf8Text)
{
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    SQLSMALLINT nameLength = 0;
    if (!SQL_SUCCEEDED(
            SQLDescribeColW(statement, number, nullptr, 0, &nameLength, &sqlType, &size, &digits, &nullable)))
        return std::nullopt;
    SQLLEN isUnsigned = SQL_FALSE;
    SQLColAttributeW(statement, number, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned);

    Column column;
    switch (sqlType) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_BIT:
        if (isUnsigned == SQL_TRUE)
            return std::nullopt;
        column.kind = Kind::Int;
        column.cType = SQL_C_SLONG;
        column.width = sizeof(SQLINTEGER);
        return column;
    case SQL_BIGINT:
        if (isUnsigned == SQL_TRUE)
            return std::nullopt;
        column.kind = Kind::BigInt;
        column.cType = SQL_C_SBIGINT;
        column.width = sizeof(SQLBIGINT);
        return column;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        column.kind = Kind::Number;
        column.repeats = Repeats(true);
        column.cType = SQL_C_CHAR;
        column.terminator = 1;
        column.mayBeCut = true;
        // Digits, sign, point and an exponent; a longer figure is read again.
        column.width = SQLLEN(std::clamp<SQLULEN>(size, 24, 120)) + 8;
        return column;
    case SQL_DATE:
    case SQL_TYPE_DATE:
        column.kind = Kind::Date;
        column.cType = SQL_C_DATE;
        column.width = sizeof(DATE_STRUCT);
        return column;
    case SQL_TIME:
    case SQL_TYPE_TIME:
        column.kind = Kind::Time;
        column.cType = SQL_C_TIME;
        column.width = sizeof(TIME_STRUCT);
        return column;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        column.kind = Kind::DateTime;
        column.cType = SQL_C_TIMESTAMP;
        column.width = sizeof(TIMESTAMP_STRUCT);
        return column;
    default:
        break;
    }
    if (!isText(sqlType))
        return std::nullopt;

    // Text types come as the server sent them; any other shown as text
    // (a boolean as the driver's "1" or "0", arrays, intervals) keeps the
    // driver's conversion, as every text does where the driver may change
    // line ends.
    SQLWCHAR typeName[64] = {};
    SQLSMALLINT typeNameLength = 0;
    SQLColAttributeW(statement, number, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &typeNameLength,
                     nullptr);
    const QStringView pgType(reinterpret_cast<const char16_t *>(typeName),
                             std::clamp<qsizetype>(typeNameLength / qsizetype(sizeof(SQLWCHAR)), 0, 63));
    static const QStringList textTypes{u"text"_s, u"varchar"_s, u"char"_s, u"bpchar"_s, u"name"_s};
    const bool asStored = utf8Text && textTypes.contains(pgType.toString(), Qt::CaseInsensitive);
    const SQLLEN cellBytes = SQLLEN(std::clamp<SQLULEN>(size, 16, kTextCellBytes));
    column.mayBeCut = true;
    if (asStored) {
        column.kind = Kind::Utf8Text;
        column.cType = SQL_C_BINARY;
        column.width = cellBytes * 2;
    } else {
        column.kind = Kind::Text;
        column.cType = SQL_C_WCHAR;
        column.terminator = sizeof(SQLWCHAR);
        column.width = (cellBytes + 1) * SQLLEN(sizeof(SQLWCHAR));
    }
    return column;
}

QVariant nullOf(Kind kind)
{
    switch (kind) {
    case Kind::Int:
        return QVariant(QMetaType::fromType<int>());
    case Kind::BigInt:
        return QVariant(QMetaType::fromType<qlonglong>());
    case Kind::Date:
        return QVariant(QMetaType::fromType<QDate>());
    case Kind::Time:
        return QVariant(QMetaType::fromType<QTime>());
    case Kind::DateTime:
        return QVariant(QMetaType::fromType<QDateTime>());
    case Kind::Number:
    case Kind::Text:
    case Kind::Utf8Text:
        break;
    }
    return {};
}

QVariant textOf(Kind kind, const char *data, SQLLEN bytes)
{
    switch (kind) {
    case Kind::Text:
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(data), bytes / SQLLEN(sizeof(SQLWCHAR)));
    case Kind::Number:
    case Kind::Utf8Text:
        return QString::fromUtf8(data, bytes);
    default:
        return {};
    }
}

// A text longer than its cell: the row is made current and the text read
// again by parts, through the driver's conversion as Qt's driver reads it.
// (Bytes of a text cannot be read by parts: the driver ends each part with
// a zero byte in place of the last one.)
QVariant readWhole(SQLHSTMT statement, SQLUSMALLINT number, SQLULEN row, const Column &column,
                   const QString &text)
{
    if (!SQL_SUCCEEDED(SQLSetPos(statement, SQLSETPOSIROW(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE)))
        fail(statement, text);
    const bool wide = column.cType != SQL_C_CHAR;
    const SQLSMALLINT cType = wide ? SQL_C_WCHAR : SQL_C_CHAR;
    const SQLLEN unit = wide ? SQLLEN(sizeof(SQLWCHAR)) : 1;
    QByteArray whole;
    QByteArray part(qsizetype(64) * 1024, Qt::Uninitialized);
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN r = SQLGetData(statement, number, cType, part.data(), part.size(), &length);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            fail(statement, text);
        if (length == SQL_NULL_DATA)
            return nullOf(column.kind);
        const bool more = length == SQL_NO_TOTAL || length > part.size() - unit;
        whole.append(part.constData(), more ? part.size() - unit : length);
        if (!more)
            break;
    }
    if (wide)
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(whole.constData()), whole.size() / unit);
    return QString::fromUtf8(whole);
}

QVariant valueOf(const Column &column, SQLULEN row)
{
    const SQLLEN length = column.lengths[row];
    if (length == SQL_NULL_DATA)
        return nullOf(column.kind);
    const char *cell = column.cells.data() + row * SQLULEN(column.width);
    switch (column.kind) {
    case Kind::Int:
        return *reinterpret_cast<const SQLINTEGER *>(cell);
    case Kind::BigInt:
        return qlonglong(*reinterpret_cast<const SQLBIGINT *>(cell));
    case Kind::Date: {
        const auto *d = reinterpret_cast<const DATE_STRUCT *>(cell);
        return QDate(d->year, d->month, d->day);
    }
    case Kind::Time: {
        const auto *t = reinterpret_cast<const TIME_STRUCT *>(cell);
        return QTime(t->hour, t->minute, t->second);
    }
    case Kind::DateTime: {
        const auto *t = reinterpret_cast<const TIMESTAMP_STRUCT *>(cell);
        return QDateTime(QDate(t->year, t->month, t->day),
                         QTime(t->hour, t->minute, t->second, int(t->fraction / 1000000)));
    }
    case Kind::Number:
    case Kind::Text:
    case Kind::Utf8Text:
        return textOf(column.kind, cell, length);
    }
    return {};
}

// A text cell's value, shared with the same text above it in the column.
QVariant repeatedText(Column &column, SQLULEN row)
{
    const SQLLEN length = column.lengths[row];
    if (length == SQL_NULL_DATA)
        return nullOf(column.kind);
    const std::string_view bytes(column.cells.data() + row * SQLULEN(column.width), std::size_t(length));
    if (const QString *known = column.repeats.find(bytes))
        return *known;
    QVariant value = valueOf(column, row);
    column.repeats.remember(bytes, value.toString());
    return value;
}

bool fits(const Column &column, SQLULEN row)
{
    const SQLLEN length = column.lengths[row];
    return length != SQL_NO_TOTAL && length <= column.width - column.terminator;
}

// Puts the statement back as Qt's driver left it, whatever happened.
class Unbinding
{
public:
    explicit Unbinding(SQLHSTMT statement) : m_statement(statement) {}
    ~Unbinding()
    {
        SQLFreeStmt(m_statement, SQL_UNBIND);
        SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        // ODBC takes an integer attribute in its pointer argument.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
    }
    Unbinding(const Unbinding &) = delete;
    Unbinding &operator=(const Unbinding &) = delete;

private:
    SQLHSTMT m_statement;
};

// Where the values read go, row after row.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void expect(qsizetype /*rows*/, int /*columns*/) {}
    virtual void add(QVariant &&value) = 0;
    // A row is complete; false stops the reading.
    virtual bool endRow() { return true; }
};

// Values are written into room made at once where the driver knows the
// rows (a list's emplaceBack per value costs more than the reading).
class ListSink final : public Sink
{
public:
    explicit ListSink(QList<QVariant> &values) : m_values(values), m_end(values.size()) {}
    ~ListSink() override { m_values.resize(m_end); }
    ListSink(const ListSink &) = delete;
    ListSink &operator=(const ListSink &) = delete;
    void expect(qsizetype rows, int columns) override
    {
        m_values.resize(m_end + std::min<qsizetype>(rows * columns, kMaxReservedValues));
        m_room = m_values.data();
    }
    void add(QVariant &&value) override
    {
        if (m_end < m_values.size())
            m_room[m_end].swap(value);
        else
            m_values.emplaceBack(std::move(value));
        ++m_end;
    }

private:
    QList<QVariant> &m_values;
    QVariant *m_room = nullptr; // the list's values, made room for by expect()
    qsizetype m_end;            // values written
};

class RowSink final : public Sink
{
public:
    RowSink(int columns, const RowReader &reader) : m_reader(reader) { m_row.reserve(columns); }
    void add(QVariant &&value) override { m_row.emplaceBack(std::move(value)); }
    bool endRow() override
    {
        const bool goOn = m_reader(m_row);
        m_row.clear(); // keeps its room
        return goOn;
    }

private:
    const RowReader &m_reader;
    QList<QVariant> m_row;
};

// Reads the rows in blocks; nothing when the query is not one the blocks
// read (then nothing is fetched and the caller reads value by value).
// Sets `stopped` when the sink stopped the reading.
bool readBlocks(const QSqlDatabase &db, QSqlQuery &query, Sink &sink, bool &stopped)
{
    const QSqlDriver *driver = query.driver();
    if (!driver || qstrcmp(driver->metaObject()->className(), "QODBCDriver") != 0 ||
        driver->dbmsType() != QSqlDriver::PostgreSQL || !query.isForwardOnly() ||
        query.numericalPrecisionPolicy() != QSql::HighPrecision)
        return false;
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<void *>())
        return false;
    const SQLHSTMT statement = *static_cast<const SQLHSTMT *>(handle.constData());
    if (!statement)
        return false;

    // The server's UTF-8 is the text itself unless the driver turns line
    // feeds into CR LF, which only a connection that says so leaves off.
    const bool utf8Text = db.databaseName().contains(u"LFConversion=0"_s, Qt::CaseInsensitive);
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(statement, &count)) || count <= 0 || count != query.record().count())
        return false;
    std::vector<Column> columns;
    columns.reserve(std::size_t(count));
    SQLLEN rowBytes = 0;
    for (SQLUSMALLINT number = 1; number <= SQLUSMALLINT(count); ++number) {
        std::optional<Column> column = describe(statement, number, utf8Text);
        if (!column)
            return false;
        rowBytes += column->width + SQLLEN(sizeof(SQLLEN));
        columns.push_back(std::move(*column));
    }
    const SQLLEN blockRows =
        std::clamp(kBlockBytes / std::max<SQLLEN>(rowBytes, 1), kMinBlockRows, kMaxBlockRows);
    for (Column &column : columns) {
        column.cells.resize(std::size_t(column.width * blockRows));
        column.lengths.resize(std::size_t(blockRows));
    }

    const QString text = query.lastQuery();
    // The driver holds the whole result and knows its rows: room for them
    // at once (a count it may not know only leaves the list to grow).
    SQLLEN rows = 0;
    if (SQL_SUCCEEDED(SQLRowCount(statement, &rows)) && rows > 0)
        sink.expect(qsizetype(rows), count);
    Unbinding unbinding(statement);
    SQLULEN fetched = 0;
    std::vector<SQLUSMALLINT> status(static_cast<std::size_t>(blockRows));
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE,
                                      // ODBC takes an integer attribute in its pointer argument.
                                      // NOLINTNEXTLINE(performance-no-int-to-ptr)
                                      reinterpret_cast<SQLPOINTER>(SQLULEN(blockRows)), 0)) ||
        !SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0)) ||
        !SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0)))
        fail(statement, text);
    for (SQLUSMALLINT number = 1; number <= SQLUSMALLINT(count); ++number) {
        Column &column = columns[number - 1];
        if (!SQL_SUCCEEDED(SQLBindCol(statement, number, column.cType, column.cells.data(), column.width,
                                      column.lengths.data())))
            fail(statement, text);
    }
    for (;;) {
        const SQLRETURN r = SQLFetchScroll(statement, SQL_FETCH_NEXT, 0);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            fail(statement, text);
        for (SQLULEN row = 0; row < fetched; ++row) {
            if (status[row] == SQL_ROW_ERROR)
                fail(statement, text);
            for (SQLUSMALLINT number = 1; number <= SQLUSMALLINT(count); ++number) {
                Column &column = columns[number - 1];
                if (column.mayBeCut && !fits(column, row))
                    sink.add(readWhole(statement, number, row, column, text));
                else if (column.kind == Kind::Text || column.kind == Kind::Utf8Text ||
                         column.kind == Kind::Number)
                    sink.add(repeatedText(column, row));
                else
                    sink.add(valueOf(column, row));
            }
            if (!sink.endRow()) {
                stopped = true;
                return true;
            }
        }
    }
    return true;
}

// Value by value through Qt's driver.
bool readByValues(QSqlQuery &query, Sink &sink)
{
    const int count = query.record().count();
    while (query.next()) {
        for (int i = 0; i < count; ++i)
            sink.add(query.value(i));
        if (!sink.endRow())
            return false;
    }
    if (query.lastError().isValid())
        throw DbError::fromSql(query.lastError(), query.lastQuery());
    return true;
}

} // namespace

bool readRows(const QSqlDatabase &db, QSqlQuery &query, QList<QVariant> &values)
{
    ListSink sink(values);
    bool stopped = false;
    if (readBlocks(db, query, sink, stopped))
        return true;
    readByValues(query, sink);
    return false;
}

bool readEachRow(const QSqlDatabase &db, QSqlQuery &query, const RowReader &reader)
{
    RowSink sink(query.record().count(), reader);
    bool stopped = false;
    if (readBlocks(db, query, sink, stopped))
        return !stopped;
    return readByValues(query, sink);
}

} // namespace kordel::sql
