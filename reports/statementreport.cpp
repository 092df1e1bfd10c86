/*
 * Turns composed statements into report lines: for each, a title that starts a new page, the
 * worker's name, the piecework rows, the household and average-piecework rows, the period totals,
 * and a reconciliation ("Сверка") listing each figure of the other windows with its base and
 * differences. Builder appends lines to one report, and every section row is placed by the shared
 * Cell columns. statementsReport renders a ready list, statementReport a single statement, and
 * statementsFeed streams statements from the store in batches, reading the worker ids on its first
 * next() call.
 */
#include "reports/statementreport.h"

#include "core/vocabulary.h"
#include "reports/layouts.h"

using namespace Qt::StringLiterals;
using kordel::CellKind;
using kordel::report::Column;
using kordel::report::Line;
using kordel::report::LineKind;

namespace kordel::reports {

namespace {

// The columns every section shares; each section heads them with its own
// captions.
enum Cell { Date, Shift, Product, Operation, Pieces, Rejects, Price, Hours, Sum, Without, Marks, CellCount };

// Eleven columns in the order of the Cell enum, so a Cell value indexes both a column and a line's
// cells; captions stay empty because each section writes its own header line.
QList<Column> columns()
{
    return {Column{{}, 1.0, Qt::AlignLeft},
            Column{{}, 0.8, Qt::AlignLeft},
            Column{{}, 2.2, Qt::AlignLeft},
            Column{{}, 2.4, Qt::AlignLeft},
            Column{{}, 0.8, Qt::AlignRight, CellKind::Number},
            Column{{}, 0.8, Qt::AlignRight, CellKind::Number},
            Column{{}, 1.0, Qt::AlignRight, CellKind::Number},
            Column{{}, 0.8, Qt::AlignRight, CellKind::Number},
            Column{{}, 1.2, Qt::AlignRight, CellKind::Money},
            Column{{}, 1.2, Qt::AlignRight, CellKind::Money},
            Column{{}, 2.0, Qt::AlignLeft}};
}

// dd.MM.yyyy, written out: tens of thousands of lines carry a date.
QString date(const QDate &day)
{
    int year = 0, month = 0, dayOfMonth = 0;
    day.getDate(&year, &month, &dayOfMonth);
    // The hand-built text writes exactly two day, two month and four year digits, so invalid dates
    // and years outside 0–9999 fall back to QDate::toString.
    if (!day.isValid() || year < 0 || year > 9999)
        return day.toString(u"dd.MM.yyyy"_s);
    // Each digit is an offset from '0': day 5 gives 5 / 10 = 0 and 5 % 10 = 5, so "05".
    const char16_t text[10] = {
        char16_t(u'0' + dayOfMonth / 10), char16_t(u'0' + dayOfMonth % 10), u'.',
        char16_t(u'0' + month / 10),      char16_t(u'0' + month % 10),      u'.',
        char16_t(u'0' + year / 1000),     char16_t(u'0' + year / 100 % 10), char16_t(u'0' + year / 10 % 10),
        char16_t(u'0' + year % 10)};
    // QChar holds one UTF-16 unit, so the ten char16_t values read as ten characters.
    return QString(reinterpret_cast<const QChar *>(text), 10);
}

QString number(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QString();
}

QString money(const std::optional<Decimal> &value)
{
    return value ? value->toString(2) : QString();
}

// Only positive values get a '+'; zero shows without a sign.
QString signedMoney(const Decimal &value)
{
    const QString text = value.toString(2);
    return value > Decimal() ? u'+' + text : text;
}

// Same sign rule for hours: 3 becomes "+3", 0 stays "0".
QString signedHours(qint64 hours)
{
    return hours > 0 ? u'+' + QString::number(hours) : QString::number(hours);
}

QString shiftText(int shift)
{
    return shift == vocabulary::OvertimeShift ? u"Переработка"_s : QString::number(shift);
}

// The operation as the reports name it: the kind with its colour; the pay
// rows of the reserved kinds carry their code in the colour, not a colour.
QString operationText(const WorkRow &row)
{
    // Operations from FirstReserved on show only their kind, since their colour field holds a code
    // rather than a colour.
    if (row.operationId >= vocabulary::FirstReserved)
        return row.kind;
    return row.color > 0 ? row.kind + colourText(row.color) : row.kind;
}

class Builder
{
public:
    explicit Builder(report::Report &r) : m_r(r) {}

