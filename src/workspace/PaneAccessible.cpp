/*
 * Each question from a screen reader is answered on the spot by a Scintilla message or a read of
 * the pane's byte view, so nothing is stored that could fall out of step with the text. The
 * queries for text before, at and after an offset share two steps: boundaryAround finds the unit,
 * and boundaryAt checks the offset and cuts the text out. News goes the other way through
 * tellScreenReaders, which turns Scintilla's update flags into accessibility events. The factory
 * has to be installed before a pane's interface is first asked for, or another factory may answer
 * for it.
 */
#include "workspace/PaneAccessible.h"

#include "workspace/BytePane.h"

#include <QAccessibleWidget>

namespace {

// A pane as a screen reader sees it: an editable multi-line text whose offsets are byte
// positions. In the pane's single-byte code page a character is a byte, so no offset is ever
// counted from the start of the text; each byte reads as its Latin-1 character.
class PaneAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PaneAccessible(BytePane* pane)
        : QAccessibleWidget(pane, QAccessible::EditableText), m_pane(pane) {}

    // The toolkit finds the text methods only through this cast. The static_cast is needed because
    // the text interface is the second base and lies at another address than the object itself; a
    // plain "this" would be a wrong pointer once it is a void*.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !m_pane->isReadOnly();
        s.readOnly = m_pane->isReadOnly();
        s.multiLine = true;
        return s;
    }
    QString text(QAccessible::Text t) const override {
        // The value is the whole text, converted anew on each call; the other kinds, such as name
        // and description, come from the widget.
        if (t == QAccessible::Value)
            return latin1(0, characterCount());
        return QAccessibleWidget::text(t);
    }

    // The text interface, in byte offsets.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        // There is one selection at most, so another index, like an empty selection, leaves both
        // ends at 0.
        if (index != 0 || m_pane->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEMPTY))
            return;
        *start = int(m_pane->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
        *end = int(m_pane->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND));
    }
    int selectionCount() const override {
        return m_pane->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEMPTY) ? 0 : 1;
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override {
        // The selection collapses onto the caret, which stays where it is; the text is not
        // touched.
        const long at = m_pane->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        m_pane->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, at);
    }
    void setSelection(int, int start, int end) override {
        // The anchor goes to start and the caret to end. SCI_SETSEL gives negative positions
        // meanings of their own, so both are clamped first.
        m_pane->SendScintilla(QsciScintillaBase::SCI_SETSEL, clamp(start), clamp(end));
    }
    int cursorPosition() const override {
        return int(m_pane->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    }
    void setCursorPosition(int position) override {
        // SCI_GOTOPOS also drops the selection and scrolls the caret into view.
        m_pane->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, clamp(position));
    }
    QString text(int start, int end) const override { return latin1(start, end); }
    int characterCount() const override { return int(m_pane->byteLength()); }
    QRect characterRect(int offset) const override {
        const long at = clamp(offset);
        const int x = int(m_pane->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, at));
        const int y = int(m_pane->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, at));
        const long line = m_pane->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, at);
        const int height = int(m_pane->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line));
        // The width is the distance to the next position. On the byte that ends a line that
        // position is at the left of the line below, so with x at 40 and the next at 0 the
        // difference is -40, and the rectangle is given 1 pixel instead.
        const int next =
            int(m_pane->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, at + 1));
        // Scintilla's points count from the viewport, while accessibility rectangles are in screen
        // coordinates.
        const QPoint topLeft = m_pane->viewport()->mapToGlobal(QPoint(x, y));
        return QRect(topLeft, QSize(std::max(1, next - x), height));
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = m_pane->viewport()->mapFromGlobal(point);
        // The CLOSE form gives -1 for a point away from the text, not the nearest position.
        return int(m_pane->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE, local.x(),
                                         local.y()));
    }
    void scrollToSubstring(int start, int end) override {
        // The second argument is the end Scintilla favours when the range does not fit in the
        // view, so start goes there.
        m_pane->SendScintilla(QsciScintillaBase::SCI_SCROLLRANGE, clamp(end), clamp(start));
    }
    QString attributes(int offset, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        (void)offset;
        // The whole text is reported as one run without attributes, whatever the offset.
        return QString();
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                             int* end) const override {
        // The unit before is the one holding byte s - 1. In "ab", LF, "cd" the line around offset
        // 4 starts at 3, so byte 2 is asked for and gives "ab" with its LF. At the start of the
        // text there is none, and -1 makes boundaryAt say so.
        const auto [s, e] = boundaryAround(offset, type);
        return boundaryAt(s > 0 ? s - 1 : -1, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                            int* end) const override {
        // The end of a unit is exclusive, so it is already the first offset after it; a unit that
        // reaches the end of the text has no successor.
        const auto [s, e] = boundaryAround(offset, type);
        return boundaryAt(e < characterCount() ? e : -1, type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                         int* end) const override {
        return boundaryAt(offset, type, start, end);
    }

private:
    // The length itself is allowed, since the caret can stand after the last byte.
    long clamp(int offset) const { return std::clamp<long>(offset, 0, long(characterCount())); }
    QString latin1(int start, int end) const {
        const QByteArrayView bytes = m_pane->byteView();
        // A negative end means the end of the text. The lower bound for the end is the start, so a
        // reversed range such as 4 to 2 gives an empty string and never a negative length.
        const qsizetype from = std::clamp<qsizetype>(start, 0, bytes.size());
        const qsizetype to =
            std::clamp<qsizetype>(end < 0 ? bytes.size() : end, from, bytes.size());
        return QString::fromLatin1(bytes.sliced(from, to - from));
    }
    // The unit of text around an offset: a byte, a word, or a line (for lines, sentences and
    // paragraphs alike), or the whole text.
    std::pair<int, int> boundaryAround(int offset, QAccessible::TextBoundaryType type) const {
        const long at = clamp(offset);
        switch (type) {
        case QAccessible::CharBoundary:
            return {int(at), int(std::min<long>(at + 1, characterCount()))};
        case QAccessible::WordBoundary:
            // The 1 limits the search to word characters, so an offset with none on either side
            // gives an empty range.
            return {int(m_pane->SendScintilla(QsciScintillaBase::SCI_WORDSTARTPOSITION, at, 1L)),
                    int(m_pane->SendScintilla(QsciScintillaBase::SCI_WORDENDPOSITION, at, 1L))};
        case QAccessible::NoBoundary:
            return {0, characterCount()};
        default: {
            // A line runs to the start of the next one, so its line break belongs to it.
            const long line = m_pane->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, at);
            return {int(m_pane->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line)),
                    int(m_pane->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line + 1))};
        }
        }
    }
    QString boundaryAt(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const {
        // An offset equal to the length is accepted as the caret's place at the end; anything
        // outside gives -1 for both ends and no text.
        if (offset < 0 || offset > characterCount()) {
            *start = *end = -1;
            return QString();
        }
        const auto [s, e] = boundaryAround(offset, type);
        *start = s;
        *end = e < s ? characterCount() : e;
        return latin1(*start, *end);
    }

    BytePane* m_pane;
};

