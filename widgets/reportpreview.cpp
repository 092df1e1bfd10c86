#include "widgets/reportpreview.h"

#include "widgets/excelwriter.h"
#include "widgets/guarded.h"
#include "widgets/messages.h"
#include "widgets/reportlayout.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <climits>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kordel::report {

namespace {

// Layout and PDF share this resolution, so the preview shows the PDF's pages.
constexpr int layoutDpi = 1200;
constexpr int gap = 12;
constexpr qreal minZoom = 0.2;
constexpr qreal maxZoom = 4.0;
// Page images kept, in kilobytes: the two or three pages a view shows at
// once even at page width on a wide screen, and a few more at small zooms.
constexpr int imageCacheKb = 24 * 1024;

} // namespace

// The column of pages, drawn page by page as they come into sight.  Its
// content is virtual: the scroll bar's position maps to a page and an offset
// within it, so no widget is ever as tall as the pages together (Qt's limit
// of 16,777,215 pixels is about 18,000 A4 pages).
class PageView : public QAbstractScrollArea
{
public:
    explicit PageView(PreviewDialog &dialog) : QAbstractScrollArea(&dialog), m_dialog(dialog)
    {
        setObjectName(u"pageView"_s);
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setBackgroundRole(QPalette::Dark);
        viewport()->setAutoFillBackground(true);
    }

    // Pixels from one page's top to the next one's.
    qint64 step() const { return m_dialog.pageSize().height() + gap; }
    qint64 contentHeight() const { return qint64(m_dialog.pageCount()) * step() + gap; }
    // Content pixels per unit of the vertical scroll bar: 1 unless the
    // pages together pass what the bar can count.
    qint64 unit() const { return contentHeight() / (INT_MAX / 2) + 1; }
    qint64 offset() const { return qint64(verticalScrollBar()->value()) * unit(); }

    void updateRanges()
    {
        const QSize page = m_dialog.pageSize();
        const QSize view = viewport()->size();
        const qint64 vertical = std::max<qint64>(0, contentHeight() - view.height());
        verticalScrollBar()->setRange(0, int(vertical / unit()));
        verticalScrollBar()->setPageStep(int(std::max<qint64>(1, view.height() / unit())));
        verticalScrollBar()->setSingleStep(int(std::max<qint64>(1, 40 / unit())));
        horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * gap - view.width()));
        horizontalScrollBar()->setPageStep(view.width());
        horizontalScrollBar()->setSingleStep(40);
    }

    void scrollToOffset(qint64 pixels)
    {
        verticalScrollBar()->setValue(
            int(std::clamp<qint64>(pixels / unit(), 0, verticalScrollBar()->maximum())));
    }

    // The page (from 1) under the top of the view; the last one when the
    // view is scrolled to the end.
    int pageInView() const
    {
        if (verticalScrollBar()->value() >= verticalScrollBar()->maximum() &&
            verticalScrollBar()->maximum() > 0)
            return m_dialog.pageCount();
        return int(std::clamp<qint64>((offset() + gap) / step() + 1, 1, m_dialog.pageCount()));
    }

    QRect pageRect(int page) const
    {
        const QSize size = m_dialog.pageSize();
        const int contentWidth = size.width() + 2 * gap;
        const int left = contentWidth <= viewport()->width() ? (viewport()->width() - size.width()) / 2
                                                             : gap - horizontalScrollBar()->value();
        const qint64 top = gap + qint64(page - 1) * step() - offset();
        return QRect(QPoint(left, int(std::clamp<qint64>(top, INT_MIN / 2, INT_MAX / 2))), size);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), palette().color(QPalette::Dark));
        const int count = m_dialog.pageCount();
        if (count == 0)
            return;
        const qint64 top = offset() + event->rect().top();
        const qint64 bottom = offset() + event->rect().bottom();
        const int first = int(std::clamp<qint64>((top - gap) / step(), 0, count - 1));
        const int last = int(std::clamp<qint64>(bottom / step(), 0, count - 1));
        for (int p = first; p <= last; ++p) {
            const QRect rect = pageRect(p + 1);
            if (rect.intersects(event->rect()))
                painter.drawImage(rect.topLeft(), m_dialog.pageImage(p + 1));
        }
        m_dialog.pagesPainted();
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        m_dialog.viewResized();
    }

    void scrollContentsBy(int, int) override
    {
        viewport()->update();
        m_dialog.scrolled();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const int page = m_dialog.currentPage();
        switch (event->key()) {
        case Qt::Key_PageDown:
            m_dialog.showPage(page + 1);
            break;
        case Qt::Key_PageUp:
            // From within a page back to its own top first.
            m_dialog.showPage(offset() > (page - 1) * step() + gap ? page : page - 1);
            break;
        case Qt::Key_Home:
            m_dialog.showPage(1);
            break;
        case Qt::Key_End:
            m_dialog.showPage(m_dialog.pageCount());
            break;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        event->accept();
    }

    void wheelEvent(QWheelEvent *event) override
    {
        if (event->modifiers() & Qt::ControlModifier) {
            const int steps = event->angleDelta().y() / 120;
            if (steps != 0)
                m_dialog.setZoom(m_dialog.zoom() * std::pow(1.25, steps));
            event->accept();
            return;
        }
        QAbstractScrollArea::wheelEvent(event);
    }

private:
    PreviewDialog &m_dialog;
};

