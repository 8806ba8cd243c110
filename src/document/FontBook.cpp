#include "document/FontBook.h"

#include "document/Document.h"

namespace standIn {

const char* const kFamily = "DejaVu Sans Mono";

int advance(int pointSize) {
    // Rounds to the nearest pixel by adding half the divisor: 12 pt gives (14796 + 1024) / 2048 =
    // 7. The minimum of 1 keeps tiny sizes from having no width.
    return std::max(1, (pointSize * 1233 + 1024) / 2048);
}

int descent(int pointSize) {
    return (pointSize * 483 + 1024) / 2048;
}

} // namespace standIn

int Face::advance(QChar c) const {
    int width = strike ? strike->width(geosCodeOf(c)) : standIn::advance(pointSize);
    if (style & kBold)
        width += 1;
    if (style & kOutline)
        width += 2;
    return width;
}

int Face::ascent() const {
    return baseline + 1 + (style & kOutline ? 1 : 0);
}

int Face::descent() const {
    return std::max(0, height - baseline - 1) + (style & kOutline ? 1 : 0);
}

// German letters share codes with ASCII signs, so "Ä" and "[" both give '['. Characters without a
// code become '?'.
std::uint8_t geosCodeOf(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 0x20 && u < 0x7F)
        return std::uint8_t(u);
    switch (u) {
    case u'\u00A7':
        return '@';
    case u'\u00C4':
        return '[';
    case u'\u00D6':
        return '\\';
    case u'\u00DC':
        return ']';
    case u'\u00E4':
        return '{';
    case u'\u00F6':
        return '|';
    case u'\u00FC':
        return '}';
    case u'\u00DF':
        return '~';
    default:
        return '?';
    }
}

void FontBook::add(geosfont::Font font) {
    const auto found = m_fonts.find(font.id);
    if (found == m_fonts.end()) {
        m_fonts.emplace(font.id, std::move(font));
        return;
    }
    // emplace leaves an existing size alone, so the strike added first wins and later fonts of the
    // same id only fill in missing sizes.
    for (auto& [size, strike] : font.sizes)
        found->second.sizes.emplace(size, std::move(strike));
}

const geosfont::Font* FontBook::font(int id) const {
    const auto found = m_fonts.find(id);
    return found == m_fonts.end() ? nullptr : &found->second;
}

const geosfont::Strike* FontBook::strike(const FontKey& key) const {
    // The system font is GEOS's own: a font file of id 0 on a disk is not it.
    if (key.id == 0)
        return nullptr;
    const geosfont::Font* held = font(key.id);
    return held ? held->strike(key.pointSize) : nullptr;
}

Face FontBook::faceOf(const FontKey& key, std::uint8_t style) const {
    Face face;
    face.style = style;
    face.pointSize = std::max(1, key.pointSize);
    face.strike = strike(key);
    if (face.strike) {
        face.height = face.strike->height;
        // Clamped to the last row, so the baseline lies inside the strike's height.
        face.baseline = std::min(face.strike->baseline, face.height - 1);
    } else {
        face.height = face.pointSize;
        face.baseline = std::max(0, face.pointSize - 1 - standIn::descent(face.pointSize));
    }
    return face;
}

QString FontBook::nameOf(const FontKey& key) const {
    if (key.id == 0)
        return QStringLiteral("the system font at %1 pt").arg(key.pointSize);
    if (const geosfont::Font* held = font(key.id))
        return QStringLiteral("font %1 (%2) at %3 pt")
            .arg(key.id)
            .arg(QString::fromLatin1(held->name))
            .arg(key.pointSize);
    return QStringLiteral("font %1 at %2 pt").arg(key.id).arg(key.pointSize);
}

std::vector<int> FontBook::ids() const {
    std::vector<int> all;
    for (const auto& [id, font] : m_fonts)
        all.push_back(id);
    return all;
}
