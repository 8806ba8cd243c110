#include "document/PictureFit.h"

#include "convert/C64Colors.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace pictureFit {
namespace {

constexpr int kColors = 16;

struct Rgb {
    float r = 255, g = 255, b = 255;
};

Rgb paletteColor(int color) {
    const std::uint32_t rgb = kC64Rgb[std::size_t(color)];
    return {float(rgb >> 16 & 0xFF), float(rgb >> 8 & 0xFF), float(rgb & 0xFF)};
}

// How far apart two colours look: the differences weighted as the eye weighs them, green most
// and blue least.
float distance(const Rgb& a, const Rgb& b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// The picture on white, transparent pixels showing the white under them.
std::vector<Rgb> canvasOf(const png::Image& image, int width, int height) {
    std::vector<Rgb> canvas(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < std::min(height, image.height); ++y)
        for (int x = 0; x < std::min(width, image.width); ++x) {
            const std::uint32_t argb = image.at(x, y);
            const float alpha = float(argb >> 24) / 255;
            const auto over = [&](int shift) {
                return alpha * float(argb >> shift & 0xFF) + (1 - alpha) * 255;
            };
            canvas[std::size_t(y) * width + x] = {over(16), over(8), over(0)};
        }
    return canvas;
}

} // namespace

Picture toC64(const png::Image& image, int width, int height, bool dither) {
    std::array<Rgb, kColors> palette;
    for (int c = 0; c < kColors; ++c)
        palette[std::size_t(c)] = paletteColor(c);
    std::vector<Rgb> canvas = canvasOf(image, width, height);
    const int cardsAcross = width / 8;
    const int cardRows = (height + 7) / 8;
    const auto pixelAt = [&](int x, int y) -> Rgb& { return canvas[std::size_t(y) * width + x]; };
    const auto inside = [&](int x, int y) { return x < image.width && y < image.height; };

    // Each card's two colours, from the picture as it is.
    std::vector<std::pair<int, int>> pairs(std::size_t(cardsAcross) * cardRows);
    std::optional<std::pair<int, int>> white;
    for (int row = 0; row < cardRows; ++row)
        for (int column = 0; column < cardsAcross; ++column) {
            // A card at the picture's edge takes its colours from the picture's pixels alone;
            // the white beside them takes the nearer of those. Every card past the picture is
            // white, and takes the colours the first of them found.
            const bool edge = inside(column * 8, row * 8);
            std::pair<int, int>& pair = pairs[std::size_t(row) * cardsAcross + column];
            if (!edge && white) {
                pair = *white;
                continue;
            }
            std::array<std::array<float, kColors>, 64> far{};
            int count = 0;
            for (int y = row * 8; y < std::min(height, row * 8 + 8); ++y)
                for (int x = column * 8; x < column * 8 + 8; ++x) {
                    if (edge && !inside(x, y))
                        continue;
                    for (int c = 0; c < kColors; ++c)
                        far[std::size_t(count)][std::size_t(c)] =
                            distance(pixelAt(x, y), palette[std::size_t(c)]);
                    ++count;
                }
            // Of two pairs as near, the one whose farther colour is nearer too: the pair the
            // pixels lie between, which dithering mixes.
            float best = std::numeric_limits<float>::max(), bestFarther = best;
            std::pair<int, int> chosen{0, 1};
            for (int a = 0; a < kColors; ++a)
                for (int b = a + 1; b < kColors; ++b) {
                    float cost = 0, farther = 0;
                    for (int p = 0; p < count && cost <= best; ++p) {
                        const float toA = far[std::size_t(p)][std::size_t(a)];
                        const float toB = far[std::size_t(p)][std::size_t(b)];
                        cost += std::min(toA, toB);
                        farther += std::max(toA, toB);
                    }
                    if (cost < best || (cost == best && farther < bestFarther)) {
                        best = cost;
                        bestFarther = farther;
                        chosen = {a, b};
                    }
                }
            pair = chosen;
            if (!edge)
                white = chosen;
        }

    // Each pixel the nearer colour of its card, the error spread on when dithering.
    std::vector<std::uint8_t> chosen(canvas.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto [a, b] = pairs[std::size_t(y / 8) * cardsAcross + x / 8];
            // The error a card's two colours cannot take up is not carried on without bound.
            Rgb value = pixelAt(x, y);
            for (float* channel : {&value.r, &value.g, &value.b})
                *channel = std::clamp(*channel, 0.f, 255.f);
            const int color =
                distance(value, palette[std::size_t(b)]) < distance(value, palette[std::size_t(a)])
                    ? b
                    : a;
            chosen[std::size_t(y) * width + x] = std::uint8_t(color);
            if (!dither)
                continue;
            const Rgb& made = palette[std::size_t(color)];
            const Rgb error{value.r - made.r, value.g - made.g, value.b - made.b};
            // The white around the picture stays as near white as its card allows.
            const auto spread = [&](int dx, int dy, float weight) {
                if (x + dx < 0 || !inside(x + dx, y + dy) || x + dx >= width || y + dy >= height)
                    return;
                Rgb& next = pixelAt(x + dx, y + dy);
                next.r += error.r * weight;
                next.g += error.g * weight;
                next.b += error.b * weight;
            };
            spread(1, 0, 7.f / 16);
            spread(-1, 1, 3.f / 16);
            spread(0, 1, 5.f / 16);
            spread(1, 1, 1.f / 16);
        }

    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.bitmap = QByteArray(qsizetype(cardsAcross) * height, '\0');
    picture.colors = QByteArray(qsizetype(cardsAcross) * cardRows, '\0');
    for (int row = 0; row < cardRows; ++row)
        for (int column = 0; column < cardsAcross; ++column) {
            const auto [a, b] = pairs[std::size_t(row) * cardsAcross + column];
            // The colour of more pixels is the paper, so that fewer bits are set.
            int ofA = 0, ofB = 0;
            for (int y = row * 8; y < std::min(height, row * 8 + 8); ++y)
                for (int x = column * 8; x < column * 8 + 8; ++x)
                    (chosen[std::size_t(y) * width + x] == a ? ofA : ofB) += 1;
            const int paper = ofB > ofA ? b : a;
            const int ink = paper == a ? b : a;
            picture.colors[qsizetype(row) * cardsAcross + column] = char(ink << 4 | paper);
            for (int y = row * 8; y < std::min(height, row * 8 + 8); ++y) {
                int bits = 0;
                for (int x = column * 8; x < column * 8 + 8; ++x)
                    bits = bits << 1 | (chosen[std::size_t(y) * width + x] != paper);
                picture.bitmap[qsizetype(y) * cardsAcross + column] = char(bits);
            }
        }
    return picture;
}

} // namespace pictureFit
