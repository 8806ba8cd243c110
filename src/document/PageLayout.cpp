#include "document/PageLayout.h"

#include <QRegularExpression>

#include <algorithm>

namespace layout {
namespace {

constexpr int kSmallestRoom = 16; // a page's text room below this ignores header and footer

struct Item {
    enum Kind : std::uint8_t { Glyph, Space, Tab, Picture };
    Kind kind = Glyph;
    QChar c;
    int run = 0; // the paragraph's run it comes from
    int advance = 0;
    int x = 0;  // where it was placed
    int at = 0; // its place in its run's text
};

// Moves a line down by `dy`.
void moveLine(Line& line, int dy) {
    line.top += dy;
    line.baseline += dy;
    for (GlyphRun& run : line.runs)
        run.baseline += dy;
    for (PlacedPicture& picture : line.pictures)
        picture.y += dy;
}

int heightOf(const std::vector<Line>& lines) {
    return lines.empty() ? 0 : lines.back().top + lines.back().height;
}

class ParagraphLayout {
public:
    // `scratch` holds the items of one paragraph after another.
    ParagraphLayout(const Paragraph& paragraph, int index, int width,
                    const std::vector<Picture>& pictures, const FontBook& fonts,
                    std::vector<FontKey>* standIns, std::vector<Item>& scratch)
        : m_paragraph(paragraph), m_index(index), m_pictures(pictures), m_items(scratch) {
        m_items.clear();
        const Ruler& ruler = paragraph.ruler;
        // A margin past the page's edge is held at it: nothing is laid out off the page.
        m_right = ruler.rightMargin > ruler.leftMargin ? std::min(ruler.rightMargin, width - 1)
                                                       : width - 1;
        m_left = std::clamp(ruler.leftMargin, 0, std::max(0, m_right));
        // An indent of 0 is none: the first line starts at the left margin as the others do.
        m_first = ruler.firstLineIndent > 0 ? std::min(ruler.firstLineIndent, m_right) : m_left;
        // Stops are sorted once a ruler; a sorted list is shared, not copied.
        m_stops = ruler.tabStops;
        if (!std::is_sorted(m_stops.cbegin(), m_stops.cend()))
            std::sort(m_stops.begin(), m_stops.end());
        m_faces.reserve(paragraph.runs.size());
        qsizetype characters = 0;
        for (const Run& run : paragraph.runs) {
            m_faces.push_back(fonts.faceOf(keyOf(run), run.style));
            if (run.picture < 0 && m_faces.back().standIn() && standIns &&
                (standIns->empty() || standIns->back() != keyOf(run)))
                standIns->push_back(keyOf(run));
            characters += run.text.size();
        }
        m_items.reserve(std::size_t(characters + qsizetype(paragraph.runs.size())));
        for (int r = 0; r < int(paragraph.runs.size()); ++r) {
            const Run& run = paragraph.runs[std::size_t(r)];
            if (run.picture >= 0) {
                if (run.picture < int(pictures.size()))
                    m_items.push_back({Item::Picture, QChar(), r, 0, 0, 0});
                continue;
            }
            const Face& face = m_faces[std::size_t(r)];
            // The stand-in's characters are all as wide as each other.
            const int fixed = face.standIn() ? face.advance(u' ') : -1;
            const QStringView text(run.text);
            for (qsizetype i = 0; i < text.size(); ++i) {
                const QChar c = text[i];
                const Item::Kind kind = c == u'\t'  ? Item::Tab
                                        : c == u' ' ? Item::Space
                                                    : Item::Glyph;
                const int advance = kind == Item::Tab ? 0 : fixed >= 0 ? fixed : face.advance(c);
                m_items.push_back({kind, c, r, advance, 0, int(i)});
            }
        }
    }

