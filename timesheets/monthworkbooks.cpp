#include "timesheets/monthworkbooks.h"

#include "db/dataset.h"
#include "db/decimal.h"
#include "widgets/datasetmodel.h"

#include <array>
#include <functional>

using namespace Qt::StringLiterals;

namespace kordel {

// A field's text as the sheets write it: whole numbers as they are, decimals
// without trailing zeros, nothing for an empty value.
QString monthCellText(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(value.toLongLong());
    case QMetaType::QString:
        // Whole numbers arrive as their digits already.
        if (!value.toString().contains(u'.'))
            return value.toString();
        return formats::number(value);
    default:
        return formats::number(value);
    }
}

namespace {

report::Report monthSheet(const QString &name, const QString &month, QPageLayout::Orientation orientation)
{
    report::Report r;
    r.name = name;
    r.pageHeader = month;
    r.orientation = orientation;
    return r;
}

void addColumn(report::Report &r, const QString &caption, CellKind kind)
{
    report::Column column;
    column.caption = caption;
    column.kind = kind;
    r.columns.append(column);
}

// The worker's columns: the name, the day/night mark (without caption), the
// day columns "1".."31", then the hours, the earnings and (withRate) the
// hourly rate.
void addWorkerColumns(report::Report &r, bool withRate)
{
    addColumn(r, u"Фамилия И.О."_s, CellKind::Text);
    addColumn(r, QString(), CellKind::Text);
    for (int day = 1; day <= 31; ++day)
        addColumn(r, QString::number(day), CellKind::Number);
    addColumn(r, u"Итого (ч.)"_s, CellKind::Number);
    addColumn(r, u"Итого (р.)"_s, CellKind::Money);
    if (withRate)
        addColumn(r, u"Час (р.)"_s, CellKind::Money);
}

// The fields of a sheet's rows that fill the worker's columns.
struct WorkerFields
{
    int fio = -1;
    int night = -1;
    std::array<int, 31> days{};
    int hours = -1;
    int earnings = -1;
    int rate = -1;

    explicit WorkerFields(const Dataset &sheet)
    {
        fio = sheet.fieldIndex(u"fio"_s);
        night = sheet.fieldIndex(u"s_night"_s);
        for (int day = 1; day <= 31; ++day)
            days[std::size_t(day - 1)] = sheet.fieldIndex(u"d"_s + QString::number(day));
        hours = sheet.fieldIndex(u"i_time"_s);
        earnings = sheet.fieldIndex(u"f_price"_s);
        rate = sheet.fieldIndex(u"average_price"_s);
    }

    static QString text(const Dataset &sheet, int row, int field)
    {
        return field < 0 ? QString() : monthCellText(sheet.valueAt(row, field));
    }

    // Writes a row's worker's columns into `cells` from `first` on, the
    // mark and the rate when asked for.
    void put(const Dataset &sheet, int row, QStringList &cells, qsizetype first, bool withNight,
             bool withRate) const
    {
        cells[first++] = sheet.valueAt(row, fio).toString().trimmed();
        if (withNight)
            cells[first] = sheet.valueAt(row, night).toString();
        ++first;
        for (const int field : days)
            cells[first++] = text(sheet, row, field);
        cells[first++] = text(sheet, row, hours);
        cells[first++] = text(sheet, row, earnings);
        if (withRate)
            cells[first] = text(sheet, row, rate);
    }
};

// The rows of a sheet grouped by nomenclature group (its field id_nom), as
// the group sheets write them.  `detail` fills a row's cells (the first, the
// group column, stays empty); `add` takes a row into its group's totals.
// The totals stand in `totalColumns`, the group's after it with "ИТОГО:" in
// column 2, the sums of the group totals at the end with "ИТОГО:" in
// column 1.
void appendGrouped(report::Report &r, const Dataset &rows, const QList<int> &totalColumns,
                   const std::function<void(int row, QStringList &cells)> &detail,
                   const std::function<void(int row, QList<Decimal> &totals)> &add)
{
    const int group = rows.fieldIndex(u"id_nom"_s);
    const int groupName = rows.fieldIndex(u"s_nom"_s);
    const qsizetype width = r.columns.size();
    QList<Decimal> groupTotals(totalColumns.size());
    QList<Decimal> grandTotals(totalColumns.size());

    auto groupHeader = [&](int row) {
        r.lines.append({report::LineKind::GroupHeader,
                        {rows.valueAt(row, groupName).toString().trimmed(), QString()},
                        true});
    };
    auto totalsLine = [&](report::LineKind kind, int labelColumn, const QList<Decimal> &totals) {
        report::Line line{kind, QStringList(width), true};
        line.cells[labelColumn] = u"ИТОГО:"_s;
        for (qsizetype t = 0; t < totalColumns.size(); ++t)
            line.cells[totalColumns[t]] = totals[t].toString(2);
        r.lines.append(line);
    };
    auto closeGroup = [&] {
        totalsLine(report::LineKind::GroupFooter, 1, groupTotals);
        for (qsizetype t = 0; t < totalColumns.size(); ++t) {
            grandTotals[t] = grandTotals[t] + groupTotals[t];
            groupTotals[t] = Decimal();
        }
    };

    r.lines.reserve(rows.recordCount() + 16);
    report::Line line{report::LineKind::Detail, QStringList(width), false};
    QString current;
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QString rowGroup = rows.valueAt(row, group).toString();
        if (row == 0) {
            groupHeader(row);
        } else if (rowGroup != current) {
            closeGroup();
            groupHeader(row);
        }
        current = rowGroup;
        detail(row, line.cells);
        r.lines.append(line);
        add(row, groupTotals);
    }
    closeGroup();
    totalsLine(report::LineKind::ReportFooter, 0, grandTotals);
}

