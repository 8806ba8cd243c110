// The pure rules, as tables of cases, with no window: the character rules, number texts, the
// Word Writer 5 byte rule, the pattern and save-extension rules, paths and the font answers.
#include "convert/NumberText.h"
#include "convert/PetsciiRules.h"
#include "convert/WW5Filter.h"
#include "files/ChosenDirectory.h"
#include "files/DriveList.h"
#include "files/PatternRule.h"
#include "files/SaveExtension.h"
#include "prefs/FontAnswer.h"

#include <QTest>

class PureRules : public QObject {
    Q_OBJECT
private slots:
    void numberText_data() {
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("caption");
        QTest::newRow("zero") << 0LL << " 0"
                              << " 0 Bytes";
        QTest::newRow("twelve") << 12LL << " 12"
                                << " 12 Bytes";
        QTest::newRow("max pane") << 32767LL << " 32767"
                                  << " 32767 Bytes";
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
        QTest::newRow("0-64") << 0 << 64 << 0 << 0;
        QTest::newRow("65-90 capitals") << 65 << 90 << 128 << 32;
        QTest::newRow("91-96") << 91 << 96 << 0 << 0;
        QTest::newRow("97-122 small") << 97 << 122 << -32 << 0;
        QTest::newRow("123-128") << 123 << 128 << 0 << 0;
        QTest::newRow("129-192") << 129 << 192 << 0 << -128;
        QTest::newRow("193-218") << 193 << 218 << 0 << -128;
        QTest::newRow("219-255") << 219 << 255 << 0 << -128;
    }
    void everyCodeBothWays() {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, toSeqOffset);
        QFETCH(int, fromSeqOffset);
        for (int c = first; c <= last; ++c) {
            QCOMPARE(int(ToSEQCode(std::uint8_t(c))), c + toSeqOffset);
            QCOMPARE(int(FromSEQCode(std::uint8_t(c))), c + fromSeqOffset);
        }
    }

    void tellingRows_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("toSeq");
        QTest::addColumn<int>("fromSeq");
        const int rows[][3] = {{10, 10, 10},    {13, 13, 13},   {32, 32, 32},    {64, 64, 64},
                               {65, 193, 97},   {90, 218, 122}, {97, 65, 97},    {122, 90, 122},
                               {128, 128, 128}, {129, 129, 1},  {141, 141, 13},  {160, 160, 32},
                               {192, 192, 64},  {193, 193, 65}, {218, 218, 90},  {219, 219, 91},
                               {224, 224, 96},  {225, 225, 97}, {250, 250, 122}, {251, 251, 123},
                               {255, 255, 127}};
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

    void roundTrips() {
        for (int c = 0; c < 256; ++c) {
            const int there = FromSEQCode(ToSEQCode(std::uint8_t(c)));
            QCOMPARE(there, c <= 128 ? c : c - 128);
            const int back = ToSEQCode(FromSEQCode(std::uint8_t(c)));
            int expected = c;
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
        QCOMPARE(toSEQText(hello), QByteArray("\xc8"
                                              "ELLO\r\n"));
        const QByteArray pet("\xc1\x41\xa0\r\n");
        QCOMPARE(fromSEQText(pet), QByteArray("Aa \r\n"));
        QByteArray all;
        for (int c = 0; c < 256; ++c)
            all.append(char(c));
        // The whole-text loops are written apart from the per-code rules; they must agree.
        const QByteArray toSeq = toSEQText(all);
        const QByteArray fromSeq = fromSEQText(all);
        QCOMPARE(toSeq.size(), 256);
        QCOMPARE(fromSeq.size(), 256);
        for (int c = 0; c < 256; ++c) {
            QCOMPARE(std::uint8_t(toSeq[c]), ToSEQCode(std::uint8_t(c)));
            QCOMPARE(std::uint8_t(fromSeq[c]), FromSEQCode(std::uint8_t(c)));
        }
        QVERIFY(toSEQText(QByteArrayView()).isEmpty());
    }

    void saveExtension_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("extension");
        QTest::newRow("txt entry") << "(*.TXT)"
                                   << ".TXT";
        QTest::newRow("seq entry") << "(*.SEQ)"
                                   << ".SEQ";
        QTest::newRow("all files") << "(*.*)"
                                   << ".txt";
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
        QTest::newRow("question mark") << "(*.T?T)"
                                       << ".txt";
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
        QTest::addColumn<QString>("pattern"); // "<keep>" where the previous pattern stays
        QTest::newRow("entry") << "(*.WW5)"
                               << "*.WW5";
        QTest::newRow("all") << "(*.*)"
                             << "*.*";
        QTest::newRow("text around") << "Docs (*.doc) here"
                                     << "*.doc";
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
        QTest::newRow("close before open with close after") << "a)(b)"
                                                            << "<keep>";
        QTest::newRow("empty") << ""
                               << "<keep>";
    }
    void patternRule() {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        const auto found = patternFromExtensionText(text);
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
        QTest::newRow("a name that only starts alike") << "/mnt/database"
                                                       << "/";
        QTest::newRow("the deepest mount wins") << "/mnt/data/usb/x"
                                                << "/mnt/data/usb";
#endif
    }
    void driveOfAPath() {
        QFETCH(QString, path);
        QFETCH(QString, drive);
        const QStringList drives = {"/", "/mnt/data", "/mnt/data/usb"};
        QCOMPARE(DriveList::driveOf(drives, path), drive);
    }

    void chosenDirectory_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("unix root") << "/"
                                   << "/"
                                   << "/";
        QTest::newRow("unix directory") << "/home/user"
                                        << "/"
                                        << "/home/user/";
        QTest::newRow("windows root") << "C:\\"
                                      << "\\"
                                      << "C:\\";
        QTest::newRow("windows directory") << "C:\\DOCS"
                                           << "\\"
                                           << "C:\\DOCS\\";
        QTest::newRow("name with blank") << "/tmp/my dir"
                                         << "/"
                                         << "/tmp/my dir/";
    }
    void chosenDirectory() {
        QFETCH(QString, path);
        QFETCH(QString, separator);
        QFETCH(QString, chosen);
        QCOMPARE(ChosenDirectory(path, separator.at(0)), chosen);
    }

    void faceAnswers_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("face"); // empty: no change
        QTest::newRow("1") << "1"
                           << "Arial";
        QTest::newRow("blank 3") << " 3"
                                 << "MS Sans Serif";
        QTest::newRow("2.0") << "2.0"
                             << "Courier New";
        QTest::newRow("2 with blanks") << " 2  "
                                       << "Courier New";
        for (const char* none : {"0", "4", "-1", "2.5", "Arial", "", "2 x", "1e0"})
            QTest::newRow(none[0] ? none : "empty") << QString(none) << QString();
    }
    void faceAnswers() {
        QFETCH(QString, answer);
        QFETCH(QString, face);
        QCOMPARE(faceForAnswer(answer).value_or(QString()), face);
    }

    void sizeAnswers_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<double>("size"); // 0: no change
        QTest::newRow("5") << "5" << 5.0;
        QTest::newRow("40") << "40" << 40.0;
        QTest::newRow("12.5") << "12.5" << 12.5;
        QTest::newRow("blanks") << " 7 " << 7.0;
        for (const char* none : {"4.9", "40.1", "0", "twelve", "", "12pt", "-12"})
            QTest::newRow(none[0] ? none : "empty") << QString(none) << 0.0;
    }
    void sizeAnswers() {
        QFETCH(QString, answer);
        QFETCH(double, size);
        QCOMPARE(double(sizeForAnswer(answer).value_or(0)), size);
    }

    void ww5EveryByteValue_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("offset"); // 999: dropped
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
            const auto kept = FilterWW5Byte(std::uint8_t(c));
            if (offset == 999)
                QVERIFY2(!kept, qPrintable(QString::number(c)));
            else
                QCOMPARE(int(*kept), c + offset);
        }
    }

    void ww5TellingRows() {
        const int rows[][2] = {{0, 96},  {1, 97},   {10, 106}, {13, 109}, {30, 126},
                               {65, 65}, {128, 32}, {160, 64}, {193, 97}, {222, 126}};
        for (const auto& row : rows)
            QCOMPARE(int(*FilterWW5Byte(std::uint8_t(row[0]))), row[1]);
    }
};

QTEST_APPLESS_MAIN(PureRules)
#include "tst_pure_rules.moc"
