/*
 * Copies the legacy tables, one ImportStep at a time, from an ODBC source into the target
 * PostgreSQL database. run() opens both connections and refuses when the target has closed months,
 * then calls copy() for each step of importSteps(). copy() matches the legacy table and field
 * names without regard to case and deletes the target's rows with positive ids inside a
 * transaction. It then streams the legacy rows through convert() and appendElement() into one
 * array text per column, which the statement from insertStatement() unnests in batches of
 * kRowsPerBatch rows. Before committing, copy() replays the reserved-row statements for the step's
 * idTable and raises its id sequence past the imported ids; the object's two Qt connection names
 * come from nextConnectionName() and are removed by the destructor.
 */
#include "transfer/legacyimport.h"

#include "db/dberror.h"
#include "db/resultrows.h"
#include "db/transaction.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <atomic>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kordel::transfer {
namespace {

// Rows of one insert.  Each column of a batch travels as one array
// parameter, so a batch costs one round trip and a handful of parameters
// however many rows it holds; the progress moves once a batch.
constexpr int kRowsPerBatch = 2000;

// The timesheet's columns: five integer keys followed by d1 through d31, one integer per day of
// the month, 36 fields in all.
QList<FieldCopy> hoursFields()
{
    QList<FieldCopy> fields{{u"id"_s, ValueKind::Integer},
                            {u"w_id"_s, ValueKind::Integer},
                            {u"month"_s, ValueKind::Integer},
                            {u"year"_s, ValueKind::Integer},
                            {u"smena"_s, ValueKind::Integer}};
    for (int day = 1; day <= 31; ++day)
        fields.append({u"d"_s + QString::number(day), ValueKind::Integer});
    return fields;
}

// The array type each kind's parameter is cast to in insertStatement(); Float goes as numeric so
// the decimal text made by convert() keeps every digit.
QString arrayType(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Integer:
        return u"integer[]"_s;
    case ValueKind::Text:
        return u"varchar[]"_s;
    case ValueKind::Float:
        return u"numeric[]"_s;
    case ValueKind::Date:
        return u"date[]"_s;
    case ValueKind::DateTime:
        return u"timestamp[]"_s;
    }
    return {};
}

// A null of the metatype that later steps expect for the kind; Text and Float share a null string
// because convert() hands both on as text.
QVariant typedNull(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Integer:
        return QVariant(QMetaType::fromType<int>());
    case ValueKind::Date:
        return QVariant(QMetaType::fromType<QDate>());
    case ValueKind::DateTime:
        return QVariant(QMetaType::fromType<QDateTime>());
    case ValueKind::Text:
    case ValueKind::Float:
        break;
    }
    return QVariant(QMetaType::fromType<QString>());
}

// Throws DbError naming the field and the value's text; `what` completes the sentence of the
// message.
[[noreturn]] void refuseValue(const QString &field, const QVariant &value, const QString &what)
{
    throw DbError(u"поле "_s + field + u": значение «"_s + value.toString() + u"» не "_s + what + u'.');
}

// Tries the fixed formats in order and takes the first that parses, so ISO-style texts are tried
// before day-first ones; a text none of them matches falls to ISO 8601 with milliseconds, whose
// result may still be invalid, which convert() then refuses.
QDateTime parseDateTime(const QString &text)
{
    const QString t = text.trimmed();
    for (const QString &format : {u"yyyy-MM-dd HH:mm:ss.zzz"_s, u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-dd"_s,
                                  u"dd.MM.yyyy HH:mm:ss"_s, u"dd.MM.yyyy"_s}) {
        QDateTime parsed = QDateTime::fromString(t, format);
        if (parsed.isValid())
            return parsed;
    }
    return QDateTime::fromString(t, Qt::ISODateWithMs);
}

