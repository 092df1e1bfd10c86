/*
 * Builds the month and year choosers of the month sheet windows and colours the day columns of
 * their grids for the chosen month. MonthChoice joins a month box with either a YearList over
 * fixedYears() or a YearLookup over the years read from accounts_dep.h_tabel, and emits chosen()
 * when the user changes either one. Each setYear() and showMonthOf() blocks signals, so a month
 * shown by code makes the caller read it itself. DayColumns keeps the period given to mark() and
 * serves it to the model's cell and header stylers, which read it on every draw.
 */
#include "timesheets/monthchoosers.h"

#include "db/dataset.h"
#include "widgets/datagrid.h"

#include <QPalette>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kordel {

QComboBox *makeMonthChooser(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(u"ComboBox1"_s);
    box->setEditable(false);
    box->addItems(monthNames());
    // Index 0 is the first of monthNames(); MonthChoice::period() passes this index on as the
    // month.
    box->setCurrentIndex(0);
    return box;
}

YearList::YearList(QWidget *parent) : YearChooser(parent)
{
    setObjectName(u"ComboBox2"_s);
    setEditable(false);
    for (const int y : fixedYears())
        addItem(QString::number(y), y);
    // With nothing chosen, year() answers the current year rather than an item's data.
    setCurrentIndex(-1);
    // A user pick emits yearChosen here; setYear() blocks it, so years shown by code stay silent.
    connect(this, &QComboBox::currentIndexChanged, this, &YearChooser::yearChosen);
}

void YearList::setYear(int year)
{
    const QSignalBlocker blocker(this);
    int index = findData(year);
    // The loop stops at the first item that is not below the year, so an ascending list stays
    // ascending: items 2024, 2026 and year 2025 give index 1; a year above them all is appended.
    if (index < 0) {
        index = 0;
        while (index < count() && itemData(index).toInt() < year)
            ++index;
        insertItem(index, QString::number(year), year);
    }
    setCurrentIndex(index);
}

int YearList::year() const
{
    return currentIndex() >= 0 ? currentData().toInt() : QDate::currentDate().year();
}

YearLookup::YearLookup(QWidget *parent) : YearChooser(parent)
{
    setObjectName(u"cb_year"_s);
    setEditable(false);
    // activated is emitted only for a user's pick, so reload() and setYear() never reach
    // yearChosen; m_year follows the user here and setYear() otherwise.
    connect(this, &QComboBox::activated, this, [this](int index) {
        m_year = itemData(index).toInt();
        Q_EMIT yearChosen();
    });
}

void YearLookup::reload(const QString &connectionName)
{
    Dataset years(connectionName, u"q_year"_s,
                  u"select distinct ht.year from accounts_dep.h_tabel ht order by year"_s);
    years.open();
    // Blocked while the list is rebuilt, so clear() and addItem() send no index changes.
    const QSignalBlocker blocker(this);
    clear();
    for (int row = 0; row < years.recordCount(); ++row) {
        const int y = years.valueAt(row, u"year"_s).toInt();
        addItem(QString::number(y), y);
    }
    // The kept year is chosen again; if the new list lacks it, no text shows but year() still
    // returns it.
    setYear(m_year);
}

void YearLookup::setYear(int year)
{
    m_year = year;
    const QSignalBlocker blocker(this);
    setCurrentIndex(findData(year)); // -1, no text, for a year without rows
}

MonthChoice::MonthChoice(Years years, QWidget *parent) : QObject(parent), m_month(makeMonthChooser(parent))
{
    if (years == Years::Fixed)
        m_year = new YearList(parent);
    else
        m_year = new YearLookup(parent);
    // currentIndexChanged also fires for changes made by code, which is why showMonthOf() blocks
    // the month box.
    connect(m_month, &QComboBox::currentIndexChanged, this, &MonthChoice::chosen);
    connect(m_year, &YearChooser::yearChosen, this, &MonthChoice::chosen);
}

MonthPeriod MonthChoice::period() const
{
    return MonthPeriod::of(m_month->currentIndex(), m_year->year());
}

