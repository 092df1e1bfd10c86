#include "widgets/workbook.h"

#include <QFile>
#include <QHash>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace kordel {

namespace {

constexpr int maxColumnWidth = 100;
// Excel shows 15 significant digits; longer digit strings (codes, account
// numbers) would be changed by the conversion, so they stay text.
constexpr int maxSignificantDigits = 15;
constexpr lxw_row_t lastRowNumber = LXW_ROW_MAX;
constexpr lxw_col_t lastColumnNumber = LXW_COL_MAX;
constexpr uint8_t paperA4 = 9;

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

struct PlainNumber
{
    double value = 0;
    int decimals = 0; // digits after the separator in the text
};

// The callers hand numbers over as text: an optional sign, digits without
// leading zeros, and one decimal point or comma. Only such texts become
// numbers, so that sums stay summable while "007" or "1.2.3" stay as typed.
std::optional<PlainNumber> plainNumber(QStringView text)
{
    char ascii[32];
    if (text.isEmpty() || text.size() >= qsizetype(sizeof ascii))
        return std::nullopt;

    qsizetype i = 0;
    int length = 0;
    if (text[0] == u'+' || text[0] == u'-') {
        if (text[0] == u'-')
            ascii[length++] = '-';
        ++i;
    }
    const qsizetype integerStart = i;
    for (; i < text.size() && isAsciiDigit(text[i]); ++i)
        ascii[length++] = char(text[i].unicode());
    const qsizetype integerDigits = i - integerStart;
    if (integerDigits == 0 || (integerDigits > 1 && text[integerStart] == u'0'))
        return std::nullopt;

    int decimals = 0;
    if (i < text.size() && (text[i] == u'.' || text[i] == u',')) {
        ascii[length++] = '.';
        const qsizetype fractionStart = ++i;
        for (; i < text.size() && isAsciiDigit(text[i]); ++i)
            ascii[length++] = char(text[i].unicode());
        if (i == fractionStart)
            return std::nullopt;
        decimals = int(i - fractionStart);
    }
    if (i != text.size())
        return std::nullopt;

    int significant = 0;
    for (int k = 0; k < length; ++k) {
        if (ascii[k] >= '1' && ascii[k] <= '9')
            significant = significant ? significant + 1 : 1;
        else if (ascii[k] == '0' && significant)
            ++significant;
    }
    if (significant > maxSignificantDigits)
        return std::nullopt;

    double value = 0;
    const auto result = std::from_chars(ascii, ascii + length, value);
    if (result.ec != std::errc() || result.ptr != ascii + length)
        return std::nullopt;
    return PlainNumber{value, decimals};
}

// Width of a character in the sheet's width unit, the width of a digit of
// the default font.  Spreadsheet programs show Calibri or, where it is
// missing, a substitute (Carlito, DejaVu Sans); in all of them capitals and
// letters such as "Ж", "ш" or "м" are wider than a digit, and punctuation
// and spaces narrower.
double characterWidth(QChar c)
{
    static constexpr std::u16string_view narrow = u" .,:;'\"!|()[]-iljIftr";
    static constexpr std::u16string_view wideCapitals = u"ЖШЩЫЮМФWM№";
    static constexpr std::u16string_view wideLetters = u"жшщыюмфmw%";
    const char16_t u = c.unicode();
    if (isAsciiDigit(c))
        return 1.0;
    if (narrow.find(u) != std::u16string_view::npos)
        return 0.55;
    if (wideCapitals.find(u) != std::u16string_view::npos)
        return 1.75;
    if (wideLetters.find(u) != std::u16string_view::npos)
        return 1.45;
    if (c.isUpper())
        return 1.2;
    return 1.0;
}

// Width of a text in that unit: its longest line.  Bold letters are wider
// still.  A text never counts for less than its number of characters, the
// measure of plain names and numbers that fit.
int textWidth(QStringView text, bool bold)
{
    int widest = 0;
    for (const QStringView line : text.tokenize(u'\n')) {
        double width = 0;
        for (const QChar c : line)
            width += characterWidth(c);
        if (bold)
            width *= 1.08;
        widest = std::max({widest, int(line.size()), int(std::lround(width))});
    }
    return widest;
}

// The decimals a number of the kind is shown with; -1 for General.
int kindDecimals(CellKind kind, int decimals)
{
    switch (kind) {
    case CellKind::Integer:
        return 0;
    case CellKind::Money:
        return std::max(decimals, 2);
    case CellKind::Number:
        return decimals;
    case CellKind::General:
    case CellKind::Text:
        break;
    }
    return -1;
}

// Digits a number format shows after its decimal point.
int formatDecimals(QStringView format)
{
    const qsizetype point = format.indexOf(u'.');
    if (point < 0)
        return 0;
    int decimals = 0;
    for (qsizetype i = point + 1; i < format.size() && format[i] == u'0'; ++i)
        ++decimals;
    return decimals;
}

constexpr int maxDecimals = 15;

} // namespace

