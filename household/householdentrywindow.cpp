/*
 * Runs the dialog for one household record: openNew or openChange fill the fields and the mode,
 * then run reopens the store's kind list, fills the kind box and blocks in exec until the user
 * saves or leaves, closing the list afterwards. Worker and group are set only through the pickers,
 * which default to the workers and groups books and can be swapped with setPickers. Changing the
 * kind or the hours redraws the norm price and the sum. save checks the fields, applies the
 * day-off and night factors through HouseholdStore::finalPrice, then inserts or changes the record
 * and accepts only when the write passed.
 */
#include "household/householdentrywindow.h"

#include "books/groupswindow.h"
#include "books/workerswindow.h"
#include "core/vocabulary.h"
#include "widgets/formkit.h"
#include "widgets/guarded.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kordel {
namespace {

// Default pickers: the worker pick goes to the workers book in its household mode and the group
// pick to the groups book; both books must outlive this object.
class BookPickers : public HouseholdPickers
{
public:
    BookPickers(WorkersWindow &workers, GroupsWindow &groups) : m_workers(workers), m_groups(groups) {}
    std::optional<WorkerPick> worker() override { return m_workers.pick(WorkersWindow::HouseholdWorker); }
    std::optional<GroupPick> group() override { return m_groups.pick(); }

private:
    WorkersWindow &m_workers;
    GroupsWindow &m_groups;
};

QLabel *label(const QString &name, const QString &caption, QWidget *parent)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

// Decimal text with the point replaced by the current locale's decimal separator, so 12.5 shows as
// 12,5 where the locale uses a comma.
QString shown(const Decimal &value)
{
    QString text = value.toString();
    text.replace(u'.', QLocale().decimalPoint());
    return text;
}

const QString kAllFields = u"Все поля должны быть заполнены!"_s;
const QString kHoursRequired = u"Нужно завести количество!"_s;
const QString kNoPrice = u"У выбранной работы не задана цена!"_s;

} // namespace

// m_pickers starts at the owned book pickers, so both picks work before any setPickers call.
HouseholdEntryWindow::HouseholdEntryWindow(DataModule &, HouseholdStore &store, WorkersWindow &workers,
                                           GroupsWindow &groups, QWidget *parent)
    : QDialog(parent), m_store(store), m_bookPickers(std::make_unique<BookPickers>(workers, groups)),
      m_pickers(m_bookPickers.get())
{
    setObjectName(u"Form24"_s);
    setWindowTitle(u"Хоз. работы/среднесдельная (24)"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    buildControls();
}

HouseholdEntryWindow::~HouseholdEntryWindow() = default;

void HouseholdEntryWindow::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *frame = new QGroupBox(u"Закрыто мастером"_s, this);
    frame->setObjectName(u"GroupBox1"_s);
    auto *fields = new QGridLayout(frame);

    m_worker = new QLineEdit(frame);
    m_worker->setObjectName(u"Edit1"_s);
    auto *workerButton = makeButton(u"Button3"_s, u"..."_s, frame);
    m_group = new QLineEdit(frame);
    m_group->setObjectName(u"Edit2"_s);
    auto *groupButton = makeButton(u"Button4"_s, u"..."_s, frame);
    // Read-only: these texts change only through the pick buttons, which also set the ids that
    // save checks.
    for (QLineEdit *field : {m_worker, m_group})
        field->setReadOnly(true);

    m_kind = new QComboBox(frame);
    m_kind->setObjectName(u"cb_type_work"_s);

    m_hours = new QLineEdit(frame);
    m_hours->setObjectName(u"Edit6"_s);
    // Digits only and at most nine of them, so any typed text still fits an int; an empty text
    // fails toInt and counts as zero hours in showPrice.
    m_hours->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), m_hours));
    m_hours->setMaxLength(9);

    m_price = new QLineEdit(frame);
    m_price->setObjectName(u"DBEdit1"_s);
    m_sum = new QLineEdit(frame);
    m_sum->setObjectName(u"DBEdit2"_s);
    // Display only: showPrice rewrites both whenever the kind or the hours change.
    for (QLineEdit *field : {m_price, m_sum})
        field->setEnabled(false);

    m_night = new QCheckBox(u"Ночные"_s, frame);
    m_night->setObjectName(u"CBox1"_s);

    int row = 0;
    fields->addWidget(label(u"Label1"_s, u"ФИО"_s, frame), row, 0);
    fields->addWidget(m_worker, row, 1, 1, 5);
    fields->addWidget(workerButton, row++, 6);
    fields->addWidget(label(u"Label2"_s, u"Номенклатура"_s, frame), row, 0);
    fields->addWidget(m_group, row, 1, 1, 5);
    fields->addWidget(groupButton, row++, 6);
    fields->addWidget(m_kind, row++, 0, 1, 7);
    fields->addWidget(m_hours, row, 0);
    fields->addWidget(label(u"Label3"_s, u"ч.    Цена"_s, frame), row, 1);
    fields->addWidget(m_price, row, 2);
    fields->addWidget(label(u"Label4"_s, u"р.    Сумма"_s, frame), row, 3);
    fields->addWidget(m_sum, row, 4);
    fields->addWidget(m_night, row++, 5, 1, 2);
    layout->addWidget(frame);

    auto *save = makeButton(u"Button1"_s, u"Записать"_s, this, ButtonRole::Default);
    auto *exit = makeButton(u"Button6"_s, u"Выход"_s, this);
    layout->addLayout(dialogButtons(save, exit));

    connect(workerButton, &QPushButton::clicked, this, &HouseholdEntryWindow::pickWorker);
    connect(groupButton, &QPushButton::clicked, this, &HouseholdEntryWindow::pickGroup);
    connect(save, &QPushButton::clicked, this, &HouseholdEntryWindow::save);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &HouseholdEntryWindow::showPrice);
    connect(m_hours, &QLineEdit::textChanged, this, &HouseholdEntryWindow::showPrice);
    // The fixed size is never smaller than 520 by 200, whatever the layout asks for.
    setFixedSize(sizeHint().expandedTo(QSize(520, 200)));
}

