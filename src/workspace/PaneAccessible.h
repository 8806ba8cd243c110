#pragma once

class BytePane;

// Installs the accessible interface of the byte panes, once; from then on a screen reader
// reads a pane through it, in byte offsets, instead of through QScintilla's own interface.
void installPaneAccessible();

// Tells a running screen reader what a pane's update changed (Scintilla's SC_UPDATE_ flags):
// the text, or the caret and selection, in byte offsets.
void tellScreenReaders(BytePane* pane, int updated);
