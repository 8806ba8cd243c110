#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>

// A straight line drawn between two points of its parent, as the line controls of the windows.
class LineShape : public QWidget {
    Q_OBJECT
public:
    // End points in pixels of the parent; a width of 1 or more pixels.
    LineShape(QWidget* parent, QPoint from, QPoint to, const QColor& color, int width = 1);

    QPoint from() const { return m_from; }
    QPoint to() const { return m_to; }
    QColor color() const { return m_color; }
    int lineWidth() const { return m_width; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint m_from, m_to;
    QColor m_color;
    int m_width;
};
