#include "platform/FitCaption.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

namespace {
// Lowers the control's font a quarter point at a time, down to 5 points, until the font fits.
template <typename Fits> void shrinkUntil(QWidget* control, Fits fits) {
    QFont font = control->font();
    for (double points = font.pointSizeF(); !fits(font) && points - 0.25 >= 5.0;) {
        points -= 0.25;
        font.setPointSizeF(points);
    }
    if (font != control->font())
        control->setFont(font);
}
} // namespace

void shrinkFontToFit(QWidget* control, const QStringList& texts, int width) {
    shrinkUntil(control, [&](const QFont& font) {
        const QFontMetrics metrics(font);
        for (const QString& text : texts)
            if (metrics.horizontalAdvance(text) > width)
                return false;
        return true;
    });
}

void shrinkWrappedLabelToFit(QLabel* label, int visibleWidth) {
    shrinkUntil(label, [&](const QFont& font) {
        const QRect bounds = QFontMetrics(font).boundingRect(QRect(0, 0, label->width(), 10000),
                                                             Qt::TextWordWrap, label->text());
        return bounds.width() <= visibleWidth && bounds.height() <= label->height();
    });
}

void shrinkComboToFit(QComboBox* box) {
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.rect = box->rect();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, box);
    // The line edit inside keeps a small margin of its own on each side.
    shrinkFontToFit(box, entries, field.width() - 4);
}
