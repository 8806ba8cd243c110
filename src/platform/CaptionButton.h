#pragma once

#include <QPushButton>

// A push button whose caption wraps onto more lines when it is wider than the button, as the
// captions of the small fixed-size buttons of these windows need.
class QStyleOption;

// The text flags of a caption that wraps, with its access key underlined where the style says so.
int wrappedCaptionFlags(const QWidget* control, const QStyleOption& option, int alignment);

class CaptionButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};
