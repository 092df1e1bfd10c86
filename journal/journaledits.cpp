/*
 * Row actions on the current shift's journal that need no full entry: removing the current row,
 * copying it through the entry window, and changing the hours of a hanging row through the hours
 * dialog. Removing and re-timing read the journal again afterwards.
 */
#include "journal/journaledits.h"

#include "core/journalcontext.h"
#include "core/vocabulary.h"
#include "db/dataset.h"
#include "journal/entrywindow.h"
#include "journal/hoursdialog.h"
#include "widgets/guarded.h"
#include "widgets/messages.h"

using namespace Qt::StringLiterals;

namespace kordel {

JournalEdits::JournalEdits(DataModule &dataModule, JournalContext &context, EntryWindow &entryWindow,
                           HoursDialog &hoursDialog, QWidget *parent)
    : QObject(parent), m_context(context), m_entry(entryWindow), m_hoursDialog(hoursDialog), m_parent(parent),
      m_store(dataModule)
{}

Dataset &JournalEdits::journal() const
{
    return m_context.currentJournal();
}

void JournalEdits::rereadJournal()
{
    guarded(m_parent, [this] {
        Dataset &rows = journal();
        // Reopening at the same record number keeps the grid's place after the change.
        rows.reopenAt(rows.recNo());
    });
}

void JournalEdits::deleteCurrent()
{
    Dataset &rows = journal();
    if (!rows.isOpen() || !rows.hasCurrent()) {
        rereadJournal();
        return;
    }
    if (!messages::askDelete(m_parent, u"Удалить позицию из списка?"_s)) {
        rereadJournal();
        return;
    }
    const int id = rows.intValue(u"id"_s);
    // With the server gone the journal cannot be read either: one message.
    if (guarded(m_parent, [&] { messages::passes(m_parent, m_store.remove(id)); }) || !isConnectionDown())
        rereadJournal();
}

void JournalEdits::copyCurrent()
{
    m_entry.openCopy();
}

void JournalEdits::changeTime()
{
    Dataset &rows = journal();
    const int worker = rows.intValue(u"w_id"_s);
    if (worker <= 0)
        return;
    // Only hanging rows have their hours edited here; any other operation returns without a word.
    if (rows.intValue(u"o_id"_s) != vocabulary::Hanging)
        return;
    if (m_hoursDialog.edit(rows.intValue(u"id"_s), worker, rows.intValue(u"time"_s)))
        rereadJournal();
}

} // namespace kordel