// A legacy value as its target column takes it.  Integers from fractional
// numbers are rounded, as the legacy tools did; fractional numbers travel
// as exact decimal text; dates keep their day.
QVariant convert(const QVariant &value, const FieldCopy &field)
{
    // A null source value becomes a typed null, which appendElement() writes as a NULL element
    // whatever the kind.
    if (value.isNull())
        return typedNull(field.kind);
    const int type = value.metaType().id();
    switch (field.kind) {
    case ValueKind::Integer: {
        bool ok = false;
        qint64 number = 0;
        // Integer metatypes go through toLongLong; UInt is among them, so a value above the int
        // range survives as qint64 and reaches the range check below.
        if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Short ||
            type == QMetaType::UInt) {
            number = value.toLongLong(&ok);
        } else if (type == QMetaType::Double || type == QMetaType::Float) {
            const double d = value.toDouble();
            ok = std::isfinite(d);
            number = ok ? qRound64(d) : 0;
        } else if (type == QMetaType::Bool) {
            number = value.toBool() ? 1 : 0;
            ok = true;
        } else {
            // Any other type is read as text: whitespace alone counts as null, and a text that is
            // not a whole number is retried as a C-locale decimal with a comma taken as the point,
            // so "12,6" rounds to 13.
            const QString text = value.toString().trimmed();
            if (text.isEmpty())
                return typedNull(field.kind);
            number = text.toLongLong(&ok);
            if (!ok) {
                const double d = QLocale::c().toDouble(QString(text).replace(u',', u'.'), &ok);
                ok = ok && std::isfinite(d);
                number = ok ? qRound64(d) : 0;
            }
        }
        if (!ok)
            refuseValue(field.name, value, u"является целым числом"_s);
        // Values in the int range go as int; larger ones stay qint64 so appendElement() writes all
        // their digits.
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return int(number);
        return number; // the target refuses it as out of range
    }
    case ValueKind::Text:
        return value.toString();
    case ValueKind::Float: {
        QString text;
        // A double is written in its shortest round-trip form rather than six significant digits,
        // so 0.1 stays 0.1 and 1234567.5 keeps all its digits.
        if (type == QMetaType::Double || type == QMetaType::Float)
            text = QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        else
            text = value.toString().trimmed();
        if (text.isEmpty())
            return typedNull(field.kind);
        // A comma is taken as the decimal point only when the text has no dot: "3,5" becomes
        // "3.5", while "1,234.5" is left as it is.
        if (!text.contains(u'.'))
            text.replace(u',', u'.');
        return text;
    }
    case ValueKind::Date:
    case ValueKind::DateTime: {
        QDateTime stamp;
        // A QDate is taken at the start of its day; an empty text is null; any other text goes
        // through parseDateTime().
        if (type == QMetaType::QDateTime)
            stamp = value.toDateTime();
        else if (type == QMetaType::QDate)
            stamp = value.toDate().startOfDay();
        else if (value.toString().trimmed().isEmpty())
            return typedNull(field.kind);
        else
            stamp = parseDateTime(value.toString());
        if (!stamp.isValid())
            refuseValue(field.name, value, u"является датой"_s);
        // A Date column keeps only the day, dropping any time of day.
        if (field.kind == ValueKind::Date)
            return stamp.date();
        return stamp;
    }
    }
    return value;
}

// Names are unique across every LegacyImport in the process: the first object gets transfer_MSA_1
// and transfer_PGSQL_2, since its source name is made before its target name.
QString nextConnectionName(const QString &prefix)
{
    static std::atomic<int> serial{0};
    return u"transfer_"_s + prefix + u'_' + QString::number(++serial);
}

// Reuses a connection already registered under the name or adds an ODBC one, and closes it first
// so that the settings below apply when it is reopened.
void open(const QString &name, const QString &connection, const QString &what)
{
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(u"QODBC"_s, name);
    db.close();
    // HighPrecision hands numeric values over as text instead of double.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // Qt's driver puts "DSN=" before a string that names no driver or
    // server itself.
    db.setDatabaseName(connection.startsWith(u"DSN="_s, Qt::CaseInsensitive) ? connection.mid(4)
                                                                             : connection);
    // The login waits at most fifteen seconds before open() fails.
    db.setConnectOptions(u"SQL_ATTR_LOGIN_TIMEOUT=15"_s);
    // A failed open throws with the data source named by `what` and the driver's SQL state kept.
    if (!db.open()) {
        const DbError error = DbError::fromSql(db.lastError(), u"connect"_s);
        throw DbError(u"Нет связи с источником данных "_s + what + u": "_s + error.message(),
                      error.sqlState());
    }
}

// Runs a statement and turns a failure into a DbError that carries the statement text.
void execute(QSqlQuery &query, const QString &statement)
{
    if (!query.exec(statement))
        throw DbError::fromSql(query.lastError(), statement);
}

// The legacy table's name as the source knows it: the legacy tools matched
// names without regard to letter case.
QString sourceTableName(const QSqlDatabase &db, const QString &wanted)
{
    // Views count too. An exact match wins; otherwise the first name equal to it ignoring case is
    // used; with none, the wanted name is returned and the later select fails with the driver's
    // error.
    const QStringList tables = db.tables(QSql::Tables) + db.tables(QSql::Views);
    if (tables.contains(wanted))
        return wanted;
    for (const QString &name : tables) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    }
    return wanted;
}

