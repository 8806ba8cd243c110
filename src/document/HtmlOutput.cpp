#include "document/DocumentOutput.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

// The page as laid out, in CSS pixels, one a document pixel. Each line is a box at its top,
// as high as the layout made it; in it each word is a box that starts where the layout put the
// word and reaches to where it put the next one, so a browser face of other widths keeps every
// line break, tab column and justified edge where the page has them, and no line can wrap. A
// run in the stand-in face whose characters stand at that face's own widths is one box: the
// browser's face of that name, spaced to the layout's whole pixels, fills it as the page does.

namespace {

// The page's bytes, written where they go without a check a character: a document's HTML is
// several times its text.
class Bytes {
public:
    explicit Bytes(qsizetype expected) { grow(expected); }

    void put(char c) {
        if (m_size == m_bytes.size())
            grow(1);
        m_data[m_size++] = c;
    }
    void put(const char* text, qsizetype length) {
        if (m_size + length > m_bytes.size())
            grow(length);
        std::memcpy(m_data + m_size, text, std::size_t(length));
        m_size += length;
    }
    void put(const char* text) { put(text, qsizetype(std::strlen(text))); }
    void put(const QByteArray& bytes) { put(bytes.constData(), bytes.size()); }
    void number(int value) {
        char digits[12];
        int n = 0;
        unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
        do {
            digits[n++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (value < 0)
            put('-');
        while (n)
            put(digits[--n]);
    }
    // Text as UTF-8, the characters HTML reads as markup given as references.
    void text(QStringView text) {
        // Plain ASCII, the most of any text, goes in at once.
        if (m_size + text.size() > m_bytes.size())
            grow(text.size());
        qsizetype plain = 0;
        for (; plain < text.size(); ++plain) {
            const char16_t c = text[plain].unicode();
            if (c >= 0x80 || c == u'&' || c == u'<' || c == u'>' || c == u'"')
                break;
            m_data[m_size + plain] = char(c);
        }
        m_size += plain;
        for (qsizetype i = plain; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c < 0x80) {
                switch (c) {
                case u'&':
                    put("&amp;", 5);
                    break;
                case u'<':
                    put("&lt;", 4);
                    break;
                case u'>':
                    put("&gt;", 4);
                    break;
                case u'"':
                    put("&quot;", 6);
                    break;
                default:
                    put(char(c));
                }
            } else if (c < 0x800) {
                put(char(0xC0 | (c >> 6)));
                put(char(0x80 | (c & 0x3F)));
            } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                       QChar::isLowSurrogate(text[i + 1].unicode())) {
                const char32_t u = QChar::surrogateToUcs4(c, text[++i].unicode());
                put(char(0xF0 | (u >> 18)));
                put(char(0x80 | ((u >> 12) & 0x3F)));
                put(char(0x80 | ((u >> 6) & 0x3F)));
                put(char(0x80 | (u & 0x3F)));
            } else if (QChar::isSurrogate(c)) {
                put("\xEF\xBF\xBD", 3);
            } else {
                put(char(0xE0 | (c >> 12)));
                put(char(0x80 | ((c >> 6) & 0x3F)));
                put(char(0x80 | (c & 0x3F)));
            }
        }
    }
    QByteArray take() {
        m_bytes.truncate(m_size);
        return std::move(m_bytes);
    }

private:
    void grow(qsizetype more) {
        m_bytes.resize(std::max(m_bytes.size() * 2, m_size + more));
        m_data = m_bytes.data();
    }
    QByteArray m_bytes;
    char* m_data = nullptr;
    qsizetype m_size = 0;
};

struct Tag {
    std::uint8_t style;
    const char* open;
    const char* close;
};
constexpr Tag kTags[] = {
    {kBold, "<b>", "</b>"},          {kItalic, "<i>", "</i>"},
    {kUnderline, "<u>", "</u>"},     {kSuperscript, "<sup>", "</sup>"},
    {kSubscript, "<sub>", "</sub>"},
};

// The faces the page's words are shown in, a class each: by point size, and whether it is the
// stand-in face.
struct FaceClass {
    int pointSize;
    bool standIn;
    auto operator<=>(const FaceClass&) const = default;
};

void putClassName(Bytes& out, const FaceClass& face) {
    out.put(face.standIn ? 'm' : 's');
    out.number(face.pointSize);
}

// Every face a run of the document could be shown in.
std::set<FaceClass> facesOf(const Document& document, const FontBook& fonts) {
    std::set<FaceClass> faces;
    std::set<FontKey> seen;
    FontKey last{-1, -1}; // runs in a row mostly share their font
    const auto take = [&](const std::vector<Paragraph>& paragraphs) {
        for (const Paragraph& paragraph : paragraphs)
            for (const Run& run : paragraph.runs) {
                const FontKey key = layout::keyOf(run);
                if (run.picture >= 0 || key == last)
                    continue;
                last = key;
                if (seen.insert(key).second)
                    faces.insert({key.pointSize, fonts.faceOf(key, 0).standIn()});
            }
    };
    for (const Page& page : document.pages)
        take(page.paragraphs);
    take(document.header);
    take(document.footer);
    return faces;
}

// What the browser's stand-in face, as wide as 1233/2048 of its size, is spaced by to be as
// wide as the whole pixels the layout gave each character, `extra` of them added by a style.
QByteArray spacingOf(int pointSize, int extra) {
    return QByteArray::number(standIn::advance(pointSize) + extra - pointSize * 1233.0 / 2048.0,
                              'f', 3);
}

void putFaceRules(Bytes& out, const std::set<FaceClass>& faces) {
    for (const FaceClass& face : faces) {
        out.put('.');
        putClassName(out, face);
        out.put(" { font-size: ");
        out.number(face.pointSize);
        out.put("px;");
        if (face.standIn) {
            out.put(" font-family: \"");
            out.put(standIn::kFamily);
            out.put("\", monospace; letter-spacing: ");
            out.put(spacingOf(face.pointSize, 0));
            out.put("px;");
        }
        out.put(" }\n");
        if (!face.standIn)
            continue;
        // Bold adds a pixel to each character, outline two.
        const std::pair<const char*, int> wider[] = {{" b", 1}, {".o", 2}, {".o b", 3}};
        for (const auto& [selector, extra] : wider) {
            out.put('.');
            putClassName(out, face);
            out.put(selector);
            out.put(" { letter-spacing: ");
            out.put(spacingOf(face.pointSize, extra));
            out.put("px; }\n");
        }
    }
}

class HtmlWriter {
public:
    HtmlWriter(Bytes& out, const Document& document,
               const std::function<QByteArray(const Picture&)>& encode)
        : m_out(out), m_document(document), m_encode(encode) {}