void HouseholdEntryWindow::setPickers(HouseholdPickers *pickers)
{
    // nullptr restores the owned book pickers; pickers passed in are not owned and must stay alive
    // while the window can use them.
    m_pickers = pickers ? pickers : m_bookPickers.get();
}

bool HouseholdEntryWindow::openNew(const HouseholdJournalState &journal)
{
    m_mode = NewRecord;
    m_journal = journal;
    m_recordId = 0;
    m_worker->clear();
    m_group->clear();
    // Hours start at 0, which save refuses until a positive count is typed.
    m_hours->setText(u"0"_s);
    m_night->setChecked(false);
    m_night->setEnabled(true);
    m_groupId = 0;
    m_workerId = 0;
    // A new record starts on the household kind.
    return run(vocabulary::HouseholdWork);
}

bool HouseholdEntryWindow::openChange(const HouseholdJournalState &journal, const HouseholdCurrent &current)
{
    m_mode = ChangeRecord;
    m_journal = journal;
    m_recordId = current.id;
    m_worker->setText(current.workerName);
    m_group->setText(current.groupName);
    m_hours->setText(QString::number(current.hours));
    m_groupId = current.group;
    m_workerId = current.worker;
    m_night->setChecked(current.night);
    // The night flag of an existing record is shown but cannot be changed here.
    m_night->setEnabled(false);
    return run(current.kind);
}

// The kind list is read for each opening and closed afterwards; the choices
// are the kinds it lists, each once, priced by its first row.
bool HouseholdEntryWindow::run(int kind)
{
    // Cleared first, so closing the dialog without a successful save returns false.
    m_saved = false;
    // opened is false when opening the kind list failed; guarded has then reported it against the
    // parent and the kind box stays empty.
    const bool opened = guarded(parentWidget(), [this] { m_store.openKinds(); });
    {
        // Blocks currentIndexChanged while refilling, so showPrice does not run for each item;
        // selectKind redraws once at the end.
        const QSignalBlocker block(m_kind);
        m_kind->clear();
        Dataset &kinds = m_store.kinds();
        for (int row = 0; opened && row < kinds.recordCount(); ++row) {
            const int id = kinds.valueAt(row, u"id"_s).toInt();
            // The query returns one row per norm, so a kind can repeat; only its first row becomes
            // an item, with the kind id as item data.
            if (m_kind->findData(id) < 0)
                m_kind->addItem(kinds.valueAt(row, u"vid"_s).toString().trimmed(), id);
        }
    }
    // Without the kind list the dialog is not shown at all.
    if (!opened)
        return false;
    selectKind(kind);
    exec();
    // The list stays open for the whole exec because normPrice reads it live; it is closed only
    // after the dialog ends.
    m_store.kinds().close();
    return m_saved;
}

