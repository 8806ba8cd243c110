// What a newcomer meets first: Unicode text read back into PETSCII, code 255 as the machine
// prints it, the screen window's picture, Save Picture's folder and a disk image given with
// other files on the shell.
#include "ProgramRun.h"
#include "TestFiles.h"
#include "convert/CaseCodes.h"
#include "convert/CommodoreScreen.h"
#include "convert/CommodoreText.h"
#include "convert/PetsciiOfUnicode.h"
#include "render/ScreenGlyphs.h"

#include <QTest>

namespace {

QByteArray petsciiOf(QByteArrayView utf8, UnicodeReading reading) {
    UnicodeTextReader reader(reading);
    QByteArray petscii;
    if (!reader.read(utf8, petscii) || !reader.finish(petscii))
        return "failed";
    return petscii;
}

// The code that --from-unicode writes back for a code's character: the code itself, or for a
// copy the code the keyboard types.
std::uint8_t keyboardCodeOf(int code) {
    if (code == 0xFF)
        return 0xDE;
    if (code >= 0x60 && code < 0x80)
        return std::uint8_t(code + 0x60);
    if (code >= 0xE0)
        return std::uint8_t(code - 0x40);
    return std::uint8_t(code);
}

} // namespace

class NewcomerTest : public QObject {
    Q_OBJECT
    TestTree tree;

private slots:
    void init() { tree.renew(); }
    void cleanup() { tree.reset(); }

    // Every code that prints comes back from its character, in both sets, through the command
    // line: the text of the result is the text read.
    void everyCodeComesBack() {
        for (const CharSet set : {CharSet::UpperGraphics, CharSet::LowerUpper}) {
            const bool lower = set == CharSet::LowerUpper;
            QByteArray codes, expected;
            if (lower)
                expected.append(char(kToLowerUpper));
            for (int code = 0; code < 256; ++code) {
                if (!unicodeOf(std::uint8_t(code), set))
                    continue;
                codes.append(char(code));
                expected.append(char(keyboardCodeOf(code)));
                QCOMPARE(petsciiCodeOf(unicodeOf(std::uint8_t(code), set), set),
                         std::optional(keyboardCodeOf(code)));
            }
            QCOMPARE(codes.size(), 192);
            QVERIFY(writeFile(tree.at("codes.seq"), codes));
            const QString suffix = lower ? "=lower" : "";
            const Run text = textconvert({"--to-unicode" + suffix, tree.at("codes.seq")});
            QCOMPARE(text.status, 0);
            const Run back = textconvert({"--from-unicode" + suffix}, text.out);
            QCOMPARE(back.err, QByteArray());
            QCOMPARE(back.status, 0);
            QCOMPARE(back.out, expected);
            QCOMPARE(unicodeTextOf(back.out, set), text.out);
        }
    }