    void page(const layout::Page& page) {
        m_out.put("<div class=\"page\" style=\"width:");
        m_out.number(page.width);
        m_out.put("px;height:");
        m_out.number(page.height);
        m_out.put("px\">\n");
        lines(page.header, true);
        lines(page.body, false);
        lines(page.footer, true);
        m_out.put("</div>\n");
    }

    int unshownPictures = 0;

private:
    // `everyPage`: the lines are the header's or the footer's, which every page shows again.
    void lines(const std::vector<layout::Line>& lines, bool everyPage) {
        int open = -1; // the paragraph whose <p> is open
        for (const layout::Line& line : lines) {
            if (line.runs.empty() && line.pictures.empty())
                continue;
            if (line.paragraph != open) {
                if (open >= 0)
                    m_out.put("</p>\n");
                m_out.put("<p>");
                open = line.paragraph;
            }
            for (const layout::PlacedPicture& placed : line.pictures)
                picture(placed, everyPage);
            if (!line.runs.empty())
                text(line);
        }
        if (open >= 0)
            m_out.put("</p>\n");
    }

    void text(const layout::Line& line) {
        // The line's face is its largest, which sets its baseline; the others' words name
        // their own.
        FaceClass lineFace{0, false};
        for (const layout::GlyphRun& run : line.runs)
            if (run.font.pointSize > lineFace.pointSize)
                lineFace = {run.font.pointSize, run.standIn};
        m_out.put("<span class=\"line ");
        putClassName(m_out, lineFace);
        m_out.put("\" style=\"top:");
        m_out.number(line.top);
        m_out.put("px;line-height:");
        m_out.number(line.height);
        m_out.put("px;padding-left:");
        m_out.number(line.runs.front().x);
        m_out.put("px\">");
        for (std::size_t r = 0; r < line.runs.size(); ++r) {
            const layout::GlyphRun& run = line.runs[r];
            const int runEnd = r + 1 < line.runs.size() ? line.runs[r + 1].x : run.x + run.width;
            words(run, runEnd, lineFace);
        }
        m_out.put("</span>");
    }

    // Whether the run's characters stand at the stand-in face's own widths.
    static bool evenlySpaced(const layout::GlyphRun& run) {
        if (!run.standIn)
            return false;
        Face face; // the stand-in at the run's size and in its style, as the layout placed it
        face.pointSize = run.font.pointSize;
        face.style = run.style;
        const int advance = face.advance(u' ');
        for (std::size_t i = 0; i < run.offsets.size(); ++i)
            if (run.offsets[i] != int(i) * advance)
                return false;
        return true;
    }

