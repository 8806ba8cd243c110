/*
 * Lays a document's pages out in a column of scaled screen pixels and paints those that meet the
 * viewport. A change of pages, scale or mode runs relayOut to set the scroll ranges, then showPage
 * to scroll to the current page and emit placeChanged. In the scrolled mode control also runs the
 * other way: scrollContentsBy works the current page out from the scroll position. m_placing tells
 * the two apart, and pageRect gives painting, scrolling and page lookup the same geometry.
 */
#include "workspace/DocumentView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kGap = 12;         // screen pixels around and between the pages
constexpr std::size_t kKept = 8; // pages kept drawn
const QColor kBackground(0x80, 0x80, 0x80);

} // namespace

DocumentView::DocumentView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
}

void DocumentView::setPages(std::vector<QSize> sizes, std::function<QImage(int)> draw) {
    m_sizes = std::move(sizes);
    m_draw = std::move(draw);
    // Images are kept by page number, so the former document's would otherwise show for the new
    // one.
    m_drawn.clear();
    m_current = 0;
    relayOut();
    showPage(0);
}

// The widest page sets the scale for the whole document, with a gap left on both sides: in a view
// 824 wide, a widest page of 400 gives (824 - 24) / 400 = 2.0. Starting from 1 keeps the division
// defined when there are no pages.
double DocumentView::fitScale() const {
    int widest = 1;
    for (const QSize& size : m_sizes)
        widest = std::max(widest, size.width());
    return std::clamp(double(viewport()->width() - 2 * kGap) / widest, kSmallest, kLargest);
}

void DocumentView::setScale(double scale) {
    m_fitWidth = false;
    m_scale = std::clamp(scale, kSmallest, kLargest);
    relayOut();
    showPage(m_current);
}

void DocumentView::setFitWidth(bool fit) {
    m_fitWidth = fit;
    if (fit)
        m_scale = fitScale();
    relayOut();
    showPage(m_current);
}

void DocumentView::setPageByPage(bool pageByPage) {
    m_pageByPage = pageByPage;
    relayOut();
    showPage(m_current);
}

QRect DocumentView::pageRect(int page) const {
    // Each length is rounded by itself, here and in contentSize, so the page positions add up
    // exactly to the content's height.
    const auto scaled = [this](int pixels) { return int(std::lround(pixels * m_scale)); };
    const int width = viewport()->width();
    int top = kGap;
    if (!m_pageByPage)
        for (int p = 0; p < page; ++p)
            top += scaled(m_sizes[std::size_t(p)].height()) + kGap;
    const QSize size(scaled(m_sizes[std::size_t(page)].width()),
                     scaled(m_sizes[std::size_t(page)].height()));
    const int contentWidth = std::max(width, contentSize().width());
    return {std::max(kGap, (contentWidth - size.width()) / 2), top, size.width(), size.height()};
}

QSize DocumentView::contentSize() const {
    int width = 0, height = kGap;
    for (std::size_t p = 0; p < m_sizes.size(); ++p) {
        if (m_pageByPage && int(p) != m_current)
            continue;
        width = std::max(width, int(std::lround(m_sizes[p].width() * m_scale)));
        height += int(std::lround(m_sizes[p].height() * m_scale)) + kGap;
    }
    return {width + 2 * kGap, height};
}

// A new range can move a bar's value and so call scrollContentsBy; m_placing keeps that from
// changing m_current, which setScale and the others pass to showPage afterwards.
void DocumentView::relayOut() {
    const QSize content = contentSize();
    const QSize view = viewport()->size();
    m_placing = true;
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    // Two gaps less than the view, so 24 pixels of the last screen stay in sight after a page
    // step.
    verticalScrollBar()->setPageStep(std::max(1, view.height() - 2 * kGap));
    verticalScrollBar()->setSingleStep(20);
    m_placing = false;
    viewport()->update();
}

void DocumentView::showPage(int page, bool atEnd) {
    if (m_sizes.empty())
        return;
    page = std::clamp(page, 0, pageCount() - 1);
    const bool changed = page != m_current;
    m_current = page;
    // One at a time, the content is as high as the current page, so the range must be set anew
    // before setValue, which would clamp to the former page's range.
    if (m_pageByPage && changed)
        relayOut();
    const QRect rect = pageRect(page);
    m_placing = true;
    // QRect::bottom() is the last row inside, hence the + 1: a page at top 12 and 1000 high in a
    // view of 600 gives 1011 + 1 + 12 - 600 = 424, the end of the scroll range.
    verticalScrollBar()->setValue(atEnd ? rect.bottom() + 1 + kGap - viewport()->height()
                                        : rect.top() - kGap);
    m_placing = false;
    viewport()->update();
    // Emitted even when the page stays the same, since setScale and setFitWidth report a new scale
    // through it.
    emit placeChanged();
}

