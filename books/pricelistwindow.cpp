/*
 * Drives the price-list window over the store's Oper dataset in two modes. From the menu it adds,
 * changes and deletes operations, opens their norm rows and exports the price list. For the entry
 * window it returns one picked operation with its computed price. Each mode opens its list variant
 * on entry and closes it when the modal loop ends, and m_pickMode decides what the buttons and a
 * double-click do. Server work runs inside guarded(), and after an edit the list is reopened
 * through reopenAt.
 */
#include "books/pricelistwindow.h"

#include "books/normwindow.h"
#include "books/operationeditwindow.h"
#include "widgets/datagrid.h"
#include "widgets/excelwriter.h"
#include "widgets/filteredit.h"
#include "widgets/formkit.h"
#include "widgets/guarded.h"
#include "widgets/messages.h"
#include "widgets/report.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

using namespace Qt::StringLiterals;

namespace kordel {

namespace {

// The price list as a sheet: "Марка", "Операция", "Цена", "Вид" over a line
// per operation; the price as money.
report::CellSheet priceListSheet(const QList<PriceExportRow> &rows)
{
    report::CellSheet sheet;
    const CellOptions caption{true, CellKind::Text};
    const CellOptions text{false, CellKind::Text};
    const CellOptions money{false, CellKind::Money};
    const QStringList captions{u"Марка"_s, u"Операция"_s, u"Цена"_s, u"Вид"_s};
    // Captions go in row 1, columns 1 to 4.
    for (int c = 0; c < captions.size(); ++c)
        sheet.put(1, c + 1, captions[c], caption);
    // The first and last repeat rows are both 1, so the caption row alone is marked for repeating
    // in print.
    sheet.print.repeatFirstRow = 1;
    sheet.print.repeatLastRow = 1;
    // Four cells per operation.
    sheet.cells.reserve(sheet.cells.size() + rows.size() * 4);
    // line starts at 1 and is raised before each write, so three operations land on rows 2, 3 and
    // 4.
    int line = 1;
    for (const PriceExportRow &row : rows) {
        ++line;
        sheet.put(line, 1, row.mark, text);
        sheet.put(line, 2, row.kind, text);
        // The price is written as its decimal text, with the money kind.
        sheet.put(line, 3, row.price.toString(), money);
        sheet.put(line, 4, OperationsStore::naimenText(row.naimen), text);
    }
    return sheet;
}

} // namespace

namespace {

QList<GridColumn> priceListColumns()
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The id, i_id and oper_vid columns carry the keys that changeOrPick, makePick and
    // deleteOperation read from the current row.
    return {
        {u"MARKA"_s, u"Марка"_s},
        {u"s_caption"_s, u"Ном. гр. "_s},
        {u"VID"_s, u"Опреция"_s},
        {u"cena"_s, u"Цена (min)"_s, right, false, formats::number, 2},
        {u"nmn"_s, u"Вид"_s},
        {u"id"_s, u"id"_s, right, true},
        {u"i_id"_s, u"i_id"_s, right, true},
        {u"oper_vid"_s, u"oper_vid"_s, right, true},
        {u"norma"_s, u"Нормы (шт.)"_s, right},
    };
}

} // namespace

