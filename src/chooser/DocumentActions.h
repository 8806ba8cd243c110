#pragma once

#include "document/GermanLetters.h"
#include "io/Location.h"
#include "io/PaneSide.h"

#include <optional>

class ChooserHost;
struct DocumentFormat;
class DocumentService;
class FileLayer;
class QWidget;
class StatusBox;

// What a window does around the document service, the same for the chooser's Done and for a
// file dropped on a pane: the work runs under the hourglass, the status line names the place,
// the pane takes what was read, and a refusal is told, with the path and the reason, once the
// pointer is back. When the file system refuses, nothing in the panes changes and an existing
// file stays as it was.

// What a pane took from a file: the bytes read, and the whole file's length.
struct PaneRead {
    qint64 readLength = 0;
    qint64 fileLength = 0;
};

// Opens the place into the pane. A read that stopped at the bound says so, on the status line
// and in a message box once the pane has taken the bytes. What the pane took, or nothing when
// the read was refused.
std::optional<PaneRead> openIntoPane(QWidget* window, const DocumentService& documents,
                                     ChooserHost& host, StatusBox& status, PaneSide side,
                                     const Location& where);
// Imports a Word Writer 5 document into the PETSCII pane; a cut read is told by the import's
// own notice.
std::optional<PaneRead> importIntoPane(QWidget* window, const DocumentService& documents,
                                       ChooserHost& host, StatusBox& status, const Location& where);
// Imports a word-processor document as its plain text into the ASCII pane, the status line
// naming the place and what was read, and hands the document to the host to show its pages.
// When the file's bytes are another kind of document, a question offers to read it as that; a
// file that cannot be read is refused and leaves both panes as they were. Whether the ASCII pane
// took a document.
bool importDocumentIntoPane(QWidget* window, const DocumentService& documents, ChooserHost& host,
                            StatusBox& status, const Location& where, const DocumentFormat& format,
                            GermanLetters german);
// Reads a word-processor document for its pages alone, as the import reads it (without a format,
// as what its bytes are), and hands it to the host; the panes stay as they are. A file that
// cannot be read is refused. Whether the host took a document.
bool showDocument(QWidget* window, const DocumentService& documents, ChooserHost& host,
                  StatusBox& status, const Location& where, const DocumentFormat* format,
                  GermanLetters german);
// Saves the pane's bytes and CR LF at the place; whether they were written.
bool savePane(QWidget* window, const DocumentService& documents, const ChooserHost& host,
              PaneSide side, const Location& where);

// The status line of a document read: its place, and for the PETSCII pane and the import the
// channel it was read on, the first past the files still open.
QString documentStatusLine(const Location& where, bool showChannel, const FileLayer& files);
