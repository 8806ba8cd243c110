// geoPaint pictures: the real pictures drawn pixel for pixel against pictures this test draws from
// the documented layout, streams whose runs cross from the bitmap into the colours, damaged and
// missing strips; pictures made from PNG files (the PNG reader against Qt's) read back pixel for
// pixel and taken into a disk image by cbmconvert; the command line's outputs of a picture.
#include "Cbmconvert.h"
#include "PngLayout.h"
#include "ProgramProcess.h"
#include "TestFiles.h"
#include "convert/C64Colors.h"
#include "convert/PngReader.h"
#include "disk/CvtFile.h"
#include "document/DocumentFormats.h"
#include "document/DocumentKind.h"
#include "document/GeoPaint.h"
#include "io/DocumentImport.h"
#include "io/FileLayer.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

namespace {

constexpr int kWidth = 640, kHeight = 720;

QString realPicture(const char* name) {
    return QFINDTESTDATA(QStringLiteral("data/paint/%1.cvt").arg(name));
}
const char* const kRealPictures[] = {"pic.FileIcons", "GEOSMP128+.PIC", "INTELOUTSIDE.GPP"};

// A picture as one colour number a pixel, row by row.
using Pixels = QByteArray;

// A record's stream decoded as the layout says: below 64 that many bytes as they are, 64-127 an
// eight-byte pattern (code - 64) times, 128 and up the next byte (code - 128) times, 0 the end.
QByteArray unpacked(const QByteArray& record) {
    QByteArray out;
    for (int at = 0; at < record.size();) {
        const int code = std::uint8_t(record[at++]);
        if (code == 0)
            break;
        if (code < 64) {
            out += record.mid(at, code);
            at += code;
        } else if (code < 128) {
            out += record.mid(at, 8).repeated(code - 64);
            at += 8;
        } else {
            out += QByteArray(code - 128, record[at++]);
        }
    }
    return out;
}

// The picture a CVT holds, drawn here from the layout: the records from the CVT's table of
// (blocks, last byte) pairs, each strip's cards two rows of 80, eight bytes each, and one colour
// byte each after a gap of eight; an absent or empty record a white strip.
Pixels drawnFromLayout(const QByteArray& cvtFile) {
    Pixels pixels(kWidth * kHeight, char(kWhite));
    qsizetype at = 0x2FA;
    for (int record = 0; record < 127; ++record) {
        const int blocks = std::uint8_t(cvtFile[0x1FC + 2 * record]);
        const int last = std::uint8_t(cvtFile[0x1FD + 2 * record]);
        if (blocks == 0)
            continue;
        const QByteArray strip = unpacked(cvtFile.mid(at, (blocks - 1) * 254 + last - 1));
        at += blocks * 254;
        if (record >= 45)
            continue;
        for (int card = 0; card < 160; ++card) {
            const int color = std::uint8_t(strip[1288 + card]);
            for (int line = 0; line < 8; ++line)
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = card % 80 * 8 + bit;
                    const int y = record * 16 + card / 80 * 8 + line;
                    const bool set = std::uint8_t(strip[card * 8 + line]) & (0x80 >> bit);
                    pixels[y * kWidth + x] = char(set ? color >> 4 : color & 15);
                }
        }
    }
    return pixels;
}

// A drawn picture's colour numbers: each pixel must be one of the C64's colours.
Pixels pixelsOf(const QImage& image, int scale = 1) {
    Pixels pixels;
    for (int y = 0; y < image.height(); y += scale)
        for (int x = 0; x < image.width(); x += scale) {
            const QRgb rgb = image.pixel(x, y) & 0xFFFFFF;
            const auto found = std::find(kC64Rgb.begin(), kC64Rgb.end(), rgb);
            if (found == kC64Rgb.end())
                return {};
            pixels.append(char(found - kC64Rgb.begin()));
        }
    return pixels;
}

Pixels pixelsOf(const Picture& picture) {
    return picture.paletteRows();
}

