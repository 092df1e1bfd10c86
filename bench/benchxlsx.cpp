/*
 * Writes reference workbooks cell by cell with libxlsxwriter and compares two workbooks through an
 * external Python reader. A DirectSheet takes 1-based columns and rows and turns them into 0-based
 * libxlsxwriter calls. It creates each format once and reuses it, and it tracks each column's
 * widest text by the width rule below. close() then sets those widths and writes the file.
 * compareWorkbooks runs tests/support/readxlsx.py on each file and compares the JSON it prints:
 * widths first, then cells in order, then their count.
 */
#include "bench/benchxlsx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <string_view>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace kordel::bench {
namespace {

// The client's rule for column widths (widgets/workbook.cpp), in the
// width of a digit: wide and narrow letters, bold a little wider, never
// less than the number of characters, one more for the margin, at most 100.
// A change of the rule there shows here as workbooks that differ.
double characterWidth(QChar c)
{
    // Digits are tested first and always count 1.0; characters in none of these lists count 1.2
    // when upper case and 1.0 otherwise.
    static constexpr std::u16string_view narrow = u" .,:;'\"!|()[]-iljIftr";
    static constexpr std::u16string_view wideCapitals = u"ЖШЩЫЮМФWM№";
    static constexpr std::u16string_view wideLetters = u"жшщыюмфmw%";
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return 1.0;
    if (narrow.find(u) != std::u16string_view::npos)
        return 0.55;
    if (wideCapitals.find(u) != std::u16string_view::npos)
        return 1.75;
    if (wideLetters.find(u) != std::u16string_view::npos)
        return 1.45;
    return c.isUpper() ? 1.2 : 1.0;
}

// Each line of a multi-line text is measured separately and the widest line wins. For "Итого": the
// capital И counts 1.2 and four letters count 1.0, so 5.2 rounds to 5, equal to its 5 characters.
// Bold makes it 5.616, which rounds to 6.
int textWidth(const QString &text, bool bold)
{
    int widest = 0;
    for (const QStringView line : QStringView(text).tokenize(u'\n')) {
        double width = 0;
        for (const QChar c : line)
            width += characterWidth(c);
        if (bold)
            width *= 1.08;
        // Adding 0.5 before the int cast rounds to the nearest unit, and the character count is a
        // floor, so a line of narrow characters still gets one unit per character.
        widest = std::max({widest, int(line.size()), int(width + 0.5)});
    }
    return widest;
}

QString readBook(const QString &path, QString *error)
{
    QString script =
        qEnvironmentVariable("KORDEL_SOURCE_DIR", QDir::currentPath()) + u"/tests/support/readxlsx.py"_s;
    QProcess reader;
    // The system's Python, which has the Debian package of openpyxl.
    reader.start(u"/usr/bin/python3"_s, {script, path});
    // Waits at most 600000 ms. A timeout or a non-zero exit puts the reader's stderr in *error and
    // returns an empty string, so callers must test the error, not the output.
    if (!reader.waitForFinished(600000) || reader.exitCode() != 0) {
        *error =
            u"readxlsx.py failed on "_s + path + u": "_s + QString::fromUtf8(reader.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(reader.readAllStandardOutput());
}

} // namespace

DirectSheet::DirectSheet(const QString &path)
{
    m_book = workbook_new(QFile::encodeName(path).constData());
    m_sheet = workbook_add_worksheet(m_book, nullptr);
}

DirectSheet::~DirectSheet()
{
    // close() nulls m_book after workbook_close, so only a sheet never closed is freed here, and
    // its file is not written.
    if (m_book)
        lxw_workbook_free(m_book);
}

lxw_format *DirectSheet::format(bool textFormat, bool bold)
{
    // The slot index is textFormat*2+bold: plain 0, bold 1, text 2, text and bold 3.
    lxw_format *&f = m_formats[int(textFormat) * 2 + int(bold)];
    if (!f) {
        f = workbook_add_format(m_book);
        if (textFormat)
            format_set_num_format_index(f, 49);
        if (bold)
            format_set_bold(f);
    }
    return f;
}

void DirectSheet::widen(int column, const QString &text, bool bold)
{
    // The column is 0-based here. The vector grows with zeros, which close() treats as never
    // written.
    if (m_widths.size() <= std::size_t(column))
        m_widths.resize(std::size_t(column) + 1, 0);
    m_widths[std::size_t(column)] = std::max(m_widths[std::size_t(column)], textWidth(text, bold));
}

void DirectSheet::text(int column, int row, const QString &text, bool textFormat, bool bold)
{
    if (text.isEmpty())
        return;
    worksheet_write_string(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), text.toUtf8().constData(),
                           format(textFormat, bold));
    widen(column - 1, text, bold);
}

void DirectSheet::number(int column, int row, const QString &text, bool bold, const char *numberFormat)
{
    if (text.isEmpty())
        return;
    lxw_format *f = format(false, bold);
    if (numberFormat) {
        // Custom number formats are cached by their format string together with the bold flag,
        // because one libxlsxwriter format carries both.
        lxw_format *&own = m_numberFormats[{numberFormat, bold}];
        if (!own) {
            own = workbook_add_format(m_book);
            format_set_num_format(own, numberFormat);
            if (bold)
                format_set_bold(own);
        }
        f = own;
    }
    worksheet_write_number(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), text.toDouble(), f);
    widen(column - 1, text, bold);
}

