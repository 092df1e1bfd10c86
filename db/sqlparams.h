#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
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

// Items that need no quoting (whole numbers, ISO dates) as the text of one
// array parameter, "{12,7,3}", for `= any(:ids::integer[])` or `unnest`.
inline QString arrayText(const QStringList &items)
{
    return u'{' + items.join(u',') + u'}';
}
// Whole numbers as the text of one array parameter.
template <typename Numbers> QString integerArray(const Numbers &numbers)
{
    QString text(1, u'{');
    for (const auto number : numbers) {
        if (text.size() > 1)
            text += u',';
        text += QString::number(number);
    }
    return text + u'}';
}

} // namespace sql
} // namespace kordel
