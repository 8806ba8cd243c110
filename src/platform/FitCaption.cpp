#include "platform/FitCaption.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

namespace {
bool fits(const QFont& font, const QStringList& texts, int width) {
    const QFontMetrics metrics(font);
    for (const QString& text : texts)
        if (metrics.horizontalAdvance(text) > width)
            return false;
    return true;
}
} // namespace

void shrinkFontToFit(QWidget* control, const QStringList& texts, int width) {
    QFont font = control->font();
    const double smallest = 5.0;
    double points = font.pointSizeF();
    while (!fits(font, texts, width) && points - 0.25 >= smallest) {
        points -= 0.25;
        font.setPointSizeF(points);
    }
    if (font != control->font())
        control->setFont(font);
}

void shrinkWrappedLabelToFit(QLabel* label, int visibleWidth) {
    QFont font = label->font();
    double points = font.pointSizeF();
    auto fitsWrapped = [&] {
        const QRect bounds = QFontMetrics(font).boundingRect(QRect(0, 0, label->width(), 10000),
                                                             Qt::TextWordWrap, label->text());
        return bounds.width() <= visibleWidth && bounds.height() <= label->height();
    };
    while (!fitsWrapped() && points - 0.25 >= 5.0) {
        points -= 0.25;
        font.setPointSizeF(points);
    }
    if (font != label->font())
        label->setFont(font);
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
