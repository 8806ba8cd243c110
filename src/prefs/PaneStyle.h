#pragma once

#include "platform/ColorValue.h"

#include <QFont>

// What the preference commands change of a pane: the font and the two colours of its whole text.
class PaneStyle {
public:
    virtual ~PaneStyle() = default;
    virtual QFont paneFont() const = 0;
    virtual void setPaneFont(const QFont& font) = 0;
    virtual ColorValue backgroundValue() const = 0;
    virtual ColorValue textValue() const = 0;
    // A system colour follows the toolkit's current palette.
    virtual void setBackgroundValue(ColorValue color) = 0;
    virtual void setTextValue(ColorValue color) = 0;
};
