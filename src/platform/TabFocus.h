#pragma once

class QKeyEvent;
class QPlainTextEdit;

// In a multi-line box Tab and Shift+Tab move the focus, as everywhere else in a window; Ctrl+Tab
// types a tab character where the box can be edited.
void letTabMoveFocus(QPlainTextEdit* box);

// Which of those a key is.
enum class TabKey { None, Next, Previous, TypeTab };
TabKey tabKeyOf(const QKeyEvent* key);
