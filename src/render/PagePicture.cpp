#include "render/PagePicture.h"

#include "convert/C64Colors.h"
#include "convert/PalettePng.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace pagePicture {
namespace {

constexpr std::uint8_t kInk = kBlack;
constexpr std::uint8_t kPaper = kWhite;

// A character's shape as set pixels, each at (x, y) from the pen's position and the baseline's
// row (y 0; negative above it).
using Shape = std::vector<std::pair<int, int>>;

// Shapes of the stand-in face, drawn once a character and size.
class StandInShapes {
public:
    const Shape& of(QChar c, const Face& face) {
        // Style is not part of the key: the shapes kept here are plain, and styled() changes a
        // copy.
        const auto key = std::pair{c.unicode(), face.pointSize};
        if (const auto found = m_shapes.find(key); found != m_shapes.end())
            return found->second;
        Shape shape;
        // A margin on all four sides keeps strokes that reach outside the character's cell; it is
        // taken off again when the pixels are collected.
        const int pad = face.pointSize;
        QImage image(standIn::advance(face.pointSize) + 2 * pad, face.height + 2 * pad,
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is read.
            QPainter painter(&image);
            QFont font(QString::fromLatin1(standIn::kFamily));
            // Set in pixels, so the screen's resolution does not change the size: a 12 point face
            // is drawn 12 pixels high.
            font.setPixelSize(face.pointSize);
            font.setStyleStrategy(QFont::NoAntialias);
            font.setHintingPreference(QFont::PreferFullHinting);
            painter.setFont(font);
            painter.setPen(Qt::black);
            // Qt's baseline is the bottom edge of GEOS's baseline row.
            painter.drawText(pad, pad + face.baseline + 1, QString(c));
        }
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qGray(row[x]) < 128)
                    shape.emplace_back(x - pad, y - pad - face.baseline);
        }
        // References into a std::map survive later insertions, so the one returned stays good
        // while this object lives.
        return m_shapes.emplace(key, std::move(shape)).first->second;
    }

private:
    std::map<std::pair<char16_t, int>, Shape> m_shapes;
};

// Rows are counted from the baseline: with a baseline of 6, the strike's row 0 becomes y -6.
Shape strikeShape(const geosfont::Strike& strike, QChar c) {
    Shape shape;
    const std::uint8_t code = geosCodeOf(c);
    const int width = strike.width(code);
    for (int y = 0; y < strike.height; ++y)
        for (int x = 0; x < width; ++x)
            if (strike.pixel(code, x, y))
                shape.emplace_back(x, y - strike.baseline);
    return shape;
}

// The styles GEOS makes from a plain shape, in its order: bold doubles each pixel one to the
// right, italic leans the rows above the baseline right by one pixel every two rows (and those
// below it left), outline keeps the pixels that border the shape and not the shape's own,
// super- and subscript raise or lower it by half the rows above the baseline.
Shape styled(Shape shape, const Face& face) {
    const std::uint8_t style = face.style;
    if (style & kBold) {
        // The count is taken first because the loop appends to the list it reads; the added pixels
        // must not be doubled again.
        const std::size_t n = shape.size();
        for (std::size_t i = 0; i < n; ++i)
            shape.emplace_back(shape[i].first + 1, shape[i].second);
    }
    // Division drops the fraction toward zero: y -5 moves 2 right, y -1 stays, y 3 moves 1 left.
    if (style & kItalic)
        for (auto& [x, y] : shape)
            x += -y / 2;
    if (style & kOutline) {
        // Sets drop the duplicates that bold leaves and the neighbours found twice. The border
        // moves one to the right, so a shape starting at x 0 still does: a single pixel at (0, 0)
        // becomes a ring over x 0 to 2 and y -1 to 1, hollow at (1, 0).
        std::set<std::pair<int, int>> inside(shape.begin(), shape.end());
        std::set<std::pair<int, int>> border;
        for (const auto& [x, y] : inside)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (!inside.count({x + dx, y + dy}))
                        border.insert({x + dx + 1, y + dy});
        shape.assign(border.begin(), border.end());
    }
    // The baseline's own row counts too: a baseline of 6 gives (6 + 1) / 2 = 3 rows. Superscript
    // wins if both styles are set.
    const int lift = (face.baseline + 1) / 2;
    if (style & kSuperscript)
        for (auto& point : shape)
            point.second -= lift;
    else if (style & kSubscript)
        for (auto& point : shape)
            point.second += lift;
    return shape;
}

class Canvas {
public:
    explicit Canvas(Pixels& pixels) : m_pixels(pixels) {}

    // Pixels off the page are dropped; without the test on x, one past the right edge would land
    // at the start of the next row.
    void set(int x, int y, std::uint8_t color) {
        if (x >= 0 && y >= 0 && x < m_pixels.width && y < m_pixels.height)
            m_pixels.colors[qsizetype(y) * m_pixels.width + x] = char(color);
    }