    // Appends the paragraph's lines, from `top` on; `font` is the face an empty paragraph
    // takes its height from, and becomes the last face the paragraph used.
    void layOut(std::vector<Line>& lines, int top, FontKey& font, const FontBook& fonts) {
        m_top = top;
        m_emptyFace = fonts.faceOf(font, 0);
        if (m_items.empty()) {
            Line line = emptyLine();
            lines.push_back(std::move(line));
            return;
        }
        int start = 0;
        bool first = true;
        const int n = int(m_items.size());
        while (start < n) {
            if (m_items[std::size_t(start)].kind == Item::Picture) {
                lines.push_back(pictureLine(start, first, start + 1 == n));
                ++start;
                first = false;
                continue;
            }
            int end = start;
            int next = start;
            fill(start, first ? m_first : m_left, end, next);
            const bool last = next >= n;
            lines.push_back(textLine(start, end, first ? m_first : m_left, last));
            start = next;
            first = false;
        }
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
            if (it->kind != Item::Picture) {
                font = keyOf(m_paragraph.runs[std::size_t(it->run)]);
                break;
            }
    }

private:
    const Face& faceOf(const Item& item) const { return m_faces[std::size_t(item.run)]; }

    // The x a TAB at x moves to: the next tab stop past x, a decimal stop placing the decimal
    // point of what follows (up to the next TAB) at it; with no stop left, one blank on.
    int tabFrom(int at, int x) const {
        const auto stop = std::upper_bound(m_stops.begin(), m_stops.end(), x);
        if (stop == m_stops.end())
            return x + faceOf(m_items[std::size_t(at)]).advance(u' ');
        if (!m_paragraph.ruler.decimalTabs.contains(*stop))
            return *stop;
        // Without a point, what follows ends at the stop.
        int before = 0;
        for (std::size_t i = std::size_t(at) + 1; i < m_items.size(); ++i) {
            const Item& item = m_items[i];
            if (item.kind == Item::Tab || item.kind == Item::Picture || item.c == u'.')
                break;
            before += item.advance;
        }
        return std::max(x, *stop - before);
    }

    // Places items from `start` at x until one does not fit before the right margin: the line
    // holds [start, end), the next starts at `next`.
    void fill(int start, int x, int& end, int& next) {
        const int n = int(m_items.size());
        int lastBreak = -1;
        int j = start;
        for (; j < n; ++j) {
            Item& item = m_items[std::size_t(j)];
            if (item.kind == Item::Picture)
                break;
            if (item.kind == Item::Tab) {
                const int to = tabFrom(j, x);
                item.x = x;
                item.advance = to - x;
                x = to;
                lastBreak = j;
                continue;
            }
            if (item.kind == Item::Space) {
                item.x = x;
                x += item.advance;
                lastBreak = j;
                continue;
            }
            if (x + item.advance > m_right + 1 && j > start) {
                if (lastBreak >= start) {
                    end = lastBreak;
                    next = lastBreak + 1;
                    // The blanks at the break are used up by it.
                    while (next < n && m_items[std::size_t(next)].kind == Item::Space)
                        ++next;
                } else {
                    end = next = j;
                }
                return;
            }
            item.x = x;
            x += item.advance;
        }
        end = next = j;
    }

    void setHeight(Line& line, int ascent, int descent) const {
        line.top = m_top;
        line.height = (ascent + descent + kLineGap) * m_paragraph.ruler.spacingTenths / 10;
        line.height = std::max(line.height, 1);
        line.baseline = m_top + ascent - 1;
    }

    Line emptyLine() {
        Line line;
        line.paragraph = m_index;
        line.endsParagraph = true;
        setHeight(line, m_emptyFace.ascent(), m_emptyFace.descent());
        m_top += line.height;
        return line;
    }

    Line pictureLine(int at, bool first, bool last) {
        const Picture& picture = m_pictures[std::size_t(
            m_paragraph.runs[std::size_t(m_items[std::size_t(at)].run)].picture)];
        const int x0 = first ? m_first : m_left;
        const int free = m_right + 1 - x0 - picture.width;
        int x = x0;
        if (free > 0 && m_paragraph.ruler.alignment == Alignment::Centre)
            x += free / 2;
        else if (free > 0 && m_paragraph.ruler.alignment == Alignment::Right)
            x += free;
        Line line;
        line.paragraph = m_index;
        line.endsParagraph = last;
        line.top = m_top;
        line.height = std::max(1, picture.height);
        line.baseline = m_top + line.height - 1;
        line.pictures.push_back(
            {x, m_top, m_paragraph.runs[std::size_t(m_items[std::size_t(at)].run)].picture});
        m_top += line.height;
        return line;
    }

