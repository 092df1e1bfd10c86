#pragma once

#include "timesheets/groupsheetstore.h"
#include "timesheets/monthsheetwindow.h"
#include "widgets/groupedgrid.h"

#include <QDate>

namespace kordel {

// A month sheet of rows grouped by nomenclature group: the grid "DBGridEh1"
// over the row of the window's controls, in a window of a fixed size.
class GroupedSheetWindow : public MonthSheetWindow
{
    Q_OBJECT

public:
    GroupedGrid *grid() const { return m_grid; }

protected:
    GroupedSheetWindow(DataModule &dataModule, const QString &formName, const Controls &controls,
                       QList<GridColumn> columns, GroupedModel::Grouping grouping, QWidget *parent);
    // The grid over `controls` and "Выход", which Tab takes in that order.
    void layOut(const QList<QWidget *> &controls);
    const GroupSheetStore &store() const { return m_store; }

private:
    GroupSheetStore m_store;
    GroupedGrid *m_grid = nullptr;
};

// The household-work or average-piecework timesheet by nomenclature group
// (Form31): the workers of each group with their day and night rows, a
// footer with the group's earnings.
class GroupSheetWindow : public GroupedSheetWindow
{
    Q_OBJECT

public:
    explicit GroupSheetWindow(DataModule &dataModule, QWidget *parent = nullptr);

    // A menu command's preparation: the sheet of `kind` for the month of
    // `reference`.
    void prepare(GroupSheetKind kind, const QDate &reference);

    GroupSheetKind mode() const { return m_kind; }
    Dataset &currentSheet() const { return store().sheet(m_kind); }

protected:
    void openMonth(const MonthPeriod &period) override;
    MonthWorkbook workbook() override;

private:
    GroupSheetKind m_kind = GroupSheetKind::Average;
};

// The general payroll timesheet (Form30): each worker's earnings of the month
// by nomenclature group, with and without the regional coefficient.
class PayrollWindow : public GroupedSheetWindow
{
    Q_OBJECT

public:
    explicit PayrollWindow(DataModule &dataModule, QWidget *parent = nullptr);

    // A menu command's preparation: the month of `reference`.
    void prepare(const QDate &reference) { showMonthOf(reference); }

    Dataset &payroll() const { return store().payroll(); }

protected:
    void openMonth(const MonthPeriod &period) override;
    MonthWorkbook workbook() override;
};

} // namespace kordel