QAccessibleInterface* paneFactory(const QString& className, QObject* object) {
    // The class name is checked before the cast, which itself checks nothing. A null result lets
    // the toolkit go on to the next factory.
    if (className == QLatin1String("BytePane") && object && object->isWidgetType())
        return new PaneAccessible(static_cast<BytePane*>(object));
    return nullptr;
}

} // namespace

void installPaneAccessible() {
    // Factories installed later are asked first, so this one answers for the panes before
    // QScintilla's own.
    static const bool installed = [] {
        // The static's initialiser runs on the first call only, so repeated calls do not register
        // the factory again.
        QAccessible::installFactory(paneFactory);
        return true;
    }();
    (void)installed;
}

void tellScreenReaders(BytePane* pane, int updated) {
    if (!QAccessible::isActive())
        return;
    // One update can carry both flags; the text is then announced before the caret, whose offset
    // refers to the new text.
    if (updated & QsciScintillaBase::SC_UPDATE_CONTENT) {
        QAccessibleEvent changed(pane, QAccessible::TextUpdated);
        QAccessible::updateAccessibility(&changed);
    }
    if (updated & QsciScintillaBase::SC_UPDATE_SELECTION) {
        // The event carries the caret alone; the ends of a selection are had from selection().
        QAccessibleTextCursorEvent moved(
            pane, int(pane->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
        QAccessible::updateAccessibility(&moved);
    }
}
