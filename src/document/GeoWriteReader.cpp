#include "document/GeoWriteReader.h"

#include "document/ByteSlice.h"
#include "document/PhotoScrap.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace geowrite {
namespace {

constexpr int kV1RulerBytes = 20;
constexpr int kRulerBytes = 27;
constexpr int kFontBytes = 4;
constexpr int kPictureBytes = 5;
// Offsets of geoWrite's fields in the info block.
constexpr int kFirstPageAt = 0x89, kPageFlagsAt = 0x8B, kHeaderHeightAt = 0x8C,
              kFooterHeightAt = 0x8E, kPageHeightAt = 0x90;
constexpr int kTitlePage = 0x80;
enum Code : std::uint8_t {
    kEndOfText = 0x00,
    kTab = 0x09,
    kEndOfParagraph = 0x0D,
    kPageBreak = 0x0C,
    kPictureEscape = 0x10,
    kRulerEscape = 0x11,
    kFontEscape = 0x17,
};

bool isText(std::uint8_t code) {
    return code >= 0x20 && code < 0x7F;
}

// How many bytes from `p` on are text ($20-$7E), eight at a time while they are.
qsizetype textStretch(const char* p, qsizetype size) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t x;
        // memcpy because the stretch may start at any address. Byte order does not matter, as the
        // eight bytes are only tested together.
        std::memcpy(&x, p + i, 8);
        // Taking $20 from a byte below it borrows into its top bit; ~x leaves out bytes whose top
        // bit was set already. A borrow can flag a neighbour wrongly, but only when there is a
        // real hit beneath it, so the mask tells whether there is one, not where.
        const std::uint64_t below = (x - kOnes * 0x20) & ~x & kHighs;          // a byte under $20
        // Adding 1 turns $7F into $80, while $7E only becomes $7F; the | x catches bytes that have
        // the top bit already.
        const std::uint64_t above = ((x + kOnes * (127 - 0x7E)) | x) & kHighs; // over $7E
        if (below | above)
            break;
    }
    while (i < size && isText(std::uint8_t(p[i])))
        ++i;
    return i;
}

// How many paragraph ends the record holds, at most: its bytes $0D, found by memchr.
qsizetype paragraphEnds(QByteArrayView bytes) {
    qsizetype count = 0;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end && (p = static_cast<const char*>(std::memchr(p, 0x0D, std::size_t(end - p))))) {
        ++count;
        ++p;
    }
    return count;
}

// Low byte first. Both bytes must be there: TextReader::read checks the length before it hands
// bytes on.
int word(QByteArrayView bytes, qsizetype at) {
    return std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8;
}

// Left and right margin, then eight tab stops, from `at`; tab stops at or past the right
// margin are unused.
void readMarginsAndTabs(QByteArrayView bytes, qsizetype at, Ruler& ruler) {
    ruler.leftMargin = word(bytes, at);
    ruler.rightMargin = word(bytes, at + 2);
    ruler.tabStops.clear();
    ruler.decimalTabs.clear();
    for (int i = 0; i < 8; ++i) {
        const int field = word(bytes, at + 4 + 2 * i);
        const int stop = field & 0x7FFF;
        if (stop >= ruler.rightMargin)
            continue;
        ruler.tabStops.push_back(stop);
        if (field & 0x8000)
            ruler.decimalTabs.push_back(stop);
    }
}

class TextReader {
public:
    TextReader(const std::function<int(int)>& pictureOf, const QString& where)
        : m_pictureOf(pictureOf), m_where(where) {}