PriceListWindow::PriceListWindow(OperationsStore &store, OperationEditWindow &editWindow,
                                 NormWindow &normWindow, QWidget *parent)
    : ListWindow(parent), m_store(store), m_edit(editWindow), m_norms(normWindow)
{
    setObjectName(u"Form4"_s);
    setWindowTitle(u"Цены (4)"_s);

    m_filter = addFilter(u"Edit1"_s, FilterEdit::Keys::ConsumeKeyDown, m_store.operations());
    m_prices = new QCheckBox(u"Цены"_s, this);
    m_prices->setObjectName(u"CheckBox1"_s);

    m_grid = addGrid(u"DBGrid1"_s, priceListColumns(), m_store.operations());

    m_add = makeButton(u"Button1"_s, u"Добавить"_s, this);
    m_change = makeButton(u"Button2"_s, u"Изменить"_s, this);
    m_delete = makeButton(u"Button3"_s, u"Удалить"_s, this);
    m_excel = makeButton(u"Button5"_s, u"Excel"_s, this);
    m_exit = makeButton(u"Button4"_s, u"Выход"_s, this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"Марка"_s, this));
    top->addWidget(m_filter, 1);
    top->addWidget(m_prices);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttonRow({m_add, m_change, m_delete, m_excel}, m_exit));
    resize(820, 520);

    setModeButtons(m_change, {m_add, m_delete});
    // Every keystroke in the mark field refilters the open list.
    connect(m_filter, &QLineEdit::textChanged, this, &PriceListWindow::applyFilter);
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &PriceListWindow::gridDoubleClicked);
    connect(m_add, &QPushButton::clicked, this, &PriceListWindow::addOperation);
    connect(m_change, &QPushButton::clicked, this, &PriceListWindow::changeOrPick);
    connect(m_delete, &QPushButton::clicked, this, &PriceListWindow::deleteOperation);
    connect(m_excel, &QPushButton::clicked, this, &PriceListWindow::exportToExcel);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
}

void PriceListWindow::openFromMenu()
{
    m_pickMode = false;
    enterMode(ListMode::Menu);
    // If the opening fails, guarded reports it and the window is not shown. The list is still
    // closed afterwards either way.
    const bool opened = guarded(this, [&] { m_store.openList(OperationList::Menu); });
    // The field keeps its text from the last opening, and the list follows it.
    applyFilter(m_filter->text());
    if (opened)
        exec();
    m_store.closeList();
}

std::optional<OperationPick> PriceListWindow::pick(OperationList list, int locateOperationId, bool dayOff,
                                                   int shift)
{
    m_pickMode = true;
    m_dayOff = dayOff;
    m_shift = shift;
    // Cleared so that a pick left from an earlier call can never be returned when the user leaves
    // without picking.
    m_pick.reset();
    enterMode(ListMode::Pick);
    m_filter->setEnabled(true);
    // Each pick starts with an empty mark filter, whereas menu mode keeps the last text.
    m_filter->clear();

    const bool opened = guarded(this, [&] {
        m_store.openList(list);
        Dataset &oper = m_store.operations();
        // When the id is 0 or not in this variant, as the hanging distribution is not in
        // EntryPick, the cursor goes to the first row.
        if (locateOperationId == 0 || !oper.locate(u"id"_s, locateOperationId))
            oper.first();
    });
    if (opened)
        exec();

    m_change->setDefault(false);
    m_pickMode = false;
    m_store.closeList();
    // Hands back the pick and leaves m_pick empty. Only makePick sets it, just before accept, so
    // "Выход" or closing the window gives nullopt.
    return std::exchange(m_pick, std::nullopt);
}

void PriceListWindow::applyFilter(const QString &text)
{
    m_store.setMarkFilter(text);
}

void PriceListWindow::gridDoubleClicked()
{
    // In pick mode a double-click always picks. From the menu it opens the norm rows when "Цены"
    // is ticked, and changes the operation otherwise.
    if (!m_pickMode && m_prices->isChecked())
        openNorms();
    else
        changeOrPick();
}

void PriceListWindow::addOperation()
{
    if (m_pickMode)
        return;
    if (!m_edit.addNew())
        return;
    const int operationId = m_edit.savedOperationId();
    // A new operation has no price yet: its first norm row is typed at once.
    // The list shows it then, unless the server is gone, which the norm
    // window has just told.
    if (m_norms.edit(operationId) || !isConnectionDown())
        guarded(this, [&] { reopenAt(m_store.operations(), u"id"_s, operationId, 0); });
}

