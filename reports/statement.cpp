#include "reports/statement.h"

#include "core/vocabulary.h"

#include <QHash>
#include <QVarLengthArray>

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

// Hours and money of a set of rows: the exact money, and the money of each
// row to the kopeck added up.
struct Sum
{
    qint64 hours = 0;
    Decimal exact;
    Decimal kopecks;
    int rows = 0;

    void add(const std::optional<int> &rowHours, const std::optional<Decimal> &amount)
    {
        ++rows;
        if (rowHours)
            hours += *rowHours;
        if (amount) {
            exact = exact + *amount;
            kopecks = kopecks + reports::kopecks(*amount);
        }
    }
    // As the database rounds one sum.
    Amount rounded() const { return Amount{hours, reports::kopecks(exact), rows}; }
};

void appendMark(QString &marks, const QString &mark)
{
    if (!marks.isEmpty())
        marks += u"; "_s;
    marks += mark;
}

QString counted(const QString &text, int rows)
{
    return text + u" ("_s + QString::number(rows) + u')';
}

// Builds a figure step by step from the statement's own: each step changes
// the rows the figure counts or its rounding, and says why.
class FigureBuilder
{
public:
    FigureBuilder(QString caption, qint64 hours, Decimal money) : m_hours(hours), m_money(money)
    {
        m_figure.caption = std::move(caption);
        m_figure.base = Amount{m_hours, m_money, 0};
    }

