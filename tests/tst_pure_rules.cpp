// The pure rules, as tables of cases, with no window: the character rules, number texts, the
// Word Writer 5 byte rule, the pattern and save-extension rules, paths, the font answers, the
// Commodore character sets and the screen a stream prints.
#include "chooser/DriveList.h"
#include "convert/CommodoreScreen.h"
#include "convert/CommodoreText.h"
#include "convert/NamedCodes.h"
#include "convert/NumberText.h"
#include "convert/PatternRule.h"
#include "convert/PetsciiRules.h"
#include "convert/SaveExtension.h"
#include "convert/StreamRules.h"
#include "convert/WW5Filter.h"
#include "io/Location.h"
#include "prefs/FontAnswer.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Byte i of the result has the code i, so a test can use a byte's position as its code. The
// strings built from it hold zero bytes and both set switches, 14 and 142.
QByteArray everyByte() {
    QByteArray bytes;
    // The counter is an int because an 8 bit one would wrap from 255 to 0 and never reach 256.
    for (int c = 0; c < 256; ++c)
        bytes.append(char(c));
    return bytes;
}

// The piece is read as a C string, so it ends at its first zero byte and cannot carry one. A
// stream with a zero in it is given as a QByteArray with an explicit size instead.
QByteArray times(int count, const char* piece) {
    return QByteArray(piece).repeated(count);
}

// Prints a stream and gives its text, cursor and height, the screen's measure of each case.
struct Printed {
    QString text;
    // The cursor's row and column count from 0, while rows is a height. A cursor on row 30
    // therefore goes with 31 rows.
    int row, column, rows;
};
// A new screen is made for each call, so no cursor, colour or set carries over from one case to
// the next. Without a second argument the stream starts in the upper case and graphics set.
Printed printed(const QByteArray& stream, CharSet start = CharSet::UpperGraphics) {
    CommodoreScreen screen(start);
    screen.print(stream);
    // The screen gives its rows as UTF-8 bytes, which are decoded here so that cases can be
    // compared as QString. The members are filled by position, so their order in Printed matters.
    return {QString::fromUtf8(screen.unicodeRows()), screen.cursorRow(), screen.cursorColumn(),
            screen.rows()};
}

} // namespace

// Qt Test pairs each slot ending in _data with the slot of the same name without it, and runs that
// slot once for each row. The name and type in a QFETCH must match the column added by the _data
// slot, or the test stops at that point. Slots without a _data partner run once and loop over
// their own cases. The class keeps no fields, so the tests do not depend on their order.
class PureRules : public QObject {
    Q_OBJECT
private slots:
    void numberText_data() {
        // The column type is qlonglong, and the rows use LL literals because the streamed type
        // must match the column's type exactly; a plain int would be refused at run time.
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("caption");
        // A number that is not negative has a blank where the minus sign would stand: 12 gives "
        // 12" and -3 gives "-3". The caption is the same text with " Bytes" after it, so it starts
        // with that blank too.
        QTest::newRow("zero") << 0LL << " 0"
                              << " 0 Bytes";
        QTest::newRow("twelve") << 12LL << " 12"
                                << " 12 Bytes";
        QTest::newRow("max pane") << 32767LL << " 32767"
                                  << " 32767 Bytes";
        // Large values are written as plain digits, with no separators between groups and no
        // exponent.
        QTest::newRow("large") << 16777216LL << " 16777216"
                               << " 16777216 Bytes";
        QTest::newRow("negative") << -3LL << "-3"
                                  << "-3 Bytes";
    }
    void numberText() {
        QFETCH(qlonglong, value);
        QFETCH(QString, number);
        QFETCH(QString, caption);
        QCOMPARE(NumberText(value), number);
        QCOMPARE(ByteCountCaption(value), caption);
    }

