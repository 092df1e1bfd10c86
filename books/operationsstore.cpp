/*
 * Builds and runs the SQL of the price list: the operation rows, their norm rows and the
 * price-list export, plus static rules and text helpers that the windows call. The dataset Oper
 * holds one list variant at a time. openList swaps in that variant's statement from listSql, and
 * the parameters those statements name are bound once in the constructor. Changes to operations go
 * through three prepared commands. Norm rows and single values use one-off sql::scalar and
 * sql::exec calls on the data module's connection.
 */
#include "books/operationsstore.h"

#include "core/datamodule.h"
#include "core/vocabulary.h"

using namespace Qt::StringLiterals;

namespace kordel {
namespace {

// Used for the nullable norma and prize of a norm row, so an empty grid cell is written as NULL
// rather than 0.
QVariant orNull(const std::optional<int> &value)
{
    return value ? QVariant(*value) : sql::nullInt();
}

// The null is a text null, matching the :price::numeric cast that the norm statements apply to the
// parameter.
QVariant orNull(const std::optional<Decimal> &value)
{
    // Sent as decimal text and cast by the server, so the price stays exact.
    return value ? QVariant(value->toString()) : sql::nullText();
}

// The reverse of orNull for reading: a NULL column gives nullopt, so an empty cell is not read
// back as 0.
std::optional<int> intOrNull(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
}

// The statement of a variant of the operation list.  The naimen texts, the
// first reserved id and the hanging distribution are bound parameters.
QString listSql(OperationList list)
{
    // The naimen texts are bound parameters rather than part of the statement. Any naimen other
    // than the finished value shows the blank text.
    const QString nmn = u"case oper.naimen when :finished then :finished_text else :blank_text end as nmn"_s;
    // Every selected column outside the aggregates is grouped, so each operation gives one line
    // whatever its number of norm rows.
    const QString grouping =
        u"group by izdel.MARKA, vid_oper.VID, oper.NAIMEN, oper.id, oper.i_id, oper.VID, i.s_caption\n"_s;
    const QString order = u"order by izdel.marka, vid_oper.vid, oper.naimen"_s;
    // Example: an operation with two norm rows priced 5.00 and 4.50 shows norma 2 and cena 4.50,
    // while one with no norm row shows norma 0 and a null cena.
    if (list == OperationList::Menu) {
        // Left joins keep an operation without norm rows (and a product
        // without a group) in the list.  Reserved operations stay hidden
        // until they have a norm row, as in the pickers' list: they are not
        // for casual deleting.
        return u"select izdel.MARKA, vid_oper.VID, oper.NAIMEN, i.s_caption, "_s + nmn +
               u",\n"
               "count(norm.o_id) norma, min(norm.price)::numeric cena, oper.id, oper.i_id, oper.VID as "
               "oper_vid\n"
               "from accounts_dep.OPER\n"
               "join accounts_dep.IZDEL on OPER.i_id=IZDEL.id\n"
               "join accounts_dep.VID_OPER on oper.vid=vid_oper.id\n"
               "left join cmn_classifier.item i on i.id=izdel.id_class_item\n"
               "left join accounts_dep.norm on norm.o_id=oper.id\n"_s +
               grouping + u"having count(norm.o_id) > 0 or oper.id < :first_reserved\n"_s + order;
    }
    // The entry window leaves out the hanging distribution.
    const QString entryOnly = list == OperationList::EntryPick ? u" and oper.id <> :hanging"_s : QString();
    // The comma joins act as inner joins, so an operation with no norm row, or whose product has
    // no classifier item, is absent from the Pick and EntryPick lists.
    return u"select izdel.MARKA, vid_oper.VID, oper.NAIMEN, i.s_caption, "_s + nmn +
           u",\n"
           "count(o_id) norma, min(price)::numeric cena, oper.id, oper.i_id, oper.VID as oper_vid\n"
           "from accounts_dep.norm,accounts_dep.OPER,accounts_dep.IZDEL,accounts_dep.VID_OPER, "
           "cmn_classifier.item i\n"
           "where OPER.i_id=IZDEL.id and norm.o_id=oper.id and oper.vid=vid_oper.id and i.id "
           "=izdel.id_class_item"_s +
           entryOnly + u"\n"_s + grouping + order;
}

// The returning id hands the new key back through runReturning, and a new operation's cena_new
// starts at 0.
const QString insertSql = u"insert into accounts_dep.oper(vid, naimen, i_id, cena_new) "
                          "values (:vid, :naimen, :i_id, 0) returning id"_s;
// cena_new is the other software's price: left as it is.
const QString updateSql = u"update accounts_dep.oper set vid=:vid, naimen=:naimen, i_id=:i_id where id=:id"_s;
const QString deleteSql = u"delete from accounts_dep.oper where id=:id"_s;

} // namespace

// The list dataset is built with the Pick statement but stays closed; openList replaces the
// statement before every opening.
OperationsStore::OperationsStore(DataModule &dataModule)
    : m_data(dataModule), m_oper(dataModule.connectionName(), u"Oper"_s, listSql(OperationList::Pick)),
      m_operIns(dataModule.connectionName(), u"Oper_ins"_s, insertSql),
      m_operEd(dataModule.connectionName(), u"Oper_ed"_s, updateSql),
      m_operDel(dataModule.connectionName(), u"Oper_del"_s, deleteSql)
{
    // What the statements of every variant name; each uses some of them.
    m_oper.setParam(u"finished"_s, vocabulary::FinishedProduct);
    m_oper.setParam(u"finished_text"_s, vocabulary::FinishedProductText);
    m_oper.setParam(u"blank_text"_s, vocabulary::BlankText);
    m_oper.setParam(u"first_reserved"_s, vocabulary::FirstReserved);
    m_oper.setParam(u"hanging"_s, vocabulary::Hanging);
}

// Ids up to and including FirstReserved pass. The price list silently ignores "Изменить" and
// picking on any other id.
bool OperationsStore::canChange(int operationId)
{
    return operationId <= vocabulary::FirstReserved;
}

bool OperationsStore::canDelete(int operationId)
{
    // Household kinds, average piecework and the hanging distribution are
    // read by other windows; the other reserved operations may go.
    return !vocabulary::isHouseholdKind(operationId) && operationId != vocabulary::Hanging;
}

// Closing first lets the statement be swapped. The filter is switched off so that a new variant
// never opens under the previous mark filter.
void OperationsStore::openList(OperationList variant)
{
    m_oper.close();
    m_oper.setFiltered(false);
    m_oper.setSql(listSql(variant));
    m_oper.open();
}

void OperationsStore::closeList()
{
    m_oper.close();
    m_oper.setFiltered(false);
}

void OperationsStore::setMarkFilter(const QString &text)
{
    // A text of blanks clears the filter with an empty Filter. Otherwise the text, untrimmed, is
    // matched against marka.
    m_oper.applyFilter(text.trimmed().isEmpty() ? Dataset::Filter() : filters::contains(u"marka"_s, text));
}

QString OperationsStore::naimenText(int naimen)
{
    // Any value other than FinishedProduct, 0 included, gives the blank text.
    return naimen == vocabulary::FinishedProduct ? vocabulary::FinishedProductText : vocabulary::BlankText;
}

QString OperationsStore::operationText(const QString &mark, const QString &kind, int naimen)
{
    // Example: mark " M-12 ", kind "bending " and the finished value give "M-12; bending; "
    // followed by the finished-product text.
    return mark.trimmed() + u"; "_s + kind.trimmed() + u"; "_s + naimenText(naimen);
}

// Example: a base of 10.00 on a day off in shift 3 becomes 20.00 and then 24.00. In the overtime
// shift it would be 30.00. Shift 1 on a working day leaves 10.00.
Decimal OperationsStore::finalPrice(const Decimal &basePrice, bool dayOff, int shift)
{
    Decimal price = basePrice;
    if (dayOff)
        price = price * Decimal::fromInt(2);
    // The multipliers are parsed from text, so they stay exact decimals. Only one of the two shift
    // factors can apply.
    if (shift == 3)
        price = price * *Decimal::parse(u"1.2");
    else if (shift == vocabulary::OvertimeShift)
        price = price * *Decimal::parse(u"1.5");
    return price;
}

QString OperationsStore::productMark(int productId) const
{
    // Read from the server on each call, so a mark renamed since the list was opened is the one
    // returned.
    return sql::scalar(m_data.connectionName(), u"select marka from accounts_dep.izdel where id=:id"_s,
                       {{u"id"_s, productId}})
        .toString();
}

Check OperationsStore::checkUnique(int kindId, int naimen, int productId, int exceptId) const
{
    QString statement = u"select count(*) as cnt from accounts_dep.OPER where vid=:vid and naimen=:naimen "
                        "and i_id=:i_id"_s;
    Params params{{u"vid"_s, kindId}, {u"naimen"_s, naimen}, {u"i_id"_s, productId}};
    // Example: while operation 42 is being changed, "id<>42" is added so that its own row does not
    // count against it. An exceptId of 0 or less checks every row.
    if (exceptId > 0) {
        statement += u" and id<>:id"_s;
        params.insert(u"id"_s, exceptId);
    }
    return m_data.countCheck(statement, params, u"Операция с такими параметрами уже заведена!"_s);
}

int OperationsStore::insertOperation(int kindId, int naimen, int productId)
{
    // The statement is passed with the values, and the returned id column becomes the int result.
    return m_operIns
        .runReturning(insertSql, {{u"vid"_s, kindId}, {u"naimen"_s, naimen}, {u"i_id"_s, productId}})
        .toInt();
}

void OperationsStore::updateOperation(int operationId, int kindId, int naimen, int productId)
{
    m_operEd.run(updateSql,
                 {{u"vid"_s, kindId}, {u"naimen"_s, naimen}, {u"i_id"_s, productId}, {u"id"_s, operationId}});
}

Check OperationsStore::checkNotInJournal(int operationId) const
{
    // Any smena row that names the operation blocks the deletion. The price list asks for
    // confirmation only after this check passes.
    return m_data.countCheck(u"select count(*) as cnt from accounts_dep.smena where o_id=:id"_s,
                             {{u"id"_s, operationId}}, u"Операция есть в журнале смен, удалить её нельзя!"_s);
}

void OperationsStore::deleteOperation(int operationId)
{
    m_operDel.run(deleteSql, {{u"id"_s, operationId}});
}

QList<PriceExportRow> OperationsStore::exportRows() const
{
    // Read through a local dataset, so the Oper list, its variant and its filter are untouched.
    // Only the product and kind joins limit the rows.
    Dataset rows(
        m_data.connectionName(), u"XLS_Rep"_s,
        u"select izdel.MARKA, vid_oper.VID, oper.NAIMEN, oper.CENA_new as cena, oper.id, oper.i_id,\n"
        "oper.VID as oper_vid from accounts_dep.OPER,accounts_dep.IZDEL,accounts_dep.VID_OPER "
        "where OPER.i_id=IZDEL.id\n"
        "and oper.vid=vid_oper.id order by izdel.marka, vid_oper.vid, oper.naimen"_s);
    rows.open();
    QList<PriceExportRow> result;
    result.reserve(rows.recordCount());
    for (int row = 0; row < rows.recordCount(); ++row) {
        // Column names are read in lower case, because PostgreSQL folds the unquoted identifiers
        // of the statement.
        result.append({rows.valueAt(row, u"marka"_s).toString(), rows.valueAt(row, u"vid"_s).toString(),
                       rows.valueAt(row, u"naimen"_s).toInt(),
                       Decimal::fromVariant(rows.valueAt(row, u"cena"_s))});
    }
    return result;
}

QList<NormRow> OperationsStore::normRows(int operationId) const
{
    Dataset rows(
        m_data.connectionName(), u"norm"_s,
        u"select id, norma, price, prize from accounts_dep.norm where o_id=:o_id order by norma, id"_s);
    // Rows come ordered by norma; ties fall back to the row id.
    rows.setParam(u"o_id"_s, operationId);
    rows.open();
    QList<NormRow> result;
    result.reserve(rows.recordCount());
    for (int row = 0; row < rows.recordCount(); ++row) {
        // A NULL price stays nullopt rather than becoming a zero Decimal. The same holds for norma
        // and prize through intOrNull.
        const QVariant price = rows.valueAt(row, u"price"_s);
        result.append({rows.valueAt(row, u"id"_s).toInt(), intOrNull(rows.valueAt(row, u"norma"_s)),
                       price.isNull() ? std::nullopt : std::optional<Decimal>(Decimal::fromVariant(price)),
                       intOrNull(rows.valueAt(row, u"prize"_s))});
    }
    return result;
}

int OperationsStore::insertNorm(int operationId, const NormRow &row) const
{
    // Each empty field is written as NULL, and the price goes as text cast to numeric. The
    // returned id replaces the 0 that marks an unwritten row.
    return sql::scalar(m_data.connectionName(),
                       u"insert into accounts_dep.norm(o_id, norma, price, prize) "
                       "values (:o_id, :norma, :price::numeric, :prize) returning id"_s,
                       {{u"o_id"_s, operationId},
                        {u"norma"_s, orNull(row.norma)},
                        {u"price"_s, orNull(row.price)},
                        {u"prize"_s, orNull(row.prize)}})
        .toInt();
}

void OperationsStore::updateNorm(const NormRow &row) const
{
    // Matches by row id alone, so the row's operation is never changed here.
    sql::exec(
        m_data.connectionName(),
        u"update accounts_dep.norm set norma=:norma, price=:price::numeric, prize=:prize where id=:id"_s,
        {{u"norma"_s, orNull(row.norma)},
         {u"price"_s, orNull(row.price)},
         {u"prize"_s, orNull(row.prize)},
         {u"id"_s, row.id}});
}

// Example: an operation with rows 7 and 8 loses row 7, and the call returns true. Deleting row 8
// next finds a count of 1, deletes nothing and returns false. A row id that belongs to another
// operation also gives false.
bool OperationsStore::deleteNorm(int normId, int operationId) const
{
    // One statement, so the test and the delete see the same rows.
    return sql::exec(m_data.connectionName(),
                     u"delete from accounts_dep.norm where id=:id and o_id=:o_id "
                     "and (select count(*) from accounts_dep.norm where o_id=:o_id) > 1"_s,
                     {{u"id"_s, normId}, {u"o_id"_s, operationId}}) > 0;
}

std::optional<Decimal> OperationsStore::parsePrice(const QString &text)
{
    return Decimal::parse(text);
}

std::optional<int> OperationsStore::parseWhole(const QString &text)
{
    bool ok = false;
    // The text is trimmed first, so " 12 " gives 12. An empty text, "12a" or a number beyond the
    // int range fails toInt and gives nullopt.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace kordel