int DocumentView::pageAtView() const {
    // The page that holds the line a third of the way down the view.
    const int line = verticalScrollBar()->value() + viewport()->height() / 3;
    int page = 0;
    // The last page that starts at or above the line wins, so a line in the gap below a page still
    // belongs to that page.
    for (int p = 0; p < pageCount(); ++p)
        if (pageRect(p).top() <= line)
            page = p;
    return page;
}

void DocumentView::scrollContentsBy(int, int) {
    viewport()->update();
    // A requested page stays current even where the range ends before its top can reach the view's
    // top, as with a short last page.
    if (m_placing || m_pageByPage)
        return;
    if (const int page = pageAtView(); page != m_current) {
        m_current = page;
        emit placeChanged();
    }
}

void DocumentView::scrollScreen(int direction) {
    QScrollBar* bar = verticalScrollBar();
    if (m_pageByPage && direction > 0 && bar->value() >= bar->maximum()) {
        if (m_current + 1 < pageCount())
            showPage(m_current + 1);
        return;
    }
    if (m_pageByPage && direction < 0 && bar->value() <= bar->minimum()) {
        if (m_current > 0)
            showPage(m_current - 1, true);
        return;
    }
    bar->triggerAction(direction > 0 ? QAbstractSlider::SliderPageStepAdd
                                     : QAbstractSlider::SliderPageStepSub);
}

void DocumentView::keyPressEvent(QKeyEvent* event) {
    // The keypad's own keys carry this modifier and would otherwise not match NoModifier.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_PageDown:
            scrollScreen(1);
            return;
        case Qt::Key_PageUp:
            scrollScreen(-1);
            return;
        case Qt::Key_Home:
            showPage(0);
            return;
        case Qt::Key_End:
            // Without pages this passes -1, and showPage returns before it clamps.
            showPage(pageCount() - 1);
            return;
        default:
            break;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void DocumentView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Only a changed scale brings the page back to its top; otherwise the scroll position is kept
    // as far as the new range allows.
    if (m_fitWidth && !m_sizes.empty() && std::abs(fitScale() - m_scale) > 1e-9) {
        m_scale = fitScale();
        relayOut();
        showPage(m_current);
        return;
    }
    relayOut();
}

const QImage& DocumentView::imageOf(int page) {
    const auto found = std::find_if(m_drawn.begin(), m_drawn.end(),
                                    [page](const auto& drawn) { return drawn.first == page; });
    if (found != m_drawn.end()) {
        // Moves the list node to the front without copying the image, so the back is the page
        // shown longest ago.
        m_drawn.splice(m_drawn.begin(), m_drawn, found);
        return m_drawn.front().second;
    }
    // A null image is kept too, so a page that could not be drawn is not asked for again at each
    // repaint.
    m_drawn.emplace_front(page, m_draw ? m_draw(page) : QImage());
    if (m_drawn.size() > kKept)
        m_drawn.pop_back();
    return m_drawn.front().second;
}

void DocumentView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), kBackground);
    const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect seen(scrolled, viewport()->size());
    // A whole number of screen pixels a page pixel keeps every pixel square and sharp; other
    // scales are smoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform,
                          std::abs(m_scale - std::round(m_scale)) > 1e-9);
    for (int p = 0; p < pageCount(); ++p) {
        if (m_pageByPage && p != m_current)
            continue;
        const QRect rect = pageRect(p);
        if (!rect.intersects(seen))
            continue;
        const QRect onScreen = rect.translated(-scrolled);
        const QImage& image = imageOf(p);
        if (image.isNull())
            painter.fillRect(onScreen, Qt::white);
        else
            painter.drawImage(onScreen, image);
        painter.setPen(QColor(0x40, 0x40, 0x40));
        // With a one-pixel pen the outline falls just outside the page: one 100 wide at x = 12
        // fills columns 12 to 111 and is framed at 11 and 112.
        painter.drawRect(onScreen.adjusted(-1, -1, 0, 0));
    }
}