PreviewDialog::PreviewDialog(const Report &report, QWidget *parent)
    : QDialog(parent), m_report(report), m_device(1, 1, QImage::Format_RGB32), m_images(imageCacheKb)
{
    setUp();
}

PreviewDialog::PreviewDialog(std::unique_ptr<Feed> feed, QWidget *parent)
    : QDialog(parent), m_report(feed->head()), m_device(1, 1, QImage::Format_RGB32), m_images(imageCacheKb)
{
    const bool more = feed->next(m_report);
    m_complete = !more;
    if (more) {
        m_feed = std::move(feed);
        // A batch at a time, each after the events waiting (paint, keys),
        // never two at once: a message box of a failed batch runs its own
        // loop.
        m_reader.setSingleShot(true);
        m_reader.setInterval(0);
        connect(&m_reader, &QTimer::timeout, this, &PreviewDialog::readNext);
    }
    setUp();
}

void PreviewDialog::pagesPainted()
{
    // The rest is read once the first pages are on the screen, not before.
    if (m_feed && !m_readingStarted) {
        m_readingStarted = true;
        m_reader.start();
    }
}

void PreviewDialog::setUp()
{
    setObjectName(u"reportPreview"_s);
    setWindowTitle(u"Предварительный просмотр"_s);
    setModal(true);

    const int dotsPerMeter = qRound(layoutDpi / 0.0254);
    m_device.setDotsPerMeterX(dotsPerMeter);
    m_device.setDotsPerMeterY(dotsPerMeter);
    const QPageLayout page = detail::pageLayoutOf(m_report);
    m_paper = QRectF(page.paintRectPixels(layoutDpi));
    m_fullPage = QSizeF(page.fullRectPixels(layoutDpi).size());
    m_layout = std::make_unique<PageLayout>(m_report, m_device, QRectF(QPointF(0, 0), m_paper.size()));

    auto *toolbar = new QToolBar(this);
    auto addAction = [&](const QString &name, const QString &text, const QKeySequence &keys, auto slot) {
        auto *action = toolbar->addAction(text);
        action->setObjectName(name);
        action->setShortcut(keys);
        action->setToolTip(keys.isEmpty() ? text
                                          : text + u" ("_s + keys.toString(QKeySequence::NativeText) + u')');
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_wholeReport = {
        addAction(u"print"_s, u"Печать"_s, QKeySequence::Print, &PreviewDialog::printReport),
        addAction(u"savePdf"_s, u"Сохранить в PDF"_s, QKeySequence(), &PreviewDialog::savePdf),
        addAction(u"saveXlsx"_s, u"Сохранить в Excel"_s, QKeySequence(), &PreviewDialog::saveXlsx)};
    for (QAction *action : std::as_const(m_wholeReport))
        action->setEnabled(m_complete);
    toolbar->addSeparator();
    addAction(u"zoomOut"_s, u"Мельче"_s, QKeySequence::ZoomOut, [this] { setZoom(m_zoom / 1.25); });
    addAction(u"zoomIn"_s, u"Крупнее"_s, QKeySequence::ZoomIn, [this] { setZoom(m_zoom * 1.25); });
    addAction(u"fitWidth"_s, u"По ширине"_s, QKeySequence(Qt::CTRL | Qt::Key_0),
              &PreviewDialog::fitPageWidth);
    toolbar->addSeparator();
    toolbar->addWidget(new QLabel(u" Страница "_s, toolbar));
    m_pageNumber = new QSpinBox(toolbar);
    m_pageNumber->setObjectName(u"pageNumber"_s);
    m_pageNumber->setRange(1, std::max(1, pageCount()));
    // Goes to the page typed when Enter is pressed, not at every digit.
    m_pageNumber->setKeyboardTracking(false);
    m_pageNumber->setAccelerated(true);
    toolbar->addWidget(m_pageNumber);
    m_pageCount = new QLabel(toolbar);
    m_pageCount->setObjectName(u"pageCount"_s);
    showCount();
    toolbar->addWidget(m_pageCount);
    connect(m_pageNumber, &QSpinBox::valueChanged, this, [this](int number) {
        if (number != currentPage())
            showPage(number);
    });

    m_view = new PageView(*this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(m_view, 1);

    placeOnScreen();
    m_view->setFocus();
}

PreviewDialog::~PreviewDialog() = default;

void PreviewDialog::done(int result)
{
    stopReading();
    QDialog::done(result);
}

void PreviewDialog::readNext()
{
    if (!m_feed)
        return;
    bool more = false;
    const bool read = guarded(this, [&] { more = m_feed->next(m_report); });
    if (!read) {
        // Told once; what was read stays to look at, not to print.
        stopReading();
        showCount();
        Q_EMIT readingEnded();
        return;
    }
    const int page = currentPage();
    m_layout->extend();
    // Every page's footer counts the pages, and a page may have changed.
    m_images.clear();
    m_pageNumber->setMaximum(std::max(1, pageCount()));
    m_view->updateRanges();
    if (page > pageCount())
        showPage(pageCount());
    m_view->viewport()->update();
    if (more) {
        showCount();
        Q_EMIT grown();
        if (m_feed)
            m_reader.start();
        return;
    }
    stopReading();
    m_complete = true;
    for (QAction *action : std::as_const(m_wholeReport))
        action->setEnabled(true);
    showCount();
    Q_EMIT grown();
    Q_EMIT readingEnded();
}

void PreviewDialog::stopReading()
{
    m_reader.stop();
    m_feed.reset();
}

void PreviewDialog::showCount()
{
    // "…" while the report is not whole: more pages are coming, or the
    // reading failed.
    m_pageCount->setText(u" из "_s + QString::number(pageCount()) + (m_complete ? u""_s : u"…"_s));
}

// The preview opens on the screen of its window: as large as a page at its
// real size where that fits, otherwise maximised.  Either way a page starts
// filling the view's width.
void PreviewDialog::placeOnScreen()
{
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const qreal realSize = qreal(logicalDpiY()) / layoutDpi;
    const QSize page = (m_fullPage * realSize).toSize();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The frame and title bar a window manager adds, at most.
    const QSize frame(16, 48);
    const QSize wanted(page.width() + 2 * gap + scrollBar + 2 * m_view->frameWidth(),
                       page.height() + 2 * gap + sizeHint().height() - m_view->sizeHint().height() +
                           scrollBar);
    if (wanted.width() + frame.width() <= available.width() &&
        wanted.height() + frame.height() <= available.height()) {
        resize(wanted);
        move(available.center() - QPoint(wanted.width() / 2, wanted.height() / 2));
    } else {
        resize(available.size() - frame);
        move(available.topLeft());
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

int PreviewDialog::pageCount() const
{
    return m_layout->pageCount();
}

int PreviewDialog::currentPage() const
{
    if (m_requestedAt >= 0 && m_requestedAt == m_view->verticalScrollBar()->value())
        return m_requested;
    return m_view->pageInView();
}

void PreviewDialog::showPage(int page)
{
    page = std::clamp(page, 1, std::max(1, pageCount()));
    m_view->updateRanges();
    m_view->scrollToOffset(qint64(page - 1) * m_view->step());
    m_requested = page;
    m_requestedAt = m_view->verticalScrollBar()->value();
    scrolled();
}

QRect PreviewDialog::pageRect(int page) const
{
    return m_view->pageRect(page);
}

QSize PreviewDialog::pageSize() const
{
    // Zoom 1 is the sheet at the screen's resolution.
    const qreal scale = m_zoom * logicalDpiY() / layoutDpi;
    return (m_fullPage * scale).toSize();
}

void PreviewDialog::paintPage(QPainter &painter, int page) const
{
    painter.save();
    painter.translate(m_paper.topLeft());
    m_layout->paintPage(painter, page - 1);
    painter.restore();
}

QImage PreviewDialog::pageImage(int page) const
{
    if (QImage *cached = m_images.object(page))
        return *cached;
    const QSize size = pageSize();
    // Pages are black on white with grey bands: a byte a pixel is enough,
    // a quarter of the memory of colour.
    auto *image = new QImage(size, QImage::Format_Grayscale8);
    // Fonts take their size from the device: the image claims the layout's
    // resolution and the painter scales it down to the screen.
    const int dotsPerMeter = qRound(layoutDpi / 0.0254);
    image->setDotsPerMeterX(dotsPerMeter);
    image->setDotsPerMeterY(dotsPerMeter);
    image->fill(Qt::white);
    QPainter painter(image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal scale = qreal(size.width()) / m_fullPage.width();
    painter.scale(scale, scale);
    paintPage(painter, page);
    painter.end();
    QImage shown = *image;
    m_images.insert(page, image, std::max<int>(1, int(image->sizeInBytes() / 1024)));
    return shown;
}

void PreviewDialog::setZoom(qreal zoom)
{
    m_fitWidth = false;
    applyZoom(zoom);
}

void PreviewDialog::fitPageWidth()
{
    m_fitWidth = true;
    const int room = m_view->viewport()->width() - 2 * gap;
    const qreal pageWidth = m_fullPage.width() * logicalDpiX() / layoutDpi;
    if (room > 0 && pageWidth > 0)
        applyZoom(room / pageWidth);
}

void PreviewDialog::applyZoom(qreal zoom)
{
    zoom = std::clamp(zoom, minZoom, maxZoom);
    const int page = currentPage();
    if (std::abs(zoom - m_zoom) > 1e-6) {
        m_zoom = zoom;
        m_images.clear();
    }
    showPage(page);
    m_view->viewport()->update();
}

void PreviewDialog::viewResized()
{
    if (m_fitWidth)
        fitPageWidth();
    else
        showPage(currentPage());
}

void PreviewDialog::scrolled()
{
    const int page = currentPage();
    if (m_pageNumber->value() != page) {
        const QSignalBlocker blocker(m_pageNumber);
        m_pageNumber->setValue(page);
    }
}

void PreviewDialog::printReport()
{
    if (!m_complete)
        return;
    // The printer is made only now: asking the print system can take a while.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(detail::documentName(m_report));
    detail::setPage(printer, m_report);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    paintPages(m_report, printer);
}

void PreviewDialog::savePdf()
{
    if (!m_complete)
        return;
    const QString path = detail::askPdfPath(this, m_report);
    if (path.isEmpty())
        return;
    if (!writePdf(m_report, path))
        messages::error(this, u"Невозможно сохранить файл "_s + QDir::toNativeSeparators(path) + u'.');
}

void PreviewDialog::saveXlsx()
{
    if (!m_complete)
        return;
    ExcelWriter writer(this);
    exportXlsx(m_report, writer);
}

} // namespace kordel::report
