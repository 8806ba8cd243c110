#pragma once

#include <QColor>
#include <QtGlobal>

class QWidget;

// A colour written 0x00BBGGRR: red in the lowest byte, then green, then blue.
constexpr QRgb bgrToRgb(quint32 bgr) {
    return qRgb(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

inline QColor colorFromBgr(quint32 bgr) {
    return QColor(bgrToRgb(bgr));
}

// The background of most windows, RGB(128, 128, 255).
constexpr quint32 kWindowBackground = 0x00FF8080;
// The panes' and count labels' dark blue, RGB(0, 0, 192).
constexpr quint32 kPaneBackground = 0x00C00000;
constexpr quint32 kWhite = 0x00FFFFFF;

// Fills the widget's background with the colour (labels and windows alike); children that draw no
// background of their own show it too.
void setBackgroundColor(QWidget* widget, const QColor& color);
// The background of a text box's editing area.
void setEditBackgroundColor(QWidget* widget, const QColor& color);
void setTextColor(QWidget* widget, const QColor& color);
