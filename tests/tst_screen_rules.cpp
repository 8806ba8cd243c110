// The screen's pure rules, with no window: the automatic character set, the colours by name,
// the ANSI block and the replay of a stream over time.
#include "convert/C64ColorNames.h"
#include "convert/CommodoreScreen.h"
#include "convert/ScreenAnsi.h"
#include "convert/ScreenCharSet.h"
#include "convert/ScreenPlay.h"

#include <QRandomGenerator>
#include <QTest>

#include <optional>

// Lets a CharSet travel in a QVariant, which the CharSet columns of automaticSet's table and their
// QFETCH rely on. The macro specialises a Qt template, so it has to stand outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(CharSet)

namespace {

// Text as the lower/upper case set writes it: a-z as 65-90, A-Z as 193-218.
QByteArray mixedCase(const char* text) {
    // 'a' becomes 0x41 and 'Z' becomes 0xDA. Anything that is not a letter passes through
    // unchanged, so a test can put '\r' or a case code such as 0x8E straight into the text. The
    // text ends at its first zero byte.
    QByteArray out;
    for (const char* c = text; *c; ++c)
        out.append(*c >= 'a' && *c <= 'z'   ? char(*c - 'a' + 0x41)
                   : *c >= 'A' && *c <= 'Z' ? char(*c - 'A' + 0xC1)
                                            : *c);
    return out;
}

// One character cell of a terminal as the SGR escapes before it leave it: its paper, its ink,
// and whether it is in reverse video.
struct TerminalCell {
    // Also the value after a reset, so a cell whose paper was never set reads the same as one set
    // to 0x000000.
    std::uint32_t paper = 0;
    std::uint32_t ink = 0;
    bool reversed = false;
    std::uint32_t shownPaper() const { return reversed ? ink : paper; }
};

// Reads ANSI text as a terminal would, as lines of cells; `resetAtEnd` says whether each line
// ended with every attribute reset.
struct TerminalLines {
    QList<QList<TerminalCell>> lines;
    bool resetAtEnd = true;
};
// Keeps one running state and copies it into a cell for each character. The state carries over a
// newline, as on a terminal, so a colour left on at a line's end shows up in the next line's
// cells. Each escape must be an SGR sequence closed by 'm', because the scan continues from that
// 'm'.
TerminalLines readTerminal(const QByteArray& ansi) {
    TerminalLines read;
    read.lines.append(QList<TerminalCell>());
    TerminalCell state;
    bool justReset = false;
    for (qsizetype i = 0; i < ansi.size(); ++i) {
        const char c = ansi[i];
        if (c == '\x1b') {
            const qsizetype end = ansi.indexOf('m', i);
            // Skips the escape and the '[' after it: for ESC[0m at i = 0 the 'm' is at 3, and
            // mid(2, 1) gives "0".
            const QList<QByteArray> numbers = ansi.mid(i + 2, end - i - 2).split(';');
            for (qsizetype n = 0; n < numbers.size(); ++n) {
                const int code = numbers[n].toInt();
                if (code == 0)
                    state = TerminalCell();
                else if (code == 7 || code == 27)
                    state.reversed = code == 7;
                else if ((code == 38 || code == 48) && n + 4 < numbers.size()) {
                    // The form is 38;2;r;g;b, or 48 for the paper: n + 1 holds the 2, and
                    // 255;128;0 gives 0xFF8000.
                    const std::uint32_t rgb = numbers[n + 2].toUInt() << 16 |
                                              numbers[n + 3].toUInt() << 8 |
                                              numbers[n + 4].toUInt();
                    (code == 38 ? state.ink : state.paper) = rgb;
                    // Steps over the colour's parts, or a red of 7 would be taken for reverse
                    // video and a 0 for a reset. The loop's own ++n then reaches the next code.
                    n += 4;
                }
            }
            // Only a sequence that is exactly "0" counts. A reset followed by a colour in the same
            // sequence leaves an attribute set, so it does not end a line cleanly.
            justReset = numbers == QList<QByteArray>{"0"};
            i = end;
        } else if (c == '\n') {
            // One line that ends without a reset makes the result false for good. An empty line
            // after a reset line still counts as reset, since nothing has been set in between.
            read.resetAtEnd = read.resetAtEnd && justReset;
            read.lines.append(QList<TerminalCell>());
        } else {
            // A character: its first byte in UTF-8.
            if ((std::uint8_t(c) & 0xC0) != 0x80)
                read.lines.last().append(state);
            justReset = false;
        }
    }
    // The last line has no newline after it, so its ending is judged here.
    read.resetAtEnd = read.resetAtEnd && justReset;
    return read;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a matching _data slot once for every
// row that one adds. The random tests use fixed seeds, so a failing stream comes back on the next
// run.
class ScreenRulesTest : public QObject {
    Q_OBJECT
private slots:
    void automaticSet_data() {
        // "suggested" is the set the stream's text calls for, "start" the one the screen begins
        // in. They differ where a leading code 14 does the switching itself: the screen starts in
        // upper case and the stream turns it to lower.
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<CharSet>("suggested");
        QTest::addColumn<CharSet>("start");
        const CharSet upper = CharSet::UpperGraphics;
        const CharSet lower = CharSet::LowerUpper;
        QTest::newRow("empty") << QByteArray() << upper << upper;
        QTest::newRow("mixed case, no case code")
            << QByteArray("\x93\x05") + mixedCase("Welcome to the Board!\rPress any key.") << lower
            << lower;
        QTest::newRow("mixed case with capitals-only words")
            << mixedCase("Welcome to the BBS of PETSCII fans, Sysop Bob") << lower << lower;
        QTest::newRow("capitals only, the upper case set")
            << QByteArray("HELLO WORLD\rREADY.") << upper << upper;
        QTest::newRow("graphics art, no letters")
            << QByteArray(
                   "\x93\x9e\xb0\xc0\xc0\xae\r\xdd\xa6\xa6\xdd\r\xad\xc0\xc0\xbd\x12\xa0\xa0")
            << upper << upper;
        // 0xD5, 0xC9, 0xCA and 0xCB are capitals in the lower/upper case set, and MENU would be
        // small letters there. Both kinds of letter code are present, yet the stream must still
        // count as graphics.
        QTest::newRow("graphics around a title")
            << QByteArray("\xb0\xc3\xc3\xc3\xae\r\xdd MENU \xdd\r\xc0\xd5\xc9\xca\xcb\r") << upper
            << upper;
        // ABC becomes 0xC1 to 0xC3, which continues the run begun by 0xC0 and 0xC3. With no small
        // letter beside them the five codes read as a drawn line.
        QTest::newRow("a capital in a line of graphics is no word")
            << QByteArray("\xc0\xc3") + mixedCase("ABC") << upper << upper;
        QTest::newRow("code 14 first") << QByteArray("\x93\x0eHELLO") << lower << upper;
        QTest::newRow("code 142 first, words after")
            << QByteArray("\x05\x8e") + mixedCase("Hello World") << upper << upper;
        QTest::newRow("letters before the code decide")
            << mixedCase("Hello World\x8e") << lower << lower;
    }
    void automaticSet() {
        QFETCH(QByteArray, stream);
        QFETCH(CharSet, suggested);
        QFETCH(CharSet, start);
        QCOMPARE(suggestedSet(stream), suggested);
        QCOMPARE(startSetOf(SetChoice::Automatic, stream), start);
        QCOMPARE(startSetOf(SetChoice::Upper, stream), CharSet::UpperGraphics);
        QCOMPARE(startSetOf(SetChoice::Lower, stream), CharSet::LowerUpper);
        // Whatever it starts in, the screen ends in the set suggested when no code follows.
        if (!stream.contains('\x0e') && !stream.contains('\x8e'))
            QCOMPARE(screenAfter(stream, stream.size(), {}).charSet(), suggested);
    }

    // Random streams: always one of the two sets; a case code before any letter decides.
    void automaticSetOnRandomStreams() {
        QRandomGenerator random(25);
        for (int round = 0; round < 3000; ++round) {
            // The length runs from 0 to 199, so empty streams are tried as well.
            QByteArray stream(random.bounded(200), Qt::Uninitialized);
            for (char& byte : stream)
                byte = char(random.bounded(256));
            const CharSet set = suggestedSet(stream);
            QVERIFY(set == CharSet::UpperGraphics || set == CharSet::LowerUpper);
            // Weighed as it arrives in blocks of one to five bytes, it and a stream of letters,
            // spaces and case codes (words and runs across the blocks' ends) suggest the same.
            QByteArray letters(random.bounded(40), Qt::Uninitialized);
            for (char& byte : letters)
                byte = "AbZ\xc1\xda\xc5 .\xa0\r\x0e\x8e"[random.bounded(12)];
            for (const QByteArray& whole : {stream, letters}) {
                // Fed piece by piece, the suggestion has to remember a word or run that a block's
                // end cuts in two. The upper bound of bounded is exclusive, so blocks are 1 to 5
                // bytes, and the last is cut to what remains.
                SetSuggestion inBlocks;
                for (qsizetype at = 0; at < whole.size();) {
                    const qsizetype size =
                        std::min(whole.size() - at, qsizetype(random.bounded(1, 6)));
                    inBlocks.add(QByteArrayView(whole).sliced(at, size));
                    at += size;
                }
                QCOMPARE(inBlocks.suggested(), suggestedSet(whole));
                QCOMPARE(inBlocks.automaticStart(), startSetOf(SetChoice::Automatic, whole));
            }
            QByteArray led;
            for (int i = random.bounded(10); i > 0; --i)
                led.append(char(random.bounded(0x20, 0x41))); // signs and digits, no letters
            const bool toLower = random.bounded(2);
            led.append(toLower ? '\x0e' : '\x8e');
            // Whatever the random bytes after the case code hold, further case codes included,
            // they must not change the answer.
            QCOMPARE(suggestedSet(led + stream),
                     toLower ? CharSet::LowerUpper : CharSet::UpperGraphics);
        }
    }

    void setChoiceNames() {
        for (const SetChoice choice : {SetChoice::Automatic, SetChoice::Upper, SetChoice::Lower})
            QCOMPARE(setChoiceNamed(nameOf(choice).latin1()), choice);
        // A short form is accepted besides the name that nameOf gives, while an unknown or empty
        // name yields no choice instead of a default.
        QCOMPARE(setChoiceNamed("auto"), SetChoice::Automatic);
        QCOMPARE(setChoiceNamed("mixed"), std::nullopt);
        QCOMPARE(setChoiceNamed(""), std::nullopt);
    }

    // The rows fix what a name may look like: a number from 0 to 15, or words in either letter
    // case, joined by a space, a hyphen or nothing, with grey or gray. "light" alone is only part
    // of a name and gives no colour.
    void colorNames_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("color"); // -1: no colour
        QTest::newRow("0") << QByteArray("0") << 0;
        QTest::newRow("15") << QByteArray("15") << 15;
        QTest::newRow("16") << QByteArray("16") << -1;
        QTest::newRow("-1") << QByteArray("-1") << -1;
        QTest::newRow("blue") << QByteArray("blue") << int(kBlue);
        QTest::newRow("Light Blue") << QByteArray("Light Blue") << int(kLightBlue);
        QTest::newRow("light-grey") << QByteArray("light-grey") << int(kLightGrey);
        QTest::newRow("lightgray") << QByteArray("lightgray") << int(kLightGrey);
        QTest::newRow("DARK GREY") << QByteArray("DARK GREY") << int(kDarkGrey);
        QTest::newRow("gray") << QByteArray("gray") << int(kGrey);
        QTest::newRow("empty") << QByteArray() << -1;
        QTest::newRow("pink") << QByteArray("pink") << -1;
        QTest::newRow("light") << QByteArray("light") << -1;
    }
    void colorNames() {
        QFETCH(QByteArray, text);
        QFETCH(int, color);
        const auto named = colorNamed(text);
        QCOMPARE(named ? int(*named) : -1, color);
    }
    // The round trip also fails if two colours share a name, since one of them would come back as
    // the other.
    void everyColorByItsName() {
        for (int color = 0; color < 16; ++color)
            QCOMPARE(colorNamed(colorName(std::uint8_t(color)).latin1()),
                     std::optional(std::uint8_t(color)));
    }

    // Every row 40 cells on the background, empty rows too, reversed cells in their colour,
    // each row reset at its end; with the border, 4 cells each side and a row above and below
    // in the border colour, reverse video never reaching into it.
    void ansiBlock_data() {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("border");
        // A red A, a reversed green blank, and a row ending in a reversed white cell.
        const QByteArray cells = QByteArray("\x1c"
                                            "A\x12\x1e \x92\r\x05") +
                                 QByteArray(39, 'B') + "\x12\xa0";
        // The 39 letters and the reversed cell fill all 40 columns, so when framed the reversed
        // cell touches the right border, where reverse video left on would show.
        QTest::newRow("plain") << cells << false;
        QTest::newRow("framed") << cells << true;
        QTest::newRow("30 rows framed") << cells + QByteArray(30, '\r') << true;
        QTest::newRow("empty framed") << QByteArray() << true;
    }
    void ansiBlock() {
        QFETCH(QByteArray, stream);
        QFETCH(bool, border);
        // Background and border differ, so a cell painted with the wrong one of the two is
        // noticed.
        CommodoreScreen screen(CharSet::UpperGraphics, kBlack, kOrange);
        screen.print(stream);
        const TerminalLines read = readTerminal(ansiRowsOf(screen, border));
        const int frame = border ? 1 : 0;
        QCOMPARE(read.lines.size(), screen.rows() + 2 * frame);
        QVERIFY(read.resetAtEnd);
        for (qsizetype y = 0; y < read.lines.size(); ++y) {
            const QList<TerminalCell>& line = read.lines[y];
            QCOMPARE(line.size(), 40 + 8 * frame);
            for (qsizetype x = 0; x < line.size(); ++x) {
                const int row = int(y) - frame;
                const int column = int(x) - 4 * frame;
                const bool inside = row >= 0 && row < screen.rows() && column >= 0 && column < 40;
                if (!inside) {
                    QCOMPARE(line[x].shownPaper(), kC64Rgb[kOrange]);
                    continue;
                }
                const ScreenCell& cell = screen.cell(row, column);
                QCOMPARE(line[x].shownPaper(),
                         cell.reversed ? kC64Rgb[cell.color] : kC64Rgb[kBlack]);
            }
        }
    }

    // A byte takes ten bits on the line, so 2400 baud brings 240 bytes a second. Part of a byte
    // does not count: 4 ms at that speed is 0.96 of a byte and gives 0. A time before the start
    // gives 0 too.
    void bytesArriveAtTheLinesRate_data() {
        QTest::addColumn<int>("speed");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<qsizetype>("bytes");
        QTest::newRow("300 baud, 1 s") << int(PlaySpeed::Baud300) << qint64(1000) << qsizetype(30);
        QTest::newRow("1200 baud, 2.5 s")
            << int(PlaySpeed::Baud1200) << qint64(2500) << qsizetype(300);
        QTest::newRow("2400 baud, 1 s")
            << int(PlaySpeed::Baud2400) << qint64(1000) << qsizetype(240);
        QTest::newRow("2400 baud, 4 ms") << int(PlaySpeed::Baud2400) << qint64(4) << qsizetype(0);
        QTest::newRow("9600 baud, 0.5 s")
            << int(PlaySpeed::Baud9600) << qint64(500) << qsizetype(480);
        QTest::newRow("as fast as drawn, 1 s")
            << int(PlaySpeed::AsFastAsDrawn) << qint64(1000) << qsizetype(60000);
        QTest::newRow("before the start")
            << int(PlaySpeed::Baud2400) << qint64(-50) << qsizetype(0);
    }
    void bytesArriveAtTheLinesRate() {
        QFETCH(int, speed);
        QFETCH(qint64, ms);
        QFETCH(qsizetype, bytes);
        QCOMPARE(bytesArrivedBy(PlaySpeed(speed), ms), bytes);
    }

    // The replay hands out each byte once, in order, whatever the steps of time (a clock that
    // goes back hands out nothing), and the screen after N bytes is the first N bytes printed.
    void replayHandsOutTheStreamInOrder() {
        QRandomGenerator random(64);
        QByteArray stream(5000, Qt::Uninitialized);
        for (char& byte : stream)
            byte = char(random.bounded(256));
        ScreenPlay play(stream, PlaySpeed::Baud9600);
        QByteArray handed;
        qint64 ms = 0;
        qint64 latest = 0;
        while (!play.finished()) {
            // Steps run from -20 to 199 ms, so the clock sometimes goes back. The expected count
            // therefore follows the latest time reached, not the current one.
            ms += random.bounded(-20, 200);
            latest = std::max(latest, ms);
            handed += play.arrivedBy(ms).toByteArray();
            QCOMPARE(play.handedOut(), handed.size());
            QCOMPARE(handed.size(),
                     std::min(stream.size(), bytesArrivedBy(PlaySpeed::Baud9600, latest)));
        }
        QCOMPARE(handed, stream);

        const ScreenLook look{SetChoice::Lower, kBlack, kWhite};
        // Counts outside the stream are clamped: -1 prints nothing and 9999 prints all 5000 bytes.
        for (const qsizetype count :
             {qsizetype(-1), qsizetype(0), qsizetype(777), qsizetype(9999)}) {
            CommodoreScreen expected(CharSet::LowerUpper, kBlack, kWhite);
            expected.print(QByteArrayView(stream).first(std::clamp<qsizetype>(count, 0, 5000)));
            const CommodoreScreen after = screenAfter(stream, count, look);
            QCOMPARE(after.rows(), expected.rows());
            QCOMPARE(after.background(), kBlack);
            QCOMPARE(after.border(), kWhite);
            QCOMPARE(after.unicodeRows(), expected.unicodeRows());
            QCOMPARE(ansiRowsOf(after, true), ansiRowsOf(expected, true));
        }
    }

    // The times lie on both sides of the changes at 333.3 and 666.7 ms. The cursor shows in the
    // first third and every second one after it; 1200 ms falls in the fourth, so it is hidden.
    void cursorBlinksAThirdOfASecond() {
        for (const auto& [ms, shown] : {std::pair{0, true},
                                        {332, true},
                                        {334, false},
                                        {665, false},
                                        {667, true},
                                        {1200, false}})
            QCOMPARE(ScreenPlay::cursorShownAt(ms), shown);
    }
};

// Creates no application object, so tests added here must not use widgets or anything else that
// needs one.
QTEST_APPLESS_MAIN(ScreenRulesTest)
#include "tst_screen_rules.moc"
