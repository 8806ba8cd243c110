#include "workspace/BytePane.h"

#include "platform/PaletteFollower.h"
#include "platform/TabFocus.h"
#include "platform/WaitCursor.h"
#include "workspace/PaneAccessible.h"
#include "workspace/PaneNavigation.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QUrl>
#include <optional>

BytePane::BytePane(QWidget* parent)
    : QsciScintilla(parent), m_palette(new PaletteFollower(this, [this] { applyColors(); })) {
    installPaneAccessible();
    // No modification notifications: QScintilla answers each insert by counting the characters
    // from the start of the text to it, for accessibility, and copies the inserted text; in a
    // big pane that is most of a key's cost. A change of content is heard once per update
    // instead, as textChanged, and a screen reader hears it through the panes' own interface.
    SendScintilla(SCI_SETMODEVENTMASK, 0UL);
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & SC_UPDATE_CONTENT)
            emit textChanged();
        tellScreenReaders(this, updated);
    });
    setUtf8(false);
    setEolMode(QsciScintilla::EolWindows);
    setEolVisibility(false);
    setWrapMode(QsciScintilla::WrapWord);
    // Wrapping made the layout cache hold every line of the document, some 8 bytes a byte;
    // the lines on screen are enough.
    SendScintilla(SCI_SETLAYOUTCACHE, static_cast<unsigned long>(SC_CACHE_PAGE));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SendScintilla(SCI_SETHSCROLLBAR, 0UL);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 0UL);
    setMargins(0);
    for (int margin = 0; margin < 5; ++margin)
        setMarginWidth(margin, 0);
    setIndentationGuides(false);
    setAutoIndent(false);
    // A text box scrolls only far enough to show the caret.
    SendScintilla(SCI_SETENDATLASTLINE, 1UL);
    showEveryByte();
    // Pasted and dropped text keeps its line ends as they come: a lone CR or LF stays one byte.
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 0UL);
    m_font = font();
    applyColors();
    m_navigation = std::make_unique<PaneNavigation>(*this);
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int) {
        // Once the bar's move is carried out.
        if (bar->sliderPosition() == bar->maximum())
            QMetaObject::invokeMethod(
                this, [this] { keepBarAtEnd(); }, Qt::QueuedConnection);
    });
}

BytePane::~BytePane() = default;

void BytePane::keepBarAtEnd() {
    // The lines at the end are wrapped as they come to be shown; the text may grow longer for
    // it, and the end moves down: the bar follows until the end is what shows.
    QScrollBar* bar = verticalScrollBar();
    for (int round = 0; round < 8 && bar->value() == bar->maximum(); ++round) {
        const int end = bar->maximum();
        m_navigation->wrapShownLines();
        if (bar->maximum() == end)
            return;
        bar->setValue(bar->maximum());
    }
}

void BytePane::setPaneFont(const QFont& font) {
    m_font = font;
    setFont(font);
}

void BytePane::setBackgroundValue(ColorValue color) {
    m_background = color;
    colorsChanged();
}

void BytePane::setTextValue(ColorValue color) {
    m_text = color;
    colorsChanged();
}

void BytePane::colorsChanged() {
    m_palette->follow(m_background.isSystem() || m_text.isSystem());
    applyColors();
}

void BytePane::applyColors() {
    const QPalette palette = QApplication::palette();
    setPaper(m_background.resolved(palette));
    const QColor text = m_text.resolved(palette);
    setColor(text);
    setCaretForegroundColor(text);
}

namespace {
// Alt with a letter is a window's access key, as in any text box, not text to type.
bool isAccessKey(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && !key->text().isEmpty();
}
} // namespace

