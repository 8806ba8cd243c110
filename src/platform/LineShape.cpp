/*
 * A widget that covers just the area of its line: the constructor turns the two parent points into
 * a geometry, and paintEvent turns them back into the widget's own coordinates.
 */
#include "platform/LineShape.h"

#include <QPainter>

LineShape::LineShape(QWidget* parent, QPoint from, QPoint to, const QColor& color, int width)
    : QWidget(parent), m_from(from), m_to(to), m_color(color), m_width(width) {
    // The widget also covers ground beside a slanted line, so clicks pass through to what lies
    // beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The extra width leaves room for the stroke: (0, 88) to (216, 88) at width 1 gives 218 by 2
    // pixels.
    const QRect span = QRect(from, to).normalized().adjusted(0, 0, width, width);
    setGeometry(span);
}

void LineShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QPen pen(m_color, m_width);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    const QPoint offset = geometry().topLeft();
    // A pen is centred on its path, so half the width moves the stroke inside: at width 1 the
    // centre lies at 0.5 and fills pixel row 0.
    const QPointF half(m_width / 2.0, m_width / 2.0);
    painter.drawLine(QPointF(m_from - offset) + half, QPointF(m_to - offset) + half);
}
