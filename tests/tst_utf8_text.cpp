// UTF-8 text as the program reads it, for --from-unicode and for the documents --make-document
// makes: in blocks of any size, a byte order mark at the start skipped, the place of a byte that
// is no UTF-8, and a character beyond U+FFFF read and named as one character.
#include "ProgramRun.h"
#include "TestFiles.h"
#include "convert/PetsciiOfUnicode.h"

#include <QTest>

namespace {

// What a reader made of a text: its codes, its error or "ok", and the characters replaced.
QByteArray resultOf(UnicodeTextReader& reader, const QList<QByteArray>& blocks) {
    QByteArray petscii;
    QString outcome = QStringLiteral("ok");
    for (const QByteArray& block : blocks)
        if (auto read = reader.read(block, petscii); !read) {
            outcome = read.error().text();
            break;
        }
    if (outcome == QLatin1String("ok"))
        if (auto finished = reader.finish(petscii); !finished)
            outcome = finished.error().text();
    QByteArray result = petscii.toHex() + ' ' + outcome.toUtf8();
    for (const ReplacedCharacter& r : reader.replaced())
        result += QStringLiteral(" U+%1@%2:%3x%4")
                      .arg(uint(r.character), 0, 16)
                      .arg(r.line)
                      .arg(r.column)
                      .arg(r.count)
                      .toUtf8();
    return result;
}

} // namespace

class Utf8Text : public QObject {
    Q_OBJECT
    TestTree tree;

private slots:
    void init() { tree.renew(); }
    void cleanup() { tree.reset(); }

