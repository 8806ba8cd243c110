/*
 * Both toggles hand their style option to one shared painter, which lets the style draw the
 * indicator without text and then draws the wrapped caption and the focus frame itself.
 */
#include "platform/CaptionToggles.h"

#include "platform/CaptionButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
// The caller fills the option, because initStyleOption is protected and out of reach of a free
// function.
template <typename Toggle>
void paintWrapped(Toggle* toggle, QStyle::ControlElement element, QStyle::SubElement contents,
                  const QStyleOptionButton& styled, int rightInset = 0) {
    QStylePainter painter(toggle);
    QStyleOptionButton option = styled;
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(element, option);

    option.text = caption;
    // The inset narrows the wrapping width too: contents 100 pixels wide with an inset of 30 wrap
    // at 70.
    const QRect area =
        toggle->style()->subElementRect(contents, &option, toggle).adjusted(0, 0, -rightInset, 0);
    const int flags = wrappedCaptionFlags(toggle, option, Qt::AlignLeft | Qt::AlignVCenter);
    painter.drawItemText(area, flags, option.palette, toggle->isEnabled(), caption,
                         QPalette::WindowText);
    if (toggle->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(toggle);
        // The frame hugs the wrapped text, one pixel wider on each side, not the whole contents
        // area.
        focus.rect = painter.boundingRect(area, flags, caption).adjusted(-1, 0, 1, 0);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
} // namespace

void CaptionCheckBox::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    paintWrapped(this, QStyle::CE_CheckBox, QStyle::SE_CheckBoxContents, option, m_rightInset);
}

void CaptionRadioButton::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    paintWrapped(this, QStyle::CE_RadioButton, QStyle::SE_RadioButtonContents, option);
}