    // Every code 0..255, checked against the range table: each range with the offset each rule
    // adds to the codes in it.
    void everyCodeBothWays_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("toSeqOffset");
        QTest::addColumn<int>("fromSeqOffset");
        // The eight ranges follow one another with no gap or overlap from 0 to 255, so the loops
        // of all rows together reach each code once. A range that is changed needs its neighbour
        // changed with it.
        QTest::newRow("0-64") << 0 << 64 << 0 << 0;
        // A capital goes up by 128 towards SEQ, 65 to 193, and by 32 on the way from SEQ, 65 to
        // 97. The same code thus means a capital on one side and a small letter on the other.
        QTest::newRow("65-90 capitals") << 65 << 90 << 128 << 32;
        QTest::newRow("91-96") << 91 << 96 << 0 << 0;
        // Small letters move down by 32 towards SEQ, 97 to 65, but stay as they are when read from
        // SEQ. This is one reason why the two rules do not undo each other for every code.
        QTest::newRow("97-122 small") << 97 << 122 << -32 << 0;
        QTest::newRow("123-128") << 123 << 128 << 0 << 0;
        // Codes above 128 lose 128 when read from SEQ, so 129 becomes 1 and 141 becomes 13, while
        // the rule towards SEQ leaves them alone.
        QTest::newRow("129-192") << 129 << 192 << 0 << -128;
        QTest::newRow("193-218") << 193 << 218 << 0 << -128;
        QTest::newRow("219-255") << 219 << 255 << 0 << -128;
    }
    void everyCodeBothWays() {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, toSeqOffset);
        QFETCH(int, fromSeqOffset);
        // An int counter lets the last range end at 255; a byte counter could never exceed it and
        // the loop would not stop.
        for (int c = first; c <= last; ++c) {
            // The results are widened to int so that a failure shows numbers and not characters.
            // The sums stay within a byte: the highest capital gives 90 + 128 = 218.
            QCOMPARE(int(ToSEQCode(std::uint8_t(c))), c + toSeqOffset);
            QCOMPARE(int(FromSEQCode(std::uint8_t(c))), c + fromSeqOffset);
        }
    }

    void tellingRows_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("toSeq");
        QTest::addColumn<int>("fromSeq");
        // Each triple is a code, its value towards SEQ and its value from SEQ. Most of the codes
        // sit at the edges of the ranges above, such as 64 and 65 or 128 and 129, where a wrong
        // comparison shows first. The values are written out here and not computed from offsets.
        const int rows[][3] = {{10, 10, 10},    {13, 13, 13},   {32, 32, 32},    {64, 64, 64},
                               {65, 193, 97},   {90, 218, 122}, {97, 65, 97},    {122, 90, 122},
                               {128, 128, 128}, {129, 129, 1},  {141, 141, 13},  {160, 160, 32},
                               {192, 192, 64},  {193, 193, 65}, {218, 218, 90},  {219, 219, 91},
                               {224, 224, 96},  {225, 225, 97}, {250, 250, 122}, {251, 251, 123},
                               {255, 255, 127}};
        // The code itself becomes the row's name, so a code listed twice would give two rows that
        // cannot be told apart in the results.
        for (const auto& row : rows)
            QTest::addRow("%d", row[0]) << row[0] << row[1] << row[2];
    }
    void tellingRows() {
        QFETCH(int, code);
        QFETCH(int, toSeq);
        QFETCH(int, fromSeq);
        QCOMPARE(int(ToSEQCode(std::uint8_t(code))), toSeq);
        QCOMPARE(int(FromSEQCode(std::uint8_t(code))), fromSeq);
    }

    // The two rules are not inverses over all codes, and this test pins down where they differ.
    // Going to SEQ and back keeps 0 to 128; the other order keeps the capitals' codes 193 to 218
    // but folds other codes together.
    void roundTrips() {
        for (int c = 0; c < 256; ++c) {
            const int there = FromSEQCode(ToSEQCode(std::uint8_t(c)));
            // Up to 128 the trip returns the code: 65 goes to 193 and back to 65, 97 to 65 and
            // back to 97. From 129 on, the first step changes nothing and the second takes 128
            // off, so 200 comes back as 72.
            QCOMPARE(there, c <= 128 ? c : c - 128);
            const int back = ToSEQCode(FromSEQCode(std::uint8_t(c)));
            // The codes that none of the branches names come back unchanged. For 193 to 218 that
            // takes two real steps: 193 becomes 65, and 65 becomes 193 again.
            int expected = c;
            // Codes 97 to 122 are untouched by the first step and lowered by the second, so 97
            // ends as 65. Codes 225 to 250 go through both: 225 - 128 = 97, then 97 - 32 = 65,
            // which is the 160 in the last branch.
            if (c >= 97 && c <= 122)
                expected = c - 32;
            else if ((c >= 129 && c <= 192) || (c >= 219 && c <= 224) || (c >= 251))
                expected = c - 128;
            else if (c >= 225 && c <= 250)
                expected = c - 160;
            QCOMPARE(back, expected);
        }
    }

    void wholeTextsKeepLengthAndOrder() {
        const QByteArray hello("Hello\r\n");
        // 'H' is 72 and becomes 200, which is \xc8, and the small letters become 65 to 90. The
        // literal is split because the E after \xc8 would otherwise be read as another hex digit.
        // The CR and LF both pass through, so the length stays the same.
        QCOMPARE(toSEQText(hello), QByteArray("\xc8"
                                              "ELLO\r\n"));
        // The bytes are 193, 65 and 160, which become 'A', 'a' and a blank; the shifted blank is
        // 160 - 128 = 32.
        const QByteArray pet("\xc1\x41\xa0\r\n");
        QCOMPARE(fromSEQText(pet), QByteArray("Aa \r\n"));
        QByteArray all;
        for (int c = 0; c < 256; ++c)
            all.append(char(c));
        // The whole-text loops are written apart from the per-code rules; they must agree.
        const QByteArray toSeq = toSEQText(all);
        const QByteArray fromSeq = fromSEQText(all);
        // The lengths are checked before the loop because it indexes both results up to 255. A
        // failing QCOMPARE leaves the test at once.
        QCOMPARE(toSeq.size(), 256);
        QCOMPARE(fromSeq.size(), 256);
        for (int c = 0; c < 256; ++c) {
            // A plain char may be signed, so each byte is made unsigned before it is compared with
            // the rule's code.
            QCOMPARE(std::uint8_t(toSeq[c]), ToSEQCode(std::uint8_t(c)));
            QCOMPARE(std::uint8_t(fromSeq[c]), FromSEQCode(std::uint8_t(c)));
        }
        // A view with no data behind it must give an empty text as well.
        QVERIFY(toSEQText(QByteArrayView()).isEmpty());
    }

    void saveExtension_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("extension");
        // The extension is taken from inside the parentheses after the star, and its letter case
        // is kept: "(*.TXT)" gives ".TXT". The lower case ".txt" in later rows is the fallback.
        QTest::newRow("txt entry") << "(*.TXT)"
                                   << ".TXT";
        QTest::newRow("seq entry") << "(*.SEQ)"
                                   << ".SEQ";
        // A star in place of an extension names none, so the fallback is used.
        QTest::newRow("all files") << "(*.*)"
                                   << ".txt";
        // A word typed without parentheses counts as an extension too. "doc", ".doc" and "*.doc"
        // style texts all lead to one dot followed by the word.
        QTest::newRow("typed word") << "doc"
                                    << ".doc";
        QTest::newRow("typed with dot") << ".doc"
                                        << ".doc";
        QTest::newRow("typed star dot") << "*.md"
                                        << ".md";
        QTest::newRow("empty") << ""
                               << ".txt";
        QTest::newRow("empty parentheses") << "()"
                                           << ".txt";
        // A wildcard within the extension could not be part of a file's name, so the whole entry
        // gives way to ".txt" and is not trimmed down to some part of it.
        QTest::newRow("question mark") << "(*.T?T)"
                                       << ".txt";
        // Text with a path separator is not used at all. Appending it to a name would change the
        // folder as well as the ending.
        QTest::newRow("separator") << "../x"
                                   << ".txt";
        QTest::newRow("unclosed") << "(*.TXT"
                                  << ".txt";
    }
    void saveExtension() {
        QFETCH(QString, box);
        QFETCH(QString, extension);
        QCOMPARE(saveExtensionFromBox(box), extension);
    }

    void patternRule_data() {
        QTest::addColumn<QString>("text");
        // The pattern column needs a marker of its own for "no pattern found", since an empty
        // string is a real result here: "()" gives an empty pattern, while an empty text gives
        // none.
        QTest::addColumn<QString>("pattern"); // "<keep>" where the previous pattern stays
        QTest::newRow("entry") << "(*.WW5)"
                               << "*.WW5";
        QTest::newRow("all") << "(*.*)"
                             << "*.*";
        QTest::newRow("text around") << "Docs (*.doc) here"
                                     << "*.doc";
        // The closing parenthesis is what decides. With no opening one before it, the pattern runs
        // from the start of the text, so "*.txt)" gives "*.txt" and a lone ")" gives an empty
        // pattern.
        QTest::newRow("no open parenthesis") << "*.txt)"
                                             << "*.txt";
        QTest::newRow("empty parentheses") << "()"
                                           << "";
        QTest::newRow("lone close") << ")"
                                    << "";
        QTest::newRow("no close parenthesis") << "(*.txt"
                                              << "<keep>";
        QTest::newRow("no parentheses") << "doc"
                                        << "<keep>";
        QTest::newRow("close before open") << ")(*.x"
                                           << "<keep>";
        // The first closing parenthesis stands before the opening one, and the later pair does not
        // rescue the text: "a)(b)" finds nothing, not "b".
        QTest::newRow("close before open with close after") << "a)(b)"
                                                            << "<keep>";
        QTest::newRow("empty") << ""
                               << "<keep>";
    }
    void patternRule() {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        const auto found = patternFromExtensionText(text);
        // Whether anything was found is compared first, so an empty pattern and no pattern cannot
        // pass for each other.
        QCOMPARE(found.has_value(), pattern != "<keep>");
        if (found)
            QCOMPARE(*found, pattern);
    }

    void driveOfAPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("drive");
