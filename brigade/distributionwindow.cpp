/*
 * Runs the distribution dialog: the user picks a paid worker, fills his list from the operation or
 * average-piecework picks, and saves the computed pay. open() resets the fields and runs the
 * dialog modally. pickPaidWorker() takes the worker through DistributionStore and enables the side
 * buttons. Each pick or removal first checks listStillHeld(), then reads the store again before
 * recompute() shows totals, rate and pay. passes() shows a refused Check and, once the store has
 * let the list go, returns the window to its no-worker state. done() releases the list on every
 * close.
 */
#include "brigade/distributionwindow.h"

#include "books/workerswindow.h"
#include "brigade/referencepickwindows.h"
#include "core/datamodule.h"
#include "core/journalcontext.h"
#include "widgets/datagrid.h"
#include "widgets/formkit.h"
#include "widgets/guarded.h"
#include "widgets/messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kordel {
namespace {

// The default picker: it opens the workers list in its distribution mode. setPicker() can put
// another picker in its place, and nullptr restores this one.
class BookPicker : public PaidWorkerPicker
{
public:
    explicit BookPicker(WorkersWindow &workers) : m_workers(workers) {}
    std::optional<WorkerPick> paidWorker() override
    {
        return m_workers.pick(WorkersWindow::DistributionWorker);
    }

private:
    WorkersWindow &m_workers;
};

QLabel *label(const QString &name, const QString &caption, QWidget *parent)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

const QString kHoursWorkedRequired = u"Нужно указать отработанное время!"_s;

} // namespace

// m_picker starts on the owned BookPicker. The two pick windows are built after the controls, with
// this dialog as their parent.
DistributionWindow::DistributionWindow(DataModule &dataModule, JournalContext &journal,
                                       WorkersWindow &workers, QWidget *parent)
    : QDialog(parent), m_data(dataModule), m_journal(journal), m_store(dataModule), m_picks(dataModule),
      m_bookPicker(std::make_unique<BookPicker>(workers)), m_picker(m_bookPicker.get())
{
    setObjectName(u"Form33"_s);
    setWindowTitle(u"Оператор рокраски (33)"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    buildControls();
    m_operationPick = std::make_unique<OperationPickWindow>(m_picks, this);
    m_averagePick = std::make_unique<AveragePickWindow>(m_picks, this);
}

DistributionWindow::~DistributionWindow() = default;

void DistributionWindow::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *frame = new QGroupBox(u"Закрыто мастером"_s, this);
    frame->setObjectName(u"GroupBox1"_s);
    auto *fields = new QGridLayout(frame);

    m_worker = new QLineEdit(frame);
    m_worker->setObjectName(u"Edit1"_s);
    m_worker->setReadOnly(true);
    auto *workerButton = makeButton(u"Button3"_s, u"..."_s, frame);
    m_money = new QLineEdit(frame);
    m_money->setObjectName(u"DBEdit1"_s);
    m_hours = new QLineEdit(frame);
    m_hours->setObjectName(u"DBEdit2"_s);
    for (QLineEdit *field : {m_money, m_hours})
        field->setReadOnly(true);
    m_worked = new QLineEdit(frame);
    m_worked->setObjectName(u"Edit2"_s);
    // Only digits are accepted, six at most, so toInt() on the text gives a non-negative number
    // that fits an int. An empty field leaves nothing to compute.
    m_worked->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), m_worked));
    m_worked->setMaxLength(6);
    m_rate = label(u"Label5"_s, u"0"_s, frame);
    m_pay = label(u"Label7"_s, u"0"_s, frame);

    int row = 0;
    fields->addWidget(label(u"Label1"_s, u"ФИО"_s, frame), row, 0);
    fields->addWidget(m_worker, row, 1, 1, 3);
    fields->addWidget(workerButton, row++, 4);
    fields->addWidget(label(u"Label2"_s, u"Сумма (р.)"_s, frame), row, 0);
    fields->addWidget(m_money, row, 1);
    fields->addWidget(label(u"Label3"_s, u"Время (ч.)"_s, frame), row, 2);
    fields->addWidget(m_hours, row++, 3);
    fields->addWidget(label(u"Label6"_s, u"Отработано (ч.)"_s, frame), row, 0);
    fields->addWidget(m_worked, row++, 1);
    fields->addWidget(label(u"Label4"_s, u"Цена часса (р.):"_s, frame), row, 0);
    fields->addWidget(m_rate, row, 1);
    fields->addWidget(label(u"Label8"_s, u"ИТОГО:"_s, frame), row, 2);
    fields->addWidget(m_pay, row++, 3);
    top->addWidget(frame, 1);

    auto *side = new QVBoxLayout;
    m_average = makeButton(u"Button5"_s, u"Ср. сдельная"_s, this);
    m_remove = makeButton(u"Button7"_s, u"Удалить"_s, this);
    m_brigade = makeButton(u"Button4"_s, u"Бригада"_s, this);
    m_hanging = makeButton(u"Button6"_s, u"Навеска"_s, this);
    for (QPushButton *b : {m_average, m_remove, m_brigade, m_hanging})
        side->addWidget(b);
    side->addStretch();
    top->addLayout(side);
    layout->addLayout(top);

    m_grid =
        makeGrid(u"DBGrid1"_s,
                 {{u"w_fio"_s, u"ФИО"_s},
                  {u"vid"_s, u"Операция"_s},
                  {u"f_time"_s, u"Время (ч.)"_s, Qt::AlignRight | Qt::AlignVCenter, false, formats::number},
                  {u"f_count"_s, u"Сумма (р.)"_s, Qt::AlignRight | Qt::AlignVCenter, false, formats::money}},
                 m_store.list(), this);
    layout->addWidget(m_grid, 1);

    auto *save = makeButton(u"Button1"_s, u"Сохранить"_s, this, ButtonRole::Default);
    auto *exit = makeButton(u"Button2"_s, u"Выход"_s, this);
    layout->addLayout(dialogButtons(save, exit));

    connect(workerButton, &QPushButton::clicked, this, &DistributionWindow::pickPaidWorker);
    connect(m_brigade, &QPushButton::clicked, this, &DistributionWindow::pickFromJournal);
    connect(m_hanging, &QPushButton::clicked, this, &DistributionWindow::pickHanging);
    connect(m_average, &QPushButton::clicked, this, &DistributionWindow::pickHousehold);
    connect(m_remove, &QPushButton::clicked, this, &DistributionWindow::removeRow);
    connect(save, &QPushButton::clicked, this, &DistributionWindow::save);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // Each edit of the hours worked recomputes the figures. Before a worker is picked this only
    // empties money and hours.
    connect(m_worked, &QLineEdit::textChanged, this, &DistributionWindow::recompute);
    setFixedSize(sizeHint().expandedTo(QSize(640, 460)));
}