Decimal decimalOf(const QVariant &value)
{
    return value.isNull() ? Decimal() : Decimal::fromVariant(value);
}

} // namespace

QString pieceworkSheetName(PieceworkMode mode)
{
    switch (mode) {
    case PieceworkMode::Piecework:
        return u"Табель сделка"_s;
    case PieceworkMode::General:
        return u"Общий табель"_s;
    case PieceworkMode::Household:
        return u"Табель хоз. работы"_s;
    case PieceworkMode::Average:
        return u"Табель ср. сдельная"_s;
    }
    return {};
}

QString groupSheetName(GroupSheetKind kind)
{
    return kind == GroupSheetKind::Household ? u"Табель по ном. гр. хоз. работы"_s
                                             : u"Табель по ном. гр. ср. сдельная"_s;
}

QString payrollSheetName()
{
    return u"Общий табель ЗП"_s;
}

report::Report pieceworkWorkbook(const Dataset &sheet, PieceworkMode mode, const QString &month)
{
    const bool withNight = mode == PieceworkMode::Household || mode == PieceworkMode::Average;
    const bool withRate = mode != PieceworkMode::General;
    report::Report r = monthSheet(pieceworkSheetName(mode), month, QPageLayout::Landscape);
    addWorkerColumns(r, withRate);

    const WorkerFields fields(sheet);
    report::Line line{report::LineKind::Detail, QStringList(r.columns.size()), false};
    r.lines.reserve(sheet.recordCount());
    for (int row = 0; row < sheet.recordCount(); ++row) {
        fields.put(sheet, row, line.cells, 0, withNight, withRate);
        r.lines.append(line);
    }
    return r;
}

report::Report groupWorkbook(const Dataset &sheet, GroupSheetKind kind, const QString &month)
{
    report::Report r = monthSheet(groupSheetName(kind), month, QPageLayout::Landscape);
    addColumn(r, kind == GroupSheetKind::Household ? u"ХОЗ. РАБОТЫ"_s : u"СР. СДЕЛЬНАЯ"_s, CellKind::Text);
    addWorkerColumns(r, true);

    const WorkerFields fields(sheet);
    const int groupEarnings = sheet.fieldIndex(u"f_price_nom"_s);
    constexpr int earningsColumn = 35; // "Итого (р.)"
    appendGrouped(
        r, sheet, {earningsColumn},
        [&](int row, QStringList &cells) { fields.put(sheet, row, cells, 1, true, true); },
        // The group's earnings of all its workers, also those without an
        // hours row in it.
        [&](int row, QList<Decimal> &totals) { totals[0] = decimalOf(sheet.valueAt(row, groupEarnings)); });
    return r;
}

report::Report payrollWorkbook(const Dataset &payroll, const QString &month)
{
    report::Report r = monthSheet(payrollSheetName(), month, QPageLayout::Portrait);
    addColumn(r, u"Общая ЗП"_s, CellKind::Text);
    addColumn(r, u"Фамилия И.О."_s, CellKind::Text);
    addColumn(r, u"Сумма (р.)"_s, CellKind::Money);
    addColumn(r, u"Сумма без РК (р.)"_s, CellKind::Money);

    const int fio = payroll.fieldIndex(u"fio"_s);
    const int sum = payroll.fieldIndex(u"sum_all"_s);
    const int sum12 = payroll.fieldIndex(u"sum_all_12"_s);
    appendGrouped(
        r, payroll, {2, 3},
        [&](int row, QStringList &cells) {
            cells[1] = payroll.valueAt(row, fio).toString().trimmed();
            cells[2] = monthCellText(payroll.valueAt(row, sum));
            cells[3] = monthCellText(payroll.valueAt(row, sum12));
        },
        [&](int row, QList<Decimal> &totals) {
            totals[0] = totals[0] + decimalOf(payroll.valueAt(row, sum));
            totals[1] = totals[1] + decimalOf(payroll.valueAt(row, sum12));
        });
    return r;
}

} // namespace kordel
