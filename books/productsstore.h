#pragma once

#include "core/outcome.h"
#include "db/command.h"
#include "db/dataset.h"

#include <QString>

namespace kordel {

class DataModule;

// Statements and rules of the products book.  Products are written into the
// shared goods table and read back through accounts_dep.izdel (Izdel).
class ProductsStore
{
public:
    explicit ProductsStore(DataModule &dataModule);

    // Izdel: every product, ordered by mark; closed until a window opens it.
    Dataset &products() { return m_izdel; }
    // The groups a product may be given: level-2 groups in use, by name.
    Dataset &groups() { return m_groups; }

    // Service products of the household works and the average piecework:
    // they cannot be changed, picked or deleted.
    static bool isReserved(int id);

    struct Fields
    {
        QString mark;  // as typed; stored trimmed
        QString massa; // "Расценка" as typed: digits with "." or ","
        int groupId = 0;
    };
    // Writes a new product (id 0) or changes product `id`, and gives back
    // the written product's id.  Refused, writing nothing, when a field is
    // empty, "Расценка" is no number or the mark is taken.  Throws DbError.
    Checked<int> save(int id, const Fields &fields);

    // The product's journal rows, of any date.
    int journalRows(int id) const;
    int operations(int id) const;

    // What "Удалить" would take with it, for the questions the window asks.
    struct DeletePlan
    {
        bool allowed = false; // reserved products are never deleted
        int operations = 0;   // the product's operations
        int journalRows = 0;  // all its journal rows, however old
    };
    DeletePlan deletePlan(int id) const;
    // The user's answers: delete the operations; delete the product; and
    // whether the question about the product named its journal rows, the
    // only question that lets them go with it.
    struct DeleteAnswers
    {
        bool operations = false;
        bool product = false;
        bool journalRows = false;
    };
    // Deletes what the answers allow, all in one transaction.  Without the
    // product, only the operations no journal row uses go, so no journal row
    // is left without its operation.  With the product go its journal rows,
    // and the hours of the days they counted in are recomputed; when the
    // question did not name journal rows and the product has some (entered
    // since the question), the product stays with them.  True when anything
    // was deleted.  Throws DbError.
    bool remove(int id, const DeleteAnswers &answers);

private:
    DataModule &m_data;
    Dataset m_izdel;
    Dataset m_groups;
    Command m_write;
};

} // namespace kordel
