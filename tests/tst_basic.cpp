/*
 * Tests both directions of the BASIC converter: programOfListing turns a typed listing into PRG
 * bytes, and listingOfProgram turns such bytes back into text. Expected bytes come from prgOf,
 * which builds a PRG by hand, so the converter is checked against an independent layout as well as
 * against itself in round trips. The later tests run the same conversions as stream rules fed
 * block by block, and then through the File menu of the real window. Most table rows hold a small
 * input and its exact result, error or warning, so changing a message or a spelling in the
 * converter means changing it here too.
 */
#include "ModalAnswerer.h"
#include "WindowDriver.h"
#include "convert/BasicProgram.h"
#include "io/FileLayer.h"
#include "workspace/BytePane.h"
#include "workspace/frmTextConvert.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QRandomGenerator>
#include <QTest>
#include <memory>

namespace {

// A PRG at $0801 of the given lines (number, tokenized text), linked as the machine links them.
QByteArray prgOf(const QList<std::pair<int, QByteArray>>& lines, int load = 0x0801) {
    QByteArray prg;
    // Addresses and numbers are stored low byte first, so $0801 becomes the bytes 01 08. The casts
    // to char keep just the low eight bits.
    prg.append(char(load & 0xff)).append(char(load >> 8));
    int address = load;
    for (const auto& [number, text] : lines) {
        address += 4 + int(text.size()) + 1;
        prg.append(char(address & 0xff)).append(char(address >> 8));
        prg.append(char(number & 0xff)).append(char(number >> 8)).append(text).append('\0');
    }
    // A link of 0 ends the program. With no lines at all the result is four bytes: the load
    // address and this link.
    return prg.append(2, '\0');
}

// Converts a listing and folds a failure into the returned bytes as "(error) " and the message. A
// test that compares the result then shows the converter's reason in its failure output, instead
// of dereferencing an empty result.
QByteArray make(QByteArrayView text, BasicDialect dialect = BasicDialect::V2) {
    BasicProgramOptions options;
    options.dialect = dialect;
    const auto prg = programOfListing(text, options);
    if (!prg)
        return "(error) " + prg.error().text().toLatin1();
    return *prg;
}

// The tokenized text of a program's one line.
QByteArray lineOf(QByteArrayView text, BasicDialect dialect = BasicDialect::V2) {
    // The error text has to be passed on whole: cutting it like a program would remove the
    // beginning and end of the message.
    const QByteArray prg = make(text, dialect);
    if (prg.startsWith("(error)"))
        return prg;
    // Six bytes precede the text (load address, link, number) and three follow it (the line's
    // closing 0 and the end link). A PRG of 9 bytes therefore gives an empty line. This holds only
    // for a listing of exactly one line.
    return prg.mid(6, prg.size() - 6 - 3);
}

// Leaves the line ends at their default, which the expected texts in these tests take to be a
// plain newline.
BasicListing list(QByteArrayView prg, BasicDialect dialect = BasicDialect::V2) {
    BasicListingOptions options;
    options.dialect = dialect;
    return listingOfProgram(prg, options);
}

// Programs as they are typed, with abbreviations, quotes, REM, DATA and graphics in strings.
const QByteArray kTyped[] = {
    "10 print\"{clr}{wht}hello, world!\"\n20 goto10\n",
    "100 rem *** star field ***\n110 pO53280,0:pO53281,0\n120 fori=1to40:x=int(rnd(1)*1000)\n"
    "130 pO1024+x,42:next\n140 geta$:ifa$=\"\"then140\n150 ?\"{home}{down}{rvon} done {rvof}\"\n",
    "10 dim a$(3):fori=0to3:reada$(i):next\n20 data north, \"east:west\" ,south,rem\n"
    "30 data 1.5e3,-2,{$a0}\n40 print a$(1);tab(10)spc(2)chr$(13)\n",
    "5 rem draw a box {CBM-A}{SHIFT-*}{CBM-S}\n10 print\"{CBM-A}{SHIFT-*}{SHIFT-*}{CBM-S}\"\n"
    "20 print\"{SHIFT--}  {SHIFT--}\":print\"{CBM-Z}{SHIFT-*}{SHIFT-*}{CBM-X}\"\n"
    "30 a=~*2^2:b=sqr(a)/2:ifa>b and not a<b or a=b thengosub100\n40 end\n100 return\n",
    "1 open1,8,15,\"i0\":input#1,e,e$:close1\n2 iN1,a:pR1,\"x\":?#1,\"y\"\n"
    "3 onxgoto1,2,3:on x go to 1\n4 defFNa(x)=x*x:printfna(3);\n5 sys64738:wait198,1:stop\n",
};

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its table; the test then runs once per row. QCOMPARE and QVERIFY leave the
// function at the first failure, so later checks in a test can rely on the earlier ones.
class BasicPrograms : public QObject {
    Q_OBJECT

private slots:
    void keywordsBothWays_data() {
        QTest::addColumn<QByteArray>("keyword");
        QTest::addColumn<int>("token");
        QTest::addColumn<bool>("basic4");
        // The order is the data here: a keyword's place in the list gives its token. "end" is $80,
        // "print" at index 25 is $99, and "go" at index 75 is $CB. Inserting or moving a word
        // shifts the expected token of those after it.
        const char* v2[] = {
            "end",   "for",    "next", "data",    "input#", "input",  "dim",    "read",  "let",
            "goto",  "run",    "if",   "restore", "gosub",  "return", "rem",    "stop",  "on",
            "wait",  "load",   "save", "verify",  "def",    "poke",   "print#", "print", "cont",
            "list",  "clr",    "cmd",  "sys",     "open",   "close",  "get",    "new",   "tab(",
            "to",    "fn",     "spc(", "then",    "not",    "step",   "+",      "-",     "*",
            "/",     "^",      "and",  "or",      ">",      "=",      "<",      "sgn",   "int",
            "abs",   "usr",    "fre",  "pos",     "sqr",    "rnd",    "log",    "exp",   "cos",
            "sin",   "tan",    "atn",  "peek",    "len",    "str$",   "val",    "asc",   "chr$",
            "left$", "right$", "mid$", "go"};
        int token = 0x80;
        for (const char* keyword : v2)
            QTest::newRow(keyword) << QByteArray(keyword) << token++ << false;
        // The count runs on from the V2 list, so "concat" is $CC and "directory" is $DA.
        const char* basic4[] = {"concat",  "dopen",   "dclose", "record",  "header",
                                "collect", "backup",  "copy",   "append",  "dsave",
                                "dload",   "catalog", "rename", "scratch", "directory"};
        for (const char* keyword : basic4)
            QTest::newRow(keyword) << QByteArray(keyword) << token++ << true;
    }
    void keywordsBothWays() {
        QFETCH(QByteArray, keyword);
        QFETCH(int, token);
        QFETCH(bool, basic4);
        const BasicDialect dialect = basic4 ? BasicDialect::Basic4 : BasicDialect::V2;
        const QByteArray text = "10 " + keyword + "\n";
        // Builds a string of one byte. The token is above $7F, so the cast to char is needed to
        // compare it as a raw byte.
        const QByteArray tokenized(1, char(token));
        QCOMPARE(lineOf(text, dialect), tokenized);
        // The listing is made from a hand-built program, not from the bytes just produced, so an
        // error shared by both directions cannot cancel itself out.
        const BasicListing listing = list(prgOf({{10, tokenized}}), dialect);
        QCOMPARE(listing.text, text);
        QVERIFY(listing.warnings.isEmpty());
        if (basic4) {
            // V2 knows no such keyword: the token is kept as a code, the letters stay letters.
            const QByteArray v2Text = "10 {$" + QByteArray::number(token, 16) + "}\n";
            QCOMPARE(list(prgOf({{10, tokenized}})).text, v2Text);
            // Typing the braced code back yields the same token byte even in V2, so a program with
            // tokens foreign to the dialect survives the round trip.
            QCOMPARE(make(v2Text), prgOf({{10, tokenized}}));
            QVERIFY(!lineOf(text).contains(char(token)));
        }
    }

