// A pane keeps every byte it is given and looks like a plain text box.
#include "TestFiles.h"
#include "workspace/BytePane.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Lines of every kind a pane wraps or does not: long paragraphs, short and empty lines, marks
// of control codes, a tab, and each of the three line ends; many, so that a pane just given them
// has laid out only what it shows.
QByteArray mixedLines(int count) {
    static const char* const ends[] = {"\r\n", "\r", "\n"};
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        switch (i % 5) {
        case 0:
            text += QByteArray("words that run on past the edge of the pane ").repeated(1 + i % 4);
            break;
        case 1:
            text += "short";
            break;
        case 2:
            break;
        case 3:
            text += QByteArray("\x01\x90\x7f\tmarks and a tab ").repeated(4);
            break;
        default:
            text += QByteArray::number(i).repeated(30);
        }
        text += ends[i % 3];
    }
    return text;
}

// Keys written as "Down*3 S-PgDn C-End C-S-Home": C- is Ctrl, S- Shift, and *n repeats.
QList<QPair<int, Qt::KeyboardModifiers>> keysOf(const QString& written) {
    static const QMap<QString, int> names = {{"Down", Qt::Key_Down},     {"Up", Qt::Key_Up},
                                             {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right},
                                             {"Home", Qt::Key_Home},     {"End", Qt::Key_End},
                                             {"PgDn", Qt::Key_PageDown}, {"PgUp", Qt::Key_PageUp}};
    QList<QPair<int, Qt::KeyboardModifiers>> keys;
    for (QString word : written.split(' ', Qt::SkipEmptyParts)) {
        Qt::KeyboardModifiers modifiers;
        for (;;) {
            if (word.startsWith("C-"))
                modifiers |= Qt::ControlModifier;
            else if (word.startsWith("S-"))
                modifiers |= Qt::ShiftModifier;
            else
                break;
            word = word.mid(2);
        }
        const QStringList repeat = word.split('*');
        for (int i = 0; i < (repeat.size() > 1 ? repeat[1].toInt() : 1); ++i)
            keys << qMakePair(names.value(repeat[0]), modifiers);
    }
    return keys;
}

// Where a pane's selection is and what its view shows: the document line at the top and the
// row of it, which do not depend on how far the rest of the text is laid out.
QString stateOf(BytePane& pane) {
    const long top = pane.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long line = pane.SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, top);
    const long row = top - pane.SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, line);
    return QString("anchor %1 caret %2 top %3.%4")
        .arg(pane.SendScintilla(QsciScintillaBase::SCI_GETANCHOR))
        .arg(pane.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS))
        .arg(line)
        .arg(row);
}

// Whether the line is laid out as it shows: a line that wraps takes its rows on the screen.
bool laidOut(BytePane& pane, unsigned long line) {
    return pane.SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, line + 1) -
               pane.SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, line) ==
           pane.SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, line);
}

} // namespace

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

    // The caret keys go where Scintilla's own commands go in a pane laid out to its end, and the
    // view shows the same, while the pane just given its text has laid out only what it showed.
    void caretKeysMoveAsScintillasOwn_data() {
        QTest::addColumn<QString>("keys");
        QTest::newRow("down and up through wrapped lines") << "Down*14 Up*6 Down*3";
        QTest::newRow("pages") << "PgDn*6 PgUp*2 S-PgDn*2 PgDn PgUp*9";
        QTest::newRow("to the end and back") << "C-End Up*4 PgUp*3 Home End Left*2 Right C-Home";
        QTest::newRow("selections") << "Down*2 S-Down*3 S-End Left S-Right*2 Right S-PgUp S-C-End";
        QTest::newRow("words and lines") << "C-Right*5 C-Left*2 S-C-Right End Down*2 Home Up";
        QTest::newRow("x kept through short lines") << "Down End Down*7 Up*3 PgDn Up";
        QTest::newRow("from the end") << "C-End PgUp*5 Down*2 S-C-Home PgDn";
    }
    void caretKeysMoveAsScintillasOwn() {
        QFETCH(QString, keys);
        const QByteArray text = mixedLines(3000);
        BytePane pane, laid;
        for (BytePane* each : {&pane, &laid}) {
            each->resize(300, 200);
            each->show();
            QVERIFY(QTest::qWaitForWindowExposed(each));
            each->setBytes(text);
        }
        // Scintilla's own move to the end lays out every line first.
        laid.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        laid.SendScintilla(QsciScintillaBase::SCI_DOCUMENTSTART);
        QVERIFY(!laidOut(pane, 1500));
        QVERIFY(laidOut(laid, 1500));
        int step = 0;
        for (const auto& [key, modifiers] : keysOf(keys)) {
            QTest::keyClick(&pane, Qt::Key(key), modifiers);
            const QsciCommand* command = laid.standardCommands()->boundTo(key | int(modifiers));
            QVERIFY(command);
            laid.SendScintilla(static_cast<unsigned int>(command->command()));
            QVERIFY2(stateOf(pane) == stateOf(laid),
                     qPrintable(QString("key %1: %2, Scintilla's own %3")
                                    .arg(step)
                                    .arg(stateOf(pane), stateOf(laid))));
            ++step;
        }
        QCOMPARE(pane.bytes(), text);
    }

    // Ctrl+End and the scroll bar reach the end of a text just given without laying out what
    // lies between; the last line shows, and typing there lands at the end.
    void theEndIsReachedWithoutLayingOutTheText() {
        const QByteArray text = mixedLines(3000);
        BytePane pane;
        pane.resize(300, 200);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        auto showsEnd = [&] {
            const long y = pane.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL,
                                              long(text.size()));
            return y >= 0 && y < pane.viewport()->height();
        };

        pane.setBytes(text);
        QTest::keyClick(&pane, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(showsEnd());
        QVERIFY(!laidOut(pane, 1500));
        QTest::keyClicks(&pane, "z");
        QCOMPARE(pane.bytes(), text + "z");

        pane.setBytes(text);
        QScrollBar* bar = pane.verticalScrollBar();
        bar->setSliderDown(true);
        bar->setSliderPosition(bar->maximum());
        bar->setSliderDown(false);
        QCoreApplication::sendPostedEvents();
        QVERIFY(showsEnd());
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(!laidOut(pane, 1500));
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
