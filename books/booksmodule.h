#pragma once

#include "widgets/module.h"

#include <memory>

namespace kordel {

namespace names::books {
inline constexpr Name Workers{"N1"};  // "Рабочие"
inline constexpr Name Products{"N3"}; // "Изделия"
inline constexpr Name Prices{"N4"};   // "Цены"
inline constexpr Name Kinds{"N6"};    // "Операции"
inline constexpr Name Groups{"N8"};   // "Ном. группы"
} // namespace names::books

class GroupEditWindow;
class GroupsWindow;
class HoursPrompt;
class KindEditWindow;
class KindsWindow;
class NormWindow;
class OperationEditWindow;
class PriceListWindow;
class ProductEditWindow;
class ProductsWindow;
class WorkerEditWindow;
class WorkersWindow;

// The reference books: workers, products, operation kinds, the price list
// with its operations and norms, and the nomenclature groups.  The module
// owns one store of each book, with the book's list (Workers, Izdel,
// Vid_oper, Oper), and creates each list window once with the card it
// opens, both over that store; the price list's operation card picks from
// the products and the kinds.  Other modules pick from the workers, the
// price list and the groups.
class BooksModule : public Module
{
public:
    BooksModule();
    ~BooksModule() override;

    void initialize(ModuleContext &context) override;

    WorkersWindow &workers() const;             // Form5
    WorkerEditWindow &workerCard() const;       // Form2
    HoursPrompt &hoursPrompt() const;           // Form132
    ProductsWindow &products() const;           // Form3
    ProductEditWindow &productCard() const;     // Form7
    KindsWindow &kinds() const;                 // Form8
    KindEditWindow &kindCard() const;           // Form9
    PriceListWindow &prices() const;            // Form4
    OperationEditWindow &operationCard() const; // Form10
    NormWindow &norms() const;                  // Form22
    GroupsWindow &groups() const;               // Form26
    GroupEditWindow &groupCard() const;         // Form29

private:
    struct Stores;
    struct Windows;
    // Declared first, so that the windows go before the stores they use.
    std::unique_ptr<Stores> m_stores;
    std::unique_ptr<Windows> m_windows;
};

} // namespace kordel
