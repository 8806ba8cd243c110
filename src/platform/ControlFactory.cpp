#include "platform/ControlFactory.h"

#include "platform/CaptionButton.h"

#include <QLabel>

QLabel* placeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* label = placeControl<QLabel>(parent, name, geometry);
    label->setText(caption);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QPushButton* placeButton(QWidget* parent, const char* name, const QString& caption,
                         QRect geometry) {
    QPushButton* button = placeControl<CaptionButton>(parent, name, geometry);
    button->setText(caption);
    button->setAutoDefault(false);
    return button;
}

QFont fontOf(const QString& family, double points, bool bold, bool italic) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}
