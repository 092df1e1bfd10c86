#include "books/productsstore.h"

#include "core/datamodule.h"
#include "core/vocabulary.h"
#include "db/decimal.h"
#include "db/transaction.h"
#include "journal/hoursupkeep.h"

using namespace Qt::StringLiterals;

namespace kordel {
namespace {

const QString kIncomplete = u"Все поля должны быть заполнены!"_s;
const QString kNotANumber = u"В поле «Расценка» должно быть число!"_s;
const QString kDuplicate = u"Такая марка изделия уже заведена!"_s;

} // namespace

ProductsStore::ProductsStore(DataModule &dataModule)
    : m_data(dataModule),
      m_izdel(dataModule.connectionName(), u"Izdel"_s, u"select *  from accounts_dep.IZDEL order by marka"_s),
      m_groups(dataModule.connectionName(), u"Groups"_s,
               u"select * from cmn_classifier.item where id_level=2 and b_excluded=0 order by s_caption"_s),
      m_write(dataModule.connectionName(), u"productWrite"_s)
{}

bool ProductsStore::isReserved(int id)
{
    // The household and average-piecework products.
    return vocabulary::isHouseholdKind(id);
}

Checked<int> ProductsStore::save(int id, const Fields &fields)
{
    const QString mark = fields.mark.trimmed();
    const QString massaText = fields.massa.trimmed();
    if (mark.isEmpty() || massaText.isEmpty() || fields.groupId == 0)
        return Check::refused(kIncomplete);
    // The key filter lets only digits and a point through, but a pasted text
    // or a second point must not reach the database.
    const std::optional<Decimal> massa = Decimal::parse(massaText);
    if (!massa)
        return Check::refused(kNotANumber);

    // Marks are compared without regard to letter case, Cyrillic included.
    QString check =
        u"select count(*) as cnt from accounts_dep.izdel where upper(marka)=upper(:marka::text)"_s;
    Params checkParams{{u"marka"_s, mark}};
    if (id != 0) {
        check += u" and id<>:id"_s;
        checkParams.insert(u"id"_s, id);
    }
    const Check unique = m_data.countCheck(check, checkParams, kDuplicate);
    if (unique.isRefused())
        return unique;

    const Params params{{u"marka"_s, mark}, {u"massa"_s, massa->toString()}, {u"grp"_s, fields.groupId}};
    if (id == 0) {
        const QVariant created =
            m_write.runReturning(u"INSERT INTO cmn_gds_and_srv.gds_and_srv(s_caption, "
                                 u"s_description, id_msm_bs, massa, id_class_item) "
                                 "VALUES(:marka, '', 6, :massa::numeric, :grp) returning id"_s,
                                 params);
        return Checked<int>::passed(created.toInt());
    }
    Params update = params;
    update.insert(u"id"_s, id);
    m_write.run(u"UPDATE cmn_gds_and_srv.gds_and_srv SET s_caption=:marka, s_description='', "
                "id_msm_bs=6, massa=:massa::numeric, id_class_item=:grp where id=:id"_s,
                update);
    return Checked<int>::passed(id);
}

int ProductsStore::journalRows(int id) const
{
    // Every row counts, however old: the question that names them is the
    // only one after which they are deleted.
    return sql::scalar(m_data.connectionName(),
                       u"select count(*) as cnt from accounts_dep.smena s where s.i_id =:id_ii"_s,
                       {{u"id_ii"_s, id}})
        .toInt();
}

int ProductsStore::operations(int id) const
{
    return sql::scalar(m_data.connectionName(),
                       u"select count(*) as cnt from accounts_dep.oper o where o.i_id =:id_ii"_s,
                       {{u"id_ii"_s, id}})
        .toInt();
}

ProductsStore::DeletePlan ProductsStore::deletePlan(int id) const
{
    if (isReserved(id))
        return {};
    return {true, operations(id), journalRows(id)};
}

bool ProductsStore::remove(int id, const DeleteAnswers &answers)
{
    if (isReserved(id) || (!answers.operations && !answers.product))
        return false;
    const QString connection = m_data.connectionName();
    const Params byId{{u"id"_s, id}};
    Transaction transaction(connection);
    // Rows entered since a question that did not name them keep their
    // product: no journal row goes without a word.
    const bool productGoes = answers.product && (answers.journalRows || journalRows(id) == 0);
    int deleted = 0;
    if (productGoes && answers.journalRows) {
        // Journal rows must not go while their product stays; the days they
        // counted in keep no hours of rows that are gone.  The timesheet
        // takes the hours of ordinary operations and of the hanging
        // distribution from the journal, the others from elsewhere.
        Dataset gone(connection, u"deletedJournal"_s,
                     u"delete from accounts_dep.smena s where s.i_id=:id returning s.w_id, s.smena, s.data, "
                     "case when s.o_id < :household or s.o_id = :hanging then 1 else 0 end as counted"_s);
        gone.setParam(u"id"_s, id);
        gone.setParam(u"household"_s, vocabulary::HouseholdWork);
        gone.setParam(u"hanging"_s, vocabulary::Hanging);
        gone.open();
        QList<HoursUpkeep::ShiftDay> days;
        for (int row = 0; row < gone.recordCount(); ++row) {
            if (gone.valueAt(row, u"counted"_s).toInt() == 1)
                days.append({gone.valueAt(row, u"w_id"_s).toInt(), gone.valueAt(row, u"smena"_s).toInt(),
                             gone.valueAt(row, u"data"_s).toDate()});
        }
        deleted += gone.recordCount();
        gone.close();
        HoursUpkeep(m_data).shiftDaysUpdateOnly(days);
    }
    if (answers.operations) {
        // Without the product its journal rows stay, and with them the
        // operations they were entered under.
        deleted +=
            m_write.run(productGoes ? u"delete from accounts_dep.oper o where o.i_id=:id"_s
                                    : u"delete from accounts_dep.oper o where o.i_id=:id and not exists "
                                      "(select 1 from accounts_dep.smena s where s.o_id=o.id)"_s,
                        byId);
    }
    if (productGoes)
        deleted += m_write.run(u"delete from cmn_gds_and_srv.gds_and_srv where id=:id"_s, byId);
    transaction.commit();
    return deleted > 0;
}

} // namespace kordel
