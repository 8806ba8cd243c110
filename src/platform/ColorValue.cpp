/*
 * Turns a stored colour into a QColor; system roles are looked up in the palette at each call, so
 * they follow its changes.
 */
#include "platform/ColorValue.h"

#include "platform/WidgetColors.h"

QColor ColorValue::resolved(const QPalette& palette) const {
    switch (m_system) {
    case SystemColor::WindowBackground:
        // The Active group is asked for whatever the window's state, so the colour stays the same
        // when focus leaves.
        return palette.color(QPalette::Active, QPalette::Base);
    case SystemColor::WindowText:
        return palette.color(QPalette::Active, QPalette::Text);
    case SystemColor::None:
        break;
    }
    return colorFromBgr(m_bgr);
}