    // How the editor finds keywords: outside quotes, REM and DATA only, the first in token order
    // at each place, and its abbreviations.
    void tokenizing_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("line");
        // The closing quote switches keywords on again: the first and last "print" become $99,
        // while the one between the quotes stays as letters. Lower case letters come out as the
        // codes of capitals, as PETSCII has them.
        QTest::newRow("quotes") << QByteArray("10 print\"print\"print")
                                << QByteArray("\x99\"PRINT\"\x99");
        QTest::newRow("unclosed quote")
            << QByteArray("10 print\"a:goto") << QByteArray("\x99\"A:GOTO");
        QTest::newRow("rem") << QByteArray("10 rem \"print\" : goto")
                             << QByteArray("\x8f \"PRINT\" : GOTO");
        // The expected literal is split because a hex escape in C++ takes in all the hex digits
        // that follow it: "\x8fARK" would read the A as part of the number. Other rows are split
        // for the same reason.
        QTest::newRow("rem without a space") << QByteArray("10 remark")
                                             << QByteArray("\x8f"
                                                           "ARK");
        // Inside DATA both "print" and "?" stay as typed. The colon ends that state, so the
        // "print" after it is a token again.
        QTest::newRow("data ends at a colon")
            << QByteArray("10 data print,?:print") << QByteArray("\x83 PRINT,?:\x99");
        // A colon within quotes does not end DATA, so the "to" after the closing quote and comma
        // is still plain text; only the one after the unquoted colon becomes $A4.
        QTest::newRow("colon in quoted data")
            << QByteArray("10 data\"a:to\",to:to") << QByteArray("\x83\"A:TO\",TO:\xa4");
        // Keywords are found without regard to word borders: "form" gives the token of "for" and a
        // lone M.
        QTest::newRow("keyword inside a name") << QByteArray("10 form=1to9")
                                               << QByteArray("\x81M\xb2"
                                                             "1\xa4"
                                                             "9");
        // "input#" comes before "input" in token order, so it is tried first. In the other order
        // "input#1" would become the token of "input" followed by a loose "#".
        QTest::newRow("first in token order") << QByteArray("10 input#1:input a")
                                              << QByteArray("\x84"
                                                            "1:\x85 A");
        QTest::newRow("go to") << QByteArray("10 goto1:go to 1:gosub1")
                               << QByteArray("\x89"
                                             "1:\xcb \xa4 1:\x8d"
                                             "1");
        // A space breaks a keyword but not the search: "pr" stays as letters, and "int" is then
        // found on its own as $B5.
        QTest::newRow("spaces split keywords") << QByteArray("10 pr int") << QByteArray("PR \xb5");
        QTest::newRow("operators") << QByteArray("10 a=b+c-d*e/f^g>h<i")
                                   << QByteArray("A\xb2"
                                                 "B\xaa"
                                                 "C\xab"
                                                 "D\xac"
                                                 "E\xad"
                                                 "F\xae"
                                                 "G\xb1H\xb3I");
        // The same typed character gives two codes: ~ is pi ($FF) outside quotes, and plain $7E
        // inside quotes and after REM.
        QTest::newRow("pi") << QByteArray("10 x=~:?\"~\":rem ~")
                            << QByteArray("X\xb2\xff:\x99\"\x7e\":\x8f \x7e");
        // Names in braces are accepted in either case, as {shift-@} shows, and a bare capital is
        // the shifted letter: A gives $C1.
        QTest::newRow("names in quotes") << QByteArray("10 ?\"{clr}{CBM-K}{shift-@}A{$ff}\"")
                                         << QByteArray("\x99\"\x93\xa1\xba\xc1\xff\"");
        // $50 is the letter P, yet the text does not become "print": a braced code takes no part
        // in a keyword, so the search goes on at "rint" and finds "int". In the same way {$3f}
        // stays a question mark and is not taken for PRINT.
        QTest::newRow("a braced code is never a keyword")
            << QByteArray("10 {$50}rint{$3f}") << QByteArray("PR\xb5?");
        // A quote given as a code still opens a string, so the "to" after it stays as letters.
        QTest::newRow("braced quote") << QByteArray("10 {$22}to") << QByteArray("\"TO");
        // One space after the line number is a separator and is dropped; further ones belong to
        // the line. Three typed spaces leave two.
        QTest::newRow("leading spaces kept") << QByteArray("10   end") << QByteArray("  \x80");
        QTest::newRow("no space after the number") << QByteArray("10end") << QByteArray("\x80");
        QTest::newRow("empty line") << QByteArray("10") << QByteArray();
    }
    void tokenizing() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, line);
        QCOMPARE(lineOf(text), line);
    }

    void abbreviations_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("line");
        // An abbreviation is some first letters with the last one shifted, and the first keyword
        // in token order that fits wins. So "rE" is "read" ($87) and not "restore" ($8C), which
        // needs "reS"; "pR" gives "print#" ($98), ahead of "print" ($99).
        const std::pair<const char*, int> rows[] = {
            {"pO", 0x97},  {"pR", 0x98},  {"?", 0x99},   {"iN", 0x84}, {"gO", 0x89},
            {"sT", 0x90},  {"stE", 0xa9}, {"stR", 0xc4}, {"rE", 0x87}, {"reS", 0x8c},
            {"reT", 0x8e}, {"leF", 0xc8}, {"tA", 0xa3},  {"sP", 0xa6}, {"gosU", 0x8d},
            {"nE", 0x82},  {"fO", 0x81},  {"cH", 0xc7},  {"aN", 0xaf}, {"rU", 0x8a}};
        for (const auto& [typed, token] : rows)
            QTest::newRow(typed) << QByteArray("10 ") + typed << QByteArray(1, char(token));
        // The keyword ends at the capital, so the s typed after it is left over as a letter.
        QTest::newRow("only the first letters") << QByteArray("10 pOs") << QByteArray("\x97S");
        QTest::newRow("a capital alone") << QByteArray("10 A") << QByteArray("\xc1");
        // A capital matches only as the end of an abbreviation, so a word wholly in capitals gives
        // five shifted letters and no token.
        QTest::newRow("capitals alone")
            << QByteArray("10 PRINT") << QByteArray("\xd0\xd2\xc9\xce\xd4");
        QTest::newRow("not in data") << QByteArray("10 data pO,?") << QByteArray("\x83 P\xcf,?");
    }
    void abbreviations() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, line);
        QCOMPARE(lineOf(text), line);
    }

    void textErrors_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("no number")
            << QByteArray("print") << "line 1, column 1: the line has no line number";
        QTest::newRow("no number after spaces")
            << QByteArray("10 a\r\n\r\n   x=1") << "line 3, column 4: the line has no line number";
        QTest::newRow("over 63999")
            << QByteArray("10 a\n64000 b")
            << "line 2, column 1: 64000 is over 63999, the highest line number";
        // The number is far beyond 64 bits; the message must still quote all its digits, not a
        // wrapped value.
        QTest::newRow("very long number")
            << QByteArray("99999999999999999999 b")
            << "line 1, column 1: 99999999999999999999 is over 63999, the highest line number";
        QTest::newRow("unclosed brace")
            << QByteArray("10 a\r20 ?\"{clr\"") << "line 2, column 6: a { with no } after it";
        // A second { before the closing one is reported at the first brace, in column 5, since
        // that is the one left open.
        QTest::newRow("brace in brace")
            << QByteArray("10 ?{cl{r}") << "line 1, column 5: a { with no } after it";
        QTest::newRow("unknown name") << QByteArray("10 ?\"{sparkle}\"")
                                      << "line 1, column 6: {sparkle} is no code name or number";
        QTest::newRow("unknown key") << QByteArray("10 ?\"{CBM-1}\"")
                                     << "line 1, column 6: {CBM-1} is no code name or number";
        // The name has 17 letters, one more than the limit.
        QTest::newRow("long name")
            << QByteArray("10 {abcdefghijklmnopq}")
            << "line 1, column 4: a name in braces is longer than 16 characters";
        QTest::newRow("code 0")
            << QByteArray("10 a{$00}b")
            << "line 1, column 5: the code 0 cannot be in a line: it ends the line";
        // The unknown name is reported although the code 0 stands before it in the line: a bad
        // name takes precedence over a forbidden code.
        QTest::newRow("a name that is none, after code 0")
            << QByteArray("10 a{$00}b{sparkle}")
            << "line 1, column 11: {sparkle} is no code name or number";
        QTest::newRow("past memory")
            << QByteArray("; load address $fff0\n10 aaaaaaaaaaaa")
            << "line 2, column 1: the program does not fit in memory: line 10 would end past $FFFF";
    }
    void textErrors() {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        const auto found = programOfListing(text);
        QVERIFY(!found);
        QCOMPARE(found.error().text(), error);
        // The stream rule must give the same message as the direct call. The error is asked for
        // after finish(), once the whole text has been seen.
        const auto rule = basicProgramRule();
        QByteArray block = text, scratch;
        rule->convert(block, scratch);
        rule->finish(scratch);
        QCOMPARE(rule->failure(), error);
    }

    // The bytes the machine saves for a program typed into it.
    void programBytes() {
        // The length is passed because the bytes contain zeros, at which a plain C string would
        // end. The link is $0801 + 4 + 8 + 1 = $080E.
        QCOMPARE(make("10 print\"hello\"\n"),
                 QByteArray("\x01\x08\x0e\x08\x0a\x00\x99\"HELLO\"\x00\x00\x00", 17));
        // Lines sorted, a later line replacing an earlier one of its number; blank lines and
        // comments skipped.
        QCOMPARE(make("20 b\n\n10 a\n; a note\n20 c\r\n   \n"), prgOf({{10, "A"}, {20, "C"}}));
        // An empty text is no error: it gives a program without lines.
        QCOMPARE(make(""), prgOf({}));
        BasicProgramOptions vic;
        vic.loadAddress = 0x1001;
        QCOMPARE(programOfListing("10 a", vic).value(), prgOf({{10, "A"}}, 0x1001));
        // A load address in the text wins over the default.
        QCOMPARE(programOfListing("; load address $0401\n10 a", vic).value(),
                 prgOf({{10, "A"}}, 0x0401));
    }

    void listingForms() {
        // Line ends, the load address comment, pi and its neighbour $7e inside and outside quotes.
        const QByteArray prg =
            prgOf({{0, "\xff\x7e\"\xff\x7e\""}, {63999, "\x83\xff,\xc1\xa1"}}, 0x1001);
        // Code $FF is written as ~ only where typing ~ gives it back, that is outside quotes and
        // DATA; elsewhere it becomes {$ff}. Code $7E is always braced here. The first line names
        // the load address, since $1001 is not the default and would otherwise be lost.
        const QByteArray lf("; load address $1001\n0 ~{$7e}\"{$ff}{$7e}\"\n"
                            "63999 data{$ff},A{CBM-K}\n");
        QCOMPARE(list(prg).text, lf);
        BasicListingOptions crlf;
        crlf.ends = LineEnds::CrLf;
        QCOMPARE(listingOfProgram(prg, crlf).text, QByteArray(lf).replace("\n", "\r\n"));
        // Passes no load address, so this also shows that the comment in the listing brings back
        // $1001.
        QCOMPARE(make(lf), prg);
        // A code 13 inside a line is no line end.
        QCOMPARE(list(prgOf({{1, "\"\r\"\r"}})).text, QByteArray("1 \"{$0d}\"{$0d}\n"));
    }

    // What the listing cannot keep is reported, and every line is still listed.
    void listingWarnings_data() {
        QTest::addColumn<QByteArray>("prg");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("warning");
        const QByteArray good = prgOf({{10, "A"}, {20, "B"}});
        QByteArray badLink = good;
        badLink[2] = 0x40;
        QTest::newRow("link")
            << badLink << QByteArray("10 a\n20 b\n")
            << "Line 10 (at $0801) links to $0840, but the next line starts at $0807.";
        QTest::newRow("after the end")
            << good + "xyz" << QByteArray("10 a\n20 b\n")
            << "3 bytes after the program's end at $080F are not listed.";
        QTest::newRow("out of order") << prgOf({{20, "B"}, {10, "A"}}) << QByteArray("20 b\n10 a\n")
                                      << "Line 10 (at $0807) comes after line 20.";
        QTest::newRow("same number") << prgOf({{10, "B"}, {10, "A"}}) << QByteArray("10 b\n10 a\n")
                                     << "Line 10 (at $0807) comes after line 10.";
        QTest::newRow("number too big") << prgOf({{64000, "A"}}) << QByteArray("64000 a\n")
                                        << "Line 64000 (at $0801) has a number over 63999.";
        QTest::newRow("no end link") << good.chopped(2) << QByteArray("10 a\n20 b\n")
                                     << "The program has no end: its last link of 0 is missing.";
        QTest::newRow("cut in a line")
            << good.chopped(4) << QByteArray("10 a\n20\n")
            << "Line 20 (at $0807) has no 0 byte at its end: the file ends in it.";
        QTest::newRow("cut in a number") << good.chopped(5) << QByteArray("10 a\n")
                                         << "The program ends at $0807 inside a line's number.";
        QTest::newRow("cut in a link") << good.chopped(7) << QByteArray("10 a\n")
                                       << "The program ends at $0807 inside a line's link.";
        QTest::newRow("no load address") << QByteArray("\x01") << QByteArray()
                                         << "The program is shorter than its two bytes of load "
                                            "address: there is nothing to list.";
    }
    void listingWarnings() {
        QFETCH(QByteArray, prg);
        QFETCH(QByteArray, text);
        QFETCH(QString, warning);
        const BasicListing listing = list(prg);
        QCOMPARE(listing.text, text);
        // Compares the whole list, so a second, unexpected warning fails the test as well.
        QCOMPARE(listing.warnings, QStringList{warning});
    }

    // Byte strings that the plain spelling would not give back are written so that they do.
    void listingKeepsOddBytes_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("text");
        // Two escapes are needed: with only the P braced, the remaining "rint" would still yield
        // the keyword "int".
        QTest::newRow("letters of a keyword") << QByteArray("PRINT") << QByteArray("{$50}r{$49}nt");
        QTest::newRow("question mark") << QByteArray("?") << QByteArray("{$3f}");
        // Written plainly, "print#" would be read back as the single token $98 in place of $99 and
        // a hash.
        QTest::newRow("keyword and hash") << QByteArray("\x99#") << QByteArray("print{$23}");
        // The tokens of "go" and "to" side by side would spell "goto", which is the one token $89,
        // so the second is written as a code.
        QTest::newRow("two keywords make one") << QByteArray("\xcb\xa4") << QByteArray("go{$a4}");
        QTest::newRow("caret") << QByteArray("^") << QByteArray("{$5e}");
        QTest::newRow("not a v2 keyword") << QByteArray("\xcc\xfe") << QByteArray("{$cc}{$fe}");
        // In DATA no keyword or abbreviation is looked for, so capitals can stand there without
        // braces.
        QTest::newRow("capitals in data") << QByteArray("\x83\xd0\xd2") << QByteArray("dataPR");
        // The line has 14000 bytes, and the spelling must be as exact at its end as at its start.
        QTest::newRow("spelt keywords along a long line")
            << QByteArray("PRINT\xcb\xa4").repeated(2000)
            << QByteArray("{$50}r{$49}ntgo{$a4}").repeated(2000);
    }
    void listingKeepsOddBytes() {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, text);
        const QByteArray prg = prgOf({{1, line}});
        const BasicListing listing = list(prg);
        QCOMPARE(listing.text, "1 " + text + "\n");
        QVERIFY(listing.warnings.isEmpty());
        QCOMPARE(make(listing.text), prg);
    }

    // A listing typed in capitals makes no keyword, and says so; any listing that makes one, or
    // would make none in lower case either, says nothing.
    void capitalsAreTold_data() {
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<QString>("told");
        // Rows hold only the part of the message that varies; an empty text means that no warning
        // may appear.
        const QString two = "where in lower case (print) it makes 2 keywords.";
        QTest::newRow("all in capitals") << QByteArray("10 PRINT \"HI\"\n20 GOTO 10\n") << two;
        QTest::newRow("capitals and a name") << QByteArray("10 PRINT \"{CLR}\"\n20 GOTO 10") << two;
        QTest::newRow("one keyword") << QByteArray("10 END") << "it makes one.";
        QTest::newRow("lower case") << QByteArray("10 print \"HI\"\n20 goto 10\n") << "";
        QTest::newRow("one keyword in lower case")
            << QByteArray("10 PRINT \"HI\"\n20 goto 10\n") << "";
        QTest::newRow("? for print") << QByteArray("10 ? \"HI\"") << "";
        // The token is present as a raw byte, which counts as a keyword made, so nothing is told.
        QTest::newRow("print as its own code") << QByteArray("10 PRINT \x99\"HI\"") << "";
        QTest::newRow("no word a keyword") << QByteArray("10 A=1:B=A+2") << "";
        // This text has no line number and fails to convert; a failed listing gets no warning
        // about capitals on top.
        QTest::newRow("no listing") << QByteArray("PRINT") << "";
    }
    void capitalsAreTold() {
        QFETCH(QByteArray, listing);
        QFETCH(QString, told);
        QStringList warnings;
        (void)programOfListing(listing, {}, &warnings);
        if (told.isEmpty()) {
            QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
            return;
        }
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].startsWith("No keyword was made: capitals are the shifted letters") &&
                     warnings[0].contains(told) && warnings[0].endsWith("tr A-Z a-z."),
                 qPrintable(warnings[0]));
    }

    // program(listing(P)) = P for programs as typed, and the listing of a made program is the
    // text again when that text is in the listing's own form.
    void roundTripsOfTypedPrograms() {
        for (const QByteArray& typed : kTyped) {
            const QByteArray prg = make(typed);
            QVERIFY2(!prg.startsWith("(error)"), prg.constData());
            const BasicListing listing = list(prg);
            QVERIFY2(listing.warnings.isEmpty(), qPrintable(listing.warnings.join('\n')));
            // Two properties are checked: the listing gives back the same bytes, and listing those
            // again gives the same text, so the listing's form is stable even where it differs
            // from what was typed.
            QCOMPARE(make(listing.text), prg);
            QCOMPARE(list(make(listing.text)).text, listing.text);
        }
        // Written just as the lister writes: keywords spelt out in lower case, no added spaces,
        // and codes in braces where they are needed. Only such a text can be expected to come back
        // unchanged.
        const QByteArray canonical("10 print\"{clr}{CBM-K}hello\";:rem \"{SHIFT-+}{$ff}\n"
                                   "20 data 1,\"a:b\",{$a0}:geta$:ifa$=\"\"then20\n"
                                   "30 x=~*(2^3):poke53280,x:sys49152\n");
        QCOMPARE(list(make(canonical)).text, canonical);
    }

    // Any byte lines, correctly linked, list without loss.
    void roundTripsOfRandomPrograms() {
        // The fixed seed gives the same programs on every run, so a failure can be repeated.
        QRandomGenerator random(27);
        for (int program = 0; program < 300; ++program) {
            QList<std::pair<int, QByteArray>> lines;
            int number = int(random.bounded(10));
            for (int n = int(random.bounded(8)); n > 0; --n) {
                // Holds 0 to 39 bytes, so empty lines occur too. The loop below writes every byte
                // before it is read.
                QByteArray text(random.bounded(40), Qt::Uninitialized);
                for (char& c : text) {
                    // Mostly tokens, letters, quotes and colons, the rest any non-zero byte.
                    const int pick = int(random.bounded(10));
                    // $80 + 0..$4B covers exactly the V2 tokens, $80 to $CB. The last branch
                    // starts at 1 because a 0 inside the text would end the line early. Frequent
                    // quotes and colons make the converter switch often between strings, DATA and
                    // plain code.
                    c = pick < 3   ? char(0x80 + random.bounded(0x4c))
                        : pick < 6 ? char(0x41 + random.bounded(26))
                        : pick < 7 ? (random.bounded(2) ? '"' : ':')
                                   : char(1 + random.bounded(255));
                }
                lines.append({number, text});
                // The step is at least 1, so numbers rise strictly; equal or falling numbers would
                // bring a warning and break the check that there is none.
                number += 1 + int(random.bounded(500));
            }
            if (number > 63999)
                continue;
            for (const BasicDialect dialect : {BasicDialect::V2, BasicDialect::Basic4}) {
                // Two load addresses are used so that listings with and without an address comment
                // are both covered.
                const QByteArray prg = prgOf(lines, random.bounded(2) ? 0x0801 : 0x1c01);
                const BasicListing listing = list(prg, dialect);
                QVERIFY2(listing.warnings.isEmpty(), qPrintable(listing.warnings.join('\n')));
                QCOMPARE(make(listing.text, dialect), prg);
                QCOMPARE(list(make(listing.text, dialect), dialect).text, listing.text);
            }
        }
    }

    void streamRules() {
        const QByteArray typed = kTyped[1];
        const QByteArray prg = make(typed);
        // Feeds a rule in pieces of the given size and joins what it returns. Each result is
        // copied at once with toByteArray(), because block is gone after each turn and scratch is
        // used again by the next call. finish() must come last, for output the rule has held back.
        auto inBlocks = [](StreamRule& rule, const QByteArray& input, qsizetype size) {
            QByteArray out, scratch;
            for (qsizetype at = 0; at < input.size(); at += size) {
                QByteArray block = input.mid(at, size);
                out += rule.convert(block, scratch).toByteArray();
            }
            return out + rule.finish(scratch).toByteArray();
        };
        // Size 1 puts a block border between any two bytes, 7 puts borders at odd places, and 4096
        // passes the whole input in one block. The result must be the same for all three.
        for (const qsizetype size : {1, 7, 4096}) {
            const auto lister = basicListingRule();
            // The extra byte after the program's end must not change the text, only add a warning,
            // which is compared on the next line.
            QCOMPARE(inBlocks(*lister, prg + "!", size), list(prg).text);
            QCOMPARE(lister->warnings(), list(prg + "!").warnings);
            const auto maker = basicProgramRule();
            QCOMPARE(inBlocks(*maker, typed, size), prg);
            QVERIFY(maker->failure().isEmpty());
        }
    }

    // The listing rule holds no more than a loadable program: bytes after the program's end are
    // counted, however many, and a file whose program does not end within the largest program
    // a machine loads is refused with the reason, writing nothing.
    void listingRuleHoldsOneProgram() {
        const QByteArray prg = make(kTyped[0]);
        // The one line has as many letters as the limit has bytes, so first() cuts inside its
        // text: the result is exactly at the limit and has neither a closing 0 nor an end link.
        // One more byte, in the third case, must tip it into refusal.
        const QByteArray unended =
            prgOf({{10, QByteArray(kLargestProgramBytes, 'A')}}).first(kLargestProgramBytes);
        struct Case {
            const char* name;
            QByteArray input;
            bool refused;
        };
        const Case cases[] = {
            {"a megabyte after the end", prg + QByteArray(1 << 20, '\xaa'), false},
            {"no end, as large as a program", unended, false},
            {"no end, one byte larger", unended + 'A', true},
        };
        for (const Case& c : cases) {
            const auto rule = basicListingRule();
            QByteArray out, scratch;
            for (qsizetype at = 0; at < c.input.size(); at += 4096) {
                QByteArray block = c.input.mid(at, 4096);
                out += rule->convert(block, scratch).toByteArray();
            }
            out += rule->finish(scratch).toByteArray();
            // A refused file must have put out nothing at any point, not even in the blocks before
            // the limit was reached.
            if (c.refused) {
                QVERIFY2(out.isEmpty(), c.name);
                QCOMPARE(rule->failure(),
                         "It is no BASIC program a Commodore machine could load: the file has "
                         "65539 bytes, and its program does not end in the first 65538 (a load "
                         "address and 64 KB of memory)");
                continue;
            }
            // Where the rule accepts the input, its text and warnings must equal those of the
            // direct conversion, including the count of bytes after the end.
            const BasicListing whole = list(c.input);
            QVERIFY2(out == whole.text, c.name);
            QCOMPARE(rule->warnings(), whole.warnings);
            QVERIFY(rule->failure().isEmpty());
        }
    }

    // The two commands of the File menu, driven as a user drives them.
    void windowCommands() {
        FileLayer fileLayer;
        frmTextConvert window(fileLayer);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList items;
        for (QAction* a : window.File->actions())
            items << a->objectName() + "=" + (a->isSeparator() ? "-" : a->text());
        // Skips the first entry of the menu and fixes the order, names and texts of the three
        // after it. An & marks the access key.
        QCOMPARE(items.mid(1, 3),
                 QStringList({"mnuScreen=Commodore &Screen", "mnuListBasic=&List BASIC Program",
                              "mnuMakeBasic=&Make BASIC Program"}));
        auto* listBasic = drive::control<QAction>(&window, "mnuListBasic");
        auto* makeBasic = drive::control<QAction>(&window, "mnuMakeBasic");
        BytePane* left = window.txtLeftPane;
        BytePane* right = window.txtRightPane;

        // The PRG belongs in the right pane and the listing in the left; each command reads one
        // pane and fills the other.
        const QByteArray prg = make(kTyped[3]);
        right->setBytes(prg);
        listBasic->trigger();
        const QByteArray listing = list(prg).text;
        QCOMPARE(left->bytes(), listing);
        QCOMPARE(window.lblASCIIBytes->text(), " " + QString::number(listing.size()) + " Bytes");
        // Emptied first, so that the bytes compared below must come from the command and not from
        // the setup.
        right->clearBytes();
        makeBasic->trigger();
        QCOMPARE(right->bytes(), prg);
        QCOMPARE(window.lblPETBytes->text(), " " + QString::number(prg.size()) + " Bytes");
        // The commands must leave no override cursor, such as a wait cursor, behind them; this is
        // checked again after the failing case.
        QVERIFY(!QApplication::overrideCursor());

        // A program it cannot list without loss: listed all the same, and the user told why.
        {
            ModalAnswerer answerer;
            // trigger() runs the command to its end, message box included, so the answer has to be
            // arranged beforehand.
            answerer.pressOk();
            // Adds two bytes after the end link. The listing stays the same as before, and the
            // loss is told in the box's details.
            right->setBytes(prg + "\x60\xea");
            listBasic->trigger();
            QCOMPARE(answerer.seen.size(), 1);
            QCOMPARE(answerer.seen[0].icon, QMessageBox::Warning);
            QVERIFY2(answerer.seen[0].details.contains("2 bytes after the program's end"),
                     qPrintable(answerer.seen[0].details));
            QCOMPARE(left->bytes(), listing);
        }
        // A listing in capitals: made as it reads, and the user told why it holds no keyword.
        {
            ModalAnswerer answerer;
            answerer.pressOk();
            left->setBytes("10 PRINT \"HI\"");
            makeBasic->trigger();
            QCOMPARE(right->bytes(), make("10 PRINT \"HI\""));
            QCOMPARE(answerer.seen.size(), 1);
            QCOMPARE(answerer.seen[0].icon, QMessageBox::Warning);
            QVERIFY(answerer.seen[0].text.startsWith("No keyword was made"));
            // Gives the next block known bytes in the right pane, which the failing command must
            // leave alone.
            right->setBytes(prg + "\x60\xea");
        }
        // Text that is no listing: the error box with line and column, the right pane kept.
        {
            ModalAnswerer answerer;
            answerer.pressOk();
            left->setBytes("10 print\r\nfoo {sparkle}");
            makeBasic->trigger();
            QCOMPARE(answerer.seen.size(), 1);
            QCOMPARE(answerer.seen[0].text, QString("There is an error!"));
            QCOMPARE(answerer.seen[0].details,
                     QString("line 2, column 1: the line has no line number"));
            QCOMPARE(right->bytes(), prg + "\x60\xea");
            QVERIFY(!QApplication::overrideCursor());
        }
    }
};

// Supplies main() for the test class. Because a class with Q_OBJECT is defined in this .cpp, the
// generated .moc has to be included after it, or its meta-object code would be missing at link
// time.
QTEST_MAIN(BasicPrograms)
#include "tst_basic.moc"