// One batch: the columns as arrays, unnested in the order of the legacy rows.
// Storing into the target's columns checks every value as a row insert
// would (a text too long, a number out of range, a missing value).
QString insertStatement(const ImportStep &step)
{
    QStringList columns;
    QStringList arrays;
    QStringList names;
    for (qsizetype i = 0; i < step.fields.size(); ++i) {
        columns << step.fields[i].name;
        arrays << u"?::"_s + arrayType(step.fields[i].kind);
        names << u"c"_s + QString::number(i);
    }
    // For fields id and fio into T this gives: insert into T (id, fio) select c0, c1 from
    // unnest(?::integer[], ?::varchar[]) with ordinality as batch(c0, c1, n) order by n; n keeps
    // the rows in the order the arrays list them.
    return u"insert into "_s + step.target + u" ("_s + columns.join(u", "_s) + u") select "_s +
           names.join(u", "_s) + u" from unnest("_s + arrays.join(u", "_s) +
           u") with ordinality as batch("_s + names.join(u", "_s) + u", n) order by n"_s;
}

// Writes the decimal digits of number, padded on the left with zeros up to width: 7 with width 2
// gives "07". The 24-character buffer holds any qint64 with its sign.
void appendDigits(QString &array, qint64 number, int width = 0)
{
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
    Q_UNUSED(error);
    for (auto written = end - digits; written < width; ++written)
        array += u'0';
    array += QLatin1StringView(digits, end);
}

// "yyyy-MM-dd", as the array's date element.
void appendDate(QString &array, QDate date)
{
    // Years outside 1 to 9999 fall back to Qt's ISO text; inside that range the year is padded to
    // four digits, so year 800 is written "0800".
    if (date.year() < 1 || date.year() > 9999) {
        array += date.toString(Qt::ISODate);
        return;
    }
    appendDigits(array, date.year(), 4);
    array += u'-';
    appendDigits(array, date.month(), 2);
    array += u'-';
    appendDigits(array, date.day(), 2);
}

// Appends a converted value to the text of an array parameter.  A row is
// thirteen values and a journal a million rows: the texts are written in
// place, not made and copied value by value.
void appendElement(QString &array, const QVariant &value)
{
    // Each array text starts as "{", so a size above one means an element is already there and a
    // comma must come first.
    if (array.size() > 1)
        array += u',';
    if (value.isNull()) {
        // An unquoted NULL is the array literal's null element.
        array += u"NULL"_s;
        return;
    }
    switch (value.metaType().id()) {
    // Integers are written bare; the array cast parses them.
    case QMetaType::Int:
    case QMetaType::LongLong:
        appendDigits(array, value.toLongLong());
        return;
    case QMetaType::QDate:
        appendDate(array, value.toDate());
        return;
    // A timestamp is quoted because it contains a space; milliseconds are always written, as three
    // digits.
    case QMetaType::QDateTime: {
        const QDateTime stamp = value.toDateTime();
        const QTime time = stamp.time();
        array += u'"';
        appendDate(array, stamp.date());
        array += u' ';
        appendDigits(array, time.hour(), 2);
        array += u':';
        appendDigits(array, time.minute(), 2);
        array += u':';
        appendDigits(array, time.second(), 2);
        array += u'.';
        appendDigits(array, time.msec(), 3);
        array += u'"';
        return;
    }
    default:
        break;
    }
    // Everything else, text and decimal strings alike, is quoted, and double quotes and
    // backslashes get a backslash before them as the array literal requires; a text with neither
    // is appended whole.
    const QString text = value.toString();
    array += u'"';
    if (!text.contains(u'"') && !text.contains(u'\\')) {
        array += text;
    } else {
        for (const QChar c : text) {
            if (c == u'"' || c == u'\\')
                array += u'\\';
            array += c;
        }
    }
    array += u'"';
}

} // namespace