void DirectSheet::value(int column, int row, const QString &text, bool bold)
{
    // Accepts an optional minus, an integer without leading zeros and an optional fraction after a
    // dot or comma. "12,50" becomes the number 12.5, while "007" or "1e5" stay text.
    static const QRegularExpression plain(u"^-?(0|[1-9][0-9]*)([.,][0-9]+)?$"_s);
    if (plain.match(text).hasMatch()) {
        QString dotted = text;
        number(column, row, dotted.replace(u',', u'.'), bold);
        // The width is taken again from the text as given. The dot and the comma both weigh 0.55,
        // so this equals the width of the dotted text.
        widen(column - 1, text, bold);
    } else {
        this->text(column, row, text, false, bold);
    }
}

bool DirectSheet::close()
{
    for (std::size_t column = 0; column < m_widths.size(); ++column) {
        // Columns left at 0 keep libxlsxwriter's default width. The others get one unit of margin,
        // capped at 100, so a widest text of 12 gives 13.
        if (m_widths[column] > 0)
            worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column),
                                 std::min(double(m_widths[column] + 1), 100.0), nullptr);
    }
    const bool saved = workbook_close(m_book) == LXW_NO_ERROR;
    m_book = nullptr;
    return saved;
}

QString compareWorkbooks(const QString &client, const QString &reference)
{
    QString error;
    const QString a = readBook(client, &error);
    if (!error.isEmpty())
        return error;
    const QString b = readBook(reference, &error);
    if (!error.isEmpty())
        return error;
    const QJsonObject x = QJsonDocument::fromJson(a.toUtf8()).object();
    const QJsonObject y = QJsonDocument::fromJson(b.toUtf8()).object();
    if (x.value(u"widths"_s) != y.value(u"widths"_s)) {
        return u"column widths differ: "_s +
               QString::fromUtf8(
                   QJsonDocument(x.value(u"widths"_s).toObject()).toJson(QJsonDocument::Compact)) +
               u" vs reference "_s +
               QString::fromUtf8(
                   QJsonDocument(y.value(u"widths"_s).toObject()).toJson(QJsonDocument::Compact));
    }
    const QJsonArray cx = x.value(u"cells"_s).toArray();
    const QJsonArray cy = y.value(u"cells"_s).toArray();
    // Cells are compared in the order the reader lists them, up to the shorter list, so a
    // differing cell is reported before a difference in count.
    for (qsizetype i = 0; i < std::min(cx.size(), cy.size()); ++i) {
        if (cx[i] != cy[i]) {
            return u"cell differs: "_s +
                   QString::fromUtf8(QJsonDocument(cx[i].toObject()).toJson(QJsonDocument::Compact)) +
                   u" vs reference "_s +
                   QString::fromUtf8(QJsonDocument(cy[i].toObject()).toJson(QJsonDocument::Compact));
        }
    }
    if (cx.size() != cy.size())
        return u"%1 cells, reference %2"_s.arg(cx.size()).arg(cy.size());
    return {};
}

QString newestWorkbook(const QString &folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList({u"*.xlsx"_s}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

} // namespace kordel::bench