QString MonthChoice::title() const
{
    // For a lookup year without rows the year text is empty, leaving only the month and a space.
    return m_month->currentText() + u' ' + m_year->currentText();
}

void MonthChoice::showMonthOf(const QDate &reference)
{
    {
        // Only the month change is blocked here; setYear() blocks its own box, so neither chooser
        // emits chosen().
        const QSignalBlocker blocker(m_month);
        m_month->setCurrentIndex(reference.month() - 1);
    }
    m_year->setYear(reference.year());
}

void MonthChoice::reloadYears(const QString &connectionName)
{
    // A YearList keeps its fixed years; only a lookup has a list to read.
    if (auto *lookup = qobject_cast<YearLookup *>(m_year))
        lookup->reload(connectionName);
}

int dayOfField(QStringView field)
{
    // Accepts "d" plus one or two characters: "d7" gives 7, "d31" gives 31, "d32" and "day" give
    // 0.
    if (field.size() < 2 || field.size() > 3 || field.at(0) != u'd')
        return 0;
    bool ok = false;
    const int day = field.mid(1).toInt(&ok);
    return ok && day >= 1 && day <= 31 ? day : 0;
}

DayColumns::DayColumns(QTableView *grid, DatasetModel *model, int leading, DayMarking variant)
    : m_grid(grid), m_model(model), m_leading(leading), m_variant(variant)
{}

int DayColumns::dayOf(int gridColumn) const
{
    // With 2 leading columns, column 2 is day 1 and column 32 is day 31; column 33 gives 0.
    const int day = gridColumn - m_leading + 1;
    return day >= 1 && day <= 31 ? day : 0;
}

QVariant DayColumns::cellForeground(int gridColumn) const
{
    const int day = dayOf(gridColumn);
    // Before the first mark() there is no period, so nothing is coloured.
    if (!m_marked || day == 0)
        return {};
    // Past the end is tested before the weekend, so a missing day is drawn in the base colour,
    // invisible on its background, even on a weekend.
    if (m_period.isPastEnd(day))
        return m_grid->palette().color(QPalette::Base);
    if (m_period.isWeekend(day))
        return QColor(Qt::red);
    return {};
}

QVariant DayColumns::titleForeground(int gridColumn) const
{
    const int day = dayOf(gridColumn);
    if (!m_marked || day == 0)
        return {};
    if (m_period.isPastEnd(day))
        return QColor(0xC0, 0xC0, 0xC0); // silver
    if (m_period.isWeekend(day))
        return QColor(Qt::red);
    return {};
}

void DayColumns::colourCells()
{
    // The styler gets a dataset field, so its day is mapped to the grid column that
    // cellForeground() expects; other roles and fields stay unstyled.
    m_model->setStyler([this](const Dataset &, int, const GridColumn &column, int role) -> QVariant {
        const int day = role == Qt::ForegroundRole ? dayOfField(column.field) : 0;
        return day > 0 ? cellForeground(columnOf(day)) : QVariant();
    });
}

void DayColumns::mark(const MonthPeriod &period)
{
    m_period = period;
    m_marked = true;
    // Only the piecework grid hides the days past the end; the other variants just colour them.
    if (m_variant == DayMarking::Piecework) {
        int hidden = 0;
        for (int day = 1; day <= 31; ++day) {
            const int column = columnOf(day);
            const bool past = period.isPastEnd(day);
            // Only columns hidden now widen the name column, as each month
            // change adds its own width while the window stays open.
            if (past && !m_grid->isColumnHidden(column))
                ++hidden;
            // Setting false shows the columns again when a longer month follows a shorter one.
            m_grid->setColumnHidden(column, past);
        }
        auto *grid = qobject_cast<DataGrid *>(m_grid);
        if (grid && hidden > 0)
            grid->giveColumnWidth(0, grid->columnWidth(0) + 20 * hidden);
    }
    // A header section is a grid column, so it goes to titleForeground() as it is.
    m_model->setHeaderStyler([this](int section, int role) -> QVariant {
        return role == Qt::ForegroundRole ? titleForeground(section) : QVariant();
    });
    // Cells already drawn take the new period's colours.
    m_model->restyle();
}

} // namespace kordel
