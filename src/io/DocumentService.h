#pragma once

#include "base/Expected.h"
#include "io/FileRefusal.h"
#include "io/Location.h"
#include "io/PaneSide.h"

#include <QByteArray>
#include <QByteArrayView>

class FileLayer;

// A document read for a pane: the bytes the pane takes and what the file held.
struct PaneDocument {
    PaneSide side = PaneSide::Left;
    QByteArray bytes;
    qint64 fileLength = 0;
    // Only the first buffer of a longer file was taken.
    bool truncated = false;
};

// What the program does with documents, for a place, apart from any window: open a file into a
// pane, save a pane, import a Word Writer document. Each returns what it read or the refusal
// with the path and the reason; nothing is left open.
class DocumentService {
public:
    explicit DocumentService(FileLayer& files) : m_files(files) {}

    FileLayer& files() const { return m_files; }

    // The file's first buffer, for either pane: both read a file the same way.
    Expected<PaneDocument, FileRefusal> open(PaneSide side, const Location& where) const;
    // The pane's bytes and CR LF, through the safe save.
    Expected<void, FileRefusal> save(const Location& where, QByteArrayView pane) const;
    // A Word Writer 5 document's first buffer through the byte filter, for the PETSCII pane.
    Expected<PaneDocument, FileRefusal> importWordWriter(const Location& where) const;

private:
    FileLayer& m_files;
};
