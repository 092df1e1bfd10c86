/*
 * Date helpers for the journal and reports, and Acceptance, which toggles a journal row's
 * acceptance mark with one update command.
 */
#include "core/journalrules.h"

#include "core/datamodule.h"
#include "core/vocabulary.h"

using namespace Qt::StringLiterals;

namespace kordel::journal {

bool isWeekend(const QDate &date)
{
    return date.dayOfWeek() == Qt::Saturday || date.dayOfWeek() == Qt::Sunday;
}

Period previousMonth(const QDate &today)
{
    // Any day of a month gives the first of the previous month to the first of this one; addMonths
    // carries January back into the previous year.
    const QDate first(today.year(), today.month(), 1);
    return {first.addMonths(-1), first};
}

Acceptance::Acceptance(DataModule &data)
    : m_update(data.connectionName(), u"updtOK"_s, u"update accounts_dep.smena set ok=:ok where id=:id"_s)
{}

QString Acceptance::toggled(const QString &mark)
{
    return vocabulary::isAccepted(mark) ? vocabulary::MarkNew : vocabulary::MarkAccepted;
}

QString Acceptance::toggle(int rowId, const QString &currentMark)
{
    // The mark is toggled from the value the caller last read, not read again from the row.
    const QString mark = toggled(currentMark);
    m_update.setParam(u"ok"_s, mark);
    m_update.setParam(u"id"_s, rowId);
    m_update.execute();
    // Reached only when execute did not throw, so the returned mark is the one written.
    return mark;
}

} // namespace kordel::journal
