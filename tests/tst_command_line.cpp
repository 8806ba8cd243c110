// The program run as a command, driven as a process: each command on small fixtures, standard
// input and output (appended onto an input, or closed), exit statuses and messages, -o and -d,
// failed inputs that leave -o as it was, pipes and devices, hard-linked outputs, paths into disk
// images made by cc1541, a real full and a real read-only disk, no display, and agreement with
// the windows on every byte value.
#include "Cbmconvert.h"
#include "Cc1541.h"
#include "ProgramRun.h"
#include "SmallDisk.h"
#include "TestFiles.h"
#include "WindowDriver.h"
#include "convert/BasicProgram.h"
#include "convert/PetsciiRules.h"
#include "convert/ScreenAnsi.h"
#include "convert/ScreenPlay.h"
#include "convert/WW5Filter.h"
#include "disk/ContainerFormats.h"
#include "io/FileLayer.h"
#include "render/ScreenPicture.h"
#include "workspace/BytePane.h"
#include "workspace/frmTextConvert.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A small program as the machine saves it, and its listing: 10 print"{clr}hello" and 20 goto 10.
const QByteArray
    kProgram("\x01\x08\x0f\x08\x0a\x00\x99\"\x93HELLO\"\x00\x18\x08\x14\x00\x89 10\x00\x00\x00",
             27);
// This is the text of kProgram both ways: --list-basic turns the program into it and --make-basic
// turns it back. The program loads at $0801; its first line links to $080F and its second to
// $0818, where two zero bytes end it. That makes 2 + 25 = 27 bytes. The length is given to the
// constructor because the program holds zero bytes, at which a plain C string would stop.
const QByteArray kListing("10 print\"{clr}hello\"\n20 goto 10\n");
// 10 end, loaded at $c000.
const QByteArray kHighProgram("\x00\xc0\x06\xc0\x0a\x00\x80\x00\x00\x00", 10);
// 10 dopen#1: a BASIC 4 keyword.
const QByteArray kBasic4Program("\x01\x08\x09\x08\x0a\x00\xcd#1\x00\x00\x00", 12);

#ifndef _WIN32
// Gives 0 when stat fails, so a file that has gone missing cannot pass for one that still has its
// two names.
nlink_t linkCount(const QString& path) {
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_nlink : 0;
}
#endif

} // namespace

// A test with a _data slot runs once for each row. A row is fetched by column name, so a name or
// type changed in addColumn must change in the matching QFETCH too. The tests run the built
// program through the helpers textconvert and runIn, then compare its status, output, messages and
// the files left in the tree.
class CommandLineTest : public QObject {
    Q_OBJECT
    TestTree tree;
    // The path of a name inside the test's own tree. Tests that pass tree.path() as the working
    // folder give the program bare names instead, and use this to prepare and check the files.
    QString at(const QString& name) const { return tree.at(name); }

private slots:
    // Qt Test calls this before every test function and every data row, so rows can reuse names
    // such as a.txt and out.txt without seeing what an earlier row left.
    void init() { tree.renew(); }

    // ">>>" and "<<<" in the window and on the command line give the same bytes for all 256
    // values, and the command line has no 32,767-byte limit and adds no CR LF.
    void agreesWithTheWindowsOnEveryByte() {
        // The values 0 to 255 in order, with the zero byte among them, so a path that treats its
        // input as a C string would fail here.
        QByteArray all;
        for (int c = 0; c < 256; ++c)
            all.append(char(c));
        FileLayer fileLayer;
        frmTextConvert window(fileLayer);
        window.txtLeftPane->setBytes(all);
        drive::click(&window, "cmdToSEQ");
        // The left pane holds the text and the right pane the PETSCII, so the button's result is
        // read from the other side.
        QCOMPARE(textconvert({"--to-petscii"}, all).out, QByteArray(window.txtRightPane->bytes()));
        // The right pane is filled again with all 256 values. Left alone it would hold the result
        // of the first conversion, and the second direction would be tried on fewer values.
        window.txtRightPane->setBytes(all);
        drive::click(&window, "cmdFromSEQ");
        QCOMPARE(textconvert({"--to-ascii"}, all).out, QByteArray(window.txtLeftPane->bytes()));

        // 256 * 1000 = 256,000 bytes, far past the window's 32,767. The window can give no
        // expected result at this size, so the conversion functions are called directly for it.
        const QByteArray large = all.repeated(1000);
        QVERIFY(writeFile(at("large.seq"), large));
        QCOMPARE(textconvert({"--to-ascii", at("large.seq")}).out, fromSEQText(large));
        QCOMPARE(textconvert({"--ww5", at("large.seq")}).out, filterWW5Document(large));
        QCOMPARE(textconvert({"--copy", at("large.seq")}).out, large);
    }