#ifndef Q_OS_WIN
        QTest::newRow("root itself") << "/"
                                     << "/";
        QTest::newRow("below the root") << "/home/user"
                                        << "/";
        QTest::newRow("a mount point itself") << "/mnt/data"
                                              << "/mnt/data";
        QTest::newRow("below a mount point") << "/mnt/data/games"
                                             << "/mnt/data";
        // A drive matches only where its name ends at a path separator or at the end of the path.
        // "/mnt/database" starts with the letters of "/mnt/data" but lies below "/".
        QTest::newRow("a name that only starts alike") << "/mnt/database"
                                                       << "/";
        // Three drives contain this path: "/", "/mnt/data" and "/mnt/data/usb". The longest one is
        // the answer.
        QTest::newRow("the deepest mount wins") << "/mnt/data/usb/x"
                                                << "/mnt/data/usb";
#else
        // Drive letters in the native spelling, in either case.
        QTest::newRow("a drive itself") << "C:\\"
                                        << "C:\\";
        QTest::newRow("below a drive") << "C:\\Users\\me"
                                       << "C:\\";
        // The comparison ignores letter case, but the answer is the drive as the list spells it:
        // "d:\games\x" gives "D:\". The mounted folder in the next row is likewise returned in
        // small letters.
        QTest::newRow("another drive, lower case") << "d:\\games\\x"
                                                   << "D:\\";
        QTest::newRow("a folder mounted on a drive wins") << "D:\\Mnt\\USB\\x"
                                                          << "D:\\mnt\\usb";
        // A path on none of the listed drives gives an empty text. The other platform's rows have
        // no such case, since "/" contains each absolute path.
        QTest::newRow("on no drive") << "E:\\x"
                                     << "";
