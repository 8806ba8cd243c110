#pragma once

#include <QByteArrayView>

class BytePane;
class QLabel;

// A pane's count label shows its length in bytes: " 12 Bytes".
void showPaneCount(const BytePane& pane, QLabel& count);

// Replaces a pane's bytes, then refreshes its count label.
void setPaneAndCount(BytePane& pane, QLabel& count, QByteArrayView bytes);
