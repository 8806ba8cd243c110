// A pane keeps every byte it is given and looks like a plain text box.
#include "TestFiles.h"
#include "workspace/BytePane.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

class BytePaneTest : public QObject {
    Q_OBJECT
private slots:
    void keepsEveryByteExactly() {
        BytePane pane;
        const QByteArray fixture = everyByteFixture();
        pane.setBytes(fixture);
        QCOMPARE(pane.byteLength(), fixture.size());
        QCOMPARE(pane.bytes(), fixture);
        // Setting again replaces rather than extends.
        pane.setBytes(fixture.left(10));
        QCOMPARE(pane.bytes(), fixture.left(10));
        pane.clearBytes();
        QCOMPARE(pane.byteLength(), 0);
    }

    void lineBreaksAtEveryKindOfLineEnd() {
        BytePane pane;
        pane.setWrapMode(QsciScintilla::WrapNone);
        pane.setBytes("a\r\nb\rc\nd");
        QCOMPARE(pane.lines(), 4);
        QCOMPARE(pane.bytes(), QByteArray("a\r\nb\rc\nd"));
    }

    void enterTypesCrLf() {
        BytePane pane;
        pane.show();
        pane.setFocus();
        QTest::keyClicks(&pane, "ab");
        QTest::keyClick(&pane, Qt::Key_Return);
        QTest::keyClicks(&pane, "c");
        QCOMPARE(pane.bytes(), QByteArray("ab\r\nc"));
    }

    void looksLikeAPlainTextBox() {
        BytePane pane;
        QVERIFY(!pane.isUtf8());
        QCOMPARE(pane.wrapMode(), QsciScintilla::WrapWord);
        for (int margin = 0; margin < 5; ++margin)
            QCOMPARE(pane.marginWidth(margin), 0);
        QCOMPARE(pane.SendScintilla(QsciScintillaBase::SCI_GETHSCROLLBAR), 0L);
        QCOMPARE(pane.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(pane.eolMode(), QsciScintilla::EolWindows);
    }

    // Codes with no glyph show as labelled marks, each different from the others.
    void everyInvisibleCodeHasItsOwnMark() {
        BytePane pane;
        QSet<QByteArray> marks;
        for (int code = 0; code < 256; ++code) {
            const bool hasGlyph = (code >= 32 && code < 127) || (code >= 160 && code != 173);
            if (code == '\r' || code == '\n' || code == '\t' || hasGlyph)
                continue;
            const char key[2] = {char(code), 0};
            char mark[32] = {};
            pane.SendScintilla(QsciScintillaBase::SCI_GETREPRESENTATION,
                               reinterpret_cast<uintptr_t>(code == 0 ? "" : key), mark);
            QVERIFY2(mark[0] != 0, qPrintable(QString("code %1 has no mark").arg(code)));
            marks.insert(QByteArray(mark));
        }
        QCOMPARE(marks.size(), 32 - 3 + 1 + 32 + 1);
    }
};

QTEST_MAIN(BytePaneTest)
#include "tst_byte_pane.moc"
