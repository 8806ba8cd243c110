#pragma once

#include "io/PaneSide.h"

#include <QByteArrayView>

// What the chooser needs of the window it serves: a pane's bytes to save, a place to put the
// bytes it read, and word that a Done has finished.
class ChooserHost {
public:
    virtual ~ChooserHost() = default;
    // The pane's bytes, valid until the pane next changes.
    virtual QByteArrayView paneBytes(PaneSide side) const = 0;
    // Replaces the pane's bytes and refreshes its count label.
    virtual void replacePaneBytes(PaneSide side, QByteArrayView bytes) = 0;
    // Done has run its operation and hidden the chooser.
    virtual void chooserDone() = 0;
};
