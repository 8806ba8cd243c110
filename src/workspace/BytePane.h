#pragma once

#include "workspace/PaneText.h"

#include <Qsci/qsciscintilla.h>

#include <QByteArrayView>

// A multi-line text box that holds bytes 0..255 exactly, shown through a single-byte code page.
// Every byte is visible: control codes and 127..159 appear as small labelled marks, and CR LF, a
// lone CR and a lone LF each break the line without being changed. Enter types CR LF.
class BytePane : public QsciScintilla {
    Q_OBJECT
public:
    explicit BytePane(QWidget* parent = nullptr);

    qsizetype byteLength() const;
    // The pane's bytes without a copy; valid until the pane next changes.
    QByteArrayView byteView() const;
    PaneText bytes() const;
    // Replaces the whole text; like a text box's text assignment it is not an undoable edit.
    void setBytes(QByteArrayView text);
    void clearBytes();

private:
    void showEveryByte();
};
