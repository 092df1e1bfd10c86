/*
 * Turns the store's rows into report tables. Each builder walks rows already sorted by their
 * grouping key and cuts them into runs sharing a key, using `runs` or `WorkerRuns`. For each run
 * it emits a header, detail lines and footers, and it keeps Decimal totals for the report footer.
 * The two worker reports share one skeleton: a begin function sets the title and columns, a lines
 * function lays out one worker and adds to two accumulators, and an end function writes the report
 * footers. `byWorker` drives that skeleton over an in-memory list, and `WorkerFeed` drives it over
 * the store batch by batch, so both give the same lines.
 */
#include "reports/layouts.h"

#include <functional>

using namespace Qt::StringLiterals;
using kordel::CellKind;
using kordel::report::Column;
using kordel::report::Line;
using kordel::report::LineKind;

namespace kordel::reports {

namespace {

// Parsed once; the dereference relies on the literal being a valid decimal. `withoutCoefficient`
// and the hourly price without the coefficient both divide by this value.
const Decimal coefficient = *Decimal::parse(u"1.2");

// Text without a fixed number of decimals, used for hours, rejects and quantities; money goes
// through `masked` instead.
QString plain(const Decimal &value)
{
    return value.toString();
}

Line line(LineKind kind, QStringList cells, bool bold = false)
{
    return Line{kind, std::move(cells), bold};
}

// A report of the period: its title, and its name for saved files and
// print jobs ("Отчет по продукции 01.12.2024–31.12.2024").
report::Report titled(const QString &name, const Period &period)
{
    report::Report r;
    r.title = reportTitle(name, period);
    // `periodName` takes `to` as the day after the last, so a month's period names its first and
    // last days.
    r.name = name + u' ' + periodName(period);
    return r;
}

// Rows [begin, end) sharing a key, in order.
template <typename Row, typename Key>
QList<std::pair<int, int>> runs(const QList<Row> &rows, int begin, int end, Key key)
{
    // Rows must arrive sorted by key, because equal keys that are not adjacent make separate runs.
    // Example with keys A A B on rows 0..3: at i=2 the key differs and (0,2) is closed; at i=3 ==
    // end, (2,3) is closed; the result is [(0,2),(2,3)].
    QList<std::pair<int, int>> groups;
    int start = begin;
    // The pass at i == end closes the last run. With begin == end the loop never runs, so an empty
    // range gives no groups and `rows[start]` is never read.
    for (int i = begin + 1; i <= end; ++i) {
        if (i == end || key(rows[i]) != key(rows[start])) {
            groups.append({start, i});
            start = i;
        }
    }
    return groups;
}

} // namespace

QString reportTitle(const QString &name, const Period &period)
{
    return u"   "_s + name + u" за период с "_s + period.from.toString(u"dd.MM.yyyy"_s) + u" по "_s +
           period.to.toString(u"dd.MM.yyyy"_s);
}

QString periodName(const Period &period)
{
    const QString format = u"dd.MM.yyyy"_s;
    // An empty or reversed period is named by its dates as chosen.
    const QDate last = period.to > period.from ? period.to.addDays(-1) : period.to;
    // A period from one month's first day to the next month's first gives that month's first and
    // last days. A one-day period (to = from + 1) gives last == from and a single date. An empty
    // or reversed period has last equal to `to`.
    if (last == period.from)
        return period.from.toString(format);
    return period.from.toString(format) + u'–' + last.toString(format);
}

QString masked(const Decimal &value, int decimals)
{
    return value.toString(decimals);
}

QString withoutCoefficient(const Decimal &value, int decimals)
{
    // Example: 120.00 at 2 decimals gives 100.00.
    return Decimal::divide(value, coefficient, decimals).toString(decimals);
}

QString colourText(int color)
{
    // Colour 0 and negative colours fall through to a single blank, so the column is never empty.
    if (color == 1)
        return u" (грунт)"_s;
    if (color > 1)
        return u" (RAL: "_s + QString::number(color) + u')';
    return u" "_s;
}

QString workbookOperation(const QString &vid, int color)
{
    // Unlike `colourText`, a colour of 0 or below leaves the operation name alone, with no
    // trailing blank.
    if (color == 1)
        return vid + u" (грунт)"_s;
    if (color > 1)
        return vid + u" (цвет: "_s + QString::number(color) + u')';
    return vid;
}

namespace {

// The rows of one worker at a time, in the report's order: a report is
// built as its rows arrive, never holding them all.
template <typename Row> class WorkerRuns
{
public:
    // The callback receives each finished worker's rows, always at least one row.
    explicit WorkerRuns(std::function<void(const QList<Row> &)> worker) : m_worker(std::move(worker)) {}

    void add(Row row)
    {
        // A new worker starts when either the id or the name differs from the first row of the
        // current run. Rows must arrive grouped that way, or one worker becomes several groups.
        if (!m_rows.isEmpty() &&
            (row.workerId != m_rows.constFirst().workerId || row.fio != m_rows.constFirst().fio))
            flush();
        m_rows.append(std::move(row));
    }
    // Must be called after the last `add`, or the last worker's rows never reach the callback.
    // Because it returns early on an empty list, a second call is harmless.
    void flush()
    {
        if (m_rows.isEmpty())
            return;
        m_worker(m_rows);
        // The list is cleared only after the callback returns, so the callback may read the rows
        // but must copy anything it keeps.
        m_rows.clear();
    }

private:
    std::function<void(const QList<Row> &)> m_worker;
    QList<Row> m_rows;
};

report::Report workerDetailBegin(const Period &period)
{
    report::Report r = titled(u"Детальный отчет по рабочим"_s, period);
    // Seven columns; every line below carries seven cells in this order.
    r.columns = {Column{u"Изделие"_s, 2.2, Qt::AlignLeft},
                 Column{u"Операция"_s, 2.2, Qt::AlignLeft},
                 Column{u"Вид продукции"_s, 2.6, Qt::AlignLeft},
                 Column{u"Часы"_s, 1.0, Qt::AlignRight, CellKind::Number},
                 Column{u"Брак"_s, 1.0, Qt::AlignRight, CellKind::Number},
                 Column{u"Количество"_s, 1.6, Qt::AlignRight, CellKind::Number},
                 Column{u"Сумма"_s, 2.6, Qt::AlignRight, CellKind::Money}};
    return r;
}

// One worker's lines; adds the worker's figures to the report's.
void workerDetailLines(report::Report &r, const QList<WorkerDetailRow> &rows, Decimal &reportQuantity,
                       Decimal &reportAmount)
{
    // The list is never empty, because `WorkerRuns` only flushes non-empty runs. The name and the
    // household figures come from the first row, since the store repeats them on every line of a
    // worker.
    const WorkerDetailRow &worker = rows.constFirst();
    r.lines << line(LineKind::GroupHeader,
                    {worker.fio, {}, {}, u"Часы"_s, u"Брак"_s, u"Количество"_s, u"Сумма"_s}, true);
    Decimal hours, rejects, quantity, amount;
    for (const WorkerDetailRow &row : rows) {
        r.lines << line(LineKind::Detail, {row.marka, row.vid, kindText(row.naimen), plain(row.hours),
                                           plain(row.rejects), plain(row.quantity), masked(row.amount, 2)});
        hours = hours + row.hours;
        rejects = rejects + row.rejects;
        quantity = quantity + row.quantity;
        amount = amount + row.amount;
    }
    // These two accumulators belong to the driver (`byWorker` or `WorkerFeed`) and persist across
    // workers. Here they collect the quantity and the piecework amount for `workerDetailEnd`.
    reportQuantity = reportQuantity + quantity;
    reportAmount = reportAmount + amount;

    auto footer = [&](QStringList cells, bool bold = false) {
        r.lines << line(LineKind::GroupFooter, std::move(cells), bold);
    };
    // The hours cell is left empty here; the piecework hours appear on the "Сдел." line below.
    footer({u"Всего:"_s, {}, {}, {}, plain(rejects), plain(quantity), masked(amount, 2)}, true);
    // A caption line that relabels the hours column and the last two columns for the money lines
    // that follow.
    footer({{}, {}, {}, u"Часы"_s, {}, u"Сумма с р/к (р.)"_s, u"Сумма без р/к (р.)"_s}, true);
    auto money = [&](const QString &caption, const QString &hoursText, const Decimal &sum) {
        footer({caption, {}, {}, hoursText, {}, masked(sum, 2), withoutCoefficient(sum, 2)});
    };
    money(u"Хоз. раб. (дн.)"_s, plain(worker.householdHours), worker.household);
    money(u"Хоз. раб. (нч.)"_s, plain(worker.householdNightHours), worker.householdNight);
    money(u"Ср. сд. (дн.)"_s, plain(worker.averageHours), worker.average);
    money(u"Ср. сд. (нч.)"_s, plain(worker.averageNightHours), worker.averageNight);
    money(u"Сдел."_s, masked(hours, 2), amount);
    // Example: piecework hours 100, household day hours 10, average day hours 5 and no night hours
    // give 115.
    const Decimal allHours = hours + worker.householdHours + worker.householdNightHours +
                             worker.averageHours + worker.averageNightHours;
    const Decimal allMoney =
        amount + worker.household + worker.householdNight + worker.average + worker.averageNight;
    money(u"Итого:"_s, masked(allHours, 2), allMoney);
    // A worker without piecework hours has no hourly price: left empty
    // rather than divided by zero.
    QString price, priceWithout;
    if (!hours.isZero()) {
        // Example: 1200.00 over 100 hours gives 12.00. Without the coefficient the divisor is 100
        // × 1.2 = 120, giving 10.00.
        price = masked(Decimal::divide(amount, hours, 2), 2);
        priceWithout = masked(Decimal::divide(amount, hours * coefficient, 2), 2);
    }
    footer({u"Цена ср. сд. за 1 ч.:"_s, {}, {}, {}, {}, price, priceWithout});
}

// The household and average lines use the period-wide totals from `householdTotals`, which are not
// restricted to workers listed in the journal. They are not the sum of the per-worker household
// figures above.
void workerDetailEnd(report::Report &r, const HouseholdTotals &all, const Decimal &reportQuantity,
                     const Decimal &reportAmount)
{
    auto footer = [&](QStringList cells) { r.lines << line(LineKind::ReportFooter, std::move(cells), true); };
    footer({u"Итого по отчету:"_s, {}, {}, {}, {}, plain(reportQuantity), masked(reportAmount, 2)});
    footer({u"Хоз.р.:"_s, {}, {}, {}, {}, masked(all.household, 2), withoutCoefficient(all.household, 2)});
    footer({u"Ср.сд.:"_s, {}, {}, {}, {}, masked(all.average, 2), withoutCoefficient(all.average, 2)});
    const Decimal total = reportAmount + all.household + all.average;
    footer({u"Итого:"_s, {}, {}, {}, {}, masked(total, 2), withoutCoefficient(total, 2)});
}

// Builds a worker report from rows handed on in its order.
template <typename Row, typename Begin, typename Lines, typename End>
report::Report byWorker(const std::function<void(const std::function<void(const Row &)> &)> &read,
                        const HouseholdTotals &all, const Period &period, Begin begin, Lines lines, End end)
{
    // `first` and `second` are handed by reference to every `lines` call and then to `end`. The
    // detailed report uses them as quantity and amount; the summary uses only the first.
    report::Report r = begin(period);
    Decimal first, second;
    WorkerRuns<Row> runs([&](const QList<Row> &rows) { lines(r, rows, first, second); });
    // `read` must deliver rows grouped by worker. The flush that follows emits the last worker,
    // which no later row would close.
    read([&](const Row &row) { runs.add(row); });
    runs.flush();
    end(r, all, first, second);
    return r;
}

} // namespace

report::Report workerDetailReport(const QList<WorkerDetailRow> &rows, const HouseholdTotals &all,
                                  const Period &period)
{
    // Wraps the in-memory list in a reader, so the list and the batched feed share one skeleton.
    return byWorker<WorkerDetailRow>(
        [&](const std::function<void(const WorkerDetailRow &)> &each) {
            for (const WorkerDetailRow &row : rows)
                each(row);
        },
        all, period, workerDetailBegin, workerDetailLines, workerDetailEnd);
}

report::Report productDetailReport(const QList<ProductDetailRow> &rows, const Period &period)
{
    report::Report r = titled(u"Детальный отчет по продукции"_s, period);
    r.columns = {Column{u"Изделие"_s, 2.2, Qt::AlignLeft},
                 Column{u"Операция"_s, 2.2, Qt::AlignLeft},
                 Column{u"Цвет"_s, 0.8, Qt::AlignRight, CellKind::Integer},
                 Column{u"Вид продукции"_s, 2.6, Qt::AlignLeft},
                 Column{u"Брак"_s, 1.0, Qt::AlignRight, CellKind::Number},
                 Column{u"Коробки"_s, 1.3, Qt::AlignRight, CellKind::Number},
                 Column{u"Кол-во"_s, 1.3, Qt::AlignRight, CellKind::Number},
                 Column{u"Сумма"_s, 1.8, Qt::AlignRight, CellKind::Money}};
    Decimal allRejects, allBoxes, allQuantity, allAmount;
    // Products are grouped by `nom` alone, so the rows must be ordered by it; the store orders by
    // product name first.
    for (const auto &[begin, end] :
         runs(rows, 0, int(rows.size()), [](const ProductDetailRow &row) { return row.nom; })) {
        r.lines << line(LineKind::GroupHeader, {rows[begin].nom}, true);
        Decimal rejects, boxes, quantity, amount;
        for (int i = begin; i < end; ++i) {
            const ProductDetailRow &row = rows[i];
            // Colour is printed as the raw number here, unlike the summary report's `colourText`.
            r.lines << line(LineKind::Detail, {row.marka, row.vid, QString::number(row.color),
                                               kindText(row.naimen), plain(row.rejects), plain(row.boxes),
                                               plain(row.quantity), masked(row.amount, 3)});
            rejects = rejects + row.rejects;
            boxes = boxes + row.boxes;
            quantity = quantity + row.quantity;
            amount = amount + row.amount;
        }
        // Each detail amount shows three decimals, but the group and report totals show two; boxes
        // are plain per line and fixed to two in the totals.
        r.lines << line(
            LineKind::GroupFooter,
            {u"Всего:"_s, {}, {}, {}, plain(rejects), masked(boxes, 2), plain(quantity), masked(amount, 2)},
            true);
        allRejects = allRejects + rejects;
        allBoxes = allBoxes + boxes;
        allQuantity = allQuantity + quantity;
        allAmount = allAmount + amount;
    }
    r.lines << line(LineKind::ReportFooter,
                    {u"Итого:"_s,
                     {},
                     {},
                     {},
                     plain(allRejects),
                     masked(allBoxes, 2),
                     plain(allQuantity),
                     masked(allAmount, 2)},
                    true);
    return r;
}

namespace {

report::Report workerSummaryBegin(const Period &period)
{
    report::Report r = titled(u"Отчет по рабочим"_s, period);
    // Five columns; the lines below fill them in this order.
    r.columns = {Column{u"Вид продукции"_s, 2.4, Qt::AlignLeft}, Column{u"Операция"_s, 3.0, Qt::AlignLeft},
                 Column{u"Количество"_s, 1.5, Qt::AlignRight, CellKind::Number},
                 Column{u"Сумма"_s, 1.8, Qt::AlignRight, CellKind::Money},
                 Column{u"Сумма без Р/К"_s, 1.8, Qt::AlignRight, CellKind::Money}};
    return r;
}

// One worker's lines; adds the worker's piecework to the report's.
void workerSummaryLines(report::Report &r, const QList<WorkerSummaryRow> &rows, Decimal &reportAmount,
                        Decimal &)
{
    const WorkerSummaryRow &worker = rows.constFirst();
    r.lines << line(LineKind::GroupHeader, {worker.fio, {}, {}, {}, u"Сумма без Р/К"_s}, true);
    Decimal workerAmount;
    // Groups by the pair (name, id), so two products sharing a name but not an id stay apart.
    for (const auto &[groupBegin, groupEnd] :
         runs(rows, 0, int(rows.size()),
              [](const WorkerSummaryRow &row) { return std::pair(row.nom, row.nomId); })) {
        const WorkerSummaryRow &group = rows[groupBegin];
        // Not bold, so the product header sits visually under the worker's bold header.
        r.lines << line(LineKind::GroupHeader, {group.nom}, false);
        Decimal quantity, amount;
        for (int i = groupBegin; i < groupEnd; ++i) {
            const WorkerSummaryRow &row = rows[i];
            r.lines << line(LineKind::Detail,
                            {kindText(row.naimen), row.vid, plain(row.quantity), masked(row.amount, 3)});
            quantity = quantity + row.quantity;
            amount = amount + row.amount;
        }
        // The product's household and average money go in the caption cell. They are read from the
        // group's first row, since the store repeats them on each line of that product.
        r.lines << line(LineKind::GroupFooter,
                        {u"Хоз.р.: "_s + plain(group.household) + u"   Ср. сд.: "_s + plain(group.average),
                         {},
                         plain(quantity),
                         masked(amount, 3),
                         withoutCoefficient(amount, 3)});
        // Example: piecework 500.000, household 100 and average 50 give an "Итого:" of 650.000.
        const Decimal total = amount + group.household + group.average;
        r.lines << line(LineKind::GroupFooter,
                        {u"Итого:"_s, {}, {}, masked(total, 3), withoutCoefficient(total, 3)}, true);
        workerAmount = workerAmount + amount;
    }
    r.lines << line(
        LineKind::GroupFooter,
        {u"Всего по работнику:"_s, {}, {}, masked(workerAmount, 2), withoutCoefficient(workerAmount, 2)},
        true);
    // `allOwn` is the store's sum of every household record of the worker in the period, not
    // filtered by kind.
    const Decimal withHousehold = workerAmount + worker.allOwn;
    r.lines << line(
        LineKind::GroupFooter,
        {u"С хоз. работами:"_s, {}, {}, masked(withHousehold, 3), withoutCoefficient(withHousehold, 3)},
        true);
    // Only piecework reaches the report's amount; household and average money enter in
    // `workerSummaryEnd` from the period-wide totals.
    reportAmount = reportAmount + workerAmount;
}

void workerSummaryEnd(report::Report &r, const HouseholdTotals &all, const Decimal &reportAmount,
                      const Decimal &)
{
    auto footer = [&](QStringList cells) { r.lines << line(LineKind::ReportFooter, std::move(cells), true); };
    footer({u"Сдел.:"_s, {}, {}, masked(reportAmount, 2), withoutCoefficient(reportAmount, 2)});
    footer({u"Хоз.р.:"_s, {}, {}, masked(all.household, 2), withoutCoefficient(all.household, 2)});
    footer({u"Ср.сд.:"_s, {}, {}, masked(all.average, 2), withoutCoefficient(all.average, 2)});
    const Decimal total = reportAmount + all.household + all.average;
    footer({u"Итого:"_s, {}, {}, masked(total, 2), withoutCoefficient(total, 2)});
}

} // namespace

report::Report workerSummaryReport(const QList<WorkerSummaryRow> &rows, const HouseholdTotals &all,
                                   const Period &period)
{
    return byWorker<WorkerSummaryRow>(
        [&](const std::function<void(const WorkerSummaryRow &)> &each) {
            for (const WorkerSummaryRow &row : rows)
                each(row);
        },
        all, period, workerSummaryBegin, workerSummaryLines, workerSummaryEnd);
}

namespace {

// A worker report read batch by batch of workers in the report's order.
// Each batch's rows are read whole before they become lines, so a failed
// read leaves the report at the end of a batch.
template <typename Row> class WorkerFeed : public report::Feed
{
public:
    using Read = void (ReportStore::*)(const Period &, ProductKind, const QList<int> &,
                                       const std::function<void(const Row &)> &) const;
    using Begin = report::Report (*)(const Period &);
    using Lines = void (*)(report::Report &, const QList<Row> &, Decimal &, Decimal &);
    using End = void (*)(report::Report &, const HouseholdTotals &, const Decimal &, const Decimal &);

    WorkerFeed(const ReportStore &store, const Period &period, ProductKind kind, WorkerBatches batches,
               Read read, Begin begin, Lines lines, End end)
        : m_store(store), m_period(period), m_kind(kind), m_batches(batches), m_read(read), m_begin(begin),
          m_lines(lines), m_end(end)
    {}

    // Returns the title and columns only; `next` appends lines to the report built from it.
    report::Report head() const override { return m_begin(m_period); }

    bool next(report::Report &r) override
    {
        // Once the report footers are written, further calls add nothing.
        if (m_done)
            return false;
        // The totals and the worker list are read on the first `next`, so building a feed touches
        // no database. If either read throws, `m_started` stays false and the next call tries
        // again.
        if (!m_started) {
            m_all = m_store.householdTotals(m_period);
            m_workers = m_store.reportWorkers(m_period);
            m_started = true;
        }
        // The size is at least 1, so a zero or negative setting still advances. Example with the
        // defaults and 1000 workers: batches of 40, 600 and 360. The first two calls return true;
        // the third writes the footers and returns false. With no workers the first call goes
        // straight to the footers.
        const int size = std::max(1, m_next == 0 ? m_batches.first : m_batches.later);
        const QList<int> batch = m_workers.mid(m_next, size);
        QList<Row> rows;
        (m_store.*m_read)(m_period, m_kind, batch, [&](const Row &row) { rows << row; });
        // A worker never spans two batches, because batches split the id list, and each batch is
        // flushed at its end.
        WorkerRuns<Row> runs([&](const QList<Row> &worker) { m_lines(r, worker, m_first, m_second); });
        for (Row &row : rows)
            runs.add(std::move(row));
        runs.flush();
        // The position advances only after the batch's lines are in `r`. If the read throws,
        // calling `next` again reads the same batch.
        m_next += batch.size();
        if (m_next < m_workers.size())
            return true;
        m_end(r, m_all, m_first, m_second);
        m_done = true;
        return false;
    }

private:
    // Held by value, so the feed does not depend on the caller's store staying alive.
    ReportStore m_store;
    Period m_period;
    ProductKind m_kind;
    WorkerBatches m_batches;
    Read m_read;
    Begin m_begin;
    Lines m_lines;
    End m_end;
    bool m_started = false;
    bool m_done = false;
    HouseholdTotals m_all;
    QList<int> m_workers;
    qsizetype m_next = 0;
    // The two running accumulators handed to the lines and end functions, carried across batches.
    Decimal m_first, m_second;
};

} // namespace

std::unique_ptr<report::Feed> workerDetailFeed(const ReportStore &store, const Period &period,
                                               ProductKind kind, WorkerBatches batches)
{
    using Feed = WorkerFeed<WorkerDetailRow>;
    // The cast selects the batch overload among the overloads of `workerDetail`.
    return std::make_unique<Feed>(store, period, kind, batches,
                                  static_cast<Feed::Read>(&ReportStore::workerDetail), workerDetailBegin,
                                  workerDetailLines, workerDetailEnd);
}

std::unique_ptr<report::Feed> workerSummaryFeed(const ReportStore &store, const Period &period,
                                                ProductKind kind, WorkerBatches batches)
{
    using Feed = WorkerFeed<WorkerSummaryRow>;
    return std::make_unique<Feed>(store, period, kind, batches,
                                  static_cast<Feed::Read>(&ReportStore::workerSummary), workerSummaryBegin,
                                  workerSummaryLines, workerSummaryEnd);
}

report::Report workerDetailReport(const ReportStore &store, const Period &period, ProductKind kind)
{
    // Uses the default batch sizes.
    return report::drain(*workerDetailFeed(store, period, kind));
}

report::Report workerSummaryReport(const ReportStore &store, const Period &period, ProductKind kind)
{
    return report::drain(*workerSummaryFeed(store, period, kind));
}

report::Report productSummaryReport(const QList<ProductSummaryRow> &rows, const Period &period)
{
    report::Report r = titled(u"Отчет по продукции"_s, period);
    r.columns = {Column{u"Вид продукции"_s, 2.4, Qt::AlignLeft}, Column{u"Операция"_s, 3.0, Qt::AlignLeft},
                 Column{u"Цвет"_s, 1.6, Qt::AlignLeft},
                 Column{u"Коробки"_s, 1.5, Qt::AlignRight, CellKind::Number},
                 Column{u"Количество"_s, 1.5, Qt::AlignRight, CellKind::Number}};
    Decimal allBoxes, allQuantity;
    for (const auto &[begin, end] :
         runs(rows, 0, int(rows.size()), [](const ProductSummaryRow &row) { return row.nom; })) {
        r.lines << line(LineKind::GroupHeader, {rows[begin].nom}, true);
        Decimal boxes, quantity;
        for (int i = begin; i < end; ++i) {
            const ProductSummaryRow &row = rows[i];
            // Unlike the workbook, the colour goes in its own column through `colourText`.
            r.lines << line(LineKind::Detail, {kindText(row.naimen), row.vid, colourText(row.color),
                                               plain(row.boxes), plain(row.quantity)});
            boxes = boxes + row.boxes;
            quantity = quantity + row.quantity;
        }
        r.lines << line(LineKind::GroupFooter, {u"Всего:"_s, {}, {}, plain(boxes), plain(quantity)}, true);
        allBoxes = allBoxes + boxes;
        allQuantity = allQuantity + quantity;
    }
    // The boxes total is fixed to whole units, while the quantity total stays plain.
    r.lines << line(LineKind::ReportFooter, {u"Итого:"_s, {}, {}, masked(allBoxes, 0), plain(allQuantity)},
                    true);
    return r;
}

report::CellSheet productSummarySheet(const QList<ProductSummaryRow> &rows)
{
    report::CellSheet sheet;
    CellOptions caption;
    caption.bold = true;
    caption.kind = CellKind::Text;
    const QStringList captions{u"Наименование"_s, u"Операция"_s, u"Вид продукции"_s, u"Коробки"_s,
                               u"Кол-во"_s};
    for (int c = 0; c < captions.size(); ++c)
        sheet.put(1, c + 1, captions[c], caption);
    // The repeated range is row 1 alone, the captions.
    sheet.print.repeatFirstRow = 1;
    sheet.print.repeatLastRow = 1;

    const CellOptions text{false, CellKind::Text};
    const CellOptions boxes{false, CellKind::Number};
    const CellOptions pieces{false, CellKind::Integer};
    // Five cells per product row, on top of the caption cells already placed.
    sheet.cells.reserve(sheet.cells.size() + rows.size() * 5);
    int r = 1;
    for (const ProductSummaryRow &row : rows) {
        ++r;
        sheet.put(r, 1, row.nom, text);
        sheet.put(r, 2, workbookOperation(row.vid, row.color), text);
        sheet.put(r, 3, kindText(row.naimen), text);
        sheet.put(r, 4, row.boxes.toString(), boxes);
        // Pieces are rounded to whole units before being written as integers; boxes keep full
        // precision.
        sheet.put(r, 5, row.quantity.rounded(0).toString(), pieces);
    }
    return sheet;
}

} // namespace kordel::reports