    void commands_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("output");
        // The capital H becomes $C8, which is $48 with the top bit set, and the small letters
        // become $45 to $4F. The literal is split after \xc8 because E is a hex digit and would be
        // read as part of the escape. Other literals here are split for the same reason.
        QTest::newRow("to petscii") << QStringList{"--to-petscii"} << QByteArray("Hello\r\n")
                                    << QByteArray("\xc8"
                                                  "ELLO\r\n");
        // CR LF, a lone LF and a lone CR each count as one line end. The last three bytes, CR CR
        // LF, are therefore two ends and give two CRs.
        QTest::newRow("eol cr") << QStringList{"--to-petscii", "--eol", "cr"}
                                << QByteArray("a\r\nb\nc\r\r\n") << QByteArray("A\rB\rC\r\r");
        // The "-" names standard input. Both the return $0D and the shifted return $8D come out as
        // CR when no --eol is given.
        QTest::newRow("to ascii") << QStringList{"--to-ascii", "-"} << QByteArray("\xc8I\r\x8d")
                                  << QByteArray("Hi\r\r");
        // The same input as the row before: --eol changes what both kinds of return become, not
        // which bytes count as a line end.
        QTest::newRow("eol lf") << QStringList{"--to-ascii", "--eol", "lf"}
                                << QByteArray("\xc8I\r\x8d") << QByteArray("Hi\n\n");
        QTest::newRow("eol crlf") << QStringList{"--to-ascii", "--eol", "crlf"}
                                  << QByteArray("A\rB\r") << QByteArray("a\r\nb\r\n");
        // Without a set the text starts in upper case and graphics, where $C1 is a spade. The code
        // $0E switches to lower case and gives no character itself, so the same byte $41 reads "A"
        // before it and "a" after it. The CR becomes LF without --eol.
        QTest::newRow("unicode") << QStringList{"--to-unicode"}
                                 << QByteArray("A\xc1\r\x0e"
                                               "A")
                                 << QByteArray("A\u2660\na");
        QTest::newRow("unicode lower")
            << QStringList{"--to-unicode=lower"} << QByteArray("\xc8I") << QByteArray("Hi");
        // The blanks at the end of a row and the empty rows below the last text are left out. The
        // reverse code $12 gives no character in plain text, and the two blanks printed in reverse
        // after WORLD are cut as well.
        QTest::newRow("screen") << QStringList{"--screen"} << QByteArray("HELLO\r\x12WORLD  \r\r")
                                << QByteArray("HELLO\nWORLD\n");
        QTest::newRow("screen lower")
            << QStringList{"--screen", "--set", "lower"} << QByteArray("AB") << QByteArray("ab\n");
        // A colour or reverse code is written just where it changes. The first row is a red A, one
        // reversed blank and 38 blanks in the default light blue, 1 + 1 + 38 = 40 cells. With
        // --ansi blanks and empty rows are kept, so 24 full rows follow to make the 25 of the
        // screen.
        QTest::newRow("screen ansi")
            << QStringList{"--screen", "--ansi"}
            << QByteArray("\x1c"
                          "A\x12 ")
            << QByteArray("\x1b[48;2;53;40;121m\x1b[38;2;104;55;43mA\x1b[7m "
                          "\x1b[38;2;108;94;181m\x1b[27m" +
                          QByteArray(38, ' ') + "\x1b[0m\n" +
                          QByteArray("\x1b[48;2;53;40;121m\x1b[38;2;108;94;181m" +
                                     QByteArray(40, ' ') + "\x1b[0m\n")
                              .repeated(24));
        // No bytes in gives no bytes out, not even the one line end that a screen with text closes
        // with.
        QTest::newRow("empty screen") << QStringList{"--screen"} << QByteArray() << QByteArray();
        // Lower case words and no case code: the set they were written in, unless one is named.
        const QByteArray words("\xc8"
                               "ELLO \xd7"
                               "ORLD");
        // This row and the next expect the same output, which pins auto as what --screen does when
        // no --set is given.
        QTest::newRow("screen, auto by default")
            << QStringList{"--screen"} << words << QByteArray("Hello World\n");
        QTest::newRow("screen, set auto")
            << QStringList{"--screen", "--set", "auto"} << words << QByteArray("Hello World\n");
        // A named set overrides the guess made from the words: $C8 and $D7 now show as graphics
        // characters and the plain letters as capitals.
        QTest::newRow("screen, set upper") << QStringList{"--screen", "--set", "upper"} << words
                                           << QByteArray("\U0001FB74ELLO \u25CBORLD\n");
        // The code $8E at the start selects upper case and graphics, and it decides the set
        // although a word in the style of lower case text follows it.
        QTest::newRow("screen, a case code first") << QStringList{"--screen"}
                                                   << QByteArray("\x8e\xc1\xc1 \xc8"
                                                                 "ELLO")
                                                   << QByteArray("\u2660\u2660 \U0001FB74ELLO\n");
        // The words that settle the set come after the first block read, and after the bytes
        // shown: a choice made too soon shows the graphics.
        QTest::newRow("screen, auto settled late")
            << QStringList{"--screen", "--at", "2"}
            << QByteArray("\xc1\xc1") + QByteArray(3 << 19, ' ') + words << QByteArray("AA\n");
        // Seven bytes are printed: the five letters of the first word, the blank and the W.
        QTest::newRow("screen at")
            << QStringList{"--screen", "--at", "7"} << words << QByteArray("Hello W\n");
        // Zero is a count of its own and not the same as leaving --at out: nothing is printed and
        // the output is empty.
        QTest::newRow("screen at 0")
            << QStringList{"--screen", "--at", "0"} << words << QByteArray();
        // The count does not fit in 32 bits and is still accepted. A count larger than the input
        // shows all of it.
        QTest::newRow("screen at past the end") << QStringList{"--screen", "--at", "99999999999"}
                                                << words << QByteArray("Hello World\n");
        // The colours are accepted without --ansi or --png and leave plain text as it is. One is
        // given by a name with a blank and capitals, the other by number.
        QTest::newRow("screen colours, plain text")
            << QStringList{"--screen", "--background", "Light Grey", "--border", "0"} << words
            << QByteArray("Hello World\n");
        // Qt's own option, with one dash, is no colour of the screen's.
        QTest::newRow("screen, Qt's -background")
            << QStringList{"--screen", "-background", "red", "--at", "5"} << words
            << QByteArray("Hello\n");
        // The program loads at $0801, the usual place for BASIC, so its listing carries no load
        // address line.
        QTest::newRow("list basic") << QStringList{"--list-basic"} << kProgram << kListing;
        // The listing constant is copied first, since replace changes the array it is called on.
        QTest::newRow("list basic crlf") << QStringList{"--list-basic", "--eol", "crlf"} << kProgram
                                         << QByteArray(kListing).replace("\n", "\r\n");
        // A load address other than $0801 has to be kept in the listing, or a program made from it
        // would load elsewhere. It goes in a first line that starts with a semicolon.
        QTest::newRow("list basic, a load address") << QStringList{"--list-basic"} << kHighProgram
                                                    << QByteArray("; load address $C000\n10 end\n");
        // The byte $CD is no keyword in version 2, so it is listed as a code in braces and not
        // dropped. The next row lists the same bytes as version 4, where it reads dopen.
        QTest::newRow("list basic, a BASIC 4 token in V2")
            << QStringList{"--list-basic", "--basic", "2"} << kBasic4Program
            << QByteArray("10 {$cd}#1\n");
        QTest::newRow("list basic 4") << QStringList{"--list-basic", "--basic", "4"}
                                      << kBasic4Program << QByteArray("10 dopen#1\n");
        // The inverse of the "list basic" row with the same two constants. The links between the
        // lines, the load address and the closing zeros are not in the text and have to be made
        // again.
        QTest::newRow("make basic") << QStringList{"--make-basic"} << kListing << kProgram;
        QTest::newRow("make basic 4") << QStringList{"--make-basic", "--basic", "4"}
                                      << QByteArray("10 dopen#1\n") << kBasic4Program;
        // Five spellings of one number: $C000 is 12 * 4096 = 49152. The $ and 0x prefixes and the
        // digits are taken in either case, and the program must come out the same for all of them.
        for (const char* address : {"$c000", "$C000", "0xc000", "0XC000", "49152"})
            QTest::addRow("make basic, load address %s", address)
                << QStringList{"--make-basic", "--load-address", address} << QByteArray("10 end\n")
                << kHighProgram;
        // Both an option and the listing's first line give an address. The one in the listing
        // wins, so the result loads at $C000 and not at 4096, which is $1000.
        QTest::newRow("make basic, the listing's own load address")
            << QStringList{"--make-basic", "--load-address", "4096"}
            << QByteArray("; load address $c000\n10 end\n") << kHighProgram;
        // The length 3 leaves out the closing zero of the literal. The output is one byte longer
        // than the input, so this filter does not map byte for byte.
        QTest::newRow("ww5") << QStringList{"--ww5"}
                             << QByteArray("\x81\x0a"
                                           "A",
                                           3)
                             << QByteArray(" !jA");
        // A byte with no character of its own is written as a name or a number in braces: $93 as
        // {clr} and $00 as {$00}. The length 5 keeps the zero byte in the input.
        QTest::newRow("to text") << QStringList{"--to-text"} << QByteArray("\x93HI\r\x00", 5)
                                 << QByteArray("{clr}hi\n{$00}");
        QTest::newRow("to text crlf") << QStringList{"--to-text", "--eol", "crlf"}
                                      << QByteArray("A\rB") << QByteArray("a\r\nb");
        // The inverse of "to text". A name in braces is read in either case, and CR LF gives a
        // single CR.
        QTest::newRow("from text") << QStringList{"--from-text"} << QByteArray("{CLR}hi\r\n{$00}")
                                   << QByteArray("\x93HI\r\x00", 5);
        // Zero, CR, LF and $FF pass through as they are. Any text translation on the standard
        // streams would change the CR LF pair.
        QTest::newRow("copy") << QStringList{"--copy"} << QByteArray("\x00\r\n\xff", 4)
                              << QByteArray("\x00\r\n\xff", 4);
    }
    // The messages are compared before the status and the output, so a command that fails shows
    // its own reason in the test log and not just a wrong number.
    void commands() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, output);
        const Run run = textconvert(arguments, input);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, output);
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // The message quotes the option without its dashes.
        QTest::newRow("unknown") << QStringList{"--bogus"} << "Unknown option 'bogus'";
        // Files alone open the window; with an option the words are a command.
        QTest::newRow("file and option")
            << QStringList{"-o", "x", "notes.txt"} << "no command given";
        // Both words are valid commands; naming two is what is refused.
        QTest::newRow("two commands")
            << QStringList{"--copy", "--ww5"} << "give one command at a time";
        // The value lf is known but not for this direction, so the message differs from the one
        // for a word that is no line end at all, as in "unknown eol" below.
        QTest::newRow("eol wrong way") << QStringList{"--to-petscii", "--eol", "lf"}
                                       << "--eol lf does not go with this command";
        QTest::newRow("o and d") << QStringList{"--copy", "-o", "a", "-d", "b", "x"}
                                 << "give -o or -d, not both";
        QTest::newRow("ansi alone")
            << QStringList{"--copy", "--ansi"} << "--ansi goes with --screen";
        QTest::newRow("bad set") << QStringList{"--to-unicode=greek"}
                                 << "unknown character set 'greek' (upper or lower)";
        // With -d the output takes its name from the input, and standard input has none to give.
        QTest::newRow("d from stdin")
            << QStringList{"--copy", "-d", "out"} << "-d needs FILE names, not standard input";
        QTest::newRow("list two") << QStringList{"--list", "a.d64", "b.d64"}
                                  << "--list takes one disk image";
        // Here --png stands beside a command other than --screen; further down it stands with no
        // command at all. Both get the same message, which names the command it belongs to and is
        // more use than "no command given".
        QTest::newRow("png alone")
            << QStringList{"--copy", "--png", "a.png"} << "--png goes with --screen";
        QTest::newRow("screen two")
            << QStringList{"--screen", "a", "b"} << "--screen takes one file";
        QTest::newRow("png without screen")
            << QStringList{"--png", "a.png"} << "--png goes with --screen";
        // Shared by three rows: no command, a command that makes no line ends, and --make-basic.
        // The text lists the commands that take --eol, so a command added to that list has to be
        // added here.
        const QString eolGoesWith =
            "--eol goes with --to-petscii, --to-ascii, --to-text or --list-basic";
        QTest::newRow("eol without a command") << QStringList{"--eol", "lf", "a"} << eolGoesWith;
        QTest::newRow("eol where no line ends are made")
            << QStringList{"--copy", "--eol", "lf"} << eolGoesWith;
        QTest::newRow("unknown eol") << QStringList{"--to-ascii", "--eol", "lfcr"}
                                     << "unknown line end 'lfcr' (cr, lf or crlf)";
        QTest::newRow("set on copy") << QStringList{"--copy", "--set", "lower"}
                                     << "--set goes with --to-unicode, --from-unicode or --screen";
        // With --png the picture is the output and has its file name already, so neither a second
        // form nor a second file is accepted.
        QTest::newRow("png with ansi") << QStringList{"--screen", "--png", "a.png", "--ansi"}
                                       << "--png writes the picture; give no --ansi or -o with it";
        // The one file is valid and -d is what is refused, because a screen is a single result.
        QTest::newRow("screen into a folder") << QStringList{"--screen", "-d", "out", "a"}
                                              << "--screen writes one screen; give -o, not -d";
        QTest::newRow("list into a file")
            << QStringList{"--list", "a.d64", "-o", "x"} << "--list writes to standard output only";
        // This row and the next ask for auto in two ways, by --set and after the equals sign. Each
        // message quotes the spelling that was typed.
        QTest::newRow("set auto on unicode") << QStringList{"--to-unicode", "--set", "auto"}
                                             << "--set auto does not go with this command";
        QTest::newRow("unicode=auto") << QStringList{"--to-unicode=auto"}
                                      << "--to-unicode=auto does not go with this command";
        // Names of sets are matched by case, unlike names of colours. With --screen the list in
        // the message also offers auto, which the one for --to-unicode leaves out.
        QTest::newRow("bad screen set") << QStringList{"--screen", "--set", "Upper"}
                                        << "unknown character set 'Upper' (auto, upper or lower)";
        // The tail of the message for a wrong colour, the same for --background and --border. The
        // position of a name in this list is its number, from black at 0 to light grey at 15.
        const QString colors = "(0-15 or one of black, white, red, cyan, purple, green, blue, "
                               "yellow, orange, brown, light red, dark grey, grey, light green, "
                               "light blue, light grey)";
        QTest::newRow("bad background")
            << QStringList{"--screen", "--background", "pink"} << "unknown colour 'pink' " + colors;
        // 16 is the first number past the range 0 to 15.
        QTest::newRow("border out of range")
            << QStringList{"--screen", "--border", "16"} << "unknown colour '16' " + colors;
        QTest::newRow("background on copy")
            << QStringList{"--copy", "--background", "1"} << "--background goes with --screen";
        QTest::newRow("border on unicode")
            << QStringList{"--to-unicode", "--border", "1"} << "--border goes with --screen";
        // Just plain digits make a count. Refused are either sign, a letter after the digits, an
        // empty word, a leading blank, an exponent and a number too large for a signed 64-bit
        // integer. The "-1" is taken as the value of --at and not as an option, as its message
        // shows.
        for (const char* count : {"-1", "+1", "1x", "", " 1", "1e3", "99999999999999999999"})
            QTest::addRow("at '%s'", count)
                << QStringList{"--screen", "--at", count}
                << QString("--at needs a count of bytes, not '%1'").arg(count);
        QTest::newRow("at on to-ascii")
            << QStringList{"--to-ascii", "--at", "3"} << "--at goes with --screen";
        // 65536 and $10000 are the same number, one past the largest address. The others are
        // prefixes with no digits, signs before and after the prefix, a letter that is no hex
        // digit and a fraction. The word is quoted back as it was typed.
        for (const char* address : {"65536", "$10000", "0x", "$", "-1", "$-1", "0x1g", "1.5"})
            QTest::addRow("load address '%s'", address)
                << QStringList{"--make-basic", "--load-address", address}
                << QString("--load-address needs 0-65535, in decimal, $hex or 0xhex, not '%1'")
                       .arg(address);
        QTest::newRow("load address on list basic")
            << QStringList{"--list-basic", "--load-address", "1"}
            << "--load-address goes with --make-basic";
        QTest::newRow("bad basic") << QStringList{"--list-basic", "--basic", "3.5"}
                                   << "unknown BASIC version '3.5' (2 or 4)";
        QTest::newRow("basic on copy") << QStringList{"--copy", "--basic", "2"}
                                       << "--basic goes with --list-basic or --make-basic";
        // Line ends are made when a program is listed, not when one is built, so --eol is refused
        // in this direction.
        QTest::newRow("eol on make basic")
            << QStringList{"--make-basic", "--eol", "lf"} << eolGoesWith;
        // A listing can end its lines in lf or crlf. The value cr is known, so it is refused as
        // not fitting and not as unknown.
        QTest::newRow("eol cr on list basic") << QStringList{"--list-basic", "--eol", "cr"}
                                              << "--eol cr does not go with this command";
        // The border is valid with --screen. The complaint is about the folder, so an option that
        // does fit does not hide the one that does not.
        QTest::newRow("screen colours into a folder")
            << QStringList{"--screen", "--border", "red", "-d", "out", "a"}
            << "--screen writes one screen; give -o, not -d";
        // The document commands' words: a wrong one says so and lists those taken.
        QTest::newRow("a format no document is written in")
            << QStringList{"--document", "--format", "docx"}
            << "unknown output format 'docx' (text, markdown, html, png or pdf)";
        QTest::newRow("a word processor it does not read")
            << QStringList{"--document", "--as", "wordstar"}
            << "unknown word processor 'wordstar' (geowrite, speedscript, wordwriter, easyscript, "
               "paperclip, bankstreet, geopaint, generic or auto)";
        QTest::newRow("a German letters choice there is not")
            << QStringList{"--document", "--german", "sometimes"}
            << "unknown choice of German letters 'sometimes' (yes, no or auto)";
        // The word automatic is known from --document, where the letters can be judged from the
        // file. A document being made needs a plain yes or no, so the word is refused as not
        // fitting. The next row gives an unknown word, and its list leaves out auto.
        QTest::newRow("German letters of a document made, not told")
            << QStringList{"--make-document", "geowrite", "--german", "automatic"}
            << "--german automatic does not go with this command";
        QTest::newRow("German letters of a document made, a word there is not")
            << QStringList{"--make-document", "geowrite", "--german", "maybe"}
            << "unknown choice of German letters 'maybe' (yes or no)";
        // The option needs the pair of command and format: --make-document alone is not enough,
        // and the message names geowrite with it.
        QTest::newRow("German letters in SpeedScript")
            << QStringList{"--make-document", "speedscript", "--german", "yes"}
            << "--german goes with --document or --make-document geowrite";
        // The refusal does not depend on the value; "no" would change nothing in a picture and is
        // still refused.
        QTest::newRow("German letters in a picture")
            << QStringList{"--make-document", "geopaint", "--german", "no", "pic.png"}
            << "--german goes with --document or --make-document geowrite";
        // With a document being made the message names the format the option needs. In the next
        // row, with --document, it names the command instead.
        QTest::newRow("a document of text dithered")
            << QStringList{"--make-document", "speedscript", "--dither", "a.txt"}
            << "--dither goes with --make-document geopaint";
        QTest::newRow("a document dithered") << QStringList{"--document", "--dither", "a.cvt"}
                                             << "--dither goes with --make-document";
        // After "--" the word --copy is a file name, so -o stands without a command.
        QTest::newRow("a command after --")
            << QStringList{"-o", "x", "--", "--copy", "a"} << "no command given";
        // Qt's own options after "--" are FILEs too: they choose no platform.
        QTest::newRow("a Qt option after --")
            << QStringList{"--screen", "--png", "a.png", "--", "-platform", "xcb"}
            << "--screen takes one file";
    }
    // Status 2 is for a command line that makes no sense; status 1, in the tests below, is for a
    // run that was understood and failed. Nothing may reach standard output, so a pipe fed by a
    // mistyped command gets no help text as data.
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run run = textconvert(arguments);
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(messageText(run.err), "textconvert: " + message + "; try 'textconvert --help'\n");
    }

    // The help is output that was asked for, so it goes to standard output with status 0. The list
    // checks that the names are there, not how each is described.
    void helpAndVersion() {
        const Run help = textconvert({"--help"});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.startsWith("Usage: textconvert [options] [FILE ...]\n"));
        for (const char* option : {"--to-petscii", "--to-ascii", "--to-unicode", "--screen",
                                   "--ansi", "--set", "--ww5", "--copy", "--list", "--eol",
                                   "-o, --output <OUT>", "-d, --directory <DIR>", "Arguments:"})
            QVERIFY2(help.out.contains(option), option);
        // Each -d suffix beside the commands that write it, as eachFileToAFolder finds them.
        const QString said = messageText(help.out).simplified();
        // The help is wrapped to a width, so runs of blanks and line ends were folded into single
        // blanks above. The sentence is then found wherever the lines happen to break.
        QVERIFY2(
            said.contains(
                "Write each FILE to DIR under its own name, its suffix replaced by "
                ".seq (--to-petscii, --from-unicode, --from-text), .txt (--to-ascii, --to-unicode, "
                "--to-text, --list-basic, --ww5), .prg (--make-basic) or kept "
                "(--copy)."),
            help.out);
        QVERIFY2(said.contains("-- ends the options"), help.out);
        // Every kind a path may go into, by the name its users call it.
        for (const ContainerFormat& format : containerFormats::all()) {
            // The kind is the first word of the label, up to its first blank.
            const QString kind = format.label.section(' ', 0, 0);
            // The word boundaries keep a short name from being found inside a longer one.
            QVERIFY2(said.contains(QRegularExpression("\\b" + kind + "\\b")), qPrintable(kind));
        }
        const Run version = textconvert({"--version"});
        QCOMPARE(version.status, 0);
        QVERIFY2(version.out.startsWith("textconvert 1.0\nCopyright (C) "), version.out);
        QVERIFY2(version.out.contains("\nLicence GPL-3.0-or-later: "), version.out);
    }

    // Several files join in order, into -o or standard output; on standard output a failure is
    // reported and the others still streamed.
    void joinsFilesAndGoesOnPastFailures() {
        // This file ends in CR LF and the next one has no line end, so the joined bytes show that
        // nothing is put between files: "CD" follows straight after the input before it.
        QVERIFY(writeFile(at("a.txt"), "ab\r\n"));
        QVERIFY(writeFile(at("b.txt"), "CD"));
        // The "-" takes its place in the order like any file, so the "e" from standard input lands
        // between the two.
        const Run joined =
            textconvert({"--to-petscii", at("a.txt"), "-", at("b.txt"), "-o", at("out.seq")}, "e");
        QCOMPARE(joined.err, QByteArray());
        QCOMPARE(joined.status, 0);
        QCOMPARE(readFile(at("out.seq")), QByteArray("AB\r\nE\xc3\xc4"));
        // The same inputs with a missing one among them, sent to standard output. The good inputs
        // give the same bytes as before, but the status is 1. With -o the result would be
        // different: see aFailedInputLeavesTheOutputAsItWas.
        const Run run =
            textconvert({"--to-petscii", at("a.txt"), at("missing.txt"), "-", at("b.txt")}, "e");
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, "textconvert: " + at("missing.txt").toLocal8Bit() +
                              ": No such file or directory\n");
        QCOMPARE(run.out, QByteArray("AB\r\nE\xc3\xc4"));

        // One good file on its own gives status 0, so the failure of the next run comes from the
        // folder.
        const Run folder = textconvert({"--to-ascii", at("a.txt")});
        QCOMPARE(folder.status, 0);
        QVERIFY(QDir().mkpath(at("sub")));
        // A folder given as an input fails with a reason of its own and is not read as an empty
        // file.
        const Run directory = textconvert({"--copy", at("sub")});
        QCOMPARE(directory.status, 1);
        QCOMPARE(directory.err, "textconvert: " + at("sub").toLocal8Bit() + ": Is a directory\n");
    }

    // "--" ends the options: every word after it is a FILE, one named like an option, like a
    // command with its set or like Qt's own options, and "-" is still standard input.
    void wordsAfterTheEndOfOptionsAreFiles() {
        // Each name would mean something if it were read as an option: one that takes a value, a
        // command with its set, one of Qt's own and one that stops the run with the help.
        const QStringList names{"-o", "--to-unicode=lower", "-platform", "--help"};
        // The files hold A, B, C and D in the order of their names, so the joined output shows
        // both that each was read and in what order.
        for (int i = 0; i < names.size(); ++i)
            QVERIFY(writeFile(at(names[i]), QByteArray(1, char('A' + i))));
        // The program runs inside the tree because the names have to start with a dash. Given as
        // full paths they would start with a folder and prove nothing.
        const Run joined = textconvert(QStringList{"--to-ascii", "--"} + names + QStringList{"-"},
                                       "E", tree.path());
        QCOMPARE(joined.err, QByteArray());
        QCOMPARE(joined.status, 0);
        QCOMPARE(joined.out, QByteArray("abcde"));

        QVERIFY(QDir().mkpath(at("out")));
        // The name -o has no suffix to replace and --copy keeps names, so the result is the file
        // out/-o.
        const Run folder = textconvert({"--copy", "-d", "out", "--", "-o"}, {}, tree.path());
        QCOMPARE(folder.err, QByteArray());
        QCOMPARE(readFile(at("out/-o")), QByteArray("A"));
        const Run picture =
            textconvert({"--screen", "--png", "p.png", "--", "-platform"}, {}, tree.path());
        QCOMPARE(picture.err, QByteArray());
        // The check is on the first bytes of the PNG signature: the picture was made from the file
        // called -platform, and the word did not choose a Qt platform.
        QVERIFY(readFile(at("p.png")).startsWith("\x89PNG"));
    }

    // -d writes each file under its own base name with the result's suffix.
    void eachFileToAFolder_data() {
        // The inputs are one.txt and two.seq for every row, so each command meets one suffix it
        // replaces and one it leaves, except --copy, which keeps both.
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("to petscii")
            << QStringList{"--to-petscii"} << QStringList{"one.seq", "two.seq"};
        QTest::newRow("to ascii") << QStringList{"--to-ascii"} << QStringList{"one.txt", "two.txt"};
        QTest::newRow("unicode") << QStringList{"--to-unicode"}
                                 << QStringList{"one.txt", "two.txt"};
        QTest::newRow("copy") << QStringList{"--copy"} << QStringList{"one.txt", "two.seq"};
        QTest::newRow("to text") << QStringList{"--to-text"} << QStringList{"one.txt", "two.txt"};
        QTest::newRow("from text")
            << QStringList{"--from-text"} << QStringList{"one.seq", "two.seq"};
    }
    void eachFileToAFolder() {
        QFETCH(QStringList, command);
        QFETCH(QStringList, written);
        // The text holds no braces, so it is valid for --from-text as well as for the other
        // commands.
        QVERIFY(writeFile(at("one.txt"), "one"));
        QVERIFY(writeFile(at("two.seq"), "TWO"));
        QVERIFY(QDir().mkpath(at("out")));
        const Run run =
            textconvert(command + QStringList{"-d", at("out"), at("one.txt"), at("two.seq")});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        // The entries are sorted by name, so "written" has to list them in that order. The
        // comparison also fails on any extra file left in the folder.
        QCOMPARE(QDir(at("out")).entryList(QDir::Files, QDir::Name), written);
    }

    // Two inputs that would give one output with -d (one name in two folders, or two suffixes
    // that -d replaces alike): the first is written, each later one is refused with the file it
    // would have replaced, and the status says so; in an image a name in another case is the
    // same entry.
    void oneOutputFromTwoInputsKeepsTheFirst_data() {
        // "kept" is the output the first input gives. It serves three times: in the message of the
        // refused inputs, as the file read back, and as the pattern for the name of the fourth
        // output.
        QTest::addColumn<QString>("into");
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("kept");
        QTest::newRow("folder") << "out" << QStringList{"--to-ascii"} << "out/x.txt";
        QTest::newRow("disk image")
            << "disk.d64" << QStringList{"--to-petscii"} << "disk.d64/x.seq";
    }
    void oneOutputFromTwoInputsKeepsTheFirst() {
        QFETCH(QString, into);
        QFETCH(QStringList, command);
        QFETCH(QString, kept);
        QVERIFY(QDir().mkpath(at("old")));
        // The four inputs give three kinds of case. The second clashes by its name, in another
        // folder or in another letter case. The third clashes because its suffix .usr is replaced
        // by the same one as .seq. The fourth has a name of its own and must still be written.
        const QStringList inputs = {"x.seq", into == "out" ? "old/x.seq" : "X.SEQ", "x.usr",
                                    "y.seq"};
        // Each file holds its own name, so the content of the output tells which input it came
        // from.
        for (const QString& input : inputs)
            QVERIFY(writeFile(at(input), input.toLatin1() + "\r"));
        if (into == "out")
            QVERIFY(QDir().mkpath(at("out")));
        else
            CC1541(tree.path(), {"-n", "WORK", "-i", "01", "disk.d64"});
        const Run run = textconvert(command + QStringList{"-d", into} + inputs, {}, tree.path());
        QCOMPARE(run.status, 1);
        // One line for each of the two refused inputs, and none for the first or the fourth.
        QCOMPARE(run.err.count('\n'), 2);
        for (const QString& later : {inputs[1], inputs[2]})
            QVERIFY2(run.err.contains(("textconvert: " + later + ": Not written: " + kept +
                                       " is already the output of x.seq\n")
                                          .toLocal8Bit()),
                     run.err.constData());
        // The expected content is made by converting x.seq alone to standard output. If a later
        // input had replaced the output, its name would be in it instead.
        const QByteArray first = textconvert(command + QStringList{"x.seq"}, {}, tree.path()).out;
        QCOMPARE(textconvert({"--copy", kept}, {}, tree.path()).out, first);
        // out/x.txt becomes out/y.txt, and disk.d64/x.seq becomes disk.d64/y.seq. Copying it with
        // status 0 shows that the refusals did not stop the files after them.
        const QString other = QString(kept).replace("x.", "y.");
        QCOMPARE(textconvert({"--copy", other}, {}, tree.path()).status, 0);
    }

    // Text that is no notation fails its file with the place; with -d it leaves no output, and
    // an old output stays as it was; the other files are still done.
    void notationErrorsFailTheirFile() {
        QVERIFY(writeFile(at("good.txt"), "{clr}ok"));
        QVERIFY(writeFile(at("bad.txt"), "fine\n{clr}{nope}"));
        QVERIFY(QDir().mkpath(at("out")));
        QVERIFY(writeFile(at("out/bad.seq"), "old"));
        // The bad file comes first, so good.seq exists just if the run went on after the failure.
        const Run run =
            textconvert({"--from-text", "-d", at("out"), at("bad.txt"), at("good.txt")});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, "textconvert: " + at("bad.txt").toLocal8Bit() +
                              ": line 2, column 6: {nope} is no code name or number\n");
        QCOMPARE(readFile(at("out/bad.seq")), QByteArray("old"));
        QCOMPARE(readFile(at("out/good.seq")), QByteArray("\x93OK"));
        // An input without a name is called "standard input" in the message. The place is that of
        // the opening brace, not the end of the text where the missing one was noticed.
        const Run unclosed = textconvert({"--from-text"}, "{clr");
        QCOMPARE(unclosed.status, 1);
        QCOMPARE(
            unclosed.err,
            QByteArray("textconvert: standard input: line 1, column 1: a { with no } after it\n"));
    }

    // An output that is an input is refused and both stay; a failed output keeps the old file.
    void outputsThatCannotBeWritten() {
        QVERIFY(writeFile(at("a.txt"), "keep"));
        // The second entry names no output file. With --copy the name is kept, and the folder
        // given is the one the input lies in, so the output would be the input itself.
        QList<QStringList> outputs = {QStringList{"--to-petscii", at("a.txt"), "-o", at("a.txt")},
                                      QStringList{"--copy", "-d", tree.path(), at("a.txt")}};
#ifndef Q_OS_WIN
        // QFile::link makes a shortcut on Windows, a file of its own, not another name.
        QVERIFY(QFile::link(at("a.txt"), at("link.txt")));
        // The link has another name than the input but leads to the same file, so comparing the
        // paths as text would not find the clash.
        outputs << QStringList{"--to-petscii", at("a.txt"), "-o", at("link.txt")};
#endif
        for (const QStringList& arguments : outputs) {
            const Run run = textconvert(arguments);
            QCOMPARE(run.status, 1);
            QVERIFY2(run.err.endsWith(": It is one of the input files\n"), run.err);
            // Checked after each run, since writing to an input would destroy the text it is about
            // to read.
            QCOMPARE(readFile(at("a.txt")), QByteArray("keep"));
        }
        // The folder of the output does not exist. Only the start of the message is compared, up
        // to the path, and the reason after it is left open.
        const Run noFolder = textconvert({"--copy", at("a.txt"), "-o", at("none/out.txt")});
        QCOMPARE(noFolder.status, 1);
        QVERIFY2(noFolder.err.startsWith("textconvert: " + at("none/out.txt").toLocal8Bit() + ": "),
                 noFolder.err);
    }

    // -o is written only when every input was read and converted whole: otherwise an old OUT
    // stays byte for byte (in a folder or in a disk image), a new one is not made, and each
    // failure is said. The inputs after a failure are still read.
    void aFailedInputLeavesTheOutputAsItWas_data() {
        // The inputs and the output are names relative to the tree, where the run takes place.
        // "old" tells whether the output exists before it, and "failures" holds the messages
        // without the program's name and the line end.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("old");
        QTest::addColumn<QStringList>("failures");
        const QString missing = "missing.seq: No such file or directory";
        QTest::newRow("missing, over an old output")
            << "--copy" << QStringList{"a.txt", "missing.seq"} << "out.seq" << true
            << QStringList{missing};
        QTest::newRow("missing, no old output")
            << "--copy" << QStringList{"missing.seq"} << "out.seq" << false << QStringList{missing};
        // Two of the three inputs fail for different reasons, with a good one between them. Both
        // messages are expected in the order of the inputs, so reading must not stop at the first.
        QTest::newRow("a notation error, then a missing file")
            << "--from-text" << QStringList{"bad.txt", "a.txt", "missing.seq"} << "out.seq" << true
            << QStringList{"bad.txt: line 1, column 3: {nope} is no code name or number", missing};
        QTest::newRow("a damaged file in an image")
            << "--copy" << QStringList{"a.txt", "disk.d64/hello.seq"} << "out.seq" << true
            << QStringList{"disk.d64/hello.seq: The disk image is damaged: \"hello.seq\" has 1 "
                           "blocks in its chain, 9 in the directory"};
        // The first input is a valid listing and the second, "ab", has no line number. The good
        // half must not be written. The next row gives them in the other order.
        QTest::newRow("a listing error")
            << "--make-basic" << QStringList{"basic.txt", "a.txt"} << "out.prg" << true
            << QStringList{"a.txt: line 1, column 1: the line has no line number"};
        QTest::newRow("a listing error, into a disk image")
            << "--make-basic" << QStringList{"a.txt", "basic.txt"} << "disk.d64/hello.prg" << true
            << QStringList{"a.txt: line 1, column 1: the line has no line number"};
        QTest::newRow("into a disk image") << "--copy" << QStringList{"a.txt", "missing.seq"}
                                           << "disk.d64/hello.seq" << true << QStringList{missing};
    }
    void aFailedInputLeavesTheOutputAsItWas() {
        QFETCH(QString, command);
        QFETCH(QStringList, inputs);
        QFETCH(QString, output);
        QFETCH(bool, old);
        QFETCH(QStringList, failures);
        QVERIFY(writeFile(at("a.txt"), "ab"));
        QVERIFY(writeFile(at("bad.txt"), "ab{nope}"));
        QVERIFY(writeFile(at("basic.txt"), kListing));
        // The image is made just for the rows that name it, as an input or as the output.
        if ((inputs + QStringList{output}).join(' ').contains("disk.d64")) {
            QVERIFY(writeFile(at("hello"), "HELLO"));
            // The file is put in as SEQ and holds five bytes, so it takes one block.
            CC1541(tree.path(), {"-n", "DISK", "-i", "01", "-T", "SEQ", "-f", "hello", "-w",
                                 "hello", "disk.d64"});
            if (inputs.contains("disk.d64/hello.seq")) {
                // The first directory entry (track 18, sector 1) says 9 blocks.
                QByteArray image = readFile(at("disk.d64"));
                // Tracks 1 to 17 hold 21 sectors each, 17 * 21 = 357, so track 18 starts at byte
                // 357 * 256 and its sector 1 lies 256 bytes further. Byte 30 of an entry is the
                // low byte of its size in blocks, at offset 91678. The chain still has 1 block,
                // hence "1 blocks in its chain, 9 in the directory".
                image[357 * 256 + 256 + 30] = 9;
                QVERIFY(writeFile(at("disk.d64"), image));
            }
        }
        // An output inside an image needs no old file here; for it the image itself is what must
        // stay.
        if (old && !output.contains("disk.d64"))
            QVERIFY(writeFile(at(output), "PRECIOUS"));
        // For a path into an image the file to compare is the whole image, so a change to its
        // directory or block map is noticed too, not just one to the entry.
        const QString file = output.contains("disk.d64") ? "disk.d64" : output;
        const QByteArray before = readFile(at(file));
        // Hidden files are listed too. A temporary file left beside the output would show up in
        // the comparison at the end.
        const QStringList entries = QDir(tree.path()).entryList(QDir::Files | QDir::Hidden);

        const Run run =
            textconvert(QStringList{command} + inputs + QStringList{"-o", output}, {}, tree.path());
        QCOMPARE(run.status, 1);
        QStringList said;
        for (const QString& failure : failures)
            said << "textconvert: " + failure + "\n";
        // After the messages of the inputs comes one for the output itself, so the caller learns
        // that the old file was kept.
        said << "textconvert: " + output + ": Not written, because an input failed\n";
        QCOMPARE(messageText(run.err), said.join(QString()));
        // With no old output the file must still be absent; with one it must be there and hold the
        // same bytes.
        QCOMPARE(QFileInfo::exists(at(file)), old);
        QCOMPARE(readFile(at(file)), before);
        QCOMPARE(QDir(tree.path()).entryList(QDir::Files | QDir::Hidden), entries);
    }

    // Standard output appended onto an input is refused before anything is read: it would
    // read its own output without end. Standard input on that file is an input too.
    void standardOutputOntoAnInputIsRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("inputFromIt");
        QTest::addColumn<QString>("named");
        QTest::newRow("the file") << QStringList{"--copy", "in.txt"} << false << "in.txt";
        // The input that is also the output comes second. The first must not be converted either,
        // or its text would already have been appended when the clash is found.
        QTest::newRow("after another")
            << QStringList{"--to-ascii", "other.txt", "in.txt"} << false << "in.txt";
        QTest::newRow("standard input") << QStringList{"--copy"} << true << "standard input";
        QTest::newRow("the screen") << QStringList{"--screen", "in.txt"} << false << "in.txt";
    }
    void standardOutputOntoAnInputIsRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, inputFromIt);
        QFETCH(QString, named);
        QVERIFY(writeFile(at("in.txt"), "12345678"));
        QVERIFY(writeFile(at("other.txt"), "other"));
        QProcess process;
        process.setWorkingDirectory(tree.path());
        // Append leaves the eight bytes in the file when it is opened. Truncating it would empty
        // the input before the program starts and hide what is tested.
        process.setStandardOutputFile(at("in.txt"), QIODevice::Append);
        // Standard input has no path to compare, so the clash has to be found from the open
        // streams themselves.
        if (inputFromIt)
            process.setStandardInputFile(at("in.txt"));
        const Run run = runIn(process, arguments);
        QCOMPARE(run.status, 1);
        QCOMPARE(messageText(run.err), "textconvert: " + named + ": input file is output file\n");
        // The content is the same to the byte, so not even the output of other.txt got into it.
        QCOMPARE(readFile(at("in.txt")), QByteArray("12345678"));
    }

    // A standard stream the caller closed: a command that needs it refuses before it does
    // anything; one that does not runs, and nothing meant for the stream goes anywhere else.
    void closedStandardStreams_data() {
        // The number of the stream closed in the child: 0 for input, 1 for output, 2 for error.
        QTest::addColumn<int>("closed");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("file"); // out.txt afterwards; null for none
        const QByteArray noOutput("textconvert: standard output is closed\n");
        const QByteArray noInput("textconvert: standard input is closed\n");
        // In the rows with output closed, the program still has standard error to say so on.
        QTest::newRow("output, written to")
            << 1 << QStringList{"--copy", "e.txt"} << 1 << noOutput << QByteArray() << QByteArray();
        QTest::newRow("output, a list")
            << 1 << QStringList{"--list", "x.d64"} << 1 << noOutput << QByteArray() << QByteArray();
        QTest::newRow("output, help")
            << 1 << QStringList{"--help"} << 1 << noOutput << QByteArray() << QByteArray();
        // On POSIX a newly opened file takes the lowest free number, so with output closed out.txt
        // could become number 1. The content is compared whole to show that nothing else was
        // written into it.
        QTest::newRow("output, -o given")
            << 1 << QStringList{"--copy", "e.txt", "-o", "out.txt"} << 0 << QByteArray()
            << QByteArray() << QByteArray("12345678");
        // The input is refused before the output is opened: "file" is null here, so out.txt must
        // not exist afterwards.
        QTest::newRow("input, read") << 0 << QStringList{"--copy", "-o", "out.txt"} << 1 << noInput
                                     << QByteArray() << QByteArray();
        QTest::newRow("input, a file given")
            << 0 << QStringList{"--copy", "e.txt"} << 0 << QByteArray() << QByteArray("12345678")
            << QByteArray();
        // There is nowhere to put the message, so the status alone tells of the failure. The
        // message must not turn up on standard output in its place.
        QTest::newRow("error, a failure") << 2 << QStringList{"--copy", "missing.txt"} << 1
                                          << QByteArray() << QByteArray() << QByteArray();
    }
    void closedStandardStreams() {
#ifdef _WIN32
        QSKIP("a child's standard stream is closed before it starts only on POSIX");
#else
        QFETCH(int, closed);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, err);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, file);
        QVERIFY(writeFile(at("e.txt"), "12345678"));
        QProcess process;
        process.setWorkingDirectory(tree.path());
        // The function runs in the child between fork and exec, so the stream is closed for the
        // program and stays open in the test. The "::" picks the POSIX call.
        process.setChildProcessModifier([closed] { ::close(closed); });
        const Run run = runIn(process, arguments);
        QCOMPARE(run.err, err);
        QCOMPARE(run.status, status);
        QCOMPARE(run.out, out);
        // A null array stands for no file and an empty one would stand for an empty file, so this
        // looks at isNull and not at isEmpty.
        QCOMPARE(QFileInfo::exists(at("out.txt")), !file.isNull());
        QCOMPARE(readFile(at("out.txt")), file);
