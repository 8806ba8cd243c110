#pragma once

#include "io/PaneSide.h"

#include <QByteArrayView>
#include <QString>

class Location;
struct Document;

// What the chooser needs of the window it serves: a pane's bytes to save, a place to put the
// bytes it read, a place to show a document it read, and word that a Done has finished.
class ChooserHost {
public:
    virtual ~ChooserHost() = default;
    // The pane's bytes, valid until the pane next changes.
    virtual QByteArrayView paneBytes(PaneSide side) const = 0;
    // Replaces the pane's bytes and refreshes its count label.
    virtual void replacePaneBytes(PaneSide side, QByteArrayView bytes) = 0;
    // A document was read, by an import or to be shown: its pages are shown, and what was read
    // of it ("geoWrite V2.0 document, 58 pages; 2 pictures not shown") where the user sees it
    // once the chooser has closed; `pageFacts` says the same of the pages, which draw what
    // only the text leaves out.
    virtual void documentRead(const Location& where, Document document, const QString& facts,
                              const QString& pageFacts) = 0;
    // Done has run its operation and hidden the chooser.
    virtual void chooserDone() = 0;
};
