#pragma once

#include "widgets/datasetmodel.h"

#include <QHash>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

namespace kordel {

class Dataset;

// Draws the selected row as a light tint with a frame, so that the colours
// of its cells (the red and green acceptance marks) stay readable.
class SelectionTintDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The options a cell is drawn with: never in the style's selection
    // colours, a selected cell on the tint instead.
    QStyleOptionViewItem cellOption(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

// A read-only grid over a dataset: whole-row selection that stays visible
// without focus, and the selected row kept in step with the dataset's
// current record both ways.  Columns fit the rows of the dataset shown,
// measured once each time its rows are read: showing a dataset again, or
// filtering it, measures nothing.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DataGrid(QList<GridColumn> columns, QWidget *parent = nullptr);

    void setDataset(Dataset *dataset);
    Dataset *dataset() const { return m_model->dataset(); }
    DatasetModel *datasetModel() const { return m_model; }
    // Visual row of the dataset's current record, -1 when none.
    int currentDatasetRow() const;

    // A grid the user's role may read but not act on: it scrolls and
    // selects, but double-clicks and the context menu do nothing.
    void setActionsRefused(bool refused);
    bool actionsRefused() const { return m_refused; }

    // Width the grid needs to show every visible column without scrolling.
    int fittedWidth() const;
    // A width the window sets for a column (a name column wide enough for
    // its sheet): kept when wider than the column's text until the next
    // dataset is fitted, and a window not shown yet widens for it.
    void giveColumnWidth(int column, int width);

Q_SIGNALS:
    void rowDoubleClicked();

protected:
    void showEvent(QShowEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The text widths of a dataset's columns, from one reading of its rows.
    struct Measures
    {
        quint64 readingStamp = 0;
        bool allRows = false; // measured without a filter
        QHash<int, int> textWidths;
    };

    void followDataset(int recNo);
    void applyColumns();
    void fitToRows();
    void fitColumns(bool exactly);
    int measureColumn(int column) const;
    void widenWindow();

    DatasetModel *m_model;
    QMetaObject::Connection m_currentConnection;
    bool m_syncing = false;
    bool m_fitted = false;     // columns fitted to rows of the dataset shown
    bool m_fitPending = false; // rows read while the window was put away
    bool m_fitting = false;
    bool m_userResizing = false;
    bool m_userSized = false;                    // the user dragged a column border: widths are theirs
    QSet<int> m_givenWidths;                     // columns whose width the window gave since the last fit
    QHash<int, int> m_textWidths;                // the columns' text widths as the last fit measured them
    QHash<const Dataset *, Measures> m_measures; // of the datasets shown
    bool m_refused = false;
};

// The width of the widest text of a grid's column among the rows in view,
// or of its title when that is wider.
int textWidthOf(const QTableView &grid, int column);

// Width a grid needs to show every visible column without scrolling: each
// column counts columnWidth(column, stretched), stretched telling the last
// column that takes up the room left.
int fittedWidthOf(const QTableView &grid, const std::function<int(int column, bool stretched)> &columnWidth);

// A window that has not been shown yet opens wide enough for its grid,
// within the screen: it widens until the grid has the width neededWidth()
// gives once the window is laid out.  Windows of a fixed size keep theirs.
void widenWindowFor(QWidget *grid, const std::function<int()> &neededWidth);

} // namespace kordel
