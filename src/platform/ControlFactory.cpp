/*
 * Builds named, positioned child controls and the fonts they use. Labels and buttons go through
 * the placeControl template, which creates, names and places the widget, and then get their
 * caption and behaviour here. Lines take their geometry from their end points instead, and
 * sansSerifFont is fontOf with the family filled in.
 */
#include "platform/ControlFactory.h"

#include "platform/CaptionButton.h"
#include "platform/LineShape.h"
#include "platform/Twips.h"

#include <QLabel>

QLabel* placeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* label = placeControl<QLabel>(parent, name, geometry);
    label->setText(caption);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QPushButton* placeButton(QWidget* parent, const char* name, const QString& caption,
                         QRect geometry) {
    QPushButton* button = placeControl<CaptionButton>(parent, name, geometry);
    button->setText(caption);
    button->setAutoDefault(false);
    return button;
}

LineShape* placeLine(QWidget* parent, const char* name, int x1, int y1, int x2, int y2,
                     const QColor& color, int width) {
    // The end points are rounded to whole pixels here, 1320 twips becoming (1320 + 7) / 15 = 88,
    // and LineShape derives its own geometry from them.
    auto* line = new LineShape(parent, twipsPoint(x1, y1), twipsPoint(x2, y2), color, width);
    line->setObjectName(QString::fromLatin1(name));
    return line;
}

QFont fixedCaptionFont(QFont font) {
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QFont sansSerifFont(double points, bool bold, bool italic) {
    return fontOf(QStringLiteral("MS Sans Serif"), points, bold, italic);
}

QFont fontOf(const QString& family, double points, bool bold, bool italic) {
    QFont font(family);
    // The size must be above zero; fractions such as 8.25 are kept.
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}
