#pragma once

#include <Qt>

class QEvent;
class QListWidget;

// A list's tool tip: the whole name of the entry under the pointer, however narrow the list.
// Handles a tool tip event of the list's viewport; false for any other event. The indent of a
// hierarchy's entries is not part of the name.
bool showEntryToolTip(QListWidget* list, QEvent* event);

// The role of an entry's further lines in its tool tip, under its name: a GEOS file's class,
// what a read of it warns of.
constexpr int kToolTipDetailRole = Qt::UserRole + 40;
