/*
 * Sets single colours by copying a widget's palette, changing the roles concerned and setting it
 * back, which leaves the other roles as they were.
 */
#include "platform/WidgetColors.h"

#include <QPalette>
#include <QWidget>

void setBackgroundColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    // Without this a plain child widget would not paint its Window colour.
    widget->setAutoFillBackground(true);
}

void setEditBackgroundColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, color);
    widget->setPalette(palette);
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    // Labels draw with WindowText and text boxes with Text, so both are set.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}