// Reads the resource line by line, skipping blank and "--" lines, and gathers lines until one ends
// with ';'. A finished statement is kept only when its simplified text begins with "insert into",
// the table, and then "(" or a space, so a table whose name merely begins the same way is not
// matched.
QStringList reservedRowStatements(const QString &table)
{
    // db/reserved.sql, compiled in: the same statements that give a new
    // database its reserved rows.
    QFile file(u":/db/reserved.sql"_s);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(u"нет стандартных зарезервированных строк (reserved.sql)."_s);
    const QString head = u"insert into "_s + table;
    QStringList statements;
    QString statement;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u"--"_s))
            continue;
        // The line as written, not the trimmed one, goes into the statement, so it runs as the
        // resource has it.
        statement += line + u'\n';
        if (!trimmed.endsWith(u';'))
            continue;
        const QString simplified = statement.simplified();
        if (simplified.startsWith(head + u'(') || simplified.startsWith(head + u' '))
            statements << statement;
        statement.clear();
    }
    return statements;
}

const QList<ImportStep> &importSteps()
{
    using K = ValueKind;
    // The fields of each step follow ImportStep: legacy name, target table, fields, byId, idTable,
    // idSequence. The IZDEL rows are counted against the goods table, whose reserved rows and
    // sequence are restored; NOMENKL has neither, so it gets no reserved rows and no sequence
    // raise.
    static const QList<ImportStep> steps{
        {u"H_TABEL"_s, u"accounts_dep.h_tabel"_s, hoursFields(), true, u"accounts_dep.h_tabel"_s,
         u"accounts_dep.h_tabel_id_seq"_s},
        {u"IZDEL"_s,
         u"accounts_dep.izdel"_s,
         {{u"id"_s, K::Integer}, {u"marka"_s, K::Text}, {u"nom"_s, K::Text}, {u"massa"_s, K::Float}},
         true,
         u"cmn_gds_and_srv.gds_and_srv"_s,
         u"cmn_gds_and_srv.gds_and_srv_id_seq"_s},
        {u"NOMENKL"_s,
         u"accounts_dep.nomenkl"_s,
         {{u"marka"_s, K::Text}, {u"nom"_s, K::Text}},
         false,
         {},
         {}},
        {u"OPER"_s,
         u"accounts_dep.oper"_s,
         {{u"id"_s, K::Integer},
          {u"vid"_s, K::Integer},
          {u"naimen"_s, K::Integer},
          {u"cena"_s, K::Float},
          {u"i_id"_s, K::Integer}},
         true,
         u"accounts_dep.oper"_s,
         u"accounts_dep.oper_id_seq"_s},
        {u"VID_OPER"_s,
         u"accounts_dep.vid_oper"_s,
         {{u"id"_s, K::Integer}, {u"vid"_s, K::Text}},
         true,
         u"accounts_dep.vid_oper"_s,
         u"accounts_dep.vid_oper_id_seq"_s},
        {u"WORKERS"_s,
         u"accounts_dep.workers"_s,
         {{u"id"_s, K::Integer}, {u"fio"_s, K::Text}, {u"addr"_s, K::Text}},
         true,
         u"accounts_dep.workers"_s,
         u"accounts_dep.workers_id_seq"_s},
        // The journal comes from the legacy source like every other table;
        // read through the client's own connection it would be the target
        // itself, deleted and copied onto itself.
        {u"smena"_s,
         u"accounts_dep.smena"_s,
         {{u"id"_s, K::Integer},
          {u"w_id"_s, K::Integer},
          {u"i_id"_s, K::Integer},
          {u"o_id"_s, K::Integer},
          {u"kol_vo"_s, K::Integer},
          {u"brak"_s, K::Integer},
          {u"smena"_s, K::Integer},
          {u"cena"_s, K::Float},
          {u"color"_s, K::Integer},
          {u"ok"_s, K::Text},
          {u"data"_s, K::Date},
          {u"time"_s, K::Integer},
          {u"vvod"_s, K::DateTime}},
         true,
         u"accounts_dep.smena"_s,
         u"accounts_dep.smena_id_seq"_s},
    };
    return steps;
}

QString LegacyImport::defaultSource()
{
    return u"DSN=Tabel;PWD=wupsordek"_s;
}

QString LegacyImport::defaultTarget()
{
    return u"DSN=Tabel_PgSQL;UID=sys"_s;
}

// The source name is made before the target name, so an object's two names differ and no two
// objects share one.
LegacyImport::LegacyImport(QString sourceConnection, QString targetConnection)
    : m_sourceConnection(std::move(sourceConnection)), m_targetConnection(std::move(targetConnection)),
      m_source(nextConnectionName(u"MSA"_s)), m_target(nextConnectionName(u"PGSQL"_s))
{}

