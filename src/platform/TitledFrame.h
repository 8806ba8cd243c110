#pragma once

#include <QGroupBox>

// A group box that measures its title's font when it shows rather than when the font is set,
// so a window built hidden loads no font for it until the window first appears.
class TitledFrame : public QGroupBox {
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool m_framePending = false;
};
