/*
 * Holds the worker list and the three look-ups of the worker card on one connection, and runs the
 * worker writes as single statements. The Workers dataset can be narrowed by the beginning of the
 * name; add, change and remove each go straight to accounts_dep.person by parameter, and add reads
 * the new id back through returning.
 */
#include "books/workersstore.h"

#include "core/datamodule.h"
#include "db/command.h"
#include "db/dberror.h"

using namespace Qt::StringLiterals;

namespace kordel {

WorkersStore::WorkersStore(DataModule &dataModule)
    : m_data(dataModule), m_workers(dataModule.connectionName(), u"Workers"_s,
                                    u"select * from accounts_dep.person order by fio"_s),
      m_lookups(dataModule.connectionName())
{}

void WorkersStore::setNameFilter(const QString &text)
{
    // An empty text removes the filter, so every worker shows again.
    m_workers.applyFilter(text.isEmpty() ? Dataset::Filter() : filters::beginsWith(u"fio"_s, text));
}

int WorkersStore::add(const QString &name, const QString &position)
{
    const QVariant id =
        sql::scalar(m_data.connectionName(),
                    u"insert into accounts_dep.person (fio, s_staffpos_hl) values (:fio, :pos) "
                    "returning id as cur_id"_s,
                    {{u"fio"_s, name.trimmed()}, {u"pos"_s, position}});
    // When no id comes back the insert is reported as a DbError instead of returning 0 as a new
    // id.
    if (!id.isValid())
        throw DbError(u"Новый работник не записан."_s);
    return id.toInt();
}

void WorkersStore::change(int id, const QString &name, const QString &position)
{
    // The position text is written exactly as given, an empty one included.
    sql::exec(
        m_data.connectionName(),
        u"update accounts_dep.person set fio=:fio, s_staffpos_hl=:pos where accounts_dep.person.id=:id"_s,
        {{u"fio"_s, name.trimmed()}, {u"pos"_s, position}, {u"id"_s, id}});
}

void WorkersStore::remove(int id)
{
    sql::exec(m_data.connectionName(), u"delete from accounts_dep.person where id=:id"_s, {{u"id"_s, id}});
}

WorkerLookups::WorkerLookups(const QString &connectionName)
    : m_positions(connectionName, u"Staffpos"_s,
                  u"select id, id_department, s_code, s_caption, d_begin, d_end, s_description "
                  "from hrms_staffpos.staffpos order by s_caption, id"_s),
      m_departments(connectionName, u"Department"_s,
                    u"select id, id_branch, s_code, s_caption, s_description, id_parent "
                    "from cmn_department.department order by s_caption, id"_s),
      m_roles(
          connectionName, u"Roles"_s,
          u"select id, s_name, s_caption, d_begin, d_end, b_active from adm_role.roles order by s_caption, id"_s)
{}

void WorkerLookups::reload()
{
    // All three look-ups are read again, so that the card's boxes can be refilled from fresh rows
    // afterwards.
    m_positions.open();
    m_departments.open();
    m_roles.open();
}

} // namespace kordel