    // The run as one box, or as a box for each word and the blanks after it.
    void words(const layout::GlyphRun& run, int runEnd, const FaceClass& lineFace) {
        const FaceClass face{run.font.pointSize, run.standIn};
        const bool named = face != lineFace || (run.style & (kOutline | kReverse));
        const bool whole = evenlySpaced(run);
        const QStringView text(run.text);
        qsizetype start = 0;
        while (start < text.size()) {
            qsizetype end = text.size();
            if (!whole) {
                end = start;
                while (end < text.size() && text[end] != u' ')
                    ++end;
                while (end < text.size() && text[end] == u' ')
                    ++end;
            }
            const int x = run.x + run.offsets[std::size_t(start)];
            const int next = end < text.size() ? run.x + run.offsets[std::size_t(end)] : runEnd;
            m_out.put("<span ");
            if (named) {
                m_out.put("class=\"");
                putClassName(m_out, face);
                if (run.style & kOutline)
                    m_out.put(" o");
                if (run.style & kReverse)
                    m_out.put(" r");
                m_out.put("\" ");
            }
            m_out.put("style=\"width:");
            m_out.number(std::max(0, next - x));
            m_out.put("px\">");
            for (const Tag& tag : kTags)
                if (run.style & tag.style)
                    m_out.put(tag.open);
            m_out.text(text.mid(start, end - start));
            for (auto tag = std::rbegin(kTags); tag != std::rend(kTags); ++tag)
                if (run.style & tag->style)
                    m_out.put(tag->close);
            m_out.put("</span>");
            start = end;
        }
    }

    // A picture of the header or footer is encoded once, for the first page that shows it.
    void picture(const layout::PlacedPicture& placed, bool everyPage) {
        if (placed.picture < 0 || placed.picture >= int(m_document.pictures.size()))
            return;
        const Picture& shown = m_document.pictures[std::size_t(placed.picture)];
        const auto encoded = [&] {
            const QByteArray png = m_encode ? m_encode(shown) : QByteArray();
            return png.toBase64();
        };
        QByteArray base64;
        if (!everyPage)
            base64 = encoded();
        else if (const auto kept = m_everyPage.find(placed.picture); kept != m_everyPage.end())
            base64 = kept->second;
        else
            base64 = m_everyPage.emplace(placed.picture, encoded()).first->second;
        if (base64.isEmpty()) {
            ++unshownPictures;
            return;
        }
        m_out.put("<img alt=\"picture ");
        m_out.number(placed.picture + 1);
        m_out.put("\" style=\"left:");
        m_out.number(placed.x);
        m_out.put("px;top:");
        m_out.number(placed.y);
        m_out.put("px\" width=\"");
        m_out.number(shown.width);
        m_out.put("\" height=\"");
        m_out.number(shown.height);
        m_out.put("\" src=\"data:image/png;base64,");
        m_out.put(base64);
        m_out.put("\">");
    }

    Bytes& m_out;
    const Document& m_document;
    const std::function<QByteArray(const Picture&)>& m_encode;
    std::map<int, QByteArray> m_everyPage; // the header's and footer's pictures, encoded
};

// About as many bytes as the page will take: its text, a box for every few characters, and a
// line's worth for every line a page could hold.
qsizetype expectedSize(const Document& document) {
    qsizetype characters = 0;
    for (const Page& page : document.pages)
        for (const Paragraph& paragraph : page.paragraphs)
            for (const Run& run : paragraph.runs)
                characters += run.text.size();
    return 4096 + characters * 4 + qsizetype(document.pages.size()) * 2048;
}

} // namespace

RenderedDocument htmlOf(const Document& document, const FontBook& fonts, const QString& title,
                        const std::function<QByteArray(const Picture&)>& encodePng,
                        std::vector<FontKey>* standIns) {
    Bytes out(expectedSize(document));
    out.put("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>");
    out.text(title);
    out.put("</title>\n<style>\n"
            "body { margin: 0; padding: 16px 0; background: #c8c8c8; }\n"
            ".page { position: relative; margin: 0 auto 16px; background: white; color: black; "
            "font-family: sans-serif; box-shadow: 0 1px 4px #777; }\n"
            ".page p { margin: 0; }\n"
            ".line { position: absolute; left: 0; white-space: pre; }\n"
            ".line > span { display: inline-block; }\n"
            ".page img { position: absolute; image-rendering: pixelated; }\n"
            ".o { color: white; -webkit-text-stroke: 1px black; text-shadow: 0 0 1px black; }\n"
            ".r { color: white; background: black; }\n");
    putFaceRules(out, facesOf(document, fonts));
    out.put("</style>\n</head>\n<body>\n");
    HtmlWriter writer(out, document, encodePng);
    std::vector<FontKey> stoodIn =
        layout::layOutEach(document, fonts, [&](layout::Page& page) { writer.page(page); });
    if (standIns)
        *standIns = std::move(stoodIn);
    out.put("</body>\n</html>\n");
    RenderedDocument rendered;
    rendered.bytes = out.take();
    if (writer.unshownPictures)
        rendered.notShown << countedPictures(writer.unshownPictures);
    return rendered;
}
