#include "platform/TitledFrame.h"

#include <QEvent>

void TitledFrame::changeEvent(QEvent* event) {
    // The group box places its frame below the title's height, which takes the font's
    // metrics; hidden, nothing shows the frame, so that waits until it does.
    if (event->type() == QEvent::FontChange && !isVisible()) {
        m_framePending = true;
        QWidget::changeEvent(event);
        return;
    }
    QGroupBox::changeEvent(event);
}

void TitledFrame::showEvent(QShowEvent* event) {
    if (m_framePending) {
        m_framePending = false;
        QEvent fontChange(QEvent::FontChange);
        QGroupBox::changeEvent(&fontChange);
    }
    QGroupBox::showEvent(event);
}