#endif
    }

    // A pipe or a device named by -o, directly or through a link, is written straight to: it
    // holds nothing to keep. A failing input is said; what came before it has gone out.
    void pipesAndDevicesAreWrittenStraight() {
#ifdef _WIN32
        QSKIP("Windows has no named pipes in the file system (mkfifo) and no /dev/null");
#else
        QVERIFY(writeFile(at("a.txt"), "keep"));
        // The device is also reached through a link in the tree, so that the program has to look
        // at what the link leads to and not at the link.
        QVERIFY(QFile::link("/dev/null", at("null")));
        for (const QString& device : {QStringLiteral("/dev/null"), at("null")}) {
            const Run run = textconvert({"--copy", at("a.txt"), "-o", device});
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(run.status, 0);
        }
        // Writing a new file and renaming it over the name would have turned the link into an
        // ordinary file and left /dev/null untouched, with status 0 all the same.
        QVERIFY(QFileInfo(at("null")).isSymLink());

        QVERIFY(mkfifo(QFile::encodeName(at("pipe")).constData(), 0644) == 0);
        QProcess reader;
        // The reader has to be started before the program: opening a pipe for writing waits until
        // someone opens it for reading.
        reader.start("cat", {at("pipe")});
        QVERIFY(reader.waitForStarted());
        const Run run = textconvert(
            {"--to-petscii", at("a.txt"), at("missing.txt"), at("a.txt"), "-o", at("pipe")});
        QVERIFY(reader.waitForFinished(30000));
        QCOMPARE(reader.readAllStandardOutput(), QByteArray("KEEPKEEP"));
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, "textconvert: " + at("missing.txt").toLocal8Bit() +
                              ": No such file or directory\n");
        struct stat info {};
        // lstat looks at the name itself, so a pipe replaced by a file or a link would be noticed.
        QVERIFY(lstat(QFile::encodeName(at("pipe")).constData(), &info) == 0 &&
                S_ISFIFO(info.st_mode));

        // A picture goes through the same output: into the pipe, which stays a pipe.
        QProcess pictureReader;
        // A new reader is needed: the first one ended when the program closed the pipe.
        pictureReader.start("cat", {at("pipe")});
        QVERIFY(pictureReader.waitForStarted());
        const Run picture = textconvert({"--screen", "--png", at("pipe"), at("a.txt")});
        QVERIFY(pictureReader.waitForFinished(30000));
        QCOMPARE(picture.err, QByteArray());
        QCOMPARE(picture.status, 0);
        QVERIFY(pictureReader.readAllStandardOutput().startsWith("\x89PNG"));
        QVERIFY(lstat(QFile::encodeName(at("pipe")).constData(), &info) == 0 &&
                S_ISFIFO(info.st_mode));
