#include "reports/statement.h"

#include "core/vocabulary.h"

#include <QHash>
#include <QStringList>
#include <functional>

using namespace Qt::StringLiterals;

namespace kordel::reports {

namespace {

namespace v = vocabulary;

const Decimal coefficient = *Decimal::parse(u"1.2");
const Decimal nightFactor = *Decimal::parse(u"0.2");

Decimal kopecks(const Decimal &value)
{
    return value.rounded(2);
}

bool isHouseholdWork(int kind)
{
    return kind == v::HouseholdWork || kind == v::HouseholdWork2 || kind == v::HouseholdWork3;
}

// A record the timesheets of household works or of average piecework list:
// one of their kinds with a night flag of 0 or 1.
bool isListedRecord(const HouseholdRow &row)
{
    return v::isHouseholdKind(row.kind) && row.night && (*row.night == 0 || *row.night == 1);
}

bool isPositive(const std::optional<int> &value)
{
    return value && *value > 0;
}

bool isPositive(const std::optional<Decimal> &value)
{
    return value && *value > Decimal();
}

// Hours, the exact money and the rows of a set of rows, and that money as
// the database rounds one sum.
struct Sum
{
    qint64 hours = 0;
    Decimal exact;
    int rows = 0;

    template <typename Row> void add(const Row &row)
    {
        ++rows;
        if (row.hours)
            hours += *row.hours;
        if (const auto amount = row.amount())
            exact = exact + *amount;
    }
    Amount rounded() const { return Amount{hours, kopecks(exact), rows}; }
};

template <typename Row> Decimal sumOfKopecks(const QList<const Row *> &rows)
{
    Decimal sum;
    for (const Row *row : rows) {
        if (const auto amount = row->amount())
            sum = sum + kopecks(*amount);
    }
    return sum;
}

template <typename Row> qint64 hoursOf(const QList<const Row *> &rows)
{
    qint64 hours = 0;
    for (const Row *row : rows) {
        if (row->hours)
            hours += *row->hours;
    }
    return hours;
}

QString counted(const QString &text, qsizetype rows)
{
    return text + u" ("_s + QString::number(rows) + u')';
}

// Moves the rows that match out of `rows`; returns them.
template <typename Row>
QList<const Row *> takeOut(QList<const Row *> &rows, const std::function<bool(const Row &)> &matches)
{
    QList<const Row *> taken, kept;
    for (const Row *row : std::as_const(rows))
        (matches(*row) ? taken : kept) << row;
    rows = kept;
    return taken;
}

// Builds a figure step by step from the statement's own: each step changes
// the figure's rows or rounding and says why.
class FigureBuilder
{
public:
    FigureBuilder(QString caption, qint64 hours, Decimal money) : m_hours(hours), m_money(std::move(money))
    {
        m_figure.caption = std::move(caption);
        m_figure.base = Amount{m_hours, m_money, 0};
    }

