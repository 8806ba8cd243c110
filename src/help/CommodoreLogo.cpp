#include "help/CommodoreLogo.h"

#include <QPainter>
#include <QPainterPath>

QImage commodoreLogo(int size) {
    QImage image(size, size, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 68.0, size / 68.0);
    painter.setPen(Qt::NoPen);

    const QColor blue(0x1a, 0x3c, 0x9c);
    const QColor red(0xd2, 0x1f, 0x2b);

    // The C: a thick ring open to the right, where the flags sit.
    QPainterPath ring;
    ring.addEllipse(QPointF(30, 34), 27, 27);
    QPainterPath hole;
    hole.addEllipse(QPointF(30, 34), 15, 15);
    QPainterPath opening;
    opening.addRect(QRectF(30, 25, 40, 18));
    painter.fillPath(ring.subtracted(hole).subtracted(opening), blue);

    // The flags: the upper one blue, the lower one red, each cut on the slant at its tip.
    QPainterPath upper;
    upper.moveTo(46, 26.5);
    upper.lineTo(62, 26.5);
    upper.lineTo(55, 33.5);
    upper.lineTo(46, 33.5);
    upper.closeSubpath();
    painter.fillPath(upper, blue);
    QPainterPath lower;
    lower.moveTo(46, 35);
    lower.lineTo(55, 35);
    lower.lineTo(62, 42);
    lower.lineTo(46, 42);
    lower.closeSubpath();
    painter.fillPath(lower, red);
    return image;
}