#endif
    }

    // A file with a second name is written in place, through a temporary file once the output
    // is more than is held in memory: every name shows the whole output.
    void aHardLinkedOutputKeepsItsNames() {
#ifdef _WIN32
        QSKIP(
            "a second name of a file (a hard link) is counted and written differently on Windows");
#else
        // The text grows past 5 MiB. Each piece starts with its own number, so a block lost,
        // repeated or written out of order changes the result, which a run of one letter would not
        // show.
        QByteArray big;
        for (int i = 0; big.size() < (5 << 20) + 3; ++i)
            big += QByteArray::number(i) + "\xc1\r";
        QVERIFY(writeFile(at("big.seq"), big));
        QVERIFY(writeFile(at("out.txt"), "old"));
        // Two names now lead to one file. Replacing out.txt by a renamed new file would leave
        // twin.txt with the old text.
        QVERIFY(::link(QFile::encodeName(at("out.txt")), QFile::encodeName(at("twin.txt"))) == 0);
        // The long output is followed by one of two bytes. Written in place, the file has to be
        // cut to the new length, or the rest of the 5 MiB would remain after "Hi".
        for (const QByteArray& input : {big, QByteArray("\xc8I")}) {
            QVERIFY(writeFile(at("in.seq"), input));
            const Run run = textconvert({"--to-ascii", at("in.seq"), "-o", at("out.txt")});
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(run.status, 0);
            // The result is read through the other name, which the program was not told about.
            QVERIFY(readFile(at("twin.txt")) == fromSEQText(input));
            // Two names on one file: neither was replaced by a new one.
            QCOMPARE(linkCount(at("out.txt")), nlink_t(2));
        }
        // The list is complete, hidden files included, so no temporary file of the long write may
        // be left in this folder.
        QCOMPARE(QDir(tree.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"big.seq", "in.seq", "out.txt", "twin.txt"}));