    // Letters in each set, line ends of every kind, and the byte order mark.
    void lettersAndLineEnds_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("lower");
        QTest::addColumn<QByteArray>("petscii");
        QTest::newRow("upper: small letters show as capitals")
            << QByteArray("Hello, World") << false << QByteArray("HELLO, WORLD");
        QTest::newRow("lower: both cases kept") << QByteArray("Hello, World") << true
                                                << QByteArray("\x0e\xc8"
                                                              "ELLO, \xd7"
                                                              "ORLD");
        QTest::newRow("LF, CR LF and a lone CR")
            << QByteArray("a\nb\r\nc\rd\r") << false << QByteArray("A\rB\rC\rD\r");
        QTest::newRow("CR LF LF is two lines")
            << QByteArray("\r\n\n") << false << QByteArray("\r\r");
        QTest::newRow("byte order mark at the start only") << QByteArray("\xef\xbb\xbf"
                                                                         "a")
                                                           << false << QByteArray("A");
        QTest::newRow("pound, arrows and pi")
            << QByteArray("\xc2\xa3\xe2\x86\x90\xe2\x86\x91\xcf\x80") << false
            << QByteArray("\x5c\x5f\x5e\xde");
        QTest::newRow("empty, lower") << QByteArray() << true << QByteArray("\x0e");
    }
    void lettersAndLineEnds() {
        QFETCH(QByteArray, text);
        QFETCH(bool, lower);
        QFETCH(QByteArray, petscii);
        const UnicodeReading reading{lower ? CharSet::LowerUpper : CharSet::UpperGraphics, {}};
        QCOMPARE(petsciiOf(text, reading), petscii);
        // A byte at a time gives the same: a character or a CR LF split between blocks.
        const auto rule = fromUnicodeRule(reading);
        QByteArray scratch, bytewise;
        for (const char c : text) {
            QByteArray block(1, c);
            bytewise.append(rule->convert(block, scratch).toByteArray());
        }
        bytewise.append(rule->finish(scratch).toByteArray());
        QVERIFY(rule->failure().isEmpty());
        QCOMPARE(bytewise, petscii);
    }

    // A character with no PETSCII form, or bytes that are no UTF-8, fail with the place of the
    // first one and the codes before it written; --replace writes its stand-in instead.
    void refusedOrReplaced_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QString>("err");
        const QByteArray cafe = "Caf\xc3\xa9 costs \xc2\xa3"
                                "5 \xe2\x80\x93 na\xc3\xafve \xe2\x80\x9cquotes\xe2\x80\x9d\n";
        QTest::newRow("e acute refused")
            << QStringList{} << cafe << 1 << QByteArray("CAF")
            << "in.txt: line 1, column 4: \u201C\u00E9\u201D (U+00E9) has no PETSCII form";
        QTest::newRow("every one replaced")
            << QStringList{"--replace", "?"} << cafe << 0
            << QByteArray("CAF? COSTS \\5 ? NA?VE ?QUOTES?\r") << "";
        QTest::newRow("replaced by an arrow")
            << QStringList{"--replace", "\u2190"} << QByteArray("Go \xe2\x80\x94 now") << 0
            << QByteArray("GO _ NOW") << "";
        QTest::newRow("dash on line 3")
            << QStringList{} << QByteArray("one\r\ntwo\n\xe2\x80\x93") << 1
            << QByteArray("ONE\rTWO\r")
            << "in.txt: line 3, column 1: \u201C\u2013\u201D (U+2013) has no PETSCII form";
        QTest::newRow("a tab is named by its number")
            << QStringList{} << QByteArray("a\tb") << 1 << QByteArray("A")
            << "in.txt: line 1, column 2: U+0009 has no PETSCII form";
        QTest::newRow("a spade in the lower case set")
            << QStringList{"--from-unicode=lower"} << QByteArray("ab\xe2\x99\xa0") << 1
            << QByteArray("\x0e\x41\x42")
            << "in.txt: line 1, column 3: \u201C\u2660\u201D (U+2660) has no PETSCII form in the "
               "lower/upper case set (the upper case / graphics set has one)";
        QTest::newRow("Latin-1 byte")
            << QStringList{"--replace", "?"} << QByteArray("ab\xe9z") << 1 << QByteArray("AB")
            << "in.txt: line 1, column 3: the text is not UTF-8: a character is cut short";
        QTest::newRow("lone continuation byte")
            << QStringList{} << QByteArray("a\x80") << 1 << QByteArray("A")
            << "in.txt: line 1, column 2: the text is not UTF-8: byte $80 starts no character";
        QTest::newRow("overlong slash")
            << QStringList{} << QByteArray("\xe0\x80\xaf") << 1 << QByteArray()
            << "in.txt: line 1, column 1: the text is not UTF-8: no character is written so";
        QTest::newRow("ends inside a character")
            << QStringList{} << QByteArray("ab\xe2\x80") << 1 << QByteArray("AB")
            << "in.txt: line 1, column 3: the text is not UTF-8: it ends inside a character";
    }
    void refusedOrReplaced() {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, text);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QString, err);
        QVERIFY(writeFile(tree.at("in.txt"), text));
        if (!options.contains("--from-unicode=lower"))
            options.prepend("--from-unicode");
        const Run run = textconvert(options << "in.txt", {}, tree.path());
        QCOMPARE(run.status, status);
        QCOMPARE(run.out, out);
        QCOMPARE(QString::fromUtf8(run.err), err.isEmpty() ? err : "textconvert: " + err + "\n");
    }

    void replacementMustHaveAForm_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("err");
        QTest::newRow("no form") << QStringList{"--from-unicode", "--replace", "\u00E9"}
                                 << "--replace needs a character with a PETSCII form; "
                                    "\u201C\u00E9\u201D (U+00E9) has none";
        QTest::newRow("no form in the set chosen")
            << QStringList{"--from-unicode=lower", "--replace", "\u03C0"}
            << "--replace needs a character with a PETSCII form; \u201C\u03C0\u201D (U+03C0) has "
               "none";
        QTest::newRow("two characters") << QStringList{"--from-unicode", "--replace", "ab"}
                                        << "--replace needs one character, not 'ab'";
        QTest::newRow("another command") << QStringList{"--to-unicode", "--replace", "?"}
                                         << "--replace goes with --from-unicode";
    }
    void replacementMustHaveAForm() {
        QFETCH(QStringList, words);
        QFETCH(QString, err);
        const Run run = textconvert(words, "x");
        QCOMPARE(run.status, 2);
        QCOMPARE(QString::fromUtf8(run.err),
                 "textconvert: " + err + "; try 'textconvert --help'\n");
    }

    // 255 prints as 126 and 222 do, the screen code 94: the pi of the upper case set, the
    // checkerboard of the other; in the text, on the screen and in the picture.
    void code255IsScreenCode94() {
        for (const CharSet set : {CharSet::UpperGraphics, CharSet::LowerUpper}) {
            const char32_t shown = set == CharSet::UpperGraphics ? U'\u03C0' : U'\U0001FB96';
            for (const std::uint8_t code : {0x7E, 0xDE, 0xFF})
                QCOMPARE(quint32(unicodeOf(code, set)), quint32(shown));
            QVERIFY(glyphOf(set, 0xFF) == glyphOf(set, 0x7E));
            CommodoreScreen screen(set);
            screen.print("\xff");
            QCOMPARE(screen.unicodeRows(), QString::fromUcs4(&shown, 1).toUtf8());
        }
        QCOMPARE(textconvert({"--to-unicode"}, "\xff").out, QByteArray("\xcf\x80"));
        QCOMPARE(textconvert({"--screen", "--set", "upper"}, "\xff").out, QByteArray("\xcf\x80\n"));
    }
};

QTEST_MAIN(NewcomerTest)
#include "tst_newcomer.moc"