QImage imageOf(const Pixels& pixels, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xFF000000 | kC64Rgb[std::uint8_t(pixels[y * width + x])]);
    return image;
}

QByteArray pngFileOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A picture in the C64's colours, two random ones a card, random bits.
Pixels randomCards(int width, int height, quint32 seed) {
    QRandomGenerator random(seed);
    Pixels pixels(width * height, '\0');
    for (int row = 0; row < (height + 7) / 8; ++row)
        for (int column = 0; column < (width + 7) / 8; ++column) {
            const int a = random.bounded(16), b = random.bounded(16);
            for (int y = row * 8; y < std::min(height, row * 8 + 8); ++y)
                for (int x = column * 8; x < std::min(width, column * 8 + 8); ++x)
                    pixels[y * width + x] = char(random.bounded(2) ? a : b);
        }
    return pixels;
}

GeosFile pictureFile(std::initializer_list<std::pair<int, QByteArray>> records) {
    GeosFile file;
    file.setStructure(GeosFile::Vlir);
    file.setGeosType(7);
    file.setInfoBytes(GeosFile::kClassAt, "Paint Image V1.1");
    for (const auto& [n, bytes] : records)
        file.records[std::size_t(n)] = {GeosFile::Record::State::Data, bytes};
    return file;
}

// A PNG file written here from the format's layout: the samples given row by row as the colour
// type and depth pack them, each row with no filter, interlaced in seven passes when asked.
QByteArray handMadePng(int width, int height, int colorType, int depth,
                       const std::vector<int>& samples, bool interlace,
                       const QByteArray& palette = {}, const QByteArray& transparency = {}) {
    const int channels = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
    struct Pass {
        int x0, y0, dx, dy;
    };
    const std::vector<Pass> passes =
        interlace ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                  : std::vector<Pass>{{0, 0, 1, 1}};
    QByteArray raw;
    for (const Pass& p : passes)
        for (int y = p.y0; y < height; y += p.dy) {
            if (p.x0 >= width)
                break;
            raw.append('\0');
            QByteArray row;
            int bits = 0, used = 0;
            for (int x = p.x0; x < width; x += p.dx)
                for (int c = 0; c < channels; ++c) {
                    const int v = samples[std::size_t((y * width + x) * channels + c)];
                    if (depth == 16) {
                        row.append(char(v >> 8)).append(char(v));
                        continue;
                    }
                    bits = bits << depth | v;
                    used += depth;
                    if (used == 8) {
                        row.append(char(bits));
                        bits = used = 0;
                    }
                }
            if (used > 0)
                row.append(char(bits << (8 - used)));
            raw += row;
        }
    using pngLayout::chunk;
    QByteArray file = pngLayout::signature();
    file += chunk("IHDR", pngLayout::header(width, height, depth, colorType, interlace));
    if (!palette.isEmpty())
        file += chunk("PLTE", palette);
    if (!transparency.isEmpty())
        file += chunk("tRNS", transparency);
    file += chunk("IDAT", qCompress(raw).mid(4)); // qCompress puts the length before the stream
    return file + chunk("IEND", {});
}

} // namespace

class GeoPaintTest : public QObject {
    Q_OBJECT
    TestTree tree;

private slots:
    void init() { tree.renew(); }
    void cleanup() { tree.reset(); }