bool BytePane::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && isAccessKey(static_cast<QKeyEvent*>(event)))
        return QWidget::event(event);
    // Tab moves the focus on, as in the rest of the window; Ctrl+Tab types a tab.
    if (event->type() == QEvent::KeyPress) {
        switch (tabKeyOf(static_cast<QKeyEvent*>(event))) {
        // Scintilla keeps the focus for itself; the widget's own chain moves it.
        case TabKey::Next:
            QWidget::focusNextPrevChild(true);
            return true;
        case TabKey::Previous:
            QWidget::focusNextPrevChild(false);
            return true;
        case TabKey::TypeTab:
            insertBytes("\t");
            return true;
        case TabKey::None:
            break;
        }
    }
    return QsciScintilla::event(event);
}

void BytePane::keyPressEvent(QKeyEvent* event) {
    if (isAccessKey(event)) {
        event->ignore();
        return;
    }
    // The clipboard keys go through the byte-exact commands, not Scintilla's own.
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        cut();
        return;
    }
    const int key =
        event->key() | int(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                 Qt::AltModifier | Qt::MetaModifier));
    const QsciCommand* command = standardCommands()->boundTo(key);
    if (command && m_navigation->carryOut(int(command->command()))) {
        event->accept();
        return;
    }
    m_navigation->forgetColumn();
    QsciScintilla::keyPressEvent(event);
}

void BytePane::mousePressEvent(QMouseEvent* event) {
    m_navigation->forgetColumn();
    QsciScintilla::mousePressEvent(event);
}

void BytePane::showEveryByte() {
    // Scintilla already labels 0..31 but CR, LF and tab. DEL and 128..159 have no glyph in the
    // single-byte code page, and 173 (the soft hyphen) is drawn with no width at all, so they get
    // labels of their own.
    SendScintilla(SCI_SETREPRESENTATION, reinterpret_cast<uintptr_t>("\x7f"), "DEL");
    auto label = [this](int code) {
        const char key[2] = {static_cast<char>(code), '\0'};
        const QByteArray text = "x" + QByteArray::number(code, 16).toUpper();
        SendScintilla(SCI_SETREPRESENTATION, reinterpret_cast<uintptr_t>(key), text.constData());
    };
    for (int code = 0x80; code <= 0x9f; ++code)
        label(code);
    label(0xad);
}

qsizetype BytePane::byteLength() const {
    return SendScintilla(SCI_GETLENGTH);
}

QByteArrayView BytePane::byteView() const {
    const qsizetype length = byteLength();
    const auto* data = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    return QByteArrayView(data, length);
}

PaneText BytePane::bytes() const {
    return byteView().toByteArray();
}

void BytePane::setBytes(QByteArrayView text) {
    m_navigation->forgetColumn();
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    SendScintilla(SCI_CLEARALL);
    if (!text.isEmpty()) {
        // Appending with wrapping on wraps the whole document at once; with it off the lines are
        // wrapped as they are shown and the rest in idle time.
        SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(SC_WRAP_NONE));
        SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(text.size()), text.data());
        SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(SC_WRAP_WORD));
    }
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
}

void BytePane::clearBytes() {
    setBytes(QByteArrayView());
}

const char* const BytePane::kByteMimeType = "application/x-textconvert-bytes";

namespace {
// From this size on an insert shows the hourglass.
constexpr qsizetype kLargeInsert = 1 << 20;
} // namespace

void BytePane::insertBytes(QByteArrayView text) {
    m_navigation->forgetColumn();
    std::optional<WaitCursor> wait;
    if (text.size() >= kLargeInsert)
        wait.emplace();
    SendScintilla(SCI_BEGINUNDOACTION);
    SendScintilla(SCI_REPLACESEL, uintptr_t(0), "");
    if (!text.isEmpty()) {
        // As in setBytes, the lines are wrapped as they are shown, not all during the insert.
        SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(SC_WRAP_NONE));
        SendScintilla(SCI_ADDTEXT, static_cast<uintptr_t>(text.size()), text.data());
        SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(SC_WRAP_WORD));
    }
    SendScintilla(SCI_ENDUNDOACTION);
    SendScintilla(SCI_SCROLLCARET);
}

