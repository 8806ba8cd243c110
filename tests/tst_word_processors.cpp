// Word-processor documents as pure models: GEOS files and their CVT form, the readers, the
// outputs and the made documents; the published layouts also through --document.
#include "BlankD64.h"
#include "ByteLists.h"
#include "Cbmconvert.h"
#include "GeosFixtures.h"
#include "ProgramProcess.h"
#include "TestFiles.h"
#include "commandline/DocumentForms.h"
#include "disk/ContainerFormats.h"
#include "disk/CvtFile.h"
#include "disk/GeosFile.h"
#include "document/BankStreet.h"
#include "document/DocumentFormats.h"
#include "document/DocumentKind.h"
#include "document/DocumentOutput.h"
#include "document/DocumentReading.h"
#include "document/EasyScript.h"
#include "document/GenericReader.h"
#include "document/GeoWriteReader.h"
#include "document/MadeDocument.h"
#include "document/PaperClip.h"
#include "document/PhotoScrap.h"
#include "document/ScreenCodes.h"
#include "document/SpeedScript.h"
#include "document/WordWriter.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every file cbmconvert extracts from an image, by its name on the PC.
std::map<QString, QByteArray> extracted(const QString& folder) {
    // The map sorts the files by name, so loops over them run in the same order whatever order the
    // folder lists them in. Subfolders are not entered.
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        files[name] = readFile(QDir(folder).filePath(name));
    return files;
}

// Blanks and TABs run together as one blank, and the line's ends trimmed.
QString oneBlank(QString line) {
    // The pattern is static, so it is compiled once for all calls. The line comes in by value, so
    // the caller's string stays as it was.
    static const QRegularExpression blanks(QStringLiteral("[ \t]+"));
    return line.replace(blanks, QStringLiteral(" ")).trimmed();
}

// A ruler escape: margins, tab stops (unused ones at the right margin), indent, justification.
QByteArray rulerEscape(int left, int right, std::vector<int> tabs, int indent, int justification) {
    // The whole escape is 27 bytes: the code $11, two margins of 2 bytes, eight tab stops of 2
    // bytes, the 2-byte indent, the justification byte and three filler bytes. The justification
    // therefore stands at offset 23, and offsets used further down, such as 27 for the first font
    // escape, rest on this length.
    QByteArray ruler = "\x11" + word(left) + word(right);
    // This brings the list to exactly eight stops: missing ones are filled with the right margin,
    // and any beyond the eighth would be cut off. A ninth stop would shift every field behind it.
    tabs.resize(8, right);
    for (int tab : tabs)
        ruler += word(tab);
    // The last three bytes are arbitrary non-zero filler. A reader that took them for text or for
    // the next escape would fail the text comparisons.
    return ruler + word(indent) + bytes({justification, 0xAA, 0xBB, 0xCC});
}

// Font number and point size share one word, the size in the low six bits: font 2 at 12 points
// gives 2 * 64 + 12 = 140, or $008C. The escape is 4 bytes in all, and the size has to stay below
// 64 so as not to run into the font number.
QByteArray fontEscape(int font, int size, int style) {
    return "\x17" + word(font << 6 | size) + char(style);
}

// A photo scrap of one card, 8 lines, using every count form; its last run crosses from the
// bitmap into the colour byte.
const QByteArray kScrap =
    bytes({1, 8, 0, 0x03, 0xFF, 0x82, 0x81, 0x42, 0xDE, 0x02, 0x01, 0x18, 0x02, 0x3C});
// What kScrap unpacks to after its three size bytes: $03 $FF gives three $FF, $82 takes the two
// bytes $81 $42 as they are, $DE $02 repeats the two-byte pattern $01 $18 twice and gives two $18,
// and $02 $3C gives two $3C. The first $3C is the eighth bitmap byte and the second is the colour.
const QByteArray kScrapBitmap = bytes({0xFF, 0xFF, 0xFF, 0x81, 0x42, 0x18, 0x18, 0x3C});

// A geoWrite document of the class's version: two pages, header and footer, a picture.
GeosFile geoWriteDocument(const QByteArray& className) {
    // The class string alone chooses the layout built here. V1.x differs in its bare ruler and in
    // the last page's missing zero byte.
    const bool v1 = className.contains("V1.");
    GeosFile file = emptyGeoWrite("LETTER", className);
    // V1.x: the ruler bare, its first 20 bytes; V2.x: the escape, centred, 1.5 lines, a flag.
    const QByteArray ruler = rulerEscape(16, 400, {100 | 0x8000}, 32, 0x15);
    // For V1.x, mid(1, 20) drops the escape code and keeps the two margins and eight tab stops.
    // Indent, alignment and spacing are thus absent, and the V1.x row expects their defaults.
    // Style $90 is underline and italic together. The bytes from $10 on place a picture 1 card
    // wide and 8 lines high, taken from record 64.
    QByteArray page0 = (v1 ? ruler.mid(1, 20) : ruler) + fontEscape(2, 12, 0x90) + "A\tB" +
                       fontEscape(0, 9, 0) + bytes({0x10, 1, 8, 0, 64}) + "\r";
    // One letter for each style, picked by the remainder: $40 is 64, and 64 % 26 is 12, which is
    // m; $08 gives i, $20 gives g, $04 gives e and $02 gives c. This is where the "migec" in the
    // expected texts comes from.
    for (int style : {0x40, 0x08, 0x20, 0x04, 0x02})
        page0 += fontEscape(0, 9, style) + char('a' + style % 26);
    // The carriage return ends the styled paragraph, and the form feed ends the page. It comes
    // back from the reader as the page break between the two pages' texts.
    page0 += "\r\x0c";
    // Each page states its ruler and font anew, as the reader starts a page record with a ruler.
    const QByteArray page1 = (v1 ? ruler.mid(1, 20) : ruler) + fontEscape(0, 9, 0) + "End\r";
    // The header keeps the full escape in both versions, unlike the pages. With 27 bytes of ruler,
    // 4 of font, 4 of text and the closing zero it is 36 bytes long, the length the CVT test
    // expects to see reported as missing.
    const QByteArray header = ruler + fontEscape(0, 9, 0) + "PAGE" + '\0';
    file.records[0] = {GeosFile::Record::State::Data, page0};
    // A zero byte ends the last page in V2.x, while the V1.x page simply stops after its text.
    file.records[1] = {GeosFile::Record::State::Data, page1 + (v1 ? "" : QByteArray(1, '\0'))};
    // Records 61 and 62 are the header and the footer. They hold the same bytes here, so both are
    // expected to read as "PAGE".
    file.records[61] = {GeosFile::Record::State::Data, header};
    file.records[62] = {GeosFile::Record::State::Data, header};
    // The record number has to match the 64 in the picture escape on the first page, or the
    // picture would have nothing to show.
    file.records[64] = {GeosFile::Record::State::Data, kScrap};
    return file;
}

// Keeps the UTF-8 text and drops the list of what the plain text could not show. Tests that care
// about that list call plainTextOf themselves.
QByteArray textOf(const Document& document) {
    return plainTextOf(document).bytes;
}

// A PaperClip document built by its published layout: the 16 zero bytes, then screen-code text
// in which a line feed is the line end $1F, "|" a format command's $7A, "[b]" and "[/b]" turn
// bold on and off ("[i]", "[sup]" and "[sub]" the others), "[q]" and "[Q]" are the quotes $70
// and $1B, and "[xx]" is the code $xx.
QByteArray paperClipText(const QString& text) {
    // The names are looked up before a bracket is tried as a hex number, so "[b]" is the bold code
    // $6D and not $0B.
    static const std::map<QString, char> codes{
        {"b", 0x6D},    {"/b", 0x7D},  {"i", 0x7C},    {"/i", 0x7E}, {"sup", 0x67},
        {"/sup", 0x65}, {"sub", 0x6A}, {"/sub", 0x74}, {"q", 0x70},  {"Q", 0x1B}};
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n') {
            out += '\x1f';
        } else if (c == u'|') {
            out += '\x7a';
        } else if (c == u'[') {
            // The text has to close every bracket it opens, as the closing one is used without a
            // check.
            const qsizetype end = text.indexOf(u']', i);
            const QString name = text.mid(i + 1, end - i - 1);
            // A name not in the table is read as hex: "[6e]" becomes $6E and "[88]" becomes $88. A
            // name that is neither would turn into $00, since toInt gives 0 when it fails.
            out += codes.count(name) ? codes.at(name) : char(name.toInt(nullptr, 16));
            // Leaves the index on the closing bracket, and the loop's own step then moves past it.
            i = end;
        } else {
            out += char(screencodes::codeOf(c));
        }
    }
    return out;
}
QByteArray paperClip(const QString& text) {
    // The sixteen zero bytes are the mark by which the layout is recognised, and the text starts
    // at offset 16 behind them.
    return QByteArray(16, '\0') + paperClipText(text);
}

// PETSCII text in the lower/upper-case set, in which "~" is the hard space $8E and "[xx]" the
// code $xx.
QByteArray petsciiText(const QByteArray& text) {
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Brackets take a hex code here and no names, unlike in paperClipText: "[f4]" is $F4, and
        // "[b]" would be $0B. Each bracket needs its closing one.
        if (c == '[') {
            const qsizetype end = text.indexOf(']', i);
            out += char(text.mid(i + 1, end - i - 1).toInt(nullptr, 16));
            i = end;
        } else if (c == '~') {
            out += '\x8e';
        } else if (c == '\n') {
            out += '\r';
        } else {
            // PETSCII's lower/upper-case set has the small letters where ASCII has the capitals,
            // and the capitals 128 higher: a (97) becomes $41 and A (65) becomes $C1. Digits,
            // blanks and the other signs pass unchanged.
            out += c >= 'a' && c <= 'z' ? char(c - 32) : c >= 'A' && c <= 'Z' ? char(c + 128) : c;
        }
    }
    return out;
}
// A Bank Street Writer document built by its published layout: the load address $8000, the
// PETSCII text and the two $00 bytes that end it.
QByteArray bankStreet(const QByteArray& text) {
    // The address is stored low byte first, so $00 $80 is $8000. Tests that need the text without
    // its end, or with another address, put the parts together themselves or cut the first two
    // bytes off.
    return bytes({0x00, 0x80}) + petsciiText(text) + bytes({0x00, 0x00});
}

const DocumentFormat& formatAs(QStringView as) {
    // The name has to be that of a known format, as the result is dereferenced without a check.
    // The callers pass "paperclip" and "bankstreet".
    return *documentFormats::named(as);
}