    // Each real picture read as a picture and drawn through the command line at two scales is,
    // pixel for pixel, the picture drawn here from the layout.
    void realPicturesAsTheLayoutDraws() {
        for (const char* name : kRealPictures) {
            const QByteArray bytes = readFile(realPicture(name));
            const Pixels expected = drawnFromLayout(bytes);
            const auto file = cvt::read(bytes);
            QVERIFY(file && file->dropped.isEmpty());
            QVERIFY(geopaint::isPicture(file->file));
            const geopaint::Decoded decoded = geopaint::decode(file->file);
            QCOMPARE(decoded.damage, QStringList());
            QVERIFY2(pixelsOf(decoded.picture) == expected, name);

            for (const int scale : {1, 3}) {
                const QString out = tree.at(QStringLiteral("%1-x%2.png").arg(name).arg(scale));
                const ProgramRun drawn =
                    textconvert({"--document", realPicture(name), "--format", "png", "--scale",
                                 QString::number(scale), "-o", out});
                QVERIFY2(drawn.status == 0 && drawn.err.isEmpty(), drawn.err.constData());
                const QImage image(QString(out).replace(".png", "-1.png"));
                QCOMPARE(image.size(), QSize(kWidth * scale, kHeight * scale));
                QVERIFY2(pixelsOf(image, scale) == expected, name);
            }
        }
    }

    // Runs that cross from the bitmap into the gap and the colours, patterns and literals, read
    // as one stream; the faults of a record, each drawn white and named with its rows.
    void streamsAndDamage() {
        QByteArray crossing;
        for (int i = 0; i < 20; ++i) // 1,260 bitmap bytes
            crossing += char(63) + QByteArray(63, char(i));
        crossing += char(128 + 40) + QByteArray(1, '\xAA'); // 1,260-1,299: into the colours
        crossing += char(64 + 2) + QByteArray("\x12\x34\x56\x78\x9A\xBC\xDE\xF0"); // 1,300-1,315
        crossing += char(128 + 127) + QByteArray(1, '\x61');                       // 1,316-1,442
        crossing += char(5) + QByteArray("\x10\x20\x30\x40\x50") + '\0';
        const auto strip = geopaint::unpackStrip(crossing);
        QVERIFY(strip);
        QCOMPARE(strip->size(), 1448);
        QCOMPARE(strip->mid(1260, 40), QByteArray(40, '\xAA'));
        QCOMPARE(strip->mid(1300, 16), QByteArray("\x12\x34\x56\x78\x9A\xBC\xDE\xF0").repeated(2));
        QCOMPARE(strip->right(5), QByteArray("\x10\x20\x30\x40\x50"));
        // The record drawn: the run's $AA bytes are the first twelve cards' colours.
        const Picture picture = geopaint::decode(pictureFile({{2, crossing}})).picture;
        QCOMPARE(picture.colors.mid(4 * 80, 12), QByteArray(12, '\xAA'));
        QCOMPARE(picture.bitmap.at(44 * 80 + 77), '\xAA'); // card 157's lines 4 to 7
        QCOMPARE(picture.bitmap.at(43 * 80 + 77), char(19));
        QCOMPARE(picture.colorAt(0, 32), 0xA); // card 0's clear pixel: paper $A

        // Every record's packed stream unpacks to its bytes.
        const QByteArray packed = geopaint::packStrip(*strip);
        QCOMPARE(*geopaint::unpackStrip(packed), *strip);
        QVERIFY(packed.size() < crossing.size());

        const QByteArray good = geopaint::packStrip(*strip);
        const struct {
            const char* what;
            QByteArray record;
            QString damage;
        } faults[] = {
            {"cut short", good.left(good.size() / 2), "its stream ends after"},
            {"a run past the strip's end", good.left(good.size() - 1) + char(128 + 20) + 'x',
             "its stream gives more than the strip's 1448 bytes"},
            {"a pattern cut short", QByteArray(1, char(64 + 3)) + "abc", "ends after 0 of"},
        };
        for (const auto& fault : faults) {
            const geopaint::Decoded decoded =
                geopaint::decode(pictureFile({{0, good}, {3, fault.record}, {5, good}}));
            QCOMPARE(decoded.damage.size(), 1);
            QVERIFY2(decoded.damage.first().startsWith(
                         "record 3 (rows 48 to 63) is damaged and drawn white: ") &&
                         decoded.damage.first().contains(fault.damage),
                     qPrintable(decoded.damage.first()));
            for (int y = 48; y < 64; ++y)
                for (int x = 0; x < kWidth; x += 7)
                    QCOMPARE(decoded.picture.colorAt(x, y), int(kWhite));
            QCOMPARE(decoded.picture.colorAt(0, 0), 0xA);
            QCOMPARE(decoded.picture.colorAt(0, 80), 0xA);
        }

        // Absent and empty records are white; a blank bitmap keeps its paper; data past the 45
        // strips is named and not drawn.
        GeosFile file = pictureFile({});
        QByteArray blank;
        for (int i = 0; i < 10; ++i)
            blank += char(128 + 127) + QByteArray(1, '\0');
        blank += char(128 + 10) + QByteArray(1, '\0'); // 1,280 bitmap bytes
        blank += char(128 + 8) + QByteArray(1, '\0');  // the gap
        blank += char(128 + 127) + QByteArray(1, '\xBF') + char(128 + 33) + '\xBF' + '\0';
        file.records[1] = {GeosFile::Record::State::Data, blank};
        file.records[2].state = GeosFile::Record::State::Empty;
        file.records[60] = {GeosFile::Record::State::Data, good};
        const geopaint::Decoded decoded = geopaint::decode(file);
        QCOMPARE(decoded.damage,
                 QStringList{"record 60 holds data past the picture's 45 strips: it is not drawn"});
        QCOMPARE(decoded.picture.colorAt(5, 5), int(kWhite));
        QCOMPARE(decoded.picture.colorAt(639, 31), int(kLightGrey));
        QCOMPARE(decoded.picture.colorAt(5, 40), int(kWhite));
        QCOMPARE(decoded.picture.colorAt(639, 719), int(kWhite));
        // A file of another class is no picture.
        GeosFile other = file;
        other.setInfoBytes(GeosFile::kClassAt, "Write Image V2.1");
        QVERIFY(!geopaint::read(other));
    }