    TextRecord read(QByteArrayView bytes, GeoWriteVersion version, bool firstOfPage, bool german) {
        // The record's bytes as characters, once; the runs are views into it.
        m_result.text = QString::fromLatin1(bytes.data(), bytes.size());
        // append uses byte offsets in this text, so the German letters have to replace characters
        // one for one, and before the first run views them.
        if (german)
            m_result.text = germanLettersOf(m_result.text);
        qsizetype at = 0;
        m_result.paragraphs.reserve(paragraphEnds(bytes) + 1);
        if (version == GeoWriteVersion::V1 && firstOfPage) {
            if (bytes.size() < kV1RulerBytes) {
                note(QStringLiteral("its ruler is cut short"));
                return finish();
            }
            readMarginsAndTabs(bytes, 0, m_ruler);
            // endParagraph hands the ruler to later paragraphs only; the one already open has to
            // get it here.
            m_paragraph.ruler = m_ruler;
            at = kV1RulerBytes;
        }
        while (at < bytes.size()) {
            const std::uint8_t code = std::uint8_t(bytes[at]);
            switch (code) {
            case kEndOfText:
                return finish();
            case kPageBreak:
                m_result.endsInPageBreak = true;
                return finish();
            case kEndOfParagraph:
                endParagraph();
                ++at;
                break;
            case kTab:
                append(at, 1);
                ++at;
                break;
            case kRulerEscape:
            case kFontEscape:
            case kPictureEscape: {
                const int length = code == kRulerEscape  ? kRulerBytes
                                   : code == kFontEscape ? kFontBytes
                                                         : kPictureBytes;
                // escape reads fixed offsets up to the end of its slice, so a record that ends
                // early stops here and keeps the paragraphs read so far.
                if (bytes.size() - at < length) {
                    note(QStringLiteral("it ends inside a %1")
                             .arg(code == kRulerEscape  ? QStringLiteral("ruler")
                                  : code == kFontEscape ? QStringLiteral("font change")
                                                        : QStringLiteral("picture")));
                    return finish();
                }
                escape(sliceOf(bytes, at, length));
                at += length;
                break;
            }
            default:
                if (isText(code)) {
                    // A stretch of text goes in at once.
                    const qsizetype end = at + textStretch(bytes.data() + at, bytes.size() - at);
                    append(at, end - at);
                    at = end;
                } else {
                    ++m_unknown;
                    ++at;
                }
            }
        }
        return finish();
    }

private:
    void escape(QByteArrayView e) {
        switch (std::uint8_t(e[0])) {
        case kRulerEscape: {
            readMarginsAndTabs(e, 1, m_ruler);
            m_ruler.firstLineIndent = word(e, 21);
            // The low two bits are the alignment, the next two the spacing. $16 gives 6: alignment
            // 2 and spacing 1, so 15 tenths; a spacing of 3 counts as 2.
            const int justification = std::uint8_t(e[23]) & 0x0F;
            m_ruler.alignment = Alignment(justification & 0x03);
            const int spacing = justification >> 2 & 0x03;
            m_ruler.spacingTenths = spacing == 1 ? 15 : spacing >= 2 ? 20 : 10;
            m_paragraph.ruler = m_ruler;
            break;
        }
        case kFontEscape: {
            // The size sits in the low six bits, the font number above: 588 is font 9 at 12
            // points, as 9 * 64 + 12 = 588.
            const int font = word(e, 1);
            m_font = font >> 6;
            m_size = font & 0x3F;
            m_style = std::uint8_t(e[3]);
            break;
        }
        default: {
            const int record = std::uint8_t(e[4]);
            const int picture = m_pictureOf ? m_pictureOf(record) : -1;
            if (picture < 0) {
                ++m_missingPictures;
                break;
            }
            Run run;
            run.picture = picture;
            m_paragraph.runs.push_back(run);
        }
        }
    }

    // The characters [at, at + length) of the record to the paragraph: a run of their style
    // that ends where they start grows over them, else a new run views them.
    void append(qsizetype at, qsizetype length) {
        std::vector<Run>& runs = m_paragraph.runs;
        const QChar* start = m_result.text.constData() + at;
        // The last test fails when an escape lies between two stretches, even one that changes
        // nothing, because its bytes separate them in the text. A tab between words does not: it
        // is a character itself and joins the run.
        if (!runs.empty() && runs.back().picture < 0 && runs.back().style == m_style &&
            runs.back().font == m_font && runs.back().pointSize == m_size &&
            runs.back().text.constData() + runs.back().text.size() == start) {
            QString& text = runs.back().text;
            // constData keeps this a view; data would copy the characters, and the next stretch
            // would no longer meet the end of the run.
            text = QString::fromRawData(text.constData(), text.size() + length);
            return;
        }
        if (runs.capacity() == 0)
            runs.reserve(4);
        runs.push_back(Run{QString::fromRawData(start, length), m_style, m_font, m_size});
    }

    void endParagraph() {
        m_result.paragraphs.push_back(std::move(m_paragraph));
        m_paragraph = Paragraph();
        // A ruler holds until the next one, and so do style, font and size, which are not reset
        // here.
        m_paragraph.ruler = m_ruler;
    }

    void note(const QString& what) { m_result.dropped << m_where + QStringLiteral(": ") + what; }

    TextRecord finish() {
        // A paragraph the record ends before its mark: the page breaks or the text ends inside it.
        if (!m_paragraph.runs.empty()) {
            m_paragraph.endsWithMark = false;
            endParagraph();
        }
        if (m_unknown)
            note(QStringLiteral("%1 bytes that are no text were left out").arg(m_unknown));
        if (m_missingPictures)
            note(QStringLiteral("%1 pictures have no record").arg(m_missingPictures));
        return std::move(m_result);
    }

    const std::function<int(int)>& m_pictureOf;
    QString m_where;
    TextRecord m_result;
    Ruler m_ruler;
    Paragraph m_paragraph;
    std::uint8_t m_style = 0;
    int m_font = 0;
    int m_size = 9;
    int m_unknown = 0;
    int m_missingPictures = 0;
};

} // namespace

std::optional<GeoWriteVersion> versionOf(const GeosFile& file) {
    const QByteArray className = file.className();
    if (!className.startsWith("Write Image V"))
        return std::nullopt;
    // "Write Image V" is 13 characters long. Whatever follows "1." is taken, but of the 2.x
    // versions only the two exact names are.
    const QByteArray version = className.mid(13);
    if (version.startsWith("1."))
        return GeoWriteVersion::V1;
    if (version == "2.0")
        return GeoWriteVersion::V20;
    if (version == "2.1")
        return GeoWriteVersion::V21;
    return std::nullopt;
}