void PriceListWindow::changeOrPick()
{
    Dataset &oper = m_store.operations();
    if (!oper.hasCurrent())
        return;
    const int operationId = oper.intValue(u"id"_s);
    // Operations past FirstReserved are skipped without a message in both modes.
    if (!OperationsStore::canChange(operationId))
        return;
    if (m_pickMode) {
        makePick();
        return;
    }
    OperationEditWindow::Operation operation;
    operation.id = operationId;
    operation.productId = oper.intValue(u"i_id"_s);
    operation.mark = oper.text(u"marka"_s);
    operation.kindId = oper.intValue(u"oper_vid"_s);
    operation.kind = oper.text(u"vid"_s);
    operation.naimen = oper.intValue(u"naimen"_s);
    // The record number is taken before the edit dialog runs and is passed with the id to
    // reopenAt.
    const int recNo = oper.recNo();
    if (m_edit.change(operation))
        guarded(this, [&] { reopenAt(m_store.operations(), u"id"_s, operationId, recNo); });
}

void PriceListWindow::makePick()
{
    Dataset &oper = m_store.operations();
    if (!oper.hasCurrent() || !OperationsStore::canPick(oper.intValue(u"id"_s)))
        return;
    OperationPick pick;
    pick.operationId = oper.intValue(u"id"_s);
    pick.productId = oper.intValue(u"i_id"_s);
    pick.naimen = oper.intValue(u"naimen"_s);
    pick.basePrice = oper.decimal(u"cena"_s);
    // Example: a smallest norm price of 10.00 on a day off in shift 3 gives a finalPrice of 24.00,
    // while basePrice stays 10.00.
    pick.finalPrice = OperationsStore::finalPrice(pick.basePrice, m_dayOff, m_shift);
    const QString kind = oper.text(u"vid"_s);
    // The mark is read from the server, so this step runs guarded. If the read fails, m_pick stays
    // empty and the window stays open.
    guarded(this, [&] {
        pick.text = OperationsStore::operationText(m_store.productMark(pick.productId), kind, pick.naimen);
        m_pick = pick;
        accept();
    });
}

void PriceListWindow::deleteOperation()
{
    Dataset &oper = m_store.operations();
    if (m_pickMode || !oper.hasCurrent())
        return;
    const int operationId = oper.intValue(u"id"_s);
    // Household kinds and the hanging distribution are skipped without a message.
    if (!OperationsStore::canDelete(operationId))
        return;
    const int recNo = oper.recNo();
    // The journal check comes before the question, so the user is asked only about an operation
    // that can go. The deleted id could no longer be found, so reopenAt gets 0 and the former
    // record number.
    guarded(this, [&] {
        if (!messages::passes(this, m_store.checkNotInJournal(operationId)))
            return;
        if (!messages::askDelete(this, u"Удалить операцию?"_s))
            return;
        m_store.deleteOperation(operationId);
        reopenAt(m_store.operations(), u"id"_s, 0, recNo);
    });
}

void PriceListWindow::openNorms()
{
    Dataset &oper = m_store.operations();
    if (m_pickMode || !oper.hasCurrent())
        return;
    const int operationId = oper.intValue(u"id"_s);
    const int recNo = oper.recNo();
    // Unread norm rows changed nothing: the failure has been told once.
    if (m_norms.edit(operationId))
        guarded(this, [&] { reopenAt(m_store.operations(), u"id"_s, operationId, recNo); });
}

void PriceListWindow::exportToExcel()
{
    // BusyCursor lives only in the inner block, so the cursor is back to normal before the writer
    // runs.
    guarded(this, [&] {
        report::CellSheet sheet;
        {
            BusyCursor busy;
            // Every operation, norm rows or not, whatever the filter shows.
            sheet = priceListSheet(m_store.exportRows());
        }
        ExcelWriter writer(this);
        writer.setExportName(u"Цены"_s);
        if (!m_exportFolder.isEmpty())
            writer.setOutputFolder(m_exportFolder);
        report::exportXlsx(sheet, writer);
    });
}

} // namespace kordel