    // newPage is not part of Line's brace initialisation here, so it is set on the built line
    // afterwards.
    void line(LineKind kind, QStringList cells, bool bold = false, bool newPage = false)
    {
        Line l{kind, std::move(cells), bold};
        l.newPage = newPage;
        m_r.lines << l;
    }
    // A line of the section's columns.
    void row(LineKind kind, const QList<std::pair<Cell, QString>> &cells, bool bold = false)
    {
        // Cells not named stay empty; if a cell is named twice, the later text wins.
        QStringList texts(CellCount);
        for (const auto &[cell, text] : cells)
            texts[cell] = text;
        line(kind, texts, bold);
    }
    // Puts the caption in the Date column and fills hours, money with the coefficient, and money
    // without it.
    void total(const QString &caption, const Amount &amount, bool bold = true)
    {
        row(LineKind::GroupFooter,
            {{Date, caption},
             {Hours, QString::number(amount.hours)},
             {Sum, amount.money.toString(2)},
             {Without, withoutCoefficient(amount.money, 2)}},
            bold);
    }
    void linesSum(const Section &section)
    {
        // Shown only when adding up the kopeck-rounded lines differs from the total rounded once:
        // two lines of 0.333 give 0.33 + 0.33 = 0.66, while the total 0.666 rounds to 0.67.
        if (section.linesMoney != section.total.money)
            row(LineKind::GroupFooter, {{Date, u"Сумма строк (итог округлён одной суммой):"_s},
                                        {Sum, section.linesMoney.toString(2)}});
    }

private:
    report::Report &m_r;
};

void addStatement(report::Report &r, const Statement &s)
{
    Builder b(r);
    // newPage on the title makes every statement start on its own page when several share one
    // report.
    b.line(LineKind::ReportHeader, {statementTitle(s.period)}, true, true);
    b.line(LineKind::ReportHeader, {statementName(s)}, true);

    // The piecework section also appears with no shown lines when rows of another product kind
    // were hidden, so their count and sums are still reported.
    if (!s.work.isEmpty() || s.hidden.rows > 0) {
        b.line(LineKind::GroupHeader, {u"Сдельная работа"_s}, true);
        b.line(LineKind::GroupHeader,
               {u"Дата"_s,
                u"Смена"_s,
                u"Изделие"_s,
                u"Операция"_s,
                u"Кол-во"_s,
                u"Брак"_s,
                u"Цена"_s,
                u"Часы"_s,
                u"Сумма"_s,
                {},
                u"Отметки"_s},
               true);
        for (const WorkLine &line : s.work) {
            const WorkRow &w = line.row;
            QStringList cells(CellCount);
            cells[Date] = date(w.date);
            cells[Shift] = shiftText(w.shift);
            cells[Product] = w.product;
            cells[Operation] = operationText(w);
            cells[Pieces] = number(w.pieces);
            cells[Rejects] = number(w.rejects);
            cells[Price] = w.price ? w.price->toString() : QString();
            cells[Hours] = number(w.hours);
            cells[Sum] = money(line.sum);
            cells[Marks] = line.marks;
            b.line(LineKind::Detail, std::move(cells));
        }
        b.total(u"Итого:"_s, s.workTotal.total);
        b.linesSum(s.workTotal);
        if (s.hidden.rows > 0)
            b.row(LineKind::GroupFooter,
                  {{Date, u"Не показаны строки другого вида продукции: "_s + QString::number(s.hidden.rows)},
                   {Hours, QString::number(s.hidden.hours)},
                   {Sum, s.hidden.money.toString(2)}});
    }

    // A section with no lines is skipped entirely; its total still appears among the period totals
    // below.
    auto household = [&](const QString &caption, const QList<HouseholdLine> &lines, const Section &section) {
        if (lines.isEmpty())
            return;
        b.line(LineKind::GroupHeader, {caption}, true);
        b.line(LineKind::GroupHeader,
               {u"Дата"_s,
                u"Дн./ноч."_s,
                u"Номенклатура"_s,
                u"Работа"_s,
                u"Вых."_s,
                {},
                u"Цена"_s,
                u"Часы"_s,
                u"Сумма"_s,
                {},
                u"Отметки"_s},
               true);
        for (const HouseholdLine &line : lines) {
            const HouseholdRow &h = line.row;
            // A null night flag leaves the cell empty; any non-zero flag reads as night.
            const QString night = !h.night ? QString() : *h.night == 0 ? u"дн."_s : u"ноч."_s;
            b.row(LineKind::Detail, {{Date, date(h.date)},
                                     {Shift, night},
                                     {Product, h.group},
                                     {Operation, h.kindName},
                                     {Pieces, h.holiday && *h.holiday != 0 ? u"вых."_s : QString()},
                                     {Price, h.price ? h.price->toString() : QString()},
                                     {Hours, number(h.hours)},
                                     {Sum, money(line.sum)},
                                     {Marks, line.marks}});
        }
        b.total(u"Итого:"_s, section.total);
        // Parts are listed unless the only part is the day one, whose amount then equals the total
        // just printed.
        if (section.parts.size() > 1 ||
            (section.parts.size() == 1 && section.parts.first().caption != u"в т. ч. дн.:"_s)) {
            for (const Section::Part &part : section.parts)
                b.row(LineKind::GroupFooter, {{Date, part.caption},
                                              {Hours, QString::number(part.amount.hours)},
                                              {Sum, part.amount.money.toString(2)}});
        }
        b.linesSum(section);
    };
    household(u"Хозяйственные работы"_s, s.household, s.householdTotal);
    household(u"Среднесдельная оплата"_s, s.average, s.averageTotal);

    // The totals block: each section's total unbolded, then the bold period total and the hourly
    // rate.
    b.row(LineKind::GroupHeader,
          {{Date, u"Итоги"_s}, {Hours, u"Часы"_s}, {Sum, u"с р/к (р.)"_s}, {Without, u"без р/к (р.)"_s}},
          true);
    b.total(u"Сдельная работа"_s, s.workTotal.total, false);
    b.total(u"Хозяйственные работы"_s, s.householdTotal.total, false);
    b.total(u"Среднесдельная оплата"_s, s.averageTotal.total, false);
    b.total(u"Итого за период:"_s, s.total);
    // Rate cells stay empty when the statement has no piecework hours, as composeStatement then
    // sets no rate.
    b.row(LineKind::GroupFooter, {{Date, u"Цена ср. сд. за 1 ч.:"_s},
                                  {Sum, s.rate ? s.rate->toString(2) : QString()},
                                  {Without, s.rateWithout ? s.rateWithout->toString(2) : QString()}});

    b.row(LineKind::GroupHeader,
          {{Date, u"Сверка"_s}, {Price, u"Час (р.)"_s}, {Hours, u"Часы"_s}, {Sum, u"Сумма (р.)"_s}}, true);
    for (const Figure &f : s.figures) {
        QList<std::pair<Cell, QString>> cells{{Date, f.caption}};
        // A figure the window does not list shows only "не показан", with no rate, hours or money.
        if (f.listed) {
            if (f.rate)
                cells.append({Price, f.rate->toString(2)});
            if (f.hasHours)
                cells.append({Hours, QString::number(f.hours)});
            cells.append({Sum, f.money.toString(2)});
            // A figure repeated on several timesheet rows notes how many rows show it.
            if (f.rows > 1)
                cells.append({Marks, u"в "_s + QString::number(f.rows) + u" строках, по видам работ"_s});
        } else {
            cells.append({Marks, u"не показан"_s});
        }
        b.row(LineKind::Detail, cells);
        // The base and difference lines appear only when something differs; the base plus each
        // difference gives the figure printed above.
        if (f.differences.isEmpty())
            continue;
        QList<std::pair<Cell, QString>> base{{Date, u"    по листку"_s}, {Sum, f.base.money.toString(2)}};
        if (f.hasHours)
            base.append({Hours, QString::number(f.base.hours)});
        b.row(LineKind::Detail, base);
        for (const Difference &d : f.differences) {
            QList<std::pair<Cell, QString>> diff{{Date, u"    "_s + d.text}};
            // Hours are left out for figures without hours and for differences that change only
            // money.
            if (f.hasHours && d.hours != 0)
                diff.append({Hours, signedHours(d.hours)});
            diff.append({Sum, signedMoney(d.money)});
            b.row(LineKind::Detail, diff);
        }
    }
}

} // namespace

QString statementTitle(const Period &period)
{
    return u"Расчётный листок за период с "_s + date(period.from) + u" по "_s + date(period.to);
}

namespace {

report::Report statementsHead(const Period &period)
{
    report::Report r;
    r.name = u"Расчётные листки "_s + periodName(period);
    r.orientation = QPageLayout::Landscape;
    r.columns = columns();
    return r;
}

class StatementsFeed : public report::Feed
{
public:
    // Both batch sizes are raised to at least 1, so each next() with workers left advances and the
    // feed ends.
    StatementsFeed(const StatementStore &store, const Period &period, ProductKind kind, int first, int later)
        : m_store(store), m_period(period), m_kind(kind), m_first(std::max(1, first)),
          m_later(std::max(1, later))
    {}

