#pragma once

#include <QCheckBox>
#include <QRadioButton>

// A check box and an option button whose captions wrap onto a second line when they are wider
// than the control, as the small fixed-size controls of these windows need.
class CaptionCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
    // Keeps the caption clear of a control that covers the box's right edge.
    void setCaptionRightInset(int pixels) {
        m_rightInset = pixels;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_rightInset = 0;
};

class CaptionRadioButton : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};