QByteArray BytePane::selectedBytes() const {
    const qsizetype start = SendScintilla(SCI_GETSELECTIONSTART);
    const qsizetype end = SendScintilla(SCI_GETSELECTIONEND);
    return byteView().sliced(start, end - start).toByteArray();
}

void BytePane::copy() {
    const QByteArray selected = selectedBytes();
    if (selected.isEmpty())
        return;
    QGuiApplication::clipboard()->setMimeData(toMimeData(selected, false));
}

void BytePane::cut() {
    if (SendScintilla(SCI_GETSELECTIONEMPTY))
        return;
    copy();
    SendScintilla(SCI_REPLACESEL, uintptr_t(0), "");
}

void BytePane::paste() {
    const QMimeData* source = QGuiApplication::clipboard()->mimeData();
    if (!source || !canInsertFromMimeData(source))
        return;
    insertBytes(bytesOf(source));
}

QByteArray BytePane::bytesOf(const QMimeData* source) const {
    bool rectangular = false;
    return fromMimeData(source, rectangular);
}

long BytePane::caretToPoint(QPointF point) {
    const QPoint at = point.toPoint();
    const long position = SendScintilla(SCI_POSITIONFROMPOINT, at.x(), at.y());
    SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(position));
    return position;
}

QMimeData* BytePane::toMimeData(const QByteArray& text, bool) const {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kByteMimeType), text);
    data->setText(QString::fromLatin1(text));
    return data;
}

QByteArray BytePane::fromMimeData(const QMimeData* source, bool& rectangular) const {
    rectangular = false;
    if (source->hasFormat(QString::fromLatin1(kByteMimeType)))
        return source->data(QString::fromLatin1(kByteMimeType));
    // Text from another program: one byte per character; what Latin-1 cannot hold becomes '?'.
    return source->text().toLatin1();
}

bool BytePane::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasFormat(QString::fromLatin1(kByteMimeType)) || source->hasText();
}

QStringList BytePane::droppedFiles(const QMimeData* source) {
    QStringList paths;
    if (source->hasFormat(QString::fromLatin1(kByteMimeType)) || !source->hasUrls())
        return paths;
    for (const QUrl& url : source->urls()) {
        if (!url.isLocalFile())
            return {};
        paths << url.toLocalFile();
    }
    return paths;
}

void BytePane::dragEnterEvent(QDragEnterEvent* event) {
    if (event->source() == this) {
        QsciScintilla::dragEnterEvent(event);
        return;
    }
    if (!droppedFiles(event->mimeData()).isEmpty() || canInsertFromMimeData(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void BytePane::dragMoveEvent(QDragMoveEvent* event) {
    if (event->source() == this) {
        QsciScintilla::dragMoveEvent(event);
        return;
    }
    if (!droppedFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    if (!canInsertFromMimeData(event->mimeData())) {
        event->ignore();
        return;
    }
    // The caret follows the pointer, to show where the bytes will go.
    caretToPoint(event->position());
    event->acceptProposedAction();
}

void BytePane::dropEvent(QDropEvent* event) {
    // A move within the pane is Scintilla's own drag, which takes its bytes through
    // fromMimeData and removes them from where they were.
    if (event->source() == this) {
        QsciScintilla::dropEvent(event);
        return;
    }
    // Files open as the pane's open command opens them; the pane's owner does that.
    if (const QStringList files = droppedFiles(event->mimeData()); !files.isEmpty()) {
        event->acceptProposedAction();
        emit filesDropped(files);
        return;
    }
    if (!canInsertFromMimeData(event->mimeData())) {
        event->ignore();
        return;
    }
    const QByteArray bytes = bytesOf(event->mimeData());
    const long position = caretToPoint(event->position());
    insertBytes(bytes);
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(position), position + bytes.size());
    event->acceptProposedAction();
}
