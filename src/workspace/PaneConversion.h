#pragma once

class BytePane;
class QLabel;

enum class PaneDirection { ToSEQ, FromSEQ };

// The ">>>" and "<<<" commands: empties the target, converts the whole source into it under the
// hourglass, then shows the target's length on its count label. The source is not changed.
void convertPane(const BytePane& source, BytePane& target, PaneDirection direction,
                 QLabel& targetCount);
