#pragma once

#include "convert/PaneText.h"
#include "platform/ColorValue.h"
#include "prefs/PaneStyle.h"

#include <Qsci/qsciscintilla.h>

#include <QByteArrayView>
#include <memory>

// A multi-line text box that holds bytes 0..255 exactly, shown through a single-byte code page.
// Every byte is visible: control codes and 127..159 appear as small labelled marks, and CR LF, a
// lone CR and a lone LF each break the line without being changed. Enter types CR LF.
class PaletteFollower;
class PaneNavigation;

class BytePane : public QsciScintilla, public PaneStyle {
    Q_OBJECT
public:
    explicit BytePane(QWidget* parent = nullptr);
    ~BytePane() override;

    qsizetype byteLength() const;
    // The pane's bytes without a copy; valid until the pane next changes.
    QByteArrayView byteView() const;
    PaneText bytes() const;
    // Replaces the whole text; like a text box's text assignment it is not an undoable edit.
    void setBytes(QByteArrayView text);
    void clearBytes();
    // Replaces the selection, or inserts at the caret, with the bytes exactly, as one undo step.
    void insertBytes(QByteArrayView text);

    // Copy, cut and paste keep every byte: the raw bytes travel under a MIME type of the
    // program's own, beside Latin-1 text for other programs.
    static const char* const kByteMimeType;
    void copy() override;
    void cut() override;
    void paste() override;

    // The font of the whole text.
    QFont paneFont() const override { return m_font; }
    void setPaneFont(const QFont& font) override;
    // The colours of the whole text; a system colour follows the toolkit's current palette.
    ColorValue backgroundValue() const override { return m_background; }
    ColorValue textValue() const override { return m_text; }
    void setBackgroundValue(ColorValue color) override;
    void setTextValue(ColorValue color) override;

signals:
    // Files were dropped on the pane from a file manager (or the chooser): their local paths.
    void filesDropped(const QStringList& paths);

protected:
    QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QByteArray selectedBytes() const;
    // What a paste or a drop would insert.
    QByteArray bytesOf(const QMimeData* source) const;
    // The local files a drop brings, when it brings files rather than bytes or text.
    static QStringList droppedFiles(const QMimeData* source);
    // Puts the caret at the text position nearest the point and gives that position.
    long caretToPoint(QPointF point);
    void colorsChanged();
    void applyColors();
    QFont m_font;
    ColorValue m_background = ColorValue::fromBgr(0x00C00000);
    ColorValue m_text = ColorValue::fromBgr(0x00FFFFFF);
    PaletteFollower* m_palette = nullptr;
    // The caret keys, carried out without laying out the whole text first.
    std::unique_ptr<PaneNavigation> m_navigation;
    // The scroll bar taken to its end stays there while the lines it comes to show are wrapped
    // and the text grows longer for it.
    void keepBarAtEnd();

    void showEveryByte();
};
