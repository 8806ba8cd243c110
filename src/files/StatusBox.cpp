/*
 * Keeps the status text apart from the widget and lays it out late. Each change sets m_pending and
 * restarts a zero-interval single-shot timer, so several changes in a row cost one layout. If the
 * timer fires while the box is hidden, m_pending stays set and showEvent does the work.
 */
#include "files/StatusBox.h"

#include <QTextCursor>

StatusBox::StatusBox(QWidget* parent) : QPlainTextEdit(parent) {
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    // Otherwise each replaced text would be kept in the undo history.
    setUndoRedoEnabled(false);
    m_layoutTimer.setSingleShot(true);
    m_layoutTimer.setInterval(0);
    connect(&m_layoutTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            layOut();
    });
}

void StatusBox::setStatusText(const QString& text) {
    m_text = text;
    scheduleLayout();
}

void StatusBox::appendStatusText(const QString& text) {
    m_text += text;
    scheduleLayout();
}

void StatusBox::scheduleLayout() {
    m_pending = true;
    m_layoutTimer.start();
}

void StatusBox::showEvent(QShowEvent* event) {
    layOut();
    QPlainTextEdit::showEvent(event);
}

void StatusBox::layOut() {
    if (!m_pending)
        return;
    m_pending = false;
    // Replacing the text through a cursor costs a fraction of setPlainText.
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(m_text);
}
