// A pane keeps every byte it is given and looks like a plain text box.
#include "TestFiles.h"
#include "workspace/BytePane.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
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

    // Copy, cut and paste between panes keep every byte, by the keys and by the commands.
    void clipboardKeepsEveryByteBetweenPanes() {
        const QByteArray fixture = everyByteFixture();
        BytePane from, to;
        from.show();
        to.show();
        from.setBytes(fixture);
        from.selectAll();
        QTest::keyClick(&from, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(&to, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(to.bytes(), fixture);
        // Pasting again at the end, then over a selection, then cutting it all.
        to.paste();
        QCOMPARE(to.bytes(), fixture + fixture);
        to.selectAll();
        to.paste();
        QCOMPARE(to.bytes(), fixture);
        to.selectAll();
        QTest::keyClick(&to, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(to.byteLength(), 0);
        to.paste();
        QCOMPARE(to.bytes(), fixture);
        // A paste is one undo step.
        to.undo();
        QCOMPARE(to.byteLength(), 0);
        // Other programs get the bytes as Latin-1 text.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(fixture));
    }

    // Text from other programs: line ends stay as they come, a NUL does not end it, a large
    // paste is whole, and what Latin-1 cannot hold becomes '?'.
    void pasteFromOtherProgramsKeepsTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("lone ends") << QString("a\rb\nc\r\nd") << QByteArray("a\rb\nc\r\nd");
        QTest::newRow("nul") << QString::fromLatin1("x\0y", 3) << QByteArray("x\0y", 3);
        QTest::newRow("latin-1") << QString::fromLatin1("\xa0\xe9\xff")
                                 << QByteArray("\xa0\xe9\xff");
        QTest::newRow("beyond latin-1") << QString::fromUtf8("\u20ac!") << QByteArray("?!");
        const QByteArray big = QByteArray(8 << 20, 'z') + "\r\0end";
        QTest::newRow("8 MiB") << QString::fromLatin1(big) << big;
    }
    void pasteFromOtherProgramsKeepsTheText() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        BytePane pane;
        pane.show();
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(&pane, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(pane.byteLength(), bytes.size());
        QCOMPARE(pane.bytes(), bytes);
    }

    // A drop from another pane carries the raw bytes.
    void dropKeepsEveryByte() {
        const QByteArray fixture = everyByteFixture();
        BytePane from, to;
        to.show();
        to.setBytes("[]");
        QMimeData* data = new QMimeData;
        data->setData(BytePane::kByteMimeType, fixture);
        data->setText(QStringLiteral("not this"));
        const QPoint at = to.viewport()->rect().topLeft() + QPoint(1, 1);
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(to.viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(to.viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(to.viewport(), &drop);
        QCOMPARE(to.bytes(), fixture + "[]");
        delete data;
    }
};

QTEST_MAIN(BytePaneTest)
#include "tst_byte_pane.moc"
