// The character rules and number texts, as tables of cases.
#include "convert/NumberText.h"
#include "convert/PetsciiRules.h"

#include <QTest>

// Checks the two one-byte character rules and the number captions against tables of cases. Qt Test
// runs a slot named X_data first and then X once per row, where QFETCH takes the row's columns by
// name. The single-code rules are pinned by ranges, by chosen codes and by chaining one rule after
// the other; the whole-text functions are then compared with those rules code by code. No state
// passes between the slots.
class TranscoderRules : public QObject {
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
        // The sign takes the place of the leading blank that the other rows have, as in " 12"
        // beside "-3".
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
        // Code 65 must give 65 + 128 = 193 one way and 65 + 32 = 97 the other. The ranges meet
        // without gap or overlap, so a changed bound needs its neighbour changed too.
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
        // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the last range
        // would never end.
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
            // Codes above 128 lose their top bit on this way: 193 stays 193, then becomes 65.
            // Small letters survive: 97 becomes 65, then 97 again.
            const int there = FromSEQCode(ToSEQCode(std::uint8_t(c)));
            QCOMPARE(there, c <= 128 ? c : c - 128);
            // In this order 97 stays 97 and ends as 65, 129 becomes 1 and stays there, and 225
            // becomes 97 and then 65, which is 160 less.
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
        // The literal is split after \xc8 because E is a hex digit and would be read as part of
        // the escape. H is 72, and 72 + 128 is 0xC8.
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
            // QByteArray holds plain char, which may be signed; the cast makes codes from 128 up
            // compare as 128..255.
            QCOMPARE(std::uint8_t(toSeq[c]), ToSEQCode(std::uint8_t(c)));
            QCOMPARE(std::uint8_t(fromSeq[c]), FromSEQCode(std::uint8_t(c)));
        }
        QVERIFY(toSEQText(QByteArrayView()).isEmpty());
    }
};

QTEST_APPLESS_MAIN(TranscoderRules)
#include "tst_transcoder_rules.moc"