// What each paragraph of a page holds: its text, and for a format line a "#" before it.
QStringList paragraphsOf(const Page& page) {
    // Putting the kind of line into the string lets one list comparison check the order, the text
    // and the format lines together.
    QStringList texts;
    for (const Paragraph& paragraph : page.paragraphs)
        texts << (paragraph.formatLine ? "#" : "") + paragraph.text();
    return texts;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table of
// rows for the slot of the same name. A failed QVERIFY or QCOMPARE returns from the slot at once,
// which is why the checks with ok() stand before a result is dereferenced.
class WordProcessorsTest : public QObject {
    Q_OBJECT

private slots:
    // Every file of a real GEOS disk goes through the CVT reader and back, and the bytes have to
    // match to the last one. The geoWrite documents among them are read as well and must lose
    // nothing.
    void realDiskFilesParseAndRebuildIdentical() {
        QTemporaryDir folder;
        const QString image = QFINDTESTDATA("data/geos-disk.d64");
        QVERIFY(!image.isEmpty());
        CBMCONVERT(folder.path(), "-N", "-d", image);
        const auto files = extracted(folder.path());
        // A fixed count keeps the loop below from passing on an empty or partly extracted folder.
        QCOMPARE(files.size(), std::size_t(11));
        int documents = 0;
        for (const auto& [name, bytes] : files) {
            const auto read = cvt::read(bytes);
            QVERIFY2(read.ok(), qPrintable(name));
            QVERIFY2(read->dropped.isEmpty(), qPrintable(name + read->dropped.join(' ')));
            // Comparing whole files shows that reading keeps even the bytes the tests do not look
            // at one by one, such as padding.
            QVERIFY2(cvt::build(read->file) == bytes, qPrintable(name));
            // The size the file claims must agree with the blocks its records take up.
            QCOMPARE(read->file.blocksOwned(), read->file.blocks());
            QVERIFY2(read->file.className().contains(" V"), qPrintable(name));
            // Detection has to agree with the class in both directions: a geoWrite document is
            // given a kind, and any other file of the disk is given none.
            QCOMPARE(!documentKindOf(bytes).isNone(),
                     read->file.className().startsWith("Write Image"));
            if (!read->file.className().startsWith("Write Image"))
                continue;
            ++documents;
            const auto document = geowrite::read(read->file);
            QVERIFY2(document.ok(), qPrintable(name));
            QVERIFY2(document->dropped.isEmpty(), qPrintable(name + document->dropped.join(' ')));
            QVERIFY2(!document->pages.empty(), qPrintable(name));
        }
        // Ten of the eleven files are geoWrite documents. Without this count, a class string read
        // wrongly would skip the documents and leave the test passing.
        QCOMPARE(documents, 10);
    }

    // Compares a real document with a text file of the same contents, line by line, without regard
    // to how wide the blanks and TABs between words are.
    void readmeMatchesItsAuthorsText() {
        QTemporaryDir folder;
        CBMCONVERT(folder.path(), "-N", "-d", QFINDTESTDATA("data/geos-disk.d64"));
        QByteArray readme;
        // The file is found by its name inside the CVT, as the name it was given on the PC depends
        // on cbmconvert.
        for (const auto& [name, bytes] : extracted(folder.path()))
            if (cvt::read(bytes)->file.name() == "README.TXT")
                readme = bytes;
        const auto document = geowrite::read(cvt::read(readme)->file);
        QVERIFY(document.ok());
        QStringList lines = QString::fromUtf8(plainTextOf(*document).bytes).split(u'\n');
        // The text file's carriage returns are removed so that it splits at line feeds, and its
        // first five lines, which the document is not compared with, are skipped.
        QStringList expected =
            QString::fromUtf8(readFile(QFINDTESTDATA("data/geos-disk-README.txt")))
                .remove(u'\r')
                .split(u'\n')
                .mid(5);
        // Empty lines at the end are dropped on both sides, as they would otherwise make the line
        // counts differ without any difference in the text.
        while (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        while (!expected.isEmpty() && expected.back().isEmpty())
            expected.removeLast();
        // The counts are compared first, so the loop below can index both lists with the same
        // number.
        QCOMPARE(lines.size(), expected.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            QCOMPARE(oneBlank(lines[i]), oneBlank(expected[i]));
    }

    // The three classes differ in page width too: 480 for V1.1 and V2.0, 640 for V2.1. The kind
    // names V1.x as a group but the V2 versions singly.
    void geoWriteVersionsReadEveryEscape_data() {
        QTest::addColumn<QByteArray>("className");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("pageWidth");
        QTest::newRow("V1.1") << QByteArray("Write Image V1.1") << "geoWrite V1.x document" << 480;
        QTest::newRow("V2.0") << QByteArray("Write Image V2.0") << "geoWrite V2.0 document" << 480;
        QTest::newRow("V2.1") << QByteArray("Write Image V2.1") << "geoWrite V2.1 document" << 640;
    }
    // Reads the document built by geoWriteDocument and checks each escape in it: ruler, fonts,
    // styles, picture, page break, header and footer.
    void geoWriteVersionsReadEveryEscape() {
        QFETCH(QByteArray, className);
        QFETCH(QString, kind);
        QFETCH(int, pageWidth);
        const bool v1 = className.contains("V1.");
        const auto read = geowrite::read(geoWriteDocument(className), GermanLetters::No);
        QVERIFY(read.ok());
        const Document& document = *read;
        QCOMPARE(document.kind, kind);
        QCOMPARE(document.pageWidth, pageWidth);
        QVERIFY2(document.dropped.isEmpty(), qPrintable(document.dropped.join('\n')));
        // Carriage returns come out as line feeds and the page break as a form feed. The picture
        // leaves nothing in the text, so the first line is just A, a TAB and B.
        QCOMPARE(textOf(document), QByteArray("A\tB\nmigec\n\fEnd\n"));
        QCOMPARE(document.pages.size(), std::size_t(2));
        const Paragraph& first = document.pages[0].paragraphs[0];
        QCOMPARE(first.runs.size(), std::size_t(2));
        // The fields are text, style, font, size and picture. Style $90 from the record arrives as
        // underline and italic, the font word $008C as font 2 at 12 points, and -1 stands for no
        // picture.
        QCOMPARE(first.runs[0], (Run{"A\tB", kUnderline | kItalic, 2, 12, -1}));
        // The run holds the index in the document's own list of pictures, 0, and not the record
        // number 64.
        QCOMPARE(first.runs[1].picture, 0);
        QCOMPARE(first.ruler.leftMargin, 16);
        QCOMPARE(first.ruler.rightMargin, 400);
        // The flag in bit 15 is gone from the stop, and the seven stops parked at the right margin
        // are not reported as stops.
        QCOMPARE(first.ruler.tabStops, QList<int>{100});
        // The byte $15 gives centred text at 1.5 lines in V2.x. The bare V1.x ruler has neither
        // that byte nor an indent, so it reads as left-aligned, with no indent and single spacing,
        // which is 10 tenths.
        QCOMPARE(first.ruler.alignment, v1 ? Alignment::Left : Alignment::Centre);
        QCOMPARE(first.ruler.firstLineIndent, v1 ? 0 : 32);
        QCOMPARE(first.ruler.spacingTenths, v1 ? 10 : 15);
        // The runs are collected in order, one for each letter of "migec", so a style that leaked
        // from one run into the next would show here.
        std::vector<int> styles;
        for (const Run& run : document.pages[0].paragraphs[1].runs)
            styles.push_back(run.style);
        QCOMPARE(styles, (std::vector<int>{kBold, kOutline, kReverse, kSuperscript, kSubscript}));
        QCOMPARE(document.header.at(0).text(), QString("PAGE"));
        QCOMPARE(document.footer.at(0).text(), QString("PAGE"));
        QCOMPARE(document.pictures.size(), std::size_t(1));
        QCOMPARE(document.pictures[0].bitmap, kScrapBitmap);
        // The plain text has no place for these and must name them, so that a user learns what is
        // left out.
        QCOMPARE(plainTextOf(document).notShown,
                 (QStringList{"1 picture", "the header and footer"}));
    }

    // The runs view the record's characters: a copy outlives the document it came from, and a
    // run changed owns its own text.
    void readRunsOutliveTheirDocument() {
        // The optional is declared outside the block and filled inside it, so the document read is
        // destroyed before the copy is looked at.
        std::optional<Document> copy;
        {
            const auto read = geowrite::read(geoWriteDocument("Write Image V2.0"));
            copy = *read;
        }
        QCOMPARE(textOf(*copy), QByteArray("A\tB\nmigec\n\fEnd\n"));
        Document changed = *copy;
        // Writing one character has to give the changed run a text of its own. If it wrote through
        // to shared characters, the copy would turn into "Z" as well.
        changed.pages[0].paragraphs[0].runs[0].text[0] = u'Z';
        QCOMPARE(copy->pages[0].paragraphs[0].runs[0].text, QString("A\tB"));
        QCOMPARE(changed.pages[0].paragraphs[0].runs[0].text, QString("Z\tB"));
    }

    // Each row gives the packed bytes, the bitmap and colours they must unpack to, and whether
    // damage is reported. The first three bytes are the width in cards of 8 pixels and the height
    // in lines, low byte first.
    void photoScrapsDecodeAndTellDamage_data() {
        QTest::addColumn<QByteArray>("scrap");
        QTest::addColumn<QByteArray>("bitmap");
        QTest::addColumn<QByteArray>("colors");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("every form, a run into the colour")
            << kScrap << kScrapBitmap << bytes({0x3C}) << false;
        // $DE $03 repeats a two-byte pattern three times. The pattern $81 $55 is itself a literal
        // of one byte, so it gives $55 three times: two for the bitmap of two lines and one for
        // the colour.
        QTest::newRow("a pattern repeated across bitmap and colour")
            << bytes({1, 2, 0, 0xDE, 0x03, 0x81, 0x55}) << bytes({0x55, 0x55}) << bytes({0x55})
            << false;
        // When the data ends after the bitmap, the colour byte is filled in as $01, and this is
        // not counted as damage.
        QTest::newRow("no colour: black on white")
            << bytes({1, 2, 0, 0x82, 1, 2}) << bytes({1, 2}) << bytes({0x01}) << false;
        // $85 announces five literal bytes but one follows. The byte 7 is kept, the missing second
        // line is filled with zero, the colour takes its default, and the damage is told.
        QTest::newRow("cut inside a literal")
            << bytes({1, 2, 0, 0x85, 7}) << bytes({7, 0}) << bytes({0x01}) << true;
        // The two-byte pattern holds the start of another pattern, which is refused. The one
        // bitmap byte stays zero.
        QTest::newRow("a pattern inside a pattern")
            << bytes({1, 1, 0, 0xDE, 0x01, 0xDC, 0x01}) << bytes({0}) << bytes({0x01}) << true;
        QTest::newRow("no size") << bytes({1}) << QByteArray() << QByteArray() << true;
        // 255 cards by 65535 lines would need over 16 million bytes for the bitmap alone. The size
        // is refused and both arrays stay empty, so a few damaged bytes cannot ask for that much
        // memory.
        QTest::newRow("larger than any picture")
            << bytes({255, 0xFF, 0xFF, 0x7F, 0}) << QByteArray() << QByteArray() << true;
    }
    void photoScrapsDecodeAndTellDamage() {
        QFETCH(QByteArray, scrap);
        QFETCH(QByteArray, bitmap);
        QFETCH(QByteArray, colors);
        QFETCH(bool, damaged);
        const DecodedPicture decoded = decodePhotoScrap(scrap);
        QCOMPARE(decoded.picture.bitmap, bitmap);
        QCOMPARE(decoded.picture.colors, colors);
        // The damage message is not compared here, just whether there is one. The bitmap and
        // colours are checked in either case, since a damaged scrap still gives what could be
        // read.
        QCOMPARE(!decoded.damage.isEmpty(), damaged);
    }

    // The colour byte $3C holds the foreground, 3, in its high half and the background, 12, in its
    // low half.
    void picturePixelsTakeTheirCardsColours() {
        const Picture picture = decodePhotoScrap(kScrap).picture;
        const QByteArray rows = picture.paletteRows();
        // One byte for each pixel, without padding: 8 by 8 makes 64, and pixel x of row y is at y
        // * 8 + x.
        QCOMPARE(rows.size(), 64);
        QCOMPARE(int(rows[0]), 3);          // row 0 all set: the foreground, cyan
        QCOMPARE(int(rows[3 * 8 + 1]), 12); // $81: pixel 1 clear, the background, grey
        // Row 3 is $81, binary 10000001, so its last pixel is set again and takes the foreground.
        QCOMPARE(int(rows[3 * 8 + 7]), 3);
    }

    // A damaged page keeps the text before the damage and says what was dropped.
    void damagedGeoWritePagesKeepWhatReads_data() {
        QTest::addColumn<int>("cut");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dropped");
        // The ruler fills offsets 0 to 26, the first font escape 27 to 30 and "Hi" with its return
        // 31 to 33. The second font escape starts at 34, and the cut points of the rows are
        // measured against this.
        const QByteArray page = rulerEscape(0, 479, {}, 0, 0) + fontEscape(0, 9, 0) + "Hi\r" +
                                fontEscape(0, 9, 0x40) + "yo\x7f\x80\r";
        QTest::newRow("inside the first ruler") << 10 << ""
                                                << "Page 1: it ends inside a ruler";
        // A cut at 36 leaves two of the four bytes of the second font escape. The first line is
        // complete and stays.
        QTest::newRow("inside a font change") << 36 << "Hi\n"
                                              << "Page 1: it ends inside a font change";
        // Nothing is cut here, but $7F and $80 stand for no character. They are left out and
        // counted, and the text around them is kept.
        QTest::newRow("bytes that are no text") << int(page.size()) << "Hi\nyo\n"
                                                << "Page 1: 2 bytes that are no text were left out";
    }
    void damagedGeoWritePagesKeepWhatReads() {
        QFETCH(int, cut);
        QFETCH(QString, text);
        QFETCH(QString, dropped);
        // The page has to be the same as the one built in the data function, since the cut points
        // there are offsets into it.
        const QByteArray page = rulerEscape(0, 479, {}, 0, 0) + fontEscape(0, 9, 0) + "Hi\r" +
                                fontEscape(0, 9, 0x40) + "yo\x7f\x80\r";
        GeosFile file = geoWriteDocument("Write Image V2.0");
        file.records[0].bytes = page.left(cut);
        // The second page, the header and the footer are emptied, so the text and the messages can
        // come from the damaged page alone.
        file.records[1] = {};
        file.records[61] = file.records[62] = {};
        const auto read = geowrite::read(file, GermanLetters::No);
        // Damage to a page does not make the reading fail: the document is given back, with the
        // loss told in its list.
        QVERIFY(read.ok());
        QCOMPARE(QString::fromUtf8(textOf(*read)), text);
        QCOMPARE(read->dropped, QStringList{dropped});
    }

    // In a German font, seven ASCII positions show other characters: @ is §, the square brackets
    // are Ä and Ü, | is ö, the curly brackets are ä and ü, and ~ is ß. The rows show when the
    // reader takes them that way.
    void germanPositionsAreAChoice_data() {
        QTest::addColumn<QByteArray>("text");
        // The choice goes through the table as an int and is turned back into the enum in the
        // test.
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("shown");
        QTest::newRow("German words, automatic")
            << QByteArray("Gr|~e f}r [rger da~ @1") << int(GermanLetters::Automatic)
            << QString::fromUtf8("Größe für Ärger daß §1");
        // A style escape's bytes ($40 is bold, which is also @) are no text and no sign.
        const QByteArray bold = fontEscape(0, 9, 0x40);
        QTest::newRow("German words, then bold ones, automatic")
            << QByteArray("Gr|~e f}r") + bold + " eins" + bold + " zwei" + bold + " drei"
            << int(GermanLetters::Automatic) << QString::fromUtf8("Größe für eins zwei drei");
        QTest::newRow("brackets of code, automatic")
            << QByteArray("a[i] = {x|y}; b[2]") << int(GermanLetters::Automatic)
            << QString("a[i] = {x|y}; b[2]");
        // The same word reads as "für" when the choice is automatic. Here the forced choice wins
        // over the word.
        QTest::newRow("German words, forced off")
            << QByteArray("f}r") << int(GermanLetters::No) << QString("f}r");
        // Forced on, the brackets change even where nothing else suggests German.
        QTest::newRow("brackets, forced on")
            << QByteArray("[x]") << int(GermanLetters::Yes) << QString::fromUtf8("ÄxÜ");
    }
    void germanPositionsAreAChoice() {
        QFETCH(QByteArray, text);
        QFETCH(int, choice);
        QFETCH(QString, shown);
        GeosFile file = geoWriteDocument("Write Image V2.0");
        // A minimal page: one ruler, one font, the row's text and the zero byte that ends the last
        // page.
        file.records[0].bytes = rulerEscape(0, 479, {}, 0, 0) + fontEscape(0, 9, 0) + text + '\0';
        file.records[1] = file.records[61] = file.records[62] = {};
        // Casting the int back relies on the table holding values of this same enum.
        const auto read = geowrite::read(file, GermanLetters(choice));
        QCOMPARE(read->pages.at(0).paragraphs.at(0).text(), shown);
    }

    // Automatic German letters, told from the words the positions stand in: prose and sources
    // with German comments read as German, however many brackets their code holds; English
    // prose and sources without German stay as they are.
    void germanLettersAreToldFromTheWords_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("german");
        // The positions stand inside or at the start of words in which German expects an umlaut or
        // ß.
        QTest::newRow("German prose")
            << QStringList{"Liebe Gr|~e aus M}nchen!",
                           "Wir w}nschen euch f}r das neue Jahr viel Gl}ck.",
                           "Der B{cker hat heute ge|ffnet, da~ wir Br|tchen holen k|nnen."}
            << true;
        // The same signs stand around words, before a number or between blanks, which must not
        // count as letters.
        QTest::newRow("English prose with brackets and signs")
            << QStringList{"See the notes [1] and {below}; a | b picks one.",
                           "The path is ~/letters, about ~5 km from here.",
                           "Use {name} for the name and [x] to tick."}
            << false;
        // Code full of [ ] { } as syntax, and three German words in its comments.
        const QStringList code{"!macro PushW .a {",
                               "\tlda\t[.a]",
                               "\tpha",
                               "\tlda\t[.a]+1",
                               "\tpha",
                               "}",
                               "!if DEBUG {",
                               "\tjsr\t[Trace]",
                               "}",
                               "\tldx\t#{ 0 }",
                               "\tlda\t[r0],y",
                               "\tsta\t[r1],y",
                               "\tbne\t:1",
                               "\tb\t{$0d},{$00}",
                               "\trts"};
        QTest::newRow("source with German comments")
            << code + QStringList{"; Puffer f}r den Text.", "\tcpx\t#40\t; Bereich }berschritten?",
                                  "\tbcs\t:Error\t; Kein g}ltiger Wert."}
            << true;
        // The added lines hold signs that touch letters, such as "#~MASK|BIT" and "#x}", so
        // touching a letter must not be enough to make a sign German.
        QTest::newRow("source without German")
            << code + QStringList{"; The text's buffer.", "\tcpx\t#40\t; Past the end?",
                                  "\tlda\t#~MASK|BIT", "\tand\t#x}",
                                  "\tbcs\t:Error\t; No valid value."}
            << false;
    }
    void germanLettersAreToldFromTheWords() {
        QFETCH(QStringList, lines);
        QFETCH(bool, german);
        GeosFile file = geoWriteDocument("Write Image V2.0");
        file.records[0].bytes = rulerEscape(0, 479, {}, 0, 0) + fontEscape(0, 9, 0) +
                                lines.join('\r').toLatin1() + "\r" + '\0';
        file.records[1] = file.records[61] = file.records[62] = {};
        // The automatic reading is compared with the forced one that suits the row. This checks
        // the decision without spelling out the converted text.
        const auto automatic = geowrite::read(file, GermanLetters::Automatic);
        const auto told = geowrite::read(file, german ? GermanLetters::Yes : GermanLetters::No);
        QCOMPARE(textOf(*automatic), textOf(*told));
    }

    // On the real disk, the documents that hold any of the positions (seven, sources with
    // German comments) read as German automatically; the others hold none.
    void realDiskReadsGermanWhereItIs() {
        // The disk is opened by the program's own container code here, without cbmconvert, and the
        // name given ends in .d64 as the disk's format does.
        const auto disk =
            containerFormats::open("geos.d64", readFile(QFINDTESTDATA("data/geos-disk.d64")));
        QVERIFY(disk.ok());
        int documents = 0, german = 0;
        for (const Container::Entry& entry : (*disk)->entries()) {
            const auto file = (*disk)->readGeos(entry);
            // Entries that are no GEOS files, and GEOS files of another class, are passed over.
            if (!file || !file->className().startsWith("Write Image"))
                continue;
            ++documents;
            // For a document without any of the positions the three readings are equal, so
            // comparing with the forced German one holds for all ten documents.
            const QByteArray automatic = textOf(*geowrite::read(*file, GermanLetters::Automatic));
            QVERIFY2(automatic == textOf(*geowrite::read(*file, GermanLetters::Yes)),
                     qPrintable(entry.listedName));
            // Counts a document when reading it as German changed something. With ten documents
            // and seven counted, three hold none of the positions.
            german += automatic != textOf(*geowrite::read(*file, GermanLetters::No));
        }
        QCOMPARE(documents, 10);
        QCOMPARE(german, 7);
    }

    void cvtRefusesOrKeepsWhatReads() {
        // The 600 bytes are long enough for a header, so what is refused is their content and not
        // their length.
        QVERIFY(!cvt::read(QByteArray(600, 'x')).ok());
        GeosFile file = geoWriteDocument("Write Image V2.0");
        const QByteArray whole = cvt::build(file);
        // Building and reading again must give an equal file, with all its records.
        QCOMPARE(cvt::read(whole)->file, file);
        // Cut inside page 2: page 1 whole, page 2 in part, the rest dropped.
        const qsizetype cut = cvt::kVlirDataAt + 254 + 5;
        const auto read = cvt::read(whole.left(cut));
        QVERIFY(read.ok());
        QCOMPARE(read->file.records[0], file.records[0]);
        QCOMPARE(read->file.record(1), file.record(1).left(5));
        // One message for the record that is cut and one each for the header, the footer and the
        // picture, whose data lies behind the cut.
        QCOMPARE(read->dropped.size(), 4);
        QVERIFY(read->dropped[0].startsWith("Record 1 is cut short (5 of"));
        QCOMPARE(read->dropped.mid(1), (QStringList{"Record 61 is missing (36 bytes).",
                                                    "Record 62 is missing (36 bytes).",
                                                    "Record 64 is missing (14 bytes)."}));
        // The info block starts at 254, after the first block, so 300 bytes hold 300 - 254 = 46
        // bytes of it. One message says so, and the records lost with the rest get none of their
        // own.
        QCOMPARE(cvt::read(whole.left(300))->dropped,
                 QStringList{"The info block is cut short (46 of 254 bytes)."});
    }

    void markdownAndHtmlShowStylesAndLayout() {
        const Document document = *geowrite::read(geoWriteDocument("Write Image V2.0"));
        const RenderedDocument markdown = markdownOf(document);
        // Underline, superscript and subscript have no Markdown signs and come out as HTML tags,
        // and the page break becomes a rule. The outlined i and the reversed g stay as plain
        // letters and are named in notShown.
        QCOMPARE(markdown.bytes, QByteArray("<u>*A\tB*</u>![picture 1](picture-1.png)\n\n"
                                            "**m**ig<sup>e</sup><sub>c</sub>\n\n---\n\nEnd\n\n"));
        // The list holds the indexes of the pictures the text links to, so the caller knows which
        // files to write beside it.
        QCOMPARE(markdown.pictures, std::vector<int>{0});
        QCOMPARE(markdown.notShown,
                 (QStringList{"the header and footer", "outline and reverse text"}));
        Document signs;
        Paragraph paragraph;
        // The signs that Markdown would take for a heading, emphasis or a link, next to an
        // underscore inside a word, which needs no escape. The bold run begins and ends with a
        // blank.
        paragraph.runs = {Run{"#2*3_x [y] "}, Run{" bold ", kBold}};
        signs.pages.push_back(Page{{paragraph}});
        // Emphasis marks next to a blank would not work in Markdown, so the blanks move outside
        // them. The two spaces before the marks are the first run's last blank and the bold run's
        // first. The blank at the line's end is written as &#32;, since it would otherwise be
        // lost.
        QCOMPARE(markdownOf(signs).bytes, QByteArray("\\#2\\*3_x \\[y\\]  **bold**&#32;\n\n"));

        // The test lays the document out itself, with the same kind of font book htmlOf is given,
        // and takes the expected positions from that instead of fixed numbers.
        const layout::DocumentLayout pages = layout::layOut(document, FontBook());
        const RenderedDocument html =
            htmlOf(document, FontBook(), "Doc & more", documentPicturePng);
        // HTML shows the header, the footer, the outline and the reverse text too, so nothing is
        // left to name.
        QVERIFY(html.notShown.isEmpty());
        const QString page = QString::fromUtf8(html.bytes);
        QVERIFY(page.contains("<title>Doc &amp; more</title>"));
        QCOMPARE(page.count("<div class=\"page\" style=\"width:480px;height:752px\">"),
                 int(pages.pages.size()));
        // The TAB's word reaches to where the layout put the next: B stands at its tab stop.
        const layout::Line& tabbed = pages.pages[0].body[0];
        QCOMPARE(tabbed.runs.size(), std::size_t(2));
        const QString tabLine =
            QString(
                "<span class=\"line m12\" style=\"top:%1px;line-height:%2px;padding-left:%3px\">"
                "<span style=\"width:%4px\"><i><u>A</u></i></span><span style=\"width:%5px\">"
                "<i><u>B</u></i></span></span>")
                .arg(tabbed.top)
                .arg(tabbed.height)
                .arg(tabbed.runs[0].x)
                .arg(tabbed.runs[1].x - tabbed.runs[0].x)
                .arg(tabbed.runs[1].width);
        QVERIFY2(page.contains(tabLine), qPrintable(tabLine));
        // The picture stands on the second line of the layout, below the line with the TAB,
        // although both belong to the first paragraph.
        const layout::PlacedPicture& placed = pages.pages[0].body[1].pictures.at(0);
        // Each part is looked for on its own, so a failure names the one missing. The word PAGE in
        // the header and footer must come out as the page's number. The footer line starts at 736
        // and is 16 high, so it ends at 752, the height of the page.
        for (const QString& part :
             {QString("<img alt=\"picture 1\" style=\"left:%1px;top:%2px\" width=\"8\" "
                      "height=\"8\" src=\"data:image/png;base64,iVBOR")
                  .arg(placed.x)
                  .arg(placed.y),
              QString("<b>m</b></span><span class=\"m9 o\" style=\"width:7px\">i</span><span "
                      "class=\"m9 r\" style=\"width:5px\">g</span><span style=\"width:5px\">"
                      "<sup>e</sup></span><span style=\"width:5px\"><sub>c</sub></span>"),
              // Header and footer on each page, with its number.
              QString(">%1</span></span></p>\n<p><span").arg(pages.pages[0].number),
              QString("top:736px;line-height:16px;padding-left:214px\"><span "
                      "style=\"width:5px\">%1</span>")
                  .arg(pages.pages[1].number)})
            QVERIFY2(page.contains(part), qPrintable(part));
        // Without a function that encodes pictures, the HTML leaves them out and must say so.
        QCOMPARE(htmlOf(document, FontBook(), "Doc").notShown, QStringList{"1 picture"});
    }

    // A picture in the header shows on every page and is encoded for the first alone.
    void htmlEncodesAHeaderPictureOnce() {
        Document document;
        // One card, all pixels set: 8 bytes of bitmap for 8 lines and one colour byte.
        document.pictures.push_back(Picture{8, 8, QByteArray(8, '\xFF'), QByteArray(1, '\x01')});
        Paragraph header;
        header.runs = {Run{}};
        // The picture is set after the run is made with its defaults, so the run has no text of
        // its own.
        header.runs[0].picture = 0;
        document.header = {header};
        for (const char* text : {"One", "Two"}) {
            Paragraph paragraph;
            paragraph.runs = {Run{text}};
            document.pages.push_back(Page{{paragraph}});
        }
        int encoded = 0;
        const RenderedDocument html = htmlOf(document, FontBook(), "Doc", [&](const Picture&) {
            ++encoded;
            return QByteArray("PNG");
        });
        // "UE5H" is Base64 for the three letters PNG. Two pages give two images, and the count of
        // 1 below shows that the second reuses the first one's encoding.
        QCOMPARE(QString::fromUtf8(html.bytes).count("src=\"data:image/png;base64,UE5H\""), 2);
        QCOMPARE(encoded, 1);
        QVERIFY(html.notShown.isEmpty());
    }

    // Checks the made file twice: its raw header, info block and escapes, and then what the reader
    // makes of it.
    void madeGeoWriteReadsBackWithItsStyles() {
        MakeOptions options;
        options.markdown = true;
        options.name = "Made";
        // The text holds bold, italic and underline, an escaped star, a TAB, and a page break
        // followed by a line end.
        const auto made =
            makeGeoWrite("Plain **bold** *it* <u>under</u> 2\\*3\n\tTab\n\f\nPage two\n", options);
        // The error text is asked for just when the making failed, since a good result has no
        // error to give.
        QVERIFY2(made.ok(), qPrintable(made.ok() ? QString() : made.error().text()));
        const GeosFile& file = *made;
        QCOMPARE(file.name(), QByteArray("Made"));
        QCOMPARE(file.cbmType(), 0x83);
        QVERIFY(file.isVlir());
        QCOMPARE(file.geosType(), 7);
        QCOMPARE(file.className(), QByteArray("Write Image V2.1"));
        QCOMPARE(file.parentClass(), QByteArray("geoWrite    V2.1"));
        QCOMPARE(file.privateBytes().left(9), bytes({1, 0, 0, 0, 0, 0, 0, 0xF0, 2}));
        // The offset is that of a 256-byte disk sector, whose first two bytes are the link. The
        // info block is kept without them, hence the 2 subtracted.
        QCOMPARE(file.info.mid(0x44 - 2, 3), bytes({0x83, 7, 1}));
        QCOMPARE(file.blocks(), file.blocksOwned());
        // The two pages take records 0 and 1. The record after them must be marked as empty.
        QCOMPARE(file.records[2].state, GeosFile::Record::State::Empty);
        const QByteArray page0 = file.record(0);
        // The margins are 0 and $027F, or 639, the last position of a V2.1 page 640 wide.
        QCOMPARE(page0.left(5), bytes({0x11, 0, 0, 0x7F, 2}));
        QCOMPARE(std::uint8_t(page0[23]) & 0x10, 0); // geoWrite repaginates on opening
        // The ruler is 27 bytes long, so the first font escape follows directly: font 0, 9 points,
        // plain.
        QCOMPARE(page0.mid(27, 4), bytes({0x17, 9, 0, 0}));
        // A page with another one after it ends in a form feed, and the last page ends in a zero
        // byte.
        QCOMPARE(page0.back(), '\x0c');
        QCOMPARE(file.record(1).back(), '\0');
        const auto read = geowrite::read(file);
        QVERIFY(read.ok());
        QVERIFY(read->dropped.isEmpty());
        // The line end right after the page break is kept, as an empty paragraph at the start of
        // page two.
        QCOMPARE(textOf(*read), QByteArray("Plain bold it under 2*3\n\tTab\n\f\nPage two\n"));
        std::vector<std::pair<QString, int>> runs;
        for (const Run& run : read->pages[0].paragraphs[0].runs)
            runs.emplace_back(run.text, run.style);
        // Each style ends where its mark ends, with plain runs between. The escaped star is
        // ordinary text and shares a run with the characters around it.
        QCOMPARE(runs, (std::vector<std::pair<QString, int>>{{"Plain ", 0},
                                                             {"bold", kBold},
                                                             {" ", 0},
                                                             {"it", kItalic},
                                                             {" ", 0},
                                                             {"under", kUnderline},
                                                             {" 2*3", 0}}));
    }

    void madeGeoWriteSplitsPagesBySize() {
        QString text;
        // Each of the 400 numbers gives the same line twice, so the text has 800 lines and 39780
        // characters, more than five pages of under 7000 bytes can hold.
        for (int line = 0; line < 400; ++line)
            text += QStringLiteral("Line %1 of a long letter, written to fill pages.\n")
                        .arg(line)
                        .repeated(2);
        const auto made = makeGeoWrite(text);
        QVERIFY(made.ok());
        int pages = 0;
        // Counts the records from 0 up to the first without data, which is how the pages follow
        // one another.
        while (made->hasData(pages)) {
            QVERIFY(made->record(pages).size() < 7000);
            ++pages;
        }
        QCOMPARE(pages, 6);
        // The pages split by size are the only breaks the text did not hold.
        QCOMPARE(QString::fromUtf8(textOf(*geowrite::read(*made))).remove(u'\f'), text);
        // One paragraph longer than a page is cut across pages.
        const auto oneParagraph = makeGeoWrite(QString(20000, u'x'));
        QVERIFY(oneParagraph.ok());
        QCOMPARE(
            QString::fromUtf8(textOf(*geowrite::read(*oneParagraph))).remove(u'\n').remove(u'\f'),
            QString(20000, u'x'));
        // 62 * 7000 characters do not fit 62 pages, because each page must stay below 7000 bytes
        // with its ruler and font escape, so 63 are needed. The limit of 61 leaves records 0 to 60
        // for pages, as the header is record 61.
        QCOMPARE(makeGeoWrite(QString(62 * 7000, u'x')).error().text(),
                 QString("The text needs 63 pages; a geoWrite document holds at most 61."));
    }

    void makingRefusesWhatTheTargetCannotHold_data() {
        QTest::addColumn<bool>("speedScript");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("result"); // the refusal, or the text read back
        // Lines and columns count from 1, and a TAB is one column: the TAB is column 1, f is
        // column 2 and ü is column 3.
        QTest::newRow("geoWrite, a letter it lacks")
            << false << QString::fromUtf8("ok\n\tfür") << "" << false
            << QString::fromUtf8(
                   "Line 2, column 3: geoWrite cannot hold the character \"ü\" (U+00FC).");
        // Each character that cannot be held is replaced by itself, so the text keeps its length.
        QTest::newRow("geoWrite, replaced")
            << false << QString::fromUtf8("für €") << "?" << false << "f?r ?";
        QTest::newRow("geoWrite, German letters")
            << false << QString::fromUtf8("Größe für § 1") << "" << true
            << QString::fromUtf8("Größe für § 1");
        // With German letters on, the position of the bracket shows Ä, so a bracket cannot be
        // written any more and is refused.
        QTest::newRow("geoWrite, German letters hold no brackets")
            << false << "a[1]"
            << "" << true << "Line 1, column 2: geoWrite cannot hold the character \"[\" (U+005B).";
        QTest::newRow("SpeedScript, a sign it lacks")
            << true << "x\ny~"
            << "" << false
            << "Line 2, column 2: SpeedScript cannot hold the character \"~\" (U+007E).";
        // The arrow's screen code is the one SpeedScript ends a paragraph with. Written as a
        // character, it would break the line.
        QTest::newRow("SpeedScript, its return mark")
            << true << QString::fromUtf8("a←") << "" << false
            << QString::fromUtf8(
                   "Line 1, column 2: SpeedScript cannot hold the character \"←\" (U+2190).");
        // The TAB is replaced as well, since SpeedScript has none, while £ exists there and stays.
        QTest::newRow("SpeedScript, replaced") << true << QString::fromUtf8("a~b\tc £") << "-"
                                               << false << QString::fromUtf8("a-b-c £");
    }
    void makingRefusesWhatTheTargetCannotHold() {
        QFETCH(bool, speedScript);
        QFETCH(QString, text);
        QFETCH(QString, replacement);
        QFETCH(bool, german);
        QFETCH(QString, result);
        MakeOptions options;
        // An empty string in the table means no replacement is set, and then a character the
        // target lacks makes the whole text refused.
        if (!replacement.isEmpty())
            options.replacement = replacement[0];
        options.germanLetters = german;
        QString got;
        if (speedScript) {
            const auto made = makeSpeedScript(text, options);
            // On success the made file is read back, and on failure the message is taken, so one
            // column can hold either result.
            got = made ? QString::fromUtf8(textOf(*speedscript::read(*made, true)))
                       : made.error().text();
        } else {
            const auto made = makeGeoWrite(text, options);
            got = made ? QString::fromUtf8(textOf(*geowrite::read(*made))) : made.error().text();
        }
        QCOMPARE(got, result);
    }

    // cbmconvert takes the made CVT into a disk image as a GEOS file and gives it back the same.
    void madeCvtSurvivesADiskImage() {
        QTemporaryDir folder;
        MakeOptions options;
        options.name = "Made Letter";
        options.date = {24, 12, 25, 10, 30};
        const auto made = makeGeoWrite(QStringLiteral("Dear reader,\n\f\nthe end.\n"), options);
        QVERIFY(made.ok());
        const QByteArray cvtBytes = cvt::build(*made);
        QVERIFY(writeFile(QDir(folder.path()).filePath("made.cvt"), cvtBytes));
        // The first run puts the CVT file into a new disk image and the second takes it out again.
        CBMCONVERT(folder.path(), "-D4", "new.d64", "-n", "made.cvt");
        QDir(folder.path()).mkdir("out");
        const QString out = QDir(folder.path()).filePath("out");
        // The second run works in a folder of its own, so the made file and the image beside it do
        // not count among the extracted ones.
        CBMCONVERT(out, "-N", "-d", "../new.d64");
        const auto files = extracted(out);
        QCOMPARE(files.size(), std::size_t(1));
        // The name on the PC may change on the way, so the file is taken as the single one there
        // and its bytes are compared.
        QCOMPARE(files.begin()->second, cvtBytes);
    }

    void speedScriptReadsItsCommandsAndMakesBack() {
        // Gives a character as a reversed screen code, which is how SpeedScript stores its
        // commands: l is the 12th letter, so $0C with the high bit set, $8C. Characters below the
        // small letters keep their code, and # becomes $A3.
        const auto reverse = [](char c) { return char(0x80 | (c >= 'a' ? c - 'a' + 1 : c)); };
        QByteArray prg = bytes({0x00, 0x20});
        // The empty QByteArray in front matters: a char plus a string literal would be pointer
        // arithmetic and not joined text. Byte $1F ends each paragraph.
        prg += QByteArray() + reverse('l') + "5" + reverse('r') + "75" + '\x1f';
        prg += QByteArray() + reverse('c') + '\x08' + '\x09' + '\x1f';       // centred "hi"
        prg += QByteArray() + '\x01' + reverse('#') + '\x1f';                // "a#"
        prg += QByteArray() + reverse('u') + '\x55' + reverse('u') + '\x1f'; // underlined "U"
        prg += QByteArray() + reverse('n') + '\x1f';                         // next page
        prg += QByteArray() + '\x10' + '2' + reverse('1') + '\x1f';          // a printer code
        const auto read = speedscript::read(prg, true);
        QVERIFY(read.ok());
        // The line with the page command leaves no paragraph, just the page break. The centring
        // and underline commands vanish into the layout, and the printer code is dropped and
        // counted.
        QCOMPARE(textOf(*read), QByteArray("l5r75\nhi\na#\nU\n\fp2\n"));
        QVERIFY(read->pages[0].paragraphs[0].formatLine);
        QCOMPARE(read->pages[0].paragraphs[1].ruler.alignment, Alignment::Centre);
        QCOMPARE(read->pages[0].paragraphs[3].runs.at(0).style, kUnderline);
        QCOMPARE(read->dropped, QStringList{"1 printer codes were left out"});
        // The format line "l5r75" is no part of the text proper, so Markdown leaves it out, while
        // the plain text shows it.
        QCOMPARE(markdownOf(*read).bytes, QByteArray("hi\n\na#\n\n<u>U</u>\n\n---\n\np2\n\n"));

        MakeOptions options;
        options.markdown = true;
        const auto made = makeSpeedScript("Hi <u>you</u>!\n\f\n", options);
        QVERIFY(made.ok());
        // The line after the page break is a paragraph of its own, an empty one.
        QCOMPARE(*made, bytes({0x00, 0x20, 0x48, 0x09, 0x20, 0x95, 0x19, 0x0F, 0x15, 0x95, 0x21,
                               0x1F, 0x8E, 0x1F, 0x1F}));
        QCOMPARE(textOf(*speedscript::read(*made, true)), QByteArray("Hi you!\n\f\n"));
    }

    void wordWriterLayoutsRead_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("kind");
        // The header is 256 bytes, one $FF and 255 of $08, and the text starts right after it.
        QTest::newRow("Word Writer 3")
            << QByteArray(1, '\xff') + QByteArray(255, '\x08') << "Word Writer 3 document";
        // The literal is split before the digits, as "\xff040401" would be read as one long hex
        // escape. The length is given by hand: 4 bytes and 6 digits make 10, and the zero byte is
        // added after them.
        QTest::newRow("Word Writer 5") << QByteArray("\xfe\xff\xff\xff"
                                                     "040401",
                                                     10) +
                                              '\0'
                                       << "Word Writer 5 document";
        QTest::newRow("Word Writer 4")
            << bytes({0xFE, 5, 70, 1, 0x20, 0}) << "Word Writer 4 or later document";
    }
    void wordWriterLayoutsRead() {
        QFETCH(QByteArray, header);
        QFETCH(QString, kind);
        // Byte 212 is a TAB, 255 ends a line, 254 comes out as a blank, and 249 to 252 are shown
        // as {names}. Byte 253 ends the text, so the $01 after it must not appear as an "a".
        const QByteArray text =
            bytes({0x48, 0x09, 212, 0x18, 255,  0x7A, 0x0D, 0x2C, 0x35, 255, 0x0E, 0x01, 0x0D,
                   0x05, 250,  254, 0x05, 0x0E, 0x04, 249,  251,  252,  255, 253,  0x01});
        // The same text follows each header, so the rows differ in where the reader finds its
        // start and in the kind it names.
        const auto read = wordwriter::read(header + text);
        QVERIFY(read.ok());
        QCOMPARE(read->kind, kind);
        QCOMPARE(QString::fromUtf8(textOf(*read)),
                 QString::fromUtf8(
                     "Hi\tx\n✓m,5\nname{line field} end{stop}{skip field}{end of record}\n"));
        QVERIFY(read->pages[0].paragraphs[1].formatLine);
        // Bytes that have none of the headers are refused and not read as an empty document.
        QVERIFY(!wordwriter::read(QByteArray(300, '\x90')).ok());
    }

    void genericReaderTellsTheTextApart_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("isPrg");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("assumption");
        // The bytes hold $A0 at the end of each of the three lines, and the reader has to find out
        // that this is the paragraph end. The reversed @, $80, is set between {rvon} and {rvof}.
        const QByteArray screen = bytes({0x48, 0x05, 0x0C, 0x0C, 0x0F, 0x20, 0x5F, 0x0F, 0x12, 0x0C,
                                         0x04, 0xA0, 0x80, 0x01, 0xA0, 0x02, 0x19, 0x05, 0xA0});
        QTest::newRow("screen codes")
            << screen << false << "Hello {CBM-*}orld\n{rvon}@{rvof}a\nbye\n"
            << "read as screen-code text; its paragraphs end at byte $a0, and its format codes "
               "are shown as {names}";
        // No code has to be shown by name in this text, so the assumption leaves out the sentence
        // about the {names}.
        QTest::newRow("screen codes, lines ending in the arrow")
            << bytes({0x08, 0x09, 0x1F, 0x2A, 0x04, 0x05, 0x1F, 0x0F, 0x0B, 0x1F}) << false
            << "hi\n*de\nok\n"
            << "read as screen-code text; its paragraphs end at byte $1f";
        const QByteArray petscii =
            bytes({0xC8, 0x45, 0x4C, 0x4C, 0x4F, 0x0D, 0x57, 0x4F, 0x52, 0x4C, 0x44, 0x93, 0x0D});
        QTest::newRow("PETSCII") << petscii << false << "Hello\nworld{clr}\n"
                                 << "read as PETSCII text; its paragraphs end at CR, and its "
                                    "format codes are shown as {names}";
        // The first 6 bytes are "Hello" and its return. As a program, the two bytes before them
        // are the load address and no text.
        QTest::newRow("a PETSCII program")
            << bytes({0x01, 0x08}) + petscii.left(6) << true << "Hello\n"
            << "read as PETSCII text after a program's load address; its paragraphs end at CR";
    }
    void genericReaderTellsTheTextApart() {
        QFETCH(QByteArray, file);
        QFETCH(bool, isPrg);
        QFETCH(QString, text);
        QFETCH(QString, assumption);
        const auto read = generic::read(file, isPrg);
        QVERIFY(read.ok());
        QCOMPARE(QString::fromUtf8(textOf(read->document)), text);
        // The assumption is compared in full, since it is the sentence that tells the user how the
        // bytes were understood.
        QCOMPARE(read->assumption, assumption);
    }

    void genericReaderRefusesWhatIsNoText() {
        QByteArray noise;
        // A fixed seed and 32-bit arithmetic that wraps around give the same 4000 bytes on every
        // run, so the test cannot fail by chance. The bytes come from bits 16 to 23.
        std::uint32_t seed = 12345;
        for (int i = 0; i < 4000; ++i) {
            seed = seed * 1103515245 + 12345;
            noise.append(char(seed >> 16));
        }
        const auto read = generic::read(noise, true);
        QVERIFY(!read.ok());
        QVERIFY2(
            read.error().startsWith("This file is text neither in screen codes nor in PETSCII"),
            qPrintable(read.error()));
        // An empty file is refused too, and does not give an empty document.
        QVERIFY(!generic::read(QByteArray(), false).ok());
    }

    void easyScriptFormatLinesInEitherForm_data() {
        QTest::addColumn<QByteArray>("file");
        // *lm10:rm70, "Dear Sir," and "see you", in each form.
        QTest::newRow("screen codes")
            << bytes({0xAA, 0x0C, 0x0D, 0x31, 0x30, 0x3A, 0x12, 0x0D, 0x37, 0x30,
                      0xA0, 0x44, 0x05, 0x01, 0x12, 0x20, 0x53, 0x09, 0x12, 0x2C,
                      0xA0, 0x13, 0x05, 0x05, 0x20, 0x19, 0x0F, 0x15, 0xA0});
        // Here $12 and $92 switch reverse on and off around the format line. The screen-code form
        // has its star reversed by the high bit instead, $2A becoming $AA.
        QTest::newRow("PETSCII") << bytes({0x12, 0x2A, 0x4C, 0x4D, 0x31, 0x30, 0x3A, 0x52,
                                           0x4D, 0x37, 0x30, 0x92, 0x0D, 0xC4, 0x45, 0x41,
                                           0x52, 0x20, 0xD3, 0x49, 0x52, 0x2C, 0x0D, 0x53,
                                           0x45, 0x45, 0x20, 0x59, 0x4F, 0x55, 0x0D});
    }
    void easyScriptFormatLinesInEitherForm() {
        QFETCH(QByteArray, file);
        // The rows hold the text alone, and the load address $1001 is put before it here.
        QCOMPARE(documentKindName(documentKindOf(bytes({0x01, 0x10}) + file)),
                 QString("an Easy Script document"));
        const auto read = easyscript::read(bytes({0x01, 0x10}) + file, true);
        QVERIFY(read.ok());
        QCOMPARE(textOf(read->document), QByteArray("*lm10:rm70\nDear Sir,\nsee you\n"));
        QVERIFY(read->document.pages[0].paragraphs[0].formatLine);
        QVERIFY(
            read->assumption.endsWith("lines that start with a reverse * are its format lines"));
        // The star is $2A, not reversed, so the line is ordinary text and the file is not taken
        // for Easy Script.
        QVERIFY(!easyscript::looksLike(bytes({0x01, 0x10, 0x2A, 0x0C, 0x0D, 0x0D}), true));
    }

    // Bold, italics, superscript and subscript turn on and off by their bytes and hold across
    // line ends; both quote bytes are a double quote; a code the layout does not give shows as
    // its {name}, a reverse screen code as reverse text.
    void paperClipStylesAndQuotes() {
        const auto read = paperclip::read(
            paperClip("Some [b]bold [i]and[/b] italic[/i] x[sup]2[/sup] H[sub]2[/sub]O\n"
                      "[q]Said[Q] [b]one\ntwo[/b][6e][88]\n"),
            false);
        QVERIFY(read.has_value());
        const Document& document = read->document;
        QCOMPARE(document.kind, QString("PaperClip document"));
        QCOMPARE(textOf(document),
                 QByteArray("Some bold and italic x2 H2O\n\"Said\" one\ntwo{CBM-S}h\n"));
        const std::vector<Paragraph>& paragraphs = document.pages.at(0).paragraphs;
        QCOMPARE(paragraphs.size(), std::size_t(3));
        // The styles add up: "and" stands where bold and italics are both on, and switching bold
        // off leaves the italics for the next run.
        QCOMPARE(paragraphs[0].runs, (std::vector<Run>{{"Some "},
                                                       {"bold ", kBold},
                                                       {"and", kBold | kItalic},
                                                       {" italic", kItalic},
                                                       {" x"},
                                                       {"2", kSuperscript},
                                                       {" H"},
                                                       {"2", kSubscript},
                                                       {"O"}}));
        QCOMPARE(paragraphs[1].runs, (std::vector<Run>{{"\"Said\" "}, {"one", kBold}}));
        // Bold still holds on the new line and ends before the two odd codes. $88 is the h, $08,
        // with the high bit set.
        QCOMPARE(paragraphs[2].runs,
                 (std::vector<Run>{{"two", kBold}, {"{CBM-S}"}, {"h", kReverse}}));
        QCOMPARE(read->assumption, QString("read by the published PaperClip layout, not yet "
                                           "confirmed on a real file; its other codes are shown "
                                           "as {names}"));
    }

    // Centring and justification on and off, margins in columns of 8 of the page's units, line
    // spacing; a colon starts commands at a line's start but stays a colon in text and without
    // a command's number; a line of commands leaves no paragraph, and one the layout does not
    // give is kept as a format line.
    void paperClipFormatCommandsSetTheRulers() {
        // The line ":ju0:lm5" gives commands by colons. "Note: kept" has its colon inside the
        // text, and ":sp as text" has no number after the command, so both stay text.
        const auto read = paperclip::read(paperClip("|cn1\nTitle\n|cn0|ju1|lm10|rm70|sp2\nBody\n"
                                                    ":ju0:lm5\nNote: kept\n:sp as text\n|xy3\n"
                                                    "\n|rm100\nEnd"),
                                          false);
        QVERIFY(read.has_value());
        const Document& document = read->document;
        QCOMPARE(document.pages.size(), std::size_t(1));
        QCOMPARE(paragraphsOf(document.pages[0]),
                 QStringList({"Title", "Body", "Note: kept", ":sp as text", "#zxy3", "", "End"}));
        QCOMPARE(textOf(document), QByteArray("Title\nBody\nNote: kept\n:sp as text\nzxy3\n\nEnd"));
        // Starts from a default ruler and sets four fields, so comparing whole rulers also checks
        // that tab stops and indent keep their defaults.
        const auto ruler = [](Alignment alignment, int left, int right, int spacing) {
            Ruler made;
            made.alignment = alignment;
            made.leftMargin = left;
            made.rightMargin = right;
            made.spacingTenths = spacing;
            return made;
        };
        const std::vector<Paragraph>& paragraphs = document.pages[0].paragraphs;
        QCOMPARE(paragraphs[0].ruler, ruler(Alignment::Centre, 0, 0, 10));
        // A column is 8 units: the left margin 10 gives 80, and the right margin 70 gives 70 * 8 -
        // 1 = 559, the last unit inside it. Spacing 2 is 20 tenths.
        QCOMPARE(paragraphs[1].ruler, ruler(Alignment::Justified, 80, 559, 20));
        // Commands change just what they name: justification is off and the left margin is 5
        // columns, while the right margin and the spacing hold from before.
        QCOMPARE(paragraphs[2].ruler, ruler(Alignment::Left, 40, 559, 20));
        QCOMPARE(paragraphs[6].ruler, ruler(Alignment::Left, 40, 799, 20));
        // The text stops without a line end, and the paragraph must tell so, or writing it out
        // would add one.
        QVERIFY(!paragraphs[6].endsWithMark);
        // The page is 80 columns wide, or as wide as the widest margin.
        QCOMPARE(document.pageWidth, 800);
        QCOMPARE(paperclip::read(paperClip("|rm70\nx\n"), false)->document.pageWidth, 640);
        QVERIFY(read->assumption.endsWith(
            "; format commands the layout does not give are kept as typed"));
        QVERIFY(!markdownOf(document).bytes.contains("zxy3"));
    }

    // The header and footer hold their text up to the line's end with its styles, a later one
    // replacing the one before and an empty one leaving none; a page break stands on a line of
    // its own or inside one; the chain's next file is said.
    void paperClipHeaderFooterPagesAndChain() {
        // The second header command replaces the first. Centring is switched on in the footer's
        // own line, before its text.
        const auto read = paperclip::read(
            paperClip("|hdDraft\n|hd[b]Report[/b] 2\n|cn1|ftThe end\nOne|pgTwo\n|pg\nThree\n"
                      "|nx:part2\n"),
            false);
        QVERIFY(read.has_value());
        const Document& document = read->document;
        QCOMPARE(document.header.size(), std::size_t(1));
        QCOMPARE(document.header[0].runs, (std::vector<Run>{{"Report", kBold}, {" 2"}}));
        QCOMPARE(document.footer.size(), std::size_t(1));
        QCOMPARE(document.footer[0].text(), QString("The end"));
        QCOMPARE(document.footer[0].ruler.alignment, Alignment::Centre);
        QCOMPARE(document.pages.size(), std::size_t(3));
        // The break inside the line "One|pgTwo" leaves "One" without a line end before the form
        // feed. The break on its own line leaves no empty paragraph.
        QCOMPARE(textOf(document), QByteArray("One\fTwo\n\fThree\n"));
        QVERIFY(!document.pages[0].paragraphs.at(0).endsWithMark);
        QCOMPARE(read->assumption, QString("read by the published PaperClip layout, not yet "
                                           "confirmed on a real file; it goes on in the file "
                                           "\"part2\", which is read on its own"));
        // An empty header command takes back the one set before it.
        QVERIFY(paperclip::read(paperClip("|hdX\n|ftY\n|hd\n|ft\nText\n"), false)
                    ->document.header.empty());
    }

    // The 16 zero bytes start the text, after a program's load address or, its address $0000,
    // from the program's first byte; without them, or without screen-code text after them, the
    // bytes do not fit.
    void paperClipFitsItsLayoutOnly_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("isPrg");
        // A start of -1 stands for bytes that do not fit, and the test derives the expected result
        // and the detected kind from it.
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("assumption");
        const QByteArray text = paperClipText("Dear Sir,\nthank you.\n");
        const QByteArray zeros(16, '\0');
        const QByteArray address = bytes({0x01, 0x08});
        const QString published =
            "read by the published PaperClip layout, not yet confirmed on a real file";
        QTest::newRow("a file") << zeros + text << false << 16 << published;
        QTest::newRow("a program") << address + zeros + text << true << 18
                                   << "read after a program's load address by the published "
                                      "PaperClip layout, not yet confirmed on a real file";
        // The first two zero bytes are also the load address $0000. Skipping them as an address
        // would leave 14 zero bytes, one reason the start must stay at 16.
        QTest::newRow("a program from its first byte")
            << zeros + text << true << 16
            << published + ", the program's load address two of its 16 zero bytes";
        // An empty document, just the sixteen zero bytes, still fits.
        QTest::newRow("no text after them") << zeros << false << 16 << published;
        QTest::newRow("an address where the place says no program")
            << address + zeros + text << false << -1 << "";
        QTest::newRow("15 zero bytes") << zeros.left(15) + text << false << -1 << "";
        QTest::newRow("PETSCII after them")
            << zeros + petsciiText("Dear Sir,\nThank you.\n") << false << -1 << "";
        // Zero bytes beyond the sixteenth are no text, so a blank stretch of data is not taken for
        // a document.
        QTest::newRow("zero bytes only") << QByteArray(64, '\0') << false << -1 << "";
        // Capitals alone are too little to tell screen-code text by, so this is turned down
        // although it was built by the layout.
        QTest::newRow("capitals only") << zeros + paperClipText("DEAR SIR\n") << false << -1 << "";
    }
    void paperClipFitsItsLayoutOnly() {
        QFETCH(QByteArray, file);
        QFETCH(bool, isPrg);
        QFETCH(int, start);
        QFETCH(QString, assumption);
        QCOMPARE(paperclip::textStart(file, isPrg), qsizetype(start));
        const auto read = paperclip::read(file, isPrg);
        QCOMPARE(read.has_value(), start >= 0);
        const DocumentKind kind = documentKindOf(DocumentInput{.bytes = file, .isPrg = isPrg});
        // A file without a kind has an empty name, so one comparison covers both outcomes.
        QCOMPARE(documentKindName(kind), QString(start >= 0 ? "a PaperClip document" : ""));
        if (read)
            QCOMPARE(read->assumption, assumption);
    }

    // PETSCII's two cases, the hard space, emphasis bytes shown by their names, single $00 bytes
    // dropped, and the two that end the text, after which nothing is read.
    void bankStreetReadsItsLayout() {
        // Both $61 and $C1 are a capital A, which gives "And" and "Again". The single $00 inside
        // "And" is dropped, and the "left over" after the closing pair is the 9 bytes the
        // assumption counts.
        const QByteArray file =
            bankStreet("Dear Sir,\nThe~end [03]now[f4], [61]n[00]d [c1]gain[1c]\n\nbye") +
            "left over";
        const auto read = bankstreet::read(file, true);
        QVERIFY(read.has_value());
        const Document& document = read->document;
        QCOMPARE(document.kind, QString("Bank Street Writer document"));
        QCOMPARE(QString::fromUtf8(textOf(document)),
                 QString("Dear Sir,\nThe\u00A0end {$03}now{$f4}, And Again{red}\n\nbye"));
        QCOMPARE(document.pages.size(), std::size_t(1));
        QVERIFY(!document.pages[0].paragraphs.back().endsWithMark);
        // The part both readings share. They differ in what is said about the load address in
        // front of it.
        const QString said = "; its paragraphs end at CR, which the layout does not give; its "
                             "emphasis codes are shown as {names}, as the layout does not give "
                             "their kind; its other codes are shown as {names}; the 9 bytes "
                             "after the end of its text are not read";
        QCOMPARE(read->assumption, "read by the published Bank Street Writer layout, not yet "
                                   "confirmed on a real file" +
                                       said);
        // The load address starts the file wherever it is, and is said where it is no program.
        QCOMPARE(bankstreet::read(file, false)->assumption,
                 "read by the published Bank Street Writer layout, not yet confirmed on a real "
                 "file, after its load address $8000, although the file is no program" +
                     said);
    }

    // The load address $8000 and PETSCII text up to its end, or to the file's end; an empty
    // document is its address and its end.
    void bankStreetFitsItsLayoutOnly_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("text and its end")
            << bankStreet("Hello\nthere") << true << QByteArray("Hello\nthere");
        // Without the two $00 bytes, the text runs to the end of the file.
        QTest::newRow("text to the file's end")
            << bytes({0x00, 0x80}) + petsciiText("Hello\n") << true << QByteArray("Hello\n");
        // Unlike PaperClip's layout, this one accepts capitals alone, as the load address is there
        // to tell it by.
        QTest::newRow("capitals only")
            << bankStreet("DEAR SIR\n") << true << QByteArray("DEAR SIR\n");
        QTest::newRow("an empty document")
            << bytes({0x00, 0x80, 0x00, 0x00}) << true << QByteArray();
        // With neither text nor the closing bytes after it, the address is not enough.
        QTest::newRow("the load address alone") << bytes({0x00, 0x80}) << false << QByteArray();
        QTest::newRow("another load address")
            << bytes({0x01, 0x08}) + petsciiText("Hello\n") + bytes({0, 0}) << false
            << QByteArray();
        QTest::newRow("screen codes")
            << bytes({0x00, 0x80}) + paperClipText("once upon a time") + bytes({0x0D, 0, 0})
            << false << QByteArray();
        QTest::newRow("no text") << bytes({0x00, 0x80}) + QByteArray(40, '\x90') << false
                                 << QByteArray();
    }
    void bankStreetFitsItsLayoutOnly() {
        QFETCH(QByteArray, file);
        QFETCH(bool, fits);
        QFETCH(QByteArray, text);
        QCOMPARE(bankstreet::fits(file), fits);
        QCOMPARE(documentKindName(documentKindOf(file)),
                 QString(fits ? "a Bank Street Writer document" : ""));
        const auto read = bankstreet::read(file, true);
        QCOMPARE(read.has_value(), fits);
        if (read) {
            QCOMPARE(textOf(read->document), text);
            // Even the empty document has one page, so code that looks at the first page finds
            // one.
            QCOMPARE(read->document.pages.size(), std::size_t(1));
        }
    }

    // Bytes that do not fit a published layout: its bid does not take them, and its reader
    // reads them as the generic reader does, saying what it assumed, or refuses them alike;
    // the reading is named as the chooser's option names the format's documents.
    void publishedLayoutsFallBackToTheGenericReading_data() {
        // The name chooses the format whose reader is forced on the bytes, as a user would do by
        // picking it from the list.
        QTest::addColumn<QString>("as");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("isPrg");
        const QByteArray zeros(16, '\0');
        QTest::newRow("PaperClip, 15 zero bytes")
            << "paperclip" << zeros.left(15) + paperClipText("Dear Sir,\nthanks\n") << false;
        QTest::newRow("PaperClip, PETSCII after the zero bytes")
            << "paperclip" << zeros + petsciiText("Dear Sir,\nThank you.\n") << false;
        QTest::newRow("PaperClip, a PETSCII program")
            << "paperclip" << bytes({0x01, 0x08}) + petsciiText("An essay\n") << true;
        QTest::newRow("Bank Street Writer, screen codes")
            << "bankstreet" << bytes({0x00, 0x80}) + paperClipText("once upon a time\n") << false;
        QTest::newRow("Bank Street Writer, another load address")
            << "bankstreet" << bytes({0x01, 0x08}) + petsciiText("Hello\n") + bytes({0, 0}) << true;
        QTest::newRow("Bank Street Writer, no load address")
            << "bankstreet" << petsciiText("Hello World\nsecond line\n") << false;
        QTest::newRow("Bank Street Writer, the load address alone")
            << "bankstreet" << bytes({0x00, 0x80}) << true;
    }
    void publishedLayoutsFallBackToTheGenericReading() {
        QFETCH(QString, as);
        QFETCH(QByteArray, file);
        QFETCH(bool, isPrg);
        const DocumentFormat& format = formatAs(as);
        const DocumentInput input{.bytes = file, .isPrg = isPrg};
        // A strength of 0 means the format does not claim the file, so automatic detection would
        // pass it by.
        QCOMPARE(format.bid(input).strength, 0);
        const auto read = readDocumentAs(DocumentKind{&format, 0}, input);
        // The variable may share its name with the namespace, because a name before :: is looked
        // up among namespaces and types and not among variables.
        const auto generic = generic::read(file, isPrg);
        QCOMPARE(read.ok(), generic.ok());
        // When the generic reader refuses the bytes, the forced reader must give the same error.
        // There is no document to compare then, so the test ends here.
        if (!generic) {
            QCOMPARE(read.error(), generic.error());
            return;
        }
        QCOMPARE(textOf(read->document), textOf(generic->document));
        QCOMPARE(read->assumption, generic->assumption);
        // The text is the generic reader's, but the document is named after the format that was
        // asked for.
        QCOMPARE(read->document.kind, format.option->importName + " document");
    }

    // Through --document, as the format is asked for and as it is told: a program's load address
    // comes before PaperClip's zero bytes or is two of them, and is Bank Street Writer's $8000
    // at every place; the warning says the layout is the published one, or what the generic
    // reading assumed of bytes that do not fit it.
    void publishedLayoutsAtEachPlace_data() {
        QTest::addColumn<QString>("as");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("warning");
        // The same two lines are stored by both layouts, so nearly all rows can expect the same
        // text.
        const QByteArray essay = paperClip("Dear reader,\nthe end.\n");
        const QByteArray story = bankStreet("Dear reader,\nthe end.\n");
        const QByteArray address = bytes({0x01, 0x08});
        const QByteArray text = "Dear reader,\nthe end.\n";
        const QByteArray paperClipSaid =
            "read by the published PaperClip layout, not yet confirmed on a real file";
        const QByteArray afterAddress = "read after a program's load address by the published "
                                        "PaperClip layout, not yet confirmed on a real file";
        const QByteArray bankStreetSaid = "read by the published Bank Street Writer layout, not "
                                          "yet confirmed on a real file";
        const QByteArray noProgram = ", after its load address $8000, although the file is no "
                                     "program";
        const QByteArray crSaid = "; its paragraphs end at CR, which the layout does not give";
        // Every row of the loop runs twice, for a file in a folder and for one inside a disk
        // image.
        for (const char* folder : {"", "disk.d64/"}) {
            // The return type is written out so that the lambda hands on the reference to the row.
            // With a plain auto return it would try to copy it.
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::addRow("%s%s", *folder ? "in an image, " : "", what);
            };
            row("PaperClip, SEQ") << "paperclip" << folder + QString("essay.seq") << essay << text
                                  << paperClipSaid;
            row("PaperClip, PRG") << "paperclip" << folder + QString("essay.prg") << address + essay
                                  << text << afterAddress;
            row("PaperClip, PRG from its first byte")
                << "paperclip" << folder + QString("essay.prg") << essay << text
                << paperClipSaid + ", the program's load address two of its 16 zero bytes";
            row("Bank Street Writer, PRG") << "bankstreet" << folder + QString("story.prg") << story
                                           << text << bankStreetSaid + crSaid;
            row("Bank Street Writer, SEQ") << "bankstreet" << folder + QString("story.seq") << story
                                           << text << bankStreetSaid + noProgram + crSaid;
        }
        // The extension does not say program, so the address bytes $01 $08 are read as the letters
        // a and h and the sixteen zero bytes as @, in the generic reading.
        QTest::newRow("PaperClip, a load address where the place says no program")
            << "paperclip"
            << "essay.pc3" << address + essay
            << QByteArray("ah@@@@@@@@@@@@@@@@Dear reader,\nthe end.\n")
            << QByteArray("read as screen-code text; its paragraphs end at byte $1f");
        // mid(2) takes off the address $8000, and another one is put in its place. The layout no
        // longer fits, and the two closing zero bytes show up as codes.
        QTest::newRow("Bank Street Writer, another load address")
            << "bankstreet"
            << "story.prg" << address + story.mid(2)
            << QByteArray("Dear reader,\nthe end.\n{$00}{$00}")
            << QByteArray("read as PETSCII text after a program's load address; its paragraphs "
                          "end at CR, and its format codes are shown as {names}");
    }
    void publishedLayoutsAtEachPlace() {
        QFETCH(QString, as);
        QFETCH(QString, place);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, warning);
        TestTree tree;
        tree.renew();
        // The part after the last slash is the file's name, in the image or in the folder.
        const QString name = place.section(u'/', -1);
        if (place.contains(u'/')) {
            // The image is built in memory, given the file under its name and then written out,
            // before the program is run on the path inside it.
            auto image = containerFormats::open("disk.d64", blankD64());
            QVERIFY(image.ok());
            QVERIFY((*image)->writeNamed(name, file).ok());
            QVERIFY(writeFile(tree.at("disk.d64"), (*image)->bytes()));
        } else {
            QVERIFY(writeFile(tree.at(name), file));
        }
        // First with the format named, then without, where the program has to choose by itself.
        // Both must give the same output and the same warning.
        for (const QStringList& asked : {QStringList{"--as", as}, QStringList{}}) {
            const ProgramRun read =
                textconvert(QStringList{"--document"} + asked + QStringList{tree.at(place)});
            QCOMPARE(read.status, 0);
            QCOMPARE(read.out, text);
            // The whole error output is compared, so a second warning would fail the test as well.
            QCOMPARE(read.err,
                     "textconvert: " + tree.at(place).toUtf8() + ": warning: " + warning + "\n");
        }
    }

    // A PaperClip document through --document as text, Markdown and HTML: its styles, its
    // alignment, its header and footer and its page breaks where each form shows them.
    void paperClipThroughTheDocumentCommand() {
        TestTree tree;
        tree.renew();
        QVERIFY(
            writeFile(tree.at("report.pc3"),
                      paperClip("|hd[b]Report[/b]\n|ftLast words\n|cn1\nTitle\n|cn0\nSome "
                                "[b]bold[/b] and [i]italic[/i] x[sup]2[/sup]\n|pg\nThe end\n")));
        // Runs the program on the one file, with the form as its sole difference.
        const auto document = [&](const char* form) {
            return textconvert({"--document", "--format", form, tree.at("report.pc3")});
        };
        const ProgramRun text = document("text");
        QCOMPARE(text.status, 0);
        QCOMPARE(text.out, QByteArray("Title\nSome bold and italic x2\n\fThe end\n"));
        // Plain text has no place for the header and footer, so a second warning names them beside
        // the one about the layout.
        QVERIFY2(text.err.contains("warning: read by the published PaperClip layout") &&
                     text.err.contains("warning: not shown: the header and footer"),
                 text.err.constData());
        const ProgramRun markdown = document("markdown");
        QCOMPARE(markdown.status, 0);
        for (const char* part :
             {"Title", "**bold**", "*italic*", "x<sup>2</sup>", "\n---\n", "The end"})
            QVERIFY2(markdown.out.contains(part), part);
        // The header's word must not slip into the Markdown text, which shows the body alone.
        QVERIFY(!markdown.out.contains("Report"));
        const ProgramRun html = document("html");
        QCOMPARE(html.status, 0);
        const QString page = QString::fromUtf8(html.out);
        // The page as laid out: the header and footer on each of its two pages, the title
        // centred, so that its line starts further in than the text's.
        QCOMPARE(page.count(QLatin1String("<div class=\"page\"")), 2);
        QCOMPARE(page.count(QLatin1String("<b>Report</b>")), 2);
        QCOMPARE(page.count(QLatin1String("Last words")), 2);
        // Finds the line that starts with the given words and returns its left padding in pixels,
        // or -1 if there is none. The words go into the pattern as they are, so they may hold no
        // signs with a meaning in a regular expression.
        const auto lineStart = [&](const QString& words) {
            const QRegularExpression line(
                QStringLiteral("padding-left:(\\d+)px\">(?:<span[^>]*>)+%1").arg(words));
            const QRegularExpressionMatch found = line.match(page);
            return found.hasMatch() ? found.captured(1).toInt() : -1;
        };
        // This check has to come before the next one: with -1 for a line not found, the comparison
        // of the two starts could pass without meaning anything.
        QVERIFY(lineStart("Some ") >= 0);
        QVERIFY(lineStart("Title<") > lineStart("Some "));
        for (const char* part : {"<b>bold", "<i>italic", "<sup>2</sup>"})
            QVERIFY2(page.contains(QLatin1String(part)), part);
    }

    void detectionNamesTheDocument() {
        const GeosFile v20 = geoWriteDocument("Write Image V2.0");
        // The bytes are empty here, so the kind has to come from the GEOS file passed along with
        // them.
        QCOMPARE(documentKindName(documentKindOf({}, &v20)), QString("a geoWrite V2.0 document"));
        QCOMPARE(documentKindName(documentKindOf(cvt::build(geoWriteDocument("Write Image V1.1")))),
                 QString("a geoWrite V1.x document"));
        QCOMPARE(documentKindName(documentKindOf(cvt::build(*makeGeoWrite("x")))),
                 QString("a geoWrite V2.1 document"));
        GeosFile scrap = v20;
        // The class is padded to 20 zero-filled bytes, so it covers the old class string whole.
        // The records still hold the letter, which shows that the class decides.
        scrap.setInfoBytes(GeosFile::kClassAt,
                           QByteArray("Text  Scrap V2.0").leftJustified(20, '\0'));
        QVERIFY(documentKindOf({}, &scrap).isNone());
        QCOMPARE(documentKindName(documentKindOf(*makeSpeedScript("A letter.\nAnother line.\n"))),
                 QString("a SpeedScript document"));
        const QByteArray wwText = bytes({0x48, 0x09, 0x20, 0x18, 255, 0x01, 255});
        QCOMPARE(documentKindName(
                     documentKindOf(QByteArray(1, '\xff') + QByteArray(255, '\x08') + wwText)),
                 QString("a Word Writer 3 document"));
        // One $FF fewer than in the header of the layout test above, and it is still told as Word
        // Writer 5. The literal is split before the digits here too, and its length is 3 + 6 = 9.
        QCOMPARE(documentKindName(documentKindOf(QByteArray("\xfe\xff\xff"
                                                            "040401",
                                                            9) +
                                                 '\0' + wwText)),
                 QString("a Word Writer 5 document"));
        // Plain PETSCII lines carry no sign of a program that wrote them, so no kind is named. The
        // generic reader can still read them, as shown below.
        QVERIFY(documentKindOf("HELLO\rWORLD\r").isNone());
        // The reader the kind names, the generic one saying what it assumed.
        const QByteArray cvtBytes = cvt::build(v20);
        const auto geoWrite = readDocumentAs(documentKindOf(cvtBytes), cvtBytes);
        // A format read by its own known structure has nothing to assume, so the sentence stays
        // empty.
        QVERIFY(geoWrite.ok() && geoWrite->assumption.isEmpty());
        QCOMPARE(geoWrite->document.kind, QString("geoWrite V2.0 document"));
        const auto unknown = readDocumentAs(DocumentKind(), "HELLO\rWORLD\r");
        QCOMPARE(textOf(unknown->document), QByteArray("hello\nworld\n"));
        QCOMPARE(unknown->assumption, QString("read as PETSCII text; its paragraphs end at CR"));
        // Asked for by name, geoWrite refuses what is no CVT and does not fall back to the generic
        // reading.
        QVERIFY(!readDocumentAs(documentKindAsked(u"geowrite", {}), "not a CVT").ok());
        QVERIFY(documentKindOf(QByteArray(200, '\x90')).isNone());
    }
};

QTEST_GUILESS_MAIN(WordProcessorsTest)
#include "tst_word_processors.moc"
