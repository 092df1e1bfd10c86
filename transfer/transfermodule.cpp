/*
 * Adds the import and structure items to the journal's menu bar when the module is set up, and
 * hands both actions to offerMaintenance().
 */
#include "transfer/transfermodule.h"

#include "transfer/importcommand.h"

#include <QAction>

using namespace Qt::StringLiterals;

namespace kordel {

void TransferModule::initialize(ModuleContext &context)
{
    m_import = new transfer::ImportCommand(context.windowParent());
    QAction *import = context.addMenuItem(JournalMenu::MenuBar, names::transfer::Import, u"Импорт"_s,
                                          [this] { m_import->run(); });
    // The structure item does nothing when chosen.
    QAction *structure =
        context.addMenuItem(JournalMenu::MenuBar, names::transfer::Structure, u"Структура БД"_s, [] {});
    transfer::offerMaintenance(import, structure);
}

} // namespace kordel
