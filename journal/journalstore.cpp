/*
 * Holds one dataset per shift. Each queries that shift's journal rows for one date and leaves out
 * rows whose ok column equals a hidden mark. setHiddenMark() sets the mark on every shift,
 * readDay() sets the date and opens them all, and reread() reopens them with the parameters
 * already set.
 */
#include "journal/journalstore.h"

#include "core/datamodule.h"

using namespace Qt::StringLiterals;

namespace kordel {

JournalStore::JournalStore(DataModule &dataModule)
{
    for (int shift = 1; shift <= kShifts; ++shift) {
        // Shift n is stored at index n-1 under the name "Smena" plus n, for example Smena2 for
        // shift 2.
        m_shifts[std::size_t(shift - 1)] = std::make_unique<Dataset>(
            dataModule.connectionName(), u"Smena"_s + QString::number(shift), journalSql(shift));
    }
}

JournalStore::~JournalStore() = default;

// Shift 1 sorts by worker, product, kind, finished/blank and colour; the
// others by worker only.  A stored worker id is found among the shared
// persons by id or by code.
QString JournalStore::journalSql(int shift)
{
    Q_ASSERT(shift >= 1 && shift <= kShifts);
    // summa is round((kol_vo-brak)*cena, 2): 10 made with 2 defects at 1.25 gives 10.00. nmn reads
    // 'Готовая продукция' for naimen 0 and 'Заготовки' otherwise.
    static const QString shift1 =
        u"select smena.id, smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id,\n"
        "smena.cena,person.s_caption fio, izdel.marka, vid_oper.vid, (SELECT (CASE naimen WHEN 0 THEN "
        "'Готовая продукция' ELSE 'Заготовки' END)) as nmn, oper.naimen,  smena.brak, "
        "smena.kol_vo::numeric,\n"
        "round((kol_vo-brak)*smena.cena::numeric, 2) as summa, smena.prize, color,time, smena.ok, vvod, "
        "smena.id_doc, smena.id_doc_item, smena.f_gds_qty_use, smena.id_gds_use, smena.id_cons_use\n"
        "from cmn_contractor.person person, accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,"
        "accounts_dep.vid_oper\n"
        "where smena.i_id=izdel.id and smena.o_id=oper.id and (w_id=person.id or s_code::t_id=w_id) and\n"
        "oper.vid=vid_oper.id and smena.smena=1 and smena.data=:data and ok!=:ok order by\n"
        "fio, izdel.marka, vid_oper.vid, oper.naimen, color"_s;
    // Shift 1's text is built once and kept; the other shifts' text is composed on each call and
    // lists its columns in a different order, with id further along.
    if (shift == 1)
        return shift1;
    // The shift number is the only composed piece: one of a fixed few.
    return u"select smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id,\n"
           "smena.cena,person.s_caption fio, izdel.marka, vid_oper.vid, (SELECT (CASE naimen WHEN 0 THEN "
           "'Готовая продукция' ELSE 'Заготовки' END)) as nmn, oper.naimen, smena.kol_vo::numeric, "
           "smena.brak,\n"
           "round((kol_vo-brak)*smena.cena::numeric, 2) as summa, smena.prize, smena.id, color,time, "
           "smena.ok, "
           "vvod, smena.id_doc, smena.id_doc_item, smena.f_gds_qty_use, smena.id_gds_use, smena.id_cons_use\n"
           "from cmn_contractor.person person, accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,"
           "accounts_dep.vid_oper\n"
           "where smena.i_id=izdel.id and smena.o_id=oper.id and (w_id=person.id or s_code::t_id=w_id) and\n"
           "oper.vid=vid_oper.id and smena.smena="_s +
           QString::number(shift) + u" and smena.data=:data and ok<>:ok order by fio"_s;
}

Dataset &JournalStore::shift(int shift) const
{
    Q_ASSERT(shift >= 1 && shift <= kShifts);
    // at() still throws std::out_of_range for a bad shift when the assertion is compiled out.
    return *m_shifts.at(std::size_t(shift - 1));
}

void JournalStore::setHiddenMark(const QString &mark)
{
    for (const auto &journal : m_shifts)
        journal->setParam(u"ok"_s, mark);
}

void JournalStore::readDay(const QDate &date)
{
    // Every shift is closed before any is reopened, so none stays open on the old date while the
    // others move to the new one.
    for (const auto &journal : m_shifts)
        journal->close();
    for (const auto &journal : m_shifts) {
        journal->setParam(u"data"_s, date);
        journal->open();
    }
}

void JournalStore::reread()
{
    // No parameter changes here, so the date and the mark set last stay in force.
    for (const auto &journal : m_shifts)
        journal->close();
    for (const auto &journal : m_shifts)
        journal->open();
}

} // namespace kordel