    Line textLine(int start, int end, int x0, bool last) {
        Line line;
        line.paragraph = m_index;
        line.endsParagraph = last;
        // The line's faces set its height, blanks' included, TABs' not.
        int ascent = 0, descent = 0;
        bool any = false;
        int lastTab = -1;
        int drawnEnd = start; // past the last character that is no blank
        int faceOfRun = -1;
        std::size_t segments = 1; // at most as many runs as these
        for (int i = start; i < end; ++i) {
            const Item& item = m_items[std::size_t(i)];
            if (item.kind == Item::Tab) {
                lastTab = i;
                ++segments;
                continue;
            }
            if (item.run != faceOfRun) {
                faceOfRun = item.run;
                ++segments;
                ascent = std::max(ascent, faceOf(item).ascent());
                descent = std::max(descent, faceOf(item).descent());
            }
            any = true;
            if (item.kind == Item::Glyph)
                drawnEnd = i + 1;
        }
        if (!any) {
            ascent = m_emptyFace.ascent();
            descent = m_emptyFace.descent();
        }
        setHeight(line, ascent, descent);
        m_top += line.height;
        line.runs.reserve(segments);

        // Alignment moves what follows the line's last TAB.
        const int from = lastTab + 1 > start ? lastTab + 1 : start;
        const int contentEnd = drawnEnd > start ? m_items[std::size_t(drawnEnd - 1)].x +
                                                      m_items[std::size_t(drawnEnd - 1)].advance
                                                : x0;
        const int free = std::max(0, m_right + 1 - contentEnd);
        const Alignment alignment = m_paragraph.ruler.alignment;
        int aligned = 0; // what right or centred alignment moves by
        if (alignment == Alignment::Right || alignment == Alignment::Centre)
            aligned = alignment == Alignment::Right ? free : free / 2;
        int blanks = 0;
        if (alignment == Alignment::Justified && !last)
            for (int i = from; i < drawnEnd; ++i)
                blanks += m_items[std::size_t(i)].kind == Item::Space;
        int spread = 0, seen = 0; // what justification has moved by so far

        // Characters in runs of one face; a TAB ends a run and is not drawn, and neither are
        // the blanks at the line's end. A run's characters are its source run's, in a row.
        GlyphRun* run = nullptr;
        int runEnd = start; // past the run's last character
        bool afterTab = false;
        for (int i = start; i < drawnEnd; ++i) {
            const Item& item = m_items[std::size_t(i)];
            if (item.kind == Item::Tab) {
                run = nullptr;
                afterTab = true;
                continue;
            }
            int shift = 0;
            if (i >= from) {
                shift = aligned + spread;
                if (blanks > 0 && item.kind == Item::Space) {
                    spread += free / blanks + (seen < free % blanks ? 1 : 0);
                    ++seen;
                }
            }
            const int x = item.x + shift;
            if (!run || i == runEnd) {
                runEnd = i + 1;
                while (runEnd < drawnEnd && m_items[std::size_t(runEnd)].run == item.run &&
                       m_items[std::size_t(runEnd)].kind != Item::Tab)
                    ++runEnd;
                const Run& source = m_paragraph.runs[std::size_t(item.run)];
                const Face& face = faceOf(item);
                line.runs.push_back(GlyphRun{x,
                                             line.baseline,
                                             0,
                                             keyOf(source),
                                             source.style,
                                             face.standIn(),
                                             afterTab,
                                             source.text.mid(item.at, runEnd - i),
                                             {}});
                run = &line.runs.back();
                run->offsets.reserve(std::size_t(runEnd - i));
                afterTab = false;
            }
            run->offsets.push_back(x - run->x);
            run->width = x + item.advance - run->x;
        }
        return line;
    }

