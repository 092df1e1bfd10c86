/*
 * Operation kinds in accounts_dep.vid_oper. Reads go through one dataset sorted by name, and the
 * checks and writes go through the data module's connection. The static lock tests depend only on
 * reserved ids from the vocabulary. The pick filter narrows the same dataset that the menu list
 * shows, so switchFilterOff must restore it. Every check and write trims the name the same way, so
 * a check and the write after it compare the same text.
 */
#include "books/kindsstore.h"

#include "core/datamodule.h"
#include "core/vocabulary.h"
#include "db/command.h"
#include "db/dberror.h"

using namespace Qt::StringLiterals;

namespace kordel {
namespace {

const QString duplicateMessage = u"Такая операция уже заведена!"_s;
const QString inUseMessage = u"Вид операции есть в операциях, удалить его нельзя!"_s;

// upper() of the server on both sides: Cyrillic names compare without
// regard to case as well.
const QString countByName =
    u"select count(*) as cnt from accounts_dep.vid_oper where upper(vid)=upper(:vid)"_s;

} // namespace

KindsStore::KindsStore(DataModule &dataModule)
    : m_data(dataModule), m_vidOper(dataModule.connectionName(), u"Vid_oper"_s,
                                    u"select * from accounts_dep.VID_OPER order by vid"_s)
{}

bool KindsStore::isLockedForChange(int id)
{
    return vocabulary::isHouseholdKind(id);
}

bool KindsStore::isLockedForDelete(int id)
{
    return isLockedForChange(id) || id == vocabulary::Hanging;
}

void KindsStore::setPickFilter(const QString &text)
{
    // Reserved kinds have ids from FirstReserved upward, so the pick list only ever holds ids
    // below it.
    auto ordinary = filters::lessThan(u"id"_s, vocabulary::FirstReserved);
    // Empty text keeps only the id condition. Text "Шв" also requires vid to begin with "Шв".
    if (text.isEmpty())
        m_vidOper.setFilter(std::move(ordinary));
    else
        m_vidOper.setFilter(filters::allOf({std::move(ordinary), filters::beginsWith(u"vid"_s, text)}));
    m_vidOper.setFiltered(true);
}

void KindsStore::switchFilterOff()
{
    m_vidOper.setFiltered(false);
}

Check KindsStore::checkNewName(const QString &name) const
{
    return m_data.countCheck(countByName, {{u"vid"_s, name.trimmed()}}, duplicateMessage);
}

Check KindsStore::checkRename(int id, const QString &name) const
{
    // The extra condition leaves the kind's own row out of the count. Renaming kind 5 from "шов"
    // to "Шов" therefore counts only the other rows and passes.
    return m_data.countCheck(countByName + u" and id<>:id"_s, {{u"vid"_s, name.trimmed()}, {u"id"_s, id}},
                             duplicateMessage);
}

Check KindsStore::checkDelete(int id) const
{
    return m_data.countCheck(u"select count(*) as cnt from accounts_dep.oper where vid=:id"_s,
                             {{u"id"_s, id}}, inUseMessage);
}

int KindsStore::add(const QString &name)
{
    const QVariant id = sql::scalar(m_data.connectionName(),
                                    u"insert into accounts_dep.vid_oper (vid) values (:vid) returning id"_s,
                                    {{u"vid"_s, name.trimmed()}});
    // No returned row gives an invalid QVariant; throwing lets the guarded caller report it.
    if (!id.isValid())
        throw DbError(u"Новый вид операции не записан."_s);
    return id.toInt();
}

void KindsStore::rename(int id, const QString &name)
{
    sql::exec(m_data.connectionName(), u"update accounts_dep.vid_oper set vid=:vid where id=:id"_s,
              {{u"vid"_s, name.trimmed()}, {u"id"_s, id}});
}

Check KindsStore::remove(int id)
{
    // An operation written by another client since the check keeps the kind.
    const int deleted = sql::exec(m_data.connectionName(),
                                  u"delete from accounts_dep.vid_oper v where v.id=:id and not exists "
                                  "(select 1 from accounts_dep.oper o where o.vid=v.id)"_s,
                                  {{u"id"_s, id}});
    // Zero deleted rows are turned into a Check by running the in-use count again, which gives the
    // in-use refusal when operations now reference the kind.
    if (deleted == 0)
        return checkDelete(id);
    return Check::passed();
}

} // namespace kordel
