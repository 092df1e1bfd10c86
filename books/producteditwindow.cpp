/*
 * Runs the modal dialog that adds or changes a product: its mark, its rate text and its
 * nomenclature group, written through ProductsStore::save. addProduct or changeProduct sets the
 * mode and the fields. run then fills the group combo from the store's groups dataset, shows the
 * dialog, and afterwards closes the dataset and empties the combo. m_lastGroup carries the group
 * choice from one opening to the next.
 */
#include "books/producteditwindow.h"

#include "books/productsstore.h"
#include "widgets/formkit.h"
#include "widgets/guarded.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kordel {
namespace {

// "Расценка": digits and Backspace; a point or a comma is entered as a point;
// other characters are ignored.  Keys that type nothing keep their meaning.
class MassaEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const QString typed = event->text();
        // Backspace, keys that type nothing, and control characters such as Enter or Tab go to
        // QLineEdit unchanged, so editing and navigation keep working.
        if (event->key() == Qt::Key_Backspace || typed.isEmpty() || !typed.front().isPrint()) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        // The event is accepted here, so a dropped character is not passed on to the parent
        // widget.
        event->accept();
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            QLineEdit::keyPressEvent(event); // shortcuts such as copy and paste
            return;
        }
        const QChar c = typed.front();
        // Typing "1,5" leaves "1.5". Letters, a minus sign or a space are dropped.
        if (c == u'.' || c == u',')
            insert(u"."_s);
        else if (c >= u'0' && c <= u'9')
            insert(QString(c));
    }
};

} // namespace

ProductEditWindow::ProductEditWindow(ProductsStore &store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setObjectName(u"Form7"_s);
    setWindowTitle(u"Заведение нового изделия (7)"_s);

    auto *box = new QGroupBox(u"Данные об изделии"_s, this);
    box->setObjectName(u"GroupBox1"_s);
    m_mark = new QLineEdit(box);
    m_mark->setObjectName(u"Edit1"_s);
    m_mark->setMaxLength(254);
    m_massa = new MassaEdit(box);
    m_massa->setObjectName(u"Edit2"_s);
    m_massa->setMaxLength(30);
    m_group = new QComboBox(box);
    m_group->setObjectName(u"DBLookupComboBox1"_s);
    m_group->setMaxVisibleItems(20);
    auto *fields = new QFormLayout(box);
    fields->addRow(u"Марка"_s, m_mark);
    fields->addRow(u"Расценка"_s, m_massa);
    fields->addRow(u"Номенклатурная группа"_s, m_group);

    auto *write = makeButton(u"Button1"_s, u"Записать"_s, this, ButtonRole::Default);
    auto *cancel = makeButton(u"Button2"_s, u"Отмена"_s, this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(dialogButtons(write, cancel));
    // The dialog is fixed to the layout's size, at least 420 pixels wide.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));

    connect(write, &QPushButton::clicked, this, &ProductEditWindow::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only a user's choice updates m_lastGroup; filling the combo in code does not emit activated.
    connect(m_group, &QComboBox::activated, this, [this] { m_lastGroup = chosenGroup(); });
}

bool ProductEditWindow::addProduct()
{
    // The group is not reset, so a new product is offered the group chosen last.
    m_mode = NewProduct;
    m_id = 0;
    setWindowTitle(u"Заведение нового изделия (7)"_s);
    m_mark->clear();
    m_massa->clear();
    return run();
}

bool ProductEditWindow::changeProduct(int id, const QString &mark, const QString &massa, int groupId)
{
    m_mode = ChangeProduct;
    m_id = id;
    setWindowTitle(u"Изменение данных изделия (7)"_s);
    m_mark->setText(mark);
    m_massa->setText(massa);
    // The product's group becomes the entry that openGroups will select.
    m_lastGroup = groupId;
    return run();
}

bool ProductEditWindow::run()
{
    // If the groups cannot be read, the dialog is not shown and false is returned.
    if (!guarded(this, [this] { openGroups(); }))
        return false;
    const bool written = exec() == QDialog::Accepted;
    // Closing the dataset and clearing the combo after each run make the next opening read the
    // groups afresh.
    m_store.groups().close();
    m_group->clear();
    return written;
}

void ProductEditWindow::openGroups()
{
    Dataset &groups = m_store.groups();
    groups.open();
    m_group->clear();
    // Each item shows s_caption and carries the group id as its data.
    for (int row = 0; row < groups.recordCount(); ++row)
        m_group->addItem(groups.valueAt(row, u"s_caption"_s).toString(),
                         groups.valueAt(row, u"id"_s).toInt());
    // The last choice is offered again; a group no longer in use is not.
    m_group->setCurrentIndex(m_group->findData(m_lastGroup));
}

int ProductEditWindow::chosenGroup() const
{
    // No selection, as when the remembered group is no longer listed, gives 0.
    return m_group->currentIndex() < 0 ? 0 : m_group->currentData().toInt();
}

void ProductEditWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog is centred on the screen it is shown on, and then the mark field takes the focus.
    if (const QScreen *where = screen())
        centreOver(this, where->availableGeometry());
    m_mark->setFocus();
}

void ProductEditWindow::save()
{
    guarded(this, [this] {
        // The choice is remembered before saving, so it is kept even if the store refuses the
        // fields.
        m_lastGroup = chosenGroup();
        const ProductsStore::Fields fields{m_mark->text(), m_massa->text(), m_lastGroup};
        // A new product is saved with id 0. The dialog closes only when the returned check passes,
        // and otherwise stays open for editing.
        if (messages::passes(this, m_store.save(m_mode == ChangeProduct ? m_id : 0, fields)))
            accept();
    });
}

} // namespace kordel
