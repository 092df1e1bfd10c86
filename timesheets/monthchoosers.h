#pragma once

#include "timesheets/period.h"

#include <QComboBox>

class QTableView;

namespace kordel {

class DatasetModel;

// The month chooser "ComboBox1" of every timesheet window: twelve months,
// not typed into, the first selected.
QComboBox *makeMonthChooser(QWidget *parent);

// The year chooser of a month sheet window.
class YearChooser : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    // Shows the year without signalling.
    virtual void setYear(int year) = 0;
    // The year chosen; 0 when none is.
    virtual int year() const = 0;

Q_SIGNALS:
    // The user chose another year.
    void yearChosen();
};

// The fixed year list "ComboBox2" of the timesheet by shifts: 2007 to next
// year, so that the list never runs out; nothing chosen at first.
class YearList : public YearChooser
{
    Q_OBJECT

public:
    explicit YearList(QWidget *parent = nullptr);
    // A year outside the list joins it in order rather than leaving the
    // window on some other year.
    void setYear(int year) override;
    // This year while none is chosen.
    int year() const override;
};

// The year lookup "cb_year": the years that have hours timesheet rows
// (q_year).  A year without rows can still be chosen; it then shows no text.
class YearLookup : public YearChooser
{
    Q_OBJECT

public:
    explicit YearLookup(QWidget *parent = nullptr);

    // Reads q_year again; throws DbError.
    void reload(const QString &connectionName);
    void setYear(int year) override;
    int year() const override { return m_year; }

private:
    int m_year = 0;
};

// The month chooser and the year chooser of a month sheet window: the month
// they show, and one signal when the user picks another month or year.
class MonthChoice : public QObject
{
    Q_OBJECT

public:
    enum class Years { Fixed, Listed }; // YearList or YearLookup
    MonthChoice(Years years, QWidget *parent);

    QComboBox *monthChooser() const { return m_month; }
    YearChooser *yearChooser() const { return m_year; }
    MonthPeriod period() const;
    // "Март 2025" as the choosers show it, the head of the exported sheets.
    QString title() const;
    // Shows the month of `reference`, without signalling.
    void showMonthOf(const QDate &reference);
    // Reads the years of a lookup again; throws DbError.
    void reloadYears(const QString &connectionName);

Q_SIGNALS:
    void chosen();

private:
    QComboBox *m_month;
    YearChooser *m_year;
};

// How a window marks the day columns past the end of the month.
enum class DayMarking {
    Shift,             // grid cells in the background colour, silver title
    Piecework,         // hidden, the name column widened by 20 pixels each
    NomenclatureGroup, // background-coloured cells, silver title, still shown
};

// The day of a field "d1".."d31"; 0 for any other field.
int dayOfField(QStringView field);

// Colours the 31 day columns of a grid (titles "1".."31" after `leading`
// columns) for a month: weekend days red, days past the end per variant.
class DayColumns
{
public:
    DayColumns(QTableView *grid, DatasetModel *model, int leading, DayMarking variant);

    void mark(const MonthPeriod &period);
    const MonthPeriod &period() const { return m_period; }
    // The day of a grid column, 0 for the leading and trailing columns.
    int dayOf(int gridColumn) const;
    int columnOf(int day) const { return m_leading + day - 1; }
    // Red on weekends, the background colour past the end; invalid otherwise.
    QVariant cellForeground(int gridColumn) const;
    QVariant titleForeground(int gridColumn) const;
    // Draws the day cells in cellForeground(), for grids without a cell
    // styler of their own.
    void colourCells();

private:
    QTableView *m_grid;
    DatasetModel *m_model;
    int m_leading;
    DayMarking m_variant;
    MonthPeriod m_period;
    bool m_marked = false;
};

} // namespace kordel