void HouseholdEntryWindow::selectKind(int kind)
{
    // findData gives -1 for a kind that is not listed, which leaves no selection; save then
    // refuses with the all-fields message.
    m_kind->setCurrentIndex(m_kind->findData(kind));
    showPrice();
    m_hours->setFocus();
    m_hours->selectAll();
}

std::optional<Decimal> HouseholdEntryWindow::normPrice() const
{
    const QVariant kind = m_kind->currentData();
    Dataset &kinds = m_store.kinds();
    // With no selection or a closed list there is no price, so the price and sum fields are left
    // blank.
    if (!kind.isValid() || !kinds.isOpen())
        return std::nullopt;
    // Scans in query order and takes the kind's first row, the same row run used for the item; a
    // null or blank price counts as no price.
    for (int row = 0; row < kinds.recordCount(); ++row) {
        if (kinds.valueAt(row, u"id"_s).toInt() != kind.toInt())
            continue;
        const QVariant price = kinds.valueAt(row, u"price"_s);
        if (price.isNull() || price.toString().trimmed().isEmpty())
            return std::nullopt;
        return Decimal::fromVariant(price);
    }
    return std::nullopt;
}

// The price of the chosen kind, and the sum for the hours as typed.
void HouseholdEntryWindow::showPrice()
{
    const std::optional<Decimal> price = normPrice();
    m_price->setText(price ? shown(*price) : QString());
    bool ok = false;
    // Hours that do not parse count as zero: with price 150 and 8 hours the sum is 1200; with the
    // field empty it is 0.
    const int hours = m_hours->text().trimmed().toInt(&ok);
    m_sum->setText(price ? shown(*price * Decimal::fromInt(ok ? hours : 0)) : QString());
}

void HouseholdEntryWindow::pickWorker()
{
    // A cancelled pick returns nullopt and leaves the current id and text unchanged.
    if (const std::optional<WorkerPick> pick = m_pickers->worker()) {
        m_workerId = pick->id;
        m_worker->setText(pick->name.trimmed());
    }
}

void HouseholdEntryWindow::pickGroup()
{
    if (const std::optional<GroupPick> pick = m_pickers->group()) {
        m_groupId = pick->id;
        m_group->setText(pick->caption);
    }
}

void HouseholdEntryWindow::save()
{
    // An id of 0 means not picked; a kind index below 0 means no kind is selected.
    if (m_groupId == 0 || m_workerId == 0 || m_kind->currentIndex() < 0) {
        messages::error(this, kAllFields);
        return;
    }
    bool ok = false;
    const int hours = m_hours->text().trimmed().toInt(&ok);
    // Both a parse failure and zero fail here; the validator already rules out negatives.
    if (!ok || hours < 1) {
        messages::error(this, kHoursRequired);
        return;
    }
    // Read again from the kind list rather than from the price field, so the stored price always
    // comes from the norm.
    const std::optional<Decimal> price = normPrice();
    if (!price) {
        messages::error(this, kNoPrice);
        return;
    }

    HouseholdRecord record;
    record.worker = m_workerId;
    record.kind = m_kind->currentData().toInt();
    record.group = m_groupId;
    // Date, shift and day-off come from the journal state handed in at opening, not from this
    // form.
    record.date = m_journal.date;
    record.shift = m_journal.shift;
    record.hours = hours;
    record.dayOff = m_journal.dayOff;
    record.night = m_night->isChecked();
    // For example, a norm of 100 on a day off at night gives 100 × 2 × 1.2 = 240.
    record.price = HouseholdStore::finalPrice(*price, record.dayOff, record.night);

    bool written = false;
    // A thrown database error is reported by guarded and leaves written false; a refusal from the
    // store is shown by messages::passes; both keep the dialog open for correction.
    guarded(this, [&] {
        const Check saved =
            m_mode == NewRecord ? Check(m_store.insert(record)) : m_store.change(m_recordId, record);
        written = messages::passes(this, saved);
    });
    if (!written)
        return;
    // Set before accept, so run returns true.
    m_saved = true;
    accept();
}

} // namespace kordel
