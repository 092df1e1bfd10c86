/*
 * Builds the reference books when initialize() runs. It makes one store per book on the context's
 * data module, then every window over those stores, then one menu entry per book that opens its
 * list window. The accessors hand other modules these same windows. They may be used only after
 * initialize(), since m_windows stays empty until then.
 */
#include "books/booksmodule.h"

#include "books/groupeditwindow.h"
#include "books/groupsstore.h"
#include "books/groupswindow.h"
#include "books/hoursprompt.h"
#include "books/kindeditwindow.h"
#include "books/kindsstore.h"
#include "books/kindswindow.h"
#include "books/normwindow.h"
#include "books/operationeditwindow.h"
#include "books/operationsstore.h"
#include "books/pricelistwindow.h"
#include "books/producteditwindow.h"
#include "books/productsstore.h"
#include "books/productswindow.h"
#include "books/workereditwindow.h"
#include "books/workersstore.h"
#include "books/workerswindow.h"

using namespace Qt::StringLiterals;

namespace kordel {

// Each store is the one its windows share: a card re-reads the list its
// book shows.
struct BooksModule::Stores
{
    explicit Stores(DataModule &data)
        : workers(data), products(data), kinds(data), operations(data), groups(data)
    {}

    WorkersStore workers;       // Workers
    ProductsStore products;     // Izdel
    KindsStore kinds;           // Vid_oper
    OperationsStore operations; // Oper; Oper_ins, Oper_ed, Oper_del
    GroupsStore groups;         // item
};

struct BooksModule::Windows
{
    // Members are built in declaration order, so each card and the hours prompt exist before the
    // list window that takes them by reference. The operation card gets the products and kinds
    // windows, not their stores, and both are built above it.
    Windows(Stores &s, QWidget *parent)
        : workerCard(s.workers, parent), hoursPrompt(parent),
          workers(s.workers, workerCard, hoursPrompt, parent), productCard(s.products, parent),
          products(s.products, productCard, parent), kindCard(s.kinds, parent),
          kinds(s.kinds, kindCard, parent), operationCard(s.operations, products, kinds, parent),
          norms(s.operations, parent), prices(s.operations, operationCard, norms, parent),
          groupCard(s.groups, parent), groups(s.groups, groupCard, parent)
    {}

    WorkerEditWindow workerCard;       // Form2
    HoursPrompt hoursPrompt;           // Form132
    WorkersWindow workers;             // Form5
    ProductEditWindow productCard;     // Form7
    ProductsWindow products;           // Form3
    KindEditWindow kindCard;           // Form9
    KindsWindow kinds;                 // Form8
    OperationEditWindow operationCard; // Form10
    NormWindow norms;                  // Form22
    PriceListWindow prices;            // Form4
    GroupEditWindow groupCard;         // Form29
    GroupsWindow groups;               // Form26
};

// Defined here, where Stores and Windows are complete types, as the unique_ptr destructors
// require.
BooksModule::BooksModule() = default;
BooksModule::~BooksModule() = default;

void BooksModule::initialize(ModuleContext &context)
{
    // The stores come first because every window is constructed over one of them.
    m_stores = std::make_unique<Stores>(context.data());
    m_windows = std::make_unique<Windows>(*m_stores, context.windowParent());
    Windows &w = *m_windows;
    namespace n = names::books;
    // Each action captures the Windows object by reference, which stays valid as long as m_windows
    // holds it.
    context.addMenuItem(JournalMenu::Books, n::Workers, u"Рабочие"_s, [&w] { w.workers.openFromMenu(); });
    context.addMenuItem(JournalMenu::Books, n::Products, u"Изделия"_s, [&w] { w.products.openFromMenu(); });
    context.addMenuItem(JournalMenu::Books, n::Prices, u"Цены"_s, [&w] { w.prices.openFromMenu(); });
    context.addMenuItem(JournalMenu::Books, n::Kinds, u"Операции"_s, [&w] { w.kinds.openFromMenu(); });
    context.addMenuItem(JournalMenu::Books, n::Groups, u"Ном. группы"_s, [&w] { w.groups.openFromMenu(); });
}

WorkersWindow &BooksModule::workers() const
{
    // m_windows is null before initialize(), so no accessor may be called earlier.
    return m_windows->workers;
}

WorkerEditWindow &BooksModule::workerCard() const
{
    return m_windows->workerCard;
}

HoursPrompt &BooksModule::hoursPrompt() const
{
    return m_windows->hoursPrompt;
}

ProductsWindow &BooksModule::products() const
{
    return m_windows->products;
}

ProductEditWindow &BooksModule::productCard() const
{
    return m_windows->productCard;
}

KindsWindow &BooksModule::kinds() const
{
    return m_windows->kinds;
}

KindEditWindow &BooksModule::kindCard() const
{
    return m_windows->kindCard;
}

PriceListWindow &BooksModule::prices() const
{
    return m_windows->prices;
}

OperationEditWindow &BooksModule::operationCard() const
{
    return m_windows->operationCard;
}

NormWindow &BooksModule::norms() const
{
    return m_windows->norms;
}

GroupsWindow &BooksModule::groups() const
{
    return m_windows->groups;
}

GroupEditWindow &BooksModule::groupCard() const
{
    return m_windows->groupCard;
}

} // namespace kordel
