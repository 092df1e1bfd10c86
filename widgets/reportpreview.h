#pragma once

#include "widgets/report.h"

#include <QCache>
#include <QDialog>
#include <QImage>
#include <QTimer>
#include <memory>

class QLabel;
class QPainter;
class QSpinBox;

namespace kordel::report {

class PageLayout;
class PageView;

// The print preview of a report.  The pages are laid out once at print
// resolution; the view draws only the pages in sight, from a few page
// images it keeps, so a report of any number of pages opens as quickly as
// one page and every page can be reached.  Printing, PDF and the workbook
// are offered from its tool bar.
//
// Keys: PgUp/PgDn the previous and next page, Home/End the first and last,
// Ctrl+P prints, Ctrl++ and Ctrl+- zoom, Escape closes.
//
// A report of a feed opens once its first lines are in; the rest is read
// between the user's actions, batch by batch, the page count growing
// (" из 12…").  Printing, PDF and the workbook are offered only when every
// line is in.  Closing the preview stops the reading.  A database error
// while reading is shown once and stops it: the pages read stay to look
// at, never offered for printing as the whole report.
class PreviewDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PreviewDialog(const Report &report, QWidget *parent = nullptr);
    // Reads the feed's first lines at once (a database error is thrown as
    // DbError, and there is no preview), the rest after it is shown.
    explicit PreviewDialog(std::unique_ptr<Feed> feed, QWidget *parent = nullptr);
    ~PreviewDialog() override;

    // Every line of the report is in.
    bool isComplete() const { return m_complete; }
    // Lines are still being read.
    bool isReading() const { return m_feed != nullptr; }
    // The report as read so far.
    const Report &report() const { return m_report; }

    void done(int result) override;

    int pageCount() const;
    // The page in view, from 1.
    int currentPage() const;
    // Scrolls the page's top into view (as far as the view scrolls).
    void showPage(int page);
    // A page as the preview shows it at the current zoom.
    QImage pageImage(int page) const;
    // Paints a page (from 1) on any painter in the layout's device pixels,
    // the printed area's top left at the origin.
    void paintPage(QPainter &painter, int page) const;
    // Where a page is drawn in the view's viewport now.
    QRect pageRect(int page) const;
    // 1 is the sheet at its real size on the screen.
    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);
    // The zoom at which a page fills the view's width; the preview starts
    // with it and keeps to it as the window is resized until zoomed.
    void fitPageWidth();
    bool fitsPageWidth() const { return m_fitWidth; }

    // The tool bar's actions.
    void printReport();
    void savePdf();
    void saveXlsx();

Q_SIGNALS:
    // Lines were added and laid out; the reading may go on.
    void grown();
    // The reading ended: every line is in, or it failed.
    void readingEnded();

private:
    friend class PageView;
    void setUp();
    void pagesPainted();
    void readNext();
    void stopReading();
    void showCount();
    QSize pageSize() const; // on screen at the current zoom
    void applyZoom(qreal zoom);
    void viewResized();
    void scrolled();
    void placeOnScreen();

    Report m_report;
    QImage m_device; // the print-resolution device the pages are laid out for
    std::unique_ptr<PageLayout> m_layout;
    QRectF m_paper;    // the printed area within the page, device pixels
    QSizeF m_fullPage; // the whole sheet, device pixels
    qreal m_zoom = 1;
    bool m_fitWidth = true;
    int m_requested = 1; // the page showPage() went to, while the view stays there
    int m_requestedAt = -1;
    // A few pages drawn at the current zoom, by page; cost in kilobytes.
    mutable QCache<int, QImage> m_images;
    PageView *m_view = nullptr;
    QSpinBox *m_pageNumber = nullptr;
    QLabel *m_pageCount = nullptr;
    std::unique_ptr<Feed> m_feed; // while lines are still to be read
    QTimer m_reader;
    bool m_readingStarted = false;
    bool m_complete = true;
    QList<QAction *> m_wholeReport; // print, PDF, workbook
};

} // namespace kordel::report
