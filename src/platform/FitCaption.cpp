#include "platform/FitCaption.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kStep = 0.25;
constexpr double kSmallest = 5.0;

// The widest of the texts in the font, in whole pixels as a label lays them out.
int widestIn(const QFont& font, const QStringList& texts) {
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
}
} // namespace

void shrinkFontToFit(QWidget* control, const QStringList& texts, int width) {
    QFont font = control->font();
    const double start = font.pointSizeF();
    const int atStart = widestIn(font, texts);
    if (atStart <= width || start - kStep < kSmallest)
        return;
    // Every size measured is a font loaded, so the search starts where the widths, which grow
    // nearly in proportion to the size, say the caption fits, rather than a quarter point below
    // the start. From there it goes up while the next size still fits, or down until one does:
    // the largest quarter-point size that fits, or the smallest size when none does.
    auto fitsAt = [&](double points) {
        QFont trial = font;
        trial.setPointSizeF(points);
        return widestIn(trial, texts) <= width;
    };
    double points = std::clamp(std::floor(start * width / atStart / kStep) * kStep, kSmallest,
                               start - kStep);
    if (fitsAt(points)) {
        while (points + kStep < start && fitsAt(points + kStep))
            points += kStep;
    } else {
        while (points - kStep >= kSmallest && !fitsAt(points))
            points -= kStep;
    }
    font.setPointSizeF(points);
    control->setFont(font);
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
