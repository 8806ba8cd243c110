#pragma once

#include <QStringList>

class QComboBox;
class QWidget;

// Where a stand-in face is wider than the face it stands in for, a caption can outgrow its
// control. These lower the control's font size, in quarter points, just enough that every text
// fits the width on one line; a caption that fits keeps its size.
void shrinkFontToFit(QWidget* control, const QStringList& texts, int width);
// A combo box's entries, in the room its edit field leaves beside the arrow.
void shrinkComboToFit(QComboBox* box);
