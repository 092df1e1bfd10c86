#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QSqlQuery;

namespace kordel {

// Values bound to a statement's named placeholders (":name"), keyed without
// the colon.  Values are never spliced into statement text.
using Params = QVariantMap;

namespace sql {

// Typed nulls: a bare QVariant() may reach the server as bytea.
inline QVariant nullInt()
{
    return QVariant(QMetaType::fromType<int>());
}
inline QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

// A statement prepared on a connection is prepared again once the connection
// has been made again: the connection's generation tells it.  Generations
// are kept per connection for the thread that uses it (a Qt connection
// belongs to one thread), numbered from one counter for the process, so a
// connection made on one thread never renews the statements of another.
quint64 connectionGeneration(const QString &connectionName);
void nextConnectionGeneration(const QString &connectionName);
// For callers that do not name the connection they make: every connection
// of the calling thread counts as made again.
quint64 connectionGeneration();
void nextConnectionGeneration();

// Binds every parameter that the prepared statement names.
void bind(QSqlQuery &query, const QString &statement, const Params &params);

} // namespace sql
} // namespace kordel
