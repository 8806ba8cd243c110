#include "platform/ColorValue.h"

QColor ColorValue::resolved(const QPalette& palette) const {
    switch (m_system) {
    case SystemColor::WindowBackground:
        return palette.color(QPalette::Active, QPalette::Base);
    case SystemColor::WindowText:
        return palette.color(QPalette::Active, QPalette::Text);
    case SystemColor::None:
        break;
    }
    return QColor(int(m_bgr & 0xff), int((m_bgr >> 8) & 0xff), int((m_bgr >> 16) & 0xff));
}
