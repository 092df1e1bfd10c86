#pragma once

#include "core/outcome.h"
#include "db/dataset.h"

#include <QString>

namespace kordel {

class DataModule;

// Operation kinds, accounts_dep.vid_oper, through the list Vid_oper: the
// reserved kinds, the pick filter, the duplicate tests and the writes.
class KindsStore
{
public:
    explicit KindsStore(DataModule &dataModule);

    // Every kind by name; closed until a window opens it.
    Dataset &kinds() { return m_vidOper; }

    // Household and average-piecework kinds: never changed nor picked.
    static bool isLockedForChange(int id);
    // Those and the hanging kind: never deleted.
    static bool isLockedForDelete(int id);

    // The pick list: ordinary kinds only (below the reserved ones, which
    // are handled specially elsewhere), whose names begin with the text.
    void setPickFilter(const QString &text);
    void switchFilterOff();

    // Duplicate tests without regard to letter case; refused with
    // "Такая операция уже заведена!".
    Check checkNewName(const QString &name) const;
    Check checkRename(int id, const QString &name) const;
    // A kind that operations use would take them out of the price list, the
    // picks and, with their journal rows, the daily journal: refused.
    Check checkDelete(int id) const;

    // Names are stored trimmed.  add() returns the new id.
    int add(const QString &name);
    void rename(int id, const QString &name);
    // Deletes the kind unless operations use it (tested again in the same
    // statement); refused as checkDelete() refuses.
    Check remove(int id);

private:
    DataModule &m_data;
    Dataset m_vidOper;
};

} // namespace kordel
