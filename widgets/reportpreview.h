#pragma once

#include "widgets/report.h"

#include <QCache>
#include <QDialog>
#include <QImage>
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
class PreviewDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PreviewDialog(const Report &report, QWidget *parent = nullptr);
    ~PreviewDialog() override;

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

private:
    friend class PageView;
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
};

} // namespace kordel::report