#endif
    }
    void driveOfAPath() {
        QFETCH(QString, path);
        QFETCH(QString, drive);
#ifdef Q_OS_WIN
        const QStringList drives = {"C:\\", "D:\\", "D:\\mnt\\usb"};
#else
        // The root comes first in the list, so taking the first drive that fits would give "/" for
        // "/mnt/data/games". The list is handed in, which keeps the result free of the drives that
        // the test machine has.
        const QStringList drives = {"/", "/mnt/data", "/mnt/data/usb"};
#endif
        QCOMPARE(DriveList::driveOf(drives, path), drive);
    }

    // One '/' between a folder and a name, whether or not the folder ends in one as a root does.
    void joinedPaths_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("joined");
        QTest::newRow("root") << "/"
                              << "a.txt"
                              << "/a.txt";
        QTest::newRow("folder") << "/home/user"
                                << "a.txt"
                                << "/home/user/a.txt";
        // Only '/' is used here, also after a drive letter. "C:/" already ends in one, so no
        // second is added.
        QTest::newRow("drive root") << "C:/"
                                    << "DOC.SEQ"
                                    << "C:/DOC.SEQ";
        QTest::newRow("drive folder") << "C:/DOCS"
                                      << "DOC.SEQ"
                                      << "C:/DOCS/DOC.SEQ";
        QTest::newRow("blanks") << "/tmp/my dir"
                                << "my file"
                                << "/tmp/my dir/my file";
        // An empty name still gets its separator, which leaves the folder's path with '/' at its
        // end.
        QTest::newRow("no name") << "/home/user"
                                 << ""
                                 << "/home/user/";
        // An empty folder adds no '/', because "/a.txt" would name a file in the root instead of
        // one relative to the current folder.
        QTest::newRow("no folder") << ""
                                   << "a.txt"
                                   << "a.txt";
    }
    void joinedPaths() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, joined);
        QCOMPARE(joinPath(folder, name), joined);
    }

    void faceAnswers_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("face"); // empty: no change
        QTest::newRow("1") << "1"
                           << "Arial";
        // Blanks around the number do not count, and neither does a fraction of zero: "2.0" picks
        // the same face as "2".
        QTest::newRow("blank 3") << " 3"
                                 << "MS Sans Serif";
        QTest::newRow("2.0") << "2.0"
                             << "Courier New";
        QTest::newRow("2 with blanks") << " 2  "
                                       << "Courier New";
        // None of these picks a face: numbers outside 1 to 3, a fraction, words, a number with
        // text after it, and "1e0", although its value is 1. The empty answer gets the row name
        // "empty", since its own text would leave the row without a name.
        for (const char* none : {"0", "4", "-1", "2.5", "Arial", "", "2 x", "1e0"})
            QTest::newRow(none[0] ? none : "empty") << QString(none) << QString();
    }
    void faceAnswers() {
        QFETCH(QString, answer);
        QFETCH(QString, face);
        // No answer and the empty face in the table both become an empty string here, so one
        // comparison serves the accepted and the refused rows.
        QCOMPARE(faceForAnswer(answer).value_or(QString()), face);
    }

    void sizeAnswers_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<double>("size"); // 0: no change
        // Both limits, 5 and 40, are accepted; 4.9 and 40.1 in the refused list lie just outside
        // them. Fractions between the limits are kept as typed.
        QTest::newRow("5") << "5" << 5.0;
        QTest::newRow("40") << "40" << 40.0;
        QTest::newRow("12.5") << "12.5" << 12.5;
        QTest::newRow("blanks") << " 7 " << 7.0;
        // The whole text must be a number, so "12pt" is refused and not read as 12.
        for (const char* none : {"4.9", "40.1", "0", "twelve", "", "12pt", "-12"})
            QTest::newRow(none[0] ? none : "empty") << QString(none) << 0.0;
    }
    void sizeAnswers() {
        QFETCH(QString, answer);
        QFETCH(double, size);
        // Zero can stand for "no change" because it lies below the smallest accepted size.
        QCOMPARE(double(sizeForAnswer(answer).value_or(0)), size);
    }

    void ww5EveryByteValue_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // The marker 999 is outside what any offset between two byte values can be, so it cannot
        // be mistaken for a real one.
        QTest::addColumn<int>("offset"); // 999: dropped
        // The kept bytes all end up between 32 and 126: 0 to 30 become 96 to 126, 32 to 126 stay,
        // and 128 to 222 become 32 to 126. The dropped 31, 127 and 223 are the ones that would
        // land on 127, as 31 + 96 and 223 - 96 do.
        QTest::newRow("0-30") << 0 << 30 << 96;
        QTest::newRow("31") << 31 << 31 << 999;
        QTest::newRow("32-126") << 32 << 126 << 0;
        QTest::newRow("127") << 127 << 127 << 999;
        QTest::newRow("128-222") << 128 << 222 << -96;
        QTest::newRow("223-255") << 223 << 255 << 999;
    }
    void ww5EveryByteValue() {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, offset);
        for (int c = first; c <= last; ++c) {
            // The filter returns an optional value, so a dropped byte is told apart from a byte
            // whose result is 0.
            const auto kept = FilterWW5Byte(std::uint8_t(c));
            if (offset == 999)
                QVERIFY2(!kept, qPrintable(QString::number(c)));
            else
                QCOMPARE(int(*kept), c + offset);
        }
    }

    // Every code of both published maps, and nothing for the codes they leave out; 255 prints as
    // the machine prints it, as 126 does, where the maps give it 191's quadrant.
    void charactersMatchThePublishedMaps() {
        const std::pair<const char*, CharSet> maps[] = {{"C64IPRI.TXT", CharSet::UpperGraphics},
                                                        {"C64IALT.TXT", CharSet::LowerUpper}};
        for (const auto& [name, set] : maps) {
            // The maps are read from the folder named by TEXTCONVERT_DATA_DIR. If the variable is
            // not set or the file is absent, the open fails and the message names the map.
            QFile file(qEnvironmentVariable("TEXTCONVERT_DATA_DIR") + "/petscii-unicode/" + name);
            QVERIFY2(file.open(QIODevice::ReadOnly), name);
            // Each entry starts at 0, the value that unicodeOf gives for a code without a
            // character. Codes missing from the map are therefore checked too, and not just
            // skipped.
            char32_t expected[256] = {};
            int entries = 0;
            for (const QByteArray& line : file.readAll().split('\n')) {
                // Trimming takes off a CR left by splitting at LF. Lines that do not start with a
                // 0x field, such as headings and blank lines, are passed over.
                const QList<QByteArray> fields = line.trimmed().split('\t');
                if (fields.size() < 2 || !fields[0].startsWith("0x"))
                    continue;
                // Base 16 accepts the 0x prefix, so the fields need no cutting before they are
                // converted.
                expected[fields[0].toInt(nullptr, 16)] = char32_t(fields[1].toUInt(nullptr, 16));
                ++entries;
            }
            // The count shows that the file was read as intended; lines in another form would be
            // skipped silently and leave zeros. With 192 entries, 64 of the 256 codes have no
            // character.
            QCOMPARE(entries, 192);
            // The map's own value for 255 is checked before it is replaced, so the exception rests
            // on a known difference. Below it, 255 takes the character of 126.
            QCOMPARE(quint32(expected[0xFF]), quint32(expected[0xBF]));
            expected[0xFF] = expected[0x7E];
            for (int code = 0; code < 256; ++code)
                QCOMPARE(quint32(unicodeOf(std::uint8_t(code), set)), quint32(expected[code]));
        }
    }

    void unicodeText_data() {
        QTest::addColumn<QByteArray>("petscii");
        QTest::addColumn<bool>("startLower");
        QTest::addColumn<QString>("text");
        // In the starting set, code 193 is the spade, U+2660. After a switch to the other set the
        // same code is the capital A, as a later row shows.
        QTest::newRow("letters") << QByteArray("HELLO \xc1") << false << QString("HELLO \u2660");
        // Both the return, 13, and the shifted return, 141, become one line feed. The literal is
        // split before C, which would otherwise extend the hex escape.
        QTest::newRow("returns") << QByteArray("A\rB\x8d"
                                               "C")
                                 << false << QString("A\nB\nC");
        // The size is given because the stream holds a zero byte, at which a plain literal would
        // end. Clear, colour, reverse and cursor codes leave nothing in the text.
        QTest::newRow("controls dropped")
            << QByteArray("\x93\x05\x12X\x00\x9d", 6) << false << QString("X");
        // A switch affects just the characters after it: the first AB stays in capitals, the
        // second becomes "ab", 193 becomes 'A', and after 142 the code of A gives 'A' again. On
        // the screen a switch changes the text already printed as well.
        QTest::newRow("switch mid-text") << QByteArray("AB\x0e"
                                                       "AB\xc1\x8e"
                                                       "A")
                                         << false << QString("ABabAA");
        QTest::newRow("start lower") << QByteArray("H\xc9") << true << QString("hI");
        // This character lies above U+FFFF, so it takes two units in a QString and is written
        // through fromUcs4.
        QTest::newRow("legacy block")
            << QByteArray("\x0e\xa9") << false << QString::fromUcs4(U"\U0001FB99");
        QTest::newRow("graphics") << QByteArray("\x60\xa6") << false << QString("\u2500\u2592");
    }
    void unicodeText() {
        QFETCH(QByteArray, petscii);
        QFETCH(bool, startLower);
        QFETCH(QString, text);
        const CharSet start = startLower ? CharSet::LowerUpper : CharSet::UpperGraphics;
        QCOMPARE(QString::fromUtf8(unicodeTextOf(petscii, start)), text);
        // The same in blocks of one byte: the set carries over.
        UnicodeTextWriter writer(start);
        // The writer adds to this array on each call, so it must start empty and must not be
        // cleared between bytes. One writer serves the whole text, since it holds the current set.
        QByteArray utf8;
        for (const char byte : petscii)
            writer.write(QByteArrayView(&byte, 1), utf8);
        QCOMPARE(QString::fromUtf8(utf8), text);
    }

    // Every code in both sets, then a megabyte of random codes (set switches among them), read
    // by the stream rule in blocks of uneven sizes: each character is encoded by Qt's own UTF-8
    // encoder, so the writer's table of encoded characters is checked against another encoder.
    void unicodeTextOfEveryCode() {
        QByteArray petscii = everyByte() + "\x0e" + everyByte() + "\x8e";
        // The fixed seed gives the same codes on each run, so a failure can be repeated.
        QRandomGenerator random(0x7e57);
        for (int i = 0; i < (1 << 20); ++i)
            petscii.append(char(random.bounded(256)));
        for (const CharSet start : {CharSet::UpperGraphics, CharSet::LowerUpper}) {
            // The expected text is built by a plain second reading of the stream: a character if
            // the code has one, a line feed for 13 and 141, and a change of set for 14 and 142.
            // Codes that fit none of these add nothing.
            QString expected;
            CharSet set = start;
            for (const char byte : std::as_const(petscii)) {
                const auto code = std::uint8_t(byte);
                // A character of 0 means that the code prints nothing, which lets the test and the
                // assignment share one condition.
                if (const char32_t c = unicodeOf(code, set))
                    expected += QString::fromUcs4(&c, 1);
                else if (code == 13 || code == 141)
                    expected += QLatin1Char('\n');
                else if (code == 14 || code == 142)
                    set = code == 14 ? CharSet::LowerUpper : CharSet::UpperGraphics;
            }
            const auto rule = toUnicodeRule(start);
            // The converted bytes are copied into utf8 straight after each call, before scratch is
            // used again and block goes out of scope.
            QByteArray utf8, scratch;
            // The block sizes run 1, 4, 13, 40, 121 and so on, so the blocks start at 0, 1, 5, 18
            // and 58. The position must move before the size grows, or bytes would be skipped. The
            // last block is shorter, as mid stops at the end.
            for (qsizetype at = 0, size = 1; at < petscii.size(); at += size, size = size * 3 + 1) {
                QByteArray block = petscii.mid(at, size);
                utf8 += rule->convert(block, scratch).toByteArray();
            }
            QVERIFY(utf8 == expected.toUtf8());
        }
    }

    void screenPrints_data() {
        QTest::addColumn<QByteArray>("stream");
        // The expected text joins the rows with line feeds and leaves out blanks at the end of a
        // row and empty rows at the bottom. An empty screen of 25 rows is therefore an empty
        // string.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("rows");
        const QString forty(40, 'A');
        QTest::newRow("empty") << QByteArray() << QString() << 0 << 0 << 25;
        // The cursor moves on as soon as the last column is filled: after 40 characters it stands
        // at row 1, column 0. The 41st is then printed there, with no empty row between.
        QTest::newRow("40 fill a row") << times(40, "A") << forty << 1 << 0 << 25;
        QTest::newRow("41st wraps") << times(41, "A") << forty + "\nA" << 1 << 1 << 25;
        QTest::newRow("return") << QByteArray("AB\rC") << "AB\nC" << 1 << 1 << 25;
        QTest::newRow("shift return") << QByteArray("AB\x8d"
                                                    "C")
                                      << "AB\nC" << 1 << 1 << 25;
        // Moving down keeps the column. After A the cursor is at row 0, column 1; down takes it to
        // row 1, column 1, and B leaves it at column 2.
        QTest::newRow("down") << QByteArray("A\x11"
                                            "B")
                              << "A\n B" << 1 << 2 << 25;
        QTest::newRow("up") << QByteArray("\r\rA\x91"
                                          "B")
                            << "\n B\nA" << 1 << 2 << 25;
        // At the top row the cursor stays where it is. Left at the top left corner does nothing
        // either.
        QTest::newRow("up at top") << QByteArray("\x91"
                                                 "A")
                                   << "A" << 0 << 1 << 25;
        QTest::newRow("right wraps") << times(40, "\x1d") + "A"
                                     << "\nA" << 1 << 1 << 25;
        // A leaves the cursor at row 1, column 1. The first left goes to column 0 and the second
        // to row 0, column 39, where B is printed; that fills the last column, so the cursor
        // returns to row 1, column 0.
        QTest::newRow("left wraps up") << QByteArray("\rA\x9d\x9d"
                                                     "B")
                                       << QString(39, ' ') + "B\nA" << 1 << 0 << 25;
        QTest::newRow("left at top left") << QByteArray("\x9d"
                                                        "A")
                                          << "A" << 0 << 1 << 25;
        // Home moves the cursor and erases nothing, so D replaces A and the rest stays. Clear, in
        // the next row, does both.
        QTest::newRow("home") << QByteArray("AB\rC\x13"
                                            "D")
                              << "DB\nC" << 0 << 1 << 25;
        QTest::newRow("clear after text") << QByteArray("AB\rCD\x93"
                                                        "E")
                                          << "E" << 0 << 1 << 25;
        // The screen does not scroll. Thirty returns put the cursor on row 30, and the height
        // grows from 25 to the 31 rows needed to hold it.
        QTest::newRow("grows down")
            << times(30, "\r") + "A" << QString(30, '\n') + "A" << 30 << 1 << 31;
        // Clearing takes the grown screen back to its least height of 25.
        QTest::newRow("clear shrinks") << times(30, "\r") + "\x93" << QString() << 0 << 0 << 25;
        // Delete removes the character left of the cursor and pulls in what follows. Here the
        // cursor goes back from column 3 to column 2, B at column 1 goes, and C takes its place.
        QTest::newRow("delete") << QByteArray("ABC\x9d\x14") << "AC" << 0 << 1 << 25;
        // The row is full: A, B, 37 blanks and Z in column 39. With the cursor at column 1, delete
        // removes A and the whole rest moves left by one, which brings Z to column 38.
        QTest::newRow("delete pulls the row end") << "AB" + times(37, " ") + "Z\x13\x1d\x14"
                                                  << "B" + QString(37, ' ') + "Z" << 0 << 0 << 25;
        // After 40 characters the cursor stands at the start of row 1, so delete goes back to row
        // 0, column 39 and removes the A there.
        QTest::newRow("delete at row start")
            << times(40, "A") + "\x14" << QString(39, 'A') << 0 << 39 << 25;
        QTest::newRow("delete at top left") << QByteArray("\x14"
                                                          "A")
                                            << "A" << 0 << 1 << 25;
        // Insert opens a blank at the cursor and leaves the cursor in place. C moves right, and B
        // then fills the gap.
        QTest::newRow("insert") << QByteArray("AC\x9d\x94"
                                              "B")
                                << "ABC" << 0 << 2 << 25;
        // In a full row the character in the last column is pushed off and does not move to the
        // next row. Of the 40 A's, 39 are left behind the B.
        QTest::newRow("insert in a full row") << times(40, "A") + "\x91\x94"
                                                                  "B"
                                              << "B" + QString(39, 'A') << 0 << 1 << 25;
        // At column 39 there is nothing to the right to push, and B goes into that column. This
        // fills the row and moves the cursor to row 1, column 0.
        QTest::newRow("insert at the last column") << times(39, "A") + "\x94"
                                                                       "B"
                                                   << QString(39, 'A') + "B" << 1 << 0 << 25;
        // The set belongs to the whole screen, so the switch turns the AB printed before it into
        // small letters too.
        QTest::newRow("set switch after text") << QByteArray("AB\x0e"
                                                             "C")
                                               << "abc" << 0 << 3 << 25;
        QTest::newRow("switch back") << QByteArray("AB\x0e\x8e"
                                                   "C")
                                     << "ABC" << 0 << 3 << 25;
        // The first four codes print nothing and leave the cursor alone. Code 255 does print, as
        // pi, which accounts for the column of 1. The size is given because the stream starts with
        // a zero byte.
        QTest::newRow("other codes do nothing") << QByteArray("\x00\x07\x80\x0a\xff", 5)
                                                << QString::fromUcs4(U"\u03C0") << 0 << 1 << 25;
    }
    void screenPrints() {
        QFETCH(QByteArray, stream);
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, rows);
        const Printed result = printed(stream);
        QCOMPARE(result.text, text);
        QCOMPARE(result.row, row);
        QCOMPARE(result.column, column);
        QCOMPARE(result.rows, rows);
    }

    // What each cell holds: colour codes colour what follows, reverse until a return.
    void screenCells() {
        CommodoreScreen screen;
        // A cell that nothing was printed to holds a blank in light blue, not reversed. The extra
        // parentheses keep the macro from splitting its arguments at the commas in the braces.
        QCOMPARE(screen.cell(0, 0), (ScreenCell{32, kLightBlue, false}));
        // Code 28 makes B red. Code 18 turns reverse on and 5 turns the colour white, so C is
        // both; 146 ends reverse before D. The return after E and the shifted return before G each
        // end reverse, but the white stays to the last letter.
        screen.print("A\x1c"
                     "B\x12\x05"
                     "C\x92"
                     "D\x12"
                     "E\rF\x12\x8d"
                     "G");
        // The cells keep the codes as printed, here the same values as the ASCII capitals.
        const ScreenCell row0[] = {{'A', kLightBlue, false},
                                   {'B', kRed, false},
                                   {'C', kWhite, true},
                                   {'D', kWhite, false},
                                   {'E', kWhite, true}};
        for (int c = 0; c < 5; ++c)
            QCOMPARE(screen.cell(0, c), row0[c]);
        QCOMPARE(screen.cell(1, 0), (ScreenCell{'F', kWhite, false}));
        QCOMPARE(screen.cell(2, 0), (ScreenCell{'G', kWhite, false}));
        // The shifted return switched off the reverse that was turned on just before it, so none
        // is left at the end of the stream.
        QVERIFY(!screen.reverse());

        const std::pair<int, int> colors[] = {
            {144, kBlack},  {5, kWhite},        {28, kRed},        {159, kCyan},
            {156, kPurple}, {30, kGreen},       {31, kBlue},       {158, kYellow},
            {129, kOrange}, {149, kBrown},      {150, kLightRed},  {151, kDarkGrey},
            {152, kGrey},   {153, kLightGreen}, {154, kLightBlue}, {155, kLightGrey}};
        for (const auto& [code, color] : colors) {
            // Each colour code gets a new screen, so no colour set by an earlier code is carried
            // into its check.
            CommodoreScreen colored;
            colored.print(QByteArray(1, char(code)) + "X");
            QCOMPARE(int(colored.cell(0, 0).color), color);
        }
        // Started in the other set, the screen shows the codes of A and B as small letters without
        // any switch in the stream.
        QCOMPARE(printed("AB", CharSet::LowerUpper).text, QString("ab"));
    }

    // A stream converted in blocks of any size gives what the whole converts to: a CR at the end
    // of one block still meets its LF at the start of the next.
    void streamRulesIgnoreBlockEdges() {
        // The 256 codes alone hold no CR directly followed by LF. The second part adds such pairs,
        // LF before CR, two CRs before an LF, both set switches, and a lone CR as the last byte.
        QByteArray stream = everyByte() + QByteArray("a\r\nb\n\r\r\n\x0e"
                                                     "A\x8e"
                                                     "A\r");
        using Make = std::unique_ptr<StreamRule> (*)();
        // The table holds functions that make a rule and not the rules themselves, because a rule
        // remembers things between blocks, such as a CR or the current set, and cannot be used for
        // a second stream. Lambdas without a capture convert to the plain function pointer.
        const std::pair<const char*, Make> rules[] = {
            {"to petscii", [] { return toPetsciiRule(); }},
            {"to petscii cr", [] { return toPetsciiRule(LineEnds::Cr); }},
            {"to ascii", [] { return toAsciiRule(); }},
            {"to ascii lf", [] { return toAsciiRule(LineEnds::Lf); }},
            {"to ascii crlf", [] { return toAsciiRule(LineEnds::CrLf); }},
            {"unicode", [] { return toUnicodeRule(CharSet::UpperGraphics); }},
            {"ww5", [] { return ww5Rule(); }},
            {"copy", [] { return copyRule(); }}};
        for (const auto& [name, make] : rules) {
            auto convertInBlocks = [&](qsizetype size) {
                // Each pass makes its own rule and keeps it for all the blocks of that pass.
                const auto rule = make();
                QByteArray result, scratch;
                for (qsizetype at = 0; at < stream.size(); at += size) {
                    QByteArray block = stream.mid(at, size);
                    result += rule->convert(block, scratch).toByteArray();
                }
                return result;
            };
            // One block of the full length serves as the reference. Agreement with it shows that
            // block edges do not matter; what the line ends become is checked by the fixed texts
            // after the loop.
            const QByteArray whole = convertInBlocks(stream.size());
            // Size 1 separates each CR from its LF, and the other sizes put the edges in different
            // places.
            for (const qsizetype size : {1, 2, 3, 7, 64})
                QVERIFY2(convertInBlocks(size) == whole, name);
        }
        // The CR LF pair and the lone LF each become a single CR, so no line end is doubled.
        QByteArray block("a\r\nb\nc"), scratch;
        QCOMPARE(toPetsciiRule(LineEnds::Cr)->convert(block, scratch).toByteArray(),
                 QByteArray("A\rB\rC"));
        // The shifted return, 141, counts as a line end as well: it becomes CR LF just as the
        // plain CR does.
        block = "A\rB\x8d";
        QCOMPARE(toAsciiRule(LineEnds::CrLf)->convert(block, scratch).toByteArray(),
                 QByteArray("a\r\nb\r\n"));
    }

    void namedTextOfCodes_data() {
        QTest::addColumn<QByteArray>("petscii");
        QTest::addColumn<QByteArray>("text");
        // Unshifted letters are written small and shifted ones as capitals: 0x41 is 'a' and 0xc1
        // is 'A'.
        QTest::newRow("letters") << QByteArray("A\x5a\xc1\xda") << QByteArray("azAZ");
        QTest::newRow("signs") << QByteArray(" @0[\\]^_") << QByteArray(" @0[\\]^_");
        QTest::newRow("line end") << QByteArray("A\rB") << QByteArray("a\nb");
        // Codes with neither a sign nor a name are written as two hex digits. This keeps code 10
        // apart from the line feed that stands for a return, and code 0x7b apart from the brace
        // that opens a name.
        QTest::newRow("others") << QByteArray("\x00\x0a\x60\x7b\xa0\xff", 6)
                                << QByteArray("{$00}{$0a}{$60}{$7b}{$a0}{$ff}");
        // Each of these names must also lead back to its code, since the test reads every text
        // again. The short form here is the one written; other spellings are accepted on reading.
        const std::pair<int, const char*> names[] = {
            {5, "wht"},    {8, "dish"},   {9, "ensh"},   {14, "swlc"},  {17, "down"},
            {18, "rvon"},  {19, "home"},  {20, "del"},   {27, "esc"},   {28, "red"},
            {29, "rght"},  {30, "grn"},   {31, "blu"},   {129, "orng"}, {133, "f1"},
            {134, "f3"},   {135, "f5"},   {136, "f7"},   {137, "f2"},   {138, "f4"},
            {139, "f6"},   {140, "f8"},   {141, "sret"}, {142, "swuc"}, {144, "blk"},
            {145, "up"},   {146, "rvof"}, {147, "clr"},  {148, "inst"}, {149, "brn"},
            {150, "lred"}, {151, "gry1"}, {152, "gry2"}, {153, "lgrn"}, {154, "lblu"},
            {155, "gry3"}, {156, "pur"},  {157, "left"}, {158, "yel"},  {159, "cyn"}};
        for (const auto& [code, name] : names)
            QTest::newRow(name) << QByteArray(1, char(code)) << "{" + QByteArray(name) + "}";
        // The graphics by the key that types them; the pound and the up arrow as the notation
        // writes their own codes.
        const std::pair<int, const char*> keys[] = {
            {0xa1, "CBM-K"},    {0xa2, "CBM-I"},   {0xa3, "CBM-T"},   {0xa4, "CBM-@"},
            {0xa5, "CBM-G"},    {0xa6, "CBM-+"},   {0xa7, "CBM-M"},   {0xa8, "CBM-\\"},
            {0xa9, "SHIFT-\\"}, {0xaa, "CBM-N"},   {0xab, "CBM-Q"},   {0xac, "CBM-D"},
            {0xad, "CBM-Z"},    {0xae, "CBM-S"},   {0xaf, "CBM-P"},   {0xb0, "CBM-A"},
            {0xb1, "CBM-E"},    {0xb2, "CBM-R"},   {0xb3, "CBM-W"},   {0xb4, "CBM-H"},
            {0xb5, "CBM-J"},    {0xb6, "CBM-L"},   {0xb7, "CBM-Y"},   {0xb8, "CBM-U"},
            {0xb9, "CBM-O"},    {0xba, "SHIFT-@"}, {0xbb, "CBM-F"},   {0xbc, "CBM-C"},
            {0xbd, "CBM-X"},    {0xbe, "CBM-V"},   {0xbf, "CBM-B"},   {0xc0, "SHIFT-*"},
            {0xdb, "SHIFT-+"},  {0xdc, "CBM--"},   {0xdd, "SHIFT--"}, {0xde, "SHIFT-^"},
            {0xdf, "CBM-*"}};
        // The key's name serves as the row's name and, in braces, as the expected text. The last
        // character is the key even where it is a minus sign, as in "CBM--".
        for (const auto& [code, name] : keys)
            QTest::newRow(name) << QByteArray(1, char(code)) << "{" + QByteArray(name) + "}";
        // The codes that show the same characters have no key name of their own.
        QTest::newRow("same shapes")
            << QByteArray("\xe1\xfe\x60\x7f\xde") << QByteArray("{$e1}{$fe}{$60}{$7f}{SHIFT-^}");
    }
    void namedTextOfCodes() {
        QFETCH(QByteArray, petscii);
        QFETCH(QByteArray, text);
        QCOMPARE(namedTextOf(petscii), text);
        // On an error the text "(error)" takes the place of the codes, so a failed reading appears
        // as a difference in the comparison.
        QCOMPARE(petsciiOfNamedText(text).value_or("(error)"), petscii);
    }

    // These texts are checked in the reading direction alone. Several spellings lead to one code,
    // so writing the codes back would not give the same text.
    void namedTextRead_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("petscii");
        QTest::newRow("any case") << QByteArray("{CLR}{Wht}{rVoN}") << QByteArray("\x93\x05\x12");
        QTest::newRow("long forms")
            << QByteArray("{rvs on}{RVS OFF}{right}{orange}{brown}{lt red}{grey1}{grey2}"
                          "{lt green}{lt blue}{grey3}{insert}{delete}{lower case}{upper case}"
                          "{shift return}{return}")
            << QByteArray("\x12\x92\x1d\x81\x95\x96\x97\x98\x99\x9a\x9b\x94\x14\x0e\x8e\x8d\r");
        // A number is hex after a dollar sign, with one or two digits in either case, and decimal
        // otherwise, where leading zeros are allowed. {$41} and {65} are the same code. The size
        // of 7 keeps the zero byte in the expected codes.
        QTest::newRow("numbers") << QByteArray("{$41}{$F}{$Ff}{65}{0}{255}{007}")
                                 << QByteArray("\x41\x0f\xff\x41\x00\xff\x07", 7);
        // LF, CR LF and CR each give one return. LF followed by CR is two line ends, hence the two
        // returns at the end.
        QTest::newRow("line ends")
            << QByteArray("a\nb\r\nc\rd\n\r") << QByteArray("A\rB\rC\rD\r\r");
        QTest::newRow("key names in any case")
            << QByteArray("{cbm-k}{Shift-@}{SHIFT-*}{shift-+}{cbm--}")
            << QByteArray("\xa1\xba\xc0\xdb\xdc");
        QTest::newRow("pound and up arrow typed")
            << QByteArray("{CBM-\xa3}{shift-\xc2\xa3}{SHIFT-\xe2\x86\x91}")
            << QByteArray("\xa8\xa9\xde");
        // Outside braces, letters change to their codes and other bytes pass through, even ones
        // above 127. A closing brace with no opening one is an ordinary character and no error.
        QTest::newRow("other characters") << QByteArray("Ab}|~\xe9")
                                          << QByteArray("\xc1"
                                                        "B}|~\xe9");
    }
    void namedTextRead() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, petscii);
        QCOMPARE(petsciiOfNamedText(text).value_or("(error)"), petscii);
    }

    void namedTextErrors_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("before"); // exactly the codes before the failing brace
        QTest::newRow("unknown") << QByteArray("{bogus}")
                                 << "line 1, column 1: {bogus} is no code name or number"
                                 << QByteArray();
        // The position is that of the opening brace, counted from 1: two letters stand before it,
        // so the column is 3.
        QTest::newRow("after letters")
            << QByteArray("AB{$zz}") << "line 1, column 3: {$zz} is no code name or number"
            << QByteArray("\xc1\xc2");
        QTest::newRow("second line")
            << QByteArray("ab\r\ncd {x}") << "line 2, column 4: {x} is no code name or number"
            << QByteArray("AB\rCD ");
        QTest::newRow("after lone cr")
            << QByteArray("a\r\r{}") << "line 3, column 1: {} is no code name or number"
            << QByteArray("A\r\r");
        // A code must fit in a byte, so 256 is refused and not cut down to 0; {$100} below is the
        // same value in hex.
        QTest::newRow("too big") << QByteArray("{256}")
                                 << "line 1, column 1: {256} is no code name or number"
                                 << QByteArray();
        QTest::newRow("no such key")
            << QByteArray("ab{CBM-1}") << "line 1, column 3: {CBM-1} is no code name or number"
            << QByteArray("AB");
        QTest::newRow("key of no graphic")
            << QByteArray("{SHIFT-K}") << "line 1, column 1: {SHIFT-K} is no code name or number"
            << QByteArray();
        QTest::newRow("key name without a key")
            << QByteArray("{cbm-}") << "line 1, column 1: {cbm-} is no code name or number"
            << QByteArray();
        QTest::newRow("long hex") << QByteArray("{$100}")
                                  << "line 1, column 1: {$100} is no code name or number"
                                  << QByteArray();
        // The error points at the brace that was never closed, not at the end of the text.
        QTest::newRow("unclosed") << QByteArray("ok {clr")
                                  << "line 1, column 4: a { with no } after it"
                                  << QByteArray("OK ");
        // A name may not run over a line end, so the closing brace on the next line does not
        // count.
        QTest::newRow("across a line")
            << QByteArray("{cl\nr}") << "line 1, column 1: a { with no } after it" << QByteArray();
        // A second opening brace ends the search for the closing one. The error belongs to the
        // first brace, at column 2, even though {clr} would be valid by itself.
        QTest::newRow("brace in brace")
            << QByteArray("x{{clr}") << "line 1, column 2: a { with no } after it"
            << QByteArray("X");
        QTest::newRow("long count")
            << QByteArray("z{9999999999999999999 red}")
            << "line 1, column 2: a name in braces is longer than 16 characters" << QByteArray("Z");
        // Sixteen characters are still within the limit, so this name is looked up and refused as
        // unknown. One more, in the next row, is refused for its length.
        QTest::newRow("sixteen characters")
            << QByteArray("ab{abcdefghijklmnop}")
            << "line 1, column 3: {abcdefghijklmnop} is no code name or number" << QByteArray("AB");
        QTest::newRow("seventeen characters")
            << QByteArray("ab{abcdefghijklmnopq}")
            << "line 1, column 3: a name in braces is longer than 16 characters"
            << QByteArray("AB");
        // The message for a name that is too long does not quote it, so it stays short even here.
        QTest::newRow("very long name")
            << QByteArray("{") + QByteArray(100000, 'q') + "}"
            << "line 1, column 1: a name in braces is longer than 16 characters" << QByteArray();
    }
    void namedTextErrors() {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        QFETCH(QByteArray, before);
        const auto whole = petsciiOfNamedText(text);
        QVERIFY(!whole);
        QCOMPARE(whole.error().text(), error);
        // Read in blocks of every size, the reader writes exactly the codes before the failure.
        for (qsizetype block = 1; block <= qMin<qsizetype>(text.size(), 64); ++block) {
            // A reader keeps its line, column and any half read name from block to block, so each
            // block size starts with a new one.
            NamedTextReader reader;
            QByteArray written;
            // The result starts out as success, which lets the loop make its first call. After a
            // failed call the loop ends and no further block is passed to that reader.
            Expected<void, NamedTextError> result;
            for (qsizetype at = 0; result && at < text.size(); at += block)
                result = reader.read(text.mid(at, block), written);
            // An open brace may come to light only when the text ends: "ok {clr" fails no earlier,
            // as a } could still follow. After a failed read, finish is not called, so the first
            // error is kept.
            if (result)
                result = reader.finish();
            QVERIFY(!result);
            QCOMPARE(result.error().text(), error);
            // The codes before the failing brace must have been written in full, and nothing of
            // the brace itself, wherever the blocks were cut.
            QCOMPARE(written, before);
        }
    }

    // Reading back what was written gives every byte string back, whole or in blocks.
    void namedTextRoundTrips() {
        QRandomGenerator random(17);
        QList<QByteArray> strings{everyByte(), everyByte().repeated(3)};
        for (int i = 0; i < 500; ++i) {
            // The bound is exclusive, so the lengths run from 0 to 199 and the empty string can
            // occur. The bytes have no set value until the loop below fills them.
            QByteArray s(random.bounded(200), Qt::Uninitialized);
            for (char& c : s)
                c = char(random.bounded(256));
            strings << s;
        }
        // A screen as BBS menus are made: clear, colours, reverse bars, graphics, returns.
        QByteArray screen("\x93\x0e\x05\xb0\xc0\xc0\xae\r\x12\x9e MENU \x92\r\x1c\xdd\x9f"
                          "Files\x9a\xdd\r\x8e\xa6\xa6\xad\xc0\xbd\r\x11\x1d\x1d\x14\x94"
                          "ok");
        strings << screen << screen.repeated(40);
        for (const QByteArray& petscii : strings) {
            // A return is written as LF or as CR LF, and both must read back as the one code 13.
            for (const LineEnds ends : {LineEnds::Lf, LineEnds::CrLf}) {
                const QByteArray text = namedTextOf(petscii, ends);
                QCOMPARE(petsciiOfNamedText(text).value_or("(error)"), petscii);
                NamedTextReader reader;
                QByteArray inBlocks;
                // Blocks of five bytes cut through longer names such as {SHIFT-@}, so the reader
                // has to hold the start of a name until the rest arrives.
                for (qsizetype at = 0; at < text.size(); at += 5)
                    QVERIFY(reader.read(text.mid(at, 5), inBlocks).ok());
                // Finishing must succeed as well, which shows that no written name was left open
                // at the end.
                QVERIFY(reader.finish().ok());
                QCOMPARE(inBlocks, petscii);
            }
        }
    }

    void ww5TellingRows() {
        // Each pair is a byte and what the filter keeps of it. Different bytes may give one
        // result: 1 + 96 and 193 - 96 are both 97. The pairs include the edges of the kept ranges,
        // 0, 30, 128 and 222.
        const int rows[][2] = {{0, 96},  {1, 97},   {10, 106}, {13, 109}, {30, 126},
                               {65, 65}, {128, 32}, {160, 64}, {193, 97}, {222, 126}};
        for (const auto& row : rows)
            QCOMPARE(int(*FilterWW5Byte(std::uint8_t(row[0]))), row[1]);
    }
};

// This main creates no application object, so a test added here must not need a window or an event
// loop.
QTEST_APPLESS_MAIN(PureRules)
#include "tst_pure_rules.moc"
