#include "chooser/StatusBox.h"

#include <QTextCursor>

StatusBox::StatusBox(QWidget* parent) : QPlainTextEdit(parent) {
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    setUndoRedoEnabled(false);
    // The toolkit's disabled grey on grey is hard to read; a dark grey keeps the box looking
    // disabled and reads at well over 4.5:1.
    QPalette colors = palette();
    colors.setColor(QPalette::Disabled, QPalette::Text, QColor(0x40, 0x40, 0x40));
    setPalette(colors);
}

void StatusBox::setStatusText(const QString& text) {
    m_text = text;
    // Replacing the text through a cursor costs a fraction of setPlainText.
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(m_text);
}

void StatusBox::appendStatusText(const QString& text) {
    setStatusText(m_text + text);
}