    // The figure is now `hours` and `money`; the change is told by `text`
    // when something changed or `always`.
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
        step(why + u": работник не показан"_s, 0, Decimal(), true);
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

QString workMarks(const WorkRow &row, const std::optional<Decimal> &amount)
{
    QString marks;
    if (!row.mark || *row.mark == v::MarkForemen)
        appendMark(marks, u"не видна в журнале"_s);
    else if (!v::isAccepted(*row.mark))
        appendMark(marks, u"не принята"_s);
    if (!row.productKnown)
        appendMark(marks, u"изделие удалено"_s);
    else if (!row.groupKnown)
        appendMark(marks, u"изделие без группы"_s);
    if (!row.operationKnown)
        appendMark(marks, u"операция удалена"_s);
    else if (!row.kindKnown)
        appendMark(marks, u"вид операции удалён"_s);
    if (!amount)
        appendMark(marks, u"нет суммы"_s);
    else if (!amount->isZero() && !(isPositive(row.price) && isPositive(row.pieces)))
        appendMark(marks, u"не в итоге «Сделка:»"_s);
    return marks;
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

// How far the detailed report by workers follows a journal row: it joins
// the product, the operation and the operation's kind, in this order.
enum ReportLevel { NoProduct, NoOperation, NoKind, Reported, ReportLevels };

ReportLevel reportLevel(const WorkRow &row)
{
    if (!row.productKnown)
        return NoProduct;
    if (!row.operationKnown)
        return NoOperation;
    if (!row.kindKnown)
        return NoKind;
    return Reported;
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
    QString number = u"№ "_s + QString::number(statement.workerId);
    const QString name = statement.name.trimmed();
    if (name.isEmpty())
        return number;
    return statement.namesake ? name + u" ("_s + number + u')' : name;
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
    // counted where the windows count every kind.  The sums the windows
    // need are gathered in one pass.
    Sum shown, hidden, journal;
    Decimal noProduct, noGroup; // the general payroll: kopecks of rows it leaves out
    int noProductRows = 0, noGroupRows = 0;
    // The detailed report: the shown rows' money by product and operation
    // and by how far the report follows them, and their hours by that.
    QHash<QString, int> groupOf;
    QVarLengthArray<Decimal, 64> groups[ReportLevels];
    qint64 levelHours[ReportLevels] = {};
    int levelRows[ReportLevels] = {};
    s.work.reserve(source.work.size());
    for (const WorkRow &row : source.work) {
        const std::optional<Decimal> amount = row.amount();
        journal.add(row.hours, amount);
        const bool ofKind = kind == ProductKind::All || (row.operationKnown && kindAccepts(kind, row.naimen));
        if (ofKind) {
            shown.add(row.hours, amount);
            s.work << WorkLine{row, amount ? std::optional(kopecks(*amount)) : std::nullopt,
                               workMarks(row, amount)};
            const ReportLevel level = reportLevel(row);
            ++levelRows[level];
            if (row.hours)
                levelHours[level] += *row.hours;
            if (amount) {
                const QString key = row.product + QChar(0x1f) + row.kind + QChar(0x1f) +
                                    QString::number(row.naimen) + QChar(0x1f) + QString::number(row.color);
                const auto found = groupOf.constFind(key);
                const int group = found != groupOf.constEnd() ? *found : int(groupOf.size());
                if (found == groupOf.constEnd()) {
                    groupOf.insert(key, group);
                    for (auto &byLevel : groups)
                        byLevel.append(Decimal());
                }
                groups[level][group] = groups[level][group] + *amount;
            }
        } else {
            hidden.add(row.hours, amount);
        }
        if (amount && !row.productKnown) {
            noProduct = noProduct + kopecks(*amount);
            ++noProductRows;
        } else if (amount && !row.groupKnown) {
            noGroup = noGroup + kopecks(*amount);
            ++noGroupRows;
        } else if (!row.productKnown) {
            ++noProductRows;
        } else if (!row.groupKnown) {
            ++noGroupRows;
        }
        if (amount && isPositive(row.price) && isPositive(row.pieces))
            s.panelPiecework = s.panelPiecework + *amount;
    }
    s.hidden = hidden.rounded();
    s.workTotal.total = shown.rounded();
    s.workTotal.linesMoney = shown.kopecks;

    // Household records by section and by the parts the timesheets round
    // on their own: day, night, and what none of them lists.
    Sum parts[2][3]; // [household works, average][day, night, other]
    Sum records;
    Decimal ownNoGroup;
    int ownNoGroupRows = 0;
    for (const HouseholdRow &row : source.household) {
        const std::optional<Decimal> amount = row.amount();
        records.add(row.hours, amount);
        const int section = row.kind == v::AveragePiecework ? 1 : 0;
        parts[section][isListedRecord(row) ? *row.night : 2].add(row.hours, amount);

        QString marks;
        if (!row.groupKnown) {
            appendMark(marks, u"без группы"_s);
            ++ownNoGroupRows;
            if (amount)
                ownNoGroup = ownNoGroup + kopecks(*amount);
        }
        if (!v::isHouseholdKind(row.kind))
            appendMark(marks, u"другой вид работ"_s);
        else if (!isListedRecord(row))
            appendMark(marks, u"без признака дн./ноч."_s);
        if (row.date.isValid() && (row.month != row.date.month() || row.year != row.date.year()))
            appendMark(marks, u"месяц записи не совпадает с датой"_s);
        if (!amount) {
            appendMark(marks, u"нет суммы"_s);
        } else if (isPositive(row.hours) && isPositive(row.price)) {
            if (isHouseholdWork(row.kind))
                s.panelHousehold = s.panelHousehold + *amount;
            else if (row.kind == v::AveragePiecework)
                s.panelAverage = s.panelAverage + *amount;
            s.panelAll = s.panelAll + *amount;
        } else if (!amount->isZero()) {
            appendMark(marks, isHouseholdWork(row.kind) ? u"не в итоге «Хоз. работы:»"_s
                              : row.kind == v::AveragePiecework ? u"не в итоге «Ср. сдел.:»"_s
                                                                : u"не в итоге «Итого:»"_s);
        }
        // The month's average-piecework price, from the journal as it is now.
        if (row.kind == v::AveragePiecework && month && row.month == period.from.month() &&
            row.year == period.from.year()) {
            const Decimal expected = averagePrice(row, journal.exact, journal.hours, presence.inBook);
            if (!row.price || *row.price != expected)
                appendMark(marks, u"цена по журналу: "_s + expected.toString(2));
        }
        (section == 1 ? s.average : s.household)
            << HouseholdLine{row, amount ? std::optional(kopecks(*amount)) : std::nullopt, marks};
    }
    s.panelAll = s.panelAll + s.panelPiecework;

    const QString partCaptions[3] = {u"в т. ч. дн.:"_s, u"в т. ч. ноч.:"_s,
                                     u"в т. ч. без признака дн./ноч. или другого вида работ:"_s};
    Section *sections[2] = {&s.householdTotal, &s.averageTotal};
    for (int section = 0; section < 2; ++section) {
        Section &total = *sections[section];
        for (int part = 0; part < 3; ++part) {
            const Sum &sum = parts[section][part];
            if (sum.rows == 0)
                continue;
            const Amount amount = sum.rounded();
            total.parts << Section::Part{partCaptions[part], amount};
            total.total.hours += amount.hours;
            total.total.money = total.total.money + amount.money;
            total.total.rows += amount.rows;
            total.linesMoney = total.linesMoney + sum.kopecks;
        }
    }

    s.total.hours = s.workTotal.total.hours + s.householdTotal.total.hours + s.averageTotal.total.hours;
    s.total.money = s.workTotal.total.money + s.householdTotal.total.money + s.averageTotal.total.money;
    s.total.rows = s.workTotal.total.rows + s.householdTotal.total.rows + s.averageTotal.total.rows;
    if (shown.hours != 0) {
        const Decimal hours = Decimal::fromInt(shown.hours);
        s.rate = Decimal::divide(shown.exact, hours, 2);
        s.rateWithout = Decimal::divide(shown.exact, hours * coefficient, 2);
    }

    const QString hiddenText =
        counted(u"строки другого вида продукции, не показанные в листке"_s, hidden.rows);
    const Amount journalAll = journal.rounded();
    const Amount household = records.rounded();

    if (month) {
        // "Табель сделка": every journal row of the month, one sum.
        if (journal.rows > 0 || presence.shiftRow) {
            FigureBuilder f(u"Табель сделка (27)"_s, s.workTotal.total.hours, s.workTotal.total.money);
            f.step(hiddenText, journalAll.hours, journalAll.money);
            f.figure().rate = journalAll.hours == 0
                                  ? Decimal()
                                  : Decimal::divide(journal.exact, Decimal::fromInt(journalAll.hours), 2);
            if (!presence.shiftRow)
                f.absent(u"нет строки смены в табеле часов"_s);
            else if (!presence.sharedById)
                f.absent(u"нет в общем справочнике лиц"_s);
            s.figures << f.finish();
        }
        // Household works and average piecework by night flag, each a sum
        // of its own, on the row of every kind of the worker and flag.
        const QString sheets[2] = {u"Табель хоз. работы (27)"_s, u"Табель ср. сдельная (27)"_s};
        const QString nights[2] = {u", дн."_s, u", ноч."_s};
        for (int section = 0; section < 2; ++section) {
            for (int night = 0; night < 2; ++night) {
                const Sum &part = parts[section][night];
                const int rows = presence.householdRows[section][night];
                if (part.rows == 0 && rows == 0)
                    continue;
                const Amount amount = part.rounded();
                FigureBuilder f(sheets[section] + nights[night], amount.hours, amount.money);
                f.figure().rate = amount.hours == 0
                                      ? Decimal()
                                      : Decimal::divide(part.exact, Decimal::fromInt(amount.hours), 2);
                if (rows == 0)
                    f.absent(u"нет строки в табеле часов (табель не перестроен)"_s);
                else if (!presence.sharedById)
                    f.absent(u"нет в общем справочнике лиц"_s);
                else
                    f.figure().rows = rows;
                s.figures << f.finish();
            }
        }
        // "Общий табель": the journal and the household records, each one sum.
        {
            FigureBuilder f(u"Общий табель (27)"_s, s.total.hours, s.total.money);
            f.step(hiddenText, s.total.hours + hidden.hours,
                   journalAll.money + s.householdTotal.total.money + s.averageTotal.total.money);
            f.step(u"округление: хоз. работы и ср. сдельная одной суммой"_s,
                   journalAll.hours + household.hours, journalAll.money + household.money);
            if (!presence.anyRow)
                f.absent(u"нет строк в табеле часов"_s);
            else if (!presence.sharedById)
                f.absent(u"нет в общем справочнике лиц"_s);
            s.figures << f.finish();
        }
        // "Общий табель ЗП": every row to the kopeck, through the product's
        // group and the record's group.
        {
            FigureBuilder f(u"Общий табель ЗП (30)"_s, 0, s.total.money);
            Decimal money = shown.kopecks + records.kopecks;
            f.step(u"округление: каждая запись до копеек"_s, 0, money);
            money = money + hidden.kopecks;
            f.step(hiddenText, 0, money);
            money = money - noProduct;
            f.step(counted(u"без строк удалённых изделий"_s, noProductRows), 0, money, noProductRows > 0);
            money = money - noGroup;
            f.step(counted(u"без строк изделий без номенклатурной группы"_s, noGroupRows), 0, money,
                   noGroupRows > 0);
            money = money - ownNoGroup;
            f.step(counted(u"без хоз. записей без номенклатурной группы"_s, ownNoGroupRows), 0, money,
                   ownNoGroupRows > 0);
            if (!presence.inBook)
                f.absent(u"нет в книге работников"_s);
            else if (journal.rows == noProductRows + noGroupRows && records.rows == ownNoGroupRows)
                f.absent(u"нет строк с номенклатурной группой"_s);
            s.figures << f.finish(false);
        }
    }

    // "Детальный отчет по рабочим": the worker's rows by product and
    // operation, each a sum of its own, and the four household sums.
    {
        FigureBuilder f(u"Детальный отчет по рабочим, «Итого:»"_s, s.total.hours, s.total.money);
        // The journal's money and hours with the rows the report follows
        // at least to `level`.
        auto journalAt = [&](int level) {
            Decimal money;
            for (qsizetype g = 0; g < groups[0].size(); ++g) {
                Decimal sum;
                for (int l = level; l < ReportLevels; ++l)
                    sum = sum + groups[l][g];
                money = money + kopecks(sum);
            }
            qint64 hours = 0;
            for (int l = level; l < ReportLevels; ++l)
                hours += levelHours[l];
            return Amount{hours, money, 0};
        };
        Amount listed; // day and night of both kinds
        for (int section = 0; section < 2; ++section) {
            for (int night = 0; night < 2; ++night) {
                const Amount part = parts[section][night].rounded();
                listed.hours += part.hours;
                listed.money = listed.money + part.money;
            }
        }
        const Amount other{parts[0][2].hours + parts[1][2].hours,
                           kopecks(parts[0][2].exact) + kopecks(parts[1][2].exact),
                           parts[0][2].rows + parts[1][2].rows};
        Amount j = journalAt(NoProduct);
        f.step(u"округление: по каждому изделию и операции"_s, s.total.hours,
               j.money + listed.money + other.money);
        f.step(counted(u"без хоз. записей без признака дн./ноч. или другого вида работ"_s, other.rows),
               j.hours + listed.hours, j.money + listed.money, other.rows > 0);
        const QString levelTexts[3] = {u"без строк удалённых изделий"_s, u"без строк удалённых операций"_s,
                                       u"без строк удалённых видов операций"_s};
        for (int level = NoProduct; level < Reported; ++level) {
            j = journalAt(level + 1);
            f.step(counted(levelTexts[level], levelRows[level]), j.hours + listed.hours,
                   j.money + listed.money, levelRows[level] > 0);
        }
        if (!presence.sharedByCode)
            f.absent(u"не найден по коду в общем справочнике лиц"_s);
        else if (levelRows[Reported] == 0)
            f.absent(u"нет строк журнала за период"_s);
        s.figures << f.finish();
    }
    return s;
}

} // namespace kordel::reports
