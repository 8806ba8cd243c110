#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class LineShape;
class QColor;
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

// The same, with its caption.
template <typename Widget>
Widget* placeCaptioned(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* widget = placeControl<Widget>(parent, name, geometry);
    widget->setText(caption);
    return widget;
}

// A line control between two points given in twips.
LineShape* placeLine(QWidget* parent, const char* name, int x1, int y1, int x2, int y2,
                     const QColor& color, int width = 1);

// A label whose caption starts at its top left, as the windows' labels do.
QLabel* placeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry);

// A button with a caption that wraps; Enter does not press it unless it is made the default.
QPushButton* placeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry);

// The font for a caption of fixed Latin text, which every face has: no other face is merged in
// for characters it lacks, so no fallback faces are looked up for it.
QFont fixedCaptionFont(QFont font);

// A font by family and size in points.
QFont fontOf(const QString& family, double points, bool bold = false, bool italic = false);

// The windows' own face, "MS Sans Serif", at a size in points.
QFont sansSerifFont(double points, bool bold = false, bool italic = false);