    void fill(int x, int y, int width, int height, std::uint8_t color) {
        for (int row = y; row < y + height; ++row)
            for (int column = x; column < x + width; ++column)
                set(column, row, color);
    }

private:
    Pixels& m_pixels;
};

class PageDrawing {
public:
    PageDrawing(Pixels& pixels, const Document& document, const FontBook& fonts)
        : m_canvas(pixels), m_document(document), m_fonts(fonts) {}

    void lines(const std::vector<layout::Line>& lines) {
        for (const layout::Line& line : lines) {
            for (const layout::GlyphRun& run : line.runs)
                glyphs(run);
            for (const layout::PlacedPicture& picture : line.pictures)
                this->picture(picture);
        }
    }

private:
    // Each character is placed by its own offset from the run's x, so offsets needs an entry for
    // every character of the text.
    void glyphs(const layout::GlyphRun& run) {
        const Face face = m_fonts.faceOf(run.font, run.style);
        for (qsizetype i = 0; i < run.text.size(); ++i) {
            const QChar c = run.text[i];
            const int x = run.x + run.offsets[std::size_t(i)];
            const int advance = face.advance(c);
            std::uint8_t ink = kInk;
            // The cell is filled before the shape is stamped, or it would cover it. The underline
            // below uses the same ink, so it is white in reversed text.
            if (face.style & kReverse) {
                m_canvas.fill(x, run.baseline - face.baseline, advance, face.height, kInk);
                ink = kPaper;
            }
            const Shape shape = styled(
                face.standIn() ? m_standIns.of(c, face) : strikeShape(*face.strike, c), face);
            for (const auto& [dx, dy] : shape)
                m_canvas.set(x + dx, run.baseline + dy, ink);
            if (face.style & kUnderline)
                m_canvas.fill(x, run.baseline + 1, advance, 1, ink);
        }
    }

    void picture(const layout::PlacedPicture& placed) {
        // A picture number the document does not have draws nothing.
        if (placed.picture < 0 || placed.picture >= int(m_document.pictures.size()))
            return;
        const Picture& picture = m_document.pictures[std::size_t(placed.picture)];
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                m_canvas.set(placed.x + x, placed.y + y, std::uint8_t(picture.colorAt(x, y)));
    }

    Canvas m_canvas;
    const Document& m_document;
    const FontBook& m_fonts;
    StandInShapes m_standIns;
};

} // namespace

Pixels draw(const layout::Page& page, const Document& document, const FontBook& fonts) {
    Pixels pixels;
    // At least one pixel each way, so the grid is never empty even for a page of zero size.
    pixels.width = std::max(1, page.width);
    pixels.height = std::max(1, page.height);
    pixels.colors = QByteArray(qsizetype(pixels.width) * pixels.height, char(kPaper));
    PageDrawing drawing(pixels, document, fonts);
    // Where they overlap, the body covers the header and the footer covers both.
    drawing.lines(page.header);
    drawing.lines(page.body);
    drawing.lines(page.footer);
    return pixels;
}

QImage image(const Pixels& pixels) {
    QImage picture(pixels.width, pixels.height, QImage::Format_Indexed8);
    if (picture.isNull())
        return picture;
    QList<QRgb> colors;
    for (std::uint32_t rgb : kC64Rgb)
        colors << (0xFF000000 | rgb);
    picture.setColorTable(colors);
    // Copied row by row because QImage pads its rows to four bytes: a row 5 pixels wide takes 8
    // bytes there but 5 in the grid.
    for (int y = 0; y < pixels.height; ++y)
        std::memcpy(picture.scanLine(y), pixels.colors.constData() + qsizetype(y) * pixels.width,
                    std::size_t(pixels.width));
    return picture;
}

QByteArray png(const Pixels& pixels, int scale, QString* failure) {
    // A scale of 0 or less counts as 1, and one above the largest is lowered to it.
    scale = std::clamp(scale, 1, kLargestScale);
    std::vector<std::uint32_t> palette;
    for (std::uint32_t rgb : kC64Rgb)
        palette.push_back(0xFF000000 | rgb);
    const int width = pixels.width * scale;
    PalettePng file(width, pixels.height * scale, palette);
    std::vector<std::uint8_t> row(std::size_t(width), 0);
    for (int y = 0; y < pixels.height; ++y) {
        // Each pixel is widened to scale columns, and the finished row is then written scale
        // times: at scale 3, pixel 2 fills columns 6 to 8.
        for (int x = 0; x < pixels.width; ++x)
            std::fill_n(row.begin() + qsizetype(x) * scale, scale, std::uint8_t(pixels.at(x, y)));
        for (int repeat = 0; repeat < scale; ++repeat)
            if (!file.addRows(row.data(), 1, width))
                break;
    }
    QByteArray bytes = file.finish();
    // An empty result is the sign of failure; the reason is passed on just then, and the caller
    // may give no place for it.
    if (bytes.isEmpty() && failure)
        *failure = file.failure();
    return bytes;
}

} // namespace pagePicture
