#pragma once

#include <QList>
#include <QVariant>
#include <functional>

class QSqlDatabase;
class QSqlQuery;

namespace kordel::sql {

// Reads every row of a select executed forward-only on `db` into `values`,
// row after row, as many values a row as the query has fields.  The values are
// the ones QSqlQuery::value() gives (the same types, the same nulls), made
// once each: on an ODBC connection to PostgreSQL the driver hands the rows
// over in blocks into bound buffers, and text arrives as the server's UTF-8,
// instead of two driver calls and several copies a value; a text or figure
// repeated down a column (a name on each of its lines, a zero price) is one
// shared string.  Any other driver, or a column of a kind not listed in the
// source, reads value by value.
// Returns true when the rows came in blocks.  Throws DbError.
bool readRows(const QSqlDatabase &db, QSqlQuery &query, QList<QVariant> &values);

// Reads the rows the same way, one at a time, without holding them all: a
// table copied row by row.  The reader gets each row's values (the list is
// reused for the next row) and returns false to stop.  Returns false when
// it stopped the reading.  Throws DbError.
using RowReader = std::function<bool(QList<QVariant> &row)>;
bool readEachRow(const QSqlDatabase &db, QSqlQuery &query, const RowReader &reader);

} // namespace kordel::sql
