#pragma once

#include <QStringList>

class QComboBox;
class QLabel;
class QWidget;

// Where a stand-in face is wider than the face it stands in for, a caption can outgrow its
// control. These lower the control's font size, in quarter points, just enough that every text
// fits the width on one line; a caption that fits keeps its size.
void shrinkFontToFit(QWidget* control, const QStringList& texts, int width);
// A word-wrapped label whose right part lies beyond its window's edge: the lines it wraps into
// must fit the part that shows, in the label's height.
void shrinkWrappedLabelToFit(QLabel* label, int visibleWidth);
// A combo box's entries, in the room its edit field leaves beside the arrow.
void shrinkComboToFit(QComboBox* box);
