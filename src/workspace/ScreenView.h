#pragma once

#include "convert/CommodoreScreen.h"

#include <QAbstractScrollArea>

// Shows a Commodore screen scaled by whole pixels to fit its width, the border colour around
// it; scrolls vertically when the screen is taller than the view.
class ScreenView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ScreenView(QWidget* parent = nullptr);

    void setScreen(CommodoreScreen screen);
    const CommodoreScreen& screen() const { return m_screen; }
    // Pixels per screen pixel at the view's present width.
    int scale() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateScrollRange();
    CommodoreScreen m_screen;
};
