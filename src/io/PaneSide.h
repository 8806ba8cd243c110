#pragma once

// The two panes: the ASCII pane on the left, the PETSCII pane on the right.
enum class PaneSide { Left, Right };
