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
    int x = 0; // where it was placed
};

FontKey keyOf(const Run& run) {
    return {run.font, run.pointSize > 0 ? run.pointSize : kSystemFont.pointSize};
}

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
    ParagraphLayout(const Paragraph& paragraph, int index, int width,
                    const std::vector<Picture>& pictures, const FontBook& fonts,
                    std::vector<FontKey>* standIns)
        : m_paragraph(paragraph), m_index(index), m_pictures(pictures) {
        const Ruler& ruler = paragraph.ruler;
        // A margin past the page's edge is held at it: nothing is laid out off the page.
        m_right = ruler.rightMargin > ruler.leftMargin ? std::min(ruler.rightMargin, width - 1)
                                                       : width - 1;
        m_left = std::clamp(ruler.leftMargin, 0, std::max(0, m_right));
        // An indent of 0 is none: the first line starts at the left margin as the others do.
        m_first = ruler.firstLineIndent > 0 ? std::min(ruler.firstLineIndent, m_right) : m_left;
        m_stops = ruler.tabStops;
        std::sort(m_stops.begin(), m_stops.end());
        m_faces.reserve(paragraph.runs.size());
        for (const Run& run : paragraph.runs) {
            m_faces.push_back(fonts.faceOf(keyOf(run), run.style));
            if (run.picture < 0 && m_faces.back().standIn() && standIns)
                standIns->push_back(keyOf(run));
        }
        for (int r = 0; r < int(paragraph.runs.size()); ++r) {
            const Run& run = paragraph.runs[std::size_t(r)];
            if (run.picture >= 0) {
                if (run.picture < int(pictures.size()))
                    m_items.push_back({Item::Picture, QChar(), r, 0, 0});
                continue;
            }
            for (QChar c : run.text) {
                const Item::Kind kind = c == u'\t'  ? Item::Tab
                                        : c == u' ' ? Item::Space
                                                    : Item::Glyph;
                m_items.push_back({kind, c, r, kind == Item::Tab ? 0 : m_faces[r].advance(c), 0});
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
        int before = 0;
        bool point = false;
        for (std::size_t i = std::size_t(at) + 1; i < m_items.size(); ++i) {
            const Item& item = m_items[i];
            if (item.kind == Item::Tab || item.kind == Item::Picture)
                break;
            if (item.c == u'.') {
                point = true;
                break;
            }
            before += item.advance;
        }
        static_cast<void>(point); // without a point, what follows ends at the stop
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
        for (int i = start; i < end; ++i) {
            const Item& item = m_items[std::size_t(i)];
            if (item.kind == Item::Tab) {
                lastTab = i;
                continue;
            }
            ascent = std::max(ascent, faceOf(item).ascent());
            descent = std::max(descent, faceOf(item).descent());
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

        // Alignment moves what follows the line's last TAB.
        const int from = lastTab + 1 > start ? lastTab + 1 : start;
        int contentEnd = x0;
        for (int i = start; i < drawnEnd; ++i)
            if (m_items[std::size_t(i)].kind != Item::Tab)
                contentEnd = m_items[std::size_t(i)].x + m_items[std::size_t(i)].advance;
        const int free = std::max(0, m_right + 1 - contentEnd);
        std::vector<int> shift(std::size_t(std::max(0, end - start)), 0);
        const Alignment alignment = m_paragraph.ruler.alignment;
        if (alignment == Alignment::Right || alignment == Alignment::Centre) {
            const int by = alignment == Alignment::Right ? free : free / 2;
            for (int i = from; i < end; ++i)
                shift[std::size_t(i - start)] = by;
        } else if (alignment == Alignment::Justified && !last) {
            int blanks = 0;
            for (int i = from; i < drawnEnd; ++i)
                blanks += m_items[std::size_t(i)].kind == Item::Space;
            if (blanks > 0) {
                int seen = 0, by = 0;
                for (int i = from; i < end; ++i) {
                    shift[std::size_t(i - start)] = by;
                    if (i < drawnEnd && m_items[std::size_t(i)].kind == Item::Space) {
                        by += free / blanks + (seen < free % blanks ? 1 : 0);
                        ++seen;
                    }
                }
            }
        }

        // Characters in runs of one face; a TAB ends a run and is not drawn, and neither are
        // the blanks at the line's end.
        GlyphRun* run = nullptr;
        int runOf = -1;
        bool afterTab = false;
        for (int i = start; i < drawnEnd; ++i) {
            const Item& item = m_items[std::size_t(i)];
            if (item.kind == Item::Tab) {
                run = nullptr;
                afterTab = true;
                continue;
            }
            const int x = item.x + shift[std::size_t(i - start)];
            if (!run || runOf != item.run) {
                const Run& source = m_paragraph.runs[std::size_t(item.run)];
                const Face& face = faceOf(item);
                line.runs.push_back(GlyphRun{x,
                                             line.baseline,
                                             0,
                                             keyOf(source),
                                             source.style,
                                             face.standIn(),
                                             afterTab,
                                             QString(),
                                             {}});
                run = &line.runs.back();
                runOf = item.run;
                afterTab = false;
            }
            run->text += item.c;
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
    std::vector<Item> m_items;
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
    int top = 0;
    for (int p = 0; p < int(paragraphs.size()); ++p) {
        const Paragraph& paragraph = paragraphs[std::size_t(p)];
        if (paragraph.formatLine)
            continue;
        ParagraphLayout(paragraph, p, width, pictures, fonts, standIns)
            .layOut(lines, top, font, fonts);
        top = heightOf(lines);
    }
    return lines;
}

} // namespace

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

DocumentLayout layOut(const Document& document, const FontBook& fonts) {
    DocumentLayout result;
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

    FontKey font = kSystemFont;
    const auto newPage = [&](int record, bool continued) {
        Page page;
        page.width = width;
        page.height = height;
        page.record = record;
        page.continued = continued;
        page.number = firstNumber + int(result.pages.size());
        return page;
    };
    for (int record = 0; record < int(document.pages.size()); ++record) {
        std::vector<Line> lines = linesOf(document.pages[std::size_t(record)].paragraphs, width,
                                          document.pictures, fonts, font, &result.standIns);
        Page page = newPage(record, false);
        int y = top;
        for (Line& line : lines) {
            if (!page.body.empty() && y + line.height > bottom) {
                result.pages.push_back(std::move(page));
                page = newPage(record, true);
                y = top;
            }
            moveLine(line, y - line.top);
            y += line.height;
            page.body.push_back(std::move(line));
        }
        result.pages.push_back(std::move(page));
    }
    for (std::size_t n = 0; n < result.pages.size(); ++n) {
        Page& page = result.pages[n];
        if (n == 0 && setup.titlePage)
            continue;
        FontKey headerFace = kSystemFont, footerFace = kSystemFont;
        page.header = linesOf(numbered(document.header, page.number), width, document.pictures,
                              fonts, headerFace, &result.standIns);
        page.footer = linesOf(numbered(document.footer, page.number), width, document.pictures,
                              fonts, footerFace, &result.standIns);
        for (Line& line : page.footer)
            moveLine(line, bottom);
    }
    unique(result.standIns);
    return result;
}

QString standInNote(const DocumentLayout& layout, const FontBook& fonts) {
    if (layout.standIns.empty())
        return QString();
    QStringList names;
    for (const FontKey& key : layout.standIns)
        names << fonts.nameOf(key);
    return QStringLiteral("drawn in %1 in place of: %2")
        .arg(QLatin1String(standIn::kFamily), names.join(QStringLiteral(", ")));
}

} // namespace layout
