/*
 * A screen is shown as a picture enlarged by a whole factor that follows the view's width, and it
 * scrolls only vertically. The scroll bar's value is the picture row, in enlarged pixels, at the
 * top of the viewport; painting and cursor tracking both count from it. A change of the screen or
 * the view's size therefore has to recompute the scroll range.
 */
#include "workspace/ScreenView.h"

#include "render/ScreenPicture.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

ScreenView::ScreenView(QWidget* parent) : QAbstractScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    updateScrollRange();
}

void ScreenView::setScreen(CommodoreScreen screen) {
    m_screen = std::move(screen);
    m_cursorShown = false;
    updateScrollRange();
    viewport()->update();
}

void ScreenView::printMore(QByteArrayView petscii) {
    if (petscii.isEmpty())
        return;
    m_screen.print(petscii);
    // The range must grow first, since the bar cuts a value beyond its range.
    updateScrollRange();
    // The row the cursor is on stays in view as the screen grows below it.
    const int k = scale();
    const int cellTop =
        (screenPicture::kBorderHeight + m_screen.cursorRow() * screenPicture::kCellPixels) * k;
    const int cellBottom = cellTop + screenPicture::kCellPixels * k;
    QScrollBar* bar = verticalScrollBar();
    // The view moves only as far as needed, and not at all when the row is already wholly visible.
    if (cellBottom > bar->value() + viewport()->height())
        bar->setValue(cellBottom - viewport()->height());
    else if (cellTop < bar->value())
        bar->setValue(cellTop);
    viewport()->update();
}

void ScreenView::setCursorShown(bool shown) {
    if (shown == m_cursorShown)
        return;
    m_cursorShown = shown;
    viewport()->update();
}

int ScreenView::fittedWidth() const {
    // The scroll bar's width is set aside even while it is hidden. Otherwise its appearance could
    // shrink the scale, and with it the height that made it appear.
    return contentsRect().width() - verticalScrollBar()->sizeHint().width();
}

int ScreenView::scale() const {
    // The division rounds down: room for 2.9 pictures gives 2, and less than one still gives 1.
    return std::max(1, fittedWidth() / screenPicture::baseSize(m_screen).width());
}

int ScreenView::pictureLeft() const {
    return std::max(0, (fittedWidth() - screenPicture::baseSize(m_screen).width() * scale()) / 2);
}

QSize ScreenView::sizeHint() const {
    // Two pixels per screen pixel, the first 25 rows.
    const QSize base = screenPicture::baseSize(CommodoreScreen());
    // The bar's width is added because fittedWidth takes it off again, which leaves room for
    // exactly twice the base width.
    return base * 2 + QSize(verticalScrollBar()->sizeHint().width(), 0);
}

void ScreenView::updateScrollRange() {
    const int height = screenPicture::baseSize(m_screen).height() * scale();
    QScrollBar* bar = verticalScrollBar();
    // A picture 600 high in a viewport of 400 scrolls from 0 to 200; one that fits gets an empty
    // range, and the bar hides.
    bar->setRange(0, std::max(0, height - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(screenPicture::kCellPixels * scale());
}

void ScreenView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void ScreenView::paintEvent(QPaintEvent* event) {
    const int k = scale();
    const QSize size = screenPicture::baseSize(m_screen) * k;
    const int left = pictureLeft();
    const int top = verticalScrollBar()->value();
    // Only the rows the paint asks for are drawn.
    const QRect asked = event->rect();
    QPainter painter(viewport());
    // Beside and below the picture the border goes on to the view's edges.
    painter.fillRect(asked, QColor::fromRgb(kC64Rgb[m_screen.border()]));
    // View rows become picture rows by adding the scroll position. With top at 100 and rows 20 to
    // 59 asked for, the band is rows 120 to 159 and is drawn back at view row 20.
    const int first = std::max(0, top + asked.top());
    const int last = std::min(size.height(), top + asked.bottom() + 1);
    if (last <= first)
        return;
    QImage band(size.width(), last - first, QImage::Format_RGB32);
    // The cursor is drawn into the screen for this paint only.
    const int row = m_screen.cursorRow();
    const int column = m_screen.cursorColumn();
    // The cursor is this cell with its reversal flipped, in the current colour. The cell has to be
    // put back after drawing, or the next paint would flip it again.
    const ScreenCell under = m_screen.cell(row, column);
    if (m_cursorShown)
        m_screen.setCell(row, column, ScreenCell{under.code, m_screen.color(), !under.reversed});
    screenPicture::drawBand(m_screen, k, first, band);
    m_screen.setCell(row, column, under);
    painter.drawImage(left, first - top, band);
}
