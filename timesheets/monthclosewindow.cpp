/*
 * Checks a paid month against its records, rebuilds it, and closes or reopens it, through
 * MonthCheckStore on top of the MonthSheetWindow base. Each button's handler takes the chosen
 * period, calls the store inside guarded() and then rereads the month's state into the label. The
 * label shows the state text kept in m_stateText, followed after a check by the number of
 * differences found. The differences dataset is registered as the month's dataset, so every month
 * change or rebuild closes it and the grid shows no list until the next check.
 */
#include "timesheets/monthclosewindow.h"

#include "core/names.h"
#include "db/dataset.h"
#include "widgets/datagrid.h"
#include "widgets/formkit.h"
#include "widgets/guarded.h"
#include "widgets/messages.h"
#include "widgets/restrictions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>
#include <optional>

using namespace Qt::StringLiterals;

namespace kordel {
namespace {

namespace n = names::monthClose;

// The fields are those of the MonthCheck differences dataset shown in the grid.
QList<GridColumn> differenceColumns()
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        {u"fio"_s, u"Фамилия И. О."_s},
        {u"line"_s, u"Строка табеля или запись"_s},
        {u"day"_s, u"День"_s, Qt::AlignCenter},
        {u"in_sheet"_s, u"В табеле"_s, right},
        {u"in_records"_s, u"По записям"_s, right},
        {u"what"_s, u"Расхождение"_s},
    };
}

} // namespace

MonthCloseWindow::MonthCloseWindow(DataModule &dataModule, QWidget *parent)
    : MonthSheetWindow(dataModule, QString(n::Window),
                       {MonthChoice::Years::Fixed, QString(n::Exit), false, false}, parent),
      m_store(dataModule), m_workstation(QSysInfo::machineHostName())
{
    setWindowTitle(u"Проверка и закрытие месяца (40)"_s);

    m_state = new QLabel(this);
    m_state->setObjectName(QString(n::State));
    m_state->setWordWrap(true);
    m_grid = makeGrid(QString(n::Grid), differenceColumns(), m_store.differences(), this);
    auto *checkButton = makeButton(QString(n::Check), u"Проверить"_s, this);
    auto *rebuildButton = makeButton(QString(n::Rebuild), u"Перестроить"_s, this);
    auto *closeButton = makeButton(QString(n::Close), u"Закрыть месяц"_s, this);
    auto *reopenButton = makeButton(QString(n::Reopen), u"Открыть месяц"_s, this);
    // runRebuild() needs this bar; the base class asserts it exists.
    QWidget *progress = addRebuildProgress();
    // closeMonth() then empties the list on each month change.
    setMonthDatasets({&m_store.differences()});

    QComboBox *month = months()->monthChooser();
    QComboBox *year = months()->yearChooser();
    auto *top = new QHBoxLayout;
    top->addWidget(month);
    top->addWidget(year);
    top->addWidget(m_state, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttonRow({checkButton, rebuildButton, progress, closeButton, reopenButton}));
    // Tab moves through the controls in this order, ending at the exit button.
    setReadingOrder(
        {month, year, m_grid, checkButton, rebuildButton, closeButton, reopenButton, exitButton()});
    resize(900, 560);

    connect(checkButton, &QPushButton::clicked, this, &MonthCloseWindow::check);
    connect(rebuildButton, &QPushButton::clicked, this, &MonthCloseWindow::rebuild);
    connect(closeButton, &QPushButton::clicked, this, &MonthCloseWindow::closeChosenMonth);
    connect(reopenButton, &QPushButton::clicked, this, &MonthCloseWindow::reopenChosenMonth);
}

void MonthCloseWindow::prepare(const QDate &today)
{
    applyRestrictions(role(), this);
    // The month to check and close is the one just paid.
    showMonthOf(today.addMonths(-1));
}

void MonthCloseWindow::choose(int monthIndex, int year)
{
    // The index is clamped: 13 chooses December and -1 January, each from the 1st of the month.
    showMonthOf(QDate(year, qBound(0, monthIndex, 11) + 1, 1));
}

void MonthCloseWindow::openMonth(const MonthPeriod &period)
{
    // Another month: its state, and no list until it is checked.
    showState(period);
}

void MonthCloseWindow::showState(const MonthPeriod &period)
{
    // Kept so showFound() can append the count without reading the state again.
    m_stateText = m_store.state(period).text();
    m_state->setText(m_stateText);
}

void MonthCloseWindow::showFound()
{
    const int found = m_store.differences().recordCount();
    m_state->setText(
        m_stateText + u'\n' +
        (found == 0 ? u"Расхождений нет."_s : u"Расхождений: "_s + QString::number(found) + u'.'));
}

void MonthCloseWindow::check()
{
    const MonthPeriod p = period();
    guarded(this, [&] {
        BusyCursor busy;
        // The state is read first so the count is appended to a current state.
        showState(p);
        m_store.check(p);
        showFound();
    });
}

void MonthCloseWindow::rebuild()
{
    const MonthPeriod p = period();
    // The old list is emptied before the rebuild changes the rows it describes.
    closeMonth();
    const bool rebuilt =
        runRebuild(MonthCheckStore::rebuildSteps, [&](const Step &step) { return m_store.rebuild(p, step); });
    // What is left after the rebuilds, or what stopped them; after a lost
    // server the user has just been told.
    if (rebuilt || !isConnectionDown())
        check();
}

void MonthCloseWindow::closeChosenMonth()
{
    const MonthPeriod p = period();
    bool changedMeanwhile = false;
    guarded(this, [&] {
        // Optional so the busy cursor can be dropped while the question is shown and set again
        // after.
        std::optional<BusyCursor> busy(std::in_place);
        showState(p);
        // A month without differences closes at once: the close counts them
        // itself, holding the month.  Otherwise the administrator decides
        // on them as a check finds them now.
        if (m_store.close(p, 0, roleCaption(role()), m_workstation).isPassed()) {
            // A passed close makes any earlier list stale.
            m_store.differences().close();
            showState(p);
            return;
        }
        // Reached when the close with 0 is refused: differences exist or the month is closed
        // already.
        m_store.check(p);
        showFound();
        const int found = m_store.differences().recordCount();
        // With no differences now, the close below is tried again with 0 and its refusal, if any,
        // is reported.
        if (found > 0) {
            busy.reset();
            if (!MessageService::current().ask(
                    this,
                    u"Проверка нашла расхождений: %1. Закрыть месяц %2 с ними?"_s.arg(found).arg(
                        months()->title()),
                    u"Закрытие месяца"_s, MessageIcon::Question))
                return;
            busy.emplace();
        }
        // The count the administrator accepted; the close, read under the month's lock, refuses if
        // it now differs.
        const Checked<int> closed = m_store.close(p, found, roleCaption(role()), m_workstation);
        showState(p);
        busy.reset();
        // Any refusal is shown here and sets the flag, so the list is read again after the guarded
        // block.
        changedMeanwhile = !messages::passes(this, closed);
    });
    // The month changed after it was checked: the list as it is now.
    if (changedMeanwhile)
        check();
}

void MonthCloseWindow::reopenChosenMonth()
{
    const MonthPeriod p = period();
    guarded(this, [&] {
        // A month that is not closed is refused; the message follows the state reread below.
        const Check reopened = m_store.reopen(p, roleCaption(role()), m_workstation);
        showState(p);
        messages::passes(this, reopened);
    });
}

} // namespace kordel