    // The figure is now `hours` and `money`; the change is told by `text`
    // unless nothing changed.
    void step(const QString &text, qint64 hours, const Decimal &money, bool always = false)
    {
        const Difference difference{text, hours - m_hours, money - m_money};
        if (always || difference.hours != 0 || !difference.money.isZero())
            m_figure.differences << difference;
        m_hours = hours;
        m_money = money;
    }
    // The window does not list the worker: it shows nothing of him.
    void absent(const QString &why)
    {
        step(why, 0, Decimal(), true);
        m_figure.listed = false;
    }
    Figure &figure() { return m_figure; }
    Figure finish(bool hasHours = true)
    {
        m_figure.hasHours = hasHours;
        m_figure.hours = m_hours;
        m_figure.money = m_money;
        if (!m_figure.listed)
            m_figure.rate.reset();
        return m_figure;
    }

private:
    Figure m_figure;
    qint64 m_hours;
    Decimal m_money;
};

const QString notListed = u": работник не показан"_s;

QString workMarks(const WorkRow &row)
{
    QStringList marks;
    if (!row.mark || *row.mark == v::MarkForemen)
        marks << u"не видна в журнале"_s;
    else if (!v::isAccepted(*row.mark))
        marks << u"не принята"_s;
    if (!row.productKnown)
        marks << u"изделие удалено"_s;
    else if (!row.groupKnown)
        marks << u"изделие без группы"_s;
    if (!row.operationKnown)
        marks << u"операция удалена"_s;
    else if (!row.kindKnown)
        marks << u"вид операции удалён"_s;
    const auto amount = row.amount();
    if (!amount)
        marks << u"нет суммы"_s;
    else if (!amount->isZero() && !(isPositive(row.price) && isPositive(row.pieces)))
        marks << u"не в итоге «Сделка:»"_s;
    return marks.join(u"; "_s);
}

// The average-piecework price a record gets when the month's price is
// computed: the worker's journal money per hour of the month, raised for
// night and doubled for a day off; 0 without hours or outside the book.
Decimal averagePrice(const HouseholdRow &row, const Decimal &money, qint64 hours, bool inBook)
{
    if (!inBook || hours == 0 || !row.night)
        return Decimal();
    Decimal factor = Decimal::fromInt(1) + Decimal::fromInt(*row.night) * nightFactor;
    if (!row.holiday || *row.holiday != 0)
        factor = factor * Decimal::fromInt(2);
    return Decimal::divide(money * factor, Decimal::fromInt(hours), 2);
}

} // namespace

std::optional<Decimal> WorkRow::amount() const
{
    if (!pieces || !rejects || !price)
        return std::nullopt;
    return Decimal::fromInt(*pieces - *rejects) * *price;
}

std::optional<Decimal> HouseholdRow::amount() const
{
    if (!hours || !price)
        return std::nullopt;
    return Decimal::fromInt(*hours) * *price;
}

bool isWholeMonth(const Period &period)
{
    return period.from.isValid() && period.from.day() == 1 && period.to == period.from.addMonths(1);
}

QString statementName(const Statement &statement)
{
    const QString number = u"№ "_s + QString::number(statement.workerId);
    if (statement.name.trimmed().isEmpty())
        return number;
    return statement.namesake ? statement.name.trimmed() + u" ("_s + number + u')' : statement.name.trimmed();
}

Statement composeStatement(const StatementSource &source, const Period &period, ProductKind kind)
{
    Statement s;
    s.workerId = source.workerId;
    s.name = source.name;
    s.namesake = source.namesake;
    s.period = period;
    const bool month = isWholeMonth(period);
    const WorkerPresence &presence = source.presence;

    // Journal rows: those of the kind asked are shown, the others only
    // counted where the windows count every kind.
    QList<const WorkRow *> shown, hidden, journal;
    Sum shownSum, hiddenSum, journalSum;
    for (const WorkRow &row : source.work) {
        journal << &row;
        journalSum.add(row);
        const bool ofKind = kind == ProductKind::All || (row.operationKnown && kindAccepts(kind, row.naimen));
        if (ofKind) {
            shown << &row;
            shownSum.add(row);
            const auto amount = row.amount();
            s.work << WorkLine{row, amount ? std::optional(kopecks(*amount)) : std::nullopt, workMarks(row)};
        } else {
            hidden << &row;
            hiddenSum.add(row);
        }
        if (const auto amount = row.amount(); amount && isPositive(row.price) && isPositive(row.pieces))
            s.panelPiecework = s.panelPiecework + *amount;
    }
    s.hidden = hiddenSum.rounded();
    s.workTotal.total = shownSum.rounded();
    s.workTotal.linesMoney = sumOfKopecks(shown);

    // Household records by section and by the parts the timesheets round
    // on their own: day, night, and what none of them lists.
    Sum parts[2][3]; // [household works, average][day, night, other]
    Sum allRecords;
    QList<const HouseholdRow *> records;
    for (const HouseholdRow &row : source.household) {
        records << &row;
        allRecords.add(row);
        const int section = row.kind == v::AveragePiecework ? 1 : 0;
        const int part = isListedRecord(row) ? *row.night : 2;
        parts[section][part].add(row);

        QStringList marks;
        if (!row.groupKnown)
            marks << u"без группы"_s;
        if (!v::isHouseholdKind(row.kind))
            marks << u"другой вид работ"_s;
        else if (!isListedRecord(row))
            marks << u"без признака дн./ноч."_s;
        if (row.date.isValid() && (row.month != row.date.month() || row.year != row.date.year()))
            marks << u"месяц записи не совпадает с датой"_s;
        const auto amount = row.amount();
        if (!amount) {
            marks << u"нет суммы"_s;
        } else if (isPositive(row.hours) && isPositive(row.price)) {
            if (isHouseholdWork(row.kind))
                s.panelHousehold = s.panelHousehold + *amount;
            else if (row.kind == v::AveragePiecework)
                s.panelAverage = s.panelAverage + *amount;
            s.panelAll = s.panelAll + *amount;
        } else if (!amount->isZero()) {
            marks << (isHouseholdWork(row.kind)         ? u"не в итоге «Хоз. работы:»"_s
                      : row.kind == v::AveragePiecework ? u"не в итоге «Ср. сдел.:»"_s
                                                        : u"не в итоге «Итого:»"_s);
        }
        // The month's average-piecework price, from the journal as it is now.
        if (row.kind == v::AveragePiecework && month && row.month == period.from.month() &&
            row.year == period.from.year()) {
            const Decimal expected = averagePrice(row, journalSum.exact, journalSum.hours, presence.inBook);
            if (!row.price || *row.price != expected)
                marks << u"цена по журналу: "_s + expected.toString(2);
        }
        HouseholdLine line{row, amount ? std::optional(kopecks(*amount)) : std::nullopt, marks.join(u"; "_s)};
        (section == 1 ? s.average : s.household) << line;
    }
    s.panelAll = s.panelAll + s.panelPiecework;

    const QString partCaptions[3] = {u"в т. ч. дн.:"_s, u"в т. ч. ноч.:"_s,
                                     u"в т. ч. без признака дн./ноч. или другого вида работ:"_s};
    Section *sections[2] = {&s.householdTotal, &s.averageTotal};
    for (int section = 0; section < 2; ++section) {
        Section &total = *sections[section];
        QList<const HouseholdRow *> lines;
        for (const HouseholdRow *row : std::as_const(records)) {
            if ((row->kind == v::AveragePiecework) == (section == 1))
                lines << row;
        }
        for (int part = 0; part < 3; ++part) {
            const Amount amount = parts[section][part].rounded();
            if (amount.rows == 0)
                continue;
            total.parts << Section::Part{partCaptions[part], amount};
            total.total.hours += amount.hours;
            total.total.money = total.total.money + amount.money;
            total.total.rows += amount.rows;
        }
        total.linesMoney = sumOfKopecks(lines);
    }

    s.total.hours = s.workTotal.total.hours + s.householdTotal.total.hours + s.averageTotal.total.hours;
    s.total.money = s.workTotal.total.money + s.householdTotal.total.money + s.averageTotal.total.money;
    s.total.rows = s.workTotal.total.rows + s.householdTotal.total.rows + s.averageTotal.total.rows;
    if (shownSum.hours != 0) {
        const Decimal hours = Decimal::fromInt(shownSum.hours);
        s.rate = Decimal::divide(shownSum.exact, hours, 2);
        s.rateWithout = Decimal::divide(shownSum.exact, hours * coefficient, 2);
    }

    const QString hiddenText =
        counted(u"строки другого вида продукции, не показанные в листке"_s, hidden.size());
    const Amount journalAll = journalSum.rounded();

    if (month) {
        // "Табель сделка": every journal row of the month, one sum.
        if (!journal.isEmpty() || presence.shiftRow) {
            FigureBuilder f(u"Табель сделка (27)"_s, s.workTotal.total.hours, s.workTotal.total.money);
            f.step(hiddenText, journalAll.hours, journalAll.money);
            f.figure().rate = journalAll.hours == 0
                                  ? Decimal()
                                  : Decimal::divide(journalSum.exact, Decimal::fromInt(journalAll.hours), 2);
            if (!presence.shiftRow)
                f.absent(u"нет строки смены в табеле часов"_s + notListed);
            else if (!presence.sharedById)
                f.absent(u"нет в общем справочнике лиц"_s + notListed);
            s.figures << f.finish();
        }
        // Household works and average piecework by night flag, each a sum
        // of its own, on every row of the worker and flag.
        const QString sheets[2] = {u"Табель хоз. работы (27)"_s, u"Табель ср. сдельная (27)"_s};
        const QString nights[2] = {u", дн."_s, u", ноч."_s};
        for (int section = 0; section < 2; ++section) {
            for (int night = 0; night < 2; ++night) {
                const Amount part = parts[section][night].rounded();
                const int rows = presence.householdRows[section][night];
                if (part.rows == 0 && rows == 0)
                    continue;
                FigureBuilder f(sheets[section] + nights[night], part.hours, part.money);
                f.figure().rate = part.hours == 0 ? Decimal()
                                                  : Decimal::divide(parts[section][night].exact,
                                                                    Decimal::fromInt(part.hours), 2);
                if (rows == 0)
                    f.absent(u"нет строки в табеле часов (табель не перестроен)"_s + notListed);
                else if (!presence.sharedById)
                    f.absent(u"нет в общем справочнике лиц"_s + notListed);
                else
                    f.figure().rows = rows;
                s.figures << f.finish();
            }
        }
        // "Общий табель": the journal and the household records, each one sum.
        {
            FigureBuilder f(u"Общий табель (27)"_s, s.total.hours, s.total.money);
            const Amount household = allRecords.rounded();
            f.step(hiddenText, s.total.hours + s.hidden.hours,
                   journalAll.money + s.householdTotal.total.money + s.averageTotal.total.money);
            f.step(u"округление: хоз. работы и ср. сдельная одной суммой"_s,
                   journalAll.hours + household.hours, journalAll.money + household.money);
            if (!presence.anyRow)
                f.absent(u"нет строк в табеле часов"_s + notListed);
            else if (!presence.sharedById)
                f.absent(u"нет в общем справочнике лиц"_s + notListed);
            s.figures << f.finish();
        }
        // "Общий табель ЗП": every row to the kopeck, through the product's
        // group and the record's group.
        {
            FigureBuilder f(u"Общий табель ЗП (30)"_s, 0, s.total.money);
            QList<const WorkRow *> rows = shown;
            QList<const HouseholdRow *> own = records;
            auto money = [&] { return sumOfKopecks(rows) + sumOfKopecks(own); };
            f.step(u"округление: каждая запись до копеек"_s, 0, money());
            rows += hidden;
            f.step(hiddenText, 0, money());
            const auto noProduct = takeOut<WorkRow>(rows, [](const WorkRow &r) { return !r.productKnown; });
            f.step(counted(u"без строк удалённых изделий"_s, noProduct.size()), 0, money(),
                   !noProduct.isEmpty());
            const auto noGroup = takeOut<WorkRow>(rows, [](const WorkRow &r) { return !r.groupKnown; });
            f.step(counted(u"без строк изделий без номенклатурной группы"_s, noGroup.size()), 0, money(),
                   !noGroup.isEmpty());
            const auto ownNoGroup =
                takeOut<HouseholdRow>(own, [](const HouseholdRow &r) { return !r.groupKnown; });
            f.step(counted(u"без хоз. записей без номенклатурной группы"_s, ownNoGroup.size()), 0, money(),
                   !ownNoGroup.isEmpty());
            if (!presence.inBook)
                f.absent(u"нет в книге работников"_s + notListed);
            else if (rows.isEmpty() && own.isEmpty())
                f.absent(u"нет строк с номенклатурной группой"_s + notListed);
            s.figures << f.finish(false);
        }
    }

    // "Детальный отчет по рабочим": the worker's rows by product and
    // operation, each a sum of its own, and the four household sums.
    {
        FigureBuilder f(u"Детальный отчет по рабочим, «Итого:»"_s, s.total.hours, s.total.money);
        QList<const WorkRow *> rows = shown;
        auto journalMoney = [&] {
            QHash<QString, Decimal> groups;
            for (const WorkRow *row : std::as_const(rows)) {
                if (const auto amount = row->amount()) {
                    Decimal &sum =
                        groups[row->product + QChar(0x1f) + row->kind + QChar(0x1f) +
                               QString::number(row->naimen) + QChar(0x1f) + QString::number(row->color)];
                    sum = sum + *amount;
                }
            }
            Decimal money;
            for (const Decimal &sum : std::as_const(groups))
                money = money + kopecks(sum);
            return money;
        };
        Amount household;
        for (int section = 0; section < 2; ++section) {
            for (int night = 0; night < 2; ++night) {
                const Amount part = parts[section][night].rounded();
                household.hours += part.hours;
                household.money = household.money + part.money;
                household.rows += part.rows;
            }
        }
        const Amount other{parts[0][2].hours + parts[1][2].hours,
                           kopecks(parts[0][2].exact) + kopecks(parts[1][2].exact),
                           parts[0][2].rows + parts[1][2].rows};
        f.step(u"округление: по каждому изделию и операции"_s, s.total.hours,
               journalMoney() + household.money + other.money);
        f.step(counted(u"без хоз. записей без признака дн./ноч. или другого вида работ"_s, other.rows),
               hoursOf(rows) + household.hours, journalMoney() + household.money, other.rows > 0);
        const auto noProduct = takeOut<WorkRow>(rows, [](const WorkRow &r) { return !r.productKnown; });
        f.step(counted(u"без строк удалённых изделий"_s, noProduct.size()), hoursOf(rows) + household.hours,
               journalMoney() + household.money, !noProduct.isEmpty());
        const auto noOperation = takeOut<WorkRow>(rows, [](const WorkRow &r) { return !r.operationKnown; });
        f.step(counted(u"без строк удалённых операций"_s, noOperation.size()),
               hoursOf(rows) + household.hours, journalMoney() + household.money, !noOperation.isEmpty());
        const auto noKind = takeOut<WorkRow>(rows, [](const WorkRow &r) { return !r.kindKnown; });
        f.step(counted(u"без строк удалённых видов операций"_s, noKind.size()),
               hoursOf(rows) + household.hours, journalMoney() + household.money, !noKind.isEmpty());
        if (!presence.sharedByCode)
            f.absent(u"не найден по коду в общем справочнике лиц"_s + notListed);
        else if (rows.isEmpty())
            f.absent(u"нет строк журнала за период"_s + notListed);
        s.figures << f.finish();
    }
    return s;
}

} // namespace kordel::reports
