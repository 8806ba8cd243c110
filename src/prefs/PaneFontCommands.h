#pragma once

class PaneStyle;
class QWidget;

// File > Preferences > Font: ask in a modal input box and apply a valid answer to the whole
// pane. Any other answer, Cancel included, changes nothing and shows nothing.
void askPaneFace(QWidget* parent, PaneStyle& pane);
void askPaneFontSize(QWidget* parent, PaneStyle& pane);