    // The reader of PNG files against Qt's: each colour type and depth Qt writes, with libpng's
    // filters, and those written here by hand (interlaced, two and four bits, transparent
    // colours), every pixel alike.
    void pngFilesAsQtReadsThem() {
        const QImage source = imageOf(randomCards(37, 23, 5), 37, 23);
        QImage alpha = source.convertToFormat(QImage::Format_ARGB32);
        for (int x = 0; x < alpha.width(); ++x)
            alpha.setPixel(x, 3, qRgba(200, 100, 50, x * 7));
        const struct {
            const char* what;
            QImage image;
        } written[] = {
            {"palette, 8 bits", source.convertToFormat(QImage::Format_Indexed8)},
            {"palette, 1 bit", source.convertToFormat(QImage::Format_Mono)},
            {"grey, 8 bits", source.convertToFormat(QImage::Format_Grayscale8)},
            {"grey, 16 bits", source.convertToFormat(QImage::Format_Grayscale16)},
            {"true colour", source.convertToFormat(QImage::Format_RGB888)},
            {"true colour with alpha", alpha},
            {"16 bits a sample", alpha.convertToFormat(QImage::Format_RGBA64)},
        };
        for (const auto& [what, image] : written) {
            const QByteArray file = pngFileOf(image);
            const QImage byQt =
                QImage::fromData(file, "PNG").convertToFormat(QImage::Format_ARGB32);
            const auto ours = png::read(file, 1 << 20);
            QVERIFY2(ours, qPrintable(QString(what) + ": " + (ours ? QString() : ours.error())));
            QCOMPARE(ours->width, image.width());
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb a = ours->at(x, y), b = byQt.pixel(x, y);
                    // Sixteen bits are cut to their high byte, where Qt rounds.
                    const auto near = [](int p, int q) { return std::abs(p - q) <= 1; };
                    QVERIFY2(near(qRed(a), qRed(b)) && near(qGreen(a), qGreen(b)) &&
                                 near(qBlue(a), qBlue(b)) && near(qAlpha(a), qAlpha(b)),
                             qPrintable(QStringLiteral("%1 at %2, %3: %4 against %5")
                                            .arg(what)
                                            .arg(x)
                                            .arg(y)
                                            .arg(a, 8, 16)
                                            .arg(b, 8, 16)));
                }
        }

