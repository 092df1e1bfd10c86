#pragma once

// The workbook references: the same cells written straight with
// libxlsxwriter, with the widths the client gives its columns, and the
// comparison of two workbooks as an independent reader sees them.

#include <QString>
#include <map>
#include <string>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace kordel::bench {

// One sheet written cell by cell; columns and rows count from 1 as the
// client's writer counts them.  Every written column gets the width of its
// widest text by the client's rule for widths, so the two files can be
// compared whole.
class DirectSheet
{
public:
    explicit DirectSheet(const QString &path);
    ~DirectSheet();
    DirectSheet(const DirectSheet &) = delete;
    DirectSheet &operator=(const DirectSheet &) = delete;

    // A text cell; an empty text writes nothing.
    void text(int column, int row, const QString &text, bool textFormat, bool bold);
    // A number given as the text the client shows for it, shown with the
    // number format (General when none).
    void number(int column, int row, const QString &text, bool bold, const char *numberFormat = nullptr);
    // A cell without the text format: a plain number as a number, anything
    // else as text, as the client's writer decides.
    void value(int column, int row, const QString &text, bool bold);
    bool close();

private:
    lxw_format *format(bool textFormat, bool bold);
    void widen(int column, const QString &text, bool bold);

    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_formats[4] = {};
    std::map<std::pair<std::string, bool>, lxw_format *> m_numberFormats;
    std::vector<int> m_widths;
};

// "" when the two workbooks hold the same cells (value, type, format, bold)
// and column widths, read by tests/support/readxlsx.py; else what differs.
QString compareWorkbooks(const QString &client, const QString &reference);
// The newest .xlsx file in a folder.
QString newestWorkbook(const QString &folder);

} // namespace kordel::bench
