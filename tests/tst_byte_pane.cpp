// A pane keeps every byte it is given and looks like a plain text box.
#include "TestFiles.h"
#include "workspace/BytePane.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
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

    // A screen reader reads the pane through an interface in byte offsets: each byte is one
    // character, Latin-1, so no offset is counted from the start of the text.
    void screenReadersReadBytes() {
        BytePane pane;
        pane.show();
        QByteArray bytes("line one\r\n\xa0\xc1\x00 two\rend", 21);
        pane.setBytes(bytes);
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&pane);
        QVERIFY(reader);
        QCOMPARE(reader->role(), QAccessible::EditableText);
        QVERIFY(reader->state().multiLine && reader->state().editable);
        QAccessibleTextInterface* text = reader->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), bytes.size());
        QCOMPARE(text->text(0, text->characterCount()), QString::fromLatin1(bytes));
        QCOMPARE(reader->text(QAccessible::Value), QString::fromLatin1(bytes));
        QCOMPARE(text->text(10, 13), QString::fromLatin1("\xa0\xc1\x00", 3));

        pane.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 12UL);
        QCOMPARE(text->cursorPosition(), 12);
        text->setSelection(0, 5, 8);
        int start = 0, end = 0;
        text->selection(0, &start, &end);
        QCOMPARE(QPair(start, end), QPair(5, 8));
        QCOMPARE(pane.selectedText(), QString("one"));
        QCOMPARE(text->textAtOffset(2, QAccessible::LineBoundary, &start, &end),
                 QString("line one\r\n"));
        QCOMPARE(text->textAfterOffset(2, QAccessible::LineBoundary, &start, &end),
                 QString::fromLatin1("\xa0\xc1\x00 two\r", 8));
        QCOMPARE(text->textAtOffset(6, QAccessible::WordBoundary, &start, &end), QString("one"));
        QCOMPARE(text->textAtOffset(18, QAccessible::CharBoundary, &start, &end), QString("e"));
        const QRect at = text->characterRect(5);
        QCOMPARE(text->offsetAtPoint(at.center()), 5);
    }

    // Scintilla sends no modification notices (QScintilla would count characters for each),
    // the layout cache holds the page only, and textChanged still follows every change.
    void bigPanesStayCheap() {
        BytePane pane;
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QCOMPARE(pane.SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK), 0L);
        QCOMPARE(pane.SendScintilla(QsciScintillaBase::SCI_GETLAYOUTCACHE),
                 long(QsciScintillaBase::SC_CACHE_PAGE));
        QSignalSpy changed(&pane, &QsciScintilla::textChanged);
        pane.setFocus();
        QTest::keyClicks(&pane, "abc");
        pane.viewport()->repaint();
        QVERIFY(changed.count() >= 1);
        changed.clear();
        pane.setBytes("new");
        pane.viewport()->repaint();
        QVERIFY(changed.count() >= 1);
        changed.clear();
        pane.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 1UL);
        // The pane tells a change when it paints: painted now, a move tells nothing.
        QCoreApplication::processEvents();
        pane.viewport()->repaint();
        QCOMPARE(changed.count(), 0);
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