#endif
    }

    // The messages give the failing call's own reason, on one line whatever the path holds.
    void messagesSayWhatFailedOnOneLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
#ifdef Q_OS_WIN
        // Windows refuses a control code in a name before it looks for the file.
        const QString missing = "Invalid argument";
#else
        const QString missing = "No such file or directory";
#endif
        // The folder does not exist and has a line end in its name. Shown as \n in two characters,
        // the message stays one line and a script reading line by line is not misled.
        QTest::newRow("a newline in a path")
            << QStringList{"--copy", "a.txt", "-o", "new\nline/out.txt"} << 1
            << "textconvert: new\\nline/out.txt: " + missing + "\n";
        // Printed raw, this name would clear a terminal. The escape is shown as \x1b, and the tab
        // as \t.
        QTest::newRow("an escape in an input's name")
            << QStringList{"--copy", "\x1b[2J\t.txt"} << 1
            << "textconvert: \\x1b[2J\\t.txt: " + missing + "\n";
        // A usage error writes the control code the same way, so both kinds of message follow one
        // rule.
        QTest::newRow("a control code in an option")
            << QStringList{"--bo\rgus"} << 2
            << "textconvert: Unknown option 'bo\\rgus'; try 'textconvert --help'\n";
        // The folder is given with its slash at the end, and the path in the message has one
        // slash, not two.
        QTest::newRow("-d into a missing folder, with a slash")
            << QStringList{"--copy", "-d", "nodir/", "a.txt"} << 1
            << "textconvert: nodir/a.txt: No such file or directory\n";
    }
    void messagesSayWhatFailedOnOneLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, err);
        QVERIFY(writeFile(at("a.txt"), "a"));
        const Run run = textconvert(arguments, {}, tree.path());
        QCOMPARE(messageText(run.err), err);
        QCOMPARE(run.status, status);
    }

    // On a file system mounted read-only, an old file and a new one both say so.
    void aReadOnlyDiskSaysSo() {
        QVERIFY(writeFile(at("a.txt"), "a"));
        SmallDisk disk(at("ro"), "64k");
        QVERIFY(disk.folderMade());
        // Mounting needs rights that an ordinary user lacks. The test is then skipped, not failed;
        // a folder that could not be made is a failure, checked before this.
        if (!disk.mounted())
            QSKIP("mounting a small tmpfs needs root and a machine that allows it");
        // The old file has to be written before the disk is made read-only.
        QVERIFY(writeFile(disk.path() + "/old.txt", "old"));
        QVERIFY(disk.remountReadOnly());
        // One name exists and the other does not. They may fail at different calls, but the reason
        // given has to be the same for both.
        for (const char* name : {"old.txt", "new.txt"}) {
            const Run run = textconvert({"--copy", at("a.txt"), "-o", disk.path() + "/" + name});
            QCOMPARE(run.status, 1);
            QCOMPARE(messageText(run.err),
                     "textconvert: " + disk.path() + "/" + name + ": Read-only file system\n");
        }
        QCOMPARE(readFile(disk.path() + "/old.txt"), QByteArray("old"));
    }

    // On a real small disk an output that does not fit fails with the disk's reason and the old
    // file stays, whether it is less than one block of the stream or more, and written in place
    // (a second name) beyond what is held in memory. A temporary folder with no room for an
    // in-place write says so, and leaves the file as it was.
    void aFullDiskKeepsTheOldOutput_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("fullTemporaryFolder");
        // The disk holds 64 KiB, 65,536 bytes, and this output has 71,680. It is smaller than one
        // block of the stream, so the lack of room may not appear until the last data is flushed.
        QTest::newRow("70 KiB, within one block") << 70 * 1024 << false << false;
        QTest::newRow("1 MiB and a byte, two blocks") << (1 << 20) + 1 << false << false;
        QTest::newRow("in place, 5 MiB") << (5 << 20) << true << false;
        // The output has a second name and lies on an ordinary disk with room for it; the small
        // disk is the temporary folder the long write has to pass through.
        QTest::newRow("in place, the temporary folder full") << (5 << 20) << true << true;
    }
    void aFullDiskKeepsTheOldOutput() {
#ifdef _WIN32
        QSKIP("a small disk is a tmpfs mounted by root, which Windows has not");
#else
        QFETCH(int, size);
        QFETCH(bool, linked);
        QFETCH(bool, fullTemporaryFolder);
        const SmallDisk disk(at("small"), "64k");
        QVERIFY(disk.folderMade());
        if (!disk.mounted())
            QSKIP("mounting a small tmpfs needs root and a machine that allows it");
        const QString small = disk.path();
        // The small disk has one of two roles: it holds the output, or it holds the temporary
        // files while the output lies elsewhere in the tree.
        const QString folder = fullTemporaryFolder ? at("out") : small;
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(folder + "/out.txt", "old text"));
        if (linked)
            QVERIFY(::link(QFile::encodeName(folder + "/out.txt"),
                           QFile::encodeName(folder + "/twin.txt")) == 0);
        QVERIFY(writeFile(at("big.seq"), QByteArray(size, 'A')));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // TMPDIR is set for the child alone, so the test's own temporary folder stays where it
        // was.
        if (fullTemporaryFolder)
            environment.insert("TMPDIR", small);
        const Run run = textconvert({"--to-ascii", at("big.seq"), "-o", folder + "/out.txt"}, {},
                                    {}, environment);
        QCOMPARE(run.status, 1);
        // When the temporary folder is what is full, the message has to name it; the disk of the
        // output still has room, and the bare reason would send the user to the wrong one.
        const QString reason =
            fullTemporaryFolder
                ? QString("No space left on device (in the temporary folder %1)").arg(small)
                : QString("No space left on device");
        QCOMPARE(messageText(run.err), "textconvert: " + folder + "/out.txt: " + reason + "\n");
        QCOMPARE(readFile(folder + "/out.txt"), QByteArray("old text"));
        // Both names are read. A write in place that began and then failed would have damaged the
        // text under both.
        if (linked)
            QCOMPARE(readFile(folder + "/twin.txt"), QByteArray("old text"));
        QStringList left = {"out.txt"};
        if (linked)
            left << "twin.txt";
        // Nothing but the old names is left, so what had been written of the new output is gone.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), left);
        // The small disk as temporary folder must be empty again, or each failed run would leave
        // it fuller. In the other rows this is the same folder as above.
        QCOMPARE(QDir(small).entryList(QDir::Files | QDir::Hidden),
                 fullTemporaryFolder ? QStringList() : left);
