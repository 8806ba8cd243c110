#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// A control of the given kind, named and placed in its window.
template <typename Widget> Widget* placeControl(QWidget* parent, const char* name, QRect geometry) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

// A label whose caption starts at its top left, as the windows' labels do.
QLabel* placeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry);

// A button with a caption that wraps; Enter does not press it unless it is made the default.
QPushButton* placeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry);

// A font by family and size in points.
QFont fontOf(const QString& family, double points, bool bold = false, bool italic = false);
