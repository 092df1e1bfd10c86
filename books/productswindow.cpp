/*
 * Builds the products list over the store's Izdel dataset, with a filter by the beginning of the
 * mark, a grid and the add, change and delete buttons, and runs it either from the menu or as a
 * pick. The m_mode field decides what the shared handlers do: in menu mode "Изменить" opens the
 * edit window and adding and deleting work, while in pick mode the same button stores the current
 * product in m_picked and closes the window. Deleting asks its questions here and leaves the
 * cascade to ProductsStore::remove.
 */
#include "books/productswindow.h"

#include "books/producteditwindow.h"
#include "books/productsstore.h"
#include "db/decimal.h"
#include "widgets/datagrid.h"
#include "widgets/filteredit.h"
#include "widgets/formkit.h"
#include "widgets/guarded.h"
#include "widgets/messages.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

using namespace Qt::StringLiterals;

namespace kordel {

ProductsWindow::ProductsWindow(ProductsStore &store, ProductEditWindow &editor, QWidget *parent)
    : ListWindow(parent), m_store(store), m_editor(editor)
{
    setObjectName(u"Form3"_s);
    setWindowTitle(u"Изделия (3)"_s);

    FilterEdit *filter = addFilter(u"Edit1"_s, FilterEdit::Keys::ArrowsOnly, m_store.products());

    DataGrid *list =
        addGrid(u"DBGrid1"_s,
                {{u"marka"_s, u"Марка изделия"_s},
                 {u"nom"_s, u"Номенклатурная группа"_s},
                 {u"massa"_s, u"Коробки"_s, Qt::AlignLeft | Qt::AlignVCenter, false, formats::number}},
                m_store.products());
    list->setColumnWidth(0, 220);
    list->setColumnWidth(1, 220);

    m_add = makeButton(u"Button1"_s, u"Добавить"_s, this);
    m_change = makeButton(u"Button2"_s, u"Изменить"_s, this);
    m_delete = makeButton(u"Button3"_s, u"Удалить"_s, this);
    auto *exit = makeButton(u"Button4"_s, u"Выход"_s, this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filter);
    layout->addWidget(list);
    layout->addLayout(buttonRow({m_add, m_change, m_delete}, exit));
    resize(640, 480);

    setModeButtons(m_change, {m_add, m_delete});
    connect(filter, &QLineEdit::textChanged, this, &ProductsWindow::applyFilter);
    connect(m_add, &QPushButton::clicked, this, &ProductsWindow::addProduct);
    connect(m_change, &QPushButton::clicked, this, &ProductsWindow::changeProduct);
    connect(list, &DataGrid::rowDoubleClicked, this, &ProductsWindow::changeProduct);
    connect(m_delete, &QPushButton::clicked, this, &ProductsWindow::deleteProduct);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

void ProductsWindow::openFromMenu()
{
    m_mode = MenuMode;
    // A pick left from an earlier run is dropped, so a menu opening never hands one back.
    m_picked.reset();
    enterMode(ListMode::Menu);
    runOver(m_store.products());
}

std::optional<ProductPick> ProductsWindow::pick()
{
    m_mode = PickMode;
    m_picked.reset();
    enterMode(ListMode::Pick);
    filterField()->setEnabled(true);
    filterField()->clear();
    runOver(m_store.products());
    // After the modal run the window falls back to menu mode; std::exchange returns the pick and
    // leaves m_picked empty for the next run, or returns nothing when the window was closed
    // without a choice.
    m_change->setDefault(false);
    m_mode = MenuMode;
    return std::exchange(m_picked, std::nullopt);
}

void ProductsWindow::applyFilter(const QString &text)
{
    Dataset &products = m_store.products();
    // An empty text removes the filter and shows every product; otherwise only marks beginning
    // with the text stay.
    products.applyFilter(text.isEmpty() ? Dataset::Filter() : filters::beginsWith(u"marka"_s, text));
}

void ProductsWindow::addProduct()
{
    // Adding does nothing while the window is picking.
    if (m_mode != MenuMode)
        return;
    reopenAfter(this, m_store.products(), [this] { return m_editor.addProduct(); });
}

void ProductsWindow::changeProduct()
{
    Dataset &products = m_store.products();
    if (!products.hasCurrent())
        return;
    const int id = products.intValue(u"id"_s);
    // Reserved products can be neither changed nor picked; the handler quietly does nothing.
    if (ProductsStore::isReserved(id))
        return;

    if (m_mode == PickMode) {
        m_picked = ProductPick{id, products.text(u"marka"_s).trimmed()};
        accept();
        return;
    }

    // A null "Расценка" reaches the edit window as an empty text.
    const QVariant massa = products.value(u"massa"_s);
    const QString massaText = massa.isNull() ? QString() : Decimal::fromVariant(massa).toString();
    reopenAfter(this, products, [&] {
        return m_editor.changeProduct(id, products.text(u"marka"_s).trimmed(), massaText,
                                      products.intValue(u"id_class_item"_s));
    });
}

void ProductsWindow::deleteProduct()
{
    if (m_mode != MenuMode)
        return;
    Dataset &products = m_store.products();
    if (!products.hasCurrent())
        return;
    const int id = products.intValue(u"id"_s);
    if (ProductsStore::isReserved(id))
        return;
    // A store error while asking or deleting is caught by guarded, so the window stays open.
    guarded(this, [&] {
        const ProductsStore::DeletePlan plan = m_store.deletePlan(id);
        if (!plan.allowed)
            return;
        ProductsStore::DeleteAnswers answers;
        // Either answer goes on to the product itself.
        if (plan.operations > 0)
            answers.operations =
                messages::askDelete(this, u"По изделию есть расценки они будут удалены!!!"_s);
        answers.product = messages::askDelete(
            this, plan.journalRows > 0
                      ? u"По изделию есть операции в текущем, предыдущем месяцах и ранее, они будут "
                        "удалены. Удалить изделие? "_s
                      : u"Удалить изделие? "_s);
        // Journal rows may go only when the product question actually named them. For example, a
        // plan with 0 journal rows asks the plain question, so answers.journalRows stays false; if
        // rows were entered since, remove() keeps the product with them.
        answers.journalRows = answers.product && plan.journalRows > 0;
        // The list is reopened only when something was really deleted.
        if (m_store.remove(id, answers))
            products.open();
    });
}

} // namespace kordel
