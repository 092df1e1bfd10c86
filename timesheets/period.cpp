/*
 * Builds month periods from a chooser index or a date, tells weekend days, and supplies the month
 * labels, year list and SQL day sums the timesheets use.
 */
#include "timesheets/period.h"

using namespace Qt::StringLiterals;

namespace kordel {

MonthPeriod MonthPeriod::of(int monthIndex, int year)
{
    MonthPeriod p;
    // An index outside 0..11 is clamped, so 13 with 2024 gives December: first 2024-12-01, next
    // 2025-01-01, last 2024-12-31.
    p.month = qBound(0, monthIndex, 11) + 1;
    p.year = year;
    p.first = QDate(year, p.month, 1);
    p.next = p.first.addMonths(1);
    p.last = p.next.addDays(-1);
    return p;
}

MonthPeriod MonthPeriod::containing(const QDate &date)
{
    return of(date.month() - 1, date.year());
}

bool MonthPeriod::isWeekend(int day) const
{
    if (day < 1 || isPastEnd(day))
        return false;
    // Qt numbers Saturday 6 and Sunday 7, so this comparison catches both.
    return first.addDays(day - 1).dayOfWeek() >= Qt::Saturday;
}

QString MonthPeriod::label() const
{
    return monthNames().at(month - 1) + u' ' + QString::number(year) + u" г."_s;
}

QStringList monthNames()
{
    return {u"Январь"_s, u"Февраль"_s, u"Март"_s,     u"Апрель"_s,  u"Май"_s,    u"Июнь"_s,
            u"Июль"_s,   u"Август"_s,  u"Сентябрь"_s, u"Октябрь"_s, u"Ноябрь"_s, u"Декабрь"_s};
}

QList<int> fixedYears(const QDate &today)
{
    QList<int> years;
    for (int y = 2007; y <= today.year() + 1; ++y)
        years.append(y);
    return years;
}

QString hoursDaySums()
{
    QStringList items;
    // Both placeholders take the same day, giving for example "sum(h. d1) as d1".
    for (int day = 1; day <= 31; ++day)
        items << u"\tsum(h. d%1)\tas\td%1"_s.arg(day);
    return items.join(u",\n"_s);
}

} // namespace kordel
