#include "timesheets/hourssheetreport.h"

using namespace Qt::StringLiterals;

namespace kordel {

report::Report hoursSheetReport(const MonthPeriod &period, const QList<MonthHoursLine> &lines)
{
    report::Report r;
    r.pageHeader = period.label();
    r.name = u"Табель "_s + monthNames().at(period.month - 1) + u' ' + QString::number(period.year);
    r.orientation = QPageLayout::Landscape;
    r.captionsOnEveryPage = true;
    r.ruled = true;
    // On A4 landscape a day takes about 7 mm, room for "31" in bold; the
    // name gets about 47 mm, enough for "Константинопольский К.К.", and the
    // total room for its caption "Итого" in bold.
    r.columns.append({QString(), 7, Qt::AlignLeft | Qt::AlignVCenter});
    for (int day = 1; day <= 31; ++day)
        r.columns.append({QString::number(day), 1, Qt::AlignCenter});
    r.columns.append({u"Итого"_s, 2.2, Qt::AlignCenter});
    r.lines.reserve(lines.size());
    for (const MonthHoursLine &line : lines) {
        report::Line out;
        out.cells.reserve(33);
        out.cells << line.fio;
        for (const auto &day : line.days)
            out.cells << (day ? QString::number(*day) : QString());
        out.cells << QString::number(line.total());
        r.lines.append(out);
    }
    return r;
}

report::Report hoursSheetWorkbook(report::Report sheet, const MonthPeriod &period)
{
    const QString month = monthNames().at(period.month - 1) + u' ' + QString::number(period.year);
    sheet.pageHeader = month;
    sheet.name = u"Табель по сменам"_s;
    sheet.columns.first().caption = u"Фамилия И.О."_s;
    sheet.columns.first().kind = CellKind::Text;
    for (qsizetype c = 1; c < sheet.columns.size(); ++c)
        sheet.columns[c].kind = CellKind::Integer;
    return sheet;
}

} // namespace kordel
