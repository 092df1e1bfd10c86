#pragma once

#include <QList>
#include <QPageLayout>
#include <QString>
#include <memory>

namespace kordel {

// An .xlsx workbook written through libxlsxwriter, in plain C++: no user
// interface, no messages.  A failed write or save returns false and leaves
// its reason in errorString(); the caller decides what the user is told
// (ExcelWriter does, for the exports).  Rows and columns count from 1 as a
// spreadsheet program shows them: row 1, column 1 is A1.

// What a cell holds.  A number kind applies to texts that are plain numbers
// (an optional sign, digits without leading zeros, one decimal point or
// comma); any other text (a caption, "Итого:") is written as text.
enum class CellKind : quint8 {
    General, // a plain number text becomes a number shown as General, the rest text
    Text,    // always text, kept as typed (format "@"): codes, names, "007"
    Integer, // a number shown without decimals ("0")
    Number,  // a number shown with the decimals its text has (hours, pieces)
    Money,   // a number shown with two decimals ("0.00"), more when its text has more
};

struct CellOptions
{
    bool bold = false;
    CellKind kind = CellKind::General;
    // A number format of the cell's own ("0.000", "#,##0.00"); empty: the
    // kind's.
    QString numberFormat = {};
    // A text that runs on over the empty cells beside it (a title, a group
    // name): it leaves its column as wide as the column's other texts make it.
    bool spanning = false;
};

// How a sheet prints.
struct PrintSetup
{
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // One page wide, as many pages tall as it takes.
    bool fitToPageWidth = true;
    // Rows printed at the top of every page, from 1; 0 for none.
    int repeatFirstRow = 0;
    int repeatLastRow = 0;
    // The page footer in the spreadsheet's codes (&C centre, &P page, &N pages).
    QString footer = QStringLiteral("&CСтр. &P из &N");
};

class Workbook;

// One sheet of a workbook, owned by it.
class Worksheet
{
public:
    // False when the cell cannot be written (outside the sheet, a text
    // longer than a cell holds): the workbook's errorString() names it.  An
    // empty text writes nothing and succeeds.  Every column is fitted to its
    // widest text when the workbook is saved, with room for capitals and
    // bold letters.
    bool write(int row, int column, QStringView text, const CellOptions &options = {});
    // A width of the column's own, in the width of a digit; not fitted.
    void setColumnWidth(int column, double width);
    // A printed page begins at the row (from 1); false past the breaks a
    // sheet may hold (maxPageBreaks), which spreadsheet programs drop.  With
    // breaks, a sheet printed one page wide is scaled to the page rather
    // than fitted, since fitting would override them.
    bool addPageBreak(int row);
    int pageBreakCount() const;
    static constexpr int maxPageBreaks = 1023;
    void setPrintSetup(const PrintSetup &setup);
    const PrintSetup &printSetup() const;
    int number() const;  // from 1, in the order added
    int lastRow() const; // the last row written, 0 before any

    ~Worksheet();
    Worksheet(const Worksheet &) = delete;
    Worksheet &operator=(const Worksheet &) = delete;

private:
    friend class Workbook;
    struct Data;
    explicit Worksheet(std::unique_ptr<Data> data);
    std::unique_ptr<Data> d;
};

// A workbook being written.  It is written to a private temporary folder
// and placed where it belongs by saveAs(); a workbook never saved is
// dropped with the object.
class Workbook
{
public:
    enum class Order {
        // Cells in any order; the whole sheet is held in memory until saved.
        Any,
        // Each sheet's cells row by row (columns of a row in any order): a
        // finished row goes to disk, so a sheet of a million cells costs no
        // more memory than one of a hundred.  A cell above the row being
        // written fails.
        RowByRow,
    };

    explicit Workbook(Order order = Order::Any);
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // False when no workbook could be started (no temporary folder).
    bool isValid() const;
    // A new sheet at the end; nullptr when it cannot be added.  An empty
    // name gives "Лист1", "Лист2", ...
    Worksheet *addSheet(const QString &name = QString());
    QList<Worksheet *> sheets() const;

    // Writes the file and moves it to `path`, never replacing a file there.
    // The workbook is finished afterwards, whatever the outcome.
    bool saveAs(const QString &path);
    // Writes the file in the private folder only (fileName() names it);
    // false when it cannot be written.  The workbook is finished.
    bool close();
    QString fileName() const;

    // Why the first failed write failed, or the save: "Ошибка при записи:
    // лист 1, столбец 5, строка 3" for a cell; "" while nothing failed.
    QString errorString() const;
    // True when some write failed (the others were written).
    bool hasWriteErrors() const;

private:
    friend class Worksheet;
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace kordel