#endif
    }

    // The picture is the window's for the same look: its set, its colours by number or by name
    // in any case, and the screen after the first N bytes.
    void picturesAreTheWindows_data() {
        // The columns after the options say in numbers what the options say in words. The expected
        // picture is built from them without the program's option reading.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("set"); // a SetChoice
        QTest::addColumn<int>("background");
        QTest::addColumn<int>("border");
        QTest::addColumn<int>("count"); // the bytes printed; -1 for all
        const int automatic = int(SetChoice::Automatic);
        // With no options the background is 6, blue, and the border 14, light blue.
        QTest::newRow("defaults") << QStringList{} << automatic << 6 << 14 << -1;
        // Colour names are taken in any case and with a dash in place of the blank: light-red is
        // 10. The row "at 9" also writes gray for grey, and gets 11.
        QTest::newRow("by name") << QStringList{"--background", "BLACK", "--border", "light-red"}
                                 << automatic << 0 << 10 << -1;
        QTest::newRow("by number, set upper")
            << QStringList{"--background", "2", "--border", "15", "--set", "upper"}
            << int(SetChoice::Upper) << 2 << 15 << -1;
        QTest::newRow("at 9") << QStringList{"--at", "9", "--border", "dark gray"} << automatic << 6
                              << 11 << 9;
        QTest::newRow("at 0") << QStringList{"--at", "0"} << automatic << 6 << 14 << 0;
    }
    void picturesAreTheWindows() {
        QFETCH(QStringList, options);
        QFETCH(int, set);
        QFETCH(int, background);
        QFETCH(int, border);
        QFETCH(int, count);
        // The stream has codes for red, white and yellow, reverse on and off, a line end and two
        // graphics characters. Its first nine bytes end with the W: the red code, five letters, a
        // blank, the white code and $D7. So the row "at 9" cuts in the middle of a word.
        const QByteArray stream("\x1c\xc8"
                                "ELLO \x05\xd7"
                                "ORLD\r\x12\xd2"
                                "EVERSED\x92 \x9e\xb0\xc3");
        QVERIFY(writeFile(at("in.seq"), stream));
        // The options come after the file name here, so they are accepted on either side of it.
        const Run run =
            textconvert(QStringList{"--screen", "--png", at("out.png"), at("in.seq")} + options);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        const ScreenLook look{SetChoice(set), std::uint8_t(background), std::uint8_t(border)};
        // The count -1 stands for the whole stream; 0 is a real count and gives the empty screen.
        const CommodoreScreen screen = screenAfter(stream, count < 0 ? stream.size() : count, look);
        // Both pictures are brought to one pixel format. A PNG read back may come in another
        // format than the picture was drawn in, and QImage compares images of different formats as
        // unequal.
        const QImage expected =
            screenPicture::whole(screen, 1).convertToFormat(QImage::Format_RGB32);
        const QImage written = QImage(at("out.png")).convertToFormat(QImage::Format_RGB32);
        // The sizes are compared first, since a failure here prints them both, while the next
        // check can just say that the pictures differ.
        QCOMPARE(written.size(), expected.size());
        QVERIFY(written == expected);
    }

    // The ANSI block: every row 40 cells on the background, or framed in the border colour,
    // 4 cells each side and a row above and below, when --border is given; as the screen's rule
    // writes it for the same look.
    void ansiRowsAreWholeWithAndWithoutABorder() {
        // 45 letters run over the end of a row: 40 fill the first and 5 go on the second. The
        // reversed red R and the graphics character then stand on the third, so wrapped, short and
        // empty rows all occur.
        const QByteArray stream = QByteArray(45, 'A') + "\r\x12\x1c"
                                                        "R\x92"
                                                        "\xb0";
        // Border 2 is red, as the arguments below name it. It is part of the look in both passes,
        // and "framed" decides whether it is drawn.
        const ScreenLook look{SetChoice::Automatic, 0, 2};
        for (const bool framed : {false, true}) {
            QStringList arguments{"--screen", "--ansi", "--background", "black"};
            if (framed)
                arguments << "--border"
                          << "red";
            const Run run = textconvert(arguments, stream);
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(run.status, 0);
            QCOMPARE(run.out, ansiRowsOf(screenAfter(stream, stream.size(), look), framed) + '\n');
            // The output ends with a line end, so the last piece of the split is empty. It is
            // taken off before the rows are counted.
            QStringList rows = QString::fromUtf8(run.out).split('\n');
            QCOMPARE(rows.takeLast(), QString());
            // 25 rows of the screen, and with the frame one more above and one below.
            QCOMPARE(rows.size(), framed ? 27 : 25);
            static const QRegularExpression escape("\x1b\\[[0-9;]*m");
            // The colour codes take no cell and are removed first. The rest is counted in code
            // points, because some graphics characters lie above U+FFFF and take two units in a
            // QString. A framed row has 4 + 40 + 4 = 48 cells.
            for (const QString& row : rows)
                QCOMPARE(QString(row).remove(escape).toUcs4().size(), framed ? 48 : 40);
            const QByteArray red = "\x1b[48;2;104;55;43m";
            // The first 48 cells are blanks on red just when the border was asked for; without it
            // the output has to begin in some other way.
            QCOMPARE(run.out.startsWith(red + QByteArray(48, ' ')), framed);
        }
    }

    // A program through its listing and back, byte for byte: with -d (a .txt listing, a .prg
    // program), and through paths into a disk image made by cc1541, read back by cbmconvert.
    void basicProgramsRoundTrip() {
        QVERIFY(writeFile(at("game.prg"), kProgram));
        QVERIFY(writeFile(at("high.prg"), kHighProgram));
        QVERIFY(QDir().mkpath(at("listed")));
        QVERIFY(QDir().mkpath(at("made")));
        const Run listed =
            textconvert({"--list-basic", "-d", at("listed"), at("game.prg"), at("high.prg")});
        QCOMPARE(listed.err, QByteArray());
        QCOMPARE(listed.status, 0);
        QCOMPARE(QDir(at("listed")).entryList(QDir::Files), (QStringList{"game.txt", "high.txt"}));
        QCOMPARE(readFile(at("listed/game.txt")), kListing);
        // No load address is given for high.txt. Its first line carries $C000, and that is what
        // brings the program back byte for byte.
        const Run made = textconvert(
            {"--make-basic", "-d", at("made"), at("listed/game.txt"), at("listed/high.txt")});
        QCOMPARE(made.err, QByteArray());
        QCOMPARE(made.status, 0);
        QCOMPARE(QDir(at("made")).entryList(QDir::Files), (QStringList{"game.prg", "high.prg"}));
        QCOMPARE(readFile(at("made/game.prg")), kProgram);
        QCOMPARE(readFile(at("made/high.prg")), kHighProgram);

        // The image is made by another tool, so reading it does not depend on the program's own
        // way of writing images.
        CC1541(tree.path(), {"-n", "DISK", "-i", "01", "-f", "game", "-w", "game.prg", "disk.d64"});
        const QString image = at("disk.d64");
        const Run fromImage = textconvert({"--list-basic", image + "/game.prg"});
        QCOMPARE(fromImage.err, QByteArray());
        QCOMPARE(fromImage.out, kListing);
        // With -o the entry's name and type come from the end of the path; in the next run, with
        // -d, they come from the input's name and the suffix .prg.
        QCOMPARE(
            textconvert({"--make-basic", at("listed/game.txt"), "-o", image + "/again.prg"}).status,
            0);
        QCOMPARE(textconvert({"--make-basic", "-d", image, at("listed/high.txt")}).status, 0);
        // The new entries come after the old one, in the order they were written, each one block
        // long.
        QVERIFY(textconvert({"--list", "--bare", image})
                    .out.startsWith("1 game.prg\n1 again.prg\n1 high.prg\n"));
        QVERIFY(QDir().mkpath(at("out")));
        // A tool apart from the program takes the files out again, so a mistake made alike in its
        // writing and its reading would still be found.
        CBMCONVERT(at("out"), "-N", "-d", image);
        QCOMPARE(readFile(at("out/again.prg")), kProgram);
        QCOMPARE(readFile(at("out/high.prg")), kHighProgram);
    }

    // What a listing cannot keep is said as a warning on standard error; the listing is still
    // whole, written, and the status 0.
    void basicListingWarningsDoNotFail() {
        // The two bytes lie after the zeros that end the program, so they belong to no line and a
        // listing has no place for them.
        QVERIFY(writeFile(at("tail.prg"), kProgram + "\xea\xea"));
        QVERIFY(writeFile(at("out.txt"), "old"));
        const Run run =
            textconvert({"--list-basic", at("tail.prg"), at("tail.prg"), "-o", at("out.txt")});
        // The address is where the extra bytes begin: the program has 25 bytes after its load
        // address, and $0801 + 25 = $081A.
        const QByteArray warning = "textconvert: " + at("tail.prg").toLocal8Bit() +
                                   ": warning: 2 bytes after the program's end at $081A are not "
                                   "listed\n";
        // The same file is given twice and warned about twice, once for each time it is read.
        QCOMPARE(run.err, warning + warning);
        QCOMPARE(run.status, 0);
        // The old text is replaced: unlike a failure, a warning does not keep -o from being
        // written.
        QCOMPARE(readFile(at("out.txt")), kListing + kListing);

        // A listing in capitals is made as it reads, with the reason it holds no keyword.
        QVERIFY(writeFile(at("caps.txt"), "10 PRINT \"HI\"\n"));
        const Run caps = textconvert({"--make-basic", at("caps.txt"), "-o", at("caps.prg")});
        QCOMPARE(caps.status, 0);
        QVERIFY2(caps.err.startsWith("textconvert: " + at("caps.txt").toLocal8Bit() +
                                     ": warning: No keyword was made"),
                 caps.err.constData());
        QCOMPARE(caps.err.count('\n'), 1);
        // The program made is the one the listing reader gives for this text, so the warning goes
        // with the result and does not change it.
        QCOMPARE(readFile(at("caps.prg")), *programOfListing("10 PRINT \"HI\"\n"));
    }

    // A document made with German letters holds them where German GEOS has them, and reads
    // back with them; the window's words for the choice are taken as their values. Without the
    // choice they are refused as before.
    void germanLettersOfADocumentMadeAndRead() {
        // UTF-8 text with an o umlaut, a sharp s, a u umlaut, a section sign and a capital A
        // umlaut. The literal is split before the "e" because that is a hex digit.
        const QByteArray text = "Gr\xc3\xb6\xc3\x9f"
                                "e f\xc3\xbcr \xc2\xa7 1 \xc3\x84pfel\n";
        QVERIFY(writeFile(at("german.txt"), text));
        const Run made = textconvert({"--make-document", "geowrite", "--german", "yes",
                                      at("german.txt"), "-o", at("german.cvt")});
        QVERIFY2(made.status == 0 && made.err.isEmpty(), made.err.constData());
        // In the German set these letters take the codes of other ASCII signs: | for the o umlaut,
        // ~ for the sharp s, } for the u umlaut, @ for the section sign and [ for the capital A
        // umlaut. The LF of the text has become CR.
        QVERIFY(readFile(at("german.cvt")).contains("Gr|~e f}r @ 1 [pfel\r"));
        // The two words are yes in the command's list and always, the window's word; both must
        // read the letters back to the original text.
        for (const char* yes : {"yes", "always"})
            QCOMPARE(textconvert({"--document", "--german", yes, at("german.cvt")}).out, text);
        // With the choice off, the same bytes read as the plain ASCII signs they share their codes
        // with.
        for (const char* no : {"no", "never"})
            QCOMPARE(textconvert({"--document", "--german", no, at("german.cvt")}).out,
                     QByteArray("Gr|~e f}r @ 1 [pfel\n"));
        // This pins that the two words mean the same, not which reading the program picks for this
        // file.
        QCOMPARE(textconvert({"--document", "--german", "automatic", at("german.cvt")}).out,
                 textconvert({"--document", "--german", "auto", at("german.cvt")}).out);
        QCOMPARE(textconvert({"--make-document", "geowrite", "--german", "always", at("german.txt"),
                              "-o", at("always.cvt")})
                     .status,
                 0);
        // Just the sizes are compared, not the bytes of the two documents.
        QCOMPARE(readFile(at("always.cvt")).size(), readFile(at("german.cvt")).size());

        const Run plain =
            textconvert({"--make-document", "geowrite", at("german.txt"), "-o", at("plain.cvt")});
        QCOMPARE(plain.status, 1);
        QCOMPARE(messageText(plain.err),
                 "textconvert: " + at("german.txt") +
                     ": Line 1, column 3: geoWrite cannot hold the character \"\u00f6\" "
                     "(U+00F6).\n");
        QVERIFY(!QFile::exists(at("plain.cvt")));
    }

    // SpeedScript has no bold or italic: a Markdown text's are written plain, and the runs left
    // so are counted in a warning; the document is still made.
    void speedScriptSaysWhatStylesItDrops() {
        // Three runs: Bold, italic and both. The last has two styles and is counted once. The
        // underlined word is not counted, since that style is kept.
        QVERIFY(writeFile(at("styled.md"), "**Bold**, *italic* and <u>under</u>\n***both***\n"));
        const Run run = textconvert(
            {"--make-document", "speedscript", at("styled.md"), "-o", at("styled.prg")});
        QCOMPARE(run.status, 0);
        QCOMPARE(messageText(run.err),
                 "textconvert: " + at("styled.md") +
                     ": warning: 3 runs of bold or italic written as plain text: SpeedScript has "
                     "neither\n");
        // Read back as plain text, the words are all there and the Markdown signs around them are
        // gone.
        QCOMPARE(textconvert({"--document", at("styled.prg")}).out,
                 QByteArray("Bold, italic and under\nboth\n"));
        // Underline alone it keeps, and says nothing.
        QVERIFY(writeFile(at("under.md"), "<u>under</u>\n"));
        const Run under =
            textconvert({"--make-document", "speedscript", at("under.md"), "-o", at("under.prg")});
        QCOMPARE(under.status, 0);
        QCOMPARE(under.err, QByteArray());
    }

    // Paths into an image made by cc1541: list it, take a file out, put one in, convert into it.
    void pathsIntoDiskImages() {
        // 6 + 300 = 306 bytes. A block of the disk holds 254 bytes of a file, so this takes two
        // and tests a chain of more than one.
        QVERIFY(writeFile(at("src"), QByteArray("\xc8"
                                                "ELLO\r") +
                                         QByteArray(300, 'X')));
        CC1541(tree.path(),
               {"-n", "GAMES", "-i", "01", "-T", "SEQ", "-f", "hello", "-w", "src", "games.d64"});
        const QString image = at("games.d64");
        const Run listed = textconvert({"--list", "--bare", image});
        QCOMPARE(listed.err, QByteArray());
        // An empty disk of this kind has 664 blocks free, and 664 - 2 = 662.
        QCOMPARE(listed.out, QByteArray("2 hello.seq\n662 blocks free.\n"));

        QCOMPARE(textconvert({"--copy", image + "/hello.seq", "-o", at("hello.seq")}).status, 0);
        QCOMPARE(readFile(at("hello.seq")), readFile(at("src")));
        // The entry is found by its name in capitals as well. Six bytes are enough to show the
        // text was converted; the 300 letters after them are left out.
        QCOMPARE(textconvert({"--to-ascii", image + "/HELLO.SEQ"}).out.left(6),
                 QByteArray("Hello\r"));

        QVERIFY(writeFile(at("notes.txt"), "Notes\r\n"));
        // The CR LF becomes one CR and the suffix .seq, so the entry notes.seq has six bytes and
        // takes one block. The free blocks go from 662 to 661.
        QCOMPARE(textconvert({"--to-petscii", "--eol", "cr", "-d", image, at("notes.txt")}).status,
                 0);
        QCOMPARE(textconvert({"--list", "--bare", image}).out,
                 QByteArray("2 hello.seq\n1 notes.seq\n661 blocks free.\n"));
        QCOMPARE(textconvert({"--copy", image + "/notes.seq"}).out, QByteArray("\xce"
                                                                               "OTES\r"));

        // The image itself opens; what is missing is the entry, so the message speaks of the disk
        // image and not of a file on the host.
        const Run missing = textconvert({"--copy", image + "/nothing.seq"});
        QCOMPARE(missing.status, 1);
        QCOMPARE(missing.err, "textconvert: " + image.toLocal8Bit() +
                                  "/nothing.seq: No such file in the disk image\n");
        // An ordinary text file given to --list is refused by what it holds.
        const Run notImage = textconvert({"--list", at("notes.txt")});
        QCOMPARE(notImage.status, 1);
        QCOMPARE(notImage.err,
                 "textconvert: " + at("notes.txt").toLocal8Bit() + ": It is not a disk image\n");
        // The image would be copied into itself, so it is input and output at once. The run has to
        // end with status 1.
        QCOMPARE(textconvert({"--copy", image, "-o", image + "/self.seq"}).status, 1);
    }

    // No display and no platform: the command line never loads a GUI platform; with Qt's own
    // options alone the program still opens its window.
    void runsWithNoDisplay() {
        // The test may itself run with a display or with a platform set. Both are taken out here,
        // so that a command needing either would fail.
        QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
        bare.remove("DISPLAY");
        bare.remove("WAYLAND_DISPLAY");
        bare.remove("QT_QPA_PLATFORM");
        // With this set Qt reports on standard error the plugins it looks for. The platform
        // plugins lie in a folder called platforms, so that word would show that one was being
        // loaded.
        bare.insert("QT_DEBUG_PLUGINS", "1");
        const Run run = textconvert({"--to-ascii"}, "\xc8I", {}, bare);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QByteArray("Hi"));
        // Because of the plugin report standard error need not be empty, so it is searched for one
        // word and not compared with nothing.
        QVERIFY2(!run.err.contains("platforms"), run.err);

        QProcess window;
        window.setProcessEnvironment(bare);
        QByteArray said;
        // The same bare environment, but with nothing on the command line except Qt's own option:
        // that is not a command, so the window must open. An empty result means it was shown.
        const QByteArray failure = windowShownBy(window, {"-platform", "offscreen"}, said);
        // An open window does not end by itself. It is stopped and waited for before the check, so
        // a failure does not leave it running.
        window.kill();
        window.waitForFinished();
        QVERIFY2(failure.isEmpty(), failure.constData());
    }
};

// The test creates a window of its own to compare with, so it needs the main function that sets up
// a GUI application. The include after it brings in the meta-object code for the class, which is
// declared in this source and not in a header.
QTEST_MAIN(CommandLineTest)
#include "tst_command_line.moc"
