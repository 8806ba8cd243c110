#pragma once

class BytePane;
class QWidget;

// File > Preferences > Font: ask in a modal input box and apply a valid answer to the whole
// pane. Any other answer, Cancel included, changes nothing and shows nothing.
void askPaneFace(QWidget* parent, BytePane& pane);
void askPaneFontSize(QWidget* parent, BytePane& pane);