LegacyImport::~LegacyImport()
{
    // The QSqlDatabase returned by database() is a temporary, released before removeDatabase() is
    // called, so the name is no longer in use.
    for (const QString &name : {m_source, m_target}) {
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
}

void LegacyImport::connect()
{
    // Both connections open before any table is touched; failing to reach either one throws.
    open(m_source, m_sourceConnection, u"Tabel"_s);
    open(m_target, m_targetConnection, u"Tabel_PgSQL"_s);
}

Check LegacyImport::checkMonthsOpen()
{
    // Opens the target itself when connect() has not run, so the check can be made on its own.
    if (!QSqlDatabase::contains(m_target) || !QSqlDatabase::database(m_target, false).isOpen())
        open(m_target, m_targetConnection, u"Tabel_PgSQL"_s);
    QSqlQuery query(QSqlDatabase::database(m_target, false));
    // Counts the closed months not reopened and lists their titles in year and month order; with
    // no such month the count is zero.
    const QString statement =
        u"select string_agg(accounts_dep.month_title(year, month), ', ' order by year, month), count(*) "
        "from accounts_dep.month_close where reopened_at is null"_s;
    execute(query, statement);
    // No row or a zero count passes; otherwise the refusal names every closed month, in the
    // singular or plural form according to the count.
    if (!query.next() || query.value(1).toInt() == 0)
        return Check::passed();
    const QString months = query.value(0).toString();
    return Check::refused((query.value(1).toInt() == 1 ? u"Импорт невозможен: закрыт месяц "_s
                                                       : u"Импорт невозможен: закрыты месяцы "_s) +
                          months +
                          u". Импорт заменяет журнал и табель целиком; откройте закрытые месяцы в окне "
                          "«Проверка и закрытие месяца» и повторите импорт."_s);
}

Checked<int> LegacyImport::run(const ProgressCallback &progress)
{
    // The month check comes after connect() and before the first step, so its refusal leaves every
    // table untouched.
    connect();
    if (const Check open = checkMonthsOpen(); open.isRefused())
        return open;
    const QList<ImportStep> &steps = importSteps();
    int copied = 0;
    // Steps are numbered from 1 for the progress; a refusal or a thrown DbError leaves the loop at
    // once, and the tables copied before it stay copied.
    for (const ImportStep &step : steps) {
        const Check check = copy(step, progress, copied + 1, int(steps.size()));
        if (check.isRefused())
            return check;
        ++copied;
    }
    return Checked<int>::passed(copied);
}

Check LegacyImport::copy(const ImportStep &step, const ProgressCallback &progress, int stepNumber, int steps)
{
    // Reset so that rowsCopied() counts this call only, and reads zero after a failure.
    m_rowsCopied = 0;
    QSqlDatabase source = QSqlDatabase::database(m_source, false);
    QSqlDatabase target = QSqlDatabase::database(m_target, false);
    try {
        const QString table = sourceTableName(source, step.source);
        const QString quotedTable = source.driver()->escapeIdentifier(table, QSqlDriver::TableName);

        // The legacy fields by name, without regard to letter case.
        QSqlQuery probe(source);
        // An empty select reads the table's field names without fetching any rows.
        execute(probe, u"select * from "_s + quotedTable + u" where 1=0"_s);
        const QSqlRecord record = probe.record();
        probe.finish();
        // Returns the quoted field name that matches `wanted` ignoring case; a field missing from
        // the table throws before anything is deleted.
        auto actualName = [&](const QString &wanted) {
            for (int i = 0; i < record.count(); ++i) {
                if (record.fieldName(i).compare(wanted, Qt::CaseInsensitive) == 0)
                    return source.driver()->escapeIdentifier(record.fieldName(i), QSqlDriver::FieldName);
            }
            throw DbError(u"в таблице нет поля "_s + wanted + u'.');
        };
        QStringList columns;
        for (const FieldCopy &field : step.fields)
            columns << actualName(field.name);

        QSqlQuery counter(source);
        execute(counter, u"select count(*) from "_s + quotedTable);
        // The total is counted once, before reading, and serves only the progress.
        const qint64 total = counter.next() ? counter.value(0).toLongLong() : 0;
        counter.finish();

        ImportProgress state{step.source, 0, total, stepNumber, steps};
        // Built in advance because both the first callback and any later one return it.
        Check stopped = Check::refused(u"Импорт прерван: таблица "_s + step.source +
                                       u" оставлена как была, следующие таблицы не копировались."_s);
        // The callback is first asked with zero rows done, before the target's rows are deleted.
        if (progress && !progress(state))
            return stopped;

        QSqlQuery reader(source);
        // Forward-only reading lets the driver hand rows over without keeping those already read.
        reader.setForwardOnly(true);
        QString select = u"select "_s + columns.join(u", "_s) + u" from "_s + quotedTable;
        // Steps with byId read in id order; NOMENKL keeps the source's order.
        if (step.byId)
            select += u" order by "_s + actualName(u"id"_s);
        execute(reader, select);

        // The delete, every batch, the reserved rows and the sequence raise all run in this
        // transaction, committed only at the end.
        Transaction transaction(m_target);
        QSqlQuery writer(target);
        // Only rows with positive ids are deleted; rows with id zero or below stay.
        execute(writer, u"delete from "_s + step.target + u" where id>0"_s);

        const int width = int(step.fields.size());
        const QString statement = insertStatement(step);
        QSqlQuery batch(target);
        if (!batch.prepare(statement))
            throw DbError::fromSql(batch.lastError(), statement);
        // One array text per column, each opened with '{'; each row adds one element to every
        // array.
        QStringList arrays(width, u"{"_s);
        int rows = 0;
        // Closes each array, binds it by position, runs the insert and reopens the arrays; with no
        // rows pending it does nothing.
        auto flush = [&] {
            if (rows == 0)
                return;
            for (int i = 0; i < width; ++i) {
                arrays[i] += u'}';
                batch.bindValue(i, arrays[i]);
            }
            if (!batch.exec())
                throw DbError::fromSql(batch.lastError(), statement);
            for (QString &array : arrays) {
                array.truncate(0);
                array += u'{';
            }
            m_rowsCopied += rows;
            rows = 0;
        };
        // The legacy rows come in blocks, one row at a time: a journal of
        // a million rows is never held whole.
        const bool read = sql::readEachRow(source, reader, [&](QList<QVariant> &row) {
            for (int i = 0; i < width; ++i)
                appendElement(arrays[i], convert(row.at(i), step.fields.at(i)));
            // Every 2000 rows a batch is sent and the callback is told; a false answer ends the
            // reading, and copy() returns the stop refusal without committing.
            if (++rows >= kRowsPerBatch) {
                flush();
                state.done = m_rowsCopied;
                if (progress && !progress(state))
                    return false;
            }
            return true;
        });
        if (!read)
            return stopped;
        // Sends the last partial batch; with no rows pending nothing is sent.
        flush();
        reader.finish();

        // The reserved rows the legacy table lacks: the client's standard
        // rows, so that the rows it writes with them keep their operation,
        // kind and product.
        if (!step.idTable.isEmpty()) {
            for (const QString &reserved : reservedRowStatements(step.idTable))
                execute(writer, reserved);
        }

        if (!step.idSequence.isEmpty()) {
            // "accounts_dep.oper_id_seq" splits into the schema "accounts_dep" and the name
            // "oper_id_seq".
            const QString schema = step.idSequence.section(u'.', 0, 0);
            const QString sequence = step.idSequence.section(u'.', 1);
            QSqlQuery raise(target);
            // setval moves the sequence to the table's highest id that does not exceed the
            // sequence's maximum. It does so only when that id is above the last value given, or
            // above the start minus one when none was given, so the sequence never moves back:
            // with ids up to 950 and a last value of 12, the next id becomes 951.
            const QString raising =
                u"select setval((p.schemaname || '.' || p.sequencename)::regclass, t.top) "
                "from pg_sequences p, lateral (select max(id) as top from "_s +
                step.idTable +
                u" where id <= p.max_value) t "
                "where p.schemaname = ?::name and p.sequencename = ?::name "
                "and t.top > coalesce(p.last_value, p.start_value - 1)"_s;
            if (!raise.prepare(raising))
                throw DbError::fromSql(raise.lastError(), raising);
            raise.addBindValue(schema);
            raise.addBindValue(sequence);
            if (!raise.exec())
                throw DbError::fromSql(raise.lastError(), raising);
        }
        // Both queries are finished before the commit, so no statement stays open on the target.
        writer.finish();
        batch.finish();
        transaction.commit();
        state.done = m_rowsCopied;
        // A last callback reports the final count; its answer is ignored because the table is
        // already committed.
        if (progress)
            progress(state);
        return Check::passed();
    } catch (const DbError &error) {
        // Every DbError is thrown again with the legacy and target table names in front, keeping
        // the SQL state and the statement.
        m_rowsCopied = 0;
        throw DbError(u"Таблица "_s + step.source + u" → "_s + step.target + u": "_s + error.message(),
                      error.sqlState(), error.statement());
    }
}

} // namespace kordel::transfer
