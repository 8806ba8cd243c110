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
    // Prints more of a stream into the screen shown, keeping the cursor's row in view.
    void printMore(QByteArrayView petscii);
    // Shows the cursor as the machine blinks it: its cell reversed in the colour in force.
    void setCursorShown(bool shown);
    bool cursorShown() const { return m_cursorShown; }
    // Pixels per screen pixel at the view's present width.
    int scale() const;
    // Where the picture's left edge is in the viewport.
    int pictureLeft() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateScrollRange();
    // The width the picture is fitted and centred in: the view's less the vertical scroll bar's,
    // whether the bar shows or not, so that the picture keeps its size and place when the bar
    // comes and goes (a replay grows the screen from 25 rows; the still screen may be taller).
    int fittedWidth() const;
    CommodoreScreen m_screen;
    bool m_cursorShown = false;
};