struct Workbook::Data
{
    QTemporaryDir folder;
    QString file;
    lxw_workbook *workbook = nullptr;
    std::vector<std::unique_ptr<Worksheet>> sheets;
    // Made once each, plain and bold: the text format "@", fixed decimals
    // ("0", "0.0", ...), the bold look alone, a caller's own formats.
    lxw_format *textFormats[2] = {};
    lxw_format *decimalFormats[2][maxDecimals + 1] = {};
    lxw_format *boldFormat = nullptr;
    QHash<QString, lxw_format *> ownFormats[2];
    QStringEncoder encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    QByteArray utf8;
    QString error;
    bool writeFailed = false;
    bool closed = false;
    bool written = false; // the file is complete
    bool rowByRow = false;

    ~Data()
    {
        // Dropped without saving: free it without writing a file.
        if (workbook)
            lxw_workbook_free(workbook);
    }

    // The text as a zero-terminated UTF-8 string, valid until the next call.
    const char *toUtf8(QStringView text)
    {
        utf8.resize(encoder.requiredSpace(text.size()) + 1);
        char *end = encoder.appendToBuffer(utf8.data(), text);
        *end = '\0';
        return utf8.constData();
    }

    lxw_format *make(bool bold, bool textFormat, const QString &numberFormat)
    {
        lxw_format *made = workbook_add_format(workbook);
        if (!made)
            return nullptr;
        if (bold)
            format_set_bold(made);
        if (textFormat)
            format_set_num_format_index(made, 49); // built-in "@"
        else if (!numberFormat.isEmpty())
            format_set_num_format(made, toUtf8(numberFormat));
        return made;
    }

    // The format of a cell: nullptr for the default look (plain, General);
    // `failed` when the format cannot be made.  `decimals` -1 is General.
    lxw_format *format(bool bold, bool textFormat, int decimals, const QString &numberFormat, bool *failed)
    {
        *failed = false;
        lxw_format **slot = nullptr;
        QString made;
        if (textFormat) {
            slot = &textFormats[bold];
        } else if (!numberFormat.isEmpty()) {
            lxw_format *&own = ownFormats[bold][numberFormat];
            slot = &own;
            made = numberFormat;
        } else if (decimals >= 0) {
            decimals = std::min(decimals, maxDecimals);
            slot = &decimalFormats[bold][decimals];
            made = decimals > 0 ? u"0."_s + QString(decimals, u'0') : u"0"_s;
        } else if (bold) {
            slot = &boldFormat;
        } else {
            return nullptr;
        }
        if (!*slot)
            *slot = make(bold, textFormat, made);
        *failed = *slot == nullptr;
        return *slot;
    }

    void failWrite(int sheet, int column, int row)
    {
        if (!writeFailed)
            error = u"Ошибка при записи: лист "_s + QString::number(sheet) + u", столбец "_s +
                    QString::number(column) + u", строка "_s + QString::number(row);
        writeFailed = true;
    }
};

struct Worksheet::Data
{
    Workbook::Data *book = nullptr;
    lxw_worksheet *sheet = nullptr;
    int number = 0;
    int lastRow = 0;
    PrintSetup print;
    // Widest text per column, 0 for columns without any.
    std::vector<int> widths;
    // Widths of their own, by column from 0; 0 where fitted.
    std::vector<double> fixed;
    // Rows (from 0) before which a printed page begins, ending with 0 as
    // the library takes them.
    std::vector<lxw_row_t> breaks;

    void fit(lxw_col_t column, int width)
    {
        if (widths.size() <= column)
            widths.resize(column + 1, 0);
        widths[column] = std::max(widths[column], width);
    }

