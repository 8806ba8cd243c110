#pragma once

class BytePane;
class QLabel;
class QWidget;

enum class PaneDirection { ToSEQ, FromSEQ };

// The rules the two commands use: the ">>>" and "<<<" character rules, or the lossless text
// with control codes as {names} in the left pane.
enum class PaneNotation { Characters, NamedCodes };

// The ">>>" and "<<<" commands: converts the whole source into the target under the hourglass,
// then shows the target's length on its count label. The source is not changed. Text that is no
// notation is reported in a message box on the owner and changes nothing. Whether the target took
// the conversion.
bool convertPane(const BytePane& source, BytePane& target, PaneDirection direction,
                 QLabel& targetCount, PaneNotation notation = PaneNotation::Characters,
                 QWidget* owner = nullptr);

// "List BASIC Program": the source's bytes as a PRG, listed into the target under the hourglass,
// and the target's length on its count label. What the listing cannot keep of the program is
// said in a warning box on the owner; the listing is shown all the same.
void listBasicPane(const BytePane& source, BytePane& target, QLabel& targetCount,
                   QWidget* owner = nullptr);
// "Make BASIC Program": the source's listing made into a PRG in the target. Text that is no
// listing is reported in the error box, with its line and column, and changes nothing. Whether
// the target took a program.
bool makeBasicPane(const BytePane& source, BytePane& target, QLabel& targetCount,
                   QWidget* owner = nullptr);
