#include "workspace/BytePane.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>

BytePane::BytePane(QWidget* parent) : QsciScintilla(parent) {
    setUtf8(false);
    setEolMode(QsciScintilla::EolWindows);
    setEolVisibility(false);
    setWrapMode(QsciScintilla::WrapWord);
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
    m_font = font();
    applyColors();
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
    // Only a pane showing a system colour needs to hear of palette changes; the others stay off
    // the path every event of the application takes.
    if (m_background.isSystem() || m_text.isSystem())
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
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
    return QsciScintilla::event(event);
}

void BytePane::keyPressEvent(QKeyEvent* event) {
    if (isAccessKey(event)) {
        event->ignore();
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

bool BytePane::eventFilter(QObject* watched, QEvent* event) {
    // A system colour follows the application's palette when it changes.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        applyColors();
    return QsciScintilla::eventFilter(watched, event);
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
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    SendScintilla(SCI_CLEARALL);
    if (!text.isEmpty()) {
        // Appending with wrapping on wraps the whole document at once; with it off the lines are
        // wrapped as they are shown and the rest in idle time.
        SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(SC_WRAP_NONE));
        SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.data());
        SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(SC_WRAP_WORD));
    }
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
}

void BytePane::clearBytes() {
    setBytes(QByteArrayView());
}