    report::Report head() const override { return statementsHead(m_period); }

    bool next(report::Report &r) override
    {
        // The worker ids are read once, on the first next(), not when the feed is built.
        if (!m_started) {
            m_workers = m_store.statementWorkers(m_period);
            m_started = true;
        }
        // The first batch uses m_first and later ones m_later: with first 5, later 20 and 47
        // workers the batches are 5, 20, 20 and 2, and next() returns false after the last; with
        // no workers the batch is empty and the first call returns false.
        const QList<int> batch = m_workers.mid(m_next, m_next == 0 ? m_first : m_later);
        for (const Statement &s : m_store.statements(m_period, m_kind, batch))
            addStatement(r, s);
        m_next += batch.size();
        return m_next < m_workers.size();
    }

private:
    StatementStore m_store;
    Period m_period;
    ProductKind m_kind;
    int m_first, m_later;
    bool m_started = false;
    QList<int> m_workers;
    qsizetype m_next = 0;
};

} // namespace

// Every statement goes into one report, each starting on its own page through its title line.
report::Report statementsReport(const QList<Statement> &statements, const Period &period)
{
    report::Report r = statementsHead(period);
    // About ninety lines a statement.
    r.lines.reserve(qsizetype(statements.size()) * 90);
    for (const Statement &s : statements)
        addStatement(r, s);
    return r;
}

std::unique_ptr<report::Feed> statementsFeed(const StatementStore &store, const Period &period,
                                             ProductKind kind, int firstBatch, int laterBatch)
{
    return std::make_unique<StatementsFeed>(store, period, kind, firstBatch, laterBatch);
}

// A single statement's report is named by the worker and the period, with the same landscape
// layout and columns as the combined one.
report::Report statementReport(const Statement &statement)
{
    report::Report r;
    r.name = u"Расчётный листок "_s + statementName(statement) + u' ' + periodName(statement.period);
    r.orientation = QPageLayout::Landscape;
    r.columns = columns();
    addStatement(r, statement);
    return r;
}

} // namespace kordel::reports
