#pragma once

#include <QColor>
#include <QPalette>
#include <QtGlobal>

// A colour as the windows keep it: 0x00BBGGRR (red in the lowest byte), or a reference to one of
// the system's colours, which stands for whatever the toolkit shows for that role at the time.
class ColorValue {
public:
    enum class SystemColor { None, WindowBackground, WindowText };

    constexpr ColorValue() = default;
    static constexpr ColorValue fromBgr(quint32 bgr) { return ColorValue(bgr & 0x00FFFFFF, {}); }
    static constexpr ColorValue rgb(int red, int green, int blue) {
        return fromBgr(quint32(red) + 256u * quint32(green) + 65536u * quint32(blue));
    }
    static constexpr ColorValue system(SystemColor role) { return ColorValue(0, role); }

    constexpr bool isSystem() const { return m_system != SystemColor::None; }
    // The 0x00BBGGRR value; 0 for a system colour.
    constexpr quint32 bgr() const { return m_bgr; }
    // What the colour looks like now: a system colour through the palette's text-box roles.
    QColor resolved(const QPalette& palette) const;

    friend constexpr bool operator==(const ColorValue&, const ColorValue&) = default;

private:
    constexpr ColorValue(quint32 bgr, SystemColor role) : m_bgr(bgr), m_system(role) {}
    quint32 m_bgr = 0;
    SystemColor m_system = SystemColor::None;
};