void DistributionWindow::setPicker(PaidWorkerPicker *picker)
{
    m_picker = picker ? picker : m_bookPicker.get();
}

void DistributionWindow::setPickButtonsEnabled(bool enabled)
{
    for (QPushButton *b : {m_average, m_remove, m_brigade, m_hanging})
        b->setEnabled(enabled);
}

// As the window opens: nothing to pick into or delete until a paid worker is
// picked.
void DistributionWindow::showNoPaidWorker()
{
    m_worker->clear();
    m_rate->setText(u"0"_s);
    m_pay->setText(u"0"_s);
    m_money->clear();
    m_hours->clear();
    setPickButtonsEnabled(false);
}

// messages::passes shows the refusal. A store whose paid worker is now 0 has let the list go, so
// the name and buttons are cleared. A refusal that keeps the worker, such as a changed list at
// save, leaves them as they are.
bool DistributionWindow::passes(QWidget *parent, const Check &check)
{
    if (messages::passes(parent, check))
        return true;
    if (m_store.paidWorker() == 0)
        showNoPaidWorker();
    return false;
}

bool DistributionWindow::listStillHeld(QWidget *parent)
{
    Check held = Check::passed();
    // If guarded() catches an error it returns false, and the && stops before passes() looks at
    // the untouched held.
    return guarded(parent, [&] { held = m_store.holdsList(); }) && passes(parent, held);
}

void DistributionWindow::open(Distribution kind)
{
    // open() resets m_kind, undoing a Hanging set by pickHanging() in an earlier run. The title
    // says "Подсобный рабочий" for both Brigade and Hanging.
    m_kind = kind;
    setWindowTitle(kind == Distribution::Painting ? u"Оператор покраски (134)"_s
                                                  : u"Подсобный рабочий (134)"_s);
    {
        // The blocker sets the default 8 hours without recompute() reading the totals of a list
        // about to be closed.
        const QSignalBlocker block(m_worked);
        m_worked->setText(u"8"_s);
    }
    m_store.list().close();
    m_store.totals().close();
    showNoPaidWorker();
    exec();
}

void DistributionWindow::pickPaidWorker()
{
    const std::optional<WorkerPick> pick = m_picker->paidWorker();
    // Without a choice the worker picked before stays, with his list cleared.
    const int candidate = pick ? pick->id : m_store.paidWorker();
    if (candidate == 0)
        return;
    guarded(this, [&] {
        // Refused: the worker picked before stays unless his list went too.
        if (!passes(this, m_store.take(candidate)))
            return;
        if (pick)
            m_worker->setText(pick->name.trimmed());
        if (!passes(this, m_store.reopen()))
            return;
        // take() has just cleared the rows, so money and hours are emptied rather than recomputed.
        m_money->clear();
        m_hours->clear();
        setPickButtonsEnabled(true);
    });
}

void DistributionWindow::openOperationPick()
{
    // The pick window gets the journal's current shift and date, and each row it chooses is passed
    // through addReference(), whose result goes back to it.
    m_operationPick->pick(m_journal.currentShift(), m_journal.journalDate(), [this](const ReferenceRow &row) {
        return addReference(m_operationPick.get(), row);
    });
}