    void finish()
    {
        const std::size_t columns = std::max(widths.size(), fixed.size());
        double sheetWidth = 0; // in characters
        for (lxw_col_t column = 0; column < columns; ++column) {
            const double own = column < fixed.size() ? fixed[column] : 0;
            const int widest = column < widths.size() ? widths[column] : 0;
            if (own > 0) {
                worksheet_set_column(sheet, column, column, own, nullptr);
                sheetWidth += own;
            } else if (widest > 0) {
                const int width = std::min(widest + 1, maxColumnWidth);
                worksheet_set_column(sheet, column, column, width, nullptr);
                sheetWidth += width;
            } else {
                sheetWidth += LXW_DEF_COL_WIDTH;
            }
        }
        worksheet_set_paper(sheet, paperA4);
        if (print.orientation == QPageLayout::Landscape)
            worksheet_set_landscape(sheet);
        else
            worksheet_set_portrait(sheet);
        const bool broken = !breaks.empty();
        if (broken) {
            breaks.push_back(0);
            worksheet_set_h_pagebreaks(sheet, breaks.data());
        }
        if (print.fitToPageWidth && !broken) {
            worksheet_fit_to_pages(sheet, 1, 0);
        } else if (print.fitToPageWidth && columns > 0) {
            // Fitting would override the page breaks: the scale that makes
            // the columns one page wide instead.  A character is about 7
            // pixels and a column 5 more; an A4 page less the default
            // margins (0.7 inch a side) is 6.87 inches wide, 10.29 in
            // landscape, at 96 pixels an inch.
            const double page = (print.orientation == QPageLayout::Landscape ? 10.29 : 6.87) * 96;
            const double pixels = sheetWidth * 7 + double(columns) * 5;
            const int scale = std::clamp(int(std::floor(page / pixels * 100)), 10, 100);
            worksheet_set_print_scale(sheet, uint16_t(scale));
        }
        if (print.repeatFirstRow > 0 && print.repeatLastRow >= print.repeatFirstRow)
            worksheet_repeat_rows(sheet, lxw_row_t(print.repeatFirstRow - 1),
                                  lxw_row_t(print.repeatLastRow - 1));
        if (!print.footer.isEmpty())
            worksheet_set_footer(sheet, book->toUtf8(print.footer));
    }
};

Worksheet::Worksheet(std::unique_ptr<Data> data) : d(std::move(data)) {}

Worksheet::~Worksheet() = default;

bool Worksheet::write(int row, int column, QStringView text, const CellOptions &options)
{
    if (text.isEmpty())
        return true;
    Workbook::Data &book = *d->book;
    if (book.closed || row < 1 || lxw_row_t(row - 1) >= lastRowNumber || column < 1 ||
        lxw_col_t(column - 1) >= lastColumnNumber || (book.rowByRow && row < d->lastRow)) {
        book.failWrite(d->number, column, row);
        return false;
    }
    const auto cellRow = lxw_row_t(row - 1);
    const auto cellColumn = lxw_col_t(column - 1);

    const bool textFormat = options.kind == CellKind::Text;
    const auto number = textFormat ? std::nullopt : plainNumber(text);
    // A number of a number kind is shown with the decimals of the kind or
    // of the caller's format.
    int decimals = -1;
    if (number)
        decimals = options.numberFormat.isEmpty() ? kindDecimals(options.kind, number->decimals)
                                                  : formatDecimals(options.numberFormat);
    int width = 0;
    if (!options.spanning)
        width = textWidth(text, options.bold);
    if (width > 0 && number && decimals >= 0) {
        // As shown: more or fewer decimals than the text, maybe the point
        // added or gone, digits grouped.
        width += decimals - number->decimals;
        if (number->decimals == 0 && decimals > 0)
            ++width;
        else if (number->decimals > 0 && decimals == 0)
            --width;
        if (options.numberFormat.contains(u','))
            width += int(std::log10(std::max(1.0, std::abs(number->value)))) / 3;
    }

    bool formatFailed = false;
    lxw_format *format = book.format(options.bold, textFormat, number ? decimals : -1,
                                     number ? options.numberFormat : QString(), &formatFailed);
    lxw_error error = LXW_ERROR_MEMORY_MALLOC_FAILED;
    if (!formatFailed) {
        error = number ? worksheet_write_number(d->sheet, cellRow, cellColumn, number->value, format)
                       : worksheet_write_string(d->sheet, cellRow, cellColumn, book.toUtf8(text), format);
    }
    if (error != LXW_NO_ERROR) {
        book.failWrite(d->number, column, row);
        return false;
    }
    d->lastRow = std::max(d->lastRow, row);
    // Every column is fitted to its widest text when saved: a clerk reads
    // the sheet in a program that would otherwise cut names to the default
    // width.  A spanning text runs on over its empty neighbours instead.
    if (width > 0 && !options.spanning)
        d->fit(cellColumn, width);
    return true;
}