QString versionName(GeoWriteVersion version) {
    switch (version) {
    case GeoWriteVersion::V1:
        return QStringLiteral("V1.x");
    case GeoWriteVersion::V20:
        return QStringLiteral("V2.0");
    case GeoWriteVersion::V21:
        break;
    }
    return QStringLiteral("V2.1");
}

TextRecord readTextRecord(QByteArrayView record, GeoWriteVersion version, bool firstOfPage,
                          const std::function<int(int)>& pictureOf, const QString& where,
                          bool german) {
    return TextReader(pictureOf, where).read(record, version, firstOfPage, german);
}

namespace {

// The document the records hold, the eight positions read as German letters or not.
Document readRecords(const GeosFile& file, GeoWriteVersion version, bool germanLetters) {
    Document document;
    document.kind = QStringLiteral("geoWrite %1 document").arg(versionName(version));
    document.pageWidth = version == GeoWriteVersion::V21 ? 640 : 480;
    // geoWrite's own bytes of the info block: the first page's number, the title page flag,
    // the header's and footer's heights and the page's.
    document.page.firstNumber = file.infoWord(kFirstPageAt);
    document.page.titlePage = file.infoByte(kPageFlagsAt) & kTitlePage;
    document.page.headerHeight = file.infoWord(kHeaderHeightAt);
    document.page.footerHeight = file.infoWord(kFooterHeightAt);
    document.page.height = file.infoWord(kPageHeightAt);
    std::map<int, int> pictureIndex;
    const auto pictureOf = [&](int record) {
        if (const auto found = pictureIndex.find(record); found != pictureIndex.end())
            return found->second;
        if (record < kFirstPictureRecord || !file.hasData(record))
            return -1;
        DecodedPicture decoded = decodePhotoScrap(file.record(record));
        if (!decoded.damage.isEmpty())
            document.dropped
                << QStringLiteral("Picture record %1: %2").arg(record).arg(decoded.damage);
        if (decoded.picture.width == 0 || decoded.picture.height == 0)
            return pictureIndex[record] = -1;
        document.pictures.push_back(std::move(decoded.picture));
        return pictureIndex[record] = int(document.pictures.size() - 1);
    };
    const std::function<int(int)> pictures = pictureOf;
    int pages = 0;
    while (pages < kPageRecords && file.hasData(pages) && !file.record(pages).isEmpty())
        ++pages;
    for (int n = 0; n < pages; ++n) {
        TextRecord page = readTextRecord(file.record(n), version, true, pictures,
                                         QStringLiteral("Page %1").arg(n + 1), germanLetters);
        document.pages.push_back(Page{std::move(page.paragraphs)});
        document.texts.push_back(std::move(page.text));
        document.dropped << page.dropped;
    }
    for (const auto& [record, paragraphs, name] :
         {std::tuple{kHeaderRecord, &document.header, QStringLiteral("The header")},
          std::tuple{kFooterRecord, &document.footer, QStringLiteral("The footer")}}) {
        if (!file.hasData(record))
            continue;
        // A header or footer starts with a ruler escape in every version.
        TextRecord text = readTextRecord(file.record(record), GeoWriteVersion::V20, false, pictures,
                                         name, germanLetters);
        *paragraphs = std::move(text.paragraphs);
        document.texts.push_back(std::move(text.text));
        document.dropped << text.dropped;
    }
    return document;
}

// The signs of German letters in the document's text: in its runs, not in the escapes and
// pictures of its records, whose bytes are no text.
GermanSigns germanSignsOf(const Document& document) {
    GermanSigns signs;
    const auto count = [&](const std::vector<Paragraph>& paragraphs) {
        // A paragraph's runs are joined only when one holds a sign, so that a word split by a
        // style change is still one word.
        for (const Paragraph& paragraph : paragraphs)
            if (std::any_of(paragraph.runs.begin(), paragraph.runs.end(),
                            [](const Run& run) { return holdsGermanPosition(run.text); }))
                signs += germanSignsOf(QStringView(paragraph.text()));
    };
    count(document.header);
    for (const Page& page : document.pages)
        count(page.paragraphs);
    count(document.footer);
    return signs;
}

} // namespace

Expected<Document, QString> read(const GeosFile& file, GermanLetters german) {
    const std::optional<GeoWriteVersion> version = versionOf(file);
    if (!version)
        return unexpected(QStringLiteral("This is no geoWrite document: its class is \"%1\".")
                              .arg(QString::fromLatin1(file.className())));
    if (!file.isVlir())
        return unexpected(
            QStringLiteral("This geoWrite document cannot be read: it is no VLIR file."));
    // Told, the document is read once as told; else it is read as it stands, and again with
    // the German letters when its text shows them.
    Document document = readRecords(file, *version, german == GermanLetters::Yes);
    // The second reading replaces the first whole, with its pictures and notes, so nothing is
    // listed twice.
    if (german == GermanLetters::Automatic && germanSignsOf(document).looksGerman())
        document = readRecords(file, *version, true);
    return document;
}

} // namespace geowrite
