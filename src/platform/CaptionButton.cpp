/*
 * Paints a push button in two passes: the style draws the button without text, then the caption
 * goes on top with word wrap.
 */
#include "platform/CaptionButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

int wrappedCaptionFlags(const QWidget* control, const QStyleOption& option, int alignment) {
    int flags = alignment | Qt::TextWordWrap | Qt::TextShowMnemonic;
    // The hiding flag still takes the ampersand out of the caption; only the underline goes.
    if (!control->style()->styleHint(QStyle::SH_UnderlineShortcut, &option, control))
        flags |= Qt::TextHideMnemonic;
    return flags;
}

void CaptionButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // Left in place, the text would be drawn twice, once by the style and once below.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    const int flags = wrappedCaptionFlags(this, option, Qt::AlignCenter);
    const QRect area = rect().adjusted(2, 2, -2, -2);
    painter.setClipRect(area);
    painter.drawItemText(area, flags, option.palette, isEnabled(), caption, QPalette::ButtonText);
}