void Worksheet::setColumnWidth(int column, double width)
{
    if (column < 1 || lxw_col_t(column - 1) >= lastColumnNumber)
        return;
    const auto index = std::size_t(column - 1);
    if (d->fixed.size() <= index)
        d->fixed.resize(index + 1, 0);
    d->fixed[index] = width;
}

bool Worksheet::addPageBreak(int row)
{
    if (row <= 1 || lxw_row_t(row - 1) >= lastRowNumber || d->breaks.size() >= std::size_t(maxPageBreaks) ||
        (!d->breaks.empty() && lxw_row_t(row - 1) <= d->breaks.back()))
        return false;
    d->breaks.push_back(lxw_row_t(row - 1));
    return true;
}

int Worksheet::pageBreakCount() const
{
    return int(d->breaks.size());
}

void Worksheet::setPrintSetup(const PrintSetup &setup)
{
    d->print = setup;
}

const PrintSetup &Worksheet::printSetup() const
{
    return d->print;
}

int Worksheet::number() const
{
    return d->number;
}

int Worksheet::lastRow() const
{
    return d->lastRow;
}

Workbook::Workbook(Order order) : d(std::make_unique<Data>())
{
    if (d->folder.isValid()) {
        d->file = d->folder.filePath(u"book.xlsx"_s);
        d->rowByRow = order == Order::RowByRow;
        // The library's own temporary files go into the private folder too.
        QByteArray folder = QFile::encodeName(d->folder.path());
        lxw_workbook_options options{};
        options.constant_memory = d->rowByRow ? LXW_TRUE : LXW_FALSE;
        options.tmpdir = folder.data();
        d->workbook = workbook_new_opt(QFile::encodeName(d->file).constData(), &options);
    }
    if (!d->workbook) {
        d->error = u"Ошибка открытия файла Microsoft Excel."_s;
        d->closed = true;
    }
}

Workbook::~Workbook() = default;

bool Workbook::isValid() const
{
    return d->workbook != nullptr;
}

Worksheet *Workbook::addSheet(const QString &name)
{
    if (d->closed)
        return nullptr;
    const int number = int(d->sheets.size()) + 1;
    const QString sheetName = name.isEmpty() ? u"Лист"_s + QString::number(number) : name;
    lxw_worksheet *sheet = workbook_add_worksheet(d->workbook, d->toUtf8(sheetName));
    if (!sheet)
        return nullptr;
    auto data = std::make_unique<Worksheet::Data>();
    data->book = d.get();
    data->sheet = sheet;
    data->number = number;
    d->sheets.push_back(std::unique_ptr<Worksheet>(new Worksheet(std::move(data))));
    return d->sheets.back().get();
}

QList<Worksheet *> Workbook::sheets() const
{
    QList<Worksheet *> all;
    for (const auto &sheet : d->sheets)
        all.append(sheet.get());
    return all;
}

bool Workbook::close()
{
    if (d->closed)
        return d->written;
    d->closed = true;
    for (const auto &sheet : d->sheets)
        sheet->d->finish();
    // workbook_close() frees the workbook even when it fails.
    const lxw_error error = workbook_close(std::exchange(d->workbook, nullptr));
    if (error != LXW_NO_ERROR) {
        d->error = QString::fromUtf8(lxw_strerror(error));
        return false;
    }
    d->written = true;
    return true;
}

bool Workbook::saveAs(const QString &path)
{
    if (!close())
        return false;
    // rename() never replaces an existing file.
    if (!QFile::rename(d->file, path)) {
        d->error = u"Невозможно сохранить файл "_s + path;
        return false;
    }
    d->file = path;
    return true;
}

QString Workbook::fileName() const
{
    return d->file;
}

QString Workbook::errorString() const
{
    return d->error;
}

bool Workbook::hasWriteErrors() const
{
    return d->writeFailed;
}

} // namespace kordel