    // A text cut into blocks anywhere (inside a character, between the CR and LF of a line end,
    // inside the byte order mark) reads as it reads whole: the same codes, the same error at
    // the same place, the same characters replaced.
    void blocksCutAnywhere_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("two, three and four bytes")
            << QByteArray("a\xc2\xa3\xe2\x94\x80\xf0\x9f\xae\x98z");
        QTest::newRow("byte order marks") << QByteArray("\xef\xbb\xbf"
                                                        "A\r\n\xef\xbb\xbf"
                                                        "B");
        QTest::newRow("line ends") << QByteArray("ab\r\n\rc\n\n\r");
        QTest::newRow("cut short") << QByteArray("x\r\n\xe2\x82y");
        QTest::newRow("U+07FF in three bytes") << QByteArray("ok\xe0\x9f\xbf");
        QTest::newRow("U+FFFF in four bytes") << QByteArray("ok\xf0\x8f\xbf\xbf");
        QTest::newRow("surrogate") << QByteArray("\xc3\xa9\xed\xa0\x80");
        QTest::newRow("past U+10FFFF") << QByteArray("\n\xf4\x90\x80\x80");
        QTest::newRow("ends inside") << QByteArray("ab\xf0\x9f\x98");
        QTest::newRow("no first byte") << QByteArray("\xf0\x9f\x98\x80\x80");
    }
    void blocksCutAnywhere() {
        QFETCH(QByteArray, text);
        for (const UnicodeReading reading : {UnicodeReading{CharSet::UpperGraphics, {}},
                                             UnicodeReading{CharSet::LowerUpper, 63}}) {
            UnicodeTextReader whole(reading);
            const QByteArray expected = resultOf(whole, {text});
            for (qsizetype a = 0; a <= text.size(); ++a)
                for (qsizetype b = a; b <= text.size(); ++b) {
                    UnicodeTextReader cut(reading);
                    QCOMPARE(resultOf(cut, {text.left(a), text.mid(a, b - a), text.mid(b)}),
                             expected);
                }
        }
    }

    // Each character replaced is told once, where it first stood, with how often it came, in
    // the order of first coming; so also for thousands of different characters.
    void replacedCharactersInOrder() {
        UnicodeTextReader reader({CharSet::UpperGraphics, 63});
        QCOMPARE(resultOf(reader, {"\xc3\xa9\nx\xc3\xa9\xc3\xbc\r\n\xf0\x9f\x98\x80\xc3\xa9"}),
                 QByteArray("3f0d583f3f0d3f3f ok U+e9@1:1x3 U+fc@2:3x1 U+1f600@3:1x1"));

        QString ideographs;
        for (char32_t c = 0x4E00; c < 0x4E00 + 3000; ++c)
            ideographs += QString::fromUcs4(&c, 1);
        UnicodeTextReader many({CharSet::LowerUpper, 63});
        QByteArray petscii;
        QVERIFY(many.read((ideographs + '\n' + ideographs).toUtf8(), petscii));
        QVERIFY(many.finish(petscii));
        QCOMPARE(many.replaced().size(), size_t(3000));
        for (size_t i = 0; i < many.replaced().size(); ++i) {
            const ReplacedCharacter& r = many.replaced()[i];
            QCOMPARE(uint(r.character), uint(0x4E00 + i));
            QCOMPARE(r.line, 1);
            QCOMPARE(r.column, int(i) + 1);
            QCOMPARE(r.count, 2);
        }
    }

    // --make-document reads its text as --from-unicode does: a byte order mark skipped, a byte
    // that is no UTF-8 told in the same words at the same place, a character beyond U+FFFF one
    // character, named by its own code. `out` is what --from-unicode writes, or what
    // --document reads back from the document made.
    void bothCommandsReadAlike_data() {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QString>("err");
        const QStringList fromUnicode{"--from-unicode"};
        const QStringList geoWrite{"--make-document", "geowrite", "-o", "made.cvt"};
        const QStringList speedScript{"--make-document", "speedscript", "-o", "made.prg"};
        const QByteArray bom = "\xef\xbb\xbfhello\n";
        QTest::newRow("bom, unicode") << fromUnicode << bom << 0 << QByteArray("HELLO\r") << "";
        QTest::newRow("bom, geoWrite") << geoWrite << bom << 0 << QByteArray("hello\n") << "";
        QTest::newRow("bom, SpeedScript") << speedScript << bom << 0 << QByteArray("hello\n") << "";
        const QByteArray latin1 = "ab\ncd\xff"
                                  "e\n";
        const QString notUtf8 = "line 2, column 3: the text is not UTF-8: byte $FF starts no "
                                "character";
        QTest::newRow("no UTF-8, unicode")
            << fromUnicode << latin1 << 1 << QByteArray("AB\rCD") << notUtf8;
        QTest::newRow("no UTF-8, geoWrite") << geoWrite << latin1 << 1 << QByteArray() << notUtf8;
        QTest::newRow("ends inside, SpeedScript")
            << speedScript << QByteArray("ab\xe2\x80") << 1 << QByteArray()
            << "line 1, column 3: the text is not UTF-8: it ends inside a character";
        const QByteArray emoji = "ab\nc\xf0\x9f\x98\x80x\n";
        QTest::newRow("emoji, unicode")
            << fromUnicode << emoji << 1 << QByteArray("AB\rC")
            << "line 2, column 2: \u201C\U0001F600\u201D (U+1F600) has no PETSCII form";
        QTest::newRow("emoji, geoWrite")
            << geoWrite << emoji << 1 << QByteArray()
            << "Line 2, column 2: geoWrite cannot hold the character \"\U0001F600\" (U+1F600).";
        QTest::newRow("emoji, SpeedScript")
            << speedScript << emoji << 1 << QByteArray()
            << "Line 2, column 2: SpeedScript cannot hold the character \"\U0001F600\" (U+1F600).";
        QTest::newRow("a character before the emoji is refused first")
            << geoWrite << QByteArray("\xc3\xa9\xf0\x9f\x98\x80") << 1 << QByteArray()
            << "Line 1, column 1: geoWrite cannot hold the character \"\u00E9\" (U+00E9).";
        QTest::newRow("emoji replaced once, geoWrite")
            << (QStringList{"--replace", "?"} + geoWrite) << emoji << 0 << QByteArray("ab\nc?x\n")
            << "";
        QTest::newRow("emoji replaced once, SpeedScript")
            << (QStringList{"--replace", "?"} + speedScript) << emoji << 0
            << QByteArray("ab\nc?x\n") << "";
    }
    void bothCommandsReadAlike() {
        QFETCH(QStringList, command);
        QFETCH(QByteArray, text);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QString, err);
        QVERIFY(writeFile(tree.at("in.txt"), text));
        const Run run = textconvert(command << "in.txt", {}, tree.path());
        QCOMPARE(QString::fromUtf8(run.err),
                 err.isEmpty() ? err : "textconvert: in.txt: " + err + "\n");
        QCOMPARE(run.status, status);
        const int made = command.indexOf("-o");
        if (made < 0) {
            QCOMPARE(run.out, out);
        } else if (status == 0) {
            QCOMPARE(textconvert({"--document", tree.at(command[made + 1])}).out, out);
        } else {
            QVERIFY(!QFile::exists(tree.at(command[made + 1])));
        }
    }
};

QTEST_GUILESS_MAIN(Utf8Text)
#include "tst_utf8_text.moc"