        const int w = 13, h = 11;
        std::vector<int> grey2, rgb, palette4, grey16;
        for (int i = 0; i < w * h; ++i) {
            grey2.push_back(i % 4);
            palette4.push_back(i % 3);
            grey16.push_back(i * 400);
            for (int c = 0; c < 3; ++c)
                rgb.push_back((i * 37 + c * 91) & 0xFF);
        }
        const QByteArray plte("\x10\x20\x30\x40\x50\x60\x70\x80\x90", 9);
        const struct {
            const char* what;
            QByteArray file;
            std::function<QRgb(int)> pixel;
        } handMade[] = {
            {"grey, 2 bits, interlaced", handMadePng(w, h, 0, 2, grey2, true),
             [&](int i) { return qRgb(grey2[i] * 85, grey2[i] * 85, grey2[i] * 85); }},
            {"grey, 2 bits, one transparent",
             handMadePng(w, h, 0, 2, grey2, false, {}, QByteArray("\0\x02", 2)),
             [&](int i) {
                 return qRgba(grey2[i] * 85, grey2[i] * 85, grey2[i] * 85, grey2[i] == 2 ? 0 : 255);
             }},
            {"true colour, interlaced", handMadePng(w, h, 2, 8, rgb, true),
             [&](int i) { return qRgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]); }},
            {"palette, 4 bits, interlaced, alpha",
             handMadePng(w, h, 3, 4, palette4, true, plte, "\x80"),
             [&](int i) {
                 const int c = palette4[i];
                 const auto at = [&](int n) { return int(std::uint8_t(plte[n])); };
                 return qRgba(at(3 * c), at(3 * c + 1), at(3 * c + 2), c == 0 ? 0x80 : 255);
             }},
            {"grey, 16 bits, interlaced", handMadePng(w, h, 0, 16, grey16, true),
             [&](int i) { return qRgb(grey16[i] >> 8, grey16[i] >> 8, grey16[i] >> 8); }},
        };
        for (const auto& [what, file, pixel] : handMade) {
            const auto ours = png::read(file, 1 << 20);
            QVERIFY2(ours, qPrintable(QString(what) + ": " + (ours ? QString() : ours.error())));
            for (int i = 0; i < w * h; ++i)
                QVERIFY2(ours->pixels[std::size_t(i)] == pixel(i),
                         qPrintable(QStringLiteral("%1, pixel %2").arg(what).arg(i)));
            // Qt reads them alike.
            QCOMPARE(QImage::fromData(file).convertToFormat(QImage::Format_ARGB32).pixel(5, 4),
                     pixel(4 * w + 5));
        }

        // Damage is refused with what is wrong.
        const QByteArray good = pngFileOf(source);
        QByteArray badSum = good;
        badSum[good.indexOf("IDAT") + 10] ^= 1;
        const struct {
            const char* what;
            QByteArray file;
            QString reason;
        } refused[] = {
            {"no PNG", "GIF89a", "It is no PNG file: it does not start with the PNG signature"},
            {"a check sum", badSum,
             "The PNG file cannot be read: its IDAT chunk is damaged: its "
             "check sum is wrong"},
            {"cut short", good.left(good.indexOf("IDAT") + 20),
             "The PNG file cannot be read: its IDAT chunk runs past the end of the file"},
            {"a colour past the palette", handMadePng(2, 1, 3, 8, {0, 5}, false, plte),
             "The PNG file cannot be read: a pixel names colour 5 of its palette of 3"},
            {"larger than asked", good,
             "The picture is 37 × 23 pixels, more than the 100 pixels "
             "read here"},
        };
        for (const auto& [what, file, reason] : refused) {
            const auto read =
                png::read(file, QByteArrayView(what) == "larger than asked" ? 100 : 1 << 20);
            QVERIFY2(!read, what);
            QCOMPARE(read.error(), reason);
        }
    }

    // A picture in the C64's colours, two a card, made a geoPaint picture and read back is the
    // same pixel for pixel, whole or smaller and placed at the top left on white; colours near
    // the C64's are taken as them; a larger picture is refused with its size; dithering dots
    // only what is asked to be dithered.
    void madeFromPngFiles() {
        const struct {
            int width, height;
        } sizes[] = {{640, 720}, {100, 45}, {13, 3}, {640, 1}, {1, 720}};
        for (const auto& [width, height] : sizes) {
            const Pixels pixels = randomCards(width, height, quint32(width * height));
            const auto made =
                geopaint::makeFromPng(pngFileOf(imageOf(pixels, width, height)), false);
            QVERIFY(made);
            const Picture back = geopaint::decode(*made).picture;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    // Beside the picture in a card it shares, the white is one of the card's
                    // two colours.
                    const bool inside = x < width && y < height;
                    if (!inside && x / 8 * 8 < width && y / 8 * 8 < height)
                        continue;
                    const int expected = inside ? std::uint8_t(pixels[y * width + x]) : int(kWhite);
                    if (back.colorAt(x, y) != expected)
                        QFAIL(qPrintable(QStringLiteral("%1 × %2 at %3, %4: %5, not %6")
                                             .arg(width)
                                             .arg(height)
                                             .arg(x)
                                             .arg(y)
                                             .arg(back.colorAt(x, y))
                                             .arg(expected)));
                }
        }
        // An all-white strip is an empty record.
        const auto blank =
            geopaint::makeFromPng(pngFileOf(imageOf(randomCards(16, 16, 1), 16, 16)), false);
        QCOMPARE(blank->records[0].state, GeosFile::Record::State::Data);
        QCOMPARE(blank->records[1].state, GeosFile::Record::State::Empty);
        QCOMPARE(blank->className(), QByteArray("Paint Image V1.1"));

        // Colours a little off the C64's, and transparency over white.
        QImage off(64, 16, QImage::Format_ARGB32);
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 16; ++y) {
                const QRgb c = kC64Rgb[(x / 8) * 2 + (y + x) % 2];
                const int d = (x * 7 + y * 3) % 13 - 6;
                off.setPixel(x, y,
                             y >= 8 ? qRgba(0, 0, 0, 0)
                                    : qRgb(std::clamp(qRed(c) + d, 0, 255),
                                           std::clamp(qGreen(c) - d, 0, 255),
                                           std::clamp(qBlue(c) + d, 0, 255)));
            }
        const Picture fitted =
            geopaint::decode(*geopaint::makeFromPng(pngFileOf(off), false)).picture;
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 16; ++y)
                QCOMPARE(fitted.colorAt(x, y), y >= 8 ? int(kWhite) : (x / 8) * 2 + (y + x) % 2);

        // A grey between dark and middle grey: undithered, each card one colour; dithered, the
        // two mixed, about half and half.
        QImage between(64, 64, QImage::Format_RGB32);
        between.fill(qRgb(0x58, 0x58, 0x58));
        for (const bool dither : {false, true}) {
            const Picture made =
                geopaint::decode(*geopaint::makeFromPng(pngFileOf(between), dither)).picture;
            int dark = 0, middle = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    (made.colorAt(x, y) == kDarkGrey ? dark : middle) += 1;
            QCOMPARE(dark + middle, 64 * 64);
            if (!dither)
                QVERIFY(dark == 0 || middle == 0);
            else
                QVERIFY2(dark > 1500 && middle > 1500, qPrintable(QString::number(dark)));
        }

        const auto tooLarge =
            geopaint::makeFromPng(pngFileOf(QImage(641, 10, QImage::Format_RGB32)), false);
        QCOMPARE(tooLarge.error(), QString("The picture is 641 × 10 pixels, larger than the 640 × "
                                           "720 of a geoPaint picture: scale or cut it to fit "
                                           "first"));
    }

    // Through the command line: a PNG made a CVT and into a disk image; cbmconvert takes the CVT
    // into a D64 and extracts it byte for byte; the picture as PNG, PDF, HTML and Markdown; a
    // damaged strip warned of.
    void throughTheCommandLine() {
        const Pixels pixels = randomCards(200, 96, 3);
        QVERIFY(writeFile(tree.at("art.png"), pngFileOf(imageOf(pixels, 200, 96))));
        const ProgramRun made = textconvert(
            {"--make-document", "geopaint", tree.at("art.png"), "-o", tree.at("Art.cvt")});
        QVERIFY2(made.status == 0 && made.err.isEmpty(), made.err.constData());
        const QByteArray cvtFile = readFile(tree.at("Art.cvt"));
        const Pixels drawn = drawnFromLayout(cvtFile);
        for (int y = 0; y < 96; ++y)
            QCOMPARE(drawn.mid(y * kWidth, 200), pixels.mid(y * 200, 200));

        CBMCONVERT(tree.path(), "-D4", "taken.d64", "-n", "Art.cvt");
        const ProgramRun listed = textconvert({"--list", "--bare", tree.at("taken.d64")});
        QVERIFY2(listed.out.contains(" Art.usr\tgeoPaint document V1.1\n"), listed.out.constData());
        QDir(tree.path()).mkdir("out");
        CBMCONVERT(tree.at("out"), "-N", "-d", tree.at("taken.d64"));
        const QStringList extracted = QDir(tree.at("out")).entryList(QDir::Files);
        QCOMPARE(extracted.size(), 1);
        QCOMPARE(readFile(tree.at("out/" + extracted.first())), cvtFile);
        // Into an image as its GEOS file, as from the CVT.
        QVERIFY(QFile::copy(QFINDTESTDATA("data/geos-disk.d64"), tree.at("geos.d64")));
        const ProgramRun inImage = textconvert(
            {"--make-document", "geopaint", tree.at("art.png"), "-o", tree.at("geos.d64/Art")});
        QVERIFY2(inImage.status == 0, inImage.err.constData());
        QCOMPARE(drawnFromLayout(textconvert({"--copy", tree.at("geos.d64/Art.usr")}).out), drawn);

        // The outputs of a picture.
        const ProgramRun pdf = textconvert({"--document", tree.at("taken.d64/Art.usr"), "--format",
                                            "pdf", "-o", tree.at("art.pdf")});
        QVERIFY2(pdf.status == 0, pdf.err.constData());
        QVERIFY(readFile(tree.at("art.pdf")).startsWith("%PDF-"));
        const ProgramRun html = textconvert({"--document", tree.at("Art.cvt"), "--format", "html"});
        const qsizetype data = html.out.indexOf("data:image/png;base64,");
        QVERIFY(data > 0);
        const QByteArray encoded = html.out.mid(data + 22, html.out.indexOf('"', data) - data - 22);
        QCOMPARE(pixelsOf(QImage::fromData(QByteArray::fromBase64(encoded))), drawn);
        const ProgramRun markdown = textconvert(
            {"--document", tree.at("Art.cvt"), "--format", "markdown", "-o", tree.at("art.md")});
        QVERIFY2(markdown.status == 0 && markdown.err.isEmpty(), markdown.err.constData());
        QVERIFY(readFile(tree.at("art.md")).contains("art-1.png"));
        QCOMPARE(pixelsOf(QImage(tree.at("art-1.png"))), drawn);
        const ProgramRun text = textconvert({"--document", tree.at("Art.cvt")});
        QCOMPARE(text.out, QByteArray("\n"));
        QVERIFY(text.err.contains("warning: not shown: 1 picture"));

        // A strip cut short is warned of and drawn white.
        auto damaged = cvt::read(cvtFile)->file;
        QByteArray& strip = damaged.records[2].bytes;
        strip.truncate(strip.size() / 2);
        QVERIFY(writeFile(tree.at("cut.cvt"), cvt::build(damaged)));
        const ProgramRun cut = textconvert(
            {"--document", tree.at("cut.cvt"), "--format", "png", "-o", tree.at("cut")});
        QCOMPARE(cut.status, 0);
        QVERIFY2(cut.err.contains("cut.cvt: warning: record 2 (rows 32 to 47) is damaged and drawn "
                                  "white: its stream ends after"),
                 cut.err.constData());
        const Pixels cutPixels = pixelsOf(QImage(tree.at("cut-1.png")));
        QCOMPARE(cutPixels.mid(40 * kWidth, kWidth), Pixels(kWidth, char(kWhite)));
        QCOMPARE(cutPixels.mid(60 * kWidth, 200), pixels.mid(60 * 200, 200));

        // Refusals: a picture too large, joined inputs, --dither without a picture.
        QVERIFY(writeFile(tree.at("wide.png"), pngFileOf(QImage(700, 10, QImage::Format_RGB32))));
        const ProgramRun wide = textconvert(
            {"--make-document", "geopaint", tree.at("wide.png"), "-o", tree.at("wide.cvt")});
        QCOMPARE(wide.status, 1);
        QVERIFY(wide.err.contains("The picture is 700 × 10 pixels"));
        QVERIFY(!QFile::exists(tree.at("wide.cvt")));
        const ProgramRun joined = textconvert({"--make-document", "geopaint", tree.at("art.png"),
                                               tree.at("art.png"), "-o", tree.at("two.cvt")});
        QCOMPARE(joined.status, 1);
        QVERIFY2(joined.err.contains(": A geoPaint picture is made from one file, not from "
                                     "several\n"),
                 joined.err.constData());
        QVERIFY(!QFile::exists(tree.at("two.cvt")));
        // A document of text asked for as a picture is refused with its class.
        QVERIFY(writeFile(tree.at("letter.txt"), "Dear reader,\n"));
        QCOMPARE(textconvert({"--make-document", "geowrite", tree.at("letter.txt"), "-o",
                              tree.at("letter.cvt")})
                     .status,
                 0);
        const ProgramRun notPicture =
            textconvert({"--document", "--as", "geopaint", tree.at("letter.cvt")});
        QCOMPARE(notPicture.status, 1);
        QVERIFY2(notPicture.err.contains("This is no geoPaint picture: its class is \"Write Image "
                                         "V2.1\""),
                 notPicture.err.constData());
        QCOMPARE(
            textconvert({"--make-document", "geowrite", "--dither", tree.at("art.png")}).status, 2);
    }

    // The window's import of a picture says what it is, and asks nothing.
    void importSaysItIsAPicture() {
        FileLayer& files = FileLayer::system();
        const auto source =
            readDocumentSource(files, Location::ofPath(realPicture("pic.FileIcons"), files));
        QVERIFY(source);
        QCOMPARE(source->detected.format, documentFormats::named(u"geopaint"));
        QCOMPARE(documentKindName(source->detected), QString("a geoPaint picture"));
        // The GeoWrite option and Fleet System 2's, read as chosen or as the file is.
        for (const char* option : {"Option6", "Option2"}) {
            const DocumentFormat& format = *documentFormats::ofOption(QString(option));
            QVERIFY(disagreementOf(format, source->detected).isNone());
            for (const bool asDetected : {false, true}) {
                const auto imported = importDocument(*source, format, asDetected);
                QVERIFY(!imported);
                QCOMPARE(imported.error(), QString("This file is a geoPaint picture of 640 × 720 "
                                                   "pixels, which holds no text for the pane."));
            }
        }
    }
};

QTEST_GUILESS_MAIN(GeoPaintTest)
#include "tst_geopaint.moc"
