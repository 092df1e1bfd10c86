#pragma once

#include "core/roles.h"
#include "timesheets/monthcheckstore.h"
#include "timesheets/monthsheetwindow.h"

#include <functional>

class QLabel;

namespace kordel {

class DataGrid;

// "Проверка и закрытие месяца" (Form40): what the rebuilds of a month would
// change and what its timesheets cannot show ("Проверить"), both rebuilds at
// once ("Перестроить"), and closing the paid month and opening it again,
// which only the administrator may do (the role rules disable the buttons).
// Label1 tells whether the month is closed, since when and by whom.
class MonthCloseWindow : public MonthSheetWindow
{
    Q_OBJECT

public:
    explicit MonthCloseWindow(DataModule &dataModule, QWidget *parent = nullptr);

    // The role of the login, read on every opening and recorded with a
    // close or a reopening.
    void setRoleSource(std::function<Role()> role) { m_role = std::move(role); }
    // The workstation recorded with a close; the computer's name unless set.
    void setWorkstation(const QString &name) { m_workstation = name; }

    // The menu command: the role's rules applied, the month before that of
    // `today` chosen and its state read.
    void prepare(const QDate &today);
    // Chooses the month (item index 0..11) and year and reads its state.
    void choose(int monthIndex, int year);

    void check();             // "Проверить"
    void rebuild();           // "Перестроить"
    void closeChosenMonth();  // "Закрыть месяц"
    void reopenChosenMonth(); // "Открыть месяц"

    MonthCheckStore &store() { return m_store; }

protected:
    void openMonth(const MonthPeriod &period) override;

private:
    Role role() const { return m_role ? m_role() : Role::None; }
    // Label1: the month's state and, after a check, what it found.
    void showState(const MonthPeriod &period);
    void showFound();

    MonthCheckStore m_store;
    DataGrid *m_grid = nullptr;
    QLabel *m_state = nullptr;
    QString m_stateText;
    std::function<Role()> m_role;
    QString m_workstation;
};

} // namespace kordel