    const Paragraph& m_paragraph;
    int m_index;
    const std::vector<Picture>& m_pictures;
    int m_left = 0, m_right = 0, m_first = 0;
    QList<int> m_stops;
    std::vector<Face> m_faces;
    std::vector<Item>& m_items;
    Face m_emptyFace;
    int m_top = 0;
};

void unique(std::vector<FontKey>& keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

std::vector<Line> linesOf(const std::vector<Paragraph>& paragraphs, int width,
                          const std::vector<Picture>& pictures, const FontBook& fonts,
                          FontKey& font, std::vector<FontKey>* standIns) {
    std::vector<Line> lines;
    std::vector<Item> items;
    int top = 0;
    for (int p = 0; p < int(paragraphs.size()); ++p) {
        const Paragraph& paragraph = paragraphs[std::size_t(p)];
        if (paragraph.formatLine)
            continue;
        ParagraphLayout(paragraph, p, width, pictures, fonts, standIns, items)
            .layOut(lines, top, font, fonts);
        top = heightOf(lines);
    }
    return lines;
}

} // namespace

FontKey keyOf(const Run& run) {
    return {run.font, run.pointSize > 0 ? run.pointSize : kSystemFont.pointSize};
}

QString Line::text() const {
    QString all;
    for (const GlyphRun& run : runs) {
        if (run.afterTab)
            all += u'\t';
        all += run.text;
    }
    return all;
}

std::vector<Paragraph> numbered(const std::vector<Paragraph>& paragraphs, int number) {
    static const QRegularExpression word(QStringLiteral("\\b(PAGE|SEITE)\\b"));
    std::vector<Paragraph> result = paragraphs;
    for (Paragraph& paragraph : result)
        for (Run& run : paragraph.runs)
            if (run.picture < 0 && run.text.contains(word))
                run.text = QString(run.text).replace(word, QString::number(number));
    return result;
}

std::vector<FontKey> layOutEach(const Document& document, const FontBook& fonts,
                                const std::function<void(Page&)>& take) {
    std::vector<FontKey> standIns;
    const int width = document.pageWidth > 0 ? document.pageWidth : kDefaultWidth;
    const PageSetup& setup = document.page;
    const int height = setup.height >= 32 && setup.height <= 32767 ? setup.height : kDefaultHeight;
    const int firstNumber = setup.firstNumber;

    // The header's and footer's room: what the document gives them, or what they need.
    FontKey headerFont = kSystemFont, footerFont = kSystemFont;
    int headerRoom = std::max(setup.headerHeight,
                              heightOf(linesOf(numbered(document.header, firstNumber), width,
                                               document.pictures, fonts, headerFont, nullptr)));
    int footerRoom = std::max(setup.footerHeight,
                              heightOf(linesOf(numbered(document.footer, firstNumber), width,
                                               document.pictures, fonts, footerFont, nullptr)));
    if (height - headerRoom - footerRoom < kSmallestRoom)
        headerRoom = footerRoom = 0;
    const int top = headerRoom;
    const int bottom = height - footerRoom;

    int count = 0; // the pages handed on so far
    const auto newPage = [&](int record, bool continued) {
        Page page;
        page.width = width;
        page.height = height;
        page.record = record;
        page.continued = continued;
        page.number = firstNumber + count;
        return page;
    };
    // A page is whole once its header and footer are laid out with its number (a title page
    // shows neither).
    const auto finish = [&](Page& page) {
        if (count > 0 || !setup.titlePage) {
            FontKey headerFace = kSystemFont, footerFace = kSystemFont;
            page.header = linesOf(numbered(document.header, page.number), width, document.pictures,
                                  fonts, headerFace, &standIns);
            page.footer = linesOf(numbered(document.footer, page.number), width, document.pictures,
                                  fonts, footerFace, &standIns);
            for (Line& line : page.footer)
                moveLine(line, bottom);
        }
        ++count;
        take(page);
    };
    FontKey font = kSystemFont;
    for (int record = 0; record < int(document.pages.size()); ++record) {
        std::vector<Line> lines = linesOf(document.pages[std::size_t(record)].paragraphs, width,
                                          document.pictures, fonts, font, &standIns);
        Page page = newPage(record, false);
        int y = top;
        for (Line& line : lines) {
            if (!page.body.empty() && y + line.height > bottom) {
                finish(page);
                page = newPage(record, true);
                y = top;
            }
            moveLine(line, y - line.top);
            y += line.height;
            page.body.push_back(std::move(line));
        }
        finish(page);
    }
    unique(standIns);
    return standIns;
}

DocumentLayout layOut(const Document& document, const FontBook& fonts) {
    DocumentLayout result;
    result.standIns =
        layOutEach(document, fonts, [&](Page& page) { result.pages.push_back(std::move(page)); });
    return result;
}

QString standInNote(const std::vector<FontKey>& standIns, const FontBook& fonts) {
    if (standIns.empty())
        return QString();
    QStringList names;
    for (const FontKey& key : standIns)
        names << fonts.nameOf(key);
    return QStringLiteral("drawn in %1 in place of: %2")
        .arg(QLatin1String(standIn::kFamily), names.join(QStringLiteral(", ")));
}

} // namespace layout
