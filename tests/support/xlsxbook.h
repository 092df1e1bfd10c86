#pragma once

// A saved workbook read back by openpyxl (readxlsx.py), independently of
// the writer, as {"row,column": cell} for the checks.

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kordel::test {

struct XlsxCell
{
    QJsonValue value;
    QString type; // "number" or "string"
    bool bold = false;
    QString format; // the number format: "General", "@", "0.00"
};

// How the sheet prints, as the file says.
struct XlsxPrint
{
    QString orientation; // "portrait", "landscape", or empty when not set
    int paperSize = 0;   // 9 is A4
    bool fitToPage = false;
    int fitToWidth = 1; // pages; 0 for as many as it takes
    int fitToHeight = 1;
    QString titleRows;    // the rows repeated on every page, "1:2"
    QString footer;       // the centre footer with its codes, "Стр. &P из &N"
    int scale = 0;        // per cent; 0 when not set
    QList<int> rowBreaks; // the rows after which a printed page ends
};

class XlsxBook
{
public:
    // Empty with an error text when the file cannot be read.
    static XlsxBook read(const QString &python, const QString &script, const QString &path)
    {
        XlsxBook book;
        QProcess reader;
        reader.start(python, {script, path});
        if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
            book.error = QString::fromUtf8(reader.readAllStandardError());
            return book;
        }
        const QJsonObject root = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
        for (const QJsonValue &item : root.value(QStringLiteral("cells")).toArray()) {
            const QJsonObject cell = item.toObject();
            book.cells.insert(
                key(cell.value(QStringLiteral("row")).toInt(), cell.value(QStringLiteral("column")).toInt()),
                XlsxCell{cell.value(QStringLiteral("value")), cell.value(QStringLiteral("type")).toString(),
                         cell.value(QStringLiteral("bold")).toBool(),
                         cell.value(QStringLiteral("format")).toString()});
        }
        book.widths = root.value(QStringLiteral("widths")).toObject();
        book.sheets = root.value(QStringLiteral("sheets")).toVariant().toStringList();
        const QJsonObject print = root.value(QStringLiteral("print")).toObject();
        book.print.orientation = print.value(QStringLiteral("orientation")).toString();
        book.print.paperSize = print.value(QStringLiteral("paperSize")).toInt();
        book.print.fitToPage = print.value(QStringLiteral("fitToPage")).toBool();
        book.print.fitToWidth = print.value(QStringLiteral("fitToWidth")).toInt();
        book.print.fitToHeight = print.value(QStringLiteral("fitToHeight")).toInt();
        book.print.titleRows = print.value(QStringLiteral("titleRows")).toString();
        book.print.footer =
            print.value(QStringLiteral("footer")).toObject().value(QStringLiteral("center")).toString();
        book.print.scale = print.value(QStringLiteral("scale")).toInt();
        for (const QJsonValue &row : print.value(QStringLiteral("rowBreaks")).toArray())
            book.print.rowBreaks << row.toInt();
        return book;
    }

    XlsxCell cell(int row, int column) const { return cells.value(key(row, column)); }
    QString text(int row, int column) const
    {
        const QJsonValue value = cell(row, column).value;
        return value.isDouble() ? QString::number(value.toDouble(), 'g', 15) : value.toString();
    }
    int lastRow() const
    {
        int last = 0;
        for (auto it = cells.begin(); it != cells.end(); ++it)
            last = std::max(last, it.key().section(QChar(u','), 0, 0).toInt());
        return last;
    }

    // The width of a column (from 1) of its own; 0 when it has none.
    double width(int column) const { return widths.value(QString::number(column)).toDouble(); }

    QHash<QString, XlsxCell> cells;
    QJsonObject widths;
    QStringList sheets;
    XlsxPrint print;
    QString error;

private:
    static QString key(int row, int column)
    {
        return QString::number(row) + QChar(u',') + QString::number(column);
    }
};

} // namespace kordel::test