void DistributionWindow::pickFromJournal()
{
    if (m_store.paidWorker() == 0 || !listStillHeld(this))
        return;
    openOperationPick();
}

void DistributionWindow::pickHanging()
{
    if (m_store.paidWorker() == 0 || !listStillHeld(this))
        return;
    // The rate shown follows the new coefficient even when the pick is
    // left without a choice: "Сохранить" pays by it.
    m_kind = Distribution::Hanging;
    recompute();
    openOperationPick();
}

void DistributionWindow::pickHousehold()
{
    if (m_store.paidWorker() == 0 || !listStillHeld(this))
        return;
    // The average-piecework pick needs only the journal date, not the shift.
    m_averagePick->pick(m_journal.journalDate(),
                        [this](const ReferenceRow &row) { return addReference(m_averagePick.get(), row); });
}

// Returns ListLost when the store refuses, whether at the insert or at the read that follows it.
// Returns No when nothing was inserted, for example after a database error has been shown. Returns
// Yes after the list is read again and the figures recomputed. After a database error that is not
// a lost connection, held is still passed, so the list is read again anyway.
Added DistributionWindow::addReference(QWidget *pickWindow, const ReferenceRow &row)
{
    Check held = Check::passed();
    bool inserted = false;
    const bool reached = guarded(pickWindow, [&] {
        try {
            held = m_store.add(row);
            inserted = held.isPassed();
        } catch (const DbError &error) {
            // A lost server is told as such by guarded().
            if (error.isConnectionLost())
                throw;
            messages::error(pickWindow, u"Невозможно сохранить данные в БД!"_s);
        }
        if (held.isPassed())
            held = m_store.reopen();
    });
    if (reached && !passes(pickWindow, held))
        return Added::ListLost;
    if (!inserted)
        return Added::No;
    recompute();
    return Added::Yes;
}

void DistributionWindow::removeRow()
{
    Dataset &list = m_store.list();
    // An empty or unopened list has no current row to delete.
    if (!list.isOpen() || list.isEmpty())
        return;
    // Nothing is asked about a list that is no longer this workstation's.
    if (!listStillHeld(this) || !messages::askDelete(this, u"Удалить позицию из списка?"_s))
        return;
    // The id is taken from the list's current record, the row the grid stands on, and only after
    // the confirmation.
    const int id = list.intValue(u"id"_s);
    Check removed = Check::passed();
    guarded(this, [&] {
        removed = m_store.removeRow(id);
        if (removed.isPassed())
            removed = m_store.reopen();
    });
    if (passes(this, removed))
        recompute();
}

void DistributionWindow::recompute()
{
    // Money is shown with two places and hours as stored. Rate and pay change only when both the
    // totals and the hours worked are present; "08", for example, counts as 8.
    const std::optional<DistributionStore::Totals> totals = m_store.currentTotals();
    m_money->setText(totals ? totals->money.toString(2) : QString());
    m_hours->setText(totals ? totals->hours.toString() : QString());
    const QString worked = m_worked->text().trimmed();
    if (!totals || worked.isEmpty())
        return;
    const std::optional<distribution::Pay> pay =
        distribution::compute(totals->money, totals->hours, worked.toInt(), m_kind);
    if (!pay) {
        messages::error(this, kNoHoursToDivide);
        return;
    }
    m_rate->setText(pay->rate.toString());
    m_pay->setText(pay->pay.toString());
}

void DistributionWindow::save()
{
    // With no totals, because the list is empty or was never read, the window closes without
    // writing anything.
    const std::optional<DistributionStore::Totals> totals = m_store.currentTotals();
    if (!totals) {
        accept();
        return;
    }
    const QString worked = m_worked->text().trimmed();
    if (worked.isEmpty()) {
        messages::error(this, kHoursWorkedRequired);
        return;
    }
    const std::optional<distribution::Pay> pay =
        distribution::compute(totals->money, totals->hours, worked.toInt(), m_kind);
    if (!pay) {
        messages::error(this, kNoHoursToDivide);
        return;
    }
    Check saved = Check::refused(QString());
    if (!guarded(this, [&] {
            // The totals the pay was computed from are passed along, so a list changed since then
            // is refused by the store instead of being paid.
            saved = m_store.save(m_kind, pay->pay, worked.toInt(), m_journal.journalDate(),
                                 m_journal.currentShift(), *totals);
        }))
        return;
    if (!passes(this, saved)) {
        // A refusal that keeps the worker means the sums differed or the hours were out of range.
        // The list is read again and recompute() shows current figures for another save.
        if (m_store.paidWorker() != 0) {
            // Held still, but not as the pay was shown: read it again.
            Check read = Check::passed();
            guarded(this, [&] { read = m_store.reopen(); });
            passes(this, read);
        }
        recompute();
        return;
    }
    accept();
}

// Accept, reject and the close button all pass through done(), so the list is cleared and unlocked
// whatever the result. A failing release is shown by guarded(), and the dialog still closes.
void DistributionWindow::done(int result)
{
    guarded(this, [this] { m_store.release(); });
    QDialog::done(result);
}

} // namespace kordel
