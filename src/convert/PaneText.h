#pragma once

#include <QByteArray>

// The text of a pane: one 8-bit character code per byte, exactly as it came from or goes to a
// file. Never routed through QString, which would reinterpret the bytes.
using PaneText = QByteArray;
